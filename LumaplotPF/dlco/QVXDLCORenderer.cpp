/*
 * Sets the chart's axes, styles and visible sets from the model, for either the volume-time or the
 * voltage-time graph, and leaves the montage base class to paint the cells. The slot number ties
 * the parts together: effort i owns the set at each set base plus i, so styling, showing and title
 * colours must use the same index. The chart data hold the sets of many efforts at once, and a
 * cell is made by hiding them all and showing only its own. Both graph types write to one palette,
 * so the setup for the current type has to run before its sets are painted.
 */
#include "QVXDLCORenderer.h"

#include "QVXChartStyle.h"
#include "QVXDLCOModel.h"
#include "QVXEffortTimeAxis.h"

#include <QPainter>

#include <algorithm>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t LIGHT_GREY = 0xC0C0C0;
constexpr int VERTICAL_BAR = 7;
constexpr int WINDOW_MARK_SIZE = 11;
constexpr double VOLTAGE_LABELS_EVERY = 2.0;
// The empty chart, also what an automatic axis without data shows.
constexpr double EMPTY_VOLUME_TIME_S = 25.0;
constexpr double EMPTY_VOLUME_L = 6.0;
constexpr double EMPTY_VOLTAGE_TIME_S = 100.0;
// Line patterns of the traces shown in one cell, slot by slot.
constexpr int SUPERIMPOSED_PATTERNS[] = {QVXChartLine::Solid, QVXChartLine::LongDash, QVXChartLine::DashDot,
                                         QVXChartLine::ShortDash};

// A maximum of 0 or less means there was nothing to measure, and the empty chart's range takes its
// place: a volume-time end of 0 becomes 25 s.
double OrEmpty(double automatic, double empty)
{
    return automatic > 0.0 ? automatic : empty;
}
} // namespace

QVXDLCORenderer::QVXDLCORenderer(QVXDLCOModel& model) : QVXMontageRenderer(model), m_dlco(model) {}

bool QVXDLCORenderer::IsVolumeTime() const
{
    return m_dlco.properties.GraphType == QVXDLCOProperties::VolumeTime;
}

// Gathers the candidates for the end of the time axis and leaves the choice to
// QVXEffortTimeAxis::End. A live graph supplies the running end from the live state, and the
// recorded data are not measured at all.
double QVXDLCORenderer::TimeAxisMax() const
{
    const QVXDLCOProperties& p = m_dlco.properties;
    const bool volumeTime = IsVolumeTime();
    QVXEffortTimeAxis::Axis axis;
    axis.fixedEnd = volumeTime ? p.TimeVolumeMax : p.TimeVoltageMax;
    axis.live = m_dlco.drawMode == QVX_DRAW_REALTIME;
    axis.liveEnd = volumeTime ? m_dlco.live.timeAxisMax : m_dlco.live.voltageTimeAxisMax;
    if (!axis.live)
    {
        const QVXChartData& data =
            volumeTime ? *m_dlco.ChartData().VolumeData() : *m_dlco.ChartData().VoltageData();
        const double dataEnd = QVXDLCOChartData::DataMaximum(data, m_dlco.CountEfforts(), true);
        // The automatic end stops at TimeLimit while effortEnd below does not: data running to 200
        // s give 180 here and 200 there. Without data this is 25 s or 100 s, depending on the
        // graph type.
        axis.automaticEnd = OrEmpty(std::min(double(QVXDLCOProperties::TimeLimit), dataEnd),
                                    volumeTime ? EMPTY_VOLUME_TIME_S : EMPTY_VOLTAGE_TIME_S);
        // Sample data and empty traces leave effortEnd at its default, so that it stands only for
        // a real effort's end.
        if (!m_dlco.sampleMode && m_dlco.CountEfforts() > 0 && dataEnd > 0.0)
            axis.effortEnd = dataEnd;
    }
    return QVXEffortTimeAxis::End(axis);
}

double QVXDLCORenderer::VolumeAxisMax() const
{
    // A fixed maximum wins even during a live test, then comes the live axis, and only then the
    // data. Data reaching 7.3 L give 7.3, 12 L are cut to VolumeLimit, 10, and no data give 6.
    if (m_dlco.properties.VolumeMax != 0)
        return m_dlco.properties.VolumeMax;
    if (m_dlco.drawMode == QVX_DRAW_REALTIME)
        return m_dlco.live.volumeAxisMax;
    double automatic = std::min(
        double(QVXDLCOProperties::VolumeLimit),
        QVXDLCOChartData::DataMaximum(*m_dlco.ChartData().VolumeData(), m_dlco.CountEfforts(), false));
    return OrEmpty(automatic, EMPTY_VOLUME_L);
}

void QVXDLCORenderer::SetupVolumeTimeGraph()
{
    const QVXDLCOProperties& p = m_dlco.properties;
    // Taken once, because the top of the axis and the origin of an inverted axis must be the same
    // number.
    const double volumeMax = VolumeAxisMax();
    const bool live = m_dlco.drawMode == QVX_DRAW_REALTIME;
    // The live graph of a test always names its axes and their units.
    const bool titled = p.ShowAxisTitles || live;
    // Grid lines share the spacing of the labels, so they fall on labelled values; a spacing of 0
    // stands for no grid. An inverted axis has its origin at volumeMax, a normal one at 0.
    m_dlco.chart.SetValues(
        {{QVX_CHART_Data, QVariant::fromValue(m_dlco.ChartData().VolumeData())},
         {QVX_CHART_FrameShow, 1},
         {QVX_CHART_XAxisShow, 1},
         {QVX_CHART_YAxisShow, 1},
         {QVX_CHART_Type, QVXChart::Plot},
         {QVX_CHART_XMin, double(p.TimeMin)},
         {QVX_CHART_XMax, TimeAxisMax()},
         {QVX_CHART_YMin, 0.0},
         {QVX_CHART_YMax, volumeMax},
         {QVX_CHART_XLabelSpacing, double(p.TimeVolumeLabelsEvery)},
         {QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery)},
         {QVX_CHART_XGridSpacing, p.TimeVolumeGrid ? double(p.TimeVolumeLabelsEvery) : 0.0},
         {QVX_CHART_YGridSpacing, p.VolumeGrid ? double(p.VolumeLabelsEvery) : 0.0},
         {QVX_CHART_YReversed, p.VolumeInverted ? 1 : 0},
         {QVX_CHART_YOrigin, p.VolumeInverted ? volumeMax : 0.0},
         {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
         {QVX_CHART_YTitle, titled ? VolumeAxisTitle() : QString()},
         {QVX_CHART_YTitleRotation, 2}});
    // The styles below belong to held efforts, so a live graph and an empty one need only the
    // axes.
    if (live || m_dlco.CountEfforts() == 0)
        return;
    QVXPalette& palette = m_dlco.palette;
    for (int i = 0; i < m_dlco.CountEfforts(); ++i)
    {
        const uint32_t c = QVXPalette::GetColor(m_dlco.Efforts().GetItemAs(i)->GetGraphColorIndex());
        // The four patterns repeat, so slot 4 is solid again like slot 0. Superimposed traces are
        // all black and differ by this pattern alone; in separate cells the effort's colour is
        // used with a solid line, and the slot pattern is passed only as the alternative one.
        const int slotPattern = SUPERIMPOSED_PATTERNS[i % 4];
        if (m_dlco.IsSuperimposed())
            palette.SetDataStyle(QVXDLCOChartData::TraceSets + i, BLACK, slotPattern, 1, slotPattern, BLACK,
                                 7, 1);
        else
            palette.SetDataStyle(QVXDLCOChartData::TraceSets + i, c, QVXChartLine::Solid, 1, slotPattern,
                                 BLACK, 7, 1);
        for (int set : {QVXDLCOChartData::FirstMarkerSets, QVXDLCOChartData::SecondMarkerSets,
                        QVXDLCOChartData::Line100Sets, QVXDLCOChartData::EndTidalSets})
            palette.SetDataStyle(set + i, c, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7, 1);
        // These two sets are dotted, which keeps them apart from the solid marks of the same
        // colour set just above.
        for (int set : {QVXDLCOChartData::Line85Sets, QVXDLCOChartData::ThirdMarkerSets})
            palette.SetDataStyle(set + i, c, QVXChartLine::Dotted, 1, QVXChartLine::Dotted, BLACK, 7, 1);
        // Window marks have no connecting line: only bars of size 11 at the points, in the
        // effort's colour in both colour arguments.
        palette.SetDataStyle(QVXDLCOChartData::WindowSets + i, c, QVXChartLine::None, VERTICAL_BAR,
                             QVXChartLine::None, c, WINDOW_MARK_SIZE, 1);
    }
}

void QVXDLCORenderer::SetupVoltageTimeGraph()
{
    const QVXDLCOProperties& p = m_dlco.properties;
    const bool live = m_dlco.drawMode == QVX_DRAW_REALTIME;
    const bool titled = p.ShowAxisTitles || live;
    // The voltage axis runs from VoltageMin to VoltageMax whatever the data hold, and time starts
    // at 0, since TimeMin applies to the volume-time graph only. The origin lies at VoltageMin,
    // which keeps the time axis at the bottom edge.
    m_dlco.chart.SetValues(
        {{QVX_CHART_Data, QVariant::fromValue(m_dlco.ChartData().VoltageData())},
         {QVX_CHART_FrameShow, 1},
         {QVX_CHART_XAxisShow, 1},
         {QVX_CHART_YAxisShow, 1},
         {QVX_CHART_Type, QVXChart::Plot},
         {QVX_CHART_XMin, 0.0},
         {QVX_CHART_XMax, TimeAxisMax()},
         {QVX_CHART_YMin, QVXDLCOChartData::VoltageMin},
         {QVX_CHART_YMax, QVXDLCOChartData::VoltageMax},
         {QVX_CHART_XLabelSpacing, double(p.TimeVoltageLabelsEvery)},
         {QVX_CHART_YLabelSpacing, VOLTAGE_LABELS_EVERY},
         {QVX_CHART_XGridSpacing, p.TimeVoltageGrid ? double(p.TimeVoltageLabelsEvery) : 0.0},
         {QVX_CHART_YGridSpacing, p.VoltageGrid ? VOLTAGE_LABELS_EVERY : 0.0},
         {QVX_CHART_YReversed, 0},
         {QVX_CHART_YOrigin, QVXDLCOChartData::VoltageMin},
         {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
         {QVX_CHART_YTitle, titled ? VoltageAxisTitle() : QString()},
         {QVX_CHART_YTitleRotation, 2}});
    if (live || m_dlco.CountEfforts() == 0)
        return;
    QVXPalette& palette = m_dlco.palette;
    // Grey stays grey on a monochrome target, dashed to tell it from the traces.
    palette.SetDataStyle(QVXDLCOChartData::PreAnalysisSet, LIGHT_GREY, QVXChartLine::Solid, 1,
                         QVXChartLine::ShortDash, BLACK, 7, 1);
    // The pre-analysis trace is one set and was styled once above, but its tangents come one per
    // effort and are styled in the loop.
    for (int i = 0; i < m_dlco.CountEfforts(); ++i)
    {
        const uint32_t c = QVXPalette::GetColor(m_dlco.Efforts().GetItemAs(i)->GetGraphColorIndex());
        for (int set : {QVXDLCOChartData::GasSets, QVXDLCOChartData::GasTangentSets})
            palette.SetDataStyle(set + i, c, QVXChartLine::Solid, 1, QVXChartLine::Solid, BLACK, 7, 1);
        palette.SetDataStyle(QVXDLCOChartData::PreTangentSets + i, LIGHT_GREY, QVXChartLine::Solid, 1,
                             QVXChartLine::Solid, BLACK, 7, 1);
    }
}

void QVXDLCORenderer::ApplyProperties(const QVXRenderTarget&)
{
    if (IsVolumeTime())
        SetupVolumeTimeGraph();
    else
        SetupVoltageTimeGraph();
    m_dlco.chart.SetValue(QVX_CHART_FooterStrings, QStringList());
}

float QVXDLCORenderer::TargetAspectRatio() const
{
    return m_dlco.properties.TargetAspectRatio;
}

int QVXDLCORenderer::SubgraphCount() const
{
    if (m_dlco.CountEfforts() == 0)
        return 0;
    // Three efforts make three cells, or a single one when they are superimposed. With no efforts
    // the count is 0.
    return m_dlco.IsSuperimposed() ? 1 : m_dlco.CountEfforts();
}

uint32_t QVXDLCORenderer::SubgraphTitleColor(int i) const
{
    // The colour is read back from the style list, not from the effort, so it follows what the
    // setup last gave this set: black for superimposed volume traces.
    return m_dlco.palette.GetSetColor(QVXDLCOChartData::TraceSets + i);
}

void QVXDLCORenderer::ShowSlot(int i)
{
    QVXDLCOChartData& data = m_dlco.ChartData();
    // Hiding everything first matters because the previous cell's sets are still marked as shown
    // and would appear in this one too.
    data.HideAll();
    if (IsVolumeTime())
    {
        for (int set : {QVXDLCOChartData::TraceSets, QVXDLCOChartData::FirstMarkerSets,
                        QVXDLCOChartData::SecondMarkerSets, QVXDLCOChartData::Line85Sets,
                        QVXDLCOChartData::Line100Sets, QVXDLCOChartData::WindowSets,
                        QVXDLCOChartData::ThirdMarkerSets, QVXDLCOChartData::EndTidalSets})
            data.VolumeData()->SetDisplay(set + i, QVXChartData::Shown);
        return;
    }
    // The pre-analysis set is the one without an index, as the same trace lies behind each
    // effort's gas trace. The cast gives the list a single element type.
    for (int set : {QVXDLCOChartData::GasSets + i, QVXDLCOChartData::PreTangentSets + i,
                    QVXDLCOChartData::GasTangentSets + i, int(QVXDLCOChartData::PreAnalysisSet)})
        data.VoltageData()->SetDisplay(set, QVXChartData::Shown);
}

void QVXDLCORenderer::ShowSubgraph(int i)
{
    if (IsVolumeTime() && m_dlco.IsSuperimposed())
    {
        QVXDLCOChartData& data = m_dlco.ChartData();
        data.HideAll();
        // Only the traces are shown when superimposed; the markers, lines and windows of the
        // efforts stay hidden from HideAll.
        for (int k = 0; k < m_dlco.CountEfforts(); ++k)
            data.VolumeData()->SetDisplay(QVXDLCOChartData::TraceSets + k, QVXChartData::Shown);
        return;
    }
    ShowSlot(i);
}

void QVXDLCORenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The background is filled before any return, so a single-effort view with nothing to show is
    // left plain white.
    painter.fillRect(bounds, Qt::white);
    if (m_dlco.drawMode != SingleEffortDrawMode)
    {
        QVXMontageRenderer::DrawLive(painter, bounds, target);
        return;
    }
    // The single-effort view shows the first volume trace only.
    if (m_dlco.CountEfforts() == 0 || !IsVolumeTime())
        return;
    DrawFirstSubgraphAlone(painter, bounds, target);
}

void QVXDLCORenderer::DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The data may still hold shown sets, which would otherwise be painted into the empty chart.
    // For volume-time the origin is given as well, since an inverted axis had moved it to
    // volumeMax; the voltage range is fixed and needs no override.
    m_dlco.ChartData().HideAll();
    if (IsVolumeTime())
        DrawEmptyChart(painter, bounds, target,
                       {{QVX_CHART_XMin, 0.0},
                        {QVX_CHART_XMax, EMPTY_VOLUME_TIME_S},
                        {QVX_CHART_YMin, 0.0},
                        {QVX_CHART_YMax, EMPTY_VOLUME_L},
                        {QVX_CHART_YOrigin, 0.0}});
    else
        DrawEmptyChart(painter, bounds, target,
                       {{QVX_CHART_XMin, 0.0}, {QVX_CHART_XMax, EMPTY_VOLTAGE_TIME_S}});
}
