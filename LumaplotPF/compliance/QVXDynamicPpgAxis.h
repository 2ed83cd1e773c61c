#pragma once

#include "QVXCompliancePpgAxis.h"

// The dynamic compliance graph's time, volume, pressure and flow axes and
// the live start volume.
class QVXDynamicPpgAxis : public QVXCompliancePpgAxis
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 30;

    explicit QVXDynamicPpgAxis(QWidget* parent = nullptr);
};
