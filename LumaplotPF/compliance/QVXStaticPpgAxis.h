/*
 * Declares the axis page of the static compliance graph, chiefly the numbers by which its controls
 * are addressed.
 */
#pragma once

#include "QVXAxisPpgBase.h"

// The static compliance graph's time, volume, pressure, flow and % TLC
// axes and the live start volume.
class QVXStaticPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 34;
    // The numbers follow no order but are all different; a new control needs an unused one, since
    // tables and spin ranges find controls by these values.
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        PressureRadio = 242,
        FlowRadio = 219,
        PercentTLCRadio = 243,
        PressureMaxEdit = 244,
        PressureMaxSpin = 245,
        PressureLabelsEdit = 248,
        PressureLabelsSpin = 246,
        PressureGridCheck = 250,
        FlowMaxEdit = 264,
        FlowMaxSpin = 265,
        PercentTLCMaxEdit = 251,
        PercentTLCMaxSpin = 252,
        PercentTLCLabelsEdit = 253,
        PercentTLCLabelsSpin = 254,
        PercentTLCGridCheck = 249,
        UsePredictedTLCCheck = 222,
        StartVolumeAutoLabel = 260,
    };

    explicit QVXStaticPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
