/*
 * Works out which part of a sample buffer and of two value axes a strip chart shows. Scrolling and
 * following samples keep the time window's present width, so ApplyTimeZoom or a restored settings
 * line must first give it one. Changes to an axis's visible range through zooming, centring or
 * scrolling end in UpdateAxisScroll, which derives the scroll-bar figures. SetAxisRange and
 * ReadSettingsLine only store limits; the scroll-bar figures follow at the next such call.
 */
#include "QVXTesterGraphState.h"

#include "QVXFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Marks a value that is absent. It is recognised by exact comparison, so it must not be scaled or
// rounded on the way here.
constexpr double HoleValue = std::numeric_limits<double>::lowest();
constexpr double LineStepShare = 0.1;
} // namespace

int QVXTesterGraphState::TimeSpanSeconds(int level) const
{
    // With 600 seconds in total, level 3 gives 600 / 120 = 5 seconds; level 0 gives 600 / 3600 =
    // 0, raised to 1.
    level = std::clamp(level, 0, TimeZoomLevels - 1);
    // A buffer shorter than the divisor would give no window at all.
    return std::max(MinimumTimeSpanSeconds, m_totalSeconds / TimeZoomDivisors[size_t(level)]);
}

void QVXTesterGraphState::KeepTimeWindowInside(double span)
{
    if (xLeft < 0.0)
        xLeft = 0.0;
    // The right edge follows from the left, then the buffer's end pushes both back: with 100
    // seconds in total, a span of 20 from 90 becomes 80 to 100. A span longer than the buffer
    // shows all of it.
    xRight = xLeft + span;
    if (xRight > m_totalSeconds)
    {
        xRight = m_totalSeconds;
        xLeft = std::max(0.0, m_totalSeconds - span);
    }
}

void QVXTesterGraphState::ApplyTimeZoom(int level, bool reset)
{
    timeZoomLevel = std::clamp(level, 0, TimeZoomLevels - 1);
    const double span = TimeSpanSeconds(timeZoomLevel);
    // Without reset the centre stays put: 40 to 60 narrowed to 10 seconds starts at 50 - 5 = 45.
    // This needs the old edges, so it precedes KeepTimeWindowInside.
    if (reset)
        xLeft = 0.0;
    else
        xLeft = std::max(0.0, (xLeft + xRight) / 2.0 - span / 2.0);
    KeepTimeWindowInside(span);
}

bool QVXTesterGraphState::ScrollTime(int code, int position)
{
    // Taken before the left edge moves, as the cases below change only xLeft.
    const double span = xRight - xLeft;
    bool tracking = false;
    switch (code)
    {
    case LineBack:
        xLeft -= span * LineStepShare;
        break;
    case LineForward:
        xLeft += span * LineStepShare;
        break;
    case PageBack:
        xLeft -= span;
        break;
    case PageForward:
        xLeft += span;
        break;
    case ToStart:
        xLeft = 0.0;
        break;
    case ToEnd:
        xLeft = m_totalSeconds - span;
        break;
    case ThumbTrack:
        tracking = true;
        // The horizontal thumb position is taken directly as seconds.
        xLeft = position;
        break;
    case ThumbPosition:
        xLeft = position;
        break;
    default:
        // EndScroll lands here too: the window stays and tracking is reported as off.
        return false;
    }
    KeepTimeWindowInside(span);
    return tracking;
}

bool QVXTesterGraphState::FollowSample(double timeSeconds, double batchStartSeconds)
{
    // The right edge is outside, so a sample exactly on it already moves the window.
    if (timeSeconds < xRight && timeSeconds >= xLeft)
        return false;
    // The width survives the jump. For a window of 0 to 60, a sample at 60 and a batch start of 58
    // give 58 to 118; with 100 seconds in total that becomes 40 to 100.
    const double span = xRight - xLeft;
    xLeft = batchStartSeconds;
    xRight = batchStartSeconds + span;
    if (xRight > m_totalSeconds)
    {
        xRight = m_totalSeconds;
        xLeft = m_totalSeconds - span;
    }
    return true;
}

void QVXTesterGraphState::UpdateAxisScroll(int axis)
{
    Axis& scale = axes[size_t(axis)];
    const double range = scale.fullMaximum - scale.fullMinimum;
    const double span = scale.visibleMaximum - scale.visibleMinimum;
    // An empty full range would divide by zero below; the thumb then fills the bar and its
    // position is left alone.
    if (range == 0.0)
    {
        scale.scrollPage = AxisScrollRange;
        return;
    }
    // The bar runs top down, so position 0 means the visible maximum is at the full maximum. For a
    // full range of -10 to 10 showing 0 to 5, the page is 2500 and the position 10000 - 7500 =
    // 2500.
    scale.scrollPage = int(std::fabs(span) / std::fabs(range) * AxisScrollRange);
    scale.scrollPosition =
        AxisScrollRange -
        int(std::fabs((scale.visibleMaximum - scale.fullMinimum) / range * AxisScrollRange));
}

void QVXTesterGraphState::CentreAxis(int axis, double centre)
{
    if (axis < 0 || axis > 1)
        return;
    Axis& scale = axes[size_t(axis)];
    // Clamped here as well, because ReadSettingsLine stores the level as read.
    const double span =
        (scale.fullMaximum - scale.fullMinimum) * AxisZoomFactors[size_t(std::clamp(scale.zoomLevel, 0, 9))];
    // The top is limited first, then the bottom, keeping the span. On -10 to 10 with a span of 10,
    // centre 8 gives 0 to 10, and centre -8 gives -13 to -3, shifted to -10 to 0.
    scale.visibleMaximum = std::min(scale.fullMaximum, centre + span / 2.0);
    scale.visibleMinimum = scale.visibleMaximum - span;
    if (scale.visibleMinimum < scale.fullMinimum)
    {
        scale.visibleMinimum = scale.fullMinimum;
        scale.visibleMaximum = std::min(scale.fullMaximum, scale.fullMinimum + span);
    }
    UpdateAxisScroll(axis);
}

void QVXTesterGraphState::ApplyAxisZoom(int axis, int level)
{
    if (axis < 0 || axis > 1)
        return;
    Axis& scale = axes[size_t(axis)];
    scale.zoomLevel = std::clamp(level, 0, AxisZoomLevels - 1);
    // The centre comes from the old visible range, which CentreAxis then replaces.
    CentreAxis(axis, (scale.visibleMinimum + scale.visibleMaximum) / 2.0);
}

void QVXTesterGraphState::SetAxisRange(int axis, double minimum, double maximum)
{
    if (axis < 0 || axis > 1)
        return;
    axes[size_t(axis)].fullMinimum = minimum;
    axes[size_t(axis)].fullMaximum = maximum;
}

void QVXTesterGraphState::ScrollAxis(int axis, int code, int position)
{
    if (axis < 0 || axis > 1)
        return;
    Axis& scale = axes[size_t(axis)];
    const double span = scale.visibleMaximum - scale.visibleMinimum;
    switch (code)
    {
    case LineBack:
        // Back means up on a vertical bar, hence towards larger values.
        scale.visibleMinimum += span * LineStepShare;
        break;
    case LineForward:
        scale.visibleMinimum -= span * LineStepShare;
        break;
    case PageBack:
        scale.visibleMinimum += span;
        break;
    case PageForward:
        scale.visibleMinimum -= span;
        break;
    case ThumbPosition:
    case ThumbTrack:
    {
        // Undoes the formula in UpdateAxisScroll; 0.0001 is one over AxisScrollRange. Position
        // 2500 on -10 to 10 gives a share of 0.75, so a top of 5, from which the span is
        // subtracted.
        const double share = std::abs(AxisScrollRange - position) * 0.0001;
        scale.visibleMinimum = scale.fullMinimum + (scale.fullMaximum - scale.fullMinimum) * share - span;
        break;
    }
    case ToStart:
        scale.visibleMinimum = scale.fullMaximum - span;
        break;
    case ToEnd:
        scale.visibleMinimum = scale.fullMinimum;
        break;
    default:
        return;
    }
    if (scale.visibleMinimum < scale.fullMinimum)
        scale.visibleMinimum = scale.fullMinimum;
    // The cases above move only the bottom edge; the top is derived here so that the span stays
    // the same.
    scale.visibleMaximum = scale.visibleMinimum + span;
    if (scale.visibleMaximum > scale.fullMaximum)
    {
        scale.visibleMaximum = scale.fullMaximum;
        scale.visibleMinimum = std::max(scale.fullMinimum, scale.fullMaximum - span);
    }
    UpdateAxisScroll(axis);
}

void QVXTesterGraphState::VisibleRows(int rowCount, double time0, double time1, int& first, int& last) const
{
    first = 0;
    last = 0;
    if (rowCount < 2)
        return;
    const double step = time1 - time0;
    if (step <= 0.0)
        return;
    // Assumes evenly spaced rows starting at time 0: with a step of 0.5, a window of 10 to 20
    // seconds gives rows 20 to 40, both limited to the last row.
    first = std::min(int(xLeft / step), rowCount - 1);
    last = std::min(rowCount - 1, int(xRight / step));
}

const char* QVXTesterGraphState::TimeLabelFormat() const
{
    // The right edge holds the largest time shown, so it decides whether minutes and hours are
    // needed.
    if (xRight >= 3600.0)
        return "%H:%M:%S";
    if (xRight >= 60.0)
        return "%M:%S";
    return "%S";
}

std::string QVXTesterGraphState::FormatSettingsLine() const
{
    const Axis& y = axes[0];
    const Axis& y2 = axes[1];
    // The field order must match the scan in ReadSettingsLine. Three decimals are kept, so a
    // restored view is rounded to thousandths.
    return QVXFormat("<KTRTester Graph 1.00 %d,%.3f,%.3f,%d,%.3f,%.3f,%.3f,%.3f,%d,%.3f,%.3f,%.3f,%.3f>\n",
                     timeZoomLevel, xLeft, xRight, y.zoomLevel, y.fullMinimum, y.fullMaximum,
                     y.visibleMinimum, y.visibleMaximum, y2.zoomLevel, y2.fullMinimum, y2.fullMaximum,
                     y2.visibleMinimum, y2.visibleMaximum);
}

int QVXTesterGraphState::ReadSettingsLine(const std::string& text)
{
    double version = 0.0;
    int versionLength = 0;
    // The %n stores the characters read but does not add to the count sscanf returns.
    if (std::sscanf(text.c_str(), "%lf%n", &version, &versionLength) != 1)
        return 0;
    if (version != 1.0)
        return versionLength;
    int timeLevel = 0, yLevel = 0, y2Level = 0;
    double left = 0, right = 0;
    std::array<double, 8> limits{};
    int consumed = 0;
    // Scans into locals so that a line with fewer than 13 fields leaves the present view
    // untouched.
    const int read =
        std::sscanf(text.c_str() + versionLength, "%d,%lf,%lf,%d,%lf,%lf,%lf,%lf,%d,%lf,%lf,%lf,%lf%n",
                    &timeLevel, &left, &right, &yLevel, &limits[0], &limits[1], &limits[2], &limits[3],
                    &y2Level, &limits[4], &limits[5], &limits[6], &limits[7], &consumed);
    if (read != 13)
        return versionLength;
    // Levels are clamped when they are applied.
    timeZoomLevel = timeLevel;
    xLeft = left;
    xRight = right;
    axes[0].zoomLevel = yLevel;
    axes[1].zoomLevel = y2Level;
    // Each axis owns four consecutive limits: full minimum and maximum, then visible minimum and
    // maximum.
    for (size_t axis = 0; axis < 2; ++axis)
    {
        axes[axis].fullMinimum = limits[axis * 4];
        axes[axis].fullMaximum = limits[axis * 4 + 1];
        axes[axis].visibleMinimum = limits[axis * 4 + 2];
        axes[axis].visibleMaximum = limits[axis * 4 + 3];
    }
    return versionLength + consumed;
}

std::string QVXTesterGraphState::FormatReadout(double value)
{
    if (value == HoleValue)
        return std::string();
    // The rounded text is cut, not rounded again: 12.3456 becomes "12.346", then "12.34". A
    // negative value gets one more character for its sign.
    return QVXFormat("%.3f", value).substr(0, value < 0.0 ? 6 : 5);
}

double QVXTesterGraphState::ClampToAxis(int axis, double value) const
{
    // The hole value is the lowest double, so clamping would turn it into the axis minimum, which
    // looks like a real value.
    if (value == HoleValue || axis < 0 || axis > 1)
        return value;
    const Axis& scale = axes[size_t(axis)];
    if (value > scale.fullMaximum)
        return scale.fullMaximum;
    if (value < scale.fullMinimum)
        return scale.fullMinimum;
    return value;
}
