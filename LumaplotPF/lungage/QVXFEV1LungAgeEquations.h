#pragma once

#include <cstdint>

// Predicted FEV1 of the NHANES III spirometric reference equations
// (Hankinson, Odencrantz and Fedan, 1999):
//   FEV1 [L] = b0 + b1 * age + b2 * age^2 + b3 * height^2, height in cm.
// Males use the under-20 set below 20 years, females the under-18 set below
// 18 years; each sex and ethnic group has its own sets. The equations were
// fitted on ages 8 to 80; the lung-age graph evaluates them up to 100.
class QVXFEV1LungAgeEquations
{
public:
    enum Sex : int16_t
    {
        Male = 1,
        Female = 2,
    };
    // Ethnic-group codes of the demographic item; any other code counts as Caucasian.
    enum EthnicGroup : int32_t
    {
        Caucasian = 1,
        AfricanAmerican = 2,
        MexicanAmerican = 3,
    };

    struct Coefficients
    {
        double b0 = 0.0;
        double b1 = 0.0; // per year
        double b2 = 0.0; // per year squared
        double b3 = 0.0; // per cm squared
    };

    // The set for a sex, group and age; false for a sex code other than 1 and 2.
    static bool CoefficientsFor(int16_t sex, int32_t ethnicGroup, double ageYears, Coefficients& out);
    // 0.0 for a sex code other than 1 and 2.
    static double PredictedFEV1(int16_t sex, int32_t ethnicGroup, double ageYears, double heightCm);
};
