/*
 * Declares an axis page on the shared axis base, with one radio id for volume and one for time.
 */
#pragma once

#include "QVXAxisPpgBase.h"

// The flow-calibration control's volume and time axes.
class QVXFlowCalPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 22;
    enum : int
    {
        VolumeRadio = 223,
        TimeRadio = 218,
    };
    explicit QVXFlowCalPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
