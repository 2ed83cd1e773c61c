/*
 * Draws an on-screen keyboard and posts its key presses to the field last given to
 * SetInputFocus(). Each key is a child button named after its numeric id, which is how Key() finds
 * it again. Most clicks pass through PressKey(), which ends in SendChar() for control keys and
 * digits or in SendAlphChar() for Windows-1252 characters. The auxiliary keys come from a
 * configuration file that the constructor reads before it labels and places the keys. An accent
 * key works as a dead key: it relabels the vowels and stays pending in m_pendingAccent until a
 * letter, the space key or another accent key ends it.
 */
#include "QVXVTKKeyboardPnl.h"

#include "QVXVTKButton.h"

#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const KEYPAD_FOLDER = "cfg";
const char* const KEYPAD_FILE = "keypad.cfg";
const int LETTER_COUNT = 26;
const int ROW_COUNT = 4;
// A row is a wide key of 1.5 units, a gap of 0.25 and then places of one unit each. Eleven places
// make 1.75 + 11 = 12.75 units, the width without auxiliary keys.
const double WIDE_KEY_UNITS = 1.5;
const double FIRST_PLACE_UNITS = 1.75;
const int ORDINARY_PLACES = 13; // places 0..12 per row

// Windows key codes the keys send.
enum VirtualKey
{
    VK_BACK = 8,
    VK_TAB = 9,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
};

// Windows-1252 codes 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t windows1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QChar FromWindows1252(int code)
{
    // Only this block differs from Latin-1: code 0x8A reads entry 10, which is 0x0160, while 0xE1
    // passes through unchanged.
    if (code >= 0x80 && code <= 0x9F)
        return QChar(windows1252High[code - 0x80]);
    return QChar(char16_t(code));
}

// A character code read from the file: 1..255, anything else none.
int CheckedCharacter(int code)
{
    return code >= 1 && code <= 255 ? code : -1;
}

// The letter ids form two separate runs, A to N and O to Z, so the index is split at 14. Index 16,
// the letter q, gives IDC_VTK_O + 2.
int LetterId(int index)
{
    return index < 14 ? QVXVTKKeyboardPnl::IDC_VTK_A + index : QVXVTKKeyboardPnl::IDC_VTK_O + (index - 14);
}

// The inverse of LetterId(). The -1 for other ids is what PressKey() uses to tell letters from the
// remaining keys.
int LetterIndex(int id)
{
    if (id >= QVXVTKKeyboardPnl::IDC_VTK_A && id <= QVXVTKKeyboardPnl::IDC_VTK_N)
        return id - QVXVTKKeyboardPnl::IDC_VTK_A;
    if (id >= QVXVTKKeyboardPnl::IDC_VTK_O && id <= QVXVTKKeyboardPnl::IDC_VTK_Z)
        return 14 + id - QVXVTKKeyboardPnl::IDC_VTK_O;
    return -1;
}

// The vowels a, e, i, o, u as letter indexes.
const int vowelLetters[5] = {0, 4, 8, 14, 20};

// A name in a folder, matched without regard to case.
QString FindWithoutCase(const QString& folder, const QString& name)
{
    QDir directory(folder);
    // The first match wins. Without one the plain path is returned, so that opening the file fails
    // there and the error is reported.
    for (const QString& entry : directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return directory.filePath(entry);
    return directory.filePath(name);
}

// Fields of one record line after the code, by the C library's reading
// rules (blanks skipped, reading stops at the first non-digit, unreadable
// text 0); an empty field is none.
int ReadField(const std::string& field)
{
    if (field.empty())
        return -1;
    long value = std::strtol(field.c_str(), nullptr, 10);
    // Where long is wider than int, a number that does not fit counts as none instead of being cut
    // down to some other code.
    if (value < INT32_MIN || value > INT32_MAX)
        return -1;
    return int(value);
}

struct KeyPlace
{
    int id;
    int row;     // 1..4
    double left; // in key units; < 0: the wide key at the row start
    double width;
};
} // namespace

QVXVTKKeyboardPnl::QVXVTKKeyboardPnl(QWidget* parent) : QWidget(parent)
{
    // The file is read first because the labels and the layout below depend on m_auxKeys.
    QString folder = FindWithoutCase(QString::fromStdString(QVXExecutableFolder()), KEYPAD_FOLDER);
    ReadKeypadFile(FindWithoutCase(folder, KEYPAD_FILE).toStdString());

    // Esc is a QVXVTKButton because its text is coloured below, so it is built here instead of in
    // AddKey().
    m_escape = new QVXVTKButton(QStringLiteral("Esc"), this);
    m_escape->setObjectName(QString::number(IDC_VTK_ESC));
    m_escape->setFocusPolicy(Qt::NoFocus);
    connect(m_escape, &QPushButton::clicked, this, [this] { SendChar(VK_ESCAPE); });
    AddKey(IDC_VTK_TAB, QStringLiteral("Tab"));
    AddKey(IDC_VTK_BACKSPACE, QStringLiteral("Retroc"));
    AddKey(IDC_VTK_CAPS, QString::fromUtf8("Mayús"));
    AddKey(IDC_VTK_SPACE, QStringLiteral("Espacio"));
    AddKey(IDC_VTK_DEL, QStringLiteral("Del"));
    for (int digit = 1; digit <= 9; ++digit)
        AddKey(IDC_VTK_1 + digit - 1, QString::number(digit));
    AddKey(IDC_VTK_0, QStringLiteral("0"));
    AddKey(IDC_VTK_PERIOD, QStringLiteral("."));
    AddKey(IDC_VTK_HYPHEN, QStringLiteral("-"));
    AddKey(IDC_VTK_APOSTROPHE, QStringLiteral("'"));
    QPushButton* up = AddKey(IDC_VTK_UP, QString());
    QPushButton* down = AddKey(IDC_VTK_DOWN, QString());
    QPushButton* left = AddKey(IDC_VTK_LEFT, QString());
    QPushButton* right = AddKey(IDC_VTK_RIGHT, QString());
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    left->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    right->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    for (int index = 0; index < LETTER_COUNT; ++index)
        AddKey(LetterId(index), QString(QChar('a' + index)));
    for (int index = 0; index < AUX_KEY_COUNT; ++index)
        AddKey(IDC_VTK_AUX0 + index, QString());

    // Initialisation: labelled, then upper case, Esc in red.
    InitAuxKeys();
    // OnCaps() flips m_lowerCase and rewrites the letter and auxiliary captions, so flag and
    // captions agree from here on.
    OnCaps();
    m_escape->SetTextColor(0x0000FF);
    ChangeContext(m_fieldType);
    // Until this is set resizeEvent() does no layout, because SizeControls() uses keys that must
    // all exist by then.
    m_laidOut = true;
    SizeControls(width(), height());
}

QVXVTKKeyboardPnl::~QVXVTKKeyboardPnl() = default;

QPushButton* QVXVTKKeyboardPnl::AddKey(int id, const QString& caption)
{
    auto* key = new QPushButton(caption, this);
    key->setObjectName(QString::number(id));
    // A key that took the focus on a click would pull it away from the field being typed into.
    key->setFocusPolicy(Qt::NoFocus);
    // Inside a dialog an auto-default button could be pressed by the Enter key.
    key->setAutoDefault(false);
    connect(key, &QPushButton::clicked, this, [this, id] { PressKey(id); });
    return key;
}

// The result is null when no key has this id, and callers do not test for it, so they must pass
// ids created in the constructor. Only direct children are searched.
QPushButton* QVXVTKKeyboardPnl::Key(int id) const
{
    return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

bool QVXVTKKeyboardPnl::CreatePanel(QWidget* parent)
{
    setParent(parent);
    // Changing the parent hides a widget, so it has to be shown again.
    show();
    return true;
}

void QVXVTKKeyboardPnl::PressKey(int id)
{
    if (LetterIndex(id) >= 0)
    {
        OnAlpha(id);
        return;
    }
    // The digit ids run from 1 to 9 with 0 last, so 0 is treated apart. The 5 key is IDC_VTK_1 + 4
    // and sends 96 + 1 + 4 = 101, which SendChar() turns back into the digit 5.
    if (id >= IDC_VTK_1 && id <= IDC_VTK_0)
    {
        SendChar(id == IDC_VTK_0 ? VK_NUMPAD0 : VK_NUMPAD0 + 1 + id - IDC_VTK_1);
        return;
    }
    if (id >= IDC_VTK_AUX0 && id < IDC_VTK_AUX0 + AUX_KEY_COUNT)
    {
        OnAuxKeyPress(id - IDC_VTK_AUX0);
        return;
    }
    switch (id)
    {
    case IDC_VTK_ESC:
        SendChar(VK_ESCAPE);
        break;
    case IDC_VTK_TAB:
        SendChar(VK_TAB);
        break;
    case IDC_VTK_BACKSPACE:
        SendChar(VK_BACK);
        break;
    case IDC_VTK_CAPS:
        OnCaps();
        break;
    case IDC_VTK_SPACE:
        OnSpace();
        break;
    case IDC_VTK_DEL:
        SendChar(VK_DELETE);
        break;
    case IDC_VTK_PERIOD:
        SendChar(VK_DECIMAL);
        break;
    case IDC_VTK_HYPHEN:
        SendChar(VK_SUBTRACT);
        break;
    case IDC_VTK_APOSTROPHE:
        SendAlphChar('\'');
        break;
    case IDC_VTK_UP:
        SendChar(VK_UP);
        break;
    case IDC_VTK_DOWN:
        SendChar(VK_DOWN);
        break;
    case IDC_VTK_LEFT:
        SendChar(VK_LEFT);
        break;
    case IDC_VTK_RIGHT:
        SendChar(VK_RIGHT);
        break;
    default:
        break;
    }
}

// Translates a Windows key code into a Qt key press with the text a field would insert, and posts
// it. Nothing happens without a target field.
void QVXVTKKeyboardPnl::SendChar(int virtualKey)
{
    if (m_target == nullptr)
        return;
    int key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
    {
        key = Qt::Key_0 + (virtualKey - VK_NUMPAD0);
        text = QString(QChar('0' + (virtualKey - VK_NUMPAD0)));
        modifiers = Qt::KeypadModifier;
    }
    else
    {
        switch (virtualKey)
        {
        case VK_BACK:
            key = Qt::Key_Backspace;
            break;
        case VK_TAB:
            key = Qt::Key_Tab;
            text = QStringLiteral("\t");
            break;
        case VK_ESCAPE:
            key = Qt::Key_Escape;
            break;
        case VK_SPACE:
            key = Qt::Key_Space;
            text = QStringLiteral(" ");
            break;
        case VK_LEFT:
            key = Qt::Key_Left;
            break;
        case VK_UP:
            key = Qt::Key_Up;
            break;
        case VK_RIGHT:
            key = Qt::Key_Right;
            break;
        case VK_DOWN:
            key = Qt::Key_Down;
            break;
        case VK_DELETE:
            key = Qt::Key_Delete;
            break;
        case VK_SUBTRACT:
            key = Qt::Key_Minus;
            text = QStringLiteral("-");
            modifiers = Qt::KeypadModifier;
            break;
        case VK_DECIMAL:
            key = Qt::Key_Period;
            text = QStringLiteral(".");
            modifiers = Qt::KeypadModifier;
            break;
        default:
            // A code without a translation is dropped here, so no event with an unknown key and no
            // text is posted.
            return;
        }
    }
    // The event must come from the heap because the queue takes ownership of it. It is delivered
    // after the click has been handled, and Qt discards it if the field is destroyed first.
    QCoreApplication::postEvent(m_target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    m_target->setFocus();
}

void QVXVTKKeyboardPnl::SendAlphChar(int windowsCharacter)
{
    // Zero and the -1 that stands for no character are turned away here along with codes above
    // 255.
    if (m_target == nullptr || windowsCharacter <= 0 || windowsCharacter > 255)
        return;
    QChar character = FromWindows1252(windowsCharacter);
    // The character travels in the text alone; the key is left unknown because accented and
    // special characters need no key code to be inserted.
    QCoreApplication::postEvent(
        m_target, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character)));
    m_target->setFocus();
}

void QVXVTKKeyboardPnl::SetInputFocus(QWidget* field, int type)
{
    // The filter leaves the old field before the new one gets it, so hiding a former field cannot
    // clear the current target. A null field is allowed and makes the keyboard send nothing.
    // Keyboard focus itself moves only when a key is sent.
    if (m_target != nullptr)
        m_target->removeEventFilter(this);
    m_target = field;
    if (m_target != nullptr)
        m_target->installEventFilter(this);
    m_fieldType = type;
    ChangeContext(type);
}

bool QVXVTKKeyboardPnl::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden field (its page turned away, its dialog closed) must not go
    // on receiving what the operator types for the field now shown.
    if (watched == m_target.data() && event->type() == QEvent::Hide)
    {
        m_target->removeEventFilter(this);
        m_target = nullptr;
    }
    // The base class does not consume the event, so the field still receives it.
    return QWidget::eventFilter(watched, event);
}

void QVXVTKKeyboardPnl::EnableEscape(bool enable)
{
    m_escape->setEnabled(enable);
}

void QVXVTKKeyboardPnl::EnableTab(bool enable)
{
    Key(IDC_VTK_TAB)->setEnabled(enable);
}

void QVXVTKKeyboardPnl::OnCaps()
{
    m_lowerCase = !m_lowerCase;
    for (int index = 0; index < LETTER_COUNT; ++index)
    {
        QPushButton* key = Key(LetterId(index));
        // Converting the caption on show, not the plain letter, keeps the accented vowels visible
        // when Caps is pressed while an accent is pending.
        key->setText(m_lowerCase ? key->text().toLower() : key->text().toUpper());
    }
    InitAuxKeys();
}

// The letter a is kept in lowerCharacter and upperCharacter; e, i, o and u follow in
// accentedVowels as pairs of lower and upper case. Upper case o has vowel index 3 and is read from
// (3 - 1) * 2 + 1 = 5. The result can be -1 for none.
int QVXVTKKeyboardPnl::CharacterOfVowel(const AUX_KEY& key, int vowelIndex) const
{
    if (vowelIndex == 0)
        return m_lowerCase ? key.lowerCharacter : key.upperCharacter;
    return key.accentedVowels[size_t((vowelIndex - 1) * 2 + (m_lowerCase ? 0 : 1))];
}

void QVXVTKKeyboardPnl::OnAlpha(int id)
{
    int index = LetterIndex(id);
    if (index < 0)
        return;
    int character = -1;
    if (m_pendingAccent >= 0)
        for (int vowel = 0; vowel < 5; ++vowel)
            if (vowelLetters[vowel] == index)
            {
                int accented = CharacterOfVowel(m_auxKeys[size_t(m_pendingAccent)], vowel);
                // Where the accent has no character for this vowel, the plain letter below is sent
                // instead.
                if (accented != -1 && accented != 0)
                    character = accented;
            }
    if (character < 0)
        character = (m_lowerCase ? 'a' : 'A') + index;
    SendAlphChar(character);
    // An accent lasts for one letter, consonants included: accent and then t sends a plain t and
    // restores the vowels.
    ResetVowels();
}

void QVXVTKKeyboardPnl::OnSpace()
{
    if (m_pendingAccent < 0)
    {
        SendChar(VK_SPACE);
        return;
    }
    // With an accent pending, space sends the accent's own character in place of a blank and ends
    // the accent.
    int own = m_auxKeys[size_t(m_pendingAccent)].ownCharacter;
    if (own >= 0)
        SendAlphChar(own);
    ResetVowels();
}

void QVXVTKKeyboardPnl::OnAuxKeyPress(int index)
{
    if (index < 0 || index >= AUX_KEY_COUNT)
        return;
    const AUX_KEY& key = m_auxKeys[size_t(index)];
    // A character key sends its character at once and leaves a pending accent as it is.
    if (key.code != ACCENT_KEY)
    {
        int character = m_lowerCase ? key.lowerCharacter : key.upperCharacter;
        if (character >= 0)
            SendAlphChar(character);
        return;
    }
    if (key.ownCharacter < 0)
        return;
    // While an accent is pending, pressing an accent key, the same or another, only cancels it. A
    // different accent therefore takes a second press.
    if (m_pendingAccent >= 0)
    {
        ResetVowels();
        return;
    }
    for (int vowel = 0; vowel < 5; ++vowel)
    {
        QPushButton* button = Key(LetterId(vowelLetters[vowel]));
        // The caption is saved for all five vowels, even those the accent leaves unchanged,
        // because ResetVowels() restores all five.
        m_savedVowels[size_t(vowel)] = button->text();
        int accented = CharacterOfVowel(key, vowel);
        if (accented >= 0)
            button->setText(QString(FromWindows1252(accented)));
    }
    m_pendingAccent = index;
}

void QVXVTKKeyboardPnl::ResetVowels()
{
    // OnAlpha() calls this after every letter, so without this test the vowels would be
    // overwritten with saved captions that are out of date or still empty.
    if (m_pendingAccent < 0)
        return;
    for (int vowel = 0; vowel < 5; ++vowel)
    {
        const QString& saved = m_savedVowels[size_t(vowel)];
        // Caps may have been pressed since the captions were saved, so the case is taken from
        // m_lowerCase now.
        Key(LetterId(vowelLetters[vowel]))->setText(m_lowerCase ? saved.toLower() : saved.toUpper());
    }
    m_pendingAccent = -1;
}

void QVXVTKKeyboardPnl::InitAuxKeys()
{
    for (int index = 0; index < AUX_KEY_COUNT; ++index)
    {
        const AUX_KEY& key = m_auxKeys[size_t(index)];
        // ownCharacter marks a slot in use for both kinds of key, and a slot without one keeps its
        // caption. An accent key shows this character in either case, while a character key
        // follows Caps.
        if (key.ownCharacter < 0)
            continue;
        QPushButton* button = Key(IDC_VTK_AUX0 + index);
        if (key.code == CHARACTER_KEY)
        {
            if (!m_lowerCase)
                button->setText(QString(FromWindows1252(key.upperCharacter)).toUpper());
            else if (key.lowerCharacter >= 0)
                button->setText(QString(FromWindows1252(key.lowerCharacter)).toLower());
        }
        else
            button->setText(QString(FromWindows1252(key.ownCharacter)));
    }
}

void QVXVTKKeyboardPnl::ChangeContext(int type)
{
    // A type outside this range that is not a list selection either leaves digits, letters and
    // hyphen disabled. Esc, Tab, Backspace, Del, Left, Right and the auxiliary keys are not
    // changed here.
    bool anyKind = type >= Text && type <= DecimalNumber;
    bool textual = type == Text || type == ListSelection;
    for (int id = IDC_VTK_1; id <= IDC_VTK_0; ++id)
        Key(id)->setEnabled(anyKind);
    Key(IDC_VTK_PERIOD)->setEnabled(textual || type == DecimalNumber);
    for (int index = 0; index < LETTER_COUNT; ++index)
        Key(LetterId(index))->setEnabled(textual);
    Key(IDC_VTK_SPACE)->setEnabled(textual);
    Key(IDC_VTK_CAPS)->setEnabled(textual);
    Key(IDC_VTK_APOSTROPHE)->setEnabled(textual);
    Key(IDC_VTK_HYPHEN)->setEnabled(anyKind);
    bool list = type == ListSelection;
    // Up and Down occupy the same places as hyphen and apostrophe, so just one of the two pairs
    // may be visible.
    Key(IDC_VTK_HYPHEN)->setVisible(!list);
    Key(IDC_VTK_APOSTROPHE)->setVisible(!list);
    Key(IDC_VTK_UP)->setVisible(list);
    Key(IDC_VTK_DOWN)->setVisible(list);
}

bool QVXVTKKeyboardPnl::ReadKeypadFile(const std::string& path)
{
    // Cleared before the file is opened, so a failed read leaves no keys from an earlier one. The
    // constructor ignores the result and carries on with the standard keys.
    for (AUX_KEY& key : m_auxKeys)
        key = AUX_KEY();

    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
    {
        QVXMessageBox(std::strerror(errno), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    int taken = 0;
    char buffer[1024];
    while (taken < AUX_KEY_COUNT && std::fgets(buffer, sizeof buffer, file) != nullptr)
    {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        size_t firstComma = line.find(',');
        // A line with no comma, or with nothing before the first one, is skipped and uses up no
        // slot.
        if (firstComma == std::string::npos || firstComma == 0)
            continue;

        // The slot is taken before the record code is checked, so a record of another kind leaves
        // a gap and the keys after it keep their positions.
        AUX_KEY& key = m_auxKeys[size_t(taken++)];
        std::vector<std::string> fields;
        size_t start = 0;
        // Empty fields are kept, so later fields hold their positions: "1,,5" gives three fields,
        // the middle one empty, and a trailing comma adds an empty last field.
        for (;;)
        {
            size_t comma = line.find(',', start);
            fields.push_back(
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        int code = ReadField(fields[0]);
        // fields.size() - 1 commas; each kind needs its own number of them.
        size_t commas = fields.size() - 1;
        // The fields after the code are the accent's own character, lower and upper case a, and
        // then the eight vowel values. A shorter record is accepted and the values it lacks become
        // none.
        if (code == ACCENT_KEY && commas >= 2)
        {
            key.code = ACCENT_KEY;
            key.ownCharacter = CheckedCharacter(ReadField(fields[1]));
            key.lowerCharacter = fields.size() > 2 ? CheckedCharacter(ReadField(fields[2])) : -1;
            key.upperCharacter = fields.size() > 3 ? CheckedCharacter(ReadField(fields[3])) : -1;
            for (size_t vowel = 0; vowel < 8; ++vowel)
                key.accentedVowels[vowel] =
                    fields.size() > 4 + vowel ? CheckedCharacter(ReadField(fields[4 + vowel])) : -1;
        }
        else if (code == CHARACTER_KEY && commas >= 2)
        {
            key.code = CHARACTER_KEY;
            key.lowerCharacter = CheckedCharacter(ReadField(fields[1]));
            key.upperCharacter = CheckedCharacter(ReadField(fields[2]));
            // Marks the slot as used for InitAuxKeys() and SizeControls(), which look only at
            // ownCharacter.
            key.ownCharacter = key.lowerCharacter;
        }
    }
    std::fclose(file);
    return true;
}

void QVXVTKKeyboardPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_laidOut)
        SizeControls(width(), height());
}

void QVXVTKKeyboardPnl::SizeControls(int width, int height)
{
    // Slots 0 and 4 are the tops of the two columns and decide for the whole column. A second
    // column brings the first with it, since its place lies further to the right.
    bool secondColumn = m_auxKeys[4].ownCharacter >= 0;
    bool firstColumn = secondColumn || m_auxKeys[0].ownCharacter >= 0;
    double units = secondColumn ? 14.75 : (firstColumn ? 13.75 : 12.75);
    for (int index = 0; index < AUX_KEY_COUNT; ++index)
        Key(IDC_VTK_AUX0 + index)->setVisible(index < 4 ? firstColumn : secondColumn);

    int keyboardWidth = width, keyboardHeight = height;
    // A height of zero gives ratio 0 and so takes the branch that divides by units and not by the
    // height.
    double ratio = height == 0 ? 0.0 : double(width) / height;
    // The keyboard keeps its proportions and is centred in the panel. At 1000 x 200 with 12.75
    // units the ratio 5 exceeds 3.1875, so the height decides: width 637, left edge 181, unit 49
    // and row height 50.
    if (ratio > units / ROW_COUNT)
    {
        keyboardHeight = height;
        keyboardWidth = int(std::trunc(height * units / ROW_COUNT));
    }
    else
    {
        keyboardWidth = width;
        keyboardHeight = int(std::trunc(width * ROW_COUNT / units));
    }
    int left = (width - keyboardWidth) / 2;
    int top = (height - keyboardHeight) / 2;
    int unit = int(std::trunc(keyboardWidth / units));
    int rowHeight = keyboardHeight / ROW_COUNT;

    auto place = [&](int id, int row, int ordinaryPlace, int widthUnits = 1)
    {
        // The offset is truncated once and whole units are added to it, so neighbouring keys touch
        // and no rounding builds up along the row. With unit 49 and left edge 181, place 9 starts
        // at 181 + 85 + 441 = 707.
        int x = left + int(std::trunc(FIRST_PLACE_UNITS * unit)) + ordinaryPlace * unit;
        Key(id)->setGeometry(x, top + (row - 1) * rowHeight, widthUnits * unit, rowHeight);
    };
    auto placeWide = [&](QWidget* key, int row) {
        key->setGeometry(left, top + (row - 1) * rowHeight, int(std::trunc(WIDE_KEY_UNITS * unit)),
                         rowHeight);
    };

    // Row 1: Esc, 1..9 0 Del, aux 0 and 4.
    placeWide(m_escape, 1);
    for (int digit = 0; digit < 9; ++digit)
        place(IDC_VTK_1 + digit, 1, digit);
    place(IDC_VTK_0, 1, 9);
    place(IDC_VTK_DEL, 1, 10);
    // Row 2: Tab, q w e r t y u i o p, period.
    placeWide(Key(IDC_VTK_TAB), 2);
    const char* rowTwo = "qwertyuiop";
    for (int place2 = 0; rowTwo[place2] != 0; ++place2)
        place(LetterId(rowTwo[place2] - 'a'), 2, place2);
    place(IDC_VTK_PERIOD, 2, 10);
    // Row 3: Backspace, a s d f g h j k l, hyphen or Up, apostrophe or Down.
    placeWide(Key(IDC_VTK_BACKSPACE), 3);
    const char* rowThree = "asdfghjkl";
    for (int place3 = 0; rowThree[place3] != 0; ++place3)
        place(LetterId(rowThree[place3] - 'a'), 3, place3);
    place(IDC_VTK_HYPHEN, 3, 9);
    place(IDC_VTK_UP, 3, 9);
    place(IDC_VTK_APOSTROPHE, 3, 10);
    place(IDC_VTK_DOWN, 3, 10);
    // Row 4: Caps, z x c v b n m, Space (2 units), Left, Right.
    placeWide(Key(IDC_VTK_CAPS), 4);
    const char* rowFour = "zxcvbnm";
    for (int place4 = 0; rowFour[place4] != 0; ++place4)
        place(LetterId(rowFour[place4] - 'a'), 4, place4);
    // Space covers places 7 and 8, so Left follows at place 9.
    place(IDC_VTK_SPACE, 4, 7, 2);
    place(IDC_VTK_LEFT, 4, 9);
    place(IDC_VTK_RIGHT, 4, 10);
    // Auxiliary columns at 12.75 and 13.75 units: places 11 and 12.
    for (int index = 0; index < AUX_KEY_COUNT; ++index)
        place(IDC_VTK_AUX0 + index, index % 4 + 1, index < 4 ? 11 : 12);
    // Place 12 is the last one used, and 1.75 + 13 gives the 14.75 units chosen above for two
    // auxiliary columns.
    static_assert(ORDINARY_PLACES == 13);
}
