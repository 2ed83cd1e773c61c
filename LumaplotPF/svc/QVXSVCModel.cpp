/*
 * Ties the shared effort model to the SVC chart data: it connects chart, title and footer, narrows
 * the server query, and fills the sets of one effort at a time.
 */
#include "QVXSVCModel.h"

#include "IQVXExCalc.h"

namespace
{
const QString TITLE = QStringLiteral("SVC");
} // namespace

QVXSVCModel::QVXSVCModel() : QVXEffortGraphModel(MaxEfforts), m_chartData(chart, palette)
{
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(TITLE);
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.Data()));
    ClearEfforts();
}

bool QVXSVCModel::LoadFromServer(IQVXExCalc& server)
{
    // The SVC graph asks for neither the predicted row nor the all-selected
    // pre and post efforts.
    QVXEffortFilters asked = filters;
    // Changed in a copy, so the filters the host has set stay as they are.
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return LoadFiltered(server, PF_TEST_TYPE_SVC, asked);
}

std::string QVXSVCModel::EffortLabel(const QVXSVCEffort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

bool QVXSVCModel::LoadEffort(int i, const QVXSVCEffort& effort)
{
    m_chartData.Data()->SetSetLabel(QVXSVCChartData::TraceSets + i, EffortLabel(effort));
    m_chartData.LoadEffort(i, effort, baselineIC);
    // Asked only after loading, because the answer depends on the points just written.
    return m_chartData.HasTrace(i);
}
