#pragma once

#include "QVXVolumeTimePpgGeneral.h"

// The SVC control's display options.
class QVXSVCPpgGeneral : public QVXVolumeTimePpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 9;
    explicit QVXSVCPpgGeneral(QWidget* parent = nullptr);
};
