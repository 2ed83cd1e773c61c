#pragma once

#include <cstdint>

// Least-squares line y = slope * x + intercept through points added one at
// a time; only the running sums are kept.
class QVXLinearRegression
{
public:
    QVXLinearRegression();
    virtual ~QVXLinearRegression() = default;

    void Clear();
    void AddPoint(double x, double y);
    // Always writes both. A line that cannot be fitted (no points, every x
    // 0, or every x the same) gives slope 0 and intercept 0.
    void GetLine(double& slope, double& intercept) const;

private:
    int32_t m_pointCount;
    double m_sumX;
    double m_sumXSquared;
    double m_sumY;
    double m_sumXY;
};
