#include "QVXGXTimeDownReport.h"

#include "QVXKinoraReportFixture.h"

#include "QVXGXVariableSeed.h"
#include "QVXSyntheticBreaths.h"

#include <QCheckBox>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

using namespace reporttests;

namespace
{
class QVXGXTimeDownReportTest : public KinoraReportTest
{
protected:
    void SetUp() override
    {
        KinoraReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QVXGXVariableSeed::StoreMissing(m_dataStore));
    }

    QVXGXDlgSettings& BikeLayout() { return m_registry.GXDlgModes[QVXStravoRegistry::GXModeBike]; }

    PagedRecordingTarget* Print(bool commentsTicked = false)
    {
        m_chooser = OpenRecordingChooser();
        m_chooser->CommentsBox()->setChecked(commentsTicked);
        m_report = std::make_unique<QVXGXTimeDownReport>(Sources());
        m_report->Print(m_chooser.get());
        m_target = m_paged;
        return m_target;
    }

    std::vector<QVXRecordedCommand> PageTexts(int page) const { return m_target->PageTexts(page); }

    // The printed lines top down, each its texts from left to right.
    std::vector<std::vector<QString>> Lines() const
    {
        std::vector<QVXRecordedCommand> texts = m_device.Texts();
        std::stable_sort(texts.begin(), texts.end(),
                         [](const QVXRecordedCommand& a, const QVXRecordedCommand& b)
                         {
                             if (std::abs(a.position.y() - b.position.y()) >= 2)
                                 return a.position.y() < b.position.y();
                             return a.position.x() < b.position.x();
                         });
        std::vector<std::vector<QString>> lines;
        double y = -1e9;
        for (const QVXRecordedCommand& text : texts)
        {
            if (lines.empty() || std::abs(text.position.y() - y) >= 2)
                lines.emplace_back();
            y = text.position.y();
            lines.back().push_back(text.text.trimmed());
        }
        return lines;
    }

    static int Count(const std::vector<QVXRecordedCommand>& texts, const QString& wanted)
    {
        int count = 0;
        for (const QVXRecordedCommand& text : texts)
            count += text.text == wanted ? 1 : 0;
        return count;
    }

    std::unique_ptr<QVXReportsDlg> m_chooser;
    std::unique_ptr<QVXGXTimeDownReport> m_report;
    PagedRecordingTarget* m_target = nullptr;
};
} // namespace

TEST_P(QVXGXTimeDownReportTest, ColumnsAreTheConfiguredOnesWithAWidth)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    Print();
    EXPECT_EQ(m_report->ColumnVariables(), (std::vector<int>{3021, 3057, 3058, 1060}));
    EXPECT_EQ(m_report->ColumnCount(), 4);
    BikeLayout().nBxBColWidth[1] = 0;
    BikeLayout().nBxBColVarID[5] = 3068;
    Print();
    EXPECT_EQ(m_report->ColumnVariables(), (std::vector<int>{3021, 3058, 1060, 3068}));
    EXPECT_EQ(Count(PageTexts(1), "VCO2"), 0);
    EXPECT_EQ(Count(PageTexts(1), "HR"), 1);
    // A treadmill visit takes the treadmill layout.
    m_registry.GXDlgModes[QVXStravoRegistry::GXModeTreadmill].nBxBColVarID[1] = 3032;
    StoreVisits({MakeVisit(12, Treadmill)}, 12);
    Print();
    EXPECT_EQ(m_report->ColumnVariables(), (std::vector<int>{3021, 3032, 3058, 1060}));
}

TEST_P(QVXGXTimeDownReportTest, EveryPageRepeatsItsHeadingsAndNamesTheAveraging)
{
    m_registry.nKinoraAvg = 30;
    QVXVisit made = MakeVisit(9, Bike);
    made.SetPostComm("Stopped for leg fatigue.");
    StoreVisits({made}, 9);
    // Breath by breath the ramp needs more than one page.
    m_registry.nKinoraAvg = 5;
    PagedRecordingTarget* target = Print(true);
    ASSERT_NE(target, nullptr);
    ASSERT_GE(target->pages, 2);
    EXPECT_EQ(m_report->PagesPrinted(), target->pages);
    for (int page = 1; page <= target->pages; ++page)
    {
        const std::vector<QVXRecordedCommand> texts = PageTexts(page);
        EXPECT_EQ(Count(texts, "VO2"), 1) << page;
        EXPECT_EQ(Count(texts, "mL/min"), 2) << page;
        EXPECT_EQ(Count(texts, "Comments:"), 1) << page;
        bool caption = false, number = false, total = false;
        for (const QVXRecordedCommand& text : texts)
        {
            caption = caption || text.text.startsWith("Last 5 of 5 Seconds");
            number = number || text.text.trimmed() == QString("Page  %1").arg(page) ||
                     text.text.trimmed() == QString("Page %1").arg(page);
            total = total || (text.text.contains(" of ") && text.text.contains("Page"));
        }
        EXPECT_TRUE(caption) << page;
        EXPECT_TRUE(number) << page;
        EXPECT_FALSE(total) << page;
    }
}

TEST_P(QVXGXTimeDownReportTest, MarkersPrintOnceInTheirOrderAboveTheirBreath)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    // AT and RC marked where recovery starts.
    QVXGXTest& test = VisitOfDay(9)->GetGXTest();
    test.SetATElapsedTime(test.GetStartRecoveryTime());
    test.SetRCElapsedTime(test.GetStartRecoveryTime());
    Print();
    const auto rows = m_report->MarkerRows();
    ASSERT_GT(rows[QVXGXTimeDownReport::MARK_START_EXERCISE], 0);
    ASSERT_GT(rows[QVXGXTimeDownReport::MARK_START_RECOVERY], rows[QVXGXTimeDownReport::MARK_START_EXERCISE]);
    std::vector<QString> markers;
    for (const QVXRecordedCommand& text : m_device.Texts())
        for (const char* marker : {"Start Ex", "Start Rec", "AT", "RC", "VO2 Max"})
            if (text.text == marker)
                markers.push_back(text.text);
    // The AT on the breath at Start Rec, in its window or the next; the RC
    // on the same breath would read the AT's row and is none.
    ASSERT_GE(rows[QVXGXTimeDownReport::MARK_AT], rows[QVXGXTimeDownReport::MARK_START_RECOVERY]);
    ASSERT_LE(rows[QVXGXTimeDownReport::MARK_AT], rows[QVXGXTimeDownReport::MARK_START_RECOVERY] + 1);
    EXPECT_EQ(rows[QVXGXTimeDownReport::MARK_RC], -1);
    // Each marker above its row, those of one row in their own order.
    const char* const names[] = {"Start Ex", "Start Rec", "AT", "RC", "VO2 Max"};
    std::vector<std::pair<int, int>> due;
    for (int marker = 0; marker < QVXGXTimeDownReport::MARK_COUNT; ++marker)
        if (rows[size_t(marker)] > 0)
            due.emplace_back(rows[size_t(marker)], marker);
    std::sort(due.begin(), due.end());
    std::vector<QString> expected;
    for (const auto& [row, marker] : due)
        expected.push_back(names[marker]);
    EXPECT_EQ(markers, expected);
}

TEST_P(QVXGXTimeDownReportTest, MarkersAtBreathZeroOrMissingPrintNothing)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    QVXGXTest& test = VisitOfDay(9)->GetGXTest();
    // No AT, an RC at the first breath, an exercise start only at the end.
    test.SetATElapsedTime(-1);
    test.SetRCElapsedTime(0);
    test.SetStartExerciseTime(100000);
    Print();
    for (const char* marker : {"Start Ex", "AT", "RC"})
        EXPECT_EQ(Count(m_device.Texts(), marker), 0) << marker;
    EXPECT_EQ(Count(m_device.Texts(), "Start Rec"), 1);
}

TEST_P(QVXGXTimeDownReportTest, TimeDownPdfPrintsEachBreathAsTheCalculationsHoldIt)
{
    m_registry.nKinoraAvg = 15;
    // The ramp as the exercise screen stores it when the test ends: with
    // the thresholds it detected.
    QVXVisit made = MakeVisit(9, Bike);
    QVXGXTest& ended = made.GetGXTest();
    QVXGXDerivedData detection;
    ASSERT_TRUE(detection.Initialize(&ended.GetRawData(), &ended.GetManuallyEnteredData(),
                                     &m_file.GetPatient(), &made));
    QVXAvgType breathByBreath;
    breathByBreath.SetType(0);
    detection.Compute(breathByBreath, true);
    ended.SetATElapsedTime(detection.DetectAT());
    ended.SetRCElapsedTime(detection.DetectRC());
    ASSERT_GT(ended.GetATElapsedTime(), ended.GetStartExerciseTime());
    ASSERT_GT(ended.GetRCElapsedTime(), ended.GetATElapsedTime());
    StoreVisits({made}, 9);
    const std::string path =
        PrintPdf([](QVXReportsDlg& chooser) { chooser.OnTimeDownReport(); }, 9, "GxTimeDown", "gx-time-down");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(ReadPdfText(path, text));
    // Each row is the exercise screen's row of the same averaging, within 1 %
    // of the mean of its window's breaths, its RER its own VCO2 / VO2; the
    // last row ends with the test.
    QVXVisit* visit = VisitOfDay(9);
    QVXGXTest& stored = visit->GetGXTest();
    QVXGXDerivedData breathRows, screenRows;
    for (QVXGXDerivedData* derived : {&breathRows, &screenRows})
        ASSERT_TRUE(derived->Initialize(&stored.GetRawData(), &stored.GetManuallyEnteredData(),
                                        &m_file.GetPatient(), visit));
    breathRows.Compute(breathByBreath, true);
    QVXAvgType screenAverage;
    screenAverage.SetType(4);
    screenAverage.SetX(15);
    screenAverage.SetY(15);
    screenRows.Compute(screenAverage, true);
    const int breaths = breathRows.GetBreathCount();
    const int rows = screenRows.GetBreathCount();
    ASSERT_GT(rows, 20);
    std::vector<std::vector<std::string>> printed;
    std::istringstream tableLines(text);
    for (std::string line; std::getline(tableLines, line);)
    {
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        if (!words.empty() && words[0].size() >= 4 && words[0][words[0].size() - 3] == ':')
            printed.push_back(words);
    }
    ASSERT_EQ(int(printed.size()), rows) << text;
    auto label = [](double seconds)
    {
        const int whole = int(std::lround(seconds));
        char time[16];
        std::snprintf(time, sizeof time, "%d:%02d", whole / 60, whole % 60);
        return std::string(time);
    };
    for (int row : {0, 5, rows / 2, rows - 1})
    {
        const double end = screenRows.GetBreathValue(row, 3022, false);
        const double start = row == 0 ? 0.0 : screenRows.GetBreathValue(row - 1, 3022, false);
        double VO2 = 0.0, VCO2 = 0.0;
        int count = 0;
        for (int breath = 0; breath < breaths; ++breath)
        {
            const double time = breathRows.GetBreathValue(breath, 3022, false);
            if (time > start && time <= end)
            {
                VO2 += breathRows.GetBreathValue(breath, 3058, false);
                VCO2 += breathRows.GetBreathValue(breath, 3057, false);
                ++count;
            }
        }
        ASSERT_GT(count, 0) << row;
        const double rowVO2 = screenRows.GetBreathValue(row, 3058, false);
        const double rowVCO2 = screenRows.GetBreathValue(row, 3057, false);
        EXPECT_NEAR(rowVO2, VO2 / count, 0.01 * VO2 / count) << row;
        EXPECT_NEAR(rowVCO2, VCO2 / count, 0.01 * VCO2 / count) << row;
        const std::vector<std::string>& line = printed[size_t(row)];
        ASSERT_EQ(line.size(), 4u) << row;
        EXPECT_EQ(line[0], label(end)) << row;
        EXPECT_EQ(line[1], Rounded(rowVCO2)) << row;
        EXPECT_EQ(line[2], Rounded(rowVO2)) << row;
        EXPECT_EQ(line[3], Fixed(rowVCO2 / rowVO2, 2)) << row;
    }
    // The last row ends where the test ends.
    EXPECT_EQ(printed.back()[0], label(breathRows.GetBreathValue(breaths - 1, 3022, false)));
    EXPECT_NE(text.find("Last 15 of 15 Seconds"), std::string::npos);

    // The markers stand in the order of the test, each above its row; the
    // threshold's row is the simulated patient's threshold.
    std::vector<std::string> markers;
    double thresholdVO2 = 0.0;
    std::istringstream lines(text);
    std::string line;
    bool thresholdRowNext = false;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        const std::string marker = second.empty() ? first : first + " " + second;
        if (marker == "Start Ex" || marker == "AT" || marker == "RC" || marker == "Start Rec")
        {
            markers.push_back(marker);
            thresholdRowNext = marker == "AT";
            continue;
        }
        if (thresholdRowNext && !first.empty())
        {
            std::string VCO2, VO2;
            std::istringstream values(line);
            values >> first >> VCO2 >> VO2;
            thresholdVO2 = std::atof(VO2.c_str());
            thresholdRowNext = false;
        }
    }
    EXPECT_EQ(markers, (std::vector<std::string>{"Start Ex", "AT", "RC", "Start Rec"})) << text;
    const double expectedVO2 =
        QVXAnalyzerScenario::RampTestAt(QVXAnalyzerScenario::RampTestThresholdSeconds()).VO2;
    EXPECT_NEAR(thresholdVO2, expectedVO2, 0.1 * expectedVO2);
}

TEST_P(QVXGXTimeDownReportTest, EachRowIsTheMeanOfItsOwnWindowAndTheLastEndsWithTheTest)
{
    // Breaths every 5 s, measured uptakes: rest to 30 s (with a cough's
    // gap from 15 to 30 s), exercise to 60 s, recovery to 75.3 s. The means
    // of each 15 s are worked out on paper.
    StoreVisits({MakeVisit(9, Bike)}, 9);
    synthetic::GXVisit made(30, 60, true);
    struct Breath
    {
        double time, VO2, VCO2;
    };
    const Breath breaths[] = {{0, 300, 240},    {5, 300, 240},    {10, 400, 400},  {15, 350, 280},
                              {35, 800, 720},   {40, 900, 810},   {45, 1000, 950}, {50, 1500, 1500},
                              {55, 1700, 1800}, {60, 1400, 1500}, {65, 900, 1000}, {70, 700, 800},
                              {75.3, 600, 650}};
    for (const Breath& breath : breaths)
    {
        synthetic::MeasuredBreath measured;
        measured.time = breath.time;
        measured.totalTime = 5.0;
        measured.VO2 = breath.VO2;
        measured.VCO2 = breath.VCO2;
        synthetic::AddMeasuredBreath(made.RawData(), measured);
    }
    QVXGXTest& test = VisitOfDay(9)->GetGXTest();
    test.GetRawData() = made.RawData();
    test.SetStartExerciseTime(30);
    test.SetStartRecoveryTime(60);
    test.SetATElapsedTime(-1);
    test.SetRCElapsedTime(-1);
    m_registry.nKinoraAvg = 15;
    Print();
    ASSERT_EQ(m_report->RowCount(), 6);

    // Time, VCO2, VO2, RER of each row, and the marker lines between them.
    const std::vector<std::vector<QString>> expected = {
        {"0:15", "307", "350", "0.88"}, // RER 307 / 350, not the mean of the breaths' ratios
        {"Start Ex"},
        {"0:30"}, // no breath: the time alone, no zeros
        {"0:45", "827", "900", "0.92"},
        {"Start Rec"},
        {"VO2 Max"}, // the window of Start Rec holds exercise breaths
        {"1:00", "1600", "1533", "1.04"},
        {"1:15", "900", "800", "1.13"},
        {"1:15", "650", "600", "1.08"}}; // the last breath, at the test's end, 1:15.3
    std::vector<std::vector<QString>> printed;
    bool table = false;
    for (const std::vector<QString>& line : Lines())
    {
        table = table || line.front() == "0:15";
        if (table && !line.front().isEmpty() && !line.front().startsWith("Last "))
            printed.push_back(line);
    }
    auto joined = [](const std::vector<QString>& line)
    { return QStringList(line.begin(), line.end()).join(' ').toStdString(); };
    ASSERT_EQ(printed.size(), expected.size());
    for (size_t line = 0; line < expected.size(); ++line)
        EXPECT_EQ(joined(printed[line]), joined(expected[line])) << line;
}

// A threshold is a breath: it prints above the window that holds its
// breath, not above the window before, whose end its whole second reaches
// (the breath at 45.3 s, stored as 45 s, is in the window to 1:00).
TEST_P(QVXGXTimeDownReportTest, AThresholdPrintsAboveTheWindowThatHoldsItsBreath)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    synthetic::GXVisit made(30, 75, true);
    for (const double time :
         {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0, 35.0, 40.0, 45.3, 50.0, 55.0, 60.0, 65.0, 70.0})
    {
        synthetic::MeasuredBreath measured;
        measured.time = time;
        measured.totalTime = 5.0;
        measured.VO2 = 300.0 + 20.0 * time;
        measured.VCO2 = 250.0 + 20.0 * time;
        synthetic::AddMeasuredBreath(made.RawData(), measured);
    }
    QVXGXTest& test = VisitOfDay(9)->GetGXTest();
    test.GetRawData() = made.RawData();
    test.SetStartExerciseTime(30);
    test.SetStartRecoveryTime(75);
    test.SetATElapsedTime(45);
    test.SetRCElapsedTime(-1);
    m_registry.nKinoraAvg = 15;
    Print();
    EXPECT_EQ(m_report->MarkerRows()[QVXGXTimeDownReport::MARK_AT], 3);
    EXPECT_EQ(m_report->MarkerRows()[QVXGXTimeDownReport::MARK_RC], -1);
}

// A test recorded without a heart-rate device or an ergometer reading (0 on
// every breath) prints no heart rate, work or oxygen pulse on any row, never
// a 0; a measured work of 0 W at rest prints.
TEST_P(QVXGXTimeDownReportTest, ChannelsNeverMeasuredPrintNothingOnAnyRow)
{
    m_registry.nKinoraAvg = 5;
    BikeLayout().nBxBColVarID[1] = 1073;
    BikeLayout().nBxBColVarID[2] = 3068;
    BikeLayout().nBxBColVarID[3] = 3067;
    for (bool measured : {true, false})
    {
        const int day = measured ? 9 : 10;
        QVXVisit made = MakeVisit(day, Bike);
        QVXGXSourceData& data = made.GetGXTest().GetRawData();
        for (int record = 0; record < data.GetTracePointCount() && !measured; ++record)
            for (CHANNEL_ID channel : {CHAN_HR, CHAN_Watts})
                ASSERT_TRUE(data.SetValue(channel, record, 0.0));
        StoreVisits({made}, day);
        Print();
        ASSERT_EQ(m_report->ColumnVariables(), (std::vector<int>{3021, 1073, 3068, 3067}));
        const QRegularExpression time("^\\d+:\\d\\d$");
        // The page sets its rows in blocks side by side: a line of rows
        // holds their times and their values.
        int rows = 0;
        int restWork = 0;
        for (const std::vector<QString>& line : Lines())
        {
            if (line.empty() || !time.match(line.front()).hasMatch())
                continue;
            for (const QString& text : line)
            {
                if (time.match(text).hasMatch())
                {
                    ++rows;
                    continue;
                }
                restWork += text == "0" ? 1 : 0;
                EXPECT_TRUE(measured)
                    << "[" << text.toStdString() << "] beside " << line.front().toStdString();
            }
        }
        EXPECT_GT(rows, 50) << measured;
        EXPECT_EQ(restWork > 0, measured);
    }
}

TEST_P(QVXGXTimeDownReportTest, WithoutAnExerciseTestNothingPrints)
{
    // A canopy test passes the chooser's check, yet is no exercise test.
    StoreVisits({MakeVisit(4, Canopy)}, 4);
    PagedRecordingTarget* target = Print();
    EXPECT_EQ(target, nullptr);
    // Without any gas exchange the chooser says so first, comments and PDF
    // ticked or not.
    StoreVisits({MakeVisit(6, Spirometry)}, 6);
    QVXTestFolder folder;
    SetPdfFolder(folder.Path());
    auto chooser = OpenChooser(false);
    chooser->GeneratePdfBox()->setChecked(true);
    chooser->CommentsBox()->setChecked(true);
    QVXCapturedMessages messages;
    chooser->OnTimeDownReport();
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"No gas exchange data found."});
    EXPECT_EQ(m_commentsShown, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXGXTimeDownReportTest);
