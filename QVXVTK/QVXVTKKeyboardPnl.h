#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <string>

class QPushButton;
class QVXVTKButton;

// The on-screen keyboard of the touch screens. It types into the field the
// host named last (SetInputFocus) by posting key events to it, so the field
// treats them as presses on a physical keyboard. A field that is deleted or
// hidden (its page or dialog hides) stops being the target: keys then go
// nowhere until the host names the next field. Its buttons never take the
// focus. Up to eight auxiliary keys (national characters and accents) come
// from the site's keypad file "cfg/keypad.cfg".
class QVXVTKKeyboardPnl : public QWidget
{
    Q_OBJECT

public:
    enum INPUT_FIELD_TYPE
    {
        Text = 0,
        ListSelection = 1,
        WholeNumber = 2,
        DecimalNumber = 3,
    };

    // One auxiliary key: a code and eleven Windows-1252 character codes, -1 none.
    struct AUX_KEY
    {
        int code = 0;          // 0 empty, 1000 accent key, 1100 character key
        int ownCharacter = -1; // accent by itself; for a character key its lower case
        int lowerCharacter = -1;
        int upperCharacter = -1;
        std::array<int, 8> accentedVowels{-1, -1, -1, -1, -1, -1, -1, -1}; // e E i I o O u U
    };

    static constexpr int AUX_KEY_COUNT = 8;
    static constexpr int ACCENT_KEY = 1000;
    static constexpr int CHARACTER_KEY = 1100;

    // Control ids of the keys, as the hosts and tests address them.
    enum KeyId
    {
        IDC_VTK_CAPS = 27016,
        IDC_VTK_A = 27017,
        IDC_VTK_N = 27030,
        IDC_VTK_1 = 27031,
        IDC_VTK_0 = 27040,
        IDC_VTK_PERIOD = 27041,
        IDC_VTK_ESC = 27042,
        IDC_VTK_TAB = 27043,
        IDC_VTK_O = 27044,
        IDC_VTK_Z = 27055,
        IDC_VTK_SPACE = 27056,
        IDC_VTK_BACKSPACE = 27057,
        IDC_VTK_UP = 27058,
        IDC_VTK_DOWN = 27059,
        IDC_VTK_LEFT = 27060,
        IDC_VTK_RIGHT = 27061,
        IDC_VTK_HYPHEN = 27062,
        IDC_VTK_APOSTROPHE = 27063,
        IDC_VTK_DEL = 27064,
        IDC_VTK_AUX0 = 27066,
    };

    // Reads the keypad file of the program's configuration folder.
    explicit QVXVTKKeyboardPnl(QWidget* parent = nullptr);
    ~QVXVTKKeyboardPnl() override;

    // Shows the panel inside the parent (the parent then places it).
    bool CreatePanel(QWidget* parent);
    // Retargets the keys to the field and enables the keys for its kind.
    // The focus is not moved.
    void SetInputFocus(QWidget* field, int type);
    void EnableEscape(bool enable);
    void EnableTab(bool enable);

    // Reads a keypad file into the auxiliary keys; the constructor calls it
    // with the program's file. Returns false when the file cannot be opened
    // (after telling the operator why).
    bool ReadKeypadFile(const std::string& path);

    QPushButton* Key(int id) const;
    // The field the keys go to; null when there is none.
    QWidget* Target() const { return m_target; }
    const AUX_KEY& AuxKey(int index) const { return m_auxKeys[size_t(index)]; }
    bool IsLowerCase() const { return m_lowerCase; }
    int PendingAccent() const { return m_pendingAccent; }
    // Presses a key as a touch would.
    void PressKey(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnCaps();
    void OnAlpha(int id);
    void OnSpace();
    void OnAuxKeyPress(int index);
    void SendChar(int virtualKey);
    void SendAlphChar(int windowsCharacter);
    void ChangeContext(int type);
    void InitAuxKeys();
    void ResetVowels();
    void SizeControls(int width, int height);

private:
    QPushButton* AddKey(int id, const QString& caption);
    int CharacterOfVowel(const AUX_KEY& key, int vowelIndex) const;

    QPointer<QWidget> m_target;
    int m_fieldType = Text;
    bool m_lowerCase = true;
    int m_pendingAccent = -1;
    std::array<AUX_KEY, AUX_KEY_COUNT> m_auxKeys{};
    std::array<QString, 5> m_savedVowels;
    bool m_laidOut = false;
    QVXVTKButton* m_escape = nullptr;
};
