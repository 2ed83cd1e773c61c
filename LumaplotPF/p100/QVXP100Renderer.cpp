/*
 * Configures and paints the chart in one of two forms: a montage with volume on the first and
 * pressure on the second axis of each effort's graph, or one overlay of pressure against CO2 with
 * its fitted line. ApplyProperties chooses the form and sets axes, titles and data; the drawing
 * methods then show the sets they need. Both forms share one chart, so each has to switch off what
 * the other may have left on. In real time the montage is used whatever the graph type says.
 */
#include "QVXP100Renderer.h"

#include "QVXP100Model.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;
// Pixels between the top of an axis and its coloured title.
constexpr int AXIS_TITLE_OFFSET = 4;
constexpr int SLOPE_TEXT_OFFSET = 6;
constexpr int CLOCKWISE = 3;
constexpr int COUNTER_CLOCKWISE = 2;
} // namespace

// Creates the three text areas once, hidden, and keeps their ids for the Configure methods to
// place and show. They are attached to values of data group 1, so their positions are given in
// axis units and not in pixels. The slope area has no text until ConfigureOverlay supplies it.
QVXP100Renderer::QVXP100Renderer(QVXP100Model& model)
    : QVXVolumeTimeRenderer(model, model.properties, model.live), m_p100(model)
{
    QVXChart& chart = model.chart;
    for (auto [area, colour, text] : {std::tuple{&m_volumeTitleArea, RED, VolumeAxisTitle()},
                                      std::tuple{&m_pressureTitleArea, BLUE, PressureAxisTitle()},
                                      std::tuple{&m_slopeArea, BLACK, QString()}})
    {
        *area = chart.CreateTextArea();
        chart.SetTextAreaValue(*area, QVX_TEXT_Strings, QStringList{text});
        chart.SetTextAreaValue(*area, QVX_TEXT_Foreground, int(colour));
        chart.SetTextAreaValue(*area, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
        chart.SetTextAreaValue(*area, QVX_TEXT_DataGroup, 1);
        chart.SetTextAreaValue(*area, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorNorth));
        chart.SetTextAreaValue(*area, QVX_TEXT_Offset, AXIS_TITLE_OFFSET);
        chart.SetTextAreaValue(*area, QVX_TEXT_Shown, 0);
    }
    // Replaces the offset of 4 that the loop gave to all three areas.
    chart.SetTextAreaValue(m_slopeArea, QVX_TEXT_Offset, SLOPE_TEXT_OFFSET);
}

bool QVXP100Renderer::IsOverlay() const
{
    return m_p100.properties.GraphType == QVXP100Properties::CO2PoccOverlay;
}

double QVXP100Renderer::DataMaximumTime() const
{
    // The longest effort, 60 s when there is none.
    const double largest = m_p100.ChartData().LargestTime();
    return largest > 0.0 ? largest : EmptyTimeAxisS;
}

// The largest volume of the efforts; without a positive one the empty axis range is used, so the
// axis does not shrink to nothing.
double QVXP100Renderer::DataMaximumVolume() const
{
    const double largest = m_p100.ChartData().LargestVolume();
    return largest > 0.0 ? largest : EmptyVolumeAxisL;
}

// A fixed minimum comes first, then the live axis that RTAddPoint widens, then -10. Outside real
// time the automatic value does not depend on the efforts' pressures.
double QVXP100Renderer::PressureAxisMin() const
{
    if (m_p100.properties.PressureMin != 0)
        return m_p100.properties.PressureMin;
    if (m_p100.drawMode == QVX_DRAW_REALTIME)
        return m_p100.live.pressureAxisMin;
    return QVXP100LiveState::AutomaticPressureMinCmH2O;
}

// A setting of 0 leaves the maximum to the model, which derives it from the efforts' CO2.
double QVXP100Renderer::CO2AxisMax() const
{
    return m_p100.properties.CO2Max != 0 ? double(m_p100.properties.CO2Max) : m_p100.AutomaticCO2Max();
}

void QVXP100Renderer::ApplyProperties(const QVXRenderTarget&)
{
    if (IsOverlay() && m_p100.drawMode != QVX_DRAW_REALTIME)
        ConfigureOverlay();
    else
        ConfigureMontage();
}

void QVXP100Renderer::ConfigureMontage()
{
    const QVXP100Properties& p = m_p100.properties;
    QVXP100ChartData& data = m_p100.ChartData();
    QVXChart& chart = m_p100.chart;
    // The shared axes come first so that the values set below, such as the empty volume title,
    // replace theirs.
    ApplyVolumeTimeAxes(0.0, 0.0);
    const double timeMax = TimeAxisMax();
    const double volumeMax = VolumeAxisMax();
    const bool live = m_p100.drawMode == QVX_DRAW_REALTIME;
    // The coloured titles at the top of each axis name its trace instead.
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(data.Volume())},
                     {QVX_CHART_Data2, QVariant::fromValue(data.Pressure())},
                     {QVX_CHART_Type2, QVXChart::Plot},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_Y2AxisShow, 1},
                     {QVX_CHART_XOrigin, 0.0},
                     {QVX_CHART_Y2Min, PressureAxisMin()},
                     {QVX_CHART_Y2Max, 0.0},
                     {QVX_CHART_Y2LabelSpacing, double(p.PressureLabelsEvery)},
                     {QVX_CHART_Y2MinorTicks, 1},
                     {QVX_CHART_YTitle, QString()},
                     {QVX_CHART_Y2Title, QString()},
                     {QVX_CHART_XTitle, p.ShowAxisTitles ? TimeAxisTitle() : QString()},
                     {QVX_CHART_Y2GridSpacing, p.PressureGrid ? double(p.PressureLabelsEvery) : 0.0}});

    // The titles sit at the upper end of the volume axis, which is 0 when the axis is inverted.
    // With a time axis to 20 and a volume axis to 3, the red title goes to (0, 3) and the blue one
    // to (20, 3); inverted, both move to height 0.
    const double top = p.VolumeInverted ? 0.0 : volumeMax;
    const QString font = live ? QStringLiteral("Arial,8") : QStringLiteral("Arial,16");
    for (auto [area, x] : {std::pair{m_volumeTitleArea, 0.0}, std::pair{m_pressureTitleArea, timeMax}})
    {
        chart.SetTextAreaValue(area, QVX_TEXT_X, x);
        chart.SetTextAreaValue(area, QVX_TEXT_Y, top);
        chart.SetTextAreaValue(area, QVX_TEXT_Font, font);
        chart.SetTextAreaValue(area, QVX_TEXT_Shown, p.ShowAxisTitles ? 1 : 0);
    }
    // The slope belongs to the overlay and could still be showing from it.
    chart.SetTextAreaValue(m_slopeArea, QVX_TEXT_Shown, 0);
}

// Sets up CO2 across and pressure upwards on a single pair of axes. The second axis, its grid and
// the footer are cleared because the montage uses them on the same chart.
void QVXP100Renderer::ConfigureOverlay()
{
    const QVXP100Properties& p = m_p100.properties;
    QVXChart& chart = m_p100.chart;
    const double co2Max = CO2AxisMax();
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_p100.ChartData().Overlay())},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XAxisShow, 1},
                     {QVX_CHART_YAxisShow, 1},
                     {QVX_CHART_Y2Show, 0},
                     {QVX_CHART_Y2AxisShow, 0},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_XMax, co2Max},
                     {QVX_CHART_XOrigin, 0.0},
                     // The pressure falls upwards from 0 at the bottom.
                     {QVX_CHART_YMin, PressureAxisMin()},
                     {QVX_CHART_YMax, 0.0},
                     {QVX_CHART_YReversed, 1},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_YLabelEnds, 1},
                     {QVX_CHART_XLabelSpacing, double(p.CO2LabelsEvery)},
                     {QVX_CHART_YLabelSpacing, double(p.PressureLabelsEvery)},
                     {QVX_CHART_XGridSpacing, p.CO2Grid ? double(p.CO2LabelsEvery) : 0.0},
                     {QVX_CHART_YGridSpacing, p.PressureGrid ? double(p.PressureLabelsEvery) : 0.0},
                     {QVX_CHART_Y2GridSpacing, 0.0},
                     {QVX_CHART_XTitle, p.ShowAxisTitles ? CO2AxisTitle() : QString()},
                     {QVX_CHART_YTitle, p.ShowAxisTitles ? PressureAxisTitle() : QString()},
                     {QVX_CHART_YTitleRotation, COUNTER_CLOCKWISE},
                     {QVX_CHART_FooterStrings, QStringList()}});
    chart.SetDataAspect(0.0);
    // The overlay names its axes through the ordinary axis titles, so the coloured ones of the
    // montage are hidden.
    for (int area : {m_volumeTitleArea, m_pressureTitleArea})
        chart.SetTextAreaValue(area, QVX_TEXT_Shown, 0);
    chart.SetTextAreaValue(m_slopeArea, QVX_TEXT_Strings, QStringList{m_p100.SlopeText()});
    // The slope is centred on the CO2 axis: with a maximum of 8 it is attached at 4. Its text
    // comes from the model's last Draw and is empty for a slope of 0, so the area can be shown and
    // still be blank.
    chart.SetTextAreaValue(m_slopeArea, QVX_TEXT_X, co2Max / 2.0);
    chart.SetTextAreaValue(m_slopeArea, QVX_TEXT_Y, 0.0);
    chart.SetTextAreaValue(m_slopeArea, QVX_TEXT_Shown, m_p100.CountEfforts() > 0 ? 1 : 0);
}

// In the montage each effort has its own subgraph, and ShowSubgraph uses the same index to pick
// the traces.
int QVXP100Renderer::SubgraphCount() const
{
    return m_p100.CountEfforts();
}

void QVXP100Renderer::ShowSubgraph(int i)
{
    m_p100.ChartData().ShowTraces(i);
}

void QVXP100Renderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // Hides the sets of an earlier drawing, so that only the bare axes appear.
    m_p100.ChartData().HideAll();
    DrawEmptyChart(painter, bounds, target,
                   {{QVX_CHART_XMin, 0.0},
                    {QVX_CHART_XMax, EmptyTimeAxisS},
                    {QVX_CHART_YMin, 0.0},
                    {QVX_CHART_YMax, EmptyVolumeAxisL},
                    {QVX_CHART_Y2Min, QVXP100LiveState::AutomaticPressureMinCmH2O},
                    {QVX_CHART_Y2Max, 0.0}});
}

// Returns false for the montage, leaving the drawing to the caller, and true once the overlay has
// been painted here.
bool QVXP100Renderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                           const QVXRenderTarget& target)
{
    if (!IsOverlay())
        return false;
    QVXP100ChartData& data = m_p100.ChartData();
    QVXChart& chart = m_p100.chart;
    // Hiding has to come before the two SetDisplay calls below, which show just the effort points
    // and the fitted line.
    data.HideAll();
    m_p100.title.SetColor(BLACK);
    m_p100.title.SetShowSubtitle(false);
    m_p100.title.Apply(0, target.monochrome);
    m_p100.footer.ShowLine(0);
    if (m_p100.CountEfforts() > 0)
    {
        data.Overlay()->SetDisplay(QVXP100ChartData::EffortPointSet, QVXChartData::Shown);
        data.Overlay()->SetDisplay(QVXP100ChartData::FittedLineSet, QVXChartData::Shown);
    }
    else
    {
        // Without efforts the CO2 axis is the fixed maximum, or 10 when that is automatic, and
        // both sets stay hidden.
        const QVXP100Properties& p = m_p100.properties;
        chart.SetValues(
            {{QVX_CHART_XMax, p.CO2Max != 0 ? double(p.CO2Max) : double(QVXP100Properties::CO2Limit)},
             {QVX_CHART_YMin, PressureAxisMin()}});
    }
    chart.SetValue(QVX_CHART_Repaint, 1);
    // One graph over the whole rectangle.
    const QRect whole = bounds.toRect();
    // The single rectangle and layout replace those of the montage, so later lookups by subgraph
    // find one graph with index 0.
    m_p100.subgraphRects = {whole};
    m_p100.subgraphCount = 1;
    m_p100.geometry.SizeGraphWindow(whole);
    m_p100.subgraphLayouts = {chart.Draw(painter, bounds)};
    return true;
}

// The background is painted in every case; outside real time the area is left white with no graph
// on it.
void QVXP100Renderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.fillRect(bounds, Qt::white);
    if (m_p100.drawMode == QVX_DRAW_REALTIME)
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}
