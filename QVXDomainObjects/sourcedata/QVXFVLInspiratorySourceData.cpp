/*
 * Clear declares volume, time and flow anew and keeps their indices, which the constructor sets
 * from the start by running it.
 */
#include "QVXFVLInspiratorySourceData.h"

QVXFVLInspiratorySourceData::QVXFVLInspiratorySourceData()
{
    QVXFVLInspiratorySourceData::Clear();
}

void QVXFVLInspiratorySourceData::Clear()
{
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 200, true, SAMPLE_WIDTH_16);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
}
