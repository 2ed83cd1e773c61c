/*
 * Checks how a linearisation turns its gain curve into a model that maps linearised volts back to
 * measured ones. FillModel lays an even grid from -10 to 10 V and, for each grid value, stores the
 * volts as Y and the volts times Linearize as X. A small sloped gain gives values that can be
 * worked by hand, and two real transducer families are then held to the same grid.
 */
#include "QVXFlowVLin.h"

#include "QVXChanModel.h"
#include "QVXDress1Dress24FlowVLin.h"
#include "QVXDressATFlowVLin.h"
#include "testing/QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A gain falling by 1 % per volt either side of zero.
class SlopedGain : public QVXFlowVLin
{
public:
    double Linearize(double volts) const override
    {
        return volts == 0.0 ? 0.0 : 1.0 - 0.01 * std::fabs(volts);
    }
    // Needed because the base version does nothing; FillGainModel does the work and takes the gain
    // from Linearize above.
    void FillModel(int pointCount, QVXChanModel& model) const override { FillGainModel(pointCount, model); }
};
} // namespace

TEST(QVXFlowVLin, TheBaseHasNoGainAndLeavesTheModelAlone)
{
    QVXFlowVLin base;
    EXPECT_EQ(base.Linearize(2.5), 0.0);
    QVXChanModel model;
    // The point put in first tells a model left alone from one that was emptied.
    model.AddPoint(1.0, 2.0);
    base.FillModel(2049, model);
    EXPECT_EQ(model.GetSize(), 1);
}

TEST(QVXFlowVLin, TheModelHolds2049PointsFromMinusToPlusTenVolts)
{
    QVXChanModel model;
    model.AddPoint(99.0, 99.0); // emptied first
    SlopedGain gain;
    gain.FillModel(2049, model);
    ASSERT_EQ(model.GetSize(), 2049);
    // The step is 20 / 2048 = 0.009765625 V, which a double holds exactly, so the Y values can be
    // compared without a tolerance.
    const struct
    {
        int index;
        double volts;
    } points[] = {{0, -10.0},  {1, -9.990234375},   {2, -9.98046875},    {1023, -0.009765625},
                  {1024, 0.0}, {1025, 0.009765625}, {2047, 9.990234375}, {2048, 10.0}};
    for (const auto& point : points)
    {
        EXPECT_EQ(model.GetPointY(point.index), point.volts) << point.index;
        // X is the volts times the gain there: at -10 V 0.9 of it.
        EXPECT_DOUBLE_EQ(model.GetPointX(point.index), point.volts * (1.0 - 0.01 * std::fabs(point.volts)))
            << point.index;
    }
    EXPECT_DOUBLE_EQ(model.GetPointX(0), -9.0);
    EXPECT_EQ(model.GetPointX(1024), 0.0);
    EXPECT_EQ(model.GetMinY(), -10.0);
    EXPECT_EQ(model.GetMaxY(), 10.0);
}

TEST(QVXFlowVLin, BothTransducerFamiliesFillTheSameGrid)
{
    QVXDress1Dress24FlowVLin multiStroke;
    QVXDressATFlowVLin threeStroke;
    for (const QVXFlowVLin* linearisation :
         {static_cast<const QVXFlowVLin*>(&multiStroke), static_cast<const QVXFlowVLin*>(&threeStroke)})
    {
        QVXChanModel model;
        linearisation->FillModel(5, model);
        ASSERT_EQ(model.GetSize(), 5);
        const double volts[] = {-10.0, -5.0, 0.0, 5.0, 10.0};
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(model.GetPointY(i), volts[i]);
            EXPECT_EQ(model.GetPointX(i), volts[i] * linearisation->Linearize(volts[i]));
        }
    }
}

TEST(QVXFlowVLin, FewerThanTwoModelPointsLeaveTheModelEmpty)
{
    // One point would need a step of 20 / 0 volts.
    for (int count : {1, 0, -3})
    {
        QVXCapturedReports reports;
        QVXChanModel model;
        model.AddPoint(1.0, 1.0);
        // The point added before must be gone too: the model is emptied even when the count is
        // refused.
        SlopedGain().FillModel(count, model);
        EXPECT_EQ(model.GetSize(), 0);
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"Invalid number of model points: " + std::to_string(count) + "."});
    }
}
