/*
 * Holds the spirometry chart of the printed reports: its look is set at construction, Attach and
 * SetFilters load the efforts from the server, and Render paints the chart at the resolution
 * given.
 */
#include "QVXReportGraph.h"

#include "IQVXExCalc.h"

#include <QPainter>

QVXReportGraph::QVXReportGraph()
{
    QVXFVCProperties& properties = m_model.properties;
    properties.GraphType = QVXFVCChartData::FlowVolumeOverlay;
    properties.TimeMin = 0;
    properties.ShowFEV1 = true;
    properties.ShowLegend = false;
    // A printed graph is read without the screen around it: each axis
    // carries its name and unit.
    properties.ShowAxisTitles = true;
    properties.MaintainFlowVolDataAspectRatio = true;
    properties.MaintainVolTimeDataAspectRatio = true;
    m_model.showTitle = false;
    m_model.showSubtitle = true;
    m_model.filters.PredFilter = true;
    m_model.filters.PreFilter = true;
    m_model.filters.ChlgFilter = true;
    m_model.filters.PostFilter = true;
}

void QVXReportGraph::Attach(IQVXExCalc* server)
{
    m_server = server;
    Load();
}

void QVXReportGraph::SetFilters(const QVXEffortFilters& filters)
{
    // Equal filters return early, which spares a reload from the server.
    if (filters == m_model.filters)
        return;
    m_model.filters = filters;
    Load();
}

void QVXReportGraph::Load()
{
    // Filters set before a server is attached are kept and take effect when Attach loads.
    if (m_server == nullptr)
        return;
    QVXEffortFilters filters = m_model.filters;
    m_model.LoadFromServer(*m_server, filters);
    // The options are read from the properties at load time, so a later change to them needs
    // another load.
    QVXFVCChartData::BuildOptions options;
    options.postAsDottedLine = m_model.properties.PostAsDottedLine;
    options.connectPredictedPoints = m_model.properties.ConnectPredictedPoints;
    options.volumeLabelsEvery = m_model.properties.VolumeLabelsEvery;
    m_model.Draw(options);
    m_model.sampleMode = false;
}

void QVXReportGraph::Render(QPainter& painter, const QRectF& bounds, double dotsPerInch)
{
    QVXRenderTarget target;
    target.dotsPerInch = dotsPerInch;
    m_renderer.Draw(painter, bounds, target);
}
