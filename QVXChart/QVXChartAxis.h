#pragma once

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One axis of a chart: its shown range, how that range is found when the
// caller leaves it open, its labels and its mapping to pixels.
//
// Automatic range (documented because callers read the computed range back):
// the range of the shown, non-hole values is widened to whole multiples of a
// step of 1, 2 or 5 times a power of ten, the smallest such step that cuts
// the span into at most five intervals. A manual end stays as given and only
// the open end is rounded. An empty or single-valued range becomes
// value - d .. value + d with d = 1 for 0 and |value| / 10 otherwise, before
// rounding; no values at all give 0 .. 1. A logarithmic axis widens to whole
// decades and ignores values at or below zero (no values: 1 .. 10).
//
// Labels: every step (or the caller's label spacing) from the first multiple
// at or above the minimum, with as many decimals as the step needs (or the
// caller's precision, whichever is more); a logarithmic axis labels each
// decade with the decimals that decade needs. A range end that is no
// multiple of the step is labelled too, so a reader sees where the axis
// stops; a regular label closer to it than 0.4 step gives way. An axis whose end is a margin, not a value of
// its own, turns that off (labelEnds) and shows round steps only. A range
// of more than 1000 steps is labelled every 2nd, 5th, 10th ... step, the
// fewest that keep it at 1000 labels or under.
//
// Minor ticks: 5 between labels a step of 1 or 5 apart (times a power of
// ten), 4 for a step of 2; on a logarithmic axis 2..9 times each decade.
// Drawn, they keep a readable distance from each other: a long axis whose
// labels were thinned divides the step of the labels it shows.
class QVXChartAxis
{
public:
    enum AnnotationMethod
    {
        Values = 0,
        ValueLabels = 2,
        PointLabels = 3,
    };

    struct ValueLabel
    {
        double value = 0.0;
        QString text;
    };

    // Caller's settings.
    double manualMin = 0.0;
    double manualMax = 0.0;
    bool minIsManual = false;
    bool maxIsManual = false;
    bool logarithmic = false;
    bool reversed = false;
    bool shown = true;
    double labelSpacing = 0.0; // 0: automatic
    double gridSpacing = 0.0;  // 0: no grid lines
    bool gridShown = false;    // grid at the label places when no spacing is set
    int annotationMethod = Values;
    std::vector<ValueLabel> valueLabels;
    std::vector<QString> pointLabels;
    QString title;
    int titleRotation = 0; // 0 none, 2 90 degrees counter-clockwise, 3 clockwise
    double origin = 0.0;   // where the other axis crosses this one
    bool originIsManual = false;
    int minorTicks = -1;   // -1 automatic (on a logarithmic axis only), 0 none, 1 shown
    int precision = -1;    // -1 automatic, else at least this many decimals in the labels
    bool labelEnds = true; // label a range end that is off the label step
    int labelAngle = 0;    // 0 labels read across; 90 they read upwards (dates under a bottom axis)
    // A logarithmic axis whose minimum is no power of ten (a zero dose placed
    // at 0.011) labels the powers of ten inside its range instead of the
    // decades counted from the minimum.
    bool powerOfTenLabels = false;
    // Labels that would run into each other are thinned evenly instead of
    // drawn on top of one another: only those at whole multiples of two,
    // five, ten ... steps stay, and a range end keeps its label when it has
    // room. On for every axis: a caller's label spacing is kept where the
    // labels fit it.
    bool labelsKeptApart = true;

    // Fixes the shown range from the data range (dataMin > dataMax: no data).
    void ComputeRange(double dataMin, double dataMax);

    // Results of the last ComputeRange.
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    double Step() const { return m_step; }
    int Decimals() const { return m_decimals; }

    // Places and texts of the labels for the current range.
    std::vector<double> LabelValues() const;
    QString LabelText(double value) const;
    // The label values to draw when the label of a value covers
    // extent(value) = (from, to) along the axis, in any unit: all of them,
    // or with labelsKeptApart those that stay clear of each other.
    using LabelExtent = std::function<std::pair<double, double>(double value)>;
    std::vector<double> LabelValuesApart(const LabelExtent& extent) const;
    // Places of the minor ticks between (and beyond) the labels, inside the range.
    std::vector<double> MinorTickValues() const;
    // The same on an axis `length` long, none closer than `minimumSpacing`
    // (in the unit of `length`): where they would be, they divide the step
    // of the labels drawn (`shown`, thinned or not) instead, into fewer
    // parts if need be, or there are none.
    std::vector<double> MinorTickValuesApart(double length, double minimumSpacing,
                                             const std::vector<double>& shown) const;
    bool MinorTicksShown() const { return minorTicks < 0 ? logarithmic : minorTicks != 0; }

    // Fraction 0..1 along the axis (0 at the minimum, reversed when set).
    double ToFraction(double value) const;
    double FromFraction(double fraction) const;

    // The 1-2-5 step for a raw interval.
    static double NiceStep(double rawStep);

private:
    double m_min = 0.0;
    double m_max = 1.0;
    double m_step = 0.2;
    int m_decimals = 1;
};
