/*
 * Turns the calls a QPainter makes into a list of records that tests can query. QPainter reports
 * state changes through updateState, which caches them; each draw callback then maps its geometry
 * with the cached transform, has Make stamp the current pen, brush and clip on a new record, and
 * appends it. The device owns the engine, lends it to QPainter and reads the list back. Records
 * pile up over successive painters until Clear empties the list.
 */
#include "QVXRecordingPaintDevice.h"

#include <QFontMetricsF>

#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>

namespace
{
class RecordingEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating transforms itself, so coordinates arrive
    // in painter units and are mapped once, in the draw callbacks.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<QVXRecordedCommand> commands;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the flagged parts of the state are read; the rest keep their cached values, so a later
    // draw call uses the last ones reported.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyFont)
            m_font = state.font();
        // The clip path is in painter units, so it is mapped before its bounds are taken; a round
        // or turned clip is kept as its enclosing upright rectangle.
        if (state.state() & QPaintEngine::DirtyClipPath)
            Clip(state.clipOperation(), state.transform().map(state.clipPath()).boundingRect());
        if (state.state() & QPaintEngine::DirtyClipRegion)
            Clip(state.clipOperation(), state.transform().mapRect(QRectF(state.clipRegion().boundingRect())));
        if ((state.state() & QPaintEngine::DirtyClipEnabled) && !state.isClipEnabled())
            m_clip = QRectF();
    }

    void drawTextItem(const QPointF& position, const QTextItem& item) override
    {
        QVXRecordedCommand command = Make(QVXRecordedCommand::Text);
        command.text = item.text();
        command.position = m_transform.map(position);
        command.font = item.font();
        commands.push_back(command);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int index = 0; index < count; ++index)
        {
            QVXRecordedCommand command = Make(QVXRecordedCommand::Line);
            command.line = m_transform.map(lines[index]);
            commands.push_back(command);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int index = 0; index < count; ++index)
        {
            QVXRecordedCommand command = Make(QVXRecordedCommand::Rect);
            // Under a rotation mapRect returns the upright rectangle around the turned one, so the
            // record holds bounds rather than the exact shape.
            command.rect = m_transform.mapRect(rects[index]);
            commands.push_back(command);
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        QVXRecordedCommand command = Make(QVXRecordedCommand::Ellipse);
        command.rect = m_transform.mapRect(rect);
        commands.push_back(command);
    }
    // An open polyline is split into the same Line records that drawLines makes: 4 points give 3
    // lines, and 0 or 1 point gives none. Other modes keep only the device bounds, in one record.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int index = 0; index < count; ++index)
            polygon << m_transform.map(points[index]);
        if (mode == PolylineMode)
        {
            for (int index = 1; index < count; ++index)
            {
                QVXRecordedCommand command = Make(QVXRecordedCommand::Line);
                command.line = QLineF(polygon[index - 1], polygon[index]);
                commands.push_back(command);
            }
            return;
        }
        QVXRecordedCommand command = Make(QVXRecordedCommand::Polygon);
        command.rect = polygon.boundingRect();
        commands.push_back(command);
    }
    void drawPath(const QPainterPath& path) override
    {
        QVXRecordedCommand command = Make(QVXRecordedCommand::Path);
        command.rect = m_transform.map(path).boundingRect();
        commands.push_back(command);
    }
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override
    {
        QVXRecordedCommand command = Make(QVXRecordedCommand::Image);
        command.rect = m_transform.mapRect(target);
        commands.push_back(command);
    }
    void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        QVXRecordedCommand command = Make(QVXRecordedCommand::Image);
        command.rect = m_transform.mapRect(target);
        commands.push_back(command);
    }

private:
    QVXRecordedCommand Make(QVXRecordedCommand::Kind kind) const
    {
        QVXRecordedCommand command;
        command.kind = kind;
        // An invalid colour marks a missing pen, which keeps it apart from a real black one.
        command.pen = m_pen.style() == Qt::NoPen ? QColor() : m_pen.color();
        command.penWidth = m_pen.widthF();
        command.penCosmetic = m_pen.isCosmetic();
        if (m_pen.style() != Qt::NoPen && m_pen.style() != Qt::SolidLine)
            command.penDashes = m_pen.dashPattern();
        command.brush = m_brush.style() == Qt::NoBrush ? QColor() : m_brush.color();
        command.font = m_font;
        command.scale = m_transform.m22();
        command.clip = m_clip;
        return command;
    }

    // A null m_clip means no clip, so an intersection with nothing before it takes the bounds
    // whole. With a clip of 0..100 on both axes, intersecting with 50..150 leaves 50..100; a
    // replacing operation drops the old clip.
    void Clip(Qt::ClipOperation operation, const QRectF& bounds)
    {
        if (operation == Qt::NoClip)
            m_clip = QRectF();
        else if (operation == Qt::IntersectClip && !m_clip.isNull())
            m_clip = m_clip.intersected(bounds);
        else
            m_clip = bounds;
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    QFont m_font;
    QRectF m_clip;
};
} // namespace

QVXRecordingPaintDevice::QVXRecordingPaintDevice(int widthDots, int heightDots, int dotsPerInch)
    : m_width(widthDots), m_height(heightDots), m_dpi(dotsPerInch),
      m_engine(std::make_unique<RecordingEngine>())
{
}

QVXRecordingPaintDevice::~QVXRecordingPaintDevice() = default;

QPaintEngine* QVXRecordingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

std::vector<QVXRecordedCommand>& QVXRecordingPaintDevice::Commands()
{
    // The cast holds because the constructor stores a RecordingEngine. The caller gets the live
    // list, so further drawing may move its elements.
    return static_cast<RecordingEngine*>(m_engine.get())->commands;
}

std::vector<QVXRecordedCommand> QVXRecordingPaintDevice::OfKind(QVXRecordedCommand::Kind kind) const
{
    std::vector<QVXRecordedCommand> found;
    for (const QVXRecordedCommand& command : static_cast<RecordingEngine*>(m_engine.get())->commands)
        if (command.kind == kind)
            found.push_back(command);
    return found;
}

std::vector<QVXRecordedCommand> QVXRecordingPaintDevice::Texts() const
{
    return OfKind(QVXRecordedCommand::Text);
}

std::vector<QRectF> QVXRecordingPaintDevice::NumberBoxes()
{
    std::vector<QRectF> boxes;
    for (const QVXRecordedCommand& text : Texts())
    {
        bool number = false;
        text.text.toDouble(&number);
        if (!number)
            continue;
        const QFontMetricsF metrics(text.font, this);
        boxes.emplace_back(text.position.x(), text.position.y() - metrics.ascent() * text.scale,
                           metrics.horizontalAdvance(text.text) * text.scale, metrics.height() * text.scale);
    }
    return boxes;
}

void QVXRecordingPaintDevice::Clear()
{
    Commands().clear();
}

int QVXRecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric)
    {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        // An inch is 25.4 mm and the fraction is cut off: 400 dots at 96 dpi are 105.83 mm,
        // reported as 105.
        return int(m_width * 25.4 / m_dpi);
    case PdmHeightMM:
        return int(m_height * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
