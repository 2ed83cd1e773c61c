/*
 * Checks the tester's calculations on small inputs whose results can be worked out by hand: window
 * statistics, step response times, the oxygen sequence, column layouts and the results file.
 * TableOf turns a list of values into a two-column table, and PensOf reduces a layout to its pen
 * numbers so that a whole layout compares as one vector. The results file is written into a test
 * folder and compared as a whole text.
 */
#include "KTRTesterCalculations.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
QVXTextTable TableOf(const std::vector<double>& values)
{
    QVXTextTable table;
    table.SetColumnCount(2);
    table.SetRowCount(int(values.size()));
    std::vector<double> times;
    // Column 0 holds plain row numbers. The 200 Hz case still expects times of row / 200, so times
    // follow from the rate passed in and not from this column.
    for (size_t row = 0; row < values.size(); ++row)
        times.push_back(double(row));
    table.SetColumnValues(0, false, times);
    table.SetColumnValues(1, false, values);
    return table;
}

std::vector<int> PensOf(const KTRTesterCalculations::Layout& layout)
{
    std::vector<int> pens;
    // Column 0 is the time column and is left out, while a pen of -1 stays in the list.
    for (size_t column = 1; column < layout.columns.size(); ++column)
        pens.push_back(layout.columns[column].pen);
    return pens;
}
} // namespace

TEST(KTRTesterCalculationsTest, WindowDeviationKeepsTheSignOfTheLargerExcursion)
{
    const QVXTextTable narrow = TableOf({-0.03, 0.0, 0.05, 0.01});
    // The excursions from 0.0 are -0.03 and +0.05, so the positive one wins. In the wide table
    // below -0.07 outweighs +0.05 and keeps its minus sign, and the span is 0.05 + 0.07 = 0.12.
    EXPECT_DOUBLE_EQ(KTRTesterCalculations::WindowDeviation(narrow, 1, 0.0, 1, 0.0, 4.0), 0.05);
    const QVXTextTable wide = TableOf({-0.07, 0.0, 0.05, 0.01});
    EXPECT_DOUBLE_EQ(KTRTesterCalculations::WindowDeviation(wide, 1, 0.0, 1, 0.0, 4.0), -0.07);
    EXPECT_DOUBLE_EQ(KTRTesterCalculations::WindowSpan(wide, 1, 1, 0.0, 4.0), 0.12);
    // Rows outside the table or without a value do not count.
    QVXTextTable holes = TableOf({1.0, QVXTextTableColumn::MissingValue, 3.0});
    // The window asks for 10 s but the table has 3 rows, one of them missing, so the mean is (1 +
    // 3) / 2.
    EXPECT_DOUBLE_EQ(KTRTesterCalculations::WindowMean(holes, 1, 1, 0.0, 10.0), 2.0);
}

TEST(KTRTesterCalculationsTest, ResponseTimeFindsTheCrossingsOfARisingStep)
{
    // 2 s at 200 Hz: flat 1 V for the first quarter second, a ramp to 2 V
    // over samples 50..350, flat after.
    std::vector<double> values;
    for (int sample = 0; sample < 400; ++sample)
        values.push_back(sample < 50 ? 1.0 : sample < 350 ? 1.0 + (sample - 50) / 300.0 : 2.0);
    const QVXTextTable table = TableOf(values);
    double startLevel = 0.0, endLevel = 0.0;
    // Two percent of the step from 1 V to 2 V is 1.02 V. The ramp gains 1/300 V per sample and
    // gets there 6 samples in, at 56; ninety percent takes 270 samples, at 320.
    const double t2 = KTRTesterCalculations::ResponseTime(table, 1, 200, 2, 0.0, 2.0, startLevel, endLevel);
    const double t90 = KTRTesterCalculations::ResponseTime(table, 1, 200, 90, 0.0, 2.0, startLevel, endLevel);
    EXPECT_DOUBLE_EQ(startLevel, 1.0);
    EXPECT_DOUBLE_EQ(endLevel, 2.0);
    EXPECT_DOUBLE_EQ(t2, 56 / 200.0);
    EXPECT_DOUBLE_EQ(t90, 320 / 200.0);
    // Falling from the end level back: the first value at or below.
    std::vector<double> falling(values.rbegin(), values.rend());
    // Reversed, old sample n sits at 399 - n. Ninety percent of the way from 2 V down to 1 V is
    // 1.1 V, which was sample 80, so the crossing is at 319 / 200 s.
    EXPECT_DOUBLE_EQ(
        KTRTesterCalculations::ResponseTime(TableOf(falling), 1, 200, 90, 0.0, 2.0, startLevel, endLevel),
        (399 - 80) / 200.0);
    // A flat window never crosses a threshold above it.
    EXPECT_DOUBLE_EQ(KTRTesterCalculations::ResponseTime(TableOf(std::vector<double>(400, 1.0)), 1, 200, 2,
                                                         0.0, 2.0, startLevel, endLevel),
                     0.0);
}

TEST(KTRTesterCalculationsTest, OxygenSequenceTotalsAndBuffer)
{
    const std::vector<IOAction> actions = KTRTesterCalculations::OxygenActions(30, 10, 200);
    std::vector<int> samples;
    for (const IOAction& action : actions)
        samples.push_back(action.sampleCount);
    // The counts are running totals at 200 samples a second: 6000 ends the first 30 s, and three
    // stretches of 10 s lead on to 12000.
    EXPECT_EQ(samples, (std::vector<int>{0, 0, 0, 6000, 8000, 10000, 12000, 12000, 12000}));
    EXPECT_EQ(actions[4].switchId, IOSW_CPXCalGas);
    EXPECT_EQ(actions[8].state, 0);
    // The 10 s count three times: 30 + 3 * 10 + 30 = 90 s, or 18000 samples.
    EXPECT_EQ(KTRTesterCalculations::OxygenTotalSamples(30, 10, 30, 200), 18000);
    EXPECT_EQ(KTRTesterCalculations::OxygenBufferMinutes(30, 0, 30), 1);
    // Part minutes round up: 61 + 30 = 91 s needs 2 minutes, while the 60 s above fit exactly into
    // 1.
    EXPECT_EQ(KTRTesterCalculations::OxygenBufferMinutes(61, 0, 30), 2);
}

TEST(KTRTesterCalculationsTest, LowFlowPensFollowTheFilledPositionsAndTheStep)
{
    KTRTesterRegistry settings;
    const std::vector<std::string> six = {"a", "b", "c", "d", "e", "f", "", ""};
    const KTRTesterCalculations::Layout warmup = KTRTesterCalculations::SetupColumns(1, 0, 1, six, settings);
    // Each filled position takes two columns. In step 1 the first of the pair has the pen, in step
    // 3 the second, and the other one gets -1.
    EXPECT_EQ(PensOf(warmup), (std::vector<int>{1, -1, 2, -1, 3, -1, 4, -1, 5, -1, 6, -1}));
    EXPECT_EQ(warmup.channels[1], CHAN_LoFlowZeroV);
    EXPECT_EQ(warmup.channels[4], CHANNEL_ID(CHAN_Volume2));
    const KTRTesterCalculations::Layout run = KTRTesterCalculations::SetupColumns(1, 0, 3, six, settings);
    EXPECT_EQ(PensOf(run), (std::vector<int>{-1, 1, -1, 2, -1, 3, -1, 4, -1, 5, -1, 6}));

    // Positions 2 and 5 only: few, so pens by use, volumes on the right in
    // the run.
    const std::vector<std::string> two = {"", "b", "", "", "e", "", "", ""};
    const KTRTesterCalculations::Layout sparse = KTRTesterCalculations::SetupColumns(1, 0, 3, two, settings);
    // Pens are handed out by order of use, 1 and 2 for the first column of each pair and 5 and 6
    // for the second, but the channels still follow the position: the first pair belongs to
    // position 2.
    EXPECT_EQ(PensOf(sparse), (std::vector<int>{1, 5, 2, 6}));
    EXPECT_EQ(sparse.channels[1], CHANNEL_ID(CHAN_LoFlow2ZeroV));
}

TEST(KTRTesterCalculationsTest, GeneralModeColumnsComeFromTheChosenView)
{
    KTRTesterRegistry settings;
    settings.InputChanSettings[1].channel = CHAN_Flow;
    settings.Input2ChanSettings[0].channel = CHAN_O2V;
    const KTRTesterCalculations::Layout chart = KTRTesterCalculations::SetupColumns(0, 0, 0, {}, settings);
    EXPECT_EQ(chart.channels, (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_Flow, CHAN_O2V}));
    // The pen follows the place in the settings: entry 1 of the first list is pen 2, and the
    // second list starts at pen 5.
    EXPECT_EQ(PensOf(chart), (std::vector<int>{2, 5}));

    settings.BxBChanSettings = {0, 68, 12};
    const KTRTesterCalculations::Layout grid = KTRTesterCalculations::SetupColumns(0, 1, 0, {}, settings);
    EXPECT_EQ(grid.channels,
              (std::vector<CHANNEL_ID>{CHANNEL_ID(1), CHAN_BrState, CHANNEL_ID(68), CHANNEL_ID(12)}));
    // The zero entry gets no column but keeps its place, so 68 and 12 have pens 2 and 3. The
    // breath state is among the channels but has no entry among the columns.
    EXPECT_EQ(PensOf(grid), (std::vector<int>{2, 3}));
}

TEST(KTRTesterCalculationsTest, OxygenResultsFileGetsItsHeaderOnce)
{
    QVXTestFolder folder;
    KTRTesterRegistry::O2_TEST_SETTINGS settings;
    settings.SoakO2Pct = 80;
    settings.RefO2Pct = 21;
    settings.CalO2Pct = 12;
    settings.SoakSeconds = 30;
    settings.RespFlushSeconds = 0;
    settings.CoolDownSeconds = 30;
    KTRTesterCalculations::OxygenResult result;
    result.startTime = "12/14/2026 09:00";
    result.soakValue = 1.5;
    const std::string path = folder.File("S1_Results.txt");
    ASSERT_TRUE(KTRTesterCalculations::AppendOxygenResult(path, settings, result));
    // The second call meets a file that already exists and must add its line without another
    // header.
    ASSERT_TRUE(KTRTesterCalculations::AppendOxygenResult(path, settings, result));
    const std::string line =
        "12/14/2026 09:00, 80.00, 21.00, 12.00,    30,      0,      30,  1.500,  0.000,  "
        "0.000,  0.000,  0.000,   0.000\n";
    EXPECT_EQ(QVXReadWholeFile(path), std::string(KTRTesterCalculations::OxygenResultsHeader) + line + line);
    EXPECT_FALSE(
        KTRTesterCalculations::AppendOxygenResult(folder.File("no/such/folder/x.txt"), settings, result));
}
