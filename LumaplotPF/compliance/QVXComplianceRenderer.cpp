/*
 * Sets up a chart for the compliance views in two layers: settings common to every view, then
 * those of a time view with volume or flow on the left and pressure on the right. Both layers work
 * on the same pair of coloured axis titles, which the first hides and the second places and shows.
 * The shared settings therefore come before the time view; in the other order the titles would
 * vanish.
 */
#include "QVXComplianceRenderer.h"

#include "QVXChart.h"
#include "QVXComplianceProperties.h"
#include "QVXGraphModel.h"

namespace
{
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int COUNTER_CLOCKWISE = 2;
constexpr int CLOCKWISE = 3;

// Ties the grid to the labels: switched on with labels every 5 it gives a spacing of 5.0, switched
// off 0.
double Grid(bool on, int16_t every)
{
    return on ? double(every) : 0.0;
}
} // namespace

QVXComplianceRenderer::QVXComplianceRenderer(QVXGraphModel& model, const QVXVolumeTimeProperties& properties,
                                             const QVXLiveAxes& live)
    : QVXVolumeTimeRenderer(model, properties, live),
      m_axisTitles(model.chart, VolumeAxisTitle(), RED, PressureAxisTitle(), BLUE)
{
}

void QVXComplianceRenderer::ApplySharedSettings(QVXChart& chart)
{
    // A view that is not a time view would otherwise keep the titles left by an earlier one.
    m_axisTitles.Show(false);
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
                                          const TimeView& view)
{
    // Only a volume axis can be inverted; a flow view ignores the setting.
    const bool inverted = view.volume && p.VolumeInverted;
    QVXChartStyle marker;
    marker.colour = BLUE;
    marker.linePattern = view.markerLine;
    chart.SetMarkerStyle(marker);
    // On a reversed axis the top value lies at the bottom of the picture, so the origin moves
    // there: for 0 to 8 inverted, the origin is 8 and the time axis stays below. The pressure axis
    // runs equally far to both sides of zero, which puts zero pressure level with the middle of
    // the left axis, here (8 + 0) / 2 = 4.
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(view.left)},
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
                     {QVX_CHART_YGridSpacing, view.volume ? Grid(p.VolumeGrid, p.VolumeLabelsEvery)
                                                          : Grid(p.FlowGrid, p.FlowLabelsEvery)},
                     {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
                     // The coloured titles at the axes' tops name the traces instead.
                     {QVX_CHART_YTitle, QString()},
                     {QVX_CHART_Y2Title, QString()},
                     // Zero pressure lies halfway up the right axis.
                     {QVX_CHART_YMarker, (view.top + view.bottom) / 2.0},
                     {QVX_CHART_YMarkerShow, 1},
                     {QVX_CHART_XMarkerShow, 0}});
    // The title was created with the volume text and may still hold the flow text of an earlier
    // view, so it is set on each call.
    m_axisTitles.SetLeftText(view.volume ? VolumeAxisTitle() : FlowAxisTitle());
    // An inverted volume axis has 0 at its top.
    m_axisTitles.Place(0.0, TimeAxisMax(), inverted ? 0.0 : view.top,
                       view.live ? QStringLiteral("Arial,8") : QStringLiteral("Arial,16"));
    m_axisTitles.Show(titled);
}
