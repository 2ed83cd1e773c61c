/*
 * Turns SVC efforts into sets of one chart data block, one slot per effort. LoadEffort shifts the
 * trace so that its lowest volume lies at 0 and places the end-tidal and baseline IC lines, the
 * switch-in mark and the flow guides on that scale. MoveBaselineIC later shifts only the baseline
 * line, relying on the end-tidal line LoadEffort left behind. Filling and showing are separate
 * here: LoadEffort and Empty change points but not whether a set is displayed.
 */
#include "QVXSVCChartData.h"

#include "QVXChart.h"
#include "QVXPalette.h"
#include "QVXSVCEffort.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
const char* const END_TIDAL_LABEL = "End Tidal";
const char* const BASELINE_IC_LABEL = "Baseline IC";

// Sample value, or the hole for one that is not a number.
double Clean(double value, double hole)
{
    return std::isfinite(value) ? value : hole;
}
} // namespace

// The palette is held by reference and has to outlive this object.
QVXSVCChartData::QVXSVCChartData(QVXChart& chart, QVXPalette& palette)
    : m_palette(palette), m_data(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, 0))
{
    m_palette.Init(&chart, SetCount, 0);
    for (int i = 0; i < EffortSets; ++i)
    {
        m_data->SetSetLabel(EndTidalSets + i, END_TIDAL_LABEL);
        m_data->SetSetLabel(BaselineICSets + i, BASELINE_IC_LABEL);
    }
    SetLine(EndTidalSets, 0.0, 0.0, LineEndSeconds, 0.0);
    SetLine(BaselineICSets, 0.0, 0.0, LineEndSeconds, 0.0);
    m_data->SetNumPoints(SwitchInSets, 1);
    m_data->SetLastPoint(SwitchInSets, 0);
    m_palette.SetDataStyle(EndTidalSets, BLACK, 5, 1, 5, BLACK, 7, 1);
    m_palette.SetDataStyle(BaselineICSets, BLACK, 3, 1, 3, BLACK, 7, 1);
    m_palette.SetDataStyle(SwitchInSets, BLACK, 1, 7, 1, BLACK, 11, 1);
    for (int i = 0; i < EffortSets; ++i)
    {
        m_palette.SetDataStyle(InspiratoryFlowSets + i, GuideColour, 5, 1, 5, BLACK, 7, 1);
        m_palette.SetDataStyle(ExpiratoryFlowSets + i, GuideColour, 5, 1, 5, BLACK, 7, 1);
    }
}

void QVXSVCChartData::HideAll()
{
    for (int set = 0; set < SetCount; ++set)
        m_data->SetDisplay(set, QVXChartData::Hidden);
}

// The point count is set first so that both elements exist when they are written; the last point
// is an index, hence 1 for two points.
void QVXSVCChartData::SetLine(int set, double x0, double y0, double x1, double y1)
{
    m_data->SetNumPoints(set, 2);
    m_data->SetXElement(set, 0, x0);
    m_data->SetYElement(set, 0, y0);
    m_data->SetXElement(set, 1, x1);
    m_data->SetYElement(set, 1, y1);
    m_data->SetLastPoint(set, 1);
}

void QVXSVCChartData::SetYValues(int set, double y)
{
    for (int point = 0; point < m_data->GetNumPoints(set); ++point)
        m_data->SetYElement(set, point, y);
}

// A last point of -1 makes the loops in DataMaximum and HasTrace run zero times.
void QVXSVCChartData::Empty(int set)
{
    m_data->SetNumPoints(set, 0);
    m_data->SetLastPoint(set, -1);
}

void QVXSVCChartData::LoadEffort(int i, const QVXSVCEffort& effort, double baselineIC)
{
    if (i < 0 || i >= EffortSets)
        return;
    const double hole = Hole();
    const QVXSVCSourceData& source = effort.GetSVCSourceData();
    const std::vector<double>* volumes = source.GetChannelData(CHAN_Volume);
    const std::vector<double>* times = source.GetChannelData(CHAN_Time);
    // Only complete pairs count: 500 volumes with 498 times give 498 points, and a missing channel
    // gives none.
    int count = volumes != nullptr && times != nullptr ? int(std::min(volumes->size(), times->size())) : 0;

    // The lowest point of the trace lies at 0.
    int baseIndex = -1;
    for (int k = 0; k < count; ++k)
        if (std::isfinite((*volumes)[size_t(k)]) &&
            (baseIndex < 0 || (*volumes)[size_t(k)] < (*volumes)[size_t(baseIndex)]))
            baseIndex = k;
    if (count == 0 || baseIndex < 0)
    {
        // Nothing to draw: no trace, no lines that would belong to it.
        for (int group :
             {TraceSets, EndTidalSets, BaselineICSets, SwitchInSets, InspiratoryFlowSets, ExpiratoryFlowSets})
            Empty(group + i);
        return;
    }
    const double baseVolume = (*volumes)[size_t(baseIndex)];
    const double timeOfMinimum = Clean((*times)[size_t(baseIndex)], 0.0);

    std::vector<double> xs(static_cast<size_t>(count));
    std::vector<double> ys(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
    {
        double x = Clean((*times)[size_t(k)], hole);
        double y = Clean((*volumes)[size_t(k)], hole);
        xs[size_t(k)] = x;
        // The hole is tested before the subtraction, since a shifted hole would pass for a volume.
        // With a lowest volume of 1.2 L, a sample of 3.7 L is stored as 2.5.
        ys[size_t(k)] = y == hole || x == hole ? hole : y - baseVolume;
    }
    m_data->SetXData(TraceSets + i, xs);
    m_data->SetYData(TraceSets + i, ys);
    m_data->SetLastPoint(TraceSets + i, count - 1);

    // Has to follow the storing of the trace, as it reads slots 0 to i back. Traces ending at 12.3
    // s and 17.2 s give lines up to 18 s.
    const double xEnd = DataMaximumX(i + 1);
    const uint32_t colour = QVXPalette::GetColor(effort.GetGraphColorIndex());
    m_palette.SetDataStyle(TraceSets + i, colour, 2, 1, 2, BLACK, 7, 1);

    const double ic = effort.GetVariable(QVXSVCEffort::ICSVC);
    if (std::isfinite(ic) && ic > 0.0)
    {
        SetLine(EndTidalSets + i, 0.0, ic, xEnd, ic);
        m_palette.SetDataStyle(EndTidalSets + i, colour, 5, 1, 5, BLACK, 7, 1);
        if (baselineIC > 0.0)
        {
            // The level can lie below the trace: an IC of 2.5 L and a baseline of 3.0 L give -0.5.
            // The lowest level keeps the smallest value met, and loading another effort never
            // raises it.
            double level = ic - baselineIC;
            m_lowestLevel = std::min(m_lowestLevel, level);
            SetLine(BaselineICSets + i, 0.0, level, xEnd, level);
        }
        else
            Empty(BaselineICSets + i);
        m_palette.SetDataStyle(BaselineICSets + i, colour, 3, 1, 3, BLACK, 7, 1);
    }
    else
    {
        Empty(EndTidalSets + i);
        Empty(BaselineICSets + i);
    }

    // Switch-in mark and, after an SBN2 manoeuvre, the flow guide lines.
    m_data->SetNumPoints(SwitchInSets + i, 1);
    // The mark starts as a hole and stays undrawn unless a switch-in volume is found below.
    m_data->SetXElement(SwitchInSets + i, 0, hole);
    m_data->SetYElement(SwitchInSets + i, 0, hole);
    m_data->SetLastPoint(SwitchInSets + i, 0);
    const double switchInTime = source.GetSwitchInTime();
    // Written as a negation so that a time that is not a number also ends here.
    if (!(switchInTime > 0.0))
    {
        Empty(InspiratoryFlowSets + i);
        Empty(ExpiratoryFlowSets + i);
        return;
    }
    int switchIndex = source.FindPoint(CHAN_Time, switchInTime, 7);
    double switchInVolume = 0.0;
    // Index 0 counts as not found, just like a negative one. The volume then stays 0, which leaves
    // the mark a hole.
    if (switchIndex > 0 && switchIndex < count && std::isfinite((*volumes)[size_t(switchIndex)]))
        switchInVolume = (*volumes)[size_t(switchIndex)] - baseVolume;
    if (switchInVolume != 0.0)
    {
        m_data->SetXElement(SwitchInSets + i, 0, switchInTime);
        m_data->SetYElement(SwitchInSets + i, 0, switchInVolume);
        m_palette.SetDataStyle(SwitchInSets + i, colour, 1, 7, 1, colour, 11, 1);
    }
    if (effort.GetSVCSourceTestType() == PF_TEST_TYPE_SBN2)
    {
        // Both guides have the same steepness, GuideSecondsPerLitre seconds for each litre. This
        // one falls from the switch-in point to 0, so 4 L take four times that value; the other
        // rises from the lowest point of the trace to GuideTopLitres.
        SetLine(InspiratoryFlowSets + i, switchInTime, switchInVolume,
                switchInTime + GuideSecondsPerLitre * switchInVolume, 0.0);
        SetLine(ExpiratoryFlowSets + i, timeOfMinimum, 0.0,
                timeOfMinimum + GuideSecondsPerLitre * GuideTopLitres, GuideTopLitres);
        // In the colour of their effort: blue would be taken for another effort's trace.
        m_palette.SetDataStyle(InspiratoryFlowSets + i, colour, 5, 1, 5, BLACK, 7, 1);
        m_palette.SetDataStyle(ExpiratoryFlowSets + i, colour, 5, 1, 5, BLACK, 7, 1);
    }
    else
    {
        Empty(InspiratoryFlowSets + i);
        Empty(ExpiratoryFlowSets + i);
    }
}

// The IC is read back from the height of the end-tidal line, so the effort itself is not needed: a
// line at 2.5 and a baseline of 2.0 L give a level of 0.5. A baseline of zero or less only hides
// the line and keeps its points; without an end-tidal line nothing changes.
void QVXSVCChartData::MoveBaselineIC(int i, double baselineIC)
{
    int set = BaselineICSets + i;
    if (baselineIC <= 0.0)
    {
        m_data->SetDisplay(set, QVXChartData::Hidden);
        return;
    }
    int endTidal = EndTidalSets + i;
    if (m_data->GetNumPoints(endTidal) < 2)
        return;
    double level = m_data->GetYElement(endTidal, 0) - baselineIC;
    SetLine(set, m_data->GetXElement(endTidal, 0), level, m_data->GetXElement(endTidal, 1), level);
    m_data->SetDisplay(set, QVXChartData::Shown);
}

// The search starts at 0, so negative values never win and a graph without data gives 0. Rounding
// up turns 4.2 into 5 but leaves 5.0 as it is.
double QVXSVCChartData::DataMaximum(int count, bool x) const
{
    double largest = 0.0;
    const double hole = Hole();
    for (int set = 0; set < std::min(count, EffortSets); ++set)
    {
        const std::vector<double>* values = x ? m_data->XData(set) : m_data->YData(set);
        if (values == nullptr)
            continue;
        int last = std::min(m_data->GetLastPoint(set), int(values->size()) - 1);
        for (int point = 0; point <= last; ++point)
        {
            double value = (*values)[size_t(point)];
            if (value != hole && std::isfinite(value))
                largest = std::max(largest, value);
        }
    }
    return std::ceil(largest);
}

double QVXSVCChartData::DataMaximumX(int count) const
{
    return DataMaximum(count, true);
}

double QVXSVCChartData::DataMaximumY(int count) const
{
    return DataMaximum(count, false);
}

// One drawable point is enough. The last index is limited by both vectors, so a set emptied to -1
// gives false.
bool QVXSVCChartData::HasTrace(int i) const
{
    const std::vector<double>* xs = m_data->XData(TraceSets + i);
    const std::vector<double>* ys = m_data->YData(TraceSets + i);
    if (xs == nullptr || ys == nullptr)
        return false;
    int last = std::min({m_data->GetLastPoint(TraceSets + i), int(xs->size()) - 1, int(ys->size()) - 1});
    for (int point = 0; point <= last; ++point)
        if (!m_data->IsHole((*xs)[size_t(point)], (*ys)[size_t(point)]))
            return true;
    return false;
}
