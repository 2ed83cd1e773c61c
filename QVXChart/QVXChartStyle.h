#pragma once

#include "QVXColorRef.h"

// How one data set is drawn. The codes are the ones the graph controls pass.
struct QVXChartStyle
{
    // Line pattern: 1 none, 2 solid, 3 long dash, 4 dotted, 5 short dash,
    // 6 dash-dot; other values draw solid.
    int linePattern = 2;
    // Fill pattern for bars and areas: 1 none, 2 solid, 3 and above hatches.
    int fillPattern = 2;
    QVXColorRef colour = 0;
    int width = 1;
    // Point style: 1 none, 2 dot, 3 box, 4 triangle, 5 diamond, 6 star,
    // 7 vertical line, 8 horizontal line, 9 cross, 10 circle, 11 square,
    // 12 filled triangle, 13 filled circle, 14 filled diamond.
    int pointStyle = 1;
    QVXColorRef pointColour = 0;
    int pointSize = 7;

    bool operator==(const QVXChartStyle&) const = default;
};

namespace QVXChartLine
{
constexpr int None = 1;
constexpr int Solid = 2;
constexpr int LongDash = 3;
constexpr int Dotted = 4;
constexpr int ShortDash = 5;
constexpr int DashDot = 6;
constexpr int DashDotDot = 7;
} // namespace QVXChartLine

namespace QVXChartPoint
{
constexpr int None = 1;
constexpr int FilledCircle = 13;
} // namespace QVXChartPoint

namespace QVXChartFill
{
constexpr int None = 1;
constexpr int Solid = 2;
} // namespace QVXChartFill

// A line without points.
inline QVXChartStyle QVXChartLineStyle(QVXColorRef colour, int pattern, int width)
{
    QVXChartStyle style;
    style.linePattern = pattern;
    style.colour = colour;
    style.width = width;
    style.pointStyle = QVXChartPoint::None;
    return style;
}
