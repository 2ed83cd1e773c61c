/*
 * Declares the axis page and the control numbers by which its tables, spin ranges and axis choice
 * refer to the same controls.
 */
#pragma once

#include "QVXAxisPpgBase.h"

// The rebreathing graph's time and CO2 axes.
class QVXNICOPpgAxis : public QVXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 32;
    enum : int
    {
        TimeRadio = 218,
        CO2Radio = 331,
        CO2MaxEdit = 335,
        CO2MaxSpin = 334,
        CO2LabelsEdit = 336,
        CO2LabelsSpin = 333,
        CO2GridCheck = 332,
    };
    explicit QVXNICOPpgAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
