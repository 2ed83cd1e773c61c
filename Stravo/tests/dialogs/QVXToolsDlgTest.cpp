/*
 * Runs QVXToolsDlg on a started CStravoApp with fake instruments and checks its widgets, its
 * message boxes and both the in-memory and the stored settings. Each test calls Start first,
 * because the hardware type and operating mode must be stored before the application starts. It
 * then builds the dialog on *m_app, calls OnInitDialog itself and works the lists and buttons as a
 * user would. Boxes raised during start-up are counted in m_startMessages, so that NewMessages
 * returns just those the dialog caused.
 */
#include "QVXToolsDlg.h"

#include "CStravoApp.h"
#include "QVXFakeInstrument.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXResComboBox.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"
#include "QVXVisit.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

namespace
{
class QVXToolsDlgTest : public testing::Test
{
protected:
    void SetUp() override { QVXEnsureApplication(); }

    // Starts the application on settings of this hardware type and mode.
    void Start(int hardwareType, int operatingMode)
    {
        {
            // The inner scope ends this registry object before the application is made. Limits
            // start as percent predicted so that a later switch to LimitsFromSD shows as a change.
            QVXStravoRegistry settings;
            settings.Load();
            settings.nHardwareType = hardwareType;
            settings.General.nOperatingMode = operatingMode;
            settings.nLimitCalculations = QVXToolsDlg::LimitsAsPercentPredicted;
            settings.Store();
        }
        // Static, so it counts on across tests and across repeated starts within one test. With
        // the process id it keeps instance names distinct: the third start in process 812 is
        // "StravoToolsTest-812-3".
        static std::atomic<int> counter{0};
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        options.instanceName = "StravoToolsTest-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                               std::to_string(++counter);
        m_app = std::make_unique<CStravoApp>(options);
        ASSERT_TRUE(m_app->Startup());
        // A fresh database has no default protocol nor calibration defaults;
        // the start-up said so.
        m_startMessages = m_messages.BoxTexts().size();
    }

    void TearDown() override
    {
        // Null when a test has already ended and released its application, as the loop over
        // hardware types does.
        if (m_app)
            m_app->ExitInstance();
    }

    // Loads into a registry object separate from the one m_app->GetSettings() returns, so a change
    // made in memory alone does not show here.
    static QVXStravoRegistry StoredSettings()
    {
        QVXResetSettingsHives();
        QVXStravoRegistry stored;
        stored.Load();
        return stored;
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
    // Declared after the settings, messages and instruments so that it is destroyed before them;
    // the application is given m_instruments' maker.
    std::unique_ptr<CStravoApp> m_app;
    size_t m_startMessages = 0;

    std::vector<std::string> NewMessages() const
    {
        // One local copy supplies both iterators. With 2 boxes at start-up and 3 now, the result
        // holds the third alone.
        const std::vector<std::string> texts = m_messages.BoxTexts();
        return std::vector<std::string>(texts.begin() + long(m_startMessages), texts.end());
    }
};
} // namespace

TEST_F(QVXToolsDlgTest, OnlyTheSpirometerChoosesTheOperatingMode)
{
    Start(32, QVXToolsDlg::PrimaryCareMode);
    QVXToolsDlg tools(*m_app);
    tools.OnInitDialog();
    int mode = -1;
    ASSERT_TRUE(tools.OperatingModeList()->GetSelItemData(mode));
    EXPECT_EQ(mode, QVXToolsDlg::CompleteMode);
    // Started in primary care on type 32, the dialog does more than display complete mode: opening
    // it also changes the application's settings in memory.
    EXPECT_EQ(m_app->GetSettings().General.nOperatingMode, QVXToolsDlg::CompleteMode);
    EXPECT_FALSE(tools.OperatingModeList()->isEnabled());
    EXPECT_FALSE(tools.OperatingModeLabel()->isEnabled());
    EXPECT_TRUE(tools.LimitCalculationsList()->isEnabled());
    EXPECT_TRUE(tools.ButtonAt(QVXToolsDlg::SetupPredicteds)->isEnabled());
    EXPECT_FALSE(tools.ButtonAt(QVXToolsDlg::ProtocolEditor)->isEnabled());
    EXPECT_EQ(tools.VersionLabel()->text().toStdString(), QVXToolsDlg::VersionText());
    tools.show();
    QVXSaveScreen(tools, "QVXToolsDlg");
}

TEST_F(QVXToolsDlgTest, PrimaryCareForcesStandardDeviationLimitsAndIsStoredOnClose)
{
    Start(30, QVXToolsDlg::CompleteMode);
    QVXToolsDlg tools(*m_app);
    tools.OnInitDialog();
    EXPECT_TRUE(tools.OperatingModeList()->isEnabled());
    EXPECT_FALSE(tools.ButtonAt(QVXToolsDlg::ProtocolEditor)->isEnabled());

    // Selecting by data is enough to set off the dialog's reaction; the limits move from the
    // percent predicted stored by Start to LimitsFromSD.
    tools.OperatingModeList()->SelectItemByData(QVXToolsDlg::PrimaryCareMode);
    int limits = 0;
    ASSERT_TRUE(tools.LimitCalculationsList()->GetSelItemData(limits));
    EXPECT_EQ(limits, QVXToolsDlg::LimitsFromSD);
    EXPECT_FALSE(tools.LimitCalculationsList()->isEnabled());
    EXPECT_FALSE(tools.LimitCalculationsLabel()->isEnabled());
    EXPECT_FALSE(tools.ButtonAt(QVXToolsDlg::SetupPredicteds)->isEnabled());
    EXPECT_FALSE(tools.ButtonAt(QVXToolsDlg::ProtocolEditor)->isEnabled());

    tools.ButtonAt(QVXToolsDlg::Close)->click();
    // Close yields Rejected even when the settings were changed and stored, so the result can't
    // tell a caller whether anything was written.
    EXPECT_EQ(tools.result(), QDialog::Rejected);
    EXPECT_EQ(QVXVisit::GetLLULNCalcAlgorithm(), QVXToolsDlg::LimitsFromSD);
    const QVXStravoRegistry stored = StoredSettings();
    EXPECT_EQ(stored.General.nOperatingMode, QVXToolsDlg::PrimaryCareMode);
    EXPECT_EQ(stored.nLimitCalculations, QVXToolsDlg::LimitsFromSD);
}

TEST_F(QVXToolsDlgTest, BackToCompleteEnablesWhatPrimaryCareDisabled)
{
    // Type 30 opens in complete mode with the protocol editor disabled, yet has it enabled after
    // going to primary care and back; type 49 has it enabled both times.
    struct Case
    {
        int hardwareType;
        bool protocolEditorAtOpening;
    };
    for (const Case& testCase : {Case{30, false}, Case{49, true}})
    {
        Start(testCase.hardwareType, QVXToolsDlg::CompleteMode);
        QVXToolsDlg tools(*m_app);
        tools.OnInitDialog();
        EXPECT_EQ(tools.ButtonAt(QVXToolsDlg::ProtocolEditor)->isEnabled(), testCase.protocolEditorAtOpening);
        // On 49 the list is disabled; the reaction to a change is the same.
        tools.OperatingModeList()->SelectItemByData(QVXToolsDlg::PrimaryCareMode);
        EXPECT_FALSE(tools.ButtonAt(QVXToolsDlg::ProtocolEditor)->isEnabled());
        tools.OperatingModeList()->SelectItemByData(QVXToolsDlg::CompleteMode);
        EXPECT_TRUE(tools.ButtonAt(QVXToolsDlg::ProtocolEditor)->isEnabled()) << testCase.hardwareType;
        EXPECT_TRUE(tools.ButtonAt(QVXToolsDlg::SetupPredicteds)->isEnabled());
        EXPECT_TRUE(tools.LimitCalculationsList()->isEnabled());
        m_app->ExitInstance();
        // Releases the old application before the next Start; assigning over m_app would construct
        // the new one while the old still existed.
        m_app.reset();
    }
}

TEST_F(QVXToolsDlgTest, ClosingUntouchedWritesNothing)
{
    Start(30, QVXToolsDlg::CompleteMode);
    // An unrelated change in memory only: a store would carry it out.
    m_app->GetSettings().VisitListDlg.nSortCol = 5;
    QVXToolsDlg tools(*m_app);
    tools.OnInitDialog();
    tools.ButtonAt(QVXToolsDlg::Close)->click();
    EXPECT_FALSE(tools.AreSettingsChanged());
    EXPECT_NE(StoredSettings().VisitListDlg.nSortCol, 5);
}

TEST_F(QVXToolsDlgTest, AMissingDatabaseToolsProgramIsReported)
{
    Start(30, QVXToolsDlg::CompleteMode);
    QVXTestFolder programs;
    m_app->GetSettings().ExecutablePath = programs.Path();
    QVXToolsDlg tools(*m_app);
    tools.OnInitDialog();
    tools.ButtonAt(QVXToolsDlg::DatabaseTools)->click();
    // Comparing the whole list also proves that this was the only box. The text is the folder's
    // path directly followed by the program's name.
    EXPECT_EQ(NewMessages(), std::vector<std::string>{programs.Path() + "StravoTools does not exist."});
    EXPECT_TRUE(m_app->GetDataStore().IsOpened());
}

TEST_F(QVXToolsDlgTest, TheDatabaseIsClosedWhileTheToolsRunAndReopenedAfter)
{
    Start(30, QVXToolsDlg::CompleteMode);
    QVXTestFolder programs;
    m_app->GetSettings().ExecutablePath = programs.Path();
    // The stand-in tools program leaves a mark that it ran.
    const std::string mark = programs.File("ran");
    // The quotes keep a path with blanks in one piece for the shell.
    QVXWriteWholeFile(programs.File("StravoTools"), "#!/bin/sh\ntouch '" + mark + "'\n");
    QFile::setPermissions(QString::fromStdString(programs.File("StravoTools")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Emptied so that Exists() below can be true only through a reload after the tools have run.
    m_app->GetWorkstation().Clear();

    QVXToolsDlg tools(*m_app);
    tools.OnInitDialog();
    tools.ButtonAt(QVXToolsDlg::DatabaseTools)->click();
    // Checked straight after the click, so the click must not return before the program has
    // finished.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mark)));
    // The reload says nothing about the missing default protocol again.
    const std::vector<std::string> texts = NewMessages();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Can't load default PF protocol."), 0);
    EXPECT_TRUE(m_app->GetDataStore().IsOpened());
    EXPECT_TRUE(m_app->GetWorkstation().Exists()); // reloaded
    EXPECT_TRUE(tools.isEnabled());
}

TEST_F(QVXToolsDlgTest, AToolsProgramThatCannotStartLeavesTheDatabaseOpen)
{
    Start(30, QVXToolsDlg::CompleteMode);
    QVXTestFolder programs;
    m_app->GetSettings().ExecutablePath = programs.Path();
    QVXWriteWholeFile(programs.File("StravoTools"), "not a program\n");
    // The file exists but lacks execute permission, which leads to the start failure and not to
    // the "does not exist" message.
    QFile::setPermissions(QString::fromStdString(programs.File("StravoTools")), QFile::ReadOwner);

    QVXToolsDlg tools(*m_app);
    tools.OnInitDialog();
    tools.ButtonAt(QVXToolsDlg::DatabaseTools)->click();
    // Must stop the test on an empty list, since front() on an empty vector is undefined.
    ASSERT_FALSE(NewMessages().empty());
    EXPECT_EQ(NewMessages().front(), programs.Path() + "StravoTools could not be started.");
    EXPECT_TRUE(m_app->GetDataStore().IsOpened());
}

TEST_F(QVXToolsDlgTest, DesktopWithThePumpLeftOnStillEndsTheProgram)
{
    Start(30, QVXToolsDlg::CompleteMode);
    QVXVKTRBoss& hardware = m_app->GetHardware();
    ASSERT_TRUE(hardware.SetSwitch(IOSW_GXVacuum, true));
    QDialog visitList;
    visitList.show();
    // The parent is declared first, so this child is destroyed first and detaches itself; in the
    // other order the parent would delete an object on the stack.
    QVXToolsDlg tools(*m_app, &visitList);
    tools.OnInitDialog();
    // Queued before the click because the question is answered during it. No leaves the pump on,
    // and the program still ends.
    m_messages.AnswerNext(QVX_IDNO);
    tools.ButtonAt(QVXToolsDlg::Desktop)->click();
    EXPECT_EQ(NewMessages(), std::vector<std::string>{"Would you like to turn the pump off?"});
    EXPECT_TRUE(hardware.GetSwitchState(IOSW_GXVacuum));
    // Delivers whatever the click posted before the visit list is examined.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(visitList.result(), QDialog::Rejected);
    EXPECT_FALSE(visitList.isVisible());
}
