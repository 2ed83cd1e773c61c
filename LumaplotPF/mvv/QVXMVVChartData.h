#pragma once

#include "QVXChartData.h"

#include <string>

class QVXChart;
class QVXMVVEffort;
class QVXPalette;

// What the MVV graph draws: two data objects of 8 sets, set i belonging to
// effort i. The volume data (left axis) holds each volume trace, drawn 1 L
// above the recorded volume; the total-volume data (right axis) the total
// expired volume. Times in s, volumes in L. Until the first build both hold
// built-in sample points, which stay in every set no effort overwrites.
class QVXMVVChartData
{
public:
    static constexpr int SetCount = 8;
    static constexpr int PointCount = 3850;
    // The volume trace is drawn this far above the recorded volume.
    static constexpr double TraceLiftLitres = 1.0;

    // The sample data and the chart's palette sized to both data objects.
    QVXMVVChartData(QVXChart& chart, QVXPalette& palette);

    QVXChartDataPtr VolumeData() const { return m_volume; }
    QVXChartDataPtr TotalVolumeData() const { return m_totalVolume; }
    double Hole() const { return m_volume->GetHole(); }
    void HideAll();

    // Both sets of effort i; false when the effort has no trace to draw.
    bool LoadEffort(int i, const QVXMVVEffort& effort);

    // The largest time, volume or total volume over all 8 sets, each up to
    // its last point, from 0, rounded up.
    double DataMaximumTime() const;
    double DataMaximumVolume() const;
    double DataMaximumTotalVolume() const;

private:
    QVXPalette& m_palette;
    QVXChartDataPtr m_volume;
    QVXChartDataPtr m_totalVolume;
};
