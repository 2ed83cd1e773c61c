/*
 * Runs the NICO graph as a widget with two interactive modes beside plain drawing. In real-time
 * mode, RTClear empties the live set and RTAddPoint extends it, widening the time axis as needed.
 * In single-effort mode, the mouse picks breaths of effort 0: PickBreath turns a position into a
 * trace index, which a double click uses to toggle the breath and notify the host. Both modes work
 * on the model's chart data, so the draw mode decides which handlers act.
 */
#include "QVXNICOCtrl.h"

#include "QVXChartLiveCanvas.h"
#include "QVXChartStyle.h"
#include "QVXCommonProperties.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr int LIVE_SET = 0;
// The distance a breath must beat to be the nearest.
constexpr double NO_DISTANCE = 1000.0;

QVXGraphControlRegistrar nicoRegistrar(QVXGraphControlClassOf<QVXNICOCtrl>("QVXNICOCtrl", "LumaplotNICO",
                                                                           "LUMAPLOTPF.LumaplotNICOCtrl.1"));
} // namespace

const QVXPropertyTable& QVXNICOCtrl::Table()
{
    // Built once, on the first call, and shared by all controls of this class.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXNICOProperties;
        using M = QVXNICOModel;
        QVXPropertyTable t(QStringLiteral("NICO"), Version);
        t.AddOwn<M>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<M>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<M>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<M>("CO2Max", T::Short, &P::CO2Max);
        t.AddOwn<M>("CO2Grid", T::Bool, &P::CO2Grid);
        t.AddOwn<M>("CO2LabelsEvery", T::Short, &P::CO2LabelsEvery);
        QVXCommonProperties::AddDisplay<M>(t, &P::TargetAspectRatio);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        QVXCommonProperties::AddFiltersAndDrawMode<M>(t);
        return t;
    }();
    return table;
}

QVXNICOCtrl::QVXNICOCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    // Qt does not erase the background of a widget with this attribute, so painting has to cover
    // its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The graph grows its live axis itself; a point beyond a fixed one waits.
    SetLiveWindowFixed(true);
    InitializeProperties();
}

QVXNICOCtrl::~QVXNICOCtrl()
{
    // The destructor body runs before members and bases are destroyed, so the control is still
    // complete here.
    DetachCalcObject();
}

// --- Properties ---

void QVXNICOCtrl::SetTimeMax(short value)
{
    // Passes the running trace's axis along with the setting, so that both are handled in one
    // step.
    SetLiveAxisMax(P().TimeMax, QVXNICOProperties::SanitizeTimeMax(value), m_model.live.timeAxisMax,
                   QVXNICOLiveState::AutomaticTimeS);
}

void QVXNICOCtrl::SetTimeLabelsEvery(short value)
{
    // Like the other sanitising setters, this stores the corrected value, so reading the property
    // back may not return what was passed in.
    SetProperty(P().TimeLabelsEvery, QVXNICOProperties::SanitizeTimeLabelsEvery(value));
}

void QVXNICOCtrl::SetCO2Max(short value)
{
    SetProperty(P().CO2Max, QVXNICOProperties::SanitizeCO2Max(value));
}

void QVXNICOCtrl::SetCO2LabelsEvery(short value)
{
    SetProperty(P().CO2LabelsEvery, QVXNICOProperties::SanitizeCO2LabelsEvery(value));
}

void QVXNICOCtrl::SetTargetAspectRatio(float value)
{
    SetProperty(P().TargetAspectRatio, QVXNICOProperties::SanitizeTargetAspectRatio(value));
}

// --- Efforts ---

bool QVXNICOCtrl::Draw()
{
    // The graph is refreshed whatever the model returns; the result just goes on to the caller.
    const bool drawn = m_model.Draw();
    Refresh();
    return drawn;
}

bool QVXNICOCtrl::LoadVisitData(IQVXExCalc& server)
{
    m_model.LoadFromServer(server);
    return true;
}

// --- Draw modes and real time ---

void QVXNICOCtrl::OnDrawModeChanged(short previousMode)
{
    // The single-effort view keeps whatever font and picture the graph had.
    if (GetDrawMode() == SingleEffortDrawMode)
    {
        update();
        return;
    }
    QVXGraphControl::OnDrawModeChanged(previousMode);
    if (GetDrawMode() != RealTimeDrawMode)
    {
        update();
        return;
    }
    // Everything is hidden before the live set is shown, so no effort curve remains behind the
    // running trace.
    m_model.HideAll();
    m_model.Data()->SetDisplay(LIVE_SET, QVXChartData::Shown);
    m_model.palette.SetDataStyle(LIVE_SET, BLACK, QVXChartLine::Solid, QVXChartPoint::None,
                                 QVXChartLine::Solid, BLACK, 7, 1);
    SetShowTitle(false);
    SetShowSubtitle(false);
    m_model.title.SetColor(BLACK);
    m_model.title.SetTitle(QStringLiteral("Testing"));
}

void QVXNICOCtrl::RTClear()
{
    BeginLiveTrace();
    // A TimeMax of 0 means automatic and starts from the default length; other values are the
    // starting end, which RTAddPoint may still widen.
    m_model.live.timeAxisMax = P().TimeMax != 0 ? double(P().TimeMax) : QVXNICOLiveState::AutomaticTimeS;
    m_model.Data()->SetNumPoints(LIVE_SET, 0);
    // RTAddPoint reads this -1 as "no point yet".
    m_model.Data()->SetLastPoint(LIVE_SET, -1);
    Refresh();
}

void QVXNICOCtrl::RTAddPoint(double dX, double dY)
{
    // Such a sample is dropped without storing a hole, so the points before and after it become
    // neighbours in the set.
    if (!std::isfinite(dX) || !std::isfinite(dY))
        return;
    const QVXChartDataPtr data = m_model.Data();
    // Read before the append, because drawing has to start at the old last point to join it to the
    // new one. With a last point of 4, the piece from 4 to 5 is drawn; for the first sample, -1 is
    // raised to 0.
    const int previous = data->GetLastPoint(LIVE_SET);
    data->AppendPoint(LIVE_SET, dX, dY);
    // A fixed axis widens too: the rebreathing may run past it.
    if (QVXEffortTimeAxis::GrowLive(m_model.live.timeAxisMax, dX, QVXNICOLiveState::TimeStepS))
    {
        Refresh();
        return;
    }
    // Without a live picture the point is stored and nothing is painted here.
    if (UsesLivePicture())
    {
        LiveCanvas().DrawNewestPoints(1, LIVE_SET, std::max(0, previous));
        update();
    }
}

void QVXNICOCtrl::AdjustFeqCO2(double dNewValue)
{
    if (GetDrawMode() != SingleEffortDrawMode || !std::isfinite(dNewValue))
        return;
    const QVXChartDataPtr data = m_model.Data();
    // The first two points get the same height, which makes the line between them level. The limit
    // keeps a set with fewer points from being written past its end. This changes the chart data,
    // not the effort.
    for (int point = 0; point < std::min(2, data->GetNumPoints(QVXNICOModel::EquilibriumSets)); ++point)
        data->SetYElement(QVXNICOModel::EquilibriumSets, point, dNewValue);
    update();
}

// --- Single-effort view ---

int QVXNICOCtrl::PickBreath(const QPoint& point)
{
    // Picking needs an effort and a valid layout of its cell, as the layout converts the mouse
    // position to axis values.
    if (m_model.CountEfforts() == 0 || m_model.subgraphLayouts.empty() ||
        !m_model.subgraphLayouts[0].IsValid())
        return -1;
    QVXNICOSourceData& source = m_model.Efforts().GetItemAs(0)->GetNICOSourceData();
    if (source.GetMethodFlag() != 0)
        return -1;
    double x = 0.0, y = 0.0;
    if (!m_model.subgraphLayouts[0].ToData(1, QPointF(point), x, y))
        return -1;
    // The table has to be built before it is read.
    source.BuildBreathTable(false);
    const std::vector<QVXNICOSourceData::NICO_BREATH>& breaths = source.GetBreathTable();
    // Stays -1 when no row comes close enough. The first breath takes part in the search although
    // it cannot be picked, so a click nearest to it gives -1 and not the second breath.
    int nearest = -1;
    double distance = NO_DISTANCE;
    for (int row = 0; row < source.GetBreathCount() && row < int(breaths.size()); ++row)
    {
        // Seconds and per cent are taken alike.
        const double d = std::hypot(breaths[size_t(row)].time - x, breaths[size_t(row)].CO2Percent - y);
        // On a tie the earlier row is kept. A distance that is not a number fails the comparison
        // and is passed over.
        if (d < distance)
        {
            distance = d;
            nearest = row;
        }
    }
    // The first breath is never one the fit uses.
    if (nearest <= 0 || distance > PickReach)
        return -1;
    // This is the breath's index in the trace, not its row in the table; SetPointSelected and
    // DblClickGraph are given the same number.
    return breaths[size_t(nearest)].traceIndex;
}

void QVXNICOCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (GetDrawMode() != SingleEffortDrawMode)
    {
        QVXGraphControl::mouseMoveEvent(event);
        return;
    }
    // Uses the same test as the double click, so the cross appears where a double click would
    // toggle a breath.
    setCursor(PickBreath(event->position().toPoint()) >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void QVXNICOCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (GetDrawMode() != SingleEffortDrawMode)
    {
        QVXGraphControl::mouseDoubleClickEvent(event);
        return;
    }
    const int index = PickBreath(event->position().toPoint());
    if (index < 0)
        return;
    // The host's own effort stays as it is: it hears of the toggle and recalculates.
    QVXNICOSourceData& source = m_model.Efforts().GetItemAs(0)->GetNICOSourceData();
    // The toggle depends on the return value: the point is deselected only when selecting it
    // returns false.
    if (!source.SetPointSelected(true, int16_t(index)))
        source.SetPointSelected(false, int16_t(index));
    // The slot is rebuilt before the signal goes out, so a directly connected receiver finds the
    // chart data already up to date.
    m_model.RebuildSlot(0);
    update();
    emit DblClickGraph(short(index));
}

// --- Menu ---

QList<QVXMenuItem> QVXNICOCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")}};
}
