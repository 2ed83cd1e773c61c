/*
 * These tests drive the SBN2 graph control from stored efforts, a calculation server and live
 * points, and check the chart data and layout that result. An effort is added, Draw turns the held
 * efforts into measured and inverted data sets, and painting lays these out as one subgraph per
 * effort. A set's number is the base of its kind plus the effort's slot, and slots follow effort
 * time, not the order of adding. Live tests bypass the efforts: they switch the draw mode, clear
 * the breath and then feed points one at a time. The last group moves the markers of a drawn
 * effort directly.
 */
#include "QVXSBN2Ctrl.h"

#include "FilteredEffortsServer.h"
#include "QVXControlTestFixture.h"
#include "QVXPFTestType.h"
#include "QVXPropertyImage.h"
#include "sbn2/SBN2SyntheticEfforts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace
{
using M = QVXSBN2Model;

// The helpers read the control's model at the moment of the call. ChartValue returns what the
// chart object currently holds, so the tests paint before they use it.
class SBN2Control : public QVXControlTest<QVXSBN2Ctrl>
{
protected:
    QVXChartDataPtr Measured() { return control.SBN2().MeasuredData(); }
    QVXChartDataPtr Inverted() { return control.SBN2().InvertedData(); }
    double ChartValue(int property) { return control.SBN2().chart.GetValue(property).toDouble(); }
    // Live mode has to be on before RTClear starts an empty breath; the first point added
    // afterwards has index 0.
    void GoLive()
    {
        control.resize(400, 300);
        control.SetDrawMode(QVXSBN2Ctrl::RealTimeDrawMode);
        control.RTClear();
    }
};

// A trace of a few points with known marks, slope, intercept and dead space.
QVXSBN2Effort SmallEffort(uint8_t kind, int minute, const std::vector<std::pair<double, double>>& points)
{
    QVXSBN2Effort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, minute, 0));
    effort.SetEffortTypeID(kind);
    QVXSBN2SourceData& source = effort.GetSBN2SourceData();
    for (auto [volume, nitrogen] : points)
        source.AddTracePoint({volume, nitrogen});
    // Efforts are accepted by this state and not by their point count: one with an empty point
    // list can still be added and drawn, while one whose source was cleared is refused.
    source.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

// A calculation server whose SBN2 efforts hold a dead space and a phase-3 slope each.
class SBN2Server : public FilteredEffortsServer
{
public:
    std::vector<std::map<int32_t, double>> variables;

    void AddEffort(const QVXSBN2Effort& effort)
    {
        Add(effort.GetEffortTime(), effort.GetEffortTypeID(),
            SBN2Synthetic::BlobOf(effort.GetSBN2SourceData()));
        variables.push_back({{QVXSBN2Effort::VDanSBN2, effort.GetVariable(QVXSBN2Effort::VDanSBN2)},
                             {QVXSBN2Effort::DPhase3, effort.GetVariable(QVXSBN2Effort::DPhase3)}});
    }
    HRESULT GetFilteredEffortPFParam(int32_t, int32_t variable, int32_t index, double* value) override
    {
        // An index outside the list fails before the value is written. For a valid index, a
        // variable that was not stored reads as 0, because the map's operator[] inserts a zero for
        // a missing key.
        if (index < 0 || index >= int32_t(variables.size()))
            return E_POINTER;
        *value = variables[size_t(index)][variable];
        return S_OK;
    }
};

TEST_F(SBN2Control, OutOfRangePropertiesTakeTheirDefaults)
{
    // Each row gives a property, the value set and the value expected back. A value that is not
    // allowed is replaced by the default and not by the nearest limit: an N2Max of 101 becomes 0,
    // not 100.
    QVXExpectStoredProperties(control, {
                                           {"N2Max", short(101), short(0)},
                                           {"N2Max", short(100), short(100)},
                                           {"N2LabelsEvery", short(4), short(10)},
                                           {"N2LabelsEvery", short(50), short(50)},
                                           {"VolumeMax", short(11), short(0)},
                                           {"VolumeMax", short(-1), short(0)},
                                           {"VolumeLabelsEvery", short(6), short(1)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"TargetAspectRatio", 0.7f, 1.0f},
                                           {"TargetAspectRatio", 1.5f, 1.5f},
                                       });
    // Defaults of the properties the base shares.
    QVXSBN2Ctrl fresh;
    EXPECT_TRUE(fresh.GetShowSubtitle());
    EXPECT_FALSE(fresh.GetShowTitle());
}

TEST_F(SBN2Control, EffortsAreHeldInTimeOrderAndARefusedOneKeepsItsColourTaken)
{
    // The three are added as 10:05, 10:01 and 10:03, so that the order of adding differs from the
    // order of time. Colours follow the order of adding, 6, 7 and 8, while slots follow time.
    QVXSBN2Effort late = SBN2Synthetic::MakeEffort(0, 10, 5, 0);
    QVXSBN2Effort early = SBN2Synthetic::MakeEffort(QVXPFEffort::KindStage, 10, 1, 0);
    QVXSBN2Effort middle = SBN2Synthetic::MakeEffort(0, 10, 3, 0);
    EXPECT_EQ(control.AddEffort2(&late), 6);
    EXPECT_EQ(control.AddEffort2(&early), 7);
    EXPECT_EQ(control.AddEffort2(&middle), 8);
    EXPECT_EQ(middle.GetGraphColorIndex(), 8);
    QVXSBN2Effort sameTime = SBN2Synthetic::MakeEffort(0, 10, 3, 0);
    // Equal times alone make a duplicate. The colour is taken before the time is checked, so the
    // refusal still uses one up.
    EXPECT_EQ(control.AddEffort2(&sameTime), QVXGraphEfforts::AddDuplicateTime);
    // The refused effort's colour 9 stays taken.
    QVXSBN2Effort next = SBN2Synthetic::MakeEffort(0, 10, 7, 0);
    EXPECT_EQ(control.AddEffort2(&next), 10);

    ASSERT_TRUE(control.Draw());
    const QVXSBN2EffortsCollection& held = control.SBN2().Efforts();
    const int minutes[] = {1, 3, 5, 7};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(held.GetItemAs(i)->GetEffortTime().GetMinute(), minutes[i]) << i;
    // A stage's sub-title is a blank, any other kind's its time of day.
    EXPECT_EQ(control.SBN2().title.Subtitle(0), QStringLiteral(" "));
    EXPECT_EQ(control.SBN2().title.Subtitle(1), QStringLiteral("10:03:00"));
    // Slot 1 holds the effort of 10:03, not the one added second.
    EXPECT_EQ(Measured()->GetLastPoint(M::TraceSets + 1),
              middle.GetSBN2SourceData().GetTracePointCount() - 1);

    // The loop runs until eight efforts are held. Four are there already, so 10:20 to 10:23 fill
    // the rest; each needs its own minute, since a refused one would not raise the count.
    for (int minute = 20; control.CountEfforts() < 8; ++minute)
    {
        QVXSBN2Effort effort = SBN2Synthetic::MakeEffort(QVXPFEffort::KindPost, 10, minute, 0);
        EXPECT_GE(control.AddEffort2(&effort), 0);
    }
    // No held effort has the time 08:00, so only the full collection can be the reason for the
    // refusal.
    QVXSBN2Effort ninth = SBN2Synthetic::MakeEffort(0, 8, 0, 0);
    EXPECT_EQ(control.AddEffort2(&ninth), QVXGraphEfforts::AddFull);
    QVXSBN2Effort unloaded = SBN2Synthetic::MakeEffort(0, 8, 0, 0);
    unloaded.GetSBN2SourceData().Clear();
    control.ClearEfforts();
    EXPECT_EQ(control.AddEffort2(&unloaded), QVXGraphEfforts::AddUnusableData);
    // Clearing starts the running colours at 6 again and frees the time 10:03. Unlike a duplicate,
    // the unusable effort just refused has taken no colour, or this would be 7.
    EXPECT_EQ(control.AddEffort2(&sameTime), 6);
}

TEST_F(SBN2Control, EffortsOfAFixedColourShareItAndRemovalTakesTheEarlierOne)
{
    QVXSBN2Effort later = SBN2Synthetic::MakeEffort(QVXPFEffort::KindPre, 9, 30, 0);
    QVXSBN2Effort earlier = SBN2Synthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0);
    EXPECT_EQ(control.AddEffort2(&later), QVXPalette::PreColor);
    EXPECT_EQ(control.AddEffort2(&earlier), QVXPalette::PreColor);
    // Both efforts answer to the same colour, so the colour alone does not identify one. The first
    // in time order goes, 09:10, although it was added last.
    EXPECT_TRUE(control.RemoveEffort(QVXPalette::PreColor));
    ASSERT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(control.SBN2().Efforts().GetItemAs(0)->GetEffortTime().GetMinute(), 30);
    EXPECT_FALSE(control.RemoveEffort(QVXPalette::PostColor));
}

TEST_F(SBN2Control, AnEffortFillsItsSixSetsMeasuredAndCountedDownFromItsReference)
{
    QVXSBN2Effort effort =
        SmallEffort(QVXPFEffort::KindPre, 0, {{0.0, 0.0}, {0.1, 0.0}, {0.2, 20.0}, {0.3, 30.0}, {0.4, 31.0}});
    QVXSBN2SourceData& source = effort.GetSBN2SourceData();
    // Marks are indexes into the trace, not volumes: points 1, 3 and 4 lie at 0.1, 0.3 and 0.4 L,
    // where the phase markers are expected.
    source.SetMarks({1, 3, 4});
    source.SetPhase3Intercept(29.0);
    effort.SetVariable(QVXSBN2Effort::DPhase3, 2.0);
    // 0.15 L falls between two trace points. The first point at or beyond it is 0.2 L with 20 %,
    // so the marker stands at 0.15 L and is 20 % high.
    effort.SetVariable(QVXSBN2Effort::VDanSBN2, 0.15);
    SBN2Synthetic::SetReferenceTLC(effort, 6.0);
    control.AddEffort2(&effort);
    control.Draw();

    struct Case
    {
        int set;
        double x0, y0, x1, y1;
    };
    // Markers from 0 to 100 %; the dead space up to the trace where it first reaches 0.15 L.
    const Case measured[] = {
        {M::Phase2Sets, 0.1, 0.0, 0.1, 100.0},      {M::Phase3Sets, 0.3, 0.0, 0.3, 100.0},
        {M::Phase4Sets, 0.4, 0.0, 0.4, 100.0},      {M::DeadSpaceSets, 0.15, 0.0, 0.15, 20.0},
        {M::RegressionSets, 0.0, 29.0, 10.0, 49.0},
    };
    // An inverted volume is the reference minus the measured one: 6 - 0.1 = 5.9 and 6 - 0.15 =
    // 5.85, with heights unchanged. The line starts at 6 L, which is measured volume 0, and ends
    // at inverted 0, which is measured 6 L, so its end is 29 + 2 * 6 = 41.
    const Case inverted[] = {
        {M::Phase2Sets, 5.9, 0.0, 5.9, 100.0},
        {M::Phase4Sets, 5.6, 0.0, 5.6, 100.0},
        {M::DeadSpaceSets, 5.85, 0.0, 5.85, 20.0},
        {M::RegressionSets, 6.0, 29.0, 0.0, 41.0},
    };
    // The arrays differ in length, so each is copied into a vector; this gives both pairs one
    // type, which the braced list in the loop requires.
    for (auto [data, cases] :
         {std::pair{Measured(), std::vector<Case>(std::begin(measured), std::end(measured))},
          std::pair{Inverted(), std::vector<Case>(std::begin(inverted), std::end(inverted))}})
        for (const Case& c : cases)
        {
            EXPECT_NEAR(data->GetXElement(c.set, 0), c.x0, 1e-9) << c.set;
            EXPECT_NEAR(data->GetYElement(c.set, 0), c.y0, 1e-9) << c.set;
            EXPECT_NEAR(data->GetXElement(c.set, 1), c.x1, 1e-9) << c.set;
            EXPECT_NEAR(data->GetYElement(c.set, 1), c.y1, 1e-9) << c.set;
        }
    EXPECT_NEAR(Inverted()->GetXElement(M::TraceSets, 4), 5.6, 1e-9);
    EXPECT_DOUBLE_EQ(Measured()->GetYElement(M::TraceSets, 3), 30.0);

    // A mark of 0 stands at 0 L; without a trace the slope counts as 0.
    QVXSBN2Effort empty = SmallEffort(QVXPFEffort::KindPost, 1, {});
    empty.SetVariable(QVXSBN2Effort::DPhase3, 2.0);
    empty.GetSBN2SourceData().SetPhase3Intercept(5.0);
    // This effort is a minute later than the first, so it takes slot 1 and its sets are read at
    // base + 1.
    control.AddEffort2(&empty);
    control.Draw();
    EXPECT_EQ(Measured()->GetXElement(M::Phase2Sets + 1, 0), 0.0);
    EXPECT_EQ(Measured()->GetYElement(M::RegressionSets + 1, 1), 5.0);
    // The last point is an index, so -1 stands for an empty trace.
    EXPECT_EQ(Measured()->GetLastPoint(M::TraceSets + 1), -1);
}

TEST_F(SBN2Control, TheAutomaticAxesFollowTheTracesWithinTheirLimits)
{
    struct Case
    {
        double lastVolume, lastN2, volumeAxis, N2Axis;
    };
    // The first case is rounded up, 7.2 L to 8 and 45.5 % to 46. The second passes the limits and
    // is held at 10 L and 100 %.
    for (const Case& c : {Case{7.2, 45.5, 8.0, 46.0}, Case{12.0, 120.0, 10.0, 100.0}})
    {
        // Each case gets its own control, so that the larger trace of one cannot widen the axes of
        // the other.
        QVXSBN2Ctrl fresh;
        QVXSBN2Effort effort = SmallEffort(0, 0, {{0.0, 0.0}, {c.lastVolume, c.lastN2}});
        fresh.AddEffort2(&effort);
        fresh.Draw();
        EXPECT_EQ(fresh.Renderer().VolumeAxisMax(), c.volumeAxis) << c.lastVolume;
        EXPECT_EQ(fresh.Renderer().N2AxisMax(), c.N2Axis) << c.lastN2;
        // A chosen maximum replaces the automatic one at once, without another Draw, even where
        // the trace runs beyond it.
        fresh.SetN2Max(60);
        fresh.SetVolumeMax(5);
        EXPECT_EQ(fresh.Renderer().VolumeAxisMax(), 5.0);
        EXPECT_EQ(fresh.Renderer().N2AxisMax(), 60.0);
    }
    // Inverted with a reference of 0 every volume lies at 0 or below.
    QVXSBN2Effort pushed = SmallEffort(0, 0, {{0.0, 0.0}, {3.5, 30.0}});
    // The reference is not set and counts as 0, so the 3.5 L point becomes 0 - 3.5 = -3.5 and the
    // largest inverted volume is 0.
    control.AddEffort2(&pushed);
    control.Draw();
    control.SetInvertVolumeData(true);
    EXPECT_EQ(control.Renderer().VolumeAxisMax(), 0.0);
    Paint();
    EXPECT_EQ(control.SBN2().chart.GetValue(QVX_CHART_Data).value<QVXChartDataPtr>(), Inverted());
}

TEST_F(SBN2Control, AnAutomaticN2AxisLabelsOnlyItsRoundSteps)
{
    // 53.2 % gives an axis to 54 %: a "54" beside the "50" would crowd it.
    QVXSBN2Effort effort = SmallEffort(0, 0, {{0.0, 0.0}, {2.0, 53.2}});
    control.AddEffort2(&effort);
    control.Draw();
    Paint();
    // The reference is kept across the second Paint and then shows the new labels, because it
    // refers to the control's own layout.
    const QVXChartLayout& layout = control.SBN2().chartLayout;
    EXPECT_EQ(layout.y.LabelValues(), (std::vector<double>{0, 10, 20, 30, 40, 50}));

    // A maximum the user chose is labelled where it is.
    control.SetN2Max(55);
    Paint();
    EXPECT_EQ(layout.y.LabelValues().back(), 55.0);
}

TEST_F(SBN2Control, TheSampleAndTheEmptyGraph)
{
    // The sample: every slot's trace, its markers at 3 and 6 L and the line from 20 to 100 %.
    control.SetSampleSubgraphCount(3);
    Paint();
    EXPECT_EQ(control.SBN2().subgraphCount, 3);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 10.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 100.0);
    EXPECT_EQ(Measured()->GetYElement(M::TraceSets + 7, 5), 6.0);
    EXPECT_EQ(control.SBN2().title.Subtitle(2), QStringLiteral("0:0:0"));

    // A Draw without efforts returns false and ends the sample. What remains is a single empty
    // graph: one rectangle is laid out while the subgraph count is 0, and the axes fall back to 4
    // L and 30 %.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(control.SBN2().subgraphRects.size(), 1u);
    EXPECT_EQ(control.SBN2().subgraphCount, 0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 30.0);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 4.0);
    EXPECT_TRUE(control.SBN2().chart.GetValue(QVX_CHART_FooterStrings).toStringList().join("").isEmpty());
}

TEST_F(SBN2Control, TheMontageTitlesEachCellInItsEffortsColourAndNamesTheAxesWhenAsked)
{
    for (auto [kind, minute] : {std::pair{QVXPFEffort::KindPre, 0}, std::pair{QVXPFEffort::KindPost, 1}})
    {
        QVXSBN2Effort effort = SBN2Synthetic::MakeEffort(kind, 9, minute, 0);
        control.AddEffort2(&effort);
    }
    control.SetShowAxisTitles(true);
    control.SetShowTitle(true);
    control.Draw();
    Paint();
    EXPECT_EQ(control.SBN2().subgraphCount, 2);
    // The title and both axis names are drawn once per cell, hence two of each, while a kind's
    // sub-title appears only in the cell of its own effort.
    EXPECT_EQ(TextCount(QStringLiteral("SBN2")), 2);
    EXPECT_EQ(TextCount(QStringLiteral("Pre")), 1);
    EXPECT_EQ(TextCount(QStringLiteral("Post")), 1);
    EXPECT_EQ(TextCount(QStringLiteral("N2 %")), 2);
    EXPECT_EQ(TextCount(QStringLiteral("Volume (L)")), 2);
    // One title object serves all cells in turn, so after painting it still has the colour of the
    // last cell, the later Post effort.
    EXPECT_EQ(control.SBN2().title.Color(), QVXPalette::GetColor(QVXPalette::PostColor));

    QSignalSpy doubleClicks(&control, &QVXSBN2Ctrl::DblClickGraph);
    control.resize(800, 600);
    // The cell rectangles depend on the widget's size, so the control is rendered again after the
    // resize and before a rectangle is read to aim the click.
    control.grab();
    QVXDoubleClick(control, control.SBN2().subgraphRects.at(1).center());
    // A double click outside every cell emits nothing, so the only signal is the one from cell 1,
    // which carries its index.
    QVXDoubleClick(control, QPointF(-5, -5));
    ASSERT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(doubleClicks.at(0).at(0).toInt(), 1);
}

TEST_F(SBN2Control, CopyPointsWritesThePickedEffortsTraceFromItsSmallestVolume)
{
    QVXSBN2Effort effort = SmallEffort(0, 0, {{0.25, 0.0}, {0.5, 12.5}, {1.0, 30.0}});
    control.AddEffort2(&effort);
    control.Draw();
    control.resize(400, 300);
    control.grab();
    const QPoint inside = control.SBN2().subgraphRects.at(0).center();
    // Opening the menu also picks the effort under the pointer. Outside the cells nothing is
    // picked and the command to copy points is left out.
    EXPECT_EQ(QVXMenuCommands(control, QPoint(-5, -5)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));
    EXPECT_EQ(control.PickedEffort(), nullptr);
    EXPECT_EQ(QVXMenuCommands(control, inside),
              (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE, QVX_CMD_COPY_POINTS_FIRST}));
    // The text is made for the effort picked by the menu just opened, so the order of these calls
    // matters. Volumes are counted from the smallest, 0.25 L: 0.5 becomes 0.250 and 1.0 becomes
    // 0.750, while the N2 values stay as they are.
    EXPECT_EQ(control.PointsText(QVX_CMD_COPY_POINTS_FIRST),
              QStringLiteral("Index\tVolume\tN2%\n 0\t0.000\t0.000\n 1\t0.250\t12.500\n 2\t0.750\t30.000\n"));

    control.SetAllowGraphTypeChanges(true);
    // The helper receives the address to report the ticked command; starting at -1 keeps a value
    // that was never written from passing as a command.
    int checked = -1;
    QVXMenuCommands(control, inside, &checked);
    EXPECT_EQ(checked, QVX_CMD_GRAPH_TYPE_FIRST + QVXSBN2Ctrl::GraphTypeSBN2);
}

TEST_F(SBN2Control, PulledEffortsCarryTheirDeadSpaceAndSlopeAndAFilterChangeReloadsThem)
{
    SBN2Server server;
    server.testType = PF_TEST_TYPE_SBN2;
    QVXSBN2Effort pre = SBN2Synthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    QVXSBN2Effort post = SBN2Synthetic::MakeEffort(QVXPFEffort::KindPost, 9, 20, 0);
    // Post goes in first although it is the later one. Pre therefore has index 1 on the server but
    // slot 0 in the control, where efforts are sorted by time.
    server.AddEffort(post);
    server.AddEffort(pre);
    server.hasVisitData = 0;
    control.AttachCalcObject(&server);
    // Before a pull a filter change only stores the value.
    control.SetPreFilter(true);
    EXPECT_EQ(server.filterCalls, 0);
    EXPECT_EQ(control.CountEfforts(), 0);

    // This is the first pull. From here on a change of filter pulls again by itself, which is why
    // the count of filter calls reaches 2 below.
    control.OnVisitChange();
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{12, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(control.CountEfforts(), 2);
    const QVXSBN2Effort& first = *control.SBN2().Efforts().GetItemAs(0);
    EXPECT_EQ(first.GetEffortTypeID(), QVXPFEffort::KindPre);
    EXPECT_DOUBLE_EQ(first.GetVariable(QVXSBN2Effort::VDanSBN2), pre.GetVariable(QVXSBN2Effort::VDanSBN2));
    EXPECT_DOUBLE_EQ(first.GetVariable(QVXSBN2Effort::DPhase3), pre.GetVariable(QVXSBN2Effort::DPhase3));
    EXPECT_EQ(first.GetSBN2SourceData().GetMarks(), pre.GetSBN2SourceData().GetMarks());
    EXPECT_EQ(first.GetReferenceTLC(), 0.0);

    // Pre was added last, so both lists lose their last entry together and index 0 still pairs
    // Post with its own variables.
    server.efforts.pop_back();
    server.variables.pop_back();
    control.SetPostFilter(true);
    EXPECT_EQ(server.filterCalls, 2);
    EXPECT_EQ(control.CountEfforts(), 1);
    // The server is local to this test and is destroyed before the fixture's control, so it is
    // detached here. Efforts already pulled stay held.
    control.DetachCalcObject();
    EXPECT_FALSE(control.GetCalcObjectAttached());
    EXPECT_EQ(control.CountEfforts(), 1);
}

TEST_F(SBN2Control, AnEffortFromABlobHasItsSlopeButNoDeadSpace)
{
    const QVXSBN2Effort effort = SBN2Synthetic::MakeEffort(0, 9, 0, 0);
    // The slope, 1.75, is passed beside the blob and no argument gives a dead space, so that
    // marker ends up with no height at 0 L.
    EXPECT_EQ(control.AddEffort(effort.GetEffortTime(), 0x0102, 1.75,
                                SBN2Synthetic::BlobOf(effort.GetSBN2SourceData())),
              QVXPalette::PreColor);
    // Three bytes cannot be read as a trace. The effort is refused and the one before it remains
    // the only one held.
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 9, 1, 0), 0, 1.0, {1, 2, 3}),
              QVXGraphEfforts::AddUnusableData);
    control.Draw();
    const QVXSBN2Effort& held = *control.SBN2().Efforts().GetItemAs(0);
    EXPECT_EQ(held.GetVariable(QVXSBN2Effort::DPhase3), 1.75);
    EXPECT_EQ(Measured()->GetXElement(M::DeadSpaceSets, 0), 0.0);
    EXPECT_EQ(Measured()->GetYElement(M::DeadSpaceSets, 1), 0.0);
}

TEST_F(SBN2Control, AnImageOfVersion1_14LoadsInvertVolumeDataAsFalse)
{
    // Both properties are moved off their defaults first. The load has to put the inversion back
    // to false, while the N2 maximum must come through as 60.
    control.SetInvertVolumeData(true);
    control.SetN2Max(60);
    const uint32_t version = QVXPropertyTable::MakeVersion(1, 14);
    QVXPropertyTable older(QStringLiteral("SBN2"), version);
    // The older table keeps only the properties that existed at 1.14. An image saved with it has
    // no entry for the inversion, and loading must then supply false instead of leaving the
    // current true in place.
    for (const QVXPropertyInfo& info : QVXSBN2Ctrl::Table().Properties())
        if (info.sinceVersion <= version)
            older.Append(info);
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(older, control.Model(), image), QVXPropertyImage::Result::Done);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_FALSE(control.GetInvertVolumeData());
    EXPECT_EQ(control.GetN2Max(), 60);

    control.SetInvertVolumeData(true);
    QByteArray current;
    ASSERT_TRUE(control.ExchangeProperties(current, true));
    // The reset makes the value false before the load, so the true found afterwards can only come
    // from the image. The flag passed to ExchangeProperties is true to save and false to load.
    control.ResetState();
    EXPECT_FALSE(control.GetInvertVolumeData());
    ASSERT_TRUE(control.ExchangeProperties(current, false));
    EXPECT_TRUE(control.GetInvertVolumeData());
}

// --- Real time ---

TEST_F(SBN2Control, LiveModeDrawsTheMeasuredBreathAloneWithoutTitles)
{
    control.SetShowTitle(true);
    control.SetInvertVolumeData(true);
    // Titles and inversion are switched on beforehand to show that entering live mode turns them
    // off in the properties themselves, not just in the picture.
    GoLive();
    EXPECT_FALSE(control.GetInvertVolumeData());
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
    EXPECT_TRUE(control.IsRealTimePictureShown());
    for (int set = 0; set < M::SetCount; ++set)
        EXPECT_EQ(Measured()->IsShown(set), set == QVXSBN2Ctrl::LiveSet) << set;
    EXPECT_EQ(control.LiveState().volumeAxisMax, 4.0);
    EXPECT_EQ(control.LiveState().N2AxisMax, 100.0);

    // The two volumes place the phase 3 and phase 4 markers, which stay hidden until this call and
    // are hidden again by RTClear.
    control.RTMarkPhases(0.3, 3.9);
    EXPECT_TRUE(Measured()->IsShown(M::Phase3Sets));
    EXPECT_EQ(Measured()->GetXElement(M::Phase4Sets, 1), 3.9);
    EXPECT_EQ(Measured()->GetYElement(M::Phase4Sets, 1), 100.0);
    control.RTClear();
    EXPECT_FALSE(Measured()->IsShown(M::Phase3Sets));
    EXPECT_FALSE(Measured()->IsShown(M::Phase4Sets));

    control.SetDrawMode(0);
    EXPECT_FALSE(control.IsRealTimePictureShown());
}

TEST_F(SBN2Control, ALiveBreathBeyondAnAutomaticAxisGrowsItAndBeyondAFixedOneWaits)
{
    GoLive();
    control.RTAddPoint(0.1, 0.0);
    const int repaints = control.LiveFullRepaints();
    const int segments = control.LiveSegments();
    // 4.5 L passes the automatic 4 L, so the axis grows to 6 and the whole picture is repainted
    // instead of one segment being added.
    control.RTAddPoint(4.5, 30.0);
    EXPECT_EQ(control.LiveState().volumeAxisMax, 6.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    control.RTAddPoint(4.6, 112.0);
    // Growth has a limit: 112 % raises the axis only to 110, and the point lies beyond it.
    EXPECT_EQ(control.LiveState().N2AxisMax, 110.0);
    control.RTAddPoint(4.7, 40.0);
    // Of the three points added since the count was taken, only the one at 4.7 L adds a segment;
    // the two before it made an axis grow.
    EXPECT_EQ(control.LiveSegments(), segments + 1);
    // Not a number: nothing is kept.
    control.RTAddPoint(std::nan(""), 40.0);
    // The points at 0.1, 4.5, 4.6 and 4.7 L have indexes 0 to 3.
    EXPECT_EQ(Measured()->GetLastPoint(QVXSBN2Ctrl::LiveSet), 3);

    // Back to automatic while live: the axis starts again at 4 L.
    control.SetVolumeMax(5);
    // Setting a fixed maximum during a breath leaves the live axis at the 6 L it has grown to.
    EXPECT_EQ(control.LiveState().volumeAxisMax, 6.0);
    control.SetVolumeMax(0);
    EXPECT_EQ(control.LiveState().volumeAxisMax, 4.0);

    control.SetVolumeMax(4);
    control.RTClear();
    control.RTAddPoint(0.1, 0.0);
    const int fixedRepaints = control.LiveFullRepaints();
    const int fixedSegments = control.LiveSegments();
    // With the maximum fixed at 4 L, a point at 4.5 L causes neither a repaint nor a new segment,
    // but it is still stored in the live set.
    control.RTAddPoint(4.5, 30.0);
    EXPECT_EQ(control.LiveState().volumeAxisMax, 4.0);
    EXPECT_EQ(control.LiveFullRepaints(), fixedRepaints);
    EXPECT_EQ(control.LiveSegments(), fixedSegments);
    EXPECT_EQ(Measured()->GetXElement(QVXSBN2Ctrl::LiveSet, 1), 4.5);
}

// --- The single-effort view ---

TEST_F(SBN2Control, AdjustMarkersMovesTheShownEffortsMarkersInTheSingleEffortViewOnly)
{
    QVXSBN2Effort effort = SmallEffort(0, 0, {{0.0, 0.0}, {0.1, 0.0}, {0.2, 20.0}, {0.3, 30.0}, {0.4, 31.0}});
    effort.GetSBN2SourceData().SetMarks({1, 3, 4});
    effort.SetVariable(QVXSBN2Effort::VDanSBN2, 0.15);
    SBN2Synthetic::SetReferenceTLC(effort, 5.0);
    control.AddEffort2(&effort);
    control.Draw();
    // This is a copy of the values, not a reference, so it still shows the old position after the
    // calls below.
    const std::vector<double> before = *Measured()->XData(M::Phase3Sets);
    for (short mode : {short(0), QVXSBN2Ctrl::RealTimeDrawMode})
    {
        control.SetDrawMode(mode);
        // The arguments are the phase 2, 3 and 4 volumes, the dead space, the slope and the
        // intercept. In these modes the call must leave the drawn markers where they are.
        control.AdjustMarkers(0.2, 0.35, 0.38, 0.3, 1.0, 25.0);
        EXPECT_EQ(*Measured()->XData(M::Phase3Sets), before) << mode;
    }

    control.SetDrawMode(QVXSBN2Ctrl::SingleEffortDrawMode);
    control.Draw();
    control.AdjustMarkers(0.2, 0.35, 0.38, 0.3, 1.0, 25.0);
    EXPECT_EQ(Measured()->GetXElement(M::Phase2Sets, 1), 0.2);
    EXPECT_EQ(Measured()->GetXElement(M::Phase3Sets, 0), 0.35);
    EXPECT_EQ(Measured()->GetXElement(M::Phase4Sets, 1), 0.38);
    // The inverted sets move along with the measured ones: 5 - 0.38 = 4.62.
    EXPECT_NEAR(Inverted()->GetXElement(M::Phase4Sets, 1), 4.62, 1e-9);
    // The dead space at 0.3 L meets a trace point: the marker reaches it.
    EXPECT_EQ(Measured()->GetXElement(M::DeadSpaceSets, 0), 0.3);
    EXPECT_EQ(Measured()->GetYElement(M::DeadSpaceSets, 1), 30.0);
    EXPECT_EQ(Measured()->GetYElement(M::RegressionSets, 0), 25.0);
    // With slope 1 and intercept 25 the measured line ends at 25 + 10 = 35. The inverted one
    // covers only the 5 L of the reference and ends at 25 + 5 = 30.
    EXPECT_EQ(Measured()->GetYElement(M::RegressionSets, 1), 35.0);
    EXPECT_EQ(Inverted()->GetYElement(M::RegressionSets, 1), 30.0);
    EXPECT_EQ(Inverted()->GetXElement(M::RegressionSets, 0), 5.0);

    // Between trace points it moves but keeps its height.
    control.AdjustMarkers(0.2, 0.35, 0.38, 0.25, 1.0, 25.0);
    EXPECT_EQ(Measured()->GetXElement(M::DeadSpaceSets, 1), 0.25);
    EXPECT_EQ(Measured()->GetYElement(M::DeadSpaceSets, 1), 30.0);
}
} // namespace
