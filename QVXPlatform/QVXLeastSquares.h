#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

// Least-squares fits of y = f(x; parameters) to points, on GSL. The equation
// facade (QVXEoFit.h) drives them with the suite's equations; any other model
// can be driven the same way.

struct QVXLeastSquaresResult
{
    bool succeeded = false;
    std::vector<double> parameters;    // fitted values; empty when the fit failed
    double residualSumOfSquares = 0.0; // sum of (y - f(x))^2 at the fitted values
    int iterations = 0;                // nonlinear fits only
    std::string error;                 // a readable reason when the fit failed
};

// y = parameters[0] * basis[0](x) + parameters[1] * basis[1](x) + ...
using QVXBasisFunction = std::function<double(double x)>;

QVXLeastSquaresResult LeastSquaresFitLinear(const std::vector<QVXBasisFunction>& basis,
                                            std::span<const double> x, std::span<const double> y);

struct QVXNonlinearModel
{
    int parameterCount = 0;
    std::function<double(double x, std::span<const double> parameters)> value;
    // Partial derivatives of value with respect to each parameter.
    std::function<void(double x, std::span<const double> parameters, std::span<double> derivatives)>
        derivatives;
};

constexpr int LeastSquaresDefaultIterations = 500;

// Levenberg-Marquardt from the start values. A fit that does not converge
// within maxIterations, or whose model cannot be evaluated, fails.
QVXLeastSquaresResult LeastSquaresFitNonlinear(const QVXNonlinearModel& model, std::span<const double> x,
                                               std::span<const double> y, std::span<const double> start,
                                               int maxIterations = LeastSquaresDefaultIterations);
