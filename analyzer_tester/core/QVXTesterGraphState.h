#pragma once

#include <array>
#include <string>

// What the strip chart shows, apart from the samples: the time window over
// the sample buffer, each Y axis's full and visible range with their zoom
// levels, and the scroll-bar figures that follow from them. The widget
// draws from it; the session file keeps it as one text line.
class QVXTesterGraphState
{
public:
    static constexpr int TimeZoomLevels = 9;
    static constexpr int AxisZoomLevels = 10;
    // Seconds of the buffer shown per level are total / divisor.
    static constexpr std::array<int, TimeZoomLevels> TimeZoomDivisors = {3600, 720, 360, 120, 60,
                                                                         12,   4,   2,   1};
    static constexpr std::array<double, AxisZoomLevels> AxisZoomFactors = {1.0,   0.5,  0.25,  0.1,    0.05,
                                                                           0.025, 0.01, 0.005, 0.0025, 0.001};
    // The vertical scroll bars run over this many steps.
    static constexpr int AxisScrollRange = 10000;
    // A window narrower than this cannot be drawn or scrolled.
    static constexpr int MinimumTimeSpanSeconds = 1;

    enum ScrollCode
    {
        LineBack = 0,    // left, or up
        LineForward = 1, // right, or down
        PageBack = 2,
        PageForward = 3,
        ThumbPosition = 4,
        ThumbTrack = 5,
        ToStart = 6, // leftmost, or top
        ToEnd = 7,   // rightmost, or bottom
        EndScroll = 8,
    };

    struct Axis
    {
        int zoomLevel = 0;
        double fullMinimum = -10.0;
        double fullMaximum = 10.0;
        double visibleMinimum = -10.0;
        double visibleMaximum = 10.0;
        int scrollPage = AxisScrollRange;
        int scrollPosition = 0;
    };

    void SetTotalSeconds(int seconds) { m_totalSeconds = seconds < 0 ? 0 : seconds; }
    int GetTotalSeconds() const { return m_totalSeconds; }

    // The window width of a time zoom level (clamped to the table), never
    // below a second.
    int TimeSpanSeconds(int level) const;
    // Sets the level (clamped) and the window: from 0 with reset, else
    // around the window's centre; kept inside the buffer.
    void ApplyTimeZoom(int level, bool reset);
    // Scrolls the time window by a scroll-bar code; the position is used by
    // the thumb codes. Answers whether thumb tracking is on afterwards.
    bool ScrollTime(int code, int position);
    // A row at a time outside the window during sampling moves the window to
    // start at the batch's first time; near the end it ends at the buffer's
    // end. Answers whether the window moved.
    bool FollowSample(double timeSeconds, double batchStartSeconds);

    // Centres the axis's visible range on the value at its zoom level and
    // updates its scroll-bar figures.
    void CentreAxis(int axis, double centre);
    // Sets the level (clamped) and centres on the present centre.
    void ApplyAxisZoom(int axis, int level);
    void ScrollAxis(int axis, int code, int position);
    // The full range; an empty or inverted range is kept as given.
    void SetAxisRange(int axis, double minimum, double maximum);

    // The visible rows of a table whose first two times are time0 and
    // time1: first and last row index; both 0 when the step is not positive
    // or there are fewer than two rows.
    void VisibleRows(int rowCount, double time0, double time1, int& first, int& last) const;
    // The time-axis label format for the window.
    const char* TimeLabelFormat() const;

    // "<KTRTester Graph 1.00 ...>\n" with the thirteen view fields.
    std::string FormatSettingsLine() const;
    // Reads the text after "<KTRTester Graph "; answers the characters
    // consumed. Another version or a short line changes nothing.
    int ReadSettingsLine(const std::string& text);

    // A readout: "%.3f" cut to five characters, six for a negative value;
    // empty for the hole value.
    static std::string FormatReadout(double value);
    // Clamps a value to an axis's full range; the hole value passes.
    double ClampToAxis(int axis, double value) const;

    int timeZoomLevel = 0;
    double xLeft = 0.0;
    double xRight = 0.0;
    std::array<Axis, 2> axes;

private:
    void KeepTimeWindowInside(double span);
    void UpdateAxisScroll(int axis);

    int m_totalSeconds = 0;
};
