/*
 * Answers a graph's calculation-server calls from one synthetic ramp test held in memory. The
 * constructor fills the test, InitializeGXCalc hands its data, patient and visit to the
 * derived-data object, and ComputeGXCalc averages it; breath values, markers and summaries are
 * then read from that result, so those two calls come first. Slot numbers are handed out but
 * otherwise ignored, which means that slots share the latest computation. Public fields steer the
 * answers and record what the graph did.
 */
#include "GXTestServer.h"

#include "QVXVariable.h"

#include <algorithm>

GXTestServer::GXTestServer(int breaths, int restSeconds, int recoverySeconds)
    : m_test(restSeconds, recoverySeconds)
{
    synthetic::FillRampTest(m_test, breaths);
    variables = DefaultVariables();
    // Keyed by variable id and given in that variable's display unit: 3190 and 3058 hold the same
    // uptake, once as 2.6 L/min and once as 2600 mL/min.
    predicted = {{3190, 2.6}, {3058, 2600}, {3068, 180}, {1073, 220}, {3032, 110}};
}

std::vector<GXTestServer::Variable> GXTestServer::DefaultVariables()
{
    // Field order is name, id, minimum, maximum, step, decimals, graph decimals, unit, auto-scale
    // minimum. "Time" and "VO2" each occur under two ids with different units, so an entry must be
    // looked up by id and not by name.
    return {
        {"Time", 3021, 0, 30, 1, 1, 0, "min", 0},       {"Time", 3022, 0, 1800, 60, 0, 0, "s", 0},
        {"VO2", 3190, 0, 4, 0.5, 2, 1, "L/min", 1.0},   {"VCO2", 3191, 0, 4, 0.5, 2, 1, "L/min", 1.0},
        {"VO2", 3058, 0, 4000, 500, 0, 0, "mL/min", 0}, {"VO2/kg", 3059, 0, 60, 5, 1, 0, "mL/kg/min", 0},
        {"VE", 3032, 0, 150, 10, 1, 0, "L/min", 0},     {"VT", 3028, 0, 4000, 500, 0, 0, "mL", 0},
        {"HR", 3068, 40, 200, 20, 0, 0, "bpm", 0},      {"RER", 1060, 0, 2, 0.1, 2, 1, "", 0},
        {"Work", 1073, 0, 400, 50, 0, 0, "W", 0},       {"VE/VO2", 3061, 0, 60, 5, 1, 0, "", 0},
        {"VE/VCO2", 3062, 0, 60, 5, 1, 0, "", 0},
    };
}

void GXTestServer::Notify(const std::string& name)
{
    // The loop runs over a copy because a client may add or remove itself while it is being
    // called, which would invalidate iterators into the list. The copied pointers also keep a
    // client alive until the round ends, so one removed midway is still called.
    const auto listed = clients;
    for (const auto& client : listed)
        client->Invoke(name);
}

HRESULT GXTestServer::HasVisitData(int32_t* b)
{
    *b = visitCurrent ? 1 : 0;
    return S_OK;
}

// Follows the same flag as HasVisitData. The pointer leads into this server's own test, so it must
// not outlive the server.
HRESULT GXTestServer::GetCurrentVisit(QVXVisit** visit)
{
    *visit = visitCurrent ? &m_test.visit : nullptr;
    return S_OK;
}

HRESULT GXTestServer::GetAge(double* value)
{
    *value = age;
    return S_OK;
}

HRESULT GXTestServer::GetSex(int16_t* value)
{
    *value = sex;
    return S_OK;
}

// Height and weight are constants, unlike age and sex, which a test can set.
HRESULT GXTestServer::GetHeight(double* value)
{
    *value = 178;
    return S_OK;
}

HRESULT GXTestServer::GetWeight(double* value)
{
    *value = 75;
    return S_OK;
}

HRESULT GXTestServer::AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client)
{
    // Duplicates are not filtered: a client added twice is invoked twice per notification.
    clients.push_back(std::move(client));
    return S_OK;
}

HRESULT GXTestServer::RemoveFromNotifyList(const IQVXExCalcClient* client)
{
    // Drops every entry for that client, duplicates included. An unknown client changes nothing
    // and still gives S_OK.
    std::erase_if(clients, [client](const auto& listed) { return listed.get() == client; });
    return S_OK;
}

// Slots count up from 0, and a number is not reused after RemoveGXCalc, which only logs it.
HRESULT GXTestServer::AddGXCalc(int32_t* index)
{
    *index = slotsAdded++;
    return S_OK;
}

HRESULT GXTestServer::RemoveGXCalc(int32_t index)
{
    slotsRemoved.push_back(index);
    return S_OK;
}

HRESULT GXTestServer::InitializeGXCalc(int32_t)
{
    // Whichever slot is named, the one derived-data object is initialized again, from addresses
    // inside m_test.
    QVXGXTest& test = Test();
    m_derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(), &m_test.patient, &m_test.visit);
    return S_OK;
}

HRESULT GXTestServer::ComputeGXCalc(int32_t, int32_t type, int32_t x, int32_t y, int32_t omitExcluded)
{
    // The count and the last averaging type let a test check how often, and how, the graph asked
    // for a computation.
    ++computations;
    lastAverageType = type;
    m_derived.Compute(synthetic::Average(int16_t(type), x, y), omitExcluded != 0);
    return S_OK;
}

// Zero counts as an override too, so reportedBreaths = 0 poses as an empty test. Only the count
// changes; the computed breath values stay readable.
HRESULT GXTestServer::GetGXBreathCount(int32_t, int32_t* count)
{
    *count = reportedBreaths >= 0 ? reportedBreaths : m_derived.GetBreathCount();
    return S_OK;
}

// Shared by the marker getters below. The value goes out unchanged, with S_OK whatever it is.
HRESULT GXTestServer::Marker(int value, int32_t* breath)
{
    *breath = value;
    return S_OK;
}

HRESULT GXTestServer::GetGXWorkStartBreath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetWorkStartBreath(), breath);
}

HRESULT GXTestServer::GetGXMaxWorkBreath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetMaxWorkBreath(), breath);
}

HRESULT GXTestServer::GetGXMaxVO2Breath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetMaxVO2Breath(), breath);
}

HRESULT GXTestServer::GetGXATBreath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetATBreath(), breath);
}

HRESULT GXTestServer::GetGXRCBreath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetRCBreath(), breath);
}

HRESULT GXTestServer::GetGXRER1Breath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetRER1Breath(), breath);
}

HRESULT GXTestServer::GetGXExerciseStartBreath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetExerciseStartBreath(), breath);
}

HRESULT GXTestServer::GetGXRecoveryStartBreath(int32_t, int32_t* breath)
{
    return Marker(m_derived.GetRecoveryStartBreath(), breath);
}

HRESULT GXTestServer::GetGXBreathIndexFromTime(int32_t, int16_t seconds, int32_t* breath)
{
    *breath = m_derived.GetBreathIndexFromTime(seconds);
    return S_OK;
}

HRESULT GXTestServer::GetGXSummaryData(int32_t, int32_t variable, int32_t type, int32_t* empty, float* value)
{
    // A summary of 3.0e38 or more means there is no value: the flag becomes 1 and the value 0. A
    // caller must read the flag to tell that from a real zero; a summary of 2.5 gives flag 0 and
    // value 2.5.
    const double summary = m_derived.GetSummaryValue(variable, type);
    *empty = summary >= 3.0e38 ? 1 : 0;
    *value = *empty ? 0.0F : float(summary);
    return S_OK;
}

HRESULT GXTestServer::GetGXBxBData(int32_t, int32_t variable, int32_t breath, double* value)
{
    // Overrides win and skip the unit conversion below, so they must be in display units already.
    // If the variable is listed but this breath is not, the computed value is used.
    if (auto found = overrides.find(variable); found != overrides.end())
        if (auto at = found->second.find(breath); at != found->second.end())
        {
            *value = at->second;
            return S_OK;
        }
    QVXVariable converter;
    // The id selects the conversion, so it has to be set before ToDisplayUnits is called.
    converter.SetVariableId(variable);
    *value = converter.ToDisplayUnits(m_derived.GetBreathValue(breath, variable, false));
    return S_OK;
}

HRESULT GXTestServer::GetVariableCount(int16_t, int32_t* count)
{
    if (failVariables)
    {
        // The exception details are filled in before the failure is returned, and the count is
        // left unwritten.
        m_exception.code = 1000;
        m_exception.description = "The variables could not be read.";
        return DISP_E_EXCEPTION;
    }
    *count = int32_t(variables.size());
    return S_OK;
}

HRESULT GXTestServer::GetVariable2(int32_t index, int16_t, std::string* name, int32_t* id, double* minimum,
                                   double* maximum, double* step, int16_t* decimals, int16_t* graphDecimals,
                                   std::string* unit, int32_t* testType, int32_t*, std::string*, int32_t*,
                                   double* autoScaleMinimum)
{
    // The list is the same for every type asked for, and the level, fixed and ratio outputs are
    // not written.
    return AnswerVariable(variables, index, name, id, minimum, maximum, step, decimals, graphDecimals, unit,
                          testType, autoScaleMinimum);
}

// Static and given its list, so a server with a different base can answer from its own variables.
HRESULT GXTestServer::AnswerVariable(const std::vector<Variable>& variables, int32_t index, std::string* name,
                                     int32_t* id, double* minimum, double* maximum, double* step,
                                     int16_t* decimals, int16_t* graphDecimals, std::string* unit,
                                     int32_t* testType, double* autoScaleMinimum)
{
    const Variable* variable = nullptr;
    // With -1, *id is an input and must be set before the call; otherwise it is only written. The
    // search does not stop at a match, so the last of several equal ids would win.
    if (index == -1)
    {
        for (const Variable& candidate : variables)
            if (candidate.id == *id)
                variable = &candidate;
    }
    else if (index >= 0 && index < int32_t(variables.size()))
        variable = &variables[size_t(index)];
    // An unknown id or an index out of range fails before the outputs are touched.
    if (variable == nullptr)
        return DISP_E_EXCEPTION;
    *name = variable->name;
    *id = variable->id;
    *minimum = variable->minimum;
    *maximum = variable->maximum;
    *step = variable->step;
    *decimals = variable->decimals;
    *graphDecimals = variable->graphDecimals;
    *unit = variable->unit;
    *testType = 2;
    *autoScaleMinimum = variable->autoScaleMinimum;
    return S_OK;
}

HRESULT GXTestServer::GetGXPredictedValue(int32_t variable, double* value)
{
    // A variable without a prediction gives 0.0 and S_OK, which looks the same as a predicted
    // zero.
    auto found = predicted.find(variable);
    *value = found == predicted.end() ? 0.0 : found->second;
    return S_OK;
}

HRESULT GXTestServer::GetEventCount(int32_t* count)
{
    *count = int32_t(eventSeconds.size());
    return S_OK;
}

// at() throws std::out_of_range for a bad index instead of returning a failure code; a negative
// index becomes a huge size_t and throws as well. Callers must stay below GetEventCount.
HRESULT GXTestServer::GetEvent(int32_t index, int16_t* seconds, std::string* text)
{
    *seconds = eventSeconds.at(size_t(index));
    *text = "event";
    return S_OK;
}

HRESULT GXTestServer::GetGXDataWindowCount(int32_t* count)
{
    *count = int32_t(Test().GetDataWindows().size());
    return S_OK;
}

HRESULT GXTestServer::GetGXDataWindow(int16_t index, int32_t* start, int32_t* end)
{
    // Read from the visit's test itself, so an edited window shows without a new computation. A
    // bad index throws, as in GetEvent.
    const auto& window = Test().GetDataWindows().at(size_t(index));
    *start = window.start;
    *end = window.end;
    return S_OK;
}

HRESULT GXTestServer::GetGXDataExclusionCount(int32_t* count)
{
    *count = int32_t(Test().GetExclusions().size());
    return S_OK;
}

HRESULT GXTestServer::GetGXDataExclusion(int16_t index, int32_t* start, int32_t* end)
{
    // Bounds come from GetGXDataExclusionCount; an index beyond it throws.
    const auto& exclusion = Test().GetExclusions().at(size_t(index));
    *start = exclusion.start;
    *end = exclusion.end;
    return S_OK;
}

HRESULT GXTestServer::GetGXScriptType(int32_t* type)
{
    *type = scriptType;
    return S_OK;
}

HRESULT GXTestServer::GetPFParamByCurrent(int32_t id, int32_t, double* value, std::string* oxygen)
{
    // Inspiratory capacity, vital capacity (L) and MVV (L/min) of the visit.
    *value = id == 53 ? 3.4 : id == 52 ? 4.9 : id == 48 ? 150.0 : 0.0;
    // The parameter type is ignored, and the oxygen text is cleared so that no earlier content
    // stays in the caller's string.
    oxygen->clear();
    return S_OK;
}
