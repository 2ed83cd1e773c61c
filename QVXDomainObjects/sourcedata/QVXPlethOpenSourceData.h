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

    // Keeps the last `loops` panting cycles: trailing samples of negative
    // flow are dropped, then, walking back, each cycle is a run of flow at or
    // above zero after a run at or below it. Fewer cycles keep what there is.
    void TrimToLastLoops(int16_t loops);

    int16_t GetBoxPrChannelIndex() const { return m_boxPrChannelIndex; }
    int16_t GetFlowChannelIndex() const { return m_flowChannelIndex; }

private:
    int16_t m_boxPrChannelIndex = -1;
    int16_t m_flowChannelIndex = -1;
};
