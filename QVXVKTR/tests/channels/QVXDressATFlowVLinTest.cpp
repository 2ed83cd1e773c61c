#include "QVXDressATFlowVLin.h"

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

// Slow, medium, fast: inspiration at -1, -2, -4 V, expiration at 1, 2, 4 V,
// both measuring 3.75, 3.2 and 3.0 L, so the gains are 0.8, 0.9375 and 1.
const std::vector<double> InspiratoryVolts = {-1.0, -2.0, -4.0};
const std::vector<double> InspiratoryVolumes = {-3.75, -3.2, -3.0};
const std::vector<double> ExpiratoryVolts = {1.0, 2.0, 4.0};
const std::vector<double> ExpiratoryVolumes = {3.75, 3.2, 3.0};

struct Expected
{
    double volts;
    double gain;
};

void ExpectGains(const QVXDressATFlowVLin& linearisation, const std::vector<Expected>& expected)
{
    for (const Expected& point : expected)
        EXPECT_NEAR(linearisation.Linearize(point.volts), point.gain, 1e-12) << "at " << point.volts << " V";
}

// Worked out by hand from the gains above:
//   A01 = (-2)(-1) / (-2 + 1) × (0.8 - 0.9375) = 0.275,   B01 = (-0.8 + 1.875) / 1 = 1.075
//   A12 = (-4)(-2) / (-4 + 2) × (0.9375 - 1) = 0.25,      B12 = (-1.875 + 4) / 2 = 1.0625
//   a = (0.8 - 0.9375) / (ln 1 - ln 2) = 0.1375 / ln 2,   b = (ln 2 × 0.8 - 0) / ln 2 = 0.8
//   Ae = 4 × 2 / (4 - 2) × (0.9375 - 1) = -0.25,          Be = (1.875 - 4) / (2 - 4) = 1.0625
const std::vector<Expected> HandWorkedGains = {
    {-10.0, 1.0},
    {-4.0, 1.0},
    {-3.0, 0.25 / -3.0 + 1.0625},
    {-2.0, 0.9375},
    {-1.5, 0.275 / -1.5 + 1.075},
    {-1.0, 0.8},
    {-0.5, 0.525},
    {-0.01, -26.425}, // no lower limit
    {0.0, 0.0},
    {0.5, 0.6625},
    {1.0, 0.8},
    {1.5, 0.1375 * std::log(1.5) / std::log(2.0) + 0.8},
    {2.0, 0.9375},
    {3.0, -0.25 / 3.0 + 1.0625},
    {4.0, 1.0},
    {10.0, 1.0},
};

} // namespace

TEST(QVXDressATFlowVLin, ThreeStrokesGiveTheHandWorkedSegments)
{
    QVXCapturedReports reports;
    QVXDressATFlowVLin linearisation;
    ASSERT_TRUE(linearisation.Build(SyringeLiters, InspiratoryVolts, InspiratoryVolumes, ExpiratoryVolts,
                                    ExpiratoryVolumes));
    EXPECT_EQ(reports.Messages(), Messages{});
    ExpectGains(linearisation, HandWorkedGains);
}

TEST(QVXDressATFlowVLin, TheGainNeverExceedsOne)
{
    // Slow strokes that measured less than the fast ones: the curves rise
    // above 1 towards 0 V, and beyond the fastest stroke it is 1 whatever
    // the gain of that stroke.
    QVXDressATFlowVLin linearisation;
    ASSERT_TRUE(linearisation.Build(SyringeLiters, InspiratoryVolts, {-3.0, -3.75, -3.2}, ExpiratoryVolts,
                                    {3.0, 3.75, 3.2}));
    // Unclamped: -0.4 / -0.5 + 0.6 = 1.4 between the slow stroke and 0 V.
    ExpectGains(linearisation, {{-0.5, 1.0},
                                {-1.0, 1.0},
                                {-2.0, 0.8},
                                {-4.0, 1.0},
                                {-8.0, 1.0},
                                {0.01, 1.0},
                                {1.0, 1.0},
                                {2.0, 0.8},
                                {4.0, 1.0},
                                {8.0, 1.0}});
    QVXChanModel model;
    linearisation.FillModel(2049, model);
    for (int i = 0; i < model.GetSize(); ++i)
    {
        const double volts = model.GetPointY(i);
        if (volts != 0.0)
        {
            EXPECT_LE(model.GetPointX(i) / volts, 1.0) << volts;
        }
    }
}

TEST(QVXDressATFlowVLin, ListsOfOtherThanThreeStrokesChangeNothing)
{
    const std::vector<double> two = {1.0, 2.0};
    const std::vector<double> four = {1.0, 2.0, 3.0, 4.0};
    struct Case
    {
        std::vector<double> inspiratoryVolts, inspiratoryVolumes, expiratoryVolts, expiratoryVolumes;
    };
    const Case cases[] = {
        {two, InspiratoryVolumes, ExpiratoryVolts, ExpiratoryVolumes},
        {InspiratoryVolts, four, ExpiratoryVolts, ExpiratoryVolumes},
        {InspiratoryVolts, InspiratoryVolumes, {}, ExpiratoryVolumes},
        {InspiratoryVolts, InspiratoryVolumes, ExpiratoryVolts, two},
    };
    for (const Case& bad : cases)
    {
        QVXDressATFlowVLin linearisation;
        ASSERT_TRUE(linearisation.Build(SyringeLiters, InspiratoryVolts, InspiratoryVolumes, ExpiratoryVolts,
                                        ExpiratoryVolumes));
        QVXCapturedReports reports;
        EXPECT_FALSE(linearisation.Build(2.0, bad.inspiratoryVolts, bad.inspiratoryVolumes,
                                         bad.expiratoryVolts, bad.expiratoryVolumes));
        EXPECT_EQ(reports.Messages(), Messages{"Invalid number of strokes!"});
        ExpectGains(linearisation, HandWorkedGains);
    }
}

TEST(QVXDressATFlowVLin, DegenerateStrokesFallBackToCoefficientsOfOne)
{
    {
        // Two strokes at the same volts: A01 = B01 = 1, so 1/x + 1 towards 0 V.
        QVXDressATFlowVLin linearisation;
        ASSERT_TRUE(linearisation.Build(SyringeLiters, {-2.0, -2.0, -4.0}, InspiratoryVolumes,
                                        ExpiratoryVolts, ExpiratoryVolumes));
        ExpectGains(linearisation, {{-1.0, 0.0}, {-0.5, -1.0}});
    }
    {
        // A stroke that measured nothing counts as gain 1: inspiratory gains
        // 0.8, 1, 1, so the fast hyperbola is level at 1.
        QVXDressATFlowVLin linearisation;
        ASSERT_TRUE(linearisation.Build(SyringeLiters, InspiratoryVolts, {-3.75, 0.0, -3.0}, ExpiratoryVolts,
                                        ExpiratoryVolumes));
        ExpectGains(linearisation, {{-3.0, 1.0}, {-2.0, 1.0}, {-1.0, 0.8}});
    }
    {
        // No syringe volume: every gain 0, largest 0, so every gain becomes 1.
        QVXDressATFlowVLin linearisation;
        ASSERT_TRUE(linearisation.Build(0.0, InspiratoryVolts, InspiratoryVolumes, ExpiratoryVolts,
                                        ExpiratoryVolumes));
        ExpectGains(linearisation,
                    {{-3.0, 1.0}, {-1.5, 1.0}, {-0.5, 1.0}, {0.5, 1.0}, {1.5, 1.0}, {3.0, 1.0}});
    }
}

TEST(QVXDressATFlowVLin, StrokeVoltsTheLogarithmCannotTakeLeaveNoNaNInTheModel)
{
    // An expiratory slow stroke at 0 V (a set-up never calibrated) or below:
    // ln u0 is not a number, and b would carry that into every flow sample.
    for (double slowVolts : {0.0, -0.5})
    {
        QVXDressATFlowVLin linearisation;
        ASSERT_TRUE(linearisation.Build(SyringeLiters, InspiratoryVolts, InspiratoryVolumes,
                                        {slowVolts, 2.0, 4.0}, ExpiratoryVolumes));
        QVXChanModel model;
        linearisation.FillModel(2049, model);
        for (int i = 0; i < model.GetSize(); ++i)
            ASSERT_TRUE(std::isfinite(model.GetPointX(i))) << slowVolts << " at " << model.GetPointY(i);
        EXPECT_TRUE(std::isfinite(linearisation.Linearize(1.0)));
    }
}

TEST(QVXDressATFlowVLin, UnbuiltGainIsOneAwayFromZero)
{
    const QVXDressATFlowVLin linearisation;
    ExpectGains(linearisation, {{-5.0, 1.0}, {-0.1, 1.0}, {0.0, 0.0}, {0.1, 1.0}, {5.0, 1.0}});
}
