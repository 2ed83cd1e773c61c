#include "QVXDLCOCtrl.h"
#include "QVXFVCCtrl.h"
#include "QVXMVVCtrl.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSVCCtrl.h"
#include "fvc/FVCTestApp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
struct LiveGraph
{
    const char* name;
    std::function<std::unique_ptr<QVXGraphControl>()> make;
};

// Where a recorded text lies on the device.
QRectF TextRect(const QVXRecordedCommand& text, QPaintDevice* device)
{
    QFontMetricsF metrics(text.font, device);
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
            ASSERT_TRUE(control->IsRealTimePictureShown()) << graph.name;
            QVXRecordingPaintDevice device(size.width(), size.height(), 96);
            {
                QPainter painter(&device);
                control->Render(painter, QRectF(QPointF(0, 0), size), QVXRenderTarget{});
            }
            auto images = device.OfKind(QVXRecordedCommand::Image);
            ASSERT_EQ(images.size(), 1u) << graph.name;
            const QRectF symbol = images[0].rect;
            EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(symbol)) << graph.name;
            auto texts = device.Texts();
            ASSERT_FALSE(texts.empty()) << graph.name;
            for (const QVXRecordedCommand& text : texts)
                EXPECT_FALSE(symbol.intersects(TextRect(text, &device)))
                    << graph.name << " " << size.width() << "x" << size.height() << ": "
                    << text.text.toStdString();
        }
}
} // namespace
