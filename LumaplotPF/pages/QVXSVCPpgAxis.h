#pragma once

#include "QVXAxisPpgBase.h"

// The SVC control's time and volume axes.
class QVXSVCPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 10;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
    };
    explicit QVXSVCPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
