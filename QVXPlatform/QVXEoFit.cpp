/*
 * Fits a fixed table of equations to points and keeps each fit in a map under an integer handle.
 * Creation matches the equation text against the table, checks and copies the points, and files
 * the fit; the other calls look the handle up and work on the shared record. Optimising picks the
 * linear or the iterative solver from the table entry, and the readers return NaN until it has
 * succeeded. Operations leave their outcome in the fit's error number and text, which the two
 * error calls read without changing them.
 */
#include "QVXEoFit.h"

#include "QVXLeastSquares.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// The numbers EoFitErrNo returns. InvalidHandle is never stored in a fit: it is the answer when no
// fit is found.
enum FitError
{
    NoError = 0,
    InvalidHandle = 1,
    UnknownEquation = 2,
    InvalidPoints = 3,
    UnknownParameter = 4,
    InvalidValue = 5,
    NotOptimized = 6,
    FitFailed = 7,
};

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatText(const char* format, ...)
{
    // Longer texts are cut by vsnprintf at 511 characters; callers also limit the strings they
    // insert, for example with %.200s.
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Either basis or model is filled, and an empty basis selects the iterative solver. Basis
// functions stand in the order of parameterNames, since fitted values are looked up by the index
// of the name.
struct Equation
{
    const char* text;
    std::vector<std::string> parameterNames;
    // Linear in its parameters: y = sum of parameter * basis function.
    std::vector<QVXBasisFunction> basis;
    // Otherwise fitted iteratively from the initial values.
    QVXNonlinearModel model;
};

std::vector<Equation> MakeEquations()
{
    std::vector<Equation> equations;
    const auto linear = [&](const char* text, std::vector<std::string> names,
                            std::vector<QVXBasisFunction> basis) {
        equations.push_back({text, std::move(names), std::move(basis), {}});
    };
    const auto nonlinear = [&](const char* text, std::vector<std::string> names, QVXNonlinearModel model) {
        equations.push_back({text, std::move(names), {}, std::move(model)});
    };
    const auto one = [](double) { return 1.0; };
    const auto identity = [](double x) { return x; };
    const auto square = [](double x) { return x * x; };

    // Gain curves of the flow transducers.
    linear("y = a * log(x) + b;", {"a", "b"}, {[](double x) { return std::log(x); }, one});
    linear("y = a * x^2 + b * x + c;", {"a", "b", "c"}, {square, identity, one});
    linear("y = a * x + b;", {"a", "b"}, {identity, one});

    // Curve forms of the strap calibration.
    linear("y = b1 + b2 * x;", {"b1", "b2"}, {one, identity});
    linear("y = b1 + b2 * exp(x);", {"b1", "b2"}, {one, [](double x) { return std::exp(x); }});
    linear("y = b1 + b2 * exp(-x);", {"b1", "b2"}, {one, [](double x) { return std::exp(-x); }});
    // 1 / (b1 + b2 / x) written as x / (b1 x + b2): the same curve, and
    // smooth through x = 0.
    nonlinear("y = 1 / (b1 + b2 / x);", {"b1", "b2"},
              {2, [](double x, std::span<const double> b) { return x / (b[0] * x + b[1]); },
               [](double x, std::span<const double> b, std::span<double> d)
               {
                   // With D = b1 x + b2 the curve is x / D, so the derivatives are -x^2 / D^2 and
                   // -x / D^2. For x = 2 and b1 = b2 = 1, D is 3 and they are -4/9 and -2/9.
                   const double denominator = b[0] * x + b[1];
                   d[0] = -x * x / (denominator * denominator);
                   d[1] = -x / (denominator * denominator);
               }});
    nonlinear("y = b1 * x ^ b2;", {"b1", "b2"},
              {2, [](double x, std::span<const double> b) { return b[0] * std::pow(x, b[1]); },
               [](double x, std::span<const double> b, std::span<double> d)
               {
                   // At x = 0 with b2 = 1 the power is 0 and log(x) is minus infinity; their
                   // product would be NaN, hence the test below.
                   d[0] = std::pow(x, b[1]);
                   // x^b2 ln x tends to 0 where x^b2 does.
                   d[1] = d[0] == 0.0 ? 0.0 : b[0] * d[0] * std::log(x);
               }});
    nonlinear("y = b1 * b2 ^ x;", {"b1", "b2"},
              {2, [](double x, std::span<const double> b) { return b[0] * std::pow(b[1], x); },
               [](double x, std::span<const double> b, std::span<double> d)
               {
                   d[0] = std::pow(b[1], x);
                   // Derivative by the base: for b1 = 3, b2 = 2 and x = 3 it is 3 * 3 * 2^2 = 36.
                   d[1] = b[0] * x * std::pow(b[1], x - 1.0);
               }});
    linear("y = b1 + b2 * x ^ 2;", {"b1", "b2"}, {one, square});
    linear("y = b1 + b2 * x ^ 2 + b3 * x ^ 3;", {"b1", "b2", "b3"},
           {one, square, [](double x) { return x * x * x; }});
    return equations;
}

// Blanks and a final semicolon do not distinguish equations.
std::string Normalized(const char* text)
{
    // "y = a * x + b;" becomes "y=a*x+b". Just one semicolon is dropped, and upper and lower case
    // stay distinct.
    std::string result;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            result += *c;
    }
    if (!result.empty() && result.back() == ';')
        result.pop_back();
    return result;
}

const Equation* FindEquation(const char* text)
{
    // Built once, on the first call, and never changed afterwards, so the pointers returned here
    // stay valid for the fits that keep them.
    static const std::vector<Equation> equations = MakeEquations();
    const std::string wanted = Normalized(text);
    for (const Equation& equation : equations)
    {
        if (Normalized(equation.text) == wanted)
            return &equation;
    }
    return nullptr;
}

// One handle's state. The points, initial values and results are filled only when creation was
// accepted; fittedValues is meaningful only while optimized is true.
struct Fit
{
    const Equation* equation = nullptr;
    bool refused = false; // creation failed; the handle only reports why
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> initialValues;
    bool optimized = false;
    std::vector<double> fittedValues;
    double residualSumOfSquares = NoValue;
    std::string optimizeError; // why the last optimisation failed
    int errorNumber = NoError;
    std::string errorText;

    void Fail(int number, std::string text)
    {
        errorNumber = number;
        errorText = std::move(text);
    }
    void Succeed()
    {
        errorNumber = NoError;
        errorText.clear();
    }
    // Index of the parameter, or -1 after recording the failure.
    int ParameterIndex(const char* name)
    {
        // Needs a non-null equation, so callers turn refused fits away first. The comparison is
        // exact, and a null name counts as unknown.
        if (name != nullptr)
        {
            for (size_t k = 0; k < equation->parameterNames.size(); ++k)
            {
                if (equation->parameterNames[k] == name)
                    return static_cast<int>(k);
            }
        }
        Fail(UnknownParameter,
             FormatText("Unknown parameter \"%.40s\" in \"%s\".", name ? name : "", equation->text));
        return -1;
    }
    // Reading results without a successful optimisation repeats the reason.
    bool HasResults()
    {
        // Also sets the error state: a successful read clears an earlier error, a failed one
        // records why there are no results.
        if (optimized)
        {
            Succeed();
            return true;
        }
        if (optimizeError.empty())
            Fail(NotOptimized, "The equation has not been optimised.");
        else
            Fail(FitFailed, optimizeError);
        return false;
    }
};

// Guards the map and lastHandle, not the contents of a fit, which is why each handle belongs to
// one thread.
std::mutex fitsMutex;
std::map<int, std::shared_ptr<Fit>> fits;
int lastHandle = 0;

int AddFit(std::shared_ptr<Fit> fit)
{
    std::lock_guard<std::mutex> lock(fitsMutex);
    // Counts up from 1 and returns to 1 after the largest int, skipping handles still open. Zero
    // and negative numbers are never issued.
    do
        lastHandle = lastHandle == std::numeric_limits<int>::max() ? 1 : lastHandle + 1;
    while (fits.count(lastHandle) != 0);
    fits[lastHandle] = std::move(fit);
    return lastHandle;
}

std::shared_ptr<Fit> FindFit(int handle)
{
    // The shared pointer keeps the fit alive for the caller even if the handle is closed
    // meanwhile.
    std::lock_guard<std::mutex> lock(fitsMutex);
    auto found = fits.find(handle);
    return found == fits.end() ? nullptr : found->second;
}

std::string CheckPoints(const Equation& equation, const double* x, const double* y, int pointCount)
{
    const int parameterCount = static_cast<int>(equation.parameterNames.size());
    // Also rejects zero and negative counts, as every equation has at least two parameters; the
    // copying of the points relies on that. As many points as parameters are enough: two for a
    // line.
    if (pointCount < parameterCount)
        return FormatText("Too few points: %d for %d parameters.", pointCount, parameterCount);
    if (x == nullptr || y == nullptr)
        return "No x or y values.";
    for (int i = 0; i < pointCount; ++i)
    {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return FormatText("Point %d is not a finite number.", i);
    }
    return {};
}

} // namespace

// Refused fits are filed too, so that the caller gets a handle through which to read the reason.
int EoFitEqCreate(const char* equation, const double* x, const double* y, int pointCount)
{
    auto fit = std::make_shared<Fit>();
    fit->equation = equation ? FindEquation(equation) : nullptr;
    if (fit->equation == nullptr)
    {
        fit->refused = true;
        fit->Fail(UnknownEquation, FormatText("Unknown equation: \"%.200s\".", equation ? equation : ""));
        return AddFit(fit);
    }
    if (std::string reason = CheckPoints(*fit->equation, x, y, pointCount); !reason.empty())
    {
        fit->refused = true;
        fit->Fail(InvalidPoints, reason);
        return AddFit(fit);
    }
    // The points are copied, so the caller may release its arrays after this call.
    fit->x.assign(x, x + pointCount);
    fit->y.assign(y, y + pointCount);
    fit->initialValues.assign(fit->equation->parameterNames.size(), 1.0);
    return AddFit(fit);
}

int EoFitErrNo(int handle)
{
    std::shared_ptr<Fit> fit = FindFit(handle);
    return fit ? fit->errorNumber : InvalidHandle;
}

void EoFitErrStr(int handle, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return;
    std::shared_ptr<Fit> fit = FindFit(handle);
    const std::string text = fit ? fit->errorText : FormatText("Invalid fit handle: %d.", handle);
    // Leaves room for the terminator: a buffer of 1 receives only the zero. The early return above
    // keeps the subtraction from wrapping around.
    const size_t length = std::min(text.size(), static_cast<size_t>(bufferSize) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void EoFitEqSetInitialValue(int handle, const char* name, double value)
{
    std::shared_ptr<Fit> fit = FindFit(handle);
    // Leaving a refused fit untouched preserves the reason recorded at its creation.
    if (!fit || fit->refused)
        return;
    const int index = fit->ParameterIndex(name);
    if (index < 0)
        return;
    if (!std::isfinite(value))
        return fit->Fail(InvalidValue, FormatText("The initial value of %s is not a finite number.", name));
    // Used by the next optimisation, and there only by the iterative solver. Results already
    // computed stay readable until then.
    fit->initialValues[index] = value;
    fit->Succeed();
}

int EoFitOptimize(int handle)
{
    std::shared_ptr<Fit> fit = FindFit(handle);
    if (!fit || fit->refused)
        return 0;
    const Equation& equation = *fit->equation;
    const QVXLeastSquaresResult result =
        equation.basis.empty() ? LeastSquaresFitNonlinear(equation.model, fit->x, fit->y, fit->initialValues)
                               : LeastSquaresFitLinear(equation.basis, fit->x, fit->y);
    // Results of an earlier run are replaced or dropped here, so a failed repeat never leaves old
    // values behind. The reason is kept twice: errorText may be overwritten by later calls, while
    // optimizeError lets each later read report it again.
    fit->optimized = result.succeeded;
    if (!result.succeeded)
    {
        fit->fittedValues.clear();
        fit->residualSumOfSquares = NoValue;
        fit->optimizeError = result.error;
        fit->Fail(FitFailed, result.error);
        return 0;
    }
    fit->fittedValues = result.parameters;
    fit->residualSumOfSquares = result.residualSumOfSquares;
    fit->optimizeError.clear();
    fit->Succeed();
    return 1;
}

void EoFitEqGetParam(int handle, const char* name, double* value)
{
    if (value == nullptr)
        return;
    *value = NoValue;
    // NaN has been written by now, so each early exit leaves a defined value.
    std::shared_ptr<Fit> fit = FindFit(handle);
    if (!fit || fit->refused)
        return;
    // The name is checked first, so an unknown parameter is reported as such even before any
    // optimisation.
    const int index = fit->ParameterIndex(name);
    if (index >= 0 && fit->HasResults())
        *value = fit->fittedValues[index];
}

void EoFitGetResidualSumOfSquares(int handle, double* value)
{
    if (value == nullptr)
        return;
    *value = NoValue;
    std::shared_ptr<Fit> fit = FindFit(handle);
    if (fit && !fit->refused && fit->HasResults())
        *value = fit->residualSumOfSquares;
}

void EoFitClose(int handle)
{
    std::lock_guard<std::mutex> lock(fitsMutex);
    // Closing an unknown or already closed handle does nothing.
    fits.erase(handle);
}
