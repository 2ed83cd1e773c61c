/*
 * Draws controls in real-time mode into a recording paint device and inspects the commands. The
 * first test renders five live graphs at three sizes and checks that the symbol image touches none
 * of the texts. The second feeds a synthetic wave to fourteen controls that have already shown
 * their sample picture and expects measured data without a sample label. In both, the graph list
 * holds factories, and the mode is set before RTClear and the points follow it.
 */
#include "QVXDLCOCtrl.h"
#include "QVXDeltaCO2Ctrl.h"
#include "QVXDynamicCtrl.h"
#include "QVXFRCCtrl.h"
#include "QVXFVCCtrl.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXMVVCtrl.h"
#include "QVXNICOCtrl.h"
#include "QVXP100Ctrl.h"
#include "QVXPlethCtrl.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSBN2Ctrl.h"
#include "QVXSVCCtrl.h"
#include "QVXSamplePictureCheck.h"
#include "QVXStaticCtrl.h"
#include "QVXStrapCtrl.h"
#include "fvc/FVCTestApp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Holds a factory and not a control, so a test can build a new one for each size without state
// left over from the last.
struct LiveGraph
{
    const char* name;
    std::function<std::unique_ptr<QVXGraphControl>()> make;
};

// Where a recorded text lies on the device.
QRectF TextRect(const QVXRecordedCommand& text, QPaintDevice* device)
{
    // Measuring against the device makes the metrics use its resolution, the one the text was
    // recorded at.
    QFontMetricsF metrics(text.font, device);
    // The recorded position is on the baseline, so the top is found by going up one ascent. With a
    // baseline at y 100, an ascent of 12, a height of 15 and a scale of 0.5, the rectangle runs
    // from 94 to 101.5.
    return QRectF(text.position.x(), text.position.y() - metrics.ascent() * text.scale,
                  metrics.horizontalAdvance(text.text) * text.scale, metrics.height() * text.scale);
}

TEST(QVXRealTimePictureTest, TheRealTimeSymbolCoversNoAxisLabelOfALiveGraph)
{
    FVCTestApp();
    const LiveGraph graphs[] = {
        {"FVC flow-volume",
         []
         {
             auto control = std::make_unique<QVXFVCCtrl>();
             control->SetGraphType(QVXFVCChartData::FlowVolumeMontage);
             control->SetDrawMode(QVX_DRAW_REALTIME);
             // The range of the earlier effort is given before RTClear and the first point, and
             // the other graphs in this list keep the same order.
             control->RTSetPrevFVC(4.5, 9.0);
             control->RTClear();
             control->RTAddPoint(5.0, 1.0, 0.2);
             return control;
         }},
        {"FVC volume-time",
         []
         {
             auto control = std::make_unique<QVXFVCCtrl>();
             control->SetGraphType(QVXFVCChartData::VolumeTimeMontage);
             control->SetDrawMode(QVX_DRAW_REALTIME);
             control->RTSetPrevFVC(4.5, 9.0);
             control->RTClear();
             control->RTAddPoint(5.0, 1.0, 0.2);
             return control;
         }},
        {"SVC",
         []
         {
             auto control = std::make_unique<QVXSVCCtrl>();
             control->SetDrawMode(QVX_DRAW_REALTIME);
             control->RTSetPrevSVC(4.6);
             control->RTClear();
             control->RTAddPoint(0.5, 0.3);
             return control;
         }},
        {"MVV",
         []
         {
             auto control = std::make_unique<QVXMVVCtrl>();
             control->SetDrawMode(QVX_DRAW_REALTIME);
             control->RTSetPrevVolRange(0.5, 3.9);
             control->RTClear();
             control->RTAddPoint(0.5, 0.3);
             return control;
         }},
        {"DLCO",
         []
         {
             auto control = std::make_unique<QVXDLCOCtrl>();
             control->SetDrawMode(QVX_DRAW_REALTIME);
             control->RTSetPrevSVC(4.5);
             control->RTClear();
             control->RTAddPoint(0.5, 0.3);
             return control;
         }},
    };
    for (const LiveGraph& graph : graphs)
        for (QSize size : {QSize(400, 300), QSize(640, 480), QSize(300, 400)})
        {
            std::unique_ptr<QVXGraphControl> control = graph.make();
            // Without this check a control that had left real-time mode would fail further down
            // for a less obvious reason.
            ASSERT_TRUE(control->IsRealTimePictureShown()) << graph.name;
            QVXRecordingPaintDevice device(size.width(), size.height(), 96);
            {
                // The inner block ends the painter before the device is read, so painting is
                // finished when the commands are examined.
                QPainter painter(&device);
                control->Render(painter, QRectF(QPointF(0, 0), size), QVXRenderTarget{});
            }
            auto images = device.OfKind(QVXRecordedCommand::Image);
            // Exactly one image is expected, which lets the test take it as the symbol; a second
            // image on these graphs would make images[0] ambiguous.
            ASSERT_EQ(images.size(), 1u) << graph.name;
            const QRectF symbol = images[0].rect;
            EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(symbol)) << graph.name;
            auto texts = device.Texts();
            // With no texts the loop below would pass without checking anything.
            ASSERT_FALSE(texts.empty()) << graph.name;
            // Rectangles that merely share an edge do not intersect in Qt, so a label may touch
            // the symbol's border.
            for (const QVXRecordedCommand& text : texts)
                EXPECT_FALSE(symbol.intersects(TextRect(text, &device)))
                    << graph.name << " " << size.width() << "x" << size.height() << ": "
                    << text.text.toStdString();
        }
}

// One live trace a host feeds a control: a breath-like wave, 4 s of it.
template <class Control> std::unique_ptr<QVXGraphControl> LiveTrace(void (*add)(Control&, double seconds))
{
    // The add parameter is a plain function pointer, so the lambdas passed in must not capture
    // anything. Draw is not called here, which is the situation the test is about.
    auto control = std::make_unique<Control>();
    control->resize(800, 500);
    // The sample montage first: whatever it labelled stays off the trace.
    QVXRecordPicture(*control);
    control->SetDrawMode(QVX_DRAW_REALTIME);
    control->RTClear();
    // Counting in whole samples gives 41 points from 0.0 to 4.0 s without the error that adding up
    // 0.1 would build.
    for (int sample = 0; sample <= 40; ++sample)
        add(*control, sample * 0.1);
    return control;
}

// Swings between 0.5 and 2.5, so it is positive throughout, and repeats about every 3.14 s; the 4
// s trace therefore holds more than one full cycle.
double Wave(double seconds)
{
    return 1.5 + std::sin(seconds * 2.0);
}

// A host begins its live trace before its first Draw, on a control that may
// have shown its sample: what the live graph then draws is the patient's,
// never labelled as a sample. The coherence graphs draw no live points.
TEST(QVXRealTimePictureTest, ALiveTraceBegunBeforeTheFirstDrawIsNeverLabelledAsASample)
{
    FVCTestApp();
    // The lambdas only adapt the wave to the number and order of arguments each RTAddPoint takes.
    // Offsets and factors give the channels different ranges: 3.0 + Wave(t) runs from 3.5 to 5.5,
    // and -20.0 * Wave(t) from -50 to -10.
    const LiveGraph graphs[] = {
        {"FVC",
         [] { return LiveTrace<QVXFVCCtrl>([](auto& c, double t) { c.RTAddPoint(2.0, Wave(t), t); }); }},
        {"SVC", [] { return LiveTrace<QVXSVCCtrl>([](auto& c, double t) { c.RTAddPoint(t, Wave(t)); }); }},
        {"MVV", [] { return LiveTrace<QVXMVVCtrl>([](auto& c, double t) { c.RTAddPoint(t, Wave(t)); }); }},
        {"NICO",
         [] { return LiveTrace<QVXNICOCtrl>([](auto& c, double t) { c.RTAddPoint(t, 3.0 + Wave(t)); }); }},
        {"FRC",
         [] {
             return LiveTrace<QVXFRCCtrl>([](auto& c, double t)
                                          { c.RTAddPoint(t, Wave(t), 40.0 + Wave(t)); });
         }},
        {"SBN2",
         [] {
             // The first argument runs only from 0 to 2 here, half of the time that has passed.
             return LiveTrace<QVXSBN2Ctrl>([](auto& c, double t) { c.RTAddPoint(t / 2.0, 20.0 + Wave(t)); });
         }},
        {"DLCO", [] { return LiveTrace<QVXDLCOCtrl>([](auto& c, double t) { c.RTAddPoint(t, Wave(t)); }); }},
        {"DeltaCO2",
         [] {
             return LiveTrace<QVXDeltaCO2Ctrl>([](auto& c, double t)
                                               { c.RTAddPoint(t, Wave(t), 3.0 + Wave(t)); });
         }},
        {"P100", []
         { return LiveTrace<QVXP100Ctrl>([](auto& c, double t) { c.RTAddPoint(t, -Wave(t), Wave(t)); }); }},
        {"MIP/MEP",
         [] {
             return LiveTrace<QVXMIPMEPCtrl>([](auto& c, double t)
                                             { c.RTAddPoint(t, Wave(t), -20.0 * Wave(t)); });
         }},
        {"Strap",
         [] {
             return LiveTrace<QVXStrapCtrl>([](auto& c, double t)
                                            { c.RTAddPoint(t, Wave(t), 5.0 * Wave(t)); });
         }},
        {"Dynamic",
         []
         {
             // The last channel is the same wave half a second ahead, so it is not just a scaled
             // copy of the second argument.
             return LiveTrace<QVXDynamicCtrl>([](auto& c, double t)
                                              { c.RTAddPoint(t, Wave(t), 5.0 * Wave(t), Wave(t + 0.5)); });
         }},
        {"Static",
         []
         {
             return LiveTrace<QVXStaticCtrl>(
                 [](auto& c, double t) { c.RTAddPoint(t, Wave(t), 5.0 * Wave(t), Wave(t + 0.5), 50.0); });
         }},
        {"Pleth",
         []
         {
             // This call takes no time. The first value is centred on zero, from -1 to 1, and the
             // second runs from 1 to 5.
             return LiveTrace<QVXPlethCtrl>([](auto& c, double t)
                                            { c.RTAddClosedPoint(Wave(t) - 1.5, 2.0 * Wave(t)); });
         }},
    };
    for (const LiveGraph& graph : graphs)
    {
        SCOPED_TRACE(graph.name);
        std::unique_ptr<QVXGraphControl> control = graph.make();
        // The first picture is dropped and the second one checked, so a label that only goes or
        // comes with the first drawing is judged by the settled picture.
        QVXRecordPicture(*control);
        const QStringList picture = QVXRecordPicture(*control);
        // Needed beside the label count: an empty graph has no sample label either and would pass
        // that check alone.
        EXPECT_TRUE(QVXChartShowsMeasuredData(control->Model().chart)) << "the trace is not drawn";
        EXPECT_EQ(QVXSampleLabelCount(picture), 0);
    }
}
} // namespace
