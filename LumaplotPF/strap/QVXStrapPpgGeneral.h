#pragma once

#include "QVXVolumeTimePpgGeneral.h"

// The strap control's display options.
class QVXStrapPpgGeneral : public QVXVolumeTimePpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 40;
    explicit QVXStrapPpgGeneral(QWidget* parent = nullptr);
};
