#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The open-shutter trace of a plethysmography effort. Its Clear declares the channels:
//   BoxPr x1000, stored, 32-bit
//   Flow x1000, stored, 32-bit
class QVXPlethOpenSourceData : public QVXSourceData
{
public:
    QVXPlethOpenSourceData();

    // The base Clear, then the channels declared again.
    void Clear() override;

    int16_t GetBoxPrChannelIndex() const { return m_boxPrChannelIndex; }
    int16_t GetFlowChannelIndex() const { return m_flowChannelIndex; }

private:
    int16_t m_boxPrChannelIndex = -1;
    int16_t m_flowChannelIndex = -1;
};
