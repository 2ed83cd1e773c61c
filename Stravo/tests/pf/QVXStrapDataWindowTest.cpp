/*
 * Checks which data sets, time ranges and captions a strap data window gives for a calculated TGV
 * effort. The fixture calculates one effort, and the tests build windows from shared settings,
 * step through the views and show efforts in them. A window builds its data from the first effort
 * it can draw and keeps them, so tests that vary a setting construct a new window after each
 * change. Expected values are worked out again from the effort's own trace, shutter window and
 * model.
 */
#include "QVXStrapDataWindow.h"

#include "QVXStrapScreenFixture.h"

#include <gtest/gtest.h>

#include <regex>

using namespace pftests;

namespace
{
class QVXStrapDataWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        settings.StrapTGVDlg.nStrapDataWindowModel = 1;
        settings.StrapTGVDlg.bShowVolError = 1;
        CalculateTGV(effort, TGVBreathing());
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // an effort that failed to calculate.
        ASSERT_EQ(effort.GetErrors(), "");
    }

    // The sets of a data that show.
    static std::vector<int> Shown(const QVXChartData& data)
    {
        // Filled in rising set order, so the result can be compared directly with the literal
        // lists in the tests.
        std::vector<int> shown;
        for (int set = 0; set < data.GetNumSets(); ++set)
            if (data.IsShown(set))
                shown.push_back(set);
        return shown;
    }

    // Windows are given this object's address. As a fixture member it outlives the windows, which
    // are local to the test bodies.
    QVXStravoRegistry settings;
    QVXStrapTGVEffort effort;
};
} // namespace

TEST_F(QVXStrapDataWindowTest, EachViewShowsItsSetsAndTheSevenViewsCycleBothWays)
{
    // One row gives the volume error setting, the view and the sets expected to show in Data(1)
    // and Data(2). The setting is tried both ways for views 2, 4 and 6, where it changes the first
    // data: view 2 shows sets 12 and 15 with it on, but 4 and 5 with it off.
    struct Case
    {
        int showVolError;
        int view;
        std::vector<int> data;
        std::vector<int> data2;
    };
    // The chosen model's estimate (second data, set 2) keeps its display.
    const Case cases[] = {
        {1, 0, {0, 1, 2}, {1, 2, 9, 10, 11, 12}},
        {1, 1, {3}, {0, 2, 3, 4}},
        {1, 2, {12, 15}, {2}},
        {1, 3, {6}, {0, 2, 5, 6}},
        {1, 4, {13, 15}, {2}},
        {1, 5, {9}, {0, 2, 7, 8}},
        {1, 6, {14, 15}, {2}},
        {0, 2, {4, 5}, {2}},
        {0, 4, {7, 8}, {2}},
        {0, 6, {10, 11}, {2}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.showVolError << "/" << test.view);
        settings.StrapTGVDlg.bShowVolError = test.showVolError;
        // A new window starts at view 0, so stepping forward as many times as the view's number
        // reaches it. Reusing one would carry over the last row's view and data.
        QVXStrapDataWindow window(&settings);
        for (int step = 0; step < test.view; ++step)
            window.NextView();
        window.ShowEffort(&effort);
        EXPECT_EQ(window.GetView(), test.view);
        EXPECT_EQ(Shown(window.Data(1)), test.data);
        EXPECT_EQ(Shown(window.Data(2)), test.data2);
    }

    QVXStrapDataWindow window(&settings);
    // Stepping back from view 0 wraps to 6, and forward from 6 to 0. No effort has been shown yet,
    // so cycling doesn't depend on one.
    window.PreviousView();
    EXPECT_EQ(window.GetView(), 6);
    window.NextView();
    EXPECT_EQ(window.GetView(), 0);
}

TEST_F(QVXStrapDataWindowTest, TheDataAreBuiltOnceSoALaterEffortShowsTheFirstOnesData)
{
    QVXStrapDataWindow window(&settings);
    window.ShowEffort(&effort);
    const int points = window.Data(1).GetNumPoints(0);
    const double total = window.GetTotalTime();
    // The total time is that of the last point in the shutter window. With a start of 100 and a
    // length of 50, that is the point at index 149.
    EXPECT_NEAR(total,
                effort.GetStrapSourceData().GetValue(CHAN_Time, effort.GetShutterWindowStart() +
                                                                    effort.GetShutterWindowLength() - 1),
                1e-12);
    // The data run from the first point of the trace to the end of the shutter window, which makes
    // 150 points in the same example.
    EXPECT_EQ(points, effort.GetShutterWindowStart() + effort.GetShutterWindowLength());

    QVXStrapTGVEffort longer;
    CalculateTGV(longer, TGVBreathing(14, 200));
    // The second effort is shown in each view, so a rebuild in any one of them would be noticed.
    // As many steps as there are views also bring the window back to view 0, which the range
    // checks below need.
    for (int view = 0; view < QVXStrapDataWindow::VIEW_COUNT; ++view)
    {
        window.NextView();
        window.ShowEffort(&longer);
    }
    EXPECT_EQ(window.Data(1).GetNumPoints(0), points);
    // Compared exactly, because the value must be kept and not worked out again.
    EXPECT_EQ(window.GetTotalTime(), total);

    // View 0 ends its ten-second window at the end of the run.
    EXPECT_EQ(window.GetView(), 0);
    EXPECT_NEAR(window.GetWindowEnd(), total, 1e-12);
    // For a total of 25 seconds the window would run from 15 to 25.
    EXPECT_NEAR(window.GetWindowStart(), total - 10.0, 1e-12);
    EXPECT_NEAR(window.GetShownRanges().x.min, total - 10.0, 1e-12);
}

TEST_F(QVXStrapDataWindowTest, ARunShorterThanTheWindowStartsItBeforeZero)
{
    QVXStrapTGVEffort shortRun;
    CalculateTGV(shortRun, TGVBreathing(2, 50));
    QVXStrapDataWindow window(&settings);
    window.ShowEffort(&shortRun);
    ASSERT_TRUE(window.IsBuilt());
    // Guards the premise: with a run of ten seconds or more the start would not fall below zero.
    ASSERT_LT(window.GetTotalTime(), 10.0);
    // The start is not held at zero. A run of 6 seconds would give a window from -4 to 6.
    EXPECT_NEAR(window.GetWindowStart(), window.GetTotalTime() - 10.0, 1e-12);
    EXPECT_LT(window.GetWindowStart(), 0.0);
}

TEST_F(QVXStrapDataWindowTest, TheEstimateAfterTheClosureIsTheChosenModels)
{
    const QVXStrapSourceData& trace = effort.GetStrapSourceData();
    const int S = effort.GetShutterWindowStart();
    const int last = S + effort.GetShutterWindowLength() - 1;
    // The change of a channel from the closure to the last point of the shutter window, which is
    // what the model is evaluated on.
    auto change = [&](CHANNEL_ID channel)
    { return trace.GetValue(channel, last) - trace.GetValue(channel, S); };
    // The setting's model: 3 High, 2 Med, anything else Low.
    const std::pair<int, int> cases[] = {{1, QVXStrapTGVEffort::Low},
                                         {2, QVXStrapTGVEffort::Med},
                                         {3, QVXStrapTGVEffort::High},
                                         {0, QVXStrapTGVEffort::Low},
                                         {7, QVXStrapTGVEffort::Low}};
    for (const auto& [setting, model] : cases)
    {
        settings.StrapTGVDlg.nStrapDataWindowModel = setting;
        // The window must be new for each setting, since one that has built its data would keep
        // the previous model's estimate.
        QVXStrapDataWindow window(&settings);
        window.ShowEffort(&effort);
        // The model gives a volume change, so the volume at the closure is added to it. With 3.0
        // at the closure and a change of 0.4, the estimate is 3.4.
        const double expected = effort.EvaluateModel(model, change(CHAN_AbStrapV), change(CHAN_ChestStrapV),
                                                     change(CHAN_VertLStrapV)) +
                                trace.GetValue(CHAN_Volume, S);
        EXPECT_NEAR(window.Data(2).GetYElement(2, last), expected, 1e-12) << setting;
        // Before the closure it is a gap in the line.
        EXPECT_EQ(window.Data(2).GetYElement(2, S - 1), window.Data(2).GetHole()) << setting;
    }
}

TEST_F(QVXStrapDataWindowTest, TheCandidateViewCaptionsTheCorrelationAtTheFartherEndOfItsRange)
{
    settings.StrapTGVDlg.bShowVolError = 0;
    QVXStrapDataWindow window(&settings);
    // Two steps lead from view 0 to view 2, the candidate view. With the volume error off it shows
    // sets 4 and 5.
    window.NextView();
    window.NextView();
    window.ShowEffort(&effort);
    // The whole caption must match: four decimals, from 0.0000 to 1.0000. A negative correlation
    // or one above 1 would fail.
    EXPECT_TRUE(
        std::regex_match(window.GetCaption(), std::regex(R"(Correlation = 0\.\d{4}|Correlation = 1\.0000)")))
        << window.GetCaption();
    const QVXStrapDataWindow::ViewRanges& ranges = window.GetShownRanges();
    // The caption is centred across the shown range.
    EXPECT_NEAR(window.GetCaptionX(), (ranges.x.min + ranges.x.max) / 2.0, 1e-12);
    EXPECT_EQ(window.GetCaptionY(), QVXStrapDataWindow::CaptionY(ranges.y));
    // The candidates run from the grid value of the last one to 0.
    std::vector<double> curve;
    effort.GetShutterCandidates(curve, QVXStrapTGVEffort::Low);
    ASSERT_FALSE(curve.empty());
    // Candidates lie 0.005 apart and at most 160 of them count. A curve of 100 gives a minimum of
    // -0.5, while one of 200 stops at -0.8.
    EXPECT_NEAR(ranges.x.min, -0.005 * double(std::min<size_t>(curve.size(), 160)), 1e-12);
    EXPECT_EQ(ranges.x.max, 0.0);

    // The other views carry no caption.
    window.NextView();
    window.ShowEffort(&effort);
    EXPECT_EQ(window.GetCaption(), "");

    using Range = QVXStrapDataWindow::Range;
    // The end with the larger magnitude wins: -3 over 2, and 4 over 1. When both are equally far
    // from zero, as with -2 and 2, the upper end is taken.
    EXPECT_EQ(QVXStrapDataWindow::CaptionY(Range{-3.0, 2.0}), -3.0);
    EXPECT_EQ(QVXStrapDataWindow::CaptionY(Range{-2.0, 2.0}), 2.0);
    EXPECT_EQ(QVXStrapDataWindow::CaptionY(Range{1.0, 4.0}), 4.0);
}

TEST_F(QVXStrapDataWindowTest, ATraceThatIsNotLoadedDrawsNothing)
{
    QVXStrapTGVEffort unloaded;
    unloaded.GetStrapSourceData() = TGVBreathing();
    // Set after the trace is assigned, so that the assignment can't replace it. The trace does
    // hold points, and it is the state that keeps them from being drawn.
    unloaded.GetStrapSourceData().SetDataState(QVXSourceData::DATA_STATE_REJECTED);
    QVXStrapDataWindow window(&settings);
    window.ShowEffort(&unloaded);
    EXPECT_FALSE(window.IsBuilt());
    EXPECT_EQ(window.Data(1).GetNumPoints(0), 0);
    // An effort that can be drawn still builds later.
    window.ShowEffort(&effort);
    // A refused effort doesn't use up the single build; the next one that can be drawn does.
    EXPECT_TRUE(window.IsBuilt());
}
