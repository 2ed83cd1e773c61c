#pragma once

#include "QVXColorRef.h"

class QFont;
class QFontMetricsF;
class QPainter;
class QVXChartAxis;
class QVXChartLayout;

// The grid, the frame and the axes of a chart with their ticks, labels and
// titles, drawn in the chart pixels of a layout and with its axis ranges.
namespace QVXChartAxesPainter
{
// Height the labels of a bottom axis take below its ticks.
double BottomLabelDepth(const QVXChartAxis& axis, const QFontMetricsF& metrics);
// y2Shown: the right axis is shown (its grid only when it has a spacing).
void DrawGrid(QPainter& painter, const QVXChartLayout& layout, QVXColorRef gridColour, bool y2Shown);
// font: the labels' font, scaled to chart pixels.
void DrawAxes(QPainter& painter, const QVXChartLayout& layout, const QFont& font, QVXColorRef foreground,
              bool frameShown, bool y2Shown);
} // namespace QVXChartAxesPainter
