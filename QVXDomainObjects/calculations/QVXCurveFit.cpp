/*
 * Fits one of several curve forms to a window of points, then evaluates, samples or prints the
 * result. Fit checks the window and branches on the stored type; the regression forms share one
 * set of sums over raw or log10 values, while the fixed-slope and reference forms bypass them.
 * FitBest runs Fit for one candidate form after another, so the two call each other. Evaluate
 * depends on the stored type, slope and intercept, and FitRegression uses it for its residuals, so
 * the coefficients must be final by then.
 */
#include "QVXCurveFit.h"

#include "QVXFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// The fixed-slope forms start their search for the lowest intercept here,
// so the intercept never exceeds it.
constexpr double fixedSlopeInterceptStart = 99999.0;

bool TakesLogOfX(int32_t fitType)
{
    return fitType == QVXCurveFit::FIT_LOG || fitType == QVXCurveFit::FIT_POWER;
}

bool TakesLogOfY(int32_t fitType)
{
    return fitType == QVXCurveFit::FIT_EXPONENTIAL || fitType == QVXCurveFit::FIT_POWER;
}

// The range test relies on the types from FIT_LINEAR to FIT_POWER being consecutive numbers, as
// does the loop in FitBest.
bool IsRegression(int32_t fitType)
{
    return (fitType >= QVXCurveFit::FIT_LINEAR && fitType <= QVXCurveFit::FIT_POWER) ||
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

// The fixed reference curve: a product of two lines around its centre.
double ReferenceCurve(double x)
{
    const double u = x - 0.29584225;
    return 156.24019 + 102.9681025 *
                           (1.0 - (u - 0.062274155) * (-50.45976622410037) * 0.0003731970108234258) *
                           (1.0 + (u + 0.062274155) * (-25.349394453303663) * 0.0003731970108234258);
}
} // namespace

// Leaves the type, the window bounds, the point count and the kept points alone.
void QVXCurveFit::ClearResults()
{
    m_correlation = 0.0;
    m_meanY = 0.0;
    m_meanX = 0.0;
    m_standardError = 0.0;
    m_slope = 0.0;
    m_intercept = 0.0;
}

void QVXCurveFit::SetFitType(int32_t fitType)
{
    m_fitType = fitType;
    ClearResults();
    m_equationText.clear();
}

bool QVXCurveFit::Fit(std::span<const double> xs, std::span<const double> ys, int first, int last,
                      bool enabled)
{
    if (!enabled)
        return false;
    // Answered before the window is looked at, so even bounds outside the arrays give true.
    if (m_fitType == FIT_NONE)
        return true;
    // A window reaching outside the arrays is refused before anything changes.
    if (first < 0 || (last >= first && (size_t(last) >= xs.size() || size_t(last) >= ys.size())))
        return false;
    if (m_fitType == FIT_BEST)
    {
        FitBest(xs, ys, first, last, enabled);
        return true;
    }
    if (m_fitType == FIT_REFERENCE)
        return CopyPoints(xs, ys, first, last, enabled);
    if (!IsRegression(m_fitType) && m_fitType != FIT_SLOPE_ONE && m_fitType != FIT_SLOPE_TEN)
        return false;

    m_first = first;
    m_last = last;
    // Both ends count: first 2 and last 5 give 4 points, while first 3 and last 2 give 0 and are
    // refused below.
    m_pointCount = last - first + 1;
    if (m_pointCount < 1)
        return false;
    m_inputX.clear();
    m_inputY.clear();
    const auto window = [&](std::span<const double> values)
    { return values.subspan(size_t(first), size_t(m_pointCount)); };
    if (m_fitType == FIT_SLOPE_ONE || m_fitType == FIT_SLOPE_TEN)
    {
        FitFixedSlope(window(xs), window(ys));
        return true;
    }
    return FitRegression(window(xs), window(ys));
}

void QVXCurveFit::FitFixedSlope(std::span<const double> xs, std::span<const double> ys)
{
    m_slope = m_fitType == FIT_SLOPE_ONE ? 1.0 : 10.0;
    m_intercept = fixedSlopeInterceptStart;
    // The smallest y - slope * x wins. With slope 1, the points (1, 3) and (2, 3) give 2 and 1, so
    // the intercept is 1: the line touches the second point and runs below the first.
    for (size_t i = 0; i < xs.size(); ++i)
        m_intercept = std::min(m_intercept, ys[i] - m_slope * xs[i]);
}

bool QVXCurveFit::FitRegression(std::span<const double> xs, std::span<const double> ys)
{
    const bool logX = TakesLogOfX(m_fitType);
    const bool logY = TakesLogOfY(m_fitType);
    // A point enters the sums only where its logarithms exist.
    auto enters = [&](size_t i) { return (!logX || xs[i] > 0.0) && (!logY || ys[i] > 0.0); };

    Sums sums;
    int entered = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        // Points are kept even when their logarithm does not exist, so the kept arrays can be
        // longer than the point count.
        m_inputX.push_back(xs[i]);
        m_inputY.push_back(ys[i]);
        if (!enters(i))
            continue;
        sums.Add(logX ? std::log10(xs[i]) : xs[i], logY ? std::log10(ys[i]) : ys[i]);
        ++entered;
    }
    m_pointCount = entered;
    if (entered == 0)
    {
        m_correlation = 0.0;
        return false;
    }

    const double m = entered;
    // Rounding can leave a sum of squares a hair below zero.
    const double SSxx = std::max(0.0, sums.xx - sums.x * sums.x / m);
    const double SSyy = std::max(0.0, sums.yy - sums.y * sums.y / m);
    const double SSxy = sums.xy - sums.x * sums.y / m;
    // D is 0 when x or y has no spread; the correlation is then 0 instead of the result of a
    // division by zero.
    const double D = std::sqrt(SSyy) * std::sqrt(SSxx);
    m_correlation = D != 0.0 ? SSxy / D : 0.0;

    if (m_fitType == FIT_NORMAL_EQUATIONS)
    {
        // For x = 1, 2, 3 and y = 2, 4, 6 the sums are x 6, y 12, xy 28 and xx 14. A is 3 - 36/14,
        // about 0.43, the intercept (12 - 6 * 28/14) / A = 0 and the slope 28/14 = 2. With equal x
        // values A comes to 0, up to rounding, hence the other branches.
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
        // Returns before the slope, intercept, standard error and means are written, so they keep
        // their earlier values. For x = 2, 2, 2 the spread is 12 - 36/3 = 0.
        if (SSxx == 0.0)
            return false;
        m_slope = SSxy / SSxx;
        m_intercept = sums.y / m - m_slope * sums.x / m;
        // The fit gave the logarithm of the factor, while Evaluate multiplies by the factor
        // itself: a fitted 2 becomes 100. The slope needs no such step.
        if (logY)
            m_intercept = std::pow(10.0, m_intercept);
    }

    // Residuals and means over the points that entered the sums, in the
    // units of the data.
    double squaredResiduals = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        if (!enters(i))
            continue;
        const double residual = ys[i] - Evaluate(xs[i]);
        squaredResiduals += residual * residual;
        sumX += xs[i];
        sumY += ys[i];
    }
    // Two coefficients were fitted, which leaves m - 2 degrees of freedom; two points would divide
    // by zero.
    m_standardError = entered > 2 ? std::sqrt(squaredResiduals / (m - 2.0)) : 0.0;
    m_meanX = sumX / m;
    m_meanY = sumY / m;
    return true;
}

bool QVXCurveFit::FitBest(std::span<const double> xs, std::span<const double> ys, int first, int last,
                          bool enabled)
{
    int32_t chosen = FIT_LINEAR;
    double chosenDistance = 0.0;
    for (int32_t fitType = FIT_LINEAR; fitType <= FIT_POWER; ++fitType)
    {
        // Zeroes the correlation first, so a form whose fit fails scores distance 1 instead of
        // inheriting the previous form's value.
        SetFitType(fitType);
        Fit(xs, ys, first, last, enabled);
        // Direction does not matter: r = -0.98 lies 0.02 away and beats r = 0.95 at 0.05.
        const double distance = std::fabs(std::fabs(m_correlation) - 1.0);
        // Strictly nearer only: on a tie the lower type stays.
        if (fitType == FIT_LINEAR || distance < chosenDistance)
        {
            chosen = fitType;
            chosenDistance = distance;
        }
    }
    // The loop ends with the object set to FIT_POWER, so the winner has to be set and fitted once
    // more.
    SetFitType(chosen);
    return Fit(xs, ys, first, last, enabled);
}

bool QVXCurveFit::CopyPoints(std::span<const double> xs, std::span<const double> ys, int first, int last,
                             bool enabled)
{
    if (!enabled)
        return false;
    // Repeats the check in Fit because this method is public and can be called directly.
    if (first < 0 || (last >= first && (size_t(last) >= xs.size() || size_t(last) >= ys.size())))
        return false;
    m_first = first;
    m_last = last;
    m_pointCount = last - first + 1;
    if (m_pointCount < 1)
        return false;
    m_inputX.assign(xs.begin() + first, xs.begin() + last + 1);
    m_inputY.assign(ys.begin() + first, ys.begin() + last + 1);
    ClearResults();
    return true;
}

double QVXCurveFit::Evaluate(double x) const
{
    switch (m_fitType)
    {
    case FIT_LINEAR:
    case FIT_SLOPE_ONE:
    case FIT_SLOPE_TEN:
    case FIT_NORMAL_EQUATIONS:
        return m_slope * x + m_intercept;
    case FIT_EXPONENTIAL:
        return m_intercept * std::pow(10.0, m_slope * x);
    case FIT_LOG:
        return x > 0.0 ? m_intercept + m_slope * std::log10(x) : 0.0;
    case FIT_POWER:
        return x < 0.0 ? 0.0 : m_intercept * std::pow(x, m_slope);
    case FIT_REFERENCE:
        return ReferenceCurve(x);
    default:
        return 0.0;
    }
}

void QVXCurveFit::GenerateCurve(int n, double from, double to, std::vector<double>& outX,
                                std::vector<double>& outY) const
{
    if (n <= 1)
        return;
    outX.clear();
    outY.clear();
    outX.reserve(size_t(n));
    outY.reserve(size_t(n));
    // n points span n - 1 steps: 5 points from 0 to 10 lie 2.5 apart. The test above keeps the
    // divisor from being 0.
    const double step = (to - from) / (n - 1);
    double x = from;
    for (int i = 0; i < n; ++i)
    {
        outX.push_back(x);
        outY.push_back(Evaluate(x));
        x += step;
    }
}

std::string QVXCurveFit::GetEquationText()
{
    if (m_fitType == FIT_NONE)
        return {};
    // For the exponential and power forms this is already the factor, not its logarithm: intercept
    // 100 and slope 0.5 print as "100.00 * 10^(0.50 X)".
    const std::string intercept = QVXFormat("%0.2f", m_intercept);
    const std::string slope = QVXFormat("%0.2f", m_slope);
    switch (m_fitType)
    {
    case FIT_LINEAR:
    case FIT_SLOPE_ONE:
    case FIT_SLOPE_TEN:
    case FIT_NORMAL_EQUATIONS:
        m_equationText = QVXFormat("%s + %s X", intercept.c_str(), slope.c_str());
        break;
    case FIT_EXPONENTIAL:
        m_equationText = QVXFormat("%s * 10^(%s X)", intercept.c_str(), slope.c_str());
        break;
    case FIT_LOG:
        m_equationText = QVXFormat("%s + %s log(X)", intercept.c_str(), slope.c_str());
        break;
    case FIT_POWER:
        m_equationText = QVXFormat("%s * X^%s ", intercept.c_str(), slope.c_str());
        break;
    default:
        m_equationText.clear();
        break;
    }
    return m_equationText;
}
