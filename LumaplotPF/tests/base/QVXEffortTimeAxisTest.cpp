#include "QVXEffortTimeAxis.h"

#include "QVXChartPaint.h"
#include "QVXFVCCtrl.h"
#include "QVXMVVCtrl.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSVCCtrl.h"
#include "QVXStrapCtrl.h"
#include "fvc/FVCSyntheticEfforts.h"
#include "fvc/FVCTestApp.h"
#include "mvv/MVVSyntheticEfforts.h"
#include "strap/StrapSyntheticEfforts.h"
#include "svc/SVCSyntheticEfforts.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The longest efforts the stores keep: an FVC's traces end at 163 s, an
// SVC's at 327 s.
const double LONG_EFFORTS_S[] = {163.0, 327.0};
// A value axis a reader can read: an inch of plot at least.
constexpr double USABLE_PLOT_HEIGHT_INCHES = 1.0;
// Live samples: twice a second is enough to carry an axis along.
constexpr double LIVE_STEP_S = 0.5;

// A graph holding (or drawing live) one effort `seconds` long, set up as a
// screen or a report sets it up, drawn into `bounds` at `dotsPerInch`.
struct GraphCase
{
    const char* name;
    std::function<std::unique_ptr<QVXGraphControl>(double seconds)> make;
    double dotsPerInch = 96.0;
    QSize bounds{800, 600};
};

std::unique_ptr<QVXFVCCtrl> FVCReview(double seconds, short graphType, short timeMax)
{
    auto control = std::make_unique<QVXFVCCtrl>();
    FVCSynthetic::Shape shape;
    shape.expirationSeconds = seconds;
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, shape);
    control->AddEffort2(&effort);
    control->SetGraphType(graphType);
    control->SetTimeMax(timeMax);
    control->Draw();
    return control;
}

// As the printed Spirometry and NLHEP pages set their graph up: one second
// across per litre up, from 0 s, axes titled.
std::unique_ptr<QVXGraphControl> FVCPrinted(double seconds)
{
    auto control = FVCReview(seconds, QVXFVCChartData::VolumeTimeOverlay, 0);
    control->SetTimeMin(0);
    control->SetMaintainVolTimeDataAspectRatio(true);
    control->SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
    return control;
}

std::unique_ptr<QVXGraphControl> FVCLive(double seconds, short timeMax)
{
    auto control = std::make_unique<QVXFVCCtrl>();
    control->resize(400, 300);
    control->SetGraphType(QVXFVCChartData::VolumeTimeOverlay);
    control->SetTimeMax(timeMax);
    control->SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
    control->RTSetPrevFVC(4.2, 10.0);
    control->RTClear();
    FVCSynthetic::Shape shape;
    double volume = 0.0;
    for (double time = 0.0; time <= seconds + 1e-9; time += LIVE_STEP_S)
    {
        volume = std::min(4.5, volume + 0.3);
        control->RTAddPoint(FVCSynthetic::ExpiratoryFlow(shape, time), volume, time);
    }
    return control;
}

// A slow vital capacity of at most `seconds`, less than a tidal breath
// shorter: tidal breaths of 4 s before it.
SVCSynthetic::Shape SVCShape(double seconds)
{
    SVCSynthetic::Shape shape;
    shape.tidalBreaths = 0;
    // Whole breaths up to the length: the trace stores at most 32767 points.
    shape.tidalBreaths = int((seconds - SVCSynthetic::DurationSeconds(shape)) / SVCSynthetic::BREATH_SECONDS);
    return shape;
}

std::unique_ptr<QVXGraphControl> SVCReview(double seconds, short timeMax)
{
    auto control = std::make_unique<QVXSVCCtrl>();
    QVXSVCEffort effort = SVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, SVCShape(seconds));
    control->SetTimeMax(timeMax);
    control->AddEffort2(&effort);
    control->Draw();
    return control;
}

std::unique_ptr<QVXGraphControl> SVCLive(double seconds, short timeMax)
{
    auto control = std::make_unique<QVXSVCCtrl>();
    control->resize(400, 300);
    control->SetTimeMax(timeMax);
    control->SetDrawMode(QVXSVCCtrl::RealTimeDrawMode);
    control->RTSetPrevSVC(4.6);
    control->RTClear();
    const SVCSynthetic::Shape shape = SVCShape(seconds);
    for (double time = 0.0; time <= seconds + 1e-9; time += LIVE_STEP_S)
        control->RTAddPoint(time, SVCSynthetic::VolumeAt(shape, time));
    return control;
}

std::unique_ptr<QVXGraphControl> StrapReview(double seconds, short timeMax)
{
    auto control = std::make_unique<QVXStrapCtrl>();
    QVXStrapGraphEffort effort = StrapSynthetic::MakeTrace(0, {1.0, 1.5, 1.0}, {0.0, 0.0, 0.0}, 3);
    effort.GetStrapSourceData().SetValue(CHAN_Time, 2, seconds);
    control->SetTimeMax(timeMax);
    control->AddEffort2(&effort);
    control->Draw();
    return control;
}

std::unique_ptr<QVXGraphControl> StrapLive(double seconds, short timeMax)
{
    auto control = std::make_unique<QVXStrapCtrl>();
    control->resize(400, 300);
    control->SetTimeMax(timeMax);
    control->SetDrawMode(QVX_DRAW_REALTIME);
    control->RTClear();
    for (double time = 0.0; time <= seconds + 1e-9; time += LIVE_STEP_S)
        control->RTAddPoint(time, 0.25 * std::sin(time), 0.0);
    return control;
}

std::unique_ptr<QVXGraphControl> MVVReview(double seconds, short timeMax)
{
    auto control = std::make_unique<QVXMVVCtrl>();
    MVVSynthetic::Shape shape;
    shape.seconds = seconds;
    QVXMVVEffort effort = MVVSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, shape);
    control->SetTimeMax(timeMax);
    control->AddEffort2(&effort);
    control->Draw();
    return control;
}

const GraphCase GRAPH_CASES[] = {
    {"FVC volume-time overlay, fixed 15 s",
     [](double s) -> std::unique_ptr<QVXGraphControl>
     { return FVCReview(s, QVXFVCChartData::VolumeTimeOverlay, 15); }},
    {"FVC volume-time overlay, fixed 60 s",
     [](double s) -> std::unique_ptr<QVXGraphControl>
     { return FVCReview(s, QVXFVCChartData::VolumeTimeOverlay, 60); }},
    {"FVC volume-time montage, automatic",
     [](double s) -> std::unique_ptr<QVXGraphControl>
     { return FVCReview(s, QVXFVCChartData::VolumeTimeMontage, 0); }},
    {"FVC live, fixed 15 s", [](double s) { return FVCLive(s, 15); }},
    {"FVC printed, half a page at 600 dpi", FVCPrinted, 600.0, QSize(2100, 2400)},
    {"SVC review, fixed 30 s", [](double s) { return SVCReview(s, 30); }},
    {"SVC review, automatic", [](double s) { return SVCReview(s, 0); }},
    {"SVC live, fixed 30 s", [](double s) { return SVCLive(s, 30); }},
    {"SVC live, automatic", [](double s) { return SVCLive(s, 0); }},
    {"Strap review, fixed 60 s", [](double s) { return StrapReview(s, 60); }},
    {"Strap live, fixed 60 s", [](double s) { return StrapLive(s, 60); }},
    {"MVV review, automatic", [](double s) { return MVVReview(s, 0); }},
};

struct Drawing
{
    QVXChartLayout layout;
    std::vector<QVXRecordedCommand> commands;
};

Drawing Draw(QVXGraphControl& control, const GraphCase& graph)
{
    QVXRecordingPaintDevice device(graph.bounds.width(), graph.bounds.height(), int(graph.dotsPerInch));
    {
        QPainter painter(&device);
        QVXRenderTarget target;
        target.dotsPerInch = graph.dotsPerInch;
        control.Render(painter, QRectF(QPointF(0, 0), QSizeF(graph.bounds)), target);
    }
    return {control.Model().chartLayout, device.Commands()};
}

// The places (chart pixels along the frame) of the minor ticks drawn under
// the time axis: short upright lines hanging from it.
std::vector<double> MinorTickPlaces(const Drawing& drawing)
{
    const QVXChartLayout& layout = drawing.layout;
    const double scale = layout.target.width() / layout.chartSize.width();
    const double minorLength = QVXChartPaint::TICK_LENGTH * 0.6 * scale;
    const QRectF frame = layout.FrameRect();
    std::vector<double> places;
    for (const QVXRecordedCommand& command : drawing.commands)
    {
        if (command.kind != QVXRecordedCommand::Line)
            continue;
        const QLineF& line = command.line;
        if (std::abs(line.x1() - line.x2()) > 0.01 ||
            std::abs(std::abs(line.dy()) - minorLength) > 0.01 * scale)
            continue;
        if (std::abs(std::min(line.y1(), line.y2()) - frame.bottom()) > scale)
            continue;
        places.push_back(line.x1() / scale);
    }
    std::sort(places.begin(), places.end());
    return places;
}

// The number labels left of the frame: the volume axis's.
int VolumeLabelCount(const Drawing& drawing)
{
    const QRectF frame = drawing.layout.FrameRect();
    int count = 0;
    for (const QVXRecordedCommand& command : drawing.commands)
    {
        bool number = false;
        command.text.toDouble(&number);
        if (command.kind == QVXRecordedCommand::Text && number && command.position.x() < frame.left() &&
            command.position.y() > frame.top() - 1 && command.position.y() < frame.bottom() + frame.height())
            ++count;
    }
    return count;
}
} // namespace

// Every graph that draws an effort against time shows a long one whole, on
// the screen, live and on paper: the axis reaches the effort's end, its
// minor ticks stay apart, the value axis keeps a plot of a readable height
// with more than one label.
TEST(EffortTimeAxis, EveryGraphShowsALongEffortWholeAndReadable)
{
    FVCTestApp();
    for (const GraphCase& graph : GRAPH_CASES)
        for (double seconds : LONG_EFFORTS_S)
        {
            SCOPED_TRACE(std::string(graph.name) + ", " + std::to_string(int(seconds)) + " s");
            std::unique_ptr<QVXGraphControl> control = graph.make(seconds);
            const Drawing drawing = Draw(*control, graph);
            const QVXChartLayout& layout = drawing.layout;
            ASSERT_TRUE(layout.IsValid());
            // (An SVC effort ends up to one tidal breath short of the length.)
            EXPECT_GE(layout.x.Max(), seconds - SVCSynthetic::BREATH_SECONDS);
            EXPECT_LE(layout.x.Max(), seconds + 2 * QVXEffortTimeAxis::LiveStepS);

            const std::vector<double> ticks = MinorTickPlaces(drawing);
            double closest = QVXChartPaint::MINOR_TICK_SPACING;
            for (size_t i = 1; i < ticks.size(); ++i)
                closest = std::min(closest, ticks[i] - ticks[i - 1]);
            EXPECT_GE(closest, QVXChartPaint::MINOR_TICK_SPACING - 0.01) << ticks.size() << " minor ticks";

            EXPECT_GE(layout.frame.height() / QVXChartPaint::REFERENCE_DPI, USABLE_PLOT_HEIGHT_INCHES);
            EXPECT_GT(VolumeLabelCount(drawing), 1);
        }
}

// Short efforts keep their axes: a fixed axis longer than the effort stays,
// 1 s = 1 L holds, and live a fixed axis grows only once the trace passes it.
TEST(EffortTimeAxis, ShortEffortsKeepTheAxesTheirSettingsGive)
{
    struct Case
    {
        double settingS;
        double effortEndS;
        double reviewEndS;
    };
    const Case cases[] = {{15.0, 6.0, 15.0}, {15.0, 15.0, 15.0}, {15.0, 22.0, 22.0}, {30.0, 327.0, 327.0}};
    for (const Case& c : cases)
        EXPECT_EQ(QVXEffortTimeAxis::ReviewEnd(c.settingS, c.effortEndS), c.reviewEndS) << c.effortEndS;
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, 29.9), 30.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, 30.1), 35.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, 41.0), 45.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, std::nan("")), 30.0);
    // 1 s = 1 L up to a minute; past it a plot at most twice as wide as high.
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 60.0, 6.0), 1.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 163.0, 6.0), 163.0 / 12.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 163.0, 100.0), 1.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(0.0, 163.0, 6.0), 0.0);
}
