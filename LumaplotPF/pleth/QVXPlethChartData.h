#pragma once

#include "QVXChartData.h"

#include <array>

class QVXPalette;
class QVXPlethEffort;
struct QVXPlethProperties;

// What the body-box graph draws. The closed data (left axis: mouth pressure
// against box pressure) holds 64 sets: set i the closed-shutter loop of
// effort i (0..15), i + 16 its closed fitted line, i + 32 and i + 48 the
// horizontal and vertical zero lines of its sub-graph. The open data (right
// axis: flow against box pressure) holds 65 sets: set i the open-shutter
// loop, i + 16, i + 32 and i + 48 the open, open-I and open-E fitted lines,
// and set 64 the flow marker lines at +-500 ml/sec.
//
// Both loops share the box-pressure axis: the closed loop is drawn at its
// box pressure less its centre; the open loop at its box pressure less its
// centre, scaled by BoxPressureMaxForClosedData / BoxPressureMaxForOpenData
// and mirrored. Every fitted line goes through the same transformation as
// the loop of its group, so a sample on the effort's line is drawn on the
// drawn line.
class QVXPlethChartData
{
public:
    static constexpr int EffortSlots = 16;
    enum ClosedSets : int
    {
        ClosedLoopSets = 0,
        ClosedLineSets = 16,
        HorizontalZeroSets = 32,
        VerticalZeroSets = 48,
        ClosedSetCount = 64,
    };
    enum OpenSets : int
    {
        OpenLoopSets = 0,
        OpenLineSets = 16,
        OpenILineSets = 32,
        OpenELineSets = 48,
        FlowMarkerSet = 64,
        OpenSetCount = 65,
    };
    enum class OpenLine
    {
        Whole,
        Inspiratory,
        Expiratory,
    };
    // The open lines run between these flows (ml/sec).
    static constexpr double LineFlowEnd = 10000.0;
    static constexpr double FlowMarker = 500.0;
    // A box-pressure sample the recorder could not take.
    static constexpr double NoBoxSample = 327.67;

    // Where an open-shutter box pressure is drawn: x = scale * box + shift,
    // in the open data's current units.
    struct OpenMapping
    {
        double scale = 1.0;
        double shift = 0.0;
        double X(double box) const { return scale * box + shift; }
    };

    // The centres a slot's loops were drawn about (box pressure units).
    struct SlotCentres
    {
        double closedX = 0.0;
        double closedY = 0.0;
        double open = 0.0;
        // Middle of the box range the open lines are measured from.
        double openLineMiddle = 0.0;
    };

    QVXPlethChartData();

    QVXChartDataPtr ClosedData() const { return m_closed; }
    QVXChartDataPtr OpenData() const { return m_open; }
    double Hole() const { return m_closed->GetHole(); }
    const SlotCentres& Centres(int slot) const { return m_centres[size_t(slot)]; }

    void HideAll();
    // Shows the sets of slot i the properties ask for, its zero lines
    // always, the flow markers only over an open loop that is shown.
    void ShowSlot(int i, const QVXPlethProperties& properties);
    static void Empty(QVXChartData& data, int set);
    static void SetStyles(QVXPalette& palette);

    // The zero cross of every slot and the flow markers across +-boxMax.
    void SetAxisLines(double boxMax, double mouthMax);

    // The built-in picture shown until the host's first Draw.
    void LoadSamplePicture();
    // Loads effort i's loops and fitted lines, the open data unmirrored and
    // at scale 1 (Draw mirrors and the paint divides afterwards).
    void LoadEffort(int i, const QVXPlethEffort& effort, double boxMax, double mouthMax);
    // Turns the open data round (every set but the flow markers).
    void MirrorOpenData();
    // Brings the open data to the scale BoxPressureMaxForOpenData asks for.
    void RescaleOpenData(double openScale);
    double AppliedOpenScale() const { return m_appliedOpenScale; }
    void ResetAppliedOpenScale() { m_appliedOpenScale = 1.0; }

    // How slot i's open samples are drawn now (after mirror and rescale).
    OpenMapping ReviewMapping(int i) const;

    // The closed line mouth = slope * box + offset, drawn about the centres
    // from -mouthMax to +mouthMax; a zero slope empties the set.
    void SetClosedLine(int set, double slope, double offset, double mouthMax, double centreX, double centreY);
    // An open line flow = -(slope * (box - middle) + offset) through the
    // mapping: the whole line between the flows -+10000, a half line from
    // the box where x is 0 to one of them; a zero slope empties the set.
    void SetOpenLine(int set, OpenLine kind, double slope, double offset, double middle,
                     const OpenMapping& mapping);

private:
    void SetLine(QVXChartData& data, int set, double x0, double y0, double x1, double y1);

    QVXChartDataPtr m_closed;
    QVXChartDataPtr m_open;
    std::array<SlotCentres, EffortSlots> m_centres{};
    double m_appliedOpenScale = 1.0;
    // The box-pressure axis end the efforts were loaded with.
    double m_loadedBoxMax = 1500.0;
};
