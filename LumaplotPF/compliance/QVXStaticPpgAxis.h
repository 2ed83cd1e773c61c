#pragma once

#include "QVXCompliancePpgAxis.h"

// The static compliance graph's time, volume, pressure, flow and % TLC
// axes and the live start volume.
class QVXStaticPpgAxis : public QVXCompliancePpgAxis
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 34;
    enum : int
    {
        PercentTLCRadio = 243,
        PercentTLCMaxEdit = 251,
        PercentTLCMaxSpin = 252,
        PercentTLCLabelsEdit = 253,
        PercentTLCLabelsSpin = 254,
        PercentTLCGridCheck = 249,
        UsePredictedTLCCheck = 222,
    };

    explicit QVXStaticPpgAxis(QWidget* parent = nullptr);
};
