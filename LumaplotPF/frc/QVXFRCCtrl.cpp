/*
 * Joins the FRC graph's property table, its stored efforts and the live trace of a running test in
 * one control. For a test, entering real-time mode shows and styles set 0, RTClear empties it and
 * sets the starting axes, and RTAddPoint appends to both data objects and paints the new part, or
 * everything once an axis has grown. The running axis ends and the previous time are kept in
 * m_model.live, apart from the properties. For stored efforts, a menu choice is remembered with
 * the model's generation, so that it lapses when that changes.
 */
#include "QVXFRCCtrl.h"

#include "QVXChartLiveCanvas.h"
#include "QVXChartStyle.h"
#include "QVXCommonProperties.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"
#include "QVXPointsText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr int CROSS = 9;
constexpr int LIVE_SET = 0;
constexpr double SECONDS_PER_MINUTE = 60.0;

// Its constructor runs during static initialization, so the control class is registered without a
// call from elsewhere.
QVXGraphControlRegistrar frcRegistrar(QVXGraphControlClassOf<QVXFRCCtrl>("QVXFRCCtrl", "LumaplotFRC",
                                                                         "LUMAPLOTPF.LumaplotFRCCtrl.1",
                                                                         QVXFRCCtrl::GraphTypeFRC));
} // namespace

const QVXPropertyTable& QVXFRCCtrl::Table()
{
    // Built on the first call and then shared by the controls; C++ lets only one thread run this
    // initialization.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXFRCProperties;
        using M = QVXFRCModel;
        QVXPropertyTable t(QStringLiteral("FRC"), Version);
        t.AddOwn<M>("GraphType", T::Short, &P::GraphType);
        t.AddOwn<M>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<M>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<M>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<M>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<M>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        QVXCommonProperties::AddDisplay<M>(t, &P::TargetAspectRatio);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        QVXCommonProperties::AddFiltersAndDrawMode<M>(t);
        return t;
    }();
    return table;
}

QVXFRCCtrl::QVXFRCCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    // Qt no longer clears the background before a paint event, so painting has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The graph grows its live axes itself; a point beyond a fixed one waits.
    SetLiveWindowFixed(true);
    InitializeProperties();
}

QVXFRCCtrl::~QVXFRCCtrl()
{
    // Done in the destructor body, while the members and base classes still exist.
    DetachCalcObject();
}

// --- Properties ---

void QVXFRCCtrl::SetGraphType(short value)
{
    P().GraphType = QVXFRCProperties::SanitizeGraphType(value);
    // RTAddPoint fills both data objects whatever the type, so a switch during a test only has to
    // change which live set shows.
    if (GetDrawMode() == RealTimeDrawMode)
        ShowLiveSet();
    PropertyChanged();
}

void QVXFRCCtrl::SetTimeMax(short value)
{
    // RTAddPoint measures against live.timeAxisMax, which RTClear took from the property, so the
    // running value is handed over along with it.
    SetLiveAxisMax(P().TimeMax, QVXFRCProperties::SanitizeAxisMax(value), m_model.live.timeAxisMax,
                   QVXFRCLiveState::ResetAxisMax);
}

void QVXFRCCtrl::SetTimeLabelsEvery(short value)
{
    SetProperty(P().TimeLabelsEvery, QVXFRCProperties::SanitizeLabelsEvery(value));
}

void QVXFRCCtrl::SetVolumeMax(short value)
{
    SetLiveAxisMax(P().VolumeMax, QVXFRCProperties::SanitizeAxisMax(value), m_model.live.volumeAxisMax,
                   QVXFRCLiveState::ResetAxisMax);
}

void QVXFRCCtrl::SetVolumeLabelsEvery(short value)
{
    SetProperty(P().VolumeLabelsEvery, QVXFRCProperties::SanitizeLabelsEvery(value));
}

void QVXFRCCtrl::SetTargetAspectRatio(float value)
{
    SetProperty(P().TargetAspectRatio, QVXFRCProperties::SanitizeTargetAspectRatio(value));
}

// --- Efforts ---

bool QVXFRCCtrl::Draw()
{
    // The model rebuilds its picture next, so an index picked before may stand for another effort.
    m_contextEffort = -1;
    const bool drawn = m_model.Draw();
    // Runs without efforts too, so that an emptied graph is painted as such.
    Refresh();
    return drawn;
}

bool QVXFRCCtrl::LoadVisitData(IQVXExCalc& server)
{
    m_contextEffort = -1;
    m_model.LoadFromServer(server);
    return true;
}

// --- Draw modes and real time ---

void QVXFRCCtrl::ShowLiveSet()
{
    m_model.HideAll();
    m_model.ShownData()->SetDisplay(LIVE_SET, QVXChartData::Shown);
}

void QVXFRCCtrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControl::OnDrawModeChanged(previousMode);
    // Leaving real time asks for a repaint only; the live look below is set up on entry.
    if (GetDrawMode() != RealTimeDrawMode)
    {
        update();
        return;
    }
    ShowLiveSet();
    m_model.palette.SetDataStyle(LIVE_SET, BLACK, QVXChartLine::Solid, QVXChartPoint::None,
                                 QVXChartLine::Solid, BLACK, 7, 1);
    m_model.palette.SetData2Style(LIVE_SET, BLACK, QVXChartLine::None, CROSS, QVXChartLine::None, BLACK, 9,
                                  1);
    SetShowTitle(false);
    SetShowSubtitle(false);
    m_model.title.SetColor(BLACK);
    m_model.title.SetTitle(QStringLiteral("Testing"));
    m_model.footer.SetAllLines(QString());
}

void QVXFRCCtrl::RTClear()
{
    BeginLiveTrace();
    QVXFRCLiveState& live = m_model.live;
    live.previousTime = 0.0;
    // A TimeMax of 0 stands for automatic: the axis starts at AutomaticTimeMin and RTAddPoint lets
    // it grow.
    live.timeAxisMax = P().TimeMax != 0 ? double(P().TimeMax) : QVXFRCLiveState::AutomaticTimeMin;
    // The order counts: a fixed maximum wins, then the predicted FRC rounded up (3.2 gives 4),
    // then the default.
    if (P().VolumeMax != 0)
        live.volumeAxisMax = P().VolumeMax;
    else if (m_model.predictedFRC != 0.0)
        live.volumeAxisMax = std::ceil(m_model.predictedFRC);
    else
        live.volumeAxisMax = QVXFRCLiveState::AutomaticVolumeL;
    for (const QVXChartDataPtr& data : {m_model.TimeData(), m_model.VolumeData()})
    {
        data->SetNumPoints(LIVE_SET, 0);
        // Stands for no point yet; RTAddPoint turns it into a start index of 0.
        data->SetLastPoint(LIVE_SET, -1);
    }
    Refresh();
}

void QVXFRCCtrl::RTAddPoint(double dTime, double dVolume, double dPercentN2)
{
    // A NaN or infinity in one value drops the whole reading before anything is stored, so
    // previousTime stays at the last accepted one.
    if (!std::isfinite(dTime) || !std::isfinite(dVolume) || !std::isfinite(dPercentN2))
        return;
    QVXFRCLiveState& live = m_model.live;
    const double minutes = dTime / SECONDS_PER_MINUTE;
    const QVXChartDataPtr time = m_model.TimeData();
    const QVXChartDataPtr volume = m_model.VolumeData();
    // Read before the appends below, which move the last point.
    const int previous = m_model.ShownData()->GetLastPoint(LIVE_SET);
    // Three points outline a bar from the previous time to this one: after a reading at 60 s, one
    // at 90 s with 70 % gives (1.0, 70), (1.5, 70), (1.5, 0). The line rising from the foot of the
    // bar before closes the left side.
    time->AppendPoint(LIVE_SET, live.previousTime, dPercentN2);
    time->AppendPoint(LIVE_SET, minutes, dPercentN2);
    time->AppendPoint(LIVE_SET, minutes, 0.0);
    volume->AppendPoint(LIVE_SET, dVolume, dPercentN2);
    live.previousTime = minutes;

    if (P().GraphType == QVXFRCProperties::N2Volume)
    {
        const double xMax = P().VolumeMax != 0 ? double(P().VolumeMax) : live.volumeAxisMax;
        if (dVolume > xMax)
        {
            // Beyond a fixed volume axis the point waits in the data for a full repaint.
            if (P().VolumeMax != 0)
                return;
            live.volumeAxisMax += QVXFRCLiveState::AxisStep;
            // The picture was painted at the old scale, so a changed axis needs a full repaint
            // instead of an added piece.
            Refresh();
            return;
        }
    }
    // A fixed time axis widens too, by whole minutes: the washout may run past it.
    else if (QVXEffortTimeAxis::GrowLive(live.timeAxisMax, minutes, QVXFRCLiveState::AxisStep))
    {
        Refresh();
        return;
    }
    if (UsesLivePicture())
    {
        // Starts at the former last point rather than the first new one, so that the line joins
        // up.
        LiveCanvas().DrawNewestPoints(m_model.ShownGroup(), LIVE_SET, std::max(0, previous));
        update();
    }
}

// --- Menu ---

bool QVXFRCCtrl::SelectContextSubgraph(int subgraph)
{
    // Cleared first, so a refused choice leaves no earlier effort selected.
    m_contextEffort = -1;
    if (m_model.sampleMode || subgraph < 0 || subgraph >= m_model.CountEfforts())
        return false;
    m_contextEffort = subgraph;
    m_contextGeneration = m_model.Generation();
    return true;
}

QString QVXFRCCtrl::PointsText(int command) const
{
    // With another generation the index may no longer mean the effort picked, so the text stays
    // empty rather than come from a different one.
    if (command != QVX_CMD_COPY_POINTS_FIRST || m_contextEffort < 0 ||
        m_contextGeneration != m_model.Generation())
        return QString();
    const QVXSourceData* trace = m_model.EffortTrace(m_contextEffort);
    return trace != nullptr ? QString::fromStdString(QVXPointsText(*trace)) : QString();
}
