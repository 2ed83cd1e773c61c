#include "QVXPFScreenFixture.h"

#include "QVXEffortGrid.h"
#include "QVXFakeInstrument.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXFVCCtrl.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace pftests;

namespace
{
class QVXFVCDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        settings.General.nOperatingMode = 1;
        settings.FVCDlg.nColVarID = {QVXFVCDlg::VAR_FVC, QVXFVCDlg::VAR_FEV1, QVXFVCDlg::VAR_FEV6, -1, -1};
    }

    std::unique_ptr<FVCScreen> Open(QVXVKTRBoss* hardware = nullptr)
    {
        QVXTestScreenContext context = ContextFor(visit, settings);
        context.hardware = hardware;
        auto screen = std::make_unique<FVCScreen>(context);
        screen->SetAvailableArea(QRect(0, 0, 800, 600));
        screen->OnInitDialog();
        screen->show();
        return screen;
    }

    static QColor Background(QTextEdit* box) { return box->palette().color(QPalette::Base); }

    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXStravoRegistry settings;
    PFVisit visit;
};

// The stage's best-of effort after efforts of these FEV1 and FEV6.
std::string GradeOf(std::vector<std::pair<double, double>> efforts)
{
    QVXFVCEffortsCollection collection;
    QVXPFProtocolStage stage;
    stage.SetLabel("Pre");
    stage.SetIndex(1);
    for (const auto& [fev1, fev6] : efforts)
    {
        QVXFVCEffort effort;
        effort.Clear();
        effort.SetProtocolStage(stage);
        effort.SetSelected(true, 0);
        effort.SetVariable(QVXFVCDlg::VAR_FEV1, fev1);
        effort.SetVariable(QVXFVCDlg::VAR_FEV6, fev6);
        collection.Append(effort);
    }
    QVXFVCEffort bestOf;
    bestOf.Clear();
    bestOf.SetProtocolStage(stage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    collection.Append(bestOf);
    const std::string grade = QVXFVCDlg::GradeStage(collection, stage);
    EXPECT_EQ(collection.GetItemAs(collection.GetCount() - 1)->GetFVLATSCodes(), grade);
    return grade;
}
} // namespace

TEST(QVXFVCGradeTest, TheGradeFollowsTheSpreadOfTheTwoLargestFEV1AndFEV6)
{
    struct Case
    {
        std::vector<std::pair<double, double>> efforts;
        const char* grade;
    } cases[] = {
        {{}, "f"},
        {{{3.0, 3.5}}, "d"},
        {{{3.0, 3.5}, {3.08, 3.58}}, "a"},
        {{{3.0, 3.5}, {3.12, 3.52}}, "b"},
        {{{3.0, 3.5}, {3.18, 3.52}}, "c"},
        {{{3.0, 3.5}, {3.25, 3.52}}, "d"},
        // FEV6 apart: B at best, however close FEV1 is.
        {{{3.0, 3.5}, {3.02, 3.7}}, "b"},
        // The two largest count, a third smaller one does not.
        {{{2.0, 2.5}, {3.0, 3.5}, {3.05, 3.55}}, "a"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(GradeOf(test.efforts), test.grade) << test.efforts.size();
}

TEST(QVXFVCGradeTest, AStageWithoutABestOfEffortGetsNoGrade)
{
    QVXFVCEffortsCollection collection;
    QVXPFProtocolStage stage;
    stage.SetLabel("Pre");
    EXPECT_EQ(QVXFVCDlg::GradeStage(collection, stage), "");
}

TEST(QVXFVCATSMessageTest, CodesBecomeTextsLastCodeFirst)
{
    struct Case
    {
        const char* codes;
        int operatingMode;
        const char* message;
    } cases[] = {
        {"24", 1, "end of test criteria, Cough"},
        {"0", 1, "rejected by user"},
        {"AB", 1, "FEV1 variation, FVC Variation"},
        {"2x", 1, "?, Cough"},
        {"mz5", 1, ""},
        {"56", 0, "blow out longer, don't hesitate"},
        {"a2", 0, "?, ?"},
        {"mz", 0, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(QVXFVCDlg::ATSMessage(test.codes, test.operatingMode), test.message) << test.codes;
}

TEST_F(QVXFVCDlgTest, PeakFlowsMoreThanOneLitrePerSecondApartAskToBlastOutHarder)
{
    settings.General.nOperatingMode = 0;
    visit.File(At(9, 0), 3.0, 3.50, 8.0);
    visit.File(At(9, 5), 3.0, 3.55, 6.9);
    auto screen = Open();
    screen->CheckPeakFlowAndFEV6();
    EXPECT_EQ(screen->StatusBox()->toPlainText(), "blast out harder");
    EXPECT_EQ(Background(screen->StatusBox()), QColor(255, 0, 0));

    PFVisit close;
    close.File(At(9, 0), 3.0, 3.50, 8.0);
    close.File(At(9, 5), 3.0, 3.30, 7.5);
    QVXTestScreenContext context = ContextFor(close, settings);
    FVCScreen other(context);
    other.SetAvailableArea(QRect(0, 0, 800, 600));
    other.OnInitDialog();
    other.CheckPeakFlowAndFEV6();
    EXPECT_EQ(other.StatusBox()->toPlainText(), "deeper breath");
}

TEST_F(QVXFVCDlgTest, StoredGraphPropertiesOfTheWrongSizeAreIgnoredAndFiveHundredBytesAreWrittenBack)
{
    settings.FVCDlg.GraphProps.assign(499, 0x5A);
    auto screen = Open();
    // The defaults: the graph type a fresh control has.
    QVXFVCCtrl fresh;
    EXPECT_EQ(screen->ReviewGraphControl()->GetGraphType(), fresh.GetGraphType());
    // A click on the review graph turns its type between 3 and 2.
    screen->ReviewGraphControl()->SetGraphType(2);
    QTest::mouseClick(screen->ReviewGraphControl(), Qt::LeftButton);
    EXPECT_EQ(screen->ReviewGraphControl()->GetGraphType(), 3);
    QTest::mouseClick(screen->ReviewGraphControl(), Qt::LeftButton);
    EXPECT_EQ(screen->ReviewGraphControl()->GetGraphType(), 2);
    screen->OnBack();
    EXPECT_EQ(settings.FVCDlg.GraphProps.size(), 500u);
    EXPECT_EQ(settings.FVCDlg.RTGraphProps.size(), 500u);
}

TEST_F(QVXFVCDlgTest, StartWithoutTheAnalyzerSaysSoAndStaysIdle)
{
    QVXFakeInstrumentMaker maker;
    class Unplugged : public QVXFakeInstrument
    {
    public:
        using QVXFakeInstrument::QVXFakeInstrument;
        bool Connect() override { return false; }
        bool IsConnected() const override { return false; }
    };
    QVXVKTRBoss boss([](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) -> std::unique_ptr<QVXVKTR>
                     { return std::make_unique<Unplugged>(type, port, index); });
    boss.AttachDevice(HARDWARE_TYPE(21), HARDWARE_COM_PORT(3));
    auto screen = Open(&boss);
    QCoreApplication::sendPostedEvents();
    const size_t before = messages.BoxTexts().size();
    screen->StartButton()->click();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(messages.BoxTexts().size(), before + 1);
    EXPECT_EQ(messages.BoxTexts().back(), "Communication Error");
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_EQ(screen->StartButton()->text(), "Start");
    EXPECT_EQ(screen->StatusBox()->toPlainText(), "Press Start button to START test.\n");
    EXPECT_TRUE(screen->LiveGraph()->isHidden());
}
