#pragma once

#include "QVXChartCurve.h"
#include "QVXColorRef.h"

#include <vector>

class QFont;
class QFontMetricsF;
class QPainter;
class QVXChartLayout;

// The legend of a chart: one row per shown, labelled set, a swatch (a line
// with its point symbol, or a filled box for bars and areas) and the label,
// in a thin frame right of the plot, at its top.
class QVXChartLegend
{
public:
    using Entry = QVXChartCurve::LegendEntry;

    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }

    // Chart pixels the legend takes right of the axes (0: none).
    double Room(const QFontMetricsF& metrics, const std::vector<Entry>& entries) const;
    // axisRoomRight: what the right axis and its labels take beside the frame.
    void Draw(QPainter& painter, const QVXChartLayout& layout, const std::vector<Entry>& entries,
              const QFont& font, double axisRoomRight, QVXColorRef foreground) const;

private:
    bool m_shown = false;
};
