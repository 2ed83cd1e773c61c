/*
 * Copies the model's display choices into its chart, settles both axis ends, paints, then leaves
 * the result in the model. Draw changes the model it refers to, so the rectangle, layout and
 * sub-graph count it stores describe the latest painting.
 */
#include "QVXFlowCalRenderer.h"

#include "QVXEffortTimeAxis.h"
#include "QVXFlowCalModel.h"

#include <QPainter>

#include <algorithm>

void QVXFlowCalRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVXFlowCalModel& model = m_model;
    const QVXFlowCalProperties& p = model.properties;
    QVXChart& chart = model.chart;
    // Repaint stays off until the last setting is in, then goes back on before the chart is drawn.
    chart.SetValue(QVX_CHART_Repaint, 0);
    model.title.SetShowTitle(model.showTitle);
    model.title.SetShowSubtitle(model.showSubtitle);
    model.palette.ApplyStyles(target.monochrome);

    QVXEffortTimeAxis::Axis axis;
    axis.fixedEnd = p.TimeMax;
    axis.automaticEnd = std::min(model.DataMax(QVXFlowCalModel::TimeAxis), TimeAxisLimitS);
    // With a calibration the uncapped maximum is passed on as well: data ending at 75 gives
    // automaticEnd 60 and effortEnd 75.
    if (model.HasCalibration())
        axis.effortEnd = model.DataMax(QVXFlowCalModel::TimeAxis);
    const double timeMax = QVXEffortTimeAxis::End(axis);
    // A VolumeMax of 0 means automatic: data up to 12.3 ends the axis at 10, data up to 8.2 at
    // 8.2. A nonzero property is taken as it is, without the cap.
    const double volumeMax = p.VolumeMax != 0
                                 ? double(p.VolumeMax)
                                 : std::min(model.DataMax(QVXFlowCalModel::VolumeAxis), VolumeAxisLimitL);
    chart.SetValues({{QVX_CHART_YMax, volumeMax},
                     {QVX_CHART_XMin, double(p.TimeMin)},
                     {QVX_CHART_XMax, timeMax},
                     {QVX_CHART_YAxisMaxHint, volumeMax}});
    chart.SetValue(QVX_CHART_XTitle, p.ShowAxisTitles ? QVXFlowCalModel::TimeAxisTitle() : QString());
    chart.SetValue(QVX_CHART_YTitle, p.ShowAxisTitles ? QVXFlowCalModel::VolumeAxisTitle() : QString());
    chart.SetValue(QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery));
    chart.SetValue(QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery));
    chart.SetValue(QVX_CHART_XGridSpacing, p.TimeGrid ? 1.0 : 0.0);
    chart.SetValue(QVX_CHART_YGridSpacing, p.VolumeGrid ? 1.0 : 0.0);
    model.title.SetColor(0);
    model.title.Apply(0, target.monochrome);
    chart.SetValue(QVX_CHART_Repaint, 1);

    model.subgraphRects = {bounds.toRect()};
    model.subgraphLayouts = {chart.Draw(painter, bounds)};
    model.subgraphCount = 1;
}
