#pragma once

// Running count, sum, sum of squares, minimum and maximum of a series of
// values, for its mean and sample standard deviation.
class QVXRunningStats
{
public:
    QVXRunningStats();

    void Clear();
    void Add(double x);
    // 0 when nothing was added.
    double GetMean() const;
    // The sample standard deviation; 0 below two values.
    double GetStdDev() const;

    // Callers read the five members directly, in this order.
    double count;
    double sum;
    double sumOfSquares;
    double minimum;
    double maximum;
};
