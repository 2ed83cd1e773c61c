#include "QVXMVVEffort.h"

#include "QVXSyntheticSlowManoeuvres.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The calculation method for one test; the program default is the
// whole-trace method.
class WindowMethod
{
public:
    WindowMethod() { QVXMVVEffort::SetCalcMethod(true); }
    ~WindowMethod() { QVXMVVEffort::SetCalcMethod(false); }
};

// Values a calculation that cannot compute them leaves in place.
constexpr double KEPT_MVV = 11.0;
constexpr double KEPT_RATE = 22.0;
constexpr double KEPT_TIDAL_VOLUME = 33.0;

QVXMVVEffort EffortOf(const synthetic::VolumeTrace& trace)
{
    QVXMVVEffort effort;
    synthetic::AppendTo(effort.GetMVVSourceData(), trace);
    effort.SetVariable(QVXMVVEffort::MVV, KEPT_MVV);
    effort.SetVariable(QVXMVVEffort::RRMVV, KEPT_RATE);
    effort.SetVariable(QVXMVVEffort::TVMVV, KEPT_TIDAL_VOLUME);
    return effort;
}

// Breathing 2.0 L deep from a trough of 0.05 L, one breath every 20 points
// (0.8 s, 75 a minute), starting at a trough. Sample k lies at phase
// k mod 20: troughs (0.05) at phase 0, peaks (2.05) at phase 10. Every
// breath adds 2.0 L to the expired total on its way up. Rounded to whole
// millilitres, phase 3 is 0.462, phase 4 0.741, phase 8 1.859 and phase 9
// 2.001; phase 11 is 2.001 too, only 0.049 below the peak, so a breath's
// fall is seen at phase 12.
synthetic::VolumeTrace Breathing(int points)
{
    synthetic::VolumeTrace trace;
    synthetic::AppendSineBreathing(trace, 0.05, 2.0, 20, points);
    return trace;
}

struct Expected
{
    const char* name;
    synthetic::VolumeTrace trace;
    double mvv;
    double rate;
    double tidalVolume;
    std::string codes;
};

void ExpectResults(const QVXMVVEffort& effort, const Expected& expected)
{
    EXPECT_NEAR(effort.GetVariable(QVXMVVEffort::MVV), expected.mvv, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXMVVEffort::RRMVV), expected.rate, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXMVVEffort::TVMVV), expected.tidalVolume, 1e-9);
    EXPECT_EQ(effort.GetCodeString(), expected.codes);
}

// A breath of 0.5 L from 1.0 L every 4 points: 1.0, 1.25, 1.5, 1.25. The
// rise to 1.25 starts it, the fall to 1.25 after the peak ends it; the
// reference then keeps 1.5 until the volume goes below it.
std::vector<double> QuickBreaths(int breaths)
{
    std::vector<double> volumes;
    for (int breath = 0; breath < breaths; ++breath)
        volumes.insert(volumes.end(), {1.0, 1.25, 1.5, 1.25});
    return volumes;
}
} // namespace

TEST(QVXMVVEffort, WindowMethodTakesTheBestWindowsOfTwelveOrSixSeconds)
{
    synthetic::VolumeTrace fadingOut = Breathing(141);
    // Breathing for 5.6 s (7 breaths, 14.0 L), then still to 12.0 s.
    fadingOut.volumes.insert(fadingOut.volumes.end(), 160, 0.05);
    const Expected cases[] = {
        // t1 - t0 is exactly 12.0 s (301 points): the one 12-second window
        // [0, 299] holds 15 rises, 30.0 L: 30.0 x 60 / 12 = 150. The best
        // 6-second window inside starts at a trough (7.5 breaths, 16.0 L:
        // 160 a minute, ratio 0.94); it holds 7 falls, 6 cycles in 4.8 s.
        {"12.0 s", Breathing(301), 150.0, 6 * 60.0 / 4.8, 150.0 / 75.0, ""},
        // 8.0 s: 6-second windows of 150 points from points 0, 3 ... 48. The
        // first, [0, 149], ends at phase 9: 7 x 2.0 + (2.001 - 0.05); none
        // of the later ones holds more. 7 falls in it (12 ... 132).
        {"8.0 s", Breathing(201), 15.951 * 60.0 / 6.0, 75.0, 15.951 * 60.0 / 6.0 / 75.0, ""},
        // 5.48 s: W is the trace's 5.48 s, windows of 125 points. The best is
        // [3, 128]: 6 breaths plus phase 3 to phase 8, 12.0 + (1.859 - 0.462),
        // scaled by 60 / 5.48; falls at 12 ... 112, 5 cycles in 4.0 s.
        {"5.48 s", Breathing(138), 13.397 * 60.0 / 5.48, 75.0, 13.397 * 60.0 / 5.48 / 75.0, "1"},
        // 14.0 L in 12 s is 70 a minute, below 0.8 of the 140 of the first
        // 6 seconds.
        {"breathing fades out", fadingOut, 70.0, 75.0, 70.0 / 75.0, "0"},
    };
    WindowMethod method;
    for (const Expected& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXMVVEffort effort = EffortOf(test.trace);
        effort.Calculate(nullptr);
        ExpectResults(effort, test);
        EXPECT_FALSE(effort.IsModified());
    }
}

TEST(QVXMVVEffort, WholeTraceMethodNeedsMoreThanThreeBreathCycles)
{
    const Expected cases[] = {
        // Falls at points 12, 32, 52 and 72: 3 cycles, the values stay.
        {"4 falls", Breathing(80), KEPT_MVV, KEPT_RATE, KEPT_TIDAL_VOLUME, ""},
        // A fifth fall at 92: 4 cycles in (92 - 12) / 25 = 3.2 s, the 75 a
        // minute breathed; 5 rises, 10.0 L over 99 / 25 = 3.96 s.
        {"5 falls", Breathing(100), 60.0 / 3.96 * 10.0, 75.0, 60.0 / 3.96 * 10.0 / 75.0, ""},
        // 15 falls, 14 cycles in 11.2 s; 15 rises, 30.0 L in 12 s.
        {"12 s", Breathing(301), 150.0, 75.0, 2.0, ""},
        // 60 falls, counted up to 50: 49 cycles, while the time runs from
        // the first fall to the last (12 to 1192, 47.2 s); 60 rises, 120.0 L
        // in 48 s.
        {"60 breaths", Breathing(1201), 150.0, 60.0 / 47.2 * 49, 150.0 / (60.0 / 47.2 * 49), ""},
    };
    for (const Expected& test : cases)
    {
        SCOPED_TRACE(test.name);
        QVXMVVEffort effort = EffortOf(test.trace);
        effort.Calculate(nullptr);
        ExpectResults(effort, test);
    }
}

TEST(QVXMVVEffort, ABreathNeedsMoreThanTheHysteresis)
{
    // Four quick breaths (falls at 3, 7, 11, 15: 3 cycles) and a fifth one
    // whose rise or fall lies exactly at 0.05 (1.0 + 0.05 and 1.5 - 0.05 are
    // the doubles 1.05 and 1.45) or just beyond it. Only a fifth fall makes
    // the 4 cycles the whole-trace method needs, between the falls at 3 and
    // 19 (0.64 s); the volume is over the whole 19 / 25 = 0.76 s.
    struct Case
    {
        const char* name;
        std::vector<double> fifthBreath;
        double expiredVolume; // 0.0: values kept
    };
    const Case cases[] = {
        {"rise of exactly 0.05", {1.0, 1.05, 1.05, 0.9}, 0.0},
        {"rise of 0.06", {1.0, 1.06, 1.06, 0.9}, 2.06},
        {"fall of exactly 0.05", {1.0, 1.5, 1.5, 1.45}, 0.0},
        {"fall of 0.06", {1.0, 1.5, 1.5, 1.44}, 2.5},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        synthetic::VolumeTrace trace;
        trace.volumes = QuickBreaths(4);
        trace.volumes.insert(trace.volumes.end(), test.fifthBreath.begin(), test.fifthBreath.end());
        QVXMVVEffort effort = EffortOf(trace);
        effort.Calculate(nullptr);
        if (test.expiredVolume == 0.0)
        {
            ExpectResults(effort, {test.name, trace, KEPT_MVV, KEPT_RATE, KEPT_TIDAL_VOLUME, ""});
        }
        else
        {
            const double rate = 60.0 / 0.64 * 4;
            const double mvv = 60.0 / 0.76 * test.expiredVolume;
            ExpectResults(effort, {test.name, trace, mvv, rate, mvv / rate, ""});
        }
    }
}

TEST(QVXMVVEffort, TheFirstWindowIsOnePointShorterAndAWindowWithoutBreathsKeepsTheRate)
{
    // 8 s of a still volume with a step of 0.2 L at point 1 and one of 0.5 L
    // at point 150. The first window [0, 149] holds only the first step, 2.0
    // a minute; [3, 153] and those after it hold the second, 5.0. Were the
    // first window as long as the others it would hold both, 7.0.
    synthetic::VolumeTrace trace;
    trace.volumes.push_back(1.0);
    trace.volumes.insert(trace.volumes.end(), 149, 1.2);
    trace.volumes.insert(trace.volumes.end(), 51, 1.7);
    WindowMethod method;
    QVXMVVEffort effort = EffortOf(trace);
    effort.Calculate(nullptr);
    ExpectResults(effort, {"steps", trace, 5.0, KEPT_RATE, KEPT_TIDAL_VOLUME, ""});
}

TEST(QVXMVVEffort, TracesTooShortToMeasureKeepTheValues)
{
    WindowMethod method;
    // Nothing to read: no code either.
    QVXMVVEffort empty = EffortOf({});
    empty.Calculate(nullptr);
    ExpectResults(empty, {"no points", {}, KEPT_MVV, KEPT_RATE, KEPT_TIDAL_VOLUME, ""});

    // 0.36 s: shorter than 6 s, and no window of whole seconds fits.
    QVXMVVEffort brief = EffortOf(Breathing(10));
    brief.Calculate(nullptr);
    ExpectResults(brief, {"10 points", {}, KEPT_MVV, KEPT_RATE, KEPT_TIDAL_VOLUME, "1"});
}

TEST(QVXMVVEffort, CodesAccumulateUntilClear)
{
    WindowMethod method;
    QVXMVVEffort effort = EffortOf(Breathing(138));
    effort.Calculate(nullptr);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetCodeString(), "11");

    QVXMVVEffort copy;
    copy = effort;
    EXPECT_EQ(copy.GetCodeString(), "11");
    EXPECT_EQ(copy.GetMVVSourceData().GetTracePointCount(), 138);
    EXPECT_NEAR(copy.GetVariable(QVXMVVEffort::RRMVV), 75.0, 1e-9);

    effort.Clear();
    EXPECT_EQ(effort.GetCodeString(), "");
    EXPECT_EQ(effort.GetMVVSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(effort.GetMVVSourceData().GetChannelCount(), 3);
    EXPECT_EQ(effort.GetTestType(), PF_TEST_TYPE_MVV);
}

TEST(QVXMVVEffort, AManuallyEnteredEffortIsNeverRecalculated)
{
    QVXCapturedReports reports;
    for (bool window : {false, true})
    {
        QVXMVVEffort::SetCalcMethod(window);
        QVXMVVEffort effort = EffortOf(Breathing(301));
        effort.SetEffortManual(true);
        effort.Calculate(nullptr);
        ExpectResults(effort, {"manual", {}, KEPT_MVV, KEPT_RATE, KEPT_TIDAL_VOLUME, ""});
    }
    QVXMVVEffort::SetCalcMethod(false);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Manually entered MVV effort.", "Manually entered MVV effort."}));
}
