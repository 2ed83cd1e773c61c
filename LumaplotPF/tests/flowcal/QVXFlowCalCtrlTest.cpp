/*
 * Drives the flow calibration control through its setters, by property name and with synthetic
 * volume-time traces, then checks the results in the chart model and on a recording paint device.
 * A trace goes in through SetCalibrationData or, once a calculation server is attached, from that
 * server's visit. Axis maxima held by the chart are read after a paint.
 */
#include "QVXFlowCalCtrl.h"

#include "fvc/FVCStubExCalc.h"
#include "QVXControlTestFixture.h"
#include "fvc/FVCTestApp.h"
#include "QVXFlowCalSourceData.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXVisit.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A trace of (time s, volume L) points; a time of -1 separates strokes.
QVXFlowCalSourceData Trace(const std::vector<std::pair<double, double>>& points, int16_t syringeMl = 3000)
{
    QVXFlowCalSourceData source;
    // The pairs read time first while a trace point is given volume first, so the two are swapped
    // here.
    for (const auto& [time, volume] : points)
        source.AddTracePoint({volume, time});
    // The syringe size is in millilitres; the chart marks it in litres, so the default 3000 comes
    // out as a line at 3.0.
    source.SetCalibrationValue(syringeMl);
    return source;
}

// A valid time gives the graph a subtitle; a default-constructed time leaves the subtitle empty.
const QVXOleDateTime CAL_TIME(2026, 3, 12, 7, 45, 0);

// Server whose calls answer S_OK, so the control can tell a missing visit only by the null pointer
// from GetCurrentVisit. It owns the visit and lends out its address, so it must outlive any use of
// that pointer.
class ServerWithVisit : public FVCStubExCalc
{
public:
    // The client is accepted but not stored, so no notification comes back; the test calls
    // OnVisitChange itself.
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override { return S_OK; }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override { return S_OK; }
    // Answers 1 even when hasVisit is false, so the control still goes on to load and meets the
    // null visit afterwards.
    HRESULT HasVisitData(int32_t* has) override
    {
        *has = 1;
        return S_OK;
    }
    HRESULT LoadVisitCalData() override
    {
        ++loads;
        return S_OK;
    }
    HRESULT GetCurrentVisit(QVXVisit** visitOut) override
    {
        *visitOut = hasVisit ? &visit : nullptr;
        return S_OK;
    }
    QVXVisit visit;
    bool hasVisit = true;
    int loads = 0;
};

class FlowCalControl : public ::testing::Test
{
protected:
    // Renders the whole control at the size of the test devices and returns a copy of the first
    // subgraph's layout, which turns data values into pixels. The painter ends on return, before a
    // test reads the recorded commands.
    QVXChartLayout Paint(QVXRecordingPaintDevice& device)
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 400, 300), QVXRenderTarget{});
        return control.Model().subgraphLayouts.front();
    }
    double AxisMax(int property) { return control.Model().chart.GetValue(property).toDouble(); }

    // Members are built in order of declaration, so the QApplication exists before the control, as
    // Qt widgets require.
    QApplication& application = FVCTestApp();
    QVXFlowCalCtrl control;
};

// A value outside a setter's range is replaced by the default, not clamped: 61 for TimeMax is
// stored as 0, while 60 is kept.
TEST_F(FlowCalControl, OutOfRangeSettingsTakeTheirDefaults)
{
    struct Case
    {
        void (QVXFlowCalCtrl::*set)(short);
        short (QVXFlowCalCtrl::*get)() const;
        short given;
        short stored;
    };
    const Case cases[] = {
        {&QVXFlowCalCtrl::SetTimeMax, &QVXFlowCalCtrl::GetTimeMax, 61, 0},
        {&QVXFlowCalCtrl::SetTimeMax, &QVXFlowCalCtrl::GetTimeMax, 60, 60},
        {&QVXFlowCalCtrl::SetTimeMax, &QVXFlowCalCtrl::GetTimeMax, -1, 0},
        {&QVXFlowCalCtrl::SetVolumeMax, &QVXFlowCalCtrl::GetVolumeMax, 11, 0},
        {&QVXFlowCalCtrl::SetVolumeMax, &QVXFlowCalCtrl::GetVolumeMax, 10, 10},
        {&QVXFlowCalCtrl::SetTimeLabelsEvery, &QVXFlowCalCtrl::GetTimeLabelsEvery, 0, 1},
        {&QVXFlowCalCtrl::SetTimeLabelsEvery, &QVXFlowCalCtrl::GetTimeLabelsEvery, 20, 20},
        {&QVXFlowCalCtrl::SetTimeLabelsEvery, &QVXFlowCalCtrl::GetTimeLabelsEvery, 21, 1},
        {&QVXFlowCalCtrl::SetVolumeLabelsEvery, &QVXFlowCalCtrl::GetVolumeLabelsEvery, 6, 1},
        {&QVXFlowCalCtrl::SetTimeMin, &QVXFlowCalCtrl::GetTimeMin, -5, -5},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the flag checked below comes from this setter call, also where
        // the given value was replaced.
        control.SetModifiedFlag(false);
        (control.*c.set)(c.given);
        EXPECT_EQ((control.*c.get)(), c.stored) << c.given;
        EXPECT_TRUE(control.IsModified());
    }
}

TEST_F(FlowCalControl, PagesReachEverySettingThroughTheSetters)
{
    QVXGraphControlPropertyAccess access(&control);
    for (const char* name : {"ShowTitle", "ShowSubtitle", "ShowAxisTitles", "TimeMax", "TimeLabelsEvery",
                             "TimeGrid", "VolumeMax", "VolumeLabelsEvery", "VolumeGrid"})
        EXPECT_TRUE(access.HasProperty(name)) << name;
    // The true result says that the property was reached, not that the value was kept: the setter
    // turns 61 into 0.
    EXPECT_TRUE(access.SetProperty("TimeMax", 61));
    EXPECT_EQ(control.GetTimeMax(), 0);
    EXPECT_TRUE(access.SetProperty("VolumeGrid", true));
    EXPECT_TRUE(control.GetVolumeGrid());
}

TEST_F(FlowCalControl, WithoutCalibrationDrawChangesNothingAndAxesUseDefaults)
{
    EXPECT_FALSE(control.Draw());
    EXPECT_EQ(control.GetDataMaxTime(), 10);
    control.SetTimeMax(20);
    EXPECT_EQ(control.GetDataMaxTime(), 10); // TimeMax counts only with a fixed volume axis
    // The 20 set above was stored all along; fixing the volume axis brings it into force without
    // another SetTimeMax.
    control.SetVolumeMax(3);
    EXPECT_EQ(control.GetDataMaxTime(), 20);
    EXPECT_EQ(control.FlowCal().DataMax(QVXFlowCalModel::VolumeAxis), 3.0);
}

// The automatic axes round up; the volume axis stops at 10 L, the time axis
// at 60 s unless the calibration ran longer: the strokes are drawn whole.
TEST_F(FlowCalControl, AutomaticAxesRoundUpAndStopAtTheirLimits)
{
    struct Case
    {
        double lastTime;
        double largestVolume;
        double timeAxis;
        double volumeAxis;
    };
    // Whole numbers stay as they are: 3.0 L gives an axis of 3, not 4, while 12.5 s goes up to 13.
    const Case cases[] = {
        {63.2, 3.2, 64.0, 4.0}, // past 60 s, the whole trace
        {12.5, 3.0, 13.0, 3.0},
        {5.0, 11.5, 5.0, 10.0}, // capped at 10 L
    };
    for (const Case& c : cases)
    {
        // The volume peaks halfway and falls to 0.1 at the end, so the two maxima come from
        // different points: 3.2 L at 31.6 s and the last time at 63.2 s in the first case.
        control.SetCalibrationData(Trace({{0.0, 0.0}, {c.lastTime / 2, c.largestVolume}, {c.lastTime, 0.1}}),
                                   CAL_TIME);
        QVXRecordingPaintDevice device(400, 300, 96);
        Paint(device);
        EXPECT_EQ(AxisMax(QVX_CHART_XMax), c.timeAxis) << c.lastTime;
        EXPECT_EQ(AxisMax(QVX_CHART_YMax), c.volumeAxis) << c.largestVolume;
    }
    // Fixed maxima win over the data, a time axis as long as the trace.
    control.SetTimeMax(30);
    // The last trace of the table, 5 s and 11.5 L, is still loaded, so 30 and 8 can only come from
    // the fixed settings.
    control.SetVolumeMax(8);
    QVXRecordingPaintDevice device(400, 300, 96);
    Paint(device);
    EXPECT_EQ(AxisMax(QVX_CHART_XMax), 30.0);
    EXPECT_EQ(AxisMax(QVX_CHART_YMax), 8.0);
    // At 41.5 s this trace outruns the fixed 30, so the time axis grows to the next whole second,
    // 42.
    control.SetCalibrationData(Trace({{0.0, 0.0}, {20.0, 3.0}, {41.5, 0.1}}), CAL_TIME);
    Paint(device);
    EXPECT_EQ(AxisMax(QVX_CHART_XMax), 42.0);
}

TEST_F(FlowCalControl, StrokesAreDrawnWithAGapAndTheSyringeVolumeLine)
{
    // Two strokes of a 3 L syringe, separated by a time of -1.
    control.SetCalibrationData(
        Trace({{0.0, 0.0}, {0.5, 1.5}, {1.0, 3.0}, {-1.0, 0.0}, {2.0, 0.0}, {2.5, 3.0}}), CAL_TIME);
    QVXChartDataPtr data = control.FlowCal().Data();
    // Six points went in and the last index is 5: the separator keeps its place as a hole instead
    // of being dropped.
    ASSERT_EQ(data->GetLastPoint(0), 5);
    EXPECT_EQ(data->GetXElement(0, 3), data->GetHole());
    EXPECT_EQ(data->GetYElement(0, 3), data->GetHole());
    EXPECT_EQ(control.Model().chart.GetValue(QVX_CHART_YMarker).toDouble(), 3.0);
    EXPECT_FALSE(control.Model().title.Subtitle(0).isEmpty());

    control.SetShowTitle(true);
    control.SetShowAxisTitles(true);
    QVXRecordingPaintDevice device(400, 300, 96);
    QVXChartLayout layout = Paint(device);
    QPointF strokeEnd = layout.ToPixel(1, 1.0, 3.0);
    QPointF nextStart = layout.ToPixel(1, 2.0, 0.0);
    bool syringeLine = false;
    bool firstStroke = false;
    for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
    {
        // Half a pixel of tolerance absorbs rounding between the layout and the painted line.
        auto near = [](const QPointF& a, const QPointF& b) { return QLineF(a, b).length() < 0.5; };
        EXPECT_FALSE(near(line.line.p1(), strokeEnd) && near(line.line.p2(), nextStart))
            << "line across the gap";
        // Finding this segment proves that strokes were painted at all; without it the gap check
        // would also pass on an empty drawing.
        if (near(line.line.p1(), layout.ToPixel(1, 0.5, 1.5)) && near(line.line.p2(), strokeEnd))
            firstStroke = true;
        // The syringe line lies at the height of the stroke's end, 3 L. Being level and over 90 %
        // of the plot width tells it from the stroke segments.
        if (std::abs(line.line.y1() - strokeEnd.y()) < 0.5 && std::abs(line.line.dy()) < 0.01 &&
            line.line.length() > layout.PlotRect().width() * 0.9)
            syringeLine = true;
    }
    EXPECT_TRUE(firstStroke);
    EXPECT_TRUE(syringeLine);
    QStringList texts;
    for (const QVXRecordedCommand& text : device.Texts())
        texts << text.text;
    EXPECT_TRUE(texts.contains("Flow Calibration"));
    EXPECT_TRUE(texts.contains(control.Model().title.Subtitle(0)));
    EXPECT_TRUE(texts.contains("Time (sec)"));
    EXPECT_TRUE(texts.contains("Volume (L)"));
}

TEST_F(FlowCalControl, EmptyOrDamagedTracesDrawWithoutCrashing)
{
    control.SetCalibrationData(Trace({}), CAL_TIME);
    // No points means a last index of -1, so a loop up to and including it does not run.
    EXPECT_EQ(control.FlowCal().Data()->GetLastPoint(0), -1);
    EXPECT_EQ(control.FlowCal().DataMax(QVXFlowCalModel::TimeAxis), 0.0);
    EXPECT_EQ(control.FlowCal().DataMax(QVXFlowCalModel::VolumeAxis), 0.0);
    QVXRecordingPaintDevice empty(400, 300, 96);
    Paint(empty);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVXFlowCalSourceData damaged = Trace({{0.0, 0.0}, {1.0, 2.0}, {2.0, 3.0}});
    // The NaN volume at index 1 makes that point a hole in x as well; the maximum still comes from
    // index 2, 3.0 L.
    damaged.SetValue(CHAN_Volume, 1, nan);
    control.SetCalibrationData(damaged, QVXOleDateTime());
    EXPECT_EQ(control.FlowCal().Data()->GetXElement(0, 1), control.FlowCal().Hole());
    EXPECT_EQ(control.FlowCal().DataMax(QVXFlowCalModel::VolumeAxis), 3.0);
    EXPECT_TRUE(control.Model().title.Subtitle(0).isEmpty());
    QVXRecordingPaintDevice device(400, 300, 96);
    Paint(device);
}

TEST_F(FlowCalControl, MenuNeverOffersCopyPointsAndDoubleClickReportsTheGraph)
{
    control.resize(400, 300);
    control.SetCalibrationData(Trace({{0.0, 0.0}, {1.0, 3.0}}), CAL_TIME);
    // The whole list is compared, so an extra command or another order fails too.
    EXPECT_EQ(QVXMenuCommands(control, QPoint(200, 150)),
              (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));

    QSignalSpy spy(&control, &QVXGraphControl::DblClickGraph);
    QVXDoubleClick(control, QPointF(5, 5));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<short>(), 0);
}

TEST_F(FlowCalControl, VisitChangeLoadsTheVisitsCalibrationOnlyWhileAttached)
{
    ServerWithVisit server;
    QVXCalibrationRecord& record = server.visit.GetCalibrationRecord();
    // The record is a reference into the server's visit, so the trace set here is what the control
    // will load.
    record.SetFlowCalSourceData(Trace({{0.0, 0.0}, {1.0, 2.9}, {2.0, 0.0}}, 3000));
    record.SetPneumotachCalTime(CAL_TIME);

    control.OnVisitChange();
    EXPECT_EQ(server.loads, 0);
    // Attaching loads the calibration at once, without waiting for a visit change.
    control.AttachCalcObject(&server);
    EXPECT_TRUE(control.GetCalcObjectAttached());
    EXPECT_EQ(server.loads, 1);
    EXPECT_EQ(control.GetDataMaxTime(), 2);
    EXPECT_EQ(control.FlowCal().Data()->GetYElement(0, 1), 2.9);

    // A visit without calibration data leaves the plotted points.
    server.hasVisit = false;
    control.OnVisitChange();
    EXPECT_EQ(control.FlowCal().Data()->GetLastPoint(0), 2);
    EXPECT_FALSE(control.Draw());

    // The server is local and dies before the fixture's control, so the control must let go of it
    // first.
    control.DetachCalcObject();
    EXPECT_FALSE(control.GetCalcObjectAttached());
    control.OnVisitChange();
    // One load came from attaching and one from the change without a visit; the change after
    // detaching adds none.
    EXPECT_EQ(server.loads, 2);
}
} // namespace
