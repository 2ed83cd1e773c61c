#pragma once

#include "QVXFlowVLin.h"

#include <cstdint>
#include <vector>

// The multi-stroke transducer family: four to nine syringe strokes per
// direction, the gain over volts fitted piecewise by a logarithm (slow), a
// quadratic (middle) and a line (fast), each direction on its own.
class QVXDress1Dress24FlowVLin : public QVXFlowVLin
{
public:
    // The five lists hold one element per stroke; the target flows only have
    // to match the others in length. False when the lists are refused (nothing
    // changes) or a fit fails (the coefficients fitted so far stay, the rest
    // keep their defaults).
    bool Build(double syringeVolume, int algorithm, int transducerKind,
               const std::vector<double>& targetFlows, const std::vector<double>& inspiratoryVolts,
               const std::vector<double>& inspiratoryVolumes, const std::vector<double>& expiratoryVolts,
               const std::vector<double>& expiratoryVolumes);
    // The lists as the hardware set-up stores them, in thousandths.
    bool Build(double syringeVolume, int algorithm, int transducerKind,
               const std::vector<int32_t>& targetFlows, const std::vector<int32_t>& inspiratoryVolts,
               const std::vector<int32_t>& inspiratoryVolumes, const std::vector<int32_t>& expiratoryVolts,
               const std::vector<int32_t>& expiratoryVolumes);

    // Expiration above 0 V, inspiration below; no limit is applied.
    double Linearize(double volts) const override;
    void FillModel(int pointCount, QVXChanModel& model) const override;

private:
    // The fits of one direction, over volts magnitudes.
    struct GainCurve
    {
        double lowMidBoundary = 0.0;  // volts
        double midHighBoundary = 0.0; // volts
        // "y = a * log(x) + b;"
        double lowA = 1.0;
        double lowB = 0.0;
        // "y = a * x^2 + b * x + c;"
        double midA = 1.0;
        double midB = 1.0;
        double midC = 0.0;
        // "y = a * x + b;"
        double highA = 1.0;
        double highB = 0.0;

        double Evaluate(double voltsMagnitude) const;
    };

    bool FitLow(GainCurve& curve, const std::vector<double>& volts, const std::vector<double>& gains) const;
    bool FitMid(GainCurve& curve, const std::vector<double>& volts, const std::vector<double>& gains) const;
    bool FitHigh(GainCurve& curve, const std::vector<double>& volts, const std::vector<double>& gains) const;

    int m_algorithm = 0;
    int m_transducerKind = 0; // kept for the set-up; the fits do not use it
    std::vector<double> m_inspiratoryVolts;
    std::vector<double> m_expiratoryVolts;
    GainCurve m_inspiratory;
    GainCurve m_expiratory;
};
