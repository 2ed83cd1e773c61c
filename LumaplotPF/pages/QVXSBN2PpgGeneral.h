#pragma once

#include "QVXPropertyPage.h"

// The single-breath nitrogen control's titles.
class QVXSBN2PpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 27;
    enum : int
    {
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 314,
    };
    explicit QVXSBN2PpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
