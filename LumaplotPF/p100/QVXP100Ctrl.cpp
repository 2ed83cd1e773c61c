/*
 * Connects the P100 widget to its model: property setters, the switch into real-time mode and the
 * point-by-point live trace. Setters sanitise a value into the model's properties and then report
 * the change, and those that affect the graph type also restyle the palette. A live effort runs
 * RTSetPrevVolRange, RTClear, RTAddPoint per sample and RTCloseShutter at the occlusion, after
 * which samples feed the pressure trace instead of the volume trace. The live axes and the shutter
 * flag sit in the model's live state, which the renderer reads as well.
 */
#include "QVXP100Ctrl.h"

#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <cmath>

namespace
{
// Colours keep red in the low byte and blue in the high byte, the reverse of the usual RRGGBB
// order.
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
// The live graph draws into the sets of effort slot 0.
constexpr int LIVE_SLOT = 0;
// Group 1 is the chart's Data (volumes) and group 2 its Data2 (pressures), as the renderer assigns
// them in ConfigureMontage.
constexpr int VOLUME_GROUP = 1;
constexpr int PRESSURE_GROUP = 2;

// Constructed during static initialisation, so the control's names and type code are handed over
// without an explicit call.
QVXGraphControlRegistrar p100Registrar(QVXGraphControlClassOf<QVXP100Ctrl>("QVXP100Ctrl", "LumaplotP100",
                                                                           "LUMAPLOTPF.LumaplotP100Ctrl.1",
                                                                           QVXP100Ctrl::GraphTypeCode));
} // namespace

// The table is built once, on the first call, and shared by all instances. The property pages
// refer to entries by these strings, for example "PressureMin" and "GraphType", so a renamed entry
// must be renamed there too.
const QVXPropertyTable& QVXP100Ctrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXP100Properties;
        using V = QVXVolumeTimeProperties;
        using M = QVXP100Model;
        QVXPropertyTable t(QStringLiteral("P100"), Version);
        t.AddOwn<M>("TimeMax", T::Short, &V::TimeMax);
        t.AddOwn<M>("TimeGrid", T::Bool, &V::TimeGrid);
        t.AddOwn<M>("TimeLabelsEvery", T::Short, &V::TimeLabelsEvery);
        t.AddOwn<M>("PressureMin", T::Short, &P::PressureMin);
        t.AddOwn<M>("PressureGrid", T::Bool, &P::PressureGrid);
        t.AddOwn<M>("PressureLabelsEvery", T::Short, &P::PressureLabelsEvery);
        t.AddOwn<M>("VolumeMax", T::Short, &V::VolumeMax);
        t.AddOwn<M>("VolumeGrid", T::Bool, &V::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &V::VolumeLabelsEvery);
        t.AddOwn<M>("VolumeInverted", T::Bool, &V::VolumeInverted);
        AddDisplayProperties<M>(t);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &V::ShowAxisTitles);
        AddTrailingProperties<M>(t);
        t.AddOwn<M>("CO2Max", T::Short, &P::CO2Max);
        t.AddOwn<M>("CO2Grid", T::Bool, &P::CO2Grid);
        t.AddOwn<M>("CO2LabelsEvery", T::Short, &P::CO2LabelsEvery);
        t.AddOwn<M>("GraphType", T::Short, &P::GraphType);
        return t;
    }();
    return table;
}

QVXP100Ctrl::QVXP100Ctrl(QWidget* parent) : QVXVolumeTimeGraphOf(parent)
{
    m_model.chart.SetPropString(QVX_CHART_Font, "Arial,16");
    InitializeProperties();
}

// A value outside -10..0 is stored as 0, which means automatic. RTClear copies a fixed minimum
// into the live axis, so going from fixed to automatic in real time has to put that axis back:
// after -4, setting 0 restarts it at -10.
void QVXP100Ctrl::SetPressureMin(short value)
{
    const int16_t previous = m_model.properties.PressureMin;
    m_model.properties.PressureMin = QVXP100Properties::SanitizePressureMin(value);
    if (GetDrawMode() == RealTimeDrawMode && previous != 0 && m_model.properties.PressureMin == 0)
        m_model.live.pressureAxisMin = QVXP100LiveState::AutomaticPressureMinCmH2O;
    PropertyChanged();
}

// The palette is restyled before PropertyChanged, so whatever reacts to the change finds the
// styles of the new type.
void QVXP100Ctrl::SetGraphType(short value)
{
    m_model.properties.GraphType = QVXP100Properties::SanitizeGraphType(value);
    ApplyGraphTypeStyles();
    PropertyChanged();
}

void QVXP100Ctrl::ApplyGraphTypeStyles()
{
    if (IsOverlay())
        QVXP100ChartData::SetOverlayStyles(m_model.palette);
    else
        QVXP100ChartData::SetMontageStyles(m_model.palette);
}

// The table binds GraphType to the model's field and not to SetGraphType, so the palette has to be
// matched to the type after a load.
void QVXP100Ctrl::OnPropertiesLoaded()
{
    ApplyGraphTypeStyles();
}

// Entering real time overwrites GraphType with the montage directly in the field, without
// PropertyChanged here. PrepareLiveSets must come after ApplyGraphTypeStyles, because it replaces
// the style of slot 0 that the montage styles would otherwise set.
void QVXP100Ctrl::OnDrawModeChanged(short previousMode)
{
    QVXVolumeTimeGraphOf::OnDrawModeChanged(previousMode);
    // The live graph is the montage's; its chart font is smaller.
    const bool live = GetDrawMode() == RealTimeDrawMode;
    m_model.chart.SetPropString(QVX_CHART_Font, live ? "Arial,8" : "Arial,16");
    if (live)
    {
        m_model.properties.GraphType = QVXP100Properties::TimePressureVolumeMontage;
        ApplyGraphTypeStyles();
        PrepareLiveSets();
    }
}

void QVXP100Ctrl::PrepareLiveSets()
{
    QVXP100ChartData& data = m_model.ChartData();
    // Everything is hidden first, so finished efforts do not show behind the running one.
    data.HideAll();
    data.Volume()->SetDisplay(LIVE_SLOT, QVXChartData::Shown);
    data.Pressure()->SetDisplay(LIVE_SLOT, QVXChartData::Shown);
    const int solid = QVXChartLine::Solid;
    m_model.palette.SetDataStyle(LIVE_SLOT, RED, solid, QVXChartPoint::None, solid, BLACK, 7, 1);
    m_model.palette.SetData2Style(LIVE_SLOT, BLUE, solid, QVXChartPoint::None, QVXChartLine::Dotted, BLACK, 7,
                                  1);
}

// --- Real time ---

void QVXP100Ctrl::RTSetPrevVolRange(double dMin, double dMax)
{
    // The absolute difference accepts the limits in either order: 0.5 and 2.0 give 1.5, as do 2.0
    // and 0.5. RTClear uses the result, so this call has to come before it.
    m_model.live.previousVolumeRange = std::abs(dMax - dMin);
}

// Starts a new live effort: the shutter counts as open again, the axes return to their starting
// ranges and both traces are emptied. A fixed PressureMin becomes the starting pressure axis; 0
// starts it at -10.
void QVXP100Ctrl::RTClear()
{
    BeginLiveTrace();
    QVXP100LiveState& live = m_model.live;
    const QVXP100Properties& p = m_model.properties;
    live.shutterClosed = false;
    live.Clear(p.TimeMax, p.VolumeMax, live.previousVolumeRange);
    live.pressureAxisMin =
        p.PressureMin != 0 ? double(p.PressureMin) : QVXP100LiveState::AutomaticPressureMinCmH2O;
    QVXP100ChartData& data = m_model.ChartData();
    for (QVXChartData* set : {data.Pressure().get(), data.Volume().get()})
    {
        set->SetNumPoints(LIVE_SLOT, 0);
        // With no points yet the last index is -1, one before the first point.
        set->SetLastPoint(LIVE_SLOT, -1);
    }
    Refresh();
}

// Each sample adds one point to both sets, with the hole value in the one that does not apply:
// pressure while the shutter is open, volume once it is closed. The two sets therefore stay in
// step. The sample then either changes an axis or the offset, which needs a full repaint, or is
// drawn as a new segment only.
void QVXP100Ctrl::RTAddPoint(double dTime, double dPressure, double dVolume)
{
    QVXP100ChartData& data = m_model.ChartData();
    QVXP100LiveState& live = m_model.live;
    const QVXP100Properties& p = m_model.properties;
    const double hole = data.Hole();
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the line where it falls.
    const double time = QVXLiveAxes::IsPlausibleTime(dTime) ? dTime : hole;
    double volume =
        live.shutterClosed || !QVXLiveAxes::IsPlausibleVolume(dVolume) ? hole : LiveVolumeOffset() + dVolume;
    const double pressure = live.shutterClosed && std::isfinite(dPressure) ? dPressure : hole;
    // With a start volume set the trace is not lifted further down, so a negative volume becomes a
    // gap.
    if (volume != hole && volume < 0.0 && p.StartVolume != 0)
        volume = hole;

    QVXChartData& volumes = *data.Volume();
    QVXChartData& pressures = *data.Pressure();
    // Both indices are read before the append, because the incremental drawing below starts from
    // the point that was last until now.
    const int previousVolume = volumes.GetLastPoint(LIVE_SLOT);
    const int previousPressure = pressures.GetLastPoint(LIVE_SLOT);
    volumes.AppendPoint(LIVE_SLOT, time, volume);
    pressures.AppendPoint(LIVE_SLOT, time, pressure);

    // A fixed time axis widens too: the breathing may run past it.
    bool grown = time != hole && QVXEffortTimeAxis::GrowLive(live.timeAxisMax, time);
    // Only an automatic axis widens, by one step per sample: a pressure of -11 on an axis down to
    // -10 moves it to -12.
    if (p.PressureMin == 0 && pressure != hole && pressure < live.pressureAxisMin)
    {
        live.pressureAxisMin -= QVXP100LiveState::PressureStepCmH2O;
        grown = true;
    }
    // A negative volume also grows the automatic axis, since the lift below raises the whole
    // trace.
    if (p.VolumeMax == 0 && volume != hole &&
        (volume > live.volumeAxisMax || (volume < 0.0 && p.StartVolume == 0)))
    {
        live.volumeAxisMax += QVXLiveAxes::VolumeStepL;
        grown = true;
    }
    // A trace at or below zero is lifted by a litre, its offset with it.
    const bool lifted = p.VolumeMax == 0 && p.StartVolume == 0 && volume != hole && volume <= 0.0;
    if (lifted)
    {
        if (std::vector<double>* ys = volumes.YData(LIVE_SLOT))
            for (double& y : *ys)
                if (y != hole)
                    y += QVXLiveAxes::VolumeStepL;
        live.volumeOffsetML += QVXLiveAxes::ShiftML;
    }
    // A moved axis or a lifted trace shifts what is already on screen, so drawing the newest
    // segment would not be enough.
    if (grown || lifted)
    {
        Refresh();
        return;
    }
    if (!UsesLivePicture())
        return;
    // Only the newest segments are drawn; a point beyond the axes waits for
    // the next full repaint.
    if (LiveCanvas().CheckAxisBounds(VOLUME_GROUP, LIVE_SLOT) == 0)
        LiveCanvas().DrawNewestPoints(VOLUME_GROUP, LIVE_SLOT, previousVolume);
    if (LiveCanvas().CheckAxisBounds(PRESSURE_GROUP, LIVE_SLOT) == 0)
        LiveCanvas().DrawNewestPoints(PRESSURE_GROUP, LIVE_SLOT, previousPressure);
    update();
}

// --- Mouse and menu ---

int QVXP100Ctrl::DoubleClickSubgraph(const QPoint& point) const
{
    // Outside real time the overlay is a single graph over the whole area, so every point belongs
    // to subgraph 0.
    if (GetDrawMode() != RealTimeDrawMode && IsOverlay())
        return 0;
    return QVXVolumeTimeGraphOf::DoubleClickSubgraph(point);
}

// The hit subgraph is stored as the context selection first, and the effort is then looked up
// through it; a negative index means no effort.
const QVXP100Effort* QVXP100Ctrl::ContextEffortAt(const QPoint& point)
{
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return ContextIndex() >= 0 ? m_model.Efforts().GetItemAs(ContextIndex()) : nullptr;
}
