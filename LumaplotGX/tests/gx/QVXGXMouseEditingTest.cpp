#include "GXControlFixture.h"

namespace
{
using M = QVXGXModel;

// Editing on the time axis: every edit goes to the server's test and the
// graph and the server agree afterwards.
class GXMouseEditing : public GXControlFixture
{
protected:
    // The widget point of a test time in seconds on the minutes axis.
    QPoint AtSeconds(double seconds) const
    {
        const QVXGXModel& gx = control->GX();
        const double minutes = seconds / 60.0;
        return At((minutes - gx.shownMin[GX_X]) / (gx.shownMax[GX_X] - gx.shownMin[GX_X]));
    }

    void Reload()
    {
        control->OnVisitChange();
        Draw();
    }

    std::vector<QVXGXTimeWindow> ServerExclusions()
    {
        std::vector<QVXGXTimeWindow> windows;
        for (const auto& e : server.Test().GetExclusions())
            windows.push_back({e.start, e.end});
        return windows;
    }

    std::vector<QVXGXTimeWindow> ServerWindows()
    {
        std::vector<QVXGXTimeWindow> windows;
        for (const auto& w : server.Test().GetDataWindows())
            windows.push_back({w.start, w.end});
        return windows;
    }
};

TEST_F(GXMouseEditing, AClickAddsAZeroLengthExclusionButNotInsideAnother)
{
    server.Test().SetExclusions({{200, 260}});
    control->SetMode(4);
    Reload();
    QSignalSpy added(control.get(), &QVXGXCtrl::ExclusionAdded);
    QSignalSpy changed(control.get(), &QVXGXCtrl::ExclusionChanged);

    Click(AtSeconds(230));
    EXPECT_EQ(added.size(), 0);
    EXPECT_EQ(changed.size(), 0);

    const QPoint outside = AtSeconds(400);
    const int32_t seconds = SecondsAt(outside);
    Click(outside);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0], (QList<QVariant>{short(1), seconds, seconds}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], (QList<QVariant>{short(1), seconds, seconds}));
    const std::vector<QVXGXTimeWindow> expected{{200, 260}, {seconds, seconds}};
    EXPECT_EQ(control->GX().exclusions, expected);
    EXPECT_EQ(ServerExclusions(), expected);
}

TEST_F(GXMouseEditing, DraggingAStartOntoThePreviousExclusionMergesThem)
{
    server.Test().SetExclusions({{100, 150}, {200, 260}});
    control->SetMode(4);
    Reload();
    QSignalSpy changed(control.get(), &QVXGXCtrl::ExclusionChanged);
    QSignalSpy deleted(control.get(), &QVXGXCtrl::ExclusionDeleted);
    std::vector<std::string> order;
    QObject::connect(control.get(), &QVXGXCtrl::ExclusionChanged, [&order] { order.push_back("changed"); });
    QObject::connect(control.get(), &QVXGXCtrl::ExclusionDeleted, [&order] { order.push_back("deleted"); });

    Press(AtSeconds(200));
    Move(AtSeconds(170));
    Release(AtSeconds(140));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], (QList<QVariant>{short(1), 100, 260}));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0], (QList<QVariant>{short(0)}));
    EXPECT_EQ(order, (std::vector<std::string>{"changed", "deleted"}));
    const std::vector<QVXGXTimeWindow> merged{{100, 260}};
    EXPECT_EQ(control->GX().exclusions, merged);
    EXPECT_EQ(ServerExclusions(), merged);
    Reload();
    EXPECT_EQ(control->GX().exclusions, merged) << "the graph reads back what it stored";
}

TEST_F(GXMouseEditing, AnEndDraggedBeforeItsStartDeletesTheExclusion)
{
    server.Test().SetExclusions({{300, 360}});
    control->SetMode(4);
    Reload();
    QSignalSpy deleted(control.get(), &QVXGXCtrl::ExclusionDeleted);
    Press(AtSeconds(360));
    Release(AtSeconds(250));
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_TRUE(control->GX().exclusions.empty());
    EXPECT_TRUE(ServerExclusions().empty());
}

TEST_F(GXMouseEditing, DataWindowsAreAddedWidenedAndDroppedWhenTooShort)
{
    control->SetMode(5);
    Reload();
    QSignalSpy added(control.get(), &QVXGXCtrl::WindowAdded);
    QSignalSpy changed(control.get(), &QVXGXCtrl::WindowChanged);
    QSignalSpy deleted(control.get(), &QVXGXCtrl::WindowDeleted);

    // A click without moving adds a window and drops it again.
    Click(AtSeconds(300));
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_TRUE(ServerWindows().empty());

    const QPoint from = AtSeconds(300);
    const QPoint to = AtSeconds(360);
    Press(from);
    Move(to);
    Release(to);
    ASSERT_EQ(changed.size(), 1);
    const std::vector<QVXGXTimeWindow> expected{{SecondsAt(from), SecondsAt(to)}};
    EXPECT_EQ(changed[0], (QList<QVariant>{short(0), expected[0].start, expected[0].end}));
    EXPECT_EQ(control->GX().dataWindows, expected);
    EXPECT_EQ(ServerWindows(), expected);
    EXPECT_TRUE(control->GX().windowLabels[0][2].shown);
}

TEST_F(GXMouseEditing, ANinthDataWindowCannotBeAdded)
{
    std::vector<QVXGXTest::TimeWindow> eight;
    for (int k = 0; k < 8; ++k)
        eight.push_back({30 + 60 * k, 60 + 60 * k});
    server.Test().SetDataWindows(eight);
    control->SetMode(5);
    Reload();
    QSignalSpy added(control.get(), &QVXGXCtrl::WindowAdded);
    Click(AtSeconds(620));
    EXPECT_EQ(added.size(), 0);
    EXPECT_EQ(control->GX().dataWindows.size(), 8u);
}

TEST_F(GXMouseEditing, DraggingTheThresholdStoresItAndTheGraphFollowsTheServer)
{
    server.Test().SetATElapsedTime(400);
    control->SetXMarkAT(true);
    control->SetMode(1);
    Reload();
    QSignalSpy changed(control.get(), &QVXGXCtrl::ATChanged);
    const double position = control->GX().markerPosition[GX_MARK_AT];
    ASSERT_GT(position, 0.0);

    Press(At(position));
    Move(At(position + 0.05));
    Release(At(position + 0.05));
    ASSERT_EQ(changed.size(), 1);
    const int seconds = changed[0][0].toInt();
    EXPECT_GT(seconds, 400);
    EXPECT_EQ(server.Test().GetATElapsedTime(), seconds);
    const QVXGXModel& gx = control->GX();
    EXPECT_EQ(gx.markerBreath[GX_MARK_AT], server.Derived().GetATBreath());
    double breathTime = 0;
    server.GetGXBxBData(0, 22, gx.markerBreath[GX_MARK_AT], &breathTime);
    EXPECT_EQ(int(breathTime), seconds);
}

TEST_F(GXMouseEditing, TheExerciseWindowIsStoredWhereItIsDropped)
{
    control->SetXMarkExerciseStart(true);
    control->SetXMarkRecoveryStart(true);
    control->SetMode(3);
    Reload();
    QSignalSpy changed(control.get(), &QVXGXCtrl::ExerciseWindowChanged);
    const double recovery = control->GX().markerPosition[GX_MARK_RECOVERY_START];
    Press(At(recovery));
    Move(At(recovery - 0.1));
    Release(At(recovery - 0.1));
    ASSERT_EQ(changed.size(), 1);
    const int end = changed[0][1].toInt();
    EXPECT_LT(end, 600);
    EXPECT_EQ(server.Test().GetStartRecoveryTime(), end);
    EXPECT_EQ(server.Test().GetStartExerciseTime(), changed[0][0].toInt());
    EXPECT_EQ(control->GX().markerBreath[GX_MARK_RECOVERY_START], server.Derived().GetRecoveryStartBreath());
}

TEST_F(GXMouseEditing, PickingReportsTheBreathOfASymbol)
{
    control->SetXMinType(1);
    control->SetPointSymbolFrequency(5);
    control->SetConnectPoints(false);
    control->SetMode(8);
    Draw();
    QSignalSpy picked(control.get(), &QVXGXCtrl::PickPoint);
    const QVXGXModel& gx = control->GX();
    const QPoint third = control->Renderer().FromPlot(gx.series[M::S_SYMBOLS].points[2]).toPoint();
    Move(third);
    Press(third);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toInt(), gx.markerBreath[GX_MARK_EXERCISE_START] + 10);

    Move(At(0.5, 1.2));
    Press(At(0.5, 1.2));
    EXPECT_EQ(picked.size(), 1) << "nothing under the mouse";
}

TEST_F(GXMouseEditing, ModesWithoutEditingChangeNothing)
{
    server.Test().SetExclusions({{200, 260}});
    server.Test().SetATElapsedTime(400);
    control->SetXMarkAT(true);
    Reload();
    const auto exclusions = control->GX().exclusions;
    const double at = control->GX().markerPosition[GX_MARK_AT];
    for (short mode : {short(6), short(7)})
    {
        control->SetMode(mode);
        QSignalSpy anyAT(control.get(), &QVXGXCtrl::ATChanged);
        QSignalSpy anyExclusion(control.get(), &QVXGXCtrl::ExclusionAdded);
        for (const QPoint& point : {At(at), AtSeconds(200), AtSeconds(500)})
        {
            Press(point);
            Move(At(0.9));
            Release(At(0.9));
        }
        EXPECT_EQ(anyAT.size() + anyExclusion.size(), 0) << mode;
        EXPECT_EQ(control->GX().exclusions, exclusions);
        EXPECT_EQ(control->GX().markerPosition[GX_MARK_AT], at);
        EXPECT_EQ(server.Test().GetATElapsedTime(), 400);
    }
}
} // namespace
