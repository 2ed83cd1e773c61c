// Painting through the control base onto a print-resolution image.

#include "QVXGraphRenderer.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace
{
class FrameRenderer : public QVXGraphRenderer
{
public:
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&) override
    {
        painter.drawRect(bounds.adjusted(10, 10, -10, -10));
    }
};

void BM_RendererFrameAt600Dpi(benchmark::State& state)
{
    FrameRenderer renderer;
    QImage image(1200, 900, QImage::Format_ARGB32);
    for (auto _ : state)
    {
        QPainter painter(&image);
        renderer.Draw(painter, QRectF(0, 0, 1200, 900), {600.0, false});
    }
}
BENCHMARK(BM_RendererFrameAt600Dpi);
} // namespace
