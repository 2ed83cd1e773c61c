#include "QVXComplianceRenderer.h"

#include "QVXChart.h"
#include "QVXComplianceProperties.h"

namespace
{
constexpr uint32_t BLUE = 0xFF0000;
constexpr int COUNTER_CLOCKWISE = 2;
constexpr int CLOCKWISE = 3;

double Grid(bool on, int16_t every)
{
    return on ? double(every) : 0.0;
}
} // namespace

void QVXComplianceRenderer::ApplySharedSettings(QVXChart& chart)
{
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
}

void QVXComplianceRenderer::ApplyTimeView(QVXChart& chart, const QVXComplianceProperties& p, bool titled,
                                          const TimeView& view) const
{
    const bool inverted = view.volume && p.VolumeInverted;
    QVXChartStyle marker;
    marker.colour = BLUE;
    marker.linePattern = view.markerLine;
    chart.SetMarkerStyle(marker);
    chart.SetValues(
        {{QVX_CHART_Data, QVariant::fromValue(view.left)},
         {QVX_CHART_Data2, QVariant::fromValue(view.pressure)},
         {QVX_CHART_XMin, 0.0},
         {QVX_CHART_XMax, TimeAxisMax()},
         {QVX_CHART_XOrigin, 0.0},
         {QVX_CHART_XReversed, 0},
         {QVX_CHART_YMin, view.bottom},
         {QVX_CHART_YMax, view.top},
         {QVX_CHART_YReversed, inverted ? 1 : 0},
         {QVX_CHART_YOrigin, inverted ? view.top : view.bottom},
         {QVX_CHART_Y2Min, -view.pressureMax},
         {QVX_CHART_Y2Max, view.pressureMax},
         {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
         {QVX_CHART_YLabelSpacing, double(view.volume ? p.VolumeLabelsEvery : p.FlowLabelsEvery)},
         {QVX_CHART_Y2LabelSpacing, double(p.PressureLabelsEvery)},
         {QVX_CHART_XGridSpacing, Grid(p.TimeGrid, p.TimeLabelsEvery)},
         {QVX_CHART_YGridSpacing,
          view.volume ? Grid(p.VolumeGrid, p.VolumeLabelsEvery) : Grid(p.FlowGrid, p.FlowLabelsEvery)},
         {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
         {QVX_CHART_YTitle, titled ? (view.volume ? VolumeAxisTitle() : FlowAxisTitle()) : QString()},
         {QVX_CHART_Y2Title, titled ? PressureAxisTitle() : QString()},
         // Zero pressure lies halfway up the right axis.
         {QVX_CHART_YMarker, (view.top + view.bottom) / 2.0},
         {QVX_CHART_YMarkerShow, 1},
         {QVX_CHART_XMarkerShow, 0}});
}
