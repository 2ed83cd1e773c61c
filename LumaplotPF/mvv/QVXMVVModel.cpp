/*
 * Sets up an MVV graph that shows sample data until efforts arrive, and loads a visit's MVV tests
 * through the shared filters.
 */
#include "QVXMVVModel.h"

#include "IQVXExCalc.h"

namespace
{
const QString TITLE = QStringLiteral("MVV");
const QString SAMPLE_SUBTITLE = QStringLiteral("0:0:0");
} // namespace

QVXMVVModel::QVXMVVModel() : QVXEffortGraphModel(MaxEfforts), m_chartData(chart, palette)
{
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(TITLE);
    title.SetAllSubtitles(SAMPLE_SUBTITLE);
    footer.SetAllLines(SampleDataText());
    // Shared pointers go in, so sets that LoadEffort rewrites later belong to the same objects the
    // chart was given.
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.VolumeData()));
    chart.SetValue(QVX_CHART_Data2, QVariant::fromValue(m_chartData.TotalVolumeData()));
    ClearEfforts();
}

bool QVXMVVModel::LoadFromServer(IQVXExCalc& server)
{
    return LoadFiltered(server, PF_TEST_TYPE_MVV, filters);
}
