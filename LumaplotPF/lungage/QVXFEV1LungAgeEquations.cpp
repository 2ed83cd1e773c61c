/*
 * Turns sex, ethnic group, age and height into a predicted FEV1. CoefficientsFor picks one of
 * twelve constant coefficient sets, and PredictedFEV1 evaluates the polynomial with it. Nothing is
 * stored between calls.
 */
#include "QVXFEV1LungAgeEquations.h"

namespace
{
using Coefficients = QVXFEV1LungAgeEquations::Coefficients;

// Age at which the adult set takes over.
constexpr double MALE_ADULT_AGE = 20.0;
constexpr double FEMALE_ADULT_AGE = 18.0;

// Within each group the young and adult sets of a sex share the same height coefficient, so the
// change of set at the adult age alters only the age part.
struct GroupSets
{
    Coefficients maleYoung;
    Coefficients maleAdult;
    Coefficients femaleYoung;
    Coefficients femaleAdult;
};

// FEV1 coefficients as published, by ethnic group.
constexpr GroupSets CAUCASIAN = {{-0.7453, -0.04106, 0.004477, 0.00014098},
                                 {0.5536, -0.01303, -0.000172, 0.00014098},
                                 {-0.8710, 0.06537, 0.0, 0.00011496},
                                 {0.4333, -0.00361, -0.000194, 0.00011496}};
constexpr GroupSets AFRICAN_AMERICAN = {{-0.7048, -0.05711, 0.004316, 0.00013194},
                                        {0.3411, -0.02309, 0.0, 0.00013194},
                                        {-0.9630, 0.05799, 0.0, 0.00010846},
                                        {0.3433, -0.01283, -0.000097, 0.00010846}};
constexpr GroupSets MEXICAN_AMERICAN = {{-0.8218, -0.04248, 0.004291, 0.00015104},
                                        {0.6306, -0.02928, 0.0, 0.00015104},
                                        {-0.9641, 0.06490, 0.0, 0.00012154},
                                        {0.4529, -0.01178, -0.000113, 0.00012154}};
} // namespace

bool QVXFEV1LungAgeEquations::CoefficientsFor(int16_t sex, int32_t ethnicGroup, double ageYears,
                                              Coefficients& out)
{
    // Code 0, which the model holds when the demographic item cannot be read, ends in the last
    // branch too.
    const GroupSets& sets = ethnicGroup == AfricanAmerican   ? AFRICAN_AMERICAN
                            : ethnicGroup == MexicanAmerican ? MEXICAN_AMERICAN
                                                             : CAUCASIAN;
    // The comparison is strict, so a male of exactly 20.0 already gets the adult set. For an
    // unknown sex code out is left untouched.
    if (sex == Male)
        out = ageYears < MALE_ADULT_AGE ? sets.maleYoung : sets.maleAdult;
    else if (sex == Female)
        out = ageYears < FEMALE_ADULT_AGE ? sets.femaleYoung : sets.femaleAdult;
    else
        return false;
    return true;
}

double QVXFEV1LungAgeEquations::PredictedFEV1(int16_t sex, int32_t ethnicGroup, double ageYears,
                                              double heightCm)
{
    Coefficients c;
    if (!CoefficientsFor(sex, ethnicGroup, ageYears, c))
        return 0.0;
    // Example: a Caucasian male of 40 years and 175 cm gives 0.5536 - 0.5212 - 0.2752 + 4.3175 =
    // 4.0747 L. The result is not clamped, so a small height can make it negative.
    return c.b0 + c.b1 * ageYears + c.b2 * ageYears * ageYears + c.b3 * heightCm * heightCm;
}
