/*
 * Checks that effort calculations running at the same time give exactly the results they give
 * alone. Each helper builds its own effort and trace, calculates it and returns the results as
 * plain numbers. The test runs the helpers one after another for reference values, then repeats
 * them on parallel threads and compares.
 */
#include "QVXDynamicEffort.h"
#include "QVXMIPMEPEffort.h"
#include "QVXP100Effort.h"
#include "QVXStaticEffort.h"

#include "QVXSyntheticMechanics.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
// Each recording is filled point by point and calculated from scratch, as
// a test screen or the data store does; the answer lists its results and
// the breath rows its detector found.
std::vector<double> StaticResults()
{
    QVXStaticEffort effort;
    QVXStaticSourceData& data = effort.GetStaticSourceData();
    // Filled while the trace is generated, so the occlusions can be marked at the points where the
    // manoeuvre really has them.
    std::vector<int> occlusionStarts;
    synthetic::AppendTo(data, synthetic::StaticManoeuvre({}, &occlusionStarts), CHAN_EsoPr);
    for (int start : occlusionStarts)
        data.AddOcclusion(start, synthetic::STATIC_OCCLUSION_POINTS);
    data.SetManoeuvreStartIndex(synthetic::STATIC_MANOEUVRE_START);
    data.SetCstOverFRC(500);
    // The occlusions and the start of the manoeuvre must be set by now, and ComputeVariables comes
    // after Calculate because it works from what that found.
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    return {effort.GetVariable(QVXStaticEffort::CstI), effort.GetVariable(QVXStaticEffort::ICSt),
            static_cast<double>(data.GetTransitionCount()),
            static_cast<double>(data.GetSelectedPointCount())};
}

// The starting phase is the only difference between the two dynamic recordings. It is what makes
// their results differ and lets the test notice a mix-up.
std::vector<double> DynamicResults(bool startAtPeak)
{
    synthetic::TidalBreathingShape shape;
    shape.startAtPeak = startAtPeak;
    QVXDynamicEffort effort;
    synthetic::AppendTo(effort.GetDynamicSourceData(), synthetic::TidalBreathing(shape), CHAN_EsoPr);
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    return {effort.GetVariable(QVXDynamicEffort::Cdyn), effort.GetVariable(QVXDynamicEffort::RpDyn),
            effort.GetDynamicSourceData().GetTroughTime(0)};
}

std::vector<double> P100Results()
{
    QVXP100Effort effort;
    synthetic::AppendTo(effort.GetP100SourceData(), synthetic::TidalBreathing({}), CHAN_MouthPr);
    effort.Calculate(nullptr);
    return {effort.GetVariable(QVXP100Effort::RR), effort.GetVariable(QVXP100Effort::Vt),
            static_cast<double>(effort.GetP100SourceData().GetPeakCount())};
}

std::vector<double> MIPMEPResults()
{
    // No occlusion is marked, so the level and the number of peaks found in the breathing are
    // compared instead of pressures.
    QVXMIPMEPEffort effort;
    synthetic::TidalBreathingShape shape;
    shape.startAtPeak = true;
    synthetic::AppendTo(effort.GetMIPMEPSourceData(), synthetic::TidalBreathing(shape), CHAN_MIPMEP);
    effort.Calculate(nullptr);
    return {effort.GetMIPMEPSourceData().GetEndExpiratoryLevel(),
            static_cast<double>(effort.GetMIPMEPSourceData().GetPeakCount())};
}
} // namespace

TEST(QVXMechanicsEffortsThreads, RecordingsCalculatedAtTheSameTimeDoNotDisturbEachOther)
{
    // The order matters: the checks at the end address the recordings by position, 0 for static, 1
    // and 2 for dynamic, 4 for MIP/MEP.
    const std::vector<std::function<std::vector<double>()>> recordings = {
        StaticResults, [] { return DynamicResults(false); }, [] { return DynamicResults(true); }, P100Results,
        MIPMEPResults,
    };
    std::vector<std::vector<double>> alone;
    for (const auto& recording : recordings)
        alone.push_back(recording());

    // Every recording three times over, all on threads of their own.
    constexpr size_t ROUNDS = 3;
    // Sized before any thread starts. Each thread writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<std::vector<double>> together(recordings.size() * ROUNDS);
    std::vector<std::thread> threads;
    // The run number is captured by value because the loop changes it while threads are starting.
    // Run 7 of the 15 calculates recording 7 % 5 = 2.
    for (size_t run = 0; run < together.size(); ++run)
        threads.emplace_back([&, run] { together[run] = recordings[run % recordings.size()](); });
    // All threads must be joined before the results are read, and a std::thread destroyed while
    // still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    // Compared without tolerance: the same input through the same steps must give identical
    // doubles.
    for (size_t run = 0; run < together.size(); ++run)
        EXPECT_EQ(together[run], alone[run % recordings.size()]) << run;

    // The traces really differ, so a shared detector would show.
    EXPECT_NE(alone[1], alone[2]);
    // Five transitions here and five peaks below show that the detectors found breaths, so the
    // comparison was not between empty results.
    EXPECT_EQ(alone[0][2], 5.0);
    EXPECT_EQ(alone[4][1], 5.0);
}
