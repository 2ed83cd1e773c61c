#include "QVXGXDerivedData.h"

#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
constexpr double REST_END = 120.0;
constexpr double RECOVERY_START = 720.0;
// The V-slope bends at VO2 1900 mL/min (420 s); ventilation leaves the CO2
// output at 600 s.
constexpr double AT_TIME = 420.0;
constexpr double RC_TIME = 600.0;
// Within 15 breaths of 2 s.
constexpr double TOLERANCE_SECONDS = 30.0;

class Noise
{
public:
    // Multiplicative noise of about +-1 %.
    double Factor()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return 1.0 + 0.01 * (static_cast<double>(m_state >> 16) / 32767.5 - 1.0);
    }

private:
    uint32_t m_state = 7u;
};

// The shape of a ramp test: rest, a ramp of VO2 with its threshold and
// compensation point, recovery, and a stretch without a breath (the breaths
// after gapFrom, up to gapTo). The defaults are the twelve-minute test above.
struct Shape
{
    double restEnd = REST_END;
    double recoveryStart = RECOVERY_START;
    double threshold = AT_TIME;
    double compensation = RC_TIME;
    // mL/min per second up the ramp and down in recovery.
    double VO2Rise = 5.0;
    double VO2Fall = 20.0;
    // The share VE / VCO2 climbs each second after the compensation point,
    // and the share it stands above its lowest at rest, falling to it at the
    // threshold.
    double compensationRise = 0.004;
    double restVentilationExcess = 0.0;
    // Breath length at rest and at the end of the ramp.
    double restBreathSeconds = 2.0;
    double peakBreathSeconds = 2.0;
    // CO2 leaves more slowly than O2 in recovery, as it does in a patient:
    // the exchange ratio stays above 1 after the ramp.
    bool CO2LagsInRecovery = false;
    double gapFrom = 0.0;
    double gapTo = 0.0;
};

// Piecewise linear exercise test: VO2 ramps from 400 mL/min; VCO2 follows
// VO2 with slope 0.95 below the threshold and 1.35 above; VE / VCO2 falls to
// its lowest at the threshold, is flat until the compensation point and
// climbs after it.
void FillThresholdTest(GXVisit& test, double endTime = 800.0, bool noise = true, const Shape& shape = {})
{
    Noise generator;
    const double thresholdVO2 = 400.0 + shape.VO2Rise * (shape.threshold - shape.restEnd);
    const double peakVO2 = 400.0 + shape.VO2Rise * (shape.recoveryStart - shape.restEnd);
    auto CO2Output = [&](double VO2)
    {
        return VO2 <= thresholdVO2 ? 0.95 * VO2 - 60.0
                                   : 0.95 * thresholdVO2 - 60.0 + 1.35 * (VO2 - thresholdVO2);
    };
    double time = 0.0;
    while (time <= endTime)
    {
        const double ramp = std::clamp(time - shape.restEnd, 0.0, shape.recoveryStart - shape.restEnd);
        double VO2 = 400.0 + shape.VO2Rise * ramp;
        double VCO2 = CO2Output(VO2);
        if (time > shape.recoveryStart)
        {
            const double recovered = time - shape.recoveryStart;
            VO2 = std::max(400.0, peakVO2 - shape.VO2Fall * recovered);
            VCO2 = shape.CO2LagsInRecovery
                       ? std::max(CO2Output(400.0), CO2Output(peakVO2) - 0.5 * shape.VO2Fall * recovered)
                       : CO2Output(VO2);
        }
        const double belowThreshold = std::max(0.0, (thresholdVO2 - VO2) / (thresholdVO2 - 400.0));
        double ventilation =
            VCO2 * 0.025 * (1.0 + shape.restVentilationExcess * belowThreshold) *
            (1.0 + shape.compensationRise *
                       std::max(0.0, std::min(time, shape.recoveryStart) - shape.compensation));
        if (noise)
        {
            VO2 *= generator.Factor();
            VCO2 *= generator.Factor();
            ventilation *= generator.Factor();
        }
        const double effort = peakVO2 > 400.0 ? (VO2 - 400.0) / (peakVO2 - 400.0) : 0.0;
        const double breathSeconds =
            shape.restBreathSeconds -
            (shape.restBreathSeconds - shape.peakBreathSeconds) * std::clamp(effort, 0.0, 1.0);
        if (!(time > shape.gapFrom && time <= shape.gapTo))
        {
            MeasuredBreath breath;
            breath.time = time;
            breath.totalTime = breathSeconds;
            breath.VO2 = VO2;
            breath.VCO2 = VCO2;
            breath.ventilation = ventilation;
            breath.tidalVolume = ventilation * 1000.0 / (60.0 / breathSeconds);
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        time += breathSeconds;
    }
}

struct ATMethodScope
{
    explicit ATMethodScope(int method) { QVXGXDerivedData::SetATMethod(method); }
    ~ATMethodScope() { QVXGXDerivedData::SetATMethod(0); }
};
} // namespace

TEST(QVXGXThresholds, VSlopeFindsTheThresholdAndVentilationTheCompensationPoint)
{
    GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    FillThresholdTest(test);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    const int AT = derived.DetectAT();
    EXPECT_NEAR(AT, AT_TIME, TOLERANCE_SECONDS);

    test.visit.GetGXTest().SetATElapsedTime(AT);
    const int RC = derived.DetectRC();
    EXPECT_NEAR(RC, RC_TIME, TOLERANCE_SECONDS);
}

TEST(QVXGXThresholds, NothingToDetectGivesTheNeutralResults)
{
    // No breath between exercise and recovery start.
    {
        GXVisit test(400, 400, true);
        FillThresholdTest(test);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        EXPECT_EQ(derived.DetectAT(), 0);
        test.visit.GetGXTest().SetATElapsedTime(0);
        EXPECT_EQ(derived.DetectRC(), -1);
    }
    // A flat test: VO2 does not rise over time.
    {
        GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
        synthetic::FillFlatTest(test);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        EXPECT_EQ(derived.DetectAT(), 0);
    }
    // A short exercise phase without a time-based candidate.
    for (double end : {130.0, 140.0, 150.0})
    {
        GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
        FillThresholdTest(test, end, false);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        const int AT = derived.DetectAT();
        EXPECT_GE(AT, 0);
        EXPECT_LE(AT, end);
    }
    // CO2 output equal to the O2 uptake all through: the lines below and
    // above any candidate are one line, which crosses nowhere; the exercise
    // start is no threshold.
    {
        GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
        for (double time = 0.0; time <= RECOVERY_START; time += 2.0)
        {
            MeasuredBreath breath;
            breath.time = time;
            breath.totalTime = 2.0;
            breath.VO2 = 400.0 + 5.0 * std::max(0.0, time - REST_END);
            breath.VCO2 = breath.VO2;
            breath.ventilation = breath.VCO2 * 0.025;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        EXPECT_EQ(derived.DetectAT(), 0);
    }
}

TEST(QVXGXThresholds, CompensationPointNeedsMoreThanThirtyBreaths)
{
    GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    FillThresholdTest(test);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Recovery starts at row 360 (breath 359): 30 breaths from breath 329
    // are too few for the slopes either side of a point, and the threshold's
    // time is no compensation point.
    test.visit.GetGXTest().SetATElapsedTime(660);
    ASSERT_EQ(derived.GetATBreath(), 329);
    ASSERT_EQ(derived.GetRecoveryStartBreath(), 359);
    EXPECT_EQ(derived.DetectRC(), -1);
    test.visit.GetGXTest().SetATElapsedTime(-1);
    EXPECT_EQ(derived.DetectRC(), -1);
}

TEST(QVXGXThresholds, RERCrossingMethod)
{
    ATMethodScope method(2);
    GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    // Up to recovery start: VCO2 overtakes VO2 where 0.95 x 1900 - 60 +
    // 1.35 (VO2 - 1900) = VO2, at VO2 2342.9 mL/min, 508.6 s.
    FillThresholdTest(test, RECOVERY_START, false);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    EXPECT_EQ(derived.DetectAT(), 508);

    GXVisit high(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    for (double time = 0.0; time <= 60.0; time += 2.0)
    {
        MeasuredBreath breath;
        breath.time = time;
        breath.VO2 = 300.0;
        breath.VCO2 = 330.0;
        synthetic::AddMeasuredBreath(high.RawData(), breath);
    }
    QVXGXDerivedData always;
    ASSERT_TRUE(synthetic::Compute(high, always, 0));
    EXPECT_EQ(always.DetectAT(), 0);
}

TEST(QVXGXThresholds, FatOxidationThresholdLiesHalfWayFromTheFatPeakToItsSteepestFall)
{
    // Without noise the fat oxidation follows VO2 - VCO2: 0.05 VO2 + 60,
    // rising 0.25 mL/min a second up to the bend at 420 s, then -0.35 VO2 +
    // 820, falling 1.75 a second to nothing at 508.6 s, nothing until the
    // recovery brings it back after 772.9 s. The 8-row (16 s) running mean
    // peaks where its window ends are equal, at 421.75 s: the peak row is
    // that of 424 s. The running mean falls from there to 522.6 s, steepest
    // in the middle (472 s); the running mean of the slopes lags 7 s more:
    // 480 s. Half-way between rows 212 (424 s) and 240 (480 s): 452 s.
    ATMethodScope method(1);
    GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    FillThresholdTest(test, 800.0, false);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    EXPECT_NEAR(derived.DetectAT(), 452, 2);
}

TEST(QVXGXThresholds, FatOxidationMethodLeavesItsCurves)
{
    ATMethodScope method(1);
    GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    FillThresholdTest(test);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    const int AT = derived.DetectAT();
    EXPECT_GT(AT, 0);
    EXPECT_LT(AT, 800);
    bool curve = false;
    for (int row = 0; row < derived.GetRowCount(); ++row)
    {
        EXPECT_GE(derived.GetCellValue(row, 208, false), 0.0F);
        curve = curve || derived.GetCellValue(row, 209, false) > 0.0F;
    }
    EXPECT_TRUE(curve);

    GXVisit shortTest(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    FillThresholdTest(shortTest, 8.0);
    QVXGXDerivedData few;
    ASSERT_TRUE(synthetic::Compute(shortTest, few, 0));
    EXPECT_EQ(few.DetectAT(), 0);
}

// A stretch without a breath leaves a 15-s row empty. Every detector passes
// over it and finds what it finds on the whole test within a window; read as
// VO2, VCO2, RER and VE/VCO2 0 it pulled the default method's lines, ended
// the RER crossing's run early and bent the compensation lines. Breath rows,
// which have no empty row, lose only the breaths.
TEST(QVXGXThresholds, EveryDetectorPassesOverAWindowWithoutABreath)
{
    constexpr double WINDOW_SECONDS = 15.0;
    // Long enough for the compensation lines on 15-s rows: more than 30
    // rows from the threshold (420 s) to recovery.
    Shape shape;
    shape.recoveryStart = 960.0;
    shape.compensation = 700.0;
    struct Gap
    {
        double from;
        double to;
        const char* where;
    };
    // VCO2 overtakes VO2 at 508.6 s.
    const Gap gaps[] = {{60.0, 75.0, "before Start Exercise"},
                        {270.0, 285.0, "early in exercise"},
                        {510.0, 540.0, "just past the RER crossing"},
                        {645.0, 660.0, "before the compensation point"},
                        {930.0, 945.0, "at the last exercise window"}};
    // The default, fat-oxidation and RER-crossing thresholds, and the
    // compensation point from the default one.
    const char* const detectors[] = {"default", "fat oxidation", "RER crossing", "RC"};
    auto detect = [&](int16_t averageType, const Shape& test)
    {
        std::array<int, 4> seconds{};
        GXVisit visit(static_cast<int>(REST_END), static_cast<int>(test.recoveryStart), true);
        FillThresholdTest(visit, test.recoveryStart, true, test);
        QVXGXDerivedData derived;
        const int32_t window = averageType == 4 ? static_cast<int32_t>(WINDOW_SECONDS) : 0;
        EXPECT_TRUE(synthetic::Compute(visit, derived, averageType, window, window));
        for (int method = 2; method >= 0; --method)
        {
            ATMethodScope scope(method);
            seconds[static_cast<size_t>(method)] = derived.DetectAT();
        }
        visit.visit.GetGXTest().SetATElapsedTime(seconds[0]);
        seconds[3] = derived.DetectRC();
        return seconds;
    };
    for (int16_t averageType : {4, 0})
    {
        const std::array<int, 4> whole = detect(averageType, shape);
        for (size_t detector = 0; detector < whole.size(); ++detector)
            EXPECT_GT(whole[detector], REST_END) << detectors[detector] << ", averaging " << averageType;
        for (const Gap& gap : gaps)
        {
            Shape withGap = shape;
            withGap.gapFrom = gap.from;
            withGap.gapTo = gap.to;
            const std::array<int, 4> found = detect(averageType, withGap);
            for (size_t detector = 0; detector < whole.size(); ++detector)
                EXPECT_NEAR(found[detector], whole[detector], WINDOW_SECONDS)
                    << detectors[detector] << " " << gap.where << ", averaging " << averageType;
        }
    }
}

namespace
{
const char* const DETECTORS[] = {"default AT", "fat-oxidation AT", "RER-crossing AT", "RC"};

// A ramp test with its own threshold and compensation point, breathing 12
// a minute at rest and 41 at the peak.
struct Ramp
{
    const char* name;
    Shape shape;
    double endTime;
    // Where Start Rec is pressed; at the end of the ramp when 0.
    double recoveryMark = 0.0;
};

// Breaths of 5 s at rest to 1.45 s at the peak, a third more ventilation at
// rest, the CO2 output lagging in recovery.
Ramp BreathingRamp(const char* name, double endTime)
{
    Ramp ramp{name, {}, endTime};
    ramp.shape.restBreathSeconds = 5.0;
    ramp.shape.peakBreathSeconds = 1.45;
    ramp.shape.restVentilationExcess = 1.0 / 3.0;
    ramp.shape.CO2LagsInRecovery = true;
    return ramp;
}

// The exercise road of the README played four times as fast: 45 s of rest,
// the ramp to 200 s, a minute of recovery.
Ramp ShortRamp()
{
    Ramp ramp = BreathingRamp("short ramp", 255.0);
    Shape& shape = ramp.shape;
    shape.restEnd = 45.0;
    shape.recoveryStart = 200.0;
    shape.threshold = 133.0;
    shape.compensation = 172.0;
    shape.VO2Rise = 14.5;
    shape.VO2Fall = 80.0;
    shape.compensationRise = 0.016;
    return ramp;
}

// The same road at its own pace: 3 min rest, a ten-minute ramp, 4 min of
// recovery.
Ramp TenMinuteRamp()
{
    Ramp ramp = BreathingRamp("ten-minute ramp", 1020.0);
    Shape& shape = ramp.shape;
    shape.restEnd = 180.0;
    shape.recoveryStart = 780.0;
    shape.threshold = 495.0;
    shape.compensation = 653.0;
    shape.VO2Rise = 3.75;
    shape.VO2Fall = 20.0;
    shape.compensationRise = 0.004;
    return ramp;
}

// An averaging the page offers and its settings.
struct Averaging
{
    const char* name;
    int16_t type;
    int32_t x;
    int32_t y;
};

// The points the screen stores at End on these rows: the three thresholds,
// and the compensation point from the default one.
std::array<int, 4> DetectEveryPoint(const Ramp& ramp, const Averaging& averaging)
{
    std::array<int, 4> seconds{};
    const double recoveryMark = ramp.recoveryMark > 0.0 ? ramp.recoveryMark : ramp.shape.recoveryStart;
    GXVisit visit(static_cast<int>(ramp.shape.restEnd), static_cast<int>(recoveryMark), true);
    FillThresholdTest(visit, ramp.endTime, true, ramp.shape);
    // Rest, the threshold and the peak, as a technician marks them.
    for (double at :
         {ramp.shape.restEnd - 30.0, ramp.shape.threshold - 15.0, ramp.shape.recoveryStart - 30.0})
        visit.visit.GetGXTest().AddDataWindow(static_cast<int32_t>(at), static_cast<int32_t>(at + 30.0));
    QVXGXDerivedData derived;
    EXPECT_TRUE(synthetic::Compute(visit, derived, averaging.type, averaging.x, averaging.y));
    for (int method = 2; method >= 0; --method)
    {
        ATMethodScope scope(method);
        seconds[static_cast<size_t>(method)] = derived.DetectAT();
    }
    visit.visit.GetGXTest().SetATElapsedTime(seconds[0]);
    seconds[3] = derived.DetectRC();
    return seconds;
}

// Every averaging the page offers, with the settings it is used with.
const Averaging OFFERED_AVERAGINGS[] = {
    {"breath by breath", 0, 0, 0}, {"10 s", 4, 10, 10},           {"15/15", 4, 15, 15},
    {"30/30", 4, 30, 30},          {"30/15", 4, 30, 15},          {"last 5 of 180", 4, 5, 180},
    {"last 10 of 30", 4, 10, 30},  {"second by second", 6, 0, 0}, {"data windows", 5, 0, 0},
    {"running 8", 1, 0, 0},        {"mid 5 of 7", 2, 0, 0},       {"median of 7", 3, 0, 0},
    {"time window 40", 7, 0, 0}};
} // namespace

// Every detector reads the test's own breaths, whatever the screen's
// averaging: on every averaging it stores the very point the breath rows
// give (on "last 5 of 180" it found nothing, on 15/15 a window's end).
TEST(QVXGXThresholds, EveryDetectorStoresTheBreathRowsPointOnEveryAveraging)
{
    const Averaging breathByBreath{"breath by breath", 0, 0, 0};
    for (const Ramp& ramp : {ShortRamp(), TenMinuteRamp()})
    {
        const std::array<int, 4> breaths = DetectEveryPoint(ramp, breathByBreath);
        EXPECT_NEAR(breaths[0], ramp.shape.threshold, 15.0) << ramp.name;
        EXPECT_NEAR(breaths[3], ramp.shape.compensation, 15.0) << ramp.name;
        for (size_t detector = 0; detector < breaths.size(); ++detector)
            EXPECT_GT(breaths[detector], ramp.shape.restEnd) << ramp.name << ", " << DETECTORS[detector];
        for (const Averaging& averaging : OFFERED_AVERAGINGS)
        {
            const std::array<int, 4> found = DetectEveryPoint(ramp, averaging);
            for (size_t detector = 0; detector < found.size(); ++detector)
                EXPECT_EQ(found[detector], breaths[detector])
                    << ramp.name << ", " << averaging.name << ", " << DETECTORS[detector];
        }
    }
}

// Start Rec pressed late: the breaths between the end of the ramp and the
// press are recovery breaths (VO2 falling, RER above 1) and never enter a
// detector. Without a work reading the ramp ends at the largest VO2.
TEST(QVXGXThresholds, ALateStartRecLeavesEveryPointOnItsBreath)
{
    for (Ramp ramp : {ShortRamp(), TenMinuteRamp()})
    {
        ramp.endTime = ramp.shape.recoveryStart + 120.0;
        GXVisit onTime(static_cast<int>(ramp.shape.restEnd), static_cast<int>(ramp.shape.recoveryStart),
                       true);
        FillThresholdTest(onTime, ramp.endTime, true, ramp.shape);
        QVXGXDerivedData breaths;
        ASSERT_TRUE(synthetic::Compute(onTime, breaths, 0));
        const std::array<int, 4> expected = DetectEveryPoint(ramp, {"breath by breath", 0, 0, 0});
        for (const int late : {10, 20, 30, 60, 90})
        {
            Ramp pressedLate = ramp;
            pressedLate.recoveryMark = ramp.shape.recoveryStart + late;
            const std::array<int, 4> found = DetectEveryPoint(pressedLate, {"breath by breath", 0, 0, 0});
            for (size_t detector = 0; detector < found.size(); ++detector)
            {
                ASSERT_GT(expected[detector], 0) << ramp.name << ", " << DETECTORS[detector];
                EXPECT_LE(std::abs(breaths.GetBreathIndexFromTime(found[detector]) -
                                   breaths.GetBreathIndexFromTime(expected[detector])),
                          1)
                    << ramp.name << ", " << late << " s late, " << DETECTORS[detector] << ": "
                    << found[detector] << " s against " << expected[detector] << " s";
            }
        }
    }
}

namespace
{
// Where an averaging's row stands for a moment of the test: the row whose
// window holds the breath of that time, or none; a row of its own for each
// breath on the averagings that keep one.
int RowHolding(const QVXGXDerivedData& derived, const GXVisit& visit, const Averaging& averaging, double time)
{
    const int rows = derived.GetRowCount();
    if (averaging.type == 4)
    {
        const double step = averaging.y;
        const double span = std::min(averaging.x, averaging.y);
        const int bin = std::max(0, static_cast<int>(std::ceil(time / step)) - 1);
        double start = (bin + 1) * step - span;
        if (bin == rows - 2)
        {
            double lastTime = 0.0;
            for (const double value : *visit.visit.GetGXTest().GetRawData().GetChannelData(CHAN_Time))
                lastTime = std::max(lastTime, value);
            start = std::max(bin * step, lastTime - span);
        }
        return bin + 1 < rows && time >= start ? bin + 1 : -1;
    }
    if (averaging.type == 5)
    {
        const auto& windows = visit.visit.GetGXTest().GetDataWindows();
        for (size_t window = 0; window < windows.size(); ++window)
            if (time >= windows[window].start && time <= windows[window].end)
                return static_cast<int>(window) + 1;
        return -1;
    }
    if (averaging.type == 6)
    {
        for (int row = 1; row < rows; ++row)
            if (std::abs(derived.GetCellValue(row, 22, false) - (std::floor(time / 10.0) * 10.0 + 5.0)) <
                1e-3)
                return row;
        return -1;
    }
    return -2;
}
} // namespace

// A stored threshold, compensation point and RER = 1 read on every
// averaging as the row that holds their breath, or as none where no row
// does: never another window's values, never one row for both points.
TEST(QVXGXThresholds, EveryMomentReadsTheRowThatHoldsItsBreathOrNone)
{
    for (const Ramp& ramp : {ShortRamp(), TenMinuteRamp()})
    {
        const std::array<int, 4> points = DetectEveryPoint(ramp, {"breath by breath", 0, 0, 0});
        for (const Averaging& averaging : OFFERED_AVERAGINGS)
        {
            GXVisit visit(static_cast<int>(ramp.shape.restEnd), static_cast<int>(ramp.shape.recoveryStart),
                          true);
            FillThresholdTest(visit, ramp.endTime, true, ramp.shape);
            for (double at :
                 {ramp.shape.restEnd - 30.0, ramp.shape.threshold - 15.0, ramp.shape.recoveryStart - 30.0})
                visit.visit.GetGXTest().AddDataWindow(static_cast<int32_t>(at),
                                                      static_cast<int32_t>(at + 30.0));
            visit.visit.GetGXTest().SetATElapsedTime(points[0]);
            visit.visit.GetGXTest().SetRCElapsedTime(points[3]);
            QVXGXDerivedData breaths;
            ASSERT_TRUE(synthetic::Compute(visit, breaths, 0));
            QVXGXDerivedData derived;
            ASSERT_TRUE(synthetic::Compute(visit, derived, averaging.type, averaging.x, averaging.y));
            struct Moment
            {
                const char* name;
                int breath;
                int read;
                int summary;
            };
            const Moment moments[] = {
                {"AT", breaths.GetATBreath(), derived.GetATBreath(), 10203},
                {"RC", breaths.GetRCBreath(), derived.GetRCBreath(), 10204},
                {"RER = 1", breaths.GetRER1Breath(), derived.GetRER1Breath(), 10221},
            };
            for (const Moment& moment : moments)
            {
                const std::string where = std::string(ramp.name) + ", " + averaging.name + ", " + moment.name;
                ASSERT_GE(moment.breath, 0) << where;
                const double time = breaths.GetCellValue(moment.breath + 1, 22, false);
                int row = RowHolding(derived, visit, averaging, time);
                if (row == -2)
                    row = moment.breath + 1;
                EXPECT_EQ(moment.read, row < 0 ? -1 : row - 1) << where << " at " << time << " s";
                const double expected =
                    row < 0 ? QVXGXDerivedData::EMPTY : derived.GetBreathValue(row - 1, 3058, true);
                EXPECT_EQ(derived.GetSummaryValue(3058, moment.summary), expected) << where;
            }
            if (derived.GetATBreath() >= 0)
            {
                EXPECT_NE(derived.GetATBreath(), derived.GetRCBreath())
                    << ramp.name << ", " << averaging.name;
            }
        }
    }
}

// Threshold times are whole seconds of 32 bits: one of a whole day reads as
// itself, and one past 32,767 s is no wrapped or missing time.
TEST(QVXGXThresholds, AThresholdOfAWholeDayReadsAsItself)
{
    GXVisit test(10, 86500, true);
    for (const double time : {0.0, 5.0, 20870.0, 40000.0, 86400.0})
    {
        MeasuredBreath breath;
        breath.time = time;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    for (const int32_t seconds : {40000, 86400})
    {
        test.visit.GetGXTest().SetATElapsedTime(seconds);
        const int breath = derived.GetATBreath();
        ASSERT_GE(breath, 0) << seconds;
        EXPECT_EQ(derived.GetBreathTime(breath), seconds);
    }
}

// A threshold whose breath is later left out (an exclusion over it, or a
// breath filter that now drops it) is held by no row: it reads as none on
// every averaging, never as the next breath kept.
TEST(QVXGXThresholds, AThresholdOnABreathLeftOutReadsAsNone)
{
    const Ramp ramp = TenMinuteRamp();
    const std::array<int, 4> points = DetectEveryPoint(ramp, {"breath by breath", 0, 0, 0});
    for (const Averaging& averaging : OFFERED_AVERAGINGS)
    {
        GXVisit visit(static_cast<int>(ramp.shape.restEnd), static_cast<int>(ramp.shape.recoveryStart), true);
        FillThresholdTest(visit, ramp.endTime, true, ramp.shape);
        QVXGXTest& test = visit.visit.GetGXTest();
        test.SetATElapsedTime(points[0]);
        test.SetRCElapsedTime(points[3]);
        test.AddExclusion(points[0] - 1, points[0] + 1);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(visit, derived, averaging.type, averaging.x, averaging.y));
        EXPECT_EQ(derived.GetATBreath(), -1) << averaging.name << ", AT at " << points[0] << " s";
        EXPECT_GE(derived.GetRCBreath(), averaging.type == 4 || averaging.type == 5 ? -1 : 0)
            << averaging.name;
    }
}
