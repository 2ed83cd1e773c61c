/*
 * Connects the respiratory-pressure model to a widget: it publishes the properties, keeps the
 * palette in step with the graph type and feeds the live trace. Setters pass values through the
 * Sanitize functions into the model. In real time RTClear empties slot 0 and resets the axes, then
 * each RTAddPoint appends one sample and either repaints everything, when an axis grew, or draws
 * only the newest segments. Effort slot 0 and the palette are shared by the stored and the live
 * graph, so entering the real-time mode has to prepare both.
 */
#include "QVXMIPMEPCtrl.h"

#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
// The live graph draws into the sets of effort slot 0.
constexpr int LIVE_SLOT = 0;
// The live canvas addresses the two traces by these group numbers, each with its own axis check.
constexpr int VOLUME_GROUP = 1;
constexpr int PRESSURE_GROUP = 2;
// Properties an image holds from version 1.4 on.
constexpr uint32_t VERSION_1_4 = QVXPropertyTable::MakeVersion(1, 4);

// Constructed during static initialisation, so nothing in this file has to call it.
QVXGraphControlRegistrar mipmepRegistrar(QVXGraphControlClassOf<QVXMIPMEPCtrl>(
    "QVXMIPMEPCtrl", "LumaplotMIPMEP", "LUMAPLOTPF.LumaplotMIPMEPCtrl.1", QVXMIPMEPCtrl::GraphTypeCode));

// With the last point at -1, the first sample of a new trace finds -1 as its predecessor in
// RTAddPoint.
void EmptySet(QVXChartData& data, int set)
{
    data.SetNumPoints(set, 0);
    data.SetLastPoint(set, -1);
}
} // namespace

const QVXPropertyTable& QVXMIPMEPCtrl::Table()
{
    // Built once, on the first call, and shared by all controls of this class.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXMIPMEPProperties;
        using V = QVXVolumeTimeProperties;
        using M = QVXMIPMEPModel;
        QVXPropertyTable t(QStringLiteral("MIPMEP"), Version);
        t.AddOwn<M>("PressureMax", T::Short, &P::PressureMax);
        t.AddOwn<M>("PercentTLCMax", T::Short, &P::PercentTLCMax);
        t.AddOwn<M>("PressureGrid", T::Bool, &P::PressureGrid);
        t.AddOwn<M>("PercentTLCGrid", T::Bool, &P::PercentTLCGrid);
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.AddOwn<M>("PressureLabelsEvery", T::Short, &P::PressureLabelsEvery);
        t.AddOwn<M>("PercentTLCLabelsEvery", T::Short, &P::PercentTLCLabelsEvery);
        t.AddOwn<M>("ShowNormals", T::Bool, &P::ShowNormals);
        t.Add<M>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        // The rest came with version 1.4; older images give them their defaults.
        const size_t firstOfVersion1_4 = t.Properties().size();
        // The place in the list decides the version: the nine properties above have indices 0..8,
        // and everything from here on is marked in the loop below. A property inserted higher up
        // would shift the boundary and count as an older one.
        t.AddOwn<M>("GraphType", T::Short, &P::GraphType);
        t.AddOwn<M>("TimeMax", T::Short, &V::TimeMax);
        t.AddOwn<M>("TimeGrid", T::Bool, &V::TimeGrid);
        t.AddOwn<M>("TimeLabelsEvery", T::Short, &V::TimeLabelsEvery);
        t.AddOwn<M>("VolumeMax", T::Short, &V::VolumeMax);
        t.AddOwn<M>("VolumeGrid", T::Bool, &V::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &V::VolumeLabelsEvery);
        t.AddOwn<M>("StartVolume", T::Long, &V::StartVolume);
        t.AddOwn<M>("TargetAspectRatio", T::Float, &V::TargetAspectRatio);
        QVXPropertyInfo& sampleCount = t.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                &QVXGraphModel::sampleSubgraphCount, short(1));
        sampleCount.minimum = 1;
        sampleCount.maximum = M::MaxEfforts;
        t.Add<M>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &V::ShowAxisTitles);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.AddOwn<M>("VolumeInverted", T::Bool, &V::VolumeInverted);
        // The list is copied into a second table so that the version is set in one place, by
        // index, and not at each property.
        QVXPropertyTable versioned(t.ControlKind(), t.Version());
        for (size_t index = 0; index < t.Properties().size(); ++index)
        {
            QVXPropertyInfo info = t.Properties()[index];
            if (index >= firstOfVersion1_4)
                info.sinceVersion = VERSION_1_4;
            versioned.Append(std::move(info));
        }
        return versioned;
    }();
    return table;
}

QVXMIPMEPCtrl::QVXMIPMEPCtrl(QWidget* parent) : QVXVolumeTimeGraphOf(parent)
{
    QVXChart& chart = m_model.chart;
    chart.SetPropString(QVX_CHART_Font, "Ariel,12");
    InitializeProperties();
}

// --- Properties ---

void QVXMIPMEPCtrl::SetPressureLabelsEvery(short value)
{
    // The model gets what the Sanitize function returns, not the caller's value. The next three
    // setters work the same way.
    SetProperty(m_model.properties.PressureLabelsEvery,
                QVXMIPMEPProperties::SanitizePressureLabelsEvery(value));
}

void QVXMIPMEPCtrl::SetPressureMax(short value)
{
    SetProperty(m_model.properties.PressureMax, QVXMIPMEPProperties::SanitizePressureMax(value));
}

void QVXMIPMEPCtrl::SetPercentTLCMax(short value)
{
    SetProperty(m_model.properties.PercentTLCMax, QVXMIPMEPProperties::SanitizePercentTLCMax(value));
}

void QVXMIPMEPCtrl::SetPercentTLCLabelsEvery(short value)
{
    SetProperty(m_model.properties.PercentTLCLabelsEvery,
                QVXMIPMEPProperties::SanitizePercentTLCLabelsEvery(value));
}

void QVXMIPMEPCtrl::SetGraphType(short value)
{
    // The type is stored first because ApplyGraphTypeStyles asks IsOverlay which styles to set,
    // and the change is announced last, when type and palette agree. The styles are set again even
    // when the type stays the same, which also undoes the live styles of slot 0.
    m_model.properties.GraphType = QVXMIPMEPProperties::SanitizeGraphType(value);
    ApplyGraphTypeStyles();
    PropertyChanged();
}

// Both branches write into the same palette entries, so this has to run after every change of the
// graph type.
void QVXMIPMEPCtrl::ApplyGraphTypeStyles()
{
    if (IsOverlay())
        QVXMIPMEPChartData::SetOverlayStyles(m_model.palette);
    else
        QVXMIPMEPChartData::SetTimeGraphStyles(m_model.palette);
}

void QVXMIPMEPCtrl::OnPropertiesLoaded()
{
    // The property table is bound to the GraphType field itself, so a loaded value does not pass
    // through SetGraphType and its styles have to be set here.
    ApplyGraphTypeStyles();
}

// The result is 0 in every case and carries no information about the values.
int32_t QVXMIPMEPCtrl::AddPredictedData(double dMip, double dMep)
{
    m_model.AddPredictedData(dMip, dMep);
    Refresh();
    return 0;
}

// --- Draw modes ---

void QVXMIPMEPCtrl::OnDrawModeChanged(short previousMode)
{
    QVXVolumeTimeGraphOf::OnDrawModeChanged(previousMode);
    // The live graph is always the time graph; leaving it keeps the time graph.
    if (GetDrawMode() != QVX_DRAW_REALTIME)
        return;
    // The order matters: SetGraphType gives all slots the styles of the time graph, and
    // PrepareLiveSets then replaces those of slot 0. The other way round the live styles would be
    // lost.
    SetGraphType(QVXMIPMEPProperties::TimePressureVolume);
    PrepareLiveSets();
}

void QVXMIPMEPCtrl::PrepareLiveSets()
{
    QVXMIPMEPChartData& data = m_model.ChartData();
    // Everything is hidden before slot 0 is shown, so that no stored effort stays visible beside
    // the live trace. Called later, this would hide the live trace as well.
    data.HideEffortSets();
    data.Volume()->SetDisplay(LIVE_SLOT, QVXChartData::Shown);
    data.Pressure()->SetDisplay(LIVE_SLOT, QVXChartData::Shown);
    const int solid = QVXChartLine::Solid;
    m_model.palette.SetDataStyle(LIVE_SLOT, RED, solid, QVXChartPoint::None, solid, BLACK, 7, 1);
    m_model.palette.SetData2Style(LIVE_SLOT, BLUE, solid, QVXChartPoint::None, QVXChartLine::Dotted, BLACK, 7,
                                  1);
}

// --- Real time ---

void QVXMIPMEPCtrl::RTClear()
{
    BeginLiveTrace();
    QVXMIPMEPLiveState& live = m_model.live;
    const QVXMIPMEPProperties& p = m_model.properties;
    live.shutterClosed = false;
    live.Clear(p.TimeMax, p.VolumeMax, live.previousSVC);
    // A fixed maximum is taken by its magnitude, so -150 and 150 both give an axis to 150. With 0
    // the axis starts at the automatic value and may grow in RTAddPoint.
    live.pressureAxisMax =
        p.PressureMax != 0 ? std::abs(double(p.PressureMax)) : QVXMIPMEPLiveState::AutomaticPressureCmH2O;
    QVXMIPMEPChartData& data = m_model.ChartData();
    EmptySet(*data.Pressure(), LIVE_SLOT);
    EmptySet(*data.Volume(), LIVE_SLOT);
    Refresh();
}

// Returns true when the picture as a whole is out of date, either because the axis became longer
// or because the trace was moved. The caller then has to repaint everything.
bool QVXMIPMEPCtrl::GrowVolumeAxis(double volume)
{
    if (m_model.drawMode != RealTimeDrawMode)
    {
        QVX_REPORT("Invalid draw mode: %d.", int(m_model.drawMode));
        return false;
    }
    QVXMIPMEPChartData& data = m_model.ChartData();
    // A fixed volume axis stays as it is, and a hole says nothing about the range needed.
    if (m_model.properties.VolumeMax != 0 || volume == data.Hole())
        return false;
    QVXMIPMEPLiveState& live = m_model.live;
    if (live.GrowVolumeAxis(volume))
        return true;
    // Only a volume at or below zero can call for a lift, and a start volume chosen by the user
    // rules it out.
    if (volume > 0.0 || m_model.properties.StartVolume != 0)
        return false;
    // Lift the whole trace, the newest point with it, by whole litres.
    const double lift = live.LiftAboveZero(volume);
    // The new sample must already be in the set, or it would miss the shift; RTAddPoint therefore
    // appends first. A lift of 2 turns -0.5 into 1.5 and 1 into 3. Holes are passed over, since
    // adding to them would turn gaps into ordinary points.
    if (std::vector<double>* ys = data.Volume()->YData(LIVE_SLOT))
        for (double& y : *ys)
            if (y != data.Hole())
                y += lift;
    return true;
}

void QVXMIPMEPCtrl::RTAddPoint(double dTime, double dVolume, double dPressure)
{
    QVXMIPMEPChartData& data = m_model.ChartData();
    QVXMIPMEPLiveState& live = m_model.live;
    const QVXMIPMEPProperties& p = m_model.properties;
    const double hole = data.Hole();
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the line where it falls.
    const double time = QVXLiveAxes::IsPlausibleTime(dTime) ? dTime : hole;
    const double pressure = std::isfinite(dPressure) ? dPressure : hole;
    // Plausibility is judged on the volume as it was delivered, before the start offset is added.
    // Once the shutter is closed the volume is a hole for each further sample, until RTClear
    // resets the flag.
    const double volume = live.shutterClosed || !QVXLiveAxes::IsPlausibleVolume(dVolume)
                              ? hole
                              : dVolume + GetStartVolumeOffset();

    QVXChartData& volumes = *data.Volume();
    QVXChartData& pressures = *data.Pressure();
    // Read before the append, as the drawing below starts from the point that was the last one
    // until now.
    const int previousVolume = volumes.GetLastPoint(LIVE_SLOT);
    const int previousPressure = pressures.GetLastPoint(LIVE_SLOT);
    // Both sets get a point for every sample, even when it is a hole, so that the same index means
    // the same moment in both.
    volumes.AppendPoint(LIVE_SLOT, time, volume);
    pressures.AppendPoint(LIVE_SLOT, time, pressure);

    // A fixed time axis widens too: the manoeuvre may run past it.
    bool grown = time != hole && QVXEffortTimeAxis::GrowLive(live.timeAxisMax, time);
    // Pressures below the axis do not grow it.
    if (p.PressureMax == 0 && pressure != hole && pressure > live.pressureAxisMax)
    {
        live.pressureAxisMax += QVXMIPMEPLiveState::PressureStepCmH2O;
        grown = true;
    }
    if (grown)
        Refresh();
    // Called whether or not another axis has grown, because it changes the axis or the trace and
    // does not merely report. Joining it to the test above with a short-circuit would skip that
    // work.
    if (GrowVolumeAxis(volume))
    {
        Refresh();
        return;
    }
    // After a full repaint the new segment is already in the picture, and without a live picture
    // there is nothing to draw into.
    if (grown || !UsesLivePicture())
        return;
    // Only the newest segments are drawn; a point beyond the axes waits for
    // the next full repaint.
    if (LiveCanvas().CheckAxisBounds(VOLUME_GROUP, LIVE_SLOT) == 0)
        LiveCanvas().DrawNewestPoints(VOLUME_GROUP, LIVE_SLOT, previousVolume);
    if (LiveCanvas().CheckAxisBounds(PRESSURE_GROUP, LIVE_SLOT) == 0)
        LiveCanvas().DrawNewestPoints(PRESSURE_GROUP, LIVE_SLOT, previousPressure);
    // Qt only schedules the paint event here, so the new segments appear when control returns to
    // the event loop.
    update();
}

// --- Mouse and menu ---

bool QVXMIPMEPCtrl::SelectContextSubgraph(int subgraph)
{
    // The overlay has one graph: its only effort, when it holds one.
    if (IsOverlay())
        return QVXVolumeTimeGraphOf::SelectContextSubgraph(CountEfforts() == 1 ? 0 : -1);
    return QVXVolumeTimeGraphOf::SelectContextSubgraph(subgraph);
}

int QVXMIPMEPCtrl::DoubleClickSubgraph(const QPoint& point) const
{
    // A double click anywhere in the overlay means graph 0, however many efforts it holds, while
    // the context selection needs exactly one effort.
    if (GetDrawMode() != QVX_DRAW_REALTIME && IsOverlay())
        return 0;
    return QVXVolumeTimeGraphOf::DoubleClickSubgraph(point);
}

const QVXMIPMEPEffort* QVXMIPMEPCtrl::ContextEffortAt(const QPoint& point)
{
    // Asking for the effort also changes the context selection. In the overlay the position does
    // not matter, as SelectContextSubgraph replaces the hit by 0 or -1. The result is null when no
    // effort ends up selected, so callers have to test it.
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return ContextIndex() >= 0 ? m_model.Efforts().GetItemAs(ContextIndex()) : nullptr;
}
