/*
 * Connects a host to the SBN2 graph: it registers the control, lists its persistent properties and
 * turns calls into changes of the model's chart data. For a running test RTClear empties the
 * trace, RTAddPoint extends it and widens automatic axes, and RTMarkPhases draws the phase
 * markers. In the single-effort view AdjustMarkers moves the existing markers in both the measured
 * and the inverted data. The menu works on a picked effort, kept as an index that is dropped when
 * efforts are cleared, removed, loaded or drawn anew.
 */
#include "QVXSBN2Ctrl.h"

#include "QVXChartLiveCanvas.h"
#include "QVXCommonProperties.h"
#include "QVXGraphFactory.h"
#include "QVXLiveAxes.h"
#include "QVXPointsText.h"

#include <cmath>
#include <utility>

namespace
{
using M = QVXSBN2Model;

QVXGraphControlRegistrar sbn2Registrar(QVXGraphControlClassOf<QVXSBN2Ctrl>("QVXSBN2Ctrl", "LumaplotSBN2",
                                                                           "LUMAPLOTPF.LumaplotSBN2Ctrl.1",
                                                                           QVXSBN2Ctrl::GraphTypeSBN2));

// The index of the first point of a set whose x is exactly `x`; -1 when none.
int PointAt(const QVXChartData& data, int set, double x)
{
    // RTClear leaves a last point of -1 in an emptied set, so the loop is then not entered and the
    // result is -1.
    for (int point = 0; point <= data.GetLastPoint(set) && point < data.GetNumPoints(set); ++point)
        if (data.GetXElement(set, point) == x)
            return point;
    return -1;
}

// Moves a vertical two-point marker sideways. The heights stay as they are, and the set must
// already have both points.
void MoveMarker(QVXChartData& data, int set, double x)
{
    data.SetXElement(set, 0, x);
    data.SetXElement(set, 1, x);
}
} // namespace

const QVXPropertyTable& QVXSBN2Ctrl::Table()
{
    // Built on the first call and shared by all controls of this class from then on.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXSBN2Properties;
        QVXPropertyTable t(QStringLiteral("SBN2"), Version);
        t.AddOwn<M>("N2Max", T::Short, &P::N2Max);
        t.AddOwn<M>("N2Grid", T::Bool, &P::N2Grid);
        t.AddOwn<M>("N2LabelsEvery", T::Short, &P::N2LabelsEvery);
        t.AddOwn<M>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<M>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        QVXCommonProperties::AddDisplay<M>(t, &P::TargetAspectRatio);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        QVXCommonProperties::AddFiltersAndDrawMode<M>(t);
        // AddOwn gives access to the new entry, which lets this property be marked as dating from
        // version 1.15.
        t.AddOwn<M>("InvertVolumeData", T::Bool, &P::InvertVolumeData).sinceVersion =
            QVXPropertyTable::MakeVersion(1, 15);
        return t;
    }();
    return table;
}

QVXSBN2Ctrl::QVXSBN2Ctrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    // Tells Qt not to clear the background before painting, so the control has to paint its whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The graph grows its live axes itself; a point beyond a fixed one waits for a full repaint.
    SetLiveWindowFixed(true);
    InitializeProperties();
}

QVXSBN2Ctrl::~QVXSBN2Ctrl()
{
    // Done in the destructor body, while the model still exists; members are destroyed only
    // afterwards.
    DetachCalcObject();
}

void QVXSBN2Ctrl::SetVolumeMax(short value)
{
    // The value is brought into range before it is compared or stored. The live axis maximum and
    // its automatic start value are passed along because a setting of 0 means an automatic axis.
    SetLiveAxisMax(P().VolumeMax, QVXSBN2Properties::SanitizeVolumeMax(value), m_model.live.volumeAxisMax,
                   QVXSBN2LiveState::AutomaticVolumeL);
}

// --- Efforts ---

void QVXSBN2Ctrl::ClearEfforts()
{
    // The pick is a position among the held efforts, and after a change the same position could
    // belong to another effort.
    m_pickedEffort = -1;
    m_model.ClearEfforts();
}

bool QVXSBN2Ctrl::RemoveEffort(int32_t colorIndex)
{
    m_pickedEffort = -1;
    return m_model.RemoveEffort(colorIndex);
}

bool QVXSBN2Ctrl::Draw()
{
    m_pickedEffort = -1;
    const bool drawn = m_model.Draw();
    Refresh();
    return drawn;
}

bool QVXSBN2Ctrl::LoadVisitData(IQVXExCalc& server)
{
    m_pickedEffort = -1;
    m_model.LoadFromServer(server);
    return true;
}

// --- Draw modes ---

void QVXSBN2Ctrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControl::OnDrawModeChanged(previousMode);
    if (GetDrawMode() == RealTimeDrawMode)
    {
        // The breath is drawn as measured, alone and without titles.
        P().InvertVolumeData = false;
        // Hiding has to come before showing the live set, or it would hide that set as well.
        m_model.HideAll();
        m_model.MeasuredData()->SetDisplay(LiveSet, QVXChartData::Shown);
        SetShowTitle(false);
        SetShowSubtitle(false);
    }
    Refresh();
}

// --- Real time ---

void QVXSBN2Ctrl::RTClear()
{
    BeginLiveTrace();
    QVXSBN2LiveState& live = m_model.live;
    QVXChartData& data = *m_model.MeasuredData();
    // Markers left from the last test stay hidden until RTMarkPhases shows them again.
    data.SetDisplay(M::Phase3Sets, QVXChartData::Hidden);
    data.SetDisplay(M::Phase4Sets, QVXChartData::Hidden);
    // A maximum of 0 means automatic: the axis starts at the automatic value and RTAddPoint widens
    // it. Any other value fixes the axis.
    live.volumeAxisMax = P().VolumeMax != 0 ? double(P().VolumeMax) : QVXSBN2LiveState::AutomaticVolumeL;
    live.N2AxisMax = P().N2Max != 0 ? double(P().N2Max) : QVXSBN2LiveState::AutomaticN2Percent;
    for (int set : {0, 1, 2})
    {
        // Both values are reset together, the count to 0 and the last point to -1, so that the set
        // reads as empty.
        data.SetNumPoints(M::TraceSets + set, 0);
        data.SetLastPoint(M::TraceSets + set, -1);
    }
    Refresh();
}

void QVXSBN2Ctrl::RTAddPoint(double dVolume, double dN2)
{
    // Such a point is dropped before it reaches the data or can widen an axis.
    if (!QVXLiveAxes::IsPlausibleVolume(dVolume) || !std::isfinite(dN2))
        return;
    QVXSBN2LiveState& live = m_model.live;
    QVXChartData& data = *m_model.MeasuredData();
    // Read before the append, which moves the last point on; the canvas needs the old one to know
    // where the new piece of the trace begins.
    const int previous = data.GetLastPoint(LiveSet);
    data.AppendPoint(LiveSet, dVolume, dN2);
    bool grown = false;
    bool beyondFixed = false;
    // A fixed maximum takes precedence over the live one, so a setting changed during the test
    // counts from the next point.
    const double volumeAxisMax = P().VolumeMax != 0 ? double(P().VolumeMax) : live.volumeAxisMax;
    const double N2AxisMax = P().N2Max != 0 ? double(P().N2Max) : live.N2AxisMax;
    if (dVolume > volumeAxisMax)
    {
        if (P().VolumeMax == 0)
        {
            live.volumeAxisMax += QVXSBN2LiveState::VolumeStepL;
            grown = true;
        }
        else
            beyondFixed = true;
    }
    // Checked apart from the volume, so one point can widen one axis and lie beyond the other,
    // fixed one.
    if (dN2 > N2AxisMax)
    {
        if (P().N2Max == 0)
        {
            live.N2AxisMax += QVXSBN2LiveState::N2StepPercent;
            grown = true;
        }
        else
            beyondFixed = true;
    }
    // A widened axis changes the scale of the whole picture, so everything is redrawn. This comes
    // first even if the point also lies beyond a fixed axis.
    if (grown)
        Refresh();
    // A point beyond a fixed axis stays in the data until the next full repaint.
    else if (!beyondFixed && UsesLivePicture())
    {
        // Within unchanged axes only the newest piece is added to the kept picture, which spares a
        // full redraw for each point.
        LiveCanvas().DrawNewestPoints(1, LiveSet, previous);
        update();
    }
}

void QVXSBN2Ctrl::RTMarkPhases(double dPhase3StartVol, double dPhase4StartVol)
{
    QVXChartData& data = *m_model.MeasuredData();
    for (auto [set, volume] :
         {std::pair{int(M::Phase3Sets), dPhase3StartVol}, std::pair{int(M::Phase4Sets), dPhase4StartVol}})
    {
        // Each marker is written in full, as a vertical line from 0 to MarkerTopPercent, so it
        // needs no earlier contents and a repeated call simply replaces it.
        data.SetNumPoints(set, 2);
        data.SetXElement(set, 0, volume);
        data.SetYElement(set, 0, 0.0);
        data.SetXElement(set, 1, volume);
        data.SetYElement(set, 1, M::MarkerTopPercent);
        data.SetFirstPoint(set, 0);
        data.SetLastPoint(set, 1);
        data.SetDisplay(set, QVXChartData::Shown);
    }
    Refresh();
}

// --- The single-effort view ---

void QVXSBN2Ctrl::AdjustMarkers(double dP2StartVol, double dP3StartVol, double dP4StartVol, double dVDan,
                                double dSlope, double dYIntercept)
{
    if (GetDrawMode() != SingleEffortDrawMode)
        return;
    // All six values are checked before anything moves, so a single non-finite one leaves every
    // marker where it was.
    for (double value : {dP2StartVol, dP3StartVol, dP4StartVol, dVDan, dSlope, dYIntercept})
        if (!std::isfinite(value))
            return;
    // The inverted data mirror the volume about this reference: with a reference of 5, a marker at
    // volume 1.5 stands at 3.5 there.
    const double reference = m_model.savedReferenceVolume;
    QVXChartData& measured = *m_model.MeasuredData();
    QVXChartData& inverted = *m_model.InvertedData();
    for (auto [set, volume] :
         {std::pair{int(M::Phase2Sets), dP2StartVol}, std::pair{int(M::Phase3Sets), dP3StartVol},
          std::pair{int(M::DeadSpaceSets), dVDan}, std::pair{int(M::Phase4Sets), dP4StartVol}})
    {
        MoveMarker(measured, set, volume);
        MoveMarker(inverted, set, reference - volume);
    }
    // The dead-space marker reaches the trace only where a point lies at that volume.
    for (auto [data, volume] : {std::pair{&measured, dVDan}, std::pair{&inverted, reference - dVDan}})
    {
        const int point = PointAt(*data, M::TraceSets, volume);
        // The marker's upper end is set to the height of the trace at that point. Without a match
        // it keeps its former height.
        if (point >= 0)
            data->SetYElement(M::DeadSpaceSets, 1, data->GetYElement(M::TraceSets, point));
    }
    // Only the heights of the line's ends change here. The measured line is evaluated at volumes 0
    // and RegressionEndL, the inverted one at 0 and the reference: an intercept of 10, a slope of
    // 2 and a reference of 5 give 10 and 20.
    measured.SetYElement(M::RegressionSets, 0, dYIntercept);
    measured.SetYElement(M::RegressionSets, 1, dYIntercept + M::RegressionEndL * dSlope);
    inverted.SetYElement(M::RegressionSets, 0, dYIntercept);
    inverted.SetYElement(M::RegressionSets, 1, dYIntercept + dSlope * reference);
    update();
}

// --- Menu ---

bool QVXSBN2Ctrl::SelectContextSubgraph(int subgraph)
{
    // A subgraph without a held effort clears the earlier pick and is reported as not selectable.
    m_pickedEffort = subgraph >= 0 && subgraph < m_model.CountEfforts() ? subgraph : -1;
    return m_pickedEffort >= 0;
}

const QVXSBN2Effort* QVXSBN2Ctrl::PickedEffort() const
{
    // Checked again because the number of efforts may have changed since the pick was made.
    if (m_pickedEffort < 0 || m_pickedEffort >= m_model.CountEfforts())
        return nullptr;
    return m_model.Efforts().GetItemAs(m_pickedEffort);
}

QString QVXSBN2Ctrl::PointsText(int) const
{
    // The argument is ignored: the pick made by SelectContextSubgraph decides, so that call has to
    // come first. Without a valid pick the text is empty.
    const QVXSBN2Effort* effort = PickedEffort();
    if (effort == nullptr)
        return QString();
    return QString::fromStdString(QVXPointsText(effort->GetSBN2SourceData()));
}
