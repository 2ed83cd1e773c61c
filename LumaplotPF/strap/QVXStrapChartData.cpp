/*
 * Splits each effort's trace into two chart data objects that share a time axis: volume up to the
 * shutter closure, pressure from the closure on. BuildEffortSets fills one slot and leaves its
 * sets hidden, so ShowSlot has to follow before anything of it is seen. Markers go with the volume
 * data and the dashed guide line with the pressure data. Samples that do not belong to a curve are
 * stored as the hole value instead of being dropped, which keeps indexes equal in both curves.
 */
#include "QVXStrapChartData.h"

#include "QVXChartStyle.h"
#include "QVXPalette.h"
#include "QVXStrapSourceData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t BLACK = 0x000000;
// Option of FindPoint: the first smallest value.
constexpr int FIRST_SMALLEST = 2;
} // namespace

QVXStrapChartData::QVXStrapChartData()
    : m_volume(std::make_shared<QVXChartData>(QVXChartData::General, VolumeSetCount, 0)),
      m_pressure(std::make_shared<QVXChartData>(QVXChartData::General, PressureSetCount, 0))
{
    HideAll();
}

void QVXStrapChartData::HideAll()
{
    for (int set = 0; set < VolumeSetCount; ++set)
        m_volume->SetDisplay(set, QVXChartData::Hidden);
    for (int set = 0; set < PressureSetCount; ++set)
        m_pressure->SetDisplay(set, QVXChartData::Hidden);
}

// Only adds to what is visible. For one slot alone, HideAll has to be called first.
void QVXStrapChartData::ShowSlot(int i)
{
    for (int set : {TraceSets, OpenPantMarkSets, ShutterCloseMarkSets, SVCStartMarkSets})
        m_volume->SetDisplay(set + i, QVXChartData::Shown);
    for (int set : {int(PressureSets), int(ShutterGuideSets)})
        m_pressure->SetDisplay(set + i, QVXChartData::Shown);
}

void QVXStrapChartData::Empty(QVXChartData& data, int set)
{
    data.SetNumPoints(set, 0);
    data.SetLastPoint(set, -1);
    data.SetDisplay(set, QVXChartData::Hidden);
}

// openPantSeen is carried from effort to effort by the caller and is never reset here. Efforts
// built before the first one with an open-pant start still get a guide line; that effort and later
// ones do not. The flag is updated even when the trace turns out to be unusable.
bool QVXStrapChartData::BuildEffortSets(int i, const QVXStrapSourceData& trace, bool& openPantSeen)
{
    if (trace.GetOpenPantStartIndex() >= 0)
        openPantSeen = true;
    // The slot is cleared before the channels are checked, so an early return cannot leave an
    // older effort's curves behind.
    for (int set : {TraceSets, OpenPantMarkSets, ShutterCloseMarkSets, SVCStartMarkSets})
        Empty(*m_volume, set + i);
    for (int set : {int(PressureSets), int(ShutterGuideSets)})
        Empty(*m_pressure, set + i);

    const std::vector<double>* volumes = trace.GetChannelData(CHAN_Volume);
    const std::vector<double>* pressures = trace.GetChannelData(CHAN_MIPMEP);
    const std::vector<double>* times = trace.GetChannelData(CHAN_Time);
    if (volumes == nullptr || times == nullptr || volumes->empty())
        return false;
    const size_t count = std::min(volumes->size(), times->size());
    const double hole = Hole();
    const int smallest = trace.FindPoint(CHAN_Volume, 0.0, FIRST_SMALLEST);
    // The smallest volume becomes the zero line: with a minimum of 1.8 L, a sample of 2.1 L is
    // drawn at 0.3 L.
    const double offset = smallest >= 0 ? (*volumes)[size_t(smallest)] : 0.0;
    // Before the closure the volume is drawn, from it on the pressure; an
    // effort without a closure shows pressure only.
    const int closure = trace.GetClosedShutterStartIndex();
    std::vector<double> x(count), volumeY(count), pressureY(count);
    for (size_t k = 0; k < count; ++k)
    {
        // With a closure at index 200, samples 0 to 199 give volume and 200 onward pressure. A
        // negative closure makes this false for every sample.
        const bool open = int(k) < closure;
        // The pressure channel may be missing or shorter than the others; its absent samples
        // become holes.
        const double pressure = pressures != nullptr && k < pressures->size() ? (*pressures)[k] : hole;
        x[k] = std::isfinite((*times)[k]) ? (*times)[k] : hole;
        volumeY[k] = open && std::isfinite((*volumes)[k]) ? (*volumes)[k] - offset : hole;
        pressureY[k] = !open && std::isfinite(pressure) ? pressure : hole;
    }
    m_volume->SetXData(TraceSets + i, x);
    m_volume->SetYData(TraceSets + i, volumeY);
    m_pressure->SetXData(PressureSets + i, x);
    m_pressure->SetYData(PressureSets + i, pressureY);

    // An index that is negative or past the trace gives the hole value, which SetMarkerLine then
    // stores as the time of both ends.
    auto timeAt = [&](int index) { return index >= 0 && size_t(index) < count ? x[size_t(index)] : hole; };
    SetMarkerLine(timeAt(trace.GetOpenPantStartIndex()), OpenPantMarkSets, i);
    SetMarkerLine(timeAt(closure), ShutterCloseMarkSets, i);
    SetMarkerLine(timeAt(trace.GetSVCStartIndex()), SVCStartMarkSets, i);
    if (!openPantSeen)
    {
        // The closure sample itself already counts as closed, so pressureY holds its pressure and
        // the guide line starts on the curve.
        const bool closed = closure >= 0 && size_t(closure) < count;
        SetShutterGuideLine(timeAt(closure), closed ? pressureY[size_t(closure)] : hole, i);
    }
    // True as soon as one volume or pressure sample is drawable; a trace of holes alone counts as
    // nothing to show.
    return std::any_of(volumeY.begin(), volumeY.end(), [hole](double y) { return y != hole; }) ||
           std::any_of(pressureY.begin(), pressureY.end(), [hole](double y) { return y != hole; });
}

// Volume sets take their style through SetDataStyle and pressure sets through SetData2Style,
// because the same set number can occur in both data objects. Markers stay black so that only
// curves and guide lines carry the effort's colour.
void QVXStrapChartData::SetEffortStyles(QVXPalette& palette, int i, uint32_t colour)
{
    using Line = int;
    const Line solid = QVXChartLine::Solid;
    palette.SetDataStyle(TraceSets + i, colour, solid, 1, solid, BLACK, 7, 1);
    for (int set : {OpenPantMarkSets, ShutterCloseMarkSets, SVCStartMarkSets})
        palette.SetDataStyle(set + i, BLACK, solid, 1, solid, BLACK, 7, 1);
    palette.SetData2Style(PressureSets + i, colour, solid, 1, solid, BLACK, 7, 1);
    palette.SetData2Style(ShutterGuideSets + i, colour, QVXChartLine::LongDash, 1, QVXChartLine::LongDash,
                          BLACK, 7, 1);
}

void QVXStrapChartData::SetMarkerLine(double time, int setOffset, int set)
{
    const int target = set + setOffset;
    m_volume->SetNumPoints(target, 2);
    m_volume->SetXElement(target, 0, time);
    m_volume->SetYElement(target, 0, MarkBottomL);
    m_volume->SetXElement(target, 1, time);
    m_volume->SetYElement(target, 1, MarkTopL);
    m_volume->SetFirstPoint(target, 0);
    m_volume->SetLastPoint(target, 1);
}

// Either both ends are real or both are holes. Without this test, adding GuideSeconds to a hole
// could give a number no longer recognised as one. From time t and pressure p the line runs to t +
// GuideSeconds and p - GuideFallCmH2O.
void QVXStrapChartData::SetShutterGuideLine(double time, double pressure, int set)
{
    const int target = ShutterGuideSets + set;
    const double hole = Hole();
    const bool none = time == hole || pressure == hole;
    m_pressure->SetNumPoints(target, 2);
    m_pressure->SetXElement(target, 0, none ? hole : time);
    m_pressure->SetYElement(target, 0, none ? hole : pressure);
    m_pressure->SetXElement(target, 1, none ? hole : time + GuideSeconds);
    m_pressure->SetYElement(target, 1, none ? hole : pressure - GuideFallCmH2O);
    m_pressure->SetFirstPoint(target, 0);
    m_pressure->SetLastPoint(target, 1);
}

// Axis 0 asks for time, any other value for volume. Times are kept past the closure, so the time
// maximum also covers the pressure part, though only the volume object is read. Hidden slots count
// too, and count is capped at the number of slots.
double QVXStrapChartData::GetDataMax(int axis, int count) const
{
    const double hole = Hole();
    double largest = 0.0;
    for (int set = TraceSets; set < TraceSets + std::min(count, int(EffortSlots)); ++set)
    {
        const std::vector<double>* values = axis == 0 ? m_volume->XData(set) : m_volume->YData(set);
        if (values == nullptr)
            continue;
        const int last = std::min(m_volume->GetLastPoint(set), int(values->size()) - 1);
        for (int point = 0; point <= last; ++point)
            if ((*values)[size_t(point)] != hole)
                largest = std::max(largest, (*values)[size_t(point)]);
    }
    // A largest volume of 4.35 gives 5; with no usable samples the result is 0.
    return std::ceil(largest);
}
