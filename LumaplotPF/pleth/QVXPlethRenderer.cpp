/*
 * Prepares the model's single chart for the body-box graph and leaves the layout of the cells to
 * the montage base class. ApplyProperties sets what all cells have in common: data, axes, labels
 * and the scale of the open data. ShowSubgraph then limits the display to one effort, and the
 * aspect functions supply the proportions. Chart and chart data belong to the model, so whatever
 * is set or hidden here stays that way until it is set again.
 */
#include "QVXPlethRenderer.h"

#include "QVXPlethModel.h"

#include <QPainter>

#include <tuple>

namespace
{
constexpr int COUNTER_CLOCKWISE = 2;
constexpr int CLOCKWISE = 3;

// Rounds to a whole number first, so a negated zero maximum reads "0" and not "-0".
QString Number(double value)
{
    return QString::number(qRound64(value));
}
} // namespace

QVXPlethRenderer::QVXPlethRenderer(QVXPlethModel& model) : QVXMontageRenderer(model), m_pleth(model)
{
    QVXChart& chart = model.chart;
    // The two marks are created once and their indexes kept; ApplyProperties only moves them.
    m_inspirationMark = chart.CreateTextArea();
    m_expirationMark = chart.CreateTextArea();
    for (auto [area, text, anchor] : {std::tuple{m_inspirationMark, "I", int(QVXChartTextArea::AnchorSouth)},
                                      std::tuple{m_expirationMark, "E", int(QVXChartTextArea::AnchorNorth)}})
    {
        chart.SetTextAreaValue(area, QVX_TEXT_Strings, QStringList{QString::fromLatin1(text)});
        // Attached by value, the marks sit at box pressure 0, and their height follows the
        // mouth-pressure maximum that ApplyProperties sets.
        chart.SetTextAreaValue(area, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
        chart.SetTextAreaValue(area, QVX_TEXT_DataGroup, 1);
        chart.SetTextAreaValue(area, QVX_TEXT_Anchor, anchor);
        chart.SetTextAreaValue(area, QVX_TEXT_X, 0.0);
        chart.SetTextAreaValue(area, QVX_TEXT_Shown, 1);
    }
}

QStringList QVXPlethRenderer::BoxPressureLabels() const
{
    const QVXPlethProperties& p = m_pleth.properties;
    const double closedEnd = p.BoxPressureMaxForClosedData;
    const double openEnd = p.BoxPressureMaxForOpenData;
    // With the default maxima of 1500 and 100 this gives "-1500 / 100", "0" and "1500 / -100".
    if (p.ShowMouthPressureAxis && p.ShowFlowAxis)
        return {Number(-closedEnd) + " / " + Number(openEnd), "0",
                Number(closedEnd) + " / " + Number(-openEnd)};
    if (p.ShowFlowAxis)
        return {Number(-openEnd), "0", Number(openEnd)};
    if (p.ShowMouthPressureAxis)
        return {Number(-closedEnd), "0", Number(closedEnd)};
    // Three entries are returned even when they are empty, because ApplyProperties reads indexes 0
    // to 2.
    return {QString(), QString(), QString()};
}

void QVXPlethRenderer::ApplyProperties(const QVXRenderTarget&)
{
    QVXPlethModel& model = m_pleth;
    const QVXPlethProperties& p = model.properties;
    QVXPlethChartData& data = model.ChartData();
    const double boxMax = p.BoxPressureMaxForClosedData;
    const double mouthMax = p.MouthPressureMax;
    const double flowMax = p.FlowMax;
    const QStringList labels = BoxPressureLabels();
    QVariantList valueLabels;
    // The labels are placed in closed-data units even where they quote the open data's end, since
    // both data sets share this one x axis.
    const double places[3] = {-boxMax, 0.0, boxMax};
    for (int k = 0; k < 3; ++k)
        valueLabels.append(QVariant(QVariantList{places[k], labels[k]}));
    // The x axis runs over the closed data's range. The open data has no x axis of its own, only
    // the second y axis for flow, and is fitted to this range by the rescaling at the end. Label
    // spacings equal to the maxima go with axes that start at the negative end, which puts labels
    // at the two ends and at 0.
    model.chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.ClosedData())},
                           {QVX_CHART_Data2, QVariant::fromValue(data.OpenData())},
                           {QVX_CHART_Type, QVXChart::Plot},
                           {QVX_CHART_Type2, QVXChart::Plot},
                           {QVX_CHART_Y2Show, 1},
                           {QVX_CHART_MarginBottom, -1},
                           {QVX_CHART_MarginLeft, -1},
                           {QVX_CHART_MarginRight, -1},
                           {QVX_CHART_MarginTop, -1},
                           {QVX_CHART_XMin, -boxMax},
                           {QVX_CHART_XMax, boxMax},
                           {QVX_CHART_XOrigin, -boxMax},
                           {QVX_CHART_YMin, -mouthMax},
                           {QVX_CHART_YMax, mouthMax},
                           {QVX_CHART_YOrigin, -mouthMax},
                           {QVX_CHART_Y2Min, -flowMax},
                           {QVX_CHART_Y2Max, flowMax},
                           {QVX_CHART_XLabelSpacing, boxMax},
                           {QVX_CHART_YLabelSpacing, mouthMax},
                           {QVX_CHART_Y2LabelSpacing, flowMax},
                           {QVX_CHART_XPrecision, 0},
                           {QVX_CHART_YPrecision, 0},
                           {QVX_CHART_Y2Precision, 0},
                           {QVX_CHART_XAnnotation, 2},
                           {QVX_CHART_XValueLabels, valueLabels},
                           {QVX_CHART_XAxisShow, p.ShowBoxPressureAxis ? 1 : 0},
                           {QVX_CHART_YAxisShow, p.ShowMouthPressureAxis ? 1 : 0},
                           {QVX_CHART_Y2AxisShow, p.ShowFlowAxis ? 1 : 0},
                           {QVX_CHART_XTitle, BoxPressureTitle()},
                           {QVX_CHART_YTitle, MouthPressureTitle()},
                           {QVX_CHART_Y2Title, FlowTitle()},
                           {QVX_CHART_YTitleRotation, COUNTER_CLOCKWISE},
                           {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                           {QVX_CHART_LegendShow, p.ShowLegend ? 1 : 0}});
    // Set on each pass, as the mouth-pressure maximum may have changed since the marks were
    // created.
    model.chart.SetTextAreaValue(m_inspirationMark, QVX_TEXT_Y, mouthMax);
    model.chart.SetTextAreaValue(m_expirationMark, QVX_TEXT_Y, -mouthMax);
    data.SetAxisLines(boxMax, mouthMax);
    // The open data follow BoxPressureMaxForOpenData without a reload.
    data.RescaleOpenData(model.OpenScale());
}

int QVXPlethRenderer::SubgraphCount() const
{
    return m_pleth.CountEfforts();
}

void QVXPlethRenderer::ShowSubgraph(int i)
{
    QVXPlethChartData& data = m_pleth.ChartData();
    // Without this the sets shown for the previous cell would be drawn in this one too.
    data.HideAll();
    data.ShowSlot(i, m_pleth.properties);
}

uint32_t QVXPlethRenderer::SubgraphTitleColor(int i) const
{
    // The index is checked before the lookup, so a cell without a held effort gets 0, as does the
    // sample.
    if (m_pleth.sampleMode || i >= m_pleth.CountEfforts())
        return 0;
    return m_pleth.Efforts().GetItemAs(i)->GetGraphColor();
}

float QVXPlethRenderer::TargetAspectRatio() const
{
    return m_pleth.properties.TargetAspectRatio;
}

bool QVXPlethRenderer::MaintainDataAspectRatio() const
{
    // A mouth-pressure maximum of 0 passes its range check and would be the divisor in
    // DataAspectRatio, so it switches the fixed aspect off.
    return m_pleth.properties.MaintainAxisAspectRatio && m_pleth.properties.MouthPressureMax != 0;
}

double QVXPlethRenderer::DataAspectRatio() const
{
    // The adjustment uses a fixed ratio whatever the axis maxima are. Otherwise the defaults give
    // 1500 / 500, that is 3 box-pressure units across for each mouth-pressure unit up.
    if (m_pleth.drawMode == LineAdjustmentDrawMode)
        return LineAdjustmentAspect;
    return double(m_pleth.properties.BoxPressureMaxForClosedData) /
           double(m_pleth.properties.MouthPressureMax);
}

void QVXPlethRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    // With no effort held there is nothing to adjust, and the call goes on to the montage.
    if (m_pleth.drawMode == LineAdjustmentDrawMode && m_pleth.CountEfforts() > 0)
    {
        DrawFirstSubgraphAlone(painter, bounds, target);
        return;
    }
    QVXMontageRenderer::DrawLive(painter, bounds, target);
}

void QVXPlethRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    QVXPlethChartData& data = m_pleth.ChartData();
    // HideAll comes first because the zero lines are the only sets to be shown again; they are
    // taken from the closed data alone.
    data.HideAll();
    for (int set : {int(QVXPlethChartData::HorizontalZeroSets), int(QVXPlethChartData::VerticalZeroSets)})
        data.ClosedData()->SetDisplay(set, QVXChartData::Shown);
    m_pleth.footer.ShowLine(0);
    DrawEmptyChart(painter, bounds, target, {});
}
