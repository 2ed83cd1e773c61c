/*
 * Paints a line through three-dimensional points inside a turned box. Draw lays out the header and
 * plot area, has ComputeAxes settle the ranges, copies the axes into the layout and fits the
 * projection; walls, axes and trace follow, each painted over the one before. A data value becomes
 * a fraction of its axis range, then a box coordinate by subtracting 0.5, then a pixel through the
 * projection. The painting helpers take the projection from the layout but labels from m_axes, and
 * the two agree because the copy is made right after the ranges are computed.
 */
#include "QVXChart3D.h"

#include "QVXChartPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// DrawTrace compares the trace colour with this value too, so changing it also changes which
// traces keep their colour in monochrome.
constexpr QVXColorRef WALL_GRID_COLOUR = 0xC0C0C0;
constexpr QVXColorRef WALL_EDGE_COLOUR = 0x808080;
constexpr QVXColorRef BACKGROUND = 0xFFFFFF;
constexpr QVXColorRef FOREGROUND = 0;
// Room round the box for ticks, labels and titles, in label-font heights.
constexpr double MARGIN_FONT_HEIGHTS = 3.2;
// The distances of labels and titles from the axis are multiples of the tick length, so they grow
// with it.
constexpr double TICK_FONT_HEIGHTS = 0.4;

// A vector of 1e-9 or less yields (0, 1) instead of a division by zero. An axis seen end on
// shrinks to such a point, and DrawAxis still needs a direction for its ticks.
QPointF Unit(const QPointF& v)
{
    double length = std::hypot(v.x(), v.y());
    return length > 1e-9 ? v / length : QPointF(0, 1);
}

// The two other axes of an axis.
void OtherAxes(int axis, int& first, int& second)
{
    // The pair comes in ascending order: axis 0 gives 1 and 2, axis 1 gives 0 and 2, axis 2 gives
    // 0 and 1. DrawAxis relies on Z being the second one for X and Y.
    first = axis == 0 ? 1 : 0;
    second = axis == 2 ? 1 : 2;
}
} // namespace

// Works from the axes copied at drawing time, so a later change to the chart does not move the
// result. A fraction of 0.5 becomes 0, the middle of the box.
QPointF QVXChart3DLayout::ToPixel(double x, double y, double z) const
{
    return projection.ToPixel(axes[0].ToFraction(x) - 0.5, axes[1].ToFraction(y) - 0.5,
                              axes[2].ToFraction(z) - 0.5);
}

QVXChart3D::QVXChart3D() : m_font(QStringLiteral("Arial"), 9), m_headerFont(QStringLiteral("Arial"), 12) {}

// An angle that is not finite is stored as it is and counts as 0 when Draw builds the projection.
void QVXChart3D::SetRotation(double xDegrees, double yDegrees, double zDegrees)
{
    m_rotation[0] = xDegrees;
    m_rotation[1] = yDegrees;
    m_rotation[2] = zDegrees;
}

// Each end is judged by itself: a minimum of 0 with a NaN maximum fixes the lower end and leaves
// the upper one automatic.
void QVXChart3D::SetAxisRange(AxisId axis, double minimum, double maximum)
{
    QVXChartAxis& a = m_axes[axis];
    a.manualMin = minimum;
    a.manualMax = maximum;
    a.minIsManual = std::isfinite(minimum);
    a.maxIsManual = std::isfinite(maximum);
}

void QVXChart3D::SetAutomaticRange(AxisId axis)
{
    m_axes[axis].minIsManual = false;
    m_axes[axis].maxIsManual = false;
}

// The axis ranges still belong to the old points until ComputeAxes or Draw runs.
void QVXChart3D::SetData(std::vector<QVXChartPoint3D> points, double hole)
{
    m_points = std::move(points);
    m_hole = hole;
}

// One bad coordinate rules out the whole point. The match with the hole value is exact, and NaN or
// infinity counts as a hole whatever that value is.
bool QVXChart3D::IsHole(const QVXChartPoint3D& point) const
{
    return point.x == m_hole || point.y == m_hole || point.z == m_hole || !std::isfinite(point.x) ||
           !std::isfinite(point.y) || !std::isfinite(point.z);
}

void QVXChart3D::ComputeAxes()
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Starting from reversed extremes lets the first point set both ends: 3, 7, 5 ends as 3
        // and 7. With no usable point ComputeRange receives low above high.
        double low = std::numeric_limits<double>::max();
        double high = -low;
        for (const QVXChartPoint3D& point : m_points)
        {
            // Skipped for all three axes even if just one coordinate is a hole, so the ranges
            // cover the same points that DrawTrace joins.
            if (IsHole(point))
                continue;
            double value = axis == 0 ? point.x : axis == 1 ? point.y : point.z;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        m_axes[axis].ComputeRange(low, high);
    }
}

double QVXChart3D::BoxCoordinate(int axis, double value) const
{
    return m_axes[axis].ToFraction(value) - 0.5;
}

QVXChart3DLayout QVXChart3D::Draw(QPainter& painter, const QRectF& target, bool monochrome)
{
    QVXChart3DLayout layout;
    layout.target = target;
    // Both ways out of this method restore the painter, so the clip, fonts and pens set here do
    // not reach the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(target, QVXToQColor(BACKGROUND));
    painter.setClipRect(target);

    // Header lines, centred at the top.
    QFontMetricsF headerMetrics(m_headerFont, painter.device());
    // Runs down the page as lines are added. With a header height of 20 and a target top of 0, two
    // lines start at 6 and 26 and leave this at 46, where the plot area's own spacing begins.
    double top = target.top() + headerMetrics.height() * 0.3;
    painter.setFont(m_headerFont);
    painter.setPen(QVXToQColor(monochrome ? FOREGROUND : m_headerColour));
    for (const QString& line : m_header)
    {
        QRectF lineRect(target.left(), top, target.width(), headerMetrics.height());
        painter.drawText(lineRect, Qt::AlignHCenter | Qt::AlignVCenter, line);
        top += headerMetrics.height();
    }

    QFontMetricsF metrics(m_font, painter.device());
    // A label height of 15 gives 48 on the left, right and bottom, so a target 400 wide leaves 304
    // for the box. Above the box there is just half a label height.
    const double margin = metrics.height() * MARGIN_FONT_HEIGHTS;
    layout.plotArea =
        QRectF(target.left() + margin, top + metrics.height() * 0.5, target.width() - 2 * margin,
               target.bottom() - top - margin - metrics.height() * 0.5);
    // Has to come before the axes are copied into the layout, or the returned mapping would use
    // older ranges than the drawing.
    ComputeAxes();
    for (int axis = 0; axis < 3; ++axis)
        layout.axes[axis] = m_axes[axis];
    layout.projection = QVXChart3DProjection(m_rotation[0], m_rotation[1], m_rotation[2]);
    // A target too small for its margins gives a zero or negative size here. Background and header
    // are already painted; the emptied plot area makes the layout's IsValid false.
    if (layout.plotArea.width() <= 0 || layout.plotArea.height() <= 0)
    {
        layout.plotArea = QRectF();
        painter.restore();
        return layout;
    }
    // Every ToPixel call below depends on the scale and centre set here. The fit covers the box
    // alone; ticks, labels and titles use the margins.
    layout.projection.FitInto(layout.plotArea);

    painter.setFont(m_font);
    DrawWalls(painter, layout);
    QPointF boxCentre = layout.projection.ToPixel(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis)
        DrawAxis(painter, layout, axis, boxCentre);
    DrawTrace(painter, layout, monochrome);
    painter.restore();
    return layout;
}

void QVXChart3D::DrawWalls(QPainter& painter, const QVXChart3DLayout& layout)
{
    const QVXChart3DProjection& view = layout.projection;
    // Places three coordinates by axis number so that one loop serves all three walls. The three
    // axis numbers must differ, or one value would overwrite another.
    auto corner = [](int axis, double side, int a, double u, int b, double v)
    {
        double c[3] = {0, 0, 0};
        c[axis] = side;
        c[a] = u;
        c[b] = v;
        return QVXChartPoint3D{c[0], c[1], c[2]};
    };
    auto pixel = [&view](const QVXChartPoint3D& p) { return view.ToPixel(p.x, p.y, p.z); };
    // The box's centre has depth 0 and depth grows away from the viewer, so a positive depth at
    // the middle of the +0.5 face makes that face the far one. With all angles 0, Y gets 0.5,
    // while X and Z have depth 0 and get -0.5.
    for (int axis = 0; axis < 3; ++axis)
    {
        // The wall across this axis on the side away from the viewer.
        double side =
            view.Rotate(axis == 0 ? 0.5 : 0, axis == 1 ? 0.5 : 0, axis == 2 ? 0.5 : 0).depth > 0 ? 0.5 : -0.5;
        int a = 0;
        int b = 0;
        OtherAxes(axis, a, b);
        painter.setPen(QPen(QVXToQColor(WALL_GRID_COLOUR), 0));
        // Takes every label value, not the thinned list DrawAxis uses, so a grid line may meet the
        // axis where no label is printed.
        for (double value : m_axes[a].LabelValues())
        {
            double u = BoxCoordinate(a, value);
            painter.drawLine(pixel(corner(axis, side, a, u, b, -0.5)),
                             pixel(corner(axis, side, a, u, b, 0.5)));
        }
        for (double value : m_axes[b].LabelValues())
        {
            double v = BoxCoordinate(b, value);
            painter.drawLine(pixel(corner(axis, side, a, -0.5, b, v)),
                             pixel(corner(axis, side, a, 0.5, b, v)));
        }
        painter.setPen(QPen(QVXToQColor(WALL_EDGE_COLOUR), 0));
        QPolygonF outline;
        // The corners go round the wall in order; swapping two neighbours would make the outline
        // cross itself.
        outline << pixel(corner(axis, side, a, -0.5, b, -0.5)) << pixel(corner(axis, side, a, 0.5, b, -0.5))
                << pixel(corner(axis, side, a, 0.5, b, 0.5)) << pixel(corner(axis, side, a, -0.5, b, 0.5));
        painter.drawPolygon(outline);
    }
}

void QVXChart3D::DrawAxis(QPainter& painter, const QVXChart3DLayout& layout, int axis,
                          const QPointF& boxCentre)
{
    const QVXChart3DProjection& view = layout.projection;
    int a = 0;
    int b = 0;
    OtherAxes(axis, a, b);
    auto point = [axis, a, b](double along, double u, double v)
    {
        double c[3] = {0, 0, 0};
        c[axis] = along;
        c[a] = u;
        c[b] = v;
        return QVXChartPoint3D{c[0], c[1], c[2]};
    };
    // The horizontal axes run along the front edge of the floor; the
    // vertical axis along the leftmost upright edge.
    double bestU = -0.5;
    double bestV = -0.5;
    // The lowest score wins: pixel x for the Z axis, depth for the others. The comparison is
    // strict, so a tie keeps the edge tried first, with -0.5 before 0.5.
    double bestScore = std::numeric_limits<double>::max();
    for (double u : {-0.5, 0.5})
        for (double v : {-0.5, 0.5})
        {
            QVXChartPoint3D middle = point(0.0, u, v);
            double score = 0.0;
            if (axis == ZAxis)
                score = view.ToPixel(middle.x, middle.y, middle.z).x();
            else
            {
                if (v != -0.5) // the floor: z is the second other axis of X and Y
                    continue;
                score = view.Rotate(middle.x, middle.y, middle.z).depth;
            }
            if (score < bestScore)
            {
                bestScore = score;
                bestU = u;
                bestV = v;
            }
        }
    m_edge[axis][0] = bestU;
    m_edge[axis][1] = bestV;

    auto pixelAt = [&](double along)
    {
        QVXChartPoint3D p = point(along, bestU, bestV);
        return view.ToPixel(p.x, p.y, p.z);
    };
    QPointF start = pixelAt(-0.5);
    QPointF end = pixelAt(0.5);
    QPointF middle = pixelAt(0.0);
    QPointF along = Unit(end - start);
    // Ticks and labels point away from the box, square to the axis on the page.
    QPointF outward(-along.y(), along.x());
    // Pixel y grows downwards, so an axis running left to right first gets (0, 1), down the page.
    // If the axis lies above the box's centre, that points inwards and is turned round.
    if (QPointF::dotProduct(outward, middle - boxCentre) < 0)
        outward = -outward;

    QFontMetricsF metrics(m_font, painter.device());
    const double tick = metrics.height() * TICK_FONT_HEIGHTS;
    painter.setPen(QPen(QVXToQColor(FOREGROUND), 0));
    painter.drawLine(start, end);
    double labelExtent = 0.0;
    // Where a label lies along the axis on the page; labels that would
    // run into each other are thinned as on a flat chart.
    auto extent = [&](double value)
    {
        const QPointF at = pixelAt(BoxCoordinate(axis, value));
        const QString text = m_axes[axis].LabelText(value);
        // Half the label's size as measured along the slanted axis, plus a quarter height of
        // padding. On a level axis a label 30 wide and 12 high gives 15 + 0 + 3 = 18.
        const double half = std::abs(along.x()) * metrics.horizontalAdvance(text) / 2 +
                            std::abs(along.y()) * metrics.height() / 2 + metrics.height() / 4;
        const double centre = QPointF::dotProduct(at, along);
        return std::pair{centre - half, centre + half};
    };
    for (double value : m_axes[axis].LabelValuesApart(extent))
    {
        QPointF at = pixelAt(BoxCoordinate(axis, value));
        painter.drawLine(at, at + outward * tick);
        QString text = m_axes[axis].LabelText(value);
        QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        // Distance from the tick's end to the label's centre along `outward`.
        double reach = std::abs(outward.x()) * size.width() / 2 + std::abs(outward.y()) * size.height() / 2;
        // Twice the reach is the label's full depth away from the axis; the largest one tells the
        // title how far out to stand.
        labelExtent = std::max(labelExtent, 2 * reach);
        // Leaves half a tick between the tick's end and the label, whatever the slant.
        QPointF centre = at + outward * (tick * 1.5 + reach);
        painter.drawText(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                                size.height()),
                         Qt::AlignCenter, text);
    }
    const QString& title = m_axes[axis].title;
    if (title.isEmpty())
        return;
    // The upright axis's title reads upwards, so it needs little room across.
    const bool upright = axis == ZAxis;
    QSizeF size(metrics.horizontalAdvance(title), metrics.height());
    // Reach and clamping need the size as seen on the page, while the text itself is drawn with
    // the unturned size inside the rotated painter.
    QSizeF onPage = upright ? size.transposed() : size;
    double reach = std::abs(outward.x()) * onPage.width() / 2 + std::abs(outward.y()) * onPage.height() / 2;
    // Labels end at 1.5 ticks plus their extent, so 2 ticks leave half a tick before the title.
    QPointF centre = middle + outward * (tick * 2 + labelExtent + reach);
    // Never let a title leave the chart's rectangle.
    const QRectF& bounds = layout.target;
    // std::clamp needs its upper bound no lower than its lower one, which the inner max ensures
    // for a title wider than the target. With bounds 0 to 100 and a title 140 wide, both become 70
    // and the title starts at the left edge.
    centre.setX(
        std::clamp(centre.x(), bounds.left() + onPage.width() / 2,
                   std::max(bounds.left() + onPage.width() / 2, bounds.right() - onPage.width() / 2)));
    centre.setY(
        std::clamp(centre.y(), bounds.top() + onPage.height() / 2,
                   std::max(bounds.top() + onPage.height() / 2, bounds.bottom() - onPage.height() / 2)));
    painter.save();
    // Moving before rotating turns the text about its own centre; the other order would swing the
    // offset round as well.
    painter.translate(centre);
    if (upright)
        painter.rotate(-90.0);
    painter.drawText(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                     Qt::AlignCenter, title);
    painter.restore();
}

void QVXChart3D::DrawTrace(QPainter& painter, const QVXChart3DLayout& layout, bool monochrome)
{
    if (m_lineStyle.linePattern == QVXChartLine::None)
        return;
    QVXColorRef colour = m_lineStyle.colour;
    // A trace in the wall grid's grey or the background's white keeps its colour; others turn
    // black.
    if (monochrome && colour != WALL_GRID_COLOUR && colour != BACKGROUND)
        colour = FOREGROUND;
    QPen pen(QVXToQColor(colour), std::max(1, m_lineStyle.width));
    pen.setStyle(QVXChartPaint::PenStyleOf(m_lineStyle.linePattern));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF run;
    // A run of one point draws nothing but is still cleared, or it would be joined to the next run
    // across the hole. For A, hole, B, C just the line from B to C appears.
    auto flush = [&painter, &run]
    {
        if (run.size() >= 2)
            painter.drawPolyline(run);
        run.clear();
    };
    for (const QVXChartPoint3D& point : m_points)
    {
        if (IsHole(point))
        {
            flush();
            continue;
        }
        run << layout.ToPixel(point.x, point.y, point.z);
    }
    // Data need not end with a hole, so the last run is still waiting here.
    flush();
}
