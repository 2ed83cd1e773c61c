#pragma once

#include "QVXAxisPpgBase.h"

// The DLCO control's axes: the time and volume axes of the volume-time
// graph, the time and voltage axes of the voltage-time graph.
class QVXDLCOPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 22;
    enum : int
    {
        TimeVolumeRadio = 285,
        VolumeRadio = 223,
        TimeVoltageRadio = 219,
        VoltageRadio = 228,
        TimeVoltageMaxEdit = 291,
        TimeVoltageMaxSpin = 231,
        TimeVoltageLabelsEdit = 234,
        TimeVoltageLabelsSpin = 232,
        TimeVoltageGridCheck = 288,
        VoltageGridCheck = 289,
    };
    explicit QVXDLCOPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
