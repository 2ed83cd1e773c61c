/*
 * Returns the running values to the start values set in the header.
 */
#include "QVXDryGasPctChannel.h"

QVXDryGasPctChannel::~QVXDryGasPctChannel() = default;

void QVXDryGasPctChannel::ResetRunningState()
{
    m_runCount = 0;
    m_runSum = 0.0;
    m_runLast = -1.0;
    m_runInspiring = false;
    m_runExpiring = false;
}
