/*
 * Sets up the shared chart for the trend and then adjusts it for one variable at a time.
 * DrawInsteadOfMontage either paints a message and reports that nothing more is to be drawn, or
 * sets the common axes, grids and titles and leaves the drawing to the montage. It also stores the
 * common X maximum, so it has to run before ShowSubgraph, which places the PD label with it.
 * ShowSubgraph swaps in the variable's data and sets its Y range, markers and footer. The model is
 * held by reference and changed during drawing.
 */
#include "QVXBRPTrendRenderer.h"

#include "QVXBRPTrendModel.h"
#include "QVXChartProperty.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// The Y axis ends this far above the highest point or threshold.
constexpr double YHeadroom = 1.1;
// Every other stage label stands this far under the top, so neighbours do not overlap.
constexpr int MarkerLabelStagger = 24;
constexpr double MessageInset = 10.0;
constexpr double MessagePoints = 10.0;
constexpr double PointsPerInch = 72.0;
} // namespace

QVXBRPTrendRenderer::QVXBRPTrendRenderer(QVXBRPTrendModel& model) : QVXMontageRenderer(model), m_brp(model) {}

int QVXBRPTrendRenderer::SubgraphCount() const
{
    return m_brp.SelectedVariableCount();
}

float QVXBRPTrendRenderer::TargetAspectRatio() const
{
    return m_brp.properties.TargetAspectRatio;
}

void QVXBRPTrendRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // No live graph: every draw mode shows the trend.
    if (!DrawInsteadOfMontage(painter, bounds, target))
        QVXMontageRenderer::DrawLive(painter, bounds, target);
}

// True means the picture is complete, false that the montage still has to draw, which is how
// DrawLive uses the result.
bool QVXBRPTrendRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                               const QVXRenderTarget& target)
{
    QVXBRPTrendModel& model = m_brp;
    const QVXBRPTrendModel::Properties& properties = model.properties;
    model.sampleMode = model.SampleMode;
    if (!model.SampleMode && model.SelectedVariableCount() == 0)
    {
        painter.save();
        painter.fillRect(bounds, Qt::white);
        QFont font = painter.font();
        // Points become pixels at the target's resolution: 10 points give 13 pixels at 96 dots per
        // inch and 42 at 300. The lower bound of 1 is there because Qt does not accept a pixel
        // size of zero.
        font.setPixelSize(std::max(1, int(std::lround(MessagePoints * target.dotsPerInch / PointsPerInch))));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double inset = MessageInset * target.dotsPerInch / 96.0;
        painter.drawText(bounds.adjusted(inset, inset, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("No variables were selected."));
        painter.restore();
        return true;
    }
    QVXChart& chart = model.chart;
    const bool logarithmic = model.LogarithmicX();
    const int16_t type = properties.XAxisType;
    // The dose axes begin at the place where BuildData puts zero doses, since a logarithmic axis
    // cannot begin at 0.
    const double xMin = type == QVXBRPTrendModel::XCDU      ? model.MinimumCDU
                        : type == QVXBRPTrendModel::XDosage ? model.MinimumDosage
                                                            : 0.0;
    const int count = model.sampleMode ? model.sampleSubgraphCount : model.SelectedVariableCount();
    // All subgraphs share one X axis, so the largest maximum of the slots counts. Starting at 0
    // also discards the negative value that GetAxisMax returns for a slot without points.
    m_xMax = 0.0;
    for (int slot = 0; slot < count && slot < QVXBRPTrendModel::VariableSlots; ++slot)
        m_xMax = std::max(m_xMax, model.GetAxisMax(slot, 0));
    QString xTitle = QStringLiteral("Time (min)");
    if (type == QVXBRPTrendModel::XDosage)
        xTitle = properties.DosageIsLog ? QStringLiteral("Dosage (log)") : QStringLiteral("Dosage");
    else if (type == QVXBRPTrendModel::XCDU)
        xTitle = QStringLiteral("CDU (log)");
    const bool time = type == QVXBRPTrendModel::XTime;
    const bool percent = properties.YAxisType == QVXBRPTrendModel::YPercentBaseline;
    const double timeSpacing = properties.XTimeLabelsEvery;
    const bool xGrid = time ? properties.XTimeGrid
                            : (type == QVXBRPTrendModel::XCDU ? properties.XCDUGrid : properties.XDosageGrid);
    const bool yGrid =
        percent ? properties.YPercentGrid && properties.YPercentLabelsEvery > 0 : properties.YAbsoluteGrid;
    // Time and per cent grids are set by their spacing, the other grids by a show flag, so one of
    // the two is zero in each pair. A logarithmic axis spans at least one decade: with no points
    // and a minimum of 0.011 it ends at 0.11.
    chart.SetValues(
        {{QVX_CHART_LegendShow, properties.ShowLegend ? 1 : 0},
         {QVX_CHART_XMin, xMin},
         {QVX_CHART_XLogarithmic, logarithmic ? 1 : 0},
         {QVX_CHART_XPowerOfTenLabels, 1},
         {QVX_CHART_XMax, logarithmic ? std::max(m_xMax, xMin * 10.0) : std::max(m_xMax, 0.0)},
         {QVX_CHART_XTitle, xTitle},
         {QVX_CHART_XLabelSpacing, time ? timeSpacing : 0.0},
         {QVX_CHART_YLabelSpacing, percent ? double(properties.YPercentLabelsEvery) : 0.0},
         {QVX_CHART_XGridSpacing, time && xGrid ? timeSpacing : 0.0},
         {QVX_CHART_XGridShow, !time && xGrid ? 1 : 0},
         {QVX_CHART_YGridSpacing, percent && yGrid ? double(properties.YPercentLabelsEvery) : 0.0},
         {QVX_CHART_YGridShow, !percent && yGrid ? 1 : 0}});
    model.title.SetShowTitle(model.showTitle);
    model.title.SetShowSubtitle(true);
    for (int label = 0; label < QVXBRPTrendModel::MaxStageMarkers; ++label)
        chart.SetTextAreaValue(model.MarkerLabels[size_t(label)], QVX_TEXT_Shown,
                               properties.ShowStageMarkers && label < model.MarkerCount ? 1 : 0);
    return false;
}

void QVXBRPTrendRenderer::ShowSubgraph(int subgraph)
{
    QVXBRPTrendModel& model = m_brp;
    const QVXBRPTrendModel::Properties& properties = model.properties;
    if (subgraph < 0 || subgraph >= QVXBRPTrendModel::VariableSlots)
        return;
    QVXChart& chart = model.chart;
    // The data must be on the chart before PlaceStageMarkers runs, because that method fetches
    // them back from the chart.
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(model.VariableData[size_t(subgraph)]));
    model.ShowSetsForAxes(subgraph);
    // ComputePD also leaves its dose in the model's single Sensitivity and PC, so FooterText has
    // to be called for this subgraph before another one is computed.
    const double threshold = model.ComputePD(subgraph, m_xMax);
    double yMax = model.GetAxisMax(subgraph, 1);
    const double yMin = model.GetAxisMin(subgraph, 1);
    // A threshold above all points must still fit in the plot. With a largest value of 4.28 and a
    // threshold of 5.136 the axis ends at about 5.65 after the headroom. ComputePD returns 0.0 for
    // no threshold, which the first test leaves out.
    if (threshold > 0.0 && threshold > yMax)
        yMax = threshold;
    yMax *= YHeadroom;
    const bool percent = properties.YAxisType == QVXBRPTrendModel::YPercentBaseline;
    int decimals = model.VariableGraphDecimals[size_t(subgraph)];
    if (decimals == 0xFF)
        decimals = 1;
    chart.SetValues(
        {{QVX_CHART_YMin, yMin},
         {QVX_CHART_YMax, yMax},
         {QVX_CHART_YPrecision, percent ? 0 : decimals},
         // The top is headroom over the largest point, not a value to read.
         {QVX_CHART_YLabelEnds, 0},
         {QVX_CHART_MarginTop, -1},
         {QVX_CHART_YTitle, percent ? QStringLiteral("% Baseline") : model.VariableUnits[size_t(subgraph)]}});
    if (properties.ShowStageMarkers)
        PlaceStageMarkers(yMax);
    model.footer.SetLine(subgraph, FooterText(subgraph));
    model.footer.ShowLine(subgraph);
}

// BuildData fills in just the X of the markers. The Y depends on the variable's own axis top, so
// the labels are placed anew for each subgraph.
void QVXBRPTrendRenderer::PlaceStageMarkers(double yMax)
{
    QVXBRPTrendModel& model = m_brp;
    QVXChart& chart = model.chart;
    QVXChartDataPtr data = chart.GetData(1);
    const int set = model.properties.XAxisType == QVXBRPTrendModel::XTime ? QVXBRPTrendModel::MarkerTimeSet
                    : model.properties.XAxisType == QVXBRPTrendModel::XCDU
                        ? QVXBRPTrendModel::MarkerCDUSet
                        : QVXBRPTrendModel::MarkerDosageSet;
    bool top = true;
    // Going backwards puts the last stage at the top whatever the number of markers. With four of
    // them the offsets from first to last are 24, 0, 24, 0.
    for (int marker = model.MarkerCount - 1; marker >= 0; --marker)
    {
        const double x = data->GetXElement(set, marker);
        data->SetYElement(set, marker, yMax);
        const int label = model.MarkerLabels[size_t(marker)];
        chart.SetTextAreaValue(label, QVX_TEXT_X, x);
        chart.SetTextAreaValue(label, QVX_TEXT_Y, yMax);
        chart.SetTextAreaValue(label, QVX_TEXT_Offset, top ? 0 : MarkerLabelStagger);
        top = !top;
    }
}

// The first text that applies wins. The sample notice comes before all data checks, and the range
// test comes before the arrays are read.
QString QVXBRPTrendRenderer::FooterText(int subgraph) const
{
    const QVXBRPTrendModel& model = m_brp;
    if (model.SampleMode)
        return QVXGraphModel::SampleDataText();
    if (subgraph < 0 || subgraph >= QVXBRPTrendModel::VariableSlots ||
        model.EffortCount[size_t(subgraph)] == 0)
        return QStringLiteral("No efforts");
    if (model.BaselineValue[size_t(subgraph)] == model.HoleValue)
        return QStringLiteral("No baseline data");
    // PC is read just when Sensitivity is set, as ComputePD does not clear PC at its start. Zero
    // means no dose was found for these axes, and the footer then stays empty.
    if (model.Sensitivity != 0.0)
        return QString::asprintf("Sensitivity = %.2f cdu's, PC = %.2f", model.Sensitivity, model.PC);
    return QString();
}
