/*
 * Styles the model's chart for the target with repainting off, draws it into the bounds and stores
 * the resulting rectangle and layout in the model.
 */
#include "QVXFEV1LungAgeRenderer.h"

#include "QVXFEV1LungAgeModel.h"

#include <QPainter>

void QVXFEV1LungAgeRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVXChart& chart = m_model.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    m_model.palette.ApplyStyles(target.monochrome);
    m_model.title.Apply(0, target.monochrome);
    chart.SetValue(QVX_CHART_Repaint, 1);
    m_model.subgraphRects = {bounds.toRect()};
    m_model.subgraphLayouts = {chart.Draw(painter, bounds)};
    m_model.subgraphCount = 1;
}
