#include "QVXDress1Dress24FlowVLin.h"

#include "QVXChanModel.h"
#include "testing/QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using Messages = std::vector<std::string>;

constexpr double SyringeLiters = 3.0;

// Measured volumes that give the wanted relative gains: syringe / gain.
std::vector<double> VolumesFor(const std::vector<double>& gains, double sign = 1.0)
{
    std::vector<double> volumes;
    for (double gain : gains)
        volumes.push_back(gain == 0.0 ? 0.0 : sign * SyringeLiters / gain);
    return volumes;
}

std::vector<double> Negated(const std::vector<double>& values)
{
    std::vector<double> result;
    for (double value : values)
        result.push_back(-value);
    return result;
}

// Five strokes a direction with round gains:
// expiration 0.5, 1, 2, 3, 4 V at gains 0.8, 0.9375, 0.96, 1, 1 (volumes 3.75, 3.2, 3.125, 3, 3 L);
// inspiration -0.4, -0.8, -1.6, -2.4, -3.2 V at gains 0.75, 0.8, 0.9375, 1, 1.
struct FiveStrokes
{
    std::vector<double> targetFlows = {0.5, 1.0, 2.0, 4.0, 8.0};
    std::vector<double> inspiratoryVolts = {-0.4, -0.8, -1.6, -2.4, -3.2};
    std::vector<double> inspiratoryVolumes = {-4.0, -3.75, -3.2, -3.0, -3.0};
    std::vector<double> expiratoryVolts = {0.5, 1.0, 2.0, 3.0, 4.0};
    std::vector<double> expiratoryVolumes = {3.75, 3.2, 3.125, 3.0, 3.0};

    bool BuildInto(QVXDress1Dress24FlowVLin& linearisation, int algorithm = 1) const
    {
        return linearisation.Build(SyringeLiters, algorithm, 0, targetFlows, inspiratoryVolts,
                                   inspiratoryVolumes, expiratoryVolts, expiratoryVolumes);
    }
};

struct Expected
{
    double volts;
    double gain;
};

void ExpectGains(const QVXDress1Dress24FlowVLin& linearisation, const std::vector<Expected>& expected,
                 double tolerance = 1e-12)
{
    for (const Expected& point : expected)
        EXPECT_NEAR(linearisation.Linearize(point.volts), point.gain, tolerance)
            << "at " << point.volts << " V";
}

// The five-stroke fits worked out by hand (each range has as many points as
// its curve has parameters, so it passes through them):
//   expiratory low through (0.5, 0.8), (1, 0.9375): a = 0.1375 / ln 2, b = 0.9375
//   expiratory mid through (1, 0.9375), (2, 0.96), (3, 1):
//     a = 0.00875, b = -0.00375, c = 0.9325; boundaries 1 V and 3 V
//   expiratory high through (3, 1), (4, 1): level at 1
//   inspiratory low through (0.4, 0.75), (0.8, 0.8): a = 0.05 / ln 2, b = 0.8 - a ln 0.8
const std::vector<Expected> FiveStrokeGains = {
    {0.5, 0.8},
    {0.75, 0.1375 * std::log(0.75) / std::log(2.0) + 0.9375},
    {0.999, 0.1375 * std::log(0.999) / std::log(2.0) + 0.9375},
    {1.0, 0.9375},
    {1.5, 0.00875 * 2.25 - 0.00375 * 1.5 + 0.9325},
    {2.0, 0.96},
    {2.999, 0.00875 * 2.999 * 2.999 - 0.00375 * 2.999 + 0.9325},
    {3.0, 1.0},
    {3.5, 1.0},
    {9.0, 1.0},
    {-0.4, 0.75},
    {-0.6, 0.05 / std::log(2.0) * std::log(0.6) + 0.8 - 0.05 / std::log(2.0) * std::log(0.8)},
    {-0.8, 0.8},
    {-1.6, 0.9375},
    {-2.4, 1.0},
    {-7.0, 1.0},
    {0.0, 0.0},
};

} // namespace

TEST(QVXDress1Dress24FlowVLin, FiveStrokesGiveTheHandWorkedCurves)
{
    QVXCapturedReports reports;
    QVXDress1Dress24FlowVLin linearisation;
    ASSERT_TRUE(FiveStrokes().BuildInto(linearisation));
    EXPECT_EQ(reports.Messages(), Messages{});
    ExpectGains(linearisation, FiveStrokeGains);
}

TEST(QVXDress1Dress24FlowVLin, TheIntegerFormReadsThousandths)
{
    QVXCapturedReports reports;
    QVXDress1Dress24FlowVLin linearisation;
    ASSERT_TRUE(linearisation.Build(SyringeLiters, 1, 0, std::vector<int32_t>{500, 1000, 2000, 4000, 8000},
                                    std::vector<int32_t>{-400, -800, -1600, -2400, -3200},
                                    std::vector<int32_t>{-4000, -3750, -3200, -3000, -3000},
                                    std::vector<int32_t>{500, 1000, 2000, 3000, 4000},
                                    std::vector<int32_t>{3750, 3200, 3125, 3000, 3000}));
    EXPECT_EQ(reports.Messages(), Messages{});
    ExpectGains(linearisation, FiveStrokeGains, 1e-12);
}

TEST(QVXDress1Dress24FlowVLin, NineStrokesAreFittedByLeastSquares)
{
    // Expiration, by range (ranges share their end strokes):
    //   low 0-2 on 0.05 ln x + 0.9;
    //   mid 2-6 on -0.01 x^2 + 0.06 x + 0.85 (0.9 at 1 V, 0.94 at 3 V);
    //   high 6-8 through (3, 0.94), (4, 0.97), (5, 0.98), not on one line: the
    //   least-squares line has slope Sxy / Sxx = 0.04 / 2 = 0.02 and passes
    //   through the means (4, 0.963333...), so it is 0.02 x + 0.883333...
    // Gains are then divided by the largest, 0.98.
    const std::vector<double> volts = {0.3, 0.6, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};
    const auto low = [](double x) { return 0.05 * std::log(x) + 0.9; };
    const auto mid = [](double x) { return -0.01 * x * x + 0.06 * x + 0.85; };
    const auto high = [](double x) { return 0.02 * x + (0.94 + 0.97 + 0.98) / 3.0 - 0.08; };
    const std::vector<double> gains = {low(0.3), low(0.6), low(1.0), mid(1.5), mid(2.0),
                                       mid(2.5), mid(3.0), 0.97,     0.98};
    const std::vector<double> targetFlows(9, 1.0);

    QVXCapturedReports reports;
    QVXDress1Dress24FlowVLin linearisation;
    ASSERT_TRUE(linearisation.Build(SyringeLiters, 1, 0, targetFlows, Negated(volts), VolumesFor(gains, -1.0),
                                    volts, VolumesFor(gains)));
    EXPECT_EQ(reports.Messages(), Messages{});
    const double largest = 0.98;
    for (double x : {0.3, 0.45, 0.999})
    {
        EXPECT_NEAR(linearisation.Linearize(x), low(x) / largest, 1e-12) << x;
        EXPECT_NEAR(linearisation.Linearize(-x), low(x) / largest, 1e-12) << -x;
    }
    for (double x : {1.0, 1.75, 2.999})
        EXPECT_NEAR(linearisation.Linearize(x), mid(x) / largest, 1e-12) << x;
    for (double x : {3.0, 4.0, 4.5, 7.0})
    {
        EXPECT_NEAR(linearisation.Linearize(x), high(x) / largest, 1e-12) << x;
        EXPECT_NEAR(linearisation.Linearize(-x), high(x) / largest, 1e-12) << -x;
    }
    EXPECT_NEAR(linearisation.Linearize(4.0), (0.94 + 0.97 + 0.98) / 3.0 / largest, 1e-12);
}

TEST(QVXDress1Dress24FlowVLin, StrokeCountsSelectTheRanges)
{
    // Seven and eight strokes: each range's points lie on one known curve,
    // so the boundaries show where each curve starts.
    const auto low = [](double x) { return 0.04 * std::log(x) + 0.9; };
    const auto mid = [](double x) { return 0.01 * x * x + 0.9 - 0.01; }; // 0.9 at 1 V
    const auto highFrom = [&](double x0) { return [=](double x) { return mid(x0) + 0.001 * (x - x0); }; };
    const struct
    {
        std::vector<double> volts;
        int lowLast; // index of the low/mid boundary stroke
        int midLast; // index of the mid/high boundary stroke
    } cases[] = {
        {{0.25, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0}, 1, 5},
        {{0.25, 0.5, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0}, 2, 5},
    };
    for (const auto& strokes : cases)
    {
        const double lowMid = strokes.volts[size_t(strokes.lowLast)];
        const double midHigh = strokes.volts[size_t(strokes.midLast)];
        const auto high = highFrom(midHigh);
        std::vector<double> gains;
        for (size_t i = 0; i < strokes.volts.size(); ++i)
        {
            const double x = strokes.volts[i];
            gains.push_back(int(i) <= strokes.lowLast   ? low(x)
                            : int(i) <= strokes.midLast ? mid(x)
                                                        : high(x));
        }
        const std::vector<double> flows(strokes.volts.size(), 1.0);
        QVXCapturedReports reports;
        QVXDress1Dress24FlowVLin linearisation;
        ASSERT_TRUE(linearisation.Build(SyringeLiters, 1, 0, flows, Negated(strokes.volts), VolumesFor(gains),
                                        strokes.volts, VolumesFor(gains)));
        EXPECT_EQ(reports.Messages(), Messages{});
        double largest = 0.0;
        for (double gain : gains)
            largest = std::max(largest, gain);
        const std::string what = std::to_string(strokes.volts.size()) + " strokes";
        EXPECT_NEAR(linearisation.Linearize(lowMid * 0.999), low(lowMid * 0.999) / largest, 1e-12) << what;
        EXPECT_NEAR(linearisation.Linearize(lowMid), mid(lowMid) / largest, 1e-12) << what;
        EXPECT_NEAR(linearisation.Linearize(midHigh * 0.999), mid(midHigh * 0.999) / largest, 1e-12) << what;
        EXPECT_NEAR(linearisation.Linearize(-midHigh * 2.0), high(midHigh * 2.0) / largest, 1e-12) << what;
    }
}

TEST(QVXDress1Dress24FlowVLin, FourStrokesStayLevelBeyondTheFastestStroke)
{
    // Algorithm 1: the fast range holds stroke 3 alone and gets (10 V, g[3]).
    const std::vector<double> volts = {0.5, 1.0, 2.0, 3.0};
    const std::vector<double> volumes = {3.75, 3.2, 3.0, 3.2}; // gains 0.8, 0.9375, 1, 0.9375
    QVXCapturedReports reports;
    QVXDress1Dress24FlowVLin linearisation;
    ASSERT_TRUE(linearisation.Build(SyringeLiters, 1, 0, std::vector<double>(4, 1.0), Negated(volts),
                                    Negated(volumes), volts, volumes));
    EXPECT_EQ(reports.Messages(), Messages{});
    ExpectGains(linearisation,
                {{3.0, 0.9375}, {6.0, 0.9375}, {10.0, 0.9375}, {15.0, 0.9375}, {-10.0, 0.9375}});
}

TEST(QVXDress1Dress24FlowVLin, SixStrokesNeedThePlainAlgorithm)
{
    const std::vector<double> volts = {0.5, 1.0, 2.0, 3.0, 4.0, 5.0};
    const std::vector<double> volumes = {3.75, 3.2, 3.125, 3.2, 3.0, 3.0}; // g[3] = 0.9375
    const std::vector<double> flows(6, 1.0);
    {
        // Algorithm 1 has no ranges for six strokes: the first fit fails and
        // everything keeps its default (a level line y = x beyond boundaries of 0).
        QVXCapturedReports reports;
        QVXDress1Dress24FlowVLin linearisation;
        EXPECT_FALSE(linearisation.Build(SyringeLiters, 1, 0, flows, Negated(volts), Negated(volumes), volts,
                                         volumes));
        EXPECT_EQ(reports.Messages(), Messages{"Invalid number of strokes 6!"});
        ExpectGains(linearisation, {{2.0, 2.0}, {0.5, 0.5}, {-2.0, 2.0}});
    }
    {
        // Algorithm 0: low 0-1, mid 1-3, high stroke 3 and (10 V, 1).
        QVXCapturedReports reports;
        QVXDress1Dress24FlowVLin linearisation;
        EXPECT_TRUE(linearisation.Build(SyringeLiters, 0, 0, flows, Negated(volts), Negated(volumes), volts,
                                        volumes));
        EXPECT_EQ(reports.Messages(), Messages{});
        ExpectGains(linearisation, {{0.5, 0.8},
                                    {1.0, 0.9375},
                                    {2.0, 0.96},
                                    {3.0, 0.9375},
                                    {6.5, (0.9375 + 1.0) / 2.0},
                                    {10.0, 1.0},
                                    {-10.0, 1.0}});
        // Strokes 4 and 5 take no part.
        EXPECT_NEAR(linearisation.Linearize(4.0), 0.9375 + 0.0625 / 7.0, 1e-12);
    }
}

TEST(QVXDress1Dress24FlowVLin, StrokeListsThatDoNotMatchBuildNothing)
{
    const FiveStrokes good;
    const std::vector<double> three = {1.0, 2.0, 3.0};
    const std::vector<double> four = {1.0, 2.0, 3.0, 4.0};
    struct Case
    {
        const char* what;
        std::vector<double> flows, inspiratoryVolts, inspiratoryVolumes, expiratoryVolts, expiratoryVolumes;
    };
    const std::vector<Case> cases = {
        {"three strokes", three, Negated(three), Negated(three), three, three},
        {"short target flows", four, good.inspiratoryVolts, good.inspiratoryVolumes, good.expiratoryVolts,
         good.expiratoryVolumes},
        {"short inspiratory volts", good.targetFlows, four, good.inspiratoryVolumes, good.expiratoryVolts,
         good.expiratoryVolumes},
        {"short inspiratory volumes", good.targetFlows, good.inspiratoryVolts, four, good.expiratoryVolts,
         good.expiratoryVolumes},
        {"short expiratory volts", good.targetFlows, good.inspiratoryVolts, good.inspiratoryVolumes, four,
         good.expiratoryVolumes},
        {"short expiratory volumes", good.targetFlows, good.inspiratoryVolts, good.inspiratoryVolumes,
         good.expiratoryVolts, four},
        {"all empty", {}, {}, {}, {}, {}},
    };
    for (const Case& bad : cases)
    {
        QVXDress1Dress24FlowVLin linearisation;
        ASSERT_TRUE(good.BuildInto(linearisation));
        QVXCapturedReports reports;
        EXPECT_FALSE(linearisation.Build(SyringeLiters, 1, 0, bad.flows, bad.inspiratoryVolts,
                                         bad.inspiratoryVolumes, bad.expiratoryVolts, bad.expiratoryVolumes))
            << bad.what;
        EXPECT_EQ(reports.Messages(), Messages{"Invalid number of strokes!"}) << bad.what;
        ExpectGains(linearisation, FiveStrokeGains); // the earlier build stays
    }
}

TEST(QVXDress1Dress24FlowVLin, StrokeCountsWithoutRangesAreRefused)
{
    for (size_t count : {10u, 12u})
    {
        std::vector<double> volts;
        for (size_t i = 0; i < count; ++i)
            volts.push_back(0.5 * double(i + 1));
        const std::vector<double> volumes(count, 3.0);
        QVXCapturedReports reports;
        QVXDress1Dress24FlowVLin linearisation;
        EXPECT_FALSE(linearisation.Build(SyringeLiters, 1, 0, volts, Negated(volts), Negated(volumes), volts,
                                         volumes));
        EXPECT_EQ(reports.Messages(), Messages{"Invalid number of strokes " + std::to_string(count) + "!"});
    }
}

TEST(QVXDress1Dress24FlowVLin, AFailedFitKeepsWhatWasFittedBeforeIt)
{
    // An inspiratory stroke at 0 V: the expiratory low fit (first) succeeds,
    // the inspiratory low fit (second) cannot take log(0) and ends the build.
    FiveStrokes strokes;
    strokes.inspiratoryVolts[0] = 0.0;
    QVXCapturedReports reports;
    QVXDress1Dress24FlowVLin linearisation;
    EXPECT_FALSE(strokes.BuildInto(linearisation));
    EXPECT_EQ(reports.Messages(),
              Messages{"Curve fit error: The equation cannot be evaluated at point 0 (x = 0)."});
    // Expiratory low as fitted; its mid and high and all of inspiration at
    // their defaults (mid boundary 0, so the default line y = x).
    ExpectGains(linearisation, {{0.5, 0.8},
                                {0.75, 0.1375 * std::log(0.75) / std::log(2.0) + 0.9375},
                                {2.0, 2.0},
                                {-0.5, 0.5},
                                {-2.0, 2.0}});

    // A fit that failed leaves the model usable: every point is a number.
    QVXChanModel model;
    linearisation.FillModel(2049, model);
    ASSERT_EQ(model.GetSize(), 2049);
    for (int i = 0; i < model.GetSize(); ++i)
        ASSERT_TRUE(std::isfinite(model.GetPointX(i))) << i;
}

TEST(QVXDress1Dress24FlowVLin, AStrokeThatMeasuredNothingHasNoGain)
{
    FiveStrokes strokes;
    strokes.expiratoryVolumes[4] = 0.0; // gain 0 at 4 V; the high line runs from (3, 1) to (4, 0)
    QVXCapturedReports reports;
    QVXDress1Dress24FlowVLin linearisation;
    ASSERT_TRUE(strokes.BuildInto(linearisation));
    ExpectGains(linearisation, {{3.0, 1.0}, {3.5, 0.5}, {4.0, 0.0}, {0.5, 0.8}});
}
