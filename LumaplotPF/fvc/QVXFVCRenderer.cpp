/*
 * Draws the FVC graph as a montage of cells, a single overlay, a live trace or an incentive
 * picture. ApplyProperties prepares the chart and, for stored graphs, sets the axes and notes
 * which chart data is in use and whether the predicted effort shares the other cells; ShowSubgraph
 * and DrawOverlay depend on both notes. Which sets appear is decided by display flags in the chart
 * data, which are cleared and set afresh for each graph. Axes have to be set before data aspects
 * and FEV1 ticks, since some of these are computed from the chart's axis limits.
 */
#include "QVXFVCRenderer.h"

#include "QVXEffortTimeAxis.h"
#include "QVXFVCChartData.h"
#include "QVXFVCIncentive.h"
#include "QVXFVCModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// The montage and the overlay of the same quantities share a kind. Aspect ratios, footers and the
// choice of axes go by kind, and Kind does the mapping from the graph type.
enum GraphKind
{
    FlowVolumeKind = 0,
    VolumeTimeKind = 1,
    PercentTLCKind = 2,
};

const QString VOLUME_TITLE = QStringLiteral("Volume (L)");
const QString FLOW_TITLE = QStringLiteral("Flow (L / Sec)");
const QString TIME_TITLE = QStringLiteral("Time (sec)");
const QString FLOW_PER_TLC_TITLE = QStringLiteral("Flow (TLC / Sec)");
const QString PERCENT_TLC_TITLE = QStringLiteral("Volume (% TLC)");

// Data aspects: horizontal data units per vertical unit of the same length.
constexpr double FLOW_VOLUME_ASPECT = 0.5; // 1 L across per 2 L/s up
// Rotation puts flow across and volume up, so this is the reciprocal of the unrotated figure: 1 /
// 0.5 = 2 L/s across per 1 L up.
constexpr double ROTATED_FLOW_VOLUME_ASPECT = 2.0;
constexpr double VOLUME_TIME_ASPECT = 1.0; // 1 s across per 1 L up
constexpr double PERCENT_TLC_LABEL_SPACING = 20.0;
// Serves as label and grid step of the flow axis and also as the lowest maximum PercentTLCAxes
// gives that axis, so at least one step fits.
constexpr double PERCENT_TLC_FLOW_SPACING = 0.4;
constexpr int ALIGN_RV = 1;
constexpr int ALIGN_FRC = 2;
// Height of the FEV1 tick: a share of the value axis.
constexpr double FEV1_TICK_SHARE = 0.04;

// Whether a set has a point to draw beyond its first (reference) point.
bool HasDrawablePoints(const QVXChartData& data, int set)
{
    const std::vector<double>* xs = data.XData(set);
    const std::vector<double>* ys = data.YData(set);
    // A set without coordinate arrays counts as having nothing to draw.
    if (xs == nullptr || ys == nullptr)
        return false;
    // The shorter of the two arrays sets the limit, and a set holding only its reference point
    // gives false.
    for (size_t point = 1; point < xs->size() && point < ys->size(); ++point)
        if (!data.IsHole((*xs)[point], (*ys)[point]))
            return true;
    return false;
}

// These types are painted by QVXFVCIncentive and not by the chart, so ApplyProperties sets no axes
// for them.
bool IsIncentive(int graphType)
{
    return graphType == QVXFVCChartData::IncentiveClown || graphType == QVXFVCChartData::IncentiveRooster ||
           graphType == QVXFVCChartData::IncentiveBalloon || graphType == QVXFVCChartData::IncentiveCake;
}
} // namespace

QVXFVCRenderer::QVXFVCRenderer(QVXFVCModel& model)
    : QVXMontageRenderer(model), m_model(model), m_properties(model.properties), m_live(model.live),
      m_chart(model.chart)
{
    // Repainting is switched off before the fonts and the chart type are set; SetUpChart switches
    // it off again when a graph is prepared.
    m_chart.SetValue(QVX_CHART_Repaint, 0);
    m_chart.SetPropString(QVX_CHART_Font, "Arial,12");
    m_chart.SetPropString(QVX_CHART_HeaderFont, "Arial,12");
    m_chart.SetValue(QVX_CHART_Type, QVXChart::Plot);
}

bool QVXFVCRenderer::IsLive() const
{
    // Mode 0 is the stored graph and every other mode counts as live. CurrentDataId additionally
    // tells mode 2 apart.
    return m_model.drawMode != 0;
}

bool QVXFVCRenderer::AxisTitlesShown() const
{
    // The live graph of a test always names its axes and their units.
    return m_properties.ShowAxisTitles || IsLive();
}

// Copies each set's style from the chart data into the palette, which then applies them to the
// chart. The live style has to come after the loop, or the loop would write set 0's own style over
// it.
void QVXFVCRenderer::ApplyStyles(bool monochrome)
{
    const QVXFVCChartData& data = m_model.ChartData();
    QVXPalette& palette = m_model.palette;
    for (int set = 0; set < QVXFVCChartData::SetCount; ++set)
    {
        const QVXFVCChartData::SetStyle& own = data.Style(set);
        palette.SetDataStyle(set, own.colour, own.linePattern, own.pointStyle, own.monoLinePattern,
                             own.pointColour, own.pointSize, own.width);
    }
    // The live trace: a thin black line whatever the target.
    if (IsLive())
        palette.SetDataStyle(0, 0, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::Solid, 0, 7, 1);
    palette.ApplyStyles(monochrome);
}

// Chooses the flow-volume data to draw. Alignment takes precedence over inversion, so with RV or
// FRC alignment the InvertVolumeData setting does not affect the choice.
int QVXFVCRenderer::CurrentDataId() const
{
    if (m_properties.IsovolumeAlignment == ALIGN_RV)
        return QVXFVCChartData::RVAligned;
    if (m_properties.IsovolumeAlignment == ALIGN_FRC)
        return QVXFVCChartData::FRCAligned;
    // In draw mode 2 the data is used as it stands, and FlowVolumeAxes reverses the volume axis
    // instead.
    if (m_properties.InvertVolumeData && m_model.drawMode != 2)
        return QVXFVCChartData::InvertedVolume;
    return QVXFVCChartData::FlowVolume;
}

// Ends each set before its tidal part unless tidal breathing is shown, then places the FEV1 ticks.
// Volume-time sets are not cut but still get their ticks. It runs after the axis limits are set,
// because the tick height depends on them.
void QVXFVCRenderer::CutTidalAndMarks(int dataId, int markKind)
{
    QVXFVCChartData& chartData = m_model.ChartData();
    QVXChartDataPtr data = chartData.Data(QVXFVCChartData::DataId(dataId));
    for (int set = 0; set < data->GetNumSets(); ++set)
    {
        int points = data->GetNumPoints(set);
        // With 500 points and a tidal part starting at 400, the last point drawn is 399, or 499
        // when ShowTidal is on. Sets without points are left alone, as they have no last point.
        if (points > 0 && markKind != VolumeTimeKind)
            data->SetLastPoint(set, m_properties.ShowTidal
                                        ? points - 1
                                        : std::min(points - 1, chartData.Info(set).tidalStart - 1));
    }
    PlaceFEV1Ticks(dataId, 0);
}

// Sets the top of each FEV1 tick in the chart data from the current value axis. A flow axis from
// -12 to 12 gives 0.04 * 24 = 0.96 L/s, and a volume axis from 0 to 6 gives 0.24 L. It has to run
// again whenever the axis changes.
void QVXFVCRenderer::PlaceFEV1Ticks(int dataId, int firstSet)
{
    QVXFVCChartData& chartData = m_model.ChartData();
    QVXChartDataPtr data = chartData.Data(QVXFVCChartData::DataId(dataId));
    // A short tick up from the FEV1 point on the curve (the point before the
    // tick's top), a fixed share of the value axis high.
    const double tick = FEV1_TICK_SHARE * std::fabs(m_chart.GetValue(QVX_CHART_YMax).toDouble() -
                                                    m_chart.GetValue(QVX_CHART_YMin).toDouble());
    for (int set = firstSet; set < data->GetNumSets(); ++set)
    {
        // The mark is the index of the tick's top, and the curve point sits one before it. A mark
        // below 1 has no such point, and one beyond the set's points does not exist in this data.
        const int top = chartData.Info(set).fev1Mark;
        if (top < 1 || top >= data->GetNumPoints(set))
            continue;
        double atCurve = data->GetYElement(set, top - 1);
        bool shown = m_properties.ShowFEV1 && !data->IsHole(data->GetXElement(set, top - 1), atCurve);
        // The height starts from the curve point and not from the old top, so drawing again does
        // not lengthen the tick. A hole hides the tick, and the next draw can bring it back.
        data->SetYElement(set, top, shown ? atCurve + tick : chartData.Hole());
    }
}

// Settles the volume maximum and makes the flow maximum twice that. At 1 L per 2 L/s, the volume
// axis is then as long as the positive half of the flow axis.
void QVXFVCRenderer::FlowVolumeAxes()
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    int dataId = CurrentDataId();
    m_chart.SetValue(QVX_CHART_Data, QVariant::fromValue(chartData.Data(QVXFVCChartData::DataId(dataId))));

    double volumeMax = 0.0;
    // A fixed maximum applies only to unaligned volumes. Aligned graphs go on to the live axis or
    // the range of their data.
    if (m_properties.VolumeMax != 0 && m_properties.IsovolumeAlignment == 0)
        volumeMax = m_properties.VolumeMax;
    else if (IsLive())
        volumeMax = m_live.volumeAxisMax;
    else
    {
        int type = m_properties.GraphType;
        auto data = QVXFVCChartData::DataId(dataId);
        volumeMax = chartData.DataMaximum(QVXFVCChartData::Volume, type, data, m_properties.VolumeMax,
                                          m_properties.TimeMax);
        double flowMax = chartData.DataMaximum(QVXFVCChartData::Flow, type, data, m_properties.VolumeMax,
                                               m_properties.TimeMax);
        // Raises the volume axis when the flow would not fit on twice its length. With 3 L and 8
        // L/s, 6 is less than 8, so the axis becomes ceil(8 / 2) = 4 L and the flow axis reaches
        // 8. The upper limit on volume is applied afterwards and has the last word.
        if (2.0 * volumeMax < flowMax)
            volumeMax = std::ceil(flowMax / 2.0);
        volumeMax = std::min(volumeMax, QVXFVCChartData::MaxVolumeAxis);
    }
    // Without data the maximum could be 0; this floor keeps an axis of 1 L and a flow maximum of 2
    // L/s.
    volumeMax = std::max(volumeMax, 1.0);
    double flowMax = 2.0 * volumeMax;
    double flowMin = m_properties.ExpiratoryOnly ? 0.0 : -flowMax;
    m_chart.SetValues({{QVX_CHART_XMin, 0.0},
                       {QVX_CHART_XMax, volumeMax},
                       {QVX_CHART_YMin, flowMin},
                       {QVX_CHART_YMax, flowMax},
                       {QVX_CHART_YPrecision, 0},
                       {QVX_CHART_YReversed, 0},
                       {QVX_CHART_YOrigin, 0.0},
                       {QVX_CHART_YAxisMaxHint, flowMax}});
    // With RV alignment the axis carries the value labels prepared by the chart data. The other
    // case has to set annotation back to 0, because the same chart is used again for other
    // settings.
    if (m_properties.IsovolumeAlignment == ALIGN_RV)
    {
        QVariantList labels;
        for (const QVXChartAxis::ValueLabel& label : chartData.VolumeAxisLabels())
            labels.push_back(QVariantList{label.value, label.text});
        m_chart.SetValue(QVX_CHART_XAnnotation, 2);
        m_chart.SetValue(QVX_CHART_XValueLabels, labels);
    }
    else
        m_chart.SetValue(QVX_CHART_XAnnotation, 0);

    bool rotated = m_properties.RotateGraph;
    m_chart.SetValue(QVX_CHART_Inverted, rotated ? 1 : 0);
    // A rotated graph reverses its volume axis in any mode. Unrotated, only a live graph with
    // inverted volume does so.
    m_chart.SetValue(QVX_CHART_XReversed, rotated || (m_properties.InvertVolumeData && IsLive()) ? 1 : 0);

    // The volume axis crosses at zero flow, inside the plot; its title goes
    // outside the data, under the frame.
    m_chart.SetValue(QVX_CHART_XTitle, AxisTitlesShown() ? VOLUME_TITLE : QString());
    m_chart.SetValue(QVX_CHART_YTitle, AxisTitlesShown() ? FLOW_TITLE : QString());
    m_chart.SetValue(QVX_CHART_YTitleRotation, 2);

    m_chart.SetValue(QVX_CHART_XLabelSpacing, double(m_properties.VolumeLabelsEvery));
    m_chart.SetValue(QVX_CHART_YLabelSpacing, double(m_properties.FlowLabelsEvery));
    m_chart.SetValue(QVX_CHART_YGridSpacing,
                     m_properties.FlowGrid ? double(m_properties.FlowLabelsEvery) : 0.0);
    m_chart.SetValue(QVX_CHART_XGridSpacing,
                     m_properties.VolumeGrid ? double(m_properties.VolumeLabelsEvery) : 0.0);
    if (!IsLive())
        CutTidalAndMarks(dataId, FlowVolumeKind);
    else
        PlaceFEV1Ticks(dataId, 1); // set 0 is the live trace
}

// Sets time across and volume up. The end of the time axis is worked out by QVXEffortTimeAxis from
// the fixed setting, the live axis and the extent of the data.
void QVXFVCRenderer::VolumeTimeAxes()
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    m_chart.SetValue(QVX_CHART_Data, QVariant::fromValue(chartData.Data(QVXFVCChartData::VolumeTime)));
    int type = m_properties.GraphType;
    QVXEffortTimeAxis::Axis axis;
    axis.fixedEnd = m_properties.TimeMax;
    axis.live = IsLive();
    axis.liveEnd = m_live.timeAxisMax;
    if (!IsLive())
    {
        // The automatic axis is the data's, however long the effort ran (at
        // most as long as its traces store).
        axis.automaticEnd = chartData.DataMaximum(QVXFVCChartData::Time, type, QVXFVCChartData::VolumeTime,
                                                  m_properties.VolumeMax, m_properties.TimeMax);
        // The effort end is given only for efforts really held, not for the sample or an empty
        // graph.
        if (!chartData.IsSample() && chartData.EffortCount() != 0)
            axis.effortEnd = axis.automaticEnd;
    }
    double timeMax = QVXEffortTimeAxis::End(axis);
    double volumeMax = 0.0;
    // The fixed setting comes first, also in a live graph, then the live axis, then the data's
    // maximum up to the upper limit.
    if (m_properties.VolumeMax != 0)
        volumeMax = m_properties.VolumeMax;
    else if (IsLive())
        volumeMax = m_live.volumeAxisMax;
    else
        volumeMax = std::min(QVXFVCChartData::MaxVolumeAxis,
                             chartData.DataMaximum(QVXFVCChartData::Volume, type, QVXFVCChartData::VolumeTime,
                                                   m_properties.VolumeMax, m_properties.TimeMax));
    double timeMin = m_properties.TimeMin;
    // Keeps the axis at least one second long: with the default start of -1 the end cannot fall
    // below 0.
    timeMax = std::max(timeMax, timeMin + 1.0);
    volumeMax = std::max(volumeMax, 1.0);
    m_chart.SetValues({{QVX_CHART_YMin, 0.0},
                       {QVX_CHART_YMax, volumeMax},
                       {QVX_CHART_XMin, timeMin},
                       {QVX_CHART_XMax, timeMax},
                       {QVX_CHART_YPrecision, 0},
                       {QVX_CHART_Inverted, 0},
                       {QVX_CHART_XReversed, 0},
                       {QVX_CHART_YAxisMaxHint, volumeMax}});
    m_chart.SetValue(QVX_CHART_XTitle, AxisTitlesShown() ? TIME_TITLE : QString());
    m_chart.SetValue(QVX_CHART_YTitle, AxisTitlesShown() ? VOLUME_TITLE : QString());
    m_chart.SetValue(QVX_CHART_YTitleRotation, 2);
    m_chart.SetValue(QVX_CHART_XLabelSpacing, double(m_properties.TimeLabelsEvery));
    m_chart.SetValue(QVX_CHART_YLabelSpacing, double(m_properties.VolumeLabelsEvery));
    m_chart.SetValue(QVX_CHART_XAnnotation, 0);
    m_chart.SetValue(QVX_CHART_XGridSpacing,
                     m_properties.TimeGrid ? double(m_properties.TimeLabelsEvery) : 0.0);
    m_chart.SetValue(QVX_CHART_YGridSpacing,
                     m_properties.VolumeGrid ? double(m_properties.VolumeLabelsEvery) : 0.0);
    m_chart.SetValue(QVX_CHART_YReversed, m_properties.VolumeInverted ? 1 : 0);
    // The time axis crosses at zero volume, at the top when inverted.
    m_chart.SetValue(QVX_CHART_YOrigin, m_properties.VolumeInverted ? volumeMax : 0.0);
    if (!IsLive())
        CutTidalAndMarks(QVXFVCChartData::VolumeTime, VolumeTimeKind);
}

// The volume axis is fixed at 0 to 100 percent, and only the flow range follows the data. The
// rotation, alignment and volume inversion settings have no part in it.
void QVXFVCRenderer::PercentTLCAxes()
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    m_chart.SetValue(QVX_CHART_Data, QVariant::fromValue(chartData.Data(QVXFVCChartData::PercentTLC)));
    double flowMax =
        chartData.DataMaximum(QVXFVCChartData::Flow, m_properties.GraphType, QVXFVCChartData::PercentTLC,
                              m_properties.VolumeMax, m_properties.TimeMax);
    // Data without flow still gets an axis up to 0.4, which also gives DataAspectFor a maximum
    // above zero to divide by.
    flowMax = std::max(flowMax, PERCENT_TLC_FLOW_SPACING);
    double flowMin = m_properties.ExpiratoryOnly ? 0.0 : -flowMax;
    m_chart.SetValues({{QVX_CHART_XMin, 0.0},
                       {QVX_CHART_XMax, 100.0},
                       {QVX_CHART_YMin, flowMin},
                       {QVX_CHART_YMax, flowMax},
                       {QVX_CHART_YReversed, 0},
                       {QVX_CHART_YPrecision, 1},
                       {QVX_CHART_YOrigin, 0.0},
                       {QVX_CHART_YAxisMaxHint, flowMax},
                       {QVX_CHART_XAnnotation, 0},
                       {QVX_CHART_Inverted, 0},
                       {QVX_CHART_XReversed, 0}});
    m_chart.SetValue(QVX_CHART_XTitle, AxisTitlesShown() ? PERCENT_TLC_TITLE : QString());
    m_chart.SetValue(QVX_CHART_YTitle, AxisTitlesShown() ? FLOW_PER_TLC_TITLE : QString());
    m_chart.SetValue(QVX_CHART_YTitleRotation, 2);
    m_chart.SetValue(QVX_CHART_XLabelSpacing, PERCENT_TLC_LABEL_SPACING);
    m_chart.SetValue(QVX_CHART_YLabelSpacing, PERCENT_TLC_FLOW_SPACING);
    m_chart.SetValue(QVX_CHART_YGridSpacing, m_properties.FlowGrid ? PERCENT_TLC_FLOW_SPACING : 0.0);
    m_chart.SetValue(QVX_CHART_XGridSpacing, m_properties.VolumeGrid ? PERCENT_TLC_LABEL_SPACING : 0.0);
    CutTidalAndMarks(QVXFVCChartData::PercentTLC, PercentTLCKind);
}

// Shows exactly the listed sets of one data. Everything is hidden first, so that nothing from the
// previous cell or graph stays visible. A negative number stands for a set that is not there and
// is skipped, which lets callers pass on what they looked up without checking.
void QVXFVCRenderer::ShowSets(int dataId, const std::vector<int>& sets)
{
    m_model.ChartData().HideAll();
    QVXChartDataPtr data = m_model.ChartData().Data(QVXFVCChartData::DataId(dataId));
    for (int set : sets)
        if (set >= 0)
            data->SetDisplay(set, QVXChartData::Shown);
}

// Gives the horizontal units per vertical unit that the chart should keep. The volume-time and
// percent TLC figures are derived from the chart itself, so the axes of that kind have to be set
// before the call.
double QVXFVCRenderer::DataAspectFor(int kind) const
{
    if (kind == FlowVolumeKind)
        return m_properties.RotateGraph ? ROTATED_FLOW_VOLUME_ASPECT : FLOW_VOLUME_ASPECT;
    if (kind == VolumeTimeKind)
        return QVXEffortTimeAxis::DataAspect(VOLUME_TIME_ASPECT, m_chart);
    // The full 100 percent is made as long as the positive flow range: a maximum of 2 gives 100 /
    // 2 = 50 percent per flow unit. A maximum that is not positive gives 0 in place of a division
    // by zero.
    double flowMax = m_chart.GetValue(QVX_CHART_YMax).toDouble();
    return flowMax > 0 ? 100.0 / flowMax : 0.0;
}

bool QVXFVCRenderer::MaintainAspect(int kind) const
{
    if (kind == FlowVolumeKind)
        return m_properties.MaintainFlowVolDataAspectRatio;
    if (kind == VolumeTimeKind)
        return m_properties.MaintainVolTimeDataAspectRatio;
    // Percent TLC has no setting of its own and keeps its aspect at all times.
    return true;
}

// Header, its colour and footer of sub-graph `subgraph` (-1: a graph of
// its own) drawn in the colour of set `colourSet` (-1: black).
void QVXFVCRenderer::SetCellTexts(int subgraph, int colourSet)
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    QStringList header;
    QString title = IsLive() ? LiveTitleText() : TitleText();
    QString subtitle = subgraph >= 0 ? QString::fromStdString(chartData.Subtitle(subgraph)) : QString();
    if (m_model.showTitle)
        header.push_back(title);
    // A sub-title appears only in a montage cell and only when it has text, so no empty header
    // line takes up room.
    if (m_model.showSubtitle && subgraph >= 0 && !subtitle.isEmpty())
        header.push_back(subtitle);
    m_chart.SetValue(QVX_CHART_HeaderStrings, header);
    QVXColorRef colour = colourSet >= 0 ? chartData.Style(colourSet).colour : 0;
    m_chart.SetValue(QVX_CHART_HeaderColour, int(m_monochrome ? 0 : colour));
    // The clamp gives a graph of its own (-1) the first footer and keeps a cell number within 0 to
    // 15.
    QString footer = m_footer[size_t(std::clamp(subgraph, 0, 15))];
    m_chart.SetValue(QVX_CHART_FooterStrings, footer.isEmpty() ? QStringList() : QStringList{footer});
}

void QVXFVCRenderer::DrawSingleGraph(QPainter& painter, const QRectF& bounds, int kind)
{
    // Footers may still hold the sample text from SetUpChart or the remarks of cells, neither of
    // which belongs to this graph.
    for (QString& line : m_footer)
        line.clear();
    SetCellTexts(-1, -1);
    m_chart.SetDataAspect(kind == PercentTLCKind || MaintainAspect(kind) ? DataAspectFor(kind) : 0.0);
    painter.fillRect(bounds, Qt::white);
    m_model.DrawChart(painter, bounds);
}

// Sets the axes of a graph kind and gives the chart data it draws.
int QVXFVCRenderer::AxesForKind(int kind)
{
    // The current data is asked for by the same rule FlowVolumeAxes used, so the sets shown later
    // belong to the data these axes were made for.
    if (kind == FlowVolumeKind)
    {
        FlowVolumeAxes();
        return CurrentDataId();
    }
    if (kind == VolumeTimeKind)
    {
        VolumeTimeAxes();
        return int(QVXFVCChartData::VolumeTime);
    }
    PercentTLCAxes();
    return int(QVXFVCChartData::PercentTLC);
}

// Types not listed count as flow-volume, the incentive types included.
int QVXFVCRenderer::Kind() const
{
    switch (m_properties.GraphType)
    {
    case QVXFVCChartData::VolumeTimeMontage:
    case QVXFVCChartData::VolumeTimeOverlay:
        return VolumeTimeKind;
    case QVXFVCChartData::PercentTLCMontage:
    case QVXFVCChartData::PercentTLCOverlay:
        return PercentTLCKind;
    default:
        return FlowVolumeKind;
    }
}

// Five efforts with a shared predicted one give 4 cells. The sample has no efforts to count and
// uses the number set in the model.
int QVXFVCRenderer::SubgraphCount() const
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    return chartData.IsSample() ? m_model.sampleSubgraphCount
                                : chartData.EffortCount() - (m_predictedShared ? 1 : 0);
}

float QVXFVCRenderer::TargetAspectRatio() const
{
    int kind = Kind();
    return kind == FlowVolumeKind   ? m_properties.FlowVolumeTargetAspectRatio
           : kind == VolumeTimeKind ? m_properties.VolumeTimeTargetAspectRatio
                                    : m_properties.PercentTLCTargetAspectRatio;
}

bool QVXFVCRenderer::MaintainDataAspectRatio() const
{
    return MaintainAspect(Kind());
}

double QVXFVCRenderer::DataAspectRatio() const
{
    return DataAspectFor(Kind());
}

// Keeps the axes and the title but hides every set, so no curve is drawn.
void QVXFVCRenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    m_model.ChartData().HideAll();
    DrawSingleGraph(painter, bounds, Kind());
}

// One cell of a montage: its effort (after the predicted one when that has
// no cell of its own), the kind efforts every cell shows, the texts.
void QVXFVCRenderer::ShowSubgraph(int cell)
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    const int kind = Kind();
    bool sample = chartData.IsSample();
    int predicted = chartData.PredictedSet();
    // A shared predicted effort is first, so the cells start at set 1: cell 0 shows set 1 and cell
    // 3 shows set 4. Otherwise cell and set numbers agree.
    int own = m_predictedShared ? cell + 1 : cell;
    QVXChartDataPtr data = chartData.Data(QVXFVCChartData::DataId(m_dataId));
    // The kind efforts every cell shows along with its own.
    std::vector<int> every;
    if (m_properties.ShowBaselineInEverySubgraph)
        every.push_back(chartData.PreSet());
    if (m_properties.ShowMaxResponseInEverySubgraph)
        every.push_back(chartData.ChallengeSet());
    if (m_properties.ShowPostInEverySubgraph)
        every.push_back(chartData.PostSet());
    if (!sample && cell < int(m_footer.size()))
    {
        // Starts from an empty footer, so that a remark from an earlier drawing of this cell does
        // not stay.
        m_footer[size_t(cell)].clear();
        if (kind == FlowVolumeKind && m_properties.IsovolumeAlignment != 0)
        {
            // The predicted and shared sets are checked along with the cell's own, as a missing
            // volume in any of them affects what the cell shows. A first point at exactly x = 0 is
            // the sign of a missing volume; absent and empty sets do not count.
            std::vector<int> checked = every;
            checked.push_back(own);
            checked.push_back(predicted);
            bool missing = std::any_of(checked.begin(), checked.end(),
                                       [&](int set) {
                                           return set >= 0 && data->GetNumPoints(set) > 0 &&
                                                  data->GetXElement(set, 0) == 0.0;
                                       });
            if (missing)
                m_footer[size_t(cell)] =
                    m_properties.IsovolumeAlignment == ALIGN_RV ? MissingLungVolumesText() : MissingICText();
        }
        // The remark about missing volumes takes precedence; this one is used only while the
        // footer is empty and the cell's own set has no point to draw.
        if (m_footer[size_t(cell)].isEmpty() && !HasDrawablePoints(*data, own))
            m_footer[size_t(cell)] = NoTraceDataText();
    }
    std::vector<int> shown = every;
    // The predicted set appears in every flow-volume and percent TLC cell but not on volume-time
    // axes. Naming a set twice in the list only sets its display flag again.
    if (kind != VolumeTimeKind)
        shown.push_back(predicted);
    shown.push_back(sample ? cell : own);
    ShowSets(m_dataId, shown);
    // The header takes the colour of the cell's own set, so it matches the trace below it.
    SetCellTexts(cell, sample ? cell : own);
}

// Draws all efforts into one chart, using the axes and the data chosen by ApplyProperties. Its
// single footer is the first one and speaks for the whole graph.
void QVXFVCRenderer::DrawOverlay(QPainter& painter, const QRectF& bounds, int kind)
{
    const QVXFVCChartData& chartData = m_model.ChartData();
    bool sample = chartData.IsSample();
    int count = sample ? QVXFVCChartData::SetCount : chartData.EffortCount();
    int predicted = chartData.PredictedSet();
    int dataId = m_dataId;
    QVXChartDataPtr data = chartData.Data(QVXFVCChartData::DataId(dataId));
    if (!sample)
    {
        m_footer[0].clear();
        if (kind == FlowVolumeKind && m_properties.IsovolumeAlignment != 0)
        {
            // One effort with its first point at x = 0 is enough to set the footer for all of
            // them.
            for (int set = 0; set < count; ++set)
                if (data->GetNumPoints(set) > 0 && data->GetXElement(set, 0) == 0.0)
                    m_footer[0] = m_properties.IsovolumeAlignment == ALIGN_RV ? MissingLungVolumesText()
                                                                              : MissingICText();
        }
        // The predicted set does not count as a drawn trace. A graph holding nothing but the
        // predicted effort gets no remark, since no measured trace was expected there.
        bool anyDrawn = false;
        for (int set = 0; set < count; ++set)
            anyDrawn = anyDrawn || (set != predicted && HasDrawablePoints(*data, set));
        if (m_footer[0].isEmpty() && count > 0 && !anyDrawn && !(count == 1 && predicted == 0))
            m_footer[0] = NoTraceDataText();
    }
    std::vector<int> shown;
    for (int set = 0; set < count; ++set)
        if (!(kind == VolumeTimeKind && set == predicted))
            shown.push_back(set);
    ShowSets(dataId, shown);
    // A value of 0 is passed when the proportions need not be kept.
    double aspect = kind == PercentTLCKind || MaintainAspect(kind) ? DataAspectFor(kind) : 0.0;
    m_chart.SetValue(QVX_CHART_HeaderStrings, QStringList());
    QString footer = m_footer[0];
    // One graph: black title without a sub-title.
    QStringList header;
    if (m_model.showTitle)
        header.push_back(TitleText());
    m_chart.SetValue(QVX_CHART_HeaderStrings, header);
    m_chart.SetValue(QVX_CHART_HeaderColour, 0);
    m_chart.SetValue(QVX_CHART_FooterStrings, footer.isEmpty() ? QStringList() : QStringList{footer});
    m_chart.SetDataAspect(aspect);
    // The legend names each set in its own colour; monochrome styles are
    // already applied.
    painter.fillRect(bounds, Qt::white);
    m_model.DrawChart(painter, bounds);
}

// Puts the chart into the common state for any graph kind: no repainting, frame and axes on,
// footers reset, legend and styles set. The axis methods then add what depends on the kind.
void QVXFVCRenderer::SetUpChart(bool monochrome)
{
    m_chart.SetValue(QVX_CHART_Repaint, 0);
    // The live graph sizes the chart to the control's window; any other
    // graph takes the proportions of the rectangle it is drawn into.
    if (!IsLive())
        m_chart.SetValues({{QVX_CHART_Width, 0}, {QVX_CHART_Height, 0}});
    m_chart.SetValues({{QVX_CHART_FrameShow, 1},
                       {QVX_CHART_XAxisShow, 1},
                       {QVX_CHART_YAxisShow, 1},
                       {QVX_CHART_Y2AxisShow, 1},
                       {QVX_CHART_XMinorTicks, 1},
                       {QVX_CHART_YMinorTicks, 1}});
    // Every footer of a sample graph says that the data is a sample. Otherwise all start empty,
    // and ShowSubgraph or DrawOverlay fills in a remark where one is due.
    if (!m_model.ChartData().IsSample())
        for (QString& line : m_footer)
            line.clear();
    else
        for (QString& line : m_footer)
            line = SampleDataText();
    m_chart.SetValue(QVX_CHART_LegendShow, m_properties.ShowLegend ? 1 : 0);
    ApplyStyles(monochrome);
}

// Percent TLC types have no live form, so DrawLive leaves a white area for them.
bool QVXFVCRenderer::HasLiveGraph() const
{
    return m_properties.GraphType == QVXFVCChartData::FlowVolumeMontage ||
           m_properties.GraphType == QVXFVCChartData::FlowVolumeOverlay ||
           m_properties.GraphType == QVXFVCChartData::VolumeTimeMontage ||
           m_properties.GraphType == QVXFVCChartData::VolumeTimeOverlay;
}

// Sets up the chart for the trace being recorded, which is set 0. Legend, sub-title and footers
// are left out, and the styles are the coloured ones whatever the target.
void QVXFVCRenderer::PrepareLiveChart()
{
    m_chart.SetValue(QVX_CHART_LegendShow, 0);
    ApplyStyles(false);
    m_model.ChartData().HideAll();
    // Until the host begins a live trace the live set holds the sample's
    // first effort (a level line at zero on the volume-time axes), which no
    // one breathed: the live graph shows its axes alone.
    if (!m_model.sampleMode || m_model.liveTraceBegun)
    {
        // The live set is switched on in both data, so the flag is right whichever axes the graph
        // type selects below.
        m_model.ChartData().Data(QVXFVCChartData::VolumeTime)->SetDisplay(0, QVXChartData::Shown);
        m_model.ChartData().Data(QVXFVCChartData::FlowVolume)->SetDisplay(0, QVXChartData::Shown);
    }
    if (m_properties.GraphType == QVXFVCChartData::FlowVolumeMontage ||
        m_properties.GraphType == QVXFVCChartData::FlowVolumeOverlay)
    {
        FlowVolumeAxes();
        // Set 1 is shown only on flow-volume axes and only while a baseline was put there; HideAll
        // above has hidden it otherwise.
        if (m_live.baselineShown)
            m_model.ChartData().Data(QVXFVCChartData::FlowVolume)->SetDisplay(1, QVXChartData::Shown);
        m_chart.SetDataAspect(m_properties.MaintainFlowVolDataAspectRatio ? DataAspectFor(FlowVolumeKind)
                                                                          : 0.0);
    }
    else
    {
        // The axes come before the aspect, because the volume-time aspect is worked out from the
        // chart.
        VolumeTimeAxes();
        m_chart.SetDataAspect(m_properties.MaintainVolTimeDataAspectRatio ? DataAspectFor(VolumeTimeKind)
                                                                          : 0.0);
    }
    QStringList header;
    if (m_model.showTitle)
        header.push_back(LiveTitleText());
    m_chart.SetValue(QVX_CHART_HeaderStrings, header);
    m_chart.SetValue(QVX_CHART_HeaderColour, 0);
    m_chart.SetValue(QVX_CHART_FooterStrings, QStringList());
}

// Fills a render target from the painter and hands over to the overload that takes one. A painter
// without a device leaves the target's default resolution in place.
void QVXFVCRenderer::Draw(QPainter& painter, const QRectF& bounds, bool monochrome)
{
    QVXRenderTarget target;
    if (painter.device() != nullptr)
    {
        target.dotsPerInch = painter.device()->logicalDpiX();
        target.verticalDotsPerInch = painter.device()->logicalDpiY();
    }
    target.monochrome = monochrome;
    Draw(painter, bounds, target);
}

// Returns the laid-out cells that have an area. Empty ones are dropped, so a position in the
// result need not be the cell's number.
std::vector<QRectF> QVXFVCRenderer::SubgraphRects() const
{
    std::vector<QRectF> cells;
    for (int cell = 0; cell < m_model.subgraphCount && cell < int(m_model.subgraphRects.size()); ++cell)
        if (!m_model.subgraphRects[size_t(cell)].isEmpty())
            cells.emplace_back(m_model.subgraphRects[size_t(cell)]);
    return cells;
}

int QVXFVCRenderer::LaidOutCount() const
{
    return int(SubgraphRects().size());
}

// Prepares the chart and the values the drawing methods share. Live and incentive graphs stop
// after the common set-up: PrepareLiveChart sets the live axes later, and the pictures need none.
void QVXFVCRenderer::ApplyProperties(const QVXRenderTarget& target)
{
    m_monochrome = target.monochrome;
    SetUpChart(target.monochrome);
    m_model.sampleMode = m_model.ChartData().IsSample();
    if (IsLive() || IsIncentive(m_properties.GraphType))
        return;
    const int kind = Kind();
    // Remembered for ShowSubgraph and DrawOverlay, which must show sets of the same data the axes
    // were set for.
    m_dataId = AxesForKind(kind);
    const QVXFVCChartData& chartData = m_model.ChartData();
    // The predicted effort has no cell of its own; in flow-volume and %TLC
    // montages it keeps one when it is the only effort.
    m_predictedShared =
        chartData.PredictedSet() >= 0 && (kind == VolumeTimeKind || chartData.EffortCount() > 1);
}

// The incentive picture is tried first and gets the live state, which it advances as it paints.
// For the rest, the background is cleared before the check for a live form, so an unsupported type
// leaves no old picture behind.
void QVXFVCRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    if (IsIncentive(m_properties.GraphType))
    {
        QVXFVCIncentive::Paint(painter, bounds, m_properties.GraphType, m_live);
        return;
    }
    painter.fillRect(bounds, Qt::white);
    if (!HasLiveGraph())
        return;
    PrepareLiveChart();
    m_model.DrawChart(painter, bounds);
}

// Returns true when the whole area has been painted here, as for overlays and incentive pictures.
// False means the graph is a montage and is drawn cell by cell.
bool QVXFVCRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    switch (m_properties.GraphType)
    {
    case QVXFVCChartData::FlowVolumeOverlay:
    case QVXFVCChartData::VolumeTimeOverlay:
    case QVXFVCChartData::PercentTLCOverlay:
        DrawOverlay(painter, bounds, Kind());
        return true;
    default:
        break;
    }
    if (!IsIncentive(m_properties.GraphType))
        return false;
    QVXFVCIncentive::Paint(painter, bounds, m_properties.GraphType, m_live);
    return true;
}
