#pragma once

#include "QVXChartData.h"
#include "QVXChartStyle.h"
#include "QVXColorRef.h"

#include <QBrush>
#include <QString>

#include <vector>

class QPainter;
class QVXChartLayout;

using QVXChartStyleList = std::vector<QVXChartStyle>;

// One data object of a chart with how it is drawn: its sets as lines and
// points, as bars (side by side or stacked) or as filled areas. Group 1
// maps on the left Y axis, group 2 on the right one. Draws in the chart
// pixels of a layout and changes nothing while drawing.
class QVXChartCurve
{
public:
    enum Type
    {
        Plot = 1,
        Bar = 2,
        StackingBar = 3,
        Pie = 4, // drawn as a plot
        Area = 5,
    };
    // Depth of three-dimensional bars in per cent of the bar width, and the
    // view's elevation and rotation in degrees.
    struct Bar3D
    {
        int depthPercent = 0;
        double elevation = 0.0;
        double rotation = 0.0;
    };
    // The values a curve's shown points span (low > high: none), for the
    // axis ranges.
    struct Extent
    {
        double xLow, xHigh, yLow, yHigh;
        // Closest spacing of neighbouring x values of bars (infinite: none).
        double barSpacing;
    };
    struct LegendEntry
    {
        QString label;
        QVXChartStyle style;
        bool filled;
    };

    explicit QVXChartCurve(int group) : m_group(group) {}

    void SetData(QVXChartDataPtr data) { m_data = std::move(data); }
    const QVXChartDataPtr& Data() const { return m_data; }
    // Unknown types draw as a plot.
    void SetType(int type) { m_type = type >= Plot && type <= Area ? type : Plot; }
    int GetType() const { return m_type; }
    bool IsBars() const { return m_type == Bar || m_type == StackingBar; }

    void SetStyle(int set, const QVXChartStyle& style);
    // The style of a set, or the default style for a set without one.
    QVXChartStyle Style(int set) const;
    void SetStyles(const QVXChartStyleList& styles) { m_styles = styles; }
    void SetDefaultStyle(const QVXChartStyle& style) { m_defaultStyle = style; }

    Extent DataExtent(bool logX, bool logY) const;
    // The shown, labelled sets.
    void AddLegendEntries(std::vector<LegendEntry>& entries) const;

    // Area fills, under the grid.
    void DrawFills(QPainter& painter, const QVXChartLayout& layout) const;
    // Lines, bars or the edges of areas; bars are outlined in the foreground colour.
    void Draw(QPainter& painter, const QVXChartLayout& layout, QVXColorRef foreground,
              const Bar3D& bar3d) const;
    // A set's line and points from fromPoint on.
    void DrawLineSet(QPainter& painter, const QVXChartLayout& layout, int set, int fromPoint) const;
    // The band between two sets (upper edge forward, lower edge back).
    void DrawBand(QPainter& painter, const QVXChartLayout& layout, int upperSet, int lowerSet,
                  const QBrush& brush) const;

private:
    int LastPoint(int set) const;
    void DrawBars(QPainter& painter, const QVXChartLayout& layout, bool stacked, QVXColorRef foreground,
                  const Bar3D& bar3d) const;
    void DrawAreas(QPainter& painter, const QVXChartLayout& layout, bool fillPass) const;

    int m_group;
    QVXChartDataPtr m_data;
    int m_type = Plot;
    QVXChartStyleList m_styles;
    QVXChartStyle m_defaultStyle;
};
