/*
 * Checks what the MIP/MEP control draws by comparing its chart properties, its data sets and the
 * paint commands recorded while it paints. Recorded efforts go in through AddEffort2, Draw turns
 * them into chart data and axes, and Paint replays the result onto a recording device. Live tests
 * take the other path: real-time mode, a clear, then single points that extend the trace, shift it
 * or widen the axes. The expected numbers pin down the rounding and scaling rules, so a change to
 * those rules shows up here first.
 */
#include "QVXMIPMEPCtrl.h"

#include "MIPMEPSyntheticEfforts.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using Data = QVXMIPMEPChartData;
using MIPMEPSynthetic::Point;

// Gives the tests short access to the model, the chart data and the recorded paint commands of the
// one control under test. The accessors go through the control on each call, so they reflect its
// state at that moment.
class MIPMEPDrawing : public QVXControlTest<QVXMIPMEPCtrl>
{
protected:
    QVXMIPMEPModel& Model() { return control.MipMep(); }
    Data& ChartData() { return control.MipMep().ChartData(); }
    double ChartValue(int property) { return Model().chart.GetValue(property).toDouble(); }
    // The value the chart data holds where a point exists but nothing is drawn. Tests compare with
    // it exactly, so it has to be read from the data and not assumed.
    double Hole() { return ChartData().Hole(); }
    // Takes the effort by value because AddEffort2 wants a pointer to it. A negative result means
    // refusal. The assertion leaves just this helper, so the calling test runs on after a failure.
    void Add(QVXMIPMEPEffort effort) { ASSERT_GE(control.AddEffort2(&effort), 0); }
    // Copies one coordinate of a whole set, holes included, so that positions in the vector match
    // point numbers. GetLastPoint is an inclusive index: a last point of 2 yields three values,
    // and -1 yields an empty vector.
    std::vector<double> Values(const QVXChartDataPtr& data, int set, bool x)
    {
        std::vector<double> values;
        for (int point = 0; point <= data->GetLastPoint(set); ++point)
            values.push_back(x ? data->GetXElement(set, point) : data->GetYElement(set, point));
        return values;
    }
    // Lists the limits as x, y, y2, each with its minimum first. On the time graph these are time,
    // volume and pressure; on the overlay x is pressure and y is % TLC.
    std::vector<double> Axes()
    {
        return {ChartValue(QVX_CHART_XMin), ChartValue(QVX_CHART_XMax),  ChartValue(QVX_CHART_YMin),
                ChartValue(QVX_CHART_YMax), ChartValue(QVX_CHART_Y2Min), ChartValue(QVX_CHART_Y2Max)};
    }
    // Counts filled shapes by exact brush colour. Polygons and paths both count, so a test does
    // not depend on which of the two the chart uses for an area; other kinds of command are
    // ignored.
    int FilledWith(const QColor& colour) const
    {
        int count = 0;
        for (const QVXRecordedCommand& command : device->Commands())
            if ((command.kind == QVXRecordedCommand::Polygon || command.kind == QVXRecordedCommand::Path) &&
                command.brush == colour)
                ++count;
        return count;
    }
    // Brings the control to the start of a live trace. The clear comes last because it sets up the
    // live axes from the previous SVC given just before it.
    void GoLive(double previousSVC = 0.0)
    {
        control.resize(400, 300);
        control.SetDrawMode(QVX_DRAW_REALTIME);
        control.RTSetPrevSVC(previousSVC);
        control.RTClear();
    }
    QVXChartDataPtr LiveVolume() { return ChartData().Volume(); }
    QVXChartDataPtr LivePressure() { return ChartData().Pressure(); }
    // Reads the newest point of set 0, where the live trace lies. At least one point must have
    // been added, or the index would be -1.
    double Last(const QVXChartDataPtr& data) { return data->GetYElement(0, data->GetLastPoint(0)); }
};

// --- Time graph ---

TEST_F(MIPMEPDrawing, TimeGraphWithoutEffortsShowsTheEmptyAxes)
{
    // Draw reports false when there is no effort, yet the chart still gets its default axes: 10 s,
    // 6 L and 250 cmH2O either way.
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(Axes(), (std::vector<double>{0, 10, 0, 6, -250, 250}));
    EXPECT_EQ(Model().subgraphCount, 0);
    EXPECT_TRUE(HasText("Time (sec)"));
}

// Each point is time, volume, pressure. The limits are the data's peaks, with time and volume
// rounded up to whole units: 12.3 s gives 13, 3.2 L gives 4, and the pressure peak of 180 gives
// -180 to 180.
TEST_F(MIPMEPDrawing, AutomaticAxesFollowTheEffortAndTheVolumeStopsAtTheShutter)
{
    // Occluded from point 3 to 5: the volume is drawn up to point 3, the
    // pressure throughout.
    Add(MIPMEPSynthetic::MakeTrace(QVXPFEffort::KindMeasured, 0,
                                   {{0.0, 1.0, 0.0},
                                    {3.0, 3.2, 0.0},
                                    {6.0, 2.0, 5.0},
                                    {6.5, 2.0, -60.0},
                                    {9.0, 2.0, 180.0},
                                    {12.3, 2.5, 0.0}},
                                   3, 5));
    EXPECT_TRUE(control.Draw());
    Paint();
    EXPECT_EQ(Axes(), (std::vector<double>{0, 13, 0, 4, -180, 180}));
    const double hole = Hole();
    EXPECT_EQ(Values(ChartData().Volume(), 0, false), (std::vector<double>{1.0, 3.2, 2.0, 2.0, hole, hole}));
    EXPECT_EQ(Values(ChartData().Pressure(), 0, false), (std::vector<double>{0, 0, 5, -60, 180, 0}));
    // Each axis is named by its trace's colour at its top; zero pressure
    // lies halfway up the volume axis.
    EXPECT_TRUE(HasText("Volume (L)"));
    EXPECT_TRUE(HasText("Pressure (cmH2O)"));
    // Pressure runs symmetrically about zero, so its zero line falls at half the volume axis: 4 L
    // / 2 = 2 L.
    EXPECT_EQ(ChartValue(QVX_CHART_YMarker), 2.0);
}

// These three kinds still take a subgraph with a header, but their volume sets stay without
// points. The overlay then has to show them by a single point each.
TEST_F(MIPMEPDrawing, PrePostAndChallengeEffortsHaveEmptyTimeGraphsButAppearInTheOverlay)
{
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0));
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindChallenge, 9, 10));
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 20, {120.0, 90.0}));
    control.Draw();
    Paint();
    EXPECT_EQ(Model().subgraphCount, 3);
    for (const char* header : {"Pre", "Chlg", "Post"})
        EXPECT_TRUE(HasText(header)) << header;
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(ChartData().Volume()->GetNumPoints(slot), 0) << slot;

    // In the overlay each shows its pressure at its lung volume, and only there.
    control.SetGraphType(1);
    Paint();
    QVXChartDataPtr overlay = ChartData().Overlay();
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_TRUE(overlay->IsShown(Data::FirstEffortSet + slot)) << slot;
        std::vector<double> tlc = Values(overlay, Data::FirstEffortSet + slot, false);
        // The set may contain holes as well, so the test counts the values that are not holes and
        // expects exactly one.
        EXPECT_EQ(std::count_if(tlc.begin(), tlc.end(), [&](double y) { return y != Hole(); }), 1) << slot;
    }
    // On the overlay x carries the pressure, so the 120 given to the Post effort must turn up
    // among the x values.
    std::vector<double> post = Values(overlay, Data::FirstEffortSet + 2, true);
    EXPECT_NE(std::find(post.begin(), post.end(), 120.0), post.end());
    // The overlay labels its axis "Pressure (cmH2O)", so this holds only as long as HasText
    // compares whole texts and not parts of them.
    EXPECT_FALSE(HasText("Pre"));
}

TEST_F(MIPMEPDrawing, PressureAxisTakesPositivePressuresThenThePredictedValues)
{
    struct Case
    {
        double peak;
        double predictedMIP;
        double predictedMEP;
        double axis;
    };
    // Negative pressures never count; efforts with negative pressures alone
    // and no predicted value are scaled to their largest magnitude.
    const Case cases[] = {{-95.0, -150.0, 0.0, 150.0},
                          {-95.0, -80.0, 60.0, 80.0},
                          {120.0, -100.0, 110.0, 120.0},
                          {-95.0, 0.0, 0.0, 95.0},
                          {300.0, 0.0, 0.0, 250.0}};
    // The second row shows the order of the rules: the trace reaches -95, but with no positive
    // pressure the predicted values decide, and the larger magnitude of -80 and 60 gives 80. In
    // the third row the measured 120 beats both predictions. The last row shows the upper limit,
    // 300 being cut to 250.
    for (const Case& c : cases)
    {
        // A new control for each row keeps the efforts and predicted values of one row from
        // affecting the next.
        QVXMIPMEPCtrl fresh;
        QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, {c.peak, 25.0});
        fresh.AddEffort2(&effort);
        fresh.AddPredictedData(c.predictedMIP, c.predictedMEP);
        fresh.Draw();
        EXPECT_EQ(fresh.Renderer().PressureAxisMax(), c.axis) << c.peak << " " << c.predictedMIP;
    }
}

TEST_F(MIPMEPDrawing, TheOverlayPressureAxisHoldsTheNormalBandAndMeanCurves)
{
    struct Case
    {
        int16_t sex;
        float age;
        short graphType;
        bool normals;
        double peak;
        double axis;
    };
    // A young man's MEP band reaches 267 cmH2O at 70 % TLC, a woman's 159;
    // the axis widens to the next 25 only where the band needs it.
    const Case cases[] = {{1, 30.0f, 1, true, 120.0, 275.0}, {2, 52.0f, 1, true, 120.0, 175.0},
                          {2, 52.0f, 1, true, 200.0, 200.0}, {2, 52.0f, 1, false, 120.0, 120.0},
                          {1, 30.0f, 0, true, 120.0, 120.0}, {0, 30.0f, 1, true, 120.0, 120.0}};
    // The rows switch off one condition at a time. For the woman, 159 rounds up to 175, but a peak
    // of 200 already holds the band and stays 200. With normals hidden, on the time graph, or with
    // sex 0, the axis remains at the measured 120.
    for (const Case& c : cases)
    {
        QVXMIPMEPCtrl fresh;
        QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, {c.peak, 25.0});
        fresh.AddEffort2(&effort);
        fresh.SetSexAndAge(c.sex, c.age);
        fresh.SetGraphType(c.graphType);
        fresh.SetShowNormals(c.normals);
        fresh.Draw();
        EXPECT_EQ(fresh.Renderer().PressureAxisMax(), c.axis) << c.sex << " " << c.graphType << " " << c.peak;
    }
}

TEST_F(MIPMEPDrawing, InvertedVolumeKeepsTheTimeAxisAtTheBottom)
{
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0));
    control.SetVolumeInverted(true);
    control.SetVolumeMax(5);
    control.SetTimeGrid(true);
    control.SetPressureGrid(true);
    control.Draw();
    Paint();
    // The pressure and time grids were switched on and have spacings of 50 and 5. The volume grid
    // was left off, which reads as spacing 0.
    EXPECT_EQ(ChartValue(QVX_CHART_Y2GridSpacing), 50.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YReversed), 1.0);
    // With the volume axis reversed its maximum lies at the bottom, so the time axis has to cross
    // at 5 L, not at 0, to stay there.
    EXPECT_EQ(ChartValue(QVX_CHART_YOrigin), 5.0);
    EXPECT_EQ(ChartValue(QVX_CHART_XGridSpacing), 5.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YGridSpacing), 0.0);
}

// --- Overlay ---

TEST_F(MIPMEPDrawing, OverlayGridLinesStandAtTheLabelSteps)
{
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0));
    control.Draw();
    control.SetGraphType(1);
    control.SetPressureMax(250);
    control.SetPressureGrid(true);
    control.SetPercentTLCGrid(true);
    Paint();
    EXPECT_EQ(Axes(), (std::vector<double>{-250, 250, 0, 100, 0, 100}));
    QVXChartDataPtr overlay = ChartData().Overlay();
    std::vector<double> vertical;
    // Each grid line contributes more than one point with the same x, so repeated values and holes
    // are dropped before comparing. The lines stand every 50, leaving out zero and the two ends at
    // -250 and 250.
    for (double x : Values(overlay, Data::PressureGridSet, true))
        if (x != Hole() && std::find(vertical.begin(), vertical.end(), x) == vertical.end())
            vertical.push_back(x);
    std::sort(vertical.begin(), vertical.end());
    EXPECT_EQ(vertical, (std::vector<double>{-200, -150, -100, -50, 50, 100, 150, 200}));
    const double hole = Hole();
    // Each horizontal line is two points followed by a hole. Without the hole the chart would join
    // the end of the 50 % line to the start of the 100 % line.
    EXPECT_EQ(Values(overlay, Data::TLCGridSet, false), (std::vector<double>{50, 50, hole, 100, 100, hole}));
    EXPECT_EQ(Values(overlay, Data::TLCGridSet, true)[0], -250.0);

    // The pointer fetched earlier is used again after the repaint, so this expects the set to be
    // hidden in the same data object and the other grid to be left alone.
    control.SetPressureGrid(false);
    Paint();
    EXPECT_FALSE(overlay->IsShown(Data::PressureGridSet));
    EXPECT_TRUE(overlay->IsShown(Data::TLCGridSet));
}

TEST_F(MIPMEPDrawing, NormalBandsAreGreyAreasBetweenTheirOutlinesWhileShown)
{
    // Sex and age have to be set for the bands to exist; with sex 0 there is none to draw.
    control.SetSexAndAge(2, 40.0f);
    control.AddPredictedData(-85.0, 95.0);
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0));
    control.Draw();
    control.SetGraphType(1);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_Type2), double(QVXChart::Area));
    const QColor grey(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(FilledWith(grey), 2);
    // The grey areas are counted exactly, whereas the white count is a lower bound, so further
    // white shapes do not make the test fail.
    EXPECT_GE(FilledWith(Qt::white), 2);
    EXPECT_TRUE(HasText("% TLC"));
    EXPECT_TRUE(HasText("Pressure (cmH2O)"));
    EXPECT_FALSE(HasText("Volume (L)"));

    // Hiding the normals takes away the bands and the mean curves but leaves the predicted values,
    // which have a set of their own.
    control.SetShowNormals(false);
    Paint();
    EXPECT_EQ(FilledWith(grey), 0);
    EXPECT_FALSE(ChartData().Overlay()->IsShown(Data::MeanMIPSet));
    EXPECT_TRUE(ChartData().Overlay()->IsShown(Data::PredictedSet));
}

// --- Draw modes ---

TEST_F(MIPMEPDrawing, DrawModeOneDrawsNoGraph)
{
    // The effort is added and drawn first, so an empty result comes from the draw mode and not
    // from missing data.
    Add(MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0));
    control.Draw();
    control.SetDrawMode(1);
    Paint();
    EXPECT_TRUE(device->Texts().empty());
    EXPECT_TRUE(device->OfKind(QVXRecordedCommand::Line).empty());
    EXPECT_TRUE(device->OfKind(QVXRecordedCommand::Polygon).empty());
}

// Entering real-time mode switches the title and subtitle off and returns to graph type 0, and
// going back to normal mode restores none of this. Just the visibility changes: the title text
// itself is kept.
TEST_F(MIPMEPDrawing, RealTimeModeLeavesTheTimeGraphUntitledForGood)
{
    control.SetShowTitle(true);
    control.SetGraphType(1);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.SetDrawMode(QVX_DRAW_NORMAL);
    EXPECT_FALSE(control.GetShowTitle());
    EXPECT_FALSE(control.GetShowSubtitle());
    EXPECT_EQ(control.GetGraphType(), 0);
    EXPECT_EQ(Model().title.Title(), QStringLiteral("Testing"));
}

TEST_F(MIPMEPDrawing, TheLiveGraphIsNeverTheOverlay)
{
    GoLive();
    QVXCapturedReports reports;
    // The type has to be set after going live, because entering real-time mode resets it to 0. The
    // setter accepts the value and painting then draws no text.
    control.SetGraphType(1);
    Paint();
    const std::vector<std::string> messages = reports.Messages();
    // Without this check the loop below would pass on an empty list. The number of reports is left
    // open, but each must carry the same message.
    ASSERT_FALSE(messages.empty());
    for (const std::string& message : messages)
        EXPECT_EQ(message, "Graph type should not be pressure percent overlay.");
    EXPECT_TRUE(device->Texts().empty());
}

// --- Real time ---

TEST_F(MIPMEPDrawing, LiveVolumeAxisHasRoomForThePreviousSVC)
{
    struct Case
    {
        double previousSVC;
        double axis;
        int32_t offsetML;
    };
    // The sign of the previous SVC is ignored. In these rows the axis is its whole litres plus 2,
    // so 3.0 gives 5 just as 3.4 does and 2.8 gives 4. The offset is 60 % of the axis: 3000 mL of
    // 5 L, 2400 mL of 4 L.
    const Case cases[] = {{3.4, 5.0, 3000}, {3.0, 5.0, 3000}, {-3.4, 5.0, 3000}, {2.8, 4.0, 2400}};
    for (const Case& c : cases)
    {
        GoLive(c.previousSVC);
        EXPECT_EQ(Model().live.volumeAxisMax, c.axis) << c.previousSVC;
        EXPECT_EQ(Model().live.volumeOffsetML, c.offsetML) << c.previousSVC;
        control.RTAddPoint(0.0, 0.25, 0.0);
        EXPECT_NEAR(Last(LiveVolume()), c.offsetML / 1000.0 + 0.25, 1e-12) << c.previousSVC;
    }
    // A start volume replaces the 60 % offset at once, without a clear: 2.0 + 0.25 = 2.25. Setting
    // it back to 0 returns to the automatic offset, here 60 % of the fixed 5 L axis, hence 3.25.
    control.SetStartVolume(2000);
    control.RTAddPoint(0.1, 0.25, 0.0);
    EXPECT_NEAR(Last(LiveVolume()), 2.25, 1e-12);
    control.SetVolumeMax(5);
    control.SetStartVolume(0);
    control.RTClear();
    control.RTAddPoint(0.0, 0.25, 0.0);
    EXPECT_NEAR(Last(LiveVolume()), 3.25, 1e-12);
    // Back to automatic: the axis of the last clear.
    control.SetVolumeMax(0);
    // The last row's previous SVC of 2.8 is still in effect, so automatic scaling gives 4 and not
    // the 5 that was fixed in between.
    EXPECT_EQ(Model().live.volumeAxisMax, 4.0);
}

TEST_F(MIPMEPDrawing, LiveVolumeAtOrBelowZeroLiftsTheTraceByWholeLitres)
{
    GoLive(3.4);
    control.RTAddPoint(0.0, -1.0, 0.0);
    control.RTAddPoint(0.1, -3.3, 0.0);
    // -0.3 L after the 3 L offset: everything moves up 1 L.
    EXPECT_EQ(Model().live.volumeOffsetML, 4000);
    EXPECT_EQ(Model().live.volumeAxisMax, 6.0);
    // Points already stored are moved too, so the trace keeps its shape: the first goes from 2.0
    // to 3.0 while the second goes from -0.3 to 0.7. The axis grows by the same litre, from 5 to
    // 6.
    EXPECT_NEAR(LiveVolume()->GetYElement(0, 0), 3.0, 1e-12);
    EXPECT_NEAR(Last(LiveVolume()), 0.7, 1e-12);
    // Above the axis it grows in whole litres.
    control.RTAddPoint(0.2, 2.5, 0.0);
    // The raised offset applies to later points as well: 2.5 + 4.0 = 6.5, which needs an axis of
    // 7.
    EXPECT_EQ(Model().live.volumeAxisMax, 7.0);
}

TEST_F(MIPMEPDrawing, LiveAxesGrowInStepsAndOnlyUpwards)
{
    GoLive();
    EXPECT_EQ(Model().live.timeAxisMax, 30.0);
    EXPECT_EQ(Model().live.pressureAxisMax, 250.0);
    const int repaints = control.LiveFullRepaints();
    // A pressure of -260 leaves the axis at 250, while +260 widens it to 275. Pressure grows in
    // steps of 25 and time in steps of 5, so 30.5 s gives 35.
    control.RTAddPoint(1.0, 0.1, -260.0);
    EXPECT_EQ(Model().live.pressureAxisMax, 250.0);
    control.RTAddPoint(1.1, 0.1, 260.0);
    EXPECT_EQ(Model().live.pressureAxisMax, 275.0);
    control.RTAddPoint(1.2, 0.1, 280.0);
    EXPECT_EQ(Model().live.pressureAxisMax, 300.0);
    control.RTAddPoint(30.5, 0.1, 0.0);
    EXPECT_EQ(Model().live.timeAxisMax, 35.0);
    EXPECT_GT(control.LiveFullRepaints(), repaints);

    // Inside the axes a point is one more segment, no repaint.
    const int before = control.LiveFullRepaints();
    const int segments = control.LiveSegments();
    control.RTAddPoint(30.6, 0.2, 10.0);
    EXPECT_EQ(control.LiveFullRepaints(), before);
    EXPECT_GT(control.LiveSegments(), segments);

    // A fixed maximum switches growth off: 150 lies beyond the axis, which stays at 100.
    control.SetPressureMax(100);
    control.RTClear();
    control.RTAddPoint(0.0, 0.1, 150.0);
    EXPECT_EQ(Model().live.pressureAxisMax, 100.0);
}

TEST_F(MIPMEPDrawing, AfterTheShutterClosesOnlyThePressureGoesOn)
{
    GoLive(3.0);
    control.RTAddPoint(0.0, 0.2, 0.0);
    control.RTCloseShutter();
    control.RTAddPoint(0.1, 0.2, -40.0);
    control.RTAddPoint(0.2, 0.2, -80.0);
    // The volume set still receives a point for each sample after the shutter closes, but as a
    // hole, so volume and pressure keep the same point numbers.
    const std::vector<double> volumes = Values(LiveVolume(), 0, false);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_NEAR(volumes[0], 3.2, 1e-12);
    EXPECT_EQ(volumes[1], Hole());
    EXPECT_EQ(volumes[2], Hole());
    EXPECT_EQ(Values(LivePressure(), 0, false), (std::vector<double>{0.0, -40.0, -80.0}));
    // Clearing also opens the shutter again, so the next volume is drawn at 3.0 + 0.2 L.
    control.RTClear();
    control.RTAddPoint(0.0, 0.2, 0.0);
    EXPECT_NEAR(Last(LiveVolume()), 3.2, 1e-12);
}

TEST_F(MIPMEPDrawing, ALivePointOutsideRealTimeIsReportedAndStillAppended)
{
    QVXCapturedReports reports;
    // The control is left in draw mode 0 on purpose. Exactly one message is expected for the clear
    // and the point together, and a last point of 0 means that one point was stored.
    control.RTClear();
    control.RTAddPoint(0.0, 0.5, 1.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid draw mode: 0."});
    EXPECT_EQ(LiveVolume()->GetLastPoint(0), 0);
}
} // namespace
