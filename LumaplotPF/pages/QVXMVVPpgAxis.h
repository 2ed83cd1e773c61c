#pragma once

#include "QVXAxisPpgBase.h"

// The MVV control's time and volume axes; the total-volume graph has none.
class QVXMVVPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 7;
    enum : int
    {
        TimeRadio = 218,
        VolumeRadio = 223,
        TotalVolumeRadio = 274,
        NoPropertiesLabel = 275,
    };
    explicit QVXMVVPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
