#pragma once

#include "GXTestServer.h"
#include "QVXExCalcSession.h"
#include "QVXPatientFile.h"

#include <memory>

// The simulated analyzer's ramp test on a cycle ergometer, recorded breath by
// breath as the exercise acquisition records it (the bike's load, cadence and
// heart rate, then the analyzer's breath values), in a patient file that the
// calculation server holds. Everything the graph asks about the test goes to
// that server; only the variable definitions, which the server reads from a
// database that pictures and tests do not have, come from the test server's
// list.
class GXRampTestServer : public GXTestServer
{
public:
    GXRampTestServer();
    ~GXRampTestServer() override;

    IQVXExCalc& Server() { return *m_server; }
    QVXGXTest& RampTest();

    const QVXExCalcException& GetLastException() const override;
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
    HRESULT GetGXWorkStartBreath(int32_t index, int32_t* breath) override;
    HRESULT GetGXMaxWorkBreath(int32_t index, int32_t* breath) override;
    HRESULT GetGXMaxVO2Breath(int32_t index, int32_t* breath) override;
    HRESULT GetGXATBreath(int32_t index, int32_t* breath) override;
    HRESULT GetGXRCBreath(int32_t index, int32_t* breath) override;
    HRESULT GetGXRER1Breath(int32_t index, int32_t* breath) override;
    HRESULT GetGXExerciseStartBreath(int32_t index, int32_t* breath) override;
    HRESULT GetGXRecoveryStartBreath(int32_t index, int32_t* breath) override;
    HRESULT GetGXBreathIndexFromTime(int32_t index, int16_t seconds, int32_t* breath) override;
    HRESULT GetGXSummaryData(int32_t index, int32_t variable, int32_t type, int32_t* empty,
                             float* value) override;
    HRESULT GetGXBxBData(int32_t index, int32_t variable, int32_t breath, double* value) override;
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
    QVXPatientFile m_file;
    QVXExCalcSession m_session;
    std::shared_ptr<IQVXExCalc> m_server;
};
