#pragma once

#include "QVXChartData.h"

class QVXP100Effort;
class QVXPalette;

// What the occlusion-pressure graph draws. Times in s, volumes in L,
// mouth pressures in cmH2O, CO2 in %.
//
// Pressure and volume data: set i effort i's mouth pressure (after the
// occlusion) and volume (up to it) against time; set 0 also the live
// trace. Overlay data: set 0 one point per effort (CO2, occlusion
// pressure), set 1 the straight line fitted through them. A point whose x
// or y is the hole is not drawn.
class QVXP100ChartData
{
public:
    static constexpr int EffortSlots = 8;
    enum OverlaySets : int
    {
        EffortPointSet = 0,
        FittedLineSet = 1,
        OverlaySetCount = 2,
    };

    QVXP100ChartData();

    QVXChartDataPtr Pressure() const { return m_pressure; }
    QVXChartDataPtr Volume() const { return m_volume; }
    QVXChartDataPtr Overlay() const { return m_overlay; }
    double Hole() const { return m_pressure->GetHole(); }

    void HideAll();
    // Shows only effort slot i's two traces.
    void ShowTraces(int i);
    // Effort i's traces: the volume up to and with the occlusion's first
    // point, the pressure after it; and its point of the overlay.
    void LoadEffort(int i, const QVXP100Effort& effort);
    // The overlay holds the points of the first `count` efforts.
    void SetOverlayPointCount(int count);

    // The largest time of the traces, rounded up (0 without any).
    double LargestTime() const;
    // The largest volume of the traces from 0, rounded up.
    double LargestVolume() const;
    // The largest CO2 of the overlay's points from 0, rounded up.
    double LargestCO2() const;

    // Fits a straight line through the overlay's points, from 0 to `toCO2`
    // across; fewer than two points give slope and intercept 0 and no line.
    void FitLine(double toCO2, double& slope, double& intercept);

    static void SetMontageStyles(QVXPalette& palette);
    static void SetOverlayStyles(QVXPalette& palette);

private:
    QVXChartDataPtr m_pressure;
    QVXChartDataPtr m_volume;
    QVXChartDataPtr m_overlay;
};
