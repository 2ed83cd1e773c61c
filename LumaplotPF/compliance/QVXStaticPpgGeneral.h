#pragma once

#include "QVXPropertyPage.h"

// The static compliance graph's graph type and titles.
class QVXStaticPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 33;
    enum : int
    {
        TimePressureVolumeRadio = 323,
        TimePressureFlowRadio = 324,
        PressureVolumeRadio = 330,
        PressurePercentTLCRadio = 331,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 314,
    };

    explicit QVXStaticPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
