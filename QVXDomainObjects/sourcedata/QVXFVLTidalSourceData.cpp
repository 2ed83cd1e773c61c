/*
 * Clear, which the constructor also runs, declares volume and flow only; this loop has no time
 * channel.
 */
#include "QVXFVLTidalSourceData.h"

QVXFVLTidalSourceData::QVXFVLTidalSourceData()
{
    QVXFVLTidalSourceData::Clear();
}

void QVXFVLTidalSourceData::Clear()
{
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
}
