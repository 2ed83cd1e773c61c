/*
 * Checks how low-flow results are held against their limits, worded as reports and written to
 * files. Each report test builds a results object on a settings registry, an index into its
 * PelkSettings and a fixed start time, sets results by row, then reads back rows, text or files.
 * The object reads the settings through a pointer when a report is made, so a setting changed
 * after construction shows in the next report. Serial numbers are checked apart from this by a
 * static call that needs no results object.
 */
#include "QVXLowFlowResults.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>
#include <string>

namespace
{
// One fixed time makes file names and report lines predictable. tm_year counts from 1900 and
// tm_mon from 0, so month 1 is February: the file suffix reads 2013_02_03_14_05 and the report,
// month first, 02/03/2013.
std::tm TestTime()
{
    std::tm time{};
    time.tm_year = 2013 - 1900;
    time.tm_mon = 1;
    time.tm_mday = 3;
    time.tm_hour = 14;
    time.tm_min = 5;
    return time;
}

// Counts newlines, so a last line without one would not be counted.
size_t LineCount(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}
} // namespace

TEST(QVXLowFlowResultsTest, ValuesOverTheLimitsAreMarkedAndReported)
{
    // The limits go into entry 1 and the results object is given index 1. Noise 0.0123 is over
    // 0.01 and is marked; drift -0.1 is within 0.15 and is not.
    KTRTesterRegistry settings;
    settings.PelkSettings[1].MaxVoltNoise = 0.01;
    settings.PelkSettings[1].MaxVolDrift = 0.15;
    settings.PelkSettings[1].WarmupMinutes = 5;
    settings.PelkSettings[1].TestMinutes = 40;
    QVXLowFlowResults results(&settings, 1, TestTime());
    results.SetResult(2, "H-17", 0.0123, -0.1);
    // Row 9 lies past the eight rows a run has, so this call must be harmless.
    results.SetResult(9, "ignored", 1, 1);
    EXPECT_TRUE(results.GetRow(2).noiseOverLimit);
    EXPECT_FALSE(results.GetRow(2).driftOverLimit);
    EXPECT_EQ(results.ReportSuffix(), "_2013_02_03_14_05.txt");
    const std::string report = results.ReportText(2);
    EXPECT_EQ(LineCount(report), 6u); // no zero-flow line
    EXPECT_NE(report.find("Tempo Test       14:05 02/03/2013\n"), std::string::npos);
    EXPECT_NE(report.find("Volt Noise          0.012*\n"), std::string::npos);
    EXPECT_NE(report.find("Volume Drift       -0.100\n"), std::string::npos);
    // Row 1 was given no result, so it has no report text.
    EXPECT_TRUE(results.ReportText(1).empty());

    // The same results object must pick up the new setting: a zero-flow time above 0 adds its
    // line, 6 becoming 7.
    settings.PelkSettings[1].ZeroFlowMinutes = 5;
    EXPECT_EQ(LineCount(results.ReportText(2)), 7u);
}

TEST(QVXLowFlowResultsTest, ReportsGoIntoTheLogFolderUnderASafeName)
{
    // The results folder is only named here, not made, so writing the reports has to create it.
    QVXTestFolder folder;
    KTRTesterRegistry settings;
    settings.PelkSettings[0].LogFolder = folder.File("results");
    QVXLowFlowResults results(&settings, 0, TestTime());
    // Taken as it stands, this serial would climb out of the results folder. Its report still
    // counts among the 2 written, but must not turn up in the parent folder under D1.
    results.SetResult(1, "../D1", 0.001, 0.002);
    results.SetResult(3, "D3", 0.001, 0.002);
    EXPECT_EQ(results.WriteReports(), 2);
    EXPECT_FALSE(QVXReadWholeFile(folder.File("results/D3_2013_02_03_14_05.txt")).empty());
    EXPECT_TRUE(QVXReadWholeFile(folder.File("D1_2013_02_03_14_05.txt")).empty());

    // Without settings there is no log folder, so nothing is written and the count is 0. Both
    // limits are then 0, which puts 0.5 over the limit.
    QVXLowFlowResults noFolder(nullptr, 0, TestTime());
    noFolder.SetResult(1, "D1", 0.5, 0.5);
    EXPECT_EQ(noFolder.WriteReports(), 0);
    EXPECT_TRUE(noFolder.GetRow(1).noiseOverLimit); // limits 0 without settings
}

TEST(QVXLowFlowResultsTest, RepeatedSerialsAreRefusedWithoutRegardToCase)
{
    // The result is the row of the first refused serial, counted from 1, or 0 if all are taken. "
    // A1 " is trimmed to "A1", the blank row is passed over, and "a1" in row 3 repeats row 1.
    std::vector<std::string> serials;
    EXPECT_EQ(QVXLowFlowResults::TakeSerialNumbers({" A1 ", "", "a1"}, serials), 3);
    EXPECT_EQ(serials[0], "A1");
    EXPECT_EQ(serials[1], "");
    EXPECT_EQ(QVXLowFlowResults::TakeSerialNumbers({"A1", "", "B2"}, serials), 0);
    // Blank rows keep their place, so B2 stays in row 3, and the list is filled up to eight rows.
    EXPECT_EQ(serials, (std::vector<std::string>{"A1", "", "B2", "", "", "", "", ""}));
}

// Each serial's reports go to a file of its own: serials that name one file
// are refused as repeats, and a serial that can name no file is refused
// before the run, not after it.
TEST(QVXLowFlowResultsTest, SerialsThatNameOneFileOrNoFileAreRefused)
{
    struct Case
    {
        std::vector<std::string> cells;
        // Counted from 1; 0 means that no row is refused.
        int refusedRow;
        QVXLowFlowResults::SerialProblem problem;
    };
    // One character over the limit against exactly the limit: the first must be refused and the
    // second taken.
    const std::string tooLong(QVXLowFlowResults::LongestSerialFileName + 1, 'S');
    const std::string longest(QVXLowFlowResults::LongestSerialFileName, 'S');
    // Serials are compared by the file name they give, without regard to case. Slash and backslash
    // become an underscore, and so do the two dots together: "T..5" gives T_5, the same file as
    // "t_5". A dash stays as it is, so "A/1" and "A-1" are different files.
    const Case cases[] = {
        {{"A/1", "A_1"}, 2, QVXLowFlowResults::SerialRepeated},
        {{"A_1", "", "a/1"}, 3, QVXLowFlowResults::SerialRepeated},
        {{"X\\1", "X/1"}, 2, QVXLowFlowResults::SerialRepeated},
        {{"T..5", "t_5"}, 2, QVXLowFlowResults::SerialRepeated},
        {{"B1", tooLong}, 2, QVXLowFlowResults::SerialNamesNoFile},
        {{"."}, 1, QVXLowFlowResults::SerialNamesNoFile},
        {{"A/1", "A-1", longest}, 0, QVXLowFlowResults::SerialsTaken},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> serials;
        // Starts as the value for success, so each refusal has to set its own reason.
        QVXLowFlowResults::SerialProblem problem = QVXLowFlowResults::SerialsTaken;
        EXPECT_EQ(QVXLowFlowResults::TakeSerialNumbers(test.cells, serials, &problem), test.refusedRow)
            << test.cells[0];
        EXPECT_EQ(problem, test.problem) << test.cells[0];
    }
}

// Two rows never share a report file, and every report not written is
// named with why.
TEST(QVXLowFlowResultsTest, AReportThatCannotBeWrittenIsNamedAndNoneReplacesAnother)
{
    QVXTestFolder folder;
    KTRTesterRegistry settings;
    settings.PelkSettings[0].LogFolder = folder.File("results");
    QVXLowFlowResults results(&settings, 0, TestTime());
    // SetResult takes serials that TakeSerialNumbers would refuse, so WriteReports has to catch
    // clashing and overlong names itself. 300 characters are more than a file name may have on
    // common file systems.
    const std::string tooLong(300, 'L');
    results.SetResult(1, "A/1", 0.001, 0.002);
    results.SetResult(2, "A_1", 0.003, 0.004);
    results.SetResult(3, tooLong, 0.001, 0.002);
    std::vector<std::string> problems;
    // Rows 1 and 2 both lead to A_1_2013_02_03_14_05.txt. Row 1 comes first and gets the file, row
    // 2 is refused, and row 3 fails on its length: 1 written, 2 problems in row order.
    EXPECT_EQ(results.WriteReports(&problems), 1);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "A_1: stesso file di un altro numero di serie");
    // A long serial is cut to 40 characters and three dots in the message; the reason is the
    // system's own error text.
    EXPECT_EQ(problems[1], std::string(40, 'L') + "...: File name too long");
    // The file must still hold row 1's report, which states the serial as it was entered and not
    // as the file name spells it.
    EXPECT_NE(
        QVXReadWholeFile(folder.File("results/A_1_2013_02_03_14_05.txt")).find("Numero di serie  A/1\n"),
        std::string::npos);

    // A log folder that cannot be made.
    QVXWriteWholeFile(folder.File("blocked"), "a file, not a folder");
    settings.PelkSettings[0].LogFolder = folder.File("blocked");
    // Cleared so that the count below is of this call alone. With no usable folder each of the
    // three rows has its own problem.
    problems.clear();
    EXPECT_EQ(results.WriteReports(&problems), 0);
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "A/1: Not a directory");
}

// A run cut short states the minutes it ran and where it stopped, never the
// whole test's; before its test phase it measured no noise or drift.
TEST(QVXLowFlowResultsTest, ARunCutShortIsReportedAsCutShort)
{
    KTRTesterRegistry settings;
    settings.PelkSettings[0].MaxVoltNoise = 0.01;
    settings.PelkSettings[0].MaxVolDrift = 0.06;
    settings.PelkSettings[0].WarmupMinutes = 10;
    settings.PelkSettings[0].TestMinutes = 25;
    struct Case
    {
        QVXLowFlowResults::RunExtent extent;
        std::vector<std::string> lines;
        bool marked;
    };
    // Phase 1 is the warm-up, 2 the zeroing of the flow, 3 the test. Minutes are cut down to whole
    // ones while the stop line keeps the seconds: 83 s of test give 1 minute and "Test 1:23". The
    // empty extent is a whole run, which states the planned 10 and 25 minutes.
    const Case cases[] = {
        {{false, 1, 8, 0, 8},
         {"Minuti di riscal 0\n", "Minuti di test   0\n", "Test interrotto  Riscaldamento 0:08\n",
          "Volt Noise       non misurato\n", "Volume Drift     non misurato\n"},
         false},
        {{false, 2, 600, 0, 0},
         {"Minuti di riscal 10\n", "Minuti di test   0\n", "Test interrotto  Azzeramento flusso\n",
          "Volt Noise       non misurato\n"},
         false},
        {{false, 3, 600, 83, 83},
         {"Minuti di riscal 10\n", "Minuti di test   1\n", "Test interrotto  Test 1:23\n",
          "Volt Noise          0.020*\n"},
         true},
        {{}, {"Minuti di riscal 10\n", "Minuti di test   25\n", "Volt Noise          0.020*\n"}, true},
    };
    for (const Case& test : cases)
    {
        QVXLowFlowResults results(&settings, 0, TestTime());
        // Noise 0.02 is over the limit 0.01 in all cases, but it counts only once the test phase
        // was reached. The extent is set after the result here, so the mark must follow the extent
        // whichever comes first.
        results.SetResult(1, "D1", 0.02, 0.01);
        results.SetRunExtent(test.extent);
        const std::string report = results.ReportText(1);
        for (const std::string& line : test.lines)
            EXPECT_NE(report.find(line), std::string::npos) << line << report;
        // The stop line must be there for a run cut short and absent for a whole one.
        EXPECT_EQ(report.find("Test interrotto") != std::string::npos, !test.extent.whole) << report;
        EXPECT_EQ(results.GetRow(1).noiseOverLimit, test.marked) << report;
    }
}

// A low-flow report names its file by the serial and the minute of the run:
// runs of one transducer in the same minute (a run cut short and started
// again at once) each keep their own report.
TEST(QVXLowFlowResultsTest, RunsInTheSameMinuteKeepEachTheirOwnReport)
{
    QVXTestFolder folder;
    KTRTesterRegistry settings;
    settings.PelkSettings[0].LogFolder = folder.File("results");
    // Cut short in the warm-up twice, then whole: the lines each report
    // states of its own run.
    struct Run
    {
        int warmupSeconds;
        bool whole;
        const char* file;
        const char* line;
    };
    // The first run gets the plain name; the next ones add _2 and _3 before the extension.
    const Run runs[] = {
        {8, false, "T1_2013_02_03_14_05.txt", "Test interrotto  Riscaldamento 0:08\n"},
        {40, false, "T1_2013_02_03_14_05_2.txt", "Test interrotto  Riscaldamento 0:40\n"},
        {0, true, "T1_2013_02_03_14_05_3.txt", "Volt Noise          0.001"},
    };
    for (const Run& run : runs)
    {
        QVXLowFlowResults::RunExtent extent;
        extent.whole = run.whole;
        extent.cutPhase = run.whole ? 0 : 1;
        extent.phaseSeconds = extent.warmupSeconds = run.warmupSeconds;
        // A new object for each run, as for separate runs: it holds nothing of the names that
        // earlier runs took.
        QVXLowFlowResults results(&settings, 0, TestTime());
        results.SetRunExtent(extent);
        results.SetResult(1, "T1", 0.001, 0.002);
        std::vector<std::string> problems;
        // A name already taken is no problem to report; the run just gets the next number.
        EXPECT_EQ(results.WriteReports(&problems), 1) << run.file;
        EXPECT_TRUE(problems.empty()) << run.file;
    }
    // Read back only after all three runs, so a later report that replaced an earlier one would
    // show.
    for (const Run& run : runs)
    {
        const std::string report = QVXReadWholeFile(folder.File(std::string("results/") + run.file));
        EXPECT_NE(report.find(run.line), std::string::npos) << run.file << ":\n" << report;
    }
}
