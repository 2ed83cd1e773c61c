#pragma once

#include "QVXChartData.h"

#include <array>

class QVXPalette;
class QVXStaticEffort;

// What the static compliance graph draws: nine data objects of 40 sets.
// The three time objects hold time against volume, oesophageal pressure and
// flow; the six pressure objects hold pressure against lung volume (L), in
// % of the effort's TLC or in % of the predicted TLC, each twice: "A" the
// segment from the last-but-one to the last breath transition (the
// inspiration), "B" from the last transition to the end (the expiration).
//
// Sets of effort slot i (0..7): i the trace, 8 + i the selected points,
// 16 + i the recoil pressures at 20..90 % of TLC (pressure objects), 24 + i
// the inspiratory-capacity line and 32 + i that line less the baseline IC
// (time-volume only). Live, set 0 of the time objects holds the trace and
// time-volume sets 24 and 32 the end-tidal lines.
class QVXStaticChartData
{
public:
    static constexpr int EffortSlots = 8;
    static constexpr int SetCount = 40;
    enum Sets : int
    {
        TraceSets = 0,
        SelectedSets = 8,
        RecoilSets = 16,
        ICLineSets = 24,
        ICBaselineSets = 32,
    };
    enum Object : int
    {
        TimeVolume,
        TimePressure,
        TimeFlow,
        PressureVolumeA,
        PressureVolumeB,
        PressureTLCA,
        PressureTLCB,
        PressurePredA,
        PressurePredB,
        ObjectCount,
    };
    // The IC lines run across the longest time axis.
    static constexpr double LineEndS = 60.0;

    // Per-slot values the drawing reads (L).
    struct SlotValues
    {
        double FRC = 0.0;
        double IC = 0.0;
        double complianceVolume = 0.0;
        double TLC = 0.0;
        double predictedTLC = 0.0;
    };

    QVXStaticChartData();

    QVXChartDataPtr Data(Object object) const { return m_objects[size_t(object)]; }
    double Hole() const { return m_objects[0]->GetHole(); }
    const SlotValues& Values(int slot) const { return m_values[size_t(slot)]; }
    SlotValues& Values(int slot) { return m_values[size_t(slot)]; }
    // Smallest IC less the baseline IC of the slots drawn; 0 when none is lower.
    double LowestICAboveBaseline() const { return m_lowestICAboveBaseline; }
    void ResetLowestICAboveBaseline() { m_lowestICAboveBaseline = 0.0; }

    void HideAll();
    static void Empty(QVXChartData& data, int set);

    // The sets of slot i from the effort; the IC lines use the baseline IC.
    void BuildEffortSets(int i, const QVXStaticEffort& effort, double baselineIC);
    void BuildSelectedPointSets(int i, const QVXStaticEffort& effort);
    void BuildRecoilPointSets(int i, const QVXStaticEffort& effort);
    void BuildICLineSets(int i, double baselineIC);

    // Lung volume of a volume-channel value in slot i, and in % of a TLC
    // (the hole when the TLC is 0).
    double LungVolume(int i, double volume) const;
    double PercentOf(double lungVolume, double totalLungCapacity) const;

    static void SetStyles(QVXPalette& palette, int graphType);

    // A time-volume set across the time axis at a volume (L).
    void SetLevelLine(int set, double level);

private:
    std::array<QVXChartDataPtr, ObjectCount> m_objects;
    std::array<SlotValues, EffortSlots> m_values{};
    double m_lowestICAboveBaseline = 0.0;
};
