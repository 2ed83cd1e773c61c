#pragma once

#include <QDialog>

#include <string>

class QTextEdit;

// A modeless wait box that a long operation shows while it runs; it lives
// on the operation's stack and closes when it is destroyed.
class QVXStatusDlg : public QDialog
{
    Q_OBJECT

public:
    // Paragraph alignments the callers pass.
    static constexpr int AlignLeft = 1;
    static constexpr int AlignRight = 2;
    static constexpr int AlignCenter = 3;

    explicit QVXStatusDlg(QWidget* parent = nullptr);
    ~QVXStatusDlg() override;

    // Shows the text, centred over the parent, and paints it at once.
    void SetText(const std::string& text, int alignment);
    void SetText(int stringId, int alignment);

    QString Text() const;

private:
    void CenterOverParent();

    QTextEdit* m_text = nullptr;
};
