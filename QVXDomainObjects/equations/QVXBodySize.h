#pragma once

// Body-size measures the predicted-value computations share.
namespace QVXBodySize
{
// Below this height (metres) BMI is 0.
constexpr double MinimumBMIHeightMeters = 0.2;

// DuBois and DuBois: 0.007184 x (height cm)^0.725 x (weight kg)^0.425, in
// square metres; 0 without a height or a weight.
double DuBoisBSA(double heightMeters, double weightKg);

// Weight / height squared; 0 for a height of 0.2 m or less.
double BMI(double heightMeters, double weightKg);
} // namespace QVXBodySize
