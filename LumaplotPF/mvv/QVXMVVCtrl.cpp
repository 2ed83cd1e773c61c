#include "QVXMVVCtrl.h"

#include "IQVXExCalc.h"
#include "QVXFVCPointsText.h"
#include "QVXGraphFactory.h"

#include <QPainter>

#include <cmath>

namespace
{
// Live axes: the automatic volume axis starts with room above the previous
// effort's volume range, the trace at 60 % of it; axes grow in steps.
constexpr double LIVE_VOLUME_HEADROOM_L = 1.6;
constexpr double LIVE_VOLUME_OFFSET_SHARE = 0.6;
constexpr double LIVE_TIME_AXIS_S = 12.0;
constexpr double LIVE_TIME_STEP_S = 5.0;
constexpr double LIVE_VOLUME_STEP_L = 1.0;
constexpr int32_t LIVE_SHIFT_ML = 1000;
constexpr uint32_t BLACK = 0x000000;
const QString LIVE_TITLE = QStringLiteral("Testing");

QVXGraphControlRegistrar mvvRegistrar({QStringLiteral("QVXMVVCtrl"), QStringLiteral("LumaplotMVV"),
                                       QStringLiteral("LUMAPLOTPF.LumaplotMVVCtrl.1"),
                                       QVXMVVCtrl::GraphTypeMVV,
                                       [] { return std::make_unique<QVXMVVCtrl>(); }});
} // namespace

const QVXPropertyTable& QVXMVVCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXMVVProperties;
        QVXPropertyTable t(QStringLiteral("MVV"), Version);
        t.AddOwn<QVXMVVModel>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<QVXMVVModel>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<QVXMVVModel>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<QVXMVVModel>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<QVXMVVModel>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<QVXMVVModel>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<QVXMVVModel>("VolumeInverted", T::Bool, &P::VolumeInverted);
        t.Add<QVXMVVModel>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.Add<QVXMVVModel>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<QVXMVVModel>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<QVXMVVModel>("TargetAspectRatio", T::Float, &P::TargetAspectRatio);
        QVXPropertyInfo& sampleCount = t.Add<QVXMVVModel>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                          &QVXGraphModel::sampleSubgraphCount, 1);
        sampleCount.minimum = 1;
        sampleCount.maximum = QVXMVVModel::MaxEfforts;
        t.AddOwn<QVXMVVModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<QVXMVVModel>("MaintainDataAspectRatio", T::Bool, &P::MaintainDataAspectRatio);
        t.AddOwn<QVXMVVModel>("ShowTotalVolume", T::Bool, &P::ShowTotalVolume);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<QVXMVVModel>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        t.AddOwn<QVXMVVModel>("StartVolume", T::Long, &P::StartVolume);
        t.AddOwn<QVXMVVModel>("TimeMin", T::Short, &P::TimeMin).sinceVersion =
            QVXPropertyTable::MakeVersion(1, 3);
        const uint32_t v1_9 = QVXPropertyTable::MakeVersion(1, 9);
        t.AddFilter(QStringLiteral("AllSelectedPreFilter"), &QVXEffortFilters::AllSelectedPreFilter)
            .sinceVersion = v1_9;
        t.AddFilter(QStringLiteral("AllSelectedPostFilter"), &QVXEffortFilters::AllSelectedPostFilter)
            .sinceVersion = v1_9;
        return t;
    }();
    return table;
}

QVXMVVCtrl::QVXMVVCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitializeProperties();
}

QVXMVVCtrl::~QVXMVVCtrl()
{
    DetachCalcObject();
}

void QVXMVVCtrl::RefreshGraph()
{
    if (m_model.drawMode == RealTimeDrawMode)
        RepaintLive();
    else
        update();
}

void QVXMVVCtrl::Changed(bool repaint)
{
    SetModifiedFlag();
    if (repaint)
        RefreshGraph();
}

void QVXMVVCtrl::SetTimeMax(short value)
{
    int16_t previous = m_model.properties.TimeMax;
    m_model.properties.TimeMax = QVXMVVProperties::SanitizeTimeMax(value);
    if (m_model.drawMode == RealTimeDrawMode && previous != 0 && m_model.properties.TimeMax == 0)
        m_model.live.timeAxisMax = LIVE_TIME_AXIS_S;
    Changed();
}

void QVXMVVCtrl::SetVolumeMax(short value)
{
    int16_t previous = m_model.properties.VolumeMax;
    m_model.properties.VolumeMax = QVXMVVProperties::SanitizeVolumeMax(value);
    if (m_model.drawMode == RealTimeDrawMode && previous != 0 && m_model.properties.VolumeMax == 0)
        m_model.live.volumeAxisMax = m_model.live.savedVolumeAxisMax;
    Changed();
}

void QVXMVVCtrl::SetTimeGrid(bool value)
{
    m_model.properties.TimeGrid = value;
    Changed();
}

void QVXMVVCtrl::SetVolumeGrid(bool value)
{
    m_model.properties.VolumeGrid = value;
    Changed();
}

void QVXMVVCtrl::SetVolumeInverted(bool value)
{
    m_model.properties.VolumeInverted = value;
    Changed();
}

void QVXMVVCtrl::SetVolumeLabelsEvery(short value)
{
    m_model.properties.VolumeLabelsEvery = QVXMVVProperties::SanitizeVolumeLabelsEvery(value);
    Changed();
}

void QVXMVVCtrl::SetTimeLabelsEvery(short value)
{
    m_model.properties.TimeLabelsEvery = QVXMVVProperties::SanitizeTimeLabelsEvery(value);
    Changed();
}

void QVXMVVCtrl::SetTargetAspectRatio(float value)
{
    m_model.properties.TargetAspectRatio = QVXMVVProperties::SanitizeTargetAspectRatio(value);
    Changed();
}

void QVXMVVCtrl::SetShowAxisTitles(bool value)
{
    m_model.properties.ShowAxisTitles = value;
    Changed();
}

void QVXMVVCtrl::SetMaintainDataAspectRatio(bool value)
{
    m_model.properties.MaintainDataAspectRatio = value;
    Changed();
}

void QVXMVVCtrl::SetShowTotalVolume(bool value)
{
    m_model.properties.ShowTotalVolume = value;
    Changed();
}

void QVXMVVCtrl::SetStartVolume(int millilitres)
{
    SetModifiedFlag();
    m_model.properties.StartVolume = millilitres;
}

void QVXMVVCtrl::SetTimeMin(short value)
{
    m_model.properties.TimeMin = value;
    Changed();
}

void QVXMVVCtrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControl::OnDrawModeChanged(previousMode);
    m_livePicture = QImage();
    if (m_model.drawMode != RealTimeDrawMode)
    {
        update();
        return;
    }
    QVXMVVChartData& data = m_model.ChartData();
    data.HideAll();
    data.VolumeData()->SetDisplay(0, QVXChartData::Shown);
    data.TotalVolumeData()->SetDisplay(0, QVXChartData::Shown);
    m_model.palette.SetDataStyle(0, BLACK, 2, 1, 2, BLACK, 7, 1);
    // Switched off for good: a later mode does not bring them back.
    SetShowTitle(false);
    SetShowSubtitle(false);
    SetMaintainDataAspectRatio(false);
    SetShowTotalVolume(false);
    m_model.title.SetColor(BLACK);
    m_model.title.SetTitle(LIVE_TITLE);
}

bool QVXMVVCtrl::Draw()
{
    bool drawn = m_model.Draw();
    update();
    return drawn;
}

int32_t QVXMVVCtrl::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                              const std::vector<uint8_t>& rawData)
{
    return m_model.AddEffort(time, testMode, rawData);
}

void QVXMVVCtrl::OnVisitChange()
{
    IQVXExCalc* server = CalcObject();
    if (server == nullptr)
        return;
    m_model.LoadFromServer(*server);
    Draw();
    SetDataLoaded(true);
}

short QVXMVVCtrl::GetDataMaxTime() const
{
    return short(m_model.ChartData().DataMaximumTime());
}

// --- Real time ---

double QVXMVVCtrl::LiveVolumeOffset() const
{
    if (m_model.properties.StartVolume != 0)
        return m_model.properties.StartVolume * 0.001;
    if (m_model.properties.VolumeMax == 0)
        return m_model.live.volumeOffsetML * 0.001;
    return m_model.properties.VolumeMax * LIVE_VOLUME_OFFSET_SHARE;
}

void QVXMVVCtrl::RTSetPrevVolRange(double minimum, double maximum)
{
    double range = std::abs(maximum - minimum);
    m_model.live.previousVolumeRange = std::isfinite(range) ? range : 0.0;
}

void QVXMVVCtrl::RepaintLive()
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

void QVXMVVCtrl::RTClear()
{
    QVXMVVLiveState& live = m_model.live;
    live.timeAxisMax = m_model.properties.TimeMax != 0 ? m_model.properties.TimeMax : LIVE_TIME_AXIS_S;
    if (m_model.properties.VolumeMax == 0)
    {
        live.volumeAxisMax = std::floor(live.previousVolumeRange + LIVE_VOLUME_HEADROOM_L + 0.5);
        live.savedVolumeAxisMax = live.volumeAxisMax;
        live.volumeOffsetML = int32_t(live.volumeAxisMax * LIVE_VOLUME_OFFSET_SHARE * 1000.0);
    }
    else
        live.volumeAxisMax = m_model.properties.VolumeMax;
    for (const QVXChartDataPtr& data :
         {m_model.ChartData().VolumeData(), m_model.ChartData().TotalVolumeData()})
    {
        data->SetNumPoints(0, 0);
        data->SetLastPoint(0, -1);
    }
    RefreshGraph();
}

void QVXMVVCtrl::RTAddPoint(double timeSeconds, double volumeLitres)
{
    QVXChartDataPtr data = m_model.ChartData().VolumeData();
    const double hole = m_model.ChartData().Hole();
    const QVXMVVProperties& p = m_model.properties;
    int previous = std::max(0, data->GetLastPoint(0));
    if (!std::isfinite(timeSeconds) || !std::isfinite(volumeLitres))
    {
        // A sample that is not a number breaks the line and moves nothing.
        data->AppendPoint(0, hole, hole);
        return;
    }
    double volume = volumeLitres + LiveVolumeOffset();
    if (volume < 0.0 && p.StartVolume != 0)
        volume = hole;
    data->AppendPoint(0, timeSeconds, volume);
    int bits = m_model.chart.CheckAxisBounds(1, 0);
    bool fast = !((p.TimeMax != 0 && (bits & QVXChart::XAboveMax)) ||
                  (p.VolumeMax != 0 && (bits & QVXChart::YAboveMax)) || (bits & QVXChart::YBelowMin));
    bool grown = false;
    if (p.TimeMax == 0 && (bits & QVXChart::XAboveMax))
    {
        m_model.live.timeAxisMax += LIVE_TIME_STEP_S;
        grown = true;
    }
    if (volume != hole && p.VolumeMax == 0 &&
        ((bits & QVXChart::YAboveMax) || ((bits & QVXChart::YBelowMin) && p.StartVolume == 0)))
    {
        m_model.live.volumeAxisMax += LIVE_VOLUME_STEP_L;
        grown = true;
    }
    if (p.VolumeMax == 0 && p.StartVolume == 0 && volume != hole && volume <= 0.0)
    {
        // Lift the whole live trace by a litre; the following points follow.
        if (std::vector<double>* ys = data->YData(0))
            for (double& y : *ys)
                if (y != hole)
                    y += LIVE_VOLUME_STEP_L;
        m_model.live.volumeOffsetML += LIVE_SHIFT_ML;
        grown = true;
    }
    if (grown)
        RefreshGraph();
    else if (fast && !m_livePicture.isNull())
    {
        QPainter painter(&m_livePicture);
        m_model.chart.DrawNewestPoints(painter, m_liveLayout, 1, 0, previous);
        ++m_liveSegments;
        update();
    }
}

// --- Widget ---

void QVXMVVCtrl::paintEvent(QPaintEvent*)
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

void QVXMVVCtrl::resizeEvent(QResizeEvent* event)
{
    QVXGraphControl::resizeEvent(event);
    if (m_model.drawMode == RealTimeDrawMode)
        RepaintLive();
}

bool QVXMVVCtrl::SelectContextSubgraph(int subgraph)
{
    m_contextEffort = nullptr;
    if (subgraph < 0 || subgraph >= m_model.CountEfforts())
        return false;
    m_contextEffort = m_model.Efforts().GetItemAs(subgraph);
    m_contextGeneration = m_model.Generation();
    return true;
}

const QVXMVVEffort* QVXMVVCtrl::ContextEffortAt(const QPoint& point)
{
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return m_contextEffort;
}

std::string QVXMVVCtrl::ContextPointsText() const
{
    if (m_contextEffort == nullptr || m_contextGeneration != m_model.Generation())
        return std::string();
    return QVXFVCPointsText(m_contextEffort->GetMVVSourceData());
}

QString QVXMVVCtrl::PointsText(int command) const
{
    return command == QVX_CMD_COPY_POINTS_FIRST ? QString::fromStdString(ContextPointsText()) : QString();
}
