#include "QVXSVCModel.h"

#include "IQVXExCalc.h"

namespace
{
const QString TITLE = QStringLiteral("SVC");
} // namespace

QVXSVCModel::QVXSVCModel() : m_chartData(chart, palette)
{
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(TITLE);
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.Data()));
    ClearEfforts();
}

int32_t QVXSVCModel::AddEffort2(QVXSVCEffort* effort)
{
    if (effort == nullptr)
        return QVXGraphEfforts::AddUnusableData;
    bool loaded = effort->GetSVCSourceData().GetDataState() == QVXSourceData::DATA_STATE_LOADED;
    int32_t result = QVXGraphEfforts::AddCopy(m_efforts, *effort, MaxEfforts, loaded, palette);
    if (result >= 0)
        ++m_generation;
    return result;
}

int32_t QVXSVCModel::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                               const std::vector<uint8_t>& rawData)
{
    QVXSVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(time);
    effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
    QVXGraphEfforts::LoadTrace(effort.GetSVCSourceData(), rawData);
    return AddEffort2(&effort);
}

void QVXSVCModel::ClearEfforts()
{
    m_efforts.Clear();
    palette.Clear();
    ++m_generation;
}

bool QVXSVCModel::RemoveEffort(int32_t colorIndex)
{
    if (!QVXGraphEfforts::RemoveByColor(m_efforts, colorIndex, palette))
        return false;
    ++m_generation;
    return true;
}

bool QVXSVCModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // The SVC graph asks for neither the predicted row nor the all-selected
    // pre and post efforts.
    QVXEffortFilters asked = filters;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    return QVXGraphEfforts::LoadFiltered<QVXSVCEffort>(
        server, PF_TEST_TYPE_SVC, asked,
        [](QVXSVCEffort& effort) -> QVXSourceData& { return effort.GetSVCSourceData(); },
        [this](QVXSVCEffort& effort) { AddEffort2(&effort); });
}

bool QVXSVCModel::Draw()
{
    sampleMode = false;
    m_chartData.HideAll();
    footer.SetAllLines(QString());
    title.SetAllSubtitles(QString());
    if (m_efforts.GetCount() == 0)
        return false;
    m_chartData.ResetLowestLevel();
    for (int i = 0; i < m_efforts.GetCount() && i < QVXSVCChartData::EffortSets; ++i)
    {
        const QVXSVCEffort& effort = *m_efforts.GetItemAs(i);
        std::string label = QVXSVCChartData::Label(effort);
        m_chartData.Data()->SetSetLabel(QVXSVCChartData::TraceSets + i, label);
        title.SetSubtitle(i, QString::fromStdString(label));
        m_chartData.LoadEffort(i, effort, baselineIC);
        if (!m_chartData.HasTrace(i))
            footer.SetLine(i, NoTraceDataText());
    }
    return true;
}
