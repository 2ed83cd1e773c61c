#pragma once

#include "IQVXExCalc.h"
#include "QVXFormat.h"
#include "QVXBlobData.h"
#include "QVXGraphModel.h"
#include "QVXOleDateTime.h"
#include "QVXPFEffort.h"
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

// Puts a copy of the effort with that colour among the held ones in time
// order and writes the colour into the caller's effort. An effort at a time
// held already is refused and its colour (when it has one) freed, unless
// the graph keeps it taken. The colour index, or AddDuplicateTime.
template <class Collection, class Effort>
int32_t InsertByTime(Collection& efforts, Effort& effort, int32_t colorIndex, QVXPalette& palette,
                     bool releaseRefusedColor = true)
{
    int insertAt = -1;
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        const QVXOleDateTime& heldTime = efforts.GetItemAs(index)->GetEffortTime();
        if (heldTime == effort.GetEffortTime())
        {
            if (colorIndex >= 0 && releaseRefusedColor)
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

// Adds a copy of the effort in time order and writes the colour index and
// colour it got into the caller's effort. The colour index, or a result above.
// A graph that keeps the colour of an effort refused for its time says so
// with `releaseRefusedColor` false.
template <class Collection, class Effort>
int32_t AddCopy(Collection& efforts, Effort& effort, int maxEfforts, bool sourceLoaded, QVXPalette& palette,
                bool releaseRefusedColor = true)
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

    return InsertByTime(efforts, effort, colorIndex, palette, releaseRefusedColor);
}

// Which effort kinds a graph names in its labels besides pre, post and
// challenge; any other effort shows its time of day.
enum LabelKinds : unsigned
{
    NamesPredicted = 1,
    NamesStage = 2,
};

// Legend label and sub-title of an effort: its kind or its time of day
// (empty when the time is not valid).
inline std::string Label(const QVXPFEffort& effort, unsigned namedKinds = 0)
{
    switch (effort.GetEffortTypeID())
    {
    case QVXPFEffort::KindPre:
        return "Pre";
    case QVXPFEffort::KindChallenge:
        return "Chlg";
    case QVXPFEffort::KindPost:
        return "Post";
    case QVXPFEffort::KindPredicted:
        if (namedKinds & NamesPredicted)
            return "Pred";
        break;
    case QVXPFEffort::KindStage:
        if (namedKinds & NamesStage)
            return "Stage";
        break;
    default:
        break;
    }
    const QVXOleDateTime& time = effort.GetEffortTime();
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    return QVXFormat("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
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

// Sets a test's effort filters on the server and hands each chosen effort,
// its time and kind read, to `read(index, effort)`; false when a server
// call or `read` failed (the efforts handed over before it stay).
template <class Effort, class Read>
bool ForEachFiltered(IQVXExCalc& server, int32_t testType, const QVXEffortFilters& asked, Read read)
{
    int32_t count = 0;
    if (FAILED(server.SetEffortFilter(testType, asked.PredFilter, asked.PreFilter, asked.ChlgFilter,
                                      asked.PostFilter, asked.StageFilter, asked.AllSelectedFilter, false,
                                      asked.AllSelectedPreFilter, asked.AllSelectedPostFilter)) ||
        FAILED(server.GetFilteredEffortCount(testType, &count)))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        Effort effort;
        effort.Clear();
        QVXOleDateTime time;
        int32_t testMode = 0;
        if (FAILED(server.GetFilteredEffortTime(testType, index, &time)) ||
            FAILED(server.GetFilteredEffortTestMode(testType, index, &testMode)))
            return false;
        effort.SetEffortTime(time);
        effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
        if (!read(index, effort))
            return false;
    }
    return true;
}

// The three blobs of a chosen effort; only the announced bytes belong to each.
inline bool ReadBlobs(IQVXExCalc& server, int32_t testType, int32_t index, std::vector<uint8_t> (&blobs)[3])
{
    int32_t sizes[3] = {0, 0, 0};
    if (FAILED(server.GetFilteredEffortBlobSizes(testType, index, &sizes[0], &sizes[1], &sizes[2])))
        return false;
    for (int blob = 0; blob < 3; ++blob)
        blobs[blob].assign(size_t(std::max(0, sizes[blob])), 0);
    if (FAILED(server.GetFilteredEffortBlobs(testType, index, &blobs[0], &blobs[1], &blobs[2])))
        return false;
    for (int blob = 0; blob < 3; ++blob)
        blobs[blob].resize(size_t(std::max(0, sizes[blob])));
    return true;
}

// Reads a chosen forced expiration's three traces (inspiratory, expiratory,
// tidal) from its blobs; false when a server call failed.
template <class Effort>
bool LoadFlowVolumeTraces(IQVXExCalc& server, int32_t testType, int32_t index, Effort& effort)
{
    std::vector<uint8_t> blobs[3];
    if (!ReadBlobs(server, testType, index, blobs))
        return false;
    LoadTrace(effort.GetFVLInspiratorySourceData(), blobs[0]);
    LoadTrace(effort.GetFVLExpiratorySourceData(), blobs[1]);
    LoadTrace(effort.GetFVLTidalSourceData(), blobs[2]);
    return true;
}

// Loads the efforts of one test that the filters choose (never the
// predicted row), each from the first of its blobs, and hands each to `add`
// (its result ignored: an effort the control refuses is simply missing).
// False when a server call failed; the efforts before it stay.
template <class Effort, class TraceOf, class Add>
bool LoadFiltered(IQVXExCalc& server, int32_t testType, const QVXEffortFilters& filters, TraceOf traceOf,
                  Add add)
{
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    return ForEachFiltered<Effort>(server, testType, asked,
                                   [&](int32_t index, Effort& effort)
                                   {
                                       std::vector<uint8_t> blobs[3];
                                       if (!ReadBlobs(server, testType, index, blobs))
                                           return false;
                                       LoadTrace(traceOf(effort), blobs[0]);
                                       add(effort);
                                       return true;
                                   });
}
} // namespace QVXGraphEfforts
