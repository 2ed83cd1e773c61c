/*
 * Feeds synthetic CO2-rebreathing efforts to the control by direct adding, as blobs, as live
 * points and from a stub server, and checks the results in the model's chart sets, axis limits and
 * palette, in the recorded texts and in the mouse signals. Tests that add efforts themselves call
 * Draw() before they read chart sets, and Paint() as well before they read axis limits. Pixel
 * positions come from the layout of the last painting, so mouse tests go through
 * ShowSingleEffort() first. The fixture shares one control within a test, and several tests rely
 * on what earlier steps left in it.
 */
#include "QVXNICOCtrl.h"

#include "FilteredEffortsServer.h"
#include "QVXBlobBytes.h"
#include "NICOSyntheticEfforts.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphEfforts.h"
#include "QVXGraphFactory.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Packs the source data alone. The equilibrium CO2 is a variable of the effort, so a test that
// needs it on the far side has to hand it over separately.
std::vector<uint8_t> BlobOf(const QVXSourceData& source)
{
    QVXBlobData blob;
    source.ToBlob(blob);
    return blobbytes::BytesOf(blob);
}

using M = QVXNICOModel;

class NICOControl : public QVXControlTest<QVXNICOCtrl>
{
protected:
    QVXNICOModel& Model() { return control.NICO(); }
    QVXChartDataPtr Data() { return Model().Data(); }
    // GetLastPoint() gives an index, not a count: a set of 500 points answers 499, and an empty
    // set must answer -1 for this to be 0.
    int Points(int set) { return Data()->GetLastPoint(set) + 1; }
    double ChartValue(int property) { return Model().chart.GetValue(property).toDouble(); }
    // Takes a copy, so a test can pass a temporary or go on using its own effort. A refused effort
    // fails the test here and skips Draw(), but the ASSERT leaves only this helper: the calling
    // test carries on.
    void Hold(QVXNICOEffort effort)
    {
        ASSERT_GE(control.AddEffort2(&effort), 0);
        control.Draw();
    }
    // The single-effort view of the held efforts, drawn at the widget's size.
    void ShowSingleEffort()
    {
        // The widget gets the same size as the painting, otherwise the pixels of PixelOf() would
        // not match the positions of mouse events.
        control.resize(600, 400);
        control.SetDrawMode(QVXNICOCtrl::SingleEffortDrawMode);
        Paint(600, 400);
    }
    // Valid only after a painting, which fills subgraphLayouts; at() throws if there is no layout
    // yet. Look the pixel up again after each change, since the time axis may have moved.
    QPointF PixelOf(double seconds, double CO2)
    {
        return Model().subgraphLayouts.at(0).ToPixel(1, seconds, CO2);
    }
    void MoveMouse(const QPointF& point)
    {
        QMouseEvent event(QEvent::MouseMove, point, control.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        // sendEvent() returns after the event has been handled, so a test can check the cursor on
        // its next line without running an event loop.
        QCoreApplication::sendEvent(&control, &event);
    }
};

// --- Efforts ---

TEST_F(NICOControl, EveryEffortGetsANumberedColourWhateverItsKind)
{
    // The kind also serves as the minute, which keeps the three times apart and avoids a refusal
    // as duplicates. The first kind is 2: its colour is 4 + 2 = 6 and its sub-title 09:02:00. The
    // next test gets 6 for a first effort of kind 0 too, so the colours follow the order of
    // adding.
    for (uint8_t kind : {QVXPFEffort::KindPre, QVXPFEffort::KindPost, QVXPFEffort::KindChallenge})
    {
        QVXNICOEffort effort = NICOSynthetic::MakeEffort(9, kind, 25.0, kind);
        EXPECT_EQ(control.AddEffort2(&effort), 4 + kind) << int(kind);
    }
    // An effort that brings its own colour index keeps it instead of getting the next numbered
    // one.
    QVXNICOEffort own = NICOSynthetic::MakeEffort(9, 30);
    own.SetGraphColorIndex(2);
    EXPECT_EQ(control.AddEffort2(&own), 2);
    control.Draw();
    // Sub-titles name the time, whatever the kind.
    EXPECT_EQ(Model().title.Subtitle(0), QStringLiteral("09:02:00"));
    EXPECT_EQ(Model().palette.GetSetColor(0), QVXPalette::GetColor(6));
}

TEST_F(NICOControl, ASeventeenthEffortIsRefusedAndADuplicateKeepsItsColourTaken)
{
    QVXNICOEffort first = NICOSynthetic::MakeEffort(9, 0);
    EXPECT_EQ(control.AddEffort2(&first), 6);
    // The refused duplicate still uses up a colour: the first effort has 6, this one takes 7
    // without being held, and the next gets 8.
    QVXNICOEffort sameTime = NICOSynthetic::MakeEffort(9, 0);
    EXPECT_EQ(control.AddEffort2(&sameTime), QVXGraphEfforts::AddDuplicateTime);
    QVXNICOEffort next = NICOSynthetic::MakeEffort(9, 1);
    EXPECT_EQ(control.AddEffort2(&next), 8);
    EXPECT_TRUE(Model().palette.IsInUse(7));
    // A cleared effort has no trace points and is refused for its data, not for its time.
    QVXNICOEffort empty;
    empty.Clear();
    EXPECT_EQ(control.AddEffort2(&empty), QVXGraphEfforts::AddUnusableData);

    // Preassigned colours fill the palette beyond its numbered ones.
    for (int index = 0; control.CountEfforts() < 16; ++index)
    {
        // Two efforts are held here but three colours are taken (6, 7 and 8). If no others are,
        // the fourteen missing efforts get 0 to 5 and 9 to 16, and the index doubles as a minute
        // that no other effort has.
        if (Model().palette.IsInUse(index))
            continue;
        QVXNICOEffort effort = NICOSynthetic::MakeEffort(10, index);
        effort.SetGraphColorIndex(index);
        ASSERT_EQ(control.AddEffort2(&effort), index);
    }
    // Both its time and its colour 22 are new, so only the number of efforts held can be the
    // reason for the refusal.
    QVXNICOEffort seventeenth = NICOSynthetic::MakeEffort(11, 0);
    seventeenth.SetGraphColorIndex(22);
    EXPECT_EQ(control.AddEffort2(&seventeenth), QVXGraphEfforts::AddFull);

    // Clearing also frees colour 7, which no held effort owned.
    control.ClearEfforts();
    EXPECT_FALSE(Model().palette.IsInUse(7));
}

TEST_F(NICOControl, APushedBlobIgnoresTheTestModeAndDrawsItsEquilibriumAtZero)
{
    QVXNICOEffort source = NICOSynthetic::MakeEffort(9, 0);
    // Makes sure that the source has an equilibrium of its own; otherwise the zeros below would
    // prove nothing about the blob.
    ASSERT_GT(source.GetVariable(M::FeqCO2), 5.0);
    EXPECT_EQ(control.AddEffort(source.GetEffortTime(), 2, BlobOf(source.GetNICOSourceData())), 6);
    control.Draw();
    EXPECT_EQ(Model().Efforts().GetItemAs(0)->GetEffortTypeID(), 0);
    // The blob carries the trace and its selection but not the calculated equilibrium, so the line
    // lies at 0. It is drawn between two points, the second at 1000 s, far beyond the time axes
    // used here.
    EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 0), 0.0);
    EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 1), 0.0);
    EXPECT_EQ(Data()->GetXElement(M::EquilibriumSets, 1), 1000.0);
    // Its selected breaths travel in the blob: the curve is drawn.
    EXPECT_EQ(Points(M::CurveSets), 500);
}

// --- Properties ---

TEST_F(NICOControl, OutOfRangePropertiesTakeTheirDefaults)
{
    EXPECT_EQ(control.GetCO2Max(), 10);
    EXPECT_TRUE(control.GetShowAxisTitles());
    // The rows run in order on one control. A value outside the range is not cut to the nearest
    // limit: CO2Max 16 becomes 10, not 15, and TimeMax 200 becomes 0, the automatic axis.
    const struct
    {
        const char* property;
        int value;
        int stored;
    } cases[] = {
        {"CO2Max", 9, 10},
        {"CO2Max", 16, 10},
        {"CO2Max", 15, 15},
        {"TimeLabelsEvery", 16, 1},
        {"TimeLabelsEvery", 15, 15},
        {"CO2LabelsEvery", 6, 1},
        {"SampleSubgraphCount", 17, 1},
        {"SampleSubgraphCount", 16, 16},
        {"TimeMax", 200, 0},
        {"TimeMax", 180, 180},
    };
    for (const auto& c : cases)
    {
        control.setProperty(c.property, c.value);
        EXPECT_EQ(control.property(c.property).toInt(), c.stored) << c.property << " " << c.value;
    }
    std::vector<QString> names;
    for (const QVXPropertyInfo& info : QVXNICOCtrl::Table().Properties())
        names.push_back(info.name);
    // Compares the whole list in order, so adding, removing or moving a property in the table
    // fails here.
    EXPECT_EQ(names, (std::vector<QString>{"TimeMax", "TimeGrid", "TimeLabelsEvery", "CO2Max", "CO2Grid",
                                           "CO2LabelsEvery", "Enabled", "ShowTitle", "ShowSubtitle",
                                           "TargetAspectRatio", "SampleSubgraphCount", "ShowAxisTitles",
                                           "PreFilter", "ChlgFilter", "PostFilter", "StageFilter",
                                           "AllSelectedFilter", "DrawMode"}));
}

// --- Chart data and axes ---

TEST_F(NICOControl, TheCurveRunsTwentySecondsFromTheFirstSelectedBreath)
{
    // Each curve has 500 points over 20 s, a step of 20 / 499, about 0.04 s. The peaks are all 5
    // %, so a fit through several of them is flat and ends at 5.
    const struct
    {
        std::vector<double> selected;
        int points;
        double first, last, level;
    } cases[] = {
        {{10, 12, 14, 16}, 500, 10.0, 30.0, 5.0},
        // One point cannot be fitted: the curve lies at 0 %.
        {{12}, 500, 12.0, 32.0, 0.0},
        {{}, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        control.ClearEfforts();
        Hold(NICOSynthetic::PeaksEffort(0, {5, 10, 12, 14, 16}, c.selected));
        SCOPED_TRACE(c.selected.size());
        EXPECT_EQ(Points(M::SelectedSets), int(c.selected.size()));
        ASSERT_EQ(Points(M::CurveSets), c.points);
        // An empty curve has no first or last point to read.
        if (c.points == 0)
            continue;
        EXPECT_DOUBLE_EQ(Data()->GetXElement(M::CurveSets, 0), c.first);
        EXPECT_NEAR(Data()->GetXElement(M::CurveSets, c.points - 1), c.last, 1e-9);
        EXPECT_NEAR(Data()->GetYElement(M::CurveSets, c.points - 1), c.level, 1e-9);
    }
}

TEST_F(NICOControl, TheFittedCurveEndsOnTheEquilibriumLineOfACurrentEffort)
{
    Hold(NICOSynthetic::MakeEffort(9, 0));
    // The equilibrium is the fit's value 20 s after the first selected breath, which is where the
    // curve ends, so the two must agree.
    const double equilibrium = Data()->GetYElement(M::EquilibriumSets, 0);
    EXPECT_NEAR(Data()->GetYElement(M::CurveSets, Points(M::CurveSets) - 1), equilibrium, 1e-6);
    // Guards against a trivial match: with one breath or none there would be no real fit to
    // compare.
    EXPECT_GT(Points(M::SelectedSets), 2);
}

TEST_F(NICOControl, APlateauEffortShowsOnlyItsTraceAndEquilibrium)
{
    QVXNICOEffort plateau = NICOSynthetic::PeaksEffort(0, {5, 10, 12, 14, 16}, {10, 12, 14, 16});
    // The method flag makes this a plateau effort. Its four breaths stay selected in the data, so
    // the empty sets below come from the flag. The 4.2 differs from the 5 % peaks, which shows
    // that the stored variable is drawn and not a new fit.
    plateau.GetNICOSourceData().SetMethodFlag(1);
    plateau.SetVariable(M::FeqCO2, 4.2);
    Hold(plateau);
    EXPECT_GT(Points(M::TraceSets), 0);
    EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 0), 4.2);
    EXPECT_EQ(Points(M::SelectedSets), 0);
    EXPECT_EQ(Points(M::CurveSets), 0);

    // ... and in the single-effort view no breath can be picked.
    ShowSingleEffort();
    EXPECT_EQ(control.PickBreath(PixelOf(12, 5).toPoint()), -1);
}

TEST_F(NICOControl, TheAutomaticTimeAxisFollowsTracesAndCurvesOfEverySlot)
{
    // The sample traces reach 9 s until efforts fill their slots.
    Hold(NICOSynthetic::TraceEffort(0, {0, 2, 4.5}, {1, 4, 3}));
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 9.0);
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_YMax), 10.0);

    // Past the automatic axis's 180 s, the whole effort.
    for (auto [end, axis] : {std::pair{43.2, 44.0}, std::pair{250.0, 250.0}})
    {
        // Clearing first puts each new effort into slot 0 again. An end at 43.2 s is rounded up to
        // an axis of 44 s, while 250 s is taken as it is.
        control.ClearEfforts();
        Hold(NICOSynthetic::TraceEffort(0, {0, 10, end}, {1, 4, 5}));
        Paint();
        EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), axis) << end;
    }
    // A curve that ends after its trace (at 18 s) takes the axis to its own end.
    control.ClearEfforts();
    // The trace ends 2 s after its last peak, at 16 + 2 = 18 s; the curve runs from 10 s to 10 +
    // 20 = 30 s and decides the axis.
    Hold(NICOSynthetic::PeaksEffort(0, {5, 10, 12, 14, 16}, {10, 12, 14, 16}));
    // Slot 0 held 250 s before: only a slot's own data count once refilled.
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 30.0);

    // The new limits show after a painting alone, without another Draw().
    control.SetTimeMax(60);
    control.SetCO2Max(12);
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 60.0);
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_YMax), 12.0);
    // A fixed axis shorter than the effort reaches its end.
    control.SetTimeMax(20);
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 30.0);
    EXPECT_TRUE(HasText(QStringLiteral("Time (sec)")));
    EXPECT_TRUE(HasText(QStringLiteral("CO2 %")));
}

// A label every second across three montage cells would run together: the
// time labels are thinned, and no two of them touch.
TEST_F(NICOControl, TheTimeLabelsOfNarrowMontageCellsAreThinnedApart)
{
    for (int minute : {5, 12, 20})
    {
        QVXNICOEffort effort = NICOSynthetic::MakeEffort(10, minute, 30.0);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    control.Draw();
    Paint(1200, 400);
    // The time labels share the lowest baseline of the numbers drawn.
    double lowest = 0.0;
    // The comma expression converts the text first and then tests the flag, so titles and other
    // words drop out. Pixel y grows downwards, which makes the largest y the lowest baseline.
    for (const QVXRecordedCommand& text : device->Texts())
        if (bool number = false; (text.text.toDouble(&number), number))
            lowest = std::max(lowest, text.position.y());
    std::vector<std::pair<double, double>> extents;
    // Keeps each label's left and right edge. Half a pixel of tolerance absorbs rounding of the
    // shared baseline.
    for (const QVXRecordedCommand& text : device->Texts())
        if (bool number = false; (text.text.toDouble(&number), number) && text.position.y() > lowest - 0.5)
            extents.push_back({text.position.x(),
                               text.position.x() + QFontMetricsF(text.font).horizontalAdvance(text.text)});
    // Sorted by left edge, each label needs comparing only with the one before it, across cell
    // borders too.
    std::sort(extents.begin(), extents.end());
    // At least five labels for each of the three cells, but fewer than the 31 that every second
    // from 0 to 30 would give, so the thinning neither removes too much nor does nothing.
    ASSERT_GE(extents.size(), 3u * 5u);
    EXPECT_LT(extents.size(), 3u * 31u);
    for (size_t i = 1; i < extents.size(); ++i)
        EXPECT_LT(extents[i - 1].second, extents[i].first) << i;
}

TEST_F(NICOControl, WithoutEffortsAnEmptyGraphOfThirtySecondsIsDrawn)
{
    // Draw() reports that there was nothing to draw, yet the painting still shows empty axes.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_XMax), 30.0);
    EXPECT_DOUBLE_EQ(ChartValue(QVX_CHART_YMax), 10.0);
    EXPECT_EQ(QVXMenuCommands(control, QPoint(5, 5)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));
    EXPECT_NE(QVXGraphFactory::Create(u"LUMAPLOTPF.LumaplotNICOCtrl.1"), nullptr);
}

// --- Single-effort view ---

TEST_F(NICOControl, ADoubleClickNearABreathTogglesItsSelectionAndNamesItsTracePoint)
{
    Hold(NICOSynthetic::PeaksEffort(0, {5, 10, 12, 14, 16}, {10, 12, 14}));
    ShowSingleEffort();
    QSignalSpy clicks(&control, &QVXNICOCtrl::DblClickGraph);

    // The first breath of the table, and a place 0.5 s beside a breath, pick nothing.
    QVXDoubleClick(control, PixelOf(5, 5));
    QVXDoubleClick(control, PixelOf(16.5, 5));
    EXPECT_EQ(clicks.count(), 0);
    MoveMouse(PixelOf(16.5, 5));
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);

    // A selected breath is unselected; the curve is fitted again.
    QVXDoubleClick(control, PixelOf(10, 5));
    ASSERT_EQ(clicks.count(), 1);
    // The signal names the trace point, not the breath: at one sample every 0.25 s, 10 s is point
    // 10 / 0.25 = 40, and 16 s below is point 64.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 40);
    EXPECT_EQ(Points(M::SelectedSets), 2);
    // With 10 s unselected the curve starts at 12 s and so ends at 32 s instead of 30 s, which is
    // why the next pixel is looked up afresh.
    EXPECT_DOUBLE_EQ(Data()->GetXElement(M::CurveSets, 0), 12.0);

    MoveMouse(PixelOf(16, 5));
    EXPECT_EQ(control.cursor().shape(), Qt::CrossCursor);
    QVXDoubleClick(control, PixelOf(16, 5));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 64);
    EXPECT_EQ(Points(M::SelectedSets), 3);
}

TEST_F(NICOControl, AdjustFeqCO2MovesTheLineOfTheSingleEffortViewUntilItsRebuild)
{
    QVXNICOEffort effort = NICOSynthetic::PeaksEffort(0, {5, 10, 12}, {10, 12});
    effort.SetVariable(M::FeqCO2, 4.0);
    Hold(effort);
    // In these two modes the call must leave the line alone.
    for (short mode : {short(0), short(QVXNICOCtrl::RealTimeDrawMode)})
    {
        control.SetDrawMode(mode);
        control.AdjustFeqCO2(6.0);
        EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 0), 4.0) << mode;
    }
    control.SetDrawMode(QVXNICOCtrl::SingleEffortDrawMode);
    control.AdjustFeqCO2(6.0);
    EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 1), 6.0);
    // The adjustment changed only the chart data. Draw() builds the line again from the effort's
    // own variable, which is still 4.0.
    control.Draw();
    EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 1), 4.0);
}

TEST_F(NICOControl, ASingleEffortViewWithoutEffortsDrawsAndPicksNothing)
{
    ShowSingleEffort();
    EXPECT_TRUE(device->Texts().empty());
    QSignalSpy clicks(&control, &QVXNICOCtrl::DblClickGraph);
    // Spies on plain moves as well: without an effort the view must not report a position either.
    QSignalSpy moves(&control, &QVXNICOCtrl::MouseMove);
    MoveMouse(QPointF(300, 200));
    QVXDoubleClick(control, QPointF(300, 200));
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(moves.count(), 0);
}

// --- Real time ---

// A live point beyond the time axis grows it by five seconds, a fixed axis
// as an automatic one: the rebreathing may run past it.
TEST_F(NICOControl, ALivePointBeyondTheTimeAxisGrowsItByFiveSeconds)
{
    for (short timeMax : {short(0), short(30)})
    {
        SCOPED_TRACE(timeMax);
        // A new control for each pass, so the grown axis and the counters of the first pass do not
        // reach the second.
        QVXNICOCtrl live;
        live.resize(400, 300);
        live.SetTimeMax(timeMax);
        live.SetDrawMode(QVXNICOCtrl::RealTimeDrawMode);
        live.RTClear();
        live.RTAddPoint(0.0, 0.5);
        live.RTAddPoint(10.0, 4.0);
        // Taken after two points, so the later checks count only what the next points cause. The
        // point at 29 s fits the 30 s axis and adds segments only; the one at 31 s grows it to 30
        // + 5 = 35 and costs exactly one full repaint.
        const int repaints = live.LiveFullRepaints();
        const int segments = live.LiveSegments();
        live.RTAddPoint(29.0, 5.0);
        EXPECT_EQ(live.LiveFullRepaints(), repaints);
        EXPECT_GT(live.LiveSegments(), segments);
        live.RTAddPoint(31.0, 5.0);
        EXPECT_EQ(live.NICO().Data()->GetLastPoint(0), 3);
        EXPECT_DOUBLE_EQ(live.LiveState().timeAxisMax, 35.0);
        EXPECT_EQ(live.LiveFullRepaints(), repaints + 1);
        EXPECT_FALSE(live.GetShowTitle());
    }
}

// --- Server ---

TEST_F(NICOControl, AFilterChangePullsAgainOnceTheVisitIsLoaded)
{
    // Declared before the guard below: locals are destroyed in reverse order, so the control is
    // detached while the server still exists, even when an ASSERT leaves the test early.
    FilteredEffortsServer server;
    // A host detaches before its server goes.
    const auto detach = qScopeGuard([this] { control.DetachCalcObject(); });
    server.testType = 19;
    server.valueVariable = M::FeqCO2;
    QVXNICOEffort effort = NICOSynthetic::MakeEffort(9, 0);
    // The 6.4 travels beside the blob, as the server's value for FeqCO2, and comes back below as
    // the equilibrium line.
    server.Add(effort.GetEffortTime(), 2, BlobOf(effort.GetNICOSourceData()), {}, 6.4);
    // Without visit data a filter change is only remembered; it must not ask the server for
    // efforts.
    server.hasVisitData = 0;
    control.AttachCalcObject(&server);
    control.SetPreFilter(true);
    EXPECT_EQ(server.filterCalls, 0);

    control.OnVisitChange();
    // The list starts with the server's test type, 19. The single 1 comes from the pre filter,
    // which was set before the visit change and is the only one switched on.
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{19, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(Data()->GetYElement(M::EquilibriumSets, 0), 6.4);
    EXPECT_EQ(Model().palette.GetSetColor(0), QVXPalette::GetColor(6));
    control.SetPostFilter(true);
    // From now on a filter change pulls at once. The server offers the same effort again, and
    // still only one is held.
    EXPECT_EQ(server.filterCalls, 2);
    EXPECT_EQ(control.CountEfforts(), 1);
}
} // namespace
