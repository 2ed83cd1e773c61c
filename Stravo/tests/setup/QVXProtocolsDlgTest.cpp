/*
 * Drives the protocol list and its two editors, for exercise and for challenge protocols, against
 * the fixture's data store and settings. List stands in for opening an editor: it initialises the
 * page and hands it to the test's callback, so the operator's part runs inside OnOpen, OnCopy or
 * the New button and the list can be checked once they return. Other tests build an editor
 * directly. Messages collect in ScreenBoxes over a whole test, and an answer has to be queued with
 * m_messages.AnswerNext before the action that asks. What was kept is checked by loading it again
 * from the store.
 */
#include "QVXProtocolsDlg.h"

#include "QVXExProtocolDlg.h"
#include "QVXPredSetupFixture.h"
#include "QVXProtocolDlg.h"
#include "QVXUpDown.h"

#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitInfoBPnl.h"

#include "QVXDbValue.h"
#include "QVXFixedLocale.h"
#include "QVXLocale.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The list with the operator's part in each editor played by the test.
class List : public QVXProtocolsDlg
{
public:
    using QVXProtocolsDlg::QVXProtocolsDlg;
    // Stays set after a run, so a test assigns a new callback before it opens an editor for
    // another purpose. Left empty, the page is initialised and nothing more happens to it.
    std::function<void(QVXTouchPage&)> editor;
    // Counts runs with and without a callback, which lets a test tell an opened editor from a
    // refused one.
    int editorRuns = 0;

protected:
    // OnInitDialog has to come before the callback, because the callbacks read and change controls
    // in their initialised state. Nothing here closes the page: a callback that wants a result
    // calls OnBack itself.
    void RunEditor(QVXTouchPage& page) override
    {
        ++editorRuns;
        page.OnInitDialog();
        if (editor)
            editor(page);
    }
};

class QVXProtocolsDlgTest : public QVXPredSetupFixture
{
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before going on. ForgetAgentType is a static call made before each test, so that an
    // agent type left by an earlier test's editor does not reach the next one.
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        if (HasFatalFailure())
            return;
        QVXProtocolDlg::ForgetAgentType();
    }

    // The values fill the question marks of the statement in order. Failure comes back as false
    // and is not reported here, so callers wrap the call in an assertion.
    bool Run(const std::string& sql, std::vector<QVXDbValue> values = {})
    {
        return DataStore().GetPatientDatabase()->Execute(sql, values);
    }

    // The id has to match the agent a protocol names, such as 11 in ChallengeProtocol. The type
    // decides which stage values exist: the tests give Methacholine 1 and Saline, which takes no
    // dose, 0. ASSERT_TRUE leaves this helper on failure, not the calling test.
    void AddAgent(int id, const std::string& name, int type)
    {
        ASSERT_TRUE(
            Run("INSERT INTO ChallengeAgent (ChallengeAgentID, ChallengeAgentName, ChallengeAgentType) "
                "VALUES (?, ?, ?)",
                {QVXDbValue::Int32(id), QVXDbValue::Text(name), QVXDbValue::Int32(type)}));
    }

    // A challenge protocol "Mch" of agent 11, its stages (label, dose) of
    // five breaths each.
    static QVXPFProtocol ChallengeProtocol(std::initializer_list<std::pair<const char*, double>> stages)
    {
        QVXPFProtocol protocol;
        protocol.Clear();
        protocol.SetName("Mch");
        // Sets the agent's identifier and nothing else about it. Tests that need the agent's name
        // or type add row 11 with AddAgent first.
        protocol.GetChallengeAgent().SetIdentifier(11);
        int index = 0;
        for (const auto& [label, dose] : stages)
        {
            QVXPFProtocolStage stage;
            stage.SetLabel(label);
            stage.SetDosage(dose);
            stage.SetBreaths(5);
            // Counted up before use, so stages are numbered from 1.
            stage.SetIndex(uint8_t(++index));
            protocol.GetStages().Append(stage);
        }
        return protocol;
    }

    // A stored staged bike protocol with three exercise and one recovery stage.
    QVXExProtocol StoreBikeProtocol(const std::string& name, bool active = true)
    {
        QVXExProtocol protocol;
        protocol.Clear();
        protocol.SetName(name);
        protocol.SetAvailable(active);
        protocol.SetDeviceType(QVXExProtocolDlg::BIKE);
        protocol.SetRamp(false);
        // Pairs of stage type and watts. Type 1 is shown as Exercise and type 2 as Recovery, so
        // the grid gets exercise rows 1 to 3 and a recovery row 4.
        const std::pair<int, double> stages[] = {{1, 25.0}, {1, 50.0}, {1, 75.0}, {2, 0.0}};
        int index = 0;
        for (const auto& [type, watts] : stages)
        {
            QVXExProtocolStage stage;
            stage.SetStageType(type);
            // In seconds: 120 is shown in the grid as 00:02:00.
            stage.SetDuration(120);
            stage.SetWatts(watts);
            stage.SetStageIndex(++index);
            protocol.GetStages().Append(stage);
        }
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The copy is returned after the store call, and callers use its key to refer to
        // the stored row or to load it again.
        EXPECT_EQ(DataStore().Store(&protocol), DS_STORE_SUCCESS);
        return protocol;
    }

    // Gives one "name/active" text per row, such as "Spare/0" for an inactive protocol. The texts
    // come in row order, so comparing the whole vector checks the order of the list as well. Sheet
    // rows and columns count from 1 here.
    std::vector<std::string> Names(const List& list) const
    {
        std::vector<std::string> names;
        for (int row = 1; row <= list.Grid()->Sheet().GetMaxRows(); ++row)
            names.push_back(list.Grid()->Sheet().CellAt(1, row)->text + "/" +
                            list.Grid()->Sheet().CellAt(2, row)->text);
        return names;
    }
};

// Takes the row first and then the column, the reverse of the sheet's CellAt.
std::string Cell(QVXExProtocolDlg& editor, int row, int column)
{
    return editor.CellText(row, column);
}
} // namespace

TEST_F(QVXProtocolsDlgTest, AnEmptyListSaysNothingIsSelectedAndStillMakesANewProtocol)
{
    // The first argument picks the kind of protocol: with 1 the list opens QVXExProtocolDlg pages,
    // with 0 QVXProtocolDlg pages.
    List list(1, DataStore(), Settings());
    list.OnInitDialog();
    EXPECT_EQ(list.ItemCount(), 0);
    // Three clicks leave two boxes, so one of the buttons stays silent when nothing is selected.
    // None of them may run an editor.
    list.Button(QVXProtocolsDlg::IDC_OPEN)->click();
    list.Button(QVXProtocolsDlg::IDC_DELETE)->click();
    list.Button(QVXProtocolsDlg::IDC_COPY)->click();
    EXPECT_EQ(ScreenBoxes(),
              (std::vector<std::string>{"No protocol was selected!", "No protocol was selected!"}));
    EXPECT_EQ(list.editorRuns, 0);

    // New: a treadmill ramp with no stages; only a name typed leaves the
    // maximum speed at 0, which is refused.
    list.editor = [&](QVXTouchPage& page)
    {
        // A cast to a reference throws if the list opened another kind of page, so the test fails
        // here instead of working on the wrong editor.
        auto& editor = dynamic_cast<QVXExProtocolDlg&>(page);
        EXPECT_EQ(editor.DeviceBox()->currentText(), "Treadmill Ramped");
        EXPECT_EQ(editor.Grid()->Sheet().GetMaxRows(), 0);
        EXPECT_EQ(editor.Edit(QVXExProtocolDlg::IDC_RAMP_2)->text(), "0.0");
        editor.NameEdit()->setText("Walk ramp");
        // setText does not send textEdited, which Qt keeps for typing. It is sent by hand so that
        // whatever the editor ties to typing runs as well.
        emit editor.NameEdit()->textEdited("Walk ramp");
        // A refused Back leaves the page usable, so the same callback can correct the field and
        // call OnBack again.
        editor.OnBack();
        EXPECT_EQ(ScreenBoxes().back(), "Speed is invalid.");
        editor.Edit(QVXExProtocolDlg::IDC_RAMP_2)->setText("6.0");
        emit editor.Edit(QVXExProtocolDlg::IDC_RAMP_2)->textEdited("6.0");
        editor.Edit(QVXExProtocolDlg::IDC_RAMP_3)->setText("2.5");
        emit editor.Edit(QVXExProtocolDlg::IDC_RAMP_3)->textEdited("2.5");
        editor.OnBack();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    };
    list.Button(QVXProtocolsDlg::IDC_NEW)->click();
    EXPECT_EQ(Names(list), std::vector<std::string>{"Walk ramp/1"});

    // A ramp time of 2.5 minutes is stored as 150 s and shown as whole minutes.
    QVXExProtocolsCollection stored;
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetItemAs(0)->GetRampTime(), 150);
    list.SelectRow(1);
    list.editor = [](QVXTouchPage& page)
    {
        auto& editor = dynamic_cast<QVXExProtocolDlg&>(page);
        // 2.5 minutes rounded as printf rounds a half.
        EXPECT_EQ(editor.Edit(QVXExProtocolDlg::IDC_RAMP_3)->text(), "2");
        // Back without a change stores nothing.
        editor.OnBack();
        // Reading the shown 2 back would turn the stored 150 s into 120 s, so a Back without an
        // edit has to end as Rejected.
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    };
    list.Button(QVXProtocolsDlg::IDC_OPEN)->click();
    QVXSaveScreen(list, "setup-protocol-list-exercise");
}

TEST_F(QVXProtocolsDlgTest, AProtocolAScriptUsesOpensWithAWarningAndIsNeverDeleted)
{
    // Stored first but listed second: the rows come as Spare, then Used. The row numbers selected
    // below rest on that order.
    const QVXExProtocol used = StoreBikeProtocol("Used");
    StoreBikeProtocol("Spare", false);
    // The script refers to the protocol by its key, not by its name. This row is what makes the
    // protocol count as used in the rest of the test.
    ASSERT_TRUE(Run("INSERT INTO GXScript (GXScriptName, GXScriptDefExProtocolGUID) VALUES (?, ?)",
                    {QVXDbValue::Text("Bike test"), QVXDbValue::Text(used.GetKey().GetKey())}));
    List list(1, DataStore(), Settings());
    list.OnInitDialog();
    // Inactive protocols stay listed.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Spare/0", "Used/1"}));

    list.SelectRow(2);
    // Queued before OnOpen because the warning is asked inside that call. With OK the editor still
    // opens, but with its device and stage controls locked.
    m_messages.AnswerNext(QVX_IDOK);
    list.editor = [](QVXTouchPage& page)
    {
        auto& editor = dynamic_cast<QVXExProtocolDlg&>(page);
        EXPECT_FALSE(editor.Button(QVXExProtocolDlg::IDC_INSERT_STAGE)->isEnabled());
        EXPECT_FALSE(editor.DeviceBox()->isEnabled());
        EXPECT_TRUE(editor.NameEdit()->isEnabled());
    };
    list.OnOpen();
    ASSERT_EQ(list.editorRuns, 1);
    // rfind with position 0 can match at the start of the text only, so a result of 0 means the
    // message begins with these words.
    EXPECT_EQ(
        ScreenBoxes().back().rfind("The requested protocol is being used by one or more visits.  You", 0),
        0u);

    list.SelectRow(2);
    // No answer is queued here: the deletion is refused with a message, and both rows have to
    // remain.
    list.OnDelete();
    EXPECT_EQ(ScreenBoxes().back().rfind("This protocol is referenced by one or more patient visits", 0), 0u);
    EXPECT_EQ(list.ItemCount(), 2);

    // The unused one goes after Yes.
    list.SelectRow(1);
    m_messages.AnswerNext(QVX_IDYES);
    list.OnDelete();
    EXPECT_EQ(ScreenBoxes().back(), "Are you sure you want to delete the 'Spare' protocol?");
    EXPECT_EQ(Names(list), std::vector<std::string>{"Used/1"});
}

TEST_F(QVXProtocolsDlgTest, ACopyNeedsANameAndIsStoredAsANewProtocolWithItsStages)
{
    StoreBikeProtocol("Bike 25");
    List list(1, DataStore(), Settings());
    list.OnInitDialog();
    list.SelectRow(1);
    list.editor = [](QVXTouchPage& page)
    {
        auto& editor = dynamic_cast<QVXExProtocolDlg&>(page);
        // A copy opens without a name so that the operator has to give it one. Back with the name
        // still empty ends as Rejected, and the list keeps its single row.
        EXPECT_EQ(editor.NameEdit()->text(), "");
        editor.OnBack();
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    };
    list.OnCopy();
    EXPECT_EQ(Names(list), std::vector<std::string>{"Bike 25/1"});

    list.editor = [this](QVXTouchPage& page)
    {
        auto& editor = dynamic_cast<QVXExProtocolDlg&>(page);
        editor.NameEdit()->setText("Bike 25 copy");
        emit editor.NameEdit()->textEdited("Bike 25 copy");
        editor.OnBack();
        // The boxes have collected since the start of the test, so this also shows that leaving
        // the first copy unnamed brought up no message.
        EXPECT_EQ(ScreenBoxes().size(), 0u);
    };
    list.SelectRow(1);
    list.OnCopy();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Bike 25/1", "Bike 25 copy/1"}));
    QVXExProtocolsCollection bikes;
    ASSERT_EQ(DataStore().Load(&bikes, QVXExProtocolDlg::BIKE), DS_LOAD_SUCCESS);
    ASSERT_EQ(bikes.GetCount(), 2);
    // Four stages in both: the copy received its own and the original did not lose any.
    EXPECT_EQ(bikes.GetItemAs(0)->GetStages().GetCount(), 4);
    EXPECT_EQ(bikes.GetItemAs(1)->GetStages().GetCount(), 4);

    // The list's column widths are kept for its next opening.
    list.Grid()->Sheet().SetColWidth(1, 3000);
    // Closing the list is what carries the width over, so the setting is read after reject().
    list.reject();
    EXPECT_EQ(Settings().ProtocolsDlg.nNameColWidth, 3000);
}

TEST_F(QVXProtocolsDlgTest, StageRowsFollowTheCountsAndKeepTheirLabels)
{
    QVXExProtocol protocol = StoreBikeProtocol("Bike 25");
    QVXExProtocolDlg editor(protocol, false, false, DataStore(), Settings());
    editor.OnInitDialog();
    ASSERT_EQ(editor.ExerciseCount(), 3);
    ASSERT_EQ(editor.RecoveryCount(), 1);
    // The label stands in the first row of its block and the rows below it are blank. With three
    // exercise stages and one recovery stage, that means rows 1 and 4.
    EXPECT_EQ(Cell(editor, 1, 1), "Exercise");
    EXPECT_EQ(Cell(editor, 4, 1), "Recovery");
    EXPECT_EQ(Cell(editor, 1, 2), "00:02:00");

    // The new stage goes to the end of the exercise block, so the recovery stage moves from row 4
    // to row 5.
    editor.Arrows(QVXExProtocolDlg::IDC_EXERCISE_ARROWS)->StepUp();
    ASSERT_EQ(editor.ExerciseCount(), 4);
    // A copy of the third exercise stage, after it.
    EXPECT_EQ(Cell(editor, 4, 5), Cell(editor, 3, 5));
    EXPECT_EQ(Cell(editor, 4, 1), "");
    EXPECT_EQ(Cell(editor, 5, 1), "Recovery");
    // Two steps down take the exercise stages from four to two, which brings the recovery label up
    // to row 3.
    editor.Arrows(QVXExProtocolDlg::IDC_EXERCISE_ARROWS)->StepDown();
    editor.Arrows(QVXExProtocolDlg::IDC_EXERCISE_ARROWS)->StepDown();
    EXPECT_EQ(editor.ExerciseCount(), 2);
    EXPECT_EQ(Cell(editor, 3, 1), "Recovery");
    // Deleting the first row hands its label on.
    editor.Grid()->setCurrentIndex(editor.Grid()->model()->index(1, 2));
    editor.OnDeleteStage();
    EXPECT_EQ(Cell(editor, 1, 1), "Exercise");
    EXPECT_EQ(editor.ExerciseCount(), 1);
    QVXSaveScreen(editor, "setup-exercise-protocol-bike-staged");

    // Switching to a ramp asks; Cancel leaves everything as it was.
    m_messages.AnswerNext(QVX_IDCANCEL);
    // Changing the box asks the question at once, within this call. Cancel has to put the box back
    // to the staged device as well as keep the stages.
    editor.DeviceBox()->setCurrentIndex(1);
    EXPECT_EQ(ScreenBoxes().back(), "Setting an exercise ramp will delete all exercise stages!");
    EXPECT_EQ(editor.DeviceBox()->currentText(), "Bike Staged");
    EXPECT_EQ(editor.ExerciseCount(), 1);
    m_messages.AnswerNext(QVX_IDOK);
    // This asks again because Cancel put the box back: a combo box reports no change when it is
    // set to the index it already has.
    editor.DeviceBox()->setCurrentIndex(1);
    EXPECT_EQ(editor.ExerciseCount(), 0);
    // The ramp replaces the exercise stages alone. The recovery stage stays and becomes row 1,
    // with its label.
    EXPECT_EQ(editor.RecoveryCount(), 1);
    EXPECT_EQ(Cell(editor, 1, 1), "Recovery");
    EXPECT_EQ(editor.Caption(QVXExProtocolDlg::IDC_RAMP_1_CAPTION)->text(), "Freewheel:");
}

TEST_F(QVXProtocolsDlgTest, EscapeAsksBeforeItDropsExerciseProtocolEditsNotStored)
{
    QVXExProtocol protocol = StoreBikeProtocol("Bike 25");
    const std::string question = "The entries on this screen are not stored.\n\nDo you want to discard them?";
    {
        // Nothing changed: Escape closes without a question.
        QVXExProtocolDlg editor(protocol, false, false, DataStore(), Settings());
        editor.OnInitDialog();
        // The page has to be shown, as the checks below tell an open editor from a closed one by
        // isVisible().
        editor.show();
        QTest::keyClick(&editor, Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_TRUE(ScreenBoxes().empty());
    }
    QVXExProtocolDlg editor(protocol, false, false, DataStore(), Settings());
    editor.OnInitDialog();
    editor.show();
    editor.NameEdit()->setText("Bike 30");
    editor.Arrows(QVXExProtocolDlg::IDC_EXERCISE_ARROWS)->StepUp();
    // No keeps the page open with both edits in place, the new name and the fourth exercise stage.
    m_messages.AnswerNext(QVX_IDNO);
    QTest::keyClick(&editor, Qt::Key_Escape);
    ASSERT_EQ(ScreenBoxes(), std::vector<std::string>{question});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.NameEdit()->text(), "Bike 30");
    EXPECT_EQ(editor.ExerciseCount(), 4);
    m_messages.AnswerNext(QVX_IDYES);
    // Closing the window has to ask the same question as Escape. The second box shows that it did.
    editor.close();
    EXPECT_EQ(ScreenBoxes().size(), 2u);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    // The copy carries the key, and Load then replaces its contents with what the store holds
    // under that key.
    QVXExProtocol stored = protocol;
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetName(), "Bike 25");
    EXPECT_EQ(stored.GetStages().GetCount(), 4);
}

TEST_F(QVXProtocolsDlgTest, TheKeyboardComesUpOverTheGridForAPressedFieldInItsMode)
{
    QVXExProtocol protocol = StoreBikeProtocol("Bike 25");
    QVXExProtocolDlg editor(protocol, false, false, DataStore(), Settings());
    editor.OnInitDialog();
    QVXVTKKeyboardPnl* keyboard = editor.Keyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isHidden());
    // Noted before the keyboard first appears, to be compared once it has gone again.
    const QRect whole = editor.Grid()->geometry();

    QLineEdit* watts = editor.Edit(QVXExProtocolDlg::IDC_VALUE);
    QTest::mouseClick(watts, Qt::LeftButton);
    EXPECT_FALSE(keyboard->isHidden());
    EXPECT_EQ(keyboard->Target(), watts);
    EXPECT_FALSE(keyboard->Key(QVXVTKKeyboardPnl::IDC_VTK_PERIOD)->isEnabled()) << "watts are whole";
    // The grid gives up height for the keyboard: its bottom edge has to end above the keyboard's
    // top edge.
    EXPECT_LT(editor.Grid()->geometry().bottom(), keyboard->geometry().top());
    QVXSaveScreen(editor, "setup-exercise-protocol-keyboard");

    // A treadmill's speed has decimals.
    editor.DeviceBox()->setCurrentIndex(2);
    // The same field now holds a speed instead of watts. It is pressed again because the check is
    // on the keyboard as a press on the field sets it up.
    QTest::mouseClick(watts, Qt::LeftButton);
    EXPECT_TRUE(keyboard->Key(QVXVTKKeyboardPnl::IDC_VTK_PERIOD)->isEnabled());

    // A press on the grid puts the keyboard away and gives the grid back.
    QTest::mouseClick(editor.Grid()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(keyboard->isHidden());
    EXPECT_EQ(editor.Grid()->geometry(), whole);
}

TEST_F(QVXProtocolsDlgTest, StageTimesReadAndShowAsHoursMinutesAndSeconds)
{
    // Two parts are minutes and seconds, so 1:30 is 90. Three parts add hours: 1:2:3 is 3600 + 120
    // + 3 = 3723. A bare number or a fourth part reads as 0.
    const std::pair<const char*, int> reads[] = {{"1:30", 90}, {"1:2:3", 3723}, {"90", 0}, {"1:2:3:4", 0}};
    for (const auto& [text, seconds] : reads)
        EXPECT_EQ(QVXExProtocolDlg::ReadStageTime(text), seconds) << text;
    EXPECT_EQ(QVXExProtocolDlg::FormatStageTime(3723), "01:02:03");
    // The hours are shown with two digits, so 101 hours and 5 seconds appear as 01:00:05.
    EXPECT_EQ(QVXExProtocolDlg::FormatStageTime(101 * 3600 + 5), "01:00:05");
}

TEST_F(QVXProtocolsDlgTest, StagesTheDeviceCouldNotRunAreRefusedBeforeTheyAreStored)
{
    // One unacceptable cell for a device, with a piece of the message it has to bring up. The
    // piece may stand anywhere in the message.
    struct Case
    {
        int device;
        int column;
        std::string text;
        std::string message;
    };
    // The last case is a time without a colon, which ReadStageTime reads as 0, so 90 is refused
    // and not taken as seconds.
    const Case cases[] = {
        {QVXExProtocolDlg::BIKE, QVXExProtocolDlg::COL_WATTS, "1200", "the load is above the device's limit"},
        {QVXExProtocolDlg::BIKE, QVXExProtocolDlg::COL_WATTS, "-5", "Watts is invalid."},
        {QVXExProtocolDlg::TREADMILL, QVXExProtocolDlg::COL_GRADE, "30.0", "the grade is above"},
        {QVXExProtocolDlg::TREADMILL, QVXExProtocolDlg::COL_SPEED, "40.0", "the speed is above"},
        {QVXExProtocolDlg::TREADMILL, QVXExProtocolDlg::COL_TIME, "90", "Time is invalid."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        QVXExProtocol protocol;
        protocol.Clear();
        protocol.SetName("Limits " + test.text);
        protocol.SetDeviceType(test.device);
        protocol.SetRamp(false);
        QVXExProtocolStage stage;
        stage.SetStageType(1);
        stage.SetDuration(60);
        protocol.GetStages().Append(stage);
        QVXExProtocolDlg editor(protocol, false, false, DataStore(), Settings());
        editor.OnInitDialog();
        // Writes straight into the grid, past the edit fields, so it falls to OnBack to find the
        // value.
        editor.SetCellText(1, test.column, test.text);
        editor.OnBack();
        // Fatal, because calling back() on an empty vector below would be undefined.
        ASSERT_FALSE(ScreenBoxes().empty());
        EXPECT_NE(ScreenBoxes().back().find(test.message), std::string::npos) << ScreenBoxes().back();
        // The refused cell becomes the current one, so the operator lands on what has to be
        // corrected.
        EXPECT_EQ(editor.Grid()->currentIndex().row(), 1);
        EXPECT_EQ(editor.Grid()->currentIndex().column(), test.column);
        QVXExProtocolsCollection stored;
        // The result is left unchecked, as the count is what matters. It has to be 0 in each pass,
        // so no earlier case may have stored its protocol either.
        DataStore().Load(&stored);
        EXPECT_EQ(stored.GetCount(), 0);
    }
}

TEST_F(QVXProtocolsDlgTest, EscapeAsksBeforeItDropsChallengeProtocolEditsNotStored)
{
    AddAgent(11, "Methacholine", 1);
    QVXPFProtocol protocol = ChallengeProtocol({{"Base", 0.0}});
    ASSERT_EQ(DataStore().Store(&protocol), DS_STORE_SUCCESS);
    ASSERT_EQ(DataStore().Load(&protocol), DS_LOAD_SUCCESS); // as the list opens it
    const std::string question = "The entries on this screen are not stored.\n\nDo you want to discard them?";
    {
        // Nothing changed: Escape closes without a question.
        QVXProtocolDlg editor(protocol, false, DataStore(), Settings());
        editor.OnInitDialog();
        editor.show();
        QTest::keyClick(&editor, Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_TRUE(ScreenBoxes().empty());
    }
    QVXProtocolDlg editor(protocol, false, DataStore(), Settings());
    editor.OnInitDialog();
    editor.show();
    // setText sends no textEdited, yet the question has to come up: noticing a change must not
    // depend on that signal.
    editor.Edit(QVXProtocolDlg::IDC_NAME)->setText("Mch 2");
    m_messages.AnswerNext(QVX_IDNO);
    QTest::keyClick(&editor, Qt::Key_Escape);
    ASSERT_EQ(ScreenBoxes(), std::vector<std::string>{question});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.Edit(QVXProtocolDlg::IDC_NAME)->text(), "Mch 2");
    m_messages.AnswerNext(QVX_IDYES);
    editor.close();
    EXPECT_EQ(ScreenBoxes().size(), 2u);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    // Dropped: neither the caller's protocol nor the stored one took the name.
    EXPECT_EQ(protocol.GetName(), "Mch");
    QVXPFProtocol stored = protocol;
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetName(), "Mch");
}

TEST_F(QVXProtocolsDlgTest, TheChallengeAgentDecidesWhichStageValuesExist)
{
    AddAgent(11, "Methacholine", 1);
    AddAgent(12, "Saline", 0);
    QVXPFProtocol protocol = ChallengeProtocol({{"Base", 0.0}, {"D1", 0.0625}, {"d1", 0.25}});
    ASSERT_EQ(DataStore().Store(&protocol), DS_STORE_SUCCESS);

    List list(0, DataStore(), Settings());
    list.OnInitDialog();
    list.SelectRow(1);
    list.editor = [this](QVXTouchPage& page)
    {
        auto& editor = dynamic_cast<QVXProtocolDlg&>(page);
        // Doses are shown with five decimals, so 0.0625 becomes 0.06250.
        EXPECT_EQ(editor.CellText(2, QVXProtocolDlg::COL_DOSE), "0.06250");
        EXPECT_FALSE(editor.Grid()->Sheet().IsColumnHidden(QVXProtocolDlg::COL_BREATHS));
        QVXSaveScreen(editor, "setup-challenge-protocol");
        // Back without a change stores nothing.
        editor.OnBack();
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    };
    // Only the list's own entry in the list: the seeded default protocol.
    for (int row = 1; row <= list.ItemCount(); ++row)
        if (list.Grid()->Sheet().CellAt(1, row)->text == "Mch")
            list.SelectRow(row);
    list.OnOpen();
    ASSERT_EQ(list.editorRuns, 1);

    QVXProtocolDlg editor(protocol, false, DataStore(), Settings());
    editor.OnInitDialog();
    // A count the store cannot keep is refused at its cell, never cut down.
    for (const char* typed : {"300", "-1", "2x"})
    {
        SCOPED_TRACE(typed);
        // The edit field writes to the current stage, so the stage is selected before the text
        // goes in.
        editor.SelectStage(QVXProtocolDlg::COL_BREATHS, 3);
        editor.Edit(QVXProtocolDlg::IDC_BREATHS)->setText(typed);
        // Taken before each try, so that exactly one new box can be asked for although earlier
        // ones are still in the list.
        const size_t boxes = ScreenBoxes().size();
        editor.OnBack();
        ASSERT_EQ(ScreenBoxes().size(), boxes + 1);
        EXPECT_EQ(ScreenBoxes().back(), "Breaths must be a whole number from 0 to 255.");
        // 0 is the result a dialog has before it is finished. The refusal leaves it there, and the
        // typed text stays in the cell to be corrected.
        EXPECT_EQ(editor.result(), 0);
        EXPECT_EQ(editor.Grid()->currentIndex().row(), 3);
        EXPECT_EQ(editor.Grid()->currentIndex().column(), QVXProtocolDlg::COL_BREATHS);
        EXPECT_EQ(editor.CellText(3, QVXProtocolDlg::COL_BREATHS), typed);
    }
    QVXPFProtocol unchanged = protocol;
    ASSERT_EQ(DataStore().Load(&unchanged), DS_LOAD_SUCCESS);
    // Items count from 0 and grid rows from 1, so item 2 is the stage in row 3.
    EXPECT_EQ(unchanged.GetStages().GetItemAs(2)->GetBreaths(), 5);
    // Labels differing in case only are two labels; the largest count the
    // store keeps is stored as typed.
    editor.Edit(QVXProtocolDlg::IDC_BREATHS)->setText("255");
    editor.OnBack();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    QVXPFProtocol stored = protocol;
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetStages().GetItemAs(2)->GetBreaths(), 255);

    // A drug agent changed to a no-dose one clears doses and breaths.
    QVXProtocolDlg second(stored, false, DataStore(), Settings());
    second.OnInitDialog();
    second.AgentBox()->setCurrentIndex(second.AgentBox()->findText("Saline"));
    EXPECT_EQ(second.CellText(2, QVXProtocolDlg::COL_DOSE), "0.0");
    EXPECT_EQ(second.CellText(2, QVXProtocolDlg::COL_BREATHS), "0");
    EXPECT_TRUE(second.Grid()->Sheet().IsColumnHidden(QVXProtocolDlg::COL_DOSE));
    // Going back to the drug agent does not bring the old doses back; they were cleared, not just
    // hidden.
    second.AgentBox()->setCurrentIndex(second.AgentBox()->findText("Methacholine"));
    EXPECT_EQ(second.CellText(2, QVXProtocolDlg::COL_DOSE), "0.0");
    // The same label twice: the later stage is named.
    second.SetCellText(3, QVXProtocolDlg::COL_LABEL, "D1");
    second.SetCellText(2, QVXProtocolDlg::COL_DOSE, "1.0");
    second.OnBack();
    EXPECT_EQ(ScreenBoxes().back(), "Another stage already has this label.");
    EXPECT_EQ(second.CurrentRow(), 3);
}

TEST_F(QVXProtocolsDlgTest, AReferencedChallengeProtocolChangesOnlyItsNameAndActiveFlag)
{
    AddAgent(11, "Methacholine", 1);
    QVXPFProtocol protocol = ChallengeProtocol({{"Base", 0.0}});
    QVXProtocolDlg editor(protocol, true, DataStore(), Settings());
    editor.OnInitDialog();
    EXPECT_FALSE(editor.AgentBox()->isEnabled());
    EXPECT_FALSE(editor.Edit(QVXProtocolDlg::IDC_LABEL)->isEnabled());
    EXPECT_TRUE(editor.Edit(QVXProtocolDlg::IDC_NAME)->isEnabled());
    editor.OnInsertStage();
    editor.OnDeleteStage();
    EXPECT_EQ(editor.Grid()->Sheet().GetMaxRows(), 1);

    // Ten stages at most, one at least.
    QVXProtocolDlg free(protocol, false, DataStore(), Settings());
    free.OnInitDialog();
    // Refused, so the single stage remains. The nine insertions below bring it to ten, and the one
    // after them is refused.
    free.OnDeleteStage();
    EXPECT_EQ(ScreenBoxes().back(), "A protocol must have at least 1 stage.");
    for (int added = 0; added < 9; ++added)
        free.OnInsertStage();
    free.OnInsertStage();
    EXPECT_EQ(free.Grid()->Sheet().GetMaxRows(), 10);
    EXPECT_EQ(ScreenBoxes().back(), "A protocol can have no more than 10 stages.");
}

// As a technician sets a site up: a new challenge protocol made in the
// protocol list, then chosen for a new visit on its conditions page.
TEST_F(QVXProtocolsDlgTest, ANewProtocolMadeInTheListIsChosenOnAVisitsConditionsPage)
{
    AddAgent(17, "Methacholine", 1);
    // Holds for the whole program until QVXSetLocale(nullptr) at the end of the test. It keeps the
    // reading of the birth date and the decimals typed below the same on every machine.
    QVXSetLocale(std::make_shared<QVXFixedLocale>());
    List list(0, DataStore(), Settings());
    list.OnInitDialog();
    list.show();
    list.editor = [](QVXTouchPage& page)
    {
        auto& editor = dynamic_cast<QVXProtocolDlg&>(page);
        editor.show();
        // keyClicks sends real key events, so the field reports the typing itself and no signal
        // has to be sent by hand.
        QTest::keyClicks(editor.Edit(QVXProtocolDlg::IDC_NAME), "Mch five step");
        editor.Button(QVXProtocolDlg::IDC_INSERT_STAGE)->click();
        QTest::keyClicks(editor.Edit(QVXProtocolDlg::IDC_LABEL), "Saline");
        QTest::keyClicks(editor.Edit(QVXProtocolDlg::IDC_BREATHS), "5");
        editor.Button(QVXProtocolDlg::IDC_BACK)->click();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    };
    list.Button(QVXProtocolsDlg::IDC_NEW)->click();
    ASSERT_EQ(list.editorRuns, 1);
    bool listed = false;
    // The row is searched for by name, because the list also holds a default protocol and the new
    // one has no fixed place.
    for (int row = 1; row <= list.ItemCount(); ++row)
        listed = listed || list.Grid()->Sheet().CellAt(1, row)->text == "Mch five step";
    EXPECT_TRUE(listed);
    QVXSaveScreen(list, "setup-protocol-list-pulmonary");

    Settings().HeightUnit = 4; // cm
    Settings().WeightUnit = 3; // kg
    QVXPatient patient;
    QVXVisit visit;
    // Holds plain pointers, so the patient and visit are declared before it, and the hub lives in
    // an inner block that ends before they do.
    QVXVisitHubContext context;
    context.patient = &patient;
    context.visit = &visit;
    context.dataStore = &DataStore();
    context.settings = &Settings();
    {
        QVXVisitDlg hub(context);
        hub.OnInitDialog();
        hub.show();
        QVXVisitInfoAPnl& patientPage = *hub.PatientPanel();
        QTest::keyClicks(patientPage.LastNameEdit(), "Miller");
        QTest::keyClicks(patientPage.IDEdit(), "A-1001");
        patientPage.GenderList()->SelectItemByData(QVXVisitInfoAPnl::Female);
        patientPage.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
        patientPage.BirthDateEdit()->setText("03/15/1950");
        patientPage.HeightEdit()->setText("165.5");
        patientPage.WeightEdit()->setText("61.25");
        hub.NextPage();
        QVXVisitInfoBPnl& conditions = *hub.ConditionsPanel();
        conditions.ProtocolList()->SelectItemByName("Mch five step");
        QVXSaveScreen(hub, "setup-visit-conditions-new-protocol");
        // The test calls no save of its own. After this click the visit has to exist in the store,
        // with the protocol chosen on the conditions page.
        hub.Button(QVXVisitDlg::IDC_FVC)->click();
    }
    ASSERT_TRUE(visit.Exists());
    QVXVisit stored;
    // Only the key is handed over, so the protocol name checked below can have come from nowhere
    // but the store.
    stored.GetKey() = visit.GetKey();
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetProtocol().GetName(), "Mch five step");
    QVXSetLocale(nullptr);
}

TEST_F(QVXProtocolsDlgTest, NinetyStagesAreTheMostAndGradeArrowsWrapAtFivePercent)
{
    QVXExProtocol protocol;
    protocol.Clear();
    protocol.SetName("Long walk");
    protocol.SetRamp(false);
    for (int index = 0; index < QVXExProtocolDlg::MAX_STAGES; ++index)
    {
        QVXExProtocolStage stage;
        // Indexes 0 to 59 are exercise stages and the other 30 are recovery stages, which fills
        // the grid to its 90 rows.
        stage.SetStageType(index < 60 ? 1 : 2);
        stage.SetDuration(60);
        // One arrow step of 0.1 below the top of the arrows' range: the first step reaches 5.0 and
        // the next wraps to 0.0.
        stage.SetGrade(4.9);
        protocol.GetStages().Append(stage);
    }
    QVXExProtocolDlg editor(protocol, false, false, DataStore(), Settings());
    editor.OnInitDialog();
    ASSERT_EQ(editor.Grid()->Sheet().GetMaxRows(), 90);
    EXPECT_FALSE(editor.Button(QVXExProtocolDlg::IDC_INSERT_STAGE)->isEnabled());
    QVXExProtocolStage more;
    more.SetStageType(1);
    more.SetDuration(60);
    // Row 61 is the place just after the 60 exercise stages. The call goes past the disabled
    // button, so the limit has to hold in InsertStageRows too.
    editor.InsertStageRows(61, 1, more);
    EXPECT_EQ(ScreenBoxes().back(), "The maximum number of protocol stages has been reached.");
    EXPECT_EQ(editor.Grid()->Sheet().GetMaxRows(), 90);

    QVXUpDown* grade = editor.Arrows(QVXExProtocolDlg::IDC_GRADE_ARROWS);
    grade->StepUp();
    EXPECT_EQ(editor.Edit(QVXExProtocolDlg::IDC_GRADE)->text(), "5.0");
    grade->StepUp();
    EXPECT_EQ(editor.Edit(QVXExProtocolDlg::IDC_GRADE)->text(), "0.0");
}
