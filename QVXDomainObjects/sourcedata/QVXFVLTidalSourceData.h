#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The tidal loop recorded before a forced manoeuvre. Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Flow x1000, stored, 16-bit
class QVXFVLTidalSourceData : public QVXSourceData
{
public:
    QVXFVLTidalSourceData();

    // The base Clear, then the channels declared again.
    void Clear() override;

    int16_t GetVolumeChannelIndex() const { return m_volumeChannelIndex; }
    int16_t GetFlowChannelIndex() const { return m_flowChannelIndex; }

private:
    int16_t m_volumeChannelIndex = -1;
    int16_t m_flowChannelIndex = -1;
};
