/*
 * Keeps no values: Add folds each into running totals, from which the mean and deviation are
 * computed on request.
 */
#include "QVXRunningStats.h"

#include <cmath>

QVXRunningStats::QVXRunningStats()
{
    Clear();
}

void QVXRunningStats::Clear()
{
    count = 0.0;
    sum = 0.0;
    sumOfSquares = 0.0;
    minimum = 0.0;
    maximum = 0.0;
}

void QVXRunningStats::Add(double x)
{
    if (count == 0.0)
    {
        // Without this, the zero from Clear would stay the minimum of an all-positive series.
        minimum = x;
        maximum = x;
    }
    count += 1.0;
    sum += x;
    sumOfSquares += x * x;
    if (x < minimum)
        minimum = x;
    if (x > maximum)
        maximum = x;
}

double QVXRunningStats::GetMean() const
{
    if (count == 0.0)
        return 0.0;
    return sum / count;
}

double QVXRunningStats::GetStdDev() const
{
    if (count <= 1.0)
        return 0.0;
    // Rounding can leave equal values a tiny negative spread.
    const double spread = sumOfSquares * count - sum * sum;
    if (spread <= 0.0)
        return 0.0;
    // For 2 and 4, spread is 20 * 2 - 36 = 4, giving sqrt(4 / 2), about 1.414.
    return std::sqrt(spread / ((count - 1.0) * count));
}
