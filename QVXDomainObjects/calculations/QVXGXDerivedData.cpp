/*
 * Builds a table with a row per breath or averaging window and a column per calc, and answers
 * queries on it. Initialize takes the sources and sets the calc flags; Compute then averages,
 * recomputes the flagged cells, finds the maxima and recomputes the calcs of the second pass.
 * BuildSourceRows makes the breath rows from the trace, with m_readSourceRows turning the shared
 * cell methods to them. Row 0 is a starting row, so breath b stands in row b + 1. Running indexes
 * answer time and count lookups and must be renewed from the first row that changes.
 */
#include "QVXGXDerivedData.h"

#include "QVXAssert.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXMenSourceData.h"
#include "QVXPatient.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

std::atomic<int> QVXGXDerivedData::s_ATMethod{0};
// Read by ApplyTestCalcFlags, so a change reaches calc 68 when the flags are applied again, as
// Initialize does.
std::atomic<int> QVXGXDerivedData::s_avgExternalDevices{0};

namespace
{
using Row = QVXGXDerivedData::Row;

// These lists hold calc numbers, not columns; CalcToColumn translates them before m_calcFlags is
// touched.
constexpr int AVERAGED_ONLY_CALCS[] = {20,  23,  24,  25,  27,  28,  30,  34,  36,  37,  38,  42,
                                       43,  47,  49,  50,  51,  52,  53,  54,  55,  65,  66,  68,
                                       71,  77,  79,  82,  96,  153, 169, 170, 171, 172, 176, 180,
                                       182, 183, 184, 200, 201, 202, 203, 204, 205, 214, 215};
constexpr int SECOND_PASS_CALCS[] = {1,  13,  14,  15,  16,  17,  18,  19,  48,
                                     78, 114, 116, 122, 123, 125, 126, 127, 128};
constexpr int UNFLAGGED_CALCS[] = {22, 69, 70, 73, 132, 532, 539, 566, 581, 582, 583, 540};

// Calcs whose hardware or measured source the test already averages.
constexpr int SCRIPT_TYPE_CANOPY = 2;
constexpr int HARDWARE_SCREEN_READING_UNIT = 14;
// The byte array starts at position 201, so position 204 is its element 3.
constexpr int MEASURED_VALUES_BYTE = 204 - 201;

// ChannelToCalc takes the first pair that matches. CHAN_HR and CHAN_HRTTL share calc 68: when a
// trace has both, the one listed later by GetChannelIDs overwrites the other.
constexpr int CHANNEL_CALCS[][2] = {
    {CHAN_Time, 22},       {CHAN_Flow, 172},     {CHAN_InsTime, 23},   {CHAN_TotTime, 25},
    {CHAN_ExpVolume, 27},  {CHAN_RR, 30},        {CHAN_VE, 31},        {CHAN_VCO2, 50},
    {CHAN_FETCO2, 43},     {CHAN_FICO2, 54},     {CHAN_VO2, 51},       {CHAN_FETO2, 42},
    {CHAN_FIO2, 52},       {CHAN_HR, 68},        {CHAN_HRTTL, 68},     {CHAN_SAO2Cath, 171},
    {CHAN_SVO2Cath, 170},  {CHAN_Watts, 73},     {CHAN_RPM, 132},      {CHAN_SpeedKPH, 69},
    {CHAN_Grade, 70},      {CHAN_DiaBPKPa, 38},  {CHAN_SysBPKPa, 37},  {CHAN_STElevV5, 182},
    {CHAN_STSlopeV5, 183}, {CHAN_SWatts, 184},   {CHAN_SPO2Pct, 180},  {CHAN_STElev0, 200},
    {CHAN_STElev20, 201},  {CHAN_STElev40, 202}, {CHAN_STElev60, 203}, {CHAN_STElev80, 204},
    {CHAN_STElevDyn, 205}, {CHAN_VESTPD, 33},    {CHAN_FECO2Pct, 45},  {CHAN_FEO2Pct, 44},
    {CHAN_VCO2MLMIN, 57},  {CHAN_VO2MLMIN, 58},  {CHAN_VTSTPD, 49}};

constexpr int BREATH_TIME_CALC = 22;

// The measured values a test may lack, each first, with the calcs computed
// from it: heart rate, work, SpO2, the arterial saturation from whichever
// source, systolic and diastolic pressure.
constexpr int HEART_RATE_CALCS[] = {68, 1, 13, 15, 17, 18, 41, 48, 67, 78, 114, 116, 122, 158};
constexpr int WORK_CALCS[] = {73, 74, 105, 124, 125, 126, 127, 128};
constexpr int SPO2_CALCS[] = {180};
constexpr int ARTERIAL_SATURATION_CALCS[] = {131, 169};
constexpr int SYSTOLIC_CALCS[] = {37, 39, 41, 216};
constexpr int DIASTOLIC_CALCS[] = {38, 39};
// A list's place here is its bit in the unmeasured mask: heart rate is bit 0, work bit 1. Calcs 39
// and 41 stand in two lists and are emptied when either value is missing.
constexpr std::span<const int> MEASURED_VALUES[] = {
    HEART_RATE_CALCS, WORK_CALCS, SPO2_CALCS, ARTERIAL_SATURATION_CALCS, SYSTOLIC_CALCS, DIASTOLIC_CALCS};
// Six lists give (1 << 6) - 1 = 63, one set bit for each.
constexpr uint32_t EVERY_MEASURED_VALUE = (1U << std::size(MEASURED_VALUES)) - 1U;

// A row's time as the breath-from-time queries compare it: rounded to the
// whole second, an empty time read as 0.
int WholeSeconds(float time)
{
    return RoundFloatToInt(time == QVXGXDerivedData::EMPTY ? 0.0F : time);
}

} // namespace

QVXGXDerivedData::QVXGXDerivedData()
{
    QVXGXDerivedData::Clear();
}

QVXGXDerivedData::~QVXGXDerivedData()
{
    QVXGXDerivedData::Clear();
}

void QVXGXDerivedData::Clear()
{
    // Until the next Initialize, Compute and the queries guarded by IsInitializedQuery report and
    // return without a result.
    m_initialized = false;
    m_omitExcluded = true;
    m_computedMarks = {0, 0};
    m_unmeasuredValues = 0;
    m_unmeasuredColumns.fill(false);
    ClearWorkingRows();
    m_sourceRows.clear();
    m_sourceSecondsReached.clear();
    m_readSourceRows = false;
    m_eventData = nullptr;
    m_avgType.Clear();
    m_workingRowsBuilt = false;
}

Row QVXGXDerivedData::EmptyRow()
{
    // EMPTY marks a cell without a value, apart from a measured 0. Readers that pass keepEmpty as
    // false get 0 for both.
    Row row;
    row.fill(EMPTY);
    return row;
}

bool QVXGXDerivedData::Initialize(const QVXGXSourceData* sourceData, const QVXMenSourceData* eventData,
                                  const QVXPatient* patient, const QVXVisit* visit)
{
    // The four pointers are checked before the first is stored, so a refused call leaves the
    // earlier state as it was. They are kept as pointers, not copied: the objects must live as
    // long as this one uses them.
    if (sourceData == nullptr)
    {
        QVX_REPORT("Invalid GX source data.");
        return false;
    }
    if (eventData == nullptr)
    {
        QVX_REPORT("Invalid Men source data.");
        return false;
    }
    if (patient == nullptr)
    {
        QVX_REPORT("No patient data.");
        return false;
    }
    if (visit == nullptr)
    {
        QVX_REPORT("No visit data.");
        return false;
    }
    m_sourceData = sourceData;
    m_eventData = eventData;
    m_patient = patient;
    m_visit = visit;
    // Points into the visit. ApplyTestCalcFlags below reads the script type, hardware and record
    // through it, so it has to be set first.
    m_GXTest = &visit->GetGXTest();
    ClearWorkingRows();
    m_sourceRows.clear();
    m_sourceSecondsReached.clear();
    m_workingRowsBuilt = false;
    PrepareConstants();
    ApplyTestCalcFlags();
    m_initialized = true;
    m_computed = false;
    return true;
}

const QVXPascalGXRecord* QVXGXDerivedData::Record() const
{
    return m_sourceData == nullptr ? nullptr : &m_sourceData->GetTestRecord();
}

void QVXGXDerivedData::ApplyTestCalcFlags()
{
    // Each column starts as recomputed from its row. The lists and then the test's own settings
    // overwrite that, so the order of the steps decides which rule wins.
    for (int column = 0; column < CALC_COUNT; ++column)
        m_calcFlags[column] = CalcFlags{false, true, false};
    for (int calc : AVERAGED_ONLY_CALCS)
        m_calcFlags[CalcToColumn(calc)] = CalcFlags{true, false, false};
    // These calcs carry the recompute flag as well: RecomputeRows computes them in the first pass
    // and again after the markers are known.
    for (int calc : SECOND_PASS_CALCS)
        m_calcFlags[CalcToColumn(calc)] = CalcFlags{false, true, true};
    for (int calc : UNFLAGGED_CALCS)
        m_calcFlags[CalcToColumn(calc)] = CalcFlags{false, false, false};

    auto averageOnly = [this](int calc)
    {
        m_calcFlags[CalcToColumn(calc)].averaged = true;
        m_calcFlags[CalcToColumn(calc)].recompute = false;
    };
    // Calcs 187 and 188 are either averaged or recomputed, never both: averaged for the canopy
    // script type, recomputed for the others.
    const bool canopy = m_GXTest->GetScriptType() == SCRIPT_TYPE_CANOPY;
    for (int calc : {187, 188})
    {
        m_calcFlags[CalcToColumn(calc)].averaged = canopy;
        m_calcFlags[CalcToColumn(calc)].recompute = !canopy;
    }
    // A row's uptakes and ventilation are the means of its breaths' own.
    // Computed again from averaged volumes, gases and rates they are not,
    // where the ventilation and the gases fall together.
    for (int calc : {58, 57, 31})
        averageOnly(calc);
    // Replaces the averaged-only entry of calc 68. Recompute is off in both cases, so
    // RecomputeRows leaves the cell alone even when it is not averaged.
    m_calcFlags[CalcToColumn(68)].averaged = s_avgExternalDevices != 0;
    m_calcFlags[CalcToColumn(68)].recompute = false;
    // Breath values that arrive already computed are averaged as measured.
    if (m_GXTest->GetHardwareID() == HARDWARE_SCREEN_READING_UNIT)
        for (int calc : {33, 45, 44, 57, 58})
            averageOnly(calc);
    if (m_GXTest->GetRawData().GetTestRecord().BytesAt201[MEASURED_VALUES_BYTE] != 0)
        for (int calc : {33, 31, 57, 58})
            averageOnly(calc);
}

void QVXGXDerivedData::Compute(const QVXAvgType& avgType, bool omitExcluded)
{
    if (!m_initialized)
    {
        QVX_REPORT("GX derived data not initialized.");
        return;
    }
    m_avgType = avgType;
    m_omitExcluded = omitExcluded;
    ApplyAveraging();
    RememberWorkingRowsLayout();
    // Keeps the start times these results were computed with, beside the breaths derived from them
    // below.
    m_computedMarks = {m_GXTest->GetStartExerciseTime(), m_GXTest->GetStartRecoveryTime()};
    // The breaths are looked up after the averaging, because the row that holds a given time
    // depends on how the breaths were grouped. FindMarkers reads the exercise and recovery starts
    // from these members.
    m_exerciseStartBreath = GetExerciseStartBreath();
    m_recoveryStartBreath = GetRecoveryStartBreath();
    m_workStartBreath = GetWorkStartBreath();
    MergeEvents(false);
    IndexChangedRows(0);
    // The first pass has to finish before FindMarkers, which takes its maxima from the cells of
    // calcs 58, 68 and 73. FindMarkers fills m_constants for the whole test, and the second pass
    // then computes its calcs with those constants in place.
    RecomputeRows(false, 0);
    FindMarkers(0);
    RecomputeRows(true, 0);
    m_computed = true;
}

void QVXGXDerivedData::RecomputeRows(bool secondPass, int firstRow)
{
    // The flagged columns are gathered once, so the loop over the rows does not test the flags of
    // every column again for each row.
    std::array<int, CALC_COUNT> columns{};
    int columnCount = 0;
    for (int column = 0; column < CALC_COUNT; ++column)
    {
        const CalcFlags& flags = m_calcFlags[column];
        if (secondPass ? flags.secondPass : flags.recompute)
            columns[static_cast<size_t>(columnCount++)] = column;
    }
    std::vector<Row>& rows = Rows();
    // Looked up once and held for the pass, then reset at the end so that a later call outside a
    // pass does not meet an old start.
    m_passExerciseStart = GetExerciseStartBreath();
    for (int row = firstRow; row < static_cast<int>(rows.size()); ++row)
        for (int i = 0; i < columnCount; ++i)
        {
            const int column = columns[static_cast<size_t>(i)];
            // Empties the result of the first pass, so that it cannot pass for a result of the
            // second.
            if (secondPass)
                rows[row][column] = EMPTY;
            CalcValue(row, COLUMN_CALCS[column]);
        }
    m_passExerciseStart.reset();
}

void QVXGXDerivedData::ComputeEveryCalc(int row)
{
    // Goes over the columns whatever their flags say, unlike RecomputeRows. A source row comes
    // straight from the trace and has no averaged cells to protect.
    for (int column = 0; column < CALC_COUNT; ++column)
        CalcValue(row, COLUMN_CALCS[column]);
}

void QVXGXDerivedData::BuildSourceRows()
{
    // From here until it is cleared near the end, cell reads and writes go to m_sourceRows. The
    // method has no return in between, which would leave the later queries on the wrong rows.
    m_readSourceRows = true;
    ClearWorkingRows();
    m_sourceRows.clear();
    m_sourceSecondsReached.clear();
    // Every row is computed as measured; what the kept rows lack is emptied
    // once they are known.
    SetUnmeasuredValues(0, 0);

    // Maps each row to its trace record. With record 2 of records 0 to 4 excluded it holds 0, 1,
    // 3, 4, and row 2 is filled from record 3.
    std::vector<int> sourceIndexes;
    const int recordCount = m_sourceData->GetTracePointCount();
    for (int record = 0; record < recordCount; ++record)
    {
        if (IsExcludedBreath(record))
            continue;
        m_sourceRows.push_back(EmptyRow());
        sourceIndexes.push_back(record);
    }
    if (m_sourceRows.size() != sourceIndexes.size())
        QVX_REPORT("Invalid raw breath data.\nData Size: %d\nBreath index size: %d",
                   static_cast<int>(m_sourceRows.size()), static_cast<int>(sourceIndexes.size()));

    std::vector<CHANNEL_ID> channels;
    m_sourceData->GetChannelIDs(channels);
    for (CHANNEL_ID channel : channels)
    {
        const int calc = ChannelToCalc(channel);
        const std::vector<double>* values = m_sourceData->GetChannelData(channel);
        for (size_t row = 0; row < m_sourceRows.size(); ++row)
        {
            const size_t record = static_cast<size_t>(sourceIndexes[row]);
            // A channel that is absent or too short gives 0, not EMPTY. UnmeasuredValues reads a 0
            // on every row as not measured, so such a channel still ends up as a missing value.
            const double value = values != nullptr && record < values->size() ? (*values)[record] : 0.0;
            SetCellValue(static_cast<int>(row), calc, NarrowToCell(value));
        }
    }

    MergeEvents(false);
    // The times were written while the index had no entries for these rows, so it is built here,
    // before the calcs that may look up a time.
    IndexChangedRows(0);
    for (int row = 0; row < static_cast<int>(m_sourceRows.size()); ++row)
        ComputeEveryCalc(row);

    // Each row's verdict depends on its own values only, so one compaction
    // equals removing the failing rows one by one.
    int kept = 0;
    // kept is never larger than row, so a move does not overwrite a row still to be judged. If row
    // 2 of rows 0 to 4 fails, row 3 moves to 2, row 4 to 3, and kept ends at 4.
    for (int row = 0; row < static_cast<int>(m_sourceRows.size()); ++row)
        if (KeepBreath(row))
        {
            if (kept != row)
                m_sourceRows[kept] = m_sourceRows[row];
            ++kept;
        }
    m_sourceRows.resize(static_cast<size_t>(kept));
    // Judged on the kept rows only: a value found just in removed breaths counts as not measured.
    // The compaction also moved the times, so their index is built anew.
    SetUnmeasuredValues(UnmeasuredValues(0, EVERY_MEASURED_VALUE), 0);
    IndexSourceTimes(0);
    m_readSourceRows = false;
    const int timeColumn = CalcToColumn(BREATH_TIME_CALC);
    // Equal times count as ordered; one step back in time is enough to clear the flag.
    m_sourceTimesOrdered = true;
    for (int row = 1; row < kept && m_sourceTimesOrdered; ++row)
        m_sourceTimesOrdered = m_sourceRows[row][timeColumn] >= m_sourceRows[row - 1][timeColumn];
}

bool QVXGXDerivedData::IsExcludedBreath(int record) const
{
    if (!m_omitExcluded || m_GXTest->GetExclusions().empty())
        return false;
    // Both ends belong to the window: 60 to 90 s leaves out breaths at 60 and at 90 s and keeps
    // one at 90.5 s.
    const double time = m_sourceData->GetValue(CHAN_Time, record);
    for (const QVXGXTest::TimeWindow& window : m_GXTest->GetExclusions())
        if (window.start <= time && time <= window.end)
            return true;
    return false;
}

bool QVXGXDerivedData::KeepBreath(int row) const
{
    // Row 0 is the starting row and stays whatever its values, since the breath numbers count from
    // it.
    if (row == 0)
        return true;
    // An empty cell reads as 0 here, so a breath without a VO2 fails a minimum above 0 but meets a
    // minimum of 0. A value equal to a limit is kept.
    const double VO2 = GetCellValue(row, 58, false);
    const double VCO2 = GetCellValue(row, 57, false);
    const double tidalVolume = GetCellValue(row, 28, false);
    const double RER = GetCellValue(row, 60, false);
    return VO2 >= m_GXTest->GetMinVO2() && VCO2 >= m_GXTest->GetMinVCO2() &&
           tidalVolume >= m_GXTest->GetMinTidalVol() && RER >= m_GXTest->GetMinRER() &&
           RER <= m_GXTest->GetMaxRER();
}

uint32_t QVXGXDerivedData::UnmeasuredValues(int firstRow, uint32_t candidates) const
{
    // The result is a subset of candidates. With no source rows from firstRow on, each candidate
    // comes back as unmeasured.
    uint32_t unmeasured = 0;
    for (size_t index = 0; index < std::size(MEASURED_VALUES); ++index)
    {
        const uint32_t bit = 1U << index;
        if ((candidates & bit) == 0)
            continue;
        // A 0 on every breath is a device never connected; a 0 beside other
        // values (no work at rest) is a value.
        const int column = CalcToColumn(MEASURED_VALUES[index].front());
        bool measured = false;
        for (size_t row = static_cast<size_t>(std::max(firstRow, 0)); row < m_sourceRows.size() && !measured;
             ++row)
        {
            const float value = m_sourceRows[row][static_cast<size_t>(column)];
            measured = value != 0.0F && value != EMPTY;
        }
        if (!measured)
            unmeasured |= bit;
    }
    return unmeasured;
}

void QVXGXDerivedData::SetUnmeasuredValues(uint32_t values, int firstRow)
{
    // The mask and the column flags are set together and must agree. Clearing a bit does not bring
    // emptied cells back: they have to be computed again, as BringsUnmeasuredValue does for its
    // probe.
    m_unmeasuredValues = values;
    m_unmeasuredColumns.fill(false);
    for (size_t index = 0; index < std::size(MEASURED_VALUES); ++index)
    {
        if ((values & (1U << index)) == 0)
            continue;
        for (int calc : MEASURED_VALUES[index])
        {
            const size_t column = static_cast<size_t>(CalcToColumn(calc));
            m_unmeasuredColumns[column] = true;
            for (size_t row = static_cast<size_t>(std::max(firstRow, 0)); row < m_sourceRows.size(); ++row)
                m_sourceRows[row][column] = EMPTY;
        }
    }
}

bool QVXGXDerivedData::BringsUnmeasuredValue(int row)
{
    const uint32_t unmeasured = m_unmeasuredValues;
    if (unmeasured == 0)
        return false;
    // Each measured value is computed as if measured: its overrides and
    // sources are cells of the same row.
    SetUnmeasuredValues(0, row);
    for (size_t index = 0; index < std::size(MEASURED_VALUES); ++index)
        if ((unmeasured & (1U << index)) != 0)
            CalcValue(row, MEASURED_VALUES[index].front());
    // The check returns no bits beyond those asked for, so a difference means that one was found.
    // If bits 0 and 2 were missing (5) and the row has a heart rate, 4 comes back and the answer
    // is true.
    const bool brings = UnmeasuredValues(row, unmeasured) != unmeasured;
    // Restores the mask and empties the probed cells again, so the rows look as if the question
    // had not been asked.
    SetUnmeasuredValues(unmeasured, row);
    return brings;
}

int QVXGXDerivedData::ChannelToCalc(int channelId)
{
    for (const auto& pair : CHANNEL_CALCS)
        if (pair[0] == channelId)
            return pair[1];
    QVX_REPORT("Invalid channel: %d.", channelId);
    return 0;
}

float QVXGXDerivedData::GetCellValue(int row, int calc, bool keepEmpty) const
{
    // A row or calc outside the table reads like an empty cell and is not reported, unlike in
    // SetCellValue. Callers rely on this at the edges, as GetBreathTime does with any breath
    // number.
    const std::vector<Row>& rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return keepEmpty ? EMPTY : 0.0F;
    const int column = CalcToColumn(calc);
    const float value = column < 0 ? EMPTY : rows[row][column];
    if (!keepEmpty && value == EMPTY)
        return 0.0F;
    return value;
}

float QVXGXDerivedData::GetRowValue(int row, int variableId, bool keepEmpty) const
{
    return GetCellValue(row, VariableToCalc(variableId), keepEmpty);
}

double QVXGXDerivedData::GetBreathValue(int breath, int variableId, bool keepEmpty) const
{
    // Reads the working rows directly, whatever m_readSourceRows says. With 11 rows the breaths
    // are 0 to 9 and breath 9 reads row 10; without rows count is -1 and each breath is refused.
    const int count = static_cast<int>(m_workingRows.size()) - 1;
    const int column = CalcToColumn(VariableToCalc(variableId));
    if (breath < 0 || breath >= count || column < 0)
        return keepEmpty ? EMPTY : 0.0;
    const float value = m_workingRows[breath + 1][column];
    if (!keepEmpty && value == EMPTY)
        return 0.0;
    return value;
}

float QVXGXDerivedData::SourceTime(int row) const
{
    return m_sourceRows[static_cast<size_t>(row)][CalcToColumn(BREATH_TIME_CALC)];
}

void QVXGXDerivedData::ClearWorkingRows()
{
    // The three vectors are indexed by the same row number and are cleared together, so no index
    // outlives its rows.
    m_workingRows.clear();
    m_rowBreaths.clear();
    m_markerScans.clear();
}

void QVXGXDerivedData::AppendWorkingRow(const Row& row, bool holdsBreaths, float firstBreathTime)
{
    const int index = static_cast<int>(m_workingRows.size());
    m_workingRows.push_back(row);
    RowBreaths breaths;
    // Row 0 is where the running sums start, whatever it holds.
    breaths.holdsBreaths = holdsBreaths || index == 0;
    breaths.firstBreathTime = firstBreathTime;
    if (index > 0)
    {
        const RowBreaths& previous = m_rowBreaths.back();
        breaths.lastRowWithBreaths = breaths.holdsBreaths ? index : previous.lastRowWithBreaths;
        breaths.rowsWithBreaths = previous.rowsWithBreaths + (breaths.holdsBreaths ? 1 : 0);
        // The latest second so far, not the row's own: rows at 10, 25 and 20 s give 10, 25, 25. It
        // must not fall from row to row, because FirstRowReachingTime searches by halving.
        breaths.secondsReached =
            std::max(previous.secondsReached, WholeSeconds(row[CalcToColumn(BREATH_TIME_CALC)]));
    }
    m_rowBreaths.push_back(breaths);
}

void QVXGXDerivedData::TruncateWorkingRows(int rowCount)
{
    const size_t count = static_cast<size_t>(std::max(0, rowCount));
    if (count < m_workingRows.size())
    {
        // The indexes of a row depend on that row and those before it, so cutting the end leaves
        // the rest valid. A count above the present size changes nothing.
        m_workingRows.resize(count);
        m_rowBreaths.resize(count);
    }
    if (count < m_markerScans.size())
        m_markerScans.resize(count);
}

void QVXGXDerivedData::IndexRowsWithBreaths(int firstRow)
{
    // Works forward from the entry before firstRow, which must be right already. For rows after 0,
    // holdsBreaths and the first breath's time stay as they were appended; the running values are
    // what is computed again.
    firstRow = std::max(firstRow, 0);
    const int timeColumn = CalcToColumn(BREATH_TIME_CALC);
    for (int row = firstRow; row < static_cast<int>(m_rowBreaths.size()); ++row)
    {
        RowBreaths& breaths = m_rowBreaths[static_cast<size_t>(row)];
        if (row == 0)
        {
            breaths.holdsBreaths = true;
            breaths.lastRowWithBreaths = 0;
            breaths.rowsWithBreaths = 0;
            breaths.secondsReached = INT_MIN;
            continue;
        }
        const RowBreaths& previous = m_rowBreaths[static_cast<size_t>(row - 1)];
        breaths.lastRowWithBreaths = breaths.holdsBreaths ? row : previous.lastRowWithBreaths;
        breaths.rowsWithBreaths = previous.rowsWithBreaths + (breaths.holdsBreaths ? 1 : 0);
        breaths.secondsReached = std::max(previous.secondsReached,
                                          WholeSeconds(m_workingRows[static_cast<size_t>(row)][timeColumn]));
    }
    // The marker searches go over these rows again.
    if (static_cast<size_t>(firstRow) < m_markerScans.size())
        m_markerScans.resize(static_cast<size_t>(firstRow));
}

void QVXGXDerivedData::IndexSourceTimes(int firstRow)
{
    m_sourceSecondsReached.resize(m_sourceRows.size());
    // INT_MIN in row 0 keeps its time out of the running maximum, which then starts with row 1.
    for (size_t row = static_cast<size_t>(std::max(firstRow, 0)); row < m_sourceRows.size(); ++row)
        m_sourceSecondsReached[row] = row == 0 ? INT_MIN
                                               : std::max(m_sourceSecondsReached[row - 1],
                                                          WholeSeconds(SourceTime(static_cast<int>(row))));
}

void QVXGXDerivedData::IndexChangedRows(int firstRow)
{
    if (m_readSourceRows)
        IndexSourceTimes(firstRow);
    else
        IndexRowsWithBreaths(firstRow);
}

bool QVXGXDerivedData::HoldsBreaths(int row) const
{
    // A source row is a breath itself. Rows outside the table answer true as well, and
    // CountRowsWithBreaths follows the same rule.
    if (m_readSourceRows || row < 0 || row >= static_cast<int>(m_rowBreaths.size()))
        return true;
    return m_rowBreaths[static_cast<size_t>(row)].holdsBreaths;
}

int QVXGXDerivedData::PreviousRowWithBreaths(int row) const
{
    // Reads the running index, so a long gap costs no walk. If rows 1 and 2 hold breaths and row 3
    // does not, row 4 gets 2. For row 1 and below the result is simply row - 1, which can be 0 or
    // negative.
    const int previous = row - 1;
    if (m_readSourceRows || previous <= 0 || previous >= static_cast<int>(m_rowBreaths.size()))
        return previous;
    return m_rowBreaths[static_cast<size_t>(previous)].lastRowWithBreaths;
}

int QVXGXDerivedData::CountRowsWithBreaths(int first, int last) const
{
    first = std::max(first, 1);
    if (last < first)
        return 0;
    if (m_readSourceRows)
        return last - first + 1;
    // Rows past the last one count as holding breaths, as HoldsBreaths
    // answers for them.
    const int rowCount = static_cast<int>(m_rowBreaths.size());
    auto upTo = [this, rowCount](int row)
    {
        if (row < 1)
            return 0;
        if (row < rowCount)
            return m_rowBreaths[static_cast<size_t>(row)].rowsWithBreaths;
        const int kept = rowCount >= 1 ? m_rowBreaths[static_cast<size_t>(rowCount - 1)].rowsWithBreaths : 0;
        // With rows 0 to 4, three of them counted, upTo(6) is 3 + 6 - 5 + 1 = 5: the three and
        // rows 5 and 6.
        return kept + row - std::max(rowCount, 1) + 1;
    };
    return upTo(last) - upTo(first - 1);
}

bool QVXGXDerivedData::HoldsBreathBefore(int row, int seconds) const
{
    if (row < 0 || row >= static_cast<int>(m_rowBreaths.size()))
        return false;
    const RowBreaths& breaths = m_rowBreaths[static_cast<size_t>(row)];
    // Strictly before: a window whose first breath falls on the given second does not count.
    // Outside the rows the answer is false, where HoldsBreaths says true.
    return breaths.holdsBreaths && RoundFloatToInt(breaths.firstBreathTime) < seconds;
}

void QVXGXDerivedData::SetCellValue(int row, int calc, float value)
{
    std::vector<Row>& rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
    {
        QVX_REPORT("Invalid breath index.\nIndex: %d\nCount:%d", row, static_cast<int>(rows.size()));
        return;
    }
    const int column = CalcToColumn(calc);
    if (column < 0)
    {
        QVX_REPORT("Invalid calc index: %d.", column);
        return;
    }
    rows[row][column] = value;
    // What is kept of the rows follows a cell written from outside: a time
    // moves the seconds the rows reach, and the marker searches go over the
    // row again. Rows still being built are indexed once they are.
    const size_t index = static_cast<size_t>(row);
    if (column == CalcToColumn(BREATH_TIME_CALC))
    {
        if (index < (m_readSourceRows ? m_sourceSecondsReached.size() : m_rowBreaths.size()))
            IndexChangedRows(row);
    }
    else if (!m_readSourceRows && index < m_markerScans.size())
        m_markerScans.resize(index);
}

float QVXGXDerivedData::OverrideCellValue(int row, int calc, int overrideCalc)
{
    std::vector<Row>& rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
    {
        QVX_REPORT("Invalid breath index.\nIndex: %d\nCount: %d", row, static_cast<int>(rows.size()));
        return 0.0F;
    }
    const int column = CalcToColumn(calc);
    if (column < 0)
    {
        QVX_REPORT("Invalid calc index: %d.", column);
        return 0.0F;
    }
    const int overrideColumn = CalcToColumn(overrideCalc);
    if (overrideColumn < 0)
    {
        QVX_REPORT("Invalid calc override index: %d.", overrideColumn);
        return 0.0F;
    }
    const float overrideValue = rows[row][overrideColumn];
    // An override of 0 counts as not given. A cell of 72 with override 80 becomes 80, with
    // override 0 it stays 72, and an empty cell without an override becomes 0, so the result is
    // not EMPTY.
    if (overrideValue != 0.0F && overrideValue != EMPTY)
        rows[row][column] = overrideValue;
    else if (rows[row][column] == EMPTY)
        rows[row][column] = 0.0F;
    return rows[row][column];
}

int QVXGXDerivedData::VariableToCalc(int variableId)
{
    // Tested from the largest offset down: 2058 gives 58, where testing 1000 first would give
    // 1058.
    if (variableId >= 3000)
        return variableId - 3000;
    if (variableId >= 2000)
        return variableId - 2000;
    if (variableId >= 1000)
        return variableId - 1000;
    return variableId;
}

bool QVXGXDerivedData::IsVariable(int variableId)
{
    return CalcToColumn(VariableToCalc(variableId)) >= 0;
}

bool QVXGXDerivedData::IsSummaryType(int summaryType)
{
    return summaryType >= GX_SUMMARY_FIRST && summaryType <= GX_SUMMARY_LAST;
}

bool QVXGXDerivedData::IsInitializedQuery(const char* message) const
{
    if (m_initialized)
        return true;
    QVX_REPORT("%s", message);
    return false;
}

int QVXGXDerivedData::FirstRowReachingTime(int seconds) const
{
    const std::vector<Row>& rows = Rows();
    const int rowCount = static_cast<int>(rows.size());
    auto reached = [this](int row)
    {
        return m_readSourceRows ? m_sourceSecondsReached[static_cast<size_t>(row)]
                                : m_rowBreaths[static_cast<size_t>(row)].secondsReached;
    };
    const int indexed = std::min(
        rowCount, static_cast<int>(m_readSourceRows ? m_sourceSecondsReached.size() : m_rowBreaths.size()));
    // The seconds reached never fall from one row to the next: the first row
    // to reach them is found by halving, whatever the test's length.
    int first = 1;
    // The end is exclusive: first reaching indexed means no indexed row qualifies. Seconds reached
    // of 10, 25, 25, 40 in rows 1 to 4 and a search for 20 give row 2.
    int last = indexed;
    while (first < last)
    {
        const int middle = first + (last - first) / 2;
        if (reached(middle) >= seconds)
            last = middle;
        else
            first = middle + 1;
    }
    if (first < indexed)
        return first;
    // Rows not indexed yet are read one by one.
    const int timeColumn = CalcToColumn(BREATH_TIME_CALC);
    for (int row = std::max(indexed, 1); row < rowCount; ++row)
        if (WholeSeconds(rows[static_cast<size_t>(row)][timeColumn]) >= seconds)
            return row;
    return -1;
}

int QVXGXDerivedData::GetBreathCount() const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    return std::max(0, static_cast<int>(m_workingRows.size()) - 1);
}

int QVXGXDerivedData::GetBreathIndexFromTime(int seconds) const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    if (seconds < 0)
        return -1;
    const int row = FirstRowReachingTime(seconds);
    // A time that no row reaches gives breath 0, the same answer as a time the first breath
    // reaches; a negative time gives -1.
    return row < 0 ? 0 : row - 1;
}

int QVXGXDerivedData::GetBreathTime(int breath) const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    return RoundFloatToInt(GetCellValue(breath + 1, 22, false));
}

int QVXGXDerivedData::WorkingRowHolding(int sourceRow) const
{
    const int rowCount = static_cast<int>(m_workingRows.size());
    // Row 0 and rows past the end hold no breath to look for.
    if (sourceRow < 1 || sourceRow >= GetSourceRowCount())
        return -1;
    const int type = m_avgType.GetType();
    // Every other averaging keeps a row for each breath, in its place.
    if (type != GX_AVG_TIME && type != GX_AVG_DATA_WINDOWS && type != GX_AVG_SECOND_BY_SECOND)
        return sourceRow < rowCount ? sourceRow : -1;
    const double time = SourceTime(sourceRow);
    TimeBins bins;
    if (type == GX_AVG_TIME && !FindTimeBins(bins, false))
        return -1;
    const int timeColumn = CalcToColumn(BREATH_TIME_CALC);
    for (int row = 1; row < rowCount; ++row)
    {
        if (!HoldsBreaths(row))
            continue;
        const int index = row - 1;
        bool holds = false;
        if (type == GX_AVG_TIME)
        {
            // As the bins take their breaths: after the bin before ends, up
            // to this one's end, from its start.
            const double end = (index + 1) * bins.step;
            // With a step of 30 and a span of 10, the second bin takes breaths from 50 to 60 s. A
            // breath on an end belongs to the bin it ends, and a span longer than the step does
            // not put a breath into two bins.
            double start = end - bins.span;
            // The last bin may end after the test does, so its span is counted back from the last
            // time: for a last time of 115 s and that same span and step, it starts at 105 s.
            if (index == bins.count - 1)
                start = std::max(index * bins.step, bins.lastTime - bins.span);
            holds = time <= end && time >= start && (index == 0 || time > index * bins.step);
        }
        else if (type == GX_AVG_DATA_WINDOWS)
        {
            if (static_cast<size_t>(index) < m_workingRowsDataWindows.size())
            {
                const auto& [start, end] = m_workingRowsDataWindows[static_cast<size_t>(index)];
                holds = time >= start && time <= end;
            }
        }
        else
        {
            // Ten seconds named by their middle.
            const double middle = m_workingRows[static_cast<size_t>(row)][static_cast<size_t>(timeColumn)];
            // The start is included and the end is not: a middle of 15 s takes 10 s up to just
            // under 20 s, so neighbouring rows do not share a breath.
            holds = time >= middle - 5.0 && time < middle + 5.0;
        }
        if (holds)
            return row;
    }
    return -1;
}

bool QVXGXDerivedData::LeftOutBreathReaches(int seconds, int sourceRow) const
{
    const int rowSeconds = WholeSeconds(SourceTime(sourceRow));
    // The row's own breath: nothing earlier can reach the seconds.
    if (rowSeconds <= seconds || m_sourceData == nullptr)
        return false;
    // The trace still has the breaths that were left out. For a moment at 100 s with breaths at
    // 97, 101 and 105 s and the one at 101 left out, the first kept row is 105, but 101 lies
    // between, so the answer is true.
    const std::vector<double>* times = m_sourceData->GetChannelData(CHAN_Time);
    if (times == nullptr)
        return false;
    for (size_t record = 1; record < times->size(); ++record)
    {
        // Narrowed to a cell's precision before rounding, so that a time rounds to the same second
        // as the copy in the source rows.
        const int recordSeconds = WholeSeconds(NarrowToCell((*times)[record]));
        if (recordSeconds >= seconds && recordSeconds < rowSeconds)
            return true;
    }
    return false;
}

int QVXGXDerivedData::MomentBreath(int32_t seconds) const
{
    // No moment stored: a detector that found none answers 0 s (AT) or -1.
    if (seconds <= 0)
        return -1;
    // The moment is looked up among the single breaths first and then followed to the row that
    // holds the breath, because an averaged row's time need not be the time of its breaths.
    const int sourceRow = SourceRowReachingTime(seconds);
    // A moment whose breath was left out after it was stored is held by no
    // row, not by the next breath kept.
    if (sourceRow < 1 || LeftOutBreathReaches(seconds, sourceRow))
        return -1;
    const int row = WorkingRowHolding(sourceRow);
    return row < 1 ? -1 : row - 1;
}

int QVXGXDerivedData::GetATBreath() const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    return MomentBreath(m_GXTest->GetATElapsedTime());
}

int QVXGXDerivedData::GetRCBreath() const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    // The anaerobic threshold keeps the row when the two meet. With breaths at 305 and 320 s in
    // one 30 s bin, GetATBreath names that row and this method returns -1.
    const int breath = MomentBreath(m_GXTest->GetRCElapsedTime());
    // One row cannot stand for both points.
    return breath >= 0 && breath == GetATBreath() ? -1 : breath;
}

void QVXGXDerivedData::FindMarkers(int firstChangedRow)
{
    const std::vector<Row>& rows = Rows();
    const int rowCount = static_cast<int>(rows.size());
    // The cells read directly: an empty cell or a row outside the rows
    // reads 0, as GetCellValue gives it.
    auto cell = [&rows, rowCount](int row, int column)
    {
        if (row < 0 || row >= rowCount)
            return 0.0F;
        const float value = rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
        return value == EMPTY ? 0.0F : value;
    };
    const int heartRate = CalcToColumn(68);
    const int VO2 = CalcToColumn(58);
    const int work = CalcToColumn(73);
    const int time = CalcToColumn(BREATH_TIME_CALC);

    // The largest VO2 is searched from the exercise start to the recovery
    // start. The row where recovery starts counts when it holds exercise
    // breaths: a time window holding Start Rec, or the last row of a test
    // that never reached it.
    const int lastBreath = rowCount - 2;
    // With 11 rows, an exercise start at breath 3 and a recovery start at breath 7, the search
    // covers rows 4 to 7, as end is exclusive. Row 8 joins when its first breath came before the
    // recovery start. An exercise start at the last breath searches from row 1 instead.
    const int first = m_exerciseStartBreath == lastBreath ? 1 : m_exerciseStartBreath + 1;
    int end = m_recoveryStartBreath + 1;
    if (rowCount >= 2 && first <= end && HoldsBreathBefore(end, m_GXTest->GetStartRecoveryTime()))
        ++end;

    // Each search goes on from where it stood after the last unchanged row,
    // so a new breath costs the rows it changed, not the whole test; the VO2
    // search starts over when its first row moved. Rows before row 0 count
    // as holding breaths that read 0: the first of them is where the VO2
    // search stands when it reaches row 0.
    const int firstVO2Row = std::max(first, 0);
    MarkerScan start;
    if (first < 0)
    {
        start.maxVO2 = 0.0F;
        start.maxVO2Row = first;
    }
    // The clamp keeps the scan from skipping rows without a stored state. With 100 scans and a
    // change in row 98, it resumes at 98 from the state of row 97.
    int resume = std::clamp(firstChangedRow, 0, static_cast<int>(m_markerScans.size()));
    if (first != m_markerScansVO2First)
        resume = std::min(resume, firstVO2Row);
    m_markerScansVO2First = first;
    m_markerScans.resize(static_cast<size_t>(std::max(rowCount, 0)));
    for (int row = resume; row < rowCount; ++row)
    {
        MarkerScan scan = row == 0 ? start : m_markerScans[static_cast<size_t>(row - 1)];
        // The state carried over can hold a VO2 maximum from an earlier first row. If the first
        // row moved from 4 to 8, the scan of row 7 still knows rows 4 to 7, which no longer count.
        // Heart rate and work run on over the whole test.
        if (row == firstVO2Row)
        {
            scan.maxVO2 = start.maxVO2;
            scan.maxVO2Row = start.maxVO2Row;
        }
        // A window without a breath, or a rate or work not measured, has no
        // value to be the largest.
        if (row >= 1 && HoldsBreaths(row))
        {
            // The comparison is strict, here and for work and VO2, so the first of several equal
            // rows is kept.
            const float rate = rows[static_cast<size_t>(row)][static_cast<size_t>(heartRate)];
            if (rate != EMPTY && rate > scan.maxHeartRate)
            {
                scan.maxHeartRate = rate;
                scan.maxHeartRateRow = row;
            }
            const float load = rows[static_cast<size_t>(row)][static_cast<size_t>(work)];
            if (load != EMPTY && load > scan.maxWork)
            {
                scan.maxWork = load;
                scan.maxWorkRow = row;
            }
        }
        if (row >= firstVO2Row && HoldsBreaths(row) && cell(row, VO2) > scan.maxVO2)
        {
            scan.maxVO2 = cell(row, VO2);
            scan.maxVO2Row = row;
        }
        m_markerScans[static_cast<size_t>(row)] = scan;
    }
    const MarkerScan last = rowCount >= 1 ? m_markerScans.back() : MarkerScan{};

    m_constants.MaxHRCalc = EMPTY;
    if (rowCount >= 2 && last.maxHeartRateRow >= 1)
        m_constants.MaxHRCalc = last.maxHeartRate;

    m_constants.MaxVO2 = EMPTY;
    m_constants.MaxVO2_TimeCalc = 0.0F;
    m_maxVO2Breath = 0;
    if (rowCount >= 2)
    {
        // The scans run on into recovery, so the VO2 maximum is read from the state at the last
        // exercise row, not from the last scan. When first equals end, the range is empty and the
        // start row itself is taken if it holds breaths.
        int candidate = -1;
        if (first == end)
            candidate = HoldsBreaths(first) ? first : -1;
        else if (first < end)
        {
            const int lastRow = std::min(end, rowCount) - 1;
            if (lastRow >= firstVO2Row)
                candidate = m_markerScans[static_cast<size_t>(lastRow)].maxVO2Row;
            else if (first <= lastRow)
                candidate = start.maxVO2Row;
        }
        // Row 0 and rows before it are not breaths. Without a real row the maximum stays EMPTY,
        // with time 0 and breath 0.
        if (candidate >= 1 && candidate < rowCount)
        {
            m_constants.MaxVO2 = cell(candidate, VO2);
            m_constants.MaxVO2_TimeCalc = cell(candidate, time);
            m_maxVO2Breath = candidate - 1;
        }
    }

    m_maxWork = EMPTY;
    m_maxWorkBreath = 0;
    if (rowCount >= 2 && last.maxWorkRow >= 1)
    {
        m_maxWork = last.maxWork;
        m_maxWorkTime = cell(last.maxWorkRow, time);
        m_maxWorkBreath = last.maxWorkRow - 1;
    }

    // An exercise start in a window without a breath rests at the last
    // window that has one; a rate not measured stays missing.
    const int restRow = PreviousRowWithBreaths(GetExerciseStartBreath() + 1);
    m_constants.RestHR = restRow >= 0 && restRow < rowCount
                             ? rows[static_cast<size_t>(restRow)][static_cast<size_t>(heartRate)]
                             : 0.0F;
}
