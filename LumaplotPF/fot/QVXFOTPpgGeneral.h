/*
 * Supplies the help context and the draw mode control's id; QVXFOTImpedancePpgGeneral inherits
 * both from here.
 */
#pragma once

#include "QVXTitlesPpgGeneral.h"

// The coherence graph's display options.
class QVXFOTPpgGeneral : public QVXTitlesPpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 5;
    enum : int
    {
        DrawModeEdit = 312,
    };
    explicit QVXFOTPpgGeneral(QWidget* parent = nullptr);
};
