// The control base's share of drawing: laying out a montage and painting a
// montage of eight sub-graphs of a small control onto an A4 PDF page.

#include "QVXGeometryManager.h"
#include "QVXTinyGraphControl.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace
{
void BM_LayoutEightSubgraphsOnAPage(benchmark::State& state)
{
    QVXGeometryManager manager;
    // Kept outside the loop so that its memory can serve again from round to round.
    std::vector<QRect> cells;
    for (auto _ : state)
    {
        // At 600 dots per inch the rectangle is 8 by 11 inches.
        manager.LayoutSubgraphs(nullptr, {600.0, false, 0.0}, 8, QRect(0, 0, 4800, 6600), 0.5f, cells, true);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_LayoutEightSubgraphsOnAPage);

void BM_MontageOfEightIntoAnA4Pdf(benchmark::State& state)
{
    QVXTinyGraphControl control;
    for (int curve = 0; curve < 8; ++curve)
    {
        std::vector<QPointF> points;
        // 601 points, with step 600 at the full turn, so each curve closes where it began. Curve 0
        // runs from x 0 to 4, and each further one is shifted by 0.1.
        for (int step = 0; step <= 600; ++step)
        {
            double angle = 2 * M_PI * step / 600.0;
            points.emplace_back(2 + curve * 0.1 - 2 * std::cos(angle), 6 * std::sin(angle));
        }
        control.AddCurve(points);
    }
    // The curves are made and drawn once before the timed loop, which leaves the PDF work to be
    // measured.
    control.Draw();
    for (auto _ : state)
    {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Page size and resolution are set before the painter starts the document, and the page
        // rectangle below is taken in the dots they give.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        QPainter painter(&writer);
        QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        control.Render(painter, page, {600.0, false, 0.0});
        // Ending the painter completes the PDF in the buffer, so this belongs to the measured
        // time.
        painter.end();
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_MontageOfEightIntoAnA4Pdf)->Unit(benchmark::kMillisecond);
} // namespace
