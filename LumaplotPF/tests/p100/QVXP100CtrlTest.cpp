/*
 * Tests the occlusion-pressure control from its stored properties to what it paints. Synthetic
 * efforts are calculated, handed to the control through AddEffort2 or loaded from a fake server,
 * and then read back from the model, the chart data and the painted text. Efforts added by hand
 * reach the charts through Draw, so tests that look at the montage, the fitted line or the axes
 * call it first and paint before they read axis values. The real-time tests feed single points
 * instead, after the control has been switched to live drawing and cleared.
 */
#include "QVXP100Ctrl.h"

#include "FilteredEffortsServer.h"
#include "P100SyntheticEfforts.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphFactory.h"
#include "QVXPFTestType.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Data = QVXP100ChartData;
using P100Synthetic::MakeEffort;

// Gives each test a fresh control with short ways into its model and chart data, so that the tests
// compare plain numbers instead of chart objects.
class P100Control : public QVXControlTest<QVXP100Ctrl>
{
protected:
    QVXP100Model& Model() { return control.P100(); }
    Data& ChartData() { return control.P100().ChartData(); }
    double ChartValue(int property) { return Model().chart.GetValue(property).toDouble(); }
    // The value the chart data holds where a curve has no point to draw. Tests compare with it to
    // tell a gap from a reading of zero.
    double Hole() { return ChartData().Hole(); }
    // Returns the colour number given to the effort, or a QVXGraphEfforts code when it is refused.
    // The pointer passed on is to this function's own parameter, so it is valid during the call
    // only.
    int32_t Add(QVXP100Effort effort) { return control.AddEffort2(&effort); }
    // An effort whose occlusion pressure and CO2 are given.
    int32_t AddValues(int minute, double co2, double pocc)
    {
        QVXP100Effort effort = MakeEffort(QVXPFEffort::KindMeasured, 9, minute);
        // Set after MakeEffort has run Calculate, so these values replace the calculated ones. The
        // trace keeps the default drive and no longer matches them, which does not matter to tests
        // of the fitted line. Callers must give different minutes, because a second effort of the
        // same time is refused.
        effort.SetVariable(QVXP100Effort::StageDosage, co2);
        effort.SetVariable(QVXP100Effort::Pocc, pocc);
        return control.AddEffort2(&effort);
    }
    // Reads one set of a chart as a list, its x values or its y values. GetLastPoint is an index
    // and not a count, hence the inclusive loop; a last point below zero gives an empty list.
    std::vector<double> Values(const QVXChartDataPtr& data, int set, bool x)
    {
        std::vector<double> values;
        for (int point = 0; point <= data->GetLastPoint(set); ++point)
            values.push_back(x ? data->GetXElement(set, point) : data->GetYElement(set, point));
        return values;
    }
    // Starts a live manoeuvre. The draw mode and the previous volume range are set before RTClear,
    // so that the cleared graph starts from them; a range of 1.2 L is what the live tests use to
    // fix the volume axis.
    void GoLive(double previousRange = 0.0)
    {
        control.resize(400, 300);
        control.SetDrawMode(QVX_DRAW_REALTIME);
        control.RTSetPrevVolRange(0.0, previousRange);
        control.RTClear();
    }
    // The newest point of set 0. It needs at least one point in the set.
    double Last(const QVXChartDataPtr& data) { return data->GetYElement(0, data->GetLastPoint(0)); }
};

// --- Properties and efforts ---

TEST_F(P100Control, OutOfRangePropertiesTakeTheirFallbacks)
{
    // Each row is a property, the value set and the value read back. A value outside the range is
    // replaced by the fallback and not clamped to the nearest limit: a PressureMin of -11 becomes
    // 0, while -10 is still accepted.
    QVXExpectStoredProperties(control,
                              {
                                  {"TimeMax", short(90), short(0)},
                                  {"TimeMax", short(60), short(60)},
                                  {"PressureMin", short(5), short(0)},
                                  {"PressureMin", short(-11), short(0)},
                                  {"PressureMin", short(-10), short(-10)},
                                  {"VolumeMax", short(12), short(0)},
                                  {"PressureLabelsEvery", short(6), short(1)},
                                  {"TimeLabelsEvery", short(0), short(5)},
                                  {"CO2Max", short(11), short(0)},
                                  {"CO2LabelsEvery", short(0), short(1)},
                                  {"GraphType", short(7), short(0)},
                                  {"SampleSubgraphCount", short(9), short(1)},
                                  {"SampleSubgraphCount", short(8), short(8)},
                                  {"TargetAspectRatio", 0.3f, 1.0f},
                              },
                              true);
}

TEST_F(P100Control, ThePropertyImageKeepsTheCO2AxisApartFromTheTimeAxis)
{
    // The two axes get different limits and opposite grid flags, so a mix-up of time and CO2 in
    // the image would show in at least one of the checks below.
    control.SetTimeMax(30);
    control.SetTimeGrid(false);
    control.SetCO2Max(8);
    control.SetCO2Grid(true);
    control.SetGraphType(1);
    control.SetEnabled(false);
    QByteArray image;
    // With true the properties are written to the image, with false they are read from it. A
    // second control does the reading, so nothing can be left over from the first.
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    QVXP100Ctrl loaded;
    ASSERT_TRUE(loaded.ExchangeProperties(image, false));
    EXPECT_EQ(loaded.GetTimeMax(), 30);
    EXPECT_FALSE(loaded.GetTimeGrid());
    EXPECT_EQ(loaded.GetCO2Max(), 8);
    EXPECT_TRUE(loaded.GetCO2Grid());
    EXPECT_EQ(loaded.GetGraphType(), 1);
    EXPECT_FALSE(loaded.GetEnabled());
    // The factory must reach the same class by its registered name and by its graph type number.
    EXPECT_NE(dynamic_cast<QVXP100Ctrl*>(QVXGraphFactory::Create(u"LUMAPLOTPF.LumaplotP100Ctrl.1").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QVXP100Ctrl*>(QVXGraphFactory::CreateByGraphType(13).get()), nullptr);
}

TEST_F(P100Control, ANinthEffortIsRefusedAndAnEffortIsRemovedByItsColour)
{
    std::vector<int32_t> colours;
    for (int minute = 0; minute < 8; ++minute)
        colours.push_back(Add(MakeEffort(QVXPFEffort::KindMeasured, 9, minute)));
    // The colours are handed out in the order of adding, one to each effort, which is what lets a
    // colour identify an effort later.
    EXPECT_EQ(colours, (std::vector<int32_t>{6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindMeasured, 10, 0)), QVXGraphEfforts::AddFull);
    EXPECT_EQ(control.CountEfforts(), 8);
    // The host hands the colour over as a number.
    EXPECT_TRUE(control.RemoveEffort(colours[3]));
    // The colour is free after the first removal, so a second one finds nothing and leaves the
    // count at 7.
    EXPECT_FALSE(control.RemoveEffort(colours[3]));
    EXPECT_EQ(control.CountEfforts(), 7);
    // With 7 efforts there is room again, so this refusal is due to the time alone: the effort of
    // 9:01 is still there, as the one removed was that of 9:03.
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 1)), QVXGraphEfforts::AddDuplicateTime);
    EXPECT_EQ(Add(MakeEffort(QVXPFEffort::KindPost, 10, 0)), QVXPalette::PostColor);
}

TEST_F(P100Control, VisitLoadReadsTheOcclusionPressureAndTheCO2OfEachEffort)
{
    FilteredEffortsServer server;
    server.testType = PF_TEST_TYPE_P100;
    server.valueVariable = QVXP100Effort::Pocc;
    server.hasVisitData = 1;
    QVXP100Effort effort = MakeEffort(QVXPFEffort::KindPre, 9, 0);
    // The server's value differs on purpose from what the trace would give: at the default drive
    // of -20 cmH2O/s, 0.1 s after the onset, the pressure is -2.0. Finding -2.5 in the model shows
    // that the stored value was taken.
    server.Add(effort.GetEffortTime(), QVXPFEffort::KindPre, P100Synthetic::TraceBlob(effort), {}, -2.5);
    control.SetPreFilter(true);
    // Attaching is what starts the load, so the filter has to be set before it.
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{PF_TEST_TYPE_P100, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(Model().Efforts().GetItemAs(0)->GetVariable(QVXP100Effort::Pocc), -2.5);
    EXPECT_EQ(Values(ChartData().Overlay(), Data::EffortPointSet, false), (std::vector<double>{-2.5}));
    EXPECT_FALSE(Model().sampleMode);
    // The server is local to this test body and is destroyed before the fixture's control, so the
    // control has to let go of it here.
    control.DetachCalcObject();
}

// --- Drawing ---

TEST_F(P100Control, TheMontageShowsTheVolumeUpToTheOcclusionAndThePressureAfterIt)
{
    ASSERT_GE(Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 0)), 0);
    ASSERT_TRUE(control.Draw());
    Paint();
    // Sample 800, as 16 s / 0.02 s = 800. It is the last one with a volume; from sample 801 on the
    // volume has holes and the pressure is drawn, so the two curves do not overlap.
    const int occlusion = P100Synthetic::IndexAt(P100Synthetic::OCCLUSION_START);
    QVXChartDataPtr volume = ChartData().Volume();
    QVXChartDataPtr pressure = ChartData().Pressure();
    EXPECT_NE(volume->GetYElement(0, occlusion), Hole());
    EXPECT_EQ(pressure->GetYElement(0, occlusion), Hole());
    EXPECT_EQ(volume->GetYElement(0, occlusion + 1), Hole());
    EXPECT_NE(pressure->GetYElement(0, occlusion + 1), Hole());
    // Automatic axes: the 20 s of the effort, its tidal volume of 0.6 L
    // above its lowest volume rounded up, and always -10 cmH2O.
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 20.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 1.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), -10.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Max), 0.0);
    EXPECT_TRUE(HasText("Volume (L)"));
    EXPECT_TRUE(HasText("Pressure (cmH2O)"));
    EXPECT_EQ(ChartValue(QVX_CHART_Y2GridSpacing), 0.0);
    // The spacing was 0 while the grid was off; once it is on, it follows the label interval.
    control.SetPressureGrid(true);
    control.SetPressureLabelsEvery(2);
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_Y2GridSpacing), 2.0);

    // A trace ending at 75 s, past the automatic axis's 60 s, shows whole.
    QVXP100Effort longer = MakeEffort(QVXPFEffort::KindMeasured, 9, 1);
    QVXP100SourceData& trace = longer.GetP100SourceData();
    // Only the last of the 1001 points moves, from 20 s to 75 s. The effort has its own minute so
    // that it is accepted beside the first.
    trace.SetValue(CHAN_Time, trace.GetTracePointCount() - 1, 75.0);
    Add(longer);
    control.Draw();
    Paint();
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 75.0);
}

TEST_F(P100Control, EmptyMontageAndSamplePreview)
{
    // Without efforts the control paints a preview with as many cells as this property says. Draw
    // then finds nothing to show, returns false and ends the preview, which leaves no cells and
    // the default axes.
    control.SetSampleSubgraphCount(3);
    Paint();
    EXPECT_EQ(Model().subgraphCount, 3);
    EXPECT_FALSE(control.Draw());
    Paint();
    EXPECT_EQ(Model().subgraphCount, 0);
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 60.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMax), 10.0);
    EXPECT_EQ(ChartValue(QVX_CHART_Y2Min), -10.0);
}

TEST_F(P100Control, TwoEffortsGiveTheLineThroughThemAndItsSlope)
{
    AddValues(0, 5.0, -2.0);
    AddValues(1, 7.0, -4.0);
    control.Draw();
    // From the points (5, -2) and (7, -4): the slope is (-4 + 2) / (7 - 5) = -1 and the intercept
    // is -2 + 1 * 5 = 3.
    EXPECT_NEAR(Model().FittedSlope(), -1.0, 1e-12);
    EXPECT_NEAR(Model().FittedIntercept(), 3.0, 1e-12);
    const std::vector<double> lineX = Values(ChartData().Overlay(), Data::FittedLineSet, true);
    const std::vector<double> lineY = Values(ChartData().Overlay(), Data::FittedLineSet, false);
    ASSERT_EQ(lineX.size(), 2u);
    // The line starts at 0 % CO2, where it shows the intercept of 3, and ends at the higher CO2 of
    // the two efforts, where it gives 3 - 7 = -4.
    EXPECT_EQ(lineX[0], 0.0);
    EXPECT_EQ(lineX[1], 7.0);
    EXPECT_NEAR(lineY[0], 3.0, 1e-12);
    EXPECT_NEAR(lineY[1], -4.0, 1e-12);
    EXPECT_EQ(Model().SlopeText(), QStringLiteral("Slope =  -1.00"));

    control.SetGraphType(1);
    Paint();
    EXPECT_TRUE(HasText("Slope =  -1.00"));
    EXPECT_TRUE(HasText("CO2 %"));
    EXPECT_EQ(ChartValue(QVX_CHART_XMax), 7.0);
    EXPECT_EQ(ChartValue(QVX_CHART_YMin), -10.0);
    // The overlay's pressure axis runs from -10 and is reversed, so stronger efforts, which have
    // more negative pressures, are drawn higher up.
    EXPECT_EQ(ChartValue(QVX_CHART_YReversed), 1.0);
}

TEST_F(P100Control, OneEffortHasAPointButNoLineAndNoSlope)
{
    // A single point leaves the slope undefined, as the divisor of the fit is 1 * 36 - 6 * 6 = 0.
    // The model then reports a slope of 0 with an empty text, so the 0 is not shown as a result.
    AddValues(0, 6.0, -3.0);
    control.Draw();
    control.SetGraphType(1);
    Paint();
    EXPECT_EQ(Values(ChartData().Overlay(), Data::EffortPointSet, true), (std::vector<double>{6.0}));
    EXPECT_EQ(ChartData().Overlay()->GetNumPoints(Data::FittedLineSet), 0);
    EXPECT_EQ(Model().FittedSlope(), 0.0);
    EXPECT_TRUE(Model().SlopeText().isEmpty());
    EXPECT_FALSE(HasText("Slope ="));
}

TEST_F(P100Control, TheFittedSlopeAgreesWithTheEffortsOwnOcclusionPressures)
{
    // A CO2 response: the inspiratory drive rises with the CO2 breathed.
    struct Stage
    {
        double co2;
        double drive;
    };
    const Stage stages[] = {{0.0, -12.0}, {4.0, -18.0}, {5.5, -25.0}, {7.0, -36.0}};
    std::vector<double> co2s, poccs;
    int minute = 0;
    for (const Stage& stage : stages)
    {
        // Shape takes the drive first and the CO2 second, the reverse of Stage. The running minute
        // keeps the efforts from being refused as duplicates.
        QVXP100Effort effort = MakeEffort(QVXPFEffort::KindMeasured, 9, minute++, {stage.drive, stage.co2});
        // The effort's own reading, a tenth of a second into the occlusion.
        const double pocc = effort.GetVariable(QVXP100Effort::Pocc);
        EXPECT_LT(pocc, 0.0);
        co2s.push_back(stage.co2);
        poccs.push_back(pocc);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    control.Draw();
    // Ordinary least squares worked out from the efforts' values.
    const double n = double(co2s.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    // The stage at 0 % CO2 counts as a point like the others, so n is 4. The CO2 values differ,
    // which keeps the divisor of the slope above zero: 4 * 95.25 - 16.5 * 16.5 = 108.75.
    for (size_t k = 0; k < co2s.size(); ++k)
    {
        sx += co2s[k];
        sy += poccs[k];
        sxx += co2s[k] * co2s[k];
        sxy += co2s[k] * poccs[k];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    EXPECT_NEAR(Model().FittedSlope(), slope, 1e-9);
    EXPECT_NEAR(Model().FittedIntercept(), intercept, 1e-9);
    // Compared exactly and in the order of adding, because the points are the efforts' own values
    // and not results of the fit.
    EXPECT_EQ(Values(ChartData().Overlay(), Data::EffortPointSet, false), poccs);
    EXPECT_EQ(Model().SlopeText(), QString::asprintf("Slope =  %.2f", slope));
}

TEST_F(P100Control, DoubleClicksNameTheCellOrZeroInTheOverlay)
{
    Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 0));
    Add(MakeEffort(QVXPFEffort::KindMeasured, 9, 1));
    control.Draw();
    control.resize(800, 400);
    Paint(800, 400);
    std::vector<short> fired;
    QObject::connect(&control, &QVXGraphControl::DblClickGraph, [&](short n) { fired.push_back(n); });
    // The cells count from zero, so the second effort's cell reports 1. The rectangles are read
    // after painting at the new size.
    QVXDoubleClick(control, Model().subgraphRects[1].center());
    control.SetGraphType(1);
    // The overlay is one graph without cells, so a double click reports 0 wherever it lands, here
    // far to the right.
    QVXDoubleClick(control, QPointF(700, 10));
    EXPECT_EQ(fired, (std::vector<short>{1, 0}));
    int checked = -1;
    control.SetAllowGraphTypeChanges(true);
    QVXMenuCommands(control, QPoint(5, 5), &checked);
    EXPECT_EQ(checked, 32785);
}

// --- Real time ---

TEST_F(P100Control, LiveVolumeAxisAndStartVolume)
{
    GoLive(1.2);
    // The axis ends at 3.0 L for a previous range of 1.2 L, and the offset is the rest: 3.0 - 1.2
    // = 1.8 L, or 1800 mL.
    EXPECT_EQ(Model().live.volumeAxisMax, 3.0);
    EXPECT_EQ(Model().live.volumeOffsetML, 1800);
    EXPECT_EQ(Model().live.timeAxisMax, 60.0);
    EXPECT_EQ(Model().live.pressureAxisMin, -10.0);
    control.SetStartVolume(2000);
    control.RTAddPoint(0.0, 0.0, 0.25);
    // The start volume of 2000 mL takes the place of the offset of 1800 mL: 2.0 + 0.25 = 2.25,
    // where the offset would have given 2.05.
    EXPECT_NEAR(Last(ChartData().Volume()), 2.25, 1e-12);
    EXPECT_EQ(Last(ChartData().Pressure()), Hole());
    // With a start volume, a volume below zero is not drawn.
    control.RTAddPoint(0.1, 0.0, -2.5);
    // 2.0 - 2.5 = -0.5 L lies below zero. The point becomes a hole, and the trace is not lifted as
    // it is without a start volume.
    EXPECT_EQ(Last(ChartData().Volume()), Hole());
}

TEST_F(P100Control, AfterTheShutterClosesOnlyThePressureGrowsAndItsAxisFallsByTwo)
{
    GoLive(1.2);
    control.RTAddPoint(0.0, 0.0, 0.1);
    control.RTCloseShutter();
    control.RTAddPoint(0.1, -4.0, 0.1);
    control.RTAddPoint(0.2, -11.0, 0.1);
    // Both curves get an entry for each sample, with a hole where the other one is drawn, so the
    // same index means the same moment in both. The sample before the shutter closed is the hole
    // here.
    EXPECT_EQ(Values(ChartData().Pressure(), 0, false), (std::vector<double>{Hole(), -4.0, -11.0}));
    EXPECT_EQ(ChartData().Volume()->GetYElement(0, 1), Hole());
    EXPECT_EQ(ChartData().Volume()->GetYElement(0, 2), Hole());
    // -11 lies below the axis end of -10, and one step of 2 is enough to take it in.
    EXPECT_EQ(Model().live.pressureAxisMin, -12.0);
}

TEST_F(P100Control, ALiveVolumeAtOrBelowZeroLiftsTheTraceByALitre)
{
    GoLive(1.2);
    control.RTAddPoint(0.0, 0.0, -1.0);
    control.RTAddPoint(0.1, 0.0, -1.9);
    // With the offset of 1.8 L the second point would lie at 1.8 - 1.9 = -0.1 L, so offset and
    // axis end both grow by one litre.
    EXPECT_EQ(Model().live.volumeOffsetML, 2800);
    EXPECT_EQ(Model().live.volumeAxisMax, 4.0);
    // The point already drawn moves too, from 0.8 to 1.8 L; otherwise the trace would jump by a
    // litre between the two points.
    EXPECT_NEAR(ChartData().Volume()->GetYElement(0, 0), 1.8, 1e-12);
    EXPECT_NEAR(Last(ChartData().Volume()), 0.9, 1e-12);
}
} // namespace
