#include "GXRampTestServer.h"

#include "QVXAnalyzerScenario.h"

#include <gtest/gtest.h>

#include <vector>

// The analyzer simulator's ramp test as the calculation server computes it
// from the recorded breaths: what an exercise physiologist expects of a
// healthy man on a cycle ramp.
namespace
{
using Scenario = QVXAnalyzerScenario;

constexpr int32_t minutes = 3021;
constexpr int32_t VO2ml = 3058;
constexpr int32_t RER = 1060;
constexpr int32_t work = 1073;
constexpr int32_t VEVCO2 = 3062;

struct Breath
{
    double seconds = 0;
    double watts = 0;
    double VO2 = 0;
    double RER = 0;
    double VEVCO2 = 0;
};

double Mean(const std::vector<Breath>& breaths, double from, double to, double Breath::*value)
{
    double sum = 0;
    int count = 0;
    for (const Breath& breath : breaths)
        if (breath.seconds >= from && breath.seconds < to)
        {
            sum += breath.*value;
            ++count;
        }
    return count == 0 ? 0 : sum / count;
}
} // namespace

TEST(GXRampTestServerTest, TheRampTestIsPhysiologicalThroughTheCalculationServer)
{
    GXRampTestServer ramp;
    IQVXExCalc& server = ramp;
    int32_t slot = -1;
    ASSERT_EQ(server.AddGXCalc(&slot), S_OK);
    ASSERT_EQ(server.InitializeGXCalc(slot), S_OK);
    ASSERT_EQ(server.ComputeGXCalc(slot, 0, 0, 0, 0), S_OK);
    int32_t count = 0;
    ASSERT_EQ(server.GetGXBreathCount(slot, &count), S_OK);
    ASSERT_GT(count, 300);
    std::vector<Breath> breaths(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index)
    {
        Breath& breath = breaths[size_t(index)];
        double time = 0;
        ASSERT_EQ(server.GetGXBxBData(slot, minutes, index, &time), S_OK);
        breath.seconds = 60.0 * time;
        ASSERT_EQ(server.GetGXBxBData(slot, work, index, &breath.watts), S_OK);
        ASSERT_EQ(server.GetGXBxBData(slot, VO2ml, index, &breath.VO2), S_OK);
        ASSERT_EQ(server.GetGXBxBData(slot, RER, index, &breath.RER), S_OK);
        ASSERT_EQ(server.GetGXBxBData(slot, VEVCO2, index, &breath.VEVCO2), S_OK);
    }

    // VO2 rises with the work rate by some 10 mL/min per W once the lag of
    // its kinetics has passed.
    const double rest = Scenario::RAMP_REST_SECONDS;
    const double peak = rest + Scenario::RAMP_SECONDS;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Breath& breath : breaths)
        if (breath.seconds > rest + 120 && breath.seconds < peak)
        {
            n += 1;
            sx += breath.watts;
            sy += breath.VO2;
            sxx += breath.watts * breath.watts;
            sxy += breath.watts * breath.VO2;
        }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_NEAR(slope, 10.0, 1.0);
    EXPECT_NEAR(Mean(breaths, 0, rest, &Breath::VO2), Scenario::RAMP_REST_VO2, 40);
    EXPECT_NEAR(Mean(breaths, peak - 30, peak, &Breath::VO2), Scenario::RampTestPeakVO2(), 200);

    // The exchange ratio: about 0.8 at rest, past 1 at the peak.
    EXPECT_NEAR(Mean(breaths, 0, rest, &Breath::RER), Scenario::RAMP_REST_RER, 0.05);
    EXPECT_GT(Mean(breaths, peak - 30, peak, &Breath::RER), 1.08);

    // VE/VCO2 falls to its lowest between the threshold and the respiratory
    // compensation point and rises again after it.
    const double atRest = Mean(breaths, 0, rest, &Breath::VEVCO2);
    const double nadir = Mean(breaths, Scenario::RampTestThresholdSeconds(),
                              Scenario::RampTestCompensationSeconds(), &Breath::VEVCO2);
    const double atPeak = Mean(breaths, peak - 30, peak, &Breath::VEVCO2);
    EXPECT_GT(atRest, nadir + 5);
    EXPECT_GT(atPeak, nadir + 3);

    // The reviewer's thresholds land on breaths in that order.
    int32_t threshold = -1, compensation = -1, exerciseStart = -1;
    ASSERT_EQ(server.GetGXATBreath(slot, &threshold), S_OK);
    ASSERT_EQ(server.GetGXRCBreath(slot, &compensation), S_OK);
    ASSERT_EQ(server.GetGXExerciseStartBreath(slot, &exerciseStart), S_OK);
    EXPECT_GT(threshold, exerciseStart);
    EXPECT_GT(compensation, threshold);
}
