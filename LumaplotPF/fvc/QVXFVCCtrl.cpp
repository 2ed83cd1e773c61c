#include "QVXFVCCtrl.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXUIHooks.h"
#include "QVXFVCPointsText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// Default plot colours (0x00BBGGRR) by colour index: 0 predicted, 1 pre,
// 2 challenge, 3 post, 4 black, 5 grey, 6..22 the numbered colours.
constexpr std::array<QVXColorRef, 23> DEFAULT_COLOURS = {
    0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x000000, 0xC0C0C0, 0x000000, 0xFF00FF,
    0x008080, 0x000080, 0x800080, 0x808000, 0x00A5FF, 0x8000FF, 0xFF0080, 0xFFFF00,
    0xFF8000, 0x80FF00, 0x004080, 0x8080FF, 0x808080, 0xCBC0FF, 0x00FF80};
constexpr int FIRST_NUMBERED_COLOUR = 6;

// Live axes: the automatic volume axis starts with room for the larger of
// the previous FVC and half the previous peak flow; axes grow in steps.
constexpr double LIVE_VOLUME_HEADROOM_L = 1.6;
constexpr double LIVE_VOLUME_OFFSET_SHARE = 0.6;
constexpr double LIVE_TIME_AXIS_S = 30.0;
constexpr double LIVE_TIME_STEP_S = 5.0;
constexpr double LIVE_VOLUME_STEP_L = 1.0;
constexpr int32_t LIVE_SHIFT_ML = 1000;
// The incentive picture's goal: 120 % of the predicted FVC.
constexpr double INCENTIVE_GOAL_SHARE = 1.2;
constexpr int CAKE_FLICKER_POINTS = 5;
const QString ROOSTER_SOUND = QStringLiteral("rooster");

// The graph is told about the server's changes by name.
class NotifyClient : public IQVXExCalcClient
{
public:
    explicit NotifyClient(QVXFVCCtrl& control) : m_control(control) {}
    bool Invoke(const std::string& name) override
    {
        if (name == "OnVisitChange")
            m_control.OnVisitChange();
        else if (name == "DetachCalcObject")
            m_control.DetachCalcObject();
        else
            return false;
        return true;
    }

private:
    QVXFVCCtrl& m_control;
};
} // namespace

int QVXFVCCtrl::ColorBook::AllocateColor(int16_t testMode)
{
    switch (testMode)
    {
    case QVXPFEffort::KindPredicted:
        return 0;
    case QVXPFEffort::KindPre:
        return 1;
    case QVXPFEffort::KindPost:
        return 3;
    case QVXPFEffort::KindChallenge:
        return 2;
    default:
        break;
    }
    for (int index = FIRST_NUMBERED_COLOUR; index < int(m_inUse.size()); ++index)
        if (!m_inUse[size_t(index)])
        {
            m_inUse[size_t(index)] = true;
            return index;
        }
    return -1;
}

bool QVXFVCCtrl::ColorBook::ReserveColor(int index)
{
    if (index < 0 || index >= int(m_inUse.size()))
    {
        QVX_REPORT("Invalid color index: %d.", index);
        return false;
    }
    if (m_inUse[size_t(index)])
        return false;
    m_inUse[size_t(index)] = true;
    return true;
}

void QVXFVCCtrl::ColorBook::ReleaseColor(int index)
{
    if (index < 0 || index >= int(m_inUse.size()))
    {
        QVX_REPORT("Invalid color index: %d.", index);
        return;
    }
    m_inUse[size_t(index)] = false;
}

QVXColorRef QVXFVCCtrl::ColorBook::GetColor(int index) const
{
    return index < 0 || index >= int(DEFAULT_COLOURS.size()) ? 0xFFFFFF : DEFAULT_COLOURS[size_t(index)];
}

QVXFVCCtrl::QVXFVCCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

QVXFVCCtrl::~QVXFVCCtrl()
{
    DetachCalcObject();
}

void QVXFVCCtrl::Changed(bool repaint)
{
    m_modified = true;
    if (repaint)
        update();
}

QVXFVCChartData::BuildOptions QVXFVCCtrl::BuildOptions() const
{
    QVXFVCChartData::BuildOptions options;
    options.postAsDottedLine = m_properties.PostAsDottedLine;
    options.connectPredictedPoints = m_properties.ConnectPredictedPoints;
    options.volumeLabelsEvery = m_properties.VolumeLabelsEvery;
    return options;
}

void QVXFVCCtrl::SetTimeMax(short value)
{
    int16_t previous = m_properties.TimeMax;
    m_properties.TimeMax = QVXFVCProperties::SanitizeTimeMax(value);
    if (m_properties.DrawMode == RealTimeDrawMode && previous != 0 && m_properties.TimeMax == 0)
        m_live.timeAxisMax = LIVE_TIME_AXIS_S;
    Changed();
}

void QVXFVCCtrl::SetVolumeMax(short value)
{
    int16_t previous = m_properties.VolumeMax;
    m_properties.VolumeMax = QVXFVCProperties::SanitizeVolumeMax(value);
    if (m_properties.DrawMode == RealTimeDrawMode && previous != 0 && m_properties.VolumeMax == 0)
        m_live.volumeAxisMax = m_live.savedVolumeAxisMax;
    Changed();
}

void QVXFVCCtrl::SetTimeLabelsEvery(short value)
{
    m_properties.TimeLabelsEvery = QVXFVCProperties::SanitizeTimeLabelsEvery(value);
    Changed();
}

void QVXFVCCtrl::SetVolumeLabelsEvery(short value)
{
    m_properties.VolumeLabelsEvery = QVXFVCProperties::SanitizeVolumeLabelsEvery(value);
    m_model.ChartData().RebuildVolumeAxisLabels(m_properties.VolumeLabelsEvery);
    Changed();
}

void QVXFVCCtrl::SetFlowLabelsEvery(short value)
{
    m_properties.FlowLabelsEvery = QVXFVCProperties::SanitizeFlowLabelsEvery(value);
    Changed();
}

void QVXFVCCtrl::SetSampleSubgraphCount(short value)
{
    m_properties.SampleSubgraphCount = QVXFVCProperties::SanitizeSampleSubgraphCount(value);
    Changed(m_model.ChartData().IsSample());
}

void QVXFVCCtrl::SetGraphType(short value)
{
    m_properties.GraphType = QVXFVCProperties::SanitizeGraphType(value);
    if (m_properties.GraphType == QVXFVCChartData::IncentiveClown ||
        m_properties.GraphType == QVXFVCChartData::IncentiveRooster ||
        m_properties.GraphType == QVXFVCChartData::IncentiveBalloon)
        m_live.incentiveSteps = 20;
    else if (m_properties.GraphType == QVXFVCChartData::IncentiveCake)
        m_live.incentiveSteps = 21;
    Changed();
}

void QVXFVCCtrl::SetIsovolumeAlignment(short value)
{
    m_properties.IsovolumeAlignment = QVXFVCProperties::SanitizeIsovolumeAlignment(value);
    Changed();
}

void QVXFVCCtrl::SetDrawMode(short value)
{
    m_properties.DrawMode = value;
    if (value == RealTimeDrawMode)
    {
        if (IsIncentive())
            m_live.incentiveSteps = m_properties.GraphType == QVXFVCChartData::IncentiveCake ? 21 : 20;
        if (m_properties.GraphType == QVXFVCChartData::PercentTLCMontage ||
            m_properties.GraphType == QVXFVCChartData::PercentTLCOverlay)
            SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
        m_renderer.Chart().SetPropString(QVX_CHART_Font, "Arial,8");
        SetFlag(ShowLegend, false);
        SetFlag(ShowTitle, false);
        SetFlag(MaintainFlowVolDataAspectRatio, true);
        SetFlag(MaintainVolTimeDataAspectRatio, false);
        m_livePicture = QImage();
    }
    else
        m_renderer.Chart().SetPropString(QVX_CHART_Font, "Arial,12");
    Changed(false);
}

void QVXFVCCtrl::SetStartVolume(int millilitres)
{
    m_modified = true;
    m_properties.StartVolume = millilitres;
}

void QVXFVCCtrl::SetTimeMin(short value)
{
    m_properties.TimeMin = value;
    Changed();
}

void QVXFVCCtrl::SetVolumeTimeTargetAspectRatio(float value)
{
    m_properties.VolumeTimeTargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(value, 1.0f);
    Changed();
}

void QVXFVCCtrl::SetFlowVolumeTargetAspectRatio(float value)
{
    m_properties.FlowVolumeTargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(value, 0.5f);
    Changed();
}

void QVXFVCCtrl::SetPercentTLCTargetAspectRatio(float value)
{
    m_properties.PercentTLCTargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(value, 0.5f);
    Changed();
}

void QVXFVCCtrl::SetInvertVolumeData(bool value)
{
    m_properties.InvertVolumeData = value;
    if (value)
        m_properties.IsovolumeAlignment = 0;
    Changed();
}

void QVXFVCCtrl::SetConnectPredictedPoints(bool value)
{
    m_properties.ConnectPredictedPoints = value;
    m_model.ChartData().RestylePredicted(value);
    Changed();
}

void QVXFVCCtrl::SetPostAsDottedLine(bool value)
{
    m_properties.PostAsDottedLine = value;
    const QVXFVCEffort* post = nullptr;
    for (int index = 0; index < m_model.Efforts().GetCount() && post == nullptr; ++index)
        if (m_model.Efforts().GetItemAs(index)->GetEffortTypeID() == QVXPFEffort::KindPost)
            post = m_model.Efforts().GetItemAs(index);
    if (post != nullptr)
        m_model.ChartData().RestylePost(value, m_colors.GetColor(post->GetGraphColorIndex()));
    Changed();
}

bool QVXFVCCtrl::GetFlag(Flag flag) const
{
    const QVXFVCProperties& p = m_properties;
    const bool* flags[] = {&p.VolumeInverted,
                           &p.TimeGrid,
                           &p.VolumeGrid,
                           &p.FlowGrid,
                           &p.ShowFEV1,
                           &p.ShowTitle,
                           &p.ExpiratoryOnly,
                           &p.ShowTidal,
                           &p.RotateGraph,
                           &p.ShowBaselineInEverySubgraph,
                           &p.ShowPostInEverySubgraph,
                           &p.ShowMaxResponseInEverySubgraph,
                           &p.ShowLegend,
                           &p.ShowSubtitle,
                           &p.ShowAxisTitles,
                           &p.MaintainVolTimeDataAspectRatio,
                           &p.MaintainFlowVolDataAspectRatio};
    return *flags[flag];
}

void QVXFVCCtrl::SetFlag(Flag flag, bool value)
{
    QVXFVCProperties& p = m_properties;
    bool* flags[] = {&p.VolumeInverted,
                     &p.TimeGrid,
                     &p.VolumeGrid,
                     &p.FlowGrid,
                     &p.ShowFEV1,
                     &p.ShowTitle,
                     &p.ExpiratoryOnly,
                     &p.ShowTidal,
                     &p.RotateGraph,
                     &p.ShowBaselineInEverySubgraph,
                     &p.ShowPostInEverySubgraph,
                     &p.ShowMaxResponseInEverySubgraph,
                     &p.ShowLegend,
                     &p.ShowSubtitle,
                     &p.ShowAxisTitles,
                     &p.MaintainVolTimeDataAspectRatio,
                     &p.MaintainFlowVolDataAspectRatio};
    *flags[flag] = value;
    Changed();
}

bool QVXFVCCtrl::GetFilter(Filter filter) const
{
    const QVXFVCProperties& p = m_properties;
    const bool* filters[] = {
        &p.PredFilter,           &p.PreFilter,         &p.ChlgFilter,  &p.PostFilter,
        &p.StageFilter,          &p.AllSelectedFilter, &p.ExFVLFilter, &p.AllSelectedPreFilter,
        &p.AllSelectedPostFilter};
    return *filters[filter];
}

void QVXFVCCtrl::SetFilter(Filter filter, bool value)
{
    QVXFVCProperties& p = m_properties;
    bool* filters[] = {&p.PredFilter,           &p.PreFilter,         &p.ChlgFilter,  &p.PostFilter,
                       &p.StageFilter,          &p.AllSelectedFilter, &p.ExFVLFilter, &p.AllSelectedPreFilter,
                       &p.AllSelectedPostFilter};
    *filters[filter] = value;
    m_modified = true;
    ReloadIfLoaded();
}

void QVXFVCCtrl::ReloadIfLoaded()
{
    if (m_dataLoaded)
        OnVisitChange();
}

void QVXFVCCtrl::ResetState()
{
    m_properties = QVXFVCProperties();
    m_modified = false;
    update();
}

void QVXFVCCtrl::ClearEfforts()
{
    m_model.ClearEfforts();
}

bool QVXFVCCtrl::Draw()
{
    bool drawn = m_model.Draw(BuildOptions());
    update();
    return drawn;
}

bool QVXFVCCtrl::RemoveEffort(int32_t colorIndex)
{
    return m_model.RemoveEffort(colorIndex);
}

bool QVXFVCCtrl::RemovePredictedData()
{
    return m_model.RemovePredictedData();
}

int32_t QVXFVCCtrl::AddEffort2(QVXFVCEffort* effort)
{
    return m_model.AddEffort2(effort);
}

int32_t QVXFVCCtrl::AddPredictedData(double FVC, double FEFMax, double FEF25, double FEF50, double FEF75,
                                     double FIF25, double FIF50, double FIF75, double TLC, double RV)
{
    return m_model.AddPredictedData(FVC, FEFMax, FEF25, FEF50, FEF75, FIF25, FIF50, FIF75, TLC, RV);
}

int32_t QVXFVCCtrl::AddEffort(const QVXOleDateTime& time, int16_t testMode, bool artificial, double FEV1,
                              double TLC, double RV, double IC, double FVC,
                              const std::vector<uint8_t>& inspiratoryRawData,
                              const std::vector<uint8_t>& expiratoryRawData,
                              const std::vector<uint8_t>& tidalRawData)
{
    return m_model.AddEffort(time, testMode, artificial, FEV1, TLC, RV, IC, FVC, inspiratoryRawData,
                             expiratoryRawData, tidalRawData);
}

void QVXFVCCtrl::AttachCalcObject(IQVXExCalc* server)
{
    if (server == nullptr)
        return;
    DetachCalcObject();
    m_server = server;
    m_notifyClient = std::make_shared<NotifyClient>(*this);
    int32_t hasVisit = 0;
    if (FAILED(m_server->AddToNotifyList(m_notifyClient)) || FAILED(m_server->HasVisitData(&hasVisit)))
    {
        QVXMessageBox(m_server->GetLastException().description, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    if (hasVisit == 1)
        OnVisitChange();
}

void QVXFVCCtrl::DetachCalcObject()
{
    if (m_server == nullptr)
        return;
    // A failure here changes nothing: the graph lets go of the server anyway.
    m_server->RemoveFromNotifyList(m_notifyClient.get());
    m_server = nullptr;
    m_notifyClient.reset();
    m_dataLoaded = false;
}

void QVXFVCCtrl::OnVisitChange()
{
    if (m_server == nullptr)
        return;
    QVXFVCModel::Filters filters;
    filters.pred = m_properties.PredFilter;
    filters.pre = m_properties.PreFilter;
    filters.chlg = m_properties.ChlgFilter;
    filters.post = m_properties.PostFilter;
    filters.stage = m_properties.StageFilter;
    filters.allSelected = m_properties.AllSelectedFilter;
    filters.exFVL = m_properties.ExFVLFilter;
    filters.allSelectedPre = m_properties.AllSelectedPreFilter;
    filters.allSelectedPost = m_properties.AllSelectedPostFilter;
    m_model.LoadFromServer(*m_server, filters);
    m_properties.AllSelectedPreFilter = filters.allSelectedPre;
    Draw();
    m_dataLoaded = true;
}

bool QVXFVCCtrl::IsIncentive() const
{
    int16_t type = m_properties.GraphType;
    return type == QVXFVCChartData::IncentiveClown || type == QVXFVCChartData::IncentiveRooster ||
           type == QVXFVCChartData::IncentiveBalloon || type == QVXFVCChartData::IncentiveCake;
}

void QVXFVCCtrl::RepaintLive()
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_livePicture.size() != size())
        m_livePicture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&m_livePicture);
    m_renderer.Draw(painter, QRectF(rect()), false);
    ++m_liveFullRepaints;
    update();
}

void QVXFVCCtrl::RTClear()
{
    m_live.referenceVolume = -100000.0;
    m_live.incentiveStep = 0;
    if (m_properties.VolumeMax != 0)
        m_live.volumeAxisMax = m_properties.VolumeMax;
    else
    {
        double largest = std::max(m_live.previousFVC, m_live.previousPeakFlow / 2.0);
        m_live.volumeAxisMax = std::floor(std::abs(largest) + LIVE_VOLUME_HEADROOM_L + 0.5);
        m_live.savedVolumeAxisMax = m_live.volumeAxisMax;
        m_live.volumeOffsetML = int32_t(m_live.volumeAxisMax * LIVE_VOLUME_OFFSET_SHARE * 1000.0);
    }
    m_live.timeAxisMax = m_properties.TimeMax != 0 ? m_properties.TimeMax : LIVE_TIME_AXIS_S;
    for (auto id : {QVXFVCChartData::VolumeTime, QVXFVCChartData::FlowVolume})
    {
        QVXChartDataPtr data = m_model.ChartData().Data(id);
        data->SetNumPoints(0, 0);
        data->SetLastPoint(0, -1);
    }
    RepaintLive();
    m_live.volumeAxisCopy = m_live.volumeAxisMax;
}

void QVXFVCCtrl::ShiftLiveTrace(bool flowVolume)
{
    QVXChartDataPtr data =
        m_model.ChartData().Data(flowVolume ? QVXFVCChartData::FlowVolume : QVXFVCChartData::VolumeTime);
    std::vector<double>* values = flowVolume ? data->XData(0) : data->YData(0);
    for (double& value : *values)
        if (value != data->GetHole())
            value += LIVE_VOLUME_STEP_L;
    if (flowVolume)
        m_live.volumeAxisCopy += 2.0;
    m_live.volumeOffsetML += LIVE_SHIFT_ML;
    RepaintLive();
}

void QVXFVCCtrl::RTAddPoint(double flow, double volume, double time)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_properties.StartVolume != 0)
        volume += m_properties.StartVolume * 0.001;
    else if (m_properties.VolumeMax == 0)
        volume += m_live.volumeOffsetML * 0.001;
    else
        volume += LIVE_VOLUME_OFFSET_SHARE * m_properties.VolumeMax;
    if (IsIncentive())
    {
        IncentiveStep(volume);
        return;
    }
    const double hole = m_model.ChartData().Hole();
    if (!std::isfinite(flow) || !std::isfinite(volume) || !std::isfinite(time) ||
        (volume < 0 && m_properties.StartVolume != 0))
        flow = volume = time = hole;
    bool flowVolume = m_properties.GraphType == QVXFVCChartData::FlowVolumeMontage ||
                      m_properties.GraphType == QVXFVCChartData::FlowVolumeOverlay;
    bool volumeTime = m_properties.GraphType == QVXFVCChartData::VolumeTimeMontage ||
                      m_properties.GraphType == QVXFVCChartData::VolumeTimeOverlay;
    if (!flowVolume && !volumeTime)
        return;
    if (m_livePicture.isNull())
        RepaintLive();
    QVXChart& chart = m_renderer.Chart();
    QVXChartDataPtr data =
        m_model.ChartData().Data(flowVolume ? QVXFVCChartData::FlowVolume : QVXFVCChartData::VolumeTime);
    int previous = std::max(0, data->GetLastPoint(0));
    if (flowVolume)
        data->AppendPoint(0, volume, flow);
    else
        data->AppendPoint(0, time, volume);
    int bits = chart.CheckAxisBounds(1, 0);
    bool grown = false;
    bool fastUpdate = true;
    if (flowVolume)
    {
        fastUpdate =
            !((m_properties.VolumeMax != 0 && (bits & QVXChart::XAboveMax)) || (bits & QVXChart::XBelowMin));
        if (m_properties.VolumeMax == 0 && volume != hole &&
            ((bits & (QVXChart::XAboveMax | QVXChart::YAboveMax)) ||
             ((bits & QVXChart::XBelowMin) && m_properties.StartVolume == 0) ||
             ((bits & QVXChart::YBelowMin) && !m_properties.ExpiratoryOnly)))
        {
            m_live.volumeAxisMax += LIVE_VOLUME_STEP_L;
            grown = true;
        }
    }
    else
    {
        fastUpdate =
            !((m_properties.TimeMax != 0 && (bits & QVXChart::XAboveMax)) ||
              (m_properties.VolumeMax != 0 && (bits & QVXChart::YAboveMax)) || (bits & QVXChart::YBelowMin));
        if (m_properties.TimeMax == 0 && (bits & QVXChart::XAboveMax))
        {
            m_live.timeAxisMax += LIVE_TIME_STEP_S;
            grown = true;
        }
        if (m_properties.VolumeMax == 0 &&
            ((bits & QVXChart::YAboveMax) || ((bits & QVXChart::YBelowMin) && m_properties.StartVolume == 0)))
        {
            m_live.volumeAxisMax += LIVE_VOLUME_STEP_L;
            grown = true;
        }
    }
    if (grown)
        RepaintLive();
    else if (fastUpdate && !m_livePicture.isNull())
    {
        QPainter painter(&m_livePicture);
        chart.DrawNewestPoints(painter, chart.LastLayout(), 1, 0, previous);
        ++m_liveSegments;
        update();
    }
    if (m_properties.VolumeMax == 0 && m_properties.StartVolume == 0 && volume != hole && volume <= 0)
        ShiftLiveTrace(flowVolume);
}

void QVXFVCCtrl::IncentiveStep(double volume)
{
    bool rising = m_live.expiring && !m_live.previousExpiring;
    bool falling = !m_live.expiring && m_live.previousExpiring;
    int last = std::max(1, m_live.incentiveSteps) - 1;
    if (rising)
        m_live.referenceVolume = volume;
    if (falling && m_live.incentiveStep != last)
    {
        m_live.incentiveStep = 0;
        update();
    }
    m_live.previousExpiring = m_live.expiring;
    if (m_live.expiring)
    {
        if (volume - m_live.referenceVolume > m_live.stepVolume)
        {
            m_live.referenceVolume = volume;
            if (m_live.incentiveStep == last - 1 &&
                m_properties.GraphType == QVXFVCChartData::IncentiveRooster && m_soundPlayer)
                m_soundPlayer(ROOSTER_SOUND);
            if (m_live.incentiveStep < last)
                ++m_live.incentiveStep;
            update();
        }
    }
    else if (m_properties.GraphType == QVXFVCChartData::IncentiveCake &&
             ++m_live.cakeCounter % CAKE_FLICKER_POINTS == 0)
        update();
}

short QVXFVCCtrl::GetActualVolumeAxisMax()
{
    QVXChart& chart = m_renderer.Chart();
    int16_t type = m_properties.GraphType;
    bool volumeAcross =
        type == QVXFVCChartData::FlowVolumeMontage || type == QVXFVCChartData::FlowVolumeOverlay ||
        type == QVXFVCChartData::PercentTLCMontage || type == QVXFVCChartData::PercentTLCOverlay;
    return short(chart.GetValue(volumeAcross ? QVX_CHART_XMax : QVX_CHART_YMax).toDouble());
}

void QVXFVCCtrl::RTSetPrevFVC(double FVC, double FEFMax)
{
    m_live.previousFVC = FVC;
    m_live.previousPeakFlow = FEFMax;
}

void QVXFVCCtrl::RTDrawBaseline(QVXFVCEffort* effort)
{
    if (effort == nullptr)
        return;
    ClearEfforts();
    if (AddEffort2(effort) < 0)
        return;
    QVXFVCChartData& chartData = m_model.ChartData();
    chartData.LoadMeasuredEffort(1, *m_model.Efforts().GetItemAs(0), m_properties.PostAsDottedLine);
    QVXChartDataPtr data = chartData.Data(QVXFVCChartData::FlowVolume);
    data->SetDisplay(1, QVXChartData::Shown);
    double largest = 0.0;
    const std::vector<double>* xs = data->XData(1);
    for (int point = 0; point <= data->GetLastPoint(1) && point < int(xs->size()); ++point)
        if ((*xs)[size_t(point)] != chartData.Hole())
            largest = std::max(largest, (*xs)[size_t(point)]);
    m_live.volumeAxisMax = std::ceil(largest);
    RepaintLive();
}

short QVXFVCCtrl::GetDataMaxTime() const
{
    return short(m_model.ChartData().DataMaxTime(m_model.CountEfforts()));
}

void QVXFVCCtrl::RTSetExpiring(bool expiring)
{
    m_live.expiring = expiring;
}

void QVXFVCCtrl::RTSetPredFVC(double predictedFVC)
{
    m_live.predictedFVC = predictedFVC;
    m_live.stepVolume = INCENTIVE_GOAL_SHARE * predictedFVC / std::max(1, m_live.incentiveSteps);
}

const QVXFVCEffort* QVXFVCCtrl::ContextEffortAt(const QPointF& point)
{
    m_contextEffort = nullptr;
    int cell = m_renderer.SubgraphAt(point);
    int count = m_model.CountEfforts();
    if (cell < 0 || count == 0)
        return nullptr;
    int index = m_model.ChartData().PredictedSet() >= 0 && count > 1 ? cell + 1 : cell;
    if (index >= count)
        return nullptr;
    m_contextEffort = m_model.Efforts().GetItemAs(index);
    m_contextGeneration = m_model.Generation();
    return m_contextEffort;
}

std::string QVXFVCCtrl::ExpiratoryPointsText() const
{
    if (m_contextEffort == nullptr || m_contextGeneration != m_model.Generation())
        return std::string();
    return QVXFVCPointsText(m_contextEffort->GetFVLExpiratorySourceData());
}

std::string QVXFVCCtrl::InspiratoryPointsText() const
{
    if (m_contextEffort == nullptr || m_contextGeneration != m_model.Generation())
        return std::string();
    return QVXFVCPointsText(m_contextEffort->GetFVLInspiratorySourceData());
}

void QVXFVCCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_properties.DrawMode == RealTimeDrawMode && !IsIncentive())
    {
        if (m_livePicture.size() != size())
            RepaintLive();
        painter.drawImage(0, 0, m_livePicture);
        return;
    }
    m_renderer.Draw(painter, QRectF(rect()), false);
}

void QVXFVCCtrl::resizeEvent(QResizeEvent* event)
{
    QVXGraphControl::resizeEvent(event);
    if (m_properties.DrawMode == RealTimeDrawMode && !IsIncentive())
        RepaintLive();
}

void QVXFVCCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_properties.DrawMode == RealTimeDrawMode)
        return;
    int16_t type = m_properties.GraphType;
    bool montage = type == QVXFVCChartData::FlowVolumeMontage || type == QVXFVCChartData::VolumeTimeMontage ||
                   type == QVXFVCChartData::PercentTLCMontage;
    if (!montage)
    {
        emit DblClickGraph(0);
        return;
    }
    int cell = m_renderer.SubgraphAt(event->position());
    if (cell >= 0)
        emit DblClickGraph(short(cell));
}

void QVXFVCCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (m_allowGraphTypeChanges)
    {
        const char* names[] = {"Flow-Volume Montage", "Volume-Time Montage", "Flow-Volume Overlay",
                               "Volume-Time Overlay", "Incentive (Clown)",   "Incentive (Rooster)",
                               "Incentive (Balloon)", "% TLC Montage",       "% TLC Overlay",
                               "Incentive (Cake)"};
        for (short type = 0; type < 10; ++type)
        {
            QAction* action = menu.addAction(QString::fromLatin1(names[type]));
            action->setCheckable(true);
            action->setChecked(type == m_properties.GraphType);
            connect(action, &QAction::triggered, this, [this, type] { emit SelectGraph(type); });
        }
        menu.exec(event->globalPos());
        return;
    }
    const QVXFVCEffort* effort = ContextEffortAt(event->pos());
    QAction* copyImage = menu.addAction(tr("Copy Image"));
    connect(copyImage, &QAction::triggered, this,
            [this]
            {
                QImage image(size(), QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                m_renderer.Draw(painter, QRectF(rect()), false);
                QApplication::clipboard()->setImage(image);
            });
    if (effort != nullptr)
    {
        connect(menu.addAction(tr("Copy Expiratory Points")), &QAction::triggered, this,
                [this]
                { QApplication::clipboard()->setText(QString::fromStdString(ExpiratoryPointsText())); });
        connect(menu.addAction(tr("Copy Inspiratory Points")), &QAction::triggered, this,
                [this]
                { QApplication::clipboard()->setText(QString::fromStdString(InspiratoryPointsText())); });
    }
    menu.exec(event->globalPos());
}
