/*
 * Tests the DLCO graph control and its chart data, from adding efforts to painting, copying and
 * live drawing. Finished efforts are built by DLCOSynthetic, handed over through AddEffort2,
 * AddEffort or an attached server, turned into chart data by Draw and read back from the volume
 * and voltage sets. Live tests start with GoLive, feed samples through RTAddPoint and finish with
 * RTMarkUpSVCGraph. The DLCOChartData tests call the data class directly, without a control.
 * Expected volume heights rest on two different shifts: a finished trace is moved by its lowest
 * volume, a live one by a base taken from its axis.
 */
#include "QVXDLCOCtrl.h"

#include "FilteredEffortsServer.h"
#include "DLCOSyntheticEfforts.h"
#include "QVXCapturedReports.h"
#include "QVXGraphEfforts.h"
#include "QVXPropertyImage.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXControlTestFixture.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using Data = QVXDLCOChartData;

// A trace of the given volumes, one sample every 0.1 s.
void FillTrace(QVXSourceData& trace, const std::vector<double>& volumes)
{
    // A trace point is written volume first, then time, the reverse of RTAddPoint. Three volumes
    // thus get the times 0.0, 0.1 and 0.2.
    for (size_t k = 0; k < volumes.size(); ++k)
        trace.AddTracePoint({volumes[k], 0.1 * double(k)});
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

// Gives the tests short ways to the control's two chart data objects and to its live trace, which
// is read from set 1 in both of them.
class DLCOControl : public QVXControlTest<QVXDLCOCtrl>
{
protected:
    QVXChartDataPtr Volume() { return control.DLCO().ChartData().VolumeData(); }
    QVXChartDataPtr Voltage() { return control.DLCO().ChartData().VoltageData(); }
    std::vector<double> Ys(const QVXChartDataPtr& data, int set)
    {
        // GetLastPoint gives the index of the last sample, not a count, so the loop includes it.
        // An empty set gives -1 and therefore an empty list.
        std::vector<double> ys;
        for (int point = 0; point <= data->GetLastPoint(set); ++point)
            ys.push_back(data->GetYElement(set, point));
        return ys;
    }
    // Starts an empty live graph whose volume axis and base follow from previousSVC. The default
    // of 3.2 L gives a 5 L axis and a 3.0 L base as long as VolumeMax is automatic. A test that
    // changes an axis setting afterwards calls RTClear again before its next sample.
    void GoLive(double previousSVC = 3.2)
    {
        control.resize(400, 300);
        control.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
        control.RTSetPrevSVC(previousSVC);
        control.RTClear();
    }
    // Needs at least one live sample, because the last index of an empty set is -1.
    double LastLiveY() { return Volume()->GetYElement(1, Volume()->GetLastPoint(1)); }
};

// --- Efforts ---

TEST_F(DLCOControl, EffortsAreHeldInTimeOrderWithTheColourAndTitleOfTheirKind)
{
    // The efforts are added as minutes 5, 1, 3 and held as 1, 3, 5, so the checks on GetItemAs
    // prove the sorting. AddEffort2 returns the colour index it gave: 6 and 7 to the two plain
    // efforts in the order of adding, 1 to the pre effort.
    QVXDLCOEffort late = DLCOSynthetic::MakeEffort(0, 10, 5, 0);
    QVXDLCOEffort early = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPre, 10, 1, 0);
    QVXDLCOEffort middle = DLCOSynthetic::MakeEffort(0, 10, 3, 0);
    EXPECT_EQ(control.AddEffort2(&late), 6);
    EXPECT_EQ(control.AddEffort2(&early), 1);
    EXPECT_EQ(control.AddEffort2(&middle), 7);
    // The caller's effort carries its colour afterwards.
    EXPECT_EQ(early.GetGraphColorIndex(), 1);

    ASSERT_TRUE(control.Draw());
    const QVXDLCOEffortsCollection& held = control.DLCO().Efforts();
    ASSERT_EQ(held.GetCount(), 3);
    EXPECT_EQ(held.GetItemAs(0)->GetEffortTime().GetMinute(), 1);
    EXPECT_EQ(held.GetItemAs(1)->GetEffortTime().GetMinute(), 3);
    EXPECT_EQ(held.GetItemAs(2)->GetEffortTime().GetMinute(), 5);
    // Subtitles follow the held order. A pre effort is named by its kind, a plain one by its time
    // of day.
    EXPECT_EQ(control.DLCO().title.Subtitle(0), QStringLiteral("Pre"));
    EXPECT_EQ(control.DLCO().title.Subtitle(1), QStringLiteral("10:03:00"));
}

TEST_F(DLCOControl, RefusedEffortsLeaveTheHeldOnesAndKeepTheirColourTaken)
{
    QVXDLCOEffort first = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    EXPECT_EQ(control.AddEffort2(&first), 6);
    QVXDLCOEffort sameTime = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    EXPECT_EQ(control.AddEffort2(&sameTime), QVXGraphEfforts::AddDuplicateTime);
    // The refused effort's colour 7 stays taken until ClearEfforts.
    QVXDLCOEffort next = DLCOSynthetic::MakeEffort(0, 9, 1, 0);
    EXPECT_EQ(control.AddEffort2(&next), 8);

    // Volume data alone is not enough: once its gas trace is cleared, the effort is refused.
    QVXDLCOEffort noGas = DLCOSynthetic::MakeEffort(0, 9, 2, 0);
    noGas.GetGasSourceData().Clear();
    EXPECT_EQ(control.AddEffort2(&noGas), QVXGraphEfforts::AddUnusableData);
    // An effort may bring its own colour index, but 6 still belongs to the first effort, so this
    // one is turned away although its time is free.
    QVXDLCOEffort takenColour = DLCOSynthetic::MakeEffort(0, 9, 3, 0);
    takenColour.SetGraphColorIndex(6);
    EXPECT_EQ(control.AddEffort2(&takenColour), QVXGraphEfforts::AddColorTaken);
    EXPECT_EQ(control.CountEfforts(), 2);

    // Fills the control to its limit of eight, with two efforts held and six more added. The
    // minutes count up from 10, so no new effort is refused for a time already held.
    for (int minute = 10; control.CountEfforts() < 8; ++minute)
    {
        QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, minute, 0);
        EXPECT_GE(control.AddEffort2(&effort), 0);
    }
    // At 8:00 this effort would sort before those held, so finding hour 9 still at index 0 shows
    // that it did not get in.
    QVXDLCOEffort ninth = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPost, 8, 0, 0);
    EXPECT_EQ(control.AddEffort2(&ninth), QVXGraphEfforts::AddFull);
    EXPECT_EQ(control.DLCO().Efforts().GetItemAs(0)->GetEffortTime().GetHour(), 9);

    // Clearing gives the colours back as well, so plain efforts start at 6 again.
    control.ClearEfforts();
    QVXDLCOEffort again = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    EXPECT_EQ(control.AddEffort2(&again), 6);
}

TEST_F(DLCOControl, APushedPreAnalysisEffortShowsItsGasTraceOnly)
{
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(QVXPFEffort::KindPredicted, 9, 0, 0);
    const DLCOSynthetic::Shape shape;
    // The second argument, 1, makes this a pre-analysis effort. Its volume samples are passed in
    // but not plotted, so the volume set keeps the last index -1 while the gas set is filled.
    // Success is reported as 0.
    ASSERT_EQ(control.AddEffort(effort.GetEffortTime(), 1, DLCOSynthetic::BlobOf(effort.GetSVCSourceData()),
                                DLCOSynthetic::BlobOf(effort.GetGasSourceData()), shape.vitalCapacity),
              0);
    control.Draw();
    EXPECT_EQ(Volume()->GetLastPoint(Data::TraceSets), -1);
    EXPECT_GT(Voltage()->GetLastPoint(Data::GasSets), 100);
}

TEST_F(DLCOControl, PulledEffortsOfTestModeOneBecomeThePreAnalysisTrace)
{
    FilteredEffortsServer server;
    server.valueVariable = QVXDLCOEffort::RefVC;
    // Each pair is a test mode and a minute. The mode 1 effort becomes the trace in the background
    // instead of joining the held ones, so three supplied efforts give a count of two, and index 0
    // is the one of minute 1.
    for (auto [mode, minute] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{0, 2}})
    {
        QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(uint8_t(mode), 9, minute, 0);
        // A server row takes the gas samples before the volume samples, the opposite of AddEffort.
        // Its last value, 4.4, arrives as RefVC because valueVariable names that variable.
        server.efforts.push_back({effort.GetEffortTime(), mode,
                                  DLCOSynthetic::BlobOf(effort.GetGasSourceData()),
                                  DLCOSynthetic::BlobOf(effort.GetSVCSourceData()), 4.4});
    }
    control.SetPreFilter(true);
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{4, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(control.IsDataLoaded());
    EXPECT_EQ(control.CountEfforts(), 2);
    EXPECT_TRUE(control.DLCO().HasPreAnalysisData());
    EXPECT_DOUBLE_EQ(control.DLCO().Efforts().GetItemAs(0)->GetVariable(QVXDLCOEffort::RefVC), 4.4);
    // The pre-analysis trace lies behind the gas traces, with its tangent.
    EXPECT_GT(Voltage()->GetLastPoint(Data::PreAnalysisSet), 100);
    EXPECT_EQ(Voltage()->GetNumPoints(Data::PreTangentSets + 1), 2);
    // The server is a local object and the fixture's control outlives it, so the control lets go
    // of it before the test body ends.
    control.DetachCalcObject();
}

// --- Properties ---

TEST_F(DLCOControl, OutOfRangePropertiesTakeTheirDefaults)
{
    // Each entry holds a property name, the value written and the value read back. Several pairs
    // lie on both sides of a limit: VolumeMax keeps 10 but turns 11 into 0, and
    // TimeVoltageLabelsEvery keeps 20 but turns 4 into 10. A value out of range is replaced, not
    // moved to the nearest limit.
    QVXExpectStoredProperties(control, {
                                           {"TargetAspectRatio", 0.3f, 1.0f},
                                           {"TargetAspectRatio", 0.33f, 0.33f},
                                           {"VolumeMax", short(11), short(0)},
                                           {"VolumeMax", short(10), short(10)},
                                           {"TimeVoltageLabelsEvery", short(4), short(10)},
                                           {"TimeVoltageLabelsEvery", short(20), short(20)},
                                           {"TimeVolumeLabelsEvery", short(21), short(1)},
                                           {"TimeVolumeMax", short(181), short(0)},
                                           {"TimeVoltageMax", short(180), short(180)},
                                           {"VolumeLabelsEvery", short(6), short(1)},
                                           {"GraphType", short(2), short(0)},
                                           {"SampleSubgraphCount", short(9), short(1)},
                                           {"CalcObjectAttached", true, false},
                                       });
}

TEST_F(DLCOControl, AnImageOfVersion1_15LoadsStartVolumeAndTimeMinAsZero)
{
    // The image is loaded back into this same control, so the values start away from 0. The zeros
    // at the end then show that a property absent from the image is reset and does not keep its
    // present value.
    control.SetStartVolume(1500);
    control.SetTimeMin(3);
    control.SetGraphType(1);
    control.SetAllSelectedPreFilter(true);
    const uint32_t version = QVXPropertyTable::MakeVersion(1, 15);
    QVXPropertyTable older(QStringLiteral("DLCO"), version);
    // The older table is the current one cut down to the properties known at 1.15. StartVolume and
    // TimeMin drop out here, while GraphType and AllSelectedPreFilter stay and come back from the
    // image.
    for (const QVXPropertyInfo& info : QVXDLCOCtrl::Table().Properties())
        if (info.sinceVersion <= version)
            older.Append(info);
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(older, control.Model(), image), QVXPropertyImage::Result::Done);

    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetStartVolume(), 0);
    EXPECT_EQ(control.GetTimeMin(), 0);
    EXPECT_EQ(control.GetGraphType(), 1);
    EXPECT_TRUE(control.GetAllSelectedPreFilter());
}

// --- Plotting ---

TEST(DLCOChartData, AVolumeTraceIsLiftedSoItsLowestPointLiesAtThreeTenthsOfItsSize)
{
    struct Case
    {
        double lowest, lift, shownLowest;
    };
    // The lift subtracted from a trace is its lowest volume less three tenths of that volume's
    // size. For -1.5 L it is -1.5 - 0.45 = -1.95, which draws the lowest point at 0.45. For 0.5 L
    // it is 0.5 - 0.15 = 0.35, drawn at 0.15. lowestFraction keeps the sign of the lowest volume,
    // so it is -0.45 in the first case.
    for (const Case& c : {Case{-1.5, -1.95, 0.45}, Case{0.5, 0.35, 0.15}})
    {
        QVXDLCOSVCSourceData trace;
        // The lowest volume is the middle sample, which is why point 1 is read below.
        FillTrace(trace, {c.lowest + 1.0, c.lowest, c.lowest + 2.0});
        Data data;
        Data::Lift lift;
        ASSERT_TRUE(data.PlotVolumeTrace(2, trace, 0.0, lift));
        EXPECT_NEAR(lift.displayLift, c.lift, 1e-9);
        EXPECT_NEAR(lift.lowestFraction, 0.3 * c.lowest, 1e-9);
        EXPECT_NEAR(data.VolumeData()->GetYElement(Data::TraceSets + 2, 1), c.shownLowest, 1e-9);
    }
    // With no samples there is no lowest volume to lift by, and the call returns false.
    QVXDLCOSVCSourceData empty;
    Data data;
    Data::Lift lift;
    EXPECT_FALSE(data.PlotVolumeTrace(0, empty, 4.0, lift));
}

TEST(DLCOChartData, MarkUpDrawsTheSVCLinesMarkersAndSampleWindow)
{
    // Lowest 0.5 L: lift 0.35, so the top 5.35 L is drawn at 5.0 L.
    QVXDLCOSVCSourceData trace;
    FillTrace(trace, {0.5, 2.0, 5.35, 5.0, 4.0});
    trace.SetMark1(0.0);
    trace.SetMark2(0.3);
    trace.SetMark3Time(0.15);
    trace.SetMark4Time(9.0); // later than the last sample
    trace.SetMark5(0.0);
    Data data;
    QVXChartDataPtr v = data.VolumeData();
    // Stands for a window left by an earlier plot. Its points cannot come from this trace, so an
    // end that was left alone can be told from a computed one.
    data.SetLine(v, Data::WindowSets, 7.0, 7.0, 8.0, 8.0);
    Data::Lift lift;
    ASSERT_TRUE(data.PlotVolumeTrace(0, trace, 4.0, lift));

    EXPECT_EQ(v->GetNumPoints(Data::Line100Sets), 2);
    // The lines hang from the drawn top at 5.0 L. With an SVC of 4.0 L the full line lies at 5.0 -
    // 4.0 = 1.0 and the 85 per cent line at 5.0 - 0.85 x 4.0 = 1.6.
    EXPECT_NEAR(v->GetYElement(Data::Line100Sets, 0), 1.0, 1e-9);
    EXPECT_NEAR(v->GetYElement(Data::Line85Sets, 1), 1.6, 1e-9);
    EXPECT_EQ(v->GetXElement(Data::Line85Sets, 0), 4.0);
    EXPECT_EQ(v->GetXElement(Data::Line85Sets, 1), 180.0);
    // Marker lines are drawn even at time 0; a third marker at 0 is not.
    EXPECT_EQ(v->GetNumPoints(Data::FirstMarkerSets), 2);
    EXPECT_EQ(v->GetXElement(Data::FirstMarkerSets, 0), 0.0);
    EXPECT_EQ(v->GetYElement(Data::FirstMarkerSets, 1), 10.0);
    EXPECT_EQ(v->GetNumPoints(Data::ThirdMarkerSets), 0);
    // The window start lies on the curve at the first sample at or after it;
    // an end no sample reaches keeps its point.
    EXPECT_DOUBLE_EQ(v->GetXElement(Data::WindowSets, 0), 0.15);
    // The first sample at or after 0.15 s is the one at 0.2 s, 5.35 L, drawn at 5.0. Only the
    // height is taken from it; the time stays at 0.15.
    EXPECT_NEAR(v->GetYElement(Data::WindowSets, 0), 5.0, 1e-9);
    EXPECT_EQ(v->GetXElement(Data::WindowSets, 1), 8.0);

    // An SVC of 0 gives no lines, nor does one that puts the full line at or below zero: 5.0 - 5.0
    // = 0 and 5.0 - 6.0 = -1.0. The 85 per cent line goes with it even where it would still lie
    // above zero, at 5.0 - 4.25 = 0.75 for an SVC of 5.0. Lines from the earlier call are removed.
    for (double SVC : {0.0, 5.0, 6.0})
    {
        data.MarkUpVolumeTrace(0, trace, SVC, lift);
        EXPECT_EQ(v->GetNumPoints(Data::Line100Sets), 0) << SVC;
        EXPECT_EQ(v->GetNumPoints(Data::Line85Sets), 0) << SVC;
    }
}

TEST(DLCOChartData, TheEndTidalSpanNeedsThreeTidalBreathsBeforeTheMaximalInspiration)
{
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    // No valid span begins or ends at -1, so a result that was never written would show.
    double start = -1.0, end = -1.0;
    // The lowest volume is -1.5 L and the end-tidal level lies 1.5 L above it. That is 0 L of the
    // trace, where the troughs of the tidal breathing are.
    Data::FindEndTidalSpan(effort.GetSVCSourceData(), -1.5, 1.5, start, end);
    // The first sample at the (rounded) top of the first tidal breath.
    EXPECT_NEAR(start, 2.0, 0.05);
    EXPECT_NEAR(end, 17.8, 1e-9);

    // The line lies at the end-tidal level above the displayed lowest point.
    Data data;
    Data::Lift lift;
    data.PlotVolumeTrace(0, effort.GetSVCSourceData(), 4.5, lift);
    // The lowest point is displayed at 0.45, and 0.45 + 1.5 = 1.95.
    EXPECT_NEAR(data.VolumeData()->GetYElement(Data::EndTidalSets, 0), 1.95, 1e-9);
    EXPECT_NEAR(data.VolumeData()->GetXElement(Data::EndTidalSets, 1), 17.8, 1e-9);

    DLCOSynthetic::Shape twoBreaths;
    twoBreaths.tidalBreaths = 2;
    QVXDLCOEffort short_ = DLCOSynthetic::MakeEffort(0, 9, 0, 0, twoBreaths);
    // Both variables still hold 2.0 and 17.8 from the first call, so the zeros prove that they are
    // written even when there are too few breaths.
    Data::FindEndTidalSpan(short_.GetSVCSourceData(), -1.5, 1.5, start, end);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 0.0);
}

TEST(DLCOChartData, TheGasTraceIsAmplifiedAfterItsGainIndexWithinTheVoltageAxis)
{
    // Maximum 9.5 V at index 3; index 1 is the last below 8.8 V before it.
    const std::vector<double> volts = {0.2, -0.7, 9.0, 9.5, 3.0, -0.7, 1.5};
    EXPECT_EQ(Data::FindGasGainIndex(volts), 1);
    // Samples after the index are multiplied by 4 and held within -2 to 10 V. So 9.0, 9.5 and 3.0
    // all end at 10, -0.7 becomes -2.8 and is held at -2, and 1.5 becomes 6. The sample at the
    // index keeps its own value.
    EXPECT_EQ(Data::DrawnVoltages(volts), (std::vector<double>{0.2, -0.7, 10.0, 10.0, 10.0, -2.0, 6.0}));
    // Below 8.8 V throughout: the maximum and everything after it are amplified.
    EXPECT_EQ(Data::FindGasGainIndex({1.0, 2.0, 1.5}), 0);
    // At or above 8.8 V before the maximum: the maximum is the gain index.
    EXPECT_EQ(Data::FindGasGainIndex({9.0, 9.2, 9.5, 1.0}), 2);

    // Tangent: from the trough after the last 8 V sample to the later sample of least slope.
    QVXDLCOGasSourceData gas;
    // Pairs of voltage and time. The trough after 8.5 V is 1.0 V at 2 s. The slopes from there to
    // the later samples are 0.4, 0.3 and about 0.23 V/s, so the tangent ends at the last sample.
    const std::vector<std::pair<double, double>> samples = {{9.0, 0.0}, {8.5, 1.0}, {1.0, 2.0},
                                                            {1.4, 3.0}, {1.6, 4.0}, {1.7, 5.0}};
    for (auto [v, t] : samples)
        gas.AddTracePoint({v, t});
    Data::Segment tangent = Data::FindGasTangent(gas);
    ASSERT_TRUE(tangent.valid);
    EXPECT_EQ(tangent.x0, 2.0);
    EXPECT_EQ(tangent.y0, 1.0);
    EXPECT_EQ(tangent.x1, 5.0);
    EXPECT_EQ(tangent.y1, 1.7);
    Data data;
    data.SetTangentSet(tangent, Data::GasTangentSets);
    // The tangent is found in measured volts and enlarged by 4 when it is stored for drawing,
    // which keeps it on the amplified trace.
    EXPECT_EQ(data.VoltageData()->GetYElement(Data::GasTangentSets, 1), 4.0 * 1.7);
    // A trace that falls to its end has no tangent.
    QVXDLCOGasSourceData falling;
    // The trough is the last sample here, which leaves no later one for a tangent to end at.
    for (double v : {9.0, 5.0, 1.0})
        falling.AddTracePoint({v, 9.0 - v});
    EXPECT_FALSE(Data::FindGasTangent(falling).valid);
}

// --- Copy points, data maximum, menu ---

TEST_F(DLCOControl, CopySVCPointsWritesTheLiftedTraceOfTheRightClickedEffort)
{
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    effort.GetSVCSourceData().Clear();
    FillTrace(effort.GetSVCSourceData(), {0.5, 1.0, 2.0});
    control.AddEffort2(&effort);
    control.Draw();
    control.resize(400, 300);
    Paint(400, 300);
    // The effort under the pointer is looked up first, since PointsText is given only the command.
    // The cell rectangle used for it is read after Paint.
    ASSERT_NE(control.ContextEffortAt(control.DLCO().subgraphRects.at(0).center()), nullptr);
    // The volumes copied are those drawn, not those measured. A lowest volume of 0.5 L gives a
    // lift of 0.35, so 0.5, 1.0 and 2.0 become 0.150, 0.650 and 1.650.
    EXPECT_EQ(control.PointsText(QVXDLCOCtrl::CopySVCPoints),
              QStringLiteral("Index\tVolume\tTime\n 0\t0.150\t0.000\n 1\t0.650\t0.100\n 2\t1.650\t0.200\n"));
    EXPECT_TRUE(control.PointsText(QVXDLCOCtrl::CopyChromatographPoints).startsWith("Index\tV\tTime\n 0\t"));

    // The caller owns the returned menu. No effort lies under a point outside the cells, so
    // copying points is not offered there while copying the image still is.
    std::unique_ptr<QMenu> outside(control.BuildContextMenu(QPoint(-5, -5)));
    QStringList texts;
    for (QAction* action : outside->actions())
        texts << action->text();
    EXPECT_FALSE(texts.contains(QStringLiteral("Copy SVC Points")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy Image")));
    std::unique_ptr<QMenu> inside(control.BuildContextMenu(control.DLCO().subgraphRects.at(0).center()));
    EXPECT_EQ(inside->actions().size(), 5);
}

TEST_F(DLCOControl, DataMaxTimeIsTheLastTraceTimeRoundedUp)
{
    EXPECT_EQ(control.GetDataMaxTime(), 0);
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    effort.GetSVCSourceData().Clear();
    effort.GetSVCSourceData().AddTracePoint({0.5, 0.0});
    // The last sample at 12.3 s gives 13, the next whole second. Before an effort is added the
    // answer is 0.
    effort.GetSVCSourceData().AddTracePoint({1.5, 12.3});
    effort.GetSVCSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    control.AddEffort2(&effort);
    control.Draw();
    EXPECT_EQ(control.GetDataMaxTime(), 13);
}

TEST_F(DLCOControl, TheMontageDrawsACellPerEffortAndTheVoltageGraphItsFixedAxis)
{
    for (int minute : {0, 1})
    {
        QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(uint8_t(minute == 0 ? 2 : 3), 9, minute, 0);
        control.AddEffort2(&effort);
    }
    control.SetShowAxisTitles(true);
    control.Draw();
    Paint();
    EXPECT_EQ(control.DLCO().subgraphCount, 2);
    // Kinds 2 and 3 give the subtitles Pre and Post, one each, while the axis title is drawn once
    // per cell and so counted twice.
    EXPECT_EQ(TextCount(QStringLiteral("Pre")), 1);
    EXPECT_EQ(TextCount(QStringLiteral("Post")), 1);
    EXPECT_EQ(TextCount(QStringLiteral("Volume (L)")), 2);
    EXPECT_EQ(control.DLCO().chart.GetValue(QVX_CHART_XMax).toDouble(), 32.0);

    // A new graph type shows at the next Paint without another Draw. The voltage axis ends at 10
    // V, the same limit at which amplified samples are held.
    control.SetGraphType(1);
    Paint();
    EXPECT_EQ(TextCount(QStringLiteral("Volts")), 2);
    EXPECT_EQ(control.DLCO().chart.GetValue(QVX_CHART_YMax).toDouble(), 10.0);

    // All selected pre efforts: the traces share one cell.
    control.SetGraphType(0);
    control.SetAllSelectedPreFilter(true);
    Paint();
    EXPECT_EQ(control.DLCO().subgraphCount, 1);
}

// --- Real time ---

TEST_F(DLCOControl, TheLiveVolumeAxisMakesRoomAboveThePreviousSVC)
{
    struct Case
    {
        double previousSVC, axis;
        int32_t baseML;
    };
    // The live base, the height at which 0 L is drawn, is 0.6 of the axis: 5 L gives 3000 mL and 4
    // L gives 2400 mL. The axis goes from 4 to 5 L between a previous SVC of 2.8 and one of 2.9.
    for (const Case& c : {Case{3.2, 5.0, 3000}, Case{2.8, 4.0, 2400}, Case{2.9, 5.0, 3000}})
    {
        GoLive(c.previousSVC);
        EXPECT_EQ(control.LiveState().volumeAxisMax, c.axis) << c.previousSVC;
        EXPECT_EQ(control.LiveState().volumeOffsetML, c.baseML) << c.previousSVC;
        control.RTAddPoint(0.1, 0.0);
        EXPECT_NEAR(LastLiveY(), c.baseML / 1000.0, 1e-9);
    }
    // A fixed maximum takes the place of the axis worked out from the previous SVC, and the base
    // follows it: 0.6 x 8 = 4.8.
    control.SetVolumeMax(8);
    control.RTClear();
    control.RTAddPoint(0.1, 0.0);
    EXPECT_NEAR(LastLiveY(), 4.8, 1e-9);
    // With the automatic axis back, a start volume is used for drawing in place of the base: 1.5 -
    // 0.4 = 1.1.
    control.SetVolumeMax(0);
    control.SetStartVolume(1500);
    control.RTClear();
    control.RTAddPoint(0.1, -0.4);
    EXPECT_NEAR(LastLiveY(), 1.1, 1e-9);
    // Below zero with a start volume: never lifted.
    control.RTAddPoint(0.2, -2.0);
    EXPECT_NEAR(LastLiveY(), -0.5, 1e-9);
    // The base is still the one of the 5 L axis. The start volume changes where samples are drawn,
    // not this value.
    EXPECT_EQ(control.LiveState().volumeOffsetML, 3000);
}

TEST_F(DLCOControl, LiveAxesGrowWithTheTraceAndATraceBelowZeroIsLifted)
{
    GoLive(3.2);
    control.RTAddPoint(0.1, 0.0);
    // Counted after the first sample, so only later repaints matter. A sample inside the axes adds
    // a line segment to the picture; one that makes an axis grow repaints all of it once.
    const int repaints = control.LiveFullRepaints();
    control.RTAddPoint(0.2, 0.1);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    EXPECT_GT(control.LiveSegments(), 0);

    control.RTAddPoint(0.3, 3.2); // drawn at 6.2 L
    // The base of 3.0 plus 3.2 makes 6.2 L, and the axis grows to the next whole litre.
    EXPECT_EQ(control.LiveState().volumeAxisMax, 7.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);

    control.RTAddPoint(30.1, -3.4); // drawn at -0.4 L: everything 1 L up
    EXPECT_EQ(control.LiveState().timeAxisMax, 35.0);
    // The lift raises the axis from 7 to 8 L and the base from 3000 to 4000 mL together. Samples
    // already stored move with them, so the first one, 0 L, now lies at 4.0.
    EXPECT_EQ(control.LiveState().volumeAxisMax, 8.0);
    EXPECT_EQ(control.LiveState().volumeOffsetML, 4000);
    EXPECT_NEAR(LastLiveY(), 0.6, 1e-9);
    EXPECT_NEAR(Volume()->GetYElement(1, 0), 4.0, 1e-9);
    control.RTAddPoint(30.2, -5.0); // drawn at -1.0 L: 2 L up
    // Lifts are whole litres and bring the sample above zero. At -0.4 one litre is enough, but at
    // exactly -1.0 one litre would leave it on the zero line, so it takes two.
    EXPECT_EQ(control.LiveState().volumeOffsetML, 6000);
    EXPECT_NEAR(LastLiveY(), 1.0, 1e-9);
}

TEST_F(DLCOControl, AfterTheN2PeakVoltageSamplesAreDrawnFourTimesLarger)
{
    // In graph type 1 the second argument of RTAddPoint is a voltage and the sample goes to the
    // voltage data.
    control.SetGraphType(1);
    GoLive();
    EXPECT_EQ(control.LiveState().voltageTimeAxisMax, 60.0);
    control.RTAddPoint(0.1, 1.5);
    control.RTFinishedN2Peak(true);
    control.RTAddPoint(0.2, 1.5);
    control.RTAddPoint(0.3, 3.0);
    // The first 1.5 V came before the end of the peak and keeps its size. The same value
    // afterwards is drawn at 6.0, and 3.0 x 4 = 12 is held at 10.
    EXPECT_EQ(Ys(Voltage(), 1), (std::vector<double>{1.5, 6.0, 10.0}));
    // 60.5 s lies just past the end of the axis, which grows by 5 s.
    control.RTAddPoint(60.5, 0.0);
    EXPECT_EQ(control.LiveState().voltageTimeAxisMax, 65.0);
}

TEST_F(DLCOControl, AVolumeSampleOutsideRealTimeIsAppendedAndReported)
{
    // Capturing begins before the sample is added, so the report is caught. The wrong mode is
    // reported but does not stop the sample, which is stored as point 0.
    QVXCapturedReports reports;
    control.RTAddPoint(0.1, 1.0);
    EXPECT_EQ(Volume()->GetLastPoint(1), 0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid draw mode: 0."}));
}

TEST_F(DLCOControl, DrawModeRules)
{
    // The voltage-time graph's single-effort view refuses a change.
    control.SetGraphType(1);
    control.SetDrawMode(QVXDLCOCtrl::SingleEffortDrawMode);
    control.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
    EXPECT_EQ(control.GetDrawMode(), QVXDLCOCtrl::SingleEffortDrawMode);
    // In graph type 0 the single-effort view can be left, so the next mode change goes through.
    control.SetGraphType(0);

    control.SetDrawMode(QVXDLCOCtrl::RealTimeDrawMode);
    EXPECT_FALSE(control.GetShowSubtitle());
    EXPECT_EQ(control.DLCO().title.Title(), QStringLiteral("Testing"));
    // Straight on to the single-effort view the live picture stays; only the montage hides it.
    control.SetDrawMode(QVXDLCOCtrl::SingleEffortDrawMode);
    EXPECT_TRUE(control.IsRealTimePictureShown());
    control.SetDrawMode(0);
    EXPECT_FALSE(control.IsRealTimePictureShown());
}

TEST_F(DLCOControl, AdjustICMovesTheEndTidalLineOfTheSingleEffortViewOnly)
{
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    control.AddEffort2(&effort);
    control.Draw();
    const double before = Volume()->GetYElement(Data::EndTidalSets, 0);
    // Neither mode is the single-effort view, so AdjustIC leaves the line at the height the last
    // Draw gave it.
    for (short mode : {short(0), short(2)})
    {
        control.SetDrawMode(mode);
        control.AdjustIC(2.5);
        EXPECT_EQ(Volume()->GetYElement(Data::EndTidalSets, 0), before) << mode;
    }
    control.SetDrawMode(QVXDLCOCtrl::SingleEffortDrawMode);
    control.AdjustIC(2.5);
    // Less the lowest-volume fraction (0.3 x -1.5 L).
    EXPECT_NEAR(Volume()->GetYElement(Data::EndTidalSets, 1), 2.95, 1e-9);
}

TEST_F(DLCOControl, TheEndTidalLineLiesOnTheTidalTroughsLiveAndInTheMontageAlike)
{
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    // Where a trough of the tidal breathing (0 L of the trace, at 4 s) is
    // drawn, in the mode in force, against the end-tidal line.
    auto troughAndLine = [&]
    {
        const std::vector<double>* times = Volume()->XData(Data::TraceSets);
        const std::vector<double>* ys = Volume()->YData(Data::TraceSets);
        // Stays 0.0 when there is no trace or no sample at 4 s. The line lies well above 0 in both
        // modes, so the comparison would then fail.
        double trough = 0.0;
        for (size_t k = 0; times != nullptr && k < times->size(); ++k)
            if (std::fabs((*times)[k] - 4.0) < 1e-9)
                trough = (*ys)[k];
        return std::pair{trough, Volume()->GetYElement(Data::EndTidalSets, 0)};
    };
    control.AddEffort2(&effort);
    control.Draw();
    const auto [montageTrough, montageLine] = troughAndLine();
    EXPECT_NEAR(montageLine, montageTrough, 1e-9);
    const double montageEnd = Volume()->GetXElement(Data::EndTidalSets, 1);

    // Takes the montage's effort away, so that the trace read next is the live one.
    control.ClearEfforts();
    GoLive(3.2);
    QVXDLCOSVCSourceData& source = effort.GetSVCSourceData();
    // Replays the finished trace as live samples, time first. Its lowest volume is drawn at 3.0 -
    // 1.5 = 1.5, so nothing falls below zero and the base stays at 3.0.
    for (size_t k = 0; k < source.GetChannelData(CHAN_Time)->size(); ++k)
        control.RTAddPoint((*source.GetChannelData(CHAN_Time))[k], (*source.GetChannelData(CHAN_Volume))[k]);
    control.RTMarkUpSVCGraph(&source, 4.5, 0);
    const auto [liveTrough, liveLine] = troughAndLine();
    // The two modes move the trace by different amounts, 1.95 L in the montage and 3.0 L live, yet
    // in each the line has to move with the troughs.
    EXPECT_NEAR(liveLine, liveTrough, 1e-9);
    EXPECT_NEAR(Volume()->GetXElement(Data::EndTidalSets, 1), montageEnd, 1e-9);
}

TEST_F(DLCOControl, TheFinishedTraceIsMarkedUpWithWhatItsSourceDataGives)
{
    GoLive(3.2);
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(0, 9, 0, 0);
    QVXDLCOSVCSourceData& source = effort.GetSVCSourceData();
    // No live sample has been added, so the marks come from the source data alone, moved by the
    // live base.
    control.RTMarkUpSVCGraph(&source, 4.5, 0);
    // Axis 5 L, base 3.0 L: the top of the trace (3.0 L) is drawn at 6.0 L.
    EXPECT_EQ(Volume()->GetNumPoints(Data::Line100Sets), 2);
    // The drawn top of 6.0 less the SVC of 4.5.
    EXPECT_NEAR(Volume()->GetYElement(Data::Line100Sets, 0), 1.5, 1e-9);
    EXPECT_TRUE(Volume()->IsShown(Data::FirstMarkerSets));
    EXPECT_EQ(Volume()->GetNumPoints(Data::WindowSets), 2);
    // The end-tidal line lies on the troughs of the tidal breathing (0 L of
    // the trace, drawn at the base) and ends 0.5 s after the inspiration
    // crosses that level.
    EXPECT_NEAR(Volume()->GetYElement(Data::EndTidalSets, 0), 3.0, 1e-9);
    EXPECT_NEAR(Volume()->GetXElement(Data::EndTidalSets, 1), 17.8, 1e-9);

    // A second mark-up without times or SVC removes what the first one drew. A first marker at
    // time 0 is not drawn here, unlike in PlotVolumeTrace.
    source.SetMark1(0.0);
    source.SetMark2(0.0);
    source.SetMark5(0.0);
    control.RTMarkUpSVCGraph(&source, 0.0, 0);
    for (int set : {Data::Line100Sets, Data::Line85Sets, Data::FirstMarkerSets, Data::SecondMarkerSets,
                    Data::ThirdMarkerSets})
        EXPECT_EQ(Volume()->GetNumPoints(set), 0) << set;
}
} // namespace
