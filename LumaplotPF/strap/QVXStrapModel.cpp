/*
 * Ties palette, footer, title and both data blocks to one chart and turns each held effort into a
 * slot of chart sets. LoadFromServer narrows the filters before asking the server for strap
 * efforts; LoadEffort labels, colours and builds one slot.
 */
#include "QVXStrapModel.h"

#include "IQVXExCalc.h"
#include "QVXPFTestType.h"

QVXStrapModel::QVXStrapModel() : QVXEffortGraphModel(MaxEfforts)
{
    palette.Init(&chart, QVXStrapChartData::VolumeSetCount, QVXStrapChartData::PressureSetCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("Strap"));
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.VolumeData()));
    chart.SetValue(QVX_CHART_Data2, QVariant::fromValue(m_chartData.PressureData()));
    ClearEfforts();
}

bool QVXStrapModel::LoadFromServer(IQVXExCalc& server)
{
    // The strap graph asks for neither the predicted row nor the
    // all-selected pre and post efforts.
    QVXEffortFilters asked = filters;
    // Changed in a copy, so the model's own filters keep the user's choice.
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return LoadFiltered(server, PF_TEST_TYPE_StrapTGV, asked);
}

std::string QVXStrapModel::EffortLabel(const QVXStrapGraphEffort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

// The flag is passed by reference, so an effort with an open-panting start leaves it set in the
// live state.
bool QVXStrapModel::LoadEffort(int i, const QVXStrapGraphEffort& effort)
{
    m_chartData.VolumeData()->SetSetLabel(QVXStrapChartData::TraceSets + i, EffortLabel(effort));
    QVXStrapChartData::SetEffortStyles(palette, i, QVXPalette::GetColor(effort.GetGraphColorIndex()));
    return m_chartData.BuildEffortSets(i, effort.GetStrapSourceData(), live.openPantSeen);
}
