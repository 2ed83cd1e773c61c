/*
 * Joins the property table of the FVC graph, its effort list and its live trace into one control.
 * Most setters clean the value, store it in the model and announce it with PropertyChanged, while
 * effort calls go straight to the model and Draw turns the held efforts into points. For a live
 * blow, RTClear empties the trace and paints a fresh picture, then each sample enters through
 * RTAddPoint. That method either extends set 0 of the data object on show or, for an incentive
 * graph, passes the volume to IncentiveStep. RTSetPrevFVC has to run before RTClear, which reads
 * its values, and RTSetExpiring before the samples it applies to.
 */
#include "QVXFVCCtrl.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"
#include "QVXPointsText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
// The incentive picture's goal: 120 % of the predicted FVC.
constexpr double INCENTIVE_GOAL_SHARE = 1.2;
// While nobody blows, every fifth usable sample repaints the cake: cakeCounter 5, 10, 15 and so
// on.
constexpr int CAKE_FLICKER_POINTS = 5;
// Played on the step into the last picture; with 20 steps that is the move from 18 to 19.
const QString ROOSTER_SOUND = QStringLiteral("rooster.wav");

// Constructed during static initialisation, so the class is registered without any explicit call.
QVXGraphControlRegistrar fvcRegistrar(QVXGraphControlClassOf<QVXFVCCtrl>("QVXFVCCtrl", "LumaplotFVC",
                                                                         "LUMAPLOTPF.QVXFVCCtrl.1",
                                                                         QVXFVCCtrl::GraphTypeFVC));
} // namespace

const QVXPropertyTable& QVXFVCCtrl::Table()
{
    // Built on the first call and shared by all instances from then on; the language makes this
    // first initialisation thread-safe.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXFVCProperties;
        QVXPropertyTable t(QStringLiteral("FVC"), Version);
        t.AddOwn<QVXFVCModel>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<QVXFVCModel>("GraphType", T::Short, &P::GraphType);
        t.AddOwn<QVXFVCModel>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<QVXFVCModel>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<QVXFVCModel>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<QVXFVCModel>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<QVXFVCModel>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<QVXFVCModel>("VolumeInverted", T::Bool, &P::VolumeInverted);
        t.AddOwn<QVXFVCModel>("FlowGrid", T::Bool, &P::FlowGrid);
        t.AddOwn<QVXFVCModel>("FlowLabelsEvery", T::Short, &P::FlowLabelsEvery);
        t.AddOwn<QVXFVCModel>("ExpiratoryOnly", T::Bool, &P::ExpiratoryOnly);
        t.AddOwn<QVXFVCModel>("RotateGraph", T::Bool, &P::RotateGraph);
        t.AddOwn<QVXFVCModel>("ShowTidal", T::Bool, &P::ShowTidal);
        t.AddOwn<QVXFVCModel>("ShowFEV1", T::Bool, &P::ShowFEV1);
        t.AddOwn<QVXFVCModel>("MaintainFlowVolDataAspectRatio", T::Bool, &P::MaintainFlowVolDataAspectRatio);
        t.AddOwn<QVXFVCModel>("MaintainVolTimeDataAspectRatio", T::Bool, &P::MaintainVolTimeDataAspectRatio);
        t.Add<QVXFVCModel>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<QVXFVCModel>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<QVXFVCModel>("VolumeTimeTargetAspectRatio", T::Float, &P::VolumeTimeTargetAspectRatio);
        t.AddOwn<QVXFVCModel>("FlowVolumeTargetAspectRatio", T::Float, &P::FlowVolumeTargetAspectRatio);
        // The limits are set through the returned reference, so they change the entry in the table
        // itself and not a copy.
        QVXPropertyInfo& sampleCount = t.Add<QVXFVCModel>(QStringLiteral("SampleSubgraphCount"), T::Short,
                                                          &QVXGraphModel::sampleSubgraphCount, 1);
        sampleCount.minimum = 1;
        sampleCount.maximum = 15;
        t.Add<QVXFVCModel>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddOwn<QVXFVCModel>("ShowBaselineInEverySubgraph", T::Bool, &P::ShowBaselineInEverySubgraph);
        t.AddOwn<QVXFVCModel>("ShowPostInEverySubgraph", T::Bool, &P::ShowPostInEverySubgraph);
        t.AddOwn<QVXFVCModel>("ShowMaxResponseInEverySubgraph", T::Bool, &P::ShowMaxResponseInEverySubgraph);
        t.AddOwn<QVXFVCModel>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<QVXFVCModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.AddOwn<QVXFVCModel>("IsovolumeAlignment", T::Short, &P::IsovolumeAlignment);
        t.AddFilter(QStringLiteral("PredFilter"), &QVXEffortFilters::PredFilter);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<QVXFVCModel>(QStringLiteral("DrawMode"), T::Short, &QVXGraphModel::drawMode, short(0));
        t.AddOwn<QVXFVCModel>("StartVolume", T::Long, &P::StartVolume);
        // Version stamps do not follow the order of the entries: 1.16 comes before 1.9 below, and
        // an entry's place says nothing about its version.
        const uint32_t v1_16 = QVXPropertyTable::MakeVersion(1, 16);
        const uint32_t v1_11 = QVXPropertyTable::MakeVersion(1, 11);
        const uint32_t v1_9 = QVXPropertyTable::MakeVersion(1, 9);
        t.AddFilter(QStringLiteral("ExFVLFilter"), &QVXEffortFilters::ExFVLFilter).sinceVersion = v1_16;
        t.AddOwn<QVXFVCModel>("TimeMin", T::Short, &P::TimeMin).sinceVersion = v1_16;
        t.AddFilter(QStringLiteral("AllSelectedPreFilter"), &QVXEffortFilters::AllSelectedPreFilter)
            .sinceVersion = v1_9;
        t.AddFilter(QStringLiteral("AllSelectedPostFilter"), &QVXEffortFilters::AllSelectedPostFilter)
            .sinceVersion = v1_9;
        t.AddOwn<QVXFVCModel>("InvertVolumeData", T::Bool, &P::InvertVolumeData).sinceVersion = v1_11;
        t.AddOwn<QVXFVCModel>("PercentTLCTargetAspectRatio", T::Float, &P::PercentTLCTargetAspectRatio)
            .sinceVersion = v1_11;
        t.AddOwn<QVXFVCModel>("ConnectPredictedPoints", T::Bool, &P::ConnectPredictedPoints).sinceVersion =
            v1_11;
        t.AddOwn<QVXFVCModel>("PostAsDottedLine", T::Bool, &P::PostAsDottedLine).sinceVersion = v1_16;
        return t;
    }();
    return table;
}

QVXFVCCtrl::QVXFVCCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    // Tells Qt not to erase the background before a paint event, so painting has to cover the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitializeProperties();
}

QVXFVCCtrl::~QVXFVCCtrl()
{
    // Done in this body because the members of the class are still alive here; they are destroyed
    // before the base destructors run.
    DetachCalcObject();
}

// A snapshot for one Draw. Points already built do not follow later property changes, which is why
// some setters below also restyle or rebuild chart data themselves.
QVXFVCChartData::BuildOptions QVXFVCCtrl::BuildOptions() const
{
    QVXFVCChartData::BuildOptions options;
    options.postAsDottedLine = m_model.properties.PostAsDottedLine;
    options.connectPredictedPoints = m_model.properties.ConnectPredictedPoints;
    options.volumeLabelsEvery = m_model.properties.VolumeLabelsEvery;
    return options;
}

void QVXFVCCtrl::SetTimeMax(short value)
{
    SetLiveAxisMax(m_model.properties.TimeMax, QVXFVCProperties::SanitizeTimeMax(value),
                   m_model.live.timeAxisMax, m_model.live.automaticTimeAxisMax);
}

// A maximum of 0 stands for an automatic axis: RTAddPoint widens the live volume axis only while
// the stored value is 0. The time axis differs, as a sample past its end widens it even when it is
// fixed.
void QVXFVCCtrl::SetVolumeMax(short value)
{
    SetLiveAxisMax(m_model.properties.VolumeMax, QVXFVCProperties::SanitizeVolumeMax(value),
                   m_model.live.volumeAxisMax, m_model.live.savedVolumeAxisMax);
}

void QVXFVCCtrl::SetTimeLabelsEvery(short value)
{
    m_model.properties.TimeLabelsEvery = QVXFVCProperties::SanitizeTimeLabelsEvery(value);
    PropertyChanged();
}

void QVXFVCCtrl::SetVolumeLabelsEvery(short value)
{
    m_model.properties.VolumeLabelsEvery = QVXFVCProperties::SanitizeVolumeLabelsEvery(value);
    // The volume labels are kept as a list in the chart data, so they are rebuilt from the cleaned
    // value before the change is announced.
    m_model.ChartData().RebuildVolumeAxisLabels(m_model.properties.VolumeLabelsEvery);
    PropertyChanged();
}

void QVXFVCCtrl::SetFlowLabelsEvery(short value)
{
    m_model.properties.FlowLabelsEvery = QVXFVCProperties::SanitizeFlowLabelsEvery(value);
    PropertyChanged();
}

// The step count belongs to the picture: 20 for clown, rooster and balloon, 21 for the cake. Other
// types leave it alone. RTSetPredFVC divides by this count, so the predicted FVC has to be set
// after the graph type for the step volume to fit.
void QVXFVCCtrl::SetGraphType(short value)
{
    m_model.properties.GraphType = QVXFVCProperties::SanitizeGraphType(value);
    if (m_model.properties.GraphType == QVXFVCChartData::IncentiveClown ||
        m_model.properties.GraphType == QVXFVCChartData::IncentiveRooster ||
        m_model.properties.GraphType == QVXFVCChartData::IncentiveBalloon)
        m_model.live.incentiveSteps = 20;
    else if (m_model.properties.GraphType == QVXFVCChartData::IncentiveCake)
        m_model.live.incentiveSteps = 21;
    PropertyChanged();
}

void QVXFVCCtrl::SetIsovolumeAlignment(short value)
{
    m_model.properties.IsovolumeAlignment = QVXFVCProperties::SanitizeIsovolumeAlignment(value);
    PropertyChanged();
}

void QVXFVCCtrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControl::OnDrawModeChanged(previousMode);
    if (m_model.drawMode != RealTimeDrawMode)
        return;
    // Takes the count from the current type again, so that it is right even if the type was not
    // set through SetGraphType.
    if (IsIncentive())
        m_model.live.incentiveSteps =
            m_model.properties.GraphType == QVXFVCChartData::IncentiveCake ? 21 : 20;
    // RTAddPoint knows only flow-volume and volume-time traces and would drop each sample of a per
    // cent TLC graph, so such a graph becomes a flow-volume overlay. This changes the stored
    // property.
    if (m_model.properties.GraphType == QVXFVCChartData::PercentTLCMontage ||
        m_model.properties.GraphType == QVXFVCChartData::PercentTLCOverlay)
        SetGraphType(QVXFVCChartData::FlowVolumeOverlay);
    // These calls overwrite stored properties too, and this method does not put the earlier values
    // back when real-time mode ends.
    SetFlag(ShowLegend, false);
    SetShowTitle(false);
    SetFlag(MaintainFlowVolDataAspectRatio, true);
    SetFlag(MaintainVolTimeDataAspectRatio, false);
    // A picture left from an earlier blow is not shown again.
    if (HasLiveCanvas())
        RepaintLivePicture();
}

// In mL, unlike the volumes in the chart data, which are in L. RTAddPoint converts it through
// VolumeOffset. A value other than 0 also stops the live trace from being shifted and the axis
// from growing because of low volumes.
void QVXFVCCtrl::SetStartVolume(int millilitres)
{
    SetModifiedFlag();
    m_model.properties.StartVolume = millilitres;
}

void QVXFVCCtrl::SetTimeMin(short value)
{
    m_model.properties.TimeMin = value;
    PropertyChanged();
}

void QVXFVCCtrl::SetVolumeTimeTargetAspectRatio(float value)
{
    m_model.properties.VolumeTimeTargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(value, 1.0f);
    PropertyChanged();
}

void QVXFVCCtrl::SetFlowVolumeTargetAspectRatio(float value)
{
    m_model.properties.FlowVolumeTargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(value, 0.5f);
    PropertyChanged();
}

void QVXFVCCtrl::SetPercentTLCTargetAspectRatio(float value)
{
    m_model.properties.PercentTLCTargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(value, 0.5f);
    PropertyChanged();
}

void QVXFVCCtrl::SetInvertVolumeData(bool value)
{
    m_model.properties.InvertVolumeData = value;
    // Switching inversion on drops the isovolume alignment; switching it off again does not bring
    // the alignment back.
    if (value)
        m_model.properties.IsovolumeAlignment = 0;
    PropertyChanged();
}

void QVXFVCCtrl::SetConnectPredictedPoints(bool value)
{
    m_model.properties.ConnectPredictedPoints = value;
    // Restyles the set already built, so the change shows without another Draw.
    m_model.ChartData().RestylePredicted(value);
    PropertyChanged();
}

void QVXFVCCtrl::SetPostAsDottedLine(bool value)
{
    m_model.properties.PostAsDottedLine = value;
    // The loop ends at the first post effort. It is needed because restyling takes the effort's
    // palette colour, which the effort knows only by index. Without a post effort just the
    // property is stored, and the next Draw picks it up through BuildOptions.
    const QVXFVCEffort* post = nullptr;
    for (int index = 0; index < m_model.Efforts().GetCount() && post == nullptr; ++index)
        if (m_model.Efforts().GetItemAs(index)->GetEffortTypeID() == QVXPFEffort::KindPost)
            post = m_model.Efforts().GetItemAs(index);
    if (post != nullptr)
        m_model.ChartData().RestylePost(value, QVXPalette::GetColor(post->GetGraphColorIndex()));
    PropertyChanged();
}

namespace
{
// The boolean properties behind the flag accessors, in the order of Flag.
template <typename Properties> auto& FlagMember(Properties& p, int flag)
{
    using Bool = std::conditional_t<std::is_const_v<Properties>, const bool, bool>;
    // The order must match the enumerators of Flag one for one: an entry added or moved in only
    // one of the two places makes the accessors reach the wrong property. For const properties the
    // pointers are to const bool, which lets GetFlag and SetFlag share this list.
    Bool* flags[] = {&p.VolumeInverted,
                     &p.TimeGrid,
                     &p.VolumeGrid,
                     &p.FlowGrid,
                     &p.ShowFEV1,
                     &p.ExpiratoryOnly,
                     &p.ShowTidal,
                     &p.RotateGraph,
                     &p.ShowBaselineInEverySubgraph,
                     &p.ShowPostInEverySubgraph,
                     &p.ShowMaxResponseInEverySubgraph,
                     &p.ShowLegend,
                     &p.ShowAxisTitles,
                     &p.MaintainVolTimeDataAspectRatio,
                     &p.MaintainFlowVolDataAspectRatio};
    // The flag has to lie within 0 to 14, the range of the list. The returned reference is to the
    // property itself, so it stays valid after the local array is gone.
    return *flags[flag];
}
} // namespace

bool QVXFVCCtrl::GetFlag(Flag flag) const
{
    return FlagMember(m_model.properties, flag);
}

void QVXFVCCtrl::SetFlag(Flag flag, bool value)
{
    FlagMember(m_model.properties, flag) = value;
    PropertyChanged();
}

void QVXFVCCtrl::ClearEfforts()
{
    m_model.ClearEfforts();
}

// Sample mode ends and a repaint is requested even when there was nothing to draw, so that the
// sample picture does not stay on screen. The result says whether efforts were drawn.
bool QVXFVCCtrl::Draw()
{
    bool drawn = m_model.Draw(BuildOptions());
    m_model.sampleMode = false;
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

// A negative result means the effort was not taken; RTDrawBaseline relies on this.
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

bool QVXFVCCtrl::LoadVisitData(IQVXExCalc& server)
{
    // The load works on a copy, so changes it makes to the filters reach the model only through
    // the one field copied back below.
    QVXEffortFilters filters = m_model.filters;
    m_model.LoadFromServer(server, filters);
    // The exercise loops replace the selected pre efforts.
    m_model.filters.AllSelectedPreFilter = filters.AllSelectedPreFilter;
    return true;
}

bool QVXFVCCtrl::IsIncentive() const
{
    int16_t type = m_model.properties.GraphType;
    return type == QVXFVCChartData::IncentiveClown || type == QVXFVCChartData::IncentiveRooster ||
           type == QVXFVCChartData::IncentiveBalloon || type == QVXFVCChartData::IncentiveCake;
}

// Incentive graphs are left out because they are repainted through update() at each step and never
// extend the live canvas.
bool QVXFVCCtrl::UsesLivePicture() const
{
    return m_model.drawMode == RealTimeDrawMode && !IsIncentive();
}

void QVXFVCCtrl::RTClear()
{
    BeginLiveTrace();
    // Far below any real volume. As long as it stands, the first sample taken while expiring is
    // more than a step above it and becomes the new reference.
    m_model.live.referenceVolume = -100000.0;
    m_model.live.incentiveStep = 0;
    // A previous FVC or peak flow no lung gives sizes nothing; the other
    // still may.
    const double previousFVC =
        QVXLiveAxes::IsPlausibleVolume(m_model.live.previousFVC) ? m_model.live.previousFVC : 0.0;
    const double previousPeakFlow =
        QVXLiveAxes::IsPlausibleFlow(m_model.live.previousPeakFlow) ? m_model.live.previousPeakFlow : 0.0;
    // The last argument sizes the axis from the previous blow, counting 2 L/s of peak flow as 1 L.
    // An FVC of 4 L with a peak flow of 10 L/s gives max(4, 5) = 5; if neither value is plausible
    // it is 0.
    m_model.live.Clear(m_model.properties.TimeMax, m_model.properties.VolumeMax,
                       std::max(previousFVC, previousPeakFlow / 2.0));
    // Both data objects are emptied, whichever one is on show, so a change of graph type cannot
    // bring back an old trace. Only set 0 is touched here; set 1 is where RTDrawBaseline loads its
    // effort. A last point of -1 marks an empty set.
    for (auto id : {QVXFVCChartData::VolumeTime, QVXFVCChartData::FlowVolume})
    {
        QVXChartDataPtr data = m_model.ChartData().Data(id);
        data->SetNumPoints(0, 0);
        data->SetLastPoint(0, -1);
    }
    RepaintLivePicture();
    m_model.live.volumeAxisCopy = m_model.live.volumeAxisMax;
}

// Moves the whole trace up by one volume step, to make room for volumes at or below zero. Volume
// is x in the flow-volume data and y in the volume-time data. The shift is also added to
// volumeOffsetML, so the step in L and the one in mL have to be the same amount, or new samples
// would not line up with the moved ones.
void QVXFVCCtrl::ShiftLiveTrace(bool flowVolume)
{
    QVXChartDataPtr data =
        m_model.ChartData().Data(flowVolume ? QVXFVCChartData::FlowVolume : QVXFVCChartData::VolumeTime);
    std::vector<double>* values = flowVolume ? data->XData(0) : data->YData(0);
    // Holes are skipped: with a step added, a hole would no longer equal the marker and a break
    // would turn into a drawn point.
    for (double& value : *values)
        if (value != data->GetHole())
            value += QVXLiveAxes::VolumeStepL;
    if (flowVolume)
        m_model.live.volumeAxisCopy += 2.0;
    m_model.live.volumeOffsetML += QVXLiveAxes::ShiftML;
    RepaintLivePicture();
}

void QVXFVCCtrl::RTAddPoint(double flow, double volume, double time)
{
    // Without an area there is no picture to draw on; the sample is dropped, not stored for later.
    if (width() <= 0 || height() <= 0)
        return;
    // A sample that is not a number, or no volume a lung gives, breaks the
    // trace and moves no incentive picture.
    const bool usable = QVXLiveAxes::IsPlausibleFlow(flow) && QVXLiveAxes::IsPlausibleVolume(volume) &&
                        QVXLiveAxes::IsPlausibleTime(time);
    // Added after the check above, which therefore judges the volume as it was measured.
    volume += m_model.live.VolumeOffset(m_model.properties.StartVolume, m_model.properties.VolumeMax);
    if (IsIncentive())
    {
        if (usable)
            IncentiveStep(volume);
        return;
    }
    const double hole = m_model.ChartData().Hole();
    // All three values become holes together, so the tests of volume and time against the hole
    // below agree. A negative volume breaks the trace only when a start volume is set; without one
    // it is kept and may shift the trace at the end.
    if (!usable || (volume < 0 && m_model.properties.StartVolume != 0))
        flow = volume = time = hole;
    bool flowVolume = m_model.properties.GraphType == QVXFVCChartData::FlowVolumeMontage ||
                      m_model.properties.GraphType == QVXFVCChartData::FlowVolumeOverlay;
    bool volumeTime = m_model.properties.GraphType == QVXFVCChartData::VolumeTimeMontage ||
                      m_model.properties.GraphType == QVXFVCChartData::VolumeTimeOverlay;
    if (!flowVolume && !volumeTime)
        return;
    // A sample that arrives without a preceding RTClear may find no picture, and the newest points
    // can only be drawn onto an existing one.
    if (LiveCanvas().Image().isNull())
        RepaintLivePicture();
    QVXChartDataPtr data =
        m_model.ChartData().Data(flowVolume ? QVXFVCChartData::FlowVolume : QVXFVCChartData::VolumeTime);
    // Read before the append, as the new line piece starts here. An empty set has -1, which
    // becomes 0, so the first point starts from itself; the second then joins points 0 and 1.
    int previous = std::max(0, data->GetLastPoint(0));
    if (flowVolume)
        data->AppendPoint(0, volume, flow);
    else
        data->AppendPoint(0, time, volume);
    // Each bit names an axis edge that was passed. The branches below decide whether that widens
    // the axis, keeps the point off the picture or does not matter.
    int bits = LiveCanvas().CheckAxisBounds(1, 0);
    bool grown = false;
    bool fastUpdate = true;
    if (flowVolume)
    {
        // A point beyond a fixed maximum or left of the axis stays in the data but is not drawn
        // onto the picture.
        fastUpdate = !((m_model.properties.VolumeMax != 0 && (bits & QVXChart::XAboveMax)) ||
                       (bits & QVXChart::XBelowMin));
        // The automatic axis also widens when the flow leaves the picture, not just the volume.
        // The left edge counts only without a start volume, the lower edge only when inspiration
        // is shown. The axis gains one step per sample however far out the point is, so a distant
        // point may need several samples to come into view.
        if (m_model.properties.VolumeMax == 0 && volume != hole &&
            ((bits & (QVXChart::XAboveMax | QVXChart::YAboveMax)) ||
             ((bits & QVXChart::XBelowMin) && m_model.properties.StartVolume == 0) ||
             ((bits & QVXChart::YBelowMin) && !m_model.properties.ExpiratoryOnly)))
        {
            m_model.live.volumeAxisMax += QVXLiveAxes::VolumeStepL;
            grown = true;
        }
    }
    else
    {
        fastUpdate = !((m_model.properties.VolumeMax != 0 && (bits & QVXChart::YAboveMax)) ||
                       (bits & QVXChart::YBelowMin));
        // A fixed axis widens too: the effort may run past it.
        if ((bits & QVXChart::XAboveMax) && time != hole)
        {
            m_model.live.timeAxisMax = QVXEffortTimeAxis::LiveEnd(
                QVXEffortTimeAxis::LiveAxis(m_model.properties.TimeMax, m_model.live.timeAxisMax), time);
            grown = true;
        }
        // May apply to the same sample as the time axis above; the single repaint below then
        // covers both.
        if (m_model.properties.VolumeMax == 0 &&
            ((bits & QVXChart::YAboveMax) ||
             ((bits & QVXChart::YBelowMin) && m_model.properties.StartVolume == 0)))
        {
            m_model.live.volumeAxisMax += QVXLiveAxes::VolumeStepL;
            grown = true;
        }
    }
    // A wider axis changes the scale of everything, so the whole picture is painted again.
    // Otherwise only the piece from the previous point is added, which keeps the cost per sample
    // independent of the length of the trace.
    if (grown)
        RepaintLivePicture();
    else if (fastUpdate)
    {
        LiveCanvas().DrawNewestPoints(1, 0, previous);
        update();
    }
    // Comes last because the sample is already in the data by now and has to move together with
    // the rest.
    if (m_model.properties.VolumeMax == 0 && m_model.properties.StartVolume == 0 && volume != hole &&
        volume <= 0)
        ShiftLiveTrace(flowVolume);
}

// Start and end of a blow are found by comparing the expiring flag with its value at the previous
// sample, so a change made by RTSetExpiring takes effect with the next usable sample.
void QVXFVCCtrl::IncentiveStep(double volume)
{
    bool rising = m_model.live.expiring && !m_model.live.previousExpiring;
    bool falling = !m_model.live.expiring && m_model.live.previousExpiring;
    // Steps run from 0 to last, 0 to 19 for 20 steps. A count of 0 is taken as 1, which leaves a
    // single picture.
    int last = std::max(1, m_model.live.incentiveSteps) - 1;
    // Volume is counted from where the blow begins, not from zero.
    if (rising)
        m_model.live.referenceVolume = volume;
    // A blow that ends early falls back to the first picture, while a completed picture stays.
    if (falling && m_model.live.incentiveStep != last)
    {
        m_model.live.incentiveStep = 0;
        update();
    }
    m_model.live.previousExpiring = m_model.live.expiring;
    if (m_model.live.expiring)
    {
        // Moves on by at most one step per sample, and the reference becomes the sample's own
        // volume, so any excess is not carried over. With a step of 0.24 L and a reference of 0, a
        // sample at 0.30 advances, 0.50 does not (0.20 further) and 0.55 does (0.25 further).
        if (volume - m_model.live.referenceVolume > m_model.live.stepVolume)
        {
            m_model.live.referenceVolume = volume;
            // Tested before the step is raised, so the sound comes once on arrival and not again
            // while the last picture stays.
            if (m_model.live.incentiveStep == last - 1 &&
                m_model.properties.GraphType == QVXFVCChartData::IncentiveRooster)
                Sound().Play(ROOSTER_SOUND);
            if (m_model.live.incentiveStep < last)
                ++m_model.live.incentiveStep;
            update();
        }
    }
    else if (m_model.properties.GraphType == QVXFVCChartData::IncentiveCake &&
             ++m_model.live.cakeCounter % CAKE_FLICKER_POINTS == 0)
        update();
}

// Asks the chart and not the property, so an automatic axis gives its actual end instead of 0. The
// cast drops a fraction: 7.5 becomes 7.
short QVXFVCCtrl::GetActualVolumeAxisMax()
{
    QVXChart& chart = m_renderer.Chart();
    int16_t type = m_model.properties.GraphType;
    bool volumeAcross =
        type == QVXFVCChartData::FlowVolumeMontage || type == QVXFVCChartData::FlowVolumeOverlay ||
        type == QVXFVCChartData::PercentTLCMontage || type == QVXFVCChartData::PercentTLCOverlay;
    return short(chart.GetValue(volumeAcross ? QVX_CHART_XMax : QVX_CHART_YMax).toDouble());
}

// Stored as given; RTClear leaves out values that are not plausible when it sizes the axis.
void QVXFVCCtrl::RTSetPrevFVC(double FVC, double FEFMax)
{
    m_model.live.previousFVC = FVC;
    m_model.live.previousPeakFlow = FEFMax;
}

void QVXFVCCtrl::RTDrawBaseline(QVXFVCEffort* effort)
{
    if (effort == nullptr)
        return;
    // The baseline replaces every effort held so far. If the new one is then refused, the list
    // stays empty; a null effort has returned before this and changes nothing.
    ClearEfforts();
    if (AddEffort2(effort) < 0)
        return;
    QVXFVCChartData& chartData = m_model.ChartData();
    // Goes into set 1 because set 0 belongs to the live trace. The effort is at index 0, being the
    // only one in the list just cleared.
    chartData.LoadMeasuredEffort(1, *m_model.Efforts().GetItemAs(0), m_model.properties.PostAsDottedLine);
    QVXChartDataPtr data = chartData.Data(QVXFVCChartData::FlowVolume);
    data->SetDisplay(1, QVXChartData::Shown);
    m_model.live.baselineShown = true;
    // Finds the largest drawn volume, passing over holes, and rounds it up to whole litres for the
    // axis: 4.3 gives 5.
    double largest = 0.0;
    const std::vector<double>* xs = data->XData(1);
    for (int point = 0; point <= data->GetLastPoint(1) && point < int(xs->size()); ++point)
        if ((*xs)[size_t(point)] != chartData.Hole())
            largest = std::max(largest, (*xs)[size_t(point)]);
    m_model.live.volumeAxisMax = std::ceil(largest);
    RepaintLivePicture();
}

short QVXFVCCtrl::GetDataMaxTime() const
{
    // Set i belongs to effort i, so the number of efforts is the number of sets to search; without
    // efforts the result is 0.
    return short(m_model.ChartData().DataMaxTime(m_model.CountEfforts()));
}

void QVXFVCCtrl::RTSetExpiring(bool expiring)
{
    m_model.live.expiring = expiring;
}

void QVXFVCCtrl::RTSetPredFVC(double predictedFVC)
{
    m_model.live.predictedFVC = predictedFVC;
    // Spreads the goal evenly over the pictures: a predicted FVC of 4 L and 20 steps give 1.2 * 4
    // / 20 = 0.24 L per step.
    m_model.live.stepVolume = INCENTIVE_GOAL_SHARE * predictedFVC / std::max(1, m_model.live.incentiveSteps);
}

// Also remembers the hit effort for the two copy commands. Null when the point meets no subgraph
// with an effort.
const QVXFVCEffort* QVXFVCCtrl::ContextEffortAt(const QPointF& point)
{
    SelectContextSubgraph(m_model.HitSubgraph(point.toPoint()));
    return m_contextEffort;
}

std::string QVXFVCCtrl::ExpiratoryPointsText() const
{
    // The effort was remembered earlier and may be gone since. A changed generation means the
    // pointer must not be followed, so this test has to come before any use of it.
    if (m_contextEffort == nullptr || m_contextGeneration != m_model.Generation())
        return std::string();
    return QVXPointsText(m_contextEffort->GetFVLExpiratorySourceData());
}

std::string QVXFVCCtrl::InspiratoryPointsText() const
{
    if (m_contextEffort == nullptr || m_contextGeneration != m_model.Generation())
        return std::string();
    return QVXPointsText(m_contextEffort->GetFVLInspiratorySourceData());
}

// Montages report the subgraph that was hit. The other types have a single picture and report 0
// for any point; in real-time mode the answer is -1.
int QVXFVCCtrl::DoubleClickSubgraph(const QPoint& point) const
{
    if (m_model.drawMode == RealTimeDrawMode)
        return -1;
    int16_t type = m_model.properties.GraphType;
    bool montage = type == QVXFVCChartData::FlowVolumeMontage || type == QVXFVCChartData::VolumeTimeMontage ||
                   type == QVXFVCChartData::PercentTLCMontage;
    return montage ? m_model.HitSubgraph(point) : 0;
}

QList<QVXMenuItem> QVXFVCCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")},
            {CopyExpiratoryPoints, tr("Copy Expiratory Points")},
            {CopyInspiratoryPoints, tr("Copy Inspiratory Points")}};
}

bool QVXFVCCtrl::SelectContextSubgraph(int subgraph)
{
    // Cleared first, so a choice that fails leaves no earlier effort behind for the copy commands.
    m_contextEffort = nullptr;
    int count = m_model.CountEfforts();
    if (subgraph < 0 || count == 0)
        return false;
    // With a predicted set and further efforts, the subgraphs start at effort 1: out of three
    // efforts, subgraph 0 is effort 1, subgraph 1 is effort 2, and subgraph 2 is refused. A
    // predicted effort on its own has subgraph 0 to itself.
    int index = m_model.ChartData().PredictedSet() >= 0 && count > 1 ? subgraph + 1 : subgraph;
    if (index >= count)
        return false;
    m_contextEffort = m_model.Efforts().GetItemAs(index);
    // Has to be saved together with the pointer, as the copy commands compare it to tell whether
    // the pointer still holds.
    m_contextGeneration = m_model.Generation();
    return true;
}

// Answers the two copy commands that OwnMenu adds for points; any other command gives a null
// string.
QString QVXFVCCtrl::PointsText(int command) const
{
    if (command == CopyExpiratoryPoints)
        return QString::fromStdString(ExpiratoryPointsText());
    if (command == CopyInspiratoryPoints)
        return QString::fromStdString(InspiratoryPointsText());
    return QString();
}
