#pragma once

#include "QVXTouchPage.h"

#include <string>

class QTextEdit;

// A modeless wait box that a long operation shows while it runs; it lives
// on the operation's stack and closes when it is destroyed.
class QVXStatusDlg final : public QVXTouchPage
{
    Q_OBJECT

public:
    // Paragraph alignments the callers pass.
    static constexpr int AlignLeft = 1;
    static constexpr int AlignRight = 2;
    static constexpr int AlignCenter = 3;

    enum ControlId
    {
        IDC_STATUS_TEXT = 1262,
    };

    // The box exists at once, hidden, centred over the parent.
    explicit QVXStatusDlg(QWidget* parent = nullptr);
    ~QVXStatusDlg() override;

    // Shows the text, centred over the parent, and paints it at once.
    void SetText(const std::string& text, int alignment);
    // The same with a text of the shell's string table.
    void SetText(int stringId, int alignment);
    // Before work that queued work may precede (never printing): waits a
    // moment, without input, until the window system shows the box, where
    // only the event loop brings its exposure.
    void WaitUntilShown();

    QString Text() const;

protected:
    void CreateControls() override;

private:
    void CenterOverParent();

    QTextEdit* m_text = nullptr;
};
