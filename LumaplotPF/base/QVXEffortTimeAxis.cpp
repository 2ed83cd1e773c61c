/*
 * Works out where an effort's time axis ends and which data aspect its plot is drawn with. While
 * live, GrowLive enlarges an end the caller keeps, and End then chooses between that grown end and
 * the review rule.
 */
#include "QVXEffortTimeAxis.h"

#include "QVXChart.h"

#include <algorithm>
#include <cmath>

double QVXEffortTimeAxis::End(const Axis& axis)
{
    if (axis.live)
        return LiveAxis(axis.fixedEnd, axis.liveEnd);
    return ReviewEnd(axis.fixedEnd != 0.0 ? axis.fixedEnd : axis.automaticEnd, axis.effortEnd);
}

double QVXEffortTimeAxis::ReviewEnd(double settingS, double effortEndS)
{
    // An infinite effort end would otherwise win the max below and leave an axis without a usable
    // length.
    if (!std::isfinite(effortEndS))
        return settingS;
    return std::max(settingS, effortEndS);
}

double QVXEffortTimeAxis::LiveEnd(double axisS, double timeS, double stepS)
{
    // A time no effort reaches grows nothing: it is a fault of its source.
    if (!QVXLiveAxes::IsPlausibleTime(timeS) || timeS <= axisS || !(stepS > 0.0))
        return axisS;
    // With an end of 6, a step of 2 and a sample at 9, ceil(1.5) adds two steps and gives 10.
    return axisS + std::ceil((timeS - axisS) / stepS) * stepS;
}

bool QVXEffortTimeAxis::GrowLive(double& axisEnd, double time, double step)
{
    const double grown = LiveEnd(axisEnd, time, step);
    if (grown == axisEnd)
        return false;
    axisEnd = grown;
    return true;
}

double QVXEffortTimeAxis::DataAspect(double wanted, double timeSpanS, double valueSpan)
{
    if (!(wanted > 0.0) || !(timeSpanS > 0.0) || !(valueSpan > 0.0))
        return wanted;
    const double widthPerHeight = timeSpanS / (valueSpan * wanted);
    if (widthPerHeight <= WidestPlotPerHeight)
        return wanted;
    // A span of 20 s over 5 units at aspect 1 would be 4 times as wide as high; 20 / (5 * 2) gives
    // aspect 2.
    return timeSpanS / (valueSpan * WidestPlotPerHeight);
}

double QVXEffortTimeAxis::DataAspect(double wanted, const QVXChart& chart)
{
    return DataAspect(wanted,
                      chart.GetValue(QVX_CHART_XMax).toDouble() - chart.GetValue(QVX_CHART_XMin).toDouble(),
                      chart.GetValue(QVX_CHART_YMax).toDouble() - chart.GetValue(QVX_CHART_YMin).toDouble());
}
