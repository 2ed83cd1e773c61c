#pragma once

#include "QVXChartData.h"

#include <cstdint>

class QVXPalette;
class QVXStrapSourceData;

// What the strap graph draws. The volume data (left axis) holds 32 sets:
// set i the volume trace of effort i (0..7), i + 8, i + 16 and i + 24 its
// open-panting, shutter-closure and SVC-start marks. The pressure data
// (right axis) holds 16 sets: set i the mouth pressure of effort i, i + 8
// its shutter pressure guide. Times in s, volumes in L above the effort's
// smallest volume, pressures in cmH2O. A point whose x or y is the hole is
// not drawn.
class QVXStrapChartData
{
public:
    static constexpr int EffortSlots = 8;
    enum VolumeSets : int
    {
        TraceSets = 0,
        OpenPantMarkSets = 8,
        ShutterCloseMarkSets = 16,
        SVCStartMarkSets = 24,
        VolumeSetCount = 32,
    };
    enum PressureSets : int
    {
        PressureSets = 0,
        ShutterGuideSets = 8,
        PressureSetCount = 16,
    };
    static constexpr int PointCount = 6000;
    // A mark runs across the whole volume range.
    static constexpr double MarkBottomL = -10.0;
    static constexpr double MarkTopL = 10.0;
    // The guide shows the pressure fall expected against the closed shutter.
    static constexpr double GuideSeconds = 3.0;
    static constexpr double GuideFallCmH2O = 30.0;

    QVXStrapChartData();

    QVXChartDataPtr VolumeData() const { return m_volume; }
    QVXChartDataPtr PressureData() const { return m_pressure; }
    double Hole() const { return m_volume->GetHole(); }

    void HideAll();
    // Shows the six sets of effort slot i.
    void ShowSlot(int i);
    // Empties a set and hides it.
    static void Empty(QVXChartData& data, int set);

    // The sets of effort i from its trace; the open-panting flag is set when
    // the trace has an open-panting start, and a closure gets its pressure
    // guide only while the flag is clear. False when the trace has no volume
    // to draw.
    bool BuildEffortSets(int i, const QVXStrapSourceData& trace, bool& openPantSeen);
    // Styles of effort i's sets in its colour; the marks are black.
    static void SetEffortStyles(QVXPalette& palette, int i, uint32_t colour);

    // A vertical mark at the time in volume set set + setOffset.
    void SetMarkerLine(double time, int setOffset, int set);
    // The pressure guide from (time, pressure) to 3 s later and 30 cmH2O
    // lower in pressure set set + 8; a hole stays a hole at both ends.
    void SetShutterGuideLine(double time, double pressure, int set);

    // The largest time (axis 0) or volume (axis 1) of the first count
    // volume traces, from 0, rounded up.
    double GetDataMax(int axis, int count) const;

private:
    QVXChartDataPtr m_volume;
    QVXChartDataPtr m_pressure;
};
