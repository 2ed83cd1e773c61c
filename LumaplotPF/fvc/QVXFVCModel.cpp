/*
 * Keeps the efforts of an FVC graph in time order, with the palette and the generation counter in
 * step. AddEffort and LoadFromServer build an effort and pass it to AddEffort2, which checks its
 * traces, settles its colour and inserts it by time. AddPredictedData goes its own way and puts
 * its effort straight at the front, under a time early enough to sort first. For that reason the
 * code that looks for a predicted effort examines index 0 alone. Draw rebuilds the chart data from
 * the efforts held at that moment.
 */
#include "QVXFVCModel.h"

#include "IQVXExCalc.h"
#include "QVXBlobData.h"
#include "QVXGraphEfforts.h"
#include "QVXOleDateTime.h"

#include <array>

namespace
{
// Test types of the server's filtered efforts.
constexpr int32_t TEST_TYPE_FVC = 1;
constexpr int32_t TEST_TYPE_EXERCISE_FVL = 18;

// The predicted effort made from predicted values carries this time, so
// that it sorts before every measured effort.
const QVXOleDateTime PREDICTED_EFFORT_TIME(1801, 1, 1, 0, 0, 0);

// Variables read for every FVC effort from the server, in this order, and
// the further ones of a predicted effort.
constexpr std::array<int32_t, 7> FVC_VARIABLES = {
    QVXFVCEffort::FEV1,   QVXFVCEffort::FVC,      QVXFVCEffort::ICSVC, QVXFVCEffort::RV,
    QVXFVCEffort::FEFMax, QVXFVCEffort::ToFEFMax, QVXFVCEffort::TLC};
// Read on top of FVC_VARIABLES, so a predicted effort takes 7 + 6 = 13 reads from the server and a
// measured one takes 7.
constexpr std::array<int32_t, 6> PREDICTED_VARIABLES = {QVXFVCEffort::FEF25, QVXFVCEffort::FEF50,
                                                        QVXFVCEffort::FEF75, QVXFVCEffort::FIF25,
                                                        QVXFVCEffort::FIF50, QVXFVCEffort::FIF75};
// Exercise flow-volume variable ids and the FVC ids they are drawn as.
struct VariableMapping
{
    int32_t exerciseId;
    int32_t fvcId;
};
// The value read under id 177 is stored as FVC, the one under 173 as FEV1 and so on, so that an
// exercise loop can be held like any other effort.
constexpr std::array<VariableMapping, 6> EXERCISE_VARIABLES = {{{177, QVXFVCEffort::FVC},
                                                                {173, QVXFVCEffort::FEV1},
                                                                {171, QVXFVCEffort::FEFMax},
                                                                {56, QVXFVCEffort::PEF},
                                                                {172, QVXFVCEffort::FIFMax},
                                                                {53, QVXFVCEffort::ICSVC}}};

bool IsLoaded(const QVXSourceData& trace)
{
    return trace.GetDataState() == QVXSourceData::DATA_STATE_LOADED;
}
} // namespace

QVXFVCModel::QVXFVCModel()
{
    // The palette needs the chart and the number of sets before ClearEfforts clears it.
    palette.Init(&chart, QVXFVCChartData::SetCount, 0);
    ClearEfforts();
}

// Checks run from cheapest to most binding: null, room for one more, usable traces, then the
// colour. A refusal at any of these leaves the held efforts and the generation as they were.
int32_t QVXFVCModel::AddEffort2(QVXFVCEffort* effort)
{
    if (effort == nullptr)
        return AddUnusableData;
    if (m_efforts.GetCount() >= MaxEfforts)
        return AddFull;
    uint8_t kind = effort->GetEffortTypeID();
    // A predicted effort takes colour 0 whatever index it came with, and its traces are not
    // checked, since it may consist of values alone.
    if (kind == QVXPFEffort::KindPredicted)
        effort->SetGraphColorIndex(0);
    else
    {
        // Both halves of the loop have to be loaded. The tidal trace is optional: empty is
        // accepted, but any state other than empty or loaded refuses the effort.
        int tidalState = effort->GetFVLTidalSourceData().GetDataState();
        if (!IsLoaded(effort->GetFVLInspiratorySourceData()) ||
            !IsLoaded(effort->GetFVLExpiratorySourceData()) ||
            (tidalState != QVXSourceData::DATA_STATE_EMPTY && tidalState != QVXSourceData::DATA_STATE_LOADED))
            return AddUnusableData;
    }

    int32_t colorIndex = effort->GetGraphColorIndex();
    // A negative index asks the palette for a colour. An index of 0 or more must still be
    // available, except the shared grey, which is not reserved and so can serve several efforts.
    if (colorIndex < 0)
        colorIndex = palette.AllocateColor(int16_t(kind));
    else if (colorIndex != SharedGreyColorIndex && !palette.ReserveColor(colorIndex))
        return AddColorTaken;

    int32_t result = QVXGraphEfforts::InsertByTime(m_efforts, *effort, colorIndex, palette);
    // A duplicate time leaves the list unchanged, so effort references remembered under the
    // current generation stay valid.
    if (result != AddDuplicateTime)
        ++m_generation;
    return result;
}

int32_t QVXFVCModel::AddEffort(const QVXOleDateTime& time, int16_t testMode, bool artificial, double FEV1,
                               double TLC, double RV, double IC, double FVC,
                               const std::vector<uint8_t>& inspiratoryRawData,
                               const std::vector<uint8_t>& expiratoryRawData,
                               const std::vector<uint8_t>& tidalRawData)
{
    QVXFVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(time);
    // Only the low byte of the test mode is the effort type: 257 (0x101) gives type 1.
    effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
    effort.SetEffortArtificial(artificial ? 1 : 0);
    effort.SetVariable(QVXFVCEffort::FEV1, FEV1);
    effort.SetVariable(QVXFVCEffort::FVC, FVC);
    effort.SetVariable(QVXFVCEffort::TLC, TLC);
    effort.SetVariable(QVXFVCEffort::RV, RV);
    effort.SetVariable(QVXFVCEffort::ICSVC, IC);
    // The results of the loads are not looked at here; AddEffort2 judges each trace by its data
    // state and refuses the effort if a needed one did not load.
    QVXGraphEfforts::LoadTrace(effort.GetFVLInspiratorySourceData(), inspiratoryRawData);
    QVXGraphEfforts::LoadTrace(effort.GetFVLExpiratorySourceData(), expiratoryRawData);
    QVXGraphEfforts::LoadTrace(effort.GetFVLTidalSourceData(), tidalRawData);
    return AddEffort2(&effort);
}

int32_t QVXFVCModel::AddPredictedData(double FVC, double FEFMax, double FEF25, double FEF50, double FEF75,
                                      double FIF25, double FIF50, double FIF75, double TLC, double RV)
{
    // This path does not go through AddEffort2, so it makes its own check for room, sets colour 0
    // itself and returns 0 on success.
    if (m_efforts.GetCount() >= MaxEfforts)
        return AddFull;
    QVXFVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(PREDICTED_EFFORT_TIME);
    effort.SetEffortTypeID(QVXPFEffort::KindPredicted);
    effort.SetVariable(QVXFVCEffort::FVC, FVC);
    effort.SetVariable(QVXFVCEffort::FEFMax, FEFMax);
    effort.SetVariable(QVXFVCEffort::FEF25, FEF25);
    effort.SetVariable(QVXFVCEffort::FEF50, FEF50);
    effort.SetVariable(QVXFVCEffort::FEF75, FEF75);
    effort.SetVariable(QVXFVCEffort::FIF25, FIF25);
    effort.SetVariable(QVXFVCEffort::FIF50, FIF50);
    effort.SetVariable(QVXFVCEffort::FIF75, FIF75);
    effort.SetVariable(QVXFVCEffort::TLC, TLC);
    effort.SetVariable(QVXFVCEffort::RV, RV);
    effort.SetGraphColorIndex(0);
    effort.SetGraphColor(QVXPalette::GetColor(0));
    if (m_efforts.GetCount() == 0)
        m_efforts.Append(effort);
    else
    {
        // Looking at the first effort is enough, because the reserved time sorts before the
        // measured ones.
        if (m_efforts.GetItemAs(0)->GetEffortTime() == PREDICTED_EFFORT_TIME)
            return AddDuplicateTime;
        // The insertion is made at the current item, so index 0 has to be current for the
        // predicted effort to come first.
        m_efforts.SetCurrentIndex(0);
        m_efforts.Insert(effort);
    }
    ++m_generation;
    return 0;
}

// Leaves the list, the palette and the baseline flag in their starting state. The generation rises
// even when nothing was held.
void QVXFVCModel::ClearEfforts()
{
    live.baselineShown = false;
    m_efforts.Clear();
    palette.Clear();
    ++m_generation;
}

// Removes one effort per call. When three efforts share grey index 5, the first in time order goes
// and the other two stay.
bool QVXFVCModel::RemoveEffort(int32_t colorIndex)
{
    for (int index = 0; index < m_efforts.GetCount(); ++index)
    {
        if (m_efforts.GetItemAs(index)->GetGraphColorIndex() != colorIndex)
            continue;
        // Remove takes out the current item, so the match has to be made current first.
        m_efforts.SetCurrentIndex(index);
        m_efforts.Remove();
        if (colorIndex >= 0)
            palette.ReleaseColor(colorIndex);
        ++m_generation;
        return true;
    }
    return false;
}

bool QVXFVCModel::RemovePredictedData()
{
    if (m_efforts.GetCount() == 0 || m_efforts.GetItemAs(0)->GetEffortTypeID() != QVXPFEffort::KindPredicted)
        return false;
    // Colour 0 stays marked, as the predicted loop's colour is fixed.
    m_efforts.SetCurrentIndex(0);
    m_efforts.Remove();
    ++m_generation;
    return true;
}

// Clears the held efforts before reading, then adds the FVC efforts and, if asked for, the
// exercise loops. On a failure part way it returns false and the efforts added so far stay held.
bool QVXFVCModel::LoadFromServer(IQVXExCalc& server, QVXEffortFilters& filters)
{
    // Written into the caller's own filters, so the caller sees the flag cleared after the call.
    if (filters.ExFVLFilter)
        filters.AllSelectedPreFilter = false;
    ClearEfforts();

    bool read = QVXGraphEfforts::ForEachFiltered<QVXFVCEffort>(
        server, TEST_TYPE_FVC, filters,
        [&](int32_t index, QVXFVCEffort& effort)
        {
            // A predicted effort has no traces fetched; its loop comes from the additional values
            // read below.
            bool predicted = effort.GetEffortTypeID() == QVXPFEffort::KindPredicted;
            if (!predicted && !QVXGraphEfforts::LoadFlowVolumeTraces(server, TEST_TYPE_FVC, index, effort))
                return false;
            auto readVariable = [&](int32_t id)
            {
                double value = 0.0;
                if (FAILED(server.GetFilteredEffortPFParam(TEST_TYPE_FVC, id, index, &value)))
                    return false;
                effort.SetVariable(id, value);
                return true;
            };
            for (int32_t id : FVC_VARIABLES)
                if (!readVariable(id))
                    return false;
            if (predicted)
                for (int32_t id : PREDICTED_VARIABLES)
                    if (!readVariable(id))
                        return false;
            // An effort the graph cannot draw is left out.
            AddEffort2(&effort);
            return true;
        });
    if (!read)
        return false;

    int32_t count = 0;
    if (!filters.ExFVLFilter)
        return true;
    // The filter is set before the count is asked for, and a failure of the first call skips the
    // second.
    if (FAILED(server.SetEffortFilter(TEST_TYPE_EXERCISE_FVL, false, false, false, false, false, true, false,
                                      false, false)) ||
        FAILED(server.GetFilteredEffortCount(TEST_TYPE_EXERCISE_FVL, &count)))
        return false;
    // Exercise loops are added without a tidal trace, which AddEffort2 accepts. This buffer only
    // fills the third argument of the blob call.
    std::vector<uint8_t> noTidal;
    for (int32_t index = 0; index < count; ++index)
    {
        QVXFVCEffort effort;
        effort.Clear();
        QVXOleDateTime time;
        int32_t sizes[3] = {0, 0, 0};
        if (FAILED(server.GetFilteredEffortTime(TEST_TYPE_EXERCISE_FVL, index, &time)) ||
            FAILED(server.GetFilteredEffortBlobSizes(TEST_TYPE_EXERCISE_FVL, index, &sizes[0], &sizes[1],
                                                     &sizes[2])))
            return false;
        effort.SetEffortTime(time);
        std::vector<uint8_t> blobs[2];
        // The buffers get the sizes the server reported; a negative size becomes 0.
        for (int blob = 0; blob < 2; ++blob)
            blobs[blob].assign(size_t(std::max(0, sizes[blob])), 0);
        if (FAILED(
                server.GetFilteredEffortBlobs(TEST_TYPE_EXERCISE_FVL, index, &blobs[0], &blobs[1], &noTidal)))
            return false;
        QVXGraphEfforts::LoadTrace(effort.GetFVLInspiratorySourceData(), blobs[0]);
        QVXGraphEfforts::LoadTrace(effort.GetFVLExpiratorySourceData(), blobs[1]);
        for (const VariableMapping& mapping : EXERCISE_VARIABLES)
        {
            double value = 0.0;
            if (FAILED(server.GetFilteredEffortPFParam(TEST_TYPE_EXERCISE_FVL, mapping.exerciseId, index,
                                                       &value)))
                return false;
            effort.SetVariable(mapping.fvcId, value);
        }
        // The result is ignored, so an effort that is refused, for instance once 16 are held, is
        // skipped and the load still succeeds.
        AddEffort2(&effort);
    }
    return true;
}

bool QVXFVCModel::Draw(const QVXFVCChartData::BuildOptions& options)
{
    return m_chartData.Build(m_efforts, options);
}
