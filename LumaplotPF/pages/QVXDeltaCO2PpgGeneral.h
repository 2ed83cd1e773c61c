#pragma once

#include "QVXPropertyPage.h"

// The delta-CO2 control's graph type and display options; the data aspect
// applies to the volume-CO2-time graph only.
class QVXDeltaCO2PpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 38;
    enum : int
    {
        VolumeCO2TimeRadio = 271,
        CO2VolumeRadio = 362,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        AspectRatioCheck = 218,
        DrawModeEdit = 312,
    };
    explicit QVXDeltaCO2PpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;

private:
    void ShowDependentControl();
    void HideDependentControl();
};
