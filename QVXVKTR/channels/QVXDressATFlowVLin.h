#pragma once

#include "QVXFlowVLin.h"

#include <vector>

// The three-stroke transducer family: slow, medium and fast syringe strokes
// per direction, joined by closed-form segments (hyperbolas, and a logarithm
// for slow expiration). The gain never exceeds 1.
class QVXDressATFlowVLin : public QVXFlowVLin
{
public:
    // Each list holds exactly the slow, medium and fast stroke; inspiratory
    // volts are negative. False (and nothing changed) for other lengths.
    bool Build(double syringeVolume, const std::vector<double>& inspiratoryVolts,
               const std::vector<double>& inspiratoryVolumes, const std::vector<double>& expiratoryVolts,
               const std::vector<double>& expiratoryVolumes);

    double Linearize(double volts) const override;
    void FillModel(int pointCount, QVXChanModel& model) const override;

private:
    // Stroke volts: inspiratory x0, x1, x2 and expiratory u0, u1, u2.
    double m_x0 = 0.0;
    double m_x1 = 0.0;
    double m_x2 = 0.0;
    double m_u0 = 0.0;
    double m_u1 = 0.0;
    double m_u2 = 0.0;
    // Inspiratory hyperbolas A / x + B between x0 and x1, and x1 and x2.
    double m_A01 = 1.0;
    double m_B01 = 1.0;
    double m_A12 = 1.0;
    double m_B12 = 1.0;
    // Expiratory logarithm a ln(x) + b up to u1, hyperbola Ae / x + Be up to u2.
    double m_a = 1.0;
    double m_b = 1.0;
    double m_Ae = 1.0;
    double m_Be = 1.0;
};
