#pragma once

#include "QVXAxisPpgBase.h"

// The strap control's time, volume and pressure axes and the live start volume.
class QVXStrapPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 39;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        PressureRadio = 242,
        PressureMaxEdit = 244,
        PressureMaxSpin = 245,
        StartVolumeAutoLabel = 260,
    };
    static constexpr int PressureStep = 5;

    explicit QVXStrapPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
