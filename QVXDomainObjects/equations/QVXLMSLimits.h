#pragma once

// Limits of normal and z-scores of reference equations in the LMS form
// (Cole's method, as GLI uses it): the median M, the coefficient of
// variation S and the Box-Cox power L of a patient. A value x lies
// z = ((x/M)^L - 1) / (L S) away from the median, and the limit at z = f is
// M (1 + f L S)^(1/L); L of 0 is the log-normal case.
class QVXLMSLimits
{
public:
    // The limit f standard scores below (lower) or above the median; 0 when
    // it cannot be computed (no M or S, or a power base at or below 0).
    static double LimitOfNormal(double median, double power, double variation, double factor, bool upper);

    // The z-score of a value; 0 when it cannot be computed (no value, M or S).
    static double ZScore(double value, double median, double power, double variation);
};
