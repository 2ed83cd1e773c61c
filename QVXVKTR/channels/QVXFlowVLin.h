#pragma once

class QVXChanModel;

// A pneumotach's flow volts are not proportional to flow over the whole
// range. A linearisation turns syringe calibration strokes into a relative
// gain over volts, and that gain into the model a flow channel applies.
class QVXFlowVLin
{
public:
    virtual ~QVXFlowVLin();

    // Relative gain at the volts value; the base has none and gives 0.
    virtual double Linearize(double volts) const;

    // The base leaves the model alone.
    virtual void FillModel(int pointCount, QVXChanModel& model) const;

protected:
    // Empties the model, then adds pointCount points evenly over -10 .. +10 V,
    // each (volts * Linearize(volts), volts).
    void FillGainModel(int pointCount, QVXChanModel& model) const;
};
