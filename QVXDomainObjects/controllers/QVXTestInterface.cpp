/*
 * Default behaviour for a screen that overrides nothing: statuses and the end of an acquisition
 * are ignored, and samples and polls answer go on.
 */
#include "QVXTestInterface.h"

void QVXTestInterface::OnStatus(int, int) {}

int QVXTestInterface::OnSample(const std::vector<double>&)
{
    return SAMPLE_GO_ON;
}

int QVXTestInterface::PumpMessages()
{
    return SAMPLE_GO_ON;
}

void QVXTestInterface::OnAcquisitionEnded(bool) {}

void QVXTestInterface::SetChannelList(const std::vector<CHANNEL_ID>& channels)
{
    m_channelList.clear();
    for (CHANNEL_ID channel : channels)
        m_channelList.push_back(channel);
}
