#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The gas-analyser trace of a diffusion effort. Its Clear declares the channels:
//   V x100, stored, 16-bit
//   Time x100, stored, 16-bit
class QVXDLCOGasSourceData : public QVXSourceData
{
public:
    QVXDLCOGasSourceData();

    // The base Clear, then the channels declared again.
    void Clear() override;

    int16_t GetGasChannelIndex() const { return m_gasChannelIndex; }
    int16_t GetTimeChannelIndex() const { return m_timeChannelIndex; }

private:
    int16_t m_gasChannelIndex = -1;
    int16_t m_timeChannelIndex = -1;
};
