/*
 * Holds a box-pressure and flow trace and can cut it down to its last panting cycles.
 */
#include "QVXPlethOpenSourceData.h"

QVXPlethOpenSourceData::QVXPlethOpenSourceData()
{
    QVXPlethOpenSourceData::Clear();
}

void QVXPlethOpenSourceData::Clear()
{
    QVXSourceData::Clear();
    m_boxPrChannelIndex = AddChannel(CHAN_BoxPr, 1000, true, SAMPLE_WIDTH_32);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_32);
}

void QVXPlethOpenSourceData::TrimToLastLoops(int16_t loops)
{
    const int count = GetTracePointCount();
    auto flowAt = [this](int index) { return GetValue(CHAN_Flow, index); };
    int end = count - 1;
    while (end >= 0 && flowAt(end) < 0.0)
        --end;
    int start = end + 1;
    // Flows -1, 1, -1, 1, -1 with one loop: end is 3, start walks from 4 to 2, and points 2 and 3
    // remain.
    for (int cycle = 0; cycle < loops && start > 0; ++cycle)
    {
        while (start > 0 && flowAt(start - 1) >= 0.0)
            --start;
        while (start > 0 && flowAt(start - 1) <= 0.0)
            --start;
    }
    // The tail goes first, because removing the head would shift the tail's indices.
    if (end + 1 < count)
        RemoveTracePoints(end + 1, count - end - 1);
    if (start > 0)
        RemoveTracePoints(0, start);
}
