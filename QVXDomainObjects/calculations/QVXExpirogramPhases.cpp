/*
 * Finds the phase marks of one breath as sample indexes, from its volumes x and concentrations y.
 * The searches build on one another: the phase-2 start is an input of FindPhase3Start, the phase-3
 * start an input of FindPhase3End, and both bound FindEqualAreaPoint. FindPhase3End refits one
 * line, held by WindowFit, over several volume windows and compares the points with it. Nothing is
 * kept between calls. A start search without a hit returns the index it began from, the equal-area
 * search -1.
 */
#include "QVXExpirogramPhases.h"

#include "QVXAssert.h"
#include "QVXCurveFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr int SMOOTHING_POINTS = 4;
// Volume windows of the plateau fits (litres).
constexpr double LONG_PLATEAU = 1.5;
constexpr double SHORT_PLATEAU = 0.5;
constexpr double PLATEAU_OFFSET = 0.1;
constexpr double WINDOW_WIDTH = 1.0;
constexpr double RESIDUAL_LIMIT_SE = 10.0;
constexpr double END_CUT = 0.16;
constexpr double END_CUT_FALLBACK = 0.75;
constexpr double WINDOW_STEP = 0.4;

int Size(std::span<const double> values)
{
    return static_cast<int>(values.size());
}

double Slope(std::span<const double> x, std::span<const double> y, int p)
{
    if (p < 0 || p + 1 >= Size(x) || p + 1 >= Size(y))
        return 0.0;
    const double step = x[static_cast<size_t>(p + 1)] - x[static_cast<size_t>(p)];
    return step == 0.0 ? 0.0 : (y[static_cast<size_t>(p + 1)] - y[static_cast<size_t>(p)]) / step;
}

// A line through the points of the search range whose x lies in [lo, hi];
// an empty window is reported and keeps the line fitted before.
class WindowFit
{
public:
    // Holds views and a reference, not copies, so the arrays and the search settings must outlive
    // the object.
    WindowFit(std::span<const double> x, std::span<const double> y,
              const QVXExpirogramPhases::Phase3EndSearch& s)
        : m_x(x), m_y(y), m_search(s)
    {
        m_fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    }

    void Fit(double lo, double hi)
    {
        // The two ends close in on the window, which needs x to rise along the fit range. When no
        // x lies inside, last stops at first - 1 and count is 0.
        int first = m_search.fitFirst;
        while (first <= m_search.fitLast && m_x[static_cast<size_t>(first)] < lo)
            ++first;
        int last = m_search.fitLast;
        while (last >= first && m_x[static_cast<size_t>(last)] > hi)
            --last;
        const int count = last - first + 1;
        if (count < 1)
        {
            if (m_search.reportAsSBN2)
                QVX_REPORT("Invalid SBN2 point count: %d.", count);
            else
                QVX_REPORT("Invalid DeltaCO2 point count: %d.", count);
            return;
        }
        m_fit.Fit(m_x, m_y, first, last, true);
    }
    double At(double x) const { return m_fit.Evaluate(x); }
    double StandardError() const { return m_fit.GetStandardError(); }

private:
    std::span<const double> m_x;
    std::span<const double> m_y;
    const QVXExpirogramPhases::Phase3EndSearch& m_search;
    QVXCurveFit m_fit;
};

double Trapezoid(std::span<const double> x, std::span<const double> y, int from, int to)
{
    double area = 0.0;
    for (int i = from; i < to; ++i)
    {
        const auto a = static_cast<size_t>(i);
        area += (x[a + 1] - x[a]) * (y[a] + y[a + 1]) * 0.5;
    }
    return area;
}
} // namespace

std::vector<double> QVXExpirogramPhases::TrailingMean(std::span<const double> values)
{
    std::vector<double> smoothed(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        const size_t first = i >= SMOOTHING_POINTS - 1 ? i - (SMOOTHING_POINTS - 1) : 0;
        double sum = 0.0;
        for (size_t j = first; j <= i; ++j)
            sum += values[j];
        smoothed[i] = sum / static_cast<double>(i - first + 1);
    }
    return smoothed;
}

int QVXExpirogramPhases::FindPhase2Start(std::span<const double> y, int first, int last, double delta)
{
    const int lastP = std::min(last - 3, Size(y) - 3);
    for (int p = std::max(first, 0); p <= lastP; ++p)
        if (y[static_cast<size_t>(p + 2)] - y[static_cast<size_t>(p)] >= delta)
            return p;
    return first;
}

int QVXExpirogramPhases::FindPhase3Start(std::span<const double> x, std::span<const double> smoothed,
                                         int phase2Start, int lastQ, double slopeLimit)
{
    // One flat step ends the rise only if the slope two samples away brings the mean under the
    // limit: slopes of 6 and 1 with a limit of 3 give 3.5, and the search goes on.
    for (int q = phase2Start + 2; q <= lastQ; ++q)
        if ((Slope(x, smoothed, q - 2) + Slope(x, smoothed, q)) * 0.5 < slopeLimit)
            return q;
    return phase2Start;
}

int QVXExpirogramPhases::FindPhase3End(std::span<const double> x, std::span<const double> y,
                                       const Phase3EndSearch& search)
{
    const int count = std::min(Size(x), Size(y));
    const int s = search.phase3Start;
    if (s < 0 || s >= count || search.fitFirst < 0 || search.fitLast >= count)
        return s;
    auto X = [&x](int i) { return x[static_cast<size_t>(i)]; };
    auto Y = [&y](int i) { return y[static_cast<size_t>(i)]; };

    const int lastMaximum = std::min(search.lastMaximum, count - 1);
    int m = s;
    for (int i = s + 1; i <= lastMaximum; ++i)
        if (Y(i) > Y(m))
            m = i;
    const double xs = X(s);
    const double xm = X(m);

    WindowFit fit(x, y, search);
    // The volume between start and maximum picks the first window: 2.0 l fits from 0.5 to 1.5 l
    // past the start, 1.0 l from 0.1 to 0.5 l, and 0.4 l is too short to fit, so the maximum
    // itself is the end.
    if (xs + LONG_PLATEAU >= xm)
    {
        if (xm - xs <= SHORT_PLATEAU)
            return m;
        fit.Fit(xs + PLATEAU_OFFSET, xs + SHORT_PLATEAU);
    }
    else
    {
        fit.Fit(xs + SHORT_PLATEAU, xs + LONG_PLATEAU);
    }

    // Back from the end to the last point that lies on the plateau line.
    int k = std::min(search.end - 2, count - 1);
    while (k > s)
    {
        if (fit.At(X(k)) + search.tolerance >= Y(k))
        {
            ++k;
            break;
        }
        --k;
    }
    // The walk can leave k at count, one past a last sample that lies on the line, or below 0 when
    // end is under 2.
    k = std::clamp(k, 0, count - 1);

    double lo = (X(k) + xs) * 0.5;
    double hi = lo + WINDOW_WIDTH;
    if (hi > xm)
    {
        lo = xm * 0.5;
        hi = lo + WINDOW_WIDTH;
    }
    // A trace with values that are not numbers has no plateau to narrow.
    if (lo < xs || hi > xm || !std::isfinite(lo) || !std::isfinite(hi))
        return k;
    fit.Fit(lo, hi);

    // Where the points leave the line for good.
    const double residualLimit = RESIDUAL_LIMIT_SE * fit.StandardError();
    // The residuals are summed with their sign, so scatter around the line cancels and a lasting
    // drift adds up. With a standard error of 0.02 the limit is 0.2: points each 0.06 above the
    // line pass it at the fourth.
    double residual = 0.0;
    for (int j = k + 1; j <= std::min(search.lastResidual, count - 1); ++j)
    {
        residual += fit.At(X(j)) - Y(j);
        if (std::fabs(residual) > residualLimit)
        {
            k = j;
            break;
        }
    }

    hi = X(k) - END_CUT;
    if (hi < lo)
        hi = (lo + X(k)) * END_CUT_FALLBACK;
    fit.Fit(lo, hi);
    // j walks back from just before the maximum over the points above the line. It is not set back
    // after a refit, so each narrower window goes on where the last one stopped.
    int j = std::max(m - 1, 0);
    for (;;)
    {
        while (j > s && fit.At(X(j)) < Y(j))
            --j;
        if (X(j) > hi)
            return j;
        // Each pass lowers hi, which ends the loop: with lo 2.5 and hi 3.84 the fits end at 3.84,
        // 3.44, 3.04 and 2.64, then k is returned.
        hi -= WINDOW_STEP;
        if (hi <= lo)
            return k;
        fit.Fit(lo, hi);
    }
}

bool QVXExpirogramPhases::MarksFitTrace(int phase2Start, int phase3Start, int phase3End, int count)
{
    return phase2Start >= 0 && phase2Start <= phase3Start && phase3Start <= phase3End && phase3End < count;
}

int QVXExpirogramPhases::FindEqualAreaPoint(std::span<const double> x, std::span<const double> y,
                                            int phase2Start, int phase3Start)
{
    const int count = std::min(Size(x), Size(y));
    if (phase2Start < 0 || phase2Start > phase3Start || phase3Start >= count)
        return -1;
    const double plateau = y[static_cast<size_t>(phase3Start)];
    for (int i = phase2Start + 1; i <= phase3Start - 1; ++i)
    {
        // With x and y both 0, 1, 2, 3, 4 and the marks at 0 and 4, i = 1 leaves 12 - 7.5 = 4.5
        // above against 0.5 below; i = 2 leaves 8 - 6 = 2 against 2 and is returned.
        const double above = (x[static_cast<size_t>(phase3Start)] - x[static_cast<size_t>(i)]) * plateau -
                             Trapezoid(x, y, i, phase3Start);
        if (above <= Trapezoid(x, y, phase2Start, i))
            return i;
    }
    return -1;
}
