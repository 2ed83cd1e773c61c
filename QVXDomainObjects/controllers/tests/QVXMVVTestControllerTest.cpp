#include "QVXMVVTestController.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXControllerTestRig.h"
#include "QVXSimulatedAnalyzerCart.h"

#include "QVXMVVEffort.h"
#include "QVXMVVSourceData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Scenario = QVXAnalyzerScenario;

using controllertests::RecordingInterface;

std::vector<int> Codes(const RecordingInterface& screen)
{
    std::vector<int> codes;
    for (const auto& status : screen.Statuses())
        codes.push_back(status.first);
    return codes;
}

// Answers the sample records: the answer at the given record, 0 before and
// after it.
std::function<int(const std::vector<double>&)> AnswerAt(int record, int answer)
{
    auto count = std::make_shared<int>(0);
    return [count, record, answer](const std::vector<double>&) { return ++*count == record ? answer : 0; };
}

struct MVVResults
{
    double ventilation = 0.0;
    double rate = 0.0;
    double tidalVolume = 0.0;
};

MVVResults Calculate(QVXMVVEffort& effort)
{
    effort.Calculate(nullptr);
    return {effort.GetVariable(QVXMVVEffort::MVV), effort.GetVariable(QVXMVVEffort::RRMVV),
            effort.GetVariable(QVXMVVEffort::TVMVV)};
}

// The manoeuvre sampled directly the way the controller samples it: from
// the collection's first sample at startTime, 100 samples a second, every
// fourth stored, the lowest sample at 0.05 L.
MVVResults DirectResults(double startTime, double duration)
{
    const Scenario mvv(Scenario::Kind::MaximalVentilation);
    const int samples = int(std::lround(duration * 100.0));
    double lowest = mvv.At(startTime).volumeL;
    for (int sample = 1; sample <= samples; ++sample)
        lowest = std::min(lowest, mvv.At(startTime + sample * 0.01).volumeL);
    QVXMVVEffort effort;
    for (int sample = 4; sample <= samples; sample += 4)
        effort.GetMVVSourceData().AddTracePoint(
            {mvv.At(startTime + sample * 0.01).volumeL - lowest + 0.05, sample * 0.01, 0.0});
    return Calculate(effort);
}

// The lead-in of 3 + 1 breaths ends at the sample where the fourth breath
// has risen 0.05 L from its lowest volume: 4.5 s + acos(1 - 0.05 / 0.75) /
// w = 4.5874 s, so the sample at 4.59 s; the collection starts with the
// next one.
constexpr double COLLECTION_START = 4.60;

class QVXMVVTestControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cart.IsConnected());
        QVXMVVTestController::SetLeadInBreaths(3);
        ASSERT_TRUE(controller.ConfigureHardware(false));
        controller.SetDuration(12.0);
        // The feeder thread can stall on a busy machine for longer than the
        // product's 2 s wait for data: no test here is about that wait.
        controller.SetDataTimeoutMs(10000);
    }

    void Acquire(Scenario scenario)
    {
        cart.Simulator().SetScenario(scenario);
        cart.StartFeeding();
        EXPECT_TRUE(controller.Acquire(&effort));
        cart.StopFeeding();
    }

    QVXSimulatedAnalyzerCart cart;
    RecordingInterface screen;
    QVXMVVTestController controller{&cart.Boss(), &screen};
    QVXMVVEffort effort;
};
} // namespace

TEST_F(QVXMVVTestControllerTest, AManoeuvreOnTheAnalyzerCalculatesAsTheManoeuvreSampledDirectly)
{
    Acquire(Scenario(Scenario::Kind::MaximalVentilation));
    EXPECT_EQ(Codes(screen), (std::vector<int>{15, 15, 15, 15, 13, 14, 9}));
    ASSERT_EQ(screen.samples.size(), 600u) << "every second sample of 12 s";
    EXPECT_EQ(screen.samples.back(), (std::vector<double>{screen.samples.back()[0], 12.0, 0.0}));

    // 12 s store 300 points, the last at 12.00 s; the lowest volume maps to
    // 0.05 L, and a stored point lies within a sample of it.
    const QVXMVVSourceData& data = effort.GetMVVSourceData();
    ASSERT_EQ(data.GetTracePointCount(), 300);
    EXPECT_DOUBLE_EQ(data.GetValue(CHAN_Time, 299), 12.0);
    EXPECT_EQ(data.GetDataState(), 1);
    double smallest = 1e9;
    for (int point = 0; point < 300; ++point)
        smallest = std::min(smallest, data.GetValue(CHAN_Volume, point));
    EXPECT_GE(smallest, 0.05 - 0.0005);
    EXPECT_LT(smallest, 0.05 + 0.01);
    EXPECT_EQ(controller.GetBreathCount(), 8) << "a fall from each peak";

    // One sample later or earlier moves the direct values this much: the
    // tolerance of the comparison.
    const MVVResults acquired = Calculate(effort);
    const MVVResults direct = DirectResults(COLLECTION_START, 12.0);
    MVVResults quantisation;
    for (double shift : {-0.01, 0.01})
    {
        const MVVResults shifted = DirectResults(COLLECTION_START + shift, 12.0);
        quantisation.ventilation =
            std::max(quantisation.ventilation, std::fabs(shifted.ventilation - direct.ventilation));
        quantisation.rate = std::max(quantisation.rate, std::fabs(shifted.rate - direct.rate));
        quantisation.tidalVolume =
            std::max(quantisation.tidalVolume, std::fabs(shifted.tidalVolume - direct.tidalVolume));
    }
    // On paper: 40 breaths a minute of 1.5 L.
    EXPECT_NEAR(direct.ventilation, 60.0, 0.5);
    EXPECT_NEAR(direct.rate, 40.0, 0.5);
    // Besides the sample's phase, the chain may miss over the whole
    // manoeuvre what one sample at the peak flow moves (3.14 L/s x 0.01 s),
    // spread over the trace's time.
    const double peakFlow = Scenario::MVV_TIDAL_VOLUME / 2.0 * 2.0 * M_PI / Scenario::MVV_BREATH_PERIOD;
    const double volumeQuantum = peakFlow * 0.01;
    const double traceSeconds = 12.0 - 0.04;
    EXPECT_NEAR(acquired.ventilation, direct.ventilation,
                quantisation.ventilation + volumeQuantum * 60.0 / traceSeconds);
    EXPECT_NEAR(acquired.rate, direct.rate, quantisation.rate + 0.01);
    EXPECT_NEAR(acquired.tidalVolume, direct.tidalVolume,
                quantisation.tidalVolume + volumeQuantum * 60.0 / traceSeconds / direct.rate);
}

TEST_F(QVXMVVTestControllerTest, FourBreathsInTheWholeCollectionAreAnInvalidEffort)
{
    // 6 s from 4.60 s hold the falls after the peaks at 5.25, 6.75, 8.25
    // and 9.75 s.
    controller.SetDuration(6.0);
    Acquire(Scenario(Scenario::Kind::MaximalVentilation));
    EXPECT_EQ(controller.GetBreathCount(), 4);
    EXPECT_EQ(Codes(screen), (std::vector<int>{15, 15, 15, 15, 13, 14, 8}));
    EXPECT_EQ(effort.GetMVVSourceData().GetTracePointCount(), 0);
}

// A duration longer than the trace can store the time of (16-bit
// hundredths: 327.67 s) ends the collection there, as when its time is up,
// saying why; the effort is filed whole and reads back unclamped.
TEST_F(QVXMVVTestControllerTest, ADurationPastTheLongestStoredTimeEndsTheCollectionThere)
{
    controller.SetDuration(400.0);
    QVXCapturedReports reports;
    // The analyzer kept further ahead: 32,767 samples go faster.
    cart.Simulator().SetScenario(Scenario(Scenario::Kind::MaximalVentilation));
    cart.StartFeeding(1000);
    EXPECT_TRUE(controller.Acquire(&effort));
    cart.StopFeeding();
    const std::vector<std::pair<int, int>> statuses = screen.Statuses();
    ASSERT_GE(statuses.size(), 3u);
    const std::vector<std::pair<int, int>> expected{
        {QVXTestController::STATUS_LONGEST_EFFORT, 327}, {14, 0}, {9, 0}};
    EXPECT_EQ((std::vector<std::pair<int, int>>(statuses.end() - 3, statuses.end())), expected);

    const QVXMVVSourceData& data = effort.GetMVVSourceData();
    ASSERT_EQ(data.GetTracePointCount(), 8191);
    EXPECT_NEAR(data.GetValue(CHAN_Time, 8190), 327.64, 1e-9);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    QVXMVVSourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetTracePointCount(), 8191);
    EXPECT_NEAR(read.GetValue(CHAN_Time, 8190), 327.64, 1e-9);
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

TEST_F(QVXMVVTestControllerTest, StoppingDuringTheLeadInBuildsNoEffort)
{
    // Nobody breathes: the lead-in waits until the operator stops.
    int pumps = 0;
    screen.pumpAnswer = [&pumps] { return ++pumps == 300 ? 1 : 0; };
    Acquire(Scenario(Scenario::Kind::RoomAirAtRest));
    EXPECT_EQ(screen.pumps, 300);
    EXPECT_TRUE(screen.Statuses().empty());
    EXPECT_EQ(effort.GetMVVSourceData().GetTracePointCount(), 0);
    EXPECT_FALSE(cart.Boss().IsSampling());
}

TEST_F(QVXMVVTestControllerTest, TheOperatorsAnswersEndRestartOrDiscardTheCollection)
{
    struct Case
    {
        const char* name;
        int answerAtSample;
        int answer;
        std::vector<int> statuses;
        int points;
    };
    const Case cases[] = {
        // Stopped after 8 s (12.60 s): five falls, and the breath rising
        // from the lowest volume at 12.0 s counted too.
        {"stop", 400, 1, {15, 15, 15, 15, 13, 9}, 200},
        // Restarted without a new lead-in, then the full 12 s.
        {"restart", 100, 2, {15, 15, 15, 15, 13, 13, 14, 9}, 300},
        {"discard", 300, 3, {15, 15, 15, 15, 13}, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecordingInterface caseScreen;
        caseScreen.answer = AnswerAt(test.answerAtSample, test.answer);
        QVXMVVTestController caseController(&cart.Boss(), &caseScreen);
        ASSERT_TRUE(caseController.ConfigureHardware(false));
        caseController.SetDuration(12.0);
        caseController.SetDataTimeoutMs(10000);
        QVXMVVEffort caseEffort;
        cart.Simulator().SetScenario(Scenario(Scenario::Kind::MaximalVentilation));
        cart.StartFeeding();
        EXPECT_TRUE(caseController.Acquire(&caseEffort));
        cart.StopFeeding();
        EXPECT_EQ(Codes(caseScreen), test.statuses);
        EXPECT_EQ(caseEffort.GetMVVSourceData().GetTracePointCount(), test.points);
    }
}
