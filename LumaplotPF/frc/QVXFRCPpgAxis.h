#pragma once

#include "QVXAxisPpgBase.h"

// The washout graph's time axis (N2 - Time) and volume axis (N2 - Volume).
class QVXFRCPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 24;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
    };
    explicit QVXFRCPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
