// The explanatory booklet of the Kinora summary report: its page
// sequences and the layouts of its pages.
#include "QVXKinoraSummaryReport.h"

#include "QVXKinoraReportFixture.h"

#include <QFontMetricsF>

#include <filesystem>

using namespace reporttests;

namespace
{
// Drives the report's page methods directly, then reads back what landed on the recorder. Tests
// that set their own numbers call Start(), a page method, NextPage() before each further page, and
// then PageTexts(). The PDF test and the sequence test go through the whole printing path instead
// and do not use Start().
class QVXKinoraPanelsTest : public KinoraReportTest
{
protected:
    // A report started on the recorder with the values given; its pages are
    // printed by the test.
    void Start(const QVXKinoraSummaryReport::Values& values)
    {
        // Opening the chooser clears the recorder and sets m_paged to null, so it has to come
        // before the report starts its job.
        m_chooser = OpenRecordingChooser();
        m_report = std::make_unique<QVXKinoraSummaryReport>();
        // No visits are passed because the tests bring their own values.
        m_report->Setup(m_chooser.get(), Sources(), nullptr, nullptr, 0);
        ASSERT_TRUE(m_report->StartReport());
        // m_paged is filled by the chooser's target factory, which runs only when the report opens
        // its job. Read before StartReport() it would still be null.
        m_target = m_paged;
        m_report->EditValues() = values;
    }

    // Pages count from 1 in the order they were printed, whatever number was handed to the page
    // method.
    std::vector<QVXRecordedCommand> PageTexts(int page) const { return m_target->PageTexts(page); }

    // Goes through the report's context so that the recorder notes where the next page's texts
    // begin. Without it two layouts would run together as page 1. The rectangle of the new page is
    // not needed here.
    bool NextPage()
    {
        QRect page;
        return m_report->Context().NewPage(page);
    }

    // Looks inside one recorded text at a time, so a phrase that is drawn in two pieces is not
    // found. Tests of longer passages join the texts first.
    static bool Contains(const std::vector<QVXRecordedCommand>& texts, const QString& part)
    {
        for (const QVXRecordedCommand& text : texts)
            if (text.text.contains(part))
                return true;
        return false;
    }

    std::unique_ptr<QVXReportsDlg> m_chooser;
    std::unique_ptr<QVXKinoraSummaryReport> m_report;
    // Not owned: the factory hands the job over in a unique_ptr, and this only points at it.
    PagedRecordingTarget* m_target = nullptr;
};
} // namespace

TEST_P(QVXKinoraPanelsTest, SequencesFollowTheResultsAndNumberTheirPages)
{
    // Day 2 has spirometry but no gas exchange, so it stands for a visit that exists and yet gives
    // no results. Day 9 gives both resting and exercise results.
    StoreVisits({MakeVisit(2, Spirometry), MakeVisit(9, Bike)}, 9);
    QVXVisit* results = VisitOfDay(9);
    QVXVisit* none = VisitOfDay(2);
    struct Case
    {
        const char* name;
        QVXVisit* resting;
        QVXVisit* exercise;
        // With both results there are 10 pages, more than the 4 + 4 of the two single sequences,
        // so the full booklet is not simply those two joined.
        int pages;
        // A page that shows the lung, body and fitness layout, or 0.
        int lungPage;
        const char* firstHeading;
    };
    const Case cases[] = {
        {"both", results, results, 10, 4, "Your Resting Heart Rate"},
        {"resting only", results, none, 4, 0, "Your Resting Heart Rate"},
        {"exercise only", none, results, 4, 2, "Your Heart Factor"},
        {"neither", none, none, 0, 0, ""},
    };
    for (const Case& each : cases)
    {
        // A new chooser for each case resets m_paged, which lets the last case tell "no job
        // opened" from a job left by the case before.
        auto chooser = OpenRecordingChooser();
        QVXKinoraSummaryReport report;
        report.Setup(chooser.get(), Sources(), each.resting, each.exercise, 0);
        report.PrintPanels();
        PagedRecordingTarget* target = m_paged;
        // Without any results the booklet opens no job at all, rather than an empty one, so there
        // is no target to count pages on.
        if (each.pages == 0)
        {
            EXPECT_EQ(target, nullptr) << each.name;
            continue;
        }
        ASSERT_NE(target, nullptr) << each.name;
        m_target = target;
        EXPECT_EQ(target->pages, each.pages) << each.name;
        for (int page = 1; page <= each.pages; ++page)
        {
            // Both spellings are accepted because a number below 10 may be padded with a second
            // blank, as in "Page  3" beside "Page 10".
            const std::vector<QVXRecordedCommand> texts = PageTexts(page);
            // The footer: the number, no total.
            EXPECT_TRUE(Contains(texts, QString("Page  %1").arg(page)) ||
                        Contains(texts, QString("Page %1").arg(page)))
                << each.name << " page " << page;
            // Only texts that start with "Page" are searched for " of ", since the prose of the
            // booklet may well contain that word.
            for (const QVXRecordedCommand& text : texts)
            {
                if (text.text.startsWith("Page"))
                {
                    EXPECT_FALSE(text.text.contains(" of ")) << each.name << " page " << page;
                }
            }
        }
        EXPECT_TRUE(Contains(PageTexts(1), each.firstHeading)) << each.name;
        // The searched text ends in a blank, so a bare heading "Your Lung Factor" does not satisfy
        // it; more words have to follow.
        if (each.lungPage > 0)
        {
            // Without an FVC the value line says it was not computed.
            EXPECT_TRUE(Contains(PageTexts(each.lungPage), "Your Lung Factor ")) << each.name;
        }
    }
}

TEST_P(QVXKinoraPanelsTest, ValueLinesTruncateAndHeartAndLungEndWithAPercentSign)
{
    QVXKinoraSummaryReport::Values values;
    values.restingHeartRate = 72.9;
    values.heartFactor = -3.7;
    values.lungFactor = 98.6;
    Start(values);
    m_report->PrintIntroductionPage(1);
    ASSERT_TRUE(NextPage());
    m_report->PrintLungBodyFitnessPage(2);
    ASSERT_TRUE(NextPage());
    m_report->PrintAdrenalHeartPage(3);
    EXPECT_TRUE(Contains(PageTexts(1), "     Your Resting Heart Rate is 72."));
    EXPECT_TRUE(Contains(PageTexts(2), "     Your Lung Factor is 98%"));
    // The percent sign closes the sentence in place of the full stop that ends the heart rate
    // line.
    EXPECT_FALSE(Contains(PageTexts(2), "98%."));
    EXPECT_TRUE(Contains(PageTexts(3), "     Your Heart Factor is -3%"));
    m_report->EndReport();
}

TEST_P(QVXKinoraPanelsTest, BodyCompositionNamesTheWeightsUnitAndWeeksInOrderOnBothLayouts)
{
    QVXKinoraSummaryReport::Values values;
    values.idealWeightLow = 150;
    values.idealWeightHigh = 165;
    values.estimatedTime = 12;
    StoreVisits({MakeVisit(9, Bike)}, 9);
    for (int unit : {2, 0})
    {
        // Set before the results are computed, because the unit text is worked out at that point.
        m_registry.WeightUnit = unit;
        Start(values);
        // The unit text comes from the report's results.
        m_report->ComputeResults();
        // Computing the results replaces the values that Start() put in, so they are assigned
        // again before the pages are printed.
        m_report->EditValues() = values;
        m_report->PrintLungBodyFitnessPage(4);
        ASSERT_TRUE(NextPage());
        m_report->PrintRestingAdrenalBodyPage(3);
        const QString expected =
            QString("your ideal weight is from 150 to 165 %1").arg(unit == 2 ? "lb" : "??");
        // These are the first and second page printed, not the numbers 4 and 3 passed above.
        for (int page : {1, 2})
        {
            // The sentence may be wrapped or drawn in several pieces. Joining the texts with
            // blanks and then collapsing repeated blanks makes it one searchable string.
            QString all;
            for (const QVXRecordedCommand& text : PageTexts(page))
                all += text.text + " ";
            all = all.simplified();
            // The position is kept because the weeks have to follow the weights; finding both
            // phrases in the wrong order must fail.
            const int at = all.indexOf(expected);
            EXPECT_GE(at, 0) << unit << " page " << page << ": " << all.toStdString();
            EXPECT_GT(all.indexOf("approximately 12 weeks"), at) << unit << " page " << page;
        }
        m_report->EndReport();
    }
}

TEST_P(QVXKinoraPanelsTest, ListItemsAreIndentedAndTheValueLineReturnsToTheLeftEdge)
{
    QVXKinoraSummaryReport::Values values;
    values.fatBurningFactor = 88;
    Start(values);
    m_report->PrintMFactorPage(6);
    ASSERT_TRUE(NextPage());
    m_report->PrintCFactorFatBurningPage(7);
    // Gives the left edge of the first text with that beginning, or -1 when there is none, a value
    // that fails the position checks below instead of passing for a real edge.
    auto leftOf = [this](int page, const QString& start)
    {
        for (const QVXRecordedCommand& text : PageTexts(page))
            if (text.text.startsWith(start))
                return text.position.x();
        return -1.0;
    };
    const double heading = leftOf(1, "Your M-Factor");
    const double wrappedItem = leftOf(1, "*  Flour");
    ASSERT_GT(heading, 0);
    EXPECT_GT(wrappedItem, heading + 50);
    // Wrapped items run on to a second line at the same indent.
    int itemLines = 0;
    // Counts every line that starts at the item indent. A continuation line that fell back to the
    // left edge would not be counted, and the total would drop.
    for (const QVXRecordedCommand& text : PageTexts(1))
        if (std::abs(text.position.x() - wrappedItem) < 2)
            ++itemLines;
    EXPECT_GT(itemLines, 6);
    const double oneLineItem = leftOf(2, "*  Slower ageing");
    EXPECT_NEAR(oneLineItem, wrappedItem, 2);
    const double valueLine = leftOf(2, "     Your Fat-Burning Factor is 88.");
    // The five blanks at the start of the value line are characters of the text, so its position
    // is the same left edge as the heading's even though the words look indented.
    EXPECT_NEAR(valueLine, heading, 2);
    // The value line follows the last item, below it.
    double lastItemY = 0, valueY = 0;
    // Positions grow downward. If the value line is missing, valueY stays 0 and the comparison
    // fails.
    for (const QVXRecordedCommand& text : PageTexts(2))
    {
        if (text.text.startsWith("*  Lower blood fats"))
            lastItemY = text.position.y();
        if (text.text.startsWith("     Your Fat-Burning"))
            valueY = text.position.y();
    }
    EXPECT_GT(valueY, lastItemY);
    m_report->EndReport();
}

TEST_P(QVXKinoraPanelsTest, ContinuationLayoutsBeginWithoutAHeading)
{
    QVXKinoraSummaryReport::Values values;
    values.biologicalAge = 58;
    values.biologicalIndex = 104;
    values.cFactor = 97;
    Start(values);
    m_report->PrintRestingCFactorPage(4);
    ASSERT_TRUE(NextPage());
    // This layout and the next are given the same number, yet they are recorded as pages 2 and 3.
    m_report->PrintBiologicalAgePage(9);
    ASSERT_TRUE(NextPage());
    m_report->PrintBiologicalIndexPage(9);
    // After the header's texts, the first text of the page body.
    auto firstBodyText = [this](int page)
    {
        for (const QVXRecordedCommand& text : PageTexts(page))
            if (text.text.startsWith("     ") && !text.text.trimmed().isEmpty())
                return text.text;
        return QString();
    };
    EXPECT_TRUE(firstBodyText(1).contains("Below 100, the high-glycemic")) << firstBodyText(1).toStdString();
    // A heading would be skipped by firstBodyText(), so it is looked for separately. The whole
    // text is compared because "Your C-Factor" is also part of the value line.
    for (const QVXRecordedCommand& text : PageTexts(1))
        EXPECT_NE(text.text, "Your C-Factor");
    EXPECT_TRUE(Contains(PageTexts(1), "     Your C-Factor is 97."));
    EXPECT_TRUE(firstBodyText(2).contains("real age")) << firstBodyText(2).toStdString();
    EXPECT_TRUE(Contains(PageTexts(2), "     Your Biological Age is 58."));
    EXPECT_TRUE(Contains(PageTexts(2), "Your FBR (Fat Burning Heart Rate)"));
    EXPECT_TRUE(Contains(PageTexts(2), "Your ATR (Anaerobic Threshold Heart Rate)"));
    EXPECT_FALSE(Contains(PageTexts(2), "How old are you really?"));
    EXPECT_TRUE(Contains(PageTexts(3), "     Your Biological Index is 104."));
    EXPECT_FALSE(Contains(PageTexts(3), "Your Overall Health Factor"));
    m_report->EndReport();
}

TEST_P(QVXKinoraPanelsTest, TheBookletOfAStoredTestGoesToAPdf)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    const std::string path =
        PrintPdf([](QVXReportsDlg& chooser) { chooser.OnKinoraReport(); }, 9, "Kinora", "kinora-booklet");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(ReadPdfText(path, text));
    QVXVisit* visit = VisitOfDay(9);
    // The chooser starts with the current visit for resting and exercise, so all three passes are
    // calculated from the same visit.
    const Expected expected = Calculate(visit, visit, visit);
    // Rounded numbers are expected here although the value lines truncate: the report rounds its
    // results before they reach the lines. A calculated 72.9 is held as 73 and prints as 73.
    for (const auto& [line, id] :
         std::vector<std::pair<std::string, int>>{{"Your Resting Heart Rate is ", 332},
                                                  {"Your Breathing Factor is ", 317},
                                                  {"Your M-Factor is ", 329},
                                                  {"Your E.Q. is ", 319},
                                                  {"Your FBR is ", 322},
                                                  {"Your ATR is ", 314}})
        EXPECT_NE(text.find(line + Rounded(expected.Value(id))), std::string::npos) << line << "\n" << text;
}

// GoogleTest runs a TEST_P only once its suite is instantiated, so this line is what makes the
// tests above run.
QVX_INSTANTIATE_BACKEND_TESTS(QVXKinoraPanelsTest);
