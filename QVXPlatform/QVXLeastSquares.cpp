/*
 * Fits parameters to points by least squares: equations linear in their parameters are solved
 * directly, others by iteration from start values. Both entry points check their input before GSL
 * sees it, and both refuse points that leave a parameter undetermined. A refusal goes through
 * Failure, which starts from a fresh result, so half-computed parameters never reach the caller.
 * During a nonlinear fit GSL calls back into EvaluateResiduals and EvaluateJacobian, which share
 * one NonlinearProblem with the points, the scratch buffers and the place of a failed derivative.
 */
#include "QVXLeastSquares.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace
{

// Singular values below this fraction of the largest (after GSL's column
// balancing) mean the points cannot tell the parameters apart.
constexpr double SingularValueTolerance = 1e-12;

// A step counts as converged when no parameter moves by more than this
// fraction of its value.
constexpr double StepTolerance = 1e-12;

// Cosine between the residuals and the Jacobian's columns: 0 exactly at a
// minimum. The strict bound alone ends a fit; the loose one confirms a fit
// whose steps have become too small to make progress.
constexpr double StrictStationarity = 1e-10;
constexpr double LooseStationarity = 1e-6;

// Residuals this small beside the data are rounding noise: the points are
// fitted exactly and their direction means nothing.
constexpr double ExactFitTolerance = 1e-13;

// What a trial step sees where the model cannot be evaluated: far larger than
// any residual of a start that could be evaluated, so the step is refused and
// the trust region shrinks.
constexpr double UnevaluableResidual = 1e160;

// Declared apart from its definition because GCC does not accept the attribute on the definition
// itself. It lets the compiler check the arguments against the format.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatText(const char* format, ...)
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer texts are cut at 511 characters; vsnprintf still writes the terminating zero.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// GSL's default handler aborts the process; every status is checked here.
void SilenceGslErrors()
{
    // The handler is a process-wide setting, so call_once lets several threads start their first
    // fit together and still switches it off a single time.
    static std::once_flag once;
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

// These deleters let unique_ptr release GSL's objects, whichever of the many early returns a fit
// takes.
struct FreeMatrix
{
    void operator()(gsl_matrix* matrix) const { gsl_matrix_free(matrix); }
};
struct FreeVector
{
    void operator()(gsl_vector* vector) const { gsl_vector_free(vector); }
};
struct FreeLinearWorkspace
{
    void operator()(gsl_multifit_linear_workspace* workspace) const { gsl_multifit_linear_free(workspace); }
};
struct FreeNonlinearWorkspace
{
    void operator()(gsl_multifit_nlinear_workspace* workspace) const { gsl_multifit_nlinear_free(workspace); }
};
using Matrix = std::unique_ptr<gsl_matrix, FreeMatrix>;
using Vector = std::unique_ptr<gsl_vector, FreeVector>;

QVXLeastSquaresResult Failure(std::string reason)
{
    QVXLeastSquaresResult result;
    result.error = std::move(reason);
    return result;
}

// Empty when the points can be fitted with parameterCount parameters.
std::string CheckPoints(std::span<const double> x, std::span<const double> y, size_t parameterCount)
{
    // Must come first: the loop below indexes y with the length of x.
    if (x.size() != y.size())
        return FormatText("The x and y lists differ in length (%zu and %zu).", x.size(), y.size());
    // As many points as parameters are enough: two points determine a line, with residuals near
    // zero.
    if (x.size() < parameterCount || x.empty())
        return FormatText("Too few points: %zu for %zu parameters.", x.size(), parameterCount);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Point numbers in the messages count from 0, like the spans.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return FormatText("Point %zu is not a finite number.", i);
    }
    return {};
}

std::string CannotEvaluate(size_t point, double x, const char* when = "")
{
    return FormatText("The equation cannot be evaluated at point %zu (x = %g)%s.", point, x, when);
}

// False when the sum is not finite. One NaN or infinity carries through the additions, so a single
// check at the end covers every point; a residual of 1e200 also fails, because its square
// overflows.
bool ResidualSumOfSquares(std::span<const double> y, const std::vector<double>& fitted, double& sum)
{
    sum = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double residual = y[i] - fitted[i];
        sum += residual * residual;
    }
    return std::isfinite(sum);
}

// What GSL hands back to the callbacks through their void pointer. The model and the points are
// only borrowed and must outlive the fit. Both vectors must be sized to the parameter count
// beforehand, since the loops run to their sizes.
struct NonlinearProblem
{
    const QVXNonlinearModel* model = nullptr;
    std::span<const double> x;
    std::span<const double> y;
    std::vector<double> parameters;  // the parameter vector GSL asks about, unstrided
    std::vector<double> derivatives; // one row of the Jacobian
    // Written by EvaluateJacobian just before it returns GSL_EDOM, and meaningful only after that
    // status.
    size_t failedPoint = 0;

    void TakeParameters(const gsl_vector* values)
    {
        for (size_t k = 0; k < parameters.size(); ++k)
            parameters[k] = gsl_vector_get(values, k);
    }
};

// Fills in model minus data, the opposite sign to ResidualSumOfSquares, where squaring makes the
// sign irrelevant. It reports success even where the model cannot be evaluated: an error status
// would end the fit, while a huge residual only makes GSL refuse the step and try a shorter one.
int EvaluateResiduals(const gsl_vector* values, void* data, gsl_vector* residuals)
{
    auto& problem = *static_cast<NonlinearProblem*>(data);
    problem.TakeParameters(values);
    for (size_t i = 0; i < problem.x.size(); ++i)
    {
        const double residual = problem.model->value(problem.x[i], problem.parameters) - problem.y[i];
        gsl_vector_set(residuals, i, std::isfinite(residual) ? residual : UnevaluableResidual);
    }
    return GSL_SUCCESS;
}

// Row i holds the model's partial derivatives at point i. The data are constants, so these are the
// derivatives of the residuals as well, which matches the sign used in EvaluateResiduals. Unlike a
// bad residual, a derivative that is not finite ends the fit.
int EvaluateJacobian(const gsl_vector* values, void* data, gsl_matrix* jacobian)
{
    auto& problem = *static_cast<NonlinearProblem*>(data);
    problem.TakeParameters(values);
    for (size_t i = 0; i < problem.x.size(); ++i)
    {
        problem.model->derivatives(problem.x[i], problem.parameters, problem.derivatives);
        for (size_t k = 0; k < problem.derivatives.size(); ++k)
        {
            if (!std::isfinite(problem.derivatives[k]))
            {
                problem.failedPoint = i;
                return GSL_EDOM;
            }
            gsl_matrix_set(jacobian, i, k, problem.derivatives[k]);
        }
    }
    return GSL_SUCCESS;
}

// The largest cosine between the residual vector and a column of the
// Jacobian; 0 at an exact fit.
double Stationarity(gsl_multifit_nlinear_workspace* workspace, double dataNorm)
{
    const gsl_vector* residuals = gsl_multifit_nlinear_residual(workspace);
    const gsl_matrix* jacobian = gsl_multifit_nlinear_jac(workspace);
    const double residualNorm = gsl_blas_dnrm2(residuals);
    // Has to come before the division below, where a zero norm would give 0/0. The bound scales
    // with the data: for a data norm of 100, a residual norm up to 1e-11 counts as an exact fit.
    if (residualNorm <= ExactFitTolerance * dataNorm || residualNorm == 0.0)
        return 0.0;
    double largest = 0.0;
    for (size_t k = 0; k < jacobian->size2; ++k)
    {
        gsl_vector_const_view column = gsl_matrix_const_column(jacobian, k);
        const double columnNorm = gsl_blas_dnrm2(&column.vector);
        // A zero column has no direction to compare with. If it is still zero when the iteration
        // ends, HasFullRank refuses the fit.
        if (columnNorm == 0.0)
            continue;
        double product = 0.0;
        gsl_blas_ddot(&column.vector, residuals, &product);
        // Dividing by both norms makes the measure independent of the units of data and
        // parameters. For the column (1, 1), residuals (1, -1) give 0, a minimum in that
        // direction, while (1, 0) gives 1 / 1.414, about 0.71.
        largest = std::max(largest, std::fabs(product) / (columnNorm * residualNorm));
    }
    return largest;
}

// True when the columns of the Jacobian are independent: every singular
// value is above the tolerance relative to the largest.
bool HasFullRank(const gsl_matrix* jacobian)
{
    const size_t rows = jacobian->size1;
    const size_t columns = jacobian->size2;
    // GSL's singular value decomposition needs at least as many rows as columns.
    if (rows < columns || columns == 0)
        return false;
    std::unique_ptr<gsl_matrix, decltype(&gsl_matrix_free)> copy(gsl_matrix_alloc(rows, columns),
                                                                 gsl_matrix_free);
    std::unique_ptr<gsl_matrix, decltype(&gsl_matrix_free)> rightVectors(gsl_matrix_alloc(columns, columns),
                                                                         gsl_matrix_free);
    std::unique_ptr<gsl_vector, decltype(&gsl_vector_free)> singular(gsl_vector_alloc(columns),
                                                                     gsl_vector_free);
    std::unique_ptr<gsl_vector, decltype(&gsl_vector_free)> scratch(gsl_vector_alloc(columns),
                                                                    gsl_vector_free);
    if (!copy || !rightVectors || !singular || !scratch)
        return false;
    // The decomposition overwrites its input, and the Jacobian belongs to the solver's workspace,
    // so it runs on a copy.
    gsl_matrix_memcpy(copy.get(), jacobian);
    if (gsl_linalg_SV_decomp(copy.get(), rightVectors.get(), singular.get(), scratch.get()) != GSL_SUCCESS)
        return false;
    // GSL sorts the singular values in descending order, so comparing the last with the first
    // covers them all. With a largest value of 1000, the smallest must exceed 1e-9.
    const double largest = gsl_vector_get(singular.get(), 0);
    return largest > 0.0 && gsl_vector_get(singular.get(), columns - 1) > SingularValueTolerance * largest;
}

std::string GslFailure(int status)
{
    return FormatText("Fitting failed: %s.", gsl_strerror(status));
}

} // namespace

// Builds a matrix with one row per point and one column per basis function and solves for the
// coefficients in a single step, so iterations stays 0. The order of the basis decides the order
// of the parameters.
QVXLeastSquaresResult LeastSquaresFitLinear(const std::vector<QVXBasisFunction>& basis,
                                            std::span<const double> x, std::span<const double> y)
{
    SilenceGslErrors();
    const size_t parameterCount = basis.size();
    if (parameterCount == 0)
        return Failure("The equation has no parameters.");
    if (std::string reason = CheckPoints(x, y, parameterCount); !reason.empty())
        return Failure(reason);

    const size_t pointCount = x.size();
    Matrix design(gsl_matrix_alloc(pointCount, parameterCount));
    Vector observed(gsl_vector_alloc(pointCount));
    Vector coefficients(gsl_vector_alloc(parameterCount));
    // GSL insists on a place for the covariance; the result does not carry it.
    Matrix covariance(gsl_matrix_alloc(parameterCount, parameterCount));
    std::unique_ptr<gsl_multifit_linear_workspace, FreeLinearWorkspace> workspace(
        gsl_multifit_linear_alloc(pointCount, parameterCount));
    if (!design || !observed || !coefficients || !covariance || !workspace)
        return Failure(GslFailure(GSL_ENOMEM));

    for (size_t i = 0; i < pointCount; ++i)
    {
        for (size_t k = 0; k < parameterCount; ++k)
        {
            // Each basis function is called once per point; the stored terms serve again for the
            // fitted values below.
            const double term = basis[k](x[i]);
            if (!std::isfinite(term))
                return Failure(CannotEvaluate(i, x[i]));
            gsl_matrix_set(design.get(), i, k, term);
        }
        gsl_vector_set(observed.get(), i, y[i]);
    }

    double chiSquared = 0.0;
    const int status = gsl_multifit_linear(design.get(), observed.get(), coefficients.get(), covariance.get(),
                                           &chiSquared, workspace.get());
    if (status != GSL_SUCCESS)
        return Failure(GslFailure(status));
    // The rank comes from the singular values that gsl_multifit_linear left in the workspace, so
    // it can only be asked after the solve. Two points that share x = 2, fitted with the basis 1
    // and x, give the rows (1, 2) and (1, 2): rank 1 for 2 parameters, which is refused.
    if (gsl_multifit_linear_rank(SingularValueTolerance, workspace.get()) < parameterCount)
        return Failure("The points do not determine the parameters.");

    QVXLeastSquaresResult result;
    for (size_t k = 0; k < parameterCount; ++k)
        result.parameters.push_back(gsl_vector_get(coefficients.get(), k));
    std::vector<double> fitted(pointCount, 0.0);
    for (size_t i = 0; i < pointCount; ++i)
    {
        for (size_t k = 0; k < parameterCount; ++k)
            fitted[i] += result.parameters[k] * gsl_matrix_get(design.get(), i, k);
    }
    // The sum is computed from the fitted values, as in the nonlinear fit, and not taken from
    // chiSquared.
    if (!ResidualSumOfSquares(y, fitted, result.residualSumOfSquares))
        return Failure("The fit gave a non-finite result.");
    for (double parameter : result.parameters)
    {
        if (!std::isfinite(parameter))
            return Failure("The fit gave a non-finite result.");
    }
    result.succeeded = true;
    return result;
}

// Runs its checks before allocating anything in GSL, then steps until the residuals are orthogonal
// to the Jacobian's columns, tests the rank there and evaluates the model once more at the final
// position. Stopping is not enough for success: the end point must also pass the stationarity and
// rank tests.
QVXLeastSquaresResult LeastSquaresFitNonlinear(const QVXNonlinearModel& model, std::span<const double> x,
                                               std::span<const double> y, std::span<const double> start,
                                               int maxIterations)
{
    SilenceGslErrors();
    // An empty function object is refused here because calling it would throw
    // std::bad_function_call.
    if (model.parameterCount <= 0 || !model.value || !model.derivatives)
        return Failure("The equation has no parameters.");
    const size_t parameterCount = static_cast<size_t>(model.parameterCount);
    if (start.size() != parameterCount)
        return Failure(FormatText("Expected %zu start values, got %zu.", parameterCount, start.size()));
    for (double value : start)
    {
        if (!std::isfinite(value))
            return Failure("A start value is not a finite number.");
    }
    if (std::string reason = CheckPoints(x, y, parameterCount); !reason.empty())
        return Failure(reason);

    const size_t pointCount = x.size();
    NonlinearProblem problem;
    problem.model = &model;
    problem.x = x;
    problem.y = y;
    // Both buffers get exactly parameterCount entries, the size the callbacks rely on. Copying the
    // start values in also lets the check below evaluate the model there.
    problem.parameters.assign(start.begin(), start.end());
    problem.derivatives.assign(parameterCount, 0.0);

    // The start must be evaluable everywhere: the trust region can only step
    // away from points it can measure.
    std::vector<double> fitted(pointCount);
    for (size_t i = 0; i < pointCount; ++i)
    {
        fitted[i] = model.value(x[i], problem.parameters);
        if (!std::isfinite(fitted[i]))
            return Failure(CannotEvaluate(i, x[i], " with the start values"));
    }
    double startSum = 0.0;
    // A finite sum means that no starting residual exceeds about 1.3e154, the square root of the
    // largest double. UnevaluableResidual, at 1e160, is therefore larger than any of them.
    if (!ResidualSumOfSquares(y, fitted, startSum))
        return Failure("The residuals at the start values are not finite.");

    gsl_multifit_nlinear_fdf functions{};
    functions.f = EvaluateResiduals;
    functions.df = EvaluateJacobian;
    // The second directional derivative serves only the accelerated variant of the method, which
    // is not chosen below.
    functions.fvv = nullptr;
    functions.n = pointCount;
    functions.p = parameterCount;
    // GSL keeps pointers to functions and problem, so both must stay in place while the workspace
    // is in use.
    functions.params = &problem;

    // Moré's scaling keeps the steps largely independent of the parameters' units. The QR solver
    // works on the Jacobian itself, which avoids the squared condition number of the normal
    // equations.
    gsl_multifit_nlinear_parameters settings = gsl_multifit_nlinear_default_parameters();
    settings.trs = gsl_multifit_nlinear_trs_lm;
    settings.scale = gsl_multifit_nlinear_scale_more;
    settings.solver = gsl_multifit_nlinear_solver_qr;
    std::unique_ptr<gsl_multifit_nlinear_workspace, FreeNonlinearWorkspace> workspace(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &settings, pointCount, parameterCount));
    Vector startVector(gsl_vector_alloc(parameterCount));
    if (!workspace || !startVector)
        return Failure(GslFailure(GSL_ENOMEM));
    for (size_t k = 0; k < parameterCount; ++k)
        gsl_vector_set(startVector.get(), k, start[k]);

    // Captures by reference, so it reads failedPoint as the latest callback left it.
    const auto derivativeFailure = [&]
    {
        return FormatText("The derivatives of the equation cannot be evaluated at point %zu (x = %g).",
                          problem.failedPoint, x[problem.failedPoint]);
    };

    // This already evaluates residuals and Jacobian at the start values, so a bad derivative can
    // show up here, and the first stationarity test has something to measure.
    int status = gsl_multifit_nlinear_init(startVector.get(), &functions, workspace.get());
    if (status == GSL_EDOM)
        return Failure(derivativeFailure());
    if (status != GSL_SUCCESS)
        return Failure(GslFailure(status));

    double dataNorm = 0.0;
    // hypot accumulates the Euclidean norm without squaring large values: 3 and then 4 give 5, and
    // data near 1e200 do not overflow.
    for (double value : y)
        dataNorm = std::hypot(dataNorm, value);
    int iterations = 0;
    // Tested before the first step, so a start that is already a minimum succeeds with 0
    // iterations. A fit that meets the strict bound on its last permitted step succeeds too,
    // because the limit is checked only when another step is needed.
    while (Stationarity(workspace.get(), dataNorm) > StrictStationarity)
    {
        if (iterations >= maxIterations)
            return Failure(FormatText("No convergence within %d iterations.", maxIterations));
        status = gsl_multifit_nlinear_iterate(workspace.get());
        ++iterations;
        if (status == GSL_ENOPROG)
        {
            // No step, however small, lowers the residuals: that is a minimum
            // only where the residuals are orthogonal to every direction.
            if (Stationarity(workspace.get(), dataNorm) <= LooseStationarity)
                break;
            return Failure("The fit stopped where no step lowers the residuals, away from a minimum.");
        }
        if (status == GSL_EDOM)
            return Failure(derivativeFailure());
        if (status != GSL_SUCCESS)
            return Failure(GslFailure(status));
        int reason = 0;
        // With a gradient tolerance of 0, only the step test can succeed. Short steps alone may
        // just mean slow progress, so the loose bound must hold as well; otherwise the iteration
        // goes on.
        if (gsl_multifit_nlinear_test(StepTolerance, 0.0, 0.0, &reason, workspace.get()) == GSL_SUCCESS &&
            Stationarity(workspace.get(), dataNorm) <= LooseStationarity)
            break;
    }

    // As in the linear case, a fit that leaves a parameter free (a Jacobian
    // column of zeros, or columns that move together) determines nothing.
    if (!HasFullRank(gsl_multifit_nlinear_jac(workspace.get())))
        return Failure("The points do not determine the parameters.");

    QVXLeastSquaresResult result;
    const gsl_vector* position = gsl_multifit_nlinear_position(workspace.get());
    for (size_t k = 0; k < parameterCount; ++k)
        result.parameters.push_back(gsl_vector_get(position, k));
    for (size_t i = 0; i < pointCount; ++i)
        fitted[i] = model.value(x[i], result.parameters);
    bool finite = ResidualSumOfSquares(y, fitted, result.residualSumOfSquares);
    for (double parameter : result.parameters)
        finite = finite && std::isfinite(parameter);
    if (!finite)
        return Failure("The fit gave a non-finite result.");
    result.iterations = iterations;
    result.succeeded = true;
    return result;
}
