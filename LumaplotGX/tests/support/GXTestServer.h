#pragma once

#include "QVXGXDerivedData.h"
#include "QVXSyntheticBreaths.h"
#include "fvc/FVCStubExCalc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A calculation server for the gas-exchange graph's tests, gallery and
// benchmarks: a synthetic ramp test (rest, ramp, recovery) computed by the
// real derived-data calculations, served through the server interface the
// graph uses. Everything the graph edits lands in the visit's test, and the
// next computation reads it from there, as on the real server.
class GXTestServer : public FVCStubExCalc
{
public:
    struct Variable
    {
        std::string name;
        int32_t id = 0;
        double minimum = 0;
        double maximum = 10;
        double step = 1;
        int16_t decimals = 0;
        int16_t graphDecimals = 0;
        std::string unit;
        double autoScaleMinimum = 0;
    };

    // A ramp test of that many breaths; rest and recovery start in seconds.
    explicit GXTestServer(int breaths = 300, int restSeconds = 120, int recoverySeconds = 600);

    // The variables a graph of these tests plots, and the definition of the
    // one at the index (-1: the one whose id *id names), as the server's
    // GetVariable2 answers it.
    static std::vector<Variable> DefaultVariables();
    static HRESULT AnswerVariable(const std::vector<Variable>& variables, int32_t index, std::string* name,
                                  int32_t* id, double* minimum, double* maximum, double* step,
                                  int16_t* decimals, int16_t* graphDecimals, std::string* unit,
                                  int32_t* testType, double* autoScaleMinimum);

    QVXGXTest& Test() { return m_test.visit.GetGXTest(); }
    QVXVisit& Visit() { return m_test.visit; }
    const QVXGXDerivedData& Derived() const { return m_derived; }

    // What the graph is told.
    bool visitCurrent = true;
    // The breath count reported; all computed breaths while negative.
    int reportedBreaths = -1;
    int32_t scriptType = 0;
    int16_t sex = 1;
    double age = 40.5;
    std::vector<int16_t> eventSeconds;
    std::map<int32_t, double> predicted;
    std::vector<Variable> variables;
    // Values that replace the computed ones: variable -> breath -> value.
    std::map<int32_t, std::map<int, double>> overrides;
    // Failures on demand.
    bool failVariables = false;

    // What the graph did.
    std::vector<std::shared_ptr<IQVXExCalcClient>> clients;
    int slotsAdded = 0;
    std::vector<int32_t> slotsRemoved;
    int computations = 0;
    int32_t lastAverageType = -1;

    // Calls every client on the notify list by name, as the server does.
    void Notify(const std::string& name);

    HRESULT HasVisitData(int32_t* b) override;
    HRESULT GetCurrentVisit(QVXVisit** visit) override;
    HRESULT GetAge(double* value) override;
    HRESULT GetSex(int16_t* value) override;
    HRESULT GetHeight(double* value) override;
    HRESULT GetWeight(double* value) override;
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override;
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient* client) override;
    HRESULT AddGXCalc(int32_t* index) override;
    HRESULT RemoveGXCalc(int32_t index) override;
    HRESULT InitializeGXCalc(int32_t index) override;
    HRESULT ComputeGXCalc(int32_t index, int32_t type, int32_t x, int32_t y, int32_t omitExcluded) override;
    HRESULT GetGXBreathCount(int32_t index, int32_t* count) override;
    HRESULT GetGXWorkStartBreath(int32_t, int32_t* breath) override;
    HRESULT GetGXMaxWorkBreath(int32_t, int32_t* breath) override;
    HRESULT GetGXMaxVO2Breath(int32_t, int32_t* breath) override;
    HRESULT GetGXATBreath(int32_t, int32_t* breath) override;
    HRESULT GetGXRCBreath(int32_t, int32_t* breath) override;
    HRESULT GetGXRER1Breath(int32_t, int32_t* breath) override;
    HRESULT GetGXExerciseStartBreath(int32_t, int32_t* breath) override;
    HRESULT GetGXRecoveryStartBreath(int32_t, int32_t* breath) override;
    HRESULT GetGXBreathIndexFromTime(int32_t, int16_t seconds, int32_t* breath) override;
    HRESULT GetGXSummaryData(int32_t, int32_t variable, int32_t type, int32_t* empty, float* value) override;
    HRESULT GetGXBxBData(int32_t, int32_t variable, int32_t breath, double* value) override;
    HRESULT GetVariableCount(int16_t type, int32_t* count) override;
    HRESULT GetVariable2(int32_t index, int16_t type, std::string* name, int32_t* id, double* minimum,
                         double* maximum, double* step, int16_t* decimals, int16_t* graphDecimals,
                         std::string* unit, int32_t* testType, int32_t* level, std::string* fixed,
                         int32_t* ratio, double* autoScaleMinimum) override;
    HRESULT GetGXPredictedValue(int32_t variable, double* value) override;
    HRESULT GetEventCount(int32_t* count) override;
    HRESULT GetEvent(int32_t index, int16_t* seconds, std::string* text) override;
    HRESULT GetGXDataWindowCount(int32_t* count) override;
    HRESULT GetGXDataWindow(int16_t index, int32_t* start, int32_t* end) override;
    HRESULT GetGXDataExclusionCount(int32_t* count) override;
    HRESULT GetGXDataExclusion(int16_t index, int32_t* start, int32_t* end) override;
    HRESULT GetGXScriptType(int32_t* type) override;
    HRESULT GetPFParamByCurrent(int32_t id, int32_t type, double* value, std::string* oxygen) override;

private:
    HRESULT Marker(int value, int32_t* breath);

    synthetic::GXVisit m_test;
    QVXGXDerivedData m_derived;
};
