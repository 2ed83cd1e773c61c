/*
 * Checks the on-screen keyboard: which keys a field kind enables, what the presses type, how
 * keypad file records become auxiliary keys, and how keys are placed. A test names the receiving
 * field with SetInputFocus, presses keys by identifier, and runs the event loop before reading the
 * field. The panel must drop its field once that is deleted or hidden. Auxiliary keys come from a
 * file written to a temporary folder, and their presence changes the layout, so the file is read
 * before sizes are compared.
 */
#include "QVXVTKKeyboardPnl.h"

#include "QVXCapturedMessages.h"
#include "QVXQtTestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace
{
// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. The folder must outlive the reading, as it deletes its files when
// destroyed.
std::string WriteKeypad(const QTemporaryDir& folder, const std::string& text)
{
    std::string path = folder.filePath("keypad.cfg").toStdString();
    std::ofstream(path) << text;
    return path;
}

// After the record's code come the accent's own character and then lower and upper case pairs. In
// the accent test 180 types as ´ and the pair 233,201 turns E into É.
const char* const ACUTE = "1000,180,225,193,233,201,237,205,243,211,250,218\n";
} // namespace

class QVXVTKKeyboardPnlTest : public QObject
{
    Q_OBJECT

    QVXCapturedMessages m_messages; // the program folder has no keypad file here

private slots:
    void FreshPanelTypesUpperCaseUntilCaps()
    {
        QWidget host;
        QLineEdit field(&host);
        QVXVTKKeyboardPnl keyboard(&host);
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_A)->text(), QStringLiteral("A"));
        keyboard.SetInputFocus(&field, QVXVTKKeyboardPnl::Text);
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_A);
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_CAPS);
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_A);
        // Digit identifiers follow one another from 1, so adding 6 gives the 7 key.
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_1 + 6);
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_HYPHEN);
        // Keys may still be waiting in the event queue, so it is run before the field is read.
        QCoreApplication::processEvents();
        QCOMPARE(field.text(), QStringLiteral("Aa7-"));
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_A)->text(), QStringLiteral("a"));
    }

    // The kind alone decides here, as no field is given. A whole number allows digits and the
    // hyphen, and a decimal adds the period; letters and the space bar are off, but delete stays
    // usable.
    void FieldKindEnablesItsKeys()
    {
        QVXVTKKeyboardPnl keyboard;
        // isVisible is false for a child of a hidden widget, so the panel is shown before any
        // key's visibility is checked.
        keyboard.show();
        keyboard.SetInputFocus(nullptr, QVXVTKKeyboardPnl::WholeNumber);
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_0)->isEnabled());
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_HYPHEN)->isEnabled());
        QVERIFY(!keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_PERIOD)->isEnabled());
        QVERIFY(!keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_A)->isEnabled());
        QVERIFY(!keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_SPACE)->isEnabled());
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_DEL)->isEnabled());
        keyboard.SetInputFocus(nullptr, QVXVTKKeyboardPnl::DecimalNumber);
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_PERIOD)->isEnabled());
        keyboard.SetInputFocus(nullptr, QVXVTKKeyboardPnl::ListSelection);
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_UP)->isVisible());
        QVERIFY(!keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_HYPHEN)->isVisible());
        // Up and hyphen share one place on the keyboard, so at most one of them may be visible at
        // a time.
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_UP)->geometry(),
                 keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_HYPHEN)->geometry());
    }

    void AccentKeyAccentsTheNextVowel()
    {
        QTemporaryDir folder;
        QWidget host;
        QLineEdit field(&host);
        QVXVTKKeyboardPnl keyboard(&host);
        keyboard.ReadKeypadFile(WriteKeypad(folder, ACUTE));
        keyboard.resize(590, 160);
        host.show();
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_AUX0)->isVisible());
        QVERIFY(!keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_AUX0 + 4)->isVisible());
        // 13.75 units over 160 pixels of height: 550 wide, 40 per unit.
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_AUX0)->geometry().x(), 20 + 70 + 11 * 40);

        keyboard.SetInputFocus(&field, QVXVTKKeyboardPnl::Text);
        int e = QVXVTKKeyboardPnl::IDC_VTK_A + 4;
        // The accent key types nothing yet. It waits for the next key and meanwhile relabels the
        // vowels, so E already reads É.
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_AUX0);
        QCOMPARE(keyboard.Key(e)->text(), QString::fromUtf8("É"));
        keyboard.PressKey(e);
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_AUX0);
        // A waiting accent followed by the space bar types the accent itself.
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_SPACE);
        // Pressing the accent key twice cancels it without typing, so the field ends as "É´",
        // nothing is pending, and E has its plain label again.
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_AUX0);
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_AUX0);
        QCoreApplication::processEvents();
        QCOMPARE(field.text(), QString::fromUtf8("É´"));
        QCOMPARE(keyboard.PendingAccent(), -1);
        QCOMPARE(keyboard.Key(e)->text(), QStringLiteral("E"));
    }

    void KeysAfterTheFieldIsDeletedOrHiddenGoNowhere()
    {
        QWidget host;
        QVXVTKKeyboardPnl keyboard(&host);
        auto* page = new QWidget(&host);
        auto* weight = new QLineEdit(page);
        auto* gone = new QLineEdit(&host);
        host.show();

        keyboard.SetInputFocus(gone, QVXVTKKeyboardPnl::DecimalNumber);
        // The field is deleted while it is still the target, so the following press must find that
        // out instead of using the old pointer.
        delete gone;
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_1);
        QCoreApplication::processEvents();
        QCOMPARE(keyboard.Target(), static_cast<QWidget*>(nullptr));

        // The page turns away after "150": a further key must not land in it.
        keyboard.SetInputFocus(weight, QVXVTKKeyboardPnl::DecimalNumber);
        // The casts make every element an int: adding 4 to an enumerator gives an int, and a
        // braced list of mixed types would not compile in this loop.
        for (int key : {int(QVXVTKKeyboardPnl::IDC_VTK_1), QVXVTKKeyboardPnl::IDC_VTK_1 + 4,
                        int(QVXVTKKeyboardPnl::IDC_VTK_0)})
            keyboard.PressKey(key);
        QCoreApplication::processEvents();
        QCOMPARE(weight->text(), QStringLiteral("150"));
        // The page is hidden, not the field itself, so the panel has to notice a field that
        // vanished with its parent. The further press is a 4, and "150" must stay as it is.
        page->hide();
        keyboard.PressKey(QVXVTKKeyboardPnl::IDC_VTK_1 + 3);
        QCoreApplication::processEvents();
        QCOMPARE(weight->text(), QStringLiteral("150"));
        QCOMPARE(keyboard.Target(), static_cast<QWidget*>(nullptr));
    }

    void KeypadFileRecordsAreReadWithTheirRules()
    {
        QTemporaryDir folder;
        QVXVTKKeyboardPnl keyboard;
        // Lines that start with a comma or have none are skipped without using up a place.
        // Counting from 0, "5,1" is record 0, "1100,241" record 1 and "1100,241,209" record 4.
        // Eight records are kept, so the final "1100,231,199" would be the ninth.
        keyboard.ReadKeypadFile(WriteKeypad(folder, ",comment\nno comma here\n5,1\n1100,241\n7,7\n9,9\n"
                                                    "1100,241,209\n1,1\n1,1\n1,1\n1100,231,199\n"));
        QCOMPARE(keyboard.AuxKey(1).code, 0); // one comma after the code is not enough
        QCOMPARE(keyboard.AuxKey(4).code, QVXVTKKeyboardPnl::CHARACTER_KEY);
        QCOMPARE(keyboard.AuxKey(4).upperCharacter, 209);
        QCOMPARE(keyboard.AuxKey(7).code, 0); // the ninth record is never read
        keyboard.resize(590, 160);
        keyboard.show();
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_AUX0 + 4)->isVisible());
        QVERIFY(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_AUX0)->isVisible());
    }

    void MissingKeypadFileIsShownAndLeavesNoAuxiliaryKeys()
    {
        // A local capture starts empty, so the count of one also proves that creating the keyboard
        // raised no box of its own.
        QVXCapturedMessages messages;
        QVXVTKKeyboardPnl keyboard;
        QVERIFY(!keyboard.ReadKeypadFile("/nonexistent/keypad.cfg"));
        QCOMPARE(messages.Boxes().size(), size_t(1));
        QCOMPARE(messages.Boxes()[0].icon, QVX_MB_ICONEXCLAMATION);
        // An own character of -1 marks a key without a record.
        QCOMPARE(keyboard.AuxKey(0).ownCharacter, -1);
    }

    void LayoutKeepsTheKeyboardProportion()
    {
        QTemporaryDir folder;
        QVXVTKKeyboardPnl keyboard;
        // An empty file gives no auxiliary keys, which makes the keyboard one unit narrower than
        // in the accent test: 12.75 instead of 13.75.
        keyboard.ReadKeypadFile(WriteKeypad(folder, ""));
        keyboard.resize(590, 160);
        keyboard.show();
        // 12.75 units: 510 by 160, 40 from the left, a unit of 40, rows of 40.
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_ESC)->geometry(), QRect(40, 0, 60, 40));
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_1)->geometry(), QRect(110, 0, 40, 40));
        // The space bar is in the fourth row, at 3 * 40 = 120. It begins seven keys after the 1
        // key's left edge at 110 and is two units wide.
        QCOMPARE(keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_SPACE)->geometry(),
                 QRect(110 + 7 * 40, 120, 80, 40));
        QVERIFY(!keyboard.Key(QVXVTKKeyboardPnl::IDC_VTK_AUX0)->isVisible());
    }
};

QVX_REGISTER_QTEST(QVXVTKKeyboardPnlTest);
#include "QVXVTKKeyboardPnlTest.moc"
