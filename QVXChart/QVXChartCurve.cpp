/*
 * Measures the data sets of one curve and paints them as lines, bars or areas, or as a band
 * between two sets. DataExtent gives the limits of the shown values, and the drawing methods map
 * each point to pixels through the layout, whose axes must have their ranges by then. Areas are
 * painted in two passes, DrawFills and then Draw, so that other parts of the chart can go between
 * fill and edge line. All of them share the data, the curve type and the styles per set, and leave
 * out holes and non-finite values.
 */
#include "QVXChartCurve.h"

#include "QVXChartLayout.h"
#include "QVXChartPaint.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

using namespace QVXChartPaint;

namespace
{
// Share of the space between neighbouring x values that the bars fill; the other fifth stays as a
// gap between clusters.
const double BAR_CLUSTER_WIDTH = 0.8;

// Infinite or NaN values are treated like holes, since one of them would spoil the extent or the
// pixel positions.
bool Unusable(const QVXChartData& data, double x, double y)
{
    return data.IsHole(x, y) || !std::isfinite(x) || !std::isfinite(y);
}
} // namespace

// Sets skipped by the resize get a copy of the default style as it is now: setting set 3 first
// also fills 0 to 2. A later change of the default does not reach these copies.
void QVXChartCurve::SetStyle(int set, const QVXChartStyle& style)
{
    if (set < 0)
        return;
    if (int(m_styles.size()) <= set)
        m_styles.resize(size_t(set) + 1, m_defaultStyle);
    m_styles[size_t(set)] = style;
}

QVXChartStyle QVXChartCurve::Style(int set) const
{
    if (set >= 0 && set < int(m_styles.size()))
        return m_styles[size_t(set)];
    return m_defaultStyle;
}

// Capped at the number of points so that loops cannot run past the data; a set without points
// gives -1 at most. The data must be set, which callers check first.
int QVXChartCurve::LastPoint(int set) const
{
    return std::min(m_data->GetLastPoint(set), m_data->GetNumPoints(set) - 1);
}

QVXChartCurve::Extent QVXChartCurve::DataExtent(bool logX, bool logY) const
{
    const double none = std::numeric_limits<double>::infinity();
    // Each range starts inverted, with low above high. If no value is found it stays so, which is
    // the form QVXChartAxis::ComputeRange takes as no data.
    Extent extent{none, -none, none, -none, none};
    if (!m_data)
        return extent;
    const QVXChartData& data = *m_data;
    const bool stacked = m_type == StackingBar;
    const bool bars = IsBars();
    std::map<int, std::pair<double, double>> stackSums; // point -> (positive, negative)
    for (int set = 0; set < data.GetNumSets(); ++set)
    {
        if (!data.IsShown(set))
            continue;
        int last = LastPoint(set);
        double previousX = none;
        for (int point = data.GetFirstPoint(set); point <= last; ++point)
        {
            double x = data.GetXElement(set, point);
            double y = data.GetYElement(set, point);
            if (Unusable(data, x, y))
                continue;
            if (!(logX && x <= 0.0))
            {
                extent.xLow = std::min(extent.xLow, x);
                extent.xHigh = std::max(extent.xHigh, x);
            }
            // Only neighbours within the same set are compared, and equal x values are ignored, as
            // a spacing of zero would leave no width for bars.
            if (bars && previousX != none && x != previousX)
                extent.barSpacing = std::min(extent.barSpacing, std::fabs(x - previousX));
            previousX = x;
            if (stacked)
            {
                // Positive and negative values pile up separately for each point index: 3, -2 and
                // 4 give the sums 7 and -2, the two ends of the stack. A new entry starts at zero
                // for both.
                auto& sums = stackSums[point];
                (y >= 0 ? sums.first : sums.second) += y;
                continue;
            }
            if (logY && y <= 0.0)
                continue;
            extent.yLow = std::min(extent.yLow, y);
            extent.yHigh = std::max(extent.yHigh, y);
        }
    }
    for (const auto& [point, sums] : stackSums)
    {
        extent.yLow = std::min(extent.yLow, sums.second);
        extent.yHigh = std::max(extent.yHigh, sums.first);
    }
    // The check keeps an empty extent empty; without it, taking in zero would turn the infinite
    // limits into a range from 0 to 0 that looks like data.
    if (bars && extent.yLow <= extent.yHigh)
    {
        // Bars grow from zero.
        extent.yLow = std::min(extent.yLow, 0.0);
        extent.yHigh = std::max(extent.yHigh, 0.0);
    }
    return extent;
}

void QVXChartCurve::AddLegendEntries(std::vector<LegendEntry>& entries) const
{
    if (!m_data)
        return;
    // Sets without a label get no entry. The last field is false for the Plot and Pie types and
    // true for the others.
    for (int set = 0; set < m_data->GetNumSets(); ++set)
        if (m_data->IsShown(set) && !m_data->GetSetLabel(set).empty())
            entries.push_back({QString::fromStdString(m_data->GetSetLabel(set)), Style(set),
                               m_type != Plot && m_type != Pie});
}

void QVXChartCurve::DrawFills(QPainter& painter, const QVXChartLayout& layout) const
{
    // Only areas have a fill pass; for other types this call paints nothing, and Draw does all the
    // work.
    if (m_data && m_type == Area)
        DrawAreas(painter, layout, true);
}

void QVXChartCurve::Draw(QPainter& painter, const QVXChartLayout& layout, QVXColorRef foreground,
                         const Bar3D& bar3d) const
{
    if (!m_data)
        return;
    switch (m_type)
    {
    case Bar:
        DrawBars(painter, layout, false, foreground, bar3d);
        return;
    case StackingBar:
        DrawBars(painter, layout, true, foreground, bar3d);
        return;
    case Area:
        DrawAreas(painter, layout, false);
        return;
    default:
        for (int set = 0; set < m_data->GetNumSets(); ++set)
            if (m_data->IsShown(set))
                DrawLineSet(painter, layout, set, m_data->GetFirstPoint(set));
    }
}

// Draws one set from fromPoint on, or from its first point if that is later, so a caller can leave
// out the beginning of a line.
void QVXChartCurve::DrawLineSet(QPainter& painter, const QVXChartLayout& layout, int set, int fromPoint) const
{
    const QVXChartData& data = *m_data;
    QVXChartStyle style = Style(set);
    int last = LastPoint(set);
    int first = std::max(fromPoint, data.GetFirstPoint(set));
    bool logX = layout.x.logarithmic;
    bool logY = (m_group == 2 ? layout.y2 : layout.y).logarithmic;

    // A hole, or a value a logarithmic axis cannot show, ends the run.
    std::vector<QPointF> run;
    std::vector<QPointF> symbols;
    // Ends the current run and paints it as one line. A single point between two holes makes no
    // line, but its symbol is still drawn because symbols are collected separately.
    auto flush = [&]
    {
        if (run.size() >= 2 && style.linePattern != QVXChartLine::None)
        {
            painter.setPen(DataPenOf(style, painter));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(run.data(), int(run.size()));
        }
        run.clear();
    };
    for (int point = first; point <= last; ++point)
    {
        double x = data.GetXElement(set, point);
        double y = data.GetYElement(set, point);
        if (Unusable(data, x, y) || (logX && x <= 0) || (logY && y <= 0))
        {
            flush();
            continue;
        }
        QPointF pixel = layout.ChartPixel(m_group, x, y);
        run.push_back(pixel);
        symbols.push_back(pixel);
    }
    // The last run usually ends with the data and not at a hole, so it has to be painted here.
    flush();
    // Symbols come after all lines of the set so that no line crosses them.
    for (const QPointF& pixel : symbols)
        DrawSymbol(painter, pixel, style);
}

void QVXChartCurve::DrawBars(QPainter& painter, const QVXChartLayout& layout, bool stacked,
                             QVXColorRef foreground, const Bar3D& bar3d) const
{
    const QVXChartData& data = *m_data;
    std::vector<int> shownSets;
    for (int set = 0; set < data.GetNumSets(); ++set)
        if (data.IsShown(set))
            shownSets.push_back(set);
    if (shownSets.empty())
        return;

    // Bar width from the closest spacing of x values.
    double spacing = std::numeric_limits<double>::infinity();
    // The gaps are taken between neighbouring points of each shown set. Repeated x values and x
    // holes are left out, since they would give a zero or meaningless width.
    for (int set : shownSets)
        for (int point = data.GetFirstPoint(set) + 1, last = LastPoint(set); point <= last; ++point)
        {
            double gap = std::fabs(data.GetXElement(set, point) - data.GetXElement(set, point - 1));
            if (gap > 0 && !data.IsHole(data.GetXElement(set, point), 0) &&
                !data.IsHole(data.GetXElement(set, point - 1), 0))
                spacing = std::min(spacing, gap);
        }
    // With a single point, or only equal x values, there is no gap to measure, and the bars are
    // sized for a spacing of one axis unit.
    if (!std::isfinite(spacing))
        spacing = 1.0;
    const QVXChartAxis& valueAxis = m_group == 2 ? layout.y2 : layout.y;
    // The spacing becomes pixels as the distance between two mapped points. On an inverted layout
    // the x values run vertically, so the y difference counts there.
    const QPointF spaced = layout.ChartPixel(m_group, spacing, 0);
    const QPointF origin = layout.ChartPixel(m_group, 0, 0);
    double clusterPixels = std::fabs(spaced.x() - origin.x()) * BAR_CLUSTER_WIDTH;
    if (layout.inverted)
        clusterPixels = std::fabs(spaced.y() - origin.y()) * BAR_CLUSTER_WIDTH;
    // Stacked sets share the full width, others split it: 50 pixels of spacing give a cluster of
    // 40, and two sets get bars of 20.
    double barPixels = stacked ? clusterPixels : clusterPixels / double(shownSets.size());
    double depth = barPixels * bar3d.depthPercent / 100.0;
    // The depth is a percentage of the bar width. With rotation and elevation 0, a depth of 10
    // shifts the rear edge by about 7.1 pixels across and 3.8 up.
    double depthX = depth * std::cos(bar3d.rotation * M_PI / 180.0 + M_PI / 4);
    double depthY = depth * std::sin(bar3d.elevation * M_PI / 180.0 + M_PI / 8);
    // Bars start at zero if the axis shows it, otherwise at the nearer end: on a range of 20 to
    // 100 they start at 20. A logarithmic axis has no zero, so its minimum serves.
    double zero = valueAxis.logarithmic ? valueAxis.Min() : std::clamp(0.0, valueAxis.Min(), valueAxis.Max());

    std::map<int, std::pair<double, double>> stackTops; // point -> (positive, negative)
    for (size_t order = 0; order < shownSets.size(); ++order)
    {
        int set = shownSets[order];
        QVXChartStyle style = Style(set);
        int last = LastPoint(set);
        for (int point = data.GetFirstPoint(set); point <= last; ++point)
        {
            double x = data.GetXElement(set, point);
            double y = data.GetYElement(set, point);
            if (Unusable(data, x, y))
                continue;
            double base = zero;
            double top = y;
            if (stacked)
            {
                auto& tops = stackTops[point];
                // The reference moves the stored end of the stack, so the next set continues from
                // there: 3, -2 and 4 are drawn as 0 to 3, 0 to -2 and 3 to 7. This relies on the
                // sets being visited in the outer loop.
                double& end = y >= 0 ? tops.first : tops.second;
                base = end;
                end += y;
                top = end;
            }
            QPointF from = layout.ChartPixel(m_group, x, base);
            QPointF to = layout.ChartPixel(m_group, x, top);
            // Centres the cluster on the x value: two bars of 20 pixels are shifted by -10 and
            // +10, three by -20, 0 and +20.
            const double offset = stacked ? 0 : (order - (shownSets.size() - 1) / 2.0) * barPixels;
            QRectF bar;
            // The smaller and larger pixel are sorted in both layouts, because negative values and
            // reversed axes swap the two ends and would give a rectangle of negative size.
            if (layout.inverted)
            {
                double centre = from.y() + offset;
                bar = QRectF(QPointF(std::min(from.x(), to.x()), centre - barPixels / 2),
                             QPointF(std::max(from.x(), to.x()), centre + barPixels / 2));
            }
            else
            {
                double centre = from.x() + offset;
                bar = QRectF(QPointF(centre - barPixels / 2, std::min(from.y(), to.y())),
                             QPointF(centre + barPixels / 2, std::max(from.y(), to.y())));
            }
            painter.setPen(QPen(ColourOf(foreground), 1));
            // Top and side faces are drawn for upright bars only, and before the front so that its
            // outline ends up on top. Pixel y grows downwards, hence the negated depthY.
            if (depth > 0 && !layout.inverted)
            {
                QPolygonF topFace({bar.topLeft(), bar.topLeft() + QPointF(depthX, -depthY),
                                   bar.topRight() + QPointF(depthX, -depthY), bar.topRight()});
                QPolygonF sideFace({bar.topRight(), bar.topRight() + QPointF(depthX, -depthY),
                                    bar.bottomRight() + QPointF(depthX, -depthY), bar.bottomRight()});
                painter.setBrush(ColourOf(style.colour).darker(130));
                painter.drawPolygon(topFace);
                painter.setBrush(ColourOf(style.colour).darker(160));
                painter.drawPolygon(sideFace);
            }
            painter.setBrush(SolidUnlessHatched(style));
            painter.drawRect(bar);
        }
    }
}

void QVXChartCurve::DrawAreas(QPainter& painter, const QVXChartLayout& layout, bool fillPass) const
{
    // Each set is filled from its edge line down to the bottom of the frame,
    // in set order, so a later area covers an earlier one. The fills go down
    // in the fill pass (under the grid), the edge lines with the data.
    const QVXChartData& data = *m_data;
    for (int set = 0; set < data.GetNumSets(); ++set)
    {
        if (!data.IsShown(set))
            continue;
        QVXChartStyle style = Style(set);
        int last = LastPoint(set);
        std::vector<QPointF> run;
        // Ends the run in either pass. Both passes split the data at the same holes, so fill and
        // edge line cover the same stretches; a run of one point paints nothing.
        auto fill = [&]
        {
            if (run.size() >= 2)
            {
                if (fillPass)
                {
                    QPolygonF polygon;
                    // The outline goes from the frame bottom under the first point, along the
                    // data, to the bottom under the last. It has no pen, as the edge line belongs
                    // to the other pass.
                    polygon << QPointF(run.front().x(), layout.frame.bottom());
                    for (const QPointF& pixel : run)
                        polygon << pixel;
                    polygon << QPointF(run.back().x(), layout.frame.bottom());
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(BrushOf(style.fillPattern, style.colour));
                    painter.drawPolygon(polygon);
                }
                else if (style.linePattern != QVXChartLine::None)
                {
                    painter.setPen(DataPenOf(style, painter));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawPolyline(run.data(), int(run.size()));
                }
            }
            run.clear();
        };
        for (int point = data.GetFirstPoint(set); point <= last; ++point)
        {
            double x = data.GetXElement(set, point);
            double y = data.GetYElement(set, point);
            if (Unusable(data, x, y))
            {
                fill();
                continue;
            }
            run.push_back(layout.ChartPixel(m_group, x, y));
        }
        // Closes the stretch that reaches the last point, which no hole has ended.
        fill();
    }
}

void QVXChartCurve::DrawBand(QPainter& painter, const QVXChartLayout& layout, int upperSet, int lowerSet,
                             const QBrush& brush) const
{
    if (!m_data || !m_data->IsShown(upperSet) || !m_data->IsShown(lowerSet))
        return;
    const QVXChartData& data = *m_data;
    bool logX = layout.x.logarithmic;
    bool logY = (m_group == 2 ? layout.y2 : layout.y).logarithmic;
    // Collects the pixels of one edge. Unlike in a line, a hole does not split the band: the point
    // is left out and the edge runs straight on to the next usable one.
    auto edge = [&](int set)
    {
        std::vector<QPointF> points;
        const int last = LastPoint(set);
        for (int point = std::max(0, data.GetFirstPoint(set)); point <= last; ++point)
        {
            double x = data.GetXElement(set, point);
            double y = data.GetYElement(set, point);
            if (Unusable(data, x, y) || (logX && x <= 0) || (logY && y <= 0))
                continue;
            points.push_back(layout.ChartPixel(m_group, x, y));
        }
        return points;
    };
    std::vector<QPointF> upper = edge(upperSet);
    std::vector<QPointF> lower = edge(lowerSet);
    // Both edges must have a point, and a polygon needs three in all; one upper and two lower
    // points already make a triangle.
    if (upper.empty() || lower.empty() || upper.size() + lower.size() < 3)
        return;
    QPolygonF polygon;
    for (const QPointF& pixel : upper)
        polygon << pixel;
    // The lower edge is added backwards so that the outline runs around the band. In forward order
    // it would jump from the end of the upper edge to the start of the lower one and cross itself.
    for (auto pixel = lower.rbegin(); pixel != lower.rend(); ++pixel)
        polygon << *pixel;
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPolygon(polygon);
}
