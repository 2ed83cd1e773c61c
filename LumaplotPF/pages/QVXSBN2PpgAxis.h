#pragma once

#include "QVXAxisPpgBase.h"

// The single-breath nitrogen control's axes: the volume axis (with the
// inversion of the volumes) and the nitrogen axis, one shown at a time.
class QVXSBN2PpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 28;
    enum : int
    {
        VolumeRadio = 277,
        N2Radio = 283,
        N2MaxEdit = 280,
        N2MaxSpin = 281,
        N2LabelsEdit = 278,
        N2LabelsSpin = 279,
        N2GridCheck = 282,
        InvertVolumeDataCheck = 342,
    };
    // What the page itself accepts as the nitrogen maximum; the control keeps less.
    static constexpr int N2MaxCheck = 180;
    static constexpr int VolumeMaxCheck = 20;
    static constexpr int N2Step = 5;

    explicit QVXSBN2PpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
