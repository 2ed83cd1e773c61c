/*
 * Turns the model's settings and efforts into chart settings and draws either a time graph per
 * effort or one overlay of all efforts. ApplyProperties picks the graph type and configures the
 * one chart that both types share, so each configuration also resets what the other changed, such
 * as the markers and the X origin. The axis maxima come from the settings first, then from live
 * state or loaded data. DrawInsteadOfMontage takes over for the overlay, while the time graphs go
 * through the montage of the base class.
 */
#include "QVXMIPMEPRenderer.h"

#include "QVXAssert.h"
#include "QVXMIPMEPModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// Colours hold red in the lowest byte and blue in the third, so 0x0000FF is red.
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
// The overlay is always drawn into one cell of this ratio.
constexpr float OVERLAY_RATIO = 1.0f;
constexpr int CLOCKWISE = 3;

// Style of the zero-pressure line: horizontal and blue like the pressure title in the time graph,
// vertical and black in the overlay.
QVXChartStyle MarkerStyle(uint32_t colour)
{
    QVXChartStyle style;
    style.linePattern = QVXChartLine::DashDot;
    style.colour = colour;
    style.width = 1;
    return style;
}
} // namespace

// The text and colours of the axis titles are fixed here; ConfigureTimeGraph places them and sets
// their visibility, and the overlay hides them.
QVXMIPMEPRenderer::QVXMIPMEPRenderer(QVXMIPMEPModel& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_mipmep(model),
      m_axisTitles(model.chart, VolumeAxisTitle(), RED, PressureAxisTitle(), BLUE)
{
}

bool QVXMIPMEPRenderer::IsOverlay() const
{
    return m_mipmep.properties.GraphType == QVXMIPMEPProperties::PressurePercentTLC;
}

double QVXMIPMEPRenderer::DataMaximumTime() const
{
    // Rounds up to whole seconds, so a longest effort of 12.3 s gives an axis of 13 s. Without
    // positive times the empty-axis length is used.
    const double largest =
        m_mipmep.ChartData().DataMax(QVXMIPMEPChartData::TimeAxis, m_mipmep.CountEfforts());
    return largest > 0.0 ? std::ceil(largest) : EmptyTimeAxisS;
}

double QVXMIPMEPRenderer::DataMaximumVolume() const
{
    const double largest =
        m_mipmep.ChartData().DataMax(QVXMIPMEPChartData::VolumeAxis, m_mipmep.CountEfforts());
    return largest > 0.0 ? std::ceil(largest) : EmptyVolumeAxisL;
}

// Half the width of the symmetric pressure axis, used for Y2 in the time graph and X in the
// overlay. A set maximum wins over everything, then the live axis, and only then the loaded data;
// a set -150 gives -150 to +150.
double QVXMIPMEPRenderer::PressureAxisMax() const
{
    const QVXMIPMEPProperties& p = m_mipmep.properties;
    // A negative maximum gives the same symmetric axis.
    if (p.PressureMax != 0)
        return std::abs(double(p.PressureMax));
    if (m_mipmep.drawMode == QVX_DRAW_REALTIME)
        return m_mipmep.live.pressureAxisMax;
    double axis = AutomaticPressureAxisMax();
    // The overlay's normal band and mean curves stay inside the axis.
    if (IsOverlay() && p.ShowNormals)
    {
        // Rounding up to a whole step keeps the largest normal pressure within the axis. This
        // comes after the limit of 250 in AutomaticPressureAxisMax, which therefore does not bound
        // it.
        const double normals = QVXMIPMEPChartData::LargestNormalPressure(m_mipmep.NormalGroup());
        if (normals > axis)
            axis = std::ceil(normals / NormalsAxisStepCmH2O) * NormalsAxisStepCmH2O;
    }
    return axis;
}

double QVXMIPMEPRenderer::AutomaticPressureAxisMax() const
{
    const int count = m_mipmep.CountEfforts();
    if (count == 0)
        return EmptyPressureAxisCmH2O;
    const QVXMIPMEPChartData& data = m_mipmep.ChartData();
    // Only positive pressures count, then the predicted values; efforts
    // with negative pressures alone are scaled to their largest magnitude.
    double largest = data.DataMax(QVXMIPMEPChartData::PressureAxis, count);
    largest = std::max(largest, m_mipmep.PredictedMEP());
    // The inspiratory prediction may be stored as a negative pressure, so its magnitude is
    // compared. With efforts up to 92.4, a predicted MEP of 140.2 and a MIP of -110.5, the axis
    // becomes 141.
    largest = std::max(largest, std::abs(m_mipmep.PredictedMIP()));
    // Reached when neither the efforts nor the predictions gave a value: efforts going only down
    // to -87.3 then give an axis of 88.
    if (largest == 0.0)
        largest = data.LargestNegativePressure(count);
    if (largest == 0.0)
        return EmptyPressureAxisCmH2O;
    // Whole cmH2O, at most 250: a reading of 262 leaves the axis at 250.
    return std::min(std::ceil(largest), double(QVXMIPMEPProperties::PressureLimit));
}

double QVXMIPMEPRenderer::PercentTLCAxisMax() const
{
    // No automatic value: an axis of 0 would show nothing.
    const int16_t max = m_mipmep.properties.PercentTLCMax;
    return max > 0 ? double(max) : EmptyPercentTLCAxis;
}

void QVXMIPMEPRenderer::ApplyProperties(const QVXRenderTarget&)
{
    // A live overlay is reported and leaves the chart settings untouched; DrawLive checks the same
    // condition and paints only the white background.
    if (m_mipmep.drawMode == QVX_DRAW_REALTIME && IsOverlay())
    {
        QVX_REPORT("Graph type should not be pressure percent overlay.");
        return;
    }
    if (IsOverlay())
        ConfigureOverlayGraph();
    else
        ConfigureTimeGraph();
}

void QVXMIPMEPRenderer::ConfigureTimeGraph()
{
    const QVXMIPMEPProperties& p = m_mipmep.properties;
    QVXMIPMEPChartData& data = m_mipmep.ChartData();
    QVXChart& chart = m_mipmep.chart;
    // Must come before the values below, so that these win wherever both set the same property.
    ApplyVolumeTimeAxes(0.0, 0.0);
    const double timeMax = TimeAxisMax();
    const double volumeMax = VolumeAxisMax();
    const double pressureMax = PressureAxisMax();
    const bool live = m_mipmep.drawMode == QVX_DRAW_REALTIME;
    // The coloured titles at the top of each axis name its trace instead.
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.Volume())},
                     {QVX_CHART_Data2, QVariant::fromValue(data.Pressure())},
                     {QVX_CHART_Type2, QVXChart::Plot},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_XOrigin, 0.0},
                     {QVX_CHART_Y2Min, -pressureMax},
                     {QVX_CHART_Y2Max, pressureMax},
                     {QVX_CHART_Y2LabelSpacing, double(p.PressureLabelsEvery)},
                     {QVX_CHART_Y2MinorTicks, 1},
                     {QVX_CHART_YTitle, QString()},
                     {QVX_CHART_Y2Title, QString()},
                     {QVX_CHART_XTitle, p.ShowAxisTitles ? TimeAxisTitle() : QString()},
                     {QVX_CHART_YGridSpacing, p.VolumeGrid ? double(p.VolumeLabelsEvery) : 0.0},
                     {QVX_CHART_Y2GridSpacing, p.PressureGrid ? double(p.PressureLabelsEvery) : 0.0},
                     {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                     {QVX_CHART_XMarkerShow, 0},
                     // Zero pressure lies halfway up the volume axis.
                     {QVX_CHART_YMarkerShow, 1},
                     {QVX_CHART_YMarker, volumeMax / 2.0}});
    chart.SetMarkerStyle(MarkerStyle(BLUE));

    // The titles are placed in volume axis units. Inverting the axis puts zero at the top, so with
    // a maximum of 8 L the top is at 8 normally and at 0 when inverted.
    const double top = p.VolumeInverted ? 0.0 : volumeMax;
    const QString font = live ? QStringLiteral("Arial,8") : QStringLiteral("Arial,12");
    m_axisTitles.Place(0.0, timeMax, top, font);
    m_axisTitles.Show(p.ShowAxisTitles);
}

// Pressure runs along X and % TLC up both sides. The efforts are drawn on Y and the normal bands
// on Y2, so both axes must keep the same range and direction or the bands would no longer line up
// with the curves.
void QVXMIPMEPRenderer::ConfigureOverlayGraph()
{
    const QVXMIPMEPProperties& p = m_mipmep.properties;
    QVXMIPMEPChartData& data = m_mipmep.ChartData();
    QVXChart& chart = m_mipmep.chart;
    const double pressureMax = PressureAxisMax();
    const double tlcMax = PercentTLCAxisMax();
    const QString tlcTitle = p.ShowAxisTitles ? PercentTLCAxisTitle() : QString();
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.Overlay())},
                     {QVX_CHART_Data2, QVariant::fromValue(data.Bands())},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_Type2, QVXChart::Area},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2AxisShow, 1},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_XMin, -pressureMax},
                     {QVX_CHART_XMax, pressureMax},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_YMax, tlcMax},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_Y2Max, tlcMax},
                     {QVX_CHART_YReversed, 0},
                     {QVX_CHART_XOrigin, -pressureMax},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_YLabelEnds, 1},
                     {QVX_CHART_XTitle, p.ShowAxisTitles ? PressureAxisTitle() : QString()},
                     {QVX_CHART_YTitle, tlcTitle},
                     {QVX_CHART_Y2Title, tlcTitle},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_Y2TitleRotation, CLOCKWISE},
                     {QVX_CHART_XLabelSpacing, double(p.PressureLabelsEvery)},
                     {QVX_CHART_YLabelSpacing, double(p.PercentTLCLabelsEvery)},
                     {QVX_CHART_Y2LabelSpacing, double(p.PercentTLCLabelsEvery)},
                     // The overlay's own grid lines stand between the bands and the data.
                     {QVX_CHART_XGridSpacing, 0.0},
                     {QVX_CHART_YGridSpacing, 0.0},
                     {QVX_CHART_Y2GridSpacing, 0.0},
                     {QVX_CHART_XMarkerShow, 1},
                     {QVX_CHART_XMarker, 0.0},
                     {QVX_CHART_YMarkerShow, 0},
                     {QVX_CHART_FooterStrings, QStringList()}});
    chart.SetMarkerStyle(MarkerStyle(BLACK));
    chart.SetDataAspect(0.0);
    m_axisTitles.Show(false);

    QVXChartData& overlay = *data.Overlay();
    // The grid lines are data sets, not chart grids, so they are rebuilt from the current spacing
    // and axis maximum whenever shown. A hidden set may keep old lines.
    if (p.PercentTLCGrid)
        data.BuildTLCGridLines(p.PercentTLCLabelsEvery, tlcMax);
    overlay.SetDisplay(QVXMIPMEPChartData::TLCGridSet,
                       p.PercentTLCGrid ? QVXChartData::Shown : QVXChartData::Hidden);
    if (p.PressureGrid)
        data.BuildPressureGridLines(p.PressureLabelsEvery, pressureMax);
    overlay.SetDisplay(QVXMIPMEPChartData::PressureGridSet,
                       p.PressureGrid ? QVXChartData::Shown : QVXChartData::Hidden);
    // One setting switches the bands and both mean curves together; the same setting lets
    // PressureAxisMax widen the axis for them.
    const int normals = p.ShowNormals ? QVXChartData::Shown : QVXChartData::Hidden;
    for (int set = 0; set < QVXMIPMEPChartData::BandSetCount; ++set)
        data.Bands()->SetDisplay(set, normals);
    overlay.SetDisplay(QVXMIPMEPChartData::MeanMIPSet, normals);
    overlay.SetDisplay(QVXMIPMEPChartData::MeanMEPSet, normals);
}

int QVXMIPMEPRenderer::SubgraphCount() const
{
    return m_mipmep.CountEfforts();
}

void QVXMIPMEPRenderer::ShowSubgraph(int i)
{
    m_mipmep.ChartData().ShowTraces(i);
}

uint32_t QVXMIPMEPRenderer::SubgraphTitleColor(int i) const
{
    const QVXMIPMEPEffort* effort = m_mipmep.Efforts().GetItemAs(i);
    // An index without an effort gets a black title.
    return effort != nullptr ? QVXPalette::GetColor(effort->GetGraphColorIndex()) : BLACK;
}

void QVXMIPMEPRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Effort sets may still be shown from an earlier draw, so they are hidden before the empty
    // axes are drawn.
    m_mipmep.ChartData().HideEffortSets();
    DrawEmptyChart(painter, bounds, target, {});
}

// Returning true tells the caller that the overlay has dealt with the drawing; false leaves the
// time graphs to the montage.
bool QVXMIPMEPRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                             const QVXRenderTarget& target)
{
    if (!IsOverlay())
        return false;
    QVXMIPMEPChartData& data = m_mipmep.ChartData();
    QVXChart& chart = m_mipmep.chart;
    // Hiding every effort set first keeps those of removed efforts out of the picture; the loop
    // below shows only the current ones. With three efforts these are FirstEffortSet to
    // FirstEffortSet + 2.
    data.HideEffortSets();
    m_mipmep.title.SetColor(BLACK);
    m_mipmep.title.SetShowSubtitle(false);
    m_mipmep.title.Apply(0, target.monochrome);
    m_mipmep.footer.ShowLine(0);
    for (int i = 0; i < m_mipmep.CountEfforts() && i < QVXMIPMEPChartData::EffortSlots; ++i)
        data.Overlay()->SetDisplay(QVXMIPMEPChartData::FirstEffortSet + i, QVXChartData::Shown);
    chart.SetValue(QVX_CHART_Repaint, 1);

    std::vector<QRect> cells;
    // Asks for one cell however many efforts there are, since they all share it.
    m_mipmep.geometry.LayoutSubgraphs(&painter, target, 1, bounds.toRect(), OVERLAY_RATIO, cells, true);
    // Without room for a cell nothing is drawn, but the result is still true so that no montage
    // appears in place of the overlay.
    if (cells.empty() || cells[0].isEmpty())
        return true;
    // The single entry stands for the whole overlay, so index 0 here does not mean the first
    // effort.
    m_mipmep.subgraphRects = {cells[0]};
    m_mipmep.geometry.SizeGraphWindow(cells[0]);
    chart.SetDataAspect(0.0);
    m_mipmep.subgraphLayouts = {chart.Draw(painter, QRectF(cells[0]))};
    return true;
}

void QVXMIPMEPRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Filled before the check, so a case without a live graph ends as a blank white area.
    painter.fillRect(bounds, Qt::white);
    // Other draw modes, and the overlay, have no live graph.
    if (m_mipmep.drawMode == QVX_DRAW_REALTIME && !IsOverlay())
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}
