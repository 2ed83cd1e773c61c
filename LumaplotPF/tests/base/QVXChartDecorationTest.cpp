/*
 * Exercises the palette, title and footer helpers that decorate a chart, without building a
 * control. The palette tests cover handing out colour indices and turning styles into chart
 * settings; the title and footer tests read the results back from the chart's values or the
 * helpers themselves.
 */
#include "QVXChart.h"
#include "QVXFooterText.h"
#include "QVXGraphTitle.h"
#include "QVXPalette.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

TEST(QVXPaletteTest, NumberedColoursRunOutAfterSeventeen)
{
    QVXPalette palette;
    for (int effort = 0; effort < 17; ++effort)
        EXPECT_EQ(palette.AllocateColor(0), QVXPalette::FirstNumberedColor + effort);
    // Running out is reported as -1, and GetColor turns that into white, so a caller may pass the
    // result on without checking it.
    EXPECT_EQ(palette.AllocateColor(0), -1);
    EXPECT_EQ(QVXPalette::GetColor(-1), QVXPalette::White);

    // Index 10 is now the only free one, so it must come back. Test mode 5 draws from the same
    // numbered colours as mode 0.
    palette.ReleaseColor(10);
    EXPECT_EQ(palette.AllocateColor(5), 10);
    palette.Clear();
    EXPECT_EQ(palette.AllocateColor(0), QVXPalette::FirstNumberedColor);
}

TEST(QVXPaletteTest, KindColoursAreSharedAndNeverTaken)
{
    QVXPalette palette;
    // Modes 3 and 4 map to indices 3 and 2, so the index is not simply the mode less one.
    const struct
    {
        short testMode;
        int index;
    } kinds[] = {{1, 0}, {2, 1}, {3, 3}, {4, 2}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.testMode);
        EXPECT_EQ(palette.AllocateColor(kind.testMode), kind.index);
        EXPECT_EQ(palette.AllocateColor(kind.testMode), kind.index);
        EXPECT_FALSE(palette.IsInUse(kind.index));
    }
    EXPECT_EQ(QVXPalette::GetColor(QVXPalette::PreColor), 0x0000FFu);
    EXPECT_EQ(QVXPalette::GetColor(5), QVXPalette::Grey);
}

TEST(QVXPaletteTest, ReservingATakenOrInvalidIndexFails)
{
    QVXCapturedReports reports;
    QVXPalette palette;
    EXPECT_TRUE(palette.ReserveColor(7));
    // A taken index fails without a message; only the invalid 23 and -1 are reported, as the exact
    // list below requires.
    EXPECT_FALSE(palette.ReserveColor(7));
    EXPECT_FALSE(palette.ReserveColor(23));
    palette.ReleaseColor(-1);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid color index: 23.", "Invalid color index: -1."}));
    // The failed calls must not have freed the index reserved first.
    EXPECT_TRUE(palette.IsInUse(7));
}

TEST(QVXPaletteTest, MonochromeTargetsGetBlackThinStyles)
{
    QVXChart chart;
    QVXPalette palette;
    // Three sets in group 1 and one in group 2, which SetData2Style fills.
    palette.Init(&chart, 3, 1);
    palette.SetDataStyle(0, 0x0000FF, 2, 13, 5, 0x0000FF, 7, 3);
    palette.SetDataStyle(1, QVXPalette::Grey, 2, 1, 4, 0, 5, 2);
    palette.SetDataStyle(2, QVXPalette::White, 3, 1, 3, 0, 5, 2);
    palette.SetData2Style(0, 0x00FF00, 2, 1, 6, 0, 5, 2);

    palette.ApplyStyles(false);
    EXPECT_EQ(chart.GetDataStyle(1, 0).colour, 0x0000FFu);
    EXPECT_EQ(chart.GetDataStyle(1, 0).width, 3);
    EXPECT_EQ(chart.GetDataStyle(2, 0).colour, 0x00FF00u);

    palette.ApplyStyles(true);
    // Expected monochrome styles: set 0 turns from 0x0000FF to black, while grey and white stay as
    // they are. The line pattern is the fifth argument given above, 5 for set 0, and widths 3 and
    // 2 both shrink to 1.
    const struct
    {
        int group, set;
        QVXColorRef colour;
        int linePattern;
    } twins[] = {
        {1, 0, 0x000000, 5}, {1, 1, QVXPalette::Grey, 4}, {1, 2, QVXPalette::White, 3}, {2, 0, 0, 6}};
    for (const auto& twin : twins)
    {
        SCOPED_TRACE(twin.set);
        QVXChartStyle style = chart.GetDataStyle(twin.group, twin.set);
        EXPECT_EQ(style.colour, twin.colour);
        EXPECT_EQ(style.linePattern, twin.linePattern);
        EXPECT_EQ(style.width, 1);
        EXPECT_EQ(style.pointColour, 0u);
    }
    // The point style survives, and the palette still answers with the original colour, so
    // applying monochrome styles does not overwrite what was set. Set 3 is past the last one and
    // reads as white.
    EXPECT_EQ(chart.GetDataStyle(1, 0).pointStyle, 13);
    EXPECT_EQ(palette.GetSetColor(0), 0x0000FFu);
    EXPECT_EQ(palette.GetSetColor(3), QVXPalette::White);
}

TEST(QVXGraphTitleTest, HeaderLinesFollowTheTwoFlagsAndPaperIsBlack)
{
    QVXChart chart;
    QVXGraphTitle title;
    title.Init(&chart, 2);
    title.SetTitle("FVC");
    title.SetSubtitle(1, "Pre 10:02");
    title.SetColor(0x0000FF);
    const struct
    {
        bool showTitle, showSubtitle;
        QStringList lines;
    } cases[] = {{true, true, {"FVC", "Pre 10:02"}},
                 {true, false, {"FVC"}},
                 {false, true, {"Pre 10:02"}},
                 {false, false, {}}};
    for (const auto& entry : cases)
    {
        title.SetShowTitle(entry.showTitle);
        title.SetShowSubtitle(entry.showSubtitle);
        // The first argument picks the subtitle, here the one stored at index 1; the second asks
        // for black. Hidden lines are left out of the list, not written as empty strings.
        title.Apply(1, false);
        EXPECT_EQ(chart.GetValue(QVX_CHART_HeaderStrings).toStringList(), entry.lines);
    }
    EXPECT_EQ(chart.GetValue(QVX_CHART_HeaderColour).toInt(), 0x0000FF);
    title.Apply(1, true);
    EXPECT_EQ(chart.GetValue(QVX_CHART_HeaderColour).toInt(), 0);
}

TEST(QVXGraphTitleTest, TextsLongerThan255CharactersAreCut)
{
    QVXChart chart;
    QVXGraphTitle title;
    QVXFooterText footer;
    title.Init(&chart, 1);
    footer.Init(&chart, 2);
    title.SetTitle(QString(300, 'T'));
    footer.SetAllLines(QString(300, 'F'));
    EXPECT_EQ(title.Title().size(), 255);
    EXPECT_EQ(footer.Line(1).size(), 255);

    footer.SetLine(0, "Sample Data Only!!");
    footer.ShowLine(0);
    // A null string clears every line, including one already shown.
    footer.SetAllLines(QString());
    EXPECT_TRUE(footer.Line(0).isEmpty());
    // The footer colour reaches the chart at once, with no Apply as for the title.
    footer.SetColor(255);
    EXPECT_EQ(chart.GetValue(QVX_CHART_FooterColour).toInt(), 255);
}
