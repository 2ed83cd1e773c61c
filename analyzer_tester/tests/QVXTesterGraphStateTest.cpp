/*
 * Checks the arithmetic behind the graph's zooming and scrolling, with no widget involved. The
 * state holds a time window, xLeft to xRight in seconds, inside a buffer whose length must be set
 * before the time zoom, since the window is a share of it. Each value axis has a visible range
 * kept inside its full range. Several tests run many steps on one object, so each expected value
 * depends on the steps before it. The settings line carries this state to a file and back.
 */
#include "QVXTesterGraphState.h"

#include <gtest/gtest.h>

#include <limits>

TEST(QVXTesterGraphStateTest, TimeZoomShowsItsShareOfTheBufferAndNeverLessThanASecond)
{
    struct Case
    {
        int minutes;
        int level;
        double span;
    };
    // Level 8 shows the whole buffer and lower levels a fixed share of it: level 2 shows 1/360, so
    // 3600 s give 10 s. Level 99 is taken as 8.
    const Case cases[] = {
        {60, 0, 1.0}, {60, 8, 3600.0}, {60, 2, 10.0},
        {10, 0, 1.0}, // 600 / 3600 is 0: a short buffer keeps a one-second window
        {1, 1, 1.0},  {1, 8, 60.0},    {60, 99, 3600.0}, // levels are clamped
    };
    for (const Case& test : cases)
    {
        QVXTesterGraphState state;
        state.SetTotalSeconds(test.minutes * 60);
        state.ApplyTimeZoom(test.level, true);
        EXPECT_DOUBLE_EQ(state.xRight - state.xLeft, test.span)
            << test.minutes << " min, level " << test.level;
        EXPECT_DOUBLE_EQ(state.xLeft, 0.0);
    }
}

TEST(QVXTesterGraphStateTest, TimeWindowStaysInsideTheBuffer)
{
    QVXTesterGraphState state;
    state.SetTotalSeconds(600);
    state.ApplyTimeZoom(5, true); // 50 s
    // A page is one window wide: 0 to 50 becomes 50 to 100.
    state.ScrollTime(QVXTesterGraphState::PageForward, 0);
    EXPECT_DOUBLE_EQ(state.xLeft, 50.0);
    state.ScrollTime(QVXTesterGraphState::ToEnd, 0);
    EXPECT_DOUBLE_EQ(state.xRight, 600.0);
    // Already at the end, so another page leaves the window at 550 to 600.
    state.ScrollTime(QVXTesterGraphState::PageForward, 0);
    EXPECT_DOUBLE_EQ(state.xLeft, 550.0);
    EXPECT_TRUE(state.ScrollTime(QVXTesterGraphState::ThumbTrack, 100));
    // The position is held at 0. The window moves although the call returns false, so the return
    // value does not tell whether it moved.
    EXPECT_FALSE(state.ScrollTime(QVXTesterGraphState::ThumbPosition, -20));
    EXPECT_DOUBLE_EQ(state.xLeft, 0.0);

    // A sample past the window moves it to its batch's start; near the end
    // the window ends at the buffer's end.
    EXPECT_TRUE(state.FollowSample(52.0, 51.0));
    EXPECT_DOUBLE_EQ(state.xLeft, 51.0);
    // The window now runs from 51 to 101, so a sample at 60 is inside and nothing moves.
    EXPECT_FALSE(state.FollowSample(60.0, 60.0));
    // Starting at 580 the window would end at 630, past the buffer, so it is drawn back to 550.
    EXPECT_TRUE(state.FollowSample(590.0, 580.0));
    EXPECT_DOUBLE_EQ(state.xRight, 600.0);
    EXPECT_DOUBLE_EQ(state.xLeft, 550.0);
}

TEST(QVXTesterGraphStateTest, AxisZoomCentresAndKeepsInsideTheRange)
{
    QVXTesterGraphState state;
    state.axes[0].visibleMinimum = 6.0;
    state.axes[0].visibleMaximum = 10.0;
    // Level 3 shows 2 of the full 20 units, around the old middle: 6 to 10 has its middle at 8,
    // which gives 7 to 9.
    state.ApplyAxisZoom(0, 3);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMaximum - state.axes[0].visibleMinimum, 2.0);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMinimum, 7.0);
    EXPECT_EQ(state.axes[0].scrollPage, 1000);
    // Centred on 9.9 the range would be 8.9 to 10.9; it is shifted to 8 to 10 and keeps its width.
    state.CentreAxis(0, 9.9);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMaximum, 10.0);
    state.CentreAxis(0, -9.9);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMinimum, -10.0);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMaximum, -8.0);
    // The axis scrolls from the top down: a page back raises the range, and the start, position 0,
    // is at the maximum.
    state.ScrollAxis(0, QVXTesterGraphState::PageBack, 0);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMinimum, -8.0);
    state.ScrollAxis(0, QVXTesterGraphState::ToStart, 0);
    EXPECT_DOUBLE_EQ(state.axes[0].visibleMaximum, 10.0);
    EXPECT_EQ(state.axes[0].scrollPosition, 0);
}

TEST(QVXTesterGraphStateTest, SettingsLineRoundTripsAndOtherVersionsChangeNothing)
{
    QVXTesterGraphState written;
    written.timeZoomLevel = 4;
    written.xLeft = 12.5;
    written.xRight = 72.5;
    // Only the full range of the second axis is changed, which shows that each axis writes its
    // full range before its visible one.
    written.axes[1].fullMaximum = 100.0;
    const std::string line = written.FormatSettingsLine();
    EXPECT_EQ(line, "<KTRTester Graph 1.00 4,12.500,72.500,0,-10.000,10.000,-10.000,10.000,0,-10.000,100.000,"
                    "-10.000,10.000>\n");
    // The reader takes the text after the section's tag, starting at the version, and returns how
    // many characters it used.
    const std::string rest = line.substr(std::string("<KTRTester Graph ").size());
    QVXTesterGraphState read;
    EXPECT_EQ(read.ReadSettingsLine(rest), int(rest.size()) - 2); // all but ">\n"
    EXPECT_EQ(read.FormatSettingsLine(), line);

    QVXTesterGraphState untouched;
    // Another version, or a line that ends too early, uses just the 4 characters of the version
    // and leaves the state as it was.
    EXPECT_EQ(untouched.ReadSettingsLine("1.01 4,12.5,72.5,0,1,2,3,4,0,1,2,3,4>"), 4);
    EXPECT_EQ(untouched.ReadSettingsLine("1.00 4,12.5,72.5>"), 4);
    EXPECT_EQ(untouched.ReadSettingsLine("x"), 0);
    EXPECT_EQ(untouched.timeZoomLevel, 0);
    EXPECT_DOUBLE_EQ(untouched.xRight, 0.0);
}

TEST(QVXTesterGraphStateTest, ReadoutsAndClampedValues)
{
    QVXTesterGraphState state;
    EXPECT_EQ(QVXTesterGraphState::FormatReadout(12.5), "12.50");
    EXPECT_EQ(QVXTesterGraphState::FormatReadout(-3.14159), "-3.142");
    // The lowest double stands for no value: it reads as blank, and clamping must pass it on, or
    // it would become -10 and look like a measurement.
    EXPECT_EQ(QVXTesterGraphState::FormatReadout(std::numeric_limits<double>::lowest()), "");
    EXPECT_DOUBLE_EQ(state.ClampToAxis(0, 12.5), 10.0);
    EXPECT_DOUBLE_EQ(state.ClampToAxis(0, -12.5), -10.0);
    EXPECT_EQ(state.ClampToAxis(0, std::numeric_limits<double>::lowest()),
              std::numeric_limits<double>::lowest());
}
