#pragma once

#include "QVXChartData.h"

#include <cstdint>

class QVXMIPMEPEffort;
class QVXPalette;

// What the respiratory-pressure graph draws. Pressures in cmH2O, volumes in
// L, times in s, lung volume in % of the total lung capacity.
//
// Overlay data (pressure across, % TLC up): set 0 the predicted MIP and
// MEP lines, sets 1 and 2 the mean normal MIP and MEP curves, sets 3 and 4
// the grid lines of the overlay, sets 5..16 the efforts 0..11. Band data:
// the outlines of the normal MIP band (sets 0 outer, 1 inner) and MEP band
// (sets 2 lower, 3 upper), drawn as filled areas so that only the space
// between two outlines stays grey. Trace data: set i the mouth pressure,
// respectively the volume, of effort i against time; set 0 also the live
// trace. A point whose x or y is the hole is not drawn.
class QVXMIPMEPChartData
{
public:
    static constexpr int EffortSlots = 12;
    enum OverlaySets : int
    {
        PredictedSet = 0,
        MeanMIPSet = 1,
        MeanMEPSet = 2,
        TLCGridSet = 3,
        PressureGridSet = 4,
        FirstEffortSet = 5,
        OverlaySetCount = 18,
    };
    enum BandSets : int
    {
        MIPOuterSet = 0,
        MIPInnerSet = 1,
        MEPLowerSet = 2,
        MEPUpperSet = 3,
        BandSetCount = 4,
    };
    // Normal groups by sex and age; the last has no normal values.
    static constexpr int NormalGroupCount = 7;
    static constexpr int NoNormalGroup = 6;
    // A horizontal grid line runs across the widest pressure axis.
    static constexpr double GridPressureEnd = 250.0;
    static constexpr double GridTLCTop = 100.0;
    // The predicted MIP stands from 10 to 50 % TLC, the MEP from 60 to 100.
    static constexpr double PredictedMIPBottom = 10.0;
    static constexpr double PredictedMIPTop = 50.0;
    static constexpr double PredictedMEPBottom = 60.0;
    static constexpr double PredictedMEPTop = 100.0;

    enum Axis : int
    {
        PressureAxis = 0,
        PercentTLCAxis = 1,
        VolumeAxis = 2,
        TimeAxis = 3,
    };

    QVXMIPMEPChartData();

    QVXChartDataPtr Overlay() const { return m_overlay; }
    QVXChartDataPtr Bands() const { return m_bands; }
    QVXChartDataPtr Pressure() const { return m_pressure; }
    QVXChartDataPtr Volume() const { return m_volume; }
    double Hole() const { return m_overlay->GetHole(); }

    // Hides the overlay sets of the efforts and both traces of every effort.
    void HideEffortSets();
    // Shows only effort slot i's two traces.
    void ShowTraces(int i);
    // Effort i's traces (a measured effort only: the others have none in the
    // time graph) and its points of the overlay, whatever its kind.
    void LoadEffortTraces(int i, const QVXMIPMEPEffort& effort);

    // The predicted MIP and MEP as two upright lines of the overlay.
    void SetPredicted(double mip, double mep);
    // The group of a patient's sex (1 male, 2 female) and age in years.
    static int NormalGroup(int16_t sex, float age);
    // The mean curves of the group; its bands (a group without normal values
    // keeps the bands it had).
    void SetNormals(int group);
    // The largest pressure magnitude (cmH2O) of a group's normal bands and
    // mean curves; 0 for no group.
    static double LargestNormalPressure(int group);

    void BuildTLCGridLines(int step, double max);
    void BuildPressureGridLines(int step, double max);

    // The largest time, volume or pressure of the first `count` effort
    // slots, from 0 (so negative pressures never count); holes skipped.
    double DataMax(int axis, int count) const;
    // The largest magnitude of a pressure below 0 of those slots.
    double LargestNegativePressure(int count) const;

    // Styles of both graph types.
    static void SetTimeGraphStyles(QVXPalette& palette);
    static void SetOverlayStyles(QVXPalette& palette);

private:
    QVXChartDataPtr m_overlay;
    QVXChartDataPtr m_bands;
    QVXChartDataPtr m_pressure;
    QVXChartDataPtr m_volume;
};
