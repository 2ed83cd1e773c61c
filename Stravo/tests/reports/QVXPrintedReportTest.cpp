/*
 * Exercises the rows and the stage detection that printed reports share, through a minimal report
 * whose drawing lands on a recording paint device. The row tests set fields on the fixture's
 * visit, open a chooser, print through it and compare the recorded texts; the stage tests call the
 * detection directly and print nothing. The recorder is shared by all prints of a test, so it is
 * emptied before each print whose texts are compared. The closing test turns to the PDF text
 * reader and expects fatal failures from it.
 */
#include "QVXPrintedReport.h"

#include "QVXReportFixture.h"

#include "QVXVisitLogEntry.h"

#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest-spi.h>

using namespace reporttests;

namespace
{
// A report of a given number of columns that prints one of the standard
// text rows: the smoking history unless told otherwise.
class SmokingReport : public QVXPrintedReport
{
public:
    SmokingReport(const QVXReportSources& sources, int columns,
                  void (QVXPrintedReport::*row)() = &QVXPrintedReport::PrintSmokingHistory)
        : QVXPrintedReport(sources), m_row(row)
    {
        SetColumns(0, columns, columns);
    }
    void Print(QVXReportsDlg* chooser) override
    {
        // When no job starts, the row is skipped but EndReport still runs, so EndReport has to
        // cope with a report that never began.
        if (StartReport(chooser))
        {
            // Taken after StartReport has placed the layout, so that Layout().top minus startTop
            // is the height the row alone used.
            startTop = Layout().top;
            (this->*m_row)();
        }
        EndReport();
    }
    int startTop = 0;

private:
    void (QVXPrintedReport::*m_row)();
};

class QVXPrintedReportTest : public ReportTest
{
protected:
    std::vector<QString> SmokingTexts(uint8_t product, int columns)
    {
        Visit().SetTobaccoID(product);
        Visit().SetYearsSmoke(12.5f);
        Visit().SetPackaDay(0.5f);
        Visit().SetQuitYears(2.0f);
        // One test prints several times; without this the texts of earlier prints would be
        // returned again.
        m_device.Clear();
        auto chooser = OpenChooser();
        SmokingReport report(Sources(), columns);
        report.Print(chooser.get());
        std::vector<QString> texts;
        for (const QVXRecordedCommand& text : m_device.Texts())
            texts.push_back(text.text);
        return texts;
    }
};
} // namespace

// The four values stay the same and only product and width vary. Cigarettes (2) print all four
// texts at 14 columns, cigars (3) leave out the packs, and products 1 and 5 print nothing. A
// narrower grid drops texts from the right: 10 columns keep two, 6 keep one.
TEST_P(QVXPrintedReportTest, SmokingHistoryFollowsTheProductAndTheGridWidth)
{
    struct Case
    {
        uint8_t product;
        int columns;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {1, 14, {}},
        {5, 14, {}},
        {2,
         14,
         {"Tobacco Product:  Cigarette", "Years Smoked:  12.5", "Packs/Day:  0.5", "Years Quit:  2.0"}},
        {3, 14, {"Tobacco Product:  Cigar", "Years Smoked:  12.5", "Years Quit:  2.0"}},
        {2, 6, {"Tobacco Product:  Cigarette"}},
        {4, 10, {"Tobacco Product:  Pipe", "Years Smoked:  12.5"}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(SmokingTexts(each.product, each.columns), each.texts)
            << int(each.product) << " in " << each.columns;
}

TEST_P(QVXPrintedReportTest, ChallengeStagesNeedAProtocolOfExactlyThreeStages)
{
    // One result effort of each kind is present in all three cases, so the protocol's stage count
    // alone decides the outcome.
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    AddStage(QVXPFEffort::KindChallenge, 10, 0.95, "a");
    AddStage(QVXPFEffort::KindPost, 11, 1.1, "a");
    struct Case
    {
        int stages;
        bool found;
    };
    for (const Case each : {Case{2, false}, Case{3, true}, Case{4, false}})
    {
        // SetUp has already filled in three stages; without clearing, the first case would see
        // five instead of two.
        m_protocol.GetStages().Clear();
        for (int stage = 0; stage < each.stages; ++stage)
        {
            QVXPFProtocolStage entry;
            entry.SetLabel("Stage " + std::to_string(stage + 1));
            m_protocol.GetStages().Append(entry);
        }
        SmokingReport report(Sources(), 14);
        report.DetectChallengeStages();
        EXPECT_EQ(report.HasSecondStage(), each.found) << each.stages;
        EXPECT_EQ(report.HasThirdStage(), each.found) << each.stages;
    }
}

TEST_P(QVXPrintedReportTest, WithFewEffortsTheStagesComeFromTheVisitLog)
{
    QVXVisitLogEntry entry;
    entry.SetType(QVXVisitLogEntry::ProtocolStageStarted);
    entry.SetText("Post");
    Visit().GetVisitLog().Append(entry);
    entry.SetText("dose 1"); // another case: not the stage
    Visit().GetVisitLog().Append(entry);
    // The labels compared are those of the fixture's protocol, "Baseline", "Dose 1" and "Post",
    // and the visit holds no efforts.
    SmokingReport report(Sources(), 14);
    report.DetectChallengeStages();
    EXPECT_FALSE(report.HasSecondStage());
    EXPECT_TRUE(report.HasThirdStage());
}

TEST_P(QVXPrintedReportTest, WithoutATargetNothingIsPrintedAndTheEndIsHarmless)
{
    auto chooser = OpenChooser();
    chooser->SetTargetFactory([](bool) { return std::unique_ptr<QVXPrintTarget>(); });
    Visit().SetTobaccoID(2);
    SmokingReport report(Sources(), 14);
    report.Print(chooser.get());
    // Print has already ended the report once; a second call must do no harm either.
    report.EndReport();
    EXPECT_TRUE(m_device.Commands().empty());
    EXPECT_FALSE(report.Context().IsAttached());
}

TEST_P(QVXPrintedReportTest, ReasonForTestIsTheVisitsFifteenthAuxiliaryTextOnALineOfItsOwn)
{
    for (const std::string reason : {"", "Chronic cough for six weeks"})
    {
        Visit().SetVisitAuxData(QVXPrintedReport::REASON_FOR_TEST_AUX, reason);
        // A decoy: a report reading this index instead would print the wrong text.
        Visit().SetVisitAuxData(14, "not the reason");
        m_device.Clear();
        auto chooser = OpenChooser();
        SmokingReport report(Sources(), 14, &QVXPrintedReport::PrintReasonForTest);
        report.Print(chooser.get());
        std::vector<QString> texts;
        for (const QVXRecordedCommand& text : m_device.Texts())
            texts.push_back(text.text);
        // An empty reason takes no room at all: no text and an unmoved layout, so the rows below
        // do not shift.
        if (reason.empty())
        {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(report.Layout().top, report.startTop);
            continue;
        }
        EXPECT_EQ(texts, std::vector<QString>{"Reason for Test:  Chronic cough for six weeks"});
        // A line above it and one after it.
        const QVXRecordedCommand* row = FindText(texts.front());
        ASSERT_NE(row, nullptr);
        EXPECT_GT(row->position.y(), report.startTop);
        EXPECT_LT(row->position.y(), report.Layout().top);
        EXPECT_GT(report.Layout().top - report.startTop, report.LineHeight());
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXPrintedReportTest);

namespace
{
// A PDF of one blank page, as a report that printed nothing would leave.
std::string blankPdf;

// The path goes into a namespace variable because the statement given to EXPECT_FATAL_FAILURE
// cannot use local variables of the test.
void WriteBlankPdf(const std::string& path)
{
    QPdfWriter writer(QString::fromStdString(path));
    QPainter painter(&writer);
    painter.end();
    blankPdf = path;
}

void ReadBlankPdf()
{
    std::string text;
    ReadPdfText(blankPdf, text);
}

void ReadPdfWithoutTheTool()
{
    const QByteArray path = qgetenv("PATH");
    // This changes the whole process, so PATH must be put back for later tests. A fatal failure
    // returns only from the function that raised it, so control comes back here and the restoring
    // line still runs.
    qputenv("PATH", "");
    std::string text;
    ReadPdfText(blankPdf, text);
    qputenv("PATH", path);
}
} // namespace

TEST(QVXReportPdfTextTest, APdfWithoutTextAndAMissingToolAreFailuresNotSkips)
{
    QVXEnsureApplication();
    QVXTestFolder folder;
    WriteBlankPdf(folder.File("blank.pdf"));
    // Needs the PDF tool on the PATH; otherwise the failure would carry the other message and this
    // check would not match.
    EXPECT_FATAL_FAILURE(ReadBlankPdf(), "the PDF holds no text");
    EXPECT_FATAL_FAILURE(ReadPdfWithoutTheTool(), "the package poppler-utils is missing");
}
