/*
 * Serves clients the variable catalogue, the predicted values, the log events, the time windows
 * and the script limits, and hands results out through pointers. The catalogue is read from the
 * database once, by LoadVariables, and is then searched in memory; a client asks for the count
 * under a filter and walks the indexes below it. The rest is read afresh from the current visit on
 * each call, so it follows a change of visit. Indexes count positions among the matching items, so
 * a count and the indexes used with it must come from the same filter and the same visit.
 */
#include "CQVXExCalc.h"

#include "QVXGXPredicteds.h"
#include "QVXGXTest.h"
#include "QVXPatientFile.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <cmath>

namespace
{
// Variable types of the filter.
constexpr int16_t allVariables = 0;
// 0 and 255 are taken as filter values, so a test type with either number could not be picked out
// by equality.
constexpr int16_t allButGasExchange = 255;
constexpr int32_t gasExchangeTestType = 17;
// The supplemental-oxygen device text is a blood-gas column.
constexpr int32_t supplementalOxygenId = 999;
constexpr int32_t bloodGasTestType = 8;

// CountVariables and FindVariable both decide through this test, which keeps counts and indexes in
// step. A variable of test type 8 passes the filters 0, 255 and 8 but not 17; one of type 17
// passes 0 and 17 but not 255.
bool IsOfType(const QVXVariable& variable, int16_t variableType)
{
    // A negative filter matches nothing, so its count is 0 and ReadVariable then accepts no index
    // except -1.
    if (variableType < 0)
        return false;
    if (variableType == allVariables)
        return true;
    if (variableType == allButGasExchange)
        return variable.GetTestType() != gasExchangeTestType;
    return variable.GetTestType() == variableType;
}

// Log entries of these types are the events of the exercise test.
bool IsEvent(const QVXVisitLogEntry& entry)
{
    return entry.GetType() == 2 || entry.GetType() == 4 || entry.GetType() == 5;
}

// The stored predicted value of a gas-exchange variable; 0 for a variable
// without one.
double PredictedByVariable(const QVXGXPredicteds& predicted, int32_t variableId)
{
    // An id without a case gives 0, which a client cannot tell from a stored prediction of 0.
    switch (variableId)
    {
    case 1041:
        return predicted.RatePresPd;
    case 1067:
        return predicted.GetVO2HR();
    case 1073:
        return predicted.GetWatts();
    case 1101:
        return predicted.GetMETs();
    case 2081:
        return predicted.REE_KCalDay;
    case 2129:
        return predicted.REE_m2hr;
    case 3032:
        return predicted.GetVE();
    case 3037:
        return predicted.BP_systolic;
    case 3057:
        return predicted.GetVCO2();
    case 3058:
        return predicted.GetVO2();
    case 3059:
        return predicted.GetVO2Kg();
    case 3061:
        return predicted.GetVEVO2();
    case 3062:
        return predicted.GetVEVCO2();
    case 3063:
        return predicted.GetTrueO2();
    case 3064:
        return predicted.GetTrueCO2();
    case 3068:
    case 3078:
        return predicted.GetHR();
    // 3190 and 3191 are the values of 3058 and 3057 divided by 1000: a stored 2500 goes out as
    // 2.5.
    case 3190:
        return predicted.GetVO2() * 0.001;
    case 3191:
        return predicted.GetVCO2() * 0.001;
    default:
        return 0.0;
    }
}
} // namespace

// The result is in whole seconds from the test start to the event. The addend is about 0.0000058,
// so a difference of 90 becomes 90.0000058 and is cut back to 90.
int32_t CQVXExCalc::ElapsedEventSeconds(const QVXOleDateTime& eventTime, const QVXOleDateTime& testStart)
{
    // Without two valid times there is no difference to take; the answer 0 is the same as for an
    // event at the very start.
    if (eventTime.GetStatus() != QVXOleDateTime::Status::Valid ||
        testStart.GetStatus() != QVXOleDateTime::Status::Valid)
        return 0;
    const double seconds = static_cast<double>((eventTime.ToSysSeconds() - testStart.ToSysSeconds()).count());
    // Half a second's worth of days is added and the result truncated, as
    // the stored event times have always been read.
    return static_cast<int32_t>(std::trunc(seconds + 0.5 / 86400.0));
}

// Collects pointers to the log entries, not copies, so the list must be used before the visit or
// its log changes. The entries keep their log order. GetEventCount and GetEvent both build their
// answer from this list, so an index below the count finds its event; without a visit the list is
// empty.
std::vector<const QVXVisitLogEntry*> CQVXExCalc::CurrentVisitEvents() const
{
    std::vector<const QVXVisitLogEntry*> events;
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return events;
    for (const QVXVisitLogEntry& entry : visit->GetVisitLog().GetItems())
    {
        if (IsEvent(entry))
            events.push_back(&entry);
    }
    return events;
}

// Must succeed before the variable list is counted or searched. The flag is set after a successful
// load, so later calls return at once without touching the database, while a failed load is tried
// again by the next call.
HRESULT CQVXExCalc::LoadVariables()
{
    if (m_variablesLoaded)
        return S_OK;
    // Drops whatever an earlier failed attempt may have left, so that a retry starts from an empty
    // list.
    m_variables.Clear();
    if (HRESULT result = OpenedDatabase(); FAILED(result))
        return result;
    if (m_patientDataStore.Load(&m_variables, 1) != DS_LOAD_SUCCESS)
        return ReportError(EXCALC_ERR_LOAD_VARIABLES);
    m_variablesLoaded = true;
    return S_OK;
}

// Counts in the list as it stands and does not load it; GetVariableCount and ReadVariable call
// LoadVariables first.
int32_t CQVXExCalc::CountVariables(int16_t variableType) const
{
    int32_t count = 0;
    for (const QVXVariable& variable : m_variables.GetItems())
    {
        if (IsOfType(variable, variableType))
            ++count;
    }
    return count;
}

// The index is the position among the matching variables, not in the whole list. With test types
// 17, 8, 17, 8 in the list, filter 8 and index 1 give the fourth variable. The result points into
// m_variables and is null when fewer variables match.
const QVXVariable* CQVXExCalc::FindVariable(int32_t index, int16_t variableType) const
{
    int32_t position = 0;
    for (const QVXVariable& variable : m_variables.GetItems())
    {
        if (!IsOfType(variable, variableType))
            continue;
        if (position == index)
            return &variable;
        ++position;
    }
    return nullptr;
}

// An unknown id leaves testType as the caller set it, so the caller must give it a starting value.
// The search does not stop at a match: if an id occurred twice, the last entry would decide. The
// list is not loaded here.
void CQVXExCalc::GetVariableTestType(int32_t variableId, int32_t& testType) const
{
    // Answered before the search, so this id needs no entry in the list and works before the list
    // is loaded.
    if (variableId == supplementalOxygenId)
    {
        testType = bloodGasTestType;
        return;
    }
    for (const QVXVariable& variable : m_variables.GetItems())
    {
        if (variable.GetVariableId() == variableId)
            testType = variable.GetTestType();
    }
}

// False for one case alone: exactly one data window that really limits the test. A single window
// from 60 to 300 gives false; no visit, no window or two windows give true.
bool CQVXExCalc::NoSingleDataWindow() const
{
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return true;
    const auto& windows = visit->GetGXTest().GetDataWindows();
    if (windows.size() != 1)
        return true;
    // A lone window from 0 to the largest 32-bit value cuts nothing off and so counts as no
    // window. One from 60 to that same end still drops the first part and gives false.
    return windows[0].start == 0 && windows[0].end == std::numeric_limits<int32_t>::max();
}

// The first call may open the database and load the list. If that fails, *pCount keeps the
// caller's value.
HRESULT CQVXExCalc::GetVariableCount(int16_t nVariableType, int32_t* pCount)
{
    if (pCount == nullptr)
        return E_POINTER;
    if (HRESULT result = LoadVariables(); FAILED(result))
        return result;
    *pCount = CountVariables(nVariableType);
    return S_OK;
}

// Does the work for GetVariable and GetVariable2. An index of 0 or more picks by position under
// the filter; -1 looks up the id the caller placed in *pID. Apart from pID, a null output means
// the caller does not want that value.
HRESULT CQVXExCalc::ReadVariable(int32_t nIndex, int16_t nVariableType, VariableOutputs& outputs)
{
    // pID is input as well as output, and the result for an unknown id is reported through it, so
    // it may not be null.
    if (outputs.pID == nullptr)
        return E_POINTER;
    if (HRESULT result = LoadVariables(); FAILED(result))
        return result;
    // -1 is let through for the lookup by id. With five matching variables the accepted values run
    // from -1 to 4.
    if (nIndex < -1 || nIndex >= CountVariables(nVariableType))
        return ReportError(EXCALC_ERR_VARIABLE_INDEX);

    const QVXVariable* variable = nullptr;
    if (nIndex == -1)
    {
        // The filter plays no part here, so a variable of another test type is found too; the
        // first entry with the id wins.
        for (const QVXVariable& candidate : m_variables.GetItems())
        {
            if (candidate.GetVariableId() == *outputs.pID)
            {
                variable = &candidate;
                break;
            }
        }
    }
    else
    {
        variable = FindVariable(nIndex, nVariableType);
    }
    // An index has already passed the range check, so this is the case of an unknown id. It is no
    // error: the id goes back as 0 and the other outputs keep the caller's values, so the caller
    // has to test the id before using them.
    if (variable == nullptr)
    {
        *outputs.pID = 0;
        return S_OK;
    }

    // One switch picks the unit text together with the limits, the step and the auto-scale
    // minimum. They must change together, or a number would stand beside a unit it was not given
    // in.
    const bool SI = m_SIUnits != 0;
    // Generic, so that one helper serves the text, integer and floating-point outputs and skips
    // those the caller left null.
    auto put = [](auto* output, auto value)
    {
        if (output != nullptr)
            *output = value;
    };
    put(outputs.pUserName, variable->GetUserName());
    put(outputs.pTestTypeID, variable->GetTestType());
    put(outputs.pFixedPred, variable->GetFixedPred());
    put(outputs.pUnit, SI ? variable->GetSIUnit() : variable->GetUnit());
    put(outputs.pDefaultMinimum, SI ? variable->GetSIMinimum() : variable->GetMinimum());
    put(outputs.pDefaultMaximum, SI ? variable->GetSIMaximum() : variable->GetMaximum());
    put(outputs.pStep, SI ? variable->GetSIStep() : variable->GetStep());
    put(outputs.pAutoScaleMinimum, SI ? variable->GetAutoScaleSIMinimum() : variable->GetAutoScaleMinimum());
    // After a pick by position this is how the client learns the id; after a lookup by id it
    // writes the same value back.
    put(outputs.pID, variable->GetVariableId());
    put(outputs.pDecimals, static_cast<int16_t>(variable->GetDecimals()));
    put(outputs.pGraphDecimals, static_cast<int16_t>(variable->GetGraphDecimals()));
    put(outputs.pPDLevel, variable->GetPDLevel());
    put(outputs.bRatio, variable->GetRatio() ? 1 : 0);
    return S_OK;
}

HRESULT CQVXExCalc::GetVariable(int32_t nIndex, int16_t nVariableType, std::string* pUserName, int32_t* pID,
                                double* pDefaultMinimum, double* pDefaultMaximum, double* pStep,
                                int16_t* pDecimals, int16_t* pGraphDecimals, std::string* pUnit,
                                int32_t* pTestTypeID, int32_t* pPDLevel, std::string* pFixedPred,
                                int32_t* bRatio)
{
    // The pointers are matched to the members by position, so this order must follow the
    // declaration of VariableOutputs; swapping two of the same type would still compile. The
    // closing null stands for the auto-scale minimum, which ReadVariable then skips.
    VariableOutputs outputs{pUserName,      pID,   pDefaultMinimum, pDefaultMaximum, pStep,      pDecimals,
                            pGraphDecimals, pUnit, pTestTypeID,     pPDLevel,        pFixedPred, bRatio,
                            nullptr};
    return ReadVariable(nIndex, nVariableType, outputs);
}

HRESULT CQVXExCalc::GetVariable2(int32_t nIndex, int16_t nVariableType, std::string* pUserName, int32_t* pID,
                                 double* pDefaultMinimum, double* pDefaultMaximum, double* pStep,
                                 int16_t* pDecimals, int16_t* pGraphDecimals, std::string* pUnit,
                                 int32_t* pTestTypeID, int32_t* pPDLevel, std::string* pFixedPred,
                                 int32_t* bRatio, double* pAutoScaleMinimum)
{
    VariableOutputs outputs{pUserName,        pID,   pDefaultMinimum, pDefaultMaximum, pStep,      pDecimals,
                            pGraphDecimals,   pUnit, pTestTypeID,     pPDLevel,        pFixedPred, bRatio,
                            pAutoScaleMinimum};
    // Checked before ReadVariable has looked at the pointers, which is why ClearAll has to cope
    // with null ones, pID included.
    if (!CheckViewRight())
    {
        outputs.ClearAll();
        return E_ACCESSDENIED;
    }
    return ReadVariable(nIndex, nVariableType, outputs);
}

// Sets each target that is not null to the empty value of its type: an empty text, 0 or 0.0. An
// output added to VariableOutputs needs a line here as well, or it would keep its old value when
// access is refused.
void CQVXExCalc::VariableOutputs::ClearAll() const
{
    auto clear = [](auto* output)
    {
        if (output != nullptr)
            *output = {};
    };
    clear(pUserName);
    clear(pID);
    clear(pDefaultMinimum);
    clear(pDefaultMaximum);
    clear(pStep);
    clear(pDecimals);
    clear(pGraphDecimals);
    clear(pUnit);
    clear(pTestTypeID);
    clear(pPDLevel);
    clear(pFixedPred);
    clear(bRatio);
    clear(pAutoScaleMinimum);
}

// Looks the stored value up by id and passes it through ToDisplayUnits with the same id. Having no
// visit is no error and gives 0.
HRESULT CQVXExCalc::GetGXPredictedValue(int32_t lVariable, double* pValue)
{
    if (pValue == nullptr)
        return E_POINTER;
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
    {
        *pValue = 0.0;
        return S_OK;
    }
    *pValue = ToDisplayUnits(lVariable, PredictedByVariable(visit->GetGXPredicteds(), lVariable));
    return S_OK;
}

// The count is set to 0 before the rights check, so a refused caller does not read a stale number.
HRESULT CQVXExCalc::GetEventCount(int32_t* nEventCount)
{
    if (nEventCount == nullptr)
        return E_POINTER;
    *nEventCount = 0;
    if (!CheckViewRight())
        return E_ACCESSDENIED;
    *nEventCount = static_cast<int32_t>(CurrentVisitEvents().size());
    return S_OK;
}

// nIndex counts events, not log entries: in a log with types 1, 2, 3, 5, index 1 is the fourth
// entry.
HRESULT CQVXExCalc::GetEvent(int32_t nIndex, int16_t* nElapsedTime, std::string* strText)
{
    if (nElapsedTime == nullptr || strText == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *nElapsedTime = 0;
        strText->clear();
        return E_ACCESSDENIED;
    }
    const QVXVisit* visit = CurrentVisit();
    // Without a visit both outputs keep the caller's values.
    if (visit == nullptr)
        return S_OK;
    const std::vector<const QVXVisitLogEntry*> events = CurrentVisitEvents();
    // An index outside the list is answered with time 0 and an empty text and still counts as
    // success.
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(events.size()))
    {
        *nElapsedTime = 0;
        strText->clear();
        return S_OK;
    }
    const QVXVisitLogEntry& event = *events[static_cast<size_t>(nIndex)];
    *nElapsedTime =
        static_cast<int16_t>(ElapsedEventSeconds(event.GetTime(), visit->GetGXTest().GetStartTime()));
    *strText = event.GetText();
    return S_OK;
}

HRESULT CQVXExCalc::AddEvent(const std::string& /*bstrPatientIDNum*/, const QVXOleDateTime& /*visitDate*/,
                             const QVXOleDateTime& /*eventTime*/, const std::string& /*bstrEvent*/)
{
    // Accepted for the clients that call it; events are kept by the test
    // screens, not here.
    return S_OK;
}

// Folds two cases into null, no current visit and a visit whose test does not exist, so callers
// need one check. The pointer refers to the visit's own test and is good while that visit stays
// current.
const QVXGXTest* CQVXExCalc::LoadedGXTest() const
{
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr || !visit->GetGXTest().Exists())
        return nullptr;
    return &visit->GetGXTest();
}

HRESULT CQVXExCalc::GetGXDataWindowCount(int32_t* nCount)
{
    if (nCount == nullptr)
        return E_POINTER;
    const QVXGXTest* test = LoadedGXTest();
    *nCount = test == nullptr ? 0 : static_cast<int32_t>(test->GetDataWindows().size());
    return S_OK;
}

HRESULT CQVXExCalc::GetGXDataExclusionCount(int32_t* nCount)
{
    if (nCount == nullptr)
        return E_POINTER;
    const QVXGXTest* test = LoadedGXTest();
    *nCount = test == nullptr ? 0 : static_cast<int32_t>(test->GetExclusions().size());
    return S_OK;
}

// Shared by the data windows and the exclusions. It writes through both pointers without testing
// them, so callers check them first. A bad index reports EXCALC_ERR_INDEX and leaves both values
// alone.
HRESULT CQVXExCalc::GetWindow(const std::vector<QVXGXTest::TimeWindow>& windows, int16_t nIndex,
                              int32_t* nStart, int32_t* nEnd)
{
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(windows.size()))
        return ReportError(EXCALC_ERR_INDEX);
    *nStart = windows[static_cast<size_t>(nIndex)].start;
    *nEnd = windows[static_cast<size_t>(nIndex)].end;
    return S_OK;
}

HRESULT CQVXExCalc::GetGXDataWindow(int16_t nIndex, int32_t* nStart, int32_t* nEnd)
{
    if (nStart == nullptr || nEnd == nullptr)
        return E_POINTER;
    const QVXGXTest* test = LoadedGXTest();
    // Without a test this succeeds before the index is looked at, and start and end stay as they
    // were. Asking GetGXDataWindowCount first tells the cases apart, since it gives 0 here.
    if (test == nullptr)
        return S_OK;
    return GetWindow(test->GetDataWindows(), nIndex, nStart, nEnd);
}

HRESULT CQVXExCalc::GetGXDataExclusion(int16_t nIndex, int32_t* nStart, int32_t* nEnd)
{
    if (nStart == nullptr || nEnd == nullptr)
        return E_POINTER;
    const QVXGXTest* test = LoadedGXTest();
    // Same answer as in GetGXDataWindow: success with both values untouched.
    if (test == nullptr)
        return S_OK;
    return GetWindow(test->GetExclusions(), nIndex, nStart, nEnd);
}

// Takes the test straight from the visit and not through LoadedGXTest, so a missing visit is an
// error, while a test that does not exist still answers with the values its object holds.
HRESULT CQVXExCalc::GetGXExerScript(std::string* strExerScript, int16_t* nFatLowerLimit,
                                    int16_t* nFatUpperLimit, int16_t* nTrainingLowerLimit,
                                    int16_t* nTrainingUpperLimit)
{
    if (strExerScript == nullptr || nFatLowerLimit == nullptr || nFatUpperLimit == nullptr ||
        nTrainingLowerLimit == nullptr || nTrainingUpperLimit == nullptr)
        return E_POINTER;
    const QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    const QVXGXTest& test = visit->GetGXTest();
    *strExerScript = test.GetExerScript();
    *nFatLowerLimit = static_cast<int16_t>(test.GetExerScriptLoFatZone());
    *nFatUpperLimit = static_cast<int16_t>(test.GetExerScriptHiFatZone());
    *nTrainingLowerLimit = static_cast<int16_t>(test.GetExerScriptLoTrainingZone());
    *nTrainingUpperLimit = static_cast<int16_t>(test.GetExerScriptHiTrainingZone());
    return S_OK;
}

HRESULT CQVXExCalc::GetGXScriptType(int32_t* pScriptType)
{
    if (pScriptType == nullptr)
        return E_POINTER;
    const QVXVisit* visit = CurrentVisit();
    // A missing visit is an error here, unlike in the window counts, which answer 0.
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    *pScriptType = visit->GetGXTest().GetScriptType();
    return S_OK;
}
