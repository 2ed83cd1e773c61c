/*
 * Gives the axis page's controls their numbers and its spin buttons their steps.
 */
#pragma once

#include "QVXAxisPpgBase.h"

// The respiratory-pressure graph's time, volume, mouth-pressure and % TLC
// axes, the volume inversion and the live start volume.
class QVXMIPMEPPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 26;
    // The numbers are not in sequence (PressureLabelsEdit is 248, its spin 246), so never derive
    // one from another.
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        PressureRadio = 242,
        PercentTLCRadio = 243,
        PressureMaxEdit = 244,
        PressureMaxSpin = 245,
        PressureLabelsEdit = 248,
        PressureLabelsSpin = 246,
        PressureGridCheck = 250,
        PercentTLCMaxEdit = 251,
        PercentTLCMaxSpin = 252,
        PercentTLCLabelsEdit = 253,
        PercentTLCLabelsSpin = 254,
        PercentTLCGridCheck = 249,
        StartVolumeAutoLabel = 260,
    };
    // In cmH2O: ten steps take the maximum from 0 to 250.
    static constexpr int PressureStep = 25;
    static constexpr int PercentTLCStep = 10;

    explicit QVXMIPMEPPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
