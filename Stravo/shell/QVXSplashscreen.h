#pragma once

#include "QVXTouchPage.h"

class QLabel;
class QPushButton;

// The start picture, shown modally before the visit list; it says that a
// touch closes it.
class QVXSplashscreen final : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDOK = 1,
        IDC_VERSION = 1001,
        IDC_TOUCH_HINT = 1002,
    };

    // The alternative picture is the one of the cart with the integrated
    // analyzer.
    QVXSplashscreen(bool alternativePicture, QWidget* parent = nullptr);
    ~QVXSplashscreen() override;

    QPushButton* PictureButton() const { return m_picture; }
    QLabel* VersionLabel() const { return m_version; }
    QLabel* TouchHintLabel() const { return m_touchHint; }

protected:
    void CreateControls() override;

private:
    bool m_alternativePicture;
    QPushButton* m_picture = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_touchHint = nullptr;
};
