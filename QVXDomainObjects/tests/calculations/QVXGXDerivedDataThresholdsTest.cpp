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
constexpr std::array<int, 4> NOTHING_FOUND = {0, 0, 0, -1};
const char* const DETECTORS[] = {"default AT", "fat-oxidation AT", "RER-crossing AT", "RC"};

// A ramp test with its own threshold and compensation point, breathing 12
// a minute at rest and 41 at the peak; long enough, or not, for every point
// on every averaging whose rows hold every breath.
struct Ramp
{
    const char* name;
    Shape shape;
    double endTime;
    bool holdsEveryPoint;
};

// Breaths of 5 s at rest to 1.45 s at the peak, a third more ventilation at
// rest, the CO2 output lagging in recovery.
Ramp BreathingRamp(const char* name, double endTime, bool holdsEveryPoint)
{
    Ramp ramp{name, {}, endTime, holdsEveryPoint};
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
    Ramp ramp = BreathingRamp("short ramp", 255.0, false);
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
    Ramp ramp = BreathingRamp("ten-minute ramp", 1020.0, true);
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

// An averaging the page offers, the seconds of test one of its rows stands
// for (its time window, or its breaths at the longest breath) and whether
// its rows leave breaths out between them.
struct Averaging
{
    const char* name;
    int16_t type;
    int32_t x;
    int32_t y;
    double windowSeconds;
    bool leavesBreathsOut = false;
};

// The points the screen stores at End on these rows: the three thresholds,
// and the compensation point from the default one.
std::array<int, 4> DetectEveryPoint(const Ramp& ramp, const Averaging& averaging)
{
    std::array<int, 4> seconds{};
    GXVisit visit(static_cast<int>(ramp.shape.restEnd), static_cast<int>(ramp.shape.recoveryStart), true);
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
} // namespace

// Each detector needs the same stretch of test on every averaging: on
// averaged rows it finds the point the breath rows give, within a window, or
// says it found nothing; never another point's time (the threshold's for the
// compensation point, the 3:00 window's on "last 5 of 180"). The short ramp
// holds just enough breaths for the compensation point on breath rows; the
// ten-minute ramp holds every point on every averaging whose rows hold
// every breath. Rows that leave breaths out may leave out the point.
TEST(QVXGXThresholds, EveryDetectorGivesItsOwnPointOrNoneOnEveryAveraging)
{
    constexpr double SLACK_SECONDS = 10.0;
    constexpr double LONGEST_BREATH = 5.0;
    const Averaging breathByBreath{"breath by breath", 0, 0, 0, 0.0};
    const Averaging averagings[] = {{"10 s", 4, 10, 10, 10.0},
                                    {"15/15", 4, 15, 15, 15.0},
                                    {"30/30", 4, 30, 30, 30.0},
                                    {"last 30 of 15", 4, 30, 15, 15.0},
                                    {"last 5 of 180", 4, 5, 180, 5.0, true},
                                    {"last 10 of 30", 4, 10, 30, 10.0, true},
                                    {"second by second", 6, 0, 0, 10.0},
                                    {"data windows", 5, 0, 0, 30.0, true},
                                    {"running 8", 1, 0, 0, 8 * LONGEST_BREATH},
                                    {"mid 5 of 7", 2, 0, 0, 7 * LONGEST_BREATH},
                                    {"median of 7", 3, 0, 0, 7 * LONGEST_BREATH},
                                    {"time window 40", 7, 0, 0, 40 * LONGEST_BREATH}};
    for (const Ramp& ramp : {ShortRamp(), TenMinuteRamp()})
    {
        const std::array<int, 4> breaths = DetectEveryPoint(ramp, breathByBreath);
        EXPECT_NEAR(breaths[0], ramp.shape.threshold, 15.0) << ramp.name;
        EXPECT_NEAR(breaths[3], ramp.shape.compensation, 15.0) << ramp.name;
        for (size_t detector = 0; detector < breaths.size(); ++detector)
            EXPECT_GT(breaths[detector], ramp.shape.restEnd) << ramp.name << ", " << DETECTORS[detector];
        for (const Averaging& averaging : averagings)
        {
            const std::array<int, 4> found = DetectEveryPoint(ramp, averaging);
            for (size_t detector = 0; detector < found.size(); ++detector)
            {
                const std::string where =
                    std::string(ramp.name) + ", " + averaging.name + ", " + DETECTORS[detector];
                if (averaging.leavesBreathsOut)
                {
                    EXPECT_EQ(found[detector], NOTHING_FOUND[detector]) << where;
                }
                else if (ramp.holdsEveryPoint)
                {
                    EXPECT_NE(found[detector], NOTHING_FOUND[detector]) << where;
                }
                if (found[detector] != NOTHING_FOUND[detector])
                {
                    EXPECT_NEAR(found[detector], breaths[detector], averaging.windowSeconds + SLACK_SECONDS)
                        << where;
                }
            }
        }
    }
}
