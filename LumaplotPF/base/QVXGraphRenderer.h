#pragma once

#include <QRectF>

class QPainter;

// What a renderer must know about the surface it paints on: the same graph
// is drawn on the screen, a printer page, a PDF, an SVG or a test's recorder.
struct QVXRenderTarget
{
    // Dots per inch of the surface; margins, line widths and fonts follow it.
    double dotsPerInch = 96.0;
    // A grey-scale printer or a report's black-and-white option.
    bool monochrome = false;
};

// Paints a control's graph onto any painter; the widget only forwards to it.
class QVXGraphRenderer
{
public:
    virtual ~QVXGraphRenderer() = default;
    virtual void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) = 0;
};
