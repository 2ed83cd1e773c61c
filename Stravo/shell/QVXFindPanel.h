#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVXVisitListDlg;
class QVXVTKKeyboardPnl;

// The search strip that the visit list slides up from its bottom edge: each
// change of the search text makes the first grid row that matches in the
// list's sort column the active row.
class QVXFindPanel : public QWidget
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_CLOSE_KEYBOARD = 1172,
        IDC_FIND_LABEL = 1173,
        IDC_SEARCH = 1174,
    };

    explicit QVXFindPanel(QVXVisitListDlg& owner);
    ~QVXFindPanel() override;

    // Lays the panel out inside the owner; the owner places it.
    void Create();
    void OnInitDialog();
    // Label and input mask for the owner's sort column.
    void UpdateSearchColumn();
    void FocusSearchText();
    void OnSearchSetFocus();
    void OnSearchTextChanged();
    void OnCloseKeyboard();

    // The mask that the search field was given last (the toolkit's symbols:
    // "A" one character, "#" one digit, anything else itself).
    const std::string& GetMask() const { return m_mask; }
    QLabel* Label() const { return m_label; }
    QLineEdit* SearchEdit() const { return m_search; }
    QPushButton* CloseKeyboardButton() const { return m_closeKeyboard; }
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard; }

    // The search key of a date typed in the locale's short form: "%4d%02d%02d"
    // of its year, month and day; empty when the text is no date. Years of
    // one or two digits fall in 1930-2029.
    static std::string DateSearchKey(const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMask(const std::string& mask);

    QVXVisitListDlg& m_owner;
    QLabel* m_label = nullptr;
    QPushButton* m_closeKeyboard = nullptr;
    QVXVTKKeyboardPnl* m_keyboard = nullptr;
    QLineEdit* m_search = nullptr;
    std::string m_mask;
    bool m_ready = false;
};
