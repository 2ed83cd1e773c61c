#pragma once

#include "IQVXExCalc.h"
#include "QVXBlobData.h"
#include "QVXGraphModel.h"
#include "QVXOleDateTime.h"
#include "QVXPalette.h"
#include "QVXSourceData.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// What the PF graph controls do alike with the efforts they hold: a copy of
// each in time order with a palette colour, removal by colour, and the load
// of one test's filtered efforts from the calculation server.
namespace QVXGraphEfforts
{
// Results of AddEffort2, the same in every PF graph control.
constexpr int32_t AddFull = -1;
constexpr int32_t AddUnusableData = -2;
constexpr int32_t AddDuplicateTime = -3;
constexpr int32_t AddColorTaken = -4;

// Adds a copy of the effort in time order and writes the colour index and
// colour it got into the caller's effort. The colour index, or a result above.
template <class Collection, class Effort>
int32_t AddCopy(Collection& efforts, Effort& effort, int maxEfforts, bool sourceLoaded, QVXPalette& palette)
{
    if (efforts.GetCount() >= maxEfforts)
        return AddFull;
    if (!sourceLoaded)
        return AddUnusableData;
    int32_t colorIndex = effort.GetGraphColorIndex();
    if (colorIndex < 0)
    {
        colorIndex = palette.AllocateColor(short(effort.GetEffortTypeID()));
        if (colorIndex < 0)
            return AddFull;
    }
    else if (!palette.ReserveColor(colorIndex))
        return AddColorTaken;

    int insertAt = -1;
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        const QVXOleDateTime& heldTime = efforts.GetItemAs(index)->GetEffortTime();
        if (heldTime == effort.GetEffortTime())
        {
            palette.ReleaseColor(colorIndex);
            return AddDuplicateTime;
        }
        if (heldTime > effort.GetEffortTime())
        {
            insertAt = index;
            break;
        }
    }
    effort.SetGraphColorIndex(colorIndex);
    effort.SetGraphColor(QVXPalette::GetColor(colorIndex));
    if (insertAt >= 0)
    {
        efforts.SetCurrentIndex(insertAt);
        efforts.Insert(effort);
    }
    else
        efforts.Append(effort);
    return colorIndex;
}

// Removes the first held effort with that colour index and frees the colour.
template <class Collection> bool RemoveByColor(Collection& efforts, int32_t colorIndex, QVXPalette& palette)
{
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        if (efforts.GetItemAs(index)->GetGraphColorIndex() != colorIndex)
            continue;
        efforts.SetCurrentIndex(index);
        efforts.Remove();
        palette.ReleaseColor(colorIndex);
        return true;
    }
    return false;
}

// Rebuilds a trace from blob bytes; a refused blob leaves the trace rejected.
inline void LoadTrace(QVXSourceData& trace, const std::vector<uint8_t>& bytes)
{
    trace.Clear();
    QVXBlobData blob;
    if (!bytes.empty())
        blob.SetData(bytes.data(), uint32_t(bytes.size()));
    trace.FromBlob(blob);
}

// Loads the efforts of one test that the filters choose, each from the
// first of its blobs, and hands each to `add` (its result ignored: an effort
// the control refuses is simply missing). False when a server call failed;
// the efforts before it stay.
template <class Effort, class TraceOf, class Add>
bool LoadFiltered(IQVXExCalc& server, int32_t testType, const QVXEffortFilters& filters, TraceOf traceOf,
                  Add add)
{
    int32_t count = 0;
    if (FAILED(server.SetEffortFilter(testType, false, filters.PreFilter, filters.ChlgFilter,
                                      filters.PostFilter, filters.StageFilter, filters.AllSelectedFilter,
                                      false, filters.AllSelectedPreFilter, filters.AllSelectedPostFilter)) ||
        FAILED(server.GetFilteredEffortCount(testType, &count)))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        Effort effort;
        effort.Clear();
        QVXOleDateTime time;
        int32_t testMode = 0;
        int32_t sizes[3] = {0, 0, 0};
        if (FAILED(server.GetFilteredEffortTime(testType, index, &time)) ||
            FAILED(server.GetFilteredEffortTestMode(testType, index, &testMode)) ||
            FAILED(server.GetFilteredEffortBlobSizes(testType, index, &sizes[0], &sizes[1], &sizes[2])))
            return false;
        effort.SetEffortTime(time);
        effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
        std::vector<uint8_t> first(size_t(std::max(0, sizes[0])), 0);
        std::vector<uint8_t> second;
        std::vector<uint8_t> third;
        if (FAILED(server.GetFilteredEffortBlobs(testType, index, &first, &second, &third)))
            return false;
        // Only the announced bytes belong to the trace.
        if (first.size() > size_t(std::max(0, sizes[0])))
            first.resize(size_t(std::max(0, sizes[0])));
        LoadTrace(traceOf(effort), first);
        add(effort);
    }
    return true;
}
} // namespace QVXGraphEfforts
