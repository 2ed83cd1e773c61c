#pragma once

#include "QVXVolumeTimePpgGeneral.h"

// The MVV control's display options.
class QVXMVVPpgGeneral : public QVXVolumeTimePpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 5;
    explicit QVXMVVPpgGeneral(QWidget* parent = nullptr);
};
