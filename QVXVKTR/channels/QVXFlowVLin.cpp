/*
 * The base gives no gain and fills no model; what it supplies is the sampling loop that turns a
 * derived class's Linearize into model points.
 */
#include "QVXFlowVLin.h"

#include "QVXAssert.h"
#include "QVXChanModel.h"

namespace
{
constexpr double LowestVolts = -10.0;
constexpr double VoltsSpan = 20.0;
} // namespace

QVXFlowVLin::~QVXFlowVLin() = default;

double QVXFlowVLin::Linearize(double) const
{
    return 0.0;
}

void QVXFlowVLin::FillModel(int, QVXChanModel&) const {}

void QVXFlowVLin::FillGainModel(int pointCount, QVXChanModel& model) const
{
    model.RemoveAllPoints();
    // One point has no step to the next; it would land on NaN volts.
    if (pointCount < 2)
    {
        QVX_REPORT("Invalid number of model points: %d.", pointCount);
        return;
    }
    // Dividing by the number of intervals puts a point on both ends: 5 points give steps of 5 V,
    // from -10 to +10.
    const double step = VoltsSpan / (pointCount - 1);
    for (int i = 0; i < pointCount; ++i)
    {
        const double volts = i * step + LowestVolts;
        model.AddPoint(volts * Linearize(volts), volts);
    }
}
