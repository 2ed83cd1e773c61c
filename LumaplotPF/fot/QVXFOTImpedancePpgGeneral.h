#pragma once

#include "QVXFOTPpgGeneral.h"

// The impedance graph's display options, as the coherence graph's.
class QVXFOTImpedancePpgGeneral : public QVXFOTPpgGeneral
{
    Q_OBJECT

public:
    explicit QVXFOTImpedancePpgGeneral(QWidget* parent = nullptr) : QVXFOTPpgGeneral(parent) {}
};
