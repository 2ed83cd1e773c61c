// The impedance fit of the FOT effort and the polynomial arithmetic its
// indices are built from.
#include "QVXFOTEffort.h"

#include "QVXAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// A fitted degree must lower the residual variance by this ratio to count.
constexpr double VarianceImprovement = 1.001;
// More points than a frequency table is meant to hold.
constexpr int LargestPointCount = 24;
// A rise above zero and back that falls wholly between two scan points goes unnoticed.
constexpr double ResonanceStepHz = 0.5;
// Used both as a width in Hz and as a magnitude of the polynomial's value.
constexpr double ResonanceTolerance = 0.0001;
// Regula falsi converges long before this; the cap only guards odd input.
constexpr int MaxResonanceIterations = 1000;

double Power(double x, int exponent)
{
    double value = 1.0;
    for (int k = 0; k < exponent; ++k)
        value *= x;
    return value;
}
} // namespace

// Compares residual variances instead of residual sums, because the sums can only fall as the
// degree rises. For sums 12, 4 and 3.9 over 8 points the variances are 12/7 = 1.71, 4/6 = 0.67 and
// 3.9/5 = 0.78, so degree 1 is chosen.
int QVXFOTEffort::ChooseFitDegree(const std::vector<double>& residualSums, int pointCount)
{
    const int n = static_cast<int>(residualSums.size()) - 1;
    if (n <= 0)
        return 0;
    std::vector<double> variances(residualSums.size());
    // A polynomial of degree j spends j + 1 of the points on its coefficients. FitImpedance keeps
    // the degree at least 3 below the point count, so the divisor is at least 2 for its calls.
    for (int j = 0; j <= n; ++j)
        variances[static_cast<size_t>(j)] = residualSums[static_cast<size_t>(j)] / (pointCount - 1 - j);
    double minimum = residualSums[static_cast<size_t>(n)];
    int candidate = n;
    for (int j = 0; j <= n; ++j)
    {
        if (variances[static_cast<size_t>(j)] < minimum)
        {
            minimum = variances[static_cast<size_t>(j)];
            candidate = j;
        }
    }
    if (candidate > 0 && candidate < n)
        return candidate;
    // With the minimum at either end, the degrees are walked from the top down to the first step
    // that still lowers the variance by the ratio, and the result is one above that step, at most
    // n. Variances 4, 2, 1.9999 and 1.9998 pass over k = 3 and k = 2, stop at k = 1 with a ratio
    // of 2, and give degree 2.
    for (int k = n; k >= 1; --k)
        if (variances[static_cast<size_t>(k - 1)] / variances[static_cast<size_t>(k)] >= VarianceImprovement)
            return std::min(k + 1, n);
    return n;
}

// Fits on polynomials that are orthonormal over the selected points, built one degree at a time by
// a three-term recurrence. Each coefficient is then independent of the higher ones, so a lower
// degree is obtained by leaving terms out, without a new fit. ScreenCoherence must have run for
// this table, since its mask selects the points.
void QVXFOTEffort::FitImpedance(double lowestFrequency, double highestFrequency, int maxDegree,
                                int fixedDegree)
{
    std::vector<double>& resistanceFit = m_values.resistanceFitCoefficients;
    std::vector<double>& reactanceFit = m_values.reactanceFitCoefficients;
    // Cleared before any check, so each early return below means that there is no fit.
    resistanceFit.clear();
    reactanceFit.clear();
    const QVXFOTFilterData& results = m_values.results;
    const std::vector<double>& f = results.GetFrequencies();
    const std::vector<double>& R = results.GetColumn3();
    const std::vector<double>& X = results.GetColumn4();
    const std::vector<int32_t>& mask = m_screening.coherenceMask;
    if (f.empty())
        return;
    // Only reported; the fit goes on with all the points.
    if (results.GetCount() > LargestPointCount)
        QVX_REPORT("Invalid Freq Count: %d.", results.GetCount());

    // A point needs its mask, R and X entries to take part.
    std::vector<size_t> selected;
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i] >= lowestFrequency && f[i] <= highestFrequency && i < mask.size() && mask[i] == 1 &&
            i < R.size() && i < X.size())
            selected.push_back(i);
    const int N = static_cast<int>(selected.size());
    if (N <= 3)
        return;
    // Six points with a maximum degree of 5 give degree 3, which leaves residual freedom for the
    // variance comparison.
    int n = std::min(std::min(maxDegree, MaxFitDegree), N - 3);
    if (fixedDegree >= 0)
    {
        // A fixed degree that the points cannot support gives no fit instead of a lower degree.
        if (n < fixedDegree)
            return;
        n = fixedDegree;
    }
    if (n < 0)
        return;

    const size_t rows = static_cast<size_t>(n) + 1;
    // l holds the sums of f^0 to f^(2n), which every inner product of two basis polynomials
    // reduces to; m and t hold the sums of R and X times f^0 to f^n. For n = 3 that is 7 entries
    // in l and 4 each in m and t.
    std::vector<double> l(2 * rows - 1, 0.0);
    std::vector<double> m(rows, 0.0);
    std::vector<double> t(rows, 0.0);
    double SR = 0.0;
    double SX = 0.0;
    for (size_t i : selected)
    {
        double power = 1.0;
        for (size_t k = 0; k < l.size(); ++k)
        {
            l[k] += power;
            if (k < rows)
            {
                m[k] += R[i] * power;
                t[k] += X[i] * power;
            }
            power *= f[i];
        }
        SR += R[i] * R[i];
        SX += X[i] * X[i];
    }

    // Row j: the monomial coefficients of the orthonormal polynomial p_j.
    std::vector<std::vector<double>> P(rows, std::vector<double>(rows, 0.0));
    std::vector<double> a(rows, 0.0);
    std::vector<double> b(rows, 0.0);
    std::vector<double> rssR(rows, 0.0);
    std::vector<double> rssX(rows, 0.0);
    // l[0] is the number of selected points, so p_0 is the constant 1/sqrt(N), and the first
    // residual is the scatter about the mean. Four points with R = 2 give a[0] = 0.5 * 8 = 4 and a
    // residual of 16 - 16 = 0.
    P[0][0] = 1.0 / std::sqrt(l[0]);
    a[0] = P[0][0] * m[0];
    b[0] = P[0][0] * t[0];
    rssR[0] = SR - a[0] * a[0];
    rssX[0] = SX - b[0] * b[0];
    if (n >= 1)
    {
        // p_1 is (f - mu) / s, with mu the mean frequency and s^2 the sum of squared deviations.
        // For 4, 8, 12 and 16 Hz, mu = 40 / 4 = 10 and s^2 = 480 - 40 * 10 = 80.
        const double mu = l[1] / l[0];
        const double squared = l[2] - l[1] * mu;
        // All selected frequencies alike: no line through them.
        if (!(squared > 0.0) || !std::isfinite(squared))
            return;
        const double s = std::sqrt(squared);
        P[1][0] = -mu / s;
        P[1][1] = 1.0 / s;
        a[1] = m[1] / s - mu / s * m[0];
        b[1] = t[1] / s - mu / s * t[0];
        rssR[1] = rssR[0] - a[1] * a[1];
        rssX[1] = rssX[0] - b[1] * b[1];
    }
    for (int j = 1; j < n; ++j)
    {
        const std::vector<double>& pj = P[static_cast<size_t>(j)];
        const std::vector<double>& pPrevious = P[static_cast<size_t>(j - 1)];
        // alpha is the inner product of f * p_j with p_j. Because p_j is orthogonal to all powers
        // below j, only the two highest coefficients, k = j - 1 and k = j, contribute.
        double alpha = 0.0;
        for (int q = 0; q <= j; ++q)
            for (int k = j - 1; k <= j; ++k)
                alpha += pj[static_cast<size_t>(q)] * pj[static_cast<size_t>(k)] *
                         l[static_cast<size_t>(q + k + 1)];
        // The inner product of f * p_j with p_(j-1) equals this ratio of leading coefficients, so
        // no sum is needed.
        const double beta = pPrevious[static_cast<size_t>(j - 1)] / pj[static_cast<size_t>(j)];
        // Q is (f - alpha) * p_j - beta * p_(j-1), not yet normalized. The two highest
        // coefficients take no beta term, because p_(j-1) ends at power j - 1.
        std::vector<double> Q(rows, 0.0);
        Q[static_cast<size_t>(j + 1)] = pj[static_cast<size_t>(j)];
        Q[static_cast<size_t>(j)] = pj[static_cast<size_t>(j - 1)] - alpha * pj[static_cast<size_t>(j)];
        for (int k = 1; k <= j - 1; ++k)
            Q[static_cast<size_t>(k)] = pj[static_cast<size_t>(k - 1)] - alpha * pj[static_cast<size_t>(k)] -
                                        beta * pPrevious[static_cast<size_t>(k)];
        Q[0] = -alpha * pj[0] - beta * pPrevious[0];
        double sum = 0.0;
        for (int q = 0; q <= j + 1; ++q)
            sum += Q[static_cast<size_t>(q)] * l[static_cast<size_t>(q + j + 1)];
        // Q is orthogonal to all lower powers, so its squared norm is its leading coefficient
        // times its inner product with f^(j+1). The highest sum read is l[2j + 2], which stays
        // within l because j is below n.
        const double squaredNorm = Q[static_cast<size_t>(j + 1)] * sum;
        // The points cannot carry a higher degree: keep those built.
        if (!(squaredNorm > 0.0) || !std::isfinite(squaredNorm))
        {
            n = j;
            break;
        }
        const double norm = std::sqrt(squaredNorm);
        std::vector<double>& next = P[static_cast<size_t>(j + 1)];
        for (size_t q = 0; q < rows; ++q)
            next[q] = Q[q] / norm;
        double aNext = 0.0;
        double bNext = 0.0;
        for (size_t q = 0; q < rows; ++q)
        {
            aNext += next[q] * m[q];
            bNext += next[q] * t[q];
        }
        a[static_cast<size_t>(j + 1)] = aNext;
        b[static_cast<size_t>(j + 1)] = bNext;
        // Orthonormality makes each new term lower the residual sum by exactly the square of its
        // coefficient.
        rssR[static_cast<size_t>(j + 1)] = rssR[static_cast<size_t>(j)] - aNext * aNext;
        rssX[static_cast<size_t>(j + 1)] = rssX[static_cast<size_t>(j)] - bNext * bNext;
    }
    const size_t used = static_cast<size_t>(n) + 1;
    // Cut to the degrees actually built; the untouched zeros beyond an early stop would otherwise
    // look like perfect fits to ChooseFitDegree.
    rssR.resize(used);
    rssX.resize(used);
    const int degreeR = fixedDegree >= 0 ? n : ChooseFitDegree(rssR, N);
    const int degreeX = fixedDegree >= 0 ? n : ChooseFitDegree(rssX, N);
    // Both sets get the length of the highest degree built, even where a lower one was chosen: the
    // coefficients above the chosen degree stay 0, so the length does not tell the degree.
    resistanceFit.assign(used, 0.0);
    reactanceFit.assign(used, 0.0);
    for (size_t j = 0; j < used; ++j)
    {
        for (size_t q = 0; q < used; ++q)
        {
            if (static_cast<int>(j) <= degreeR)
                resistanceFit[q] += a[j] * P[j][q];
            if (static_cast<int>(j) <= degreeX)
                reactanceFit[q] += b[j] * P[j][q];
        }
    }
}

double QVXFOTEffort::EvaluatePolynomial(const std::vector<double>& coefficients, double x)
{
    if (coefficients.empty())
        return 0.0;
    // Horner's scheme from the highest coefficient down: 2, 3, 1 at x = 2 gives 1 * 2 + 3 = 5,
    // then 5 * 2 + 2 = 12.
    double value = coefficients.back();
    for (size_t j = coefficients.size() - 1; j-- > 0;)
        value = value * x + coefficients[j];
    return value;
}

// The mean of x^(p-1) is (b^p - a^p) / (p * (b - a)); over [2, 4] the mean of x is (16 - 4) / 2 /
// 2 = 3. The vector must arrive empty for entry k to be the mean of x^k, as the callers rely on.
void QVXFOTEffort::BuildPowerMeans(std::vector<double>& means, int count, double a, double b)
{
    means.push_back(1.0);
    for (int power = 2; power <= count + 1; ++power)
    {
        // Over no width the mean is the value at the point.
        if (b == a)
            means.push_back(Power(a, power - 1));
        else
            means.push_back((Power(b, power) - Power(a, power)) / (b - a) / power);
    }
}

double QVXFOTEffort::PolynomialMean(const std::vector<double>& coefficients, double a, double b)
{
    if (coefficients.empty())
        return 0.0;
    std::vector<double> means;
    BuildPowerMeans(means, static_cast<int>(coefficients.size()) - 1, a, b);
    double mean = 0.0;
    // The mean of a sum is the sum of the means: coefficients 1 and 2 over [2, 4] give 1 + 2 * 3 =
    // 7.
    for (size_t j = 0; j < coefficients.size(); ++j)
        mean += coefficients[j] * means[j];
    return mean;
}

double QVXFOTEffort::PolynomialMeanSlope(const std::vector<double>& coefficients, double a, double b)
{
    if (coefficients.size() < 2)
        return 0.0;
    std::vector<double> means;
    BuildPowerMeans(means, static_cast<int>(coefficients.size()) - 2, a, b);
    double slope = 0.0;
    // Coefficient j of the polynomial contributes j * x^(j-1) to the derivative, hence means[j -
    // 1]. For 5, 0, 1 over [2, 4] this gives 2 * 1 * 3 = 6, the same as (21 - 9) / 2 between the
    // end points.
    for (size_t j = 1; j < coefficients.size(); ++j)
        slope += static_cast<double>(j) * coefficients[j] * means[j - 1];
    return slope;
}

// Brackets the first change from negative to positive on a half-hertz grid and then narrows it by
// regula falsi. An interval with a above b gives 0.0, which covers a first coherent frequency
// above the band's upper end.
double QVXFOTEffort::FindResonanceFrequency(const std::vector<double>& coefficients, double a, double b)
{
    if (coefficients.empty() || a > b)
        return 0.0;
    // The negative run from a, scanned in half-hertz steps.
    double xl = a;
    double yl = EvaluatePolynomial(coefficients, a);
    for (int step = 0;; ++step)
    {
        const double x = a + step * ResonanceStepHz;
        if (x > b)
            break;
        const double y = EvaluatePolynomial(coefficients, x);
        if (y < 0.0 && yl < 0.0)
        {
            xl = x;
            yl = y;
        }
        else if (y > 0.0 && yl < 0.0)
            break;
    }
    // yl is replaced only by negative values, so a positive one here is the value at a itself.
    if (yl > 0.0)
        return 0.0;
    if (std::fabs(yl) < ResonanceTolerance)
        return xl;
    // Starting the upper end at xl makes the bracket empty when no positive point follows; the
    // refinement is then skipped and the midpoint at the end is xl.
    double xu = xl;
    double yu = yl;
    for (int step = 0;; ++step)
    {
        const double x = xl + step * ResonanceStepHz;
        if (x > b)
            break;
        const double y = EvaluatePolynomial(coefficients, x);
        if (y > 0.0)
        {
            xu = x;
            yu = y;
            break;
        }
    }
    if (std::fabs(yu) < ResonanceTolerance)
        return xu;
    for (int iteration = 0; xu - xl > ResonanceTolerance && iteration < MaxResonanceIterations; ++iteration)
    {
        // yl is negative and yu positive, so the divisor is above zero and x falls inside the
        // bracket. Values of -0.2 at 10 Hz and 0.3 at 10.5 Hz give 10 + 0.5 * 0.2 / 0.5 = 10.2 Hz.
        const double x = xl - (xu - xl) * yl / (yu - yl);
        const double y = EvaluatePolynomial(coefficients, x);
        if (std::fabs(y) < ResonanceTolerance)
            return x;
        // The end with the same sign is replaced, which keeps the crossing between xl and xu.
        if (y < 0.0)
        {
            xl = x;
            yl = y;
        }
        else
        {
            xu = x;
            yu = y;
        }
    }
    return (xu + xl) / 2.0;
}
