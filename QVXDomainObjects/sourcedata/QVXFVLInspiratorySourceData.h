#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The inspiratory half of a flow-volume loop. Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Time x200, stored, 16-bit
//   Flow x1000, stored, 16-bit
class QVXFVLInspiratorySourceData : public QVXSourceData
{
public:
    QVXFVLInspiratorySourceData();

    // The base Clear, then the channels declared again.
    void Clear() override;

    int16_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int16_t GetTimeChannelIndex() const { return m_timeChannelIndex; }
    int16_t GetFlowChannelIndex() const { return m_flowChannelIndex; }

private:
    int16_t m_volumeChannelIndex = -1;
    int16_t m_timeChannelIndex = -1;
    int16_t m_flowChannelIndex = -1;
};
