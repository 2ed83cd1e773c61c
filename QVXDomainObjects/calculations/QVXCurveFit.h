#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A least-squares curve through a window of (x, y) points: set the type,
// fit, then read the coefficients and statistics, evaluate the curve,
// generate points of it for drawing or write its equation. One class serves
// the calculations (straight lines, the log form) and the gas-exchange graph
// (every form a user can choose); nothing here depends on a screen.
//
//   FIT_LINEAR             y = slope x + intercept, ordinary least squares
//   FIT_EXPONENTIAL        y = intercept 10^(slope x), fitted on log10 y
//   FIT_LOG                y = intercept + slope log10 x
//   FIT_POWER              y = intercept x^slope, fitted on log10 x, log10 y
//   FIT_BEST               the one of the four above whose |r| is nearest 1;
//                          after the fit the object holds the chosen type
//   FIT_SLOPE_ONE/TEN      y = 1 x + intercept (10 x + intercept): the line of
//                          that slope on or below every point
//   FIT_REFERENCE          a fixed reference curve; the points are only kept
//   FIT_NORMAL_EQUATIONS   y = slope x + intercept solved from the normal
//                          equations; it never fails on its points (a
//                          window without spread in x gives 0 and 0)
//
// A value that has no logarithm (0 or less) leaves its point out of the
// sums of the forms that take that logarithm.
class QVXCurveFit
{
public:
    static constexpr int32_t FIT_NONE = 0;
    static constexpr int32_t FIT_LINEAR = 1;
    static constexpr int32_t FIT_EXPONENTIAL = 2;
    static constexpr int32_t FIT_LOG = 3;
    static constexpr int32_t FIT_POWER = 4;
    static constexpr int32_t FIT_BEST = 5;
    static constexpr int32_t FIT_SLOPE_ONE = 6;
    static constexpr int32_t FIT_SLOPE_TEN = 7;
    static constexpr int32_t FIT_REFERENCE = 8;
    static constexpr int32_t FIT_NORMAL_EQUATIONS = 9;

    QVXCurveFit() = default;
    virtual ~QVXCurveFit() = default;

    // Stores the type, sets every result to 0 and empties the equation text.
    void SetFitType(int32_t fitType);
    int32_t GetFitType() const { return m_fitType; }

    // Fits the points first..last (both included) by the current type.
    // False, changing nothing, when enabled is false or the window does not
    // lie inside both arrays; false for an empty window, for an unknown type,
    // and for the four regression forms when their points have no spread in
    // x (the earlier slope and intercept stay, the correlation is then 0).
    // FIT_NONE answers true and changes nothing; FIT_BEST answers true
    // whatever its chosen form gave.
    bool Fit(std::span<const double> xs, std::span<const double> ys, int first, int last, bool enabled);
    // The FIT_BEST fit; Fit calls it. Answers what the chosen form's fit gave.
    bool FitBest(std::span<const double> xs, std::span<const double> ys, int first, int last, bool enabled);
    // The FIT_REFERENCE "fit": keeps the window's points, results 0.
    bool CopyPoints(std::span<const double> xs, std::span<const double> ys, int first, int last,
                    bool enabled);

    // The fitted curve at x; 0.0 for FIT_NONE, and for the log and power
    // forms where x has no logarithm (the log form at 0, both below 0).
    double Evaluate(double x) const;

    // n points of the curve from `from` to `to`, evenly spaced (x grows by
    // addition, so the last may differ from `to` by rounding). Fewer than 2
    // points leave both arrays as they were.
    void GenerateCurve(int n, double from, double to, std::vector<double>& outX,
                       std::vector<double>& outY) const;

    // The equation with intercept and slope at two decimals, in the form's
    // pattern ("1.20 + -0.35 X"); empty for FIT_NONE (the stored text then
    // stays), FIT_BEST and FIT_REFERENCE.
    std::string GetEquationText();

    double GetSlope() const { return m_slope; }
    double GetIntercept() const { return m_intercept; }
    // Of the values the fit was made on (the logarithms for the log forms).
    double GetCorrelation() const { return m_correlation; }
    // sqrt(sum of squared residuals / (points - 2)), residuals in the units
    // of y; 0.0 for two points or fewer.
    double GetStandardError() const { return m_standardError; }
    // Of the points that entered the fit, untransformed.
    double GetMeanX() const { return m_meanX; }
    double GetMeanY() const { return m_meanY; }
    // Points that entered the fit (the whole window for the fixed slopes).
    int GetPointCount() const { return m_pointCount; }
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    // The window's points as they were given (empty for the fixed slopes).
    const std::vector<double>& GetInputX() const { return m_inputX; }
    const std::vector<double>& GetInputY() const { return m_inputY; }

private:
    bool FitRegression(std::span<const double> xs, std::span<const double> ys);
    void FitFixedSlope(std::span<const double> xs, std::span<const double> ys);
    void ClearResults();

    int32_t m_fitType = FIT_NONE;
    int m_first = 0;
    int m_last = 0;
    int m_pointCount = 0;
    std::vector<double> m_inputX;
    std::vector<double> m_inputY;
    double m_correlation = 0.0;
    double m_meanY = 0.0;
    double m_meanX = 0.0;
    double m_standardError = 0.0;
    double m_slope = 0.0;
    double m_intercept = 0.0;
    std::string m_equationText;
};
