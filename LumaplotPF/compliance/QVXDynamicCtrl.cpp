/*
 * Keeps the widget's palette in step with the graph type and feeds the live trace. RTClear empties
 * slot 0 of the chart objects, then RTAddPoint appends every sample to the volume, pressure, flow
 * and loop objects, whatever graph is on show. A sample that outgrows an automatic axis or lifts
 * the volume trace causes a full Refresh; otherwise only the newest point is drawn. The axis
 * maxima sit in the model's live state, where the renderer reads them too.
 */
#include "QVXDynamicCtrl.h"

#include "QVXAssert.h"
#include "QVXChartLiveCanvas.h"
#include "QVXEffortTimeAxis.h"
#include "QVXGraphFactory.h"

#include <algorithm>
#include <cmath>

namespace
{
using Data = QVXDynamicChartData;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int LIVE_SLOT = 0;
// The group numbers follow the renderer: group 1 draws what it sets as QVX_CHART_Data, group 2 the
// pressure it sets as QVX_CHART_Data2.
constexpr int FIRST_GROUP = 1;
constexpr int SECOND_GROUP = 2;

QVXGraphControlRegistrar
    dynamicRegistrar(QVXGraphControlClassOf<QVXDynamicCtrl>("QVXDynamicCtrl", "LumaplotDynamic",
                                                            "LUMAPLOTPF.LumaplotDynamicCtrl.1",
                                                            QVXDynamicCtrl::GraphTypeDynamic));
} // namespace

const QVXPropertyTable& QVXDynamicCtrl::Table()
{
    // Built once, on first use, and shared by all widgets of this class.
    static const QVXPropertyTable table = []
    {
        QVXPropertyTable t(QStringLiteral("Dynamic"), Version);
        AddComplianceProperties<QVXDynamicModel>(t);
        return t;
    }();
    return table;
}

QVXDynamicCtrl::QVXDynamicCtrl(QWidget* parent) : QVXComplianceGraphOf(parent)
{
    InitializeProperties();
}

void QVXDynamicCtrl::SetGraphType(short value)
{
    P().GraphType = QVXComplianceProperties::InRange(value, 0, PressureVolume, 0);
    // Trace colours depend on the graph type, black for the loop and red for the time graphs, so
    // the palette must follow each change.
    QVXDynamicModel::SetStyles(m_model.palette, P().GraphType);
    PropertyChanged();
}

void QVXDynamicCtrl::OnPropertiesLoaded()
{
    QVXDynamicModel::SetStyles(m_model.palette, P().GraphType);
}

void QVXDynamicCtrl::PrepareLiveSets()
{
    Data& data = m_model.ChartData();
    data.HideAll();
    for (int object = 0; object < Data::ObjectCount; ++object)
        data.Data(Data::Object(object))->SetDisplay(LIVE_SLOT, QVXChartData::Shown);
    const int solid = QVXChartLine::Solid;
    const bool loop = P().GraphType == PressureVolume;
    m_model.palette.SetDataStyle(LIVE_SLOT, loop ? BLACK : RED, solid, QVXChartPoint::None, solid, BLACK, 7,
                                 1);
    // Live pressure is dotted, unlike the solid line SetStyles gives to loaded efforts.
    m_model.palette.SetData2Style(LIVE_SLOT, BLUE, solid, QVXChartPoint::None, QVXChartLine::Dotted, BLACK, 7,
                                  1);
}

void QVXDynamicCtrl::RTClear()
{
    BeginLiveTrace();
    m_model.live.Clear(P());
    Data& data = m_model.ChartData();
    for (int object = 0; object < Data::ObjectCount; ++object)
        Data::Empty(*data.Data(Data::Object(object)), LIVE_SLOT);
    Refresh();
}

// An empty optional means nothing changed, while a lift of 0 still returns true. With a lift of 1
// a stored 0.4 becomes 1.4; holes are skipped, since a shifted marker would no longer read as a
// gap.
bool QVXDynamicCtrl::RescaleRealTimeVolume(double volume)
{
    const std::optional<double> lift = LiveVolumeLift(volume);
    if (!lift)
        return false;
    // The volume trace is lifted; the loop keeps its volumes.
    Data& data = m_model.ChartData();
    const double hole = data.Hole();
    if (std::vector<double>* ys = data.Data(Data::VolumeTime)->YData(LIVE_SLOT))
        for (double& y : *ys)
            if (y != hole)
                y += *lift;
    return true;
}

void QVXDynamicCtrl::RTAddPoint(double dTime, double dVolume, double dPressure, double dFlow)
{
    Data& data = m_model.ChartData();
    QVXComplianceLiveState& live = m_model.live;
    const double hole = data.Hole();
    // A sample that is not a number, or beyond what a patient gives, breaks
    // the trace where it falls.
    const double time = QVXLiveAxes::IsPlausibleTime(dTime) ? dTime : hole;
    const double volume = QVXLiveAxes::IsPlausibleVolume(dVolume) ? LiveVolumeOffset() + dVolume : hole;
    const double pressure = std::isfinite(dPressure) ? dPressure : hole;
    const double flow = QVXLiveAxes::IsPlausibleFlow(dFlow) ? dFlow : hole;
    // The sample is stored before the axes are checked, so a Refresh further down paints it as
    // well.
    data.Data(Data::VolumeTime)->AppendPoint(LIVE_SLOT, time, volume);
    data.Data(Data::PressureTime)->AppendPoint(LIVE_SLOT, time, pressure);
    data.Data(Data::FlowTime)->AppendPoint(LIVE_SLOT, time, flow);
    data.Data(Data::Loop)->AppendPoint(LIVE_SLOT, pressure, volume);

    bool repainted = false;
    auto grow = [&](bool grows, double& axisMax, double step)
    {
        if (!grows)
            return;
        axisMax += step;
        Refresh();
        repainted = true;
    };
    // A fixed time axis widens too, by whole steps: the breathing may run past it.
    if (time != hole && QVXEffortTimeAxis::GrowLive(live.timeAxisMax, time))
    {
        Refresh();
        repainted = true;
    }
    // A maximum of 0 in the properties means automatic; a fixed axis does not grow here.
    grow(P().PressureMax == 0 && pressure != hole && pressure > live.pressureAxisMax, live.pressureAxisMax,
         QVXComplianceLiveState::PressureStepCmH2O);
    // The flow axis runs from -max to max, so the size counts: at a maximum of 5, a flow of -6
    // widens it.
    grow(P().FlowMax == 0 && flow != hole && std::fabs(flow) > live.flowAxisMax, live.flowAxisMax,
         QVXComplianceLiveState::FlowStepLS);
    if (P().GraphType == TimePressureVolume && RescaleRealTimeVolume(volume))
    {
        Refresh();
        return;
    }
    if (repainted)
        return;
    // Must name the object the renderer puts in the first group for this graph type.
    const Data::Object first = P().GraphType == PressureVolume     ? Data::Loop
                               : P().GraphType == TimePressureFlow ? Data::FlowTime
                                                                   : Data::VolumeTime;
    DrawNewestPoint(FIRST_GROUP, first);
    if (P().GraphType != PressureVolume)
        DrawNewestPoint(SECOND_GROUP, Data::PressureTime);
}
