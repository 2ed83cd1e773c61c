/*
 * Turns the derived data of a calculation slot into delimited text rows for three tables. The
 * setters store breath range, columns, delimiter and decimals in the slot, and the row getters
 * read them back from there. TA and TAB rows are computed on each request, so they follow the
 * current settings. TD rows are different: SetTDRows merges breaths, events and window edges by
 * time and stores finished text, so columns, delimiter and decimals must be set before it, and a
 * later change shows only after another SetTDRows call.
 */
#include "CQVXExCalc.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXGXDerivedData.h"
#include "QVXGlobalHelpers.h"
#include "QVXLine.h"
#include "QVXVisit.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{
// Key of the last merge pass in BuildTDRows: no int32_t time can exceed it, so whatever is still
// pending after the last breath gets written.
constexpr int32_t endOfTest = std::numeric_limits<int32_t>::max();

// The TAB columns: variable ids with a summary data type as the row key, or
// summary data types with a variable id as the row key.
constexpr int32_t TABVariableColumns = 0;
constexpr int32_t TABSummaryColumns = 1;

// Labels of the standard events, by kind.
constexpr std::array<const char*, 6> standardEventLabels = {"Depart Exercice", "Depart Repos", "SV1", "SV2",
                                                            "VO2 max",         "Travail Max"};
} // namespace

// An empty cell still gets its delimiter, which keeps later cells in their columns: "1", "", "3"
// joined with ';' gives "1;;3". An empty list gives an empty string.
std::string CQVXExCalc::JoinCells(const std::vector<std::string>& cells, char delimiter)
{
    std::string row;
    for (size_t index = 0; index < cells.size(); ++index)
    {
        if (index > 0)
            row += delimiter;
        row += cells[index];
    }
    return row;
}

// An empty token is the only way out of the loop, so it ends the list wherever it turns up. Ids
// are not checked here; each caller tests them against its own table.
std::vector<int32_t> CQVXExCalc::ParseIds(const std::string& text, char delimiter)
{
    std::vector<int32_t> ids;
    QVXLine line;
    line.SetLine(text);
    for (;;)
    {
        line.NextToken(delimiter);
        if (line.IsTokenEmpty())
            break;
        // Starts at 0 so that the pushed value is defined even if GetTokenLong stores nothing.
        int32_t id = 0;
        line.GetTokenLong(id);
        ids.push_back(id);
    }
    return ids;
}

std::string CQVXExCalc::CellText(double value, int32_t variableId, int32_t decimalPlaces, bool convert)
{
    // The test must see the raw value: unit conversion could turn the marker into an ordinary
    // number, which would then be printed.
    if (static_cast<float>(value) == QVXGXDerivedData::EMPTY)
        return std::string();
    // Conversion comes before rounding so that the decimals apply to the unit shown. With a factor
    // of 2 and one decimal, 1.26 becomes 2.52 and then 2.5; rounding first would give 1.3 and then
    // 2.6.
    float shown = static_cast<float>(convert ? ToDisplayUnits(variableId, value) : value);
    RoundFloatToDecimals(shown, decimalPlaces);
    return FormatLocaleDecimal(decimalPlaces, shown, false);
}

// Selects the breaths that become the columns of every TA row. Both fields are written only after
// both checks pass, so a refused call keeps the earlier range. A count of 0 is accepted and makes
// GetTARow return an empty string.
HRESULT CQVXExCalc::SetTACols(int32_t nCalcIndex, int32_t nBreathIndex, int32_t nBreathCount)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    const QVXGXDerivedData* derived = SlotDerivedData(*slot);
    if (derived == nullptr)
        return S_OK;
    const int32_t breathCount = derived->GetBreathCount();
    if (nBreathIndex < 0 || nBreathIndex >= breathCount)
        return ReportError(EXCALC_ERR_BREATH_INDEX, nBreathIndex);
    if (nBreathCount < 0 || nBreathIndex + nBreathCount > breathCount)
        return ReportError(EXCALC_ERR_BREATH_COUNT, nBreathCount);
    slot->TAFirstBreath = nBreathIndex;
    slot->TABreathCount = nBreathCount;
    return S_OK;
}

// Gives one variable across the breaths chosen by SetTACols, one cell per breath: first breath 4
// with count 3 reads breaths 4, 5 and 6.
HRESULT CQVXExCalc::GetTARow(int32_t nCalcIndex, int32_t nVarID, std::string* bstrRow)
{
    // Compared with S_OK rather than tested with FAILED, so a success code other than S_OK also
    // ends the call here.
    if (HRESULT result = GatedTextOutput(bstrRow); result != S_OK)
        return result;
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    const QVXGXDerivedData* derived = SlotDerivedData(*slot);
    if (derived == nullptr)
        return S_OK;
    if (!QVXGXDerivedData::IsVariable(nVarID))
        return ReportError(EXCALC_ERR_PARAMETER_ID, nVarID);
    std::vector<std::string> items;
    for (int32_t offset = 0; offset < slot->TABreathCount; ++offset)
    {
        const double value = derived->GetBreathValue(slot->TAFirstBreath + offset, nVarID, true);
        items.push_back(CellText(value, nVarID, slot->decimalPlaces, true));
    }
    *bstrRow = JoinCells(items, slot->delimiter);
    return S_OK;
}

HRESULT CQVXExCalc::SetDecimalPlaces(int32_t nCalcIndex, int32_t nDecimalPlaces)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    if (nDecimalPlaces < 0)
        return ReportError(EXCALC_ERR_DECIMAL_PLACES, nDecimalPlaces);
    slot->decimalPlaces = nDecimalPlaces;
    return S_OK;
}

// Only the first character is kept. The same delimiter splits the id lists given to SetTDCols and
// SetTABCols, so it has to be set before those calls.
HRESULT CQVXExCalc::SetDelimeter(int32_t nCalcIndex, const std::string& bstrDelimeter)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindSlot(nCalcIndex, slot); FAILED(result))
        return result;
    if (bstrDelimeter.empty())
        return ReportError(EXCALC_ERR_DELIMITER);
    slot->delimiter = bstrDelimeter[0];
    return S_OK;
}

// All ids are checked before any is stored, so one bad id leaves the previous columns in place. A
// list that parses to no ids is accepted, and data rows then hold just their leading "0".
HRESULT CQVXExCalc::SetTDCols(int32_t nCalcIndex, const std::string& bstrColumn)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    if (SlotDerivedData(*slot) == nullptr)
        return S_OK;
    std::vector<int32_t> ids = ParseIds(bstrColumn, slot->delimiter);
    for (int32_t id : ids)
    {
        if (!QVXGXDerivedData::IsVariable(id))
            return ReportError(EXCALC_ERR_PARAMETER_ID, id);
    }
    slot->TDColumnIds = std::move(ids);
    return S_OK;
}

// Chooses the row sources, counts the rows they should give and builds them. With 100 breaths, 3
// user events, 4 standard events and 2 windows the count is 100 + 3 + 4 + 2 * 2 = 111. Without
// derived data the call succeeds and changes nothing, the count output included.
HRESULT CQVXExCalc::SetTDRows(int32_t nCalcIndex, int32_t bData, int32_t bUserEvents, int32_t bStandardEvents,
                              int32_t bWindows, int32_t* nTDCount)
{
    if (nTDCount == nullptr)
        return E_POINTER;
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    QVXGXDerivedData* derived = SlotDerivedData(*slot);
    if (derived == nullptr)
        return S_OK;
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);

    // Cleared here because CollectStandardEvents runs only when standard events are requested;
    // otherwise records of an earlier call would stay in the slot.
    slot->TDStandardEventRecords.clear();
    int32_t standardEventCount = 0;
    // The flag is lowered before it is stored, so the count below and BuildTDRows both leave the
    // windows out.
    if (bWindows != 0 && NoSingleDataWindow())
        bWindows = 0;
    slot->TDData = bData != 0;
    slot->TDUserEvents = bUserEvents != 0;
    slot->TDStandardEvents = bStandardEvents != 0;
    slot->TDWindows = bWindows != 0;

    int32_t count = 0;
    if (slot->TDData)
        count += derived->GetBreathCount();
    if (slot->TDUserEvents)
        count += static_cast<int32_t>(CurrentVisitEvents().size());
    if (slot->TDStandardEvents)
        standardEventCount = CollectStandardEvents(*slot);
    count += standardEventCount;
    // Each window gives two rows, one for its start and one for its end.
    if (slot->TDWindows)
        count += 2 * static_cast<int32_t>(visit->GetGXTest().GetDataWindows().size());

    *nTDCount = count;
    // BuildTDRows returns early on a count of 0 and checks its result against this field, so it
    // must be set first. The old rows are cleared here because BuildTDRows only appends.
    slot->TDRowCount = count;
    slot->TDRows.clear();
    BuildTDRows(*slot);
    return S_OK;
}

// Needs derived data in the slot, which it dereferences unchecked; SetTDRows returns beforehand
// when there is none.
int32_t CQVXExCalc::CollectStandardEvents(GXCalcSlot& slot)
{
    const QVXGXDerivedData& derived = *slot.derivedData;
    // The position in this array is the event kind and also picks the label, so the order must
    // match standardEventLabels.
    const std::array<int, 6> breaths = {derived.GetExerciseStartBreath(),
                                        derived.GetRecoveryStartBreath(),
                                        derived.GetATBreath(),
                                        derived.GetRCBreath(),
                                        derived.GetMaxVO2Breath(),
                                        derived.GetMaxWorkBreath()};
    std::vector<TDStandardEvent> records;
    for (int32_t kind = 0; kind < static_cast<int32_t>(breaths.size()); ++kind)
    {
        const int breath = breaths[static_cast<size_t>(kind)];
        // Breath 0 and "none" (-1) mark nothing worth a row.
        if (breath < 1)
            continue;
        TDStandardEvent record{derived.GetBreathTime(breath), kind,
                               standardEventLabels[static_cast<size_t>(kind)]};
        // Kinds do not come in time order, but the merge in BuildTDRows needs sorted times.
        // upper_bound places a record behind those of equal time, so ties stay in kind order:
        // times 60, 300, 200, 300 for kinds 0, 1, 2, 5 end as kinds 0, 2, 1, 5.
        const auto position =
            std::upper_bound(records.begin(), records.end(), record.time,
                             [](int32_t time, const TDStandardEvent& other) { return time < other.time; });
        records.insert(position, std::move(record));
    }
    slot.TDStandardEventRecords = std::move(records);
    return static_cast<int32_t>(slot.TDStandardEventRecords.size());
}

// Merges the sources into TDRows by looking only at the head of each list, so a late head holds
// back whatever stands behind it. Example: breaths at 10 and 20, an event at 15 and a window from
// 10 to 20 give window start 10, data 10, event 15, window end 20, data 20.
void CQVXExCalc::BuildTDRows(GXCalcSlot& slot)
{
    if (slot.TDRowCount <= 0)
        return;
    const QVXGXDerivedData& derived = *slot.derivedData;
    const QVXVisit* visit = CurrentVisit();
    const std::string delimiter(1, slot.delimiter);
    const int32_t breathCount = derived.GetBreathCount();

    // The five sources of rows, each a list of times in seconds in its own
    // order: data rows, user events, standard events, window starts, ends.
    enum Source
    {
        // The order of these values decides ties in the merge, so moving one changes the row
        // order. SourceCount must stay last because it sizes the arrays.
        Data,
        UserEvents,
        StandardEvents,
        WindowStarts,
        WindowEnds,
        SourceCount
    };
    std::array<std::vector<int32_t>, SourceCount> times;
    std::vector<const QVXVisitLogEntry*> events;
    std::vector<QVXGXTest::TimeWindow> windows;
    if (slot.TDData)
    {
        for (int32_t breath = 0; breath < breathCount; ++breath)
            times[Data].push_back(derived.GetBreathTime(breath));
    }
    if (slot.TDUserEvents && visit != nullptr)
    {
        // The list is kept beside its times in the same order, so one item index finds both the
        // time and the text.
        events = CurrentVisitEvents();
        for (const QVXVisitLogEntry* event : events)
            times[UserEvents].push_back(
                ElapsedEventSeconds(event->GetTime(), visit->GetGXTest().GetStartTime()));
    }
    if (slot.TDStandardEvents)
    {
        for (const TDStandardEvent& record : slot.TDStandardEventRecords)
            times[StandardEvents].push_back(record.time);
    }
    if (slot.TDWindows && visit != nullptr)
    {
        windows = visit->GetGXTest().GetDataWindows();
        for (const QVXGXTest::TimeWindow& window : windows)
        {
            // Starts and ends are pushed together, so the same item index means the same window in
            // both lists.
            times[WindowStarts].push_back(window.start);
            times[WindowEnds].push_back(window.end);
        }
    }

    std::array<size_t, SourceCount> next{};
    std::vector<std::string>& rows = slot.TDRows;
    // Runs one pass more than there are breaths; with no breaths at all, that single pass still
    // writes the events and windows.
    for (int32_t breath = 0; breath <= breathCount; ++breath)
    {
        const int32_t key = breath < breathCount ? derived.GetBreathTime(breath) : endOfTest;
        for (;;)
        {
            // The earliest pending time not past the key; at equal times a
            // later source goes first (window end before start before
            // events before the data row).
            int chosen = -1;
            for (int source = 0; source < SourceCount; ++source)
            {
                if (next[source] >= times[source].size())
                    continue;
                const int32_t time = times[source][next[source]];
                if (time > key)
                    continue;
                // The test for chosen < 0 has to come first, since -1 is no valid index into the
                // lists.
                if (chosen < 0 || time <= times[chosen][next[chosen]])
                    chosen = source;
            }
            if (chosen < 0)
                break;
            // Taking the item advances its list, which is what brings the inner loop to an end.
            const size_t item = next[chosen]++;
            const int32_t time = times[chosen][item];
            switch (chosen)
            {
            case Data:
            {
                // The first cell tells the reader the kind of row: 0 data, 1 event, 2 window
                // start, 3 window end. Data rows carry no time of their own, only the chosen
                // columns.
                std::string row = "0";
                const int dataBreath = derived.GetBreathIndexFromTime(time);
                for (int32_t column : slot.TDColumnIds)
                {
                    row += delimiter;
                    row += CellText(derived.GetBreathValue(dataBreath, column, true), column,
                                    slot.decimalPlaces, true);
                }
                rows.push_back(std::move(row));
                break;
            }
            case UserEvents:
                rows.push_back(QVXFormat("1%s%d%s%s", delimiter.c_str(), time, delimiter.c_str(),
                                         events[item]->GetText().c_str()));
                break;
            case StandardEvents:
                rows.push_back(QVXFormat("1%s%d%s%s", delimiter.c_str(), time, delimiter.c_str(),
                                         slot.TDStandardEventRecords[item].label.c_str()));
                break;
            case WindowStarts:
                // The last cell is the window's zero-based number, which pairs the two edges: a
                // first window from 60 to 90 gives "2;60;0" and "3;90;0" with ';' as delimiter.
                rows.push_back(QVXFormat("2%s%d%s%s", delimiter.c_str(), time, delimiter.c_str(),
                                         QVXFormat("%d", static_cast<int>(item)).c_str()));
                break;
            default:
                rows.push_back(QVXFormat("3%s%d%s%s", delimiter.c_str(), time, delimiter.c_str(),
                                         QVXFormat("%d", static_cast<int>(item)).c_str()));
                break;
            }
        }
    }
    const int32_t written = static_cast<int32_t>(rows.size());
    // A mismatch is only reported; the rows and the count both stay as they are.
    if (written != slot.TDRowCount)
        QVX_REPORT("Current row: %d not same as row count: %d.", written, slot.TDRowCount);
}

// Returns the count stored by the last SetTDRows without building anything. A caller without the
// view right gets 0 along with the error.
HRESULT CQVXExCalc::GetTDCount(int32_t nCalcIndex, int32_t* nTDCount)
{
    if (nTDCount == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *nTDCount = 0;
        return E_ACCESSDENIED;
    }
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    *nTDCount = slot->TDRowCount;
    return S_OK;
}

// Hands out text prepared by SetTDRows; the row index is zero-based.
HRESULT CQVXExCalc::GetTDRow(int32_t nCalcIndex, int32_t nRowIndex, std::string* bstrRow)
{
    if (HRESULT result = GatedTextOutput(bstrRow); result != S_OK)
        return result;
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    // The rows of a removed slot are gone while its count stays: refused
    // like any index past the rows.
    if (nRowIndex < 0 || nRowIndex >= slot->TDRowCount ||
        nRowIndex >= static_cast<int32_t>(slot->TDRows.size()))
        return ReportError(EXCALC_ERR_ROW_INDEX);
    *bstrRow = slot->TDRows[static_cast<size_t>(nRowIndex)];
    return S_OK;
}

// The first id decides whether the columns are variables or summary types, and the others must be
// of the same kind. An id that passes both tests counts as a variable, because that test comes
// first. Nothing is stored until the whole list has passed.
HRESULT CQVXExCalc::SetTABCols(int32_t nCalcIndex, const std::string& bstrColumn)
{
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    if (SlotDerivedData(*slot) == nullptr)
        return S_OK;
    std::vector<int32_t> ids = ParseIds(bstrColumn, slot->delimiter);
    // Starts from the stored kind, so a list without ids empties the columns but keeps the kind.
    int32_t kind = slot->TABColumnKind;
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const int32_t id = ids[index];
        if (index == 0)
        {
            if (QVXGXDerivedData::IsVariable(id))
                kind = TABVariableColumns;
            else if (QVXGXDerivedData::IsSummaryType(id))
                kind = TABSummaryColumns;
            else
                return ReportError(EXCALC_ERR_PARAMETER_OR_DATA_TYPE, id);
        }
        else if (kind == TABVariableColumns && !QVXGXDerivedData::IsVariable(id))
        {
            return ReportError(EXCALC_ERR_PARAMETER_ID, id);
        }
        else if (kind == TABSummaryColumns && !QVXGXDerivedData::IsSummaryType(id))
        {
            return ReportError(EXCALC_ERR_DATA_TYPE, id);
        }
    }
    slot->TABColumnIds = std::move(ids);
    slot->TABColumnKind = kind;
    return S_OK;
}

// The meaning of nVarID depends on the last SetTABCols: it is a summary type when the columns are
// variables, and a variable when they are summary types.
HRESULT CQVXExCalc::GetTABRow(int32_t nCalcIndex, int32_t nVarID, std::string* bstrRow)
{
    if (HRESULT result = GatedTextOutput(bstrRow); result != S_OK)
        return result;
    GXCalcSlot* slot = nullptr;
    if (HRESULT result = FindComputedSlot(nCalcIndex, slot); FAILED(result))
        return result;
    const QVXGXDerivedData* derived = SlotDerivedData(*slot);
    if (derived == nullptr)
        return S_OK;
    const bool variableColumns = slot->TABColumnKind == TABVariableColumns;
    if (variableColumns && !QVXGXDerivedData::IsSummaryType(nVarID))
        return ReportError(EXCALC_ERR_DATA_TYPE, nVarID);
    if (!variableColumns && !QVXGXDerivedData::IsVariable(nVarID))
        return ReportError(EXCALC_ERR_PARAMETER_ID, nVarID);
    std::vector<std::string> items;
    for (int32_t column : slot->TABColumnIds)
    {
        // Puts the pair back in the order GetSummaryValue takes, whichever of the two came as the
        // row key.
        const int32_t variableId = variableColumns ? column : nVarID;
        const int32_t dataType = variableColumns ? nVarID : column;
        const double value = derived->GetSummaryValue(variableId, dataType);
        // Percent summaries are not in the variable's own unit, so converting them to its display
        // unit would distort them.
        items.push_back(CellText(value, variableId, slot->decimalPlaces,
                                 !QVXGXDerivedData::IsPercentSummaryType(dataType)));
    }
    *bstrRow = JoinCells(items, slot->delimiter);
    return S_OK;
}
