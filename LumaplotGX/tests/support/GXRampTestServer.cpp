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
} // namespace

// One record per breath, stored when the breath's expiration has ended, as
// the controller stores it: volumes in mL at the mouth, the O2 and CO2 the
// breath breathed out in all and at its end, fractions of dry gas.
void GXRampTestServer::RecordRampTest(QVXGXSourceData& data, double untilSeconds, double speedUp)
{
    for (const RecordChannel& channel : recordChannels)
        data.AddChannel(channel.id, channel.multiplier, true, QVXSourceData::SAMPLE_WIDTH_32);
    const double inspiredO2 = Scenario::ROOM_O2 / 100.0;
    const double inspiredCO2 = Scenario::ROOM_CO2 / 100.0;
    for (const Scenario::ExerciseBreath& breath : Scenario::RampTestBreaths(speedUp))
    {
        if (breath.start >= untilSeconds)
            break;
        const double expiredML = 1000.0 * breath.tidalVolume;
        const double expiredO2 = breath.mixedExpiredO2 / 100.0;
        const double expiredCO2 = breath.mixedExpiredCO2 / 100.0;
        const double end = breath.start + breath.FlowTime() + breath.Pause();
        const double cadence = breath.workWatts > 0.0 ? 60.0 : 0.0;
        data.AddTracePoint({breath.workWatts, cadence, breath.heartRate, end, breath.period,
                            breath.FlowTime() + breath.Pause(), expiredML, expiredML * expiredO2, inspiredO2,
                            breath.endTidalO2 / 100.0, expiredML * expiredCO2, inspiredCO2,
                            breath.endTidalCO2 / 100.0});
    }
}

GXRampTestServer::GXRampTestServer() : CQVXExCalc(session)
{
    // The patient and visit of the synthetic tests, in the analyzer's room.
    synthetic::GXVisit made(int(Scenario::RAMP_REST_SECONDS),
                            int(Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS));
    file.GetPatient() = made.patient;
    file.GetPatient().SetIDNumber("RAMP-1");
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
    file.GetVisits().Append(visit);
    file.GetVisits().GetItemAs(0)->SetPatient(&file.GetPatient());

    session.Role.SetRight(QVXRole::ViewPatient, true);
    AttachExistingPatientFile(&file);
    SetCurrentVisit(0, 0);
}

GXRampTestServer::~GXRampTestServer()
{
    DetachExistingPatientFile();
}

QVXGXTest& GXRampTestServer::RampTest()
{
    return file.GetVisits().GetItemAs(0)->GetGXTest();
}

HRESULT GXRampTestServer::GetVariableCount(int16_t, int32_t* count)
{
    *count = int32_t(m_variables.size());
    return S_OK;
}

HRESULT GXRampTestServer::GetVariable2(int32_t index, int16_t, std::string* name, int32_t* id,
                                       double* minimum, double* maximum, double* step, int16_t* decimals,
                                       int16_t* graphDecimals, std::string* unit, int32_t* testType, int32_t*,
                                       std::string*, int32_t*, double* autoScaleMinimum)
{
    return GXTestServer::AnswerVariable(m_variables, index, name, id, minimum, maximum, step, decimals,
                                        graphDecimals, unit, testType, autoScaleMinimum);
}
