#pragma once

#include "QVXAxisPpgBase.h"

// The occlusion-pressure graph's time, volume, pressure and CO2 axes, the
// volume inversion and the live start volume.
class QVXP100PpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 36;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        PressureRadio = 242,
        CO2Radio = 331,
        PressureMinEdit = 339,
        PressureMinSpin = 340,
        PressureLabelsEdit = 248,
        PressureLabelsSpin = 246,
        PressureGridCheck = 250,
        CO2MaxEdit = 206,
        CO2MaxSpin = 334,
        CO2GridCheck = 332,
        CO2LabelsEdit = 336,
        CO2LabelsSpin = 333,
        StartVolumeAutoLabel = 260,
    };

    explicit QVXP100PpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;

private:
    void ChooseLimitLabel(int radio);
};
