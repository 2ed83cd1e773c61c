#pragma once

#include "QVXAxisPpgBase.h"

// The axis page the static and dynamic compliance graphs share: time,
// volume, pressure and flow axes and the live start volume; a graph may
// add axes of its own after them.
class QVXCompliancePpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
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

protected:
    // A graph may add axes of its own after the shared ones.
    QVXCompliancePpgAxis(int helpContext, Axes own, QWidget* parent);

    void InitPage() override;
};
