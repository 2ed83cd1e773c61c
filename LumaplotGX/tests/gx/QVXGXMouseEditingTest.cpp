/*
 * Plays mouse drags, clicks and menu entries on the graph and checks that the emitted signals, the
 * graph's model and the server's test agree afterwards. A test puts marks, exclusions or windows
 * into the server, picks a mode and calls Reload() so that the graph reads them. Points come from
 * the axis range or the markers of the current drawing, so they are worked out after Reload().
 * Signal spies are set up after it too, which leaves only the signals of the edit to be counted. A
 * derived fixture repeats the drags with other time variables along X, using a calibration taken
 * from the drawn breaths.
 */
#include "GXControlFixture.h"

#include "QVXCapturedMessages.h"
#include "QVXGlobalHelpers.h"

#include <QMenu>

#include <cmath>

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
        // Seconds become minutes and then a fraction of the shown range: on an axis from 0 to 10
        // minutes, 300 s is 5 minutes and lies at 0.5. This holds only while X counts minutes from
        // the test's start.
        const QVXGXModel& gx = control->GX();
        const double minutes = seconds / 60.0;
        return At((minutes - gx.shownMin[GX_X]) / (gx.shownMax[GX_X] - gx.shownMin[GX_X]));
    }

    // The order matters: the visit change makes the graph take the server's data again, and the
    // pass then works out positions and markers from them.
    void Reload()
    {
        control->OnVisitChange();
        Draw();
    }

    // Copies the server's exclusions into the graph's own window type, so that both lists can be
    // compared with ==.
    std::vector<QVXGXTimeWindow> ServerExclusions()
    {
        std::vector<QVXGXTimeWindow> windows;
        for (const auto& e : server.Test().GetExclusions())
            windows.push_back({e.start, e.end});
        return windows;
    }

    // The times of the test's own breaths from Start Exercise to Start Rec,
    // as breath rows give them; the graph computes its own again after.
    std::vector<double> ExerciseBreathTimes()
    {
        // Fills the server's rows anew before they are read, since the graph may have left
        // averaged rows in them.
        server.InitializeGXCalc(0);
        server.ComputeGXCalc(0, 0, 0, 0, 1);
        int32_t count = 0;
        server.GetGXBreathCount(0, &count);
        std::vector<double> times;
        for (int breath = 0; breath < count; ++breath)
        {
            double seconds = 0;
            server.GetGXBxBData(0, 22, breath, &seconds);
            // Start Exercise belongs to the range and Start Rec does not, so equal marks give an
            // empty list.
            if (seconds >= server.Test().GetStartExerciseTime() &&
                seconds < server.Test().GetStartRecoveryTime())
                times.push_back(seconds);
        }
        Reload();
        return times;
    }

    // The entry of the context menu asked for at the point, run; then the
    // repaint that follows.
    bool RunMenuEntry(const QPoint& point, const QString& text)
    {
        // The menu is built but never opened, so no event loop waits for a choice; the pointer
        // deletes it on return.
        std::unique_ptr<QMenu> menu(control->BuildContextMenu(point));
        // The text must match in full, including the & that marks the shortcut letter.
        for (QAction* action : menu->actions())
            if (action->text() == text)
            {
                action->trigger();
                Draw();
                return true;
            }
        // False means that the menu has no such entry. The refusal test relies on this to show
        // which modes do not offer it.
        return false;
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

    // 230 s lies inside the exclusion from 200 to 260, so the click must neither add nor change
    // anything.
    Click(AtSeconds(230));
    EXPECT_EQ(added.size(), 0);
    EXPECT_EQ(changed.size(), 0);

    const QPoint outside = AtSeconds(400);
    // A pixel seldom falls on a whole second, so the expected second is read back from the point
    // instead of being taken as 400.
    const int32_t seconds = SecondsAt(outside);
    Click(outside);
    ASSERT_EQ(added.size(), 1);
    // Index 1, because the list is ordered by time and {200, 260} comes first. Start and end are
    // equal, and an adding is announced as a change as well.
    EXPECT_EQ(added[0], (QList<QVariant>{short(1), seconds, seconds}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], (QList<QVariant>{short(1), seconds, seconds}));
    const std::vector<QVXGXTimeWindow> expected{{200, 260}, {seconds, seconds}};
    EXPECT_EQ(control->GX().exclusions, expected);
    EXPECT_EQ(ServerExclusions(), expected);
}

// The start at 200 is dropped at 140, inside {100, 150}. The result takes the start of the first
// and the end of the second: {100, 260}.
TEST_F(GXMouseEditing, DraggingAStartOntoThePreviousExclusionMergesThem)
{
    server.Test().SetExclusions({{100, 150}, {200, 260}});
    control->SetMode(4);
    Reload();
    QSignalSpy changed(control.get(), &QVXGXCtrl::ExclusionChanged);
    QSignalSpy deleted(control.get(), &QVXGXCtrl::ExclusionDeleted);
    // Two separate spies cannot tell which signal came first, so both signals also write into one
    // list.
    std::vector<std::string> order;
    QObject::connect(control.get(), &QVXGXCtrl::ExclusionChanged, [&order] { order.push_back("changed"); });
    QObject::connect(control.get(), &QVXGXCtrl::ExclusionDeleted, [&order] { order.push_back("deleted"); });

    Press(AtSeconds(200));
    Move(AtSeconds(170));
    Release(AtSeconds(140));
    ASSERT_EQ(changed.size(), 1);
    // The change is reported under index 1, where the dragged exclusion stood before the merge.
    // The deletion of index 0 follows, so a listener that applies the signals in turn ends with
    // one entry.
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

// The end at 360 is dropped at 250, before the start at 300. Nothing is left of the range, so it
// is removed and its ends are not swapped.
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
    // Counts over the whole test: the click above sent no change, and the drag sends a single one
    // although the mouse moved before the release.
    ASSERT_EQ(changed.size(), 1);
    const std::vector<QVXGXTimeWindow> expected{{SecondsAt(from), SecondsAt(to)}};
    EXPECT_EQ(changed[0], (QList<QVariant>{short(0), expected[0].start, expected[0].end}));
    EXPECT_EQ(control->GX().dataWindows, expected);
    EXPECT_EQ(ServerWindows(), expected);
    // A stored window must also get its label on the plot.
    EXPECT_TRUE(control->GX().windowLabels[0][2].shown);
}

TEST_F(GXMouseEditing, ANinthDataWindowCannotBeAdded)
{
    std::vector<QVXGXTest::TimeWindow> eight;
    // The windows run from {30, 60} to {450, 480}. The click at 620 s is clear of all of them, so
    // only their number can be the reason for the refusal.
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
    // A marker's position is a fraction of the plot's width, or a hole when there is no marker.
    // The check below makes sure there is something to grab.
    const double position = control->GX().markerPosition[GX_MARK_AT];
    ASSERT_GT(position, 0.0);

    // The press has to hit the marker itself; the drag then goes right by a twentieth of the
    // plot's width, to a later time.
    Press(At(position));
    Move(At(position + 0.05));
    Release(At(position + 0.05));
    ASSERT_EQ(changed.size(), 1);
    const int seconds = changed[0][0].toInt();
    EXPECT_GT(seconds, 400);
    EXPECT_EQ(server.Test().GetATElapsedTime(), seconds);
    // A moved threshold is the clinician's: marks moved later keep it.
    EXPECT_TRUE(server.Test().IsATPlacedByHand());
    const QVXGXModel& gx = control->GX();
    // The graph and the server's derived data find the breath of the threshold separately and must
    // come to the same one.
    EXPECT_EQ(gx.markerBreath[GX_MARK_AT], server.Derived().GetATBreath());
    double breathTime = 0;
    server.GetGXBxBData(0, 22, gx.markerBreath[GX_MARK_AT], &breathTime);
    // The stored second is the time of the breath under the marker, so the threshold has settled
    // on a breath and not on the bare mouse position. Column 22 is the time in seconds.
    EXPECT_EQ(int(breathTime), seconds);
}

TEST_F(GXMouseEditing, TheExerciseWindowIsStoredWhereItIsDropped)
{
    control->SetXMarkExerciseStart(true);
    control->SetXMarkRecoveryStart(true);
    control->SetMode(3);
    Reload();
    QSignalSpy changed(control.get(), &QVXGXCtrl::ExerciseWindowChanged);
    // Dragging the recovery mark left by a tenth of the plot shortens the exercise, so the new end
    // must come before 600 s.
    const double recovery = control->GX().markerPosition[GX_MARK_RECOVERY_START];
    Press(At(recovery));
    Move(At(recovery - 0.1));
    Release(At(recovery - 0.1));
    ASSERT_EQ(changed.size(), 1);
    const int end = changed[0][1].toInt();
    EXPECT_LT(end, 600);
    EXPECT_EQ(server.Test().GetStartRecoveryTime(), end);
    // The signal carries both ends, start first, even though only the recovery mark was moved.
    EXPECT_EQ(server.Test().GetStartExerciseTime(), changed[0][0].toInt());
    EXPECT_EQ(control->GX().markerBreath[GX_MARK_RECOVERY_START], server.Derived().GetRecoveryStartBreath());
}

// A reopened test's view may hold any time variable along X: whole
// minutes or seconds from the test's start, or counted from Start Exercise
// and held at Start Rec. The seconds of a drop are read off the graph's own
// rows (two breaths of the exercise, their times and where they are drawn),
// never off the variable's unit.
class GXTimeAlongX : public GXMouseEditing
{
protected:
    // The limits of the exercise in seconds. Both calibration times, 200 and 550, lie between
    // them.
    static constexpr int32_t exerciseStart = 120;
    static constexpr int32_t recoveryStart = 600;

    // The graph as a kept layout restores it: the mode first, then a block
    // whose X is the variable.
    void ShowAlongX(int32_t variable, short mode)
    {
        // Sets the marks and empties both lists, so that edits of an earlier round cannot merge
        // with the new ones or be counted again.
        server.Test().SetStartExerciseTime(exerciseStart);
        server.Test().SetStartRecoveryTime(recoveryStart);
        server.Test().SetExclusions({});
        server.Test().SetDataWindows({});
        // The block is written in mode 6 and read back after the wanted mode is set, so the
        // variable arrives while the graph is already in that mode.
        control->SetMode(6);
        control->SetXVariable(variable);
        control->SetXMarkExerciseStart(true);
        control->SetXMarkRecoveryStart(true);
        QByteArray block;
        // true writes the properties into the block; the call with false further down reads them
        // back.
        ASSERT_TRUE(control->ExchangeProperties(block, true));
        control->SetMode(mode);
        ASSERT_TRUE(control->ExchangeProperties(block, false));
        Reload();
        ASSERT_EQ(control->GX().props.axes[GX_X].variable, variable);
        // Must come after Reload(), as it measures the positions of the new drawing.
        Calibrate();
    }

    // Test time and plot position along X from the drawn breaths nearest
    // 200 s and 550 s.
    void Calibrate()
    {
        const QVXGXModel& gx = control->GX();
        const QVXGXSeries& data = gx.series[M::S_DATA];
        auto nearest = [&](double seconds, double& time, double& position)
        {
            // A negative best means nothing found yet, so the first drawn breath is taken whatever
            // its distance.
            double best = -1;
            for (int breath = 0; breath < gx.breathCount; ++breath)
            {
                double t = 0;
                server.GetGXBxBData(0, 22, breath, &t);
                const double x = data.points[size_t(breath)].x();
                // Breaths without a position are skipped; a hole is a marker value and would spoil
                // the scale.
                if (x != QVX_GX_HOLE && (best < 0 || std::abs(t - seconds) < best))
                {
                    best = std::abs(t - seconds);
                    time = t;
                    position = x;
                }
            }
        };
        // Both times must lie within the exercise. Variables counted from Start Exercise stop
        // growing at Start Rec, so a point beyond it would not be on the same straight line.
        nearest(200, m_time1, m_position1);
        nearest(550, m_time2, m_position2);
        // Also keeps the conversions below from dividing by zero.
        ASSERT_GT(m_position2, m_position1);
    }

    // Straight line through the two measured breaths. With 200 s at 0.2 and 550 s at 0.9, position
    // 0.55 gives 200 + 0.35 * 350 / 0.7 = 375 s.
    double SecondsOfPosition(double position) const
    {
        return m_time1 + (position - m_position1) * (m_time2 - m_time1) / (m_position2 - m_position1);
    }
    // The inverse of SecondsOfPosition: with the same two breaths, 375 s gives 0.2 + 175 * 0.7 /
    // 350 = 0.55.
    double PositionOfSeconds(double seconds) const
    {
        return m_position1 + (seconds - m_time1) * (m_position2 - m_position1) / (m_time2 - m_time1);
    }

    // A widget point near the time whose own time lies well past a half
    // second, where cutting the fraction off and rounding it differ.
    QPoint DropNear(double seconds) const
    {
        const QPoint nominal = At(PositionOfSeconds(seconds));
        for (int step = 0; step < 40; ++step)
        {
            // Tries pixels outwards from the wanted place: 0, -1, 1, -2, 2 and so on, from 20 to
            // the left up to 19 to the right.
            const QPoint point = nominal + QPoint(step % 2 == 0 ? step / 2 : -(step / 2 + 1), 0);
            const double exact = SecondsOfPosition(PlotX(point));
            const double fraction = exact - std::floor(exact);
            // At 480.7 s cutting gives 480 and rounding gives 481, so a wrong conversion shows.
            // The upper limit keeps the time clear of the next whole second, where a tiny error in
            // the calibration would matter.
            if (fraction > 0.6 && fraction < 0.9)
                return point;
        }
        // The failure is recorded without leaving the function, which still has to return a point.
        ADD_FAILURE() << "no point near " << seconds << " s";
        return nominal;
    }
    // The whole second of a drop, rounded as a breath's time is.
    int32_t SecondsOf(const QPoint& point) const
    {
        return int32_t(std::lround(SecondsOfPosition(PlotX(point))));
    }

    // The two reference breaths: times in seconds, positions as fractions of the plot's width.
    // They fit the drawing they were measured on, so a reload calls for a new Calibrate().
    double m_time1 = 0, m_position1 = 0, m_time2 = 0, m_position2 = 0;
};

TEST_F(GXTimeAlongX, AnEditIsStoredAtTheSecondItWasDroppedAndDrawnWhereItsSecondsAre)
{
    constexpr double drawnWithin = 0.002; // of the plot's width: about a pixel
    const struct
    {
        const char* what;
        int32_t variable;
    } variables[] = {
        {"elapsed minutes", 3021},
        {"elapsed seconds", 3022},
        {"time in seconds", 22},
        {"seconds from Start Exercise", 1195},
        {"minutes from Start Exercise", 1197},
    };
    // Each variable goes through the same three edits, each from a freshly restored graph, so that
    // no edit builds on the one before.
    for (const auto& along : variables)
    {
        SCOPED_TRACE(along.what);
        {
            SCOPED_TRACE("Start Rec dragged in the exercise-window view");
            ShowAlongX(along.variable, 3);
            QSignalSpy changed(control.get(), &QVXGXCtrl::ExerciseWindowChanged);
            const QPoint target = DropNear(480);
            // Worked out before the drag, while the calibration still belongs to the drawing on
            // the screen.
            const int32_t seconds = SecondsOf(target);
            Press(At(control->GX().markerPosition[GX_MARK_RECOVERY_START]));
            Move(target);
            Release(target);
            ASSERT_EQ(changed.size(), 1);
            EXPECT_EQ(server.Test().GetStartRecoveryTime(), seconds);
            EXPECT_EQ(server.Test().GetStartExerciseTime(), exerciseStart) << "the mark not dragged stays";
            // The undragged start must come back as exactly 120 for every variable, including
            // those that count from Start Exercise and show that mark as zero.
            EXPECT_EQ(changed[0], (QList<QVariant>{exerciseStart, seconds}));
            EXPECT_EQ(control->GX().markerBreath[GX_MARK_RECOVERY_START],
                      server.Derived().GetRecoveryStartBreath());
        }
        {
            SCOPED_TRACE("a data window drawn in the windows view");
            ShowAlongX(along.variable, 5);
            const QPoint from = DropNear(300);
            const QPoint to = DropNear(360);
            // Both ends are rounded the same way, so the stored window must match to the second.
            const QVXGXTimeWindow expected{SecondsOf(from), SecondsOf(to)};
            Press(from);
            Move(to);
            Release(to);
            EXPECT_EQ(ServerWindows(), std::vector<QVXGXTimeWindow>{expected});
            Reload();
            // The expected positions have to come from the drawing that is checked, so the scale
            // is measured again after the reload.
            Calibrate();
            ASSERT_EQ(control->GX().windowPositions.size(), 1u);
            EXPECT_NEAR(control->GX().windowPositions[0].first, PositionOfSeconds(expected.start),
                        drawnWithin);
            EXPECT_NEAR(control->GX().windowPositions[0].second, PositionOfSeconds(expected.end),
                        drawnWithin);
        }
        {
            SCOPED_TRACE("an exclusion drawn in the exclusions view");
            ShowAlongX(along.variable, 4);
            const QPoint from = DropNear(400);
            const QPoint to = DropNear(450);
            const QVXGXTimeWindow expected{SecondsOf(from), SecondsOf(to)};
            Press(from);
            Move(to);
            Release(to);
            EXPECT_EQ(ServerExclusions(), std::vector<QVXGXTimeWindow>{expected});
            Reload();
            Calibrate();
            const auto& areas = control->GX().areas;
            // The list of areas may hold other shading too; the cross pattern picks out the
            // exclusion.
            auto hatched =
                std::find_if(areas.begin(), areas.end(),
                             [](const QVXGXArea& area) { return area.pattern == Qt::CrossPattern; });
            ASSERT_NE(hatched, areas.end()) << "the exclusion is drawn";
            // The rectangle is in plot fractions, so its left and right sides compare directly
            // with the calibrated positions of the stored seconds.
            EXPECT_NEAR(hatched->plotRect.left(), PositionOfSeconds(expected.start), drawnWithin);
            EXPECT_NEAR(hatched->plotRect.right(), PositionOfSeconds(expected.end), drawnWithin);
        }
    }
}

TEST_F(GXMouseEditing, PickingReportsTheBreathOfASymbol)
{
    control->SetXMinType(1);
    control->SetPointSymbolFrequency(5);
    // With the lines off, the symbols are all there is to pick.
    control->SetConnectPoints(false);
    control->SetMode(8);
    Draw();
    QSignalSpy picked(control.get(), &QVXGXCtrl::PickPoint);
    const QVXGXModel& gx = control->GX();
    // FromPlot gives fractions of a pixel and a mouse event needs whole ones, so the press may be
    // slightly off the symbol's centre.
    const QPoint third = control->Renderer().FromPlot(gx.series[M::S_SYMBOLS].points[2]).toPoint();
    Move(third);
    Press(third);
    ASSERT_EQ(picked.size(), 1);
    // Symbol 2 with a symbol on every fifth breath is 2 * 5 = 10 breaths after the first drawn
    // one, which is the start of the exercise here.
    EXPECT_EQ(picked[0][0].toInt(), gx.markerBreath[GX_MARK_EXERCISE_START] + 10);

    // A y of 1.2 is above the top of the plot, away from every symbol. The count must stay at the
    // one pick from before.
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
        // The drags start on the AT marker, on the start of the exclusion and on an empty place,
        // which are the spots where an editing mode would react.
        for (const QPoint& point : {At(at), AtSeconds(200), AtSeconds(500)})
        {
            Press(point);
            Move(At(0.9));
            Release(At(0.9));
        }
        EXPECT_EQ(anyAT.size() + anyExclusion.size(), 0) << mode;
        // The spies watch only two signals, so the stored values are compared as well; a moved
        // exclusion would show here.
        EXPECT_EQ(control->GX().exclusions, exclusions);
        EXPECT_EQ(control->GX().markerPosition[GX_MARK_AT], at);
        EXPECT_EQ(server.Test().GetATElapsedTime(), 400);
    }
}

// A threshold the program did not find has no marker to drag: in the
// marker modes the menu places the AT and the RC on the test's own breath
// of the exercise nearest where it was asked for, whatever the graph
// averages, and marks them placed by hand.
TEST_F(GXMouseEditing, TheMenuPlacesAThresholdNotFoundOnABreathOfTheExercise)
{
    // A breath's time as the derived data round it, so that it reads back
    // as that breath.
    static const auto WholeSeconds = [](double seconds) { return RoundFloatToInt(static_cast<float>(seconds)); };
    const std::vector<double> breaths = ExerciseBreathTimes();
    // With this many breaths in the exercise, the nearest one is close to any time asked for.
    ASSERT_GT(breaths.size(), 100u);
    auto nearest = [&](double seconds)
    {
        // Needs at least one breath, as the end iterator of an empty list must not be read; the
        // check above sees to that.
        return *std::min_element(breaths.begin(), breaths.end(),
                                 [seconds](double a, double b)
                                 { return std::abs(a - seconds) < std::abs(b - seconds); });
    };
    // True if the second is the rounded time of one of the test's own breaths, which the centre of
    // an averaging window need not be.
    auto isBreath = [&](int seconds)
    {
        return std::any_of(breaths.begin(), breaths.end(),
                           [seconds](double breath) { return WholeSeconds(breath) == seconds; });
    };
    struct Case
    {
        const char* what;
        short averageType, averageX, averageY;
        double atSeconds, rcSeconds;   // where the menu is asked for
        // A request outside the exercise goes to its nearest end: 60 s expects the first breath
        // and 700 s the last one.
        double expectedAT, expectedRC; // near the breath at these times
        double within;                 // how near
    };
    const Case cases[] = {
        {"breath rows", 0, 0, 0, 400, 520, 400, 520, 0.0},
        {"15 s windows", 4, 15, 15, 400, 520, 400, 520, 15.0},
        {"asked in the rest and the recovery", 0, 0, 0, 60, 700, breaths.front(), breaths.back(), 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Unset is 0 for the AT but -1 for the RC. Each round starts from that state with both
        // hand marks cleared, so nothing placed before can count.
        server.Test().SetATElapsedTime(0);
        server.Test().SetRCElapsedTime(-1);
        server.Test().SetATPlacedByHand(false);
        server.Test().SetRCPlacedByHand(false);
        control->SetAverageType(c.averageType);
        control->SetAverageX(c.averageX);
        control->SetAverageY(c.averageY);
        control->SetXMarkAT(true);
        control->SetXMarkRC(true);
        control->SetMode(1);
        Reload();
        // Shows that there is no AT marker to drag, so the menu is the way to place one.
        ASSERT_EQ(control->GX().markerPosition[GX_MARK_AT], QVX_GX_HOLE);
        QSignalSpy at(control.get(), &QVXGXCtrl::ATChanged);
        QSignalSpy rc(control.get(), &QVXGXCtrl::RCChanged);

        ASSERT_TRUE(RunMenuEntry(AtSeconds(c.atSeconds), "Place &AT Here"));
        ASSERT_EQ(at.size(), 1);
        const int atTime = at[0][0].toInt();
        EXPECT_EQ(server.Test().GetATElapsedTime(), atTime);
        EXPECT_TRUE(server.Test().IsATPlacedByHand());
        // Must hold with averaging too: the threshold goes on a single breath even if the graph
        // draws 15 s windows.
        EXPECT_TRUE(isBreath(atTime)) << atTime;
        // Breath rows allow an exact answer, the breath nearest the point. Averaged rows fix the
        // place only to within one window, hence the 15 s.
        if (c.within == 0.0)
            EXPECT_EQ(atTime, WholeSeconds(nearest(c.expectedAT)));
        else
            EXPECT_NEAR(atTime, c.expectedAT, c.within);

        // The RC is asked for later than the AT in each case; the other way round it would be
        // refused.
        ASSERT_TRUE(RunMenuEntry(AtSeconds(c.rcSeconds), "Place &RC Here"));
        ASSERT_EQ(rc.size(), 1);
        const int rcTime = rc[0][0].toInt();
        EXPECT_EQ(server.Test().GetRCElapsedTime(), rcTime);
        EXPECT_TRUE(server.Test().IsRCPlacedByHand());
        EXPECT_TRUE(isBreath(rcTime)) << rcTime;
        if (c.within == 0.0)
            EXPECT_EQ(rcTime, WholeSeconds(nearest(c.expectedRC)));
        else
            EXPECT_NEAR(rcTime, c.expectedRC, c.within);
        // The graph draws both where the server reads them.
        EXPECT_EQ(control->GX().markerBreath[GX_MARK_AT], server.Derived().GetATBreath());
        EXPECT_EQ(control->GX().markerBreath[GX_MARK_RC], server.Derived().GetRCBreath());
        EXPECT_NE(control->GX().markerPosition[GX_MARK_RC], QVX_GX_HOLE);
    }
}

// The RC comes after the AT: a placing that would put it before, or the AT
// after it, is refused with a message and changes nothing; so is one on a
// test whose exercise holds no breath. Only the marker modes offer it.
TEST_F(GXMouseEditing, APlacingThatWouldPutTheRCBeforeTheATIsRefused)
{
    // Collects the message boxes from here on, so that the refusals can be read as text at the
    // end.
    QVXCapturedMessages messages;
    server.Test().SetATElapsedTime(0);
    server.Test().SetRCElapsedTime(-1);
    control->SetMode(1);
    Reload();
    ASSERT_TRUE(RunMenuEntry(AtSeconds(400), "Place &AT Here"));
    const int atTime = server.Test().GetATElapsedTime();
    ASSERT_GT(atTime, 0);
    QSignalSpy rc(control.get(), &QVXGXCtrl::RCChanged);
    // 300 s is before the AT placed near 400 s. The entry is there and runs, so the helper returns
    // true; the refusal shows in the missing signal and the unchanged -1.
    ASSERT_TRUE(RunMenuEntry(AtSeconds(300), "Place &RC Here"));
    EXPECT_EQ(rc.size(), 0);
    EXPECT_EQ(server.Test().GetRCElapsedTime(), -1);
    EXPECT_FALSE(server.Test().IsRCPlacedByHand());

    ASSERT_TRUE(RunMenuEntry(AtSeconds(500), "Place &RC Here"));
    ASSERT_EQ(rc.size(), 1);
    const int rcTime = server.Test().GetRCElapsedTime();
    QSignalSpy at(control.get(), &QVXGXCtrl::ATChanged);
    // The same rule from the other side: the AT would land near 560 s, after the RC near 500 s, so
    // both marks must keep their times.
    ASSERT_TRUE(RunMenuEntry(AtSeconds(560), "Place &AT Here"));
    EXPECT_EQ(at.size(), 0);
    EXPECT_EQ(server.Test().GetATElapsedTime(), atTime);
    EXPECT_EQ(server.Test().GetRCElapsedTime(), rcTime);

    // No breath between the marks: ended before Start Exercise was pressed.
    server.Test().SetStartExerciseTime(900);
    server.Test().SetStartRecoveryTime(900);
    Reload();
    ASSERT_TRUE(RunMenuEntry(AtSeconds(400), "Place &AT Here"));
    EXPECT_EQ(server.Test().GetATElapsedTime(), atTime);
    // One text for each of the three refusals, in the order they happened. The two placings that
    // succeeded show no box.
    EXPECT_EQ(messages.BoxTexts(),
              (std::vector<std::string>{
                  "The RC must come after the AT.", "The AT must come before the RC: move the RC first.",
                  "There is no breath between Start Exercise and Start Rec to place the AT on."}));

    // In these modes the entries must be absent altogether, which is different from the refusals
    // above, where they are offered and then answered with a message.
    for (short mode : {short(0), short(3), short(4), short(5), short(6), short(7), short(8)})
    {
        control->SetMode(mode);
        EXPECT_FALSE(RunMenuEntry(AtSeconds(400), "Place &AT Here")) << mode;
        EXPECT_FALSE(RunMenuEntry(AtSeconds(400), "Place &RC Here")) << mode;
    }
}
} // namespace
