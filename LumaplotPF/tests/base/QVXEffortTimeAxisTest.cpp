#include "QVXEffortTimeAxis.h"

#include "QVXChartPaint.h"
#include "QVXDLCOCtrl.h"
#include "QVXDeltaCO2Ctrl.h"
#include "QVXDynamicCtrl.h"
#include "QVXFRCCtrl.h"
#include "QVXFVCCtrl.h"
#include "QVXFlowCalCtrl.h"
#include "QVXFlowCalSourceData.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXMVVCtrl.h"
#include "QVXNICOCtrl.h"
#include "QVXP100Ctrl.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSVCCtrl.h"
#include "QVXStaticCtrl.h"
#include "QVXStrapCtrl.h"
#include "compliance/StaticSyntheticEfforts.h"
#include "dlco/DLCOSyntheticEfforts.h"
#include "frc/FRCSyntheticEfforts.h"
#include "fvc/FVCSyntheticEfforts.h"
#include "fvc/FVCTestApp.h"
#include "mvv/MVVSyntheticEfforts.h"
#include "nico/NICOSyntheticEfforts.h"
#include "strap/StrapSyntheticEfforts.h"
#include "svc/SVCSyntheticEfforts.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{
// Efforts from an ordinary blow to the longest the stores keep: an FVC's
// traces end at 163 s, an SVC's at 327 s.
const double EFFORT_LENGTHS_S[] = {6.0, 10.0, 15.0, 20.0, 37.0, 60.0, 90.0, 163.0, 327.0};
// A value axis a reader can read: an inch of plot at least, three labels.
constexpr double USABLE_PLOT_HEIGHT_INCHES = 1.0;
constexpr int USABLE_VOLUME_LABELS = 3;
// Live samples: twice a second is enough to carry an axis along.
constexpr double LIVE_STEP_S = 0.5;

// A graph holding (or drawing live) one effort `seconds` long, set up as a
// screen or a report sets it up, drawn into `bounds` at `dotsPerInch`.
struct GraphCase
{
    const char* name;
    std::function<std::unique_ptr<QVXGraphControl>(double seconds)> make;
    // The axis a shorter effort is drawn on: the fixed setting, or the
    // automatic live axis a trace starts with (0 for an automatic review axis).
    double shortAxisS = 0.0;
    double dotsPerInch = 96.0;
    QSize bounds{800, 600};
    // Where the effort of a length ends (an SVC ends on its last whole breath).
    double (*effortEnd)(double seconds) = [](double seconds) { return seconds; };
    int volumeLabels = USABLE_VOLUME_LABELS;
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
// shorter: tidal breaths of 4 s before it (none before a short one).
SVCSynthetic::Shape SVCShape(double seconds)
{
    SVCSynthetic::Shape shape;
    shape.tidalBreaths = 0;
    // Whole breaths up to the length: the trace stores at most 32767 points.
    shape.tidalBreaths =
        std::max(0, int((seconds - SVCSynthetic::DurationSeconds(shape)) / SVCSynthetic::BREATH_SECONDS));
    return shape;
}

double SVCEnd(double seconds)
{
    return SVCSynthetic::DurationSeconds(SVCShape(seconds));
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

// As the FVC test screen shows its review graph: the volume-time overlay
// filling its cell, axes titled.
std::unique_ptr<QVXGraphControl> FVCScreenReview(double seconds)
{
    auto control = FVCReview(seconds, QVXFVCChartData::VolumeTimeOverlay, 0);
    control->SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
    control->SetFlag(QVXFVCCtrl::MaintainVolTimeDataAspectRatio, false);
    return control;
}

const GraphCase GRAPH_CASES[] = {
    {"FVC volume-time overlay, fixed 15 s",
     [](double s) -> std::unique_ptr<QVXGraphControl>
     { return FVCReview(s, QVXFVCChartData::VolumeTimeOverlay, 15); },
     15.0},
    {"FVC volume-time overlay, fixed 60 s",
     [](double s) -> std::unique_ptr<QVXGraphControl>
     { return FVCReview(s, QVXFVCChartData::VolumeTimeOverlay, 60); },
     60.0},
    {"FVC volume-time montage, automatic",
     [](double s) -> std::unique_ptr<QVXGraphControl>
     { return FVCReview(s, QVXFVCChartData::VolumeTimeMontage, 0); }},
    {"FVC review as the test screen shows it (800 x 600)", FVCScreenReview, 0.0, 96.0, QSize(408, 500)},
    {"FVC live, fixed 15 s", [](double s) { return FVCLive(s, 15); }, 15.0},
    {"FVC printed, half a page at 600 dpi", FVCPrinted, 0.0, 600.0, QSize(2100, 2400)},
    {"SVC review, fixed 30 s", [](double s) { return SVCReview(s, 30); }, 30.0, 96.0, QSize(800, 600),
     SVCEnd},
    {"SVC review, automatic", [](double s) { return SVCReview(s, 0); }, 0.0, 96.0, QSize(800, 600), SVCEnd},
    {"SVC live, fixed 30 s", [](double s) { return SVCLive(s, 30); }, 30.0, 96.0, QSize(800, 600), SVCEnd},
    {"SVC live, automatic", [](double s) { return SVCLive(s, 0); }, 30.0, 96.0, QSize(800, 600), SVCEnd},
    // (The strap trace's volume axis is a litre long: labelled at 0 and 1.)
    {"Strap review, fixed 60 s", [](double s) { return StrapReview(s, 60); }, 60.0, 96.0, QSize(800, 600),
     [](double s) { return s; }, 2},
    {"Strap live, fixed 60 s", [](double s) { return StrapLive(s, 60); }, 60.0, 96.0, QSize(800, 600),
     [](double s) { return s; }, 2},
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

// The number labels left of the frame within its height: the volume axis's.
int VolumeLabelCount(const Drawing& drawing)
{
    const QRectF frame = drawing.layout.FrameRect();
    int count = 0;
    for (const QVXRecordedCommand& command : drawing.commands)
    {
        bool number = false;
        command.text.toDouble(&number);
        if (command.kind != QVXRecordedCommand::Text || !number || command.position.x() >= frame.left())
            continue;
        // The baseline of a label at either end lies within half a line of the frame.
        const double halfLine = QFontMetricsF(command.font).height() * command.scale / 2;
        if (command.position.y() > frame.top() - halfLine && command.position.y() < frame.bottom() + halfLine)
            ++count;
    }
    return count;
}

} // namespace

// Every graph that draws an effort against time shows one of every length
// whole and readable, on the screen, live and on paper: the axis reaches
// the effort's end (and a shorter effort keeps the axis its settings give),
// its minor ticks stay apart, the plot is an inch high at least with three
// volume labels on it.
TEST(EffortTimeAxis, EveryGraphShowsAnEffortOfEveryLengthWholeAndReadable)
{
    FVCTestApp();
    for (const GraphCase& graph : GRAPH_CASES)
        for (double seconds : EFFORT_LENGTHS_S)
        {
            SCOPED_TRACE(std::string(graph.name) + ", " + std::to_string(int(seconds)) + " s");
            std::unique_ptr<QVXGraphControl> control = graph.make(seconds);
            const Drawing drawing = Draw(*control, graph);
            const QVXChartLayout& layout = drawing.layout;
            ASSERT_TRUE(layout.IsValid());
            const double end = graph.effortEnd(seconds);
            EXPECT_GE(layout.x.Max(), end);
            EXPECT_LE(layout.x.Max(), std::max(graph.shortAxisS, end + 2 * QVXEffortTimeAxis::LiveStepS));

            const std::vector<double> ticks = MinorTickPlaces(drawing);
            double closest = QVXChartPaint::MINOR_TICK_SPACING;
            for (size_t i = 1; i < ticks.size(); ++i)
                closest = std::min(closest, ticks[i] - ticks[i - 1]);
            EXPECT_GE(closest, QVXChartPaint::MINOR_TICK_SPACING - 0.01) << ticks.size() << " minor ticks";

            const QRectF plot = layout.FrameRect();
            EXPECT_GE(plot.height() / graph.dotsPerInch, USABLE_PLOT_HEIGHT_INCHES)
                << plot.width() / graph.dotsPerInch << " in wide";
            EXPECT_GE(VolumeLabelCount(drawing), graph.volumeLabels);
        }
}

// The rule itself: a short effort keeps the axis its settings give, a long
// one widens it to its end; live, a fixed axis grows only once the trace
// passes it; 1 s = 1 L holds while the plot is at most twice as wide as high.
TEST(EffortTimeAxis, ShortEffortsKeepTheAxesTheirSettingsGive)
{
    using Axis = QVXEffortTimeAxis::Axis;
    const double none = std::nan("");
    struct Case
    {
        Axis axis;
        double end;
    };
    const Case cases[] = {
        {{15.0, 6.0, 6.0}, 15.0},              // fixed, longer than the effort
        {{15.0, 15.0, 15.0}, 15.0},            // fixed, as long
        {{15.0, 22.0, 22.0}, 22.0},            // fixed, shorter
        {{0.0, 60.0, 163.0}, 163.0},           // automatic, capped
        {{0.0, 7.0, 7.0}, 7.0},                // automatic
        {{30.0, 327.0, none}, 30.0},           // the sample picture: the setting
        {{0.0, 10.0, none}, 10.0},             // nothing held: the empty chart
        {{30.0, 0.0, 12.0, true, 30.0}, 30.0}, // live, not yet past the fixed end
        {{30.0, 0.0, none, true, 45.0}, 45.0}, // live, grown past it
        {{0.0, 0.0, none, true, 35.0}, 35.0},  // live, automatic
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVXEffortTimeAxis::End(c.axis), c.end)
            << c.axis.fixedEnd << " " << c.axis.automaticEnd << " " << c.axis.effortEnd;
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, 29.9), 30.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, 30.1), 35.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, 41.0), 45.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(30.0, std::nan("")), 30.0);
    EXPECT_EQ(QVXEffortTimeAxis::LiveEnd(7.0, 7.5, 1.0), 8.0);
    double grown = 30.0;
    EXPECT_FALSE(QVXEffortTimeAxis::GrowLive(grown, 30.0));
    EXPECT_TRUE(QVXEffortTimeAxis::GrowLive(grown, 41.0));
    EXPECT_EQ(grown, 45.0);
    // 1 s = 1 L while the plot is at most twice as wide as high, at every
    // length; beyond, the plot twice as wide as high.
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 6.0, 6.0), 1.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 12.0, 6.0), 1.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 37.0, 5.0), 37.0 / 10.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 163.0, 6.0), 163.0 / 12.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(1.0, 163.0, 100.0), 1.0);
    EXPECT_EQ(QVXEffortTimeAxis::DataAspect(0.0, 163.0, 6.0), 0.0);
}

namespace
{
// A graph of another kind that draws an effort's time, holding one effort
// that ends at `end` seconds (or drawing it live), its time axis set to
// `fixedS` (0: automatic). A washout's axis counts minutes.
struct FamilyCase
{
    const char* name;
    std::function<std::unique_ptr<QVXGraphControl>(double end, short fixedS)> make;
    short fixedS;
    // A short effort, within the fixed axis and the automatic cap (as long
    // as the synthetic effort at least), and a long one past both (at most
    // as long as the traces store).
    double shortS;
    double longS;
    double secondsPerUnit = 1.0;
};

// The effort's last trace point moved to `end`.
void EndAt(QVXSourceData& trace, double end)
{
    trace.SetValue(CHAN_Time, trace.GetTracePointCount() - 1, end);
}

template <class Control, class Effort> std::unique_ptr<QVXGraphControl> Holding(Effort& effort)
{
    auto control = std::make_unique<Control>();
    EXPECT_GE(control->AddEffort2(&effort), 0);
    control->Draw();
    return control;
}

std::unique_ptr<QVXGraphControl> DLCOReview(double end, short fixedS, short graphType)
{
    QVXDLCOEffort effort = DLCOSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
    EndAt(effort.GetSVCSourceData(), end);
    EndAt(effort.GetGasSourceData(), end);
    auto control = std::make_unique<QVXDLCOCtrl>();
    control->SetGraphType(graphType);
    if (graphType == QVXDLCOProperties::VolumeTime)
        control->SetTimeVolumeMax(fixedS);
    else
        control->SetTimeVoltageMax(fixedS);
    EXPECT_GE(control->AddEffort2(&effort), 0);
    control->Draw();
    return control;
}

std::unique_ptr<QVXGraphControl> StaticReview(double end, short fixedS)
{
    QVXStaticEffort effort = StaticSynthetic::Effort(StaticSynthetic::Shape(), 9, 0);
    EndAt(effort.GetStaticSourceData(), end);
    auto control = Holding<QVXStaticCtrl>(effort);
    static_cast<QVXStaticCtrl&>(*control).SetTimeMax(fixedS);
    return control;
}

std::unique_ptr<QVXGraphControl> FRCReview(double end, short fixedMinutes)
{
    QVXFRCEffort effort = FRCSynthetic::EffortOf(0, {0, 60, end}, {0, 0.5, 1.0}, {78, 50, 10});
    auto control = Holding<QVXFRCCtrl>(effort);
    static_cast<QVXFRCCtrl&>(*control).SetTimeMax(fixedMinutes);
    return control;
}

std::unique_ptr<QVXGraphControl> NICOReview(double end, short fixedS)
{
    QVXNICOEffort effort = NICOSynthetic::TraceEffort(0, {0, 10, end}, {1, 4, 5});
    auto control = Holding<QVXNICOCtrl>(effort);
    static_cast<QVXNICOCtrl&>(*control).SetTimeMax(fixedS);
    return control;
}

std::unique_ptr<QVXGraphControl> FlowCalReview(double end, short fixedS)
{
    QVXFlowCalSourceData trace;
    for (const auto& [time, volume] : {std::pair{0.0, 0.0}, {end / 2, 3.0}, {end, 0.1}})
        trace.AddTracePoint({volume, time});
    trace.SetCalibrationValue(3000);
    auto control = std::make_unique<QVXFlowCalCtrl>();
    control->SetTimeMax(fixedS);
    control->SetCalibrationData(trace, QVXOleDateTime(2026, 3, 12, 7, 45, 0));
    return control;
}

// A live graph of `end` seconds, a sample every half second.
template <class Control>
std::unique_ptr<QVXGraphControl> Live(short fixedS, double end,
                                      const std::function<void(Control&, double seconds)>& add)
{
    auto control = std::make_unique<Control>();
    control->resize(400, 300);
    control->SetTimeMax(fixedS);
    control->SetDrawMode(QVX_DRAW_REALTIME);
    control->RTClear();
    for (double seconds = 0.0; seconds <= end + 1e-9; seconds += LIVE_STEP_S)
        add(*control, seconds);
    return control;
}

const FamilyCase REVIEW_CASES[] = {
    {"DLCO volume-time", [](double e, short f) { return DLCOReview(e, f, QVXDLCOProperties::VolumeTime); },
     40, 35.0, 320.0},
    {"DLCO voltage-time", [](double e, short f) { return DLCOReview(e, f, QVXDLCOProperties::VoltageTime); },
     40, 35.0, 320.0},
    {"Static compliance", StaticReview, 40, 35.0, 320.0},
    {"FRC washout", FRCReview, 8, 372.0, 900.0, 60.0},
    {"NICO", NICOReview, 40, 35.0, 320.0},
    {"Flow calibration", FlowCalReview, 40, 35.0, 320.0},
};

const FamilyCase LIVE_CASES[] = {
    {"DLCO volume-time",
     [](double e, short f)
     {
         auto control = std::make_unique<QVXDLCOCtrl>();
         control->resize(400, 300);
         control->SetTimeVolumeMax(f);
         control->SetDrawMode(QVX_DRAW_REALTIME);
         control->RTClear();
         for (double t = 0.0; t <= e + 1e-9; t += LIVE_STEP_S)
             control->RTAddPoint(t, 0.25 * std::sin(t));
         return std::unique_ptr<QVXGraphControl>(std::move(control));
     },
     40, 35.0, 320.0},
    {"DLCO voltage-time",
     [](double e, short f)
     {
         auto control = std::make_unique<QVXDLCOCtrl>();
         control->resize(400, 300);
         control->SetGraphType(QVXDLCOProperties::VoltageTime);
         control->SetTimeVoltageMax(f);
         control->SetDrawMode(QVX_DRAW_REALTIME);
         control->RTClear();
         for (double t = 0.0; t <= e + 1e-9; t += LIVE_STEP_S)
             control->RTAddPoint(t, 1.0);
         return std::unique_ptr<QVXGraphControl>(std::move(control));
     },
     40, 35.0, 320.0},
    {"Static compliance",
     [](double e, short f)
     {
         return Live<QVXStaticCtrl>(
             f, e, [](QVXStaticCtrl& c, double t) { c.RTAddPoint(t, 0.25 * std::sin(t), -5.0, 0.1, 50.0); });
     },
     40, 35.0, 320.0},
    {"Dynamic compliance",
     [](double e, short f)
     {
         return Live<QVXDynamicCtrl>(
             f, e, [](QVXDynamicCtrl& c, double t) { c.RTAddPoint(t, 0.25 * std::sin(t), -5.0, 0.1); });
     },
     40, 35.0, 320.0},
    {"FRC washout",
     [](double e, short f)
     {
         auto control = std::make_unique<QVXFRCCtrl>();
         control->resize(400, 300);
         control->SetTimeMax(f);
         control->SetDrawMode(QVXFRCCtrl::RealTimeDrawMode);
         control->RTClear();
         // A breath every five seconds.
         for (double t = 0.0; t <= e + 1e-9; t += 5.0)
             control->RTAddPoint(t, 0.01 * t, 78.0 * std::exp(-t / 120.0));
         return std::unique_ptr<QVXGraphControl>(std::move(control));
     },
     8, 372.0, 900.0, 60.0},
    {"NICO",
     [](double e, short f)
     {
         auto control = std::make_unique<QVXNICOCtrl>();
         control->resize(400, 300);
         control->SetTimeMax(f);
         control->SetDrawMode(QVXNICOCtrl::RealTimeDrawMode);
         control->RTClear();
         for (double t = 0.0; t <= e + 1e-9; t += LIVE_STEP_S)
             control->RTAddPoint(t, 4.0);
         return std::unique_ptr<QVXGraphControl>(std::move(control));
     },
     40, 35.0, 320.0},
    {"P100",
     [](double e, short f)
     {
         return Live<QVXP100Ctrl>(
             f, e, [](QVXP100Ctrl& c, double t) { c.RTAddPoint(t, -1.0, 0.25 * std::sin(t)); });
     },
     40, 35.0, 320.0},
    {"MIP/MEP",
     [](double e, short f)
     {
         return Live<QVXMIPMEPCtrl>(
             f, e, [](QVXMIPMEPCtrl& c, double t) { c.RTAddPoint(t, 0.25 * std::sin(t), 10.0); });
     },
     40, 35.0, 320.0},
    {"Delta CO2",
     [](double e, short f)
     {
         return Live<QVXDeltaCO2Ctrl>(
             f, e, [](QVXDeltaCO2Ctrl& c, double t) { c.RTAddPoint(t, 0.25 * std::sin(t), 4.0); });
     },
     40, 35.0, 320.0},
    {"MVV",
     [](double e, short f)
     { return Live<QVXMVVCtrl>(f, e, [](QVXMVVCtrl& c, double t) { c.RTAddPoint(t, std::sin(t)); }); },
     40, 35.0, 320.0},
};

// The end of the time axis the graph drew, in seconds.
double DrawnTimeAxisEndS(QVXGraphControl& control, double secondsPerUnit)
{
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control.Render(painter, QRectF(0, 0, 800, 600), QVXRenderTarget());
    }
    return control.Model().chart.GetValue(QVX_CHART_XMax).toDouble() * secondsPerUnit;
}
} // namespace

// Every other graph that draws an effort's time takes its axis from the same
// rule, in review and live: a short effort keeps the fixed axis or the
// automatic one, a long effort is drawn whole past a fixed axis and past
// the automatic axis's cap.
TEST(EffortTimeAxis, EveryGraphOfAnEffortsTimeTakesItsAxisFromTheRule)
{
    FVCTestApp();
    for (bool live : {false, true})
        for (const FamilyCase& graph :
             live ? std::span<const FamilyCase>(LIVE_CASES) : std::span<const FamilyCase>(REVIEW_CASES))
        {
            const double unit = graph.secondsPerUnit;
            const double fixedS = graph.fixedS * unit;
            // The live axis grows by whole steps of five seconds (a minute for a washout).
            const double step = live ? std::max(QVXEffortTimeAxis::LiveStepS, unit) : unit;
            for (short setting : {graph.fixedS, short(0)})
            {
                SCOPED_TRACE(std::string(graph.name) + (live ? ", live" : ", review") +
                             (setting != 0 ? ", fixed" : ", automatic"));
                std::unique_ptr<QVXGraphControl> shortOne = graph.make(graph.shortS, setting);
                const double shortAxis = DrawnTimeAxisEndS(*shortOne, unit);
                // (A live automatic axis starts at a length of its own.)
                if (setting != 0)
                    EXPECT_DOUBLE_EQ(shortAxis, fixedS);
                else
                {
                    EXPECT_GE(shortAxis, graph.shortS);
                    EXPECT_TRUE(live || shortAxis <= graph.shortS + unit) << shortAxis;
                }
                std::unique_ptr<QVXGraphControl> longOne = graph.make(graph.longS, setting);
                const double longAxis = DrawnTimeAxisEndS(*longOne, unit);
                EXPECT_GE(longAxis, graph.longS);
                EXPECT_LE(longAxis, graph.longS + step);
            }
        }
}
