/*
 * Turns the three syringe strokes per direction into a piecewise gain over volts. Build reduces
 * each stroke's volume to a relative gain, keeps the stroke volts as segment limits and solves
 * each segment to pass through its two neighbouring strokes. Linearize then picks the segment by
 * volts and returns the gain, capped at 1. Until Build succeeds the limits are all 0, and any
 * non-zero voltage gets gain 1.
 */
#include "QVXDressATFlowVLin.h"

#include "QVXAssert.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr size_t StrokesPerDirection = 3;
constexpr double HighestGain = 1.0;

// Syringe volume over each measured volume (1 for a stroke that measured
// nothing), scaled so the largest is 1; all 1 when the largest is 0.
std::vector<double> RelativeGains(double syringeVolume, const std::vector<double>& measuredVolumes)
{
    std::vector<double> gains;
    for (double volume : measuredVolumes)
        gains.push_back(volume == 0.0 ? 1.0 : syringeVolume / volume);
    // Needs at least one element, which Build's length check provides. A syringe volume of 3 with
    // measured volumes 4, 5 and 6 gives 0.75, 0.6 and 0.5, scaled to 1, 0.8 and 0.667.
    const double largest = *std::max_element(gains.begin(), gains.end());
    for (double& gain : gains)
    {
        if (largest > 0.0)
            gain /= largest;
        else if (largest == 0.0)
            gain = 1.0;
    }
    return gains;
}

// numerator / denominator × factor, or 1 where the segment is undefined: a
// zero denominator, or stroke volts the logarithm cannot take (a NaN here
// would reach every flow sample through the channel model).
double Coefficient(double numerator, double denominator, double factor = 1.0)
{
    if (denominator == 0.0)
        return 1.0;
    const double value = numerator / denominator * factor;
    return std::isfinite(value) ? value : 1.0;
}

std::vector<double> Magnitudes(const std::vector<double>& values)
{
    std::vector<double> result;
    for (double value : values)
        result.push_back(std::fabs(value));
    return result;
}

} // namespace

bool QVXDressATFlowVLin::Build(double syringeVolume, const std::vector<double>& inspiratoryVolts,
                               const std::vector<double>& inspiratoryVolumes,
                               const std::vector<double>& expiratoryVolts,
                               const std::vector<double>& expiratoryVolumes)
{
    if (inspiratoryVolts.size() != StrokesPerDirection || inspiratoryVolumes.size() != StrokesPerDirection ||
        expiratoryVolts.size() != StrokesPerDirection || expiratoryVolumes.size() != StrokesPerDirection)
    {
        QVX_REPORT("Invalid number of strokes!");
        return false;
    }
    const std::vector<double> yI = RelativeGains(syringeVolume, Magnitudes(inspiratoryVolumes));
    const std::vector<double> yE = RelativeGains(syringeVolume, expiratoryVolumes);
    m_x0 = inspiratoryVolts[0];
    m_x1 = inspiratoryVolts[1];
    m_x2 = inspiratoryVolts[2];
    m_u0 = expiratoryVolts[0];
    m_u1 = expiratoryVolts[1];
    m_u2 = expiratoryVolts[2];

    // Solves y = A / x + B through two strokes. Volts -1 and -2 with gains 0.8 and 0.9 give A =
    // 0.2 and B = 1, and back at -1 V the gain is -0.2 + 1 = 0.8.
    m_A01 = Coefficient(m_x1 * m_x0, m_x1 - m_x0, yI[0] - yI[1]);
    m_B01 = Coefficient(m_x0 * yI[0] - m_x1 * yI[1], m_x0 - m_x1);
    m_A12 = Coefficient(m_x2 * m_x1, m_x2 - m_x1, yI[1] - yI[2]);
    m_B12 = Coefficient(m_x1 * yI[1] - m_x2 * yI[2], m_x1 - m_x2);
    const double logU0 = std::log(m_u0);
    const double logU1 = std::log(m_u1);
    // If only the slow stroke is at 0 V, its logarithm is minus infinity: a becomes 0, b is not
    // finite and falls back to 1, so the slow segment has gain 1.
    m_a = Coefficient(yE[0] - yE[1], logU0 - logU1);
    m_b = Coefficient(logU1 * yE[0] - logU0 * yE[1], logU1 - logU0);
    m_Ae = Coefficient(m_u2 * m_u1, m_u2 - m_u1, yE[1] - yE[2]);
    m_Be = Coefficient(m_u1 * yE[1] - m_u2 * yE[2], m_u1 - m_u2);
    return true;
}

double QVXDressATFlowVLin::Linearize(double volts) const
{
    const double x = volts;
    if (x == 0.0)
        return 0.0;
    double gain;
    // The tests run from the outermost limit inwards on each side, so they rely on the strokes
    // being ordered slow to fast in magnitude. The innermost segments carry on past the slow
    // stroke towards 0 V.
    if (x <= m_x2)
        gain = HighestGain;
    else if (x <= m_x1)
        gain = m_A12 / x + m_B12;
    else if (x < 0.0)
        gain = m_A01 / x + m_B01;
    else if (x >= m_u2)
        gain = HighestGain;
    else if (x >= m_u1)
        gain = m_Ae / x + m_Be;
    else
        gain = m_a * std::log(x) + m_b;
    return std::min(gain, HighestGain);
}

void QVXDressATFlowVLin::FillModel(int pointCount, QVXChanModel& model) const
{
    FillGainModel(pointCount, model);
}
