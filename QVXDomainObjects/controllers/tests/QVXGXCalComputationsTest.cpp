#include "QVXGXCalComputations.h"

#include "QVXClock.h"
#include "QVXControllerTestRig.h"
#include "QVXHwSetupSettings.h"
#include "QVXSimIOMan.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

// The expected values below are worked by hand; the comments show the sums.
namespace
{
QVXChanModel Identity()
{
    QVXChanModel model;
    model.AddPoint(0.0, 0.0);
    model.AddPoint(100.0, 100.0);
    return model;
}

// The analyzer reads low in the middle of its range.
QVXChanModel Bent()
{
    QVXChanModel model;
    model.AddPoint(0.0, 0.0);
    model.AddPoint(10.0, 9.0);
    model.AddPoint(25.0, 24.0);
    model.AddPoint(100.0, 100.0);
    return model;
}

GX_CAL_POINT Volts(double o2, double co2, double pressure = 0.0, double sampleFlow = 0.0)
{
    GX_CAL_POINT point;
    point.o2Volts = o2;
    point.co2Volts = co2;
    point.cellPressure = pressure;
    point.sampleFlowVolts = sampleFlow;
    return point;
}
} // namespace

TEST(QVXGXCalComputationsTest, ConvertsVoltsWithPressureBroadeningAndWaterVapour)
{
    const QVXChanModel none;
    GX_CAL_POINT point = Volts(2.0, 1.0);
    // O2: (2.0 - 0.5) x 10 x 1.02 = 15.3, / 0.9 = 17.0.
    // CO2: x = (1.0 - 0.2) x 5 = 4; (4 + |0.05 x 4|) x 0.98 = 4.116, / 0.9.
    QVXGXCalComputations::ConvertToPercent(point, none, 10.0, 0.5, none, 5.0, 0.2, 1.05, 1.02, 0.98, 0.9,
                                           false);
    EXPECT_NEAR(point.o2Percent, 17.0, 1e-12);
    EXPECT_NEAR(point.co2Percent, 4.116 / 0.9, 1e-12);

    // A dry-gas factor of 0 leaves the percents undivided; one model point
    // leaves the conversion linear.
    QVXChanModel onePoint;
    onePoint.AddPoint(5.0, 50.0);
    QVXGXCalComputations::ConvertToPercent(point, onePoint, 10.0, 0.5, onePoint, 5.0, 0.2, 1.0, 1.0, 1.0, 0.0,
                                           false);
    EXPECT_NEAR(point.o2Percent, 15.0, 1e-12);
    EXPECT_NEAR(point.co2Percent, 4.0, 1e-12);

    // Through the model: a linear 9 maps to 10, a linear 19 to 20.
    point = Volts(2.3, 2.1);
    QVXGXCalComputations::ConvertToPercent(point, Bent(), 5.0, 0.5, Bent(), 10.0, 0.2, 1.0, 1.0, 1.0, 1.0,
                                           false);
    EXPECT_NEAR(point.o2Percent, 10.0, 1e-12);
    EXPECT_NEAR(point.co2Percent, 20.0, 1e-12);
}

TEST(QVXGXCalComputationsTest, ClampingKeepsPercentsBetweenZeroAndHundred)
{
    const QVXChanModel none;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double o2Volts, co2Volts;
        bool clamp;
        double o2, co2;
    } cases[] = {
        {-1.0, 30.0, true, 0.0, 100.0},
        {-1.0, 30.0, false, -10.0, 300.0},
        {nan, 5.0, true, 0.0, 50.0},
    };
    for (const Case& c : cases)
    {
        GX_CAL_POINT point = Volts(c.o2Volts, c.co2Volts);
        QVXGXCalComputations::ConvertToPercent(point, none, 10.0, 0.0, none, 10.0, 0.0, 1.0, 1.0, 1.0, 1.0,
                                               c.clamp);
        EXPECT_DOUBLE_EQ(point.o2Percent, c.o2) << c.o2Volts;
        EXPECT_DOUBLE_EQ(point.co2Percent, c.co2) << c.co2Volts;
    }
}

TEST(QVXGXCalComputationsTest, SolvesGainAndOffsetFromTwoGases)
{
    const QVXChanModel none;
    double gain = 0.0, offset = 0.0;
    // 20 % at 4.5 V and 10 % at 2.5 V: offset (20 x 2.5 - 10 x 4.5) / 10 =
    // 0.5, gain 10 / (2.5 - 0.5) = 5.
    QVXGXCalComputations::SolveGainOffset(4.5, 2.5, 20.0, 10.0, 1.0, 1.0, 1.0, 1.0, none, 1.0, 1.0, gain,
                                          offset);
    EXPECT_NEAR(offset, 0.5, 1e-12);
    EXPECT_NEAR(gain, 5.0, 1e-12);

    // Dry factor 0.95 and pressure ratio 1.05 scale both targets alike: the
    // offset stays, the gain becomes 5 x 0.95 / 1.05.
    QVXGXCalComputations::SolveGainOffset(4.5, 2.5, 20.0, 10.0, 1.0, 1.0, 1.05, 1.05, none, 0.95, 0.95, gain,
                                          offset);
    EXPECT_NEAR(offset, 0.5, 1e-12);
    EXPECT_NEAR(gain, 5.0 * 0.95 / 1.05, 1e-12);

    // Through the model: 20 % is a linear 19, 10 % a linear 9; offset
    // (19 x 2.5 - 9 x 4.5) / 10 = 0.7, gain 9 / 1.8 = 5.
    QVXGXCalComputations::SolveGainOffset(4.5, 2.5, 20.0, 10.0, 1.0, 1.0, 1.0, 1.0, Bent(), 1.0, 1.0, gain,
                                          offset);
    EXPECT_NEAR(offset, 0.7, 1e-12);
    EXPECT_NEAR(gain, 5.0, 1e-12);
}

TEST(QVXGXCalComputationsTest, SolvedCalibrationConvertsBothGasesBack)
{
    struct Case
    {
        QVXChanModel model;
        double dry1, dry2, ratio1, ratio2, carrier2;
    } cases[] = {
        {QVXChanModel(), 1.0, 1.0, 1.0, 1.0, 1.0},
        {Bent(), 0.97, 1.0, 1.03, 0.99, 1.0},
        {Bent(), 0.97, 0.98, 1.03, 0.99, 1.04},
    };
    for (const Case& c : cases)
    {
        // O2: 21 % then 12 %; CO2: 0 % then 5 %.
        double o2Gain = 0.0, o2Offset = 0.0, co2Gain = 0.0, co2Offset = 0.0;
        QVXGXCalComputations::SolveGainOffset(4.3, 2.6, 21.0, 12.0, 1.0, 1.0, c.ratio1, c.ratio2, c.model,
                                              c.dry1, c.dry2, o2Gain, o2Offset);
        QVXGXCalComputations::SolveGainOffset(0.1, 1.2, 0.0, 5.0, 1.0, c.carrier2, c.ratio1, c.ratio2,
                                              c.model, c.dry1, c.dry2, co2Gain, co2Offset);
        GX_CAL_POINT first = Volts(4.3, 0.1);
        GX_CAL_POINT second = Volts(2.6, 1.2);
        QVXGXCalComputations::ConvertToPercent(first, c.model, o2Gain, o2Offset, c.model, co2Gain, co2Offset,
                                               1.0, c.ratio1, c.ratio1, c.dry1, false);
        QVXGXCalComputations::ConvertToPercent(second, c.model, o2Gain, o2Offset, c.model, co2Gain, co2Offset,
                                               c.carrier2, c.ratio2, c.ratio2, c.dry2, false);
        EXPECT_NEAR(first.o2Percent, 21.0, 1e-9);
        EXPECT_NEAR(second.o2Percent, 12.0, 1e-9);
        EXPECT_NEAR(first.co2Percent, 0.0, 1e-9);
        EXPECT_NEAR(second.co2Percent, 5.0, 1e-9);
    }
}

// The conversion adds |(k - 1) x| for broadening, while the solution divides
// by k: the two agree only for k >= 1 on a positive reading.
TEST(QVXGXCalComputationsTest, BroadeningBelowOneIsNotUndoneBySolving)
{
    const QVXChanModel none;
    double gain = 0.0, offset = 0.0;
    // 0 % at 0.1 V (not divided: its target is 0), 5 % at 1.1 V with k 0.95:
    // X2 = 5 / 0.95, offset 0.1, gain 5 / 0.95.
    QVXGXCalComputations::SolveGainOffset(0.1, 1.1, 0.0, 5.0, 0.95, 0.95, 1.0, 1.0, none, 1.0, 1.0, gain,
                                          offset);
    EXPECT_NEAR(offset, 0.1, 1e-12);
    EXPECT_NEAR(gain, 5.0 / 0.95, 1e-12);
    GX_CAL_POINT point = Volts(0.0, 1.1);
    QVXGXCalComputations::ConvertToPercent(point, none, 1.0, 0.0, none, gain, offset, 0.95, 1.0, 1.0, 1.0,
                                           false);
    // x = 5 / 0.95; x + 0.05 x = 5 x 1.05 / 0.95, not 5.
    EXPECT_NEAR(point.co2Percent, 5.0 * 1.05 / 0.95, 1e-12);
}

TEST(QVXGXCalComputationsTest, EqualTargetsLeaveTheDefaults)
{
    const QVXChanModel none;
    double gain = 0.0, offset = 0.0;
    QVXGXCalComputations::SolveGainOffset(4.0, 2.0, 10.0, 10.0, 1.0, 1.0, 1.0, 1.0, none, 1.0, 1.0, gain,
                                          offset);
    EXPECT_EQ(gain, 1.0);
    EXPECT_EQ(offset, 0.0);
    // 20 % x 0.5 equals 10 % x 1.0 once the dry factors are applied.
    QVXGXCalComputations::SolveGainOffset(4.0, 2.0, 20.0, 10.0, 1.0, 1.0, 1.0, 1.0, none, 0.5, 1.0, gain,
                                          offset);
    EXPECT_EQ(gain, 1.0);
    EXPECT_EQ(offset, 0.0);
}

TEST(QVXGXCalComputationsTest, PressureRatioDryGasAndBroadeningFactors)
{
    QVXGXCalComputations calc;
    calc.setup.stdHiSampPr = 700.0;
    // (700 + 50) / (650 + 50).
    EXPECT_NEAR(calc.GetPressureRatio(650.0, 50.0), 750.0 / 700.0, 1e-12);
    EXPECT_EQ(calc.GetPressureRatio(0.0, 50.0), 1.0);
    EXPECT_EQ(calc.GetPressureRatio(650.0, -700.0), 1.0);
    EXPECT_EQ(calc.GetPressureRatio(650.0, -660.0), 1.0);

    // At 37 degrees the saturated pressure is 47.07 mmHg, so at 760 mmHg each
    // percent of humidity takes 0.4707 / 760 off the factor.
    calc.ambientTemperature = 37.0;
    calc.ambientPressure = 760.0;
    calc.ambientHumidity = 50.0;
    struct Case
    {
        bool dryGas, cartridge;
        double efficiency, humidity;
    } cases[] = {
        {false, false, 40.0, 50.0}, // nothing dries the line
        {false, true, 40.0, 30.0},  // 50 - 0.4 x 50
        {true, false, 40.0, 20.0},  // the line adds 0.4 x 50 to a dry gas
        {true, true, 40.0, 0.0},
    };
    for (const Case& c : cases)
    {
        calc.setup.dryingCartridge = c.cartridge;
        calc.setup.dryLineEfficiencyPercent = c.efficiency;
        EXPECT_NEAR(calc.GetDryGasFactor(c.dryGas), 1.0 - 0.4707 * c.humidity / 760.0, 1e-12)
            << c.dryGas << c.cartridge;
    }
    calc.ambientPressure = 0.0;
    EXPECT_EQ(calc.GetDryGasFactor(false), 1.0);

    // (98 + 0.1 x 21) x 0.01.
    calc.carrierPostOffset = [](double) { return 98.0; };
    calc.carrierGain = 0.1;
    EXPECT_NEAR(calc.GetCO2CBFactor(21.0), 1.001, 1e-12);
}

TEST(QVXGXCalComputationsTest, FiltersAndAveragesEachField)
{
    std::vector<GX_CAL_POINT> points = {Volts(1.0, 2.0, 700.0, 3.0), Volts(1.0, 2.0, 700.0, 3.0),
                                        Volts(9.0, 2.0, 0.0, 3.0), Volts(1.0, 2.0, 700.0, 3.0),
                                        Volts(1.0, 4.0, 700.0, 5.0)};
    std::vector<GX_CAL_POINT> filtered;
    QVXGXCalComputations::FilterPoints(points, 3, filtered);
    ASSERT_EQ(filtered.size(), points.size());
    // The window of point i starts at i: the median of points 2 to 4 takes
    // the spike out of every field, and the window of point 3 is cut to two.
    EXPECT_EQ(filtered[2].o2Volts, 1.0);
    EXPECT_EQ(filtered[2].cellPressure, 700.0);
    EXPECT_EQ(filtered[3].co2Volts, 3.0); // the median of 2 and 4

    QVXGXCalValues average;
    QVXGXCalComputations::AveragePoints(points, 3, 10, average); // cut to two points
    EXPECT_DOUBLE_EQ(average.co2Volts, 3.0);
    EXPECT_DOUBLE_EQ(average.sampleFlowVolts, 4.0);
    QVXGXCalComputations::AveragePoints(points, -4, 3, average); // from 0
    EXPECT_DOUBLE_EQ(average.o2Volts, 11.0 / 3.0);
    EXPECT_DOUBLE_EQ(average.cellPressure, 1400.0 / 3.0);
    QVXGXCalComputations::AveragePoints(points, 5, 3, average);
    EXPECT_EQ(average.o2Volts, 0.0);
    EXPECT_EQ(average.sampleFlowVolts, 0.0);
}

TEST(QVXGXCalComputationsTest, ResponseTimesOfRisingAndFallingSteps)
{
    const std::vector<double> rising = {0, 0, 1, 3, 6, 9, 10, 10};
    const std::vector<double> falling = {10, 10, 9, 7, 4, 1, 0, 0};
    QVXGXCalComputations calc;
    calc.hardwareType = HARDWARE_TYPE(40);
    struct Case
    {
        double percent, level, time;
    } cases[] = {
        {2.0, 0.2, 0.7}, // first at or past 0.2 is point 2: 0.5 + 2 x 0.1
        {50.0, 5.0, 0.9},
        {90.0, 9.0, 1.0},
        {100.0, 10.0, 1.1},
    };
    for (const Case& c : cases)
    {
        const auto up = calc.FindResponseTime(0.0, 10.0, c.percent, rising, 0.1, 0.5);
        EXPECT_NEAR(up.level, c.level, 1e-12);
        EXPECT_NEAR(up.time, c.time, 1e-12) << c.percent;
        const auto down = calc.FindResponseTime(10.0, 0.0, c.percent, falling, 0.1, 0.5);
        EXPECT_NEAR(down.level, 10.0 - c.level, 1e-12);
        EXPECT_NEAR(down.time, c.time, 1e-12) << c.percent;
    }
    // Type 51 lags one sample: each found time gets a period more.
    calc.hardwareType = HARDWARE_TYPE(51);
    EXPECT_NEAR(calc.FindResponseTime(0.0, 10.0, 2.0, rising, 0.1, 0.5).time, 0.8, 1e-12);

    // A level never reached leaves the time at 0 but still gives the level.
    const auto missed = calc.FindResponseTime(0.0, 100.0, 50.0, rising, 0.1, 0.5);
    EXPECT_EQ(missed.time, 0.0);
    EXPECT_EQ(missed.level, 50.0);
}

TEST(QVXGXCalComputationsTest, EqualAreaPointOfAStep)
{
    QVXGXCalComputations calc;
    calc.hardwareType = HARDWARE_TYPE(51); // no extra period on this path
    // Gained area F = 0 0 4 14 24, missing area B = 26 16 6 0 0: F >= B first
    // at 3; B[2] - F[2] = 2 is nearer than F[3] - B[3] = 14, so point 2.
    auto found = calc.FindResponseTime(0.0, 10.0, 0.0, {0, 0, 4, 10, 10}, 1.0, 0.5);
    EXPECT_EQ(found.time, 2.5);
    EXPECT_EQ(found.level, 4.0);

    // An undershoot before and an overshoot after the step bound the sums:
    // F counts from point 2 (0 5 15 27 37), B from point 4 down (35 26 15 5
    // 0): F >= B first at 3.
    found = QVXGXCalComputations::FindEqualAreaTime(0.0, 10.0, {1, -1, 0, 5, 10, 12, 10}, 1.0, 0.0);
    EXPECT_EQ(found.time, 3.0);
    EXPECT_EQ(found.level, 5.0);

    // Falling: the mirror of the first.
    found = QVXGXCalComputations::FindEqualAreaTime(10.0, 0.0, {10, 10, 6, 0, 0}, 1.0, 0.0);
    EXPECT_EQ(found.time, 2.0);
    EXPECT_EQ(found.level, 6.0);

    found = QVXGXCalComputations::FindEqualAreaTime(0.0, 10.0, {}, 1.0, 0.75);
    EXPECT_EQ(found.time, 0.75);
    EXPECT_EQ(found.level, 0.0);
    found = QVXGXCalComputations::FindEqualAreaTime(0.0, 10.0, {7}, 1.0, 0.75);
    EXPECT_EQ(found.time, 0.75);
    EXPECT_EQ(found.level, 7.0);
}

namespace
{
// Reference 21 % O2, 0 % CO2 first, then 12 % O2 with 5 % CO2. Volts chosen
// so the sums are exact: O2 offset 0, gain 8 (21 % at 2.625 V, 12 % at
// 1.5 V); CO2 offset 0.25, gain 5 (0 % at 0.25 V, 5 % at 1.25 V).
struct CalFixture
{
    QVXGXCalComputations calc;
    QVXGXCalComputations::Gas first;
    QVXGXCalComputations::Gas second;
    GX_CAL_RESULTS results;

    explicit CalFixture(int hardwareType)
    {
        calc.hardwareType = HARDWARE_TYPE(hardwareType);
        calc.sampleFrequency = 10.0;
        calc.co2Available = true;
        calc.setup.o2TimeOffset = 0.5;
        calc.setup.co2TimeOffset = 0.3;
        calc.setup.o2PhaseDelayPercent = 50.0;
        calc.setup.co2PhaseDelayPercent = 50.0;
        first.o2Percent = 21.0;
        first.values = QVXGXCalValues{Volts(2.625, 0.25, 700.0, 1.0)};
        second.o2Percent = 12.0;
        second.co2Percent = 5.0;
        second.values = QVXGXCalValues{Volts(1.5, 1.25, 700.0, 2.0)};
        // O2 21 21 21 18 15 12 12 12 %, CO2 0 0 0 0 2.5 5 5 5 %; the
        // sample flow steps from 1 to 2 V at point 1.
        const double o2[] = {2.625, 2.625, 2.625, 2.25, 1.875, 1.5, 1.5, 1.5};
        const double co2[] = {0.25, 0.25, 0.25, 0.25, 0.75, 1.25, 1.25, 1.25};
        for (int i = 0; i < 8; ++i)
            results.points.push_back(Volts(o2[i], co2[i], 700.0, i == 0 ? 1.0 : 2.0));
    }
};
} // namespace

TEST(QVXGXCalComputationsTest, CalibrationFromTwoGasesAndTheStep)
{
    // Sample-flow 2 % time: point 1, 0.1 s (type 51: 0.2 s). Type 57 takes it
    // off the time offsets, type 40 keeps it, type 51 takes 0.2 off and adds
    // a period to each found time.
    struct Case
    {
        int type;
        double o2Offset, co2Offset, lag;
    } cases[] = {{57, 0.4, 0.2, 0.0}, {40, 0.5, 0.3, 0.0}, {51, 0.3, 0.1, 0.1}};
    for (const Case& c : cases)
    {
        CalFixture f(c.type);
        f.calc.ComputeCalResults(f.first, f.second, f.results);
        const GX_CAL_RESULTS& r = f.results;
        EXPECT_NEAR(r.o2.gain, 8.0, 1e-12);
        EXPECT_NEAR(r.o2.offset, 0.0, 1e-12);
        EXPECT_NEAR(r.co2.gain, 5.0, 1e-12);
        EXPECT_NEAR(r.co2.offset, 0.25, 1e-12);
        EXPECT_EQ(r.o2.firstVolts, 2.625);
        EXPECT_EQ(r.co2.secondVolts, 1.25);
        EXPECT_EQ(r.samplePeriod, 0.1);
        EXPECT_NEAR(r.points[3].o2Percent, 18.0, 1e-12);
        EXPECT_NEAR(r.points[4].co2Percent, 2.5, 1e-12);

        EXPECT_NEAR(r.o2.timeOffset, c.o2Offset, 1e-12) << c.type;
        EXPECT_NEAR(r.co2.timeOffset, c.co2Offset, 1e-12) << c.type;
        // O2 falls 21 -> 12: 2 % (20.82) at point 3, 50 % (16.5) at 4, 90 %
        // and 100 % at 5.
        EXPECT_NEAR(r.o2.level2, 20.82, 1e-12);
        EXPECT_NEAR(r.o2.time2, c.o2Offset + 0.3 + c.lag, 1e-12) << c.type;
        EXPECT_NEAR(r.o2.phaseDelay, c.o2Offset + 0.4 + c.lag, 1e-12);
        EXPECT_NEAR(r.o2.phaseDelayLevel, 16.5, 1e-12);
        EXPECT_NEAR(r.o2.time90, c.o2Offset + 0.5 + c.lag, 1e-12);
        EXPECT_NEAR(r.o2.time100, c.o2Offset + 0.5 + c.lag, 1e-12);
        // CO2 rises 0 -> 5: 2 % and 50 % at point 4, 90 % and 100 % at 5.
        EXPECT_NEAR(r.co2.time2, c.co2Offset + 0.4 + c.lag, 1e-12);
        EXPECT_NEAR(r.co2.phaseDelay, c.co2Offset + 0.4 + c.lag, 1e-12);
        EXPECT_NEAR(r.co2.time100, c.co2Offset + 0.5 + c.lag, 1e-12);
        EXPECT_NEAR(r.co2.level100, 5.0, 1e-12);
    }
}

TEST(QVXGXCalComputationsTest, CO2KeepsItsResetValuesWhenNotCalibrated)
{
    for (bool sameCO2 : {false, true})
    {
        CalFixture f(57);
        if (sameCO2)
            f.second.co2Percent = f.first.co2Percent;
        else
            f.calc.co2Available = false;
        f.calc.ComputeCalResults(f.first, f.second, f.results);
        EXPECT_NEAR(f.results.o2.gain, 8.0, 1e-12);
        EXPECT_EQ(f.results.co2.gain, 1.0);
        EXPECT_EQ(f.results.co2.offset, 0.0);
        EXPECT_EQ(f.results.co2.firstVolts, 0.0);
        EXPECT_EQ(f.results.co2.time2, 0.0);
        EXPECT_EQ(f.results.co2.phaseDelay, 0.0);
        // Its time offset is still the set-up's, less the sample-flow delay.
        EXPECT_NEAR(f.results.co2.timeOffset, 0.2, 1e-12);
    }
}

TEST(QVXGXCalComputationsTest, ZeroPhaseDelayPercentTakesTheEqualAreaPoint)
{
    CalFixture f(51);
    f.calc.setup.o2PhaseDelayPercent = 0.0;
    f.calc.ComputeCalResults(f.first, f.second, f.results);
    // O2 falls 21 21 21 18 15 12 12 12. Gained area (from point 0) 0 0 0 3 9
    // 18 27 36, missing (from point 7 down) 36 27 18 9 3 0 0 0: first equal
    // or past at 4 (9 >= 3); B - F = 6 at 3 is not less than F - B = 6 at 4.
    EXPECT_NEAR(f.results.o2.phaseDelay, 0.3 + 0.4, 1e-12); // no extra period
    EXPECT_NEAR(f.results.o2.phaseDelayLevel, 15.0, 1e-12);
}

TEST(QVXGXCalComputationsTest, ResetResultsAndCheckResults)
{
    CalFixture f(57);
    f.results.referenceFirst = false;
    f.calc.ComputeCalResults(f.first, f.second, f.results);
    f.results.flushTime = 20.0;
    ResetCalResults(f.results);
    EXPECT_TRUE(f.results.referenceFirst);
    EXPECT_EQ(f.results.o2.gain, 1.0);
    EXPECT_EQ(f.results.co2.time100, 0.0);
    EXPECT_TRUE(f.results.points.empty());
    EXPECT_EQ(f.results.flushTime, 0.0);

    GX_CAL_CHECK_RESULTS check;
    check.flags = 3;
    check.co2.gain = 4.0;
    check.o2.level = 20.0;
    check.Reset();
    EXPECT_EQ(check.flags, 0u);
    EXPECT_EQ(check.co2.gain, 1.0);
    EXPECT_EQ(check.o2.gain, 1.0);
    EXPECT_EQ(check.o2.level, 0.0);
}

TEST(QVXGXCalComputationsTest, VerificationAgainstRoomAir)
{
    QVXGXCalComputations calc;
    calc.ambientTemperature = 20.0;
    calc.ambientPressure = 760.0;
    calc.co2Model = Identity();
    calc.setup.co2SetupBarommHg = 760.0;
    calc.setup.co2HiSampPr = 600.0; // a drop of 160 mmHg at set-up
    calc.setup.o2HiOffset = 0.1;
    calc.setup.co2HiGain = 2.0;
    calc.setup.co2HiCalV = 1.5;
    calc.setup.o2HiPhaseDelay = 0.7;
    calc.setup.co2HiPhaseDelay = 0.6;

    QVXGXCalValues pumpOff{Volts(0.0, 0.75, 590.0)};
    QVXGXCalValues pumpOn{Volts(4.0, 0.5, 590.0)};
    QVXGXCalValues dimmed{Volts(0.0, 1.25, 590.0)};
    GX_CAL_CHECK_RESULTS check;
    calc.ComputeCheckResults(pumpOff, pumpOn, dimmed, 10.0, check);
    EXPECT_EQ(check.flags, 0u); // a drop of 170, 10 more than at set-up
    EXPECT_EQ(check.pumpOnPressure, 590.0);
    EXPECT_NEAR(check.o2.level, 20.946, 1e-9);
    // O2: 0 % at 0.1 + 0 V, 20.946 % at 4.0 V: offset 0.1, gain 20.946 / 3.9.
    EXPECT_NEAR(check.o2.offset, 0.1, 1e-12);
    EXPECT_NEAR(check.o2.gain, 20.946 / 3.9, 1e-9);
    // CO2 level: 1 x 1 x (0.75 - 0.5) x 2 = 0.5; gain 1.5 / (1.25 - 0.5) = 2;
    // offset 0.5 - 0.5 / 2 = 0.25.
    EXPECT_NEAR(check.co2.level, 0.5, 1e-12);
    EXPECT_NEAR(check.co2.gain, 2.0, 1e-12);
    EXPECT_NEAR(check.co2.offset, 0.25, 1e-12);
    EXPECT_EQ(check.o2.phaseDelay, 0.7);
    EXPECT_EQ(check.co2.phaseDelay, 0.6);

    // A drop of 220 (60 past the set-up's), a gain 2 above 1.1 x 1.5, and
    // a pump-off pressure 1.5 times the pump-on one: level (0.75 - 0.5) x
    // 1.5 = 0.375, / (1.5 - 1) = 0.75.
    pumpOn.cellPressure = 540.0;
    pumpOff.cellPressure = 810.0;
    calc.setup.co2HiGain = 1.5;
    check.Reset();
    calc.ComputeCheckResults(pumpOff, pumpOn, dimmed, 10.0, check);
    EXPECT_EQ(check.flags,
              GX_CAL_CHECK_RESULTS::PressureDropTooLarge | GX_CAL_CHECK_RESULTS::CO2GainOutOfTolerance);
    EXPECT_NEAR(check.co2.level, 0.75, 1e-12);
    // No tolerance, no gain flag.
    check.Reset();
    calc.ComputeCheckResults(pumpOff, pumpOn, dimmed, 0.0, check);
    EXPECT_EQ(check.flags, GX_CAL_CHECK_RESULTS::PressureDropTooLarge);
}

TEST(QVXGXCalComputationsTest, DebugDumpIsOffByDefaultAndClampsPercents)
{
    QVXFreshSettings settings;
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 16, 5, 9));
    QVXSetWallClock(wall);

    CalFixture quiet(57);
    quiet.calc.ComputeCalResults(quiet.first, quiet.second, quiet.results);
    EXPECT_TRUE(quiet.calc.GetLastDumpPath().empty());

    CalFixture f(57);
    f.calc.SetDebugDump(true);
    // One reading far below the offset and one far above the range.
    f.results.points[6].o2Volts = 20.0; // 160 %
    f.results.points[7].co2Volts = 0.0; // -1.25 %
    f.calc.ComputeCalResults(f.first, f.second, f.results);
    QVXSetWallClock(nullptr);
    EXPECT_EQ(f.calc.GetLastDumpPath(), settings.Home() + "GXCal1213160509.txt");
    const std::string text = QVXReadWholeFile(f.calc.GetLastDumpPath());
    EXPECT_EQ(text.find("LoFloV Response Times 0.100, 0.100, 0.100\n"
                        "O2 Response Times 0.300, 0.400, 0.500\n"
                        "CO2 Response Times 0.400, 0.400, 0.500\n"
                        "O2 Phase Delay 0.800\n"
                        "CO2 Phase Delay 0.600\n"
                        "<KTRTester Table 1.00 GXCalDebug 8,4,0,12,5,t,1,12,5,f,5,12,5,f,6,12,5,f>\n"),
              0u)
        << text;
    EXPECT_NE(text.find("100.00000"), std::string::npos) << text;
    EXPECT_EQ(text.find("160.0"), std::string::npos);
    EXPECT_EQ(text.find("-1.25"), std::string::npos);
    EXPECT_NE(text.find("<KTRTester Table End>"), std::string::npos);
}

namespace
{
using controllertests::MakeTestDevice;
using controllertests::SIM_IOMAN;

// The four analyzer inputs straight from the simulated instrument.
QVXSimConfig AnalyzerConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_O2V, 0}, {CHAN_CO2V, 1}, {CHAN_BarommHg, 2}, {CHAN_LoFlowV, 3}};
    config.autoFrames = 1;
    return config;
}
} // namespace

TEST(QVXGXCalComputationsTest, ReadsTheHardwareAndConvertsTheNewestSample)
{
    QVXFreshSettings settings;
    QVXSimIOManScope sims{{SIM_IOMAN}, AnalyzerConfig()};
    QVXVKTRBoss boss{MakeTestDevice};
    ASSERT_TRUE(boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(51), HARDWARE_COM_PORT(1))));
    boss.SetEnvironment(24.0, 745.0, 35.0);
    boss.SetDevSpecDouble(0, HWS_O2HiCellPrBias, 40.0);
    boss.SetDevSpecDouble(0, HWS_CO2HiCellPrBias, 60.0);
    boss.SetDevSpecDouble(0, HWS_GXStdHiSampPr, 700.0);
    boss.SetDevSpecDouble(0, HWS_GXCalCO2PDRespPct, 30.0);
    boss.SetDevSpecDouble(0, HWS_GXDryLineEffPct, 80.0);

    QVXGXCalComputations calc(boss);
    EXPECT_EQ(calc.hardwareType, HARDWARE_TYPE(51));
    EXPECT_EQ(calc.ambientPressure, 745.0);
    EXPECT_EQ(calc.ambientHumidity, 35.0);
    EXPECT_EQ(calc.setup.o2HiCellPrBias, 40.0);
    EXPECT_EQ(calc.setup.co2HiCellPrBias, 60.0);
    EXPECT_EQ(calc.setup.co2PhaseDelayPercent, 30.0);
    EXPECT_EQ(calc.setup.dryLineEfficiencyPercent, 80.0);
    EXPECT_TRUE(calc.co2Available);

    sims.made.at(0)->SetGenerator(
        [](int, int slot)
        {
            const double inputs[] = {2.625, 1.25, 660.0, 1.5};
            return slot < 4 ? inputs[slot] : 0.0;
        });
    for (int channel : {CHAN_O2V, CHAN_CO2V, CHAN_BarommHg, CHAN_LoFlowV})
        ASSERT_TRUE(boss.ActivateChannel(channel));
    boss.SetSampleFrequency(100);
    ASSERT_TRUE(boss.StartSampling());
    int silent = 0;
    ASSERT_TRUE(boss.WaitForDataReady(2000, silent));
    GX_CAL_POINT point;
    const QVXChanModel none;
    calc.ReadPoint(point, none, 8.0, 0.0, none, 5.0, 0.25, 1.0, 1.0);
    boss.StopSampling();
    EXPECT_EQ(point.o2Volts, 2.625);
    EXPECT_EQ(point.cellPressure, 660.0);
    EXPECT_EQ(point.sampleFlowVolts, 1.5);
    // O2: 21 % x (700 + 40) / (660 + 40); CO2: 5 % x (700 + 60) / (660 + 60).
    EXPECT_NEAR(point.o2Percent, 21.0 * 740.0 / 700.0, 1e-9);
    EXPECT_NEAR(point.co2Percent, 5.0 * 760.0 / 720.0, 1e-9);
}
