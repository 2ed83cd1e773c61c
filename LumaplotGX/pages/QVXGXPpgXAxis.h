#pragma once

#include "QVXGXAxisPpgBase.h"

// The X axis of the gas-exchange graph control: its variable (any but the
// first of the control's list; time in the modes that plot against time),
// colour, range, ticks, decimals, predicted maximum and the marks drawn
// along it.
class QVXGXPpgXAxis : public QVXGXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 2;
    // The time variable the modes against time plot along X.
    static constexpr long TimeVariable = 3021;

    explicit QVXGXPpgXAxis(QWidget* parent = nullptr);

protected:
    void InitPage() override;
    void PlaceManualRange() override;
    bool TooManyPredictedMaxima() override;
    const char* MinTypeProperty() const override { return "XMinType"; }
    const char* MaxTypeProperty() const override { return "XMaxType"; }
};
