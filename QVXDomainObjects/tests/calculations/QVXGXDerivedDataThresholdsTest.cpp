#include "QVXGXDerivedData.h"

#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
constexpr double REST_END = 120.0;
constexpr double RECOVERY_START = 720.0;
// The V-slope bends at VO2 1900 mL/min (420 s); ventilation leaves the CO2
// output at 600 s.
constexpr double AT_TIME = 420.0;
constexpr double AT_VO2 = 1900.0;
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

// Where recovery and the compensation point come, and a stretch without a
// breath (the breaths after gapFrom, up to gapTo).
struct Shape
{
    double recoveryStart = RECOVERY_START;
    double compensation = RC_TIME;
    double gapFrom = 0.0;
    double gapTo = 0.0;
};

// Piecewise linear exercise test: VO2 ramps 5 mL/min per second; VCO2
// follows VO2 with slope 0.95 below the threshold and 1.35 above; VE / VCO2
// is flat until the compensation point and climbs after it.
void FillThresholdTest(GXVisit& test, double endTime = 800.0, bool noise = true, const Shape& shape = {})
{
    Noise generator;
    for (double time = 0.0; time <= endTime; time += 2.0)
    {
        const double ramp = std::clamp(time - REST_END, 0.0, shape.recoveryStart - REST_END);
        double VO2 = 400.0 + 5.0 * ramp;
        if (time > shape.recoveryStart)
            VO2 = std::max(400.0, 3400.0 - 20.0 * (time - shape.recoveryStart));
        double VCO2 = VO2 <= AT_VO2 ? 0.95 * VO2 - 60.0 : 0.95 * AT_VO2 - 60.0 + 1.35 * (VO2 - AT_VO2);
        double ventilation =
            VCO2 * 0.025 *
            (1.0 + 0.004 * std::max(0.0, std::min(time, shape.recoveryStart) - shape.compensation));
        if (noise)
        {
            VO2 *= generator.Factor();
            VCO2 *= generator.Factor();
            ventilation *= generator.Factor();
        }
        if (time > shape.gapFrom && time <= shape.gapTo)
            continue;
        MeasuredBreath breath;
        breath.time = time;
        breath.totalTime = 2.0;
        breath.VO2 = VO2;
        breath.VCO2 = VCO2;
        breath.ventilation = ventilation;
        breath.tidalVolume = ventilation * 1000.0 / 30.0;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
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
        for (double time = 0.0; time <= 800.0; time += 2.0)
        {
            MeasuredBreath breath;
            breath.time = time;
            breath.totalTime = 2.0;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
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
}

TEST(QVXGXThresholds, CompensationPointNeedsMoreThanThirtyBreaths)
{
    GXVisit test(static_cast<int>(REST_END), static_cast<int>(RECOVERY_START), true);
    FillThresholdTest(test);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Recovery starts at row 360 (breath 359): 30 breaths from breath 329.
    test.visit.GetGXTest().SetATElapsedTime(660);
    ASSERT_EQ(derived.GetATBreath(), 329);
    ASSERT_EQ(derived.GetRecoveryStartBreath(), 359);
    EXPECT_EQ(derived.DetectRC(), 660);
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
