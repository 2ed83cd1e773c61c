/*
 * Drives the wizard through its steps with fake set-up steps, a view that only records what it is
 * told, and a simulated instrument whose writes can be refused. The fixture registers that
 * instrument, builds the boss on it, and Wizard() then puts a wizard on top for one hardware type.
 * Tests call the button handlers in the order an operator would press them, and check the current
 * step and page, the message boxes captured, and the counts of stores and writes. Answers to
 * message boxes must be queued before the call that shows the box. One test uses the real dialog
 * instead, because focus and key handling exist only there.
 */
#include "QVXProvisorWizard.h"

#include "CProvisorDlg.h"
#include "QVXCalLog.h"
#include "QVXCapturedMessages.h"
#include "QVXCmdLineInfo.h"
#include "QVXProvisorRegistry.h"
#include "QVXSimIOMan.h"
#include "QVXTestFolder.h"
#include "QVXProvisorSimUnit.h"
#include "QVXStravoScreens.h"
#include "QVXVKTRBoss.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The fakes return these ids as their titles, and the wizard turns them into the texts the tests
// compare: 10001 gives "Environmental Sensors" in the caption, 10002 gives "Flow Sensor (Taquel)"
// in the question at exit.
constexpr int ENV_TITLE = 10001;
constexpr int FLOW_TITLE = 10002;
constexpr int DIRECT_CONNECT_TITLE = 10005;
constexpr int GAS_TITLE = 10081;

// The instrument on a simulated manager that can be told to refuse writes
// of its set-up.
class SetupIOMan : public QVXSimIOMan
{
public:
    using QVXSimIOMan::QVXSimIOMan;
    bool WriteHardwareSetup() override
    {
        // Counted before the answer is given, so a refused write counts as well: the number is of
        // attempts, not successes.
        ++writes;
        return writable;
    }
    // Static because the manager is made inside the boss by the registered maker, and the tests
    // hold no pointer to it. The values therefore outlive a test, and SetUp must reset both.
    static inline int writes = 0;
    static inline bool writable = true;
};

// A step of two pages that passes (or fails) on its second page.
class FakeStep : public QVXSetup
{
public:
    // Two pages means pages 0 and 1; page 2 is past the end and EnterPage refuses it.
    FakeStep(int titleId, bool passes) : m_titleId(titleId), m_passes(passes) { pageCount = 2; }
    int GetTitleStringId() const override { return m_titleId; }
    bool EnterPage(int enteredPage, int& flags, std::string& text, COLORREF& colour, QWidget*& panel) override
    {
        // The base records the page entered. Its return value is ignored because the base has no
        // pages of its own and answers false.
        QVXSetup::EnterPage(enteredPage, flags, text, colour, panel);
        if (enteredPage >= pageCount || enteredPage == m_refusedPage)
            return false;
        // The result is set on entering page 1, also when that page is a measuring one, so
        // IsComplete() is already true while such a measurement runs.
        if (enteredPage == 1)
        {
            complete = true;
            failed = !m_passes;
        }
        // A stroke or gas page: Next waits for the measurement.
        if (m_measuring && enteredPage == 1)
            flags |= DISABLE_NEXT;
        // An entry page whose field holds the focus, as the real ones do; it
        // stays shown while the measurement begins (the flow's zero).
        if (m_entryPanel != nullptr && enteredPage == 0)
        {
            // The step keeps ownership; the caller only gets a pointer to show, valid as long as
            // the step lives.
            panel = m_entryPanel.get();
            // Taking the focus and selecting the text makes a stray key visible: a digit that
            // still reached the field would replace the whole "3.0".
            entryField->setFocus();
            entryField->selectAll();
        }
        text = "page " + std::to_string(enteredPage);
        return true;
    }
    bool LeavePage(int, bool) override
    {
        // Only the page is cleared. The result stays, which is what lets a step that passed and
        // was then skipped be offered for saving at exit.
        page = -1;
        return true;
    }
    // Counts the call and leaves the completed state alone, so when a test finds the step no
    // longer complete after a save, it was the wizard that reset it.
    void StoreToDevice() override { ++stores; }
    // A controller that does not stop within its time.
    bool StopController() override { return !stuck; }
    // A measuring page before the results.
    void AddMeasuringPage()
    {
        // The pages become 0 for entry, 1 for the measurement with Next disabled, and 2 for the
        // results.
        pageCount = 3;
        m_measuring = true;
    }
    // An entry page with a field (the syringe volume, a serial number).
    void AddEntryPanel()
    {
        // A QWidget needs a running QApplication, so a test must call QVXEnsureApplication()
        // before this. The field is a child of the panel and is deleted with it.
        m_entryPanel = std::make_unique<QWidget>();
        entryField = new QLineEdit("3.0", m_entryPanel.get());
    }
    QLineEdit* entryField = nullptr;
    // One page more, which the step refuses to enter.
    void RefuseThirdPage()
    {
        // With a count of 3, page 2 is within the range, so the refusal comes from m_refusedPage
        // and not from the check against the page count.
        pageCount = 3;
        m_refusedPage = 2;
    }
    int stores = 0;
    bool stuck = false;

private:
    int m_titleId;
    bool m_passes;
    int m_refusedPage = -1;
    bool m_measuring = false;
    std::unique_ptr<QWidget> m_entryPanel;
};

// Keeps the last value given to each call, not a history, so a test has to look at it before the
// next handler overwrites it. There are no widgets behind it, and the countdown timer is a mere
// flag that does not tick.
class RecordingView : public QVXProvisorWizard::View
{
public:
    void ShowHardwareButtons(bool show) override { hardwareButtons = show; }
    void ShowStepButtons(bool show) override { stepButtons = show; }
    void EnableButtons(bool restart, bool back, bool next, bool skip) override
    {
        enabled = {restart, back, next, skip};
    }
    void SetInstruction(const std::string& text, COLORREF colour) override
    {
        instruction = text;
        instructionColour = colour;
    }
    QWidget* HardwarePanel() override { return nullptr; }
    void ShowPanel(QWidget*) override {}
    void SetCaption(const std::string& text) override { caption = text; }
    void StartCountdownTimer() override { timerRunning = true; }
    void StopCountdownTimer() override { timerRunning = false; }
    void ShowReport(QVXCalLog& log, const std::string& text) override
    {
        reportRows = log.Rows();
        reportHeader = text;
    }

    bool hardwareButtons = false;
    bool stepButtons = false;
    std::array<bool, 4> enabled{};
    std::string instruction;
    COLORREF instructionColour = 0;
    std::string caption;
    bool timerRunning = false;
    std::vector<LOG_ENTRY> reportRows;
    std::string reportHeader;
};

class QVXProvisorWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both statics may still hold what the previous test left, such as a refused write.
        SetupIOMan::writes = 0;
        SetupIOMan::writable = true;
        QVXSimConfig config;
        config.switchOutputs = {{IOSW_GXVacuum, 0}, {IOSW_ZeroFlow, 1}};
        // The maker must be registered before the boss is built, since the boss's own maker refers
        // to it by this name. The maker replaced here is kept for TearDown. The configuration is
        // captured by value because the lambda outlives this function.
        m_previousMaker = QVXRegisterIOMan(
            "QVXProvisorTestIOMan",
            [config](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
            { return std::make_unique<SetupIOMan>(deviceIndex, hwType, comPort, setup, config); });
        boss = std::make_unique<QVXVKTRBoss>(QVXProvisorSimUnit::Maker("QVXProvisorTestIOMan"));
        registry.Load();
        // Set after Load(), so that loading the settings cannot replace it.
        registry.nHardwareComPort = 1;
    }
    void TearDown() override
    {
        // The wizard was given references to the boss and the registry, so it goes first, then the
        // boss with its simulated instrument, and only then is the earlier maker put back.
        wizard.reset();
        boss.reset();
        QVXRegisterIOMan("QVXProvisorTestIOMan", m_previousMaker);
    }

    // Builds and starts a wizard for one hardware type, replacing any earlier one. The
    // direct-connect slot between flow and gas is null, so tests that walk through the steps use a
    // type without that step: 49 runs environment, Taquel flow and gas, in that order.
    QVXProvisorWizard& Wizard(int hardwareType)
    {
        registry.nHardwareType = hardwareType;
        wizard = std::make_unique<QVXProvisorWizard>(
            0, registry, *boss, nullptr, view,
            std::array<QVXSetup*, QVXProvisorWizard::STEP_COUNT>{nullptr, &env, &flow, nullptr, &gas});
        wizard->Begin();
        return *wizard;
    }

    // Members are built in this order and destroyed in reverse: the fresh settings are in place
    // before the registry is constructed, and the steps and the view outlive the wizard that
    // points to them.
    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXProvisorRegistry registry;
    std::unique_ptr<QVXVKTRBoss> boss;
    RecordingView view;
    FakeStep env{ENV_TITLE, true};
    FakeStep flow{FLOW_TITLE, true};
    // The one fixture step that fails, for the tests of what happens to a failed result.
    FakeStep gas{GAS_TITLE, false};
    std::unique_ptr<QVXProvisorWizard> wizard;

private:
    QVXIOManMaker m_previousMaker;
};
} // namespace

// The order within each list matters as well as its content, since the wizard walks the steps in
// that order. Type 21 has none, which the test of the direct return to the hardware page builds
// on.
TEST(QVXProvisorWizardTables, StepsByHardwareType)
{
    using W = QVXProvisorWizard;
    EXPECT_EQ(W::EnabledSteps(20), (std::vector<int>{W::Environment, W::FlowTaquel}));
    EXPECT_EQ(W::EnabledSteps(65), (std::vector<int>{W::Environment, W::FlowDirectConnect, W::GasExchange}));
    EXPECT_EQ(W::EnabledSteps(55), (std::vector<int>{W::FlowTaquel}));
    EXPECT_EQ(W::EnabledSteps(44), (std::vector<int>{W::FlowTaquel, W::FlowDirectConnect}));
    EXPECT_EQ(W::EnabledSteps(49), (std::vector<int>{W::Environment, W::FlowTaquel, W::GasExchange}));
    EXPECT_TRUE(W::EnabledSteps(21).empty());
}

TEST(QVXProvisorWizardTables, TheChosenTypeIsKeptWithinItsFamily)
{
    struct Case
    {
        int chosen, reported, kept;
    };
    // The chosen type survives only where it belongs with the type reported: 43 stays when 41 is
    // reported, but 42 gives way to 41, so being close in number is not enough. In the last case
    // the two have nothing in common and the reported 32 wins.
    const Case cases[] = {{43, 41, 43}, {40, 44, 40}, {42, 41, 41}, {43, 45, 45}, {40, 40, 40}, {49, 32, 32}};
    for (const Case& test : cases)
        EXPECT_EQ(QVXProvisorWizard::KeepChosenFamily(test.chosen, test.reported), test.kept)
            << test.chosen << " " << test.reported;
}

TEST(QVXProvisorWizardTables, AStoredPlacementPastTheScreenEdgeComesBack)
{
    // The largest position kept is the screen size less the margin, 1920 - 32 = 1888. So 2000 is
    // pulled back to 1888, 1888 itself stays, and 1887 is untouched.
    EXPECT_EQ(QVXProvisorWizard::KeepOnScreen(2000, 1920, 32), 1888);
    EXPECT_EQ(QVXProvisorWizard::KeepOnScreen(1888, 1920, 32), 1888);
    EXPECT_EQ(QVXProvisorWizard::KeepOnScreen(1887, 1920, 32), 1887);
}

TEST(QVXProvisorWizardTables, OnlyAModeAsTheLastParameterCounts)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int mode;
    };
    // A valid mode counts with a slash, a dash or no prefix, and in either case of letters. It is
    // ignored when another parameter follows it, as "/x" does in the first case, and an unknown
    // one such as "/MODE7" leaves the mode at 0.
    const Case cases[] = {
        {{"Provisor", "/MODE1", "/x"}, 0}, {{"Provisor", "/MODE7"}, 0}, {{"Provisor", "/mode1"}, 1},
        {{"Provisor", "-MODE1"}, 1},       {{"Provisor"}, 0},           {{"Provisor", "/x", "MODE1"}, 1},
    };
    for (const Case& test : cases)
    {
        QVXCmdLineInfo info;
        info.ParseCommandLine(int(test.arguments.size()), test.arguments.data());
        EXPECT_EQ(info.mode, test.mode) << test.arguments.back();
    }
}

TEST_F(QVXProvisorWizardTest, ATypeWithoutStepsReturnsStraightToTheHardwarePage)
{
    QVXProvisorWizard& wizard = Wizard(21);
    EXPECT_TRUE(view.hardwareButtons);
    EXPECT_EQ(view.caption, "QVX Provisor - Hardware ID");
    // Type 21 has no steps, so Setup ends where it began, and silently: unlike type 0, for which
    // no family is chosen, it brings up no message.
    wizard.OnSetup();
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    EXPECT_TRUE(view.hardwareButtons);
    EXPECT_EQ(view.instruction, "Set the hardware platform and select Setup or Print.");
    EXPECT_TRUE(messages.BoxTexts().empty());
}

TEST_F(QVXProvisorWizardTest, SetupGoesToTheFirstStepOfTheTypeWithoutACountdown)
{
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    EXPECT_FALSE(wizard.IsCountingDown());
    EXPECT_FALSE(view.timerRunning);
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::Environment);
    EXPECT_EQ(wizard.GetCurrentPage(), 0);
    EXPECT_EQ(view.caption, "QVX Provisor - Environmental Sensors");
    EXPECT_EQ(view.instruction, "page 0");
    EXPECT_TRUE(view.stepButtons);
    EXPECT_TRUE(wizard.IsStepEnabled(QVXProvisorWizard::GasExchange));
    EXPECT_FALSE(wizard.IsStepEnabled(QVXProvisorWizard::FlowDirectConnect));
}

// Follows two passed steps to exit. The environment step is saved by Next and so is missing from
// the question; the flow step is skipped, stays complete, and is the only one listed. The write
// count goes from 1 to 2 accordingly.
TEST_F(QVXProvisorWizardTest, AStepSavedByNextIsNotAskedAboutAtExitButASkippedOneIs)
{
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnNext(); // page 1: passed
    wizard.OnNext(); // saved, on to the flow step
    EXPECT_EQ(env.stores, 1);
    EXPECT_EQ(SetupIOMan::writes, 1);
    EXPECT_FALSE(env.IsComplete());
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::FlowTaquel);
    wizard.OnNext(); // page 1: passed
    wizard.OnSkip(); // not saved; the gas step next switches the pump on
    EXPECT_EQ(flow.stores, 0);
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::GasExchange);
    EXPECT_TRUE(boss->GetSwitchState(IOSW_GXVacuum));

    // Answers are used in the order the boxes appear, the save question first and the pump second,
    // so these two lines cannot be swapped.
    messages.AnswerNext(QVX_IDYES); // save the passing set-ups
    messages.AnswerNext(QVX_IDNO);  // leave the pump on
    wizard.OnCancel();
    const std::vector<std::string> texts = messages.BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "The following setups were successful:\nFlow Sensor (Taquel)\n\n"
                        "Would you like to save passing setups to the device?");
    EXPECT_EQ(texts[1], "Would you like to turn the pump off?");
    EXPECT_EQ(flow.stores, 1);
    EXPECT_EQ(SetupIOMan::writes, 2);
    EXPECT_FALSE(flow.IsComplete());
}

TEST_F(QVXProvisorWizardTest, ThePassedSetUpsAreSavedAtExitWhenTheQuestionIsAnsweredByItsDefault)
{
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnNext(); // page 1: passed
    wizard.OnSkip(); // not saved
    ASSERT_TRUE(env.IsComplete());
    // No answer is queued, so the box takes its default, and the store and write counts below show
    // that this default saves.
    wizard.OnCancel();
    ASSERT_FALSE(messages.BoxTexts().empty());
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means the message begins with these words.
    EXPECT_EQ(messages.BoxTexts()[0].rfind("The following setups were successful:", 0), 0u);
    EXPECT_EQ(env.stores, 1);
    EXPECT_EQ(SetupIOMan::writes, 1);
    EXPECT_FALSE(env.IsComplete());
}

TEST_F(QVXProvisorWizardTest, AFailedStepIsNeverSavedAndExitWithoutPassedStepsAsksOnlyAboutThePump)
{
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    // Both steps are left on page 0, before they have any result, so neither is complete when the
    // wizard exits.
    wizard.OnSkip();
    wizard.OnSkip();
    ASSERT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::GasExchange);
    wizard.OnNext(); // page 1: failed
    // Gas is the last step of type 49, so leaving it leads back to the hardware page. Nothing is
    // stored, as its result failed.
    wizard.OnNext();
    EXPECT_EQ(gas.stores, 0);
    EXPECT_EQ(SetupIOMan::writes, 0);
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    // This answer reaches the pump question because no save question comes before it. Were one
    // shown, it would use up the Yes, and the comparison of the texts would fail.
    messages.AnswerNext(QVX_IDYES);
    wizard.OnCancel();
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"Would you like to turn the pump off?"});
    EXPECT_FALSE(boss->GetSwitchState(IOSW_GXVacuum));
}

TEST_F(QVXProvisorWizardTest, ARefusedWriteKeepsTheStepPassedForTheQuestionAtExit)
{
    QVXProvisorWizard& wizard = Wizard(49);
    SetupIOMan::writable = false;
    wizard.OnSetup();
    wizard.OnNext();
    wizard.OnNext();
    // The wizard still moves on after a refused write, but the step stays complete. That is why
    // the question at exit, the second box, names the environment step again.
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"Error writing setup data to device!"});
    EXPECT_TRUE(env.IsComplete());
    messages.AnswerNext(QVX_IDNO);
    wizard.OnCancel();
    ASSERT_EQ(messages.BoxTexts().size(), 2u);
    EXPECT_NE(messages.BoxTexts()[1].find("Environmental Sensors\n"), std::string::npos);
}

TEST_F(QVXProvisorWizardTest, CommunicationFailuresRetryTheStepOrReturnToTheHardwarePage)
{
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnNext();
    ASSERT_EQ(wizard.GetCurrentPage(), 1);
    // OK means retry: the same step starts again at page 0. Cancel, queued further down for the
    // second failure, gives the step up and returns to the hardware page.
    messages.AnswerNext(QVX_IDOK);
    wizard.OnControllerMessage(QVXProvisorWizard::MSG_STATUS, 24, 1);
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::Environment);
    EXPECT_EQ(wizard.GetCurrentPage(), 0);
    messages.AnswerNext(QVX_IDCANCEL);
    wizard.OnControllerMessage(QVXProvisorWizard::MSG_STATUS, 4, 1);
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    ASSERT_EQ(messages.BoxTexts().size(), 2u);
    EXPECT_EQ(messages.BoxTexts()[0].rfind("硬件通信错误。.\n", 0), 0u);
}

TEST_F(QVXProvisorWizardTest, SetupWithNoFamilyChosenSaysSoAndStaysOnTheHardwarePage)
{
    QVXProvisorWizard& wizard = Wizard(0);
    wizard.OnSetup();
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::HardwarePage);
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{"No hardware family is chosen: choose the unit's family first."});
}

TEST_F(QVXProvisorWizardTest, AStepThatRefusesAPageIsFinishedThere)
{
    // Page 2 exists by the count but is refused, so the second Next finds no page to show and must
    // finish the step instead of leaving the wizard on a page that was not entered.
    env.RefuseThirdPage();
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnNext();
    wizard.OnNext();
    // Finished as if past its last page: passed, so saved.
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::FlowTaquel);
    EXPECT_EQ(env.stores, 1);
}

TEST_F(QVXProvisorWizardTest, LeavingDuringAFlowOrGasMeasurementIsAskedWithNoAsTheDefault)
{
    flow.AddMeasuringPage();
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnSkip();
    ASSERT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::FlowTaquel);
    // The entry page: nothing measured yet.
    EXPECT_TRUE(wizard.ConfirmCancel());
    EXPECT_TRUE(messages.BoxTexts().empty());
    wizard.OnNext();
    ASSERT_EQ(wizard.GetCurrentPage(), 1);
    // With no answer queued the box takes its default, so false here shows that No is the default.
    EXPECT_FALSE(wizard.ConfirmCancel());
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"A measurement is running. Stop it and exit?"});
    messages.AnswerNext(QVX_IDYES);
    // Confirming only answers the question; the step stays on page 1, from where the next call
    // goes on to the results.
    EXPECT_TRUE(wizard.ConfirmCancel());
    // The results page: all is there to be saved.
    wizard.OnNext();
    ASSERT_EQ(wizard.GetCurrentPage(), 2);
    EXPECT_TRUE(wizard.ConfirmCancel());
    // Still the two boxes from the measuring page: the results page added none.
    EXPECT_EQ(messages.BoxTexts().size(), 2u);
}

TEST_F(QVXProvisorWizardTest, AControllerThatDoesNotStopAtExitIsSaidAndThePassedSetUpIsStillOffered)
{
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnSkip();
    wizard.OnNext(); // page 1: passed
    ASSERT_TRUE(flow.IsComplete());
    flow.stuck = true;
    // The OK closes the notice that the controller did not stop; the Yes then accepts the save
    // question. A controller that is stuck must not cost the operator a result already obtained.
    messages.AnswerNext(QVX_IDOK);
    messages.AnswerNext(QVX_IDYES);
    wizard.OnCancel();
    const std::vector<std::string> texts = messages.BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "Flow Sensor (Taquel): the measurement did not stop in time; the unit may still be busy.");
    EXPECT_EQ(texts[1].rfind("The following setups were successful:\nFlow Sensor (Taquel)", 0), 0u);
    EXPECT_EQ(flow.stores, 1);
}

// Minutes of strokes or gas readings are not ended by one key: in the
// window, every key and button that would end a running flow or gas
// measurement asks first and No, its default, keeps it; when Next gives
// up the focus, no such button takes it, so Space or Enter meant for Next
// ends nothing. Exit is not shown during a step.
TEST_F(QVXProvisorWizardTest, NoKeyOrButtonEndsAFlowOrGasMeasurementWithoutAsking)
{
    QVXEnsureApplication();
    const std::string toExit = "A measurement is running. Stop it and exit?";
    const std::string toSkip = "A measurement is running. Stop it and skip this step?";
    const std::string toRestart = "A measurement is running. Stop it and start the step again?";
    struct Measurement
    {
        const char* name;
        int hardwareType;
        int step;
    };
    // Type 49 has no direct-connect step, so that measurement needs type 65.
    const Measurement measurements[] = {{"Taquel strokes", 49, QVXProvisorWizard::FlowTaquel},
                                        {"direct-connect strokes", 65, QVXProvisorWizard::FlowDirectConnect},
                                        {"gas readings", 49, QVXProvisorWizard::GasExchange}};
    enum class Input
    {
        Escape,
        CloseBox,
        Skip,
        Restart,
        KeyOnTheFocus
    };
    // One way of trying to end the measurement, with the questions it must bring up. The key is
    // used only by KeyOnTheFocus, where the list is empty because the key must do nothing at all.
    struct Ending
    {
        const char* name;
        Input input;
        std::vector<std::string> asked;
        Qt::Key key = Qt::Key_unknown;
    };
    const Ending endings[] = {{"Escape", Input::Escape, {toExit}},
                              {"the close box", Input::CloseBox, {toExit}},
                              {"Skip", Input::Skip, {toSkip}},
                              {"Restart", Input::Restart, {toRestart}},
                              {"Space after Next", Input::KeyOnTheFocus, {}, Qt::Key_Space},
                              {"Enter after Next", Input::KeyOnTheFocus, {}, Qt::Key_Return},
                              {"a digit after Next", Input::KeyOnTheFocus, {}, Qt::Key_7},
                              {"Backspace after Next", Input::KeyOnTheFocus, {}, Qt::Key_Backspace}};
    for (const Measurement& measurement : measurements)
        for (const Ending& ending : endings)
        {
            SCOPED_TRACE(std::string(measurement.name) + ", " + ending.name);
            // New fakes for each of the 24 combinations, so no result or field text carries over.
            // They are declared before the dialog, which is therefore destroyed first and does not
            // outlive the steps it points to.
            FakeStep taquel{FLOW_TITLE, true};
            FakeStep direct{DIRECT_CONNECT_TITLE, true};
            FakeStep gasStep{GAS_TITLE, true};
            for (FakeStep* step : {&taquel, &direct, &gasStep})
            {
                step->AddMeasuringPage();
                step->AddEntryPanel();
            }
            CProvisorDlg dialog(0, *boss, {nullptr, &env, &taquel, &direct, &gasStep});
            dialog.OnInitDialog();
            dialog.Registry().nHardwareType = measurement.hardwareType;
            dialog.Registry().nHardwareComPort = 1;
            dialog.show();
            dialog.activateWindow();
            // Qt reports a focus widget only while a window of the application is active, so the
            // focus checks below would mean nothing without this wait.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QVXProvisorWizard& shown = dialog.Wizard();
            QTest::mouseClick(dialog.SetupButton(), Qt::LeftButton);
            // Skips from page 0 of each earlier step: direct connect is one skip away for type 65,
            // gas two for type 49. The limit of 3 ends the loop if the step is never reached, and
            // the assertion after it then fails.
            for (int skipped = 0; shown.GetCurrentStep() != measurement.step && skipped < 3; ++skipped)
                QTest::mouseClick(dialog.SkipButton(), Qt::LeftButton);
            ASSERT_EQ(shown.GetCurrentStep(), measurement.step);
            ASSERT_EQ(shown.GetCurrentPage(), 0);

            // Created after the way to the step, so it holds only what the tested input brings up.
            // No answer is queued, so each question takes its default, No.
            QVXCapturedMessages asked;
            // Next from the keyboard starts the measurement and is disabled
            // while it runs.
            dialog.NextButton()->setFocus();
            QTest::keyClick(dialog.NextButton(), Qt::Key_Space);
            ASSERT_EQ(shown.GetCurrentPage(), 1);
            ASSERT_TRUE(shown.IsMeasuring());
            EXPECT_FALSE(dialog.NextButton()->isEnabled());
            EXPECT_FALSE(dialog.ExitButton()->isVisible());
            // Read after Next has been disabled, which makes Qt move the focus elsewhere. The same
            // widget receives the key further down, as it would from a real keyboard.
            QWidget* focus = QApplication::focusWidget();
            EXPECT_NE(focus, dialog.SkipButton());
            EXPECT_NE(focus, dialog.RestartButton());
            EXPECT_NE(focus, dialog.ExitButton());
            // Nor on a field of the page just left.
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(focus->isVisible()) << focus->metaObject()->className();

            switch (ending.input)
            {
            case Input::Escape:
                QTest::keyClick(&dialog, Qt::Key_Escape);
                break;
            case Input::CloseBox:
                dialog.close();
                break;
            case Input::Skip:
                QTest::mouseClick(dialog.SkipButton(), Qt::LeftButton);
                break;
            case Input::Restart:
                QTest::mouseClick(dialog.RestartButton(), Qt::LeftButton);
                break;
            case Input::KeyOnTheFocus:
                QTest::keyClick(focus, ending.key);
                break;
            }
            // Whatever the input, the outcome must be the same: the window open, the same step,
            // page 1, still measuring.
            EXPECT_EQ(asked.BoxTexts(), ending.asked);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(shown.GetCurrentStep(), measurement.step);
            EXPECT_EQ(shown.GetCurrentPage(), 1);
            EXPECT_TRUE(shown.IsMeasuring());
            const FakeStep& step = measurement.step == QVXProvisorWizard::FlowTaquel          ? taquel
                                   : measurement.step == QVXProvisorWizard::FlowDirectConnect ? direct
                                                                                              : gasStep;
            // The field had its whole text selected, so the 7 would have left "7" and Backspace an
            // empty field if either had reached it.
            EXPECT_EQ(step.entryField->text(), "3.0");
        }
}

// Yes to the question ends the measurement as the button says; a step's
// own answer to its controller's report is never asked about.
TEST_F(QVXProvisorWizardTest, SkipAndRestartAnsweredYesEndTheMeasurementAsTheySay)
{
    flow.AddMeasuringPage();
    QVXProvisorWizard& wizard = Wizard(49);
    wizard.OnSetup();
    wizard.OnSkip();
    wizard.OnNext();
    ASSERT_TRUE(wizard.IsMeasuring());
    messages.AnswerNext(QVX_IDYES);
    // Restart returns to page 0 of the same step, so the measurement has to be started again
    // before Skip can be tried.
    wizard.OnRestart();
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::FlowTaquel);
    EXPECT_EQ(wizard.GetCurrentPage(), 0);
    wizard.OnNext();
    ASSERT_TRUE(wizard.IsMeasuring());
    messages.AnswerNext(QVX_IDYES);
    wizard.OnSkip();
    EXPECT_EQ(wizard.GetCurrentStep(), QVXProvisorWizard::GasExchange);
    // Exactly two questions in this order, so neither starting the measurement nor moving on to
    // the gas step asked anything.
    EXPECT_EQ(messages.BoxTexts(),
              (std::vector<std::string>{"A measurement is running. Stop it and start the step again?",
                                        "A measurement is running. Stop it and skip this step?"}));
}
