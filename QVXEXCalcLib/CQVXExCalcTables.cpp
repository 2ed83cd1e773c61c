/*
 * Builds three text tables from the patient file: a trend over visits, a table by protocol stage
 * and one by effort time. Each works in two steps: a count call collects visits, stage labels or
 * time rows into members, then the data calls give cells for positions in them. These positions
 * describe the file and visit current at the count, so count again after either changes. Each
 * table has its own delimiter, which both splits the id lists and joins the cells, and its own
 * decimal places.
 */
#include "CQVXExCalc.h"

#include "QVXAssert.h"
#include "QVXGXDerivedData.h"
#include "QVXGlobalHelpers.h"
#include "QVXPFEffortsCollection.h"
#include "QVXPatientFile.h"
#include "QVXVisit.h"

#include <cstdlib>

namespace
{
constexpr int32_t supplementalOxygenId = 999;
constexpr int32_t stageLabelId = 5001;
constexpr int32_t stageDosageId = 5002;
constexpr int32_t stageDoseUnitsId = 5003;
constexpr int32_t cumulativeDoseUnitsId = 5004;
constexpr int32_t effortTimeId = 5005;
constexpr int32_t firstDemographicId = 6001;
constexpr int32_t lastDemographicId = 6185;
constexpr int32_t firstGasExchangeId = 1000;
constexpr int32_t lastGasExchangeId = 3999;
constexpr int32_t stageStartedEntry = 1;

// Covers 5001 to 5004, which GetStageData answers from the labels, the protocol or the visit log,
// without variable definitions.
bool IsStageTextId(int32_t id)
{
    return id >= stageLabelId && id <= cumulativeDoseUnitsId;
}

// Measured, pre, post, challenge and stage efforts take part in the tables.
bool IsTableKind(uint8_t kind, bool measuredToo)
{
    // Kind 0 passes only with measuredToo: the time table takes it, FindStageEffort leaves it out.
    return (measuredToo && kind == 0) || kind == 2 || kind == 3 || kind == 4 || kind == 8;
}

// Decides what enters the time table. The stage table does not ask this; FindStageEffort goes by
// kind and label alone.
bool Contributes(const QVXPFEffort& effort)
{
    return effort.IsSelected(0) && effort.GetEffortArtificial() == 0 &&
           IsTableKind(effort.GetEffortTypeID(), true);
}

// Rows and points are matched by comparing times in this form, so AddTimeRow and FindTimePoint
// must both go through it.
QVXOleDateTime ToOle(const QVXDateTime& value)
{
    QVXOleDateTime converted;
    value.ToOleDateTime(converted);
    return converted;
}

// A table text of a number: the locale's separator, as every text table.
std::string Number(double value, int32_t decimals)
{
    return FormatLocaleDecimal(decimals, value, false);
}

// Only the first character counts, so "; " sets ';'. An empty text leaves the delimiter as it was
// and is no error.
void SetDelimiterFromText(char& delimiter, const std::string& text)
{
    if (!text.empty())
        delimiter = text[0];
}
} // namespace

// One flag of the five is enough. RebuildTrend asks this before computing derived data,
// TableEfforts before using the two collections held in the GX test.
bool CQVXExCalc::ShowsGXTest(const QVXVisit& visit)
{
    for (QVXVisit::TestFlag flag : {QVXVisit::TreadmillTest, QVXVisit::BikeTest, QVXVisit::NKTVentTest,
                                    QVXVisit::NKTCanopyTest, QVXVisit::NKTStandardTest})
    {
        if (visit.GetTestFlag(flag) != 0)
            return true;
    }
    return false;
}

// The first match in collection order wins if several efforts carry the label. A null collection
// is accepted, so the result of TableEfforts can be passed straight in.
const QVXPFEffort* CQVXExCalc::FindStageEffort(const QVXPFEffortsCollection* efforts,
                                               const std::string& label)
{
    if (efforts == nullptr)
        return nullptr;
    for (int index = 0; index < efforts->GetCount(); ++index)
    {
        const QVXPFEffort* effort = efforts->GetItem(index);
        if (IsTableKind(effort->GetEffortTypeID(), false) && effort->GetProtocolStage().GetLabel() == label)
            return effort;
    }
    return nullptr;
}

// Loads the efforts before handing out their collection. ExFVL and NICO are the exception: they
// belong to the GX test, are not loaded here and give null for a visit without such a test. Null
// also comes back when the database does not open, so callers must allow for it.
QVXPFEffortsCollection* CQVXExCalc::TableEfforts(QVXVisit& visit, int32_t testType)
{
    if (testType == PF_TEST_TYPE_ExFVL || testType == PF_TEST_TYPE_NICO)
        return ShowsGXTest(visit) ? EffortsOfTestType(visit, testType) : nullptr;
    if (FAILED(OpenDatabase()))
        return nullptr;
    LoadOnePFTest(visit, testType);
    return EffortsOfTestType(visit, testType);
}

// Trend table.

HRESULT CQVXExCalc::SetVisitTrending(int32_t lVisitID, int32_t bTrend)
{
    if (m_currentPatientFile == nullptr)
        return S_OK;
    QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
    for (int index = 0; index < visits.GetCount(); ++index)
    {
        QVXVisit& visit = *visits.GetItemAs(index);
        // An id of 0 or less reaches every visit, for instance to clear all marks with bTrend 0.
        // The trend lists are not rebuilt here, so the marks take effect at the next count.
        if (lVisitID <= 0 || visit.GetKey().GetLongKey() == lVisitID)
            visit.SetTrend(bTrend);
    }
    return S_OK;
}

HRESULT CQVXExCalc::RebuildTrend(int32_t* nTrendCount)
{
    // The two lists run in parallel: an entry of m_trendDerivedData belongs to the visit position
    // at the same place in m_trendVisits. With visits 0 to 3, of which 1 and 3 are marked,
    // m_trendVisits becomes 1, 3 and trend index 1 means visit 3. Clearing first leaves an empty
    // trend when no file is current.
    m_trendVisits.clear();
    m_trendDerivedData.clear();
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
    for (int index = 0; index < visits.GetCount(); ++index)
    {
        QVXVisit& visit = *visits.GetItemAs(index);
        if (visit.GetTrend() == 0)
            continue;
        m_trendVisits.push_back(index);
        std::unique_ptr<QVXGXDerivedData> derived;
        // A visit without a GX test, or one whose data cannot be loaded, keeps its place with a
        // null entry; skipping it would shift the results of the visits behind it.
        if (SUCCEEDED(OpenDatabase()) && SUCCEEDED(LoadVisitTestData(visit)) && ShowsGXTest(visit))
        {
            derived = std::make_unique<QVXGXDerivedData>();
            QVXGXTest& test = visit.GetGXTest();
            // This takes addresses inside the file and the visit, so the derived object must be
            // dropped before they go; ReleasePatientFileViews does that.
            derived->Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(),
                                &m_currentPatientFile->GetPatient(), &visit);
            derived->Compute(m_trendAveraging, m_trendOmitExcluded);
        }
        m_trendDerivedData.push_back(std::move(derived));
    }
    *nTrendCount = static_cast<int32_t>(m_trendVisits.size());
    return S_OK;
}

HRESULT CQVXExCalc::SetTrendVisit(int32_t lPatVisitID, int32_t bVisitSelected, int32_t* nTrendCount)
{
    if (nTrendCount == nullptr)
        return E_POINTER;
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
    QVXVisit* chosen = nullptr;
    for (int index = 0; index < visits.GetCount() && chosen == nullptr; ++index)
    {
        if (visits.GetItemAs(index)->GetKey().GetLongKey() == lPatVisitID)
            chosen = visits.GetItemAs(index);
    }
    if (chosen == nullptr)
        return ReportError(EXCALC_ERR_VISIT_NOT_FOUND, lPatVisitID);
    chosen->SetTrend(bVisitSelected);
    // Unlike SetVisitTrending this rebuilds at once, with the averaging left by the last count
    // call.
    return RebuildTrend(nTrendCount);
}

HRESULT CQVXExCalc::GetPFTrendCount(int32_t* nTrendCount)
{
    return GetTrendCount(nTrendCount);
}

HRESULT CQVXExCalc::GetTrendCount(int32_t* nTrendCount)
{
    // Averaging type 2 with X and Y of 0, excluded data omitted. These replace the settings of an
    // earlier GetTrendCount2, also for a later SetTrendVisit.
    return GetTrendCount2(2, 0, 0, 1, nTrendCount);
}

HRESULT CQVXExCalc::GetTrendCount2(int32_t nAvgType, int32_t nAvgX, int32_t nAvgY, int32_t bOmitExcludedData,
                                   int32_t* nTrendCount)
{
    if (nTrendCount == nullptr)
        return E_POINTER;
    *nTrendCount = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_trendOmitExcluded = bOmitExcludedData != 0;
    m_trendAveraging.Clear();
    m_trendAveraging.SetType(static_cast<int16_t>(nAvgType));
    m_trendAveraging.SetX(nAvgX);
    m_trendAveraging.SetY(nAvgY);
    return RebuildTrend(nTrendCount);
}

HRESULT CQVXExCalc::SetTrendDelimeter(const std::string& bstrDelimeter)
{
    SetDelimiterFromText(m_trendDelimiter, bstrDelimeter);
    return S_OK;
}

HRESULT CQVXExCalc::SetTrendDecimalPlaces(int32_t nDecimalPlaces)
{
    m_trendDecimalPlaces = nDecimalPlaces;
    return S_OK;
}

HRESULT CQVXExCalc::GetTrendData(int32_t nTrendIndex, const std::string& bstrVarIDs,
                                 const std::string& bstrDataTypes, std::string* bstrTrendData)
{
    if (HRESULT result = GatedTextOutput(bstrTrendData); result != S_OK)
        return result;
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    if (nTrendIndex < 0 || nTrendIndex >= static_cast<int32_t>(m_trendVisits.size()))
        return ReportError(EXCALC_ERR_INDEX);
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    m_trendColumnIds = ParseIds(bstrVarIDs, m_trendDelimiter);
    m_trendDataTypes = ParseIds(bstrDataTypes, m_trendDelimiter);
    // The lists are read in pairs, so three ids with two data types are refused.
    if (m_trendColumnIds.size() != m_trendDataTypes.size())
        return ReportError(EXCALC_ERR_TREND_COUNT_MISMATCH);

    QVXVisit* visit =
        m_currentPatientFile->GetVisits().GetItemAs(m_trendVisits[static_cast<size_t>(nTrendIndex)]);
    const QVXGXDerivedData* derived = m_trendDerivedData[static_cast<size_t>(nTrendIndex)].get();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_INDEX);
    std::vector<std::string> cells;
    for (size_t column = 0; column < m_trendColumnIds.size(); ++column)
    {
        const int32_t id = m_trendColumnIds[column];
        const int32_t dataType = m_trendDataTypes[column];
        std::string cell;
        // The id alone picks the source: 1000 to 3999 from the derived data, 1 to 999 from the PF
        // values, 6001 to 6185 from the demographic items. Another id falls through and leaves an
        // empty cell, which keeps the following columns in place.
        if (id >= firstGasExchangeId && id <= lastGasExchangeId)
        {
            if (derived != nullptr)
            {
                // A summary the test does not hold is an empty cell, as the
                // text rows and the slots give it, never 0.
                const double value = derived->GetSummaryValue(id, dataType);
                if (static_cast<float>(value) != QVXGXDerivedData::EMPTY)
                    cell = Number(value, m_trendDecimalPlaces);
            }
        }
        else if (id >= 1 && id <= supplementalOxygenId)
        {
            // Only PF columns need the variable definitions, so a request without such columns
            // does not fail for lack of them.
            if (HRESULT result = LoadVariables(); FAILED(result))
                return result;
            std::string text;
            float value = static_cast<float>(GetPFValue(id, dataType, *visit, text));
            RoundFloatToDecimals(value, m_trendDecimalPlaces);
            cell = id == supplementalOxygenId ? text : Number(value, m_trendDecimalPlaces);
        }
        else if (id >= firstDemographicId && id <= lastDemographicId)
        {
            // Each item has its own format; the trend decimals do not apply.
            const QVXPatient* patient = visit->GetPatient();
            // The visit's own patient comes first; the file's patient stands in when the visit has
            // none.
            cell = GetDemographicItem(id, patient != nullptr ? *patient : m_currentPatientFile->GetPatient(),
                                      *visit)
                       .value;
        }
        cells.push_back(std::move(cell));
    }
    *bstrTrendData = JoinCells(cells, m_trendDelimiter);
    return S_OK;
}

// Stage table.

HRESULT CQVXExCalc::CurrentVisitForTables(QVXVisit*& visit)
{
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    return S_OK;
}

HRESULT CQVXExCalc::GetStageCount(int32_t* nStageCount)
{
    if (nStageCount == nullptr)
        return E_POINTER;
    *nStageCount = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_stageLabels.clear();
    QVXVisit* visit = nullptr;
    if (HRESULT result = CurrentVisitForTables(visit); FAILED(result))
        return result;
    // The labels are copied in protocol order, and nStartStage of the data calls counts within
    // this copy.
    for (const QVXPFProtocolStage& stage : visit->GetProtocol().GetStages().GetItems())
        m_stageLabels.push_back(stage.GetLabel());
    *nStageCount = static_cast<int32_t>(m_stageLabels.size());
    return S_OK;
}

HRESULT CQVXExCalc::GetStageCountWithData(int32_t* nStageCount, const std::string& bstrVarIDs)
{
    if (nStageCount == nullptr)
        return E_POINTER;
    *nStageCount = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_stageLabels.clear();
    QVXVisit* visit = nullptr;
    if (HRESULT result = CurrentVisitForTables(visit); FAILED(result))
        return result;
    // The last id of the list decides; stage texts tell nothing of data.
    const std::vector<int32_t> ids = ParseIds(bstrVarIDs, m_stageDelimiter);
    // The count is 0 without an error here, and the labels stay cleared, so a data call after it
    // fails its range check.
    if (ids.empty() || IsStageTextId(ids.back()))
        return S_OK;
    if (HRESULT result = LoadVariables(); FAILED(result))
        return result;
    for (const QVXPFProtocolStage& stage : visit->GetProtocol().GetStages().GetItems())
    {
        std::string cell = StageValueCell(*visit, stage.GetLabel(), ids.back());
        // In the C locale strtod expects a decimal point: "0,85" would stop at the comma, read as
        // 0 and drop the stage. The check works on the formatted text, so 0.004 with two decimals
        // is 0.00 and the stage is not counted either.
        ConvertDecimalSeparator(cell, true);
        // Only stages with data are listed, so the data calls that follow count their positions
        // within this shorter list.
        if (std::strtod(cell.c_str(), nullptr) != 0.0)
            m_stageLabels.push_back(stage.GetLabel());
    }
    *nStageCount = static_cast<int32_t>(m_stageLabels.size());
    return S_OK;
}

HRESULT CQVXExCalc::SetStageDelimeter(const std::string& bstrDelimeter)
{
    SetDelimiterFromText(m_stageDelimiter, bstrDelimeter);
    return S_OK;
}

HRESULT CQVXExCalc::SetStageDecimalPlaces(int32_t nVarDecimalPlaces, int32_t nChangeDecimalPlaces)
{
    m_stageValueDecimalPlaces = nVarDecimalPlaces;
    m_stageChangeDecimalPlaces = nChangeDecimalPlaces;
    return S_OK;
}

std::string CQVXExCalc::StageValueCell(QVXVisit& visit, const std::string& label, int32_t id)
{
    int32_t testType = 0;
    GetVariableTestType(id, testType);
    // An id without a test gives an empty cell. A known id without an effort for the stage gives a
    // formatted 0 instead, which GetStageCountWithData takes as no data.
    if (testType == 0)
        return std::string();
    const QVXPFEffort* effort = FindStageEffort(TableEfforts(visit, testType), label);
    if (id == supplementalOxygenId)
        return effort == nullptr ? std::string() : SupplementalOxygenText(*effort);
    const double value = effort == nullptr ? 0.0 : ToDisplayUnits(id, effort->GetVariable(id));
    return Number(value, m_stageValueDecimalPlaces);
}

HRESULT CQVXExCalc::CheckStageRange(int32_t nStartStage, int32_t nStageCount, QVXVisit*& visit)
{
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    // The start must exist even for a count of 0, and the range may end at the last label. With 5
    // labels, start 3 and count 2 pass, as 5 is not below 5; count 3 would need 6 labels and is
    // refused.
    const int32_t labelCount = static_cast<int32_t>(m_stageLabels.size());
    if (nStartStage < 0 || nStartStage >= labelCount)
        return ReportError(EXCALC_ERR_STAGE_START);
    if (nStageCount < 0 || labelCount < nStartStage + nStageCount)
        return ReportError(EXCALC_ERR_STAGE_RANGE);
    return CurrentVisitForTables(visit);
}

HRESULT CQVXExCalc::GetStageData(int32_t nStartStage, int32_t nStageCount, int32_t nVarID,
                                 std::string* bstrResult)
{
    if (HRESULT result = GatedTextOutput(bstrResult); result != S_OK)
        return result;
    QVXVisit* visit = nullptr;
    if (HRESULT result = CheckStageRange(nStartStage, nStageCount, visit); FAILED(result))
        return result;
    if (!IsStageTextId(nVarID))
    {
        if (HRESULT result = LoadVariables(); FAILED(result))
            return result;
    }
    std::vector<std::string> cells;
    for (int32_t offset = 0; offset < nStageCount; ++offset)
    {
        const std::string& label = m_stageLabels[static_cast<size_t>(nStartStage + offset)];
        std::string cell;
        if (nVarID == stageLabelId)
        {
            cell = label;
        }
        else if (nVarID == stageDosageId || nVarID == stageDoseUnitsId)
        {
            // Dosage and breaths come from the protocol, not from an effort, so a stage without
            // efforts still has them; 2.5 with 5 breaths gives 12.5 dose units.
            const QVXPFProtocolStage* stage = visit->FindProtocolStage(label.c_str());
            if (stage == nullptr)
                QVX_REPORT("Stage Label: %s not found.", label.c_str());
            else if (nVarID == stageDosageId)
                cell = Number(stage->GetDosage(), m_stageValueDecimalPlaces);
            else
                cell = Number(stage->GetDosage() * stage->GetBreaths(), m_stageValueDecimalPlaces);
        }
        else if (nVarID == cumulativeDoseUnitsId)
        {
            // The cumulative dose is read from the visit log. The first stage-started entry with
            // this label counts; without one the cell stays empty.
            for (const QVXVisitLogEntry& entry : visit->GetVisitLog().GetItems())
            {
                if (entry.GetType() == stageStartedEntry && entry.GetText() == label)
                {
                    cell = Number(entry.GetCDUs(), m_stageValueDecimalPlaces);
                    break;
                }
            }
        }
        else
        {
            cell = StageValueCell(*visit, label, nVarID);
        }
        cells.push_back(std::move(cell));
    }
    *bstrResult = JoinCells(cells, m_stageDelimiter);
    return S_OK;
}

HRESULT CQVXExCalc::GetStageChange(int32_t nStartStage, int32_t nStageCount, int32_t nVarID,
                                   std::string* bstrResult)
{
    if (HRESULT result = GatedTextOutput(bstrResult); result != S_OK)
        return result;
    QVXVisit* visit = nullptr;
    if (HRESULT result = CheckStageRange(nStartStage, nStageCount, visit); FAILED(result))
        return result;
    // A device text has no percentage: the whole answer is empty, without even the delimiters.
    if (nVarID == supplementalOxygenId)
    {
        bstrResult->clear();
        return S_OK;
    }
    if (HRESULT result = LoadVariables(); FAILED(result))
        return result;
    int32_t testType = 0;
    GetVariableTestType(nVarID, testType);
    std::vector<std::string> cells;
    for (int32_t offset = 0; offset < nStageCount; ++offset)
    {
        const std::string& label = m_stageLabels[static_cast<size_t>(nStartStage + offset)];
        std::string cell;
        if (testType != 0 && testType != PF_TEST_TYPE_ExFVL && testType != PF_TEST_TYPE_NICO)
        {
            QVXPFEffortsCollection* efforts = TableEfforts(*visit, testType);
            const QVXPFEffort* effort = FindStageEffort(efforts, label);
            const QVXPFEffort* reference = efforts == nullptr ? nullptr : efforts->GetKind2Effort();
            // A zero reference would divide by zero, so it leaves the cell empty just like a
            // missing one.
            if (effort != nullptr && reference != nullptr && reference->GetVariable(nVarID) != 0.0)
            {
                const double referenceValue = reference->GetVariable(nVarID);
                // Change in percent of the Kind2 effort: 3.2 against 4.0 gives (3.2 - 4.0) / 4.0 *
                // 100 = -20. Both values are taken unconverted; a plain unit factor would cancel
                // out.
                cell = Number((effort->GetVariable(nVarID) - referenceValue) / referenceValue * 100.0,
                              m_stageChangeDecimalPlaces);
            }
        }
        cells.push_back(std::move(cell));
    }
    *bstrResult = JoinCells(cells, m_stageDelimiter);
    return S_OK;
}

// Time table.

void CQVXExCalc::AddTimeRow(const QVXDateTime& dateTime, const QVXPFEffort& effort)
{
    const QVXOleDateTime moment = ToOle(dateTime);
    auto position = m_timeRows.begin();
    // Keeps the rows sorted by time, one for each moment. With rows at 9:00 and 9:20, an effort at
    // 9:10 stops at 9:20 and goes in before it, while one at 9:30 runs to the end and is appended.
    for (; position != m_timeRows.end(); ++position)
    {
        const QVXOleDateTime rowMoment = ToOle(position->dateTime);
        // The row is there already, from another id or effort. It keeps its stage texts, so the
        // first effort added for a moment decides them.
        if (rowMoment == moment)
            return;
        if (rowMoment > moment)
            break;
    }
    const QVXPFProtocolStage& stage = effort.GetProtocolStage();
    TimeRow row;
    row.dateTime = dateTime;
    row.stageLabel = stage.GetLabel();
    // These three texts are formatted now, so SetTimeDecimalPlaces must come before GetTimeCount
    // to affect them; values and changes are formatted only when they are read.
    row.dosage = Number(stage.GetDosage(), m_timeValueDecimalPlaces);
    row.doseUnits = Number(stage.GetDosage() * stage.GetBreaths(), m_timeValueDecimalPlaces);
    row.cumulativeDoseUnits = Number(effort.GetEffortCDUs(), m_timeValueDecimalPlaces);
    m_timeRows.insert(position, std::move(row));
}

// Collects the points of one column and sees that each point's time has a row. Points stay in
// effort order while the rows are sorted, which is why FindTimePoint searches by time and not by
// position.
void CQVXExCalc::BuildTimeSeries(QVXVisit& visit, int32_t id)
{
    TimeSeries series;
    series.columnId = id;
    GetVariableTestType(id, series.testType);
    QVXPFEffortsCollection* efforts = series.testType == 0 ? nullptr : TableEfforts(visit, series.testType);
    if (efforts != nullptr)
    {
        for (int index = 0; index < efforts->GetCount(); ++index)
        {
            const QVXPFEffort& effort = *efforts->GetItem(index);
            if (!Contributes(effort))
                continue;
            TimeSeriesPoint point;
            if (id == supplementalOxygenId)
                point.text = SupplementalOxygenText(effort);
            else
                point.value = ToDisplayUnits(id, effort.GetVariable(id));
            bool valid = false;
            point.dateTime = QVXDateTime(effort.GetEffortTime(), valid);
            if (!valid)
                QVX_REPORT("%s", "Invalid date time.");
            AddTimeRow(point.dateTime, effort);
            series.points.push_back(std::move(point));
        }
        // The reference need not pass Contributes. It is converted like the points, so that
        // GetTimeChange compares values in the same unit.
        const QVXPFEffort* reference = efforts->GetKind2Effort();
        if (!series.points.empty() && id != supplementalOxygenId && reference != nullptr)
            series.referenceValue = ToDisplayUnits(id, reference->GetVariable(id));
    }
    m_timeSeries.push_back(std::move(series));
}

HRESULT CQVXExCalc::GetTimeCount(const std::string& bstrVarIDs, int32_t* nTimeCount)
{
    if (nTimeCount == nullptr)
        return E_POINTER;
    *nTimeCount = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    m_timeRows.clear();
    m_timeSeries.clear();
    QVXVisit* visit = nullptr;
    if (HRESULT result = CurrentVisitForTables(visit); FAILED(result))
        return result;
    const std::vector<int32_t> ids = ParseIds(bstrVarIDs, m_timeDelimiter);
    if (!ids.empty())
    {
        if (HRESULT result = LoadVariables(); FAILED(result))
            return result;
    }
    // The rows are the union of the times of all ids. If one id has points at 9:00 and 9:10 and
    // another at 9:10 and 9:30, there are three rows, and the first id has an empty cell at 9:30.
    for (int32_t id : ids)
        BuildTimeSeries(*visit, id);
    *nTimeCount = static_cast<int32_t>(m_timeRows.size());
    return S_OK;
}

HRESULT CQVXExCalc::SetTimeDecimalPlaces(int32_t nVarDecimalPlaces, int32_t nChangeDecimalPlaces)
{
    m_timeValueDecimalPlaces = nVarDecimalPlaces;
    m_timeChangeDecimalPlaces = nChangeDecimalPlaces;
    return S_OK;
}

HRESULT CQVXExCalc::SetTimeDelimeter(const std::string& bstrDelimeter)
{
    SetDelimiterFromText(m_timeDelimiter, bstrDelimeter);
    return S_OK;
}

HRESULT CQVXExCalc::CheckTimeRange(int32_t nStartTime, int32_t nTimeCount)
{
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    // Works as for the stages: with 3 rows, start 1 allows a count of up to 2, and start 3 is
    // refused.
    const int32_t rowCount = static_cast<int32_t>(m_timeRows.size());
    if (nStartTime < 0 || nStartTime >= rowCount)
        return ReportError(EXCALC_ERR_TIME_START);
    if (nTimeCount < 0 || rowCount < nStartTime + nTimeCount)
        return ReportError(EXCALC_ERR_TIME_RANGE);
    return S_OK;
}

// series is set even when the row has no point for the id. Both pointers lead into m_timeSeries
// and hold only until the next GetTimeCount clears it.
const CQVXExCalc::TimeSeriesPoint* CQVXExCalc::FindTimePoint(int32_t id, const TimeRow& row,
                                                             const TimeSeries*& series) const
{
    series = nullptr;
    for (const TimeSeries& candidate : m_timeSeries)
    {
        if (candidate.columnId == id)
        {
            series = &candidate;
            break;
        }
    }
    if (series == nullptr)
        return nullptr;
    const QVXOleDateTime moment = ToOle(row.dateTime);
    for (const TimeSeriesPoint& point : series->points)
    {
        if (ToOle(point.dateTime) == moment)
            return &point;
    }
    return nullptr;
}

HRESULT CQVXExCalc::GetTimeRow(int32_t nStartTime, int32_t nTimeCount, int32_t nVarID,
                               std::string* bstrResult)
{
    if (HRESULT result = GatedTextOutput(bstrResult); result != S_OK)
        return result;
    if (HRESULT result = CheckTimeRange(nStartTime, nTimeCount); FAILED(result))
        return result;
    std::vector<std::string> cells;
    for (int32_t offset = 0; offset < nTimeCount; ++offset)
    {
        const TimeRow& row = m_timeRows[static_cast<size_t>(nStartTime + offset)];
        std::string cell;
        // Ids 5001 to 5005 are answered from the row itself; any other id must have been in the
        // list given to GetTimeCount, or its cells are empty.
        switch (nVarID)
        {
        case stageLabelId:
            cell = row.stageLabel;
            break;
        case stageDosageId:
            cell = row.dosage;
            break;
        case stageDoseUnitsId:
            cell = row.doseUnits;
            break;
        case cumulativeDoseUnitsId:
            cell = row.cumulativeDoseUnits;
            break;
        case effortTimeId:
            row.dateTime.FormatDateTime(cell, false);
            break;
        default:
        {
            const TimeSeries* series = nullptr;
            if (const TimeSeriesPoint* point = FindTimePoint(nVarID, row, series))
                cell = nVarID == supplementalOxygenId ? point->text
                                                      : Number(point->value, m_timeValueDecimalPlaces);
            break;
        }
        }
        cells.push_back(std::move(cell));
    }
    *bstrResult = JoinCells(cells, m_timeDelimiter);
    return S_OK;
}

HRESULT CQVXExCalc::GetTimeChange(int32_t nStartTime, int32_t nTimeCount, int32_t nVarID,
                                  std::string* bstrResult)
{
    if (HRESULT result = GatedTextOutput(bstrResult); result != S_OK)
        return result;
    if (HRESULT result = CheckTimeRange(nStartTime, nTimeCount); FAILED(result))
        return result;
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    if (nVarID == supplementalOxygenId)
    {
        bstrResult->clear();
        return S_OK;
    }
    std::vector<std::string> cells;
    for (int32_t offset = 0; offset < nTimeCount; ++offset)
    {
        const TimeRow& row = m_timeRows[static_cast<size_t>(nStartTime + offset)];
        const TimeSeries* series = nullptr;
        const TimeSeriesPoint* point = FindTimePoint(nVarID, row, series);
        std::string cell;
        // A point implies a series, so series may be read only after the first check. A reference
        // of 0 leaves the cell empty instead of dividing by it; otherwise 2.5 against 2.0 gives 25
        // percent.
        if (point != nullptr && series->referenceValue != 0.0)
            cell = Number((point->value - series->referenceValue) / series->referenceValue * 100.0,
                          m_timeChangeDecimalPlaces);
        cells.push_back(std::move(cell));
    }
    *bstrResult = JoinCells(cells, m_timeDelimiter);
    return S_OK;
}
