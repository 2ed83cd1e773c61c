/*
 * Declares the two channels of a gas trace again after the base Clear and remembers their indices.
 */
#include "QVXDLCOGasSourceData.h"

QVXDLCOGasSourceData::QVXDLCOGasSourceData()
{
    QVXDLCOGasSourceData::Clear();
}

void QVXDLCOGasSourceData::Clear()
{
    QVXSourceData::Clear();
    m_gasChannelIndex = AddChannel(CHAN_V, 100, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
}
