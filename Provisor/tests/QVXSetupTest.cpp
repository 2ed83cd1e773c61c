/*
 * Checks the base class that the set-up steps share, and the log that collects their results for
 * the report. The base is tested both bare and through a small step with a controller, to show
 * which state it keeps itself and what it answers when a step overrides nothing. The log tests
 * cover how values are judged against their limits, how they are worded, and how entries are
 * placed in the grid.
 */
#include "QVXCalLog.h"
#include "QVXProvisorTestController.h"
#include "QVXSetup.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// A step with a controller and a result of its own.
class TestStep : public QVXSetup
{
public:
    // The base only gets a pointer; the controller itself is a member of this step and is never
    // started.
    TestStep() : m_controller(nullptr, nullptr) { controller = &m_controller; }
    bool EnterPage(int enteredPage, int& flags, std::string& text, COLORREF& colour, QWidget*& panel) override
    {
        // Called for the page number it records; its false answer is dropped, so this step accepts
        // any page, even 2.
        QVXSetup::EnterPage(enteredPage, flags, text, colour, panel);
        complete = true;
        // Complete and failed are both set, with a date and a result, so that the test of Reset
        // can tell what is cleared from what is kept.
        failed = true;
        setupDate = QVXOleDateTime(2026, 12, 14, 10, 0, 0);
        result = 1.5;
        return true;
    }
    double result = 0.0;

private:
    QVXProvisorTestController m_controller;
};
} // namespace

TEST(QVXSetupTest, StoppingAControllerThatNeverRanAnswersAtOnce)
{
    TestStep step;
    EXPECT_FALSE(step.IsControllerRunning());
    // Nothing to stop counts as stopped, whether the controller is idle or, as below, there is
    // none.
    EXPECT_TRUE(step.StopController());
    QVXSetup withoutController;
    EXPECT_TRUE(withoutController.StopController());
}

TEST(QVXSetupTest, ResetClearsOnlyThePassedState)
{
    TestStep step;
    int flags = 0;
    std::string text;
    COLORREF colour = QVXSetup::INSTRUCTION_YELLOW;
    QWidget* panel = nullptr;
    ASSERT_TRUE(step.EnterPage(2, flags, text, colour, panel));
    // The date, the page and the step's own result must survive the reset; only the two state
    // flags go.
    EXPECT_FALSE(step.Reset());
    EXPECT_FALSE(step.IsComplete());
    EXPECT_FALSE(step.HasFailed());
    EXPECT_EQ(step.GetPage(), 2);
    EXPECT_EQ(step.GetSetupDate(), QVXOleDateTime(2026, 12, 14, 10, 0, 0));
    EXPECT_EQ(step.result, 1.5);
}

TEST(QVXSetupTest, TheBaseHasNoPagesAndLeavingMarksNone)
{
    QVXSetup step;
    int flags = 0;
    std::string text;
    COLORREF colour = QVXSetup::INSTRUCTION_YELLOW;
    QWidget* panel = nullptr;
    EXPECT_FALSE(step.EnterPage(0, flags, text, colour, panel));
    // The page is recorded even though entering it was refused. Leaving sets it to -1, meaning no
    // page.
    EXPECT_EQ(step.GetPage(), 0);
    EXPECT_FALSE(step.LeavePage(0, false));
    EXPECT_EQ(step.GetPage(), -1);
    int type = 0;
    int port = 0;
    EXPECT_FALSE(step.GetRequiredDevice(0, type, port));
    std::string message;
    EXPECT_EQ(step.OnDeviceError(109, 16, message), QVXSetup::ACTION_NONE);
}

TEST(QVXSetupTest, ASecondTextFollowsTheFirstOnALineOfItsOwn)
{
    EXPECT_EQ(QVXSetup::BuildText(10026, -1), "Performing flow alignment.");
    EXPECT_EQ(QVXSetup::BuildText(10026, 10107), "Performing flow alignment.\nWITHDRAW again");
    // An id of -1 stands for no text. The line break belongs to the second text, so it is there
    // even when the first is missing.
    EXPECT_EQ(QVXSetup::BuildText(-1, 10107), "\nWITHDRAW again");
}

TEST(QVXCalLogTest, ValuesAtTheirLimitsPassAndOpenLimitsShowEmpty)
{
    QVXCalLog log;
    // The limits themselves pass. The value is compared before rounding: 0.1001 fails against 0.1
    // although it is shown as 0.100.
    log.AddValueRow(10082, -1, 3, 0.1, -0.05, 0.1);
    log.AddValueRow(10082, -1, 3, -0.05, -0.05, 0.1);
    log.AddValueRow(10082, -1, 3, 0.1001, -0.05, 0.1);
    log.AddValueRow(10082, -1, 3, -0.0501, -0.05, 0.1);
    log.AddValueRow("Humidity Offset", 10076, 2, 123.456);
    const std::vector<LOG_ENTRY>& rows = log.Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(rows[0].failed);
    EXPECT_FALSE(rows[1].failed);
    EXPECT_TRUE(rows[2].failed);
    EXPECT_TRUE(rows[3].failed);
    EXPECT_EQ(rows[0].value, "0.100");
    EXPECT_EQ(rows[1].min, "-0.050");
    // This wording comes from the text of the second id, not from a check: without limits the row
    // is not marked as failed.
    EXPECT_EQ(rows[4].label, "Humidity Offset (Failed!)");
    EXPECT_EQ(rows[4].value, "123.46");
    EXPECT_EQ(rows[4].min, "");
    EXPECT_EQ(rows[4].max, "");
    EXPECT_FALSE(rows[4].failed);

    EXPECT_EQ(QVXCalLog::ValueCellText(rows[2], QVXCalLog::FAILURE_MODE_ASTERISK), "*0.100");
    // A passing value gets a space where a failing one gets the asterisk, so both texts have the
    // same length.
    EXPECT_EQ(QVXCalLog::ValueCellText(rows[0], QVXCalLog::FAILURE_MODE_ASTERISK), " 0.100");
    EXPECT_EQ(QVXCalLog::ValueCellText(rows[2], 0), " 0.100");
}

TEST(QVXCalLogTest, EveryHeaderButTheFirstFollowsAnEmptyRow)
{
    QVXCalLog log;
    log.AddHeader(10001, QVXOleDateTime(2026, 12, 14, 9, 30, 0));
    log.AddValueRow(10082, -1, 3, 0.0);
    log.AddValueRow(10083, -1, 3, 0.0);
    log.AddHeader(10081, QVXOleDateTime());
    log.AddText(28104);
    // The first entry is in grid row 1. The second header, the fourth entry, skips row 4 and takes
    // row 5, and the entry after it follows in row 6.
    EXPECT_EQ(QVXCalLog::GridRows(log.Rows()), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(log.Rows()[0].label.rfind("Environmental Sensors ", 0), 0u);
    EXPECT_NE(log.Rows()[0].label.find("30"), std::string::npos);
    // Without a valid date the title stands alone.
    EXPECT_EQ(log.Rows()[3].label, "Gas Exchange Sensors");
    EXPECT_EQ(log.Rows()[3].kind, LOG_ENTRY::Header);
    EXPECT_EQ(log.Rows()[4].label, "O2");
}
