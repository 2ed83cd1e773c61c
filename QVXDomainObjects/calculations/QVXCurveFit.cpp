#include "QVXCurveFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
bool IsBuiltType(int32_t fitType)
{
    return fitType == QVXCurveFit::FIT_LINEAR || fitType == QVXCurveFit::FIT_LOG ||
           fitType == QVXCurveFit::FIT_NORMAL_EQUATIONS;
}

// Sums over the transformed points that entered the fit.
struct Sums
{
    double x = 0.0;
    double y = 0.0;
    double xy = 0.0;
    double xx = 0.0;
    double yy = 0.0;

    void Add(double X, double Y)
    {
        x += X;
        y += Y;
        xy += X * Y;
        xx += X * X;
        yy += Y * Y;
    }
};
} // namespace

void QVXCurveFit::SetFitType(int32_t fitType)
{
    m_fitType = fitType;
    m_correlation = 0.0;
    m_meanY = 0.0;
    m_meanX = 0.0;
    m_standardError = 0.0;
    m_slope = 0.0;
    m_intercept = 0.0;
}

bool QVXCurveFit::Fit(std::span<const double> xs, std::span<const double> ys, int first, int last,
                      bool enabled)
{
    if (!enabled)
        return false;
    if (m_fitType == FIT_NONE)
        return true;
    if (!IsBuiltType(m_fitType) || last < first || first < 0)
        return false;
    const size_t lastIndex = static_cast<size_t>(last);
    if (lastIndex >= xs.size() || lastIndex >= ys.size())
        return false;

    const bool logX = m_fitType == FIT_LOG;
    Sums sums;
    std::vector<double> usedX;
    std::vector<double> usedY;
    usedX.reserve(lastIndex - static_cast<size_t>(first) + 1);
    usedY.reserve(usedX.capacity());
    for (size_t i = static_cast<size_t>(first); i <= lastIndex; ++i)
    {
        // A logarithm needs a positive x.
        if (logX && !(xs[i] > 0.0))
            continue;
        sums.Add(logX ? std::log10(xs[i]) : xs[i], ys[i]);
        usedX.push_back(xs[i]);
        usedY.push_back(ys[i]);
    }
    m_pointCount = static_cast<int>(usedX.size());
    if (m_pointCount == 0)
    {
        m_correlation = 0.0;
        return false;
    }

    const double m = m_pointCount;
    // Rounding can leave a sum of squares a hair below zero.
    const double SSxx = std::max(0.0, sums.xx - sums.x * sums.x / m);
    const double SSyy = std::max(0.0, sums.yy - sums.y * sums.y / m);
    const double SSxy = sums.xy - sums.x * sums.y / m;
    const double D = std::sqrt(SSyy) * std::sqrt(SSxx);
    m_correlation = D != 0.0 ? SSxy / D : 0.0;

    if (m_fitType == FIT_NORMAL_EQUATIONS)
    {
        const double A = sums.xx != 0.0 ? m - sums.x * sums.x / sums.xx : 0.0;
        if (std::fabs(A) > 0.0 && std::fabs(sums.xx) > 0.0)
        {
            m_intercept = (sums.y - sums.x * sums.xy / sums.xx) / A;
            m_slope = (sums.xy - m_intercept * sums.x) / sums.xx;
        }
        else if (std::fabs(SSxx) > 0.0)
        {
            m_slope = SSxy / SSxx;
            m_intercept = (sums.y - m_slope * sums.x) / m;
        }
        else
        {
            m_slope = 0.0;
            m_intercept = 0.0;
        }
    }
    else
    {
        if (SSxx == 0.0)
            return false;
        m_slope = SSxy / SSxx;
        m_intercept = sums.y / m - m_slope * sums.x / m;
    }

    double squaredResiduals = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    for (size_t i = 0; i < usedX.size(); ++i)
    {
        const double residual = usedY[i] - Evaluate(usedX[i]);
        squaredResiduals += residual * residual;
        sumX += usedX[i];
        sumY += usedY[i];
    }
    m_standardError = m_pointCount > 2 ? std::sqrt(squaredResiduals / (m - 2.0)) : 0.0;
    m_meanX = sumX / m;
    m_meanY = sumY / m;
    return true;
}

double QVXCurveFit::Evaluate(double x) const
{
    switch (m_fitType)
    {
    case FIT_LINEAR:
    case FIT_NORMAL_EQUATIONS:
        return m_slope * x + m_intercept;
    case FIT_LOG:
        return x > 0.0 ? m_intercept + m_slope * std::log10(x) : 0.0;
    default:
        return 0.0;
    }
}
