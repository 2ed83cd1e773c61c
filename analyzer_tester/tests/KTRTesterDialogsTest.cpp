/*
 * Drives the tester's windows, panels and dialogs without hardware and compares texts, colours,
 * stored settings and written files. A typical case builds one widget on settings held by the
 * test, fills or clicks it, then looks at both the widget and those settings. A QApplication must
 * exist before any widget, hence the QVXEnsureApplication calls at the start. Modal dialogs are
 * answered by a timer armed before they open, since the opening call returns only once they are
 * closed. Controls are reached by their numeric identifiers, and the OK button is the one named
 * "1".
 */
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "KTRTesterCalculations.h"
#include "QVXEnvironmentPanel.h"
#include "QVXCapturedMessages.h"
#include "QVXColorRef.h"
#include "QVXEarlierRunSettings.h"
#include "QVXGraphChannelPanel.h"
#include "QVXGraphPropertiesDlg.h"
#include "QVXLowFlowResultsDlg.h"
#include "QVXOutputVoltsPanel.h"
#include "QVXOxygenTestSetupDlg.h"
#include "QVXProgressWindow.h"
#include "QVXSerialNumberDlg.h"
#include "QVXSpreadView.h"
#include "QVXStatusWindow.h"
#include "QVXTesterAboutDlg.h"
#include "QVXTesterGraph.h"
#include "QVXVTKColorButton.h"
#include "QVXStravoScreens.h"
#include "QVXTesterPanel.h"
#include "QVXTestFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(KTRTesterDialogsTest, TheLastParameterDecidesTheMode)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int mode;
    };
    // What counts is the last argument that is neither an option nor an option's value: a file
    // name behind MODE1 gives 0, while the simulated analyzer's path leaves MODE2 in force. Case
    // does not matter, a single leading slash or dash is dropped, and MODE7 falls back to 0
    // without an error.
    const Case cases[] = {
        {{"MODE1", "session.txt"}, 0},
        {{"mode2"}, 2},
        {{"MODE3"}, 3},
        {{"MODE7"}, 0},
        {{"MODE"}, 0},
        {{"MODE2", "--simulated-analyzer", "/dev/pts/9"}, 2},
        {{"session.txt", "MODE1"}, 1},
        {{"MODEx1"}, 0},
        // A switch prefix is not part of the parameter.
        {{"/MODE1"}, 1},
        {{"-MODE2"}, 2},
        {{"/mode3"}, 3},
        {{"/MODE1", "/x"}, 0},
        {{"//MODE1"}, 0},
    };
    for (const Case& test : cases)
    {
        // Fresh options for each case keep a mode from carrying over into a case that expects 0.
        CKTRTesterApp::Options options;
        std::string error;
        ASSERT_TRUE(CKTRTesterApp::ParseCommandLine(test.arguments, options, error)) << test.arguments[0];
        EXPECT_EQ(options.mode, test.mode) << test.arguments[0];
    }
    CKTRTesterApp::Options options;
    std::string error;
    // An option with nothing behind it fails with a text naming it, and so does a type that is not
    // a number, though its text is not compared here.
    EXPECT_FALSE(CKTRTesterApp::ParseCommandLine({"--simulated-analyzer"}, options, error));
    EXPECT_EQ(error, "--simulated-analyzer needs a value.");
    EXPECT_FALSE(CKTRTesterApp::ParseCommandLine({"--simulated-analyzer-type", "x"}, options, error));
}

TEST(KTRTesterDialogsTest, WithoutHardwareTheTesterStartsOfflineAndRoutesReports)
{
    QVXEnsureApplication();
    CKTRTesterApp app(CKTRTesterApp::Options{});
    CKTRTesterDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "KTRTester [Offline]");
    // There is no controller when nothing is attached, so the messages sent below have to be
    // handled without one.
    EXPECT_EQ(dialog.Controller(), nullptr);
    EXPECT_FALSE(dialog.Button(1044)->isEnabled());
    EXPECT_EQ(dialog.Button(1044)->text(), "Esempio");
    EXPECT_FALSE(dialog.Button(1051)->isEnabled());
    EXPECT_TRUE(dialog.Button(1045)->isEnabled());
    for (int templateId : CKTRTesterDlg::PanelTemplates)
        EXPECT_TRUE(dialog.Panel(templateId)->isHidden()) << templateId;

    // Raw outputs go to the solenoid panel; an output nobody owns is ignored.
    dialog.OnTesterMessage(KTRTesterMessage::Output, 0x8005, 1);
    // The panels were found hidden just above, yet their controls still take on the reported
    // state. The output number is 0x8000 plus 5.
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.Panel(163)->ControlById(1162))->isChecked());
    dialog.OnTesterMessage(KTRTesterMessage::Output, 31, 1);
    dialog.OnTesterMessage(KTRTesterMessage::Output, 10, 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Panel(141)->ControlById(1091))->currentText(), "500 cc");
    // Sending the other state as well shows that the choice follows the output back and does not
    // merely stay where it was first put.
    dialog.OnTesterMessage(KTRTesterMessage::Output, 10, 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Panel(141)->ControlById(1091))->currentText(), "50 cc");

    // The sample limit in the general tester stops recording and says so.
    dialog.OnTesterMessage(KTRTesterMessage::Status, QVXKTRTesterTestController::StatusSampleLimit, 0);
    EXPECT_FALSE(dialog.IsRecording());
    // The assertion ends the test before the pointer is used in the lines below.
    ASSERT_NE(dialog.StatusWindow(), nullptr);
    EXPECT_EQ(dialog.StatusWindow()->Text(),
              "Campionamento bloccato automaticamente quando è fuori tempo limite.");
    EXPECT_EQ(dialog.StatusWindow()->Background(), CKTRTesterDlg::Yellow);
    QVXSaveScreen(*dialog.StatusWindow(), "ktrtester-status");
    dialog.OnTesterMessage(KTRTesterMessage::Status, QVXKTRTesterTestController::StatusZeroFlow,
                           QVXKTRTesterTestController::ZeroFlowFailed);
    EXPECT_EQ(dialog.StatusWindow()->Text(), "Errore Flusso Zero!");
    EXPECT_EQ(dialog.StatusWindow()->Background(), CKTRTesterDlg::Red);
    dialog.OnTesterMessage(KTRTesterMessage::Status, QVXKTRTesterTestController::StatusZeroFlow,
                           QVXKTRTesterTestController::ZeroFlowSucceeded);
    // Success removes the status window altogether: the accessor returns null, not a hidden
    // window, so callers have to test it.
    EXPECT_EQ(dialog.StatusWindow(), nullptr);
}

TEST(KTRTesterDialogsTest, PanelTimersAndAbsentHardware)
{
    QVXEnsureApplication();
    // 3725 s are 1 hour, 2 minutes and 5 seconds. With the second argument true the seconds are
    // dropped.
    EXPECT_EQ(QVXTesterPanel::FormatRunTime(3725, false), "01:02:05");
    EXPECT_EQ(QVXTesterPanel::FormatRunTime(3725, true), "01:02");
    QVXVKTRBoss empty;
    QVXKTRTesterTestController controller(empty, nullptr);
    QWidget parent;
    // Walking through the whole list of definitions covers a panel added later without a change
    // here. A controller is passed in, but the boss has nothing attached, so Configure must refuse
    // and leave the panel hidden.
    for (const QVXTesterPanel::Definition& definition : QVXTesterPanel::Definitions())
    {
        QVXTesterPanel panel(definition, &parent);
        EXPECT_FALSE(panel.Configure(empty, &controller)) << definition.className;
        EXPECT_TRUE(panel.isHidden()) << definition.className;
    }
    QVXTesterPanel power(*QVXTesterPanel::DefinitionOf(158), &parent);
    power.OnSwitchRunTime(27, 3725);
    EXPECT_EQ(qobject_cast<QLabel*>(power.ControlById(1148))->text(), "01:02");
    // 60 s would read "00:01", so the unchanged "01:02" shows that the panel ignored a switch that
    // is not its own.
    power.OnSwitchRunTime(11, 60); // not its switch
    EXPECT_EQ(qobject_cast<QLabel*>(power.ControlById(1148))->text(), "01:02");
}

TEST(KTRTesterDialogsTest, OutputVoltsStepAndShowByTheirRange)
{
    struct Case
    {
        double minimum, maximum;
        int first, second, decimals;
    };
    // A narrower range gets finer steps and more decimals: a span of 5 has steps of 1 and 10 with
    // two decimals, a span of 1000 has steps of 100 and 1000 with none.
    const Case ranges[] = {{0, 5, 1, 10, 2}, {0, 1000, 100, 1000, 0}, {-100, 0, 10, 100, 1}};
    for (const Case& range : ranges)
    {
        EXPECT_EQ(QVXOutputVoltsPanel::SpinSteps(range.minimum, range.maximum),
                  std::make_pair(range.first, range.second));
        EXPECT_EQ(QVXOutputVoltsPanel::DecimalsFor(range.minimum, range.maximum), range.decimals);
    }
    // In this range a step of 1 is a hundredth. Ten of them lead from 1.23 to 1.33, which is
    // brought to the tenth, 1.3, while the single step below gives 1.24 unrounded.
    EXPECT_DOUBLE_EQ(QVXOutputVoltsPanel::SpunValue(1.23, 10, 0, 5), 1.3);
    EXPECT_DOUBLE_EQ(QVXOutputVoltsPanel::SpunValue(1.23, 1, 0, 5), 1.24);
    // 4.95 plus a tenth would leave the range and stops at 5. In the same way 0.02 less a tenth
    // stops at 0.
    EXPECT_DOUBLE_EQ(QVXOutputVoltsPanel::SpunValue(4.95, 10, 0, 5), 5.0);
    EXPECT_DOUBLE_EQ(QVXOutputVoltsPanel::SpunValue(0.02, -10, 0, 5), 0.0);
}

TEST(KTRTesterDialogsTest, EnvironmentPanelWithoutSettingsShowsCelsiusAndMmHg)
{
    QVXEnsureApplication();
    QWidget parent;
    // The settings pointer may be null; the units then fall back to the ones checked here.
    QVXEnvironmentPanel panel(&parent, nullptr);
    EXPECT_EQ(panel.UnitCombo(0)->currentText(), "C");
    EXPECT_EQ(panel.UnitCombo(1)->currentText(), "mmHg");
    // The index picks the number of decimals: one for 0, none for 1 and two for 2. Index 3 is sent
    // last, and the three values must still read as before.
    panel.OnEnvironment(0, 22.345);
    panel.OnEnvironment(1, 745.4);
    panel.OnEnvironment(2, 5.5);
    panel.OnEnvironment(3, 1.0);
    EXPECT_EQ(panel.ValueEdit(0)->text(), "22.3");
    EXPECT_EQ(panel.ValueEdit(1)->text(), "745");
    EXPECT_EQ(panel.ValueEdit(2)->text(), "5.50");
}

TEST(KTRTesterDialogsTest, GridShowsTimesAndValuesAndRebuildsFromTheTable)
{
    // Seconds are cut, not rounded: 125.9 s is 2 minutes and 5 seconds.
    EXPECT_EQ(QVXSpreadView::FormatTime(125.9), "02:05");
    EXPECT_EQ(QVXSpreadView::FormatValue(-12.3456), "-12.35");
    // The decimals are chosen from the value before rounding. 999.96 is still below 1000 and keeps
    // its one decimal, so it shows as "1000.0", while 1000 itself has none.
    EXPECT_EQ(QVXSpreadView::FormatValue(999.96), "1000.0");
    EXPECT_EQ(QVXSpreadView::FormatValue(1000), "1000");

    QVXEnsureApplication();
    KTRTesterRegistry settings;
    settings.BxBChanSettings = {68, 12};
    QVXTextTable table;
    table.SetRowCount(10);
    KTRTesterCalculations::ApplyLayout(KTRTesterCalculations::SetupColumns(0, 1, 0, {}, settings), table);
    // Breath states 1, 2, 3, 3 end one breath; 2, 2 none.
    int lastState = 0;
    // Each sample is four numbers: the time, the breath state and the two chosen channels.
    const std::vector<double> samples = {0.1, 1, 5, 6, 0.2, 2, 5, 6, 0.3, 3, 7, 8,
                                         0.4, 3, 9, 9, 0.5, 2, 1, 1, 0.6, 2, 1, 1};
    // The row is taken where the state changes to 3: the third sample supplies 7 and 8. The fourth
    // is still in state 3 and adds nothing, nor do the two samples in state 2 after it. lastState
    // holds the state from one sample to the next and, being the caller's, also between calls.
    EXPECT_EQ(KTRTesterCalculations::AppendBreathRows(samples, 4, lastState, table), 1);
    // SetRowCount(10) above only made room. The column length counts the rows that were filled.
    EXPECT_EQ(table.GetColumnLength(0), 1);
    EXPECT_DOUBLE_EQ(table.GetColumn(1)->GetValue(0), 7.0);
    EXPECT_DOUBLE_EQ(table.GetColumn(2)->GetValue(0), 8.0);

    QTableWidget grid;
    QVXSpreadView view;
    view.Attach(&table, &grid);
    // Attach alone builds no columns. Reset sets them up from the table: the time and the two
    // channels.
    EXPECT_EQ(grid.columnCount(), 0);
    view.Reset();
    EXPECT_EQ(grid.rowCount(), 0);
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text().toStdString(), GetChannelName(CHANNEL_ID(68)));
    view.Refresh();
    view.Refresh();
    ASSERT_EQ(grid.rowCount(), 2); // Refresh appends: a Reset comes first
    // Reset empties the grid, so the following Refresh leaves the table's one row and not a third
    // copy.
    view.Reset();
    view.Refresh();
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.item(0, 0)->text(), "00:00");
    EXPECT_EQ(grid.item(0, 2)->text(), "8.000");
    grid.setColumnCount(2); // fewer grid columns: the first value column only
    // The row goes behind the existing one, at index 1. The table's third column has no place in
    // the narrowed grid and has to be left out.
    view.AddRows(0, 1);
    EXPECT_EQ(grid.item(1, 1)->text(), "7.000");
}

TEST(KTRTesterDialogsTest, ChannelPanelsReadBackFullListsAndDropChannelsNoLongerOffered)
{
    QVXEnsureApplication();
    KTRTesterRegistry settings;
    settings.InputChanSettings = {{CHAN_O2V, 1, 2}, {CHAN_Flow, 3, 4}};
    QVXVKTRBoss nothingAttached;
    QVXGraphChannelPanel panel;
    panel.Fill(settings, false, false, nothingAttached);
    // The index -1 means no selection. Reading back turns it into channel 0, while the stored
    // colours 1 and 2 are kept.
    EXPECT_EQ(panel.Combo(0)->currentIndex(), -1); // stored, but not offered
    panel.Combo(2)->setEditText("36");             // typed by number
    panel.Read(settings);
    // The two stored entries grow to the panel's four. An added entry takes the default colours of
    // its own pen, whether or not a channel was typed for it.
    ASSERT_EQ(settings.InputChanSettings.size(), 4u);
    EXPECT_EQ(settings.InputChanSettings[0], (KTRTesterRegistry::INPUT_CHAN_SETTINGS{0, 1, 2}));
    EXPECT_EQ(settings.InputChanSettings[2].channel, 36);
    EXPECT_EQ(settings.InputChanSettings[2].screenColor, KTRTesterRegistry::DefaultPenColor(0, 2));
    EXPECT_EQ(settings.InputChanSettings[3].printColor, KTRTesterRegistry::DefaultPenColor(0, 3));
}

TEST(KTRTesterDialogsTest, ProgressShowsEachPercentOnce)
{
    QVXEnsureApplication();
    QVXProgressWindow progress;
    // With a range of 200 and 2 per step, one step is exactly one percent.
    progress.Init(0, 200, 2);
    EXPECT_EQ(progress.PercentText(), "  0%");
    progress.Step();
    EXPECT_EQ(progress.PercentText(), "  1%");
    EXPECT_EQ(progress.BarValue(), 2);
    progress.SetCaption("Caricamento File: session.txt");
    QVXSaveScreen(progress, "ktrtester-progress");
    // One step was made above, so 99 more reach the end.
    for (int step = 1; step < 100; ++step)
        progress.Step();
    EXPECT_EQ(progress.PercentText(), "100%");
    // The 101 draws are the texts from 0% to 100%, once each, with the first one drawn before any
    // step.
    EXPECT_EQ(progress.PercentDraws(), 101);

    // A tenth of a percent per step: the text is drawn only when it changes.
    progress.Init(0, 1000, 1);
    // The count is taken after Init, so whatever Init draws is left out of the comparison.
    const int draws = progress.PercentDraws();
    for (int step = 0; step < 4; ++step)
        progress.Step();
    EXPECT_EQ(progress.PercentText(), "  0%");
    EXPECT_EQ(progress.PercentDraws(), draws);
    // The fifth step stands at 0.5 percent, which rounds up to 1%. The four before it reached 0.4
    // and left the text alone.
    progress.Step();
    EXPECT_EQ(progress.PercentText(), "  1%");

    // An empty table is done after its one step.
    progress.Init(0, 0, 1);
    progress.Step();
    EXPECT_EQ(progress.PercentText(), "100%");
}

TEST(KTRTesterDialogsTest, RepeatedSerialKeepsTheDialogOpenWithTheRowsAboveIt)
{
    QVXEnsureApplication();
    QVXCapturedMessages messages;
    std::vector<std::string> serials = {"old"};
    QVXSerialNumberDlg dialog;
    // The dialog works on the caller's list through this pointer, so the list is declared first
    // and outlives the dialog.
    dialog.serialNumbers = &serials;
    dialog.show();
    EXPECT_EQ(dialog.TransducerCombo().count(), 4);
    EXPECT_EQ(dialog.SerialGrid().item(0, 0)->text(), "old");
    dialog.SerialGrid().item(0, 0)->setText("A1");
    // Serials are compared without surrounding blanks and without regard to case, so " a1 "
    // repeats the "A1" two rows above.
    dialog.SerialGrid().item(2, 0)->setText(" a1 ");
    dialog.SerialGrid().item(3, 0)->setText("B2");
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    ASSERT_EQ(messages.BoxTexts(), std::vector<std::string>{QVXSerialNumberDlg::DuplicateText});
    EXPECT_EQ(messages.Boxes()[0].icon, QVX_MB_ICONERROR);
    EXPECT_TRUE(dialog.isVisible());
    // Rows 0 and 1 stand above the repeated one and are taken over. "B2" in row 3 is not, although
    // it is valid. The list now has eight entries, with empty text for the rest.
    EXPECT_EQ(serials, (std::vector<std::string>{"A1", "", "", "", "", "", "", ""}));

    // With the repeat renamed, the second OK passes every row, and "B2" reaches the list as well.
    dialog.SerialGrid().item(2, 0)->setText("C3");
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(serials, (std::vector<std::string>{"A1", "", "C3", "B2", "", "", "", ""}));
}

TEST(KTRTesterDialogsTest, OxygenSetupShowsTheGasesAndTakesThemWhenEachIsAPercentage)
{
    QVXEnsureApplication();
    KTRTesterRegistry::O2_TEST_SETTINGS o2;
    o2.SoakO2Pct = 80.0;
    o2.RefO2Pct = 21.0;
    o2.CalO2Pct = 12.345;
    o2.SerialNumbers = {"S1"};
    QVXOxygenTestSetupDlg dialog;
    dialog.settings = &o2;
    dialog.show();
    EXPECT_EQ(dialog.GasGrid().item(0, 0)->text(), "80.00");
    EXPECT_EQ(dialog.GasGrid().item(2, 0)->text(), "12.35");
    EXPECT_EQ(dialog.GasGrid().verticalHeaderItem(1)->text(), "Ref");
    EXPECT_EQ(dialog.SerialGrid().item(0, 0)->text(), "S1");
    // Blanks around the number are accepted, and 100 itself still counts as a percentage.
    dialog.GasGrid().item(0, 0)->setText(" 100 ");
    dialog.GasGrid().item(1, 0)->setText("20.9");
    dialog.SerialGrid().item(1, 0)->setText("S2");
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(o2.SoakO2Pct, 100.0);
    EXPECT_EQ(o2.RefO2Pct, 20.9);
    // The cell showed 12.345 as "12.35", and OK reads the cell's text back. The stored value
    // therefore takes the two decimals even though nobody edited it.
    EXPECT_EQ(o2.CalO2Pct, 12.35);
    EXPECT_EQ(o2.SerialNumbers, (std::vector<std::string>{"S1", "S2", "", "", "", "", "", ""}));
}

// A gas that is not a percentage would go into every sensor's results as
// the gas it was tested on: the dialog names it and keeps every value.
TEST(KTRTesterDialogsTest, AnyGasThatIsNotAPercentageIsRefusedAndNothingIsKept)
{
    QVXEnsureApplication();
    // The case below keeps a pointer to these characters, so the string must live as long as the
    // table of cases. The message shows the first 40 of the 60 characters and then dots.
    const std::string longText(60, '8');
    struct Case
    {
        const char* cell;
        std::string shown;
    };
    // "nan" compares false against both limits and "1e400" is beyond what a double holds, so a
    // plain range comparison would not be enough for either. "80,5" shows that a comma is not
    // taken as a decimal point.
    const Case cases[] = {
        {"lots", "lots"}, {"", ""},           {"80%", "80%"},
        {"80,5", "80,5"}, {"-1", "-1"},       {"100.1", "100.1"},
        {"nan", "nan"},   {"1e400", "1e400"}, {longText.c_str(), std::string(40, '8') + "..."}};
    const char* const gases[] = {"Soak", "Ref", "Cal"};
    // Three gases and nine texts make 27 passes. Each has its own dialog, settings and captured
    // messages, so nothing carries over, and the trace names the pass that failed.
    for (int row = 0; row < 3; ++row)
        for (const Case& bad : cases)
        {
            SCOPED_TRACE(std::string(gases[row]) + " \"" + bad.cell + "\"");
            QVXCapturedMessages messages;
            KTRTesterRegistry::O2_TEST_SETTINGS o2;
            o2.SoakO2Pct = 80.0;
            o2.RefO2Pct = 21.0;
            o2.CalO2Pct = 12.0;
            QVXOxygenTestSetupDlg dialog;
            dialog.settings = &o2;
            dialog.show();
            // The other two gases get a valid 50 that differs from their stored values. If one of
            // them were stored before the bad cell was found, the comparisons at the end would
            // show it.
            for (int other = 0; other < 3; ++other)
                dialog.GasGrid().item(other, 0)->setText("50");
            dialog.GasGrid().item(row, 0)->setText(bad.cell);
            QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
            ASSERT_EQ(messages.BoxTexts(),
                      std::vector<std::string>{std::string(gases[row]) + " O2%: \"" + bad.shown +
                                               "\" non è una percentuale tra 0 e 100."});
            EXPECT_EQ(messages.Boxes()[0].icon, QVX_MB_ICONERROR);
            EXPECT_TRUE(dialog.isVisible());
            // The selection moves to the refused gas, so the row to correct is the current one.
            EXPECT_EQ(dialog.GasGrid().currentRow(), row);
            EXPECT_EQ(o2.SoakO2Pct, 80.0);
            EXPECT_EQ(o2.RefO2Pct, 21.0);
            EXPECT_EQ(o2.CalO2Pct, 12.0);
        }
}

TEST(KTRTesterDialogsTest, ResultsOverTheLimitAreRed)
{
    QVXEnsureApplication();
    KTRTesterRegistry settings;
    settings.PelkSettingsFor(0).MaxVoltNoise = 0.01;
    settings.PelkSettingsFor(0).MaxVolDrift = 0.06;
    QVXLowFlowResultsDlg dialog(&settings, 0, std::tm{});
    // Positions count from 1 and grid rows from 0, so position 2 fills row 1. Its noise of 0.0123
    // is over 0.01, which turns the noise cell and the name red, while its drift of 0.02 stays
    // under 0.06.
    dialog.SetResult(2, "N-1", 0.0123, 0.02);
    // Drift is judged by its size without the sign: -0.07 is over the limit of 0.06.
    dialog.SetResult(5, "D-1", 0.001, -0.07);
    dialog.FillGrid();
    // These colour numbers carry red in the lowest byte, so 0x0000FF is red and not blue.
    const QColor red = QVXToQColor(0x0000FF), white = QVXToQColor(0xFFFFFF);
    struct Cell
    {
        int row, column;
        const char* text;
        QColor background;
    };
    // Row 0 stands for a position without a result. Its cell still exists and holds a blank on
    // white.
    const Cell cells[] = {{0, 0, " ", white},     {1, 0, "N-1", red}, {1, 1, "0.012", red},
                          {1, 2, "0.020", white}, {4, 0, "D-1", red}, {4, 1, "0.001", white},
                          {4, 2, "-0.070", red}};
    for (const Cell& cell : cells)
    {
        const QTableWidgetItem* item = dialog.Grid().item(cell.row, cell.column);
        ASSERT_NE(item, nullptr) << cell.row << "," << cell.column;
        EXPECT_EQ(item->text(), cell.text) << cell.row << "," << cell.column;
        EXPECT_EQ(item->background().color(), cell.background) << cell.row << "," << cell.column;
    }
    QVXSaveScreen(dialog, "ktrtester-lowflow-results-limits");
}

TEST(KTRTesterDialogsTest, TimeAxisCountsInSecondsMinutesOrHours)
{
    struct Case
    {
        double left, right;
        std::vector<std::string> texts;
    };
    // The range decides the form: seconds up to 30 s, minutes for 60 s, hours for 3600 s. Labels
    // stand at whole steps inside the range, so 121.5 to 126 starts at 122 s, "02:02". A range
    // without width has no labels.
    const Case cases[] = {
        {0, 30, {"00", "05", "10", "15", "20", "25", "30"}},
        {0, 60, {"00:00", "00:10", "00:20", "00:30", "00:40", "00:50", "01:00"}},
        {121.5, 126, {"02:02", "02:03", "02:04", "02:05", "02:06"}},
        {0, 3600, {"00:00:00", "00:10:00", "00:20:00", "00:30:00", "00:40:00", "00:50:00", "01:00:00"}},
        {5, 5, {}},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> texts;
        for (const auto& label : QVXTesterGraph::TimeLabels(test.left, test.right))
            texts.push_back(label.second);
        EXPECT_EQ(texts, test.texts) << test.left << ".." << test.right;
    }
}

TEST(KTRTesterDialogsTest, GraphPropertiesTakeBothColourSetsAndOrderTheLimits)
{
    const std::string testerKey = "SoftWare\\Velorant\\KTRTester";
    QVXEnsureApplication();
    // The dialog stores the colours it was given.
    QVXFreshSettings fresh;
    CKTRTesterApp app(CKTRTesterApp::Options{});
    CKTRTesterDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    QVXTesterGraph& graph = dialog.Graph();
    // This colour and the second axis's maximum are noted before a dialog opens, to be compared
    // after OK with values nobody edited.
    const QVXColorRef screenForeground = graph.Color(0);
    const double y2Maximum = graph.State().axes[1].fullMaximum;

    // Cancel changes nothing.
    QTimer::singleShot(0,
                       []
                       {
                           auto* properties =
                               qobject_cast<QVXGraphPropertiesDlg*>(QApplication::activeModalWidget());
                           // An assertion inside the lambda leaves the lambda only; the test
                           // itself goes on.
                           ASSERT_NE(properties, nullptr);
                           properties->Limit(0).setValue(50);
                           properties->reject();
                       });
    // The timer above had to be armed first. This call returns only after the dialog is closed,
    // and the timer fires inside the dialog's own event loop.
    graph.ShowProperties();
    // The 50 entered before the cancel has not arrived, and the limit is still 10.
    EXPECT_EQ(graph.State().axes[0].fullMaximum, 10.0);
    const char* const confirmed[] = {"Foreground", "Background", "PrintForeground", "PrintBackground",
                                     "YAxisMin",   "YAxisMax",   "Y2AxisMin",       "Y2AxisMax"};
    // Opening the dialog and cancelling must not mark a value as chosen. The same names are looked
    // up again at the end, when OK has confirmed them.
    for (const char* name : confirmed)
        EXPECT_FALSE(QVXIsRecordedAsChoice(testerKey, name)) << name;

    QTimer::singleShot(0,
                       []
                       {
                           auto* properties =
                               qobject_cast<QVXGraphPropertiesDlg*>(QApplication::activeModalWidget());
                           ASSERT_NE(properties, nullptr);
                           EXPECT_EQ(properties->windowTitle(), "Proprietà del grafico");
                           EXPECT_EQ(properties->Limit(0).value(), 10);
                           EXPECT_EQ(properties->Limit(1).value(), -10);
                           EXPECT_TRUE(properties->ScreenRadio().isChecked());
                           properties->ColorButton(1120).SetColor(0x123456);
                           // Switching keeps the screen colours and shows the print set.
                           properties->PrintRadio().setChecked(true);
                           EXPECT_EQ(properties->ColorButton(1118).GetColor(), 0x000000u);
                           properties->ColorButton(1118).SetColor(0x0000FF);
                           properties->ScreenRadio().setChecked(true);
                           EXPECT_EQ(properties->ColorButton(1120).GetColor(), 0x123456u);
                           properties->PrintRadio().setChecked(true);
                           EXPECT_EQ(properties->ColorButton(1118).GetColor(), 0x0000FFu);
                           // A maximum below its minimum is swapped.
                           properties->Limit(0).setValue(5);
                           // The maximum was just set to 5, so a minimum of 8 puts the two in the
                           // wrong order. The graph ends up with 5 to 8.
                           properties->Limit(1).setValue(8);
                           QVXSaveScreen(*properties, "ktrtester-graph-properties");
                           QTest::mouseClick(properties->findChild<QPushButton*>("1"), Qt::LeftButton);
                       });
    // A double click on the chart opens the same dialog as ShowProperties and also blocks until it
    // is closed.
    QTest::mouseDClick(&graph.ChartView(), Qt::LeftButton);
    EXPECT_EQ(graph.State().axes[0].fullMinimum, 5.0);
    EXPECT_EQ(graph.State().axes[0].fullMaximum, 8.0);
    EXPECT_EQ(graph.State().axes[1].fullMaximum, y2Maximum);
    // The button for the foreground was changed only while the print set was showing. Colour 0,
    // the screen foreground, stays as it was, and colour 2, the print foreground, takes the new
    // value.
    EXPECT_EQ(graph.Color(0), screenForeground);
    EXPECT_EQ(graph.Color(2), 0x0000FFu);
    // The graph's colours have to be carried into the settings before these are stored. Button
    // 1120 belongs to the first pen, so its 0x123456 arrives in entry 0.
    graph.StoreSettings();
    EXPECT_EQ(dialog.Settings().InputChanSettings[0].screenColor, 0x123456u);
    // What OK took is the person's, also the values left at today's defaults.
    dialog.Settings().Store();
    // A second settings object plays the part of a restarted program: loading and storing again
    // must not lose the marks.
    KTRTesterRegistry restarted;
    restarted.Load(0);
    restarted.Store();
    for (const char* name : confirmed)
        EXPECT_TRUE(QVXIsRecordedAsChoice(testerKey, name)) << name;
}

TEST(KTRTesterDialogsTest, AboutBoxNamesTheBuildOrAsksWhatItDoesNotKnow)
{
    QVXEnsureApplication();
    QVXTesterAboutDlg::VersionInfo version;
    version.fileVersion = "1.1";
    version.companyName = "Velorant";
    QVXTesterAboutDlg about(nullptr, version);
    EXPECT_EQ(about.windowTitle(), "Zezar KTRTester");
    EXPECT_EQ(about.Text(1143), "1.1");
    // A version field that was left empty is shown as a question mark.
    EXPECT_EQ(about.Text(1144), "?");
    EXPECT_EQ(about.Text(1145), "Velorant");
    QVXSaveScreen(about, "ktrtester-about");

    // Every command of the about group opens it; another does not.
    CKTRTesterApp app(CKTRTesterApp::Options{});
    CKTRTesterDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    int opened = 0;
    // 16 | 9 is 25 and differs from 16 only in the low four bits, which do not matter for the
    // choice of command. 32 is a different one, so two openings are expected from three commands.
    for (int command : {16, 16 | 9, 32})
    {
        QTimer::singleShot(
            0,
            [&opened]
            {
                // For the command that opens nothing there is no modal widget, the cast gives null
                // and the count stays. Otherwise accept() closes the box, without which
                // OnSysCommand would not return.
                if (auto* box = qobject_cast<QVXTesterAboutDlg*>(QApplication::activeModalWidget()))
                {
                    ++opened;
                    EXPECT_EQ(box->Text(1143).toStdString(), QVXTesterAboutDlg::BuildVersion().fileVersion);
                    box->accept();
                }
            });
        dialog.OnSysCommand(command);
        // When no dialog opened, the timer is still waiting. It has to run now, or it would fire
        // in the next pass beside that pass's own.
        QApplication::processEvents();
    }
    EXPECT_EQ(opened, 2);
}

namespace
{
// The placement rule on its own, without an instrument.
class PlacedPanel : public QVXTesterPanel
{
public:
    using QVXTesterPanel::PlaceControls;
    using QVXTesterPanel::QVXTesterPanel;
};
} // namespace

TEST(KTRTesterDialogsTest, PanelsAreSizedToTheirControlsAndATimerAloneShowsNone)
{
    QVXEnsureApplication();
    QWidget parent;
    PlacedPanel gc(*QVXTesterPanel::DefinitionOf(141), &parent);
    QWidget* timer = gc.ControlById(1013);
    // The flag beside each control tells whether it justifies showing the panel. A timer is passed
    // with false, so by itself it leaves the panel and itself hidden, while the control added
    // below brings the panel up.
    EXPECT_FALSE(gc.PlaceControls({timer}, {false}));
    EXPECT_TRUE(gc.isHidden());
    EXPECT_TRUE(timer->isHidden());
    EXPECT_TRUE(gc.PlaceControls({gc.ControlById(1090), timer}, {true, false}));
    EXPECT_FALSE(gc.isHidden());

    PlacedPanel pressure(*QVXTesterPanel::DefinitionOf(167), &parent);
    QWidget* measure = pressure.ControlById(1167);
    ASSERT_TRUE(pressure.PlaceControls({measure}, {true}));
    // The first control sits 3 from the left and 15 from the top. The panel then ends 4 beyond the
    // control on the right and at the bottom.
    EXPECT_EQ(measure->pos(), QPoint(3, 15));
    EXPECT_EQ(pressure.size(), QSize(3 + measure->width() + 4, 15 + measure->height() + 4));
}

// The results table has only OK: Escape and the close box write the reports
// as OK does, and a report that cannot be written is said, never skipped
// without a word.
TEST(KTRTesterDialogsTest, TheResultsAreWrittenHoweverTheTableClosesAndAReportNotWrittenIsSaid)
{
    QVXEnsureApplication();
    QVXTestFolder folder;
    KTRTesterRegistry settings;
    settings.PelkSettings[0].LogFolder = folder.File("results");
    std::tm testTime{};
    // tm counts years from 1900 and months from zero, so this is 3 January 2013 at midnight, the
    // "_2013_01_03_00_00" of the report's name below.
    testTime.tm_year = 2013 - 1900;
    testTime.tm_mday = 3;
    enum class Closing
    {
        Escape,
        CloseBox,
        Ok
    };
    // Each way of closing has a serial of its own, so a report left by an earlier pass cannot
    // satisfy a later one.
    const std::pair<Closing, const char*> closings[] = {
        {Closing::Escape, "E1"}, {Closing::CloseBox, "C1"}, {Closing::Ok, "K1"}};
    for (const auto& [closing, serial] : closings)
    {
        QVXCapturedMessages messages;
        QVXLowFlowResultsDlg dialog(&settings, 0, testTime);
        dialog.SetResult(1, serial, 0.001, 0.002);
        // A name of 300 characters is longer than file systems commonly allow, so this report
        // cannot be created. The one for position 1 must be written all the same.
        dialog.SetResult(2, std::string(300, 'L'), 0.001, 0.002);
        dialog.show();
        switch (closing)
        {
        case Closing::Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case Closing::CloseBox:
            dialog.close();
            break;
        case Closing::Ok:
            QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
            break;
        }
        EXPECT_FALSE(dialog.isVisible()) << serial;
        EXPECT_FALSE(
            QVXReadWholeFile(folder.File(std::string("results/") + serial + "_2013_01_03_00_00.txt")).empty())
            << serial;
        // Exactly one message is expected, for the report that failed. It shows the first 40
        // characters of the serial, followed by the system's own text for the error.
        ASSERT_EQ(messages.BoxTexts().size(), 1u) << serial;
        EXPECT_EQ(messages.BoxTexts()[0], std::string(QVXLowFlowResultsDlg::NotWrittenText) + "\n" +
                                              std::string(40, 'L') + "...: File name too long");
    }
}
