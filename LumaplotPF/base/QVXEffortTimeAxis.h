#pragma once

#include "QVXLiveAxes.h"

class QVXChart;

// The time axis of every graph that draws an effort against time, on the
// screen, in review and on paper. An effort may run as long as its traces
// store (minutes for a slow vital capacity): the axis then reaches the
// effort's end instead of cutting it where its settings stop, and the plot
// keeps a shape it can be read in.
class QVXEffortTimeAxis
{
public:
    // Live, a trace that passes the axis's end, fixed or automatic, grows it
    // in steps of this many seconds.
    static constexpr double LiveStepS = QVXLiveAxes::TimeStepS;
    // A long effort's plot is at most this many times as wide as it is high.
    static constexpr double LongPlotWidthPerHeight = 2.0;

    // A review or printed axis: the one its settings give (`settingS`, a
    // fixed length or the automatic one within its cap), widened to the end
    // of the longest effort the graph holds.
    static double ReviewEnd(double settingS, double effortEndS);
    // A live axis once a sample at `timeS` is drawn: the end grows by whole
    // steps until it holds the sample.
    static double LiveEnd(double axisS, double timeS);
    // The live axis drawn: the grown one, never shorter than a fixed setting
    // (`settingS`, 0 for an automatic axis).
    static double LiveAxis(double settingS, double grownS)
    {
        return settingS != 0.0 && settingS > grownS ? settingS : grownS;
    }
    // An axis longer than this holds a long effort: no ordinary manoeuvre
    // of a pulmonary test runs past a minute.
    static constexpr double LongEffortS = 60.0;
    static bool IsLong(double axisS) { return axisS > LongEffortS; }
    // The data aspect (seconds across per value unit up) a graph that keeps
    // one draws with: `wanted`, unless the axis holds a long effort and
    // `wanted` would make the plot a strip (a 160 s axis at 1 s = 1 L); then
    // the aspect that makes it LongPlotWidthPerHeight times as wide as high.
    static double DataAspect(double wanted, double timeSpanS, double valueSpan);
    // The same for the axes the chart is set to.
    static double DataAspect(double wanted, const QVXChart& chart);
};
