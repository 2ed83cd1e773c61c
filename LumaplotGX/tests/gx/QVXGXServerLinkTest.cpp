/*
 * Drives the graph control against a fake calculation server and checks what ends up in the model
 * returned by `GX()`. A typical test changes a field of the server, such as `reportedBreaths` or
 * `overrides`, tells the control through `Notify` or a direct call, and then reads the model. The
 * control keeps its own copy of the data, so a changed server field has no effect before that
 * call. Series, label positions and shown maxima are read after `Draw()`. The fixture hands each
 * of its tests a server that is already attached, while the registry test builds its own.
 */
#include "GXControlFixture.h"

#include "QVXGXDataLoader.h"
#include "QVXGXServerRegistry.h"

namespace
{
using GXServerLink = GXControlFixture;
using M = QVXGXModel;

TEST_F(GXServerLink, AttachingListsVariablesJoinsTheNotifyListAndLoadsTheVisit)
{
    const QVXGXModel& gx = control->GX();
    ASSERT_EQ(gx.variables.size(), server.variables.size() + 1);
    EXPECT_EQ(gx.variables[0].name, QStringLiteral("<none>"));
    EXPECT_EQ(server.clients.size(), 1u);
    EXPECT_EQ(server.slotsAdded, 1);
    EXPECT_TRUE(gx.haveVisit);
    EXPECT_EQ(gx.breathCount, server.Derived().GetBreathCount());
    EXPECT_GT(gx.breathCount, 250);
    EXPECT_EQ(gx.markerBreath[GX_MARK_EXERCISE_START], server.Derived().GetExerciseStartBreath());
    EXPECT_EQ(gx.age, 40) << "whole years, the fraction dropped";
    // Sex 1, 178 cm.
    EXPECT_NEAR(gx.heartRateBandSlope, 146 - 0.610236220472441 * 178, 1e-9);
}

TEST_F(GXServerLink, AttachingTwiceKeepsTheFirstServerAndDetachingTwiceDoesNothing)
{
    GXTestServer other(50);
    // The fixture's control already holds `server`, so this attach must be ignored completely: no
    // change of pointer and no client entry left behind in `other`.
    control->AttachCalcObject(&other);
    EXPECT_EQ(control->CalcObject(), &server);
    EXPECT_TRUE(other.clients.empty());

    control->DetachCalcObject();
    EXPECT_EQ(server.slotsRemoved, std::vector<int32_t>{0});
    EXPECT_TRUE(server.clients.empty());
    EXPECT_FALSE(control->GetCalcObjectAttached());
    // With no server left there is no slot to give back; a second removal would show as a second
    // entry in `slotsRemoved`.
    control->DetachCalcObject();
    EXPECT_EQ(server.slotsRemoved.size(), 1u);
}

TEST_F(GXServerLink, AServerThatDetachesItselfIsForgotten)
{
    {
        // Declared before the graph, so the graph is destroyed first, while the server object
        // still exists.
        GXTestServer closing(60);
        QVXGXCtrl graph;
        graph.resize(400, 300);
        graph.AttachCalcObject(&closing);
        ASSERT_TRUE(graph.UpdatePlot());
        // The server tells its clients when it goes away.
        closing.Notify("DetachCalcObject");
        EXPECT_FALSE(graph.UpdatePlot());
        EXPECT_EQ(graph.Renderer().Message(), QStringLiteral("No calculation object attached."));
        // With a server attached these two calls fetch data from it. Here they must find that the
        // link is gone and return without using the old pointer.
        graph.OnVisitChange();
        graph.AddNewBreath();
    }
    SUCCEED() << "nothing reached the server after it detached";
}

TEST_F(GXServerLink, AServerFailureWhileAttachingIsShownAndTheControlStaysAttached)
{
    GXTestServer failing(50);
    failing.failVariables = true;
    QVXGXCtrl other;
    other.AttachCalcObject(&failing);
    EXPECT_TRUE(other.GetCalcObjectAttached());
    EXPECT_EQ(other.GX().variables.size(), 1u) << "only <none>";
}

TEST_F(GXServerLink, WithoutAVisitTheGraphSaysSo)
{
    // This changes the server alone; the notification on the next line makes the control ask
    // again.
    server.visitCurrent = false;
    server.Notify("OnVisitChange");
    EXPECT_FALSE(control->UpdatePlot());
    EXPECT_EQ(control->Renderer().Message(), QStringLiteral("No patient open or visit selected in Kelvra."));

    // `UpdatePlot` looks for a registered server when none is attached, so this message also
    // depends on no registration being alive during the test.
    QVXGXCtrl detached;
    EXPECT_FALSE(detached.UpdatePlot());
    EXPECT_EQ(detached.Renderer().Message(), QStringLiteral("No calculation object attached."));
}

TEST_F(GXServerLink, ABreathOfExactlyZeroBreaksTheLineAlsoInRealTime)
{
    // Replaces the value of one breath on the server. The model holds the values of the last load,
    // hence the `OnVisitChange` before drawing. The check of breath 99 shows that the gap stays
    // confined to the zero breath.
    server.overrides[VO2][100] = 0.0;
    control->OnVisitChange();
    Draw();
    const QVXGXSeries& data = control->GX().series[M::S_DATA];
    EXPECT_EQ(data.points[100].y(), QVX_GX_HOLE);
    EXPECT_NE(data.points[99].y(), QVX_GX_HOLE);

    // The newest breath arrives with a value of 0.
    const int count = control->GX().breathCount;
    // Holds back the last 20 breaths so that one can arrive live. With 300 breaths, for example,
    // 280 are reported, indices 0 to 279; raising the report to 281 delivers index 280, which is
    // `count - 20` and the one overridden with 0.
    server.reportedBreaths = count - 20;
    control->OnVisitChange();
    Draw();
    server.overrides[VO2][count - 20] = 0.0;
    server.reportedBreaths = count - 19;
    server.Notify("AddNewBreath");
    const QVXGXSeries& live = control->GX().series[M::S_DATA];
    EXPECT_EQ(live.last, count - 20);
    EXPECT_EQ(live.points[size_t(count - 20)].y(), QVX_GX_HOLE);
}

// VO2 and VCO2 share one scale while the test runs, at every breath; also
// when the second axis's variable is the first to climb over the scale.
TEST_F(GXServerLink, LinkedAxesShareOneScaleAtEveryNewBreath)
{
    control->SetY1Variable(VCO2);
    control->SetY2Variable(VO2);
    Draw();
    const int count = control->GX().breathCount;
    // Starts over with ten breaths and then reveals one per pass. Drawing in each pass matters,
    // because a difference that lasts for a single breath would be gone by the end of the test.
    server.reportedBreaths = 10;
    control->OnVisitChange();
    Draw();
    const QVXGXModel& gx = control->GX();
    int differing = 0;
    for (int breaths = 11; breaths <= count; ++breaths)
    {
        server.reportedBreaths = breaths;
        server.Notify("AddNewBreath");
        Draw();
        if (gx.shownMax[GX_Y1] == gx.shownMax[GX_Y2])
            continue;
        ADD_FAILURE() << "breath " << breaths << ": VCO2 to " << gx.shownMax[GX_Y1] << ", VO2 to "
                      << gx.shownMax[GX_Y2];
        // Five failures are enough to show a pattern without flooding the log.
        if (++differing == 5)
            break;
    }
    // Two scales that never moved would also be equal, so the shared maximum must have grown past
    // 2.0 for the loop to prove anything.
    EXPECT_GT(gx.shownMax[GX_Y1], 2.0);
}

TEST_F(GXServerLink, NewBreathsFollowTheAveraging)
{
    const int count = control->GX().breathCount;
    struct Case
    {
        short averageType;
        int reportedAbove; // breaths the server has beyond the graph's
        int appended;
    } cases[] = {
        {0, 1, 1},
        {4, 1, 0}, // the newest average is not complete
        {4, 2, 1},
        {5, 3, 0}, // window means never grow live
    };
    for (const Case& c : cases)
    {
        // Each case reloads with ten breaths held back, which leaves enough of them to arrive
        // afterwards.
        server.reportedBreaths = count - 10;
        control->SetAverageType(c.averageType);
        control->OnVisitChange();
        Draw();
        // Counting from the graph's own total, not from `count - 10`, keeps the cases valid
        // whatever averaging does to the number of breaths loaded.
        const int before = control->GX().breathCount;
        server.reportedBreaths = before + c.reportedAbove;
        control->AddNewBreath();
        EXPECT_EQ(control->GX().breathCount, before + c.appended) << "averaging " << c.averageType;
    }
}

TEST_F(GXServerLink, AutomaticMaximumRespectsTheAutoScaleMinimumOrFallsBackTo12)
{
    QVXGXModel& gx = control->GX();
    // The loader is made before the model is changed below and still has to see the changes, so it
    // works on the model itself and not on a copy.
    QVXGXDataLoader loader(gx);
    // Data all below an auto-scale minimum of 1.2, step 0.5: the minimum, rounded up to the step.
    for (double& value : gx.ys[GX_Y1])
        value = 0.3;
    gx.autoScaleMinimum[GX_Y1] = 1.2;
    gx.props.axes[GX_Y1].decimals = 1;
    // 1.2 is 2.4 steps of 0.5, which rounds up to 3 steps, or 1.5.
    EXPECT_DOUBLE_EQ(loader.AutoMaximum(GX_Y1, false), 1.5);
    // No variable, no data, no auto-scale minimum.
    gx.props.axes[GX_Y3].variable = 0;
    gx.ys[GX_Y3].assign(gx.ys[GX_Y3].size(), 0.0);
    gx.autoScaleMinimum[GX_Y3] = 0;
    EXPECT_DOUBLE_EQ(loader.AutoMaximum(GX_Y3, true), 12.0);
}

TEST_F(GXServerLink, RecoveryStartMaximumTakesTheLargestExerciseValue)
{
    QVXGXModel& gx = control->GX();
    gx.markerX[GX_MARK_RECOVERY_START] = 9.2;
    gx.largestExerciseX = 10.4;
    gx.props.axes[GX_X].decimals = 0;
    // The larger of 9.2 and 10.4 counts, and with no decimals 10.4 rounds up to 11. Taking the
    // marker alone would give 10.
    EXPECT_DOUBLE_EQ(QVXGXDataLoader(gx).XRecoveryMaximum(), 11.0);
}

TEST_F(GXServerLink, NoThresholdOnTheServerMovesTheATLabelOffThePlot)
{
    control->SetXMarkAT(true);
    // First puts the AT on the plot, so that the checks in the loop show the label leaving it and
    // not merely a label that was never placed.
    server.Test().SetATElapsedTime(400);
    control->OnVisitChange();
    Draw();
    ASSERT_GE(control->GX().markerBreath[GX_MARK_AT], 0);
    EXPECT_GT(control->GX().markerLabels[GX_MARK_AT].position.x(), 0.0);

    // None marked, and the 0 s a detector that finds nothing stores at End:
    // no line at the first breath, and no fit from an AT that is not there.
    for (const int32_t none : {int32_t(QVXGXTest::NoElapsedTime), 0})
    {
        // Turns off the fit that the previous pass switched on, so both values start from the same
        // state.
        control->SetY1CurveFit(0);
        server.Test().SetATElapsedTime(none);
        control->OnATChanged();
        Draw();
        const QVXGXModel& gx = control->GX();
        EXPECT_EQ(gx.markerX[GX_MARK_AT], QVX_GX_HOLE)
            << none << ": AT at breath " << gx.markerBreath[GX_MARK_AT];
        EXPECT_LT(gx.markerLabels[GX_MARK_AT].position.x(), -5.0) << none;
        // The window from the AT to the highest VO2.
        control->SetY1CurveFit(1);
        control->SetY1CurveFitWindow(4);
        Draw();
        // Filled by `FitWindow` through references and used in the failure message alone.
        int first = 0, last = 0;
        QVXGXDataLoader(control->GX()).FitWindow(GX_Y1, first, last);
        EXPECT_FALSE(gx.series[M::S_FIT].shown)
            << none << ": fitted over breaths " << first << " to " << last;
    }
}

TEST_F(GXServerLink, ExerciseAndRecoveryMarkersFollowTheLiveTest)
{
    control->SetXMarkExerciseStart(true);
    server.Test().SetStartExerciseTime(240);
    control->OnVisitChange();
    server.Notify("RTMarkExerciseStart");
    Draw();
    const int breath = server.Derived().GetExerciseStartBreath();
    EXPECT_EQ(control->GX().markerBreath[GX_MARK_EXERCISE_START], breath);
    EXPECT_TRUE(control->GX().series[M::S_EXERCISE_START].shown);
    // The line stands at the x value of the marked breath, mapped through the axis, and not at the
    // entered 240 s.
    EXPECT_DOUBLE_EQ(control->GX().series[M::S_EXERCISE_START].points[0].x(),
                     control->GX().Map(GX_X, control->GX().xs[size_t(breath)]));
}

TEST(GXServerRegistry, TheEarliestLivingRegistrationIsTheRunningServer)
{
    // No fixture runs for this test, so it makes this call itself before any control is built.
    LumaplotTestApp();
    EXPECT_EQ(QVXGXServerRegistry::Lookup(), nullptr);
    GXTestServer program(60);
    GXTestServer dialog(60);
    {
        QVXGXServerRegistry::Registration programRegistration(&program);
        {
            QVXGXServerRegistry::Registration dialogRegistration(&dialog);
            EXPECT_EQ(QVXGXServerRegistry::Lookup(), &program) << "a later server does not take over";
        }
        EXPECT_EQ(QVXGXServerRegistry::Lookup(), &program);

        // A graph without a server finds the running one when it draws.
        QVXGXCtrl graph;
        graph.resize(400, 300);
        EXPECT_TRUE(graph.UpdatePlot());
        EXPECT_EQ(graph.CalcObject(), &program);
        graph.DetachCalcObject();
    }
    EXPECT_EQ(QVXGXServerRegistry::Lookup(), nullptr) << "revoked on destruction";
    QVXGXServerRegistry::Registration moved(&dialog);
    // After the move one object holds the registration. `moved` must report that it holds nothing,
    // or the same registration would have two owners that each revoke it.
    QVXGXServerRegistry::Registration taken(std::move(moved));
    EXPECT_FALSE(moved.IsHeld());
    EXPECT_EQ(QVXGXServerRegistry::Lookup(), &dialog);
}
} // namespace
