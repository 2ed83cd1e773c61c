/*
 * Drives the FVC graph widget through its public calls and checks what it stores, computes and
 * paints, without showing a window. Live tests go through StartLive, feed samples as flow, volume
 * and time with RTAddPoint, then read LiveState, the repaint and segment counters, or the chart
 * data, where the live trace is set 0. Review tests add synthetic efforts, call Draw to build the
 * chart and then paint through the renderer, because hit testing depends on the cells laid out by
 * a paint. Painted output is examined as commands recorded by a paint device, not as pixels.
 */
#include "QVXFVCCtrl.h"

#include "FVCSyntheticEfforts.h"
#include "FVCTestApp.h"
#include "QVXLumaplotPFApp.h"
#include "QVXPropertyImage.h"
#include "QVXRecordingPaintDevice.h"

#include <QPainter>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// GoogleTest builds a new fixture for each test, so properties, efforts and live state start
// fresh. The application object and the colour registry outlive a test, and a test that changes
// the registry has to put it back.
class FVCControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVCTestApp();
        // The same size as the recording devices below, so painting into control.rect() fills the
        // device exactly.
        control.resize(400, 300);
    }

    // Starts a live graph on a fresh trace. The type is set before the draw mode because entering
    // real-time mode may replace it, and the previous blow is given before RTClear so that the
    // cleared trace starts with axes sized from it: 7 L with a 4.2 L offset.
    void StartLive(short graphType)
    {
        control.SetGraphType(graphType);
        control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
        control.RTSetPrevFVC(4.2, 10.0);
        control.RTClear();
    }

    // Reads the newest drawn point of the live set. The value includes the volume offset: a sample
    // at 0.5 L with an offset of 3.6 L reads 4.1 on the flow-volume x axis.
    double LastLiveX(QVXFVCChartData::DataId id)
    {
        QVXChartDataPtr data = control.FVC().ChartData().Data(id);
        return data->GetXElement(0, data->GetLastPoint(0));
    }
    double LastLiveY(QVXFVCChartData::DataId id)
    {
        QVXChartDataPtr data = control.FVC().ChartData().Data(id);
        return data->GetYElement(0, data->GetLastPoint(0));
    }

    // Paints off screen so that the renderer lays out its cells; LaidOutCount and SubgraphRects
    // are read after this. Drawing into the control's own rectangle keeps the cells in the
    // coordinates that mouse events use.
    void PaintMontage()
    {
        QVXRecordingPaintDevice device(400, 300, 96);
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(control.rect()), false);
    }

    // sendEvent delivers the event before it returns, so a signal spy can be read straight after
    // the call. The point is in widget coordinates.
    void DoubleClick(const QPointF& point)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, point, control.mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&control, &event);
    }

    // Made before the control: widgets need the application.
    QApplication& application = FVCTestApp();
    QVXFVCCtrl control;
};

TEST_F(FVCControl, OutOfRangePropertiesTakeTheirDefaults)
{
    struct Case
    {
        // Pointers to the setter and getter let one loop check properties that share the short
        // type.
        void (QVXFVCCtrl::*set)(short);
        short (QVXFVCCtrl::*get)() const;
        short given;
        short stored;
    };
    // A value out of range is not clamped to the nearest limit but replaced by the default: graph
    // type 10 becomes 3, not 9. The rows with 9 and 60 pin the highest values still accepted for
    // the graph type and the time axis.
    const Case cases[] = {
        {&QVXFVCCtrl::SetGraphType, &QVXFVCCtrl::GetGraphType, 10, 3},
        {&QVXFVCCtrl::SetGraphType, &QVXFVCCtrl::GetGraphType, -1, 3},
        {&QVXFVCCtrl::SetGraphType, &QVXFVCCtrl::GetGraphType, 9, 9},
        {&QVXFVCCtrl::SetIsovolumeAlignment, &QVXFVCCtrl::GetIsovolumeAlignment, 3, 0},
        {&QVXFVCCtrl::SetFlowLabelsEvery, &QVXFVCCtrl::GetFlowLabelsEvery, 0, 2},
        {&QVXFVCCtrl::SetTimeMax, &QVXFVCCtrl::GetTimeMax, 61, 0},
        {&QVXFVCCtrl::SetTimeMax, &QVXFVCCtrl::GetTimeMax, 60, 60},
        {&QVXFVCCtrl::SetVolumeMax, &QVXFVCCtrl::GetVolumeMax, 11, 0},
        {&QVXFVCCtrl::SetVolumeLabelsEvery, &QVXFVCCtrl::GetVolumeLabelsEvery, 6, 1},
        {&QVXFVCCtrl::SetSampleSubgraphCount, &QVXFVCCtrl::GetSampleSubgraphCount, 16, 1},
    };
    for (const Case& test : cases)
    {
        (control.*test.set)(test.given);
        EXPECT_EQ((control.*test.get)(), test.stored) << "given " << test.given;
    }
    // 0.7 falls back to 1.0 while 0.75 is kept. Both expected values are exact in binary, so
    // comparing floats for equality is sound here.
    control.SetVolumeTimeTargetAspectRatio(0.7f);
    EXPECT_EQ(control.GetVolumeTimeTargetAspectRatio(), 1.0f);
    control.SetVolumeTimeTargetAspectRatio(0.75f);
    EXPECT_EQ(control.GetVolumeTimeTargetAspectRatio(), 0.75f);

    // Isovolume alignment and inverted volume exclude each other. The alignment is set to 2 while
    // inversion is off, and turning inversion on then drops it to 0.
    control.SetIsovolumeAlignment(2);
    control.SetInvertVolumeData(false);
    EXPECT_EQ(control.GetIsovolumeAlignment(), 2);
    control.SetInvertVolumeData(true);
    EXPECT_EQ(control.GetIsovolumeAlignment(), 0);
    EXPECT_TRUE(control.IsModified());
    control.ResetState();
    EXPECT_EQ(control.GetGraphType(), 3);
    EXPECT_FALSE(control.GetInvertVolumeData());
}

TEST_F(FVCControl, RealTimeModeTurnsPercentTLCIntoFlowVolume)
{
    // The legend flag is raised before the mode changes, so finding it cleared afterwards shows
    // that the switch to real-time mode did it.
    control.SetGraphType(QVXFVCChartData::PercentTLCOverlay);
    control.SetFlag(QVXFVCCtrl::ShowLegend, true);
    control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
    EXPECT_EQ(control.GetGraphType(), QVXFVCChartData::FlowVolumeOverlay);
    EXPECT_FALSE(control.GetFlag(QVXFVCCtrl::ShowLegend));
    EXPECT_FALSE(control.GetFlag(QVXFVCCtrl::MaintainVolTimeDataAspectRatio));
    // Leaving real-time mode does not bring the %TLC type back; the replacement is permanent.
    control.SetDrawMode(0);
    EXPECT_EQ(control.GetGraphType(), QVXFVCChartData::FlowVolumeOverlay);
}

TEST_F(FVCControl, LiveAxesStartFromThePreviousBlow)
{
    StartLive(QVXFVCChartData::FlowVolumeOverlay);
    // max(4.2, 10 / 2) = 5.0: floor(5.0 + 1.6 + 0.5) = 7 L, offset 60 %.
    EXPECT_DOUBLE_EQ(control.LiveState().volumeAxisMax, 7.0);
    // 60 % of the 7 L axis is 4.2 L, held in millilitres. Volumes are drawn from this offset,
    // which leaves room on both sides of the starting point.
    EXPECT_EQ(control.LiveState().volumeOffsetML, 4200);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 30.0);

    // A fixed maximum replaces the one computed from the previous blow, and RTClear applies it: 60
    // % of 6 L is 3.6 L, so a sample at 0.5 L is drawn at 4.1 L.
    control.SetVolumeMax(6);
    control.RTClear();
    control.RTAddPoint(2.0, 0.5, 0.1);
    EXPECT_DOUBLE_EQ(LastLiveX(QVXFVCChartData::FlowVolume), 4.1);
}

TEST_F(FVCControl, ANewSampleIsOneSegmentAndAGrowingAxisRepaintsAll)
{
    StartLive(QVXFVCChartData::FlowVolumeOverlay);
    // Counted after StartLive, because starting may itself repaint. The next three samples reach
    // at most 4.2 + 0.2 = 4.4 L, inside the 7 L axis, so each costs one segment and no full
    // repaint.
    int repaints = control.LiveFullRepaints();
    control.RTAddPoint(0.0, 0.0, 0.0);
    control.RTAddPoint(3.0, 0.1, 0.01);
    control.RTAddPoint(6.0, 0.2, 0.02);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    EXPECT_EQ(control.LiveSegments(), 3);
    EXPECT_FALSE(control.LivePicture().isNull());

    // Past the 7 L volume axis (offset 4.2 L + 3.5 L): the axis grows by 1 L.
    control.RTAddPoint(1.0, 3.5, 1.5);
    EXPECT_DOUBLE_EQ(control.LiveState().volumeAxisMax, 8.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
}

TEST_F(FVCControl, LiveVolumeAtOrBelowZeroShiftsTheTrace)
{
    // A volume that would be drawn at or below zero raises the offset by 1 L, from 4.2 to 5.2 L,
    // so the second sample lands at 5.2 - 4.4 = 0.8 L.
    StartLive(QVXFVCChartData::FlowVolumeOverlay);
    control.RTAddPoint(-1.0, -3.0, 0.1); // 4.2 - 3.0 = 1.2 L
    control.RTAddPoint(-1.0, -4.4, 0.2); // -0.2 L: shifted by 1 L
    EXPECT_EQ(control.LiveState().volumeOffsetML, 5200);
    EXPECT_NEAR(LastLiveX(QVXFVCChartData::FlowVolume), 0.8, 1e-9);
    // The first point moves along with the offset, from 1.2 to 2.2 L. Without that the trace would
    // jump by 1 L where the shift took place.
    EXPECT_NEAR(control.FVC().ChartData().Data(QVXFVCChartData::FlowVolume)->GetXElement(0, 0), 2.2, 1e-9);

    // Starting again returns the offset to 4.2 L. The same shift then shows on the y axis, where
    // the volume-time graph has its volume.
    StartLive(QVXFVCChartData::VolumeTimeOverlay);
    control.RTAddPoint(-1.0, -4.4, 0.2);
    EXPECT_NEAR(LastLiveY(QVXFVCChartData::VolumeTime), 0.8, 1e-9);
}

// The live time axis grows in 5 s steps once the trace passes its end, a
// fixed axis as an automatic one: an effort may run for minutes.
TEST_F(FVCControl, LiveTimeAxisGrowsPastAFixedEndToo)
{
    // The axis starts at 30 s, so a sample at 31 s adds one step of 5 s.
    StartLive(QVXFVCChartData::VolumeTimeOverlay);
    control.RTAddPoint(1.0, 1.0, 1.0);
    control.RTAddPoint(1.0, 1.1, 31.0);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 35.0);

    // Set before StartLive so that the live axis begins at 10 s. The sample at 9 s fits and
    // repaints nothing; the one at 12 s extends the axis to 15 s with a single full repaint.
    control.SetTimeMax(10);
    StartLive(QVXFVCChartData::VolumeTimeOverlay);
    control.RTAddPoint(1.0, 1.0, 1.0);
    int repaints = control.LiveFullRepaints();
    control.RTAddPoint(1.0, 1.1, 9.0);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 10.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints);
    control.RTAddPoint(1.0, 1.1, 12.0);
    EXPECT_DOUBLE_EQ(control.LiveState().timeAxisMax, 15.0);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    // Time carries no offset, unlike volume: the sample is drawn at the 12 s it was given.
    EXPECT_DOUBLE_EQ(LastLiveX(QVXFVCChartData::VolumeTime), 12.0);
}

TEST_F(FVCControl, RoosterCrowsOnceWhenItReachesTheEnd)
{
    // Counts the requests to play instead of making a sound. The test keeps its own shared pointer
    // so that it can read the count after handing the object to the control.
    struct CountingSound : QVXSound
    {
        int plays = 0;
        void Play(const QString&) override { ++plays; }
    };
    auto sound = std::make_shared<CountingSound>();
    control.SetSound(sound);
    StartLive(QVXFVCChartData::IncentiveRooster);
    control.RTSetPredFVC(2.0); // steps of 0.12 L
    control.RTSetExpiring(true);
    // Samples lie 0.13 L apart, just over one step of 0.12 L, so after the first sample each one
    // advances the picture by one step. Sample 20 reaches step 19, and the other 20 samples must
    // neither go past it nor play the sound again.
    for (int sample = 1; sample <= 40; ++sample)
        control.RTAddPoint(1.0, sample * 0.13, sample * 0.01);
    EXPECT_EQ(control.LiveState().incentiveStep, 19);
    EXPECT_EQ(sound->plays, 1);
}

TEST_F(FVCControl, BalloonIsGoneAtTheLastStep)
{
    StartLive(QVXFVCChartData::IncentiveBalloon);
    control.RTSetPredFVC(2.0);
    control.RTSetExpiring(true);
    // Paints the picture afresh into a new device on each call, so the count belongs to the
    // current step alone. The painter is ended before the recorded commands are read.
    auto ellipses = [&]
    {
        QVXRecordingPaintDevice device(400, 300, 96);
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(control.rect()), false);
        painter.end();
        return device.OfKind(QVXRecordedCommand::Ellipse).size();
    };
    // The first sample only sets the starting volume, so 19 samples give step 18, the last one at
    // which the balloon is still drawn.
    for (int sample = 1; sample <= 19; ++sample)
        control.RTAddPoint(1.0, sample * 0.13, sample * 0.01);
    EXPECT_EQ(control.LiveState().incentiveStep, 18);
    EXPECT_EQ(ellipses(), 1u);
    control.RTAddPoint(1.0, 20 * 0.13, 0.2);
    EXPECT_EQ(control.LiveState().incentiveStep, 19);
    EXPECT_EQ(ellipses(), 0u);
}

TEST_F(FVCControl, ABlowThatStopsEarlyRestartsThePicture)
{
    StartLive(QVXFVCChartData::IncentiveBalloon);
    control.RTSetPredFVC(2.0);
    control.RTSetExpiring(true);
    for (int sample = 1; sample <= 7; ++sample)
        control.RTAddPoint(1.0, sample * 0.13, sample * 0.01);
    EXPECT_EQ(control.LiveState().incentiveStep, 6);
    // The flag alone does not reset the picture in this test; the check follows the next sample,
    // which arrives with expiration off and takes step 6 back to 0.
    control.RTSetExpiring(false);
    control.RTAddPoint(0.0, 0.9, 0.1);
    EXPECT_EQ(control.LiveState().incentiveStep, 0);

    // Two graphs animate without disturbing each other.
    QVXFVCCtrl other;
    other.resize(200, 200);
    other.SetGraphType(QVXFVCChartData::IncentiveBalloon);
    other.RTSetPredFVC(2.0);
    other.RTSetExpiring(true);
    control.RTSetExpiring(true);
    // The samples of the two controls are interleaved on purpose. If they shared the last volume,
    // the second 0.2 L sample would show no progress and its graph would stay at step 0.
    other.RTAddPoint(1.0, 0.0, 0.0);
    control.RTAddPoint(1.0, 0.0, 0.0);
    control.RTAddPoint(1.0, 0.2, 0.01);
    other.RTAddPoint(1.0, 0.2, 0.01);
    EXPECT_EQ(control.LiveState().incentiveStep, 1);
    EXPECT_EQ(other.LiveState().incentiveStep, 1);
}

TEST_F(FVCControl, ASampleThatIsNoNumberIsLeftOutOfTheIncentivePicture)
{
    // 1e12 is finite but is left out like NaN and infinity. If such a first value became the
    // starting volume, the normal samples after it could never appear as progress.
    for (double first : {std::nan(""), std::numeric_limits<double>::infinity(), 1e12})
    {
        QVXFVCCtrl blow;
        blow.resize(400, 300);
        blow.SetGraphType(QVXFVCChartData::IncentiveBalloon);
        blow.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
        blow.RTClear();
        blow.RTSetPredFVC(2.0);
        blow.RTSetExpiring(true);
        blow.RTAddPoint(1.0, first, 0.0);
        for (int sample = 1; sample <= 7; ++sample)
            blow.RTAddPoint(1.0, sample * 0.13, sample * 0.01);
        // Six steps from seven samples, the same as a blow without the bad value: the first usable
        // sample becomes the starting point.
        EXPECT_EQ(blow.LiveState().incentiveStep, 6) << first;
    }
}

TEST_F(FVCControl, TheLiveFlowVolumeGraphShowsOnlyTheEffortRTDrawBaselineGave)
{
    auto paintLive = [&]
    {
        QVXRecordingPaintDevice device(400, 300, 96);
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(control.rect()), false);
    };
    // Set 1 holds the baseline effort, next to the live trace in set 0.
    auto baselineShown = [&]
    { return control.FVC().ChartData().Data(QVXFVCChartData::FlowVolume)->IsShown(1); };
    // A site's live graph set to flow-volume: the built-in sample loop stays out.
    for (short type : {QVXFVCChartData::FlowVolumeOverlay, QVXFVCChartData::FlowVolumeMontage})
    {
        StartLive(type);
        control.RTAddPoint(5.0, 1.0, 0.1);
        paintLive();
        EXPECT_FALSE(baselineShown()) << type;
    }
    QVXFVCEffort pre = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0);
    // The baseline is given before RTClear and must survive it, since clearing starts a new trace
    // and does not discard the effort to compare with. ClearEfforts is what removes it.
    control.RTDrawBaseline(&pre);
    control.RTClear();
    control.RTAddPoint(5.0, 1.0, 0.1);
    paintLive();
    EXPECT_TRUE(baselineShown());
    control.ClearEfforts();
    paintLive();
    EXPECT_FALSE(baselineShown());
}

// A live graph no host has fed yet (a kept layout in a live draw mode) draws
// its axes alone: the sample's first effort in the live set is a level line
// at zero that no one breathed, drawn without a label or with one.
TEST_F(FVCControl, ALiveGraphBeforeItsTraceBeginsDrawsNothingOfTheSample)
{
    // Mode 1 is held to the same rule as RealTimeDrawMode, for montage and overlay types alike. No
    // samples are added and RTClear is not called, so the chart is still in the state it was
    // constructed with, apart from type, size and mode.
    for (short type : {QVXFVCChartData::VolumeTimeMontage, QVXFVCChartData::VolumeTimeOverlay,
                       QVXFVCChartData::FlowVolumeMontage, QVXFVCChartData::FlowVolumeOverlay})
        for (short mode : {short(1), QVXFVCCtrl::RealTimeDrawMode})
        {
            QVXFVCCtrl live;
            live.resize(400, 300);
            live.SetGraphType(type);
            live.SetDrawMode(mode);
            QVXRecordingPaintDevice device(400, 300, 96);
            {
                QPainter painter(&device);
                live.Renderer().Draw(painter, QRectF(live.rect()), false);
            }
            // Recorded text proves that the graph was painted, so the hidden curves checked below
            // are not just the result of an empty paint.
            ASSERT_FALSE(device.Texts().empty()) << type << " " << mode;
            for (auto id : {QVXFVCChartData::VolumeTime, QVXFVCChartData::FlowVolume})
                for (int set = 0; set < QVXFVCChartData::SetCount; ++set)
                    EXPECT_FALSE(live.FVC().ChartData().Data(id)->IsShown(set))
                        << type << " " << mode << " data " << id << " set " << set;
        }
}

TEST_F(FVCControl, DoubleClickNamesTheCellOrZeroForOneGraph)
{
    // The predicted effort comes first in the collection but gets no cell of its own: four efforts
    // give three cells.
    QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort();
    control.AddEffort2(&predicted);
    for (int second = 0; second < 3; ++second)
    {
        QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, second);
        control.AddEffort2(&effort);
    }
    control.Draw();
    control.SetGraphType(QVXFVCChartData::FlowVolumeMontage);
    PaintMontage();
    ASSERT_EQ(control.Renderer().LaidOutCount(), 3);
    QSignalSpy spy(&control, &QVXFVCCtrl::DblClickGraph);
    // The signal carries a zero-based cell index, so the second cell reports 1.
    QRectF second = control.Renderer().SubgraphRects()[1];
    DoubleClick(second.center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 1);

    // The context effort of the first cell is the first measured effort.
    const QVXFVCEffort* effort = control.ContextEffortAt(control.Renderer().SubgraphRects()[0].center());
    ASSERT_NE(effort, nullptr);
    EXPECT_EQ(effort->GetEffortTime().GetSecond(), 0);
    EXPECT_EQ(effort->GetEffortTypeID(), QVXPFEffort::KindMeasured);
    // ContextEffortAt also remembers the effort it found, and ExpiratoryPointsText writes that
    // one. The 23 characters compared are the whole first row, its line break and the start of the
    // next index, which is padded to two places.
    std::string text = control.ExpiratoryPointsText();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Index\tVolume\tTime\tFlow");
    EXPECT_EQ(text.substr(text.find('\n') + 1, 23), " 0\t0.000\t0.000\t0.000\n 1");
    // Once the efforts change, the remembered effort is gone.
    control.RemoveEffort(6);
    EXPECT_TRUE(control.ExpiratoryPointsText().empty());

    // An overlay has one graph and no cells to tell apart, so even a click in the corner at (1, 1)
    // reports 0.
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    DoubleClick(QPointF(1, 1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), 0);
}

TEST_F(FVCControl, NoContextEffortBeforeAMontageIsPainted)
{
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    control.AddEffort2(&effort);
    // Draw builds the chart but paints nothing, so no cell exists yet under the point. The lookup
    // gives null and leaves no effort remembered for the text.
    control.Draw();
    EXPECT_EQ(control.ContextEffortAt(QPointF(100, 100)), nullptr);
    EXPECT_TRUE(control.ExpiratoryPointsText().empty());
}

TEST_F(FVCControl, DataMaxTimeIsTheLongestCurveRoundedUp)
{
    // Without efforts the result is 0; the built-in sample curves do not count.
    EXPECT_EQ(control.GetDataMaxTime(), 0);
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    control.AddEffort2(&effort);
    control.Draw();
    // A 6 s blow, its time zero 0.1 s before peak flow at 0.1 s after the first change.
    EXPECT_EQ(control.GetDataMaxTime(), 6);
}

TEST_F(FVCControl, AStreamOfVersionOneTenGivesNewerPropertiesTheirOlderValues)
{
    // What a version 1.10 control wrote: the table without the properties
    // added in 1.11 and 1.16.
    const QVXPropertyTable& table = control.PropertyTable();
    // Keeps the control kind but carries version 1.10, and takes over just the properties that
    // already existed then, so the image has no entry for the later ones.
    QVXPropertyTable older(table.ControlKind(), QVXPropertyTable::MakeVersion(1, 10));
    for (const QVXPropertyInfo& info : table.Properties())
        if (info.sinceVersion <= QVXPropertyTable::MakeVersion(1, 10))
            older.Append(info);
    QVXFVCCtrl writer;
    writer.SetAllSelectedPreFilter(true);
    writer.SetTimeMax(30);
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(older, writer.Model(), image), QVXPropertyImage::Result::Done);

    // These values differ from the ones expected after loading. Without them the test could not
    // tell a property that was reset from one that was left alone.
    control.SetPostAsDottedLine(true);
    control.SetTimeMin(5);
    control.SetExFVLFilter(true);
    control.SetInvertVolumeData(true);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_FALSE(control.FVC().properties.PostAsDottedLine);
    EXPECT_EQ(control.FVC().properties.TimeMin, -1);
    EXPECT_FALSE(control.GetExFVLFilter());
    EXPECT_FALSE(control.FVC().properties.InvertVolumeData);
    // Properties present in the older table come from the stream, so the writer's own settings
    // arrive.
    EXPECT_TRUE(control.GetAllSelectedPreFilter());
    EXPECT_EQ(control.FVC().properties.TimeMax, 30);
}

TEST_F(FVCControl, OpenGraphsKeepTheirColoursWhenTheModuleColoursChange)
{
    // The registry belongs to the application, not to the control, so the colour is saved here and
    // restored at the end.
    QVXLumaplotPFRegistry& registry = QVXLumaplotPFApp::Instance().Registry();
    const uint32_t savedPre = registry.GetColor(0);
    QVXFVCEffort pre = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    ASSERT_EQ(control.AddEffort2(&pre), 1);
    // AddEffort2 writes the assigned colour back into the caller's effort, which is why it can be
    // read from pre.
    const uint32_t before = pre.GetGraphColor();

    // The Colors page stores a new pre colour; a graph opened afterwards uses it.
    registry.SetColor(0, before ^ 0x00FF00);
    // Constructed after the registry changed. The exclusive or flips the whole middle byte, so the
    // new colour is certain to differ from the old one.
    QVXFVCCtrl later;
    QVXFVCEffort laterPre = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    ASSERT_EQ(later.AddEffort2(&laterPre), 1);
    EXPECT_EQ(laterPre.GetGraphColor(), before ^ 0x00FF00);

    // The open graph still draws its effort in the colour it was given.
    ASSERT_TRUE(control.Draw());
    EXPECT_EQ(control.FVC().ChartData().Style(0).colour, before);
    EXPECT_EQ(control.FVC().Efforts().GetItemAs(0)->GetGraphColor(), before);

    // Storing the value is not the whole restoration: LoadColors makes the palette read the
    // registry again, so later tests do not inherit the changed colour.
    registry.SetColor(0, savedPre);
    QVXPalette::LoadColors();
}

TEST_F(FVCControl, ResizingALiveGraphRedrawsItWholeAtTheNewSize)
{
    StartLive(QVXFVCChartData::FlowVolumeOverlay);
    for (int sample = 1; sample <= 10; ++sample)
        control.RTAddPoint(8.0 - sample * 0.5, sample * 0.1, sample * 0.01);
    int repaints = control.LiveFullRepaints();

    control.resize(600, 450);
    // Qt holds back the resize event of a widget that has not been shown, so the test sends one
    // itself.
    QResizeEvent event(QSize(600, 450), QSize(400, 300));
    QCoreApplication::sendEvent(&control, &event);
    EXPECT_EQ(control.LivePicture().size(), QSize(600, 450));
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
    // New segments are placed on the new layout, not the old one.
    EXPECT_EQ(control.FVC().chartLayout.target, QRectF(0, 0, 600, 450));
    // Read again after the full repaint. The new sample lies at 4.2 + 1.1 = 5.3 L, inside the 7 L
    // axis, so it adds one segment and no repaint.
    int segments = control.LiveSegments();
    control.RTAddPoint(2.0, 1.1, 0.11);
    EXPECT_EQ(control.LiveSegments(), segments + 1);
    EXPECT_EQ(control.LiveFullRepaints(), repaints + 1);
}

TEST_F(FVCControl, APictureOfAGraphWithoutEffortsIsTheEmptyGraph)
{
    // Draw reports false when there are no efforts, yet both the image and the direct rendering
    // below must still give a valid, empty graph.
    EXPECT_FALSE(control.Draw());
    QVXGraphImage image = control.MakeImage(QSize(400, 300));
    EXPECT_EQ(image.png.size(), QSize(400, 300));
    EXPECT_TRUE(image.svg.contains("<svg"));

    QVXRecordingPaintDevice device(400, 300, 96);
    {
        QPainter painter(&device);
        control.Render(painter, QRectF(0, 0, 400, 300), QVXRenderTarget{});
    }
    EXPECT_TRUE(control.FVC().chartLayout.IsValid());
    auto texts = device.Texts();
    // The caption that marks sample data must be absent, since a picture without efforts may not
    // pass for the built-in example.
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const QVXRecordedCommand& t)
                             { return t.text == QVXFVCRenderer::SampleDataText(); }));
}

TEST_F(FVCControl, DoubleClicksAnywhereInAMontageNameTheCellUnderThemOrNothing)
{
    for (int second = 0; second < 5; ++second)
    {
        QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, second);
        control.AddEffort2(&effort);
    }
    control.Draw();
    control.SetGraphType(QVXFVCChartData::FlowVolumeMontage);
    PaintMontage();
    const std::vector<QRectF> cells = control.Renderer().SubgraphRects();
    ASSERT_EQ(cells.size(), 5u);
    QSignalSpy spy(&control, &QVXFVCCtrl::DblClickGraph);
    int between = 0;
    // A grid of 80 by 60 clicks, 5 pixels apart, covers the cells and the gaps between them.
    for (int y = 0; y < control.height(); y += 5)
        for (int x = 0; x < control.width(); x += 5)
        {
            QPoint point(x, y);
            int expected = -1;
            // The expected cell is found with the rectangles rounded to whole pixels, matching the
            // integer click positions; the first cell containing the point wins.
            for (size_t cell = 0; cell < cells.size() && expected < 0; ++cell)
                if (cells[cell].toRect().contains(point))
                    expected = int(cell);
            DoubleClick(point);
            if (expected < 0)
            {
                ++between;
                EXPECT_EQ(spy.count(), 0) << x << "," << y;
            }
            else
            {
                ASSERT_EQ(spy.count(), 1) << x << "," << y;
                EXPECT_EQ(spy.takeFirst().at(0).toInt(), expected);
            }
            // Drops any signal left over from a failed check, so one wrong point does not spoil
            // the count for the next.
            spy.clear();
        }
    // Guards the test itself: if no click fell outside the cells, the rule that a gap sends no
    // signal would never have been tried.
    EXPECT_GT(between, 0);
}

TEST_F(FVCControl, AReviewGraphAfterLiveDrawingTakesTheShapeOfItsPage)
{
    // The live graph sized the chart to a tall window; a report page drawn
    // afterwards must not be stretched to that shape.
    control.resize(300, 600);
    StartLive(QVXFVCChartData::FlowVolumeOverlay);
    control.SetDrawMode(0);
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0);
    control.AddEffort2(&effort);
    control.Draw();
    QVXRecordingPaintDevice page(800, 600, 96);
    {
        QPainter painter(&page);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 600), false);
    }
    // The page has a ratio of 1.33 and the window had 0.5, so a chart size kept from the live
    // graph would miss the tolerance by far.
    QSizeF chart = control.FVC().chartLayout.chartSize;
    EXPECT_NEAR(chart.width() / chart.height(), 800.0 / 600.0, 0.01);
}

TEST_F(FVCControl, TheRealTimeSymbolStandsWholeInsideTheLiveGraph)
{
    control.SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
    QVXRecordingPaintDevice device(400, 300, 96);
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 400, 300), false);
    }
    auto images = device.OfKind(QVXRecordedCommand::Image);
    // The symbol is the one image painted on the live graph, and it appears before any sample is
    // added. Its left and top edges must not fall outside the target, where they would be cut off.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_GE(images[0].rect.left(), 0.0);
    EXPECT_GE(images[0].rect.top(), 0.0);
}
} // namespace
