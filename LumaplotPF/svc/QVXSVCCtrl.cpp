#include "QVXSVCCtrl.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXFVCPointsText.h"
#include "QVXGraphFactory.h"

#include <QPainter>

#include <cmath>

namespace
{
// Live axes: the automatic volume axis starts with room above the previous
// SVC, the trace at 60 % of it; axes grow in steps.
constexpr double LIVE_VOLUME_HEADROOM_L = 1.6;
constexpr double LIVE_VOLUME_OFFSET_SHARE = 0.6;
constexpr double LIVE_TIME_AXIS_S = 30.0;
constexpr double LIVE_TIME_STEP_S = 5.0;
constexpr double LIVE_VOLUME_STEP_L = 1.0;
constexpr uint32_t BLACK = 0x000000;
const QString LIVE_TITLE = QStringLiteral("Testing");

QVXGraphControlRegistrar svcRegistrar({QStringLiteral("QVXSVCCtrl"), QStringLiteral("LumaplotSVC"),
                                       QStringLiteral("LUMAPLOTPF.LumaplotSVCCtrl.1"),
                                       QVXSVCCtrl::GraphTypeSVC,
                                       [] { return std::make_unique<QVXSVCCtrl>(); }});
} // namespace

const QVXPropertyTable& QVXSVCCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXSVCProperties;
        QVXPropertyTable t(QStringLiteral("SVC"), Version);
        t.AddOwn<QVXSVCModel>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<QVXSVCModel>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<QVXSVCModel>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<QVXSVCModel>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<QVXSVCModel>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<QVXSVCModel>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<QVXSVCModel>("VolumeInverted", T::Bool, &P::VolumeInverted);
        t.Add<QVXSVCModel>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.Add<QVXSVCModel>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<QVXSVCModel>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<QVXSVCModel>("TargetAspectRatio", T::Float, &P::TargetAspectRatio);
        QVXPropertyInfo& sampleCount = t.Add<QVXSVCModel>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                          &QVXGraphModel::sampleSubgraphCount, 1);
        sampleCount.minimum = 1;
        sampleCount.maximum = QVXSVCModel::MaxEfforts;
        t.AddOwn<QVXSVCModel>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<QVXSVCModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<QVXSVCModel>("MaintainDataAspectRatio", T::Bool, &P::MaintainDataAspectRatio);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<QVXSVCModel>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        t.AddOwn<QVXSVCModel>("StartVolume", T::Long, &P::StartVolume);
        return t;
    }();
    return table;
}

QVXSVCCtrl::QVXSVCCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitializeProperties();
}

QVXSVCCtrl::~QVXSVCCtrl()
{
    DetachCalcObject();
}

void QVXSVCCtrl::RefreshGraph()
{
    if (m_model.drawMode == RealTimeDrawMode)
        RepaintLive();
    else
        update();
}

void QVXSVCCtrl::Changed(bool repaint)
{
    SetModifiedFlag();
    if (repaint)
        RefreshGraph();
}

void QVXSVCCtrl::SetTimeMax(short value)
{
    int16_t previous = m_model.properties.TimeMax;
    m_model.properties.TimeMax = QVXSVCProperties::SanitizeTimeMax(value);
    if (m_model.drawMode == RealTimeDrawMode && previous != 0 && m_model.properties.TimeMax == 0)
        m_model.live.timeAxisMax = LIVE_TIME_AXIS_S;
    Changed();
}

void QVXSVCCtrl::SetVolumeMax(short value)
{
    int16_t previous = m_model.properties.VolumeMax;
    m_model.properties.VolumeMax = QVXSVCProperties::SanitizeVolumeMax(value);
    if (m_model.drawMode == RealTimeDrawMode && previous != 0 && m_model.properties.VolumeMax == 0)
        m_model.live.volumeAxisMax = m_model.live.savedVolumeAxisMax;
    Changed();
}

void QVXSVCCtrl::SetTimeGrid(bool value)
{
    m_model.properties.TimeGrid = value;
    Changed();
}

void QVXSVCCtrl::SetVolumeGrid(bool value)
{
    m_model.properties.VolumeGrid = value;
    Changed();
}

void QVXSVCCtrl::SetVolumeInverted(bool value)
{
    m_model.properties.VolumeInverted = value;
    Changed();
}

void QVXSVCCtrl::SetVolumeLabelsEvery(short value)
{
    m_model.properties.VolumeLabelsEvery = QVXSVCProperties::SanitizeVolumeLabelsEvery(value);
    Changed();
}

void QVXSVCCtrl::SetTimeLabelsEvery(short value)
{
    m_model.properties.TimeLabelsEvery = QVXSVCProperties::SanitizeTimeLabelsEvery(value);
    Changed();
}

void QVXSVCCtrl::SetTargetAspectRatio(float value)
{
    m_model.properties.TargetAspectRatio = QVXSVCProperties::SanitizeTargetAspectRatio(value);
    Changed();
}

void QVXSVCCtrl::SetShowLegend(bool value)
{
    m_model.properties.ShowLegend = value;
    Changed();
}

void QVXSVCCtrl::SetShowAxisTitles(bool value)
{
    m_model.properties.ShowAxisTitles = value;
    Changed();
}

void QVXSVCCtrl::SetMaintainDataAspectRatio(bool value)
{
    m_model.properties.MaintainDataAspectRatio = value;
    Changed();
}

void QVXSVCCtrl::SetStartVolume(int millilitres)
{
    SetModifiedFlag();
    m_model.properties.StartVolume = millilitres;
}

void QVXSVCCtrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControl::OnDrawModeChanged(previousMode);
    m_livePicture = QImage();
    if (m_model.drawMode != RealTimeDrawMode)
    {
        update();
        return;
    }
    QVXSVCChartData& data = m_model.ChartData();
    data.HideAll();
    data.Show(QVXSVCChartData::TraceSets);
    m_model.palette.SetDataStyle(QVXSVCChartData::TraceSets, BLACK, 2, 1, 2, BLACK, 7, 1);
    // Switched off for good: a later mode does not bring them back.
    SetShowLegend(false);
    SetShowTitle(false);
    SetShowSubtitle(false);
    SetMaintainDataAspectRatio(false);
    m_model.title.SetColor(BLACK);
    m_model.title.SetTitle(LIVE_TITLE);
}

bool QVXSVCCtrl::Draw()
{
    bool drawn = m_model.Draw();
    update();
    return drawn;
}

int32_t QVXSVCCtrl::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                              const std::vector<uint8_t>& rawData)
{
    return m_model.AddEffort(time, testMode, rawData);
}

void QVXSVCCtrl::OnVisitChange()
{
    IQVXExCalc* server = CalcObject();
    if (server == nullptr)
        return;
    m_model.LoadFromServer(*server);
    Draw();
    SetDataLoaded(true);
}

void QVXSVCCtrl::SetBaselineIC(double IC)
{
    m_model.baselineIC = std::isfinite(IC) ? IC : 0.0;
    if (m_model.drawMode != QVX_DRAW_NORMAL)
        return;
    for (int k = 0; k < m_model.CountEfforts() && k < QVXSVCChartData::EffortSets; ++k)
        m_model.ChartData().MoveBaselineIC(k, m_model.baselineIC);
    update();
}

void QVXSVCCtrl::AdjustIC(double newValue)
{
    if (m_model.drawMode != SingleEffortDrawMode || !std::isfinite(newValue))
        return;
    QVXSVCChartData& data = m_model.ChartData();
    data.SetYValues(QVXSVCChartData::EndTidalSets, newValue);
    if (m_model.baselineIC > 0.0)
    {
        bool pre = m_model.CountEfforts() > 0 &&
                   m_model.Efforts().GetItemAs(0)->GetEffortTypeID() == QVXPFEffort::KindPre;
        data.SetYValues(QVXSVCChartData::BaselineICSets, pre ? 0.0 : newValue - m_model.baselineIC);
    }
    update();
}

// --- Real time ---

double QVXSVCCtrl::LiveVolumeOffset() const
{
    if (m_model.properties.StartVolume != 0)
        return m_model.properties.StartVolume * 0.001;
    if (m_model.properties.VolumeMax == 0)
        return m_model.live.volumeOffsetML * 0.001;
    return m_model.properties.VolumeMax * LIVE_VOLUME_OFFSET_SHARE;
}

void QVXSVCCtrl::RepaintLive()
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_livePicture.size() != size())
        m_livePicture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&m_livePicture);
        m_renderer.Draw(painter, QRectF(rect()), ScreenTarget());
    }
    m_liveLayout = m_model.chart.LastLayout();
    ++m_liveFullRepaints;
    update();
}

void QVXSVCCtrl::RTClear()
{
    QVXSVCLiveState& live = m_model.live;
    live.timeAxisMax = m_model.properties.TimeMax != 0 ? m_model.properties.TimeMax : LIVE_TIME_AXIS_S;
    if (m_model.properties.VolumeMax == 0)
    {
        live.volumeAxisMax = std::floor(std::abs(live.previousSVC) + LIVE_VOLUME_HEADROOM_L + 0.5);
        live.savedVolumeAxisMax = live.volumeAxisMax;
        live.volumeOffsetML = int32_t(live.volumeAxisMax * LIVE_VOLUME_OFFSET_SHARE * 1000.0);
    }
    else
        live.volumeAxisMax = m_model.properties.VolumeMax;
    QVXChartDataPtr data = m_model.ChartData().Data();
    for (int set : {int(QVXSVCChartData::TraceSets), int(QVXSVCChartData::SwitchInSets)})
    {
        data->SetNumPoints(set, 0);
        data->SetLastPoint(set, -1);
    }
    for (int set :
         {QVXSVCChartData::EndTidalSets, QVXSVCChartData::BaselineICSets, QVXSVCChartData::SwitchInSets,
          QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets})
        data->SetDisplay(set, QVXChartData::Hidden);
    RefreshGraph();
}

bool QVXSVCCtrl::RescaleVolume(double volume)
{
    if (m_model.drawMode != RealTimeDrawMode)
    {
        QVX_REPORT("Invalid draw mode: %d.", int(m_model.drawMode));
        return false;
    }
    QVXSVCChartData& chartData = m_model.ChartData();
    if (m_model.properties.VolumeMax != 0 || volume == chartData.Hole())
        return false;
    QVXSVCLiveState& live = m_model.live;
    if (volume > live.volumeAxisMax)
    {
        while (live.volumeAxisMax < volume)
            live.volumeAxisMax += LIVE_VOLUME_STEP_L;
        return true;
    }
    if (volume > 0.0 || m_model.properties.StartVolume != 0)
        return false;
    // Lift the trace and the shown live lines by whole litres until the
    // point lies above zero.
    double lift = std::floor(-volume) + 1.0;
    live.volumeAxisMax += lift;
    live.volumeOffsetML += int32_t(lift * 1000.0);
    QVXChartDataPtr data = chartData.Data();
    if (std::vector<double>* ys = data->YData(QVXSVCChartData::TraceSets))
        for (double& y : *ys)
            if (y != chartData.Hole())
                y += lift;
    for (int set :
         {QVXSVCChartData::EndTidalSets, QVXSVCChartData::BaselineICSets, QVXSVCChartData::SwitchInSets,
          QVXSVCChartData::InspiratoryFlowSets, QVXSVCChartData::ExpiratoryFlowSets})
    {
        if (!data->IsShown(set) || data->GetNumPoints(set) == 0)
            continue;
        double x0 = data->GetXElement(set, 0);
        double y0 = data->GetYElement(set, 0) + lift;
        data->SetYElement(set, 0, y0);
        if (set == QVXSVCChartData::EndTidalSets || set == QVXSVCChartData::BaselineICSets)
            data->SetYElement(set, 1, data->GetYElement(set, 1) + lift);
        else if (set == QVXSVCChartData::InspiratoryFlowSets)
            data->SetXElement(set, 1, x0 + QVXSVCChartData::GuideSecondsPerLitre * y0);
        else if (set == QVXSVCChartData::ExpiratoryFlowSets)
            data->SetXElement(
                set, 1, x0 + QVXSVCChartData::GuideSecondsPerLitre * (QVXSVCChartData::GuideTopLitres - y0));
    }
    return true;
}

void QVXSVCCtrl::RTAddPoint(double timeSeconds, double volumeLitres)
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    const double hole = m_model.ChartData().Hole();
    int previous = std::max(0, data->GetLastPoint(QVXSVCChartData::TraceSets));
    if (!std::isfinite(timeSeconds) || !std::isfinite(volumeLitres))
    {
        // A sample that is not a number breaks the line and moves nothing.
        data->AppendPoint(QVXSVCChartData::TraceSets, hole, hole);
        return;
    }
    double volume = volumeLitres + LiveVolumeOffset();
    data->AppendPoint(QVXSVCChartData::TraceSets, timeSeconds, volume);
    bool timeGrown = false;
    if (m_model.properties.TimeMax == 0 && timeSeconds > m_model.live.timeAxisMax)
    {
        m_model.live.timeAxisMax += LIVE_TIME_STEP_S;
        timeGrown = true;
    }
    if (RescaleVolume(volume) || timeGrown)
    {
        RefreshGraph();
        return;
    }
    int bits = m_model.chart.CheckAxisBounds(1, QVXSVCChartData::TraceSets);
    if ((bits & (QVXChart::XAboveMax | QVXChart::YBelowMin | QVXChart::YAboveMax)) != 0 ||
        m_livePicture.isNull())
        return;
    QPainter painter(&m_livePicture);
    m_model.chart.DrawNewestPoints(painter, m_liveLayout, 1, QVXSVCChartData::TraceSets, previous);
    ++m_liveSegments;
    update();
}

void QVXSVCCtrl::RTSetExpEndTidal(double expEndTidal)
{
    if (!std::isfinite(expEndTidal))
        return;
    QVXSVCChartData& data = m_model.ChartData();
    double level = expEndTidal + LiveVolumeOffset();
    data.SetLine(QVXSVCChartData::EndTidalSets, 0.0, level, QVXSVCChartData::LineEndSeconds, level);
    data.Show(QVXSVCChartData::EndTidalSets);
    if (m_model.baselineIC > 0.0)
    {
        double baseline = level - m_model.baselineIC;
        data.SetLine(QVXSVCChartData::BaselineICSets, 0.0, baseline, QVXSVCChartData::LineEndSeconds,
                     baseline);
        data.Show(QVXSVCChartData::BaselineICSets);
        RescaleVolume(baseline);
    }
    RefreshGraph();
}

void QVXSVCCtrl::RTSetSwitchInTime(const QVXSVCSourceData* sourceData, double timeSeconds)
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    data->SetNumPoints(QVXSVCChartData::SwitchInSets, 0);
    data->SetLastPoint(QVXSVCChartData::SwitchInSets, -1);
    m_model.palette.SetDataStyle(QVXSVCChartData::SwitchInSets, BLACK, 1, 7, 1, BLACK, 11, 1);
    if (sourceData == nullptr || !std::isfinite(timeSeconds))
        return;
    int index = sourceData->FindPoint(CHAN_Time, timeSeconds, 7);
    if (index <= 0)
        return;
    double volume = sourceData->GetValue(CHAN_Volume, index);
    if (!std::isfinite(volume))
        return;
    data->AppendPoint(QVXSVCChartData::SwitchInSets, timeSeconds, volume + LiveVolumeOffset());
    data->SetDisplay(QVXSVCChartData::SwitchInSets, QVXChartData::Shown);
    RefreshGraph();
}

void QVXSVCCtrl::RTShowInspiratoryFlowLine()
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    int last = data->GetLastPoint(QVXSVCChartData::TraceSets);
    if (last < 0)
        return;
    double x0 = data->GetXElement(QVXSVCChartData::TraceSets, last);
    double y0 = data->GetYElement(QVXSVCChartData::TraceSets, last);
    if (data->IsHole(x0, y0))
        return;
    m_model.ChartData().SetLine(QVXSVCChartData::InspiratoryFlowSets, x0, y0,
                                x0 + QVXSVCChartData::GuideSecondsPerLitre * y0, 0.0);
    m_model.ChartData().Show(QVXSVCChartData::InspiratoryFlowSets);
    RefreshGraph();
}

void QVXSVCCtrl::RTShowExpiratoryFlowLine()
{
    QVXChartDataPtr data = m_model.ChartData().Data();
    int last = data->GetLastPoint(QVXSVCChartData::TraceSets);
    if (last < 0)
        return;
    double x0 = data->GetXElement(QVXSVCChartData::TraceSets, last);
    double y0 = data->GetYElement(QVXSVCChartData::TraceSets, last);
    if (data->IsHole(x0, y0))
        return;
    m_model.ChartData().SetLine(QVXSVCChartData::ExpiratoryFlowSets, x0, y0,
                                x0 + QVXSVCChartData::GuideSecondsPerLitre *
                                         (QVXSVCChartData::GuideTopLitres - y0),
                                QVXSVCChartData::GuideTopLitres);
    m_model.ChartData().Show(QVXSVCChartData::ExpiratoryFlowSets);
    RefreshGraph();
}

// --- Widget ---

void QVXSVCCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_model.drawMode == RealTimeDrawMode)
    {
        if (m_livePicture.size() != size())
            RepaintLive();
        painter.drawImage(0, 0, m_livePicture);
        return;
    }
    m_renderer.Draw(painter, QRectF(rect()), ScreenTarget());
}

void QVXSVCCtrl::resizeEvent(QResizeEvent* event)
{
    QVXGraphControl::resizeEvent(event);
    if (m_model.drawMode == RealTimeDrawMode)
        RepaintLive();
}

bool QVXSVCCtrl::SelectContextSubgraph(int subgraph)
{
    m_contextEffort = nullptr;
    if (subgraph < 0 || subgraph >= m_model.CountEfforts())
        return false;
    m_contextEffort = m_model.Efforts().GetItemAs(subgraph);
    m_contextGeneration = m_model.Generation();
    return true;
}

const QVXSVCEffort* QVXSVCCtrl::ContextEffortAt(const QPoint& point)
{
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return m_contextEffort;
}

std::string QVXSVCCtrl::ContextPointsText() const
{
    if (m_contextEffort == nullptr || m_contextGeneration != m_model.Generation())
        return std::string();
    return QVXFVCPointsText(m_contextEffort->GetSVCSourceData());
}

QString QVXSVCCtrl::PointsText(int command) const
{
    return command == QVX_CMD_COPY_POINTS_FIRST ? QString::fromStdString(ContextPointsText()) : QString();
}
