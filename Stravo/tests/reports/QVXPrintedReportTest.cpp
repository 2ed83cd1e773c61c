#include "QVXPrintedReport.h"

#include "QVXReportFixture.h"

#include "QVXVisitLogEntry.h"

using namespace reporttests;

namespace
{
// A report of a given number of columns that prints only the smoking
// history.
class SmokingReport : public QVXPrintedReport
{
public:
    SmokingReport(const QVXReportSources& sources, int columns) : QVXPrintedReport(sources)
    {
        SetColumns(0, columns, columns);
    }
    void Print(QVXReportsDlg* chooser) override
    {
        if (StartReport(chooser))
            PrintSmokingHistory();
        EndReport();
    }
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

TEST_F(QVXPrintedReportTest, SmokingHistoryFollowsTheProductAndTheGridWidth)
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

TEST_F(QVXPrintedReportTest, ChallengeStagesNeedAProtocolOfExactlyThreeStages)
{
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

TEST_F(QVXPrintedReportTest, WithFewEffortsTheStagesComeFromTheVisitLog)
{
    QVXVisitLogEntry entry;
    entry.SetType(QVXVisitLogEntry::ProtocolStageStarted);
    entry.SetText("Post");
    Visit().GetVisitLog().Append(entry);
    entry.SetText("dose 1"); // another case: not the stage
    Visit().GetVisitLog().Append(entry);
    SmokingReport report(Sources(), 14);
    report.DetectChallengeStages();
    EXPECT_FALSE(report.HasSecondStage());
    EXPECT_TRUE(report.HasThirdStage());
}

TEST_F(QVXPrintedReportTest, WithoutATargetNothingIsPrintedAndTheEndIsHarmless)
{
    auto chooser = OpenChooser();
    chooser->SetTargetFactory([](bool) { return std::unique_ptr<QVXPrintTarget>(); });
    Visit().SetTobaccoID(2);
    SmokingReport report(Sources(), 14);
    report.Print(chooser.get());
    report.EndReport();
    EXPECT_TRUE(m_device.Commands().empty());
    EXPECT_FALSE(report.Context().IsAttached());
}
