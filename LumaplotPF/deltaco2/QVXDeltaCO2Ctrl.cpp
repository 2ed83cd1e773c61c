/*
 * Feeds the delta-CO2 graph from three sides: stored properties, live samples and the mouse. A
 * running test starts with RTClear, after which RTAddPoint appends each sample to set 0 of the
 * volume and CO2 data and either redraws the graph or adds just the newest piece. A phase drag
 * begins in mousePressEvent, which picks the marker and fixes its limits; moves shift only the
 * marker on the chart, and the release writes the new sample index into the model. The model holds
 * the data that both paths change.
 */
#include "QVXDeltaCO2Ctrl.h"

#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXChartStyle.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int LIVE_SET = 0;
// Start value for the nearest-sample search, far above any distance in litres, so the first real
// sample always replaces it.
constexpr double NO_DISTANCE = 99999.0;
using M = QVXDeltaCO2Model;

// This object is constructed when the program loads, so the control class registers itself without
// anyone calling it.
QVXGraphControlRegistrar
    deltaCO2Registrar(QVXGraphControlClassOf<QVXDeltaCO2Ctrl>("QVXDeltaCO2Ctrl", "LumaplotDeltaCO2",
                                                              "LUMAPLOTPF.LumaplotDeltaCO2Ctrl.1",
                                                              QVXDeltaCO2Ctrl::GraphTypeDeltaCO2));

// Gives an empty vector for a missing source or channel, so callers need only check indexes
// against the size. The result is a reference and lasts no longer than the source's own data.
const std::vector<double>& Values(const QVXSourceData* source, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = source != nullptr ? source->GetChannelData(channel) : nullptr;
    return values != nullptr ? *values : none;
}
} // namespace

const QVXPropertyTable& QVXDeltaCO2Ctrl::Table()
{
    // Built on the first call and then shared by all controls of this class; the entries are
    // member pointers, so they are tied to no single instance.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXDeltaCO2Properties;
        QVXPropertyTable t(QStringLiteral("DeltaCO2"), Version);
        AddLeadingProperties<M>(t);
        t.AddOwn<M>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<M>("MaintainDataAspectRatio", T::Bool, &P::MaintainDataAspectRatio);
        AddTrailingProperties<M>(t);
        t.AddOwn<M>("GraphType", T::Short, &P::GraphType);
        t.AddOwn<M>("TotalExhaledVolumeGrid", T::Bool, &P::TotalExhaledVolumeGrid);
        t.AddOwn<M>("CO2Grid", T::Bool, &P::CO2Grid);
        return t;
    }();
    return table;
}

QVXDeltaCO2Ctrl::QVXDeltaCO2Ctrl(QWidget* parent) : QVXVolumeTimeGraphOf(parent)
{
    InitializeProperties();
}

void QVXDeltaCO2Ctrl::SetGraphType(short value)
{
    SetProperty(m_model.properties.GraphType, QVXDeltaCO2Properties::SanitizeGraphType(value));
}

void QVXDeltaCO2Ctrl::OnPropertiesLoaded()
{
    // The property table writes straight to the field and bypasses SetGraphType, so a loaded value
    // gets the same check here.
    m_model.properties.GraphType = QVXDeltaCO2Properties::SanitizeGraphType(m_model.properties.GraphType);
}

void QVXDeltaCO2Ctrl::PrepareLiveSets()
{
    // Live samples go only into the two time-based data objects, so the graph type must be the one
    // that draws them, whatever was set before.
    m_model.properties.GraphType = QVXDeltaCO2Properties::VolumeCO2Time;
    m_model.HideAll();
    m_model.VolumeData()->SetDisplay(LIVE_SET, QVXChartData::Shown);
    m_model.CO2TimeData()->SetDisplay(LIVE_SET, QVXChartData::Shown);
    m_model.palette.SetDataStyle(LIVE_SET, BLACK, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7, 1);
    m_model.palette.SetData2Style(LIVE_SET, BLUE, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7, 1);
}

// --- Real time ---

void QVXDeltaCO2Ctrl::RTClear()
{
    BeginLiveTrace();
    QVXDeltaCO2LiveState& live = m_model.live;
    live.Clear(m_model.properties.TimeMax, m_model.properties.VolumeMax, 0.0);
    live.CO2AxisMax = QVXDeltaCO2LiveState::AutomaticCO2Percent;
    for (const QVXChartDataPtr& data : {m_model.VolumeData(), m_model.CO2TimeData()})
    {
        // A last point of -1 marks the set as empty; RTAddPoint then reads -1 as the previous
        // index for the first sample.
        data->SetNumPoints(LIVE_SET, 0);
        data->SetLastPoint(LIVE_SET, -1);
    }
    Refresh();
}

// Volume and CO2 always receive a point together, holes included, so one index means the same
// moment in both sets. Changes to an axis or to earlier points are collected in redraw and settled
// once at the end.
void QVXDeltaCO2Ctrl::RTAddPoint(double dTime, double dVolume, double dCO2)
{
    QVXDeltaCO2LiveState& live = m_model.live;
    QVXChartDataPtr volume = m_model.VolumeData();
    QVXChartDataPtr CO2 = m_model.CO2TimeData();
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the lines and moves no axis.
    if (!QVXLiveAxes::IsPlausibleTime(dTime) || !QVXLiveAxes::IsPlausibleVolume(dVolume) ||
        !std::isfinite(dCO2))
    {
        volume->AppendPoint(LIVE_SET, m_model.Hole(), m_model.Hole());
        CO2->AppendPoint(LIVE_SET, m_model.Hole(), m_model.Hole());
        return;
    }
    // Read before the append, as it names the last point already drawn, from which the newest
    // piece continues.
    const int previous = volume->GetLastPoint(LIVE_SET);
    const double v = dVolume + LiveVolumeOffset();
    volume->AppendPoint(LIVE_SET, dTime, v);
    CO2->AppendPoint(LIVE_SET, dTime, dCO2);
    // A fixed time axis widens too: the breathing may run past it.
    bool redraw = QVXEffortTimeAxis::GrowLive(live.timeAxisMax, dTime);
    if (dCO2 > live.CO2AxisMax)
    {
        live.CO2AxisMax += QVXDeltaCO2LiveState::CO2StepPercent;
        redraw = true;
    }
    if (GetDrawMode() != RealTimeDrawMode)
        QVX_REPORT("Invalid draw mode: %d.", int(GetDrawMode()));
    else if (m_model.properties.VolumeMax == 0 && v != m_model.Hole())
    {
        if (live.GrowVolumeAxis(v))
            redraw = true;
        else if (v <= 0.0 && m_model.properties.StartVolume == 0)
        {
            // With an automatic axis and no start volume, a trace that reaches zero is raised as a
            // whole and so keeps its shape: a lift of 0.5 turns -0.2 into 0.3 and 1.0 into 1.5.
            // Holes are skipped, or they would become ordinary values and close the gaps.
            const double lift = live.LiftAboveZero(v);
            if (std::vector<double>* ys = volume->YData(LIVE_SET))
                for (double& y : *ys)
                    if (y != m_model.Hole())
                        y += lift;
            redraw = true;
        }
    }
    // A changed axis or shifted points make the existing picture wrong, so everything is drawn
    // again. Otherwise only the newest piece is added, which keeps the cost of a sample
    // independent of the length of the test.
    if (redraw)
        Refresh();
    else if (UsesLivePicture())
    {
        LiveCanvas().DrawNewestPoints(1, LIVE_SET, previous);
        LiveCanvas().DrawNewestPoints(2, LIVE_SET, previous);
        update();
    }
}

// --- Phase drag ---

bool QVXDeltaCO2Ctrl::DragsPhases() const
{
    return GetDrawMode() == SingleEffortDrawMode &&
           m_model.properties.GraphType == QVXDeltaCO2Properties::CO2Volume;
}

bool QVXDeltaCO2Ctrl::ToData(const QPoint& point, double& x, double& y) const
{
    // Before the first drawing there is no layout to convert with, so no marker can be taken.
    if (m_model.subgraphLayouts.empty() || !m_model.subgraphLayouts[0].IsValid())
        return false;
    return m_model.subgraphLayouts[0].ToData(1, QPointF(point), x, y);
}

// The reach is tested separately in x and y: a marker at 1.20 L and 4.0 % is taken from 1.23 L and
// 4.04 %, but not from 1.26 L. If several are in reach, the lowest breath wins, then the earliest
// phase. The outputs change only on success.
bool QVXDeltaCO2Ctrl::MarkerAt(double x, double y, int& phase, int& breath) const
{
    const QVXChartData& curve = *m_model.CO2VolumeData();
    const int sets[3] = {M::Phase2Sets, M::Phase3Sets, M::Phase4Sets};
    for (int j = 0; j < M::Breaths; ++j)
        for (int p = 0; p < 3; ++p)
        {
            if (j >= curve.GetNumPoints(sets[p]))
                continue;
            if (std::fabs(curve.GetXElement(sets[p], j) - x) < MarkerReach &&
                std::fabs(curve.GetYElement(sets[p], j) - y) < MarkerReach)
            {
                phase = p;
                breath = j;
                return true;
            }
        }
    return false;
}

int QVXDeltaCO2Ctrl::SnapToCurve(double x) const
{
    // Neighbouring markers closer than two gaps can put the upper limit below the lower one, which
    // std::clamp does not allow. The inner max then lets the lower limit win: limits of 1.21 and
    // 1.19 give 1.21.
    x = std::clamp(x, m_dragMin, std::max(m_dragMin, m_dragMax));
    const QVXChartData& curve = *m_model.CO2VolumeData();
    int nearest = -1;
    double distance = NO_DISTANCE;
    for (int i = 0; i <= curve.GetLastPoint(M::TraceSets) && i < curve.GetNumPoints(M::TraceSets); ++i)
    {
        const double sampleX = curve.GetXElement(M::TraceSets, i);
        if (sampleX == m_model.Hole())
            continue;
        // The strict comparison keeps the earlier of two equally near samples; a curve of holes
        // alone leaves -1.
        if (std::fabs(sampleX - x) < distance)
        {
            distance = std::fabs(sampleX - x);
            nearest = i;
        }
    }
    return nearest;
}

// Copies both coordinates of the sample, so the marker stays on the curve. The phase indexes in
// the model remain untouched until the release.
void QVXDeltaCO2Ctrl::MoveDraggedMarker(int sample)
{
    if (m_dragPhase < 0 || sample < 0)
        return;
    QVXChartData& curve = *m_model.CO2VolumeData();
    const int sets[3] = {M::Phase2Sets, M::Phase3Sets, M::Phase4Sets};
    const double x = curve.GetXElement(M::TraceSets, sample);
    curve.SetXElement(sets[m_dragPhase], m_dragBreath, x);
    curve.SetYElement(sets[m_dragPhase], m_dragBreath, curve.GetYElement(M::TraceSets, sample));
    SetMarkerLine(true, x);
}

void QVXDeltaCO2Ctrl::SetMarkerLine(bool shown, double x)
{
    m_model.chart.SetValue(QVX_CHART_XMarker, x);
    m_model.chart.SetValue(QVX_CHART_XMarkerShow, shown ? 1 : 0);
    update();
}

void QVXDeltaCO2Ctrl::mousePressEvent(QMouseEvent* event)
{
    if (!DragsPhases())
        return;
    QVXGraphControl::mousePressEvent(event);
    double x = 0.0, y = 0.0;
    int phase = -1, breath = -1;
    if (event->button() != Qt::LeftButton || !ToData(event->position().toPoint(), x, y) ||
        !MarkerAt(x, y, phase, breath))
    {
        setCursor(Qt::ArrowCursor);
        return;
    }
    setCursor(Qt::SizeHorCursor);
    m_dragPhase = phase;
    m_dragBreath = breath;
    // Each marker stays between its neighbours of the same breath, within the expiration.
    const QVXDeltaCO2SourceData* source = m_model.currentSource;
    const std::vector<double>& exhaled = Values(source, CHAN_TotExpVolume);
    // The source's volumes are brought to the curve's scale by taking off the base: 12.8 with a
    // base of 12.3 gives 0.5. An index out of range gives 0.
    auto exhaledAt = [&](int index)
    {
        return index >= 0 && index < int(exhaled.size()) ? exhaled[size_t(index)] - m_model.exhaledVolumeBase
                                                         : 0.0;
    };
    // Breaths 0 to 3 are consecutive tidal rows, so with a first row of 5 breath 2 is row 7;
    // breath 4 is the sigh, which has its own row.
    const int row = source == nullptr ? -1
                    : breath < 4      ? source->GetFirstTidalIndex() + breath
                                      : source->GetSighIndex();
    const QVXChartData& curve = *m_model.CO2VolumeData();
    auto markerX = [&](int set) { return curve.GetXElement(set, breath); };
    // With phase 2 at 0.20 L and phase 4 at 0.60 L, phase 3 may move from 0.21 to 0.59. The outer
    // limits come from the valley and peak of the expiration.
    switch (phase)
    {
    case M::Phase2:
        m_dragMin = exhaledAt(source != nullptr ? source->GetValleyIndex(row) : -1) + MarkerGap;
        m_dragMax = markerX(M::Phase3Sets) - MarkerGap;
        break;
    case M::Phase3:
        m_dragMin = markerX(M::Phase2Sets) + MarkerGap;
        m_dragMax = markerX(M::Phase4Sets) - MarkerGap;
        break;
    default:
        m_dragMin = markerX(M::Phase3Sets) + MarkerGap;
        m_dragMax = exhaledAt(source != nullptr ? source->GetPeakIndex(row) : -1);
        break;
    }
    SetMarkerLine(true, x);
}

void QVXDeltaCO2Ctrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!DragsPhases())
        return;
    QVXGraphControl::mouseMoveEvent(event);
    double x = 0.0, y = 0.0;
    if (!ToData(event->position().toPoint(), x, y))
        return;
    // Without a drag, a move only changes the cursor to show whether a marker is in reach.
    if (m_dragPhase < 0)
    {
        int phase = -1, breath = -1;
        setCursor(MarkerAt(x, y, phase, breath) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    MoveDraggedMarker(SnapToCurve(x));
}

void QVXDeltaCO2Ctrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!DragsPhases())
        return;
    QVXGraphControl::mouseReleaseEvent(event);
    double x = 0.0, y = 0.0;
    bool moved = false;
    if (m_dragPhase >= 0 && ToData(event->position().toPoint(), x, y))
    {
        const int sample = SnapToCurve(x);
        MoveDraggedMarker(sample);
        int16_t& mark = m_model.phases[size_t(m_dragBreath)][size_t(m_dragPhase)];
        // Releasing on the sample already stored does not count as a move, so a mere click causes
        // no new calculation.
        moved = sample >= 0 && mark != sample;
        if (sample >= 0)
            mark = int16_t(sample);
    }
    // The drag ends before the redraw and the signal, so a slot called directly by the signal
    // already finds no dragged marker.
    m_dragPhase = -1;
    m_dragBreath = -1;
    // An effort of the server's is calculated again there with the moved
    // mark; the graph then shows it as the server now has it.
    if (moved && CalcObject() != nullptr && IsDataLoaded() && m_model.SendPhasesToServer(*CalcObject()))
        Draw();
    const auto& p = m_model.phases;
    emit PhasesChanged(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2],
                       p[3][0], p[3][1], p[3][2], p[4][0], p[4][1], p[4][2]);
    SetMarkerLine(false);
}
