/*
 * Takes the gas-exchange set-up step through its pages as the wizard would, without a wizard. A
 * test calls Start with the mode and the fixture's registry, boss and window, then pairs EnterPage
 * with LeavePage and reads what the page gave back from the fixture. The controller's reports land
 * in the waiting window, and the test hands them on to OnDeviceError itself to see which action
 * the step answers with. The report tests skip the pages: they write device settings through the
 * boss and look at the rows ReportResults makes of them.
 */
#include "QVXGXSetup.h"

#include "QVXAnalyzerSimSetupImage.h"
#include "QVXCalLog.h"
#include "QVXCapturedMessages.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXGXCalTestController.h"
#include "QVXGXSetupEntryDlg.h"
#include "QVXGXSetupPnl.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorRegistry.h"
#include "QVXProvisorStepTest.h"
#include "QVXSimIOMan.h"
#include "QVXStravoScreens.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Controller = QVXGXCalTestController;

// The step belongs to the derived class, so it is destroyed before the boss, registry and window
// of the base that Start gave it.
class QVXGXSetupTest : public QVXProvisorStepTest
{
protected:
    QVXGXSetupTest() : QVXProvisorStepTest("QVXProvisorGXIOMan", QVXSimConfig()) {}
    // The controller may still be at work when an assertion leaves a test early, so it is stopped
    // while the window it reports to still exists.
    void TearDown() override { step.StopController(); }

    bool Enter(int page) { return EnterPage(step, page); }

    QVXGXSetup step;
};
} // namespace

TEST_F(QVXGXSetupTest, SerialNumbersOfFifteenCharactersWithoutBlanksAreKept)
{
    struct Case
    {
        std::string serial;
        // 0 means accepted. The 15-character number passes and the 16-character one does not; a
        // single blank is answered as a blank, not as an empty number.
        int problem;
    } cases[] = {
        {"", 10117}, {" ", 10111}, {"ABCDEFGHIJ12345", 0}, {"ABCDEFGHIJ123456", 10110}, {"AB 12", 10111}};
    for (const Case& c : cases)
        EXPECT_EQ(QVXGXSetup::CheckSerial(c.serial), c.problem) << c.serial;

    QVXCapturedMessages messages;
    step.Start(0, &registry, &boss, &window);
    ASSERT_TRUE(Enter(0));
    EXPECT_EQ(panel, step.EntryDlg());
    EXPECT_EQ(text, "Enter GX setup information.");
    // Skipping does not get past a bad number either.
    step.EntryDlg()->SetCO2Serial("ABCDEFGHIJ123456");
    EXPECT_FALSE(step.LeavePage(0, true));
    step.EntryDlg()->SetCO2Serial("C02-7");
    step.EntryDlg()->SetO2Serial("O2 7");
    // The CO2 number is good by now, so the refusal comes from the blank in the O2 number.
    EXPECT_FALSE(step.LeavePage(0, false));
    ASSERT_EQ(messages.BoxTexts().size(), 2u);
    EXPECT_EQ(messages.BoxTexts()[0], "Serial number is too long!");
    EXPECT_EQ(messages.BoxTexts()[1], "Serial numbers cannot contain spaces.");
    // An empty number is refused as a blank one is, unless the step is
    // skipped: a skipped step keeps nothing.
    step.EntryDlg()->SetO2Serial("");
    EXPECT_FALSE(step.LeavePage(0, false));
    ASSERT_EQ(messages.BoxTexts().size(), 3u);
    EXPECT_EQ(messages.BoxTexts()[2], "Serial numbers cannot be empty.");
    // The O2 number is still empty here: the same entry that was just refused passes once the page
    // is skipped.
    EXPECT_TRUE(step.LeavePage(0, true));
    step.EntryDlg()->SetO2Serial("O2-7");
    EXPECT_TRUE(step.LeavePage(0, false));
    EXPECT_EQ(step.CO2Serial(), "C02-7");
    EXPECT_EQ(step.O2Serial(), "O2-7");
}

TEST_F(QVXGXSetupTest, ModeOneGoesFromTheSerialNumbersStraightToTheGasConnection)
{
    step.Start(1, &registry, &boss, &window);
    // Mode 1 leaves out page 1, and mode 0, started on the same step afterwards, brings it back.
    EXPECT_FALSE(step.IsPageUsed(1));
    EXPECT_TRUE(step.IsPageUsed(2));
    step.Start(0, &registry, &boss, &window);
    EXPECT_TRUE(step.IsPageUsed(1));
    // Both start at values the step must not answer with, so a call that filled in nothing would
    // show.
    int type = 0, port = -1;
    ASSERT_TRUE(step.GetRequiredDevice(0, type, port));
    EXPECT_EQ(type, 37);
    EXPECT_EQ(port, 0);
    EXPECT_FALSE(step.GetRequiredDevice(1, type, port));
}

TEST_F(QVXGXSetupTest, TheControllersReportsAreAnsweredByTheirCodeNumbers)
{
    // For codes 109 and 91, data 16 moves on silently, 17 moves on after a box that names the
    // failed phase, and 25 and 32 stay on the page. Code 99 gets no action even with 16.
    struct Case
    {
        int code;
        int data;
        int action;
        std::string instruction;
        std::string box;
    } cases[] = {
        {109, 16, QVXSetup::ACTION_NEXT, "", ""},
        {109, 17, QVXSetup::ACTION_NEXT, "", "Sampling reference gas (21% O2, 0% CO2).\nFailed!"},
        {109, 25, QVXSetup::ACTION_NONE, "Dimming CO2 bulb.", ""},
        {109, 32, QVXSetup::ACTION_NONE, "Sampling reference gas (21% O2, 0% CO2).", ""},
        {91, 16, QVXSetup::ACTION_NEXT, "", ""},
        {91, 17, QVXSetup::ACTION_NEXT, "", "Measuring phase delay.\nFailed!"},
        {91, 25, QVXSetup::ACTION_NONE, "Measuring phase delay.", ""},
        {91, 32, QVXSetup::ACTION_NONE, "", ""},
        {99, 16, QVXSetup::ACTION_NONE, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.data));
        QVXCapturedMessages messages;
        std::string instruction;
        EXPECT_EQ(step.OnDeviceError(c.code, c.data, instruction), c.action);
        EXPECT_EQ(instruction, c.instruction);
        if (c.box.empty())
            EXPECT_TRUE(messages.BoxTexts().empty());
        else
            EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{c.box});
    }
}

TEST_F(QVXGXSetupTest, AFailedGasSamplingStillMeasuresThePhaseDelayAndEndsOnTheRedResultsPage)
{
    QVXCapturedMessages messages;
    step.Start(1, &registry, &boss, &window);
    ASSERT_TRUE(Enter(0));
    step.EntryDlg()->SetCO2Serial("C02-7");
    step.EntryDlg()->SetO2Serial("O2-7");
    ASSERT_TRUE(step.LeavePage(0, false));
    ASSERT_TRUE(Enter(2));
    EXPECT_EQ(panel, step.ResultsPnl());
    EXPECT_EQ(text, "Connect umbilical to gas cal home port, and turn on gases.");
    ASSERT_TRUE(step.LeavePage(2, false));

    // The simulated unit has no gas line to flush: the calibration fails.
    ASSERT_TRUE(Enter(3));
    EXPECT_EQ(flags, QVXSetup::DISABLE_ALL);
    // The end of the calibration comes as a status to the window, and the test then passes that
    // status to the step.
    ASSERT_TRUE(window.WaitForStatus({Controller::STATUS_CALIBRATION, Controller::PARAM_FAILED}));
    std::string instruction;
    EXPECT_EQ(step.OnDeviceError(Controller::STATUS_CALIBRATION, Controller::PARAM_FAILED, instruction),
              QVXSetup::ACTION_NEXT);
    ASSERT_TRUE(step.LeavePage(3, false));

    ASSERT_TRUE(Enter(4));
    // A failed calibration does not end the step: page 4 still starts its own measurement, which
    // fails in turn.
    ASSERT_TRUE(window.WaitForStatus({Controller::STATUS_DIMMING_REFERENCE, Controller::PARAM_FAILED}));
    EXPECT_EQ(step.OnDeviceError(Controller::STATUS_DIMMING_REFERENCE, Controller::PARAM_FAILED, instruction),
              QVXSetup::ACTION_NEXT);
    ASSERT_TRUE(step.LeavePage(4, false));

    ASSERT_TRUE(Enter(5));
    // Complete and failed are separate answers: the step has run through its pages, yet its result
    // cannot be saved.
    EXPECT_TRUE(step.IsComplete());
    EXPECT_TRUE(step.HasFailed());
    EXPECT_EQ(colour, QVXSetup::FAILED_RED);
    EXPECT_EQ(text, "Setup FAILED and cannot be saved to the device!");
    EXPECT_EQ(messages.BoxTexts().size(), 2u);
    step.ResultsPnl()->resize(560, 300);
    step.ResultsPnl()->SelectTab(QVXGXSetupPnl::O2Tab);
    QVXSaveScreen(*step.ResultsPnl(), "ProvisorGasExchangeFailed");
}

TEST_F(QVXGXSetupTest, TheReportShowsTheSerialNumbersBesideTheGasRowsOnlyWhenStored)
{
    step.Start(0, &registry, &boss, &window);
    QVXCalLog empty;
    step.ReportResults(empty);
    EXPECT_TRUE(empty.Rows().empty());

    // With a date stored the report has its full 13 rows, though of the measured values the test
    // sets just the sample pressure.
    boss.SetDevSpecDateTime(0, HWS_CO2SetupDate, QVXOleDateTime(2026, 12, 14, 10, 0, 0));
    boss.SetDevSpecDouble(0, HWS_CO2HiSampPr, 800.0);
    QVXCalLog withoutSerials;
    step.ReportResults(withoutSerials);
    ASSERT_EQ(withoutSerials.Rows().size(), 13u);
    EXPECT_EQ(withoutSerials.Rows()[0].kind, LOG_ENTRY::Header);
    EXPECT_EQ(withoutSerials.Rows()[2].label, "Sample Pr (mmHg)");
    // Above its limit of 700 mmHg.
    EXPECT_TRUE(withoutSerials.Rows()[2].failed);
    EXPECT_EQ(withoutSerials.Rows()[3].label, "O2");
    EXPECT_EQ(withoutSerials.Rows()[8].label, "CO2");
    EXPECT_EQ(withoutSerials.Rows()[10].label, "Cal V");

    boss.SetDevSpecString(0, HWS_O2SerialNum, "O2-1");
    boss.SetDevSpecString(0, HWS_CO2SerialNum, "CO2-2");
    QVXCalLog withSerials;
    step.ReportResults(withSerials);
    // The number follows the gas name after three blanks; without one the label is the bare name,
    // as above.
    EXPECT_EQ(withSerials.Rows()[3].label, "O2   O2-1");
    EXPECT_EQ(withSerials.Rows()[8].label, "CO2   CO2-2");
}

// The simulated units as they leave the factory are ones a real unit could
// be: every row of their gas reports lies within the step's limits (a type
// without the CO2 source's dimming has no calibration volts to show).
TEST_F(QVXGXSetupTest, TheSimulatedUnitsFactoryGasSetUpPassesEveryRowOfTheReport)
{
    step.Start(0, &registry, &boss, &window);
    for (int type : {20, 30, 32, 49, 65})
    {
        SCOPED_TRACE(type);
        const QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(type);
        // The values are built into a set-up image for the type, parsed back, then copied to
        // device 0. The attached unit itself stays the fixture's type 49 throughout.
        QVXHwSetupSettings image;
        image.AddEntries();
        ASSERT_TRUE(QVXDKTRNVRAMSetup(type).ParseImage(
            QVXDKTRNVRAMSetup::VERSION,
            QVXAnalyzerSimSetupImage::Build(config, QVXOleDateTime(2026, 12, 1, 8, 0, 0),
                                            QVXAnalyzerSimSetupImage::GasSetup::Factory),
            &image));
        boss.SetDevSpecDateTime(0, HWS_CO2SetupDate, image.GetDateTime(HWS_CO2SetupDate));
        for (int id : {HWS_O2SerialNum, HWS_CO2SerialNum})
            boss.SetDevSpecString(0, id, image.GetString(id));
        for (int id :
             {HWS_CO2SetupBarommHg, HWS_CO2HiSampPr, HWS_O2HiGain, HWS_O2HiOffset, HWS_O2HiPhaseDelay,
              HWS_O2HiRespTime, HWS_CO2HiGain, HWS_CO2HiCalV, HWS_CO2HiPhaseDelay, HWS_CO2HiRespTime})
            boss.SetDevSpecDouble(0, id, image.GetDouble(id));
        QVXCalLog report;
        step.ReportResults(report);
        ASSERT_EQ(report.Rows().size(), 13u);
        for (const LOG_ENTRY& row : report.Rows())
            EXPECT_FALSE(row.failed) << row.label << " " << row.value;
        EXPECT_EQ(report.Rows()[8].label, "CO2   SIM-CO2-" + std::to_string(type));
        EXPECT_EQ(report.Rows()[10].label, "Cal V");
        // The two sides must agree: volts above zero for a type whose dimming output is 0 or more,
        // and none for a type with a negative one.
        EXPECT_EQ(std::stod(report.Rows()[10].value) > 0.0, config.gasBox.dimmingOutput >= 0)
            << report.Rows()[10].value;
    }
}
