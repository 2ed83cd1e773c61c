/*
 * Checks a recursive digital filter by its outputs and by the frequency response of its
 * coefficient sets. The stored low-pass sets are compared with a reference computed here:
 * DesignLowPass builds the coefficients and Gain evaluates either set at a chosen frequency. In
 * both, a is the denominator and b the numerator, lowest delay first. The remaining tests feed
 * samples one at a time, where the filter's start-up phase and its kept state matter.
 */
#include "QVXBWFilter.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
std::vector<double> Vector(const std::array<double, 5>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

// |H| of b(z)/a(z) at a frequency.
double Gain(const std::vector<double>& a, const std::vector<double>& b, double hertz, double sampleRate)
{
    // The angle is negative, so this is one sample of delay, z to the power -1, and the loop's
    // power runs through the delays 0, 1, 2 and so on. At 0 Hz it is 1, and the gain becomes the
    // sum of b over the sum of a. The array b must be at least as long as a.
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hertz / sampleRate);
    std::complex<double> numerator = 0.0;
    std::complex<double> denominator = 0.0;
    std::complex<double> power = 1.0;
    for (size_t k = 0; k < a.size(); ++k)
    {
        numerator += b[k] * power;
        denominator += a[k] * power;
        power *= z;
    }
    return std::abs(numerator / denominator);
}

// A 4th-order Butterworth low-pass by the bilinear transform: two
// second-order sections with the cut-off prewarped, multiplied out.
void DesignLowPass(double cutoff, double sampleRate, std::vector<double>& a, std::vector<double>& b)
{
    // The bilinear transform bends the frequency axis; the tangent makes up for it, so the
    // half-power point falls exactly on the cut-off. For 15 Hz at 100 Hz this is tan(27 degrees),
    // about 0.51.
    const double warped = std::tan(std::numbers::pi * cutoff / sampleRate);
    std::vector<double> numerator{1.0};
    std::vector<double> denominator{1.0};
    auto multiply = [](const std::vector<double>& p, const std::vector<double>& q)
    {
        // Multiplying polynomials: 3 and 3 coefficients give 5. Both must be non-empty, or the
        // size would wrap around.
        std::vector<double> product(p.size() + q.size() - 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = 0; j < q.size(); ++j)
                product[i + j] += p[i] * q[j];
        return product;
    };
    for (int k = 0; k < 2; ++k)
    {
        // The two pole pairs of the fourth order need different dampings, about 0.765 for k = 0
        // and 1.848 for k = 1. Using one of them twice would not give a Butterworth response.
        const double damping = 2.0 * std::sin(std::numbers::pi * (2 * k + 1) / 8.0);
        const double norm = 1.0 + damping * warped + warped * warped;
        // With this factor the numerator and the denominator of a section both sum to 4 * warped *
        // warped / norm, so each section has a gain of 1 at 0 Hz.
        const double gain = warped * warped / norm;
        numerator = multiply(numerator, {gain, 2.0 * gain, gain});
        denominator = multiply(denominator, {1.0, 2.0 * (warped * warped - 1.0) / norm,
                                             (1.0 - damping * warped + warped * warped) / norm});
    }
    a = denominator;
    b = numerator;
}
} // namespace

TEST(QVXBWFilter, WithoutCoefficientsTheInputPassesUnchanged)
{
    QVXBWFilter filter;
    EXPECT_EQ(filter.Filter(3.25), 3.25);
    EXPECT_EQ(filter.GetOrder(), 0);
}

TEST(QVXBWFilter, StartupMeansHideTheTransient)
{
    QVXBWFilter filter;
    // These coefficients hand the input through, so anything other than 2.0 comes from the
    // start-up handling. The third to fifth values are means of all outputs so far, for example
    // (2.007 + 2.007 + 2.0) / 3 = 6.014 / 3. From the sixth call on the filter's own output is
    // given.
    filter.SetCoefficients({1.0, 0.0}, {1.0, 0.0});
    const double expected[] = {2.007, 2.007, 6.014 / 3.0, 8.014 / 4.0, 10.014 / 5.0, 2.0, 2.0};
    for (double value : expected)
        EXPECT_NEAR(filter.Filter(2.0), value, 1e-12);
    // After a reset the start-up phase begins anew.
    filter.Reset();
    EXPECT_NEAR(filter.Filter(2.0), 2.007, 1e-12);
}

TEST(QVXBWFilter, ArraysOfDifferentSizesAreRefused)
{
    QVXBWFilter filter;
    filter.SetCoefficients({1.0, 0.0}, {1.0, 0.0});
    QVXCapturedReports reports;
    filter.SetCoefficients({1.0, 0.5, 0.25}, {1.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Coef arrays must be same size!"});
    // The refused call leaves the earlier coefficients in force: two of them mean order 1, where
    // the three offered would have meant 2.
    EXPECT_EQ(filter.GetOrder(), 1);
}

// The analyzer's rounded sets stand beside a bilinear design of the same
// order and cut-off: each passes about 0.707 at 15 Hz.
TEST(QVXBWFilter, AnalyzerLowPassSetsMatchAFifteenHertzDesign)
{
    struct Case
    {
        double sampleRate;
        std::vector<double> a;
        std::vector<double> b;
    };
    const Case cases[] = {
        {100.0, Vector(QVXBWFilter::LowPass100HzA), Vector(QVXBWFilter::LowPass100HzB)},
        {200.0, Vector(QVXBWFilter::LowPass200HzA), Vector(QVXBWFilter::LowPass200HzB)},
    };
    for (const Case& c : cases)
    {
        std::vector<double> designedA;
        std::vector<double> designedB;
        DesignLowPass(15.0, c.sampleRate, designedA, designedB);
        // The reference is held to a tight limit first, so that a mismatch below points at the
        // stored sets and not at the design.
        EXPECT_NEAR(Gain(designedA, designedB, 15.0, c.sampleRate), std::sqrt(0.5), 1e-9);
        for (size_t k = 0; k < 5; ++k)
        {
            EXPECT_NEAR(c.a[k], designedA[k], 0.002) << c.sampleRate << " a" << k;
            EXPECT_NEAR(c.b[k], designedB[k], 0.001) << c.sampleRate << " b" << k;
        }
        // The limits are wider here because small rounding in the coefficients shifts the response
        // as a whole.
        EXPECT_NEAR(Gain(c.a, c.b, 15.0, c.sampleRate), std::sqrt(0.5), 0.02) << c.sampleRate;
        EXPECT_NEAR(Gain(c.a, c.b, 0.0, c.sampleRate), 1.0, 0.005) << c.sampleRate;
    }
}

TEST(QVXBWFilter, SteadyInputSettlesAtTheDCGain)
{
    QVXBWFilter filter;
    filter.SetCoefficients(Vector(QVXBWFilter::LowPass100HzA), Vector(QVXBWFilter::LowPass100HzB));
    double output = 0.0;
    // Enough samples for both the start-up means and the filter's own transient to die away. The
    // limit is the gain of the rounded set itself, which need not be exactly 1.
    for (int sample = 0; sample < 400; ++sample)
        output = filter.Filter(1.0);
    EXPECT_NEAR(output,
                Gain(Vector(QVXBWFilter::LowPass100HzA), Vector(QVXBWFilter::LowPass100HzB), 0.0, 100.0),
                1e-9);
}
