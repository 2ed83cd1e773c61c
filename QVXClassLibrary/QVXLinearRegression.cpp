#include "QVXLinearRegression.h"

#include <cmath>

namespace
{
// Below this a denominator counts as 0.
constexpr double degenerate = 1e-10;
} // namespace

QVXLinearRegression::QVXLinearRegression()
{
    Clear();
}

void QVXLinearRegression::Clear()
{
    m_pointCount = 0;
    m_sumX = 0.0;
    m_sumXSquared = 0.0;
    m_sumY = 0.0;
    m_sumXY = 0.0;
}

void QVXLinearRegression::AddPoint(double x, double y)
{
    ++m_pointCount;
    m_sumX += x;
    m_sumXSquared += x * x;
    m_sumY += y;
    m_sumXY += x * y;
}

void QVXLinearRegression::GetLine(double& slope, double& intercept) const
{
    slope = 0.0;
    intercept = 0.0;
    if (m_pointCount <= 0 || m_sumXSquared == 0.0)
        return;

    const double n = m_pointCount;
    const double denominator = n - m_sumX * m_sumX / m_sumXSquared;
    if (std::fabs(denominator) > degenerate && std::fabs(m_sumXSquared) > degenerate)
    {
        intercept = (m_sumY - m_sumXY * m_sumX / m_sumXSquared) / denominator;
        slope = (m_sumXY - intercept * m_sumX) / m_sumXSquared;
        return;
    }

    // The first form's denominator vanishes for x far from the origin (or all
    // tiny); the centred form still fits those points.
    const double centredDenominator = m_sumXSquared - m_sumX * m_sumX / n;
    if (std::fabs(centredDenominator) <= degenerate)
        return;
    slope = (m_sumXY - m_sumY * m_sumX / n) / centredDenominator;
    intercept = (m_sumY - slope * m_sumX) / n;
}
