#pragma once

#include "QVXColorRef.h"
#include "QVXGraphRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QVXGXModel;

// Tick labels come back from one drawing to the next, and shaping a text is
// the dear part of measuring it: widths are kept while the font and the
// device's resolution stay the same.
class QVXGXTextWidths
{
public:
    QVXGXTextWidths() : m_metrics(QFont()) {}
    // The font as the target resolves it; `dotsPerInch` tells targets apart
    // whose fonts compare equal.
    void Use(const QFont& font, int dotsPerInch);
    double Of(const QString& text);
    const QFontMetricsF& Metrics() const { return m_metrics; }

private:
    QFontMetricsF m_metrics;
    QString m_key;
    QHash<QString, double> m_widths;
};

// Paints the gas-exchange graph as the last drawing pass left it: the plot
// square 0..1 inside margins taken from the label sizes, its series, areas
// and texts. Without a server or a visit it writes why instead.
class QVXGXRenderer : public QVXGraphRenderer
{
public:
    explicit QVXGXRenderer(QVXGXModel& model);
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;

    // Draws the newest breath of every Y axis onto the picture of the last
    // full draw, when there is one; the widget shows that picture.
    void AppendNewestBreath();
    // Draws the whole graph into the cached picture of that size.
    void DrawPicture(const QSize& size, double dotsPerInch);
    // The cached picture of the last full draw on screen.
    const QImage& Picture() const { return m_picture; }

    // What is shown instead of the plot; empty when the plot is drawn.
    void SetMessage(const QString& message) { m_message = message; }
    const QString& Message() const { return m_message; }

    // The plot square of the last draw in the painter's coordinates, and the
    // bounds it was drawn in; chart coordinates run -0.0125..1.0125 across
    // and -0.0125..1.05 up.
    const QRectF& LastChartRect() const { return m_chartRect; }
    const QRectF& LastBounds() const { return m_bounds; }
    // Plot coordinates of a point of the last draw, and back.
    QPointF ToPlot(const QPointF& point) const;
    QPointF FromPlot(const QPointF& plot) const;

    // Margins (left, top, right, bottom) in dots for a chart of that size.
    static QRectF PlotMargins(const QVXGXModel& model, const QSizeF& size, double dotsPerInch);
    static QRectF PlotMargins(const QVXGXModel& model, const QSizeF& size, double dotsPerInch,
                              QVXGXTextWidths& widths);

private:
    void DrawSeries(QPainter& painter, int index, const std::function<QColor(QVXColorRef)>& colour,
                    double dot);

    QVXGXModel& m_model;
    QString m_message;
    QRectF m_chartRect;
    QRectF m_bounds;
    QImage m_picture;
    std::vector<QPointF> m_run; // reused between series
    QVXGXTextWidths m_marginWidths;
    QVXGXTextWidths m_labelWidths;
};
