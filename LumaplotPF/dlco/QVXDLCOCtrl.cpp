#include "QVXDLCOCtrl.h"

#include "QVXAssert.h"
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
constexpr uint32_t LIGHT_GREY = 0xC0C0C0;
constexpr int VERTICAL_BAR = 7;
constexpr int WINDOW_MARK_SIZE = 11;
constexpr double NO_TOP = -999999.0;
constexpr int LIVE_SET = 1;

QVXGraphControlRegistrar dlcoRegistrar(QVXGraphControlClassOf<QVXDLCOCtrl>("QVXDLCOCtrl", "LumaplotDLCO",
                                                                           "LUMAPLOTPF.LumaplotDLCOCtrl.1",
                                                                           QVXDLCOCtrl::GraphTypeDLCO));
} // namespace

const QVXPropertyTable& QVXDLCOCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXDLCOProperties;
        using M = QVXDLCOModel;
        QVXPropertyTable t(QStringLiteral("DLCO"), Version);
        t.AddOwn<M>("GraphType", T::Short, &P::GraphType);
        t.AddOwn<M>("TimeVolumeMax", T::Short, &P::TimeVolumeMax);
        t.AddOwn<M>("TimeVolumeGrid", T::Bool, &P::TimeVolumeGrid);
        t.AddOwn<M>("TimeVolumeLabelsEvery", T::Short, &P::TimeVolumeLabelsEvery);
        t.AddOwn<M>("TimeVoltageMax", T::Short, &P::TimeVoltageMax);
        t.AddOwn<M>("TimeVoltageGrid", T::Bool, &P::TimeVoltageGrid);
        t.AddOwn<M>("TimeVoltageLabelsEvery", T::Short, &P::TimeVoltageLabelsEvery);
        t.AddOwn<M>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<M>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<M>("VolumeInverted", T::Bool, &P::VolumeInverted);
        t.AddOwn<M>("VoltageGrid", T::Bool, &P::VoltageGrid);
        QVXCommonProperties::AddDisplay<M>(t, &P::TargetAspectRatio);
        t.AddOwn<M>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        QVXCommonProperties::AddFiltersAndDrawMode<M>(t);
        const uint32_t v1_16 = QVXPropertyTable::MakeVersion(1, 16);
        t.AddOwn<M>("StartVolume", T::Long, &P::StartVolume).sinceVersion = v1_16;
        t.AddOwn<M>("TimeMin", T::Short, &P::TimeMin).sinceVersion = v1_16;
        const uint32_t v1_9 = QVXPropertyTable::MakeVersion(1, 9);
        t.AddFilter(QStringLiteral("AllSelectedPreFilter"), &QVXEffortFilters::AllSelectedPreFilter)
            .sinceVersion = v1_9;
        t.AddFilter(QStringLiteral("AllSelectedPostFilter"), &QVXEffortFilters::AllSelectedPostFilter)
            .sinceVersion = v1_9;
        return t;
    }();
    return table;
}

QVXDLCOCtrl::QVXDLCOCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The graph grows its live axes itself; a point beyond a fixed one is clipped.
    SetLiveWindowFixed(true);
    InitializeProperties();
}

QVXDLCOCtrl::~QVXDLCOCtrl()
{
    DetachCalcObject();
}

// --- Properties ---

void QVXDLCOCtrl::SetTimeVolumeMax(short value)
{
    SetProperty(P().TimeVolumeMax, QVXDLCOProperties::SanitizeTimeMax(value));
}

void QVXDLCOCtrl::SetTimeVolumeLabelsEvery(short value)
{
    SetProperty(P().TimeVolumeLabelsEvery, QVXDLCOProperties::SanitizeTimeVolumeLabelsEvery(value));
}

void QVXDLCOCtrl::SetTimeVoltageMax(short value)
{
    SetProperty(P().TimeVoltageMax, QVXDLCOProperties::SanitizeTimeMax(value));
}

void QVXDLCOCtrl::SetTimeVoltageLabelsEvery(short value)
{
    SetProperty(P().TimeVoltageLabelsEvery, QVXDLCOProperties::SanitizeTimeVoltageLabelsEvery(value));
}

void QVXDLCOCtrl::SetVolumeMax(short value)
{
    SetLiveAxisMax(P().VolumeMax, QVXDLCOProperties::SanitizeVolumeMax(value), m_model.live.volumeAxisMax,
                   m_model.live.savedVolumeAxisMax);
}

void QVXDLCOCtrl::SetVolumeLabelsEvery(short value)
{
    SetProperty(P().VolumeLabelsEvery, QVXDLCOProperties::SanitizeVolumeLabelsEvery(value));
}

void QVXDLCOCtrl::SetTargetAspectRatio(float value)
{
    SetProperty(P().TargetAspectRatio, QVXDLCOProperties::SanitizeTargetAspectRatio(value));
}

void QVXDLCOCtrl::SetStartVolume(int millilitres)
{
    SetModifiedFlag();
    P().StartVolume = millilitres;
}

// --- Efforts ---

int32_t QVXDLCOCtrl::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                               const std::vector<uint8_t>& SVCRawData, const std::vector<uint8_t>& gasRawData,
                               double SVC)
{
    return m_model.AddEffort(time, testMode, SVCRawData, gasRawData, SVC);
}

bool QVXDLCOCtrl::Draw()
{
    m_contextEffort = -1;
    bool drawn = m_model.Draw();
    update();
    return drawn;
}

bool QVXDLCOCtrl::LoadVisitData(IQVXExCalc& server)
{
    m_contextEffort = -1;
    m_model.LoadFromServer(server);
    return true;
}

short QVXDLCOCtrl::GetDataMaxTime() const
{
    const QVXChartData& data = P().GraphType == QVXDLCOProperties::VolumeTime
                                   ? *m_model.ChartData().VolumeData()
                                   : *m_model.ChartData().VoltageData();
    return short(QVXDLCOChartData::DataMaximum(data, m_model.CountEfforts(), true));
}

// --- Draw modes ---

bool QVXDLCOCtrl::AcceptsDrawMode(short) const
{
    // The single-effort view of the voltage-time graph stays until the graph type changes.
    return !(P().GraphType != QVXDLCOProperties::VolumeTime && GetDrawMode() == SingleEffortDrawMode);
}

void QVXDLCOCtrl::OnDrawModeChanged(short previousMode)
{
    // The single-effort view keeps the live graph's font and picture.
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
    QVXDLCOChartData& data = m_model.ChartData();
    data.HideAll();
    if (P().GraphType == QVXDLCOProperties::VolumeTime)
        data.VolumeData()->SetDisplay(LIVE_SET, QVXChartData::Shown);
    else
        for (int set : {int(QVXDLCOChartData::PreAnalysisSet), LIVE_SET,
                        int(QVXDLCOChartData::PreTangentSets), int(QVXDLCOChartData::GasTangentSets)})
        {
            data.Empty(data.VoltageData(), set);
            data.VoltageData()->SetDisplay(set, QVXChartData::Shown);
        }
    m_model.palette.SetDataStyle(LIVE_SET, LiveColour, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7,
                                 1);
    SetShowTitle(false);
    SetShowSubtitle(false);
    m_model.title.SetColor(BLACK);
    m_model.title.SetTitle(QStringLiteral("Testing"));
}

// --- Real time ---

double QVXDLCOCtrl::GetRealTimeBase() const
{
    return m_model.live.VolumeOffset(P().StartVolume, P().VolumeMax);
}

void QVXDLCOCtrl::SetLiveStyles()
{
    QVXPalette& palette = m_model.palette;
    for (int set : {QVXDLCOChartData::Line100Sets, QVXDLCOChartData::FirstMarkerSets,
                    QVXDLCOChartData::SecondMarkerSets, QVXDLCOChartData::EndTidalSets})
        palette.SetDataStyle(set, BLACK, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7, 1);
    for (int set : {QVXDLCOChartData::Line85Sets, QVXDLCOChartData::ThirdMarkerSets})
        palette.SetDataStyle(set, BLACK, QVXChartLine::Dotted, 1, QVXChartLine::Dotted, BLACK, 7, 1);
    palette.SetDataStyle(QVXDLCOChartData::WindowSets, BLACK, QVXChartLine::None, VERTICAL_BAR,
                         QVXChartLine::None, BLACK, WINDOW_MARK_SIZE, 1);
}

void QVXDLCOCtrl::RTClear()
{
    BeginLiveTrace();
    QVXDLCOLiveState& live = m_model.live;
    live.N2PeakFinished = false;
    QVXDLCOChartData& data = m_model.ChartData();
    if (P().GraphType == QVXDLCOProperties::VolumeTime)
    {
        live.Clear(P().TimeVolumeMax, P().VolumeMax, live.previousSVC);
        for (int set : {QVXDLCOChartData::TraceSets, QVXDLCOChartData::FirstMarkerSets,
                        QVXDLCOChartData::SecondMarkerSets, QVXDLCOChartData::Line85Sets,
                        QVXDLCOChartData::Line100Sets, QVXDLCOChartData::WindowSets,
                        QVXDLCOChartData::ThirdMarkerSets, QVXDLCOChartData::EndTidalSets})
            data.Empty(data.VolumeData(), set);
        SetLiveStyles();
        Refresh();
        return;
    }
    live.voltageTimeAxisMax =
        P().TimeVoltageMax != 0 ? double(P().TimeVoltageMax) : QVXDLCOLiveState::AutomaticVoltageTimeS;
    QVXChartDataPtr voltage = data.VoltageData();
    data.Empty(voltage, LIVE_SET);
    data.Empty(voltage, QVXDLCOChartData::GasTangentSets);
    if (m_model.HasPreAnalysisData())
    {
        data.PlotPreAnalysis(m_model.PreAnalysis().GetGasSourceData(), QVXDLCOChartData::PreTangentSets);
        m_model.palette.SetDataStyle(QVXDLCOChartData::PreTangentSets, LIGHT_GREY, QVXChartLine::Solid, 1,
                                     QVXChartLine::Solid, BLACK, 7, 1);
        m_model.palette.SetDataStyle(QVXDLCOChartData::PreAnalysisSet, LIGHT_GREY, QVXChartLine::Solid, 1,
                                     QVXChartLine::ShortDash, BLACK, 7, 1);
    }
    else
    {
        data.Empty(voltage, QVXDLCOChartData::PreAnalysisSet);
        data.Empty(voltage, QVXDLCOChartData::PreTangentSets);
    }
    Refresh();
}

bool QVXDLCOCtrl::AdjustRealTimeVolumeScale(double volume)
{
    if (GetDrawMode() != RealTimeDrawMode)
    {
        QVX_REPORT("Invalid draw mode: %d.", int(GetDrawMode()));
        return false;
    }
    QVXDLCOChartData& chartData = m_model.ChartData();
    if (P().VolumeMax != 0 || volume == chartData.Hole())
        return false;
    QVXDLCOLiveState& live = m_model.live;
    if (live.GrowVolumeAxis(volume))
        return true;
    if (volume > 0.0 || P().StartVolume != 0)
        return false;
    const double lift = live.LiftAboveZero(volume);
    QVXChartDataPtr data = chartData.VolumeData();
    if (std::vector<double>* ys = data->YData(QVXDLCOChartData::TraceSets))
        for (double& y : *ys)
            if (y != chartData.Hole())
                y += lift;
    for (int set :
         {QVXDLCOChartData::Line100Sets, QVXDLCOChartData::Line85Sets, QVXDLCOChartData::EndTidalSets})
        if (data->IsShown(set) && data->GetNumPoints(set) >= 2)
        {
            const double level = data->GetYElement(set, 0) + lift;
            data->SetYElement(set, 0, level);
            data->SetYElement(set, 1, level);
        }
    if (data->IsShown(QVXDLCOChartData::WindowSets))
        for (int point = 0; point < std::min(2, data->GetNumPoints(QVXDLCOChartData::WindowSets)); ++point)
            data->SetYElement(QVXDLCOChartData::WindowSets, point,
                              data->GetYElement(QVXDLCOChartData::WindowSets, point) + lift);
    return true;
}

void QVXDLCOCtrl::RTAddPoint(double dTime, double dY)
{
    QVXDLCOLiveState& live = m_model.live;
    const bool drawn = UsesLivePicture();
    const bool volumeTime = P().GraphType == QVXDLCOProperties::VolumeTime;
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the line and moves no axis.
    if (!QVXLiveAxes::IsPlausibleTime(dTime) || !std::isfinite(dY) ||
        (volumeTime && !QVXLiveAxes::IsPlausibleVolume(dY)))
    {
        QVXChartDataPtr data =
            volumeTime ? m_model.ChartData().VolumeData() : m_model.ChartData().VoltageData();
        data->AppendPoint(LIVE_SET, data->GetHole(), data->GetHole());
        return;
    }
    if (volumeTime)
    {
        QVXChartDataPtr data = m_model.ChartData().VolumeData();
        const int previous = data->GetLastPoint(LIVE_SET);
        data->AppendPoint(LIVE_SET, dTime, dY + GetRealTimeBase());
        // A fixed axis widens too: the manoeuvre may run past it.
        const bool grown = QVXEffortTimeAxis::GrowLive(live.timeAxisMax, dTime);
        if (AdjustRealTimeVolumeScale(data->GetYElement(LIVE_SET, data->GetLastPoint(LIVE_SET))) || grown)
            Refresh();
        else if (drawn)
        {
            LiveCanvas().DrawNewestPoints(1, LIVE_SET, previous);
            update();
        }
        return;
    }
    QVXChartDataPtr data = m_model.ChartData().VoltageData();
    double voltage = live.N2PeakFinished ? dY * QVXDLCOChartData::GasGain : dY;
    voltage = std::clamp(voltage, QVXDLCOChartData::VoltageMin, QVXDLCOChartData::VoltageMax);
    const int previous = data->GetLastPoint(LIVE_SET);
    data->AppendPoint(LIVE_SET, dTime, voltage);
    if (QVXEffortTimeAxis::GrowLive(live.voltageTimeAxisMax, dTime))
    {
        Refresh();
        return;
    }
    if (drawn)
    {
        LiveCanvas().DrawNewestPoints(1, LIVE_SET, previous);
        update();
    }
}

void QVXDLCOCtrl::RTMarkUpSVCGraph(const QVXDLCOSVCSourceData* sourceData, double dSVC, int32_t)
{
    if (sourceData == nullptr)
    {
        QVX_REPORT("%s", "DLCO SVC source data does not exist.");
        return;
    }
    const QVXDLCOSVCSourceData& source = *sourceData;
    QVXDLCOChartData& chartData = m_model.ChartData();
    QVXChartDataPtr data = chartData.VolumeData();
    const double base = GetRealTimeBase();
    const std::vector<double>* volumes = source.GetChannelData(CHAN_Volume);
    const std::vector<double>* times = source.GetChannelData(CHAN_Time);
    const size_t count =
        volumes != nullptr && times != nullptr ? std::min(volumes->size(), times->size()) : 0;
    double top = NO_TOP;
    for (size_t k = 0; k < count; ++k)
        top = std::max(top, (*volumes)[k] + base);

    auto showLine = [&](int set, double x0, double y0, double x1, double y1)
    {
        chartData.SetLine(data, set, x0, y0, x1, y1);
        data->SetDisplay(set, QVXChartData::Shown);
    };
    for (auto [set, share] :
         {std::pair{QVXDLCOChartData::Line100Sets, 1.0}, std::pair{QVXDLCOChartData::Line85Sets, 0.85}})
    {
        if (dSVC != 0.0 && dSVC < top)
            showLine(set, QVXDLCOChartData::SVCLineStartS, top - share * dSVC, QVXDLCOChartData::SVCLineEndS,
                     top - share * dSVC);
        else
            chartData.Empty(data, set);
    }
    for (auto [set, time] : {std::pair{QVXDLCOChartData::ThirdMarkerSets, source.GetMark5()},
                             std::pair{QVXDLCOChartData::FirstMarkerSets, source.GetMark1()},
                             std::pair{QVXDLCOChartData::SecondMarkerSets, source.GetMark2()}})
    {
        if (time > 0.0)
            showLine(set, time, 0.0, time, QVXDLCOChartData::MarkerTopL);
        else
            chartData.Empty(data, set);
    }
    if (source.GetMark3Time() > 0.0 && source.GetMark4Time() > 0.0)
    {
        chartData.Empty(data, QVXDLCOChartData::WindowSets);
        bool appended = false;
        for (double windowTime : {source.GetMark3Time(), source.GetMark4Time()})
            for (size_t k = 0; k < count; ++k)
                if ((*times)[k] >= windowTime)
                {
                    data->AppendPoint(QVXDLCOChartData::WindowSets, windowTime, (*volumes)[k] + base);
                    appended = true;
                    break;
                }
        if (appended)
            data->SetDisplay(QVXDLCOChartData::WindowSets, QVXChartData::Shown);
    }
    double start = 0.0, end = 0.0;
    const double level = QVXDLCOChartData::EndTidalLine(source, source.GetMark5Volume(), start, end) + base;
    if (source.GetMark5Volume() > 0.0 && end > start)
        showLine(QVXDLCOChartData::EndTidalSets, start, level, end, level);
    else
        chartData.Empty(data, QVXDLCOChartData::EndTidalSets);
    if (data->IsShown(QVXDLCOChartData::Line100Sets) && data->GetNumPoints(QVXDLCOChartData::Line100Sets) > 0)
        AdjustRealTimeVolumeScale(top - dSVC);
    Refresh();
}

void QVXDLCOCtrl::AdjustIC(double dNewValue)
{
    if (GetDrawMode() != SingleEffortDrawMode || !std::isfinite(dNewValue))
        return;
    QVXChartDataPtr data = m_model.ChartData().VolumeData();
    const double level = dNewValue - m_model.LiftOf(0).lowestFraction;
    for (int point = 0; point < std::min(2, data->GetNumPoints(QVXDLCOChartData::EndTidalSets)); ++point)
        data->SetYElement(QVXDLCOChartData::EndTidalSets, point, level);
    update();
}

// --- Mouse and menu ---

QList<QVXMenuItem> QVXDLCOCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")},
            {CopySVCPoints, tr("Copy SVC Points")},
            {CopyChromatographPoints, tr("Copy Chromatograph Points")}};
}

bool QVXDLCOCtrl::SelectContextSubgraph(int subgraph)
{
    m_contextEffort = subgraph >= 0 && subgraph < m_model.CountEfforts() ? subgraph : -1;
    return m_contextEffort >= 0;
}

const QVXDLCOEffort* QVXDLCOCtrl::ContextEffortAt(const QPoint& point)
{
    SelectContextSubgraph(m_model.HitSubgraph(point));
    return m_contextEffort >= 0 ? m_model.Efforts().GetItemAs(m_contextEffort) : nullptr;
}

QString QVXDLCOCtrl::PointsText(int command) const
{
    if (m_contextEffort < 0 || m_contextEffort >= m_model.CountEfforts())
        return QString();
    const QVXDLCOEffort& effort = *m_model.Efforts().GetItemAs(m_contextEffort);
    if (command == CopySVCPoints)
        return QString::fromStdString(
            QVXPointsText(effort.GetSVCSourceData(), m_model.LiftOf(m_contextEffort).displayLift));
    if (command == CopyChromatographPoints)
        return QString::fromStdString(QVXPointsText(effort.GetGasSourceData()));
    return QString();
}
