#pragma once

#include "QVXAvgType.h"
#include "QVXGXDerivedData.h"
#include "QVXGXSourceData.h"
#include "QVXPatient.h"
#include "QVXVisit.h"

#include <vector>

// Synthetic gas-exchange tests: breath records as the exercise acquisition
// writes them, in a visit with a patient, for the derived-data tests and the
// benchmarks.
namespace synthetic
{
// One breath as the acquisition records it. Volumes in mL at the mouth,
// fractions 0..1, times in seconds.
struct Breath
{
    double time = 0.0;
    double totalTime = 3.0;
    double inspiratoryTime = 1.2;
    double expiredVolume = 1000.0;
    double expiredO2Fraction = 0.165;
    double expiredCO2Fraction = 0.04;
    double endTidalO2 = 0.15;
    double endTidalCO2 = 0.055;
    double inspiredO2 = 0.2093;
    double inspiredCO2 = 0.0004;
    double heartRate = 80.0;
    double watts = 0.0;
};

// Channels of a full breath record, in this order.
void DeclareBreathChannels(QVXGXSourceData& data);
void AddBreath(QVXGXSourceData& data, const Breath& breath);

// Channels when the instrument delivers VO2, VCO2 (mL/min STPD) and the
// ventilation (L/min STPD) already computed: time, breath duration, tidal
// volume (mL STPD), VO2, VCO2, VE, heart rate, watts.
void DeclareMeasuredChannels(QVXGXSourceData& data);
struct MeasuredBreath
{
    double time = 0.0;
    double totalTime = 3.0;
    double tidalVolume = 1000.0;
    double VO2 = 300.0;
    double VCO2 = 250.0;
    double ventilation = 10.0;
    double heartRate = 80.0;
    double watts = 0.0;
};
void AddMeasuredBreath(QVXGXSourceData& data, const MeasuredBreath& breath);

// An adult visit (male, 40 years, 75 kg, 178 cm) at 22 °C, 740 mmHg and
// 50 % humidity, with an exercise test starting at 9:00 that rests for
// restSeconds and recovers from recoverySeconds. Its raw data has the full
// breath channels, or the measured ones.
struct GXVisit
{
    explicit GXVisit(int restSeconds = 120, int recoverySeconds = 1500, bool measuredChannels = false);
    GXVisit(const GXVisit&) = delete;
    GXVisit& operator=(const GXVisit&) = delete;

    QVXGXSourceData& RawData() { return visit.GetGXTest().GetRawData(); }

    QVXPatient patient;
    QVXVisit visit;
};

// Initializes the derived data with the test and computes it with the
// averaging type; false when Initialize refused.
bool Compute(GXVisit& test, QVXGXDerivedData& derived, int16_t averageType = 0, int32_t x = 0, int32_t y = 0);
QVXAvgType Average(int16_t type, int32_t x = 0, int32_t y = 0);
// Appends record number record of from to to, as a running test receives
// it; both hold the same channels.
void CopyRecord(const QVXGXSourceData& from, int record, QVXGXSourceData& to);
// A test whose VO2 never rises: breaths of 2 s from 0 to 800 s.
void FillFlatTest(GXVisit& test);

// A ramp test of the given number of breaths: rest, a linear ramp of work
// and VO2 with the CO2 output bending upwards above the threshold, then
// recovery. Breath-to-breath noise comes from a fixed generator, so every
// run is the same.
void FillRampTest(GXVisit& test, int breathCount);
// The ramp test of a test with the full breath channels, with the bedside
// monitors too: SpO2 (%), systolic and diastolic pressure (kPa). Each
// channel named in unmeasured (these or the heart rate or work) reads 0 on
// every breath, as a device that was never connected records it.
void FillMonitoredRampTest(GXVisit& test, int breathCount, const std::vector<CHANNEL_ID>& unmeasured = {});
// What the monitored ramp's readers need beside its breaths: AT at 330 s, RC
// at 510 s, a fat zone, and a predicted value for every channel it records.
void MarkMonitoredRamp(GXVisit& test);
} // namespace synthetic
