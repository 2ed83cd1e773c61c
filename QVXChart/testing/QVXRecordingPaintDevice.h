#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

// A paint device that keeps the drawing commands instead of pixels, so
// layout tests can assert positions in device units. Positions are after
// the painter's transformation (device coordinates).
struct QVXRecordedCommand
{
    enum Kind
    {
        Text,
        Line,
        Rect,
        Ellipse,
        Polygon,
        Path,
        Image,
    };
    Kind kind = Text;
    QString text;     // Text
    QPointF position; // Text: baseline start
    QLineF line;      // Line
    QRectF rect;      // Rect, Ellipse, Image, bounds of Polygon and Path
    QColor pen;
    QColor brush;
    qreal penWidth = 0;
    bool penCosmetic = false; // the width is in device pixels, not the painter's units
    QList<qreal> penDashes;   // the pen's dash pattern; empty for a solid line
    QFont font;
    qreal scale = 1; // the painter's vertical scale: a text's device height is its pixel size times this
    QRectF clip;     // the bounds of the clip in force, in device coordinates; null without one
};

class QVXRecordingPaintDevice : public QPaintDevice
{
public:
    QVXRecordingPaintDevice(int widthDots, int heightDots, int dotsPerInch);
    ~QVXRecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    std::vector<QVXRecordedCommand>& Commands();
    std::vector<QVXRecordedCommand> Texts() const;
    // The boxes the drawn texts that read as numbers take on the device
    // (tick labels, mostly), in drawing order.
    std::vector<QRectF> NumberBoxes();
    std::vector<QVXRecordedCommand> OfKind(QVXRecordedCommand::Kind kind) const;
    void Clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_width;
    int m_height;
    int m_dpi;
    std::unique_ptr<QPaintEngine> m_engine;
};
