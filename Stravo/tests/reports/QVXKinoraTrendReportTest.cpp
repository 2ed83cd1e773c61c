#include "QVXKinoraTrendReport.h"

#include "QVXKinoraReportFixture.h"
#include "QVXKinoraReportSettingsPnl.h"
#include "QVXPFVariableSeed.h"

#include "QVXTrendCtrl.h"
#include "QVXTrendModel.h"

#include <QCheckBox>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

using namespace reporttests;

namespace
{
// The trended values' definitions, in the Kinora section.
const std::pair<int, const char*> KINORA_VARIABLES[] = {{323, "Fitness Factor"}, {329, "M-Factor"},
                                                        {318, "C-Factor"},       {321, "Fat Burning Factor"},
                                                        {319, "E.Q."},           {316, "Biological Index"}};

class QVXKinoraTrendReportTest : public KinoraReportTest
{
protected:
    void SetUp() override
    {
        KinoraReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [id, name] : KINORA_VARIABLES)
        {
            QVXVariable variable;
            variable.SetVariableId(id);
            variable.SetTableName("[Kinora]");
            variable.SetFieldName(name);
            variable.SetUserName(name);
            variable.SetMinimum(0);
            variable.SetMaximum(150);
            variable.SetStep(25);
            ASSERT_EQ(m_dataStore.Store(&variable), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        }
    }

    PagedRecordingTarget* Print()
    {
        m_chooser = OpenRecordingChooser();
        m_report = std::make_unique<QVXKinoraTrendReport>();
        m_report->Setup(m_chooser.get(), Sources(), nullptr, nullptr, m_chooser->TrendGraph());
        m_report->Print();
        m_target = m_paged;
        return m_target;
    }

    std::vector<QVXRecordedCommand> PageTexts(int page) const { return m_target->PageTexts(page); }

    // The visit dates of a page's rows, top down.
    std::vector<QString> RowDates(int page) const
    {
        std::vector<QString> dates;
        for (const QVXRecordedCommand& text : PageTexts(page))
            for (int index = 0; index < m_file.GetVisits().GetCount(); ++index)
                if (text.text == QVXReportVisitDateTime(*m_file.GetVisits().GetItemAs(index)))
                    dates.push_back(text.text);
        return dates;
    }

    std::unique_ptr<QVXReportsDlg> m_chooser;
    std::unique_ptr<QVXKinoraTrendReport> m_report;
    PagedRecordingTarget* m_target = nullptr;
};
} // namespace

TEST_P(QVXKinoraTrendReportTest, TrendedVisitsAreRowsInReverseOfTheFileOrderOnBothPages)
{
    StoreVisits({MakeVisit(2, Bike), MakeVisit(5, Bike, false), MakeVisit(9, Bike), MakeVisit(12, Bike)}, 12);
    PagedRecordingTarget* target = Print();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->pages, 2);
    ASSERT_EQ(m_report->TrendVisits().size(), 3u);
    std::vector<QString> fileOrder;
    for (int index = 0; index < m_file.GetVisits().GetCount(); ++index)
        if (m_file.GetVisits().GetItemAs(index)->GetTrend() != 0)
            fileOrder.push_back(QVXReportVisitDateTime(*m_file.GetVisits().GetItemAs(index)));
    const std::vector<QString> reversed(fileOrder.rbegin(), fileOrder.rend());
    for (int page : {1, 2})
    {
        EXPECT_EQ(RowDates(page), reversed) << page;
        bool headings = false;
        for (const QVXRecordedCommand& text : PageTexts(page))
            headings = headings || text.text == (page == 1 ? "M-Factor" : "E.Q.");
        EXPECT_TRUE(headings) << page;
    }
    // The unmarked visit is in no row.
    const QString unmarked = QVXReportVisitDateTime(*VisitOfDay(5));
    for (const QVXRecordedCommand& text : m_device.Texts())
        EXPECT_NE(text.text, unmarked);
}

TEST_P(QVXKinoraTrendReportTest, OnlyDatedVisitsWithGasExchangeAreRowsEachOnALineOfItsOwnWithDatedNotes)
{
    // A one-visit patient's file also holds the new visit the shell prepares
    // (no date, no test), and a spirometry-only visit is marked for trending
    // as every visit is by default.
    StoreVisits({MakeVisit(3, Bike), MakeVisit(6, Spirometry), MakeVisit(8, Canopy)}, 3);
    QVXVisit undated;
    undated.SetPatient(&m_file.GetPatient());
    m_file.GetVisits().Append(undated);
    Print();
    struct Expected
    {
        int day;
        bool row;
    };
    const Expected visits[] = {{3, true}, {6, false}, {8, true}};
    std::vector<QString> rows;
    for (const auto& row : m_report->TrendVisits())
        rows.push_back(row.visitDate);
    for (const Expected& visit : visits)
    {
        const QString date = QVXReportVisitDateTime(*VisitOfDay(visit.day));
        EXPECT_EQ(std::count(rows.begin(), rows.end(), date), visit.row ? 1 : 0) << visit.day;
    }
    EXPECT_EQ(rows.size(), 2u);
    for (int page : {1, 2})
    {
        std::vector<double> baselines;
        QString all;
        for (const QVXRecordedCommand& text : PageTexts(page))
        {
            if (std::find(rows.begin(), rows.end(), text.text) != rows.end())
                baselines.push_back(text.position.y());
            all += text.text + QStringLiteral(" ");
        }
        // Every note begins with its visit's date.
        all = all.simplified();
        int datedNotes = 0;
        for (const QString& date : rows)
            datedNotes += int(all.count(date.simplified() + QStringLiteral(": ")));
        EXPECT_EQ(datedNotes, int(all.count(QStringLiteral(" not computed: ")))) << page << all.toStdString();
        ASSERT_EQ(baselines.size(), 2u) << page;
        EXPECT_NE(baselines[0], baselines[1]) << page;
    }
}

TEST_P(QVXKinoraTrendReportTest, AVisitWithoutExerciseDataSaysItsExerciseValuesWereNotComputedAndWhy)
{
    StoreVisits({MakeVisit(4, Canopy)}, 4);
    Print();
    ASSERT_EQ(m_report->TrendVisits().size(), 1u);
    const QVXKinoraTrendReport::KINORA_TREND_VISIT& row = m_report->TrendVisits()[0];
    // Fitness Factor, Fat Burning Factor, E.Q., Biological Index.
    for (size_t column : {0u, 3u, 4u, 5u})
    {
        EXPECT_EQ(row.values[column].toStdString(), "not computed") << column;
        ASSERT_EQ(row.reasons[column].size(), 1u) << column;
        EXPECT_TRUE(row.reasons[column].front().startsWith("Insufficient Exercise data.")) << column;
    }
    // Below each page's table, one note for the visit and the reason, dated,
    // naming every value of the page that it left uncomputed.
    const QString date = QVXReportVisitDateTime(*VisitOfDay(4));
    const QString notes[2] = {date + ": Fitness Factor not computed: Insufficient Exercise data.",
                              date + ": Fat Burning Factor, E.Q. and Biological Index not computed: "
                                     "Insufficient Exercise data."};
    for (int page : {1, 2})
    {
        QString all;
        for (const QVXRecordedCommand& text : PageTexts(page))
            all += text.text + QStringLiteral(" ");
        all = all.simplified();
        EXPECT_TRUE(all.contains(notes[page - 1].simplified())) << page << all.toStdString();
        EXPECT_EQ(all.count("Insufficient Exercise data."), 1) << page << all.toStdString();
        for (const QVXRecordedCommand& text : PageTexts(page))
            EXPECT_NE(text.text, "0") << page;
    }
}

TEST_P(QVXKinoraTrendReportTest, AveragingOfRowsAndGraphFollowsTheKinoraSetting)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    QVXVisit* visit = VisitOfDay(9);
    for (int seconds : {0, 30})
    {
        m_registry.nKinoraAvg = seconds;
        const Expected expected = Calculate(visit, visit, visit);
        Print();
        ASSERT_EQ(m_report->TrendVisits().size(), 1u);
        EXPECT_EQ(m_report->TrendVisits()[0].values[1].toStdString(), Rounded(expected.Value(329)))
            << seconds;
        EXPECT_EQ(m_report->TrendVisits()[0].values[4].toStdString(), Rounded(expected.Value(319)))
            << seconds;
        const QVXTrendCtrl& graph = *m_chooser->TrendGraph();
        EXPECT_EQ(graph.GetAverageType(), seconds == 0 ? 2 : 4) << seconds;
        // Type 2 leaves the window of the graph's own as it was.
        EXPECT_EQ(graph.GetAverageX(), seconds == 0 ? QVXTrendModel::Properties().AverageX : 30) << seconds;
        // The graph keeps the second page's settings.
        EXPECT_EQ(graph.GetVariable1(), 321);
        EXPECT_FALSE(graph.GetProportionalDateSpacing());
    }
}

TEST_P(QVXKinoraTrendReportTest, EachPageStartsAFreshRectangleAndFramesItsGraph)
{
    StoreVisits({MakeVisit(2, Bike), MakeVisit(9, Bike)}, 9);
    PagedRecordingTarget* target = Print();
    ASSERT_NE(target, nullptr);
    double headingY[2] = {-1, -1};
    for (int page : {1, 2})
        for (const QVXRecordedCommand& text : PageTexts(page))
            if (text.text == "Visit Date")
                headingY[page - 1] = text.position.y();
    EXPECT_GT(headingY[0], 0);
    EXPECT_EQ(headingY[0], headingY[1]);
    // Two frames 3/600 inch wide, each down to a heading's height above the page bottom.
    int frameLines = 0;
    for (const QVXRecordedCommand& command : m_device.OfKind(QVXRecordedCommand::Line))
        if (command.penWidth == 3)
            ++frameLines;
    EXPECT_EQ(frameLines, 8);
    EXPECT_GT(m_report->LastGraphRect().Height(), 3000);
}

TEST_P(QVXKinoraTrendReportTest, TrendPdfPrintsTheValuesTheCalculationsHold)
{
    StoreVisits({MakeVisit(2, Bike), MakeVisit(9, Bike)}, 9);
    const std::string path =
        PrintPdf([](QVXReportsDlg& chooser) { chooser.OnTrendReport(); }, 9, "KinoraTrend", "kinora-trend");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(ReadPdfText(path, text));
    for (int visitDay : {2, 9})
    {
        QVXVisit* visit = VisitOfDay(visitDay);
        const Expected expected = Calculate(visit, visit, visit);
        const std::string full = QVXReportVisitDateTime(*visit).toStdString();
        // pdftotext may close up the blanks between date and time.
        const std::string date = full.substr(full.rfind(' ') + 1);
        const std::string day = full.substr(0, full.find(' '));
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> rows;
        while (std::getline(lines, line))
            if (line.find(day) != std::string::npos && line.find(date) != std::string::npos &&
                line.find("Date:") == std::string::npos)
                rows.push_back(line);
        ASSERT_EQ(rows.size(), 2u) << date << "\n" << text;
        const int pages[2][3] = {{323, 329, 318}, {321, 319, 316}};
        for (int page = 0; page < 2; ++page)
        {
            std::istringstream fields(rows[size_t(page)].substr(rows[size_t(page)].find(date) + date.size()));
            std::vector<std::string> numbers{std::istream_iterator<std::string>(fields), {}};
            ASSERT_EQ(numbers.size(), 3u) << rows[size_t(page)];
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(numbers[size_t(column)], Rounded(expected.Value(pages[page][column])))
                    << date << " " << pages[page][column];
        }
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXKinoraTrendReportTest);

namespace
{
// A data home as the first start leaves it: the Kinora variables are the
// seeded ones.
class QVXKinoraTrendFreshHomeTest : public KinoraReportTest
{
protected:
    void SetUp() override
    {
        KinoraReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(m_dataStore));
    }
};
} // namespace

TEST_P(QVXKinoraTrendFreshHomeTest, TheFirstStartNamesEveryColumnAndGraph)
{
    StoreVisits({MakeVisit(2, Bike), MakeVisit(9, Bike)}, 9);
    auto chooser = OpenRecordingChooser();
    QVXKinoraTrendReport report;
    report.Setup(chooser.get(), Sources(), nullptr, nullptr, chooser->TrendGraph());
    const QVXTrendModel& model = static_cast<const QVXTrendModel&>(chooser->TrendGraph()->Model());
    const std::pair<const char*, const char*> pages[2][3] = {
        {{"Fitness Factor", "index"}, {"M-Factor", "%"}, {"C-Factor", "index"}},
        {{"Fat Burning Factor", "index"}, {"Energy Quotient", "index"}, {"Biological Index", "index"}}};
    for (int page = 0; page < 2; ++page)
    {
        m_device.Clear();
        report.StartReport();
        report.CollectVisits();
        page == 0 ? report.PrintFirstPage() : report.PrintSecondPage();
        for (int slot = 0; slot < 3; ++slot)
        {
            const auto& [name, unit] = pages[page][slot];
            EXPECT_TRUE(FindText(name) != nullptr) << name;
            EXPECT_EQ(model.VariableNames[size_t(slot)].toStdString(), name) << page;
            EXPECT_EQ(model.VariableUnits[size_t(slot)].toStdString(), unit) << page;
        }
        report.EndReport();
    }
    // Each trended visit is a point of the graph.
    EXPECT_EQ(model.VisitCount, 2);
    EXPECT_GT(model.SetPointCounts[0], 0);
    // A second start keeps what the site has.
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(m_dataStore));
    QVXVariablesCollection stored;
    stored.SetTestType(PF_TEST_TYPE_Kinora);
    ASSERT_EQ(m_dataStore.Load(&stored, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetCount(), int(QVXPFVariableSeed::Definitions(PF_TEST_TYPE_Kinora).size()));
    for (int index = 0; index < stored.GetCount(); ++index)
        EXPECT_EQ(stored.GetItemAs(index)->GetTestType(), PF_TEST_TYPE_Kinora);

    PrintPdf([](QVXReportsDlg& trend) { trend.OnTrendReport(); }, 9, "KinoraTrend",
             "kinora-trend-fresh-home");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXKinoraTrendFreshHomeTest);
