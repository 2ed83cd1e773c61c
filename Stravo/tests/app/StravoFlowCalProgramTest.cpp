// A syringe calibration as a technician runs it from the README: the
// workstation started as its main starts it (`Stravo --simulated-analyzer
// <path> --simulated-analyzer-type <type>`, message boxes are real windows
// answered by clicking), from an empty data home, on `QVXAnalyzerSim
// --type <type> --scenario syringe --on-cart` as `make run` starts it:
// Tools, Calibration, Flow Cal; the screen zeroes the flow while the
// technician holds the syringe still; Start, six strokes withdrawn and
// injected in turn; Back stores the calibration, which the calibration log
// then lists. On every cart type whose pneumotach is read its own way: the
// README's, `make run`'s default, the exercise cart, and the other types
// that keep their set-up in their own memory.
#include "QVXStravoMain.h"

#include "QVXCalDlg.h"
#include "QVXCalLogDlg.h"
#include "QVXCalSpreadPnl.h"
#include "QVXFlowCalDlg.h"
#include "QVXFlowCalGraph.h"
#include "QVXSplashscreen.h"
#include "QVXToolsDlg.h"
#include "QVXVisitListDlg.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"

#include "QVXDialogProgramRun.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXSimulatedCart.h"
#pragma pop_macro("signals")
#include "QVXTestFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr int STEP_LIMIT_MS = 120000;
// A calibration passes within a few tenths of a percent of the syringe.
constexpr double MEAN_TOLERANCE = 0.01 * QVXAnalyzerScenario::SYRINGE_VOLUME;
constexpr double GAIN_TOLERANCE = 0.01;

void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

class StravoFlowCalProgramTest : public testing::TestWithParam<int>
{
};

TEST_P(StravoFlowCalProgramTest, SixSyringeStrokesOnTheSimulatedCartAreStoredAsANewCalibration)
{
    const int type = GetParam();
    QVXEnsureApplication();
    QVXFreshSettings fresh;
    QVXMessageBoxAnswers answers;
    QVXSimulatedCart::Options options{type, QVXAnalyzerScenario::Kind::SyringeStroke, false, 2.0};
    options.onCart = true;
    QVXSimulatedCart cart(options);
    ASSERT_TRUE(cart.IsReady());

    bool calibrated = false;
    bool listed = false;
    QVXWhenOpened<QVXSplashscreen> splash(
        [](QVXSplashscreen& shown)
        { QTest::mouseClick(shown.ControlAs<QPushButton>(QVXSplashscreen::IDOK), Qt::LeftButton); });
    QVXWhenOpened<QVXFlowCalDlg> flowCal(
        [&](QVXFlowCalDlg& page)
        {
            // The opening zero found the syringe still.
            EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
            EXPECT_EQ(page.StatusText(), "Click the Start button to begin calibration.");
            Click(page.Button(QVXFlowCalDlg::IDC_START));
            // While the strokes run, whatever would stop them asks first;
            // No, the default, lets the technician stroke on. The buttons
            // that stop them never hold the focus.
            const std::string question = "A calibration is running. Stop it?";
            const std::string leaving = "A calibration is running. Stop it and leave this screen?";
            const std::pair<std::function<void()>, std::string> stops[] = {
                {[&] { QTest::keyClick(&page, Qt::Key_Escape); }, leaving},
                {[&] { page.close(); }, leaving},
                {[&] { Click(page.BackButton()); }, leaving},
                {[&] { Click(page.Button(QVXFlowCalDlg::IDC_START)); }, question},
                {[&] { Click(page.Button(QVXFlowCalDlg::IDC_RESET)); }, question},
                {[&] { Click(page.Button(QVXFlowCalDlg::IDC_ZERO_FLOW)); }, question},
            };
            for (const auto& [stop, asked] : stops)
            {
                answers.Clear();
                stop();
                EXPECT_EQ(answers.Texts(), std::vector<std::string>{asked});
                EXPECT_TRUE(page.isVisible());
                EXPECT_GE(page.StrokeIndex(), 0);
            }
            answers.Clear();
            for (int id : {QVXFlowCalDlg::IDC_START, QVXFlowCalDlg::IDC_RESET, QVXFlowCalDlg::IDC_ZERO_FLOW,
                           QVXFlowCalDlg::IDC_BACK})
                EXPECT_EQ(page.Button(id)->focusPolicy(), Qt::NoFocus) << id;
            ASSERT_TRUE(QVXWaitFor([&] { return page.StrokeIndex() < 0; }, STEP_LIMIT_MS))
                << page.StatusText().toStdString();
            EXPECT_EQ(page.StatusText(), "Calibration successful.");
            for (int direction : {0, 1})
            {
                EXPECT_NEAR(page.ResultOf(direction, QVXFlowCalDlg::Mean),
                            QVXAnalyzerScenario::SYRINGE_VOLUME, MEAN_TOLERANCE)
                    << direction;
                EXPECT_NEAR(page.ResultOf(direction, QVXFlowCalDlg::Gain), 1.0, GAIN_TOLERANCE) << direction;
            }
            // Each stroke drawn as it was moved: withdrawals below zero,
            // injections above.
            const QVXFlowCalGraph& chart = *page.Chart();
            for (int stroke = 0; stroke < QVXFlowCalDlg::STROKE_COUNT; ++stroke)
            {
                ASSERT_GT(chart.StrokePointCount(stroke), 10) << stroke;
                const double lastVolume = chart.StrokePoint(stroke, chart.StrokePointCount(stroke) - 1).y();
                EXPECT_NEAR(std::fabs(lastVolume), QVXAnalyzerScenario::SYRINGE_VOLUME, 0.1) << stroke;
                EXPECT_EQ(lastVolume > 0.0, QVXFlowCalDlg::IsInjectStroke(stroke)) << stroke;
            }
            QVXSaveScreen(page, type == 21 ? std::string("setup-flow-calibration-simulated")
                                           : "setup-flow-calibration-simulated-type" + std::to_string(type));
            calibrated = true;
            Click(page.BackButton());
        });
    bool saidEmpty = false;
    QVXWhenOpened<QVXCalLogDlg> log(
        [&](QVXCalLogDlg& shown)
        {
            if (!calibrated)
            {
                // Before the first calibration: the log says it is empty, and
                // a date it cannot read is refused.
                Click(shown.Button(QVXCalLogDlg::IDC_CAL_REPORTS));
                EXPECT_TRUE(shown.Records().empty());
                saidEmpty =
                    shown.EmptyNote()->isVisible() &&
                    shown.EmptyNote()->text().startsWith("No calibration of this workstation is stored");
                if (type == 21)
                    QVXSaveScreen(shown, "setup-calibration-log-empty-simulated");
                const QString start = shown.StartDateField()->text();
                shown.StartDateField()->setText("ab/cd");
                Click(shown.Button(QVXCalLogDlg::IDC_DEVICE_LOG));
                EXPECT_TRUE(answers.Shown("The start date \"ab/cd\" is not a date"));
                answers.Clear();
                shown.StartDateField()->setText(start);
                Click(shown.BackButton());
                return;
            }
            Click(shown.Button(QVXCalLogDlg::IDC_CAL_REPORTS));
            ASSERT_GE(shown.Records().size(), 1u);
            const QVXVTKSpreadModel& sheet = shown.Panel()->Grid()->Sheet();
            for (int row = 1; row <= sheet.GetMaxRows(); ++row)
                listed = listed || sheet.CellAt(1, row)->text == "Gain (L/Sec/V)";
            if (type == 21)
                QVXSaveScreen(shown, "setup-calibration-log-simulated");
            Click(shown.BackButton());
        });
    QVXWhenOpened<QVXCalDlg> hub(
        [](QVXCalDlg& shown)
        {
            Click(shown.Button(QVXCalDlg::IDC_CAL_LOG));
            Click(shown.Button(QVXCalDlg::IDC_FLOW_CAL));
            Click(shown.Button(QVXCalDlg::IDC_CAL_LOG));
            Click(shown.Button(QVXCalDlg::IDC_CLOSE));
        });
    QVXWhenOpened<QVXToolsDlg> tools(
        [](QVXToolsDlg& shown)
        {
            Click(shown.ButtonAt(QVXToolsDlg::Calibration));
            Click(shown.ButtonAt(QVXToolsDlg::Close));
        });
    QVXWhenOpened<QVXVisitListDlg> visitList(
        [](QVXVisitListDlg& shown)
        {
            Click(shown.ToolsButton());
            QTest::keyClick(&shown, Qt::Key_Escape);
        });
    const int status = QVXStravoMain({"--simulated-analyzer", QString::fromStdString(cart.AnalyzerPath()),
                                      "--simulated-analyzer-type", QString::number(type)});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(splash.Handled(), 1);
    EXPECT_EQ(flowCal.Handled(), 1);
    EXPECT_TRUE(calibrated);
    EXPECT_TRUE(saidEmpty);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
}

// The README's cart; `make run`'s default and the exercise cart; the strap
// cart and the direct-connect carts.
INSTANTIATE_TEST_SUITE_P(CartTypes, StravoFlowCalProgramTest, testing::Values(21, 30, 49, 20, 32, 65),
                         [](const testing::TestParamInfo<int>& info)
                         { return "Type" + std::to_string(info.param); });
