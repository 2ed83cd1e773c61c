#include "QVXEffortTimeAxis.h"

#include "QVXChart.h"

#include <algorithm>
#include <cmath>

double QVXEffortTimeAxis::ReviewEnd(double settingS, double effortEndS)
{
    if (!std::isfinite(effortEndS))
        return settingS;
    return std::max(settingS, effortEndS);
}

double QVXEffortTimeAxis::LiveEnd(double axisS, double timeS)
{
    // A time no effort reaches grows nothing: it is a fault of its source.
    if (!QVXLiveAxes::IsPlausibleTime(timeS) || timeS <= axisS)
        return axisS;
    return axisS + std::ceil((timeS - axisS) / LiveStepS) * LiveStepS;
}

double QVXEffortTimeAxis::DataAspect(double wanted, double timeSpanS, double valueSpan)
{
    if (!(wanted > 0.0) || !IsLong(timeSpanS) || !(valueSpan > 0.0))
        return wanted;
    const double widthPerHeight = timeSpanS / (valueSpan * wanted);
    if (widthPerHeight <= LongPlotWidthPerHeight)
        return wanted;
    return timeSpanS / (valueSpan * LongPlotWidthPerHeight);
}

double QVXEffortTimeAxis::DataAspect(double wanted, const QVXChart& chart)
{
    return DataAspect(wanted,
                      chart.GetValue(QVX_CHART_XMax).toDouble() - chart.GetValue(QVX_CHART_XMin).toDouble(),
                      chart.GetValue(QVX_CHART_YMax).toDouble() - chart.GetValue(QVX_CHART_YMin).toDouble());
}
