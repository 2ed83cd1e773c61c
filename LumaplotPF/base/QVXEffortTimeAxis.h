#pragma once

#include "QVXLiveAxes.h"

#include <limits>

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
    // A plot that keeps a data aspect is at most this many times as wide as
    // it is high, whatever the length of the effort.
    static constexpr double WidestPlotPerHeight = 2.0;

    // What a graph knows of its time axis as it lays out, in the axis's own
    // unit (seconds, or minutes for a washout).
    struct Axis
    {
        // The setting; 0 for an automatic axis.
        double fixedEnd = 0.0;
        // The automatic axis: the end of the data within the graph's cap, or
        // the empty chart's length.
        double automaticEnd = 0.0;
        // The end of the longest effort the graph holds; NaN when it holds
        // none (nothing, or the sample picture).
        double effortEnd = std::numeric_limits<double>::quiet_NaN();
        // Live: the axis as the trace has grown it.
        bool live = false;
        double liveEnd = 0.0;
    };
    // The end of the axis, the one rule every such graph takes its axis
    // from: live, the grown axis, never shorter than a fixed setting;
    // otherwise the setting, fixed or automatic, widened to the end of the
    // longest effort held, so that the effort is drawn whole.
    static double End(const Axis& axis);

    // A review or printed axis: the one its settings give (`settingS`, a
    // fixed length or the automatic one within its cap), widened to the end
    // of the longest effort the graph holds.
    static double ReviewEnd(double settingS, double effortEndS);
    // A live axis once a sample at `timeS` is drawn: the end grows by whole
    // steps until it holds the sample.
    static double LiveEnd(double axisS, double timeS, double stepS = LiveStepS);
    // Grows a live axis, fixed or automatic, to hold a sample at `time`;
    // true when it grew (the graph is then drawn again).
    static bool GrowLive(double& axisEnd, double time, double step = LiveStepS);
    // The live axis drawn: the grown one, never shorter than a fixed setting
    // (`settingS`, 0 for an automatic axis).
    static double LiveAxis(double settingS, double grownS)
    {
        return settingS != 0.0 && settingS > grownS ? settingS : grownS;
    }
    // The data aspect (seconds across per value unit up) a graph that keeps
    // one draws with: `wanted` (1 s = 1 L), unless that would make the plot
    // more than WidestPlotPerHeight times as wide as high (a strip, for an
    // effort of more than twice as many seconds as its axis has litres);
    // then the aspect that gives the plot that shape.
    static double DataAspect(double wanted, double timeSpanS, double valueSpan);
    // The same for the axes the chart is set to.
    static double DataAspect(double wanted, const QVXChart& chart);
};
