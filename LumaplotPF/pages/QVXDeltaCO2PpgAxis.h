#pragma once

#include "QVXAxisPpgBase.h"

// The delta-CO2 control's axes: time and volume of the volume-CO2-time
// graph, and the grids of the CO2-volume graph.
class QVXDeltaCO2PpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 37;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        ExhaledVolumeRadio = 228,
        CO2Radio = 331,
        CO2GridCheck = 332,
        ExhaledVolumeGridCheck = 231,
    };
    explicit QVXDeltaCO2PpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
