/*
 * Builds repeatable exercise tests in memory by declaring the channels of a raw data object and
 * then appending one trace point per breath. A GXVisit comes first, because its constructor fills
 * in patient, visit and phase times and picks one of two channel sets. The fill functions then
 * read those phase times back and append breaths whose values must follow the declared channel
 * order. The monitored ramp is made by filling a second, private visit with the plain ramp and
 * copying it across with extra channels. Compute comes last, handing the filled data to the
 * derived-data object.
 */
#include "QVXSyntheticBreaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace synthetic
{
namespace
{
constexpr int16_t MULTIPLIER = 1;

// A small fixed pseudo-random sequence in -1..1.
class Noise
{
public:
    double Next()
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform. Bits 8 to 23 give 0 to 65535, which the scaling maps to -1 to 1 with both ends
        // included.
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<double>((m_state >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }

private:
    uint32_t m_state = 20240301u;
};
} // namespace

void DeclareBreathChannels(QVXGXSourceData& data)
{
    for (CHANNEL_ID channel : {CHAN_Time, CHAN_InsTime, CHAN_TotTime, CHAN_ExpVolume, CHAN_VCO2, CHAN_FETCO2,
                               CHAN_FICO2, CHAN_VO2, CHAN_FETO2, CHAN_FIO2, CHAN_HR, CHAN_Watts})
        data.AddChannel(channel, MULTIPLIER, true, QVXSourceData::SAMPLE_WIDTH_32);
}

void AddBreath(QVXGXSourceData& data, const Breath& breath)
{
    // Values are matched to channels by position, so this order must follow DeclareBreathChannels,
    // not the order of the struct's fields. The two gas channels receive volume times fraction:
    // 1000 mL at 0.04 stores 40.
    data.AddTracePoint({breath.time, breath.inspiratoryTime, breath.totalTime, breath.expiredVolume,
                        breath.expiredVolume * breath.expiredCO2Fraction, breath.endTidalCO2,
                        breath.inspiredCO2, breath.expiredVolume * breath.expiredO2Fraction,
                        breath.endTidalO2, breath.inspiredO2, breath.heartRate, breath.watts});
}

void DeclareMeasuredChannels(QVXGXSourceData& data)
{
    for (CHANNEL_ID channel : {CHAN_Time, CHAN_TotTime, CHAN_VTSTPD, CHAN_VO2MLMIN, CHAN_VCO2MLMIN,
                               CHAN_VESTPD, CHAN_HR, CHAN_Watts})
        data.AddChannel(channel, MULTIPLIER, true, QVXSourceData::SAMPLE_WIDTH_32);
    // The instrument's values are kept as measured.
    data.GetTestRecord().BytesAt201[3] = 1;
}

void AddMeasuredBreath(QVXGXSourceData& data, const MeasuredBreath& breath)
{
    data.AddTracePoint({breath.time, breath.totalTime, breath.tidalVolume, breath.VO2, breath.VCO2,
                        breath.ventilation, breath.heartRate, breath.watts});
}

GXVisit::GXVisit(int restSeconds, int recoverySeconds, bool measuredChannels)
{
    // The birthday falls a month before the visit date, which makes the patient exactly 40 whole
    // years old.
    patient.SetBirthday(QVXOleDateTime(1984, 2, 1, 0, 0, 0));
    patient.SetSexListID(1);
    visit.SetPatient(&patient);
    visit.SetVisitDateTime(QVXOleDateTime(2024, 3, 1, 9, 0, 0));
    visit.SetWeight(75.0F);
    visit.SetHeight(178.0F);
    // Needs the weight and height set just above.
    visit.CalculateBMIAndBSA();
    visit.SetTemperature(22.0F);
    visit.SetBarPress(740.0F);
    visit.SetHumidity(50.0F);
    QVXGXTest& test = visit.GetGXTest();
    test.SetStartTime(QVXOleDateTime(2024, 3, 1, 9, 0, 0));
    test.SetStartExerciseTime(restSeconds);
    test.SetStartRecoveryTime(recoverySeconds);
    test.SetScriptType(0);
    if (measuredChannels)
        DeclareMeasuredChannels(test.GetRawData());
    else
        DeclareBreathChannels(test.GetRawData());
}

QVXAvgType Average(int16_t type, int32_t x, int32_t y)
{
    QVXAvgType average;
    average.SetType(type);
    average.SetX(x);
    average.SetY(y);
    return average;
}

void CopyRecord(const QVXGXSourceData& from, int record, QVXGXSourceData& to)
{
    // The point is built in the source's channel order, so the target must have declared its
    // channels in that same order.
    std::vector<CHANNEL_ID> channels;
    from.GetChannelIDs(channels);
    std::vector<double> point;
    for (CHANNEL_ID channel : channels)
        point.push_back(from.GetValue(channel, record));
    to.AddTracePoint(point);
}

void FillFlatTest(GXVisit& test)
{
    // Needs a visit built with measured channels. Steps of 2.0 add up exactly in a double, so 800
    // itself is included and 401 breaths are written.
    for (double time = 0.0; time <= 800.0; time += 2.0)
    {
        MeasuredBreath breath;
        breath.time = time;
        breath.totalTime = 2.0;
        AddMeasuredBreath(test.RawData(), breath);
    }
}

bool Compute(GXVisit& test, QVXGXDerivedData& derived, int16_t averageType, int32_t x, int32_t y)
{
    if (!derived.Initialize(&test.RawData(), &test.visit.GetGXTest().GetManuallyEnteredData(), &test.patient,
                            &test.visit))
        return false;
    derived.Compute(Average(averageType, x, y), true);
    return true;
}

void FillRampTest(GXVisit& test, int breathCount)
{
    Noise noise;
    const double rest = test.visit.GetGXTest().GetStartExerciseTime();
    const double recovery = test.visit.GetGXTest().GetStartRecoveryTime();
    double time = 0.0;
    for (int index = 0; index < breathCount; ++index)
    {
        Breath breath;
        // Runs from 0 at the end of rest to 1 at the start of recovery, so the two times must
        // differ. With 120 and 1500, time 810 gives 690 / 1380 = 0.5.
        const double exercise = std::clamp((time - rest) / (recovery - rest), 0.0, 1.0);
        // Recovery fades effort linearly to 0 over 120 s; 30 s into it effort is 0.75.
        const double effort = time < recovery ? exercise : std::max(0.0, 1.0 - (time - recovery) / 120.0);
        // Each breath draws five noise values in a fixed order; adding, removing or reordering a
        // draw changes all later breaths.
        breath.totalTime = 3.5 - 1.8 * effort + 0.1 * noise.Next();
        breath.time = time;
        breath.inspiratoryTime = breath.totalTime * 0.42;
        breath.expiredVolume = 700.0 + 1900.0 * effort + 30.0 * noise.Next();
        breath.expiredO2Fraction = 0.168 - 0.012 * effort + 0.001 * noise.Next();
        // Above 60 % of the ramp the CO2 output rises faster.
        breath.expiredCO2Fraction =
            0.036 + 0.008 * effort + 0.012 * std::max(0.0, effort - 0.6) + 0.0005 * noise.Next();
        breath.endTidalO2 = breath.expiredO2Fraction - 0.015;
        breath.endTidalCO2 = breath.expiredCO2Fraction + 0.012;
        breath.heartRate = 70.0 + 100.0 * effort + 2.0 * noise.Next();
        // Work steps to 20 W when exercise starts and drops to 0 at recovery, while the other
        // values fade with effort.
        breath.watts = time >= rest && time < recovery ? 20.0 + 230.0 * exercise : 0.0;
        AddBreath(test.RawData(), breath);
        time += breath.totalTime;
    }
}

void FillMonitoredRampTest(GXVisit& test, int breathCount, const std::vector<CHANNEL_ID>& unmeasured)
{
    const QVXGXTest& run = test.visit.GetGXTest();
    // Same phase times, but always the full breath channels, so the target visit must have those
    // too.
    GXVisit ramp(run.GetStartExerciseTime(), run.GetStartRecoveryTime());
    FillRampTest(ramp, breathCount);
    QVXGXSourceData& data = test.RawData();
    const std::vector<CHANNEL_ID> monitors = {CHAN_SPO2Pct, CHAN_SysBPKPa, CHAN_DiaBPKPa};
    for (CHANNEL_ID channel : monitors)
        data.AddChannel(channel, MULTIPLIER, true, QVXSourceData::SAMPLE_WIDTH_32);
    // Read after the monitor channels are added, so that each point has a value for them as well.
    std::vector<CHANNEL_ID> channels;
    data.GetChannelIDs(channels);
    for (int record = 0; record < ramp.RawData().GetTracePointCount(); ++record)
    {
        const double heartRate = ramp.RawData().GetValue(CHAN_HR, record);
        std::vector<double> point;
        for (CHANNEL_ID channel : channels)
        {
            double value = 0.0;
            if (channel == CHAN_SPO2Pct)
                value = 98.0 - 0.02 * (heartRate - 70.0);
            else if (channel == CHAN_SysBPKPa)
                value = 16.0 + 0.08 * (heartRate - 70.0);
            else if (channel == CHAN_DiaBPKPa)
                value = 10.7 + 0.005 * (heartRate - 70.0);
            else
                value = ramp.RawData().GetValue(channel, record);
            // Zeroing comes last and touches only the stored value; the monitor values still
            // follow the ramp's real heart rate when that channel is unmeasured.
            if (std::find(unmeasured.begin(), unmeasured.end(), channel) != unmeasured.end())
                value = 0.0;
            point.push_back(value);
        }
        data.AddTracePoint(point);
    }
}

void MarkMonitoredRamp(GXVisit& test)
{
    QVXGXTest& gx = test.visit.GetGXTest();
    // These marks are fixed, not worked out from the breaths, so they fall within exercise only if
    // rest ends before 330 s and recovery starts after 510 s.
    gx.SetATElapsedTime(330);
    gx.SetRCElapsedTime(510);
    gx.SetZone1Lo(7000);
    gx.SetZone1Hi(8500);
    QVXGXPredicteds& predicted = test.visit.GetGXPredicteds();
    predicted.HR = 180.0;
    predicted.BP_systolic = 210.0;
    predicted.BikeWatts = 220.0;
    predicted.VO2Bike_mLmin = 2500.0;
    predicted.VO2HRBike = 14.0;
    predicted.RatePresPd = 300.0;
}
} // namespace synthetic
