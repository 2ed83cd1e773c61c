/*
 * Collects the points of each stroke in plain lists and hands them to the chart when painted. One
 * of the two setup methods has to run first: it fixes the mode, the axes and the number of sets,
 * and drops earlier lines. Stroke indices pair up by target, 2t and 2t + 1, and TraceOf turns an
 * index into a set for the current mode. Where a line must break, a point with the value m_hole is
 * stored, and ClearLastEffort also uses these holes to find where an effort starts.
 */
#include "QVXFlowCalGraph.h"

#include "QVXChartData.h"
#include "QVXProvisorStrings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TEXT_TIME = 10016;
constexpr int TEXT_VOLUME = 10017;
} // namespace

QVXFlowCalGraph::QVXFlowCalGraph() : m_hole(-DBL_MAX)
{
    m_chart.SetValue(QVX_CHART_XTitle, QString::fromStdString(ProvisorString(TEXT_TIME)));
}

// An unknown set gives a shared empty line, so the caller needs no range check. A reference to a
// real set lasts until the next setup call, which replaces the lines.
const QVXFlowCalGraph::Line& QVXFlowCalGraph::Set(int set, bool highRange) const
{
    static const Line none;
    const std::vector<Line>& lines = highRange ? m_high : m_low;
    return set >= 0 && set < int(lines.size()) ? lines[size_t(set)] : none;
}

void QVXFlowCalGraph::Append(Line& line, double x, double y)
{
    line.x.push_back(x);
    line.y.push_back(y);
}

void QVXFlowCalGraph::SetupVolumeGraph(const std::vector<uint32_t>& colours, double axisFlow, double volume,
                                       const std::vector<double>& targets)
{
    m_mode = VolumeGraph;
    m_strokeCount = 2 * int(targets.size());
    // Two targets make four strokes; the last, stroke 3, has its guideline in set 7 and its trace
    // in set 8.
    m_low.assign(size_t(4 * targets.size() + 2), Line());
    m_high.clear();
    // The axis ends when the volume is reached at axisFlow: 3 at a flow of 0.5 gives 6. A flow of
    // zero or less falls back to 10.
    m_timeMax = axisFlow > 0.0 ? volume / axisFlow : 10.0;
    // The extra 1 keeps the reference lines inside the chart's edge.
    m_volMax = volume + 1.0;
    m_wrapped = false;
    // The syringe's volume each way, broken in between.
    Line& reference = m_low[0];
    reference.colour = REFERENCE_RED;
    Append(reference, 0.0, volume);
    Append(reference, m_timeMax, volume);
    // Without this hole a line would run from the end of the upper reference back to the start of
    // the lower one.
    Append(reference, m_hole, m_hole);
    Append(reference, 0.0, -volume);
    Append(reference, m_timeMax, -volume);
    for (int index = 0; index < m_strokeCount; ++index)
    {
        const double target = targets[size_t(index / 2)];
        Line& guide = m_low[size_t(2 * index + 1)];
        guide.colour = REFERENCE_RED;
        // Hidden until BeginStroke asks for it.
        guide.shown = false;
        Append(guide, 0.0, 0.0);
        // Even strokes run down to -volume and odd ones up to volume, at the slope of their
        // target. A zero target ends at the axis limit, which avoids the division.
        Append(guide, target != 0.0 ? volume / target : m_timeMax, index % 2 == 0 ? -volume : volume);
        Line& trace = m_low[size_t(2 * index + 2)];
        trace.colour = index / 2 < int(colours.size()) ? colours[size_t(index / 2)] : 0;
    }
}

void QVXFlowCalGraph::SetupVoltsGraph(const std::vector<double>& targets, double rangeA, uint32_t colourA,
                                      double rangeB, uint32_t colourB, double volume)
{
    m_mode = VoltsGraph;
    m_strokeCount = 2 * int(targets.size());
    double smallest = 0.0;
    for (double target : targets)
        if (smallest == 0.0 || std::fabs(target) < smallest)
            smallest = std::fabs(target);
    // The slowest target takes longest, so it sets the axis: volume 3 at 0.5 gives 6 + 0.5,
    // rounded up to 7.
    m_timeMax = smallest > 0.0 ? std::ceil(volume / smallest + 0.5) : 10.0;
    // In this mode m_volMax holds the limit of the low-range volts axis, not a volume.
    m_volMax = rangeA;
    m_rangeB = rangeB;
    m_low.assign(size_t(2 * m_strokeCount), Line());
    m_high.assign(size_t(2 * m_strokeCount), Line());
    for (Line& line : m_low)
        line.colour = colourA;
    for (Line& line : m_high)
        line.colour = colourB;
}

// Gives nullptr for an index without a trace. In a volume graph m_high is empty, so asking for the
// high range also gives nullptr; the methods that loop over both ranges rely on this.
QVXFlowCalGraph::Line* QVXFlowCalGraph::TraceOf(int index, bool highRange)
{
    const int set = m_mode == VolumeGraph ? 2 * index + 2 : 2 * index;
    std::vector<Line>& lines = highRange ? m_high : m_low;
    return index >= 0 && set < int(lines.size()) ? &lines[size_t(set)] : nullptr;
}

void QVXFlowCalGraph::AddStrokePoint(int index, const FLOW_CAL_PNT& point)
{
    if (m_mode == VolumeGraph)
    {
        Line* trace = TraceOf(index, false);
        if (trace == nullptr)
            return;
        // A point at time 0 begins a new effort, which may wrap again.
        if (point.time == 0.0)
            m_wrapped = false;
        double x = point.time;
        double y = point.volume;
        if (m_timeMax > 0.0 && x > m_timeMax)
        {
            // A long stroke goes on from the left edge, without a line back
            // across the chart.
            x = std::fmod(x, m_timeMax);
            // The first point past the axis is stored as a hole. With a limit of 6, time 6.5 lands
            // at 0.5 undrawn, and the line resumes with the next point, say 6.6 at 0.6.
            if (!m_wrapped)
            {
                y = m_hole;
                m_wrapped = true;
            }
        }
        Append(*trace, x, y);
        return;
    }
    // A volts graph drops points past the axis instead of wrapping them.
    if (point.time > m_timeMax && point.time != m_hole)
        return;
    if (Line* low = TraceOf(index, false))
        Append(*low, point.time, point.loVolts);
    if (Line* high = TraceOf(index, true))
        Append(*high, point.time, point.hiVolts);
}

void QVXFlowCalGraph::EndEffort(int index)
{
    for (bool highRange : {false, true})
        if (Line* trace = TraceOf(index, highRange))
            Append(*trace, m_hole, m_hole);
}

void QVXFlowCalGraph::ClearLastEffort(int index)
{
    for (bool highRange : {false, true})
    {
        Line* trace = TraceOf(index, highRange);
        if (trace == nullptr)
            continue;
        size_t keep = trace->y.size();
        // Stops at the last hole and keeps it, so the next effort starts unconnected. Without a
        // hole the trace becomes empty.
        while (keep > 0 && trace->y[keep - 1] != m_hole)
            --keep;
        trace->x.resize(keep);
        trace->y.resize(keep);
    }
}

void QVXFlowCalGraph::ClearStroke(int index)
{
    for (bool highRange : {false, true})
        if (Line* trace = TraceOf(index, highRange))
        {
            // One hole remains as the boundary at which ClearLastEffort stops. Colour and
            // visibility are kept.
            trace->x.assign(1, m_hole);
            trace->y.assign(1, m_hole);
        }
}

void QVXFlowCalGraph::BeginStroke(int index, bool showGuide)
{
    const int set = 2 * index + 1;
    if (m_mode == VolumeGraph && index >= 0 && set < int(m_low.size()))
        m_low[size_t(set)].shown = showGuide;
}

// Each marker is a level line across the whole time axis; another call for the same stroke
// replaces it.
void QVXFlowCalGraph::ShowMarkers(int index, double loVolts, double hiVolts)
{
    const int set = 2 * index + 1;
    if (m_mode != VoltsGraph || index < 0 || set >= int(m_low.size()))
        return;
    m_low[size_t(set)].x = {0.0, m_timeMax};
    m_low[size_t(set)].y = {loVolts, loVolts};
    m_high[size_t(set)].x = {0.0, m_timeMax};
    m_high[size_t(set)].y = {hiVolts, hiVolts};
}

void QVXFlowCalGraph::ShowTraces(int index, bool showLo, bool showHi)
{
    // The panel's alignment setup calls this in both modes; without the check its flags could hide
    // the traces of a volume graph.
    if (m_mode != VoltsGraph)
        return;
    if (Line* low = TraceOf(index, false))
        low->shown = showLo;
    if (Line* high = TraceOf(index, true))
        high->shown = showHi;
}

void QVXFlowCalGraph::Draw(QPainter& painter, const QRectF& bounds)
{
    auto toData = [this](const std::vector<Line>& lines, int group)
    {
        // Each paint copies the lines into new chart data. At least one set is requested even
        // before a setup call, when there are no lines.
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, std::max(1, int(lines.size())), 0);
        data->SetHole(m_hole);
        for (int set = 0; set < int(lines.size()); ++set)
        {
            const Line& line = lines[size_t(set)];
            data->SetNumPoints(set, int(line.x.size()));
            data->SetXData(set, line.x);
            data->SetYData(set, line.y);
            data->SetDisplay(set, line.shown ? QVXChartData::Shown : QVXChartData::Hidden);
            QVXChartStyle style;
            style.colour = line.colour;
            style.width = 2;
            m_chart.SetDataStyle(group, set, style);
        }
        m_chart.SetData(group, data);
    };
    m_chart.SetValue(QVX_CHART_Repaint, 0);
    toData(m_low, 1);
    const bool volts = m_mode == VoltsGraph;
    // Group 2 is emptied for a volume graph, or the high-range lines of an earlier volts graph
    // would remain.
    if (volts)
        toData(m_high, 2);
    else
        m_chart.SetData(2, nullptr);
    // The axes are symmetric about zero, since strokes run in both directions.
    m_chart.SetValues({{QVX_CHART_XMin, 0.0},
                       {QVX_CHART_XMax, m_timeMax},
                       {QVX_CHART_YMin, -m_volMax},
                       {QVX_CHART_YMax, m_volMax},
                       {QVX_CHART_Y2Show, volts},
                       {QVX_CHART_Y2Min, -m_rangeB},
                       {QVX_CHART_Y2Max, m_rangeB}});
    m_chart.SetValue(QVX_CHART_YTitle,
                     volts ? QString() : QString::fromStdString(ProvisorString(TEXT_VOLUME)));
    m_chart.SetValue(QVX_CHART_Repaint, 1);
    m_chart.Draw(painter, bounds);
}
