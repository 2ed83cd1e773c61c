#pragma once

#include "QVXPropertyPage.h"

// The respiratory-pressure graph's type and display options; the normal
// values belong to the pressure-%TLC overlay only.
class QVXMIPMEPPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 25;
    enum : int
    {
        TimeGraphRadio = 323,
        OverlayRadio = 324,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        ShowNormalsCheck = 310,
        DrawModeEdit = 314,
    };
    explicit QVXMIPMEPPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
