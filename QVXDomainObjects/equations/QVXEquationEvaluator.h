#pragma once

#include <map>
#include <string>
#include <string_view>

// The outcome of evaluating one equation text: a finite number, or the
// reason there is none.
struct QVXEquationResult
{
    bool ok = false;
    double value = 0.0;
    std::string error;

    // The value, or 0 when the equation gave none (how the predicted-value
    // computations read a failed equation).
    double ValueOrZero() const { return ok ? value : 0.0; }
};

// Evaluates reference-equation texts written in spreadsheet-formula form:
// numbers, + - * / ^, parentheses, comparisons (< <= = <> > >=) and the
// functions IF, AND, OR, NOT, EXP, LN, LOG, LOG10, SQRT, ABS, POWER, MIN,
// MAX and INT. A leading "=" is allowed, also at the start of an argument.
// Names are looked up, without regard to case, in the variables given;
// anything else is refused with an error text. Only the branch an IF takes
// is evaluated, so an unknown name or a logarithm of 0 in the other branch
// does not spoil the result. The text is only ever read as an equation:
// its length and its nesting depth are limited, and every failure is a
// result, never an exception.
class QVXEquationEvaluator
{
public:
    static constexpr size_t MaximumLength = 65536;
    static constexpr int MaximumDepth = 200;

    // Variables by upper-case name.
    using Variables = std::map<std::string, double, std::less<>>;

    static QVXEquationResult Evaluate(std::string_view text, const Variables& variables = {});
};
