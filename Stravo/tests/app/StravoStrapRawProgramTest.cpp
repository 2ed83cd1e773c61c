// The strap airway-resistance screen as a technician finds it on the
// simulated strap cart, from a fresh `make run` with QVX_SIM_SCENARIO=strap:
// the simulated patient breathes quietly and never pants, so the screen
// leads through its steps, shows his breathing rate outside the panting
// window and never offers to close the shutter; Back leaves it without an
// effort.
#include "StravoProgramRun.h"

#include "QVXStrapRawDlg.h"

#include "QVXStrapRawEffortsCollection.h"
#include "QVXTestController.h"
#include "QVXVisit.h"

#include <QTextEdit>

#include <gtest/gtest.h>

namespace
{
class StravoStrapRawProgramTest : public StravoProgramRun
{
protected:
    static constexpr int STRAP_CART_TYPE = 20;

    void SetUp() override { StartSimulator(QVXAnalyzerScenario::Kind::StrapBreathing, STRAP_CART_TYPE); }

    static constexpr const char* NOT_PANTING = "Open Pant Freq < 60 (15.0)";

    static std::string Status(QVXStrapRawDlg& screen)
    {
        return screen.StatusBox()->toPlainText().toStdString();
    }
    static QVXColorRef StatusColour(QVXStrapRawDlg& screen)
    {
        return QVXFromQColor(screen.StatusBox()->palette().color(QPalette::Base));
    }
};
} // namespace

TEST_F(StravoStrapRawProgramTest, TheQuietlyBreathingPatientIsShownOutsideThePantingWindow)
{
    std::string rateWhilePanting;
    QVXColorRef rateColour = 0;
    int effortsFiled = -1;
    EXPECT_EQ(
        RunProgram(
            [&](QVXVisitListDlg& visitList)
            {
                RunOnNewPatient<QVXStrapRawDlg>(
                    visitList,
                    {"Okafor", "Chidi", "M-7302", QVXVisitInfoAPnl::Male, "03/02/1968", "70", "181"},
                    QVXVisitDlg::IDC_STRAP,
                    [&](QVXStrapRawDlg& screen)
                    {
                        QVXTestController* controller = screen.GetTestController();
                        ASSERT_NE(controller, nullptr);
                        // The tank fills, then the analyzer waits for Start.
                        ASSERT_TRUE(WaitForStartAwaited(*controller)) << Status(screen);
                        QVXSaveScreen(screen, "StravoStrapRawReady");
                        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
                        ASSERT_TRUE(WaitFor([&] { return screen.IsRunning(); }));
                        // After the quiet breaths, the prompt to pant.
                        ASSERT_TRUE(WaitFor(
                            [&] { return Status(screen) == "Press Start button then start panting."; }))
                            << Status(screen);
                        QVXSaveScreen(screen, "StravoStrapRawTidal");
                        QTest::mouseClick(screen.StartButton(), Qt::LeftButton);
                        // He breathes on at 15 a minute: the panting window
                        // (60 to 120) shows it red.
                        ASSERT_TRUE(WaitFor([&] { return Status(screen) == "Waiting for 4 breaths."; }))
                            << Status(screen);
                        ASSERT_TRUE(WaitFor([&] { return !screen.RateBox()->toPlainText().isEmpty(); }));
                        rateWhilePanting = screen.RateBox()->toPlainText().toStdString();
                        rateColour = QVXFromQColor(screen.RateBox()->palette().color(QPalette::Base));
                        // The breaths counted, the shutter is not offered:
                        // the screen says why, with the rate it measured.
                        ASSERT_TRUE(WaitFor([&] { return Status(screen) == NOT_PANTING; })) << Status(screen);
                        EXPECT_EQ(StatusColour(screen), QVXTestDlg::RED);
                        EXPECT_FALSE(screen.StartButton()->isVisible());
                        QVXSaveScreen(screen, "StravoStrapRawNoPanting");
                        // Back (after this) asks, the effort still running;
                        // Yes closes the screen, the effort not evaluated.
                        effortsFiled =
                            CStravoApp::GetApp()->GetCurrentVisit()->GetStrapRawEfforts().GetCount();
                        m_boxes->AnswerNext(QMessageBox::Yes);
                    });
            }),
        0);
    EXPECT_EQ(rateWhilePanting, "15");
    EXPECT_EQ(rateColour, QVXTestDlg::RED);
    EXPECT_EQ(effortsFiled, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"An effort is running. Stop it and leave this screen?"});
}
