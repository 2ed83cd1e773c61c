#pragma once

#include <cstdint>
#include <span>

// A least-squares curve through a window of (x, y) points: set the type,
// fit, then read the coefficients and statistics or evaluate the curve.
// Calculations use it for straight lines and for the logarithmic form;
// nothing here depends on a screen.
//
// Types built so far (others answer false from Fit and 0 from Evaluate):
//   FIT_LINEAR             y = slope x + intercept, ordinary least squares
//   FIT_LOG                y = intercept + slope log10 x; a point whose x is
//                          0 or less has no logarithm and is left out
//   FIT_NORMAL_EQUATIONS   y = slope x + intercept solved from the normal
//                          equations; it never fails on its points (a
//                          window without spread in x gives 0 and 0)
class QVXCurveFit
{
public:
    static constexpr int32_t FIT_NONE = 0;
    static constexpr int32_t FIT_LINEAR = 1;
    static constexpr int32_t FIT_LOG = 3;
    static constexpr int32_t FIT_NORMAL_EQUATIONS = 9;

    QVXCurveFit() = default;
    virtual ~QVXCurveFit() = default;

    // Stores the type and sets every result to 0.
    void SetFitType(int32_t fitType);
    int32_t GetFitType() const { return m_fitType; }

    // Fits the points first..last (both included). False, changing nothing,
    // when enabled is false, when the window is empty or does not lie inside
    // both arrays, or for a type not built. A linear or log fit whose points
    // have no spread in x answers false and keeps its earlier slope and
    // intercept (its correlation is then 0). FIT_NONE answers true and
    // changes nothing.
    bool Fit(std::span<const double> xs, std::span<const double> ys, int first, int last, bool enabled);

    // The fitted curve at x; 0.0 for FIT_NONE, and for the log form at an x
    // of 0 or less.
    double Evaluate(double x) const;

    double GetSlope() const { return m_slope; }
    double GetIntercept() const { return m_intercept; }
    // Of the values the fit was made on (log10 x for the log form).
    double GetCorrelation() const { return m_correlation; }
    // sqrt(sum of squared residuals / (points - 2)), residuals in the units
    // of y; 0.0 for two points or fewer.
    double GetStandardError() const { return m_standardError; }
    // Of the points that entered the fit, untransformed.
    double GetMeanX() const { return m_meanX; }
    double GetMeanY() const { return m_meanY; }
    // Points that entered the fit.
    int GetPointCount() const { return m_pointCount; }

private:
    int32_t m_fitType = FIT_NONE;
    int m_pointCount = 0;
    double m_correlation = 0.0;
    double m_meanY = 0.0;
    double m_meanX = 0.0;
    double m_standardError = 0.0;
    double m_slope = 0.0;
    double m_intercept = 0.0;
};
