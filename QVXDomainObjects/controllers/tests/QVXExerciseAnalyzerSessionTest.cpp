#include "QVXStravoGXTestController.h"

#include "QVXAnalyzerPacketClock.h"
#include "QVXAnalyzerScenario.h"
#include "QVXAnalyzerSimCalibration.h"
#include "QVXAvgType.h"
#include "QVXBWFilter.h"
#include "QVXBlobData.h"
#include "QVXCardioContBikeController.h"
#include "QVXClock.h"
#include "QVXErgometerSimProbe.h"
#include "QVXExternalDevice.h"
#include "QVXFlowCartTypes.h"
#include "QVXFlowCorr.h"
#include "QVXDKTRIOMan.h"
#include "QVXGXCalCommandRunner.h"
#include "QVXGXCalTestController.h"
#include "QVXGasCalUnitSim.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"
#include "QVXGXDerivedData.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXHwSetupSettings.h"
#include "QVXPatient.h"
#include "QVXSimulatedAnalyzerCart.h"
#include "QVXTestClock.h"
#include "QVXVisit.h"
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

// Exercise breathing on the analyzer simulator: the real I/O manager and
// hardware manager turn the simulated breaths into per-breath values, which
// are worked out here on paper from the scenario.

namespace
{
using Scenario = QVXAnalyzerScenario;
using Cart = QVXSimulatedAnalyzerCart;

// The sample line's transport delay, known to the analyzer's calibration.
constexpr double GAS_DELAY = 0.2;
constexpr int SAMPLE_FREQUENCY = 100;
// Gas-exchange tests detect breaths on the CO2 signal.
constexpr int CO2_BREATH_DETECTION = 2;

const int STANDARD_CHANNELS[] = {CHAN_BrState, CHAN_ExpVolume, CHAN_VO2,        CHAN_FETO2,   CHAN_VCO2,
                                 CHAN_FICO2,   CHAN_FETCO2,    CHAN_BreathFreq, CHAN_InsTime, CHAN_FIO2};

// A cart whose analyzer reads the simulator's gas as it is sent: the gas
// gains of the simulator's volts, no CO2 zero or carrier-broadening term, and
// the sample line's delay. Gas-exchange tests arm the flow for ambient air
// (not a patient's expired gas), so the simulator is set up the same way.
class GasExchangeCart : public Cart
{
public:
    GasExchangeCart() : Cart(Cart::Unit(false))
    {
        if (!IsConnected())
            return;
        QVXVKTR* analyzer = Boss().GetDevice(0);
        analyzer->SetChannelCal(CHAN_O2Pct, 0.0, {1.0 / QVXAnalyzerSimulator::O2_VOLTS_PER_PERCENT},
                                GAS_DELAY);
        analyzer->SetChannelCal(CHAN_CO2Pct, 0.0, {1.0 / QVXAnalyzerSimulator::CO2_VOLTS_PER_PERCENT},
                                GAS_DELAY);
        analyzer->SetChannelCal(CHAN_CO2V, 0.0, {1.0}, 0.0);
        analyzer->SetChannelCal(CHAN_CO2CBCorr, 0.0, {0.0}, 0.0);
        Simulator().SetScenario(Scenario::ExerciseWithGasDelay(GAS_DELAY));
    }
};

// The analyzer's gas percentages are on dry gas: the sample line leaves the
// room's water vapour in both directions.
double DryFactor()
{
    const double water =
        100.0 * WaterVaporPressure(Cart::ROOM_TEMPERATURE, Cart::ROOM_HUMIDITY) / Cart::ROOM_PRESSURE;
    return 100.0 / (100.0 - water);
}

// The CO2 input's low-pass filter passes a steady signal with the gain of its
// (rounded) coefficients.
double CO2FilterGain()
{
    const auto& a = QVXBWFilter::LowPass200HzA;
    const auto& b = QVXBWFilter::LowPass200HzB;
    return std::accumulate(b.begin(), b.end(), 0.0) / std::accumulate(a.begin(), a.end(), 0.0);
}

// A breath's values as the breath-statistics channels give them at its end.
struct BreathValues
{
    double endTime = 0.0; // of the sample where the CO2 breath detection turns to inspiration
    double expVolume = 0.0;
    double VO2 = 0.0;
    double FETO2 = 0.0;
    double VCO2 = 0.0;
    double FICO2 = 0.0;
    double FETCO2 = 0.0;
    double breathFreq = 0.0;
    double FIO2 = 0.0;
};

// Breath k on paper: the expired volume and gas of its expiration; the
// inspired gas of the breath before; the frequency from the previous breath
// end; its end once the CO2 has fallen by a fifth of the swing over the
// pause (half a cosine), a sample line and a filter later.
BreathValues OnPaper(int k)
{
    const Scenario::ExerciseBreath breath = Scenario::ExerciseBreathNumber(k);
    const Scenario::ExerciseBreath previous = Scenario::ExerciseBreathNumber(k - 1);
    BreathValues values;
    const double fifthOfTheFall = breath.GasFallTime() * std::acos(0.6) / std::numbers::pi;
    values.endTime = breath.start + breath.FlowTime() + breath.Pause() + GAS_DELAY + fifthOfTheFall;
    values.expVolume = 1000.0 * breath.tidalVolume;
    values.FETO2 = breath.endTidalO2 * 0.01 * DryFactor();
    values.FETCO2 = breath.endTidalCO2 * 0.01 * CO2FilterGain() * DryFactor();
    values.VO2 = values.expVolume * values.FETO2;
    values.VCO2 = values.expVolume * values.FETCO2;
    values.FIO2 = Scenario::ROOM_O2 * 0.01 * DryFactor();
    values.FICO2 = Scenario::ROOM_CO2 * 0.01 * CO2FilterGain() * DryFactor();
    values.breathFreq = 60.0 / ((previous.period + breath.period) / 2.0);
    return values;
}

// Breath values within what the analyzer's resolution and the detection
// leave open: the filter's delay and a sample for the time, a sample for the
// frequency, a few converter counts for the gas; the volumes within the
// flow linearisation's fit (0.3 %).
constexpr double VOLUME_FIT = 0.003;
void ExpectNear(const BreathValues& measured, const BreathValues& expected, double timeTolerance = 0.05)
{
    EXPECT_NEAR(measured.endTime, expected.endTime, timeTolerance);
    EXPECT_NEAR(measured.expVolume, expected.expVolume, expected.expVolume * VOLUME_FIT);
    EXPECT_NEAR(measured.FETO2, expected.FETO2, 5e-5);
    EXPECT_NEAR(measured.FETCO2, expected.FETCO2, 5e-5);
    EXPECT_NEAR(measured.VO2, expected.VO2, expected.VO2 * VOLUME_FIT);
    EXPECT_NEAR(measured.VCO2, expected.VCO2, expected.VCO2 * VOLUME_FIT);
    EXPECT_NEAR(measured.FIO2, expected.FIO2, 5e-5);
    EXPECT_NEAR(measured.FICO2, expected.FICO2, 5e-5);
    const double interval = 60.0 / expected.breathFreq * SAMPLE_FREQUENCY;
    const double samples = 60.0 / measured.breathFreq * SAMPLE_FREQUENCY;
    EXPECT_NEAR(samples, interval, 1.0001);
}

// The breath record of a bike test: the channels the screen puts into the
// test's data (power, cadence, heart rate), then those the exercise
// controller adds, each with the factor its integer samples are stored with.
struct RecordChannel
{
    CHANNEL_ID id;
    int16_t multiplier;
};
const RecordChannel SCREEN_CHANNELS[] = {{CHAN_Watts, 1000}, {CHAN_RPM, 1000}, {CHAN_HR, 1000}};
const RecordChannel CONTROLLER_CHANNELS[] = {
    {CHAN_Time, 1000},   {CHAN_TotTime, 1000}, {CHAN_InsTime, 1000}, {CHAN_ExpVolume, 1000},
    {CHAN_VO2, 1000},    {CHAN_FIO2, 30000},   {CHAN_FETO2, 30000},  {CHAN_VCO2, 1000},
    {CHAN_FICO2, 30000}, {CHAN_FETCO2, 30000}};

// A patient's visit in the cart's room with a bike test (script type 0)
// whose data holds the screen's channels.
struct BikeVisit
{
    BikeVisit()
    {
        patient.SetBirthday(QVXOleDateTime(1980, 5, 1, 0, 0, 0));
        patient.SetSexListID(1);
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 13, 9, 0, 0));
        visit.SetWeight(80.0F);
        visit.SetHeight(180.0F);
        visit.CalculateBMIAndBSA();
        visit.SetTemperature(float(Cart::ROOM_TEMPERATURE));
        visit.SetBarPress(float(Cart::ROOM_PRESSURE));
        visit.SetHumidity(float(Cart::ROOM_HUMIDITY));
        QVXGXTest& test = visit.GetGXTest();
        test.SetStartTime(QVXOleDateTime(2026, 12, 13, 9, 0, 0));
        test.SetScriptType(0);
        for (const RecordChannel& channel : SCREEN_CHANNELS)
            test.GetRawData().AddChannel(channel.id, channel.multiplier, true,
                                         QVXSourceData::SAMPLE_WIDTH_32);
    }
    BikeVisit(const BikeVisit&) = delete;
    BikeVisit& operator=(const BikeVisit&) = delete;

    QVXGXSourceData& Data() { return visit.GetGXTest().GetRawData(); }

    QVXPatient patient;
    QVXVisit visit;
};

// What the gas-exchange screen computes from the records.
bool Derive(BikeVisit& bike, QVXGXDerivedData& derived)
{
    if (!derived.Initialize(&bike.Data(), &bike.visit.GetGXTest().GetManuallyEnteredData(), &bike.patient,
                            &bike.visit))
        return false;
    QVXAvgType breathByBreath;
    breathByBreath.SetType(0);
    derived.Compute(breathByBreath, true);
    return true;
}

// A breath as its record holds it (the record has its duration, not its
// frequency).
BreathValues Recorded(const QVXSourceData& data, int record)
{
    BreathValues values;
    values.endTime = data.GetValue(CHAN_Time, record);
    values.expVolume = data.GetValue(CHAN_ExpVolume, record);
    values.VO2 = data.GetValue(CHAN_VO2, record);
    values.FETO2 = data.GetValue(CHAN_FETO2, record);
    values.VCO2 = data.GetValue(CHAN_VCO2, record);
    values.FICO2 = data.GetValue(CHAN_FICO2, record);
    values.FETCO2 = data.GetValue(CHAN_FETCO2, record);
    values.breathFreq = 60.0 / data.GetValue(CHAN_TotTime, record);
    values.FIO2 = data.GetValue(CHAN_FIO2, record);
    return values;
}

// Gas exchange of a breath on paper, in the visit's room (mouth at 34 C,
// no external dead space): the expired volume is corrected for the density
// of the previous breath's expired gas against room air, brought from the
// mouth to room conditions, dried and taken to STPD; O2 uptake and CO2
// output follow from the inert-gas (Haldane) balance, per minute at the
// breath's rate.
struct GasExchange
{
    double VO2 = 0.0;  // mL/min STPD
    double VCO2 = 0.0; // mL/min STPD
    double RER = 0.0;
    double VE = 0.0; // L/min BTPS
    double VT = 0.0; // mL BTPS
};

GasExchange OnPaper(const BreathValues& breath, const BreathValues& previous)
{
    const double room = Cart::ROOM_TEMPERATURE;
    const double mouth = 34.0;
    const double pressure = Cart::ROOM_PRESSURE;
    // The saturated water vapour (mmHg) as the calculations tabulate it.
    auto water = [](double t) { return 0.68 * t + 2.4 - 0.008 * t * t + 0.0006 * t * t * t; };
    const double roomWater = water(room);
    const double mouthWater = water(mouth);

    const double roomWaterPercent = WaterVaporPressure(room, Cart::ROOM_HUMIDITY) / pressure * 100.0;
    const double roomAir = (1.0 - 0.01 * roomWaterPercent) *
                               (28.0134 * 78.084 + 31.9988 * 20.946 + 44.098 * 0.033 + 39.948 * 0.934) +
                           18.015 * roomWaterPercent;
    const double O2 = previous.VO2 / previous.expVolume * 100.0;
    const double CO2 = previous.VCO2 / previous.expVolume * 100.0;
    const double mouthWaterPercent = WaterVaporPressure(mouth, 100.0) / pressure * 100.0;
    const double dry = 1.0 - 0.01 * mouthWaterPercent;
    const double expired = dry * (100.0 - O2 - CO2 - 0.934) * 28.0134 + dry * O2 * 31.9988 +
                           dry * CO2 * 44.098 + dry * 0.934 * 39.948 + mouthWaterPercent * 18.015;
    const double density = std::sqrt(roomAir / (room + 273.15)) / std::sqrt(expired / (mouth + 273.15));

    const double atMouth = breath.expVolume * density;
    const double atRoom =
        atMouth * (room + 273.0) / (mouth + 273.0) * (pressure - mouthWater) / (pressure - roomWater);
    const double STPD =
        atRoom * (pressure - roomWater) / pressure * 273.0 / (room + 273.0) * pressure / 760.0;
    const double FEO2 = breath.VO2 / breath.expVolume;
    const double FECO2 = breath.VCO2 / breath.expVolume;
    const double nitrogenRatio = (1.0 - FEO2 - FECO2) / (1.0 - breath.FIO2 - breath.FICO2);
    const double rate = breath.breathFreq;
    GasExchange values;
    values.VO2 = (breath.FIO2 * nitrogenRatio - FEO2) * STPD * rate;
    values.VCO2 = (FECO2 - breath.FICO2 * nitrogenRatio) * STPD * rate;
    values.RER = values.VCO2 / values.VO2;
    const double toBTPS = (pressure - mouthWater) / (pressure - 47.0) * 310.0 / (mouth + 273.0);
    values.VT = atMouth * toBTPS;
    values.VE = atMouth * 0.001 * rate * toBTPS;
    return values;
}

// Every breath of the derived data against its record on paper; row 0 (the
// first record) is not a breath.
void ExpectGasExchangeOnPaper(BikeVisit& bike)
{
    QVXGXDerivedData derived;
    ASSERT_TRUE(Derive(bike, derived));
    const int records = bike.Data().GetTracePointCount();
    ASSERT_GE(records, 2);
    ASSERT_EQ(derived.GetBreathCount(), records - 1) << "no breath falls out of the limits";
    for (int breath = 0; breath < derived.GetBreathCount(); ++breath)
    {
        SCOPED_TRACE(breath);
        const GasExchange expected =
            OnPaper(Recorded(bike.Data(), breath + 1), Recorded(bike.Data(), breath));
        EXPECT_NEAR(derived.GetBreathValue(breath, 58, false), expected.VO2, expected.VO2 * 1e-5);
        EXPECT_NEAR(derived.GetBreathValue(breath, 57, false), expected.VCO2, expected.VCO2 * 1e-5);
        EXPECT_NEAR(derived.GetBreathValue(breath, 60, false), expected.RER, 1e-5);
        EXPECT_NEAR(derived.GetBreathValue(breath, 32, false), expected.VE, expected.VE * 1e-5);
        EXPECT_NEAR(derived.GetBreathValue(breath, 28, false), expected.VT, expected.VT * 1e-5);
        EXPECT_NEAR(derived.GetBreathValue(breath, 22, false), bike.Data().GetValue(CHAN_Time, breath + 1),
                    1e-3);
        EXPECT_NEAR(derived.GetBreathValue(breath, 73, false), bike.Data().GetValue(CHAN_Watts, breath + 1),
                    1e-3);
    }
}
} // namespace

// The chain alone: the standard channels of a gas-exchange test, sampled at
// each breath end as the exercise controller samples them.
TEST(QVXExerciseAnalyzerSessionTest, TheAnalyzerTurnsTheExerciseBreathsIntoTheirValuesOnPaper)
{
    GasExchangeCart cart;
    ASSERT_TRUE(cart.IsConnected());
    QVXVKTRBoss& boss = cart.Boss();
    boss.SetDevSpecIntAll(HWS_BreathDetectMode, CO2_BREATH_DETECTION);
    for (int id : STANDARD_CHANNELS)
        ASSERT_TRUE(boss.ActivateChannel(id)) << id;
    boss.SetSampleFrequency(SAMPLE_FREQUENCY);
    ASSERT_TRUE(boss.StartSampling());
    cart.StartFeeding();
    std::vector<BreathValues> ends;
    double previousState = 1.0;
    constexpr int SAMPLES = 30 * SAMPLE_FREQUENCY;
    for (int sample = 1; sample <= SAMPLES; ++sample)
    {
        int silent = 0;
        ASSERT_TRUE(boss.WaitForDataReady(1000, silent)) << sample;
        const double state = boss.GetChannelValue(CHAN_BrState);
        if (previousState == 2.0 && state == 3.0)
        {
            BreathValues values;
            values.endTime = sample / double(SAMPLE_FREQUENCY);
            values.expVolume = boss.GetChannelValue(CHAN_ExpVolume);
            values.VO2 = boss.GetChannelValue(CHAN_VO2);
            values.FETO2 = boss.GetChannelValue(CHAN_FETO2);
            values.VCO2 = boss.GetChannelValue(CHAN_VCO2);
            values.FICO2 = boss.GetChannelValue(CHAN_FICO2);
            values.FETCO2 = boss.GetChannelValue(CHAN_FETCO2);
            values.breathFreq = boss.GetChannelValue(CHAN_BreathFreq);
            values.FIO2 = boss.GetChannelValue(CHAN_FIO2);
            ends.push_back(values);
            // The inspiration before the end is the CO2 detection's
            // inspiratory stretch: at most the breath's inspiration and
            // pause.
            EXPECT_GT(boss.GetChannelValue(CHAN_InsTime), 0.0);
            EXPECT_LE(boss.GetChannelValue(CHAN_InsTime), Scenario::EXERCISE_FIRST_PERIOD / 2.0);
        }
        previousState = state;
        boss.DataAcknowledged();
    }
    boss.StopSampling();
    cart.StopFeeding();

    // The detection starts on the end-tidal gas of breath 0, which it takes
    // for an inspiration: breath 1 ends first. 30 s hold breaths 1 to 10.
    ASSERT_EQ(ends.size(), 10u);
    for (size_t end = 1; end < ends.size(); ++end)
    {
        SCOPED_TRACE(end);
        ExpectNear(ends[end], OnPaper(int(end) + 1));
    }
    EXPECT_NEAR(ends[0].endTime, OnPaper(1).endTime, 0.05);
}

TEST(QVXExerciseAnalyzerSessionTest, ExerciseBreathsFollowTheirFlowAndTurnToRoomAirAsThePatientBreathesIn)
{
    const Scenario exercise = Scenario::ExerciseWithGasDelay(0.0);
    const double step = 0.0001;
    double volume = 0.0;
    for (double t = 0.0; t < 20.0; t += step)
    {
        volume += step * (exercise.At(t).flowLps + exercise.At(t + step).flowLps) / 2.0;
        ASSERT_NEAR(volume, exercise.At(t + step).volumeL, 1e-4) << t;
    }
    // Breath 3 starts after breaths of 3.0, 2.96 and 2.92 s and lasts
    // 2.88 s: 1.15 L out over 1.04 s, the pause, in again, the pause.
    const Scenario::ExerciseBreath third = Scenario::ExerciseBreathNumber(3);
    EXPECT_NEAR(third.start, 3.0 + 2.96 + 2.92, 1e-12);
    EXPECT_NEAR(third.period, 2.88, 1e-12);
    EXPECT_NEAR(third.FlowTime(), 1.04, 1e-12);
    EXPECT_NEAR(third.Pause(), Scenario::EXERCISE_PAUSE, 1e-12);
    EXPECT_EQ(Scenario::ExerciseBreathAt(third.start + 2.87).index, 3);
    EXPECT_EQ(Scenario::ExerciseBreathAt(third.start + 2.89).index, 4);
    const double peak = third.start + third.FlowTime() / 2.0;
    EXPECT_NEAR(exercise.At(peak).flowLps, 1.15 * std::numbers::pi / 2.0 / 1.04, 1e-9);
    EXPECT_DOUBLE_EQ(exercise.At(peak).o2Pct, 16.35);
    EXPECT_DOUBLE_EQ(exercise.At(peak).co2Pct, 4.65);
    // Over the pause after breathing out, still end-tidal gas with no flow;
    // half-way to room air early in the inspiration, room air after it;
    // half-way to the next breath's end-tidal gas in the last pause.
    const double pause = third.start + third.FlowTime() + third.Pause() / 2.0;
    EXPECT_EQ(exercise.At(pause).flowLps, 0.0);
    EXPECT_DOUBLE_EQ(exercise.At(pause).co2Pct, 4.65);
    const double falling = pause + (third.Pause() + third.GasFallTime()) / 2.0;
    EXPECT_LT(exercise.At(falling).flowLps, 0.0);
    EXPECT_NEAR(exercise.At(falling).co2Pct, (4.65 + Scenario::ROOM_CO2) / 2.0, 1e-9);
    EXPECT_LT(exercise.At(pause + 0.7).flowLps, 0.0);
    EXPECT_DOUBLE_EQ(exercise.At(pause + 0.7).o2Pct, Scenario::ROOM_O2);
    EXPECT_NEAR(exercise.At(third.start + third.period - third.Pause() / 2.0).o2Pct,
                (16.30 + Scenario::ROOM_O2) / 2.0, 1e-9);
    // The sample line delays the gas, not the flow.
    const Scenario delayed = Scenario::ExerciseWithGasDelay(0.5);
    EXPECT_DOUBLE_EQ(delayed.At(falling + 0.5).co2Pct, exercise.At(falling).co2Pct);
    EXPECT_DOUBLE_EQ(delayed.At(pause + 0.5).flowLps, exercise.At(pause + 0.5).flowLps);
    // The ramp ends at breath 40 (3 L of 14.5 % O2 and 6.5 % CO2 every
    // 2 s), which the breaths after it repeat.
    const Scenario::ExerciseBreath last = Scenario::ExerciseBreathNumber(Scenario::EXERCISE_LAST_RAMP_BREATH);
    EXPECT_NEAR(last.tidalVolume, 3.0, 1e-12);
    EXPECT_NEAR(last.endTidalO2, 14.5, 1e-12);
    EXPECT_NEAR(last.endTidalCO2, 6.5, 1e-12);
    EXPECT_DOUBLE_EQ(last.period, 2.0);
    const Scenario::ExerciseBreath hourLater = Scenario::ExerciseBreathAt(last.start + 3600.0 + 0.5);
    EXPECT_EQ(hourLater.index, Scenario::EXERCISE_LAST_RAMP_BREATH + 1800);
    EXPECT_NEAR(hourLater.start, last.start + 3600.0, 1e-6);
    EXPECT_NEAR(hourLater.tidalVolume, 3.0, 1e-12);
    Scenario::Kind kind{};
    EXPECT_TRUE(Scenario::FromName("exercise", kind));
    EXPECT_EQ(kind, Scenario::Kind::Exercise);
}

// The ramp test plays its breaths like the exercise breathing: the volume
// follows the flow, the gas is its breath's mixed expired gas while the
// patient breathes out, and the breaths grow with the load.
TEST(QVXExerciseAnalyzerSessionTest, TheRampTestBreathesItsBreathsAsTheLoadRises)
{
    Scenario::Kind kind{};
    ASSERT_TRUE(Scenario::FromName("exercise-ramp", kind));
    ASSERT_EQ(kind, Scenario::Kind::ExerciseRampTest);
    const Scenario ramp(kind);
    const double peak = Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS;
    const double step = 0.0001;
    double volume = ramp.At(peak - 10.0).volumeL;
    for (double t = peak - 10.0; t < peak; t += step)
    {
        volume += step * (ramp.At(t).flowLps + ramp.At(t + step).flowLps) / 2.0;
        ASSERT_NEAR(volume, ramp.At(t + step).volumeL, 1e-4) << t;
    }
    const Scenario::ExerciseBreath breath = Scenario::RampTestBreathAt(peak - 5.0);
    const QVXAnalyzerSignals out = ramp.At(breath.start + breath.FlowTime() / 2.0);
    EXPECT_GT(out.flowLps, 0.0);
    EXPECT_DOUBLE_EQ(out.o2Pct, breath.endTidalO2);
    EXPECT_DOUBLE_EQ(out.co2Pct, breath.endTidalCO2);
    EXPECT_NEAR(breath.workWatts, 250.0, 4.0);

    const Scenario::ExerciseBreath resting = Scenario::RampTestBreathAt(60.0);
    EXPECT_EQ(resting.workWatts, 0.0);
    EXPECT_LT(resting.tidalVolume, breath.tidalVolume / 2.0);
    EXPECT_GT(resting.period, 2.0 * breath.period);
    EXPECT_LT(resting.heartRate, breath.heartRate - 80.0);
    // The thresholds fall on the ramp in order; after the test the patient
    // goes on breathing.
    EXPECT_GT(Scenario::RampTestThresholdSeconds(), Scenario::RAMP_REST_SECONDS);
    EXPECT_GT(Scenario::RampTestCompensationSeconds(), Scenario::RampTestThresholdSeconds());
    EXPECT_LT(Scenario::RampTestCompensationSeconds(), peak);
    const Scenario::ExerciseBreath later = Scenario::RampTestBreathAt(Scenario::RampEndSeconds() + 600.0);
    EXPECT_GT(later.index, int(Scenario::RampTestBreaths().size()));
    EXPECT_LE(later.start, Scenario::RampEndSeconds() + 600.0);
    EXPECT_GT(later.start + later.period, Scenario::RampEndSeconds() + 600.0);
}

// The ramp test played faster: the patient reaches the same peak in a share
// of the time, breathing at each moment as fast and as deep as he does at
// that point of the standard test; the gas he breathes out follows.
TEST(QVXExerciseAnalyzerSessionTest, AFasterRampTestReachesTheSamePeakInAShareOfTheTime)
{
    constexpr double SPEED_UP = 4.0;
    const Scenario fast = Scenario::FastRampTest(SPEED_UP);
    const double peak = Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS;
    const Scenario::ExerciseBreath atPeak = Scenario::RampTestBreathAt(peak / SPEED_UP - 2.0, SPEED_UP);
    const Scenario::ExerciseBreath standard = Scenario::RampTestBreathAt(peak - 8.0);
    EXPECT_NEAR(atPeak.workWatts, 250.0, 10.0);
    EXPECT_NEAR(atPeak.period, standard.period, 0.15 * standard.period);
    EXPECT_NEAR(atPeak.tidalVolume, standard.tidalVolume, 0.2 * standard.tidalVolume);
    const QVXAnalyzerSignals out = fast.At(atPeak.start + atPeak.FlowTime() / 2.0);
    EXPECT_DOUBLE_EQ(out.o2Pct, atPeak.endTidalO2);
    EXPECT_EQ(Scenario::RampTestBreathAt(Scenario::RAMP_REST_SECONDS / SPEED_UP - 5.0, SPEED_UP).workWatts,
              0.0);
    const Scenario::ExerciseBreath last = Scenario::RampTestBreaths(SPEED_UP).back();
    EXPECT_LT(last.start, Scenario::RampEndSeconds() / SPEED_UP);
    EXPECT_GT(last.start + last.period, Scenario::RampEndSeconds() / SPEED_UP);
    // The standard test is not changed by it.
    EXPECT_EQ(&Scenario::RampTestBreaths(), &Scenario::RampTestBreaths(1.0));
    EXPECT_LT(Scenario::RampTestBreaths(SPEED_UP).size(), Scenario::RampTestBreaths().size() / 2);
}

// Records as the exercise controller writes them for the scenario's breaths
// (made here from the values on paper): the derived data works out each
// breath's gas exchange as on paper.
TEST(QVXExerciseAnalyzerSessionTest, DerivedDataOfTheScenarioBreathsIsTheirGasExchangeOnPaper)
{
    BikeVisit bike;
    for (const RecordChannel& channel : CONTROLLER_CHANNELS)
        bike.Data().AddChannel(channel.id, channel.multiplier, true, QVXSourceData::SAMPLE_WIDTH_32);
    for (int k = 2; k <= 10; ++k)
    {
        const BreathValues values = OnPaper(k);
        const double watts = 2.0 * k;
        bike.Data().AddTracePoint({watts, 60.0, 0.0, values.endTime, 60.0 / values.breathFreq, 0.29,
                                   values.expVolume, values.VO2, values.FIO2, values.FETO2, values.VCO2,
                                   values.FICO2, values.FETCO2});
    }
    ExpectGasExchangeOnPaper(bike);

    // Breath 2 of the records (scenario breath 4) by the numbers: 1.2 L at
    // the mouth is some 990 mL STPD; of 16.45 % O2 and 4.76 % CO2 (dry) out
    // of 21.13 % O2 at 21 breaths a minute, that is about 0.0466 x 990 x 21
    // = 970 mL/min of O2 (a little more with the density correction); its
    // CO2 output is 4.76 % less the inspired 0.04 %, an exchange ratio of
    // 0.0472 / 0.0466.
    QVXGXDerivedData derived;
    ASSERT_TRUE(Derive(bike, derived));
    EXPECT_NEAR(derived.GetBreathValue(1, 58, false), 980.0, 20.0);
    EXPECT_NEAR(derived.GetBreathValue(1, 60, false), 1.013, 0.003);
}

namespace
{
// The bike of the test: the driver-library bike on the simulated driver (no
// hardware-manager device), its readings handed back as the screen does.
// A small bike, whose maximum the ramp passes within the run.
constexpr double MAXIMUM_WATTS = 60.0;
// The protocol the screen runs: a warm-up load, then a ramp.
constexpr int WARM_UP_SECONDS = 8;
constexpr double WARM_UP_WATTS = 25.0;
constexpr double RAMP_WATTS_PER_MINUTE = 150.0;

// The load the bike brakes with at a whole second of the run: the
// protocol's, never above the bike's maximum.
double ProtocolWatts(int seconds)
{
    if (seconds < WARM_UP_SECONDS)
        return WARM_UP_WATTS;
    return std::min(MAXIMUM_WATTS, std::trunc((seconds - WARM_UP_SECONDS) * RAMP_WATTS_PER_MINUTE / 60.0));
}

// The gas-exchange screen: it handles each report as it arrives (on status
// 25 it polls the bike and steps the protocol; after the breaths it wants it
// ends the test) and keeps the order of the reports.
class ExerciseScreen : public controllertests::WaitingWindow
{
public:
    // The operator ends a test once the stored breaths reach each of the
    // totals.
    ExerciseScreen(QVXErgometerController* bike, std::vector<int> endTotals)
        : m_bike(bike), m_endTotals(std::move(endTotals))
    {
    }

    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // The operator waits out the analyzer's warm-up as it counts down.
        if (message == QVXTestController::MSG_SWITCH_WAIT && lParam > 0 && wallClock != nullptr)
            wallClock->Advance(std::chrono::seconds(lParam));
        if (message == QVXTestController::MSG_STATUS &&
            wParam == QVXStravoGXTestController::STATUS_ELAPSED_SECONDS)
        {
            const int seconds = int(lParam);
            if (m_bike != nullptr)
            {
                m_bike->Poll();
                if (seconds < WARM_UP_SECONDS)
                    m_bike->SetSetpoint(0, WARM_UP_WATTS);
                else
                    m_bike->RampStep(seconds - WARM_UP_SECONDS);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastSeconds = seconds;
            m_secondsReported.push_back(seconds);
        }
        if (message == QVXTestController::MSG_STATUS &&
            wParam == QVXStravoGXTestController::STATUS_BREATH_STORED)
        {
            bool enough = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_secondsAtBreath.push_back(m_lastSeconds);
                enough =
                    std::count(m_endTotals.begin(), m_endTotals.end(), int(m_secondsAtBreath.size())) > 0;
            }
            if (enough && controller != nullptr)
                controller->PostThreadCommand(QVXStravoGXTestController::COMMAND_END_TEST, 0);
        }
        WaitingWindow::PostMessage(message, wParam, lParam);
    }

    // The seconds of the last status 25 before each stored breath.
    std::vector<int> SecondsAtBreaths() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_secondsAtBreath;
    }
    std::vector<int> SecondsReported() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_secondsReported;
    }

    QVXStravoGXTestController* controller = nullptr;
    std::shared_ptr<QVXTestWallClock> wallClock;

private:
    QVXErgometerController* m_bike;
    const std::vector<int> m_endTotals;
    mutable std::mutex m_mutex;
    int m_lastSeconds = -1;
    std::vector<int> m_secondsAtBreath;
    std::vector<int> m_secondsReported;
};

// The test's clocks: steady time from the simulator's packets, the wall
// clock at a fixed morning; both given back when the test ends.
struct CartClocks
{
    explicit CartClocks(QVXAnalyzerSimulator& simulator)
    {
        QVXSetSteadyClock(std::make_shared<QVXAnalyzerPacketClock>(simulator));
        QVXSetWallClock(wall);
    }
    ~CartClocks()
    {
        QVXSetSteadyClock(nullptr);
        QVXSetWallClock(nullptr);
    }
    CartClocks(const CartClocks&) = delete;
    CartClocks& operator=(const CartClocks&) = delete;
    const std::shared_ptr<QVXTestWallClock> wall =
        std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 9, 0, 0));
};
} // namespace

// A bike test on the simulated cart: the screen starts the test, ramps the
// bike on the elapsed seconds (past the bike's maximum, which holds) and
// ends the test after the breaths it wants; each breath record holds the
// bike's load and the breath's values on paper, and the derived data works
// out their gas exchange.
TEST(QVXExerciseAnalyzerSessionTest, ABikeRampOnTheCartRecordsEveryBreathAndItsGasExchange)
{
    GasExchangeCart cart;
    ASSERT_TRUE(cart.IsConnected());
    const CartClocks clocks(cart.Simulator());

    const QVXExternalDevice device = SimulatedDriverBike(MAXIMUM_WATTS);
    QVXCardioContBikeController bike(&device, nullptr);
    bike.SetCommandPause(std::chrono::milliseconds(0));
    QVXErgometerSimProbe driver(QVX_ERGOMETER_PROGRAM_FOLDER, SIM_BIKE_DRIVER);
    driver.ergometer = &bike;
    ASSERT_TRUE(bike.Initialize(QVX_ERGOMETER_PROGRAM_FOLDER, 2, &QVXErgometerSimProbe::Notify, &driver));
    bike.SetupRamp(RAMP_WATTS_PER_MINUTE, 0.0, 0);
    ASSERT_TRUE(bike.Start());

    BikeVisit bikeVisit;
    bikeVisit.visit.GetGXTest().SetBreathDetectMode(CO2_BREATH_DETECTION);
    // Breaths 2 to 13 of the scenario (breath 1 only arms the detection):
    // some 35 s. Then the operator starts the test again for a few breaths.
    constexpr int BREATHS = 12;
    constexpr int SECOND_RUN_BREATHS = 3;
    ExerciseScreen screen(&bike, {BREATHS, BREATHS + SECOND_RUN_BREATHS});
    QVXStravoGXTestController controller(&cart.Boss(), &screen);
    screen.controller = &controller;
    screen.wallClock = clocks.wall;
    controller.SetTestRecord(&bikeVisit.visit, nullptr);
    controller.SetErgometer(&bike);
    controller.SetErgometerDevice(-1);
    ASSERT_TRUE(controller.ConnectDevices());
    cart.StartFeeding(2);
    ASSERT_TRUE(controller.StartThread());
    controller.PostThreadCommand(QVXStravoGXTestController::COMMAND_START_TEST, 0);
    // The screen reads each new record as its status arrives.
    for (int stored = 1; stored <= BREATHS; ++stored)
    {
        ASSERT_TRUE(screen.WaitForStatus({QVXStravoGXTestController::STATUS_BREATH_STORED, 0}, stored));
        const QVXGXSourceData snapshot = controller.CopySourceData();
        ASSERT_GE(snapshot.GetTracePointCount(), stored);
    }
    // The end of the first run is queued ahead of the second start.
    controller.PostThreadCommand(QVXStravoGXTestController::COMMAND_START_TEST, 0);
    ASSERT_TRUE(screen.WaitForStatus({QVXStravoGXTestController::STATUS_BREATH_STORED, 0},
                                     BREATHS + SECOND_RUN_BREATHS));
    ASSERT_TRUE(controller.StopThread());
    cart.StopFeeding();
    EXPECT_FALSE(cart.Boss().IsSampling());

    // The test's data: the screen's channels, then the controller's, once
    // however often the test was started.
    const QVXGXSourceData& data = bikeVisit.Data();
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    std::vector<CHANNEL_ID> expectedIds;
    for (const RecordChannel& channel : SCREEN_CHANNELS)
        expectedIds.push_back(channel.id);
    for (const RecordChannel& channel : CONTROLLER_CHANNELS)
        expectedIds.push_back(channel.id);
    EXPECT_EQ(ids, expectedIds);
    // Stored and read back, each value is the one the run recorded: the
    // record keeps the resolution of each channel's factor from the start,
    // so the reopened test computes what the live one did.
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    QVXGXSourceData stored;
    stored.FromBlob(blob);
    ASSERT_EQ(stored.GetTracePointCount(), data.GetTracePointCount());
    for (const RecordChannel& channel : CONTROLLER_CHANNELS)
        for (int record = 0; record < data.GetTracePointCount(); ++record)
            ASSERT_EQ(stored.GetValue(channel.id, record), data.GetValue(channel.id, record))
                << channel.id << " " << record;

    // One record per breath from breath 2 on, each with the load the bike
    // had at the last elapsed-seconds report before it.
    ASSERT_EQ(data.GetTracePointCount(), BREATHS + SECOND_RUN_BREATHS);
    const std::vector<int> seconds = screen.SecondsAtBreaths();
    ASSERT_EQ(seconds.size(), size_t(BREATHS + SECOND_RUN_BREATHS));
    for (int record = 0; record < BREATHS + SECOND_RUN_BREATHS; ++record)
    {
        SCOPED_TRACE(record);
        // Each start begins the analyzer's stream, and so the scenario, anew.
        const BreathValues expected = OnPaper((record < BREATHS ? record : record - BREATHS) + 2);
        // The record's time counts from the start of acquisition, which
        // the analyzer's stream starts with.
        const BreathValues measured = Recorded(data, record);
        // The run's clock follows the packets sent, which run a few samples
        // ahead of those the controller has taken.
        ExpectNear(measured, expected, 0.1);
        EXPECT_GE(measured.endTime, seconds[size_t(record)]);
        EXPECT_EQ(data.GetValue(CHAN_Watts, record), ProtocolWatts(seconds[size_t(record)]));
        EXPECT_EQ(data.GetValue(CHAN_RPM, record), 60.0);
        EXPECT_EQ(data.GetValue(CHAN_HR, record), 0.0) << "no heart-rate device";
        EXPECT_GT(data.GetValue(CHAN_InsTime, record), 0.0);
    }
    // The ramp climbed past the bike's maximum before the first run ended.
    EXPECT_GT((seconds[BREATHS - 1] - WARM_UP_SECONDS) * RAMP_WATTS_PER_MINUTE / 60.0, MAXIMUM_WATTS);
    EXPECT_EQ(data.GetValue(CHAN_Watts, BREATHS - 1), MAXIMUM_WATTS);
    EXPECT_EQ(screen.SecondsReported().front(), 0);

    ExpectGasExchangeOnPaper(bikeVisit);
}

namespace
{
// Exercise tests detect breaths on the flow.
constexpr int FLOW_BREATH_DETECTION = 0;
// The delays the gas calibration finds for the exercise program's sample
// line.
constexpr double CALIBRATED_O2_DELAY = 0.60;
constexpr double CALIBRATED_CO2_DELAY = 0.61;

// The exercise program's cart: the sample line brings the gas a transit
// time late and through its lag, the gas calibration's gains read the
// patient's gas as dry gas and its delays align it with the flow, and the
// pneumotach, armed for room air, reads the expired gas at the mouth as
// the calculations' density correction expects.
class SampleLineCart : public Cart
{
public:
    SampleLineCart() : Cart(LineUnit())
    {
        if (!IsConnected())
            return;
        QVXVKTR* analyzer = Boss().GetDevice(0);
        analyzer->SetChannelCal(CHAN_O2Pct, 0.0,
                                {1.0 / (QVXAnalyzerSimulator::O2_VOLTS_PER_PERCENT * DryFactor())},
                                CALIBRATED_O2_DELAY);
        analyzer->SetChannelCal(
            CHAN_CO2Pct, 0.0,
            {1.0 / (QVXAnalyzerSimulator::CO2_VOLTS_PER_PERCENT * DryFactor() * CO2FilterGain())},
            CALIBRATED_CO2_DELAY);
        analyzer->SetChannelCal(CHAN_CO2V, 0.0, {1.0}, 0.0);
        analyzer->SetChannelCal(CHAN_CO2CBCorr, 0.0, {0.0}, 0.0);
    }

private:
    static QVXAnalyzerSimulator::Config LineUnit()
    {
        QVXAnalyzerSimulator::Config config = Cart::Unit(false);
        config.gasBox.delaySeconds = QVXAnalyzerSimCalibration::SAMPLE_LINE_DELAY_SECONDS;
        config.gasBox.lagSeconds = QVXAnalyzerSimCalibration::SAMPLE_LINE_RISE_SECONDS;
        QVXFlowCorr air;
        air.SetTemperature(Cart::ROOM_TEMPERATURE);
        air.SetPressure(Cart::ROOM_PRESSURE);
        air.SetHumidity(Cart::ROOM_HUMIDITY);
        air.SetStandardGasMix(false);
        QVXFlowCorr expired;
        expired.SetTemperature(QVXAnalyzerSimCalibration::MOUTH_GAS_TEMPERATURE);
        expired.SetPressure(Cart::ROOM_PRESSURE);
        expired.SetHumidity(100.0);
        expired.SetStandardGasMix(true);
        config.flow.expiratoryCorrection *= air.GetDensityTerm() / expired.GetDensityTerm();
        return config;
    }
};

// The exercise controller runs a test on the cart's scenario, with the flow
// leading the detection and the cart's dead space, until it has stored the
// breaths given.
void RunFlowLedTest(Cart& cart, BikeVisit& bikeVisit, int breaths)
{
    const CartClocks clocks(cart.Simulator());
    QVXGXTest& test = bikeVisit.visit.GetGXTest();
    test.SetBreathDetectMode(FLOW_BREATH_DETECTION);
    test.SetExternalDeadspace(1000.0 * Scenario::RAMP_CART_DEAD_SPACE);
    ExerciseScreen screen(nullptr, {breaths});
    QVXStravoGXTestController controller(&cart.Boss(), &screen);
    screen.controller = &controller;
    screen.wallClock = clocks.wall;
    controller.SetTestRecord(&bikeVisit.visit, nullptr);
    controller.SetErgometerDevice(-1);
    ASSERT_TRUE(controller.ConnectDevices());
    cart.StartFeeding(2);
    ASSERT_TRUE(controller.StartThread());
    controller.PostThreadCommand(QVXStravoGXTestController::COMMAND_START_TEST, 0);
    ASSERT_TRUE(screen.WaitForStatus({QVXStravoGXTestController::STATUS_BREATH_STORED, 0}, breaths));
    ASSERT_TRUE(controller.StopThread());
    cart.StopFeeding();
}

} // namespace

// The last 50 s of the ramp, the patient's quickest and deepest breaths,
// through the cart's sample line, the exercise controller and the gas
// exchange calculations: each breath is his own within 3 %.
TEST(QVXExerciseAnalyzerSessionTest, ThePeakBreathsThroughTheSampleLineAreThePatientsOwn)
{
    const double peak = Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS;
    const double joined = peak - 50.0;
    SampleLineCart cart;
    ASSERT_TRUE(cart.IsConnected());
    cart.Simulator().SetScenario(Scenario::RampTestJoinedAt(joined));
    constexpr int BREATHS = 32;
    BikeVisit bikeVisit;
    RunFlowLedTest(cart, bikeVisit, BREATHS);
    if (::testing::Test::HasFatalFailure())
        return;

    QVXGXDerivedData derived;
    ASSERT_TRUE(Derive(bikeVisit, derived));
    ASSERT_EQ(derived.GetBreathCount(), bikeVisit.Data().GetTracePointCount() - 1);
    const std::vector<Scenario::ExerciseBreath>& breaths = Scenario::RampTestBreaths();
    int compared = 0;
    for (int row = 0; row < derived.GetBreathCount(); ++row)
    {
        // A breath ends once its CO2 has fallen at the analyzer, the sample
        // line's delay after he breathes in: the breath under way well
        // before that.
        const double end = joined + bikeVisit.Data().GetValue(CHAN_Time, row + 1);
        const Scenario::ExerciseBreath breath = Scenario::RampTestBreathAt(end - CALIBRATED_CO2_DELAY - 0.3);
        SCOPED_TRACE(breath.index);
        ASSERT_GE(breath.index, 1);
        if (breath.start >= peak)
            break;
        const Scenario::BreathExchange own =
            Scenario::RampBreathExchange(breath, breaths[size_t(breath.index - 1)]);
        EXPECT_NEAR(derived.GetBreathValue(row, 28, false), own.VT, 0.01 * own.VT);
        EXPECT_NEAR(derived.GetBreathValue(row, 58, false), own.VO2, 0.03 * own.VO2);
        EXPECT_NEAR(derived.GetBreathValue(row, 57, false), own.VCO2, 0.03 * own.VCO2);
        ++compared;
    }
    EXPECT_GE(compared, BREATHS - 4);
}

// The flow leads the detection and the CO2 confirms it: each of the resting
// patient's breaths passes through its end of expiration, which the
// controller takes for the breath's end, with its whole tidal volume.
TEST(QVXExerciseAnalyzerSessionTest, FlowLedDetectionTakesEveryRestingBreath)
{
    GasExchangeCart cart;
    ASSERT_TRUE(cart.IsConnected());
    cart.Simulator().SetScenario(Scenario::RampTestWithGasDelay(GAS_DELAY));
    QVXVKTRBoss& boss = cart.Boss();
    boss.SetDevSpecIntAll(HWS_BreathDetectMode, 0);
    for (int id : STANDARD_CHANNELS)
        ASSERT_TRUE(boss.ActivateChannel(id)) << id;
    boss.SetSampleFrequency(SAMPLE_FREQUENCY);
    ASSERT_TRUE(boss.StartSampling());
    cart.StartFeeding();
    constexpr double SECONDS = 40.0;
    std::vector<double> volumes;
    double previousState = 1.0;
    for (int sample = 1; sample <= int(SECONDS * SAMPLE_FREQUENCY); ++sample)
    {
        int silent = 0;
        ASSERT_TRUE(boss.WaitForDataReady(1000, silent)) << sample;
        const double state = boss.GetChannelValue(CHAN_BrState);
        if (previousState == 2.0 && state == 3.0)
            volumes.push_back(boss.GetChannelValue(CHAN_ExpVolume));
        previousState = state;
        boss.DataAcknowledged();
    }
    boss.StopSampling();
    cart.StopFeeding();

    // The breaths breathed out within the time, the first taken from the
    // middle of its expiration (the detection starts on an inspiration).
    int breathed = 0;
    for (const Scenario::ExerciseBreath& breath : Scenario::RampTestBreaths())
        if (breath.start + breath.FlowTime() + breath.Pause() + 0.5 < SECONDS)
            ++breathed;
    ASSERT_EQ(int(volumes.size()), breathed);
    // Each the whole breath as it leaves the mouth, none cut short or run
    // into the next: the expired CO2 rises as the patient breathes out, so
    // the detection takes the breath's start with it.
    for (size_t end = 1; end < volumes.size(); ++end)
    {
        const double share = volumes[end] / (1000.0 * Scenario::RampTestBreaths()[end].tidalVolume);
        EXPECT_NEAR(share, 1.0, 0.01) << end;
    }
}

namespace
{
// The cart as the exercise program runs it, of a hardware type: the sample
// line's transit and rise, the CO2 analyzer's broadening by the O2 around
// it, the pneumotach armed for room air; the gas analyzers are calibrated
// by the cart's own calibration, with the cylinders behind the analyzer's
// valves or, where it has none, behind the gas-calibration unit beside it.
class CalibratedCart : public Cart
{
public:
    explicit CalibratedCart(int hwType, const std::function<void()>& earlierRuns = {})
        : Cart(ProgramUnit(hwType), earlierRuns)
    {
    }
    ~CalibratedCart()
    {
        if (m_unit)
            Boss().DetachDevice(1);
    }

    // Calibrates as the exercise screen's AutoCal does and puts the results
    // into the analyzer's calibration, as the program applies them.
    bool Calibrate(GX_CAL_RESULTS& results)
    {
        if (Simulator().GetConfig().gasBox.referenceValve < 0 && !AttachGasCalUnit())
            return false;
        controllertests::WaitingWindow window;
        QVXGXCalTestController calibration(&Boss(), &window);
        calibration.SetPause([](int) {});
        calibration.SetDataTimeoutMs(10000);
        QVXGXCalTestController::GX_CAL_SETUP setup;
        const QVXGasCalUnitSim::Gases gases;
        setup.referenceO2Percent = gases.referenceO2;
        setup.referenceCO2Percent = gases.referenceCO2;
        setup.calibrationO2Percent = gases.calibrationO2;
        setup.calibrationCO2Percent = gases.calibrationCO2;
        setup.deviceIndex = m_unit ? 1 : 0;
        calibration.CopyCalSetup(&setup, nullptr);
        StartFeeding();
        const bool calibrated =
            controllertests::RunToFinalStatus(calibration, window, QVXGXCalTestController::COMMAND_CALIBRATE,
                                              QVXGXCalTestController::STATUS_CALIBRATION) &&
            window.Count({QVXGXCalTestController::STATUS_CALIBRATION, QVXTestController::PARAM_SUCCEEDED}) ==
                1;
        calibration.StopThread();
        StopFeeding();
        if (m_unit)
        {
            Boss().DetachDevice(1);
            m_unit.reset();
        }
        if (!calibrated)
            return false;
        calibration.GetCalResults(results);
        QVXVKTR* analyzer = Boss().GetDevice(0);
        analyzer->SetChannelCal(CHAN_O2Pct, results.o2.offset, {results.o2.gain}, results.o2.phaseDelay);
        analyzer->SetChannelCal(CHAN_CO2Pct, results.co2.offset, {results.co2.gain}, results.co2.phaseDelay);
        return true;
    }

private:
    static QVXAnalyzerSimulator::Config ProgramUnit(int hwType)
    {
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(hwType);
        config.room = {Cart::ROOM_TEMPERATURE, Cart::ROOM_PRESSURE, Cart::ROOM_HUMIDITY};
        QVXAnalyzerSimCalibration::Conditions room;
        room.roomTemperature = Cart::ROOM_TEMPERATURE;
        room.roomPressure = Cart::ROOM_PRESSURE;
        room.roomHumidity = Cart::ROOM_HUMIDITY;
        room.pneumotachGasTemperature = Cart::PNEUMOTACH_GAS_TEMPERATURE;
        config.flow = QVXAnalyzerSimCalibration::ForConditions(hwType, room);
        QVXFlowCorr air;
        air.SetTemperature(Cart::ROOM_TEMPERATURE);
        air.SetPressure(Cart::ROOM_PRESSURE);
        air.SetHumidity(Cart::ROOM_HUMIDITY);
        air.SetStandardGasMix(false);
        QVXFlowCorr expired;
        expired.SetTemperature(QVXAnalyzerSimCalibration::MOUTH_GAS_TEMPERATURE);
        expired.SetPressure(Cart::ROOM_PRESSURE);
        expired.SetHumidity(100.0);
        expired.SetStandardGasMix(true);
        config.flow.expiratoryCorrection *= air.GetDensityTerm() / expired.GetDensityTerm();
        config.gasBox.delaySeconds = QVXAnalyzerSimCalibration::SAMPLE_LINE_DELAY_SECONDS;
        config.gasBox.lagSeconds = QVXAnalyzerSimCalibration::SAMPLE_LINE_RISE_SECONDS;
        config.co2BroadeningPerO2Percent = QVXAnalyzerSimCalibration::CO2_BROADENING_PER_O2_PERCENT;
        return config;
    }

    bool AttachGasCalUnit()
    {
        m_unit = std::make_unique<QVXGasCalUnitSim>(Simulator());
        if (!m_unit->IsReady())
            return false;
        QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
            .SetValue("COM4", QVXSettingsValue::String(m_unit->GetPortPath()));
        if (Boss().AttachDevice(HARDWARE_TYPE(QVXGasCalUnitSim::UNIT_TYPE), HARDWARE_COM_PORT(4)) != 1)
            return false;
        if (auto* manager = dynamic_cast<QVXDKTRIOMan*>(Boss().GetDevice(1)->GetIOMan()))
            manager->SetPause([](int) {});
        if (!Boss().ConnectDevice(1))
            return false;
        Boss().ResetAllSwitches();
        return true;
    }

    std::unique_ptr<QVXGasCalUnitSim> m_unit;
};

// How far a breath's values lie from the patient's own, as a share of his.
struct Deviations
{
    std::vector<double> VT, VE, VO2, VCO2, RER;
};

// A run of the ramp test joined at the seconds given on the calibrated
// cart, with the flow leading the detection, and each breath the
// derived data gives against the patient's own.
void MeasureRampBreaths(CalibratedCart& cart, const GX_CAL_RESULTS& calibration, double joined, int breaths,
                        Deviations& deviations)
{
    Scenario scenario = Scenario::RampTestJoinedAt(joined);
    scenario.HoldStillFirst(Scenario::ZERO_HOLD_SECONDS);
    cart.Simulator().SetScenario(scenario);
    BikeVisit bikeVisit;
    RunFlowLedTest(cart, bikeVisit, breaths);
    if (::testing::Test::HasFatalFailure())
        return;

    QVXGXDerivedData derived;
    ASSERT_TRUE(Derive(bikeVisit, derived));
    const std::vector<Scenario::ExerciseBreath>& all = Scenario::RampTestBreaths();
    // The first breath stored is timed from where the detection took up the
    // breathing after the hold, not from the end of the breath before it:
    // its rates are not his.
    for (int row = 1; row < derived.GetBreathCount(); ++row)
    {
        // A breath ends once its CO2 has fallen at the analyzer, the sample
        // line's delay after he breathes in: the breath under way well
        // before that.
        const double end =
            joined - Scenario::ZERO_HOLD_SECONDS + bikeVisit.Data().GetValue(CHAN_Time, row + 1);
        const Scenario::ExerciseBreath breath =
            Scenario::RampTestBreathAt(end - calibration.co2.phaseDelay - 0.3);
        if (breath.index < 1 || breath.start >= Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS)
            continue;
        const Scenario::ExerciseBreath& previous = all[size_t(breath.index - 1)];
        const Scenario::BreathExchange own = Scenario::RampBreathExchange(breath, previous);
        const double ownVE = own.VT * 0.001 * 60.0 / ((previous.period + breath.period) / 2.0);
        auto share = [&](int variable, double value)
        { return derived.GetBreathValue(row, variable, false) / value - 1.0; };
        deviations.VT.push_back(share(28, own.VT));
        deviations.VE.push_back(share(32, ownVE));
        deviations.VO2.push_back(share(58, own.VO2));
        deviations.VCO2.push_back(share(57, own.VCO2));
        deviations.RER.push_back(share(60, own.VCO2 / own.VO2));
    }
}

// Each share within the tolerance, and their mean within the tolerance
// given for it.
void ExpectWithin(const char* what, const std::vector<double>& shares, double each, double mean)
{
    ASSERT_FALSE(shares.empty()) << what;
    double sum = 0.0;
    for (size_t breath = 0; breath < shares.size(); ++breath)
    {
        EXPECT_LE(std::fabs(shares[breath]), each)
            << what << " of breath " << breath << ": " << shares[breath];
        sum += shares[breath];
    }
    EXPECT_LE(std::fabs(sum / double(shares.size())), mean) << what << " on average";
}

// Every type the simulator plays as a gas-exchange cart: a pneumotach and
// both gas analyzers.
const int GAS_EXCHANGE_CART_TYPES[] = {21, 22, 26, 27, 32, 33, 34, 43, 44, 49, 51, 52, 57, 58, 65};
} // namespace

// The whole chain on every gas-exchange cart (with calibration valves of its
// own or a gas-calibration unit beside it, its CO2 input behind the input
// filter or not): the cart calibrates its gas analyzers, then the patient
// rests, later works midway up the ramp and at his peak; each breath the
// calculations give is his own: VO2, VCO2 and RER within 3 %, the volumes
// he breathes out within 1 % (VE with the breath's timing as the detection
// gives it, a sample either way).
class QVXExerciseChainTest : public ::testing::TestWithParam<int>
{
};

TEST_P(QVXExerciseChainTest, EachBreathThroughTheCalibratedCartIsThePatientsOwn)
{
    const int type = GetParam();
    CalibratedCart cart(type);
    ASSERT_TRUE(cart.IsConnected());
    GX_CAL_RESULTS calibration;
    ASSERT_TRUE(cart.Calibrate(calibration));
    const struct
    {
        double joined;
        int breaths;
    } windows[] = {{40.0, 16}, {420.0, 20}, {740.0, 24}};
    for (const auto& window : windows)
    {
        SCOPED_TRACE(window.joined);
        Deviations deviations;
        MeasureRampBreaths(cart, calibration, window.joined, window.breaths, deviations);
        ExpectWithin("VT", deviations.VT, 0.01, 0.01);
        ExpectWithin("VE", deviations.VE, 0.03, 0.01);
        ExpectWithin("VO2", deviations.VO2, 0.03, 0.02);
        ExpectWithin("VCO2", deviations.VCO2, 0.03, 0.02);
        ExpectWithin("RER", deviations.RER, 0.03, 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, QVXExerciseChainTest, ::testing::ValuesIn(GAS_EXCHANGE_CART_TYPES),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Type" + std::to_string(info.param); });

// A data home an earlier version ran: it wrote the gas phase-delay percents
// back at exit as its default of 0 (the equal-area time). The cart
// calibrates with today's 50 % and the patient at rest is his own.
TEST(QVXExerciseAnalyzerSessionTest, AnEarlierVersionsDataHomeCalibratesWithTodaysPhaseDelay)
{
    for (int type : {43, 49})
    {
        SCOPED_TRACE(type);
        const std::string device = "VKTR" + std::to_string(type) + "_SIM-" + std::to_string(type);
        auto earlierRuns = [&device]
        {
            const QVXSettingsKey setup = QVXSettingsKey::Create(
                QVXMachineSettings(), "SOFTWARE\\Velorant\\VKTRBoss\\" + device + "\\DevSpecSettings");
            setup.SetValue("GXCalO2PDRespPct", QVXSettingsValue::String("0.0"));
            setup.SetValue("GXCalCO2PDRespPct", QVXSettingsValue::String("0.0"));
        };
        CalibratedCart cart(type, earlierRuns);
        ASSERT_TRUE(cart.IsConnected());
        ASSERT_EQ(cart.Boss().GetDevice(0)->GetRegistryKeyName(), device);
        EXPECT_EQ(cart.Boss().GetDevSpecDouble(0, HWS_GXCalO2PDRespPct), 50.0);
        EXPECT_EQ(cart.Boss().GetDevSpecDouble(0, HWS_GXCalCO2PDRespPct), 50.0);
        GX_CAL_RESULTS calibration;
        ASSERT_TRUE(cart.Calibrate(calibration));
        Deviations deviations;
        MeasureRampBreaths(cart, calibration, 40.0, 16, deviations);
        ExpectWithin("VO2", deviations.VO2, 0.03, 0.02);
        ExpectWithin("VCO2", deviations.VCO2, 0.03, 0.02);
    }
}

// No gas-exchange cart the simulator plays is left out of the chain.
TEST(QVXExerciseAnalyzerSessionTest, TheChainRunsOnEveryGasExchangeCart)
{
    const QVXFreshSettings settings;
    std::vector<int> played;
    for (int type : controllertests::FlowCartTypes())
    {
        const std::unique_ptr<QVXVKTR> device = QVXCreateVKTR(HARDWARE_TYPE(type), HARDWARE_COM_PORT(3), 0);
        if (device && device->HasInputChannel(CHAN_O2V) && device->HasInputChannel(CHAN_CO2V))
            played.push_back(type);
    }
    EXPECT_EQ(played,
              std::vector<int>(std::begin(GAS_EXCHANGE_CART_TYPES), std::end(GAS_EXCHANGE_CART_TYPES)));
}
