#pragma once

#include "QVXAxisPpgBase.h"

// The dynamic compliance graph's time, volume, pressure and flow axes and
// the live start volume.
class QVXDynamicPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 30;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        PressureRadio = 242,
        FlowRadio = 219,
        PressureMaxEdit = 244,
        PressureMaxSpin = 245,
        PressureLabelsEdit = 248,
        PressureLabelsSpin = 246,
        PressureGridCheck = 250,
        FlowMaxEdit = 264,
        FlowMaxSpin = 265,
        StartVolumeAutoLabel = 260,
    };

    explicit QVXDynamicPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
