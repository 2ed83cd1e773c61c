/*
 * Builds efforts with predictable values and turns traces into bytes for comparison. The seed
 * shifts times, values and trace lengths, so efforts made with different seeds can be told apart.
 */
#pragma once

#include "QVXEffortTables.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXSourceData.h"

#include "QVXBlobData.h"

#include <vector>

// Visits with test data for the tools' tests: efforts whose every variable
// and trace is set.

inline void FillTestTrace(QVXSourceData& trace, int seed)
{
    trace.Clear();
    const int channels = trace.GetChannelCount();
    // Seed 2 gives 32 points; point 3 of channel 1 is then 0.003 + 0.01 + 0.002 = 0.015.
    for (int point = 0; point < 30 + seed; ++point)
    {
        std::vector<double> values(static_cast<size_t>(channels));
        for (int channel = 0; channel < channels; ++channel)
            values[static_cast<size_t>(channel)] = 0.001 * point + 0.01 * channel + 0.001 * seed;
        trace.AddTracePoint(values);
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

inline QVXFVCEffort MakeTestEffort(uint8_t kind, int seed)
{
    QVXFVCEffort effort;
    effort.SetEffortTypeID(kind);
    // The seed is added to the minute, so it must stay below 40.
    effort.SetEffortTime(QVXOleDateTime(2024, 4, 8, 10, 20 + seed, 30));
    // Variable 7 with seed 1 gets 8.25. A trace adds its column name's length to the seed: 20
    // letters and seed 1 make 51 points.
    for (const auto& column : FVCEffortTable().columns)
        if (column.kind == QVXEffortColumn<QVXFVCEffort>::Kind::Variable)
            effort.SetVariable(column.variableId, column.variableId + 0.25 + seed);
        else if (column.kind == QVXEffortColumn<QVXFVCEffort>::Kind::Trace)
            FillTestTrace(column.trace(effort), seed + static_cast<int>(column.name.size()));
    return effort;
}

// The stored form of a trace: equal bytes hold equal points.
inline std::vector<uint8_t> TraceBytes(const QVXSourceData& trace)
{
    QVXBlobData blob;
    if (!trace.ToBlob(blob))
        return {};
    const uint8_t* bytes = blob.Lock();
    return bytes == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes, bytes + blob.GetLength());
}
