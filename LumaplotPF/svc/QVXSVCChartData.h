#pragma once

#include "QVXChartData.h"

#include <cstdint>
#include <string>

class QVXChart;
class QVXPalette;
class QVXSVCEffort;

// What the SVC graph draws: one data object of 96 sets, six groups of 16
// (set group + i belongs to effort i). Volumes in L above the lowest point
// of each trace, times in s. A point whose x or y is the hole is not drawn.
class QVXSVCChartData
{
public:
    static constexpr int EffortSets = 16;
    enum SetGroup : int
    {
        TraceSets = 0,
        EndTidalSets = 16,
        BaselineICSets = 32,
        SwitchInSets = 48,
        InspiratoryFlowSets = 64,
        ExpiratoryFlowSets = 80,
        SetCount = 96,
    };
    static constexpr int PointCount = 3900;
    // The flow guide lines of an SBN2 manoeuvre fall or rise at 0.5 L/s.
    static constexpr double GuideSecondsPerLitre = 2.0;
    static constexpr double GuideTopLitres = 10.0;
    // Colour of the live guide lines (0x00BBGGRR: blue); an effort's are in its colour.
    static constexpr uint32_t GuideColour = 0xFF0000;
    // Right end of the live end-tidal and baseline-IC lines.
    static constexpr double LineEndSeconds = 180.0;

    // The sets with their construction points, labels and styles; sizes
    // the chart's palette to the sets.
    QVXSVCChartData(QVXChart& chart, QVXPalette& palette);

    QVXChartDataPtr Data() const { return m_data; }
    double Hole() const { return m_data->GetHole(); }
    void HideAll();
    void Show(int set) { m_data->SetDisplay(set, QVXChartData::Shown); }

    // The sets of effort i: the trace above its lowest point, the end-tidal
    // line at the effort's IC, the baseline-IC line below it, the switch-in
    // mark and, for an SBN2 manoeuvre, the two flow guide lines. Lowers the
    // lowest plotted level to the baseline-IC line.
    void LoadEffort(int i, const QVXSVCEffort& effort, double baselineIC);
    double LowestLevel() const { return m_lowestLevel; }
    void ResetLowestLevel() { m_lowestLevel = 0.0; }
    // Moves the baseline-IC line of effort i to its end-tidal level less the
    // baseline IC; hides it when the baseline is 0 or less.
    void MoveBaselineIC(int i, double baselineIC);

    // The largest x (time) or y (volume) of the first count traces, from 0,
    // rounded up.
    double DataMaximumX(int count) const;
    double DataMaximumY(int count) const;
    // Whether trace i has a point to draw.
    bool HasTrace(int i) const;

    // Two-point line and one-point set helpers.
    void SetLine(int set, double x0, double y0, double x1, double y1);
    void SetYValues(int set, double y);

private:
    double DataMaximum(int count, bool x) const;
    void Empty(int set);

    QVXPalette& m_palette;
    QVXChartDataPtr m_data;
    double m_lowestLevel = 0.0;
};
