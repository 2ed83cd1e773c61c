// Events, marker breaths, statistics, summary values and predicted values
// of QVXGXDerivedData.
#include "QVXGXDerivedData.h"

#include "QVXAssert.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXMenSourceData.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace
{
// Merges timed event readings into the table of breath rows and answers questions about that
// table: where a phase starts, where a level is reached, means, predicted values and summary
// figures. Event readings are mapped from variable to calc column and then carried along the rows
// by time. Breath numbers stand one below row numbers, so a hit on row 5 is reported as breath 4.
// GetSummaryValue sits on top of the rest: it lets a search pick a breath, reads the wanted
// variable there, and may turn two such readings into a percentage. It answers 0 until m_computed
// is set.
constexpr double FAT_ZONE_FRACTION = 0.8;
constexpr double RER_ABOVE_THRESHOLD = 1.05;
constexpr int FAT_OXIDATION_CALC = 86;
constexpr const char* NOT_INITIALIZED_SEARCH = "GX derived data not initialize.";

// Variables read from each blood effort. All but 198 have a pair in EVENT_CALCS; 198 keeps its own
// number as the calc.
constexpr int BLOOD_EVENT_VARIABLES[] = {240, 160, 237, 234, 235, 236, 153, 168, 155, 163, 162,
                                         156, 221, 154, 165, 239, 159, 158, 167, 198, 219};
constexpr int NICO_EVENT_VARIABLES[] = {247, 248, 249, 250, 252};

// Pairs of variable and calc. The first match wins, and a variable not listed here is taken to be
// a calc number already.
constexpr int EVENT_CALCS[][2] = {
    {153, 523},  {154, 524},  {155, 525},  {156, 526},  {158, 584},  {159, 568},  {160, 557},
    {162, 529},  {163, 528},  {165, 532},  {167, 585},  {168, 569},  {219, 556},  {221, 559},
    {234, 565},  {235, 567},  {236, 550},  {237, 530},  {239, 566},  {240, 558},  {247, 112},
    {248, 224},  {249, 137},  {250, 136},  {252, 99},   {1070, 583}, {1072, 582}, {1073, 581},
    {1554, 554}, {3037, 516}, {3038, 517}, {3068, 539}, {3180, 180}, {3518, 518}};

// The part of the test an event falls in, which decides how far along the rows its value may be
// carried.
enum class Phase
{
    Rest,
    Exercise,
    Recovery
};
} // namespace

// Signed distance in whole seconds, negative when the second moment is the earlier one. An invalid
// moment on either side gives 0, the same answer as two equal moments.
long long QVXGXDerivedData::SecondsBetween(const QVXOleDateTime& from, const QVXOleDateTime& to)
{
    if (from.GetStatus() != QVXOleDateTime::Status::Valid || to.GetStatus() != QVXOleDateTime::Status::Valid)
        return 0;
    return (to.ToSysSeconds() - from.ToSysSeconds()).count();
}

int QVXGXDerivedData::RemapEventVariable(int variableId)
{
    for (const auto& pair : EVENT_CALCS)
        if (pair[0] == variableId)
            return pair[1];
    return variableId;
}

// Calcs that are not bound to a phase: MergeEvents carries their values to the last row, and in
// real time writes them whatever phase the test has reached.
bool QVXGXDerivedData::IsEventOnlyCalc(int calc)
{
    switch (calc)
    {
    case 518:
    case 532:
    case 539:
    case 554:
    case 581:
    case 582:
    case 583:
        return true;
    default:
        return false;
    }
}

// Gathers readings in a fixed order: stored events, then blood efforts, then NICO efforts.
// MergeEvents applies them in that order, so where two readings meet in one cell the one collected
// later stays.
std::vector<QVXGXDerivedData::EventValue> QVXGXDerivedData::CollectEventValues() const
{
    std::vector<EventValue> values;
    if (m_GXTest == nullptr)
        return values;
    const QVXOleDateTime& start = m_GXTest->GetStartTime();
    auto elapsedSeconds = [&start](const QVXOleDateTime& moment)
    {
        const long long seconds = SecondsBetween(start, moment);
        // A reading taken before the test start counts as taken at second 0. The upper bound is
        // applied before the cast, because a long long past INT32_MAX would not fit the int.
        return seconds < 0 ? 0 : static_cast<int>(std::min<long long>(seconds, INT32_MAX));
    };

    auto add = [&](const QVXOleDateTime& moment, int variableId, double value, bool wholeTestSource)
    {
        const int calc = RemapEventVariable(variableId);
        // A calc without a column is dropped here, so MergeEvents can index a row with the column
        // without testing it again.
        if (CalcToColumn(calc) < 0)
            return;
        // Narrowed as a breath's value is: one past a cell's range is missing.
        values.push_back({elapsedSeconds(moment), calc, NarrowToCell(value), wholeTestSource});
    };
    if (m_eventData != nullptr)
        for (int event = 0; event < m_eventData->GetEventCount(); ++event)
        {
            QVXOleDateTime moment;
            m_eventData->GetEvent(event, moment);
            for (int item = 0; item < m_eventData->GetEventDataCount(event); ++item)
            {
                int dataId = 0;
                double value = 0.0;
                // An item that cannot be read is skipped; its 0 defaults never become a reading.
                if (m_eventData->GetEventData(event, item, dataId, value))
                    add(moment, dataId, value, true);
            }
        }
    auto addEfforts = [&](const QVXPFEffortsCollection& efforts, std::span<const int> variables, bool whole)
    {
        // Efforts before the first evaluated one are left out, and a negative index means there
        // are none to take.
        const int first = efforts.GetFirstEvaluatedEffortIndex();
        if (first < 0)
            return;
        for (int index = first; index < efforts.GetCount(); ++index)
        {
            const QVXPFEffort* effort = efforts.GetItem(index);
            if (effort == nullptr)
                continue;
            for (int variableId : variables)
                add(effort->GetEffortTime(), variableId, effort->GetVariable(variableId), whole);
        }
    };
    // The last argument marks the source. Blood efforts, like stored events, may run through the
    // whole test under some script types, while NICO values stay within their phase.
    addEfforts(m_visit->GetBloodEfforts(), BLOOD_EVENT_VARIABLES, true);
    addEfforts(m_GXTest->GetNICOEfforts(), NICO_EVENT_VARIABLES, false);
    return values;
}

// Writes the collected readings into their columns. In real time only the newest row is touched,
// so a value spreads as rows are added; otherwise each reading fills every row from its own time
// up to a limit set by its phase.
void QVXGXDerivedData::MergeEvents(bool realTime)
{
    std::vector<Row>& rows = Rows();
    if (rows.empty() || m_GXTest == nullptr)
        return;
    const std::vector<EventValue> values = CollectEventValues();

    const int startExercise = m_GXTest->GetStartExerciseTime();
    const int startRecovery = m_GXTest->GetStartRecoveryTime();
    // Each boundary second belongs to the later phase: with exercise starting at 120, second 119
    // is rest and second 120 is exercise.
    auto phaseOf = [&](int seconds)
    {
        if (seconds < startExercise)
            return Phase::Rest;
        if (seconds < startRecovery)
            return Phase::Exercise;
        return Phase::Recovery;
    };
    const int lastRow = static_cast<int>(rows.size()) - 1;
    const int timeColumn = CalcToColumn(22);
    auto rowSeconds = [&](int row)
    {
        const float time = rows[row][timeColumn];
        // A row without a time counts as second 0, so only a reading taken at second 0 can reach
        // it.
        return time == EMPTY ? 0.0 : std::trunc(static_cast<double>(time));
    };
    const int scriptType = m_GXTest->GetScriptType();
    const bool metabolicScript = scriptType == 1 || scriptType == 2 || scriptType == 3;

    for (const EventValue& event : values)
    {
        const Phase phase = phaseOf(event.elapsedSeconds);
        const int column = CalcToColumn(event.calc);
        if (realTime)
        {
            const double last = rowSeconds(lastRow);
            // The reading lies ahead of the newest row and has to wait for a row that has reached
            // its time.
            if (event.elapsedSeconds > last)
                continue;
            // A rest or exercise value is written only while the newest row is still in that
            // phase, so it stops once the next phase begins. A recovery value has no later phase
            // to stop it.
            const bool write = IsEventOnlyCalc(event.calc) ||
                               (phase == Phase::Rest && last < startExercise) ||
                               (phase == Phase::Exercise && last < startRecovery) || phase == Phase::Recovery;
            if (write)
                rows[lastRow][column] = event.value;
            continue;
        }
        // Without a tighter bound, a reading runs on to the last row.
        int limit = lastRow;
        // The phase limit is lifted for event-only calcs, and under script types 1 to 3 also for
        // stored events and blood efforts.
        if (!IsEventOnlyCalc(event.calc) && !(event.wholeTestSource && metabolicScript))
        {
            // The two limits differ by one row. With a start breath of 9, which stands on row 10,
            // rest values end at row 9; with a recovery start breath of 29, exercise values still
            // fill row 30.
            if (phase == Phase::Rest)
                limit = m_exerciseStartBreath;
            else if (phase == Phase::Exercise)
                limit = m_recoveryStartBreath + 1;
        }
        // The start breaths are kept apart from the rows, so the limit is held inside the table. A
        // negative limit leaves the loop below with nothing to do.
        limit = std::min(limit, lastRow);
        // With rows at 60, 70 and 80 seconds, a reading from second 65 fills the rows at 70 and
        // 80. A later reading in the same column then overwrites from its own time onwards.
        for (int row = 0; row <= limit; ++row)
            if (rowSeconds(row) >= event.elapsedSeconds)
                rows[row][column] = event.value;
    }
}

int QVXGXDerivedData::GetExerciseStartBreath() const
{
    if (!IsInitializedQuery("GX derived data not initialized"))
        return 0;
    // A start that was set explicitly takes precedence over the one derived from the test's times.
    if (m_passExerciseStart)
        return *m_passExerciseStart;
    const int row = FirstRowReachingTime(m_GXTest->GetStartExerciseTime());
    // When no row reaches the start time, the last row's breath is returned: 12 rows end at row
    // 11, which is breath 10.
    return row < 0 ? GetRowCount() - 2 : row - 1;
}

int QVXGXDerivedData::GetRecoveryStartBreath() const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    const int row = FirstRowReachingTime(m_GXTest->GetStartRecoveryTime());
    return row < 0 ? GetRowCount() - 2 : row - 1;
}

// Finds the first breath whose calc 73 is above 1.5; exactly 1.5 does not count. Row 0 is not
// looked at, and without a hit the last row's breath is returned.
int QVXGXDerivedData::GetWorkStartBreath() const
{
    if (!IsInitializedQuery("GX derived data not initialized."))
        return 0;
    for (int row = 1; row < GetRowCount(); ++row)
        if (GetCellValue(row, 73, false) > 1.5F)
            return row - 1;
    return GetRowCount() - 2;
}

int QVXGXDerivedData::GetRER1Breath() const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return 0;
    // A moment of the test: the last breath at or below 1, found on the
    // breaths and read as the row that holds it.
    for (int row = GetSourceRowCount() - 1; row >= 1; --row)
        if (!(SourceValue(row, 60) > 1.0))
        {
            // The search ran over source rows, while callers count in working rows, so the hit is
            // translated. Source row 40 held by working row 8 gives breath 7; a hit held by row 0
            // or by none gives -1.
            const int holding = WorkingRowHolding(row);
            return holding < 1 ? -1 : holding - 1;
        }
    return -1;
}

// Returns the breath with the largest value, the earliest one on a tie because the comparison is
// strict. Row 0 takes no part. A column without a value gives -1, while a table that is not
// initialized gives 0.
int QVXGXDerivedData::GetMaxBreath(int variableId) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return 0;
    // The starting mark is also a floor: a value of -10000 or less is never picked.
    float best = -10000.0F;
    int breath = -1;
    // A window without a breath, or an empty cell, has no value to be the
    // largest; a column without a value has no largest breath.
    for (int row = 1; row < GetRowCount(); ++row)
    {
        const float value = GetRowValue(row, variableId, true);
        if (HoldsBreaths(row) && value != EMPTY && value > best)
        {
            best = value;
            breath = row - 1;
        }
    }
    return breath;
}

int QVXGXDerivedData::GetMinBreath(int variableId) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return 0;
    // The starting mark is also a ceiling: a value of 10000 or more is never picked.
    float best = 10000.0F;
    int breath = -1;
    // A window without a breath, or an empty cell, has no value to be the least.
    for (int row = 1; row < GetRowCount(); ++row)
    {
        const float value = GetRowValue(row, variableId, true);
        if (HoldsBreaths(row) && value != EMPTY && value < best)
        {
            best = value;
            breath = row - 1;
        }
    }
    return breath;
}

double QVXGXDerivedData::GetMean(int variableId) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH) || GetRowCount() < 2)
        return EMPTY;
    double sum = 0.0;
    int count = 0;
    for (int row = 1; row < GetRowCount(); ++row)
    {
        const double value = GetRowValue(row, variableId, false);
        // A 0 is treated as no value, so 0, 10 and 20 have a mean of 15 and not 10.
        if (value != 0.0)
        {
            sum += value;
            ++count;
        }
    }
    // A column without a value has no mean.
    return count == 0 ? EMPTY : sum / count;
}

// Sample standard deviation around GetMean, taken over the rows that hold breaths. It needs at
// least two such rows, since the divisor is one less than their number.
double QVXGXDerivedData::GetStdDev(int variableId) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH) || GetRowCount() - 1 <= 1)
        return EMPTY;
    const double mean = GetMean(variableId);
    const int samples = CountRowsWithBreaths(1, GetRowCount() - 1);
    if (samples <= 1 || mean >= EMPTY)
        return EMPTY;
    double sum = 0.0;
    // A window without a breath is no sample: it has no value to deviate.
    for (int row = 1; row < GetRowCount(); ++row)
        if (HoldsBreaths(row))
        {
            const double deviation = GetRowValue(row, variableId, false) - mean;
            sum += deviation * deviation;
        }
    // For the values 2, 4 and 6 the squares add up to 8; divided by 2 that is 4, and the result is
    // 2.
    return std::sqrt(sum / (samples - 1));
}

// Looks for the row where a calc meets a level. A negative direction walks back from downFrom to
// the first value not above the level; any other walks forward from upFrom to the first value at
// or above it. Only the start for the chosen direction is used. An empty result means no hit,
// which is different from -1, the breath number of a hit on row 0.
std::optional<int> QVXGXDerivedData::SearchRows(int calc, int downFrom, int upFrom, double value,
                                                int direction) const
{
    // A window without a breath reads 0 but reaches no level.
    if (direction < 0)
    {
        for (int row = downFrom; row >= 0; --row)
            if (!SkipsEmptyWindow(row) && !(GetCellValue(row, calc, false) > value))
                return row - 1;
        return std::nullopt;
    }
    for (int row = upFrom; row < GetRowCount(); ++row)
        if (!SkipsEmptyWindow(row) && GetCellValue(row, calc, false) >= value)
            return row - 1;
    return std::nullopt;
}

int QVXGXDerivedData::FindFirstBreathAtLeast(int calc, double value) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return 0;
    // Only upFrom counts when searching forward, so the -1 is a filler. Here 0 stands for breath 0
    // as well as for no hit; GetSummaryValue calls SearchRows itself to keep the two apart.
    return SearchRows(calc, -1, 1, value, 1).value_or(0);
}

int QVXGXDerivedData::FindFromATBreath(int variableId, double value, int direction) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return 0;
    const int start = GetATBreath();
    // Without a threshold there is nothing to search from.
    if (start < 0)
        return 0;
    return SearchRows(VariableToCalc(variableId), start, std::max(start, 0), value, direction).value_or(0);
}

// Searches back from the peak of fat oxidation or forward from the low end of its zone, depending
// on the direction. Without a peak, or without a hit, the result is 0.
int QVXGXDerivedData::FindFromFatPeak(int variableId, double value, int direction) const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return 0;
    int peakRow = 0;
    int lowRow = 0;
    if (!FindFatPeak(peakRow, lowRow))
        return 0;
    return SearchRows(VariableToCalc(variableId), peakRow, lowRow, value, direction).value_or(0);
}

// Finds the first row with the highest fat oxidation, then walks back to the nearest row at or
// below 80 percent of it. For 0.2, 0.35, 0.45 and 0.5 the level is 0.4, so the peak is row 3 and
// the low row is row 1. If no row is that low, the low row stays 0. Returns false when no value is
// above 0.
bool QVXGXDerivedData::FindFatPeak(int& peakRow, int& lowRow) const
{
    double peak = 0.0;
    peakRow = 0;
    lowRow = 0;
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetCellValue(row, FAT_OXIDATION_CALC, false) > peak)
        {
            peak = GetCellValue(row, FAT_OXIDATION_CALC, false);
            peakRow = row;
        }
    if (peak == 0.0)
        return false;
    for (int row = peakRow; row >= 0; --row)
        if (!SkipsEmptyWindow(row) &&
            !(GetCellValue(row, FAT_OXIDATION_CALC, false) > FAT_ZONE_FRACTION * peak))
        {
            lowRow = row;
            break;
        }
    return true;
}

// False without an AT as well as when no value is above 1.05, so a caller that must tell these
// apart has to check the AT itself.
bool QVXGXDerivedData::HasRERAbove105AfterAT() const
{
    if (!IsInitializedQuery(NOT_INITIALIZED_SEARCH))
        return false;
    if (GetATBreath() < 0)
        return false;
    for (int row = GetATBreath(); row < GetRowCount(); ++row)
        if (GetCellValue(row, 60, false) > RER_ABOVE_THRESHOLD)
            return true;
    return false;
}

// Looks up the predicted value through the calc of the variable. A variable without a prediction,
// a stored 0 and a missing visit all end the same way: EMPTY if keepEmpty is set, otherwise 0.
double QVXGXDerivedData::GetPredictedValue(int variableId, bool keepEmpty) const
{
    if (m_visit == nullptr)
        return keepEmpty ? EMPTY : 0.0;
    const QVXGXPredicteds& predicted = m_visit->GetGXPredicteds();
    double value = EMPTY;
    switch (VariableToCalc(variableId))
    {
    case 32:
        value = predicted.GetVE();
        break;
    case 37:
        value = predicted.BP_systolic;
        break;
    case 41:
        value = predicted.RatePresPd;
        break;
    case 57:
        value = predicted.GetVCO2();
        break;
    case 58:
        value = predicted.GetVO2();
        break;
    case 59:
        value = predicted.GetVO2Kg();
        break;
    case 61:
        value = predicted.GetVEVO2();
        break;
    case 62:
        value = predicted.GetVEVCO2();
        break;
    case 63:
        value = predicted.GetTrueO2();
        break;
    case 64:
        value = predicted.GetTrueCO2();
        break;
    case 67:
        value = predicted.GetVO2HR();
        break;
    case 68:
    case 78:
        value = predicted.GetHR();
        break;
    case 71:
        value = predicted.TreadmillWatts;
        break;
    case 72:
        value = predicted.Speed_KPH;
        break;
    case 73:
        value = predicted.GetWatts();
        break;
    case 74:
        value = predicted.GetCalc74Value();
        break;
    case 81:
        value = predicted.REE_KCalDay;
        break;
    case 101:
        value = predicted.GetMETs();
        break;
    case 129:
        value = predicted.REE_m2hr;
        break;
    case 190:
        // The same figure as calc 58, scaled by 0.001, so 3500 becomes 3.5. EMPTY is tested before
        // scaling, because a scaled EMPTY would fall below the mark and pass for a real value.
        value = predicted.GetVO2() >= EMPTY ? EMPTY : predicted.GetVO2() * 0.001;
        break;
    case 191:
        value = predicted.GetVCO2() >= EMPTY ? EMPTY : predicted.GetVCO2() * 0.001;
        break;
    default:
        break;
    }
    // A stored 0 is a predicted value nobody computed (no author chosen).
    if (value >= EMPTY || value == 0.0)
        return keepEmpty ? EMPTY : 0.0;
    return value;
}

// Works by exclusion: a type outside the three ranges counts as a percent type, including 10229 to
// 10232 and unknown numbers.
bool QVXGXDerivedData::IsPercentSummaryType(int summaryType)
{
    if (summaryType >= 10201 && summaryType <= 10207)
        return false;
    if (summaryType >= 10216 && summaryType <= 10218)
        return false;
    if (summaryType >= 10220 && summaryType <= 10228)
        return false;
    return true;
}

// Gives a percentage, so 2400 of 3000 is 80. A 0 on either side counts as missing, so the result
// is EMPTY and never 0 percent for a numerator of 0.
double QVXGXDerivedData::Ratio(double numerator, double denominator) const
{
    if (numerator == 0.0 || denominator == 0.0 || numerator >= EMPTY || denominator >= EMPTY)
        return EMPTY;
    return numerator / denominator * 100.0;
}

// Averages a variable over the rows from the low end of the fat zone to the peak, both included.
double QVXGXDerivedData::FatZoneMean(int variableId) const
{
    // Without fat burnt there is no zone to take a mean over.
    int peakRow = 0;
    int firstRow = 0;
    if (!FindFatPeak(peakRow, firstRow))
        return EMPTY;
    double sum = 0.0;
    int samples = 0;
    // An empty cell is no sample: a column without a value has no mean.
    for (int row = firstRow; row <= peakRow; ++row)
    {
        const float value = GetRowValue(row, variableId, true);
        if (!SkipsEmptyWindow(row) && value != EMPTY)
        {
            sum += value;
            ++samples;
        }
    }
    return samples == 0 ? EMPTY : sum / samples;
}

bool QVXGXDerivedData::HasRestBreath() const
{
    if (LastRestRow() > 0)
        return true;
    // Row 0 is the first breath: rest only when it came before the start.
    // A start of 0 is one not marked yet, while the test still rests.
    const std::vector<Row>& rows = Rows();
    if (rows.empty())
        return false;
    const int32_t start = m_GXTest->GetStartExerciseTime();
    const float time = rows.front()[static_cast<size_t>(CalcToColumn(22))];
    return start <= 0 || (time != EMPTY && RoundFloatToInt(time) < start);
}

// Walks back from the end to the last row whose surrounding rows still average above 0 in fat
// oxidation. The averaging bridges gaps: in a long test where only row 10 has a value, row 13
// still sees it, and breath 12 is returned.
int QVXGXDerivedData::LastFatBreath() const
{
    const int count = GetRowCount();
    // Stopping at row 4 keeps the widest window, three rows to each side, clear of row 0.
    for (int row = count - 1; row >= 4; --row)
    {
        // Only a row with breaths can be the last with fat burnt.
        if (!HoldsBreaths(row))
            continue;
        // The window is centred on the row and shrinks near the end: with 20 rows, rows 17 and 18
        // average 3 rows, and rows 15 and 16 average 5.
        int window = 7;
        if (row == count - 2 || row == count - 3)
            window = 3;
        else if (row == count - 4 || row == count - 5)
            window = 5;
        double sum = 0.0;
        for (int index = row - window / 2; index < row - window / 2 + window; ++index)
            sum += GetCellValue(index, FAT_OXIDATION_CALC, false);
        if (sum / window > 0.0)
            return row - 1;
    }
    return -1;
}

// Chooses by summary type which breath, statistic or percentage answers for the variable. Breaths
// are read with empty cells kept as EMPTY, so that a missing value does not turn into a 0 in the
// result.
double QVXGXDerivedData::GetSummaryValue(int variableId, int summaryType) const
{
    if (!m_computed)
        return 0.0;
    // These four variables have no answer for the percent types, which here also covers the zone
    // types 10229 to 10232.
    if (IsPercentSummaryType(summaryType) &&
        (variableId == 1195 || variableId == 1197 || variableId == 3021 || variableId == 3022))
        return EMPTY;
    auto b = [this, variableId](int breath) { return GetBreathValue(breath, variableId, true); };
    // The value at the breath a search found; none when it found none.
    auto at = [&b](std::optional<int> breath) { return breath ? b(*breath) : static_cast<double>(EMPTY); };
    auto predicted = [this, variableId]() { return GetPredictedValue(variableId, true); };
    const QVXGXTest& test = *m_GXTest;
    const int AT = GetATBreath();
    const int RC = GetRCBreath();
    // The markers' breaths, none when the test has no such marker.
    const double peak = FromInputs({GetMaxVO2()}, [&] { return b(m_maxVO2Breath); });
    const double maxWork = m_maxWork >= EMPTY ? static_cast<double>(EMPTY) : b(m_maxWorkBreath);
    const double ATUptake = GetBreathValue(AT, 3058, true);
    // The breath at which the heart rate first reaches a zone of the AT heart rate.
    auto heartRateZone = [&](int32_t zone)
    {
        const double ATRate = GetBreathValue(AT, 3078, true);
        return FromInputs({ATRate},
                          [&]
                          {
                              // The zone is given in hundredths of a percent: 8500 of an AT heart
                              // rate of 150 gives 127.5.
                              const double rate = ATRate * zone * 0.0001;
                              // For the heart rate itself the computed zone limit is the answer,
                              // not the rate measured at the breath found.
                              if (variableId == 3078)
                                  return rate;
                              // The first breath reaches a zone as well as any.
                              return at(SearchRows(68, -1, 1, rate, 1));
                          });
    };
    auto fatZone = [&](int32_t zone)
    {
        const double mean = FatZoneMean(3058);
        return FromInputs({mean},
                          [&]
                          {
                              int peakRow = 0;
                              int lowRow = 0;
                              FindFatPeak(peakRow, lowRow);
                              // The zone is a percentage of the mean. With a mean of 1200, zone 90
                              // looks for 1080 walking back from the peak, and zone 110 looks for
                              // 1320 walking forward from the low row.
                              return at(
                                  SearchRows(58, peakRow, lowRow, mean * zone * 0.01, zone < 100 ? -1 : 1));
                          });
    };
    // Same idea as the fat zone, but measured from the AT: with an uptake of 2000, zone 80 looks
    // back for 1600 and zone 120 looks forward for 2400.
    auto trainingZone = [&](int32_t zone)
    {
        return FromInputs(
            {ATUptake}, [&]
            { return at(SearchRows(58, AT, std::max(AT, 0), ATUptake * zone * 0.01, zone < 100 ? -1 : 1)); });
    };

    switch (summaryType)
    {
    case 10201:
        return predicted();
    case 10202:
    {
        // The rest is the last row before the exercise start that holds
        // breaths, as for the resting heart rate; row 0 when none does. A
        // test whose first breath came after the start has no rest.
        if (!HasRestBreath())
            return EMPTY;
        const int rest = LastRestRow();
        const int column = CalcToColumn(VariableToCalc(variableId));
        // Breath 0 is row 1, so row 0 has no breath number of its own and is read straight from
        // the working rows.
        if (rest == 0 && !m_workingRows.empty())
            return column < 0 ? EMPTY : m_workingRows.front()[static_cast<size_t>(column)];
        return b(std::max(rest - 1, 0));
    }
    case 10203:
    case 10224:
        return b(AT);
    case 10204:
        return b(RC);
    case 10205:
        return peak;
    case 10206:
        return maxWork;
    case 10207:
        return b(GetMaxBreath(variableId));
    case 10208:
        return Ratio(peak, predicted());
    case 10209:
        return Ratio(maxWork, predicted());
    case 10210:
        return Ratio(b(AT), peak);
    case 10211:
        return Ratio(b(AT), predicted());
    case 10212:
        return Ratio(b(AT), maxWork);
    case 10213:
        return Ratio(b(RC), peak);
    case 10214:
        return Ratio(b(RC), predicted());
    case 10215:
        return Ratio(b(RC), maxWork);
    case 10216:
        return b(GetMinBreath(variableId));
    case 10217:
        return GetStdDev(variableId);
    case 10218:
        // These two variables report their largest value in place of a mean.
        if (variableId == 3021 || variableId == 3022)
            return b(GetMaxBreath(variableId));
        return GetMean(variableId);
    case 10219:
        return Ratio(GetMean(variableId), predicted());
    case 10220:
        return FatZoneMean(variableId);
    case 10221:
        return b(GetRER1Breath());
    case 10222:
        return heartRateZone(test.GetZone1Lo());
    case 10223:
        return heartRateZone(test.GetZone1Hi());
    // Both ask what the RER did after the AT: without an AT they have no answer.
    case 10225:
        return FromInputs({ATUptake},
                          [&]
                          {
                              // If the RER never passes 1.05 after the AT, the breath found for an
                              // RER of 1 is used. Otherwise it is the first breath whose calc 58
                              // reaches the midpoint of AT and RC: 2000 and 2800 give 2400.
                              if (!HasRERAbove105AfterAT())
                                  return b(GetRER1Breath());
                              const double RCUptake = GetBreathValue(RC, 3058, true);
                              return FromInputs(
                                  {RCUptake},
                                  [&] { return at(SearchRows(58, -1, 1, (ATUptake + RCUptake) / 2.0, 1)); });
                          });
    case 10226:
        return FromInputs({ATUptake}, [&] { return HasRERAbove105AfterAT() ? b(RC) : b(GetRowCount() - 1); });
    case 10227:
        return b(LastFatBreath());
    case 10228:
    {
        if (VariableToCalc(variableId) != 59)
            return EMPTY;
        // The sums of a recovery start without a breath stand in the row before.
        const int row = PreviousRowWithBreaths(m_recoveryStartBreath + 1);
        // All four cells are read from the same row, so the sums belong to the same moment of the
        // test.
        return AtPredictedMaxHeartRate(ExerciseSamples(m_recoveryStartBreath), GetCellValue(row, 13, false),
                                       GetCellValue(row, 17, false), GetCellValue(row, 19, false),
                                       GetCellValue(row, 1, false));
    }
    case 10229:
        return fatZone(test.GetExerScriptLoFatZone());
    case 10230:
        return fatZone(test.GetExerScriptHiFatZone());
    case 10231:
        return trainingZone(test.GetExerScriptLoTrainingZone());
    case 10232:
        return trainingZone(test.GetExerScriptHiTrainingZone());
    default:
        return EMPTY;
    }
}
