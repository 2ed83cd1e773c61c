#pragma once

// The shape every review-paint benchmark shares: a control holding a
// visit's efforts, drawn once, then its whole picture painted at each
// iteration as the screen would repaint it.

#include "QVXGraphRenderer.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <benchmark/benchmark.h>

// Paints the control's picture once per iteration. RGB32 is the format a
// widget's backing store paints into.
template <class Control>
void PaintReviewEachIteration(benchmark::State& state, Control& control, const QSize& size = QSize(1200, 800),
                              QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    for (auto _ : state)
    {
        QPainter painter(&image);
        control.Renderer().Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), QVXRenderTarget{});
    }
}

// A control given one effort a minute (makeEffort(minute) for minutes
// 0 … efforts − 1), drawn, and painted once per iteration.
template <class Control, class MakeEffort>
void BenchmarkReviewPaint(benchmark::State& state, int efforts, MakeEffort makeEffort,
                          const QSize& size = QSize(1200, 800), QImage::Format format = QImage::Format_RGB32)
{
    Control control;
    for (int minute = 0; minute < efforts; ++minute)
    {
        auto effort = makeEffort(minute);
        control.AddEffort2(&effort);
    }
    control.Draw();
    PaintReviewEachIteration(state, control, size, format);
}
