#include "GXRampTestServer.h"

#include "QVXAnalyzerScenario.h"
#include "QVXGXSourceData.h"

namespace
{
using Scenario = QVXAnalyzerScenario;

// The factor each channel's integer samples are stored with: the screen's
// channels of a bike test first, then those the exercise controller adds.
struct RecordChannel
{
    CHANNEL_ID id;
    int16_t multiplier;
};
const RecordChannel recordChannels[] = {{CHAN_Watts, 1000},     {CHAN_RPM, 1000},     {CHAN_HR, 1000},
                                        {CHAN_Time, 1000},      {CHAN_TotTime, 1000}, {CHAN_InsTime, 1000},
                                        {CHAN_ExpVolume, 1000}, {CHAN_VO2, 1000},     {CHAN_FIO2, 10000},
                                        {CHAN_FETO2, 10000},    {CHAN_VCO2, 1000},    {CHAN_FICO2, 10000},
                                        {CHAN_FETCO2, 10000}};

// One record per breath, stored when the breath's expiration has ended, as
// the controller stores it: volumes in mL at the mouth, the O2 and CO2 the
// breath breathed out, fractions of dry gas.
void RecordRampTest(QVXGXSourceData& data)
{
    for (const RecordChannel& channel : recordChannels)
        data.AddChannel(channel.id, channel.multiplier, true, QVXSourceData::SAMPLE_WIDTH_32);
    const double inspiredO2 = Scenario::ROOM_O2 / 100.0;
    const double inspiredCO2 = Scenario::ROOM_CO2 / 100.0;
    for (const Scenario::ExerciseBreath& breath : Scenario::RampTestBreaths())
    {
        const double expiredML = 1000.0 * breath.tidalVolume;
        const double expiredO2 = breath.endTidalO2 / 100.0;
        const double expiredCO2 = breath.endTidalCO2 / 100.0;
        const double end = breath.start + breath.FlowTime() + Scenario::EXERCISE_PAUSE;
        const double cadence = breath.workWatts > 0.0 ? 60.0 : 0.0;
        data.AddTracePoint({breath.workWatts, cadence, breath.heartRate, end, breath.period,
                            breath.FlowTime() + Scenario::EXERCISE_PAUSE, expiredML, expiredML * expiredO2,
                            inspiredO2, expiredO2, expiredML * expiredCO2, inspiredCO2, expiredCO2});
    }
}
} // namespace

GXRampTestServer::GXRampTestServer() : GXTestServer(0)
{
    // The patient and visit of the synthetic tests, in the analyzer's room.
    synthetic::GXVisit made(int(Scenario::RAMP_REST_SECONDS),
                            int(Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS));
    m_file.GetPatient() = made.patient;
    m_file.GetPatient().SetIDNumber("RAMP-1");
    QVXVisit visit = made.visit;
    visit.GetKey().SetKey(101);
    visit.SetBarPress(float(Scenario::RAMP_BAROMETER_MMHG));
    visit.SetWeight(80.0F);
    visit.SetHeight(180.0F);
    visit.CalculateBMIAndBSA();
    QVXGXTest& test = visit.GetGXTest();
    test.SetExists(true);
    test.GetRawData() = QVXGXSourceData();
    RecordRampTest(test.GetRawData());
    // The thresholds where a reviewer marks them on this test.
    test.SetATElapsedTime(int(Scenario::RampTestThresholdSeconds()));
    test.SetRCElapsedTime(int(Scenario::RampTestCompensationSeconds()));
    // Predicted maxima of a man of 40, 180 cm, 80 kg on a bike.
    QVXGXPredicteds& predicted = visit.GetGXPredicteds();
    predicted.VO2Bike_mLmin = 2850.0;
    predicted.VO2Bike_kg = 2850.0 / 80.0;
    predicted.BikeWatts = 240.0;
    predicted.HR = 180.0;
    predicted.VE_BTPS = 115.0;
    m_file.GetVisits().Append(visit);
    m_file.GetVisits().GetItemAs(0)->SetPatient(&m_file.GetPatient());

    m_session.Role.SetRight(QVXRole::ViewPatient, true);
    m_server = QVXCreateExCalc(QVX_EXCALC_PROGID, m_session);
    m_server->AttachExistingPatientFile(&m_file);
    m_server->SetCurrentVisit(0, 0);
}

GXRampTestServer::~GXRampTestServer()
{
    m_server->DetachExistingPatientFile();
}

QVXGXTest& GXRampTestServer::RampTest()
{
    return m_file.GetVisits().GetItemAs(0)->GetGXTest();
}

const QVXExCalcException& GXRampTestServer::GetLastException() const
{
    return m_server->GetLastException();
}

HRESULT GXRampTestServer::HasVisitData(int32_t* b)
{
    return m_server->HasVisitData(b);
}

HRESULT GXRampTestServer::GetCurrentVisit(QVXVisit** visit)
{
    return m_server->GetCurrentVisit(visit);
}

HRESULT GXRampTestServer::GetAge(double* value)
{
    return m_server->GetAge(value);
}

HRESULT GXRampTestServer::GetSex(int16_t* value)
{
    return m_server->GetSex(value);
}

HRESULT GXRampTestServer::GetHeight(double* value)
{
    return m_server->GetHeight(value);
}

HRESULT GXRampTestServer::GetWeight(double* value)
{
    return m_server->GetWeight(value);
}

HRESULT GXRampTestServer::AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client)
{
    return m_server->AddToNotifyList(std::move(client));
}

HRESULT GXRampTestServer::RemoveFromNotifyList(const IQVXExCalcClient* client)
{
    return m_server->RemoveFromNotifyList(client);
}

HRESULT GXRampTestServer::AddGXCalc(int32_t* index)
{
    return m_server->AddGXCalc(index);
}

HRESULT GXRampTestServer::RemoveGXCalc(int32_t index)
{
    return m_server->RemoveGXCalc(index);
}

HRESULT GXRampTestServer::InitializeGXCalc(int32_t index)
{
    return m_server->InitializeGXCalc(index);
}

HRESULT GXRampTestServer::ComputeGXCalc(int32_t index, int32_t type, int32_t x, int32_t y,
                                        int32_t omitExcluded)
{
    return m_server->ComputeGXCalc(index, type, x, y, omitExcluded);
}

HRESULT GXRampTestServer::GetGXBreathCount(int32_t index, int32_t* count)
{
    return m_server->GetGXBreathCount(index, count);
}

HRESULT GXRampTestServer::GetGXWorkStartBreath(int32_t index, int32_t* breath)
{
    return m_server->GetGXWorkStartBreath(index, breath);
}

HRESULT GXRampTestServer::GetGXMaxWorkBreath(int32_t index, int32_t* breath)
{
    return m_server->GetGXMaxWorkBreath(index, breath);
}

HRESULT GXRampTestServer::GetGXMaxVO2Breath(int32_t index, int32_t* breath)
{
    return m_server->GetGXMaxVO2Breath(index, breath);
}

HRESULT GXRampTestServer::GetGXATBreath(int32_t index, int32_t* breath)
{
    return m_server->GetGXATBreath(index, breath);
}

HRESULT GXRampTestServer::GetGXRCBreath(int32_t index, int32_t* breath)
{
    return m_server->GetGXRCBreath(index, breath);
}

HRESULT GXRampTestServer::GetGXRER1Breath(int32_t index, int32_t* breath)
{
    return m_server->GetGXRER1Breath(index, breath);
}

HRESULT GXRampTestServer::GetGXExerciseStartBreath(int32_t index, int32_t* breath)
{
    return m_server->GetGXExerciseStartBreath(index, breath);
}

HRESULT GXRampTestServer::GetGXRecoveryStartBreath(int32_t index, int32_t* breath)
{
    return m_server->GetGXRecoveryStartBreath(index, breath);
}

HRESULT GXRampTestServer::GetGXBreathIndexFromTime(int32_t index, int16_t seconds, int32_t* breath)
{
    return m_server->GetGXBreathIndexFromTime(index, seconds, breath);
}

HRESULT GXRampTestServer::GetGXSummaryData(int32_t index, int32_t variable, int32_t type, int32_t* empty,
                                           float* value)
{
    return m_server->GetGXSummaryData(index, variable, type, empty, value);
}

HRESULT GXRampTestServer::GetGXBxBData(int32_t index, int32_t variable, int32_t breath, double* value)
{
    return m_server->GetGXBxBData(index, variable, breath, value);
}

HRESULT GXRampTestServer::GetGXPredictedValue(int32_t variable, double* value)
{
    return m_server->GetGXPredictedValue(variable, value);
}

HRESULT GXRampTestServer::GetEventCount(int32_t* count)
{
    return m_server->GetEventCount(count);
}

HRESULT GXRampTestServer::GetEvent(int32_t index, int16_t* seconds, std::string* text)
{
    return m_server->GetEvent(index, seconds, text);
}

HRESULT GXRampTestServer::GetGXDataWindowCount(int32_t* count)
{
    return m_server->GetGXDataWindowCount(count);
}

HRESULT GXRampTestServer::GetGXDataWindow(int16_t index, int32_t* start, int32_t* end)
{
    return m_server->GetGXDataWindow(index, start, end);
}

HRESULT GXRampTestServer::GetGXDataExclusionCount(int32_t* count)
{
    return m_server->GetGXDataExclusionCount(count);
}

HRESULT GXRampTestServer::GetGXDataExclusion(int16_t index, int32_t* start, int32_t* end)
{
    return m_server->GetGXDataExclusion(index, start, end);
}

HRESULT GXRampTestServer::GetGXScriptType(int32_t* type)
{
    return m_server->GetGXScriptType(type);
}

HRESULT GXRampTestServer::GetPFParamByCurrent(int32_t id, int32_t type, double* value, std::string* oxygen)
{
    return m_server->GetPFParamByCurrent(id, type, value, oxygen);
}
