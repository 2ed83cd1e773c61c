/*
 * Translates the model's properties and chart data into settings of its one chart, which is reused
 * for each effort. ApplyProperties sets axes, titles, grids and markers for either the loop or a
 * time graph, and ShowSubgraph makes just one effort's sets visible. Axis maxima come from a fixed
 * property, the live state or the data, in that order. Visibility is held in the shared chart
 * data, so each drawing step hides all sets before it shows its own.
 */
#include "QVXDynamicRenderer.h"

#include "QVXDynamicModel.h"

#include <QPainter>

#include <algorithm>

namespace
{
using Data = QVXDynamicChartData;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t BLUE = 0xFF0000;
// Titles of the left and right axes are turned in opposite directions.
constexpr int COUNTER_CLOCKWISE = 2;
constexpr int CLOCKWISE = 3;
constexpr double PRESSURE_AXIS_POSITIVE_END = 5.0;
// Axis maxima for a graph without efforts, where there is no data to measure.
constexpr double EMPTY_TIME_S = 10.0, EMPTY_VOLUME_L = 6.0, EMPTY_PRESSURE_CMH2O = 25.0, EMPTY_FLOW_LS = 5.0;
constexpr double PRESSURE_LIMIT_CMH2O = 50.0, FLOW_LIMIT_LS = 20.0;
// The values must match QVXDynamicCtrl::GraphTypes, since both are compared with the same
// GraphType property.
enum GraphTypes
{
    VolumeView = 0,
    FlowView = 1,
    LoopView = 2,
};
} // namespace

// The renderer holds a reference to the model, so the model must outlive it.
QVXDynamicRenderer::QVXDynamicRenderer(QVXDynamicModel& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_dynamic(model)
{
}

// Only the slots below the effort count are measured. Without efforts the caller's default is
// returned instead.
double QVXDynamicRenderer::DataMax(int quantity, double empty) const
{
    const int count = m_dynamic.CountEfforts();
    return count == 0 ? empty : m_dynamic.ChartData().GetDataMax(quantity, count);
}

double QVXDynamicRenderer::DataMaximumTime() const
{
    return DataMax(0, EMPTY_TIME_S);
}

double QVXDynamicRenderer::DataMaximumVolume() const
{
    return DataMax(1, EMPTY_VOLUME_L);
}

// A fixed maximum wins, then the live axis, and only the automatic maximum is capped. With
// PressureMax 0 in a montage, data reaching 62 gives an axis of 50, and no efforts give 25.
double QVXDynamicRenderer::PressureAxisMax() const
{
    const QVXComplianceProperties& p = m_dynamic.properties;
    if (p.PressureMax != 0)
        return p.PressureMax;
    if (m_dynamic.drawMode == QVX_DRAW_REALTIME)
        return m_dynamic.live.pressureAxisMax;
    return std::min(PRESSURE_LIMIT_CMH2O, DataMax(2, EMPTY_PRESSURE_CMH2O));
}

// Works like PressureAxisMax: a fixed or live maximum is used as it is, and an automatic one stops
// at 20. The time graph mirrors the result below zero.
double QVXDynamicRenderer::FlowAxisMax() const
{
    const QVXComplianceProperties& p = m_dynamic.properties;
    if (p.FlowMax != 0)
        return p.FlowMax;
    if (m_dynamic.drawMode == QVX_DRAW_REALTIME)
        return m_dynamic.live.flowAxisMax;
    return std::min(FLOW_LIMIT_LS, DataMax(3, EMPTY_FLOW_LS));
}

void QVXDynamicRenderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXDynamicModel& model = m_dynamic;
    const QVXComplianceProperties& p = model.properties;
    const Data& data = model.ChartData();
    QVXChart& chart = model.chart;
    // The running test shows its axis titles even when the property turns them off.
    const bool titled = p.ShowAxisTitles || model.drawMode == QVX_DRAW_REALTIME;
    const double pressureMax = PressureAxisMax();
    const double volumeMax = VolumeAxisMax();
    // A spacing of 0 turns the grid off; otherwise grid lines fall on the labels.
    auto grid = [](bool on, int16_t every) { return on ? double(every) : 0.0; };
    QVXChartStyle reference;
    reference.linePattern = QVXChartLine::DashDot;
    // These settings are common to both layouts. Since the chart keeps its values between draws,
    // each branch below also sets the reversal and marker flags it does not need, or those of the
    // other layout would remain.
    chart.SetValues({{QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_Y2AxisShow, 1},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_Type2, QVXChart::Plot},
                     {QVX_CHART_YLabelEnds, 0},
                     {QVX_CHART_YTitleRotation, COUNTER_CLOCKWISE},
                     {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_FooterStrings, QStringList()}});
    if (p.GraphType == LoopView)
    {
        reference.colour = BLACK;
        chart.SetMarkerStyle(reference);
        // Pressure runs backwards along the x axis: with a maximum of 25 it goes from 5 at the
        // left to -25 at the right. The origin at 5 keeps the volume axis on the left edge, and
        // the right axis repeats the volume scale. The marker is the line of zero pressure.
        chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.Data(Data::Loop))},
                         {QVX_CHART_XMin, -pressureMax},
                         {QVX_CHART_XMax, PRESSURE_AXIS_POSITIVE_END},
                         {QVX_CHART_XReversed, 1},
                         {QVX_CHART_XOrigin, PRESSURE_AXIS_POSITIVE_END},
                         {QVX_CHART_YMin, 0.0},
                         {QVX_CHART_YMax, volumeMax},
                         {QVX_CHART_YReversed, 0},
                         {QVX_CHART_YOrigin, 0.0},
                         {QVX_CHART_Y2Min, 0.0},
                         {QVX_CHART_Y2Max, volumeMax},
                         {QVX_CHART_XLabelSpacing, double(p.PressureLabelsEvery)},
                         {QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery)},
                         {QVX_CHART_Y2LabelSpacing, double(p.VolumeLabelsEvery)},
                         {QVX_CHART_XGridSpacing, grid(p.PressureGrid, p.PressureLabelsEvery)},
                         {QVX_CHART_YGridSpacing, grid(p.VolumeGrid, p.VolumeLabelsEvery)},
                         {QVX_CHART_XTitle, titled ? PressureAxisTitle() : QString()},
                         {QVX_CHART_YTitle, titled ? VolumeAxisTitle() : QString()},
                         {QVX_CHART_Y2Title, titled ? VolumeAxisTitle() : QString()},
                         {QVX_CHART_XMarker, 0.0},
                         {QVX_CHART_XMarkerShow, 1},
                         {QVX_CHART_YMarkerShow, 0}});
        return;
    }
    const bool volume = p.GraphType == VolumeView;
    const double top = volume ? volumeMax : FlowAxisMax();
    // Flow has both signs, so its axis is symmetric, for example -5 to 5, while volume starts at
    // 0.
    const double bottom = volume ? 0.0 : -top;
    // Only volume can be turned upside down. The origin then moves to the top value, which lies at
    // the bottom edge, so the time axis stays there.
    const bool inverted = volume && p.VolumeInverted;
    reference.colour = BLUE;
    chart.SetMarkerStyle(reference);
    // The right axis runs from -pressureMax to pressureMax, so its zero is at mid-height. The
    // marker is given in left axis units: 3 for a volume axis of 0 to 6, and 0 for a flow axis of
    // -5 to 5.
    chart.SetValues(
        {{QVX_CHART_Data, QVariant::fromValue(data.Data(volume ? Data::VolumeTime : Data::FlowTime))},
         {QVX_CHART_Data2, QVariant::fromValue(data.Data(Data::PressureTime))},
         {QVX_CHART_XMin, 0.0},
         {QVX_CHART_XMax, TimeAxisMax()},
         {QVX_CHART_XReversed, 0},
         {QVX_CHART_XOrigin, 0.0},
         {QVX_CHART_YMin, bottom},
         {QVX_CHART_YMax, top},
         {QVX_CHART_YReversed, inverted ? 1 : 0},
         {QVX_CHART_YOrigin, inverted ? top : bottom},
         {QVX_CHART_Y2Min, -pressureMax},
         {QVX_CHART_Y2Max, pressureMax},
         {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
         {QVX_CHART_YLabelSpacing, double(volume ? p.VolumeLabelsEvery : p.FlowLabelsEvery)},
         {QVX_CHART_Y2LabelSpacing, double(p.PressureLabelsEvery)},
         {QVX_CHART_XGridSpacing, grid(p.TimeGrid, p.TimeLabelsEvery)},
         {QVX_CHART_YGridSpacing,
          volume ? grid(p.VolumeGrid, p.VolumeLabelsEvery) : grid(p.FlowGrid, p.FlowLabelsEvery)},
         {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
         {QVX_CHART_YTitle, titled ? (volume ? VolumeAxisTitle() : FlowAxisTitle()) : QString()},
         {QVX_CHART_Y2Title, titled ? PressureAxisTitle() : QString()},
         // Zero pressure lies halfway up the right axis.
         {QVX_CHART_YMarker, (top + bottom) / 2.0},
         {QVX_CHART_YMarkerShow, 1},
         {QVX_CHART_XMarkerShow, 0}});
}

int QVXDynamicRenderer::SubgraphCount() const
{
    return m_dynamic.CountEfforts();
}

// Set i of each object belongs to effort i. All sets are hidden first, or the effort drawn before
// would show through.
void QVXDynamicRenderer::ShowSubgraph(int i)
{
    Data& data = m_dynamic.ChartData();
    data.HideAll();
    const int16_t type = m_dynamic.properties.GraphType;
    if (type == LoopView)
    {
        data.Data(Data::Loop)->SetDisplay(i, QVXChartData::Shown);
        return;
    }
    data.Data(Data::PressureTime)->SetDisplay(i, QVXChartData::Shown);
    data.Data(type == VolumeView ? Data::VolumeTime : Data::FlowTime)->SetDisplay(i, QVXChartData::Shown);
}

// The index is checked before the lookup, so a subgraph without an effort gets a black title.
uint32_t QVXDynamicRenderer::SubgraphTitleColor(int i) const
{
    return i < m_dynamic.CountEfforts() ? m_dynamic.Efforts().GetItemAs(i)->GetGraphColor() : BLACK;
}

// The background is filled in every mode, which leaves a blank area when no graph follows. The
// call names the base class because a plain DrawLive would come back to this override.
void QVXDynamicRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    // Draw modes other than real time show no graph.
    if (m_dynamic.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}

// With all sets hidden only the bare chart remains, and without efforts its automatic axes use the
// defaults above.
void QVXDynamicRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    m_dynamic.ChartData().HideAll();
    m_dynamic.footer.ShowLine(0);
    DrawEmptyChart(painter, bounds, target, {});
}
