#pragma once

#include "QVXFVCModel.h"
#include "QVXFVCRenderer.h"

#include <QRectF>

class IQVXExCalc;
class QPainter;

// The spirometry graph the reports draw: the FVC graph's data model and
// renderer, loaded from the chooser's calculation server, drawn straight
// onto a report page. Set up as the chooser's flow-volume graph: the
// predicted, pre, challenge and post efforts, FEV1 marks and subtitles.
class QVXReportGraph
{
public:
    QVXReportGraph();

    // Loads the current visit's efforts that the filters choose.
    void Attach(IQVXExCalc* server);
    void Detach() { m_server = nullptr; }
    // Reloads when the filters change.
    void SetFilters(const QVXEffortFilters& filters);
    const QVXEffortFilters& Filters() const { return m_model.filters; }
    void SetGraphType(int graphType) { m_model.properties.GraphType = int16_t(graphType); }
    void SetShowLegend(bool show) { m_model.properties.ShowLegend = show; }
    QVXFVCModel& Model() { return m_model; }

    void Render(QPainter& painter, const QRectF& bounds, double dotsPerInch);

private:
    void Load();

    QVXFVCModel m_model;
    QVXFVCRenderer m_renderer{m_model};
    IQVXExCalc* m_server = nullptr;
};
