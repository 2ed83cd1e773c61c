// The exercise test screen finds the anaerobic threshold of the whole test
// when the test ends, however the breaths came in while it ran.
#include "QVXGXScreenFixture.h"

#include "GXRampTestServer.h"
#include "QVXGXCtrl.h"
#include "QVXAnalyzerScenario.h"
#include "QVXSyntheticBreaths.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace gxtests;

namespace
{
// A ramp breath as the screen fixture makes it, except that past 60 % of the
// effort the O2 taken up from each breath falls back, as it does past a
// patient's threshold: VE/VO2 is lowest there, where the CO2 output turns
// steeper.
void BreatheRamp(GXScreen& screen, double time, double effort)
{
    screen.AppendBreath(time, effort);
    QVXGXSourceData& data = screen.GXTest()->GetRawData();
    const double volume = 800.0 + 1800.0 * effort;
    const double o2 = 0.168 - 0.012 * effort + 0.02 * std::max(0.0, effort - 0.6);
    const int last = data.GetTracePointCount() - 1;
    data.SetValue(CHAN_VO2, last, volume * o2);
    data.SetValue(CHAN_FETO2, last, o2 - 0.015);
    screen.Post(QVXGXDlg::STATUS_NEW_BREATH, 0);
}

// Rest, a ramp of rampBreaths breaths whose CO2 output turns steeper past
// 60 % of the effort, five breaths of recovery and End, each breath added
// live.
void RunARampTestToEnd(GXScreen& screen, QVXCapturedMessages& messages, int rampBreaths)
{
    screen.OnStatus(QVXGXDlg::STATE_READY_BIKE, 0);
    screen.Button(QVXGXDlg::IDC_START)->click();
    for (int second = 3; second <= 30; second += 3)
        screen.Breathe(second);
    screen.Tick(30);
    messages.AnswerNext(QVX_IDYES);
    screen.OnStartExercise();
    for (int breath = 1; breath <= rampBreaths; ++breath)
        BreatheRamp(screen, 30.0 + 3.0 * breath, double(breath) / rampBreaths);
    screen.Tick(30 + 3 * rampBreaths);
    screen.OnStartRecovery();
    for (int breath = 1; breath <= 5; ++breath)
        screen.Breathe(30.0 + 3.0 * (rampBreaths + breath));
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen.Button(QVXGXDlg::IDC_END)->click();
}
} // namespace

// Rest, a ramp whose CO2 output turns steeper past 60 % of the effort, and
// recovery, each breath added live: the threshold is detected on the
// exercise between its start and the recovery's, not on the breaths' last
// full computation (before the exercise began), which has none.
TEST_F(GXScreenTest, EndingATestDetectsTheThresholdOnTheExerciseItRecorded)
{
    std::unique_ptr<GXScreen> screen = Open();
    RunARampTestToEnd(*screen, messages, 40);

    const QVXGXTest& test = *screen->GXTest();
    // What the test's data gives, computed afresh.
    QVXGXDerivedData whole;
    ASSERT_TRUE(whole.Initialize(&screen->GXTest()->GetRawData(), &screen->GXTest()->GetManuallyEnteredData(),
                                 &patient, &visit));
    QVXAvgType breathByBreath;
    breathByBreath.SetType(0);
    whole.Compute(breathByBreath, true);
    const int threshold = whole.DetectAT();
    EXPECT_GT(threshold, test.GetStartExerciseTime());
    EXPECT_LT(threshold, test.GetStartRecoveryTime());
    EXPECT_EQ(test.GetATElapsedTime(), threshold);
    // The threshold's breath is an exercise breath under load.
    const QVXGXDerivedData& shown = screen->GetDerived();
    ASSERT_GT(shown.GetATBreath(), shown.GetExerciseStartBreath());
    EXPECT_GT(shown.GetBreathValue(shown.GetATBreath(), 1073, false), 0.0);
}

// Start Exercise or Start Rec moved after End (in the graph view, which
// reports the new window): a threshold the program found is found again on
// the new window; one the clinician placed stays where he placed it, and
// the screen says so when it now lies outside the exercise.
TEST_F(GXScreenTest, MarksMovedAfterEndFindTheDetectedThresholdsAgainAndKeepThosePlacedByHand)
{
    auto runTheTest = [this]
    {
        std::unique_ptr<GXScreen> screen = Open();
        RunARampTestToEnd(*screen, messages, 60);
        return screen;
    };
    // What the test's breaths give on the marks it now has.
    auto detectedOn = [this](const QVXGXTest& test)
    {
        QVXGXTest copy = test;
        QVXGXDerivedData whole;
        EXPECT_TRUE(whole.Initialize(&copy.GetRawData(), &copy.GetManuallyEnteredData(), &patient, &visit));
        whole.Compute(synthetic::Average(0, 0, 0), true);
        return whole.DetectAT();
    };

    // Found by the program: found again.
    {
        std::unique_ptr<GXScreen> screen = runTheTest();
        QVXGXTest& test = *screen->GXTest();
        const int found = test.GetATElapsedTime();
        ASSERT_GT(found, test.GetStartExerciseTime());
        // Start Rec moved to before the threshold: the one found on the
        // shorter exercise, if any, is inside it.
        const int start = test.GetStartExerciseTime();
        const int end = found - 9;
        emit screen->Graph()->ExerciseWindowChanged(start, end);
        EXPECT_EQ(test.GetStartRecoveryTime(), end);
        EXPECT_FALSE(test.IsATPlacedByHand());
        EXPECT_NE(test.GetATElapsedTime(), found);
        EXPECT_LT(test.GetATElapsedTime(), end);
        EXPECT_EQ(test.GetATElapsedTime(), detectedOn(test));
        EXPECT_TRUE(test.IsModified());
        // Back where it was: the same threshold again.
        emit screen->Graph()->ExerciseWindowChanged(start, found + 300);
        EXPECT_EQ(test.GetATElapsedTime(), detectedOn(test));
        EXPECT_TRUE(messages.BoxTexts().empty() ||
                    messages.BoxTexts().back().find("placed by hand") == std::string::npos);
        screen->OnBack();
    }

    // Placed by hand in the AT view: kept, and said when outside.
    {
        std::unique_ptr<GXScreen> screen = runTheTest();
        QVXGXTest& test = *screen->GXTest();
        const int start = test.GetStartExerciseTime();
        const int placed = start + 60;
        emit screen->Graph()->ATChanged(placed);
        EXPECT_TRUE(test.IsATPlacedByHand());
        EXPECT_FALSE(test.IsRCPlacedByHand());
        const size_t said = messages.BoxTexts().size();
        // Still inside: kept without a word.
        emit screen->Graph()->ExerciseWindowChanged(start, placed + 30);
        EXPECT_EQ(test.GetATElapsedTime(), placed);
        EXPECT_EQ(messages.BoxTexts().size(), said);
        // Now at Start Rec: kept, and said.
        emit screen->Graph()->ExerciseWindowChanged(start, placed);
        EXPECT_EQ(test.GetATElapsedTime(), placed);
        EXPECT_TRUE(test.IsATPlacedByHand());
        ASSERT_EQ(messages.BoxTexts().size(), said + 1);
        EXPECT_EQ(messages.BoxTexts().back(),
                  "The AT placed by hand now lies outside the exercise, before Start Exercise or after "
                  "Start Rec. It is kept; place it again in the AT view if it is wrong.");
        // The RC placed by hand, before Start Exercise once it moves.
        emit screen->Graph()->RCChanged(placed + 20);
        EXPECT_TRUE(test.IsRCPlacedByHand());
        emit screen->Graph()->ExerciseWindowChanged(placed + 25, placed + 90);
        EXPECT_EQ(test.GetRCElapsedTime(), placed + 20);
        ASSERT_EQ(messages.BoxTexts().size(), said + 2);
        EXPECT_NE(messages.BoxTexts().back().find("The AT placed by hand"), std::string::npos);
        EXPECT_NE(messages.BoxTexts().back().find("The RC placed by hand"), std::string::npos);
        screen->OnBack();
    }
}

// The simulated cart plays its patient's ramp four times as fast, so the
// exercise screen sees a quarter of the breaths: the detection still finds
// the patient's threshold on them, as on the ramp at its own pace, and the
// compensation point after it.
TEST(QVXGXRampThresholdTest, TheSimulatedPatientsThresholdIsFoundAtTheCartsPaceToo)
{
    using Scenario = QVXAnalyzerScenario;
    const double thresholdVO2 = Scenario::RampTestAt(Scenario::RampTestThresholdSeconds()).VO2;
    for (const double speedUp : {1.0, 4.0})
    {
        synthetic::GXVisit ramp(int(Scenario::RAMP_REST_SECONDS / speedUp),
                                int((Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS) / speedUp));
        ramp.RawData() = QVXGXSourceData();
        GXRampTestServer::RecordRampTest(ramp.RawData(), std::numeric_limits<double>::infinity(), speedUp);
        QVXGXDerivedData derived;
        ASSERT_TRUE(derived.Initialize(&ramp.RawData(), &ramp.visit.GetGXTest().GetManuallyEnteredData(),
                                       &ramp.patient, &ramp.visit));
        derived.Compute(synthetic::Average(0), true);
        const int exerciseBreaths = derived.GetRecoveryStartBreath() - derived.GetExerciseStartBreath();
        EXPECT_LT(exerciseBreaths, speedUp == 1.0 ? 250 : 60) << speedUp;
        // In the order the screen detects them when the test ends.
        QVXGXTest& test = ramp.visit.GetGXTest();
        test.SetATElapsedTime(derived.DetectAT());
        test.SetRCElapsedTime(derived.DetectRC());
        const int threshold = derived.GetATBreath();
        EXPECT_NEAR(derived.GetBreathValue(threshold, 3058, false), thresholdVO2, 0.05 * thresholdVO2)
            << speedUp;
        EXPECT_NEAR(test.GetATElapsedTime(), Scenario::RampTestThresholdSeconds() / speedUp, 30.0 / speedUp)
            << speedUp;
        EXPECT_GT(test.GetRCElapsedTime(), test.GetATElapsedTime()) << speedUp;
        EXPECT_LT(test.GetRCElapsedTime(), test.GetStartRecoveryTime()) << speedUp;
    }
}

// Start Exercise is pressed by hand at some moment of the rest: the patient
// starts working when he does, whatever the mark says, so every press during
// the rest finds the same threshold and compensation point.
TEST(QVXGXRampThresholdTest, AnyMomentOfRestForStartExerciseFindsTheSameThresholdAndCompensation)
{
    using Scenario = QVXAnalyzerScenario;
    struct Case
    {
        double speedUp;
        std::vector<int> startSeconds;
    };
    const Case cases[] = {{1.0, {20, 60, 120, 150, 180}}, {4.0, {5, 15, 30, 40, 45}}};
    for (const Case& moments : cases)
    {
        const int recoverySeconds =
            int((Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS) / moments.speedUp);
        std::vector<std::pair<int, int>> found;
        for (const int start : moments.startSeconds)
        {
            synthetic::GXVisit ramp(start, recoverySeconds);
            ramp.RawData() = QVXGXSourceData();
            GXRampTestServer::RecordRampTest(ramp.RawData(), std::numeric_limits<double>::infinity(),
                                             moments.speedUp);
            QVXGXDerivedData derived;
            ASSERT_TRUE(derived.Initialize(&ramp.RawData(), &ramp.visit.GetGXTest().GetManuallyEnteredData(),
                                           &ramp.patient, &ramp.visit));
            derived.Compute(synthetic::Average(0), true);
            QVXGXTest& test = ramp.visit.GetGXTest();
            test.SetATElapsedTime(derived.DetectAT());
            test.SetRCElapsedTime(derived.DetectRC());
            found.emplace_back(test.GetATElapsedTime(), test.GetRCElapsedTime());
        }
        for (size_t moment = 1; moment < found.size(); ++moment)
        {
            EXPECT_EQ(found[moment], found.front())
                << "speed-up " << moments.speedUp << ", Start Exercise at " << moments.startSeconds[moment]
                << " s against " << moments.startSeconds.front() << " s";
        }
        EXPECT_NEAR(found.front().first, Scenario::RampTestThresholdSeconds() / moments.speedUp,
                    30.0 / moments.speedUp);
    }
}

// Start Rec pressed late, after the end of the ramp: the breaths between are
// recovery breaths (VO2 falling, RER above 1) and never enter a detector,
// whatever averaging the screen shows when the test ends. The threshold
// stays within a breath of the one found on time on the breath rows, at the
// patient's threshold VO2, and so does the compensation point.
TEST(QVXGXRampThresholdTest, ALateStartRecFindsTheOnTimeThresholdOnEveryAveraging)
{
    using Scenario = QVXAnalyzerScenario;
    const double thresholdVO2 = Scenario::RampTestAt(Scenario::RampTestThresholdSeconds()).VO2;
    struct Averaging
    {
        const char* name;
        int16_t type;
        int32_t x;
        int32_t y;
    };
    const Averaging averagings[] = {
        {"breath rows", 0, 0, 0}, {"15/15", 4, 15, 15}, {"last 5 of 180", 4, 5, 180}};
    for (const double speedUp : {1.0, 4.0})
    {
        const int rampEnd = int((Scenario::RAMP_REST_SECONDS + Scenario::RAMP_SECONDS) / speedUp);
        // The points stored at End, and the breath rows of the test. The
        // bike may go on ramping its load until Start Rec, while the patient
        // has stopped: its work still rises over the recovery breaths.
        auto endTest = [&](int late, const Averaging& averaging, QVXGXDerivedData& breaths,
                           bool bikeStillRamping = false)
        {
            auto ramp = std::make_unique<synthetic::GXVisit>(int(Scenario::RAMP_REST_SECONDS / speedUp),
                                                             rampEnd + late);
            ramp->RawData() = QVXGXSourceData();
            QVXGXSourceData& data = ramp->RawData();
            GXRampTestServer::RecordRampTest(data, std::numeric_limits<double>::infinity(), speedUp);
            double peakWork = 0.0;
            for (int point = 0; point < data.GetTracePointCount(); ++point)
                peakWork = std::max(peakWork, data.GetValue(CHAN_Watts, point));
            for (int point = 0; point < data.GetTracePointCount() && bikeStillRamping; ++point)
            {
                const double time = data.GetValue(CHAN_Time, point);
                if (time >= rampEnd && time < rampEnd + late)
                    data.SetValue(CHAN_Watts, point,
                                  peakWork * (1.0 + (time - rampEnd) * speedUp / Scenario::RAMP_SECONDS));
            }
            QVXGXDerivedData derived;
            EXPECT_TRUE(derived.Initialize(&ramp->RawData(),
                                           &ramp->visit.GetGXTest().GetManuallyEnteredData(), &ramp->patient,
                                           &ramp->visit));
            derived.Compute(synthetic::Average(averaging.type, averaging.x, averaging.y), true);
            QVXGXTest& test = ramp->visit.GetGXTest();
            test.SetATElapsedTime(derived.DetectAT());
            test.SetRCElapsedTime(derived.DetectRC());
            EXPECT_TRUE(breaths.Initialize(&ramp->RawData(), &test.GetManuallyEnteredData(), &ramp->patient,
                                           &ramp->visit));
            breaths.Compute(synthetic::Average(0), true);
            return ramp;
        };
        QVXGXDerivedData onTime;
        const auto reference = endTest(0, averagings[0], onTime);
        const int ATBreath = onTime.GetATBreath();
        const int RCBreath = onTime.GetRCBreath();
        ASSERT_GE(ATBreath, 0) << speedUp;
        ASSERT_GT(RCBreath, ATBreath) << speedUp;
        for (const int late : {0, 10, 20, 30, 60, 90})
            for (const Averaging& averaging : averagings)
                for (const bool bikeStillRamping : {false, true})
                {
                    QVXGXDerivedData breaths;
                    const auto ramp = endTest(late, averaging, breaths, bikeStillRamping);
                    const std::string where = "speed-up " + std::to_string(int(speedUp)) + ", Start Rec " +
                                              std::to_string(late) + " s late, " + averaging.name +
                                              (bikeStillRamping ? ", the bike still ramping" : "");
                    const int AT = breaths.GetATBreath();
                    const int RC = breaths.GetRCBreath();
                    EXPECT_LE(std::abs(AT - ATBreath), 1)
                        << where << ": AT at " << breaths.GetBreathTime(AT) << " s";
                    EXPECT_NEAR(breaths.GetBreathValue(AT, 3058, false), thresholdVO2, 0.1 * thresholdVO2)
                        << where;
                    EXPECT_LE(std::abs(RC - RCBreath), 1)
                        << where << ": RC at " << breaths.GetBreathTime(RC) << " s";
                }
    }
}

// Start Exercise pressed before the clock's first second (no rest): the
// exercise starts at 0 s, and End keeps it there, so the threshold is
// found on the ramp the test recorded.
TEST_F(GXScreenTest, StartExerciseAtTheFirstSecondIsKeptAtEnd)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    constexpr int RAMP_BREATHS = 60;
    for (int breath = 1; breath <= RAMP_BREATHS; ++breath)
        BreatheRamp(*screen, 3.0 * breath, double(breath) / RAMP_BREATHS);
    screen->Tick(3 * RAMP_BREATHS);
    screen->OnStartRecovery();
    for (int breath = 1; breath <= 5; ++breath)
        screen->Breathe(3.0 * (RAMP_BREATHS + breath));
    screen->Tick(3 * (RAMP_BREATHS + 5));
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();

    const QVXGXTest& test = *screen->GXTest();
    EXPECT_EQ(test.GetStartExerciseTime(), 0);
    EXPECT_EQ(test.GetStartRecoveryTime(), 3 * RAMP_BREATHS);
    EXPECT_GT(test.GetATElapsedTime(), 0);
    EXPECT_LT(test.GetATElapsedTime(), test.GetStartRecoveryTime());
}
