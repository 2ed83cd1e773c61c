/*
 * Zeroes all five flag tables, after which every query answers false.
 */
#include "QVXIOCapabilities.h"

QVXIOCapabilities::~QVXIOCapabilities() = default;

void QVXIOCapabilities::Clear()
{
    m_envSensor.fill(0);
    m_switchOutput.fill(0);
    m_switchInput.fill(0);
    m_channel.fill(0);
    m_output.fill(0);
}
