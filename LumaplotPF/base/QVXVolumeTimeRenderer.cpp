/*
 * Works out where the time and volume axes of a volume-time graph end and hands the axis settings
 * to the chart in one call. Each end comes from a fixed setting, the live axes in real-time draw
 * mode or the maximum of the held data, which derived classes supply. The settings and live axes
 * are kept by reference and read anew at each call, so they must outlive the renderer.
 */
#include "QVXVolumeTimeRenderer.h"

#include "QVXEffortTimeAxis.h"
#include "QVXGraphModel.h"

#include <QPainter>

#include <algorithm>

QVXVolumeTimeRenderer::QVXVolumeTimeRenderer(QVXGraphModel& model, const QVXVolumeTimeProperties& properties,
                                             const QVXLiveAxes& live)
    : QVXMontageRenderer(model), m_properties(properties), m_live(live)
{
}

double QVXVolumeTimeRenderer::TimeAxisMax() const
{
    QVXEffortTimeAxis::Axis axis;
    axis.fixedEnd = m_properties.TimeMax;
    axis.live = m_model.drawMode == QVX_DRAW_REALTIME;
    axis.liveEnd = m_live.timeAxisMax;
    // The data's maximum is asked for only outside real-time mode, where liveEnd stands in for it.
    if (!axis.live)
    {
        const double dataEnd = DataMaximumTime();
        // The limit caps the automatic end only; effortEnd gets the full maximum. With a limit of
        // 60 and data up to 75 s the two are 60 and 75. In sample mode or without a subgraph
        // effortEnd keeps its default.
        axis.automaticEnd = std::min(double(m_properties.TimeMaxLimit()), dataEnd);
        if (!m_model.sampleMode && SubgraphCount() > 0)
            axis.effortEnd = dataEnd;
    }
    return QVXEffortTimeAxis::End(axis);
}

double QVXVolumeTimeRenderer::DataAspectRatio() const
{
    return QVXEffortTimeAxis::DataAspect(VolumeTimeAspect, m_model.chart);
}

double QVXVolumeTimeRenderer::VolumeAxisMax() const
{
    // A setting other than 0 also wins over the live axis.
    if (m_properties.VolumeMax != 0)
        return m_properties.VolumeMax;
    if (m_model.drawMode == QVX_DRAW_REALTIME)
        return m_live.volumeAxisMax;
    // Data reaching 12 L gives an axis end of 10 L.
    return std::min(MaxVolumeAxisL, DataMaximumVolume());
}

void QVXVolumeTimeRenderer::ApplyVolumeTimeAxes(double volumeMin, double timeMin)
{
    const QVXVolumeTimeProperties& p = m_properties;
    // Taken once, so the axis end and the inverted origin below are the same number.
    const double volumeMax = VolumeAxisMax();
    // The live graph of a test always names its axes and their units.
    const bool titled = p.ShowAxisTitles || m_model.drawMode == QVX_DRAW_REALTIME;
    m_model.chart.SetValues({{QVX_CHART_FrameShow, 1},
                             {QVX_CHART_XAxisShow, 1},
                             {QVX_CHART_YAxisShow, 1},
                             {QVX_CHART_Y2AxisShow, 1},
                             {QVX_CHART_XMinorTicks, 1},
                             {QVX_CHART_YMinorTicks, 1},
                             {QVX_CHART_Type, QVXChart::Plot},
                             {QVX_CHART_YMax, volumeMax},
                             {QVX_CHART_YMin, volumeMin},
                             // The lower end is a margin below the data, no value to label.
                             {QVX_CHART_YLabelEnds, 0},
                             {QVX_CHART_XMax, TimeAxisMax()},
                             {QVX_CHART_XMin, timeMin},
                             {QVX_CHART_XLabelSpacing, double(p.TimeLabelsEvery)},
                             {QVX_CHART_YLabelSpacing, double(p.VolumeLabelsEvery)},
                             {QVX_CHART_XGridSpacing, p.TimeGrid ? double(p.TimeLabelsEvery) : 0.0},
                             {QVX_CHART_YGridSpacing, p.VolumeGrid ? double(p.VolumeLabelsEvery) : 0.0},
                             {QVX_CHART_YReversed, p.VolumeInverted ? 1 : 0},
                             {QVX_CHART_YOrigin, p.VolumeInverted ? volumeMax : volumeMin},
                             {QVX_CHART_XTitle, titled ? TimeAxisTitle() : QString()},
                             {QVX_CHART_YTitle, titled ? VolumeAxisTitle() : QString()},
                             {QVX_CHART_YTitleRotation, 2},
                             {QVX_CHART_FooterStrings, QStringList()}});
    if (m_model.drawMode == QVX_DRAW_REALTIME)
        m_model.chart.SetDataAspect(0.0);
}
