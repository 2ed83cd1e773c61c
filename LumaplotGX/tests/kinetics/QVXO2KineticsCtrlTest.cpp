/*
 * Checks the oxygen kinetics control against synthetic tests whose answers are known in advance. A
 * `KineticsProfile` sets the baseline, amplitude, time constants and delay, a `KineticsTestServer`
 * is built from it, and attaching a control loads the breaths and computes the results that
 * `Kinetics()` exposes. Expected values come from the profile itself or from integrating its
 * noise-free curve. What the user sees is checked through the texts recorded while rendering.
 * Changing an averaging setting recomputes at once, whereas a marker set by its property waits for
 * the next load.
 */
#include "KineticsTestServer.h"
#include "LumaplotTestApp.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXO2KineticsCtrl.h"
#include "QVXO2KineticsPpgGeneral.h"
#include "QVXRecordingPaintDevice.h"

#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using R = QVXO2KineticsRenderer;

// Renders the control into a recording device and returns the strings it drew, which lets tests
// compare texts without looking at pixels. Rendering also refreshes the chart layout as a side
// effect. The painter lives in its own block so that painting has ended before the recorded
// commands are read.
std::vector<QString> DrawnTexts(QVXO2KineticsCtrl& control)
{
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control.Render(painter, QRectF(0, 0, 800, 600), QVXRenderTarget());
    }
    std::vector<QString> texts;
    for (const QVXRecordedCommand& text : device.Texts())
        texts.push_back(text.text);
    return texts;
}

// Matches whole strings, so a marker label such as "A" is not found inside a longer text. Result
// lines that end in a number need a search by prefix instead.
bool Drawn(const std::vector<QString>& texts, const QString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The oxygen taken up in excess of `level` (or short of it, with sign -1)
// between two times, from the noise-free profile, in litres.
double Integral(const KineticsProfile& profile, double fromSeconds, double toSeconds, double level,
                double sign)
{
    // Sums slices of 0.01 s, taking the curve at the middle of each. VO2 is per minute and the
    // step is in seconds, hence the division by 60: an excess of 1.2 l/min over one slice adds 1.2
    // x 0.01 / 60 = 0.0002 litres.
    double litres = 0.0;
    const double step = 0.01;
    for (double t = fromSeconds; t < toSeconds; t += step)
        litres += sign * (profile.VO2At(t + step / 2) - level) * step / 60.0;
    return litres;
}

class O2Kinetics : public testing::Test
{
protected:
    void SetUp() override { LumaplotTestApp(); }

    // Builds a control that is ready to read. The start point is set before attaching because
    // attaching already loads and fits the data; 1 counts from the start of work and 0 from the
    // start of exercise. The control keeps a link to `server`, so callers declare the server first
    // and it outlives the control.
    std::unique_ptr<QVXO2KineticsCtrl> Attach(KineticsTestServer& server, short startPoint = 1)
    {
        auto control = std::make_unique<QVXO2KineticsCtrl>();
        control->resize(800, 600);
        control->SetCalcStartPoint(startPoint);
        control->AttachCalcObject(&server);
        return control;
    }
};

TEST_F(O2Kinetics, TheGridSearchFindsTheTimeConstantsOfANoisyTestWithinOneSecond)
{
    struct Case
    {
        double onsetTau, recoveryTau, delay;
    } cases[] = {{20, 30, 0}, {30, 40, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.onsetTau);
        KineticsProfile profile;
        profile.onsetTauSeconds = c.onsetTau;
        profile.recoveryTauSeconds = c.recoveryTau;
        profile.delaySeconds = c.delay;
        // The levels at B and D are single breaths, so the noise is that of
        // averaged breaths.
        profile.noise = 0.01;
        KineticsTestServer server(profile);
        auto control = Attach(server); // from the start of work, where the rise begins
        const QVXO2KineticsModel& k = control->Kinetics();
        ASSERT_TRUE(k.enoughData);
        ASSERT_TRUE(k.recoveryLongEnough);
        // Counting from the start of work keeps the delay out of the result: the second case must
        // give 30 s, not 20 + 30 = 50 s.
        EXPECT_NEAR(k.onset.timeConstantSeconds, c.onsetTau, 1.0);
        EXPECT_NEAR(k.recovery.timeConstantSeconds, c.recoveryTau, 1.5);
        EXPECT_GT(k.onset.determination, 0.98);
        EXPECT_NEAR(k.restAverage, profile.baseline, 0.02);
        EXPECT_NEAR(k.endExerciseAverage, profile.baseline + profile.amplitude, 0.02);
    }
}

TEST_F(O2Kinetics, MeanResponseTimeDeficitAndDebtFollowTheirTextbookDefinitions)
{
    KineticsProfile profile;
    profile.onsetTauSeconds = 30;
    profile.delaySeconds = 20;
    profile.recoveryTauSeconds = 45;
    profile.noise = 0; // the definitions, not the noise
    KineticsTestServer server(profile);
    // The model has no delay term: from the start of work (where the rise
    // begins) it finds tau; from the start of exercise, 20 s earlier, the
    // mean response time delay + tau, a little long because one exponential
    // without a delay fits the delayed rise only approximately.
    struct Case
    {
        short startPoint;
        const char* label;
        double startSeconds, meanResponse, secondsTolerance, deficitTolerance;
    } cases[] = {
        {1, "Work", profile.WorkStartSeconds(), profile.onsetTauSeconds, 0.5, 0.02},
        {0, "Exer", profile.exerciseStartSeconds, profile.delaySeconds + profile.onsetTauSeconds, 1.5, 0.03},
    };
    // The same breaths are evaluated from both start points. The expected mean response is 30 s
    // from the start of work and 20 + 30 = 50 s from the start of exercise.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto control = Attach(server, c.startPoint);
        const QVXO2KineticsModel& k = control->Kinetics();
        ASSERT_TRUE(k.enoughData);
        EXPECT_EQ(k.startLabel, c.label);
        EXPECT_NEAR(k.onset.timeConstantSeconds, c.meanResponse, c.secondsTolerance);

        // Deficit: the oxygen short of the steady state from the start to B,
        // which is amplitude x mean response time.
        const double steady = profile.baseline + profile.amplitude;
        // Marker positions are in minutes and the profile works in seconds, hence the factor 60.
        // The sign of -1 turns the shortfall below the steady level into a positive volume.
        const double deficit = Integral(profile, c.startSeconds, k.markers[O2K_MARKER_B] * 60, steady, -1);
        // Tests the reference before the control is measured against it, so a failure tells which
        // of the two is off. The formula covers the whole rise while the integral stops at B, but
        // 360 s after the start with a tau of 30 s only about e^-12 of the rise is left.
        EXPECT_NEAR(deficit, profile.amplitude * c.meanResponse / 60, 0.01) << "the reference itself";
        EXPECT_NEAR(k.onset.oxygenLitres, deficit, c.deficitTolerance * deficit);

        // Debt: the oxygen above the resting level from the start of recovery to D.
        const double recovery = profile.RecoveryStartSeconds();
        const double debt = Integral(profile, recovery, k.markers[O2K_MARKER_D] * 60, profile.baseline, 1);
        // The same check for the debt, where the recovery time constant of 45 s takes the place of
        // the mean response.
        EXPECT_NEAR(debt, profile.amplitude * profile.recoveryTauSeconds / 60, 0.01);
        EXPECT_NEAR(k.recovery.oxygenLitres, debt, 0.03 * debt);
    }
}

TEST_F(O2Kinetics, FreshMarkersAndTheirDropLimits)
{
    KineticsTestServer server;
    auto control = Attach(server);
    QVXO2KineticsModel& k = control->Kinetics();
    // Both times are in minutes. The local `R` hides the renderer alias of the same name within
    // this test.
    const double S = k.startTime;
    const double R = k.recoveryTime;
    EXPECT_DOUBLE_EQ(k.markers[O2K_MARKER_A], S + 3);
    EXPECT_DOUBLE_EQ(k.markers[O2K_MARKER_B], S + 6);
    EXPECT_DOUBLE_EQ(k.markers[O2K_MARKER_C], R + 1);
    EXPECT_DOUBLE_EQ(k.markers[O2K_MARKER_D], k.lastTime);

    // `DropPosition` answers where a marker would land without moving it, so each row is judged
    // against the fresh positions above. With A at S + 3, B dropped at S + 3.5 is pushed to S + 4;
    // with B at S + 6, A dropped at S + 5.5 is held at S + 5. One minute is thus the smallest gap
    // between the two.
    struct Case
    {
        int marker;
        double x, lands;
    } cases[] = {
        {O2K_MARKER_B, S + 3.5, S + 4},             // left of A + 1
        {O2K_MARKER_B, R + 2, R},                   // right of the recovery start
        {O2K_MARKER_A, S + 5.5, S + 5},             // right of B - 1
        {O2K_MARKER_A, S + 0.5, S + 1},             // left of start + 1
        {O2K_MARKER_A, S + 2.25, S + 2.25},         // inside
        {O2K_MARKER_C, R + 0.5, R + 1},             // left of recovery + 1
        {O2K_MARKER_D, k.lastTime + 3, k.lastTime}, // beyond the last breath
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(k.DropPosition(c.marker, c.x), c.lands);
    }
}

TEST_F(O2Kinetics, DraggingAMarkerRecomputesOnTheDropOnly)
{
    KineticsTestServer server;
    auto control = Attach(server);
    QVXO2KineticsModel& k = control->Kinetics();
    DrawnTexts(*control); // lays the chart out
    QImage screen(800, 600, QImage::Format_ARGB32);
    control->render(&screen);
    const double oldB = k.markers[O2K_MARKER_B];
    const double oldTau = k.onset.timeConstantSeconds;
    // Turns a time into a mouse position at half the height of the axis. The chart was laid out at
    // 800 x 600, the size of the control, so chart pixels can be used as widget coordinates.
    auto pixelOf = [&](double minutes)
    { return k.subgraphLayouts.at(0).ChartPixel(1, minutes, k.yAxisMax / 2).toPoint(); };
    QSignalSpy changed(control.get(), &QVXO2KineticsCtrl::DataChanged);

    QTest::mousePress(control.get(), Qt::LeftButton, {}, pixelOf(oldB));
    ASSERT_EQ(control->DraggedMarker(), O2K_MARKER_B);
    // A move event has no button of its own, so the held left button is passed in the button
    // state, which is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(pixelOf(oldB - 1.5)),
                     control->mapToGlobal(QPointF(pixelOf(oldB - 1.5))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(control.get(), &move);
    // Positions are rounded to whole pixels on the way, which is why the marker is compared with a
    // tolerance of 0.05 minutes.
    EXPECT_NEAR(k.markers[O2K_MARKER_B], oldB - 1.5, 0.05) << "the line follows";
    EXPECT_EQ(k.onset.timeConstantSeconds, oldTau) << "no results before the drop";
    EXPECT_EQ(changed.count(), 0);

    QTest::mouseRelease(control.get(), Qt::LeftButton, {}, pixelOf(oldB - 1.5));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(control->DraggedMarker(), O2K_MARKER_NONE);
    EXPECT_NEAR(k.markers[O2K_MARKER_B], oldB - 1.5, 0.05);
    EXPECT_LT(size_t(k.onsetWindowEnd), k.minutes.size());
    // The drop also moves the end of the onset window, which must be a breath at or before the new
    // B.
    EXPECT_LE(k.minutes[size_t(k.onsetWindowEnd)], k.markers[O2K_MARKER_B]);

    // Far from every marker nothing is grabbed.
    QTest::mousePress(control.get(), Qt::LeftButton, {}, pixelOf(k.startTime + 1.5));
    EXPECT_EQ(control->DraggedMarker(), O2K_MARKER_NONE);
}

TEST_F(O2Kinetics, SettingAMarkerWaitsForTheNextLoad)
{
    KineticsTestServer server;
    auto control = Attach(server);
    const double oldVO2AtB = control->Kinetics().vo2AtB;
    // The setter stores the position and marks the control as modified, but the results keep
    // describing the old marker until a load. That load must not put B back to its fresh position
    // at start + 6.
    control->SetBMarkerTime(control->Kinetics().startTime + 4);
    EXPECT_EQ(control->Kinetics().vo2AtB, oldVO2AtB);
    EXPECT_TRUE(control->IsModified());
    server.Notify("OnVisitChange");
    EXPECT_NE(control->Kinetics().vo2AtB, oldVO2AtB);
    EXPECT_DOUBLE_EQ(control->GetBMarkerTime(), control->Kinetics().startTime + 4) << "a set marker stays";
}

TEST_F(O2Kinetics, WhatIsShownWithoutEnoughData)
{
    QVXO2KineticsCtrl bare;
    EXPECT_TRUE(Drawn(DrawnTexts(bare), R::NoCalcObjectText));

    KineticsTestServer metabolic;
    // Set before attaching, since the control reads the server while it attaches.
    metabolic.scriptType = 1;
    auto notExercise = Attach(metabolic);
    EXPECT_TRUE(Drawn(DrawnTexts(*notExercise), R::NotExerciseText));

    // 5.9 minutes from the start of work to recovery is too short; 6.0 is enough.
    for (double exerciseSeconds : {354.0, 360.0})
    {
        KineticsProfile profile;
        // With a breath every 2 s both durations are whole numbers of breaths, 177 and 180. At 4
        // s, 354 s would be 88.5 breaths and the limit could not be tested exactly.
        profile.breathSeconds = 2;
        profile.exerciseSeconds = exerciseSeconds;
        KineticsTestServer server(profile);
        auto control = Attach(server);
        const bool enough = exerciseSeconds == 360.0;
        EXPECT_EQ(control->Kinetics().enoughData, enough) << exerciseSeconds;
        EXPECT_EQ(Drawn(DrawnTexts(*control), R::NotEnoughDataText), !enough) << exerciseSeconds;
    }
}

TEST_F(O2Kinetics, AShortRecoveryShowsOnlyTheOnset)
{
    KineticsProfile profile;
    profile.recoverySeconds = 300; // 5 minutes after the recovery start
    KineticsTestServer server(profile);
    auto control = Attach(server);
    QVXO2KineticsModel& k = control->Kinetics();
    ASSERT_TRUE(k.enoughData);
    EXPECT_FALSE(k.recoveryLongEnough);
    // C and D still have positions, but they must not be grabbed even when the pointer is exactly
    // on them, as they are not drawn.
    EXPECT_EQ(k.MarkerNear(k.markers[O2K_MARKER_C]), O2K_MARKER_NONE);
    EXPECT_EQ(k.MarkerNear(k.markers[O2K_MARKER_D]), O2K_MARKER_NONE);
    EXPECT_EQ(k.recovery.timeConstantSeconds, 0.0);
    const std::vector<QString> texts = DrawnTexts(*control);
    EXPECT_TRUE(Drawn(texts, "A"));
    EXPECT_TRUE(Drawn(texts, "B"));
    EXPECT_FALSE(Drawn(texts, "C"));
    EXPECT_FALSE(Drawn(texts, "D"));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.startsWith("O2 Deficit:"); }));
    EXPECT_FALSE(
        std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("O2 Debt:"); }));
    // The texts cannot reveal a curve or line drawn without a label, so the chart's own flags are
    // checked too: everything that belongs to the recovery is hidden while the onset model stays.
    const QVXChartData& data = *k.chart.GetData(1);
    for (int series :
         {R::S_MARKER_C, R::S_RECOVERY_MODEL, R::S_VO2_AT_D, R::S_END_OF_EXERCISE, R::S_MARKER_D})
        EXPECT_FALSE(data.IsShown(series)) << series;
    EXPECT_TRUE(data.IsShown(R::S_ONSET_MODEL));
}

TEST_F(O2Kinetics, ARestWindowWithoutBreathsAveragesToZero)
{
    KineticsTestServer server;
    auto control = Attach(server);
    // A window of 2 s can fall between two breaths. The average must then be 0 and not the result
    // of dividing by a count of zero; 30 s holds about seven breaths and gives a real average
    // again.
    control->SetRestAvgSeconds(2); // shorter than the 4 s between breaths
    EXPECT_EQ(control->Kinetics().restAverage, 0.0);
    control->SetRestAvgSeconds(30);
    EXPECT_GT(control->Kinetics().restAverage, 0.3);
}

TEST_F(O2Kinetics, ResultTextsRoundAndTruncateAsWritten)
{
    // 3.99 minutes are 239.4 s, shown as 3:59 and not carried up to 4:00; 3.1 minutes are 186 s,
    // or 3:06.
    EXPECT_EQ(QVXO2KineticsModel::MinutesSecondsText(3.99), "3:59");
    EXPECT_EQ(QVXO2KineticsModel::MinutesSecondsText(3.1), "3:06");
    EXPECT_EQ(QVXO2KineticsModel::MinutesSecondsText(3.0), "3:00");

    KineticsTestServer server;
    auto control = Attach(server);
    const QStringList exercise = control->Kinetics().ExerciseResultLines();
    // The lines are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(exercise.size(), 12);
    EXPECT_EQ(exercise[2], "Time (A - Work):  3:00");
    EXPECT_EQ(exercise[5], "Time (B - Work):  6:00");
    ASSERT_TRUE(exercise[9].startsWith("MRT (sec):  "));
    // The prefix checked above is 12 characters long, including its two trailing spaces, so
    // `mid(12)` leaves just the number.
    EXPECT_NEAR(exercise[9].mid(12).toDouble(), 30.0, 1.0);
    const QStringList recovery = control->Kinetics().RecoveryResultLines();
    ASSERT_EQ(recovery.size(), 12);
    EXPECT_EQ(recovery[2], "Time (C - Rec):  1:00");
    EXPECT_EQ(recovery[5], "Time (D - Rec):  8:00");
}

TEST_F(O2Kinetics, TheServerLinkKeepsOneSlotAndLetsItGo)
{
    KineticsTestServer server;
    auto control = Attach(server);
    EXPECT_EQ(server.slotsAdded, 1);
    EXPECT_EQ(server.clients.size(), 1u);
    // Attaching the same server again must not take a second slot, because the single detach below
    // gives back slot 0 and nothing else.
    control->AttachCalcObject(&server);
    EXPECT_EQ(server.slotsAdded, 1) << "a second attach is ignored";
    control->SetAverageType(3);
    EXPECT_EQ(server.lastAverageType, 3) << "averaging reloads";
    control->DetachCalcObject();
    EXPECT_EQ(server.slotsRemoved, std::vector<int32_t>{0});
    EXPECT_TRUE(server.clients.empty());
    EXPECT_TRUE(Drawn(DrawnTexts(*control), R::NoCalcObjectText));
}

TEST_F(O2Kinetics, TheGeneralPageEditsAveragingAndStartPoint)
{
    KineticsTestServer server;
    auto control = Attach(server);
    QVXGraphControlPropertyAccess access(control.get());
    QVXO2KineticsPpgGeneral page;
    // The page reaches the control through `access`, so the target has to be set before `LoadPage`
    // can fill the fields.
    page.SetTargets({&access});
    page.LoadPage();
    auto* rest = page.ControlAs<QLineEdit>(QVXO2KineticsPpgGeneral::RestAvgEdit);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->text(), "30");

    // The arrows stop at 30 and 180 and speed up after two seconds of holding.
    page.Step(QVXO2KineticsPpgGeneral::RestAvgEdit, -1);
    EXPECT_EQ(rest->text(), "30");
    // A click moves by 5 and holding for 2500 ms moves by 15, so 40 becomes 45 or 55. From 175 a
    // plain step lands exactly on the upper limit of 180.
    EXPECT_EQ(QVXO2KineticsPpgGeneral::SpinStep(40, +1, 0), 45);
    EXPECT_EQ(QVXO2KineticsPpgGeneral::SpinStep(40, +1, 2500), 55);
    EXPECT_EQ(QVXO2KineticsPpgGeneral::SpinStep(175, +1, 0), 180);

    // A typed value outside the arrows' range reaches the control as typed.
    auto* recovery = page.ControlAs<QLineEdit>(QVXO2KineticsPpgGeneral::RecoveryAvgEdit);
    // Changes on the page stay there until `ApplyPage` writes them to the control. The limits of
    // 30 and 180 bind the arrows, not the typed text, so 500 goes through.
    recovery->setText("500");
    page.ControlAs<QRadioButton>(QVXO2KineticsPpgGeneral::StartOfExercise)->setChecked(true);
    ASSERT_TRUE(page.ApplyPage());
    EXPECT_EQ(control->GetRecoveryAvgSeconds(), 500);
    EXPECT_EQ(control->GetCalcStartPoint(), 0);
    // The label comes from the computed results, so it shows that applying the page also
    // recalculated them.
    EXPECT_EQ(control->Kinetics().startLabel, "Exer");

    page.ControlAs<QRadioButton>(QVXO2KineticsPpgGeneral::StartOfWork)->setChecked(true);
    ASSERT_TRUE(page.ApplyPage());
    EXPECT_EQ(control->GetCalcStartPoint(), 1);
    EXPECT_EQ(control->Kinetics().startLabel, "Work");
}
} // namespace
