#pragma once

#include <QDialog>

class QPushButton;

// The start picture, shown modally before the visit list; touching it
// closes it.
class QVXSplashscreen : public QDialog
{
    Q_OBJECT

public:
    // The alternative picture is the one of the cart with the integrated
    // analyzer.
    QVXSplashscreen(bool alternativePicture, QWidget* parent = nullptr);
    ~QVXSplashscreen() override;

    QPushButton* PictureButton() const { return m_picture; }

private:
    QPushButton* m_picture = nullptr;
};
