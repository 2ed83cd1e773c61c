/*
 * Fills and measures the point sets behind the two pressure graphs. The constructor creates four
 * data objects once, with every set empty; afterwards the loaders and builders rewrite sets in
 * place, so holders of the shared pointers see the new points. Points and visibility are separate:
 * loading an effort does not show it, and hiding it does not erase it. DataMax and
 * LargestNegativePressure read the written traces back, so they give useful results only after
 * loading. One hole value, taken from the overlay, marks gaps in all four objects.
 */
#include "QVXMIPMEPChartData.h"

#include "QVXChartStyle.h"
#include "QVXMIPMEPEffort.h"
#include "QVXPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// The point counts with which the constructor creates the trace, overlay and band sets.
constexpr int TRACE_POINTS = 1000;
constexpr int OVERLAY_POINTS = 100;
constexpr int BAND_POINTS = 70;
// 10 lines of 3 points, and 9 lines of 3 points on each side of zero.
constexpr int TLC_GRID_POINTS = 10 * 3;
// Each line takes two ends and a hole. Nine lines a side are enough for a step of 25 on an axis to
// 250, where the line at 250 itself is left out.
constexpr int PRESSURE_GRID_POINTS = 9 * 2 * 3;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int CROSS = 9;
constexpr int EFFORT_POINT_SIZE = 12;

// A missing value of the normal tables.
constexpr double MISSING = -9999.0;
constexpr int MEAN_MIP_POINTS = 8;
constexpr int MEAN_MEP_POINTS = 6;
constexpr double MEAN_FIRST_TLC = 30.0;
constexpr double MEAN_TLC_STEP = 10.0;

// Mean MIP at 30, 40 .. 100 % TLC and mean MEP at 30 .. 80 % TLC (cmH2O).
constexpr double MEAN_MIP[QVXMIPMEPChartData::NormalGroupCount][MEAN_MIP_POINTS] = {
    {-90, -106, -94, -80, -62, -49, -34, 0},
    {-112, -112, -101, -89, -77, -62, -38, 0},
    {-112, -109, -107, -95, -83, -60, -38, 0},
    {MISSING, -84, -93, -82, -66, -46, -27, 0},
    {-94, -85, -78, -72, -63, -50, -36, 0},
    {MISSING, -89, -82, -76, -64, -48, -27, 0},
    {MISSING, MISSING, MISSING, MISSING, MISSING, MISSING, MISSING, 0},
};
// Columns follow % TLC from 30 in tens. The last row is the one NoNormalGroup selects, so that
// SetNormals clears the mean curves by the same path that fills them.
constexpr double MEAN_MEP[QVXMIPMEPChartData::NormalGroupCount][MEAN_MEP_POINTS] = {
    {79, 102, 120, 138, 156, 169},
    {72, 100, 128, 147, 167, 159},
    {57, 112, 153, 180, 207, 184},
    {MISSING, 68, 89, 114, 126, 135},
    {42, 65, 85, 101, 117, 131},
    {27, 48, 71, 87, 101, 122},
    {MISSING, MISSING, MISSING, MISSING, MISSING, MISSING},
};

// MIP pressures are negative and MEP pressures positive, so the two bands lie on opposite sides of
// zero.
struct BandPoint
{
    double pressure;
    double percentTLC;
};
using Outline = std::vector<BandPoint>;

// The outlines of the normal bands of groups 0..5: MIP outer and inner,
// MEP lower and upper. The two outlines of a band share their ends.
const std::array<std::array<Outline, QVXMIPMEPChartData::BandSetCount>, 6>& BandOutlines()
{
    // Built on the first call and shared from then on. Two neighbouring points with the same % TLC
    // make a flat edge: in group 1 the inner MIP outline runs from -142 to -82 at 30 % so that it
    // starts where the outer one does. When a value changes, the shared end has to be changed in
    // both outlines.
    static const std::array<std::array<Outline, QVXMIPMEPChartData::BandSetCount>, 6> outlines = {{
        {{
            {{-90, 30}, {-130, 40}, {-113, 50}, {-95, 60}, {-78, 70}, {-64, 80}, {-34, 90}, {0, 100}},
            {{-90, 30}, {-82, 40}, {-75, 50}, {-65, 60}, {-46, 70}, {-34, 80}, {-34, 90}, {0, 100}},
            {{41, 30}, {72, 40}, {98, 50}, {120, 60}, {143, 70}, {169, 80}},
            {{41, 30}, {117, 30}, {132, 40}, {142, 50}, {156, 60}, {169, 70}, {169, 80}},
        }},
        {{
            {{-142, 30}, {-135, 40}, {-119, 50}, {-105, 60}, {-89, 70}, {-73, 80}, {-54, 90}, {0, 100}},
            {{-142, 30},
             {-82, 30},
             {-89, 40},
             {-83, 50},
             {-73, 60},
             {-65, 70},
             {-51, 80},
             {-22, 90},
             {0, 100}},
            {{47, 30}, {74, 40}, {97, 50}, {111, 60}, {126, 70}, {134, 80}, {184, 80}, {208, 70}},
            {{47, 30}, {97, 30}, {126, 40}, {159, 50}, {183, 60}, {208, 70}},
        }},
        {{
            {{-147, 30}, {-140, 40}, {-132, 50}, {-116, 60}, {-98, 70}, {-76, 80}, {-52, 90}, {0, 100}},
            {{-147, 30},
             {-77, 30},
             {-78, 40},
             {-82, 50},
             {-74, 60},
             {-68, 70},
             {-44, 80},
             {-24, 90},
             {0, 100}},
            {{7, 30}, {51, 40}, {90, 50}, {120, 60}, {147, 70}, {148, 80}, {220, 80}, {267, 70}},
            {{7, 30}, {107, 30}, {173, 40}, {216, 50}, {240, 60}, {267, 70}},
        }},
        {{
            {{-84, 40}, {-120, 50}, {-105, 60}, {-81, 70}, {-53, 80}, {-32, 90}, {0, 100}},
            {{-84, 40}, {-66, 50}, {-59, 60}, {-51, 70}, {-39, 80}, {-22, 90}, {0, 100}},
            {{68, 40}, {40, 50}, {60, 60}, {65, 70}, {68, 80}, {202, 80}},
            {{68, 40}, {138, 50}, {168, 60}, {187, 70}, {202, 80}},
        }},
        {{
            {{-119, 30}, {-114, 40}, {-105, 50}, {-93, 60}, {-79, 70}, {-65, 80}, {-46, 90}, {0, 100}},
            {{-119, 30},
             {-69, 30},
             {-56, 40},
             {-51, 50},
             {-51, 60},
             {-47, 70},
             {-35, 80},
             {-26, 90},
             {0, 100}},
            {{21, 30}, {48, 40}, {65, 50}, {73, 60}, {84, 70}, {94, 80}, {168, 80}},
            {{21, 30}, {63, 30}, {82, 40}, {105, 50}, {129, 60}, {150, 70}, {168, 80}},
        }},
        {{
            {{-108, 40}, {-97, 50}, {-89, 60}, {-74, 70}, {-60, 80}, {-39, 90}, {0, 100}},
            {{-108, 40}, {-70, 40}, {-67, 50}, {-63, 60}, {-54, 70}, {-36, 80}, {-15, 90}, {0, 100}},
            {{27, 30}, {23, 40}, {49, 50}, {61, 60}, {69, 70}, {85, 80}, {159, 80}},
            {{27, 30}, {73, 40}, {93, 50}, {113, 60}, {133, 70}, {159, 80}},
        }},
    }};
    return outlines;
}

// A count of 0 leaves the last point at -1, which makes a loop from the first to the last point
// run zero times.
void SizeSet(QVXChartData& data, int set, int count)
{
    data.SetNumPoints(set, count);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, count - 1);
}

void SetPoint(QVXChartData& data, int set, int point, double x, double y)
{
    data.SetXElement(set, point, x);
    data.SetYElement(set, point, y);
}
} // namespace

QVXMIPMEPChartData::QVXMIPMEPChartData()
    : m_overlay(std::make_shared<QVXChartData>(QVXChartData::General, OverlaySetCount, OVERLAY_POINTS)),
      m_bands(std::make_shared<QVXChartData>(QVXChartData::General, BandSetCount, BAND_POINTS)),
      m_pressure(std::make_shared<QVXChartData>(QVXChartData::General, EffortSlots, TRACE_POINTS)),
      m_volume(std::make_shared<QVXChartData>(QVXChartData::General, EffortSlots, TRACE_POINTS))
{
    // Nothing is drawn before its points are written.
    for (QVXChartData* data : {m_overlay.get(), m_bands.get(), m_pressure.get(), m_volume.get()})
        for (int set = 0; set < data->GetNumSets(); ++set)
            SizeSet(*data, set, 0);
    // The grid sets get their full point count once, here. The builders only write points and move
    // the last point, which stays at -1 until they run, so no grid shows before that.
    m_overlay->SetNumPoints(TLCGridSet, TLC_GRID_POINTS);
    m_overlay->SetNumPoints(PressureGridSet, PRESSURE_GRID_POINTS);
    // Stays hidden until SetPredicted supplies both values.
    m_overlay->SetDisplay(PredictedSet, QVXChartData::Hidden);
    HideEffortSets();
}

// Only the display flags change. DataMax and LargestNegativePressure do not ask for them, so a
// hidden trace still counts towards an axis range.
void QVXMIPMEPChartData::HideEffortSets()
{
    for (int slot = 0; slot < EffortSlots; ++slot)
    {
        m_overlay->SetDisplay(FirstEffortSet + slot, QVXChartData::Hidden);
        m_pressure->SetDisplay(slot, QVXChartData::Hidden);
        m_volume->SetDisplay(slot, QVXChartData::Hidden);
    }
}

void QVXMIPMEPChartData::ShowTraces(int i)
{
    // An index that matches no slot hides the traces of every effort. The overlay sets are not
    // touched.
    for (int slot = 0; slot < EffortSlots; ++slot)
    {
        const int display = slot == i ? QVXChartData::Shown : QVXChartData::Hidden;
        m_pressure->SetDisplay(slot, display);
        m_volume->SetDisplay(slot, display);
    }
}

// Rewrites the effort's three sets: pressure and volume against time, and pressure against % TLC.
// The display flags are left as they are, so showing the effort is a separate step. A slot outside
// 0..11 is ignored, which keeps the overlay index within the effort sets.
void QVXMIPMEPChartData::LoadEffortTraces(int i, const QVXMIPMEPEffort& effort)
{
    if (i < 0 || i >= EffortSlots)
        return;
    const QVXMIPMEPSourceData& trace = effort.GetMIPMEPSourceData();
    const std::vector<double>* times = trace.GetChannelData(CHAN_Time);
    const std::vector<double>* volumes = trace.GetChannelData(CHAN_Volume);
    const std::vector<double>* pressures = trace.GetChannelData(CHAN_MIPMEP);
    const std::vector<double>* lungVolumes = trace.GetChannelData(CHAN_TLC);
    const double hole = Hole();
    // An absent channel, an index past its end and a NaN or infinite value all give the hole.
    // Channels of different lengths can therefore be read with the same index.
    auto valueAt = [hole](const std::vector<double>* channel, size_t k) {
        return channel != nullptr && k < channel->size() && std::isfinite((*channel)[k]) ? (*channel)[k]
                                                                                         : hole;
    };

    // Pre, post and challenge efforts are compared in the overlay only.
    const int count = effort.GetEffortTypeID() == QVXPFEffort::KindMeasured ? trace.GetTracePointCount() : 0;
    // The volume stops where the shutter closed; a trace without an
    // occlusion window never had it closed.
    const bool occluded = trace.GetOcclusionEnd() > trace.GetOcclusionStart();
    // The sample at the closure still counts: with 500 points and a closure at 200, volumes 0..200
    // are written and 201..499 become holes, while the pressure runs on to the end. Without a
    // window the limit is the count itself, which no index reaches.
    const int closure = occluded ? trace.GetOcclusionStart() : count;
    SizeSet(*m_pressure, i, count);
    SizeSet(*m_volume, i, count);
    for (int j = 0; j < count; ++j)
    {
        const double time = valueAt(times, size_t(j));
        SetPoint(*m_pressure, i, j, time, valueAt(pressures, size_t(j)));
        SetPoint(*m_volume, i, j, time, j <= closure ? valueAt(volumes, size_t(j)) : hole);
    }

    // The lung volume is known at the effort's chosen points only; 0 % TLC
    // means not known there and is left out.
    const int overlaySet = FirstEffortSet + i;
    // Taken from the pressure channel and not from the trace's point count, since efforts that
    // have no time traces still need their overlay points.
    const int pressureCount = pressures != nullptr ? int(pressures->size()) : 0;
    SizeSet(*m_overlay, overlaySet, pressureCount);
    for (int k = 0; k < pressureCount; ++k)
    {
        const double lungVolume = valueAt(lungVolumes, size_t(k));
        const bool known = lungVolume != hole && lungVolume != 0.0;
        // Both coordinates become holes when the lung volume is unknown, so the pressure does not
        // appear at 0 % TLC. A missing pressure alone makes only x a hole, which is enough to
        // leave the point out.
        SetPoint(*m_overlay, overlaySet, k, known ? valueAt(pressures, size_t(k)) : hole,
                 known ? lungVolume : hole);
    }
}

// Two lines share one set, parted by a hole so that they are not joined. For -100 and 150 the
// points are (-100, 10), (-100, 50), hole, (150, 60), (150, 100). The values are used with the
// sign they come with, so the MIP has to be negative to stand on the left.
void QVXMIPMEPChartData::SetPredicted(double mip, double mep)
{
    const double hole = Hole();
    SizeSet(*m_overlay, PredictedSet, 5);
    SetPoint(*m_overlay, PredictedSet, 0, mip, PredictedMIPBottom);
    SetPoint(*m_overlay, PredictedSet, 1, mip, PredictedMIPTop);
    SetPoint(*m_overlay, PredictedSet, 2, hole, hole);
    SetPoint(*m_overlay, PredictedSet, 3, mep, PredictedMEPBottom);
    SetPoint(*m_overlay, PredictedSet, 4, mep, PredictedMEPTop);
    m_overlay->SetDisplay(PredictedSet, QVXChartData::Shown);
}

int QVXMIPMEPChartData::NormalGroup(int16_t sex, float age)
{
    // The age is kept in single precision and compared with limits in
    // double precision: a typed 43.8 lies just below 43.8.
    const double years = age;
    // A limit itself belongs to the older group: 21.25 is exact in both precisions and gives group
    // 2. For other limits the rounding to single precision decides: a typed 11.1 becomes slightly
    // more than 11.1 and gives group 1, while a typed 43.8 stays in group 2.
    if (sex == 1)
    {
        if (years < 11.1)
            return 0;
        if (years < 21.25)
            return 1;
        if (years < 43.8)
            return 2;
        return 3;
    }
    if (sex == 2)
        return years < 18.1 ? 4 : 5;
    // Any other sex code has no normal values, whatever the age.
    return NoNormalGroup;
}

void QVXMIPMEPChartData::SetNormals(int group)
{
    // Makes the group a valid row of the mean tables, whatever the caller passed.
    if (group < 0 || group >= NormalGroupCount)
        group = NoNormalGroup;
    const double hole = Hole();
    auto writeMean = [&](int set, const double* values, int count)
    {
        SizeSet(*m_overlay, set, count);
        for (int k = 0; k < count; ++k)
        {
            // A missing value is written as a hole and not skipped, so that point k keeps its
            // place at 30 + 10 * k % TLC. In group 3 the MEP curve thus has a hole at 30 % and
            // starts with 68 at 40 %.
            const bool missing = values[k] == MISSING;
            SetPoint(*m_overlay, set, k, missing ? hole : values[k],
                     missing ? hole : MEAN_FIRST_TLC + MEAN_TLC_STEP * k);
        }
    };
    writeMean(MeanMIPSet, MEAN_MIP[group], MEAN_MIP_POINTS);
    writeMean(MeanMEPSet, MEAN_MEP[group], MEAN_MEP_POINTS);
    // The outlines exist for groups 0..5 only, so this return must come before they are indexed.
    if (group == NoNormalGroup)
        return;
    for (int set = 0; set < BandSetCount; ++set)
    {
        const Outline& outline = BandOutlines()[size_t(group)][size_t(set)];
        SizeSet(*m_bands, set, int(outline.size()));
        for (size_t k = 0; k < outline.size(); ++k)
            SetPoint(*m_bands, set, int(k), outline[k].pressure, outline[k].percentTLC);
    }
}

// Looks at the bands and the mean curves alike and ignores the sign, so one figure covers both
// sides of zero. In group 2 the MEP band reaches 267 and the MIP band -147, which gives 267.
double QVXMIPMEPChartData::LargestNormalPressure(int group)
{
    if (group < 0 || group >= NormalGroupCount || group == NoNormalGroup)
        return 0.0;
    double largest = 0.0;
    for (const Outline& outline : BandOutlines()[size_t(group)])
        for (const BandPoint& point : outline)
            largest = std::max(largest, std::fabs(point.pressure));
    // The missing marker has to be skipped before the magnitude is taken, as its 9999 would beat
    // every real pressure.
    for (double value : MEAN_MIP[group])
        if (value != MISSING)
            largest = std::max(largest, std::fabs(value));
    for (double value : MEAN_MEP[group])
        if (value != MISSING)
            largest = std::max(largest, std::fabs(value));
    return largest;
}

// Draws lines at whole multiples of the step up to and including the maximum: step 20 and maximum
// 100 give 20, 40, 60, 80 and 100, which is 15 points. The number is capped at the ten lines the
// set was sized for. A step of 0 or less returns before the division and leaves the lines as they
// were.
void QVXMIPMEPChartData::BuildTLCGridLines(int step, double max)
{
    if (step <= 0)
        return;
    const double hole = Hole();
    const int lines = std::min(int(std::floor(max / step)), TLC_GRID_POINTS / 3);
    int point = 0;
    for (int k = 1; k <= lines; ++k)
    {
        SetPoint(*m_overlay, TLCGridSet, point++, -GridPressureEnd, k * step);
        SetPoint(*m_overlay, TLCGridSet, point++, GridPressureEnd, k * step);
        SetPoint(*m_overlay, TLCGridSet, point++, hole, hole);
    }
    // Moving the last point cuts off what an earlier, denser grid left in the set. With no lines
    // it becomes -1 and the set is empty.
    m_overlay->SetFirstPoint(TLCGridSet, 0);
    m_overlay->SetLastPoint(TLCGridSet, point - 1);
}

void QVXMIPMEPChartData::BuildPressureGridLines(int step, double max)
{
    if (step <= 0)
        return;
    const double hole = Hole();
    // The line on the maximum itself is left out: step 50 and maximum 200 give ceil(3) = 3 lines a
    // side, at 50, 100 and 150. A maximum of 180 gives ceil(2.6) = 3, again up to 150. The cap is
    // the nine lines a side that the set holds.
    const int lines = std::min(int(std::ceil(max / step - 1.0)), PRESSURE_GRID_POINTS / 6);
    int point = 0;
    for (int k = 1; k <= lines; ++k)
    {
        // Each multiple is drawn on both sides of zero. Zero itself gets no line, as k starts at
        // 1.
        for (double side : {1.0, -1.0})
        {
            SetPoint(*m_overlay, PressureGridSet, point++, side * k * step, 0.0);
            SetPoint(*m_overlay, PressureGridSet, point++, side * k * step, GridTLCTop);
            SetPoint(*m_overlay, PressureGridSet, point++, hole, hole);
        }
    }
    m_overlay->SetFirstPoint(PressureGridSet, 0);
    m_overlay->SetLastPoint(PressureGridSet, point - 1);
}

double QVXMIPMEPChartData::DataMax(int axis, int count) const
{
    const double hole = Hole();
    double largest = 0.0;
    for (int slot = 0; slot < std::min(count, int(EffortSlots)); ++slot)
    {
        // The volume set's range serves for the pressures too, which relies on both sets of a slot
        // being given the same number of points, as LoadEffortTraces does. An empty set ends at -1
        // and adds nothing.
        const int last = std::min(m_volume->GetLastPoint(slot), m_volume->GetNumPoints(slot) - 1);
        for (int point = 0; point <= last; ++point)
        {
            // An axis other than the three below leaves the hole in place, so the result for it is
            // 0.
            double value = hole;
            if (axis == TimeAxis)
                value = m_volume->GetXElement(slot, point);
            else if (axis == VolumeAxis)
                value = m_volume->GetYElement(slot, point);
            else if (axis == PressureAxis)
                value = m_pressure->GetYElement(slot, point);
            if (value != hole && value > largest)
                largest = value;
        }
    }
    return largest;
}

// The counterpart of DataMax for the inspiratory side, returned as a positive number: pressures of
// -80, 60 and -120 give 120. Without a negative pressure the result is 0.
double QVXMIPMEPChartData::LargestNegativePressure(int count) const
{
    const double hole = Hole();
    double largest = 0.0;
    for (int slot = 0; slot < std::min(count, int(EffortSlots)); ++slot)
    {
        const int last = std::min(m_pressure->GetLastPoint(slot), m_pressure->GetNumPoints(slot) - 1);
        for (int point = 0; point <= last; ++point)
        {
            const double value = m_pressure->GetYElement(slot, point);
            if (value != hole && -value > largest)
                largest = -value;
        }
    }
    return largest;
}

// Every slot gets the same pair of colours, as ShowTraces shows one effort at a time. These are
// the palette entries that SetOverlayStyles writes as well, so a palette holds the styles of one
// graph type at a time and has to be set again when the type changes.
void QVXMIPMEPChartData::SetTimeGraphStyles(QVXPalette& palette)
{
    const int solid = QVXChartLine::Solid;
    for (int slot = 0; slot < EffortSlots; ++slot)
    {
        palette.SetDataStyle(slot, RED, solid, QVXChartPoint::None, solid, RED, 7, 1);
        palette.SetData2Style(slot, BLUE, solid, QVXChartPoint::None, solid, BLUE, 7, 1);
    }
}

// The first styles are numbered by the overlay sets and the second ones by the band sets, so the
// same number means different things in the two calls.
void QVXMIPMEPChartData::SetOverlayStyles(QVXPalette& palette)
{
    const int none = QVXChartPoint::None;
    palette.SetDataStyle(PredictedSet, BLACK, QVXChartLine::LongDash, none, QVXChartLine::LongDash, BLACK, 7,
                         1);
    for (int set : {MeanMIPSet, MeanMEPSet})
        palette.SetDataStyle(set, BLACK, QVXChartLine::Solid, none, QVXChartLine::Solid, BLACK, 7, 1);
    for (int set : {TLCGridSet, PressureGridSet})
        palette.SetDataStyle(set, BLACK, QVXChartLine::Dotted, none, QVXChartLine::Dotted, BLACK, 7, 1);
    // Crosses without a line, because the chosen points of an effort are separate measurements and
    // not a curve.
    for (int slot = 0; slot < EffortSlots; ++slot)
        palette.SetDataStyle(FirstEffortSet + slot, BLACK, QVXChartLine::None, CROSS, QVXChartLine::None,
                             BLACK, EFFORT_POINT_SIZE, 1);
    for (int set : {MIPOuterSet, MEPLowerSet})
        palette.SetData2Style(set, QVXPalette::Grey, QVXChartLine::Solid, none, QVXChartLine::Solid,
                              QVXPalette::Grey, 7, 1);
    // The white areas mask the part of the grey ones that lies outside the band. The two colours
    // work as a pair, and the mask blends in only on a white background.
    for (int set : {MIPInnerSet, MEPUpperSet})
        palette.SetData2Style(set, QVXPalette::White, QVXChartLine::Solid, none, QVXChartLine::Solid,
                              QVXPalette::White, 7, 1);
}
