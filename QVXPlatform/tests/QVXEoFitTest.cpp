/*
 * Drives the curve fitting interface through integer handles: create a fit from an equation text
 * and points, set start values, optimise, read parameters and residual sum, close. A refused
 * creation also returns a handle, which carries the reason and is closed like the others. The
 * helpers turn the output arguments into return values, so the tests can compare texts and look
 * for NaN. The tests cover exact curves, a certified dataset, refused input, the life of an error
 * text, stale handles and fits on several threads.
 */
#include "QVXEoFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Copies the handle's current reason into a string. The buffer has to hold the longest text a test
// compares, because EoFitErrStr cuts a text to the size it is given.
std::string ErrorText(int handle)
{
    char buffer[256];
    EoFitErrStr(handle, buffer, sizeof buffer);
    return buffer;
}

double Param(int handle, const char* name)
{
    // The start value is neither NaN nor a plausible result. A getter that fails without writing
    // would return -12345 and miss the isnan checks of the failure tests.
    double value = -12345.0;
    EoFitEqGetParam(handle, name, &value);
    return value;
}

// Reads the sum with the same marker value as Param. The call also sets or clears the error of a
// usable handle, so a test that wants an earlier error must read that first.
double ResidualSum(int handle)
{
    double value = -12345.0;
    EoFitGetResidualSumOfSquares(handle, &value);
    return value;
}

// One equation text with the same formula as a C++ function. names, truth and the index into b
// share one order: for "y = a * log(x) + b;" b[0] is a = 0.12 and b[1] is b = 0.93.
struct KnownCurve
{
    const char* equation;
    std::vector<const char*> names;
    std::vector<double> truth;
    std::function<double(double x, const std::vector<double>& b)> curve;
    std::vector<double> x;
};

} // namespace

TEST(QVXEoFit, EveryEquationOfTheSuiteRecoversExactCurvesFromStartsOfOne)
{
    // Points lying exactly on a known curve; every parameter starts at 1.0
    // as the callers set them.
    const std::vector<double> volts = {0.2, 0.5, 1.1, 2.0, 3.5, 6.0};
    // The x values here are negative, which suits the polynomials and exponentials. The logarithm,
    // the reciprocal and the two power forms use the positive volts instead, since log(x) and x ^
    // b2 with a fractional b2 have no real value below zero.
    const std::vector<double> grid = {-0.8, -0.6, -0.45, -0.3, -0.2, -0.1, -0.05, -0.005};
    const std::vector<KnownCurve> curves = {
        {"y = a * log(x) + b;",
         {"a", "b"},
         {0.12, 0.93},
         [](double x, auto& b) { return b[0] * std::log(x) + b[1]; },
         volts},
        {"y = a * x^2 + b * x + c;",
         {"a", "b", "c"},
         {-0.01, 0.08, 0.85},
         [](double x, auto& b) { return b[0] * x * x + b[1] * x + b[2]; },
         volts},
        {"y = a * x + b;",
         {"a", "b"},
         {-0.02, 1.05},
         [](double x, auto& b) { return b[0] * x + b[1]; },
         volts},
        {"y = b1 + b2 * x;",
         {"b1", "b2"},
         {0.01, 0.97},
         [](double x, auto& b) { return b[0] + b[1] * x; },
         grid},
        {"y = b1 + b2 * exp(x);",
         {"b1", "b2"},
         {-1.2, 1.25},
         [](double x, auto& b) { return b[0] + b[1] * std::exp(x); },
         grid},
        {"y = b1 + b2 * exp(-x);",
         {"b1", "b2"},
         {1.3, -1.28},
         [](double x, auto& b) { return b[0] + b[1] * std::exp(-x); },
         grid},
        {"y = 1 / (b1 + b2 / x);",
         {"b1", "b2"},
         {0.5, 2.0},
         [](double x, auto& b) { return 1.0 / (b[0] + b[1] / x); },
         volts},
        {"y = b1 * x ^ b2;",
         {"b1", "b2"},
         {2.0, 1.5},
         [](double x, auto& b) { return b[0] * std::pow(x, b[1]); },
         volts},
        {"y = b1 * b2 ^ x;",
         {"b1", "b2"},
         {3.0, 0.7},
         [](double x, auto& b) { return b[0] * std::pow(b[1], x); },
         volts},
        {"y = b1 + b2 * x ^ 2;",
         {"b1", "b2"},
         {-0.02, -0.9},
         [](double x, auto& b) { return b[0] + b[1] * x * x; },
         grid},
        {"y = b1 + b2 * x ^ 2 + b3 * x ^ 3;",
         {"b1", "b2", "b3"},
         {0.003, 0.4, 1.6},
         [](double x, auto& b) { return b[0] + b[1] * x * x + b[2] * x * x * x; },
         grid},
    };
    for (const KnownCurve& known : curves)
    {
        // The y values come from the true parameters, so the best residual sum is zero apart from
        // rounding. For y = 1 / (b1 + b2 / x) at x = 2 this gives 1 / (0.5 + 2 / 2) = 0.667.
        std::vector<double> y;
        for (double x : known.x)
            y.push_back(known.curve(x, known.truth));
        const int fit = EoFitEqCreate(known.equation, known.x.data(), y.data(), static_cast<int>(y.size()));
        ASSERT_EQ(EoFitErrNo(fit), 0) << known.equation << ": " << ErrorText(fit);
        for (const char* name : known.names)
            EoFitEqSetInitialValue(fit, name, 1.0);
        ASSERT_NE(EoFitOptimize(fit), 0) << known.equation << ": " << ErrorText(fit);
        EXPECT_EQ(EoFitErrNo(fit), 0);
        for (size_t k = 0; k < known.names.size(); ++k)
            EXPECT_NEAR(Param(fit, known.names[k]), known.truth[k], 1e-9)
                << known.equation << " " << known.names[k];
        // An absolute bound is needed because the expected sum is zero. With eight points, 1e-20
        // still allows residuals of about 3.5e-11 each.
        EXPECT_NEAR(ResidualSum(fit), 0.0, 1e-20) << known.equation;
        EoFitClose(fit);
    }
}

TEST(QVXEoFit, LinearFitOfAWorkedExample)
{
    // Through (0, 1), (1, 3), (2, 4): a = 3/2, b = 7/6, residual sum 1/6.
    const double x[] = {0.0, 1.0, 2.0};
    const double y[] = {1.0, 3.0, 4.0};
    const int fit = EoFitEqCreate("y = a * x + b;", x, y, 3);
    // The start line y = x leaves residuals 1, 2 and 2, a sum of squares of 9. The 1/6 checked
    // below therefore cannot come from unchanged start values.
    EoFitEqSetInitialValue(fit, "a", 1.0);
    EoFitEqSetInitialValue(fit, "b", 0.0);
    ASSERT_EQ(EoFitOptimize(fit), 1);
    EXPECT_NEAR(Param(fit, "a"), 1.5, 1e-14);
    EXPECT_NEAR(Param(fit, "b"), 7.0 / 6.0, 1e-14);
    EXPECT_NEAR(ResidualSum(fit), 1.0 / 6.0, 1e-14);
    EoFitClose(fit);
}

TEST(QVXEoFit, ThePowerCurveMatchesTheCertifiedDanWoodFit)
{
    // NIST StRD DanWood, y = b1 * x^b2, from both published starts.
    const double x[] = {1.309, 1.471, 1.490, 1.565, 1.611, 1.680};
    const double y[] = {2.138, 3.421, 3.597, 4.340, 4.882, 5.660};
    for (const auto& [b1, b2] : {std::pair{1.0, 5.0}, std::pair{0.7, 4.0}})
    {
        const int fit = EoFitEqCreate("y = b1 * x ^ b2;", x, y, 6);
        EoFitEqSetInitialValue(fit, "b1", b1);
        EoFitEqSetInitialValue(fit, "b2", b2);
        ASSERT_EQ(EoFitOptimize(fit), 1) << ErrorText(fit);
        // The tolerance is relative, about eight significant digits: for b1 near 0.77 it is
        // 7.7e-9. Both starts must reach the same certified minimum.
        EXPECT_NEAR(Param(fit, "b1"), 7.6886226176E-01, 1e-8 * 7.6886226176E-01);
        EXPECT_NEAR(Param(fit, "b2"), 3.8604055871E+00, 1e-8 * 3.8604055871E+00);
        EXPECT_NEAR(ResidualSum(fit), 4.3173084083E-03, 1e-8 * 4.3173084083E-03);
        EoFitClose(fit);
    }
}

TEST(QVXEoFit, BlanksAndTheFinalSemicolonDoNotMatter)
{
    const double x[] = {1.0, 2.0, 3.0};
    const double y[] = {2.0, 4.0, 6.0};
    // The points lie on y = 2x. Three points are the fewest the three-parameter forms accept, and
    // these then pass through them exactly, even b1 + b2 * x^2 + b3 * x^3, which has no linear
    // term. No start values are set, so the fits must also work with those a new handle has.
    for (const char* text : {"y=a*x+b;", "y = a * x + b", "  y =  a*x +b ;  ", "y = a * x^2 + b * x + c;",
                             "y = a * x ^ 2 + b * x + c;", "y=b1+b2*x^2+b3*x^3"})
    {
        const int fit = EoFitEqCreate(text, x, y, 3);
        EXPECT_EQ(EoFitErrNo(fit), 0) << text << ": " << ErrorText(fit);
        EXPECT_EQ(EoFitOptimize(fit), 1) << text;
        EoFitClose(fit);
    }
}

TEST(QVXEoFit, EquationsTheSuiteDoesNotUseAreRefused)
{
    const double x[] = {1.0, 2.0, 3.0, 4.0};
    const double y[] = {2.0, 4.0, 6.0, 8.0};
    // The expected texts repeat the caller's equation between quotes as it was passed, without
    // escaping quotes inside it. A null pointer is reported like an empty text, so both give the
    // same message.
    const struct
    {
        const char* equation;
        const char* text;
    } cases[] = {
        {"y = a * x^3 + b;", "Unknown equation: \"y = a * x^3 + b;\"."},
        {"y = b1 + b2 * log(x);", "Unknown equation: \"y = b1 + b2 * log(x);\"."},
        {"system(\"rm -rf /\")", "Unknown equation: \"system(\"rm -rf /\")\"."},
        {"", "Unknown equation: \"\"."},
        {nullptr, "Unknown equation: \"\"."},
    };
    for (const auto& refused : cases)
    {
        const int fit = EoFitEqCreate(refused.equation, x, y, 4);
        EXPECT_NE(EoFitErrNo(fit), 0);
        EXPECT_EQ(ErrorText(fit), refused.text);
        // Every later call fails and keeps the reason.
        EoFitEqSetInitialValue(fit, "a", 1.0);
        EXPECT_EQ(EoFitOptimize(fit), 0);
        // NaN proves that the getter wrote to its output even though the handle holds no fit; an
        // untouched output would still be -12345.
        EXPECT_TRUE(std::isnan(Param(fit, "a")));
        EXPECT_TRUE(std::isnan(ResidualSum(fit)));
        EXPECT_EQ(ErrorText(fit), refused.text);
        EoFitClose(fit);
    }
}

TEST(QVXEoFit, PointsThatCannotBeFittedAreRefusedAtCreation)
{
    const double x[] = {1.0, 2.0, 3.0};
    const double y[] = {1.0, NAN, 3.0};
    const double infinite[] = {1.0, 2.0, INFINITY};
    // Each row gives one reason for refusal. Point numbers count from zero, so the NAN in y[1] is
    // reported as point 1 and the INFINITY in infinite[2] as point 2. The rows with counts 0 and
    // -5 show that a count is compared with the number of parameters and repeated in the text as
    // given.
    const struct
    {
        const char* equation;
        const double* x;
        const double* y;
        int count;
        const char* text;
    } cases[] = {
        {"y = a * x^2 + b * x + c;", x, x, 2, "Too few points: 2 for 3 parameters."},
        {"y = a * x + b;", x, x, 0, "Too few points: 0 for 2 parameters."},
        {"y = a * x + b;", x, x, -5, "Too few points: -5 for 2 parameters."},
        {"y = a * x + b;", nullptr, x, 3, "No x or y values."},
        {"y = a * x + b;", x, nullptr, 3, "No x or y values."},
        {"y = a * x + b;", x, y, 3, "Point 1 is not a finite number."},
        {"y = a * x + b;", infinite, x, 3, "Point 2 is not a finite number."},
    };
    for (const auto& refused : cases)
    {
        const int fit = EoFitEqCreate(refused.equation, refused.x, refused.y, refused.count);
        EXPECT_NE(EoFitErrNo(fit), 0) << refused.text;
        EXPECT_EQ(ErrorText(fit), refused.text);
        EXPECT_EQ(EoFitOptimize(fit), 0);
        EoFitClose(fit);
    }
}

TEST(QVXEoFit, AFailedFitLeavesNoValuesAndAReadableReason)
{
    // The logarithm needs x > 0; a power of negative volumes cannot vary its
    // exponent. Neither may yield numbers a caller could take for a result.
    const double volts[] = {0.0, 1.0, 2.0};
    const double gains[] = {0.8, 0.9, 1.0};
    const double grid[] = {-0.8, -0.4, -0.2, -0.1};
    const double estimates[] = {-0.7, -0.41, -0.19, -0.12};
    // The second row fails on the derivatives and not on the value: a negative x can be raised to
    // a whole exponent such as 1, but the slope with respect to b2 contains log(x), which is
    // undefined at x = -0.8. The third row is refused at creation, and its reason has to last
    // through the same calls.
    const struct
    {
        const char* equation;
        const double* x;
        const double* y;
        int count;
        const char* text;
    } cases[] = {
        {"y = a * log(x) + b;", volts, gains, 3, "The equation cannot be evaluated at point 0 (x = 0)."},
        {"y = b1 * x ^ b2;", grid, estimates, 4,
         "The derivatives of the equation cannot be evaluated at point 0 (x = -0.8)."},
        {"y = a * x + b;", grid, estimates, 1, "Too few points: 1 for 2 parameters."},
    };
    for (const auto& failing : cases)
    {
        const int fit = EoFitEqCreate(failing.equation, failing.x, failing.y, failing.count);
        // The equations in a and b have no b1, so this call fails for them. The text checked below
        // shows that optimising replaces that error with its own, while the reason from a refused
        // creation stays.
        EoFitEqSetInitialValue(fit, "b1", 1.0);
        EXPECT_EQ(EoFitOptimize(fit), 0) << failing.equation;
        EXPECT_NE(EoFitErrNo(fit), 0);
        EXPECT_EQ(ErrorText(fit), failing.text);
        // The four names cover those of each equation in the table and some it lacks. After a
        // failed fit they must all give NaN, and none of these reads may replace the reason
        // checked afterwards.
        for (const char* name : {"a", "b", "b1", "b2"})
            EXPECT_TRUE(std::isnan(Param(fit, name))) << failing.equation << " " << name;
        EXPECT_TRUE(std::isnan(ResidualSum(fit)));
        // Reading keeps the reason.
        EXPECT_EQ(ErrorText(fit), failing.text);
        EoFitClose(fit);
    }
}

TEST(QVXEoFit, SameVoltsForEveryStrokeDoNotDetermineALine)
{
    // Two points are enough by count for two parameters, but both have x = 10. Any line through
    // (10, 0.99) leaves residuals of -0.01 and 0.01 whatever its slope, so no single best line
    // exists.
    const double x[] = {10.0, 10.0};
    const double y[] = {0.98, 1.0};
    const int fit = EoFitEqCreate("y = a * x + b;", x, y, 2);
    EXPECT_EQ(EoFitOptimize(fit), 0);
    EXPECT_EQ(ErrorText(fit), "The points do not determine the parameters.");
    EoFitClose(fit);
}

TEST(QVXEoFit, EachOperationSetsOrClearsTheError)
{
    const double x[] = {1.0, 2.0, 3.0};
    const double y[] = {3.0, 5.0, 7.0};
    const int fit = EoFitEqCreate("y = a * x + b;", x, y, 3);
    ASSERT_EQ(EoFitErrNo(fit), 0);
    EXPECT_EQ(ErrorText(fit), "");

    // Asking for a result before optimising is an error of its own, although the handle itself is
    // usable: the output becomes NaN and the text says why.
    EXPECT_TRUE(std::isnan(ResidualSum(fit)));
    EXPECT_EQ(ErrorText(fit), "The equation has not been optimised.");

    EoFitEqSetInitialValue(fit, "b1", 1.0);
    EXPECT_NE(EoFitErrNo(fit), 0);
    EXPECT_EQ(ErrorText(fit), "Unknown parameter \"b1\" in \"y = a * x + b;\".");
    EoFitEqSetInitialValue(fit, "a", NAN);
    EXPECT_EQ(ErrorText(fit), "The initial value of a is not a finite number.");
    // A valid call clears the error left by the rejected NAN. On a usable handle the error
    // describes the latest operation, so a caller has to check it before making the next one.
    EoFitEqSetInitialValue(fit, "a", 2.0);
    EXPECT_EQ(EoFitErrNo(fit), 0);

    ASSERT_EQ(EoFitOptimize(fit), 1);
    // A failed read does not spoil the finished fit: c is unknown and sets the error, and then a
    // and b still return the values of y = 2x + 1 and clear it.
    EXPECT_TRUE(std::isnan(Param(fit, "c")));
    EXPECT_NE(EoFitErrNo(fit), 0);
    EXPECT_NEAR(Param(fit, "a"), 2.0, 1e-14);
    EXPECT_NEAR(Param(fit, "b"), 1.0, 1e-14);
    EXPECT_EQ(EoFitErrNo(fit), 0);
    EoFitClose(fit);
}

TEST(QVXEoFit, ErrorTextsFitTheBufferAndStaleHandlesAreReported)
{
    const double x[] = {1.0, 2.0};
    // The cubic form is not supported, which gives a handle with a long error text to cut.
    const int fit = EoFitEqCreate("y = a * x^3;", x, x, 2);
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the text that starts with "Unknown
    // equation" is cut to "Unknown".
    EoFitErrStr(fit, small, sizeof small);
    EXPECT_STREQ(small, "Unknown");
    char untouched[4] = "abc";
    // With a size of 0 there is no room even for a terminator, so the buffer must stay as it was.
    EoFitErrStr(fit, untouched, 0);
    EXPECT_STREQ(untouched, "abc");
    // Null outputs have to be accepted by all three functions. Nothing is compared here; the test
    // only needs the calls to return.
    EoFitErrStr(fit, nullptr, 256);
    EoFitEqGetParam(fit, "a", nullptr);
    EoFitGetResidualSumOfSquares(fit, nullptr);
    EoFitClose(fit);

    // A closed handle, and one never given out.
    for (int stale : {fit, -1, 0})
    {
        // A stale handle has no stored fit to hold a reason, yet each query must still report an
        // error, and the text names the number that was passed. Closing it once more at the end of
        // the loop has to be harmless.
        EXPECT_NE(EoFitErrNo(stale), 0);
        EXPECT_EQ(ErrorText(stale), "Invalid fit handle: " + std::to_string(stale) + ".");
        EoFitEqSetInitialValue(stale, "a", 1.0);
        EXPECT_EQ(EoFitOptimize(stale), 0);
        EXPECT_TRUE(std::isnan(Param(stale, "a")));
        EXPECT_TRUE(std::isnan(ResidualSum(stale)));
        EoFitClose(stale);
    }
}

TEST(QVXEoFit, HandlesAreDistinctAndFitsKeepTheirOwnPoints)
{
    const double x[] = {1.0, 2.0, 3.0};
    const double rising[] = {2.0, 4.0, 6.0};
    const double falling[] = {6.0, 4.0, 2.0};
    const int first = EoFitEqCreate("y = a * x + b;", x, rising, 3);
    const int second = EoFitEqCreate("y = a * x + b;", x, falling, 3);
    EXPECT_NE(first, second);
    // The fits are optimised in the opposite order to their creation. If they shared points or
    // results, the slopes 2 and -2 would be mixed up.
    ASSERT_EQ(EoFitOptimize(second), 1);
    ASSERT_EQ(EoFitOptimize(first), 1);
    EXPECT_NEAR(Param(first, "a"), 2.0, 1e-14);
    EXPECT_NEAR(Param(second, "a"), -2.0, 1e-14);
    EoFitClose(first);
    // The second fit must survive the closing of the first. Its line is y = 8 - 2x, which gives 6,
    // 4 and 2 at x = 1, 2 and 3.
    EXPECT_NEAR(Param(second, "b"), 8.0, 1e-14);
    EoFitClose(second);
}

TEST(QVXEoFit, FitsRunSideBySideOnSeveralThreads)
{
    std::vector<std::thread> workers;
    // Each thread writes to its own element and the vector keeps its size, so no lock is needed.
    // The counts are read after all threads have been joined.
    std::vector<int> failures(4, 0);
    for (int worker = 0; worker < 4; ++worker)
    {
        // worker is captured by value because the loop variable changes while the threads run;
        // failures is captured by reference and outlives them.
        workers.emplace_back(
            [worker, &failures]
            {
                const double x[] = {1.0, 2.0, 3.0, 4.0};
                double y[4];
                for (int round = 0; round < 200; ++round)
                {
                    // Every round has a different exponent within its thread: worker 2 in round 50
                    // uses 2.5, and the whole range runs from 0 to 4.99. A result taken from
                    // another thread's fit would usually miss its own exponent by more than 1e-9.
                    const double slope = worker + round * 0.01;
                    for (int i = 0; i < 4; ++i)
                        y[i] = 2.0 * std::pow(x[i], slope);
                    const int fit = EoFitEqCreate("y = b1 * x ^ b2;", x, y, 4);
                    // The return value has to be tested as well as the parameter: a failed fit
                    // gives NaN, and a comparison with NaN is false, so the failure would go
                    // uncounted.
                    if (EoFitOptimize(fit) != 1 || std::fabs(Param(fit, "b2") - slope) > 1e-9)
                        ++failures[worker];
                    EoFitClose(fit);
                }
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(QVXEoFit, ANonlinearFitThatLeavesAParameterFreeFails)
{
    // With every x = 1, x ^ b2 is 1 whatever b2 is: nothing determines it.
    const double x[] = {1.0, 1.0, 1.0, 1.0};
    // b1 alone is well determined, as the mean 2.0 of these values. The slope with respect to b2
    // contains log(1) = 0 at every point, so b2 has no influence on the residuals, and the fit
    // must fail as a whole.
    const double y[] = {2.0, 2.1, 1.9, 2.0};
    const int fit = EoFitEqCreate("y = b1 * x ^ b2;", x, y, 4);
    EXPECT_EQ(EoFitOptimize(fit), 0);
    EXPECT_NE(ErrorText(fit).find("do not determine"), std::string::npos) << ErrorText(fit);
    EXPECT_TRUE(std::isnan(Param(fit, "b2")));
    EoFitClose(fit);
}
