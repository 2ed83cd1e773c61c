#pragma once

#include <QDialog>

class QLabel;

// A short operator message in a window of its own ("Stato"), centred on
// the window it is made for. It hides itself when it loses activation or
// on Escape, and is shown again by the next text.
class QVXStatusWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QVXStatusWindow(QWidget* centreOn);

    void SetText(const QString& text);
    // Colours as 0x00BBGGRR.
    void SetColors(unsigned background, unsigned text);
    QString Text() const;
    unsigned Background() const { return m_background; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_box = nullptr;
    QWidget* m_centreOn = nullptr;
    unsigned m_background = 0x00FFFF;
};
