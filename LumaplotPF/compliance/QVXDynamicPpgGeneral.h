#pragma once

#include "QVXPropertyPage.h"

// The dynamic compliance graph's graph type and titles.
class QVXDynamicPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 29;
    enum : int
    {
        TimePressureVolumeRadio = 323,
        TimePressureFlowRadio = 324,
        PressureVolumeRadio = 330,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 314,
    };

    explicit QVXDynamicPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
