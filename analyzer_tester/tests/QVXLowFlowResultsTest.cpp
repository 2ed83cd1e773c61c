#include "QVXLowFlowResults.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sstream>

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

size_t LineCount(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}
} // namespace

TEST(QVXLowFlowResultsTest, ValuesOverTheLimitsAreMarkedAndReported)
{
    KTRTesterRegistry settings;
    settings.PelkSettings[1].MaxVoltNoise = 0.01;
    settings.PelkSettings[1].MaxVolDrift = 0.15;
    settings.PelkSettings[1].WarmupMinutes = 5;
    settings.PelkSettings[1].TestMinutes = 40;
    QVXLowFlowResults results(&settings, 1, TestTime());
    results.SetResult(2, "H-17", 0.0123, -0.1);
    results.SetResult(9, "ignored", 1, 1);
    EXPECT_TRUE(results.GetRow(2).noiseOverLimit);
    EXPECT_FALSE(results.GetRow(2).driftOverLimit);
    EXPECT_EQ(results.ReportSuffix(), "_2013_02_03_14_05.txt");
    const std::string report = results.ReportText(2);
    EXPECT_EQ(LineCount(report), 6u); // no zero-flow line
    EXPECT_NE(report.find("Tempo Test       14:05 02/03/2013\n"), std::string::npos);
    EXPECT_NE(report.find("Volt Noise          0.012*\n"), std::string::npos);
    EXPECT_NE(report.find("Volume Drift       -0.100\n"), std::string::npos);
    EXPECT_TRUE(results.ReportText(1).empty());

    settings.PelkSettings[1].ZeroFlowMinutes = 5;
    EXPECT_EQ(LineCount(results.ReportText(2)), 7u);
}

TEST(QVXLowFlowResultsTest, ReportsGoIntoTheLogFolderUnderASafeName)
{
    QVXTestFolder folder;
    KTRTesterRegistry settings;
    settings.PelkSettings[0].LogFolder = folder.File("results");
    QVXLowFlowResults results(&settings, 0, TestTime());
    results.SetResult(1, "../D1", 0.001, 0.002);
    results.SetResult(3, "D3", 0.001, 0.002);
    EXPECT_EQ(results.WriteReports(), 2);
    EXPECT_FALSE(QVXReadWholeFile(folder.File("results/D3_2013_02_03_14_05.txt")).empty());
    EXPECT_TRUE(QVXReadWholeFile(folder.File("D1_2013_02_03_14_05.txt")).empty());

    QVXLowFlowResults noFolder(nullptr, 0, TestTime());
    noFolder.SetResult(1, "D1", 0.5, 0.5);
    EXPECT_EQ(noFolder.WriteReports(), 0);
    EXPECT_TRUE(noFolder.GetRow(1).noiseOverLimit); // limits 0 without settings
}

TEST(QVXLowFlowResultsTest, RepeatedSerialsAreRefusedWithoutRegardToCase)
{
    std::vector<std::string> serials;
    EXPECT_EQ(QVXLowFlowResults::TakeSerialNumbers({" A1 ", "", "a1"}, serials), 3);
    EXPECT_EQ(serials[0], "A1");
    EXPECT_EQ(serials[1], "");
    EXPECT_EQ(QVXLowFlowResults::TakeSerialNumbers({"A1", "", "B2"}, serials), 0);
    EXPECT_EQ(serials, (std::vector<std::string>{"A1", "", "B2", "", "", "", "", ""}));
}
