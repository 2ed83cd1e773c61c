/*
 * Puts the model's chart data on a painter by setting chart properties and choosing which slot's
 * sets are visible. Axis lengths come from a fixed setting first, then from the live state in real
 * time, and otherwise from the data of all held efforts. The montage base class works through the
 * overrides here, which hand slot numbers on to the model.
 */
#include "QVXSBN2Renderer.h"

#include "QVXSBN2Model.h"

#include <QPainter>

#include <algorithm>

QVXSBN2Renderer::QVXSBN2Renderer(QVXSBN2Model& model) : QVXMontageRenderer(model), m_sbn2(model) {}

// A setting of 0 means automatic. A largest nitrogen value of 47.3 then gives an axis of 48, and
// the result is capped at 100.
double QVXSBN2Renderer::N2AxisMax() const
{
    const QVXSBN2Properties& p = m_sbn2.properties;
    if (p.N2Max != 0)
        return p.N2Max;
    if (m_sbn2.drawMode == QVX_DRAW_REALTIME)
        return m_sbn2.live.N2AxisMax;
    return std::min<double>(QVXSBN2Properties::N2Limit, m_sbn2.DataMaximum(*m_sbn2.ShownData(), false));
}

// Follows the same order as N2AxisMax, but a trace reaching 11.2 L is rounded to 12 and then
// capped at 10. The maximum is taken from the shown data, so inverting can change the axis.
double QVXSBN2Renderer::VolumeAxisMax() const
{
    const QVXSBN2Properties& p = m_sbn2.properties;
    if (p.VolumeMax != 0)
        return p.VolumeMax;
    if (m_sbn2.drawMode == QVX_DRAW_REALTIME)
        return m_sbn2.live.volumeAxisMax;
    return std::min<double>(QVXSBN2Properties::VolumeLimit, m_sbn2.DataMaximum(*m_sbn2.ShownData(), true));
}

void QVXSBN2Renderer::ApplyProperties(const QVXRenderTarget&)
{
    const QVXSBN2Properties& p = m_sbn2.properties;
    // The live graph of a test always names its axes and their units.
    const bool titled = p.ShowAxisTitles || m_sbn2.drawMode == QVX_DRAW_REALTIME;
    // The data object is set again each time, so a changed InvertVolumeData takes effect here. A
    // grid that is switched off is given a spacing of 0; otherwise its lines fall on the label
    // steps.
    m_sbn2.chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_sbn2.ShownData())},
                            {QVX_CHART_Data2, QVariant::fromValue(QVXChartDataPtr())},
                            {QVX_CHART_Type, QVXChart::Plot},
                            {QVX_CHART_FrameShow, 1},
                            {QVX_CHART_XAxisShow, 1},
                            {QVX_CHART_YAxisShow, 1},
                            {QVX_CHART_XMin, 0.0},
                            {QVX_CHART_XMax, VolumeAxisMax()},
                            {QVX_CHART_YMin, 0.0},
                            {QVX_CHART_YMax, N2AxisMax()},
                            {QVX_CHART_YOrigin, 0.0},
                            {QVX_CHART_XLabelSpacing, double(p.VolumeLabelsEvery)},
                            {QVX_CHART_YLabelSpacing, double(p.N2LabelsEvery)},
                            {QVX_CHART_XGridSpacing, p.VolumeGrid ? double(p.VolumeLabelsEvery) : 0.0},
                            {QVX_CHART_YGridSpacing, p.N2Grid ? double(p.N2LabelsEvery) : 0.0},
                            {QVX_CHART_XTitle, titled ? VolumeAxisTitle() : QString()},
                            {QVX_CHART_YTitle, titled ? N2AxisTitle() : QString()},
                            {QVX_CHART_YTitleRotation, 2},
                            {QVX_CHART_FooterStrings, QStringList()}});
}

float QVXSBN2Renderer::TargetAspectRatio() const
{
    return m_sbn2.properties.TargetAspectRatio;
}

// The cap keeps every index below this count valid for ShowSlot.
int QVXSBN2Renderer::SubgraphCount() const
{
    return std::min<int>(m_sbn2.CountEfforts(), QVXSBN2Model::MaxEfforts);
}

void QVXSBN2Renderer::ShowSubgraph(int i)
{
    m_sbn2.ShowSlot(i);
}

// The sample has no efforts behind it, so the range is checked before an item is fetched; 0 is the
// fallback colour.
uint32_t QVXSBN2Renderer::SubgraphTitleColor(int i) const
{
    if (m_sbn2.sampleMode || i < 0 || i >= m_sbn2.CountEfforts())
        return 0;
    return QVXPalette::GetColor(m_sbn2.Efforts().GetItemAs(i)->GetGraphColorIndex());
}

void QVXSBN2Renderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    // Without an effort the single-effort mode falls through to the montage drawing.
    if (m_sbn2.drawMode == SingleEffortDrawMode && m_sbn2.CountEfforts() > 0)
    {
        DrawFirstSubgraphAlone(painter, bounds, target);
        return;
    }
    QVXMontageRenderer::DrawLive(painter, bounds, target);
}

// Sets left visible by an earlier paint must be hidden first, or they would appear on the fixed
// empty axes.
void QVXSBN2Renderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    m_sbn2.HideAll();
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMin, 0.0},
                    {QVX_CHART_YMax, EmptyN2Max},
                    {QVX_CHART_XMin, 0.0},
                    {QVX_CHART_XMax, EmptyVolumeMax}});
}
