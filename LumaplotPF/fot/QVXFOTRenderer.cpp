/*
 * Draws coherence as bars and the reference as a plot over one frequency range, with a cell per
 * effort. ApplyProperties sets what the cells have in common; ShowSubgraph then leaves just one
 * effort's set visible in the data they share. DrawEmpty handles a graph without efforts, and
 * DrawLive lets only real-time mode through to the base class.
 */
#include "QVXFOTRenderer.h"

#include "QVXFOTCoherenceModel.h"

#include <QPainter>

namespace
{
constexpr int COUNTER_CLOCKWISE = 2;
} // namespace

QVXFOTRenderer::QVXFOTRenderer(QVXFOTCoherenceModel& model) : QVXMontageRenderer(model), m_fot(model) {}

void QVXFOTRenderer::ApplyProperties(const QVXRenderTarget&)
{
    const bool titled = m_fot.properties.ShowAxisTitles;
    QVXChart& chart = m_fot.chart;
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_fot.Coherence())},
                     {QVX_CHART_Data2, QVariant::fromValue(m_fot.Reference())},
                     {QVX_CHART_Type, QVXChart::Bar},
                     {QVX_CHART_Type2, QVXChart::Plot},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_XMin, FrequencyAxisMinHz},
                     {QVX_CHART_XMax, FrequencyAxisMaxHz},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_YMax, 1.0},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_Y2Max, 1.0},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_YPrecision, 1},
                     {QVX_CHART_Y2Precision, 1},
                     {QVX_CHART_XTitle, titled ? FrequencyAxisTitle() : QString()},
                     {QVX_CHART_YTitle, titled ? CoherenceAxisTitle() : QString()},
                     {QVX_CHART_YTitleRotation, COUNTER_CLOCKWISE},
                     {QVX_CHART_FooterStrings, QStringList()}});
    // Flat bars.
    chart.SetBar3D(0, 0.0, 0.0);
    chart.SetDataAspect(0.0);
}

int QVXFOTRenderer::SubgraphCount() const
{
    return m_fot.CountEfforts();
}

// The cells share one data object, so each call replaces the choice of the one before: with 3
// sets, i = 1 gives hidden, shown, hidden.
void QVXFOTRenderer::ShowSubgraph(int i)
{
    QVXChartData& coherence = *m_fot.Coherence();
    for (int set = 0; set < coherence.GetNumSets(); ++set)
        coherence.SetDisplay(set, set == i ? QVXChartData::Shown : QVXChartData::Hidden);
}

uint32_t QVXFOTRenderer::SubgraphTitleColor(int i) const
{
    // The header takes the colour of the effort drawn below it.
    const QVXFOTEffort* effort = i < m_fot.CountEfforts() ? m_fot.Efforts().GetItemAs(i) : nullptr;
    // Black when i lies past the held efforts; the count is tested above so that GetItemAs is not
    // asked for one of those.
    return effort != nullptr ? QVXPalette::GetColor(effort->GetGraphColorIndex()) : 0x000000;
}

float QVXFOTRenderer::TargetAspectRatio() const
{
    return m_fot.properties.TargetAspectRatio;
}

void QVXFOTRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // No set has the index -1, so this hides them all and no bars of an earlier cell appear in the
    // empty chart.
    ShowSubgraph(-1);
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_YMin, 0.0},
                    {QVX_CHART_YMax, 1.0},
                    {QVX_CHART_XMin, FrequencyAxisMinHz},
                    {QVX_CHART_XMax, FrequencyAxisMaxHz}});
}

void QVXFOTRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Filled before the mode is tested, so in a mode other than real time a blank white area
    // replaces the former picture.
    painter.fillRect(bounds, Qt::white);
    // Other draw modes draw no graph.
    if (m_fot.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}
