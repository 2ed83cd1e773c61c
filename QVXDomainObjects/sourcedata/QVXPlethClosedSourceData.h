#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The closed-shutter trace of a plethysmography effort. Its Clear declares the channels:
//   BoxPr x1000, stored, 32-bit
//   MouthPr x1000, stored, 32-bit
class QVXPlethClosedSourceData : public QVXSourceData
{
public:
    QVXPlethClosedSourceData();

    // The base Clear, then the channels declared again.
    void Clear() override;

    int16_t GetBoxPrChannelIndex() const { return m_boxPrChannelIndex; }
    int16_t GetMouthPrChannelIndex() const { return m_mouthPrChannelIndex; }

private:
    int16_t m_boxPrChannelIndex = -1;
    int16_t m_mouthPrChannelIndex = -1;
};
