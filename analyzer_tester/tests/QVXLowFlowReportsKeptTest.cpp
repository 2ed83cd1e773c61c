// A low-flow report names its file by the serial and the minute of the run:
// runs of one transducer in the same minute (a run cut short and started
// again at once) each keep their own report.
#include "QVXLowFlowResults.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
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
} // namespace

TEST(QVXLowFlowReportsKeptTest, RunsInTheSameMinuteKeepEachTheirOwnReport)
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
        QVXLowFlowResults results(&settings, 0, TestTime());
        results.SetRunExtent(extent);
        results.SetResult(1, "T1", 0.001, 0.002);
        std::vector<std::string> problems;
        EXPECT_EQ(results.WriteReports(&problems), 1) << run.file;
        EXPECT_TRUE(problems.empty()) << run.file;
    }
    for (const Run& run : runs)
    {
        const std::string report = QVXReadWholeFile(folder.File(std::string("results/") + run.file));
        EXPECT_NE(report.find(run.line), std::string::npos) << run.file << ":\n" << report;
    }
}
