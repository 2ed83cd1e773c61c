#pragma once

#include "QVXAxisPpgBase.h"

// The FVC control's axis settings: volume (flow-volume and volume-time),
// flow, time and the % TLC axes, with isovolume alignment.
class QVXFVCPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 2;
    enum : int
    {
        VolumeFlowVolumeRadio = 261,
        VolumeVolumeTimeRadio = 262,
        FlowRadio = 219,
        TimeRadio = 218,
        VolumeTLCRadio = 263,
        FlowTLCRadio = 264,
        InvertVolumeDataCheck = 342,
        IsovolumeGroup = 267,
        IsovolumeNoneRadio = 268,
        IsovolumeRVRadio = 269,
        IsovolumeFRCRadio = 270,
    };

    explicit QVXFVCPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;

private:
    void ApplyIsovolumeChoice();
    void ApplyInvertVolumeData();
};
