/*
 * Drives the dynamic compliance graph from outside and checks what it stores, refuses, loads and
 * draws. Efforts come from the synthetic generator, either straight through AddEffort2 or as bytes
 * served by a test server, and the results are read back from the chart data, the chart properties
 * and the recorded drawing commands. New efforts need Draw and then Paint before axis values are
 * read, while a changed property needs just Paint. The live tests call GoLive first and then feed
 * RTAddPoint, reading the live state without painting.
 */
#include "QVXDynamicCtrl.h"

#include "ComplianceControlTest.h"
#include "DynamicSyntheticEfforts.h"
#include "FilteredEffortsServer.h"
#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXGraphFactory.h"
#include "QVXPFTestType.h"

#include <gtest/gtest.h>

namespace
{
using Data = QVXDynamicChartData;

// The accessors reach past the control's public properties into its chart and chart data. Object
// dereferences what Data returns, so it must be asked for an object that exists.
class DynamicControl : public QVXComplianceControlTest<QVXDynamicCtrl>
{
protected:
    QVXChartData& Object(Data::Object object) { return *control.Dynamic().ChartData().Data(object); }
    double ChartValue(int property) { return control.Dynamic().chart.GetValue(property).toDouble(); }
    // GetLastPoint gives a zero-based index, so this reads the newest sample of set 0, with any
    // lift already applied to it.
    double LastLiveVolume()
    {
        return Object(Data::VolumeTime).GetYElement(0, Object(Data::VolumeTime).GetLastPoint(0));
    }
};

TEST_F(DynamicControl, OutOfRangePropertiesTakeTheirFallbacks)
{
    // Each row holds a property, the value written and the value expected back. A refused value
    // does not leave the earlier one standing but becomes a fixed fallback: PressureMax 60 reads
    // back as 0, while -50 is within range and stays. Label steps fall back to 5 or 2, not to 0.
    QVXExpectStoredProperties(control, {
                                           {"PressureMax", short(60), short(0)},
                                           {"PressureMax", short(-50), short(-50)},
                                           {"PressureLabelsEvery", short(3), short(5)},
                                           {"TimeLabelsEvery", short(25), short(5)},
                                           {"FlowLabelsEvery", short(0), short(2)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"GraphType", short(3), short(0)},
                                           {"VolumeMax", short(11), short(0)},
                                       });
    EXPECT_NE(dynamic_cast<QVXDynamicCtrl*>(QVXGraphFactory::CreateByGraphType(12).get()), nullptr);
}

TEST_F(DynamicControl, EffortsInTimeOrderAndTheirRefusals)
{
    // The efforts go in as 10, 9 and 11 o'clock and must be held as 9, 10 and 11, so a position in
    // the list says nothing about the order of adding.
    const DynamicSynthetic::Shape shape;
    for (int hour : {10, 9, 11})
    {
        QVXDynamicEffort effort = DynamicSynthetic::Effort(shape, hour, 0);
        ASSERT_GE(control.AddEffort2(&effort), 0) << hour;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(control.Dynamic().Efforts().GetItemAs(i)->GetEffortTime().GetHour(), 9 + i);
    // Another effort at 10:00 is refused with -3, because two efforts may not share a time.
    QVXDynamicEffort again = DynamicSynthetic::Effort(shape, 10, 0);
    EXPECT_EQ(control.AddEffort2(&again), -3);
    // An accepted effort returns its colour index. The first three took 0 to 2, so this one gets
    // 3, and that number is what RemoveEffort expects further down.
    QVXDynamicEffort post = DynamicSynthetic::Effort(shape, 12, 0, QVXPFEffort::KindPost);
    EXPECT_EQ(control.AddEffort2(&post), 3);
    // Bytes that cannot be read as a trace give -2, whether there are none or just three. Neither
    // call takes up a place among the eight.
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 12, 14, 13, 0, 0), 0, {}), -2);
    {
        QVXCapturedReports reports;
        EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 12, 14, 13, 0, 0), 0, {9, 9, 9}), -2);
    }
    // Four efforts are held here, so 14:01 to 14:04 fill the graph to its limit of eight. Distinct
    // minutes keep the duplicate check out of the way, and the ninth then fails with -1 for lack
    // of room.
    for (int minute = 1; control.CountEfforts() < 8; ++minute)
    {
        QVXDynamicEffort more = DynamicSynthetic::Effort(shape, 14, minute);
        ASSERT_GE(control.AddEffort2(&more), 0);
    }
    QVXDynamicEffort ninth = DynamicSynthetic::Effort(shape, 15, 0);
    EXPECT_EQ(control.AddEffort2(&ninth), -1);
    // RemoveEffort looks up a colour index: 22 is not in use, whereas 3 belongs to the post
    // effort. Removing it frees both a place and the colour, so the ninth effort can now ask for 3
    // and get it.
    EXPECT_FALSE(control.RemoveEffort(22));
    EXPECT_TRUE(control.RemoveEffort(3));
    ninth.SetGraphColorIndex(3);
    EXPECT_EQ(control.AddEffort2(&ninth), 3);
}

// A visit load asks for the dynamic efforts and draws them; a filter
// change reloads only once a visit was loaded; detached, a visit change
// does nothing and the efforts stay.
TEST_F(DynamicControl, TheServerLoadsTheDynamicEffortsAndFiltersReloadOnlyOnceLoaded)
{
    FilteredEffortsServer server;
    server.testType = PF_TEST_TYPE_Dynamic;
    QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    // The server hands out raw bytes, so the trace is serialised first. This also takes the load
    // through the same blob format that the control must decode.
    QVXBlobData blob;
    effort.GetDynamicSourceData().ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    blob.GetData(bytes.data(), uint32_t(bytes.size()));
    server.Add(effort.GetEffortTime(), QVXPFEffort::KindMeasured, bytes);

    // With no visit data at the time of attaching, nothing is loaded. The filter change therefore
    // marks the control as modified but sends no request to the server.
    server.hasVisitData = 0;
    control.AttachCalcObject(&server);
    control.SetPreFilter(true);
    EXPECT_TRUE(control.IsModified());
    EXPECT_EQ(server.filterCalls, 0);
    server.hasVisitData = 1;
    control.OnVisitChange();
    EXPECT_EQ(server.lastFilter.at(0), PF_TEST_TYPE_Dynamic);
    ASSERT_EQ(control.CountEfforts(), 1);
    // GetLastPoint is an index, hence the 1 added to compare it with a count. The 20 s trace at 20
    // Hz has 401 points, both ends included, so the last index is 400.
    EXPECT_EQ(Object(Data::PressureTime).GetLastPoint(0) + 1,
              effort.GetDynamicSourceData().GetTracePointCount());
    const int calls = server.filterCalls;
    control.SetPostFilter(true);
    EXPECT_EQ(server.filterCalls, calls + 1);

    // Detaching also matters for lifetime: the server is local to this test, while the control
    // belongs to the fixture and outlives it.
    control.DetachCalcObject();
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, calls + 1);
    EXPECT_EQ(control.CountEfforts(), 1);
}

TEST_F(DynamicControl, AutomaticAxesFromTheDataOrTheirDefaults)
{
    // Draw reports false when there are no efforts, yet painting must still give usable default
    // axes.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 10.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 6.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 25.0);
    control.SetGraphType(QVXDynamicCtrl::TimePressureFlow);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_YMin), -5.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 5.0);

    // The volume peaks at 2.6 + 0.6 = 3.2 L, which takes the axis to 4 L. The second effort lasts
    // 5 x 4 = 20 s, so the time axis has to follow the longer one, not the last one added.
    DynamicSynthetic::Shape large;
    large.startVolume = 2.6; // up to 3.2 L
    large.breaths = 19;      // 76 s
    QVXDynamicEffort first = DynamicSynthetic::Effort(large, 9, 0);
    QVXDynamicEffort second = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 5);
    control.AddEffort2(&first);
    control.AddEffort2(&second);
    control.SetGraphType(QVXDynamicCtrl::TimePressureVolume);
    control.Draw();
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 4.0);
    // Past the automatic axis's 60 s: the longer effort whole.
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 76.0);

    control.SetVolumeInverted(true);
    Paint();
    EXPECT_TRUE(control.Dynamic().chart.Axis(QVXChart::YAxis).reversed);
    EXPECT_EQ(ChartValue(QVX_CHART_YOrigin), 4.0);

    // The loop view has pressure on the X axis. A PressureMax of 20 is applied as the negative
    // end, giving -20 to 5, drawn reversed.
    control.SetGraphType(QVXDynamicCtrl::PressureVolume);
    control.SetPressureMax(20);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMin), -20.0);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 5.0);
    EXPECT_TRUE(control.Dynamic().chart.Axis(QVXChart::XAxis).reversed);
}

// Oesophageal pressure stays below the atmosphere in quiet breathing
// (-5 .. -9 cmH2O here): its axis must still hold the whole trace.
TEST_F(DynamicControl, ANegativePressureTraceGetsAnAxisThatHoldsIt)
{
    // The swing is 0.6 L / 0.15 L/cmH2O = 4 cmH2O, so the pressure runs from -5 down to -9. The
    // largest magnitude, 9, sets both ends of the axis.
    QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), -9.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 9.0);
    control.SetGraphType(QVXDynamicCtrl::PressureVolume);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMin), -9.0);

    // A positive excursion that is the larger one sets the axis as before.
    control.ClearEfforts();
    DynamicSynthetic::Shape positive;
    positive.endExpiratoryCmH2O = 12.0; // 8 .. 12 cmH2O
    QVXDynamicEffort above = DynamicSynthetic::Effort(positive, 9, 0);
    control.AddEffort2(&above);
    control.SetGraphType(QVXDynamicCtrl::TimePressureVolume);
    control.Draw();
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 12.0);
}

// The time views name their traces at the tops of the axes in the traces'
// colours (red volume or flow, blue pressure); the loop view titles its
// axes instead.
TEST_F(DynamicControl, TimeViewsNameTheirTracesInTheirColoursAtTheAxisTops)
{
    // Returns the pen of the first command that drew the text, or an invalid colour if none did,
    // so a missing title fails the colour comparison as well.
    auto drawnIn = [this](const QString& text)
    {
        for (const QVXRecordedCommand& command : device->Texts())
            if (command.text == text)
                return command.pen;
        return QColor();
    };
    QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    Paint();
    EXPECT_EQ(drawnIn("Volume (L)"), QColor(Qt::red));
    EXPECT_EQ(drawnIn("Pressure (cmH2O)"), QColor(Qt::blue));
    EXPECT_EQ(control.Dynamic().chart.GetValue(QVX_CHART_YTitle).toString(), QString());
    QVXChart& chart = control.Dynamic().chart;
    const QVXDynamicRenderer& renderer = control.Renderer();
    // The title is placed in axis coordinates. Its y is the axis maximum while the axis runs
    // upwards, but 0 once the volume is inverted, since 0 is then at the top.
    EXPECT_EQ(chart.TextArea(renderer.LeftTitleArea())->y, ChartValue(QVX_CHART_YMax));

    control.SetVolumeInverted(true);
    Paint();
    EXPECT_EQ(chart.TextArea(renderer.LeftTitleArea())->y, 0.0);
    EXPECT_EQ(chart.TextArea(renderer.PressureTitleArea())->y, 0.0);

    control.SetGraphType(QVXDynamicCtrl::TimePressureFlow);
    Paint();
    EXPECT_EQ(drawnIn("Flow (L / Sec)"), QColor(Qt::red));
    EXPECT_FALSE(HasText("Volume (L)"));

    control.SetGraphType(QVXDynamicCtrl::PressureVolume);
    Paint();
    EXPECT_EQ(TextCount("Volume (L)"), 2);
    EXPECT_EQ(drawnIn("Volume (L)"), QColor(Qt::black));

    control.SetShowAxisTitles(false);
    control.SetGraphType(QVXDynamicCtrl::TimePressureVolume);
    Paint();
    EXPECT_FALSE(HasText("Volume (L)"));
    EXPECT_FALSE(HasText("Pressure (cmH2O)"));
}

TEST_F(DynamicControl, TheLiveVolumeAxisAndItsLift)
{
    struct Case
    {
        double previousSVC;
        double axis;
    };
    // The axis leaves room above the previous SVC and is not simply the next whole litre: 2.9
    // already gets 5 L, as 3.2 does. Without a previous SVC it is 2 L.
    for (const Case& c : {Case{3.2, 5.0}, Case{2.9, 5.0}, Case{0.0, 2.0}})
    {
        GoLive(c.previousSVC);
        EXPECT_EQ(control.Dynamic().live.volumeAxisMax, c.axis) << c.previousSVC;
    }
    // The trace starts at 60 % of the 5 L axis, 3.0 L. The second point would fall to 3.0 - 4.2 =
    // -1.2 L, so the whole trace is lifted by 2 L: that point becomes 0.8, the first one 5.0, the
    // axis 7 and the offset 3000 + 2000 = 5000 mL.
    GoLive(3.2);
    control.RTAddPoint(0.05, 0.0, -5.0, 0.0);
    EXPECT_NEAR(LastLiveVolume(), 3.0, 1e-12);
    control.RTAddPoint(0.10, -4.2, -5.0, 0.0);
    EXPECT_NEAR(LastLiveVolume(), 0.8, 1e-12);
    EXPECT_NEAR(Object(Data::VolumeTime).GetYElement(0, 0), 5.0, 1e-12);
    EXPECT_EQ(control.Dynamic().live.volumeAxisMax, 7.0);
    EXPECT_EQ(control.Dynamic().live.volumeOffsetML, 5000);
    // The loop keeps the volume as it came.
    EXPECT_NEAR(Object(Data::Loop).GetYElement(0, 1), -1.2, 1e-12);
    // The lift stays for later points, so a volume of 0 now lands at 5.0 and not back at 3.0.
    control.RTAddPoint(0.15, 0.0, -5.0, 0.0);
    EXPECT_NEAR(LastLiveVolume(), 5.0, 1e-12);

    // One point overruns two axes at once: 31 s takes the 30 s axis to 35, and a flow of -6 takes
    // the flow axis to 7 by its magnitude.
    control.RTAddPoint(31.0, 0.0, -5.0, -6.0);
    EXPECT_EQ(control.Dynamic().live.timeAxisMax, 35.0);
    EXPECT_EQ(control.Dynamic().live.flowAxisMax, 7.0);
    // A longer axis rescales what is already on screen, so appending to the picture is not enough
    // and full repaints must have been counted.
    EXPECT_GT(control.LiveFullRepaints(), 0);
}

TEST_F(DynamicControl, DrawModesAndLiveAxisProperties)
{
    QVXCapturedReports reports;
    control.RTAddPoint(1.0, 0.2, -5.0, 0.1);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid draw mode: 0."});

    GoLive(2.8); // an automatic 4 L axis
    control.SetVolumeMax(5);
    control.SetTimeMax(20);
    control.RTClear();
    EXPECT_EQ(control.Dynamic().live.volumeAxisMax, 5.0);
    // Setting 0 returns to the automatic axis at once, without RTClear. The 4 L derived from the
    // previous SVC must therefore survive the time the fixed maximum was in force.
    control.SetVolumeMax(0);
    EXPECT_EQ(control.Dynamic().live.volumeAxisMax, 4.0);
    control.SetTimeMax(0);
    EXPECT_EQ(control.Dynamic().live.timeAxisMax, 30.0);

    // The title is switched on first so that finding it off afterwards proves that the draw mode
    // changes did it.
    control.SetShowTitle(true);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.SetDrawMode(QVX_DRAW_NORMAL);
    EXPECT_EQ(control.Model().title.Title(), "Testing");
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());

    // Draw mode 1 paints nothing but white.
    QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    control.SetDrawMode(1);
    Paint();
    EXPECT_TRUE(device->Texts().empty());
}

TEST_F(DynamicControl, TheMenuOutsideTheCellsAndWithGraphTypes)
{
    QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    control.AddEffort2(&effort);
    control.Draw();
    Paint();
    EXPECT_EQ(QVXMenuCommands(control, QPoint(-3, -3)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));
    EXPECT_EQ(QVXMenuCommands(control, control.Model().subgraphRects.at(0).center()).size(), 3);
    control.SetAllowGraphTypeChanges(true);
    // Starting at -1 makes a menu without a checked graph type fail the comparison.
    int checked = -1;
    QVXMenuCommands(control, QPoint(5, 5), &checked);
    EXPECT_EQ(checked, 32784);
}
} // namespace
