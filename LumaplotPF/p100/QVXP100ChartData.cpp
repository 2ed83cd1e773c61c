/*
 * Turns occlusion-pressure efforts into three chart data objects: pressure and volume against
 * time, one set per effort, and an overlay with one point per effort and a fitted line. LoadEffort
 * splits each trace at the occlusion and also adds the overlay point. The Largest functions and
 * FitLine read those sets back, so efforts must be loaded before they are called. Each set's
 * last-point index marks how much of it is in use.
 */
#include "QVXP100ChartData.h"

#include "QVXChartStyle.h"
#include "QVXCurveFit.h"
#include "QVXP100Effort.h"
#include "QVXPalette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int TRACE_POINTS = 3850;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int CROSS = 9;

// A count of 0 gives a last point of -1, which marks the set as empty; Largest and FitLine rely on
// this.
void SizeSet(QVXChartData& data, int set, int count)
{
    data.SetNumPoints(set, count);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, count - 1);
}

// The largest value of a row from 0 up, holes left out.
double Largest(const std::vector<double>* values, int last, double hole)
{
    // Starting from 0 means that negative values never count, and an empty or missing row gives 0.
    // The last index is inclusive but is also held within the vector's size.
    double largest = 0.0;
    if (values == nullptr)
        return largest;
    for (int point = 0; point <= last && point < int(values->size()); ++point)
        if ((*values)[size_t(point)] != hole)
            largest = std::max(largest, (*values)[size_t(point)]);
    return largest;
}
} // namespace

QVXP100ChartData::QVXP100ChartData()
    : m_pressure(std::make_shared<QVXChartData>(QVXChartData::General, EffortSlots, TRACE_POINTS)),
      m_volume(std::make_shared<QVXChartData>(QVXChartData::General, EffortSlots, TRACE_POINTS)),
      m_overlay(std::make_shared<QVXChartData>(QVXChartData::General, OverlaySetCount, EffortSlots))
{
    // The sets are created with room for points, so each is marked empty until an effort is
    // loaded.
    for (QVXChartData* data : {m_pressure.get(), m_volume.get(), m_overlay.get()})
        for (int set = 0; set < data->GetNumSets(); ++set)
            SizeSet(*data, set, 0);
    HideAll();
}

void QVXP100ChartData::HideAll()
{
    for (QVXChartData* data : {m_pressure.get(), m_volume.get(), m_overlay.get()})
        for (int set = 0; set < data->GetNumSets(); ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
}

// Pressure and volume are switched together, since the two halves of one effort lie in different
// objects under the same slot number. An i outside the slots hides them all.
void QVXP100ChartData::ShowTraces(int i)
{
    for (int slot = 0; slot < EffortSlots; ++slot)
    {
        const int display = slot == i ? QVXChartData::Shown : QVXChartData::Hidden;
        m_pressure->SetDisplay(slot, display);
        m_volume->SetDisplay(slot, display);
    }
}

void QVXP100ChartData::LoadEffort(int i, const QVXP100Effort& effort)
{
    if (i < 0 || i >= EffortSlots)
        return;
    const QVXP100SourceData& trace = effort.GetP100SourceData();
    const std::vector<double>* times = trace.GetChannelData(CHAN_Time);
    const std::vector<double>* pressures = trace.GetChannelData(CHAN_MouthPr);
    const std::vector<double>* volumes = trace.GetChannelData(CHAN_Volume);
    const double hole = Hole();
    // A missing channel, one shorter than the pressure channel or a value that is not finite
    // yields the hole, so that point is not drawn while the rest of the trace keeps its place.
    auto valueAt = [hole](const std::vector<double>* channel, int k)
    {
        return channel != nullptr && k < int(channel->size()) && std::isfinite((*channel)[size_t(k)])
                   ? (*channel)[size_t(k)]
                   : hole;
    };
    // The pressure channel sets the length of both traces; without it both sets become empty, even
    // if volumes exist.
    const int count = pressures != nullptr ? int(pressures->size()) : 0;
    // A trace without an occlusion window was never occluded: volume only.
    const bool occluded = trace.GetOcclusionEnd() > trace.GetOcclusionStart();
    // Without an occlusion the index is set to the count, which no point exceeds, so every point
    // goes to the volume.
    const int shutter = occluded ? trace.GetOcclusionStart() : count;
    SizeSet(*m_pressure, i, count);
    SizeSet(*m_volume, i, count);
    for (int j = 0; j < count; ++j)
    {
        const double time = valueAt(times, j);
        // With an occlusion starting at point 120, points 0 to 120 carry volume and those from 121
        // on carry pressure. The other set gets the hole at each point, so both keep the same
        // times and indices.
        const bool closed = j > shutter;
        m_pressure->SetXElement(i, j, time);
        m_pressure->SetYElement(i, j, closed ? valueAt(pressures, j) : hole);
        m_volume->SetXElement(i, j, time);
        m_volume->SetYElement(i, j, closed ? hole : valueAt(volumes, j));
    }
    // The overlay is cut to end at this effort, so efforts have to be loaded in ascending order:
    // loading slot 2 after slot 5 would leave just three points in use.
    SetOverlayPointCount(i + 1);
    m_overlay->SetXElement(EffortPointSet, i, effort.GetVariable(QVXP100Effort::StageDosage));
    m_overlay->SetYElement(EffortPointSet, i, effort.GetVariable(QVXP100Effort::Pocc));
}

void QVXP100ChartData::SetOverlayPointCount(int count)
{
    SizeSet(*m_overlay, EffortPointSet, count);
}

// The pressure sets suffice, as LoadEffort writes the same times to both objects. A longest time
// of 14.2 s gives 15.
double QVXP100ChartData::LargestTime() const
{
    double largest = 0.0;
    for (int slot = 0; slot < EffortSlots; ++slot)
        largest = std::max(largest, Largest(m_pressure->XData(slot), m_pressure->GetLastPoint(slot), Hole()));
    return std::ceil(largest);
}

// The holes that stand in for the volume after the occlusion are skipped, so they cannot stretch
// the axis. A largest volume of 3.1 L gives 4.
double QVXP100ChartData::LargestVolume() const
{
    double largest = 0.0;
    for (int slot = 0; slot < EffortSlots; ++slot)
        largest = std::max(largest, Largest(m_volume->YData(slot), m_volume->GetLastPoint(slot), Hole()));
    return std::ceil(largest);
}

double QVXP100ChartData::LargestCO2() const
{
    return std::ceil(
        Largest(m_overlay->XData(EffortPointSet), m_overlay->GetLastPoint(EffortPointSet), Hole()));
}

void QVXP100ChartData::FitLine(double toCO2, double& slope, double& intercept)
{
    // The last point is an inclusive index, so five efforts have a last point of 4 and a count of
    // 5.
    const int count = m_overlay->GetLastPoint(EffortPointSet) + 1;
    // Both results are cleared first, so the early returns below hand back 0 rather than what the
    // caller had in them.
    slope = 0.0;
    intercept = 0.0;
    if (count < 2)
    {
        // Emptying the set removes a line left from an earlier fit with more points.
        SizeSet(*m_overlay, FittedLineSet, 0);
        return;
    }
    std::vector<double> xs(static_cast<size_t>(count));
    std::vector<double> ys(static_cast<size_t>(count));
    for (int point = 0; point < count; ++point)
    {
        xs[size_t(point)] = m_overlay->GetXElement(EffortPointSet, point);
        ys[size_t(point)] = m_overlay->GetYElement(EffortPointSet, point);
    }
    QVXCurveFit fit;
    fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    // Points without spread in CO2 have no line: slope and intercept stay 0.
    if (!fit.Fit(xs, ys, 0, count - 1, true))
    {
        SizeSet(*m_overlay, FittedLineSet, 0);
        return;
    }
    slope = fit.GetSlope();
    intercept = fit.GetIntercept();
    // Two points are enough for a straight line: with slope 2, intercept 1.5 and toCO2 8 it runs
    // from (0, 1.5) to (8, 17.5).
    SizeSet(*m_overlay, FittedLineSet, 2);
    m_overlay->SetXElement(FittedLineSet, 0, 0.0);
    m_overlay->SetYElement(FittedLineSet, 0, intercept);
    m_overlay->SetXElement(FittedLineSet, 1, toCO2);
    m_overlay->SetYElement(FittedLineSet, 1, toCO2 * slope + intercept);
}

// All slots get the same red and blue pair. ShowTraces shows one slot at a time, so efforts need
// no colours of their own.
void QVXP100ChartData::SetMontageStyles(QVXPalette& palette)
{
    const int solid = QVXChartLine::Solid;
    for (int slot = 0; slot < EffortSlots; ++slot)
    {
        palette.SetDataStyle(slot, RED, solid, QVXChartPoint::None, solid, RED, 7, 1);
        palette.SetData2Style(slot, BLUE, solid, QVXChartPoint::None, QVXChartLine::Dotted, BLUE, 7, 1);
    }
}

void QVXP100ChartData::SetOverlayStyles(QVXPalette& palette)
{
    // The effort points are crosses with no line joining them, while the fitted set is a line
    // without markers, so its two end points are not mistaken for efforts.
    palette.SetDataStyle(EffortPointSet, BLACK, QVXChartLine::None, CROSS, QVXChartLine::None, BLACK, 7, 1);
    palette.SetDataStyle(FittedLineSet, BLACK, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::Solid,
                         BLACK, 7, 1);
}
