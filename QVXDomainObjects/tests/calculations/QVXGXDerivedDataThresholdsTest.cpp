#include "QVXGXDerivedData.h"

#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Piecewise linear exercise test: VO2 ramps 5 mL/min per second; VCO2
// follows VO2 with slope 0.95 below the threshold and 1.35 above; VE / VCO2
// is flat until the compensation point and climbs after it.
void FillThresholdTest(GXVisit& test, double endTime = 800.0, bool noise = true)
{
    Noise generator;
    for (double time = 0.0; time <= endTime; time += 2.0)
    {
        const double ramp = std::clamp(time - REST_END, 0.0, RECOVERY_START - REST_END);
        double VO2 = 400.0 + 5.0 * ramp;
        if (time > RECOVERY_START)
            VO2 = std::max(400.0, 3400.0 - 20.0 * (time - RECOVERY_START));
        double VCO2 = VO2 <= AT_VO2 ? 0.95 * VO2 - 60.0 : 0.95 * AT_VO2 - 60.0 + 1.35 * (VO2 - AT_VO2);
        double ventilation =
            VCO2 * 0.025 * (1.0 + 0.004 * std::max(0.0, std::min(time, RECOVERY_START) - RC_TIME));
        if (noise)
        {
            VO2 *= generator.Factor();
            VCO2 *= generator.Factor();
            ventilation *= generator.Factor();
        }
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
