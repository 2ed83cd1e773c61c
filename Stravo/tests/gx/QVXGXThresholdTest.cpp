// The exercise test screen finds the anaerobic threshold of the whole test
// when the test ends, however the breaths came in while it ran.
#include "QVXGXScreenFixture.h"

using namespace gxtests;

// Rest, a ramp whose CO2 output turns steeper past 60 % of the effort, and
// recovery, each breath added live: the threshold is detected on the
// exercise between its start and the recovery's, not on the breaths' last
// full computation (before the exercise began), which has none.
TEST_F(GXScreenTest, EndingATestDetectsTheThresholdOnTheExerciseItRecorded)
{
    std::unique_ptr<GXScreen> screen = Open();
    StartTest(*screen);
    for (int second = 3; second <= 30; second += 3)
        screen->Breathe(second);
    screen->Tick(30);
    messages.AnswerNext(QVX_IDYES);
    screen->OnStartExercise();
    constexpr int RAMP_BREATHS = 40;
    for (int breath = 1; breath <= RAMP_BREATHS; ++breath)
        screen->Breathe(30.0 + 3.0 * breath, double(breath) / RAMP_BREATHS);
    screen->Tick(30 + 3 * RAMP_BREATHS);
    screen->OnStartRecovery();
    for (int breath = 1; breath <= 5; ++breath)
        screen->Breathe(30.0 + 3.0 * (RAMP_BREATHS + breath));
    messages.AnswerNext(QVX_IDNO); // pump stays on
    screen->Button(QVXGXDlg::IDC_END)->click();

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
