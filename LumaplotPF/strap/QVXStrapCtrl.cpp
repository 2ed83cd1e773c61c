/*
 * Feeds a running strap test into the chart sets of slot 0. RTClear resets the live state and
 * empties the sets, RTAddPoint appends each sample to the volume and the pressure set with a hole
 * in the one not being drawn, and the RTMark calls place their lines at the newest sample. A mark
 * therefore has to follow the sample it belongs to. The closure mark switches the shared live
 * state, and with it all later samples, from volume to pressure until the next RTClear. Whole
 * repaints are kept for changed axes, marks and lifted traces; other samples add one segment to
 * the live picture.
 */
#include "QVXStrapCtrl.h"

#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
// The live graph draws into the sets of effort slot 0.
constexpr int LIVE_SLOT = 0;
constexpr int VOLUME_GROUP = 1;
constexpr int PRESSURE_GROUP = 2;

QVXGraphControlRegistrar strapRegistrar({QStringLiteral("QVXStrapCtrl"), QStringLiteral("LumaplotStrap"),
                                         QStringLiteral("LUMAPLOTPF.LumaplotStrapCtrl.1"), -1,
                                         [] { return std::make_unique<QVXStrapCtrl>(); }});
} // namespace

const QVXPropertyTable& QVXStrapCtrl::Table()
{
    // Built once, on the first call, and shared by every control of this class. The entries name
    // members, not values, so one table fits any model.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXStrapProperties;
        using M = QVXStrapModel;
        QVXPropertyTable t(QStringLiteral("Strap"), Version);
        // The pressure axis stands between the volume axis and the shared
        // display settings in the image.
        AddAxisProperties<M>(t);
        t.AddOwn<M>("PressureMax", T::Short, &P::PressureMax);
        AddDisplayProperties<M>(t);
        t.AddOwn<M>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<M>("MaintainDataAspectRatio", T::Bool, &P::MaintainDataAspectRatio);
        AddTrailingProperties<M>(t);
        return t;
    }();
    return table;
}

QVXStrapCtrl::QVXStrapCtrl(QWidget* parent) : QVXVolumeTimeGraphOf(parent)
{
    InitializeProperties();
}

// Slot 0 may still carry the colour and the visible sets of a loaded effort, so everything is
// hidden and the slot is styled anew. Marks and guide get their style here but stay hidden until
// their RTMark call shows them.
void QVXStrapCtrl::PrepareLiveSets()
{
    QVXStrapChartData& data = m_model.ChartData();
    data.HideAll();
    data.VolumeData()->SetDisplay(QVXStrapChartData::TraceSets + LIVE_SLOT, QVXChartData::Shown);
    data.PressureData()->SetDisplay(QVXStrapChartData::PressureSets + LIVE_SLOT, QVXChartData::Shown);
    QVXPalette& palette = m_model.palette;
    const int solid = QVXChartLine::Solid;
    for (int set : {QVXStrapChartData::TraceSets, QVXStrapChartData::OpenPantMarkSets,
                    QVXStrapChartData::ShutterCloseMarkSets, QVXStrapChartData::SVCStartMarkSets})
        palette.SetDataStyle(set + LIVE_SLOT, BLACK, solid, 1, solid, BLACK, 7, 1);
    palette.SetData2Style(QVXStrapChartData::PressureSets + LIVE_SLOT, LivePressureColour, solid, 1, solid,
                          BLACK, 7, 1);
    palette.SetData2Style(QVXStrapChartData::ShutterGuideSets + LIVE_SLOT, LivePressureColour,
                          QVXChartLine::LongDash, 1, QVXChartLine::LongDash, BLACK, 7, 1);
}

// --- Real time ---

void QVXStrapCtrl::RTClear()
{
    BeginLiveTrace();
    QVXStrapLiveState& live = m_model.live;
    live.lastTime = 0.0;
    live.lastPressure = 0.0;
    live.shutterClosed = false;
    // Building a loaded effort can set this flag too; left set, it would suppress the pressure
    // guide of the new test.
    live.openPantSeen = false;
    live.pressureAxisMax = m_model.properties.PressureMax;
    // No previous effort sizes the automatic volume axis: it starts at 2 L.
    live.Clear(m_model.properties.TimeMax, m_model.properties.VolumeMax, 0.0);
    QVXStrapChartData& data = m_model.ChartData();
    for (int set : {QVXStrapChartData::TraceSets, QVXStrapChartData::OpenPantMarkSets,
                    QVXStrapChartData::ShutterCloseMarkSets, QVXStrapChartData::SVCStartMarkSets})
        QVXStrapChartData::Empty(*data.VolumeData(), set + LIVE_SLOT);
    for (int set : {int(QVXStrapChartData::PressureSets), int(QVXStrapChartData::ShutterGuideSets)})
        QVXStrapChartData::Empty(*data.PressureData(), set + LIVE_SLOT);
    // Empty has hidden the sets, so the two traces must be shown again. Marks and guide stay
    // hidden.
    data.VolumeData()->SetDisplay(QVXStrapChartData::TraceSets + LIVE_SLOT, QVXChartData::Shown);
    data.PressureData()->SetDisplay(QVXStrapChartData::PressureSets + LIVE_SLOT, QVXChartData::Shown);
    Refresh();
}

// Works only on an automatic axis (VolumeMax 0) and a volume that is not a hole. Growing the axis
// is tried first; the trace is lifted only for a volume at or below zero while StartVolume is 0 as
// well. RTAddPoint calls this after appending, so the newest point is lifted with the others.
bool QVXStrapCtrl::AdjustRealTimeVolumeAxis(double volume)
{
    if (m_model.drawMode != RealTimeDrawMode)
    {
        QVX_REPORT("Invalid draw mode: %d.", int(m_model.drawMode));
        return false;
    }
    QVXStrapChartData& chartData = m_model.ChartData();
    if (m_model.properties.VolumeMax != 0 || volume == chartData.Hole())
        return false;
    QVXStrapLiveState& live = m_model.live;
    if (live.GrowVolumeAxis(volume))
        return true;
    if (volume > 0.0 || m_model.properties.StartVolume != 0)
        return false;
    // Lift the whole trace, the newest point with it, by whole litres.
    const double lift = live.LiftAboveZero(volume);
    // Holes are left alone: a shifted hole would no longer equal the hole value and would be drawn
    // as a point.
    if (std::vector<double>* ys = chartData.VolumeData()->YData(QVXStrapChartData::TraceSets + LIVE_SLOT))
        for (double& y : *ys)
            if (y != chartData.Hole())
                y += lift;
    return true;
}

void QVXStrapCtrl::RTAddPoint(double dTime, double dVolume, double dPressure)
{
    QVXStrapChartData& chartData = m_model.ChartData();
    QVXStrapLiveState& live = m_model.live;
    const double hole = chartData.Hole();
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the line where it falls.
    const double time = QVXLiveAxes::IsPlausibleTime(dTime) ? dTime : hole;
    double volume = QVXLiveAxes::IsPlausibleVolume(dVolume) ? dVolume + GetRealTimeVolumeOffset() : hole;
    double pressure = std::isfinite(dPressure) ? dPressure : hole;
    // Time and pressure are kept before the blanking below. Until the closure the drawn pressure
    // is a hole, yet RTMarkCloseShutter needs the real one as the start of its guide.
    live.lastTime = time;
    live.lastPressure = pressure;
    // Blanking also steers the axes: a hole volume makes AdjustRealTimeVolumeAxis return false
    // after the closure, and a hole pressure cannot widen the pressure axis before it.
    if (live.shutterClosed)
        volume = hole;
    else
        pressure = hole;

    QVXChartData& volumes = *chartData.VolumeData();
    QVXChartData& pressures = *chartData.PressureData();
    // Read before appending, because the new segment is drawn from the point that was last until
    // now.
    const int previousVolume = volumes.GetLastPoint(QVXStrapChartData::TraceSets + LIVE_SLOT);
    const int previousPressure = pressures.GetLastPoint(QVXStrapChartData::PressureSets + LIVE_SLOT);
    volumes.AppendPoint(QVXStrapChartData::TraceSets + LIVE_SLOT, time, volume);
    pressures.AppendPoint(QVXStrapChartData::PressureSets + LIVE_SLOT, time, pressure);

    bool repainted = false;
    // A fixed axis widens too: the patient may pant past it.
    if (time != hole && QVXEffortTimeAxis::GrowLive(live.timeAxisMax, time))
    {
        Refresh();
        repainted = true;
    }
    // A pressure of 60 on an axis of -50 to 50 widens it to -100 to 100. The configured
    // PressureMax stays as it is; only the live copy grows.
    if (pressure != hole && pressure > live.pressureAxisMax)
    {
        live.pressureAxisMax += QVXStrapLiveState::PressureStepCmH2O;
        Refresh();
        repainted = true;
    }
    if (AdjustRealTimeVolumeAxis(volume))
    {
        Refresh();
        return;
    }
    // A refresh above covers the newest segment as well, so it is not drawn a second time.
    if (repainted || !UsesLivePicture())
        return;
    // Only the newest segment is drawn; a point beyond the axes waits for
    // the next full repaint.
    const int group = live.shutterClosed ? PRESSURE_GROUP : VOLUME_GROUP;
    const int set =
        live.shutterClosed ? int(QVXStrapChartData::PressureSets) : int(QVXStrapChartData::TraceSets);
    if (LiveCanvas().CheckAxisBounds(group, set + LIVE_SLOT) != 0)
        return;
    LiveCanvas().DrawNewestPoints(group, set + LIVE_SLOT,
                                  live.shutterClosed ? previousPressure : previousVolume);
    update();
}

// The mark stands at the time of the newest sample, not at the moment of the call; before the
// first sample that is 0 s. The set is the offset plus slot 0, so the SVC start goes to set 24.
void QVXStrapCtrl::ShowMark(int setOffset)
{
    m_model.ChartData().SetMarkerLine(m_model.live.lastTime, setOffset, LIVE_SLOT);
    m_model.ChartData().VolumeData()->SetDisplay(setOffset + LIVE_SLOT, QVXChartData::Shown);
}

void QVXStrapCtrl::RTMarkOpenPantStart()
{
    ShowMark(QVXStrapChartData::OpenPantMarkSets);
    m_model.live.openPantSeen = true;
    Refresh();
}

// The guide starts at the newest sample: 4 cmH2O at 12 s gives a line from (12, 4) to (15, -26).
// An open-panting mark counts only if it came before this call.
void QVXStrapCtrl::RTMarkCloseShutter()
{
    QVXStrapLiveState& live = m_model.live;
    ShowMark(QVXStrapChartData::ShutterCloseMarkSets);
    if (!live.openPantSeen)
    {
        m_model.ChartData().SetShutterGuideLine(live.lastTime, live.lastPressure, LIVE_SLOT);
        m_model.ChartData().PressureData()->SetDisplay(QVXStrapChartData::ShutterGuideSets + LIVE_SLOT,
                                                       QVXChartData::Shown);
    }
    live.shutterClosed = true;
    Refresh();
}

void QVXStrapCtrl::RTMarkSVCStart()
{
    ShowMark(QVXStrapChartData::SVCStartMarkSets);
    Refresh();
}

// --- Menu ---

void QVXStrapCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    if (AllowGraphTypeChanges())
        return;
    QVXVolumeTimeGraphOf::contextMenuEvent(event);
}

// The hit is stored as the context selection before the effort is looked up, so the call changes
// state although it only returns a pointer. The effort stays owned by the model's collection.
const QVXStrapGraphEffort* QVXStrapCtrl::ContextEffortAt(const QPoint& point)
{
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return ContextIndex() >= 0 ? m_model.Efforts().GetItemAs(ContextIndex()) : nullptr;
}
