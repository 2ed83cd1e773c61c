#include "QVXMVVModel.h"

#include "IQVXExCalc.h"

namespace
{
const QString TITLE = QStringLiteral("MVV");
const QString SAMPLE_SUBTITLE = QStringLiteral("0:0:0");
} // namespace

QVXMVVModel::QVXMVVModel() : m_chartData(chart, palette)
{
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(TITLE);
    title.SetAllSubtitles(SAMPLE_SUBTITLE);
    footer.SetAllLines(SampleDataText());
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.VolumeData()));
    chart.SetValue(QVX_CHART_Data2, QVariant::fromValue(m_chartData.TotalVolumeData()));
    ClearEfforts();
}

int32_t QVXMVVModel::AddEffort2(QVXMVVEffort* effort)
{
    if (effort == nullptr)
        return QVXGraphEfforts::AddUnusableData;
    bool loaded = effort->GetMVVSourceData().GetDataState() == QVXSourceData::DATA_STATE_LOADED;
    int32_t result = QVXGraphEfforts::AddCopy(m_efforts, *effort, MaxEfforts, loaded, palette);
    if (result >= 0)
        ++m_generation;
    return result;
}

int32_t QVXMVVModel::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                               const std::vector<uint8_t>& rawData)
{
    QVXMVVEffort effort;
    effort.Clear();
    effort.SetEffortTime(time);
    effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
    QVXGraphEfforts::LoadTrace(effort.GetMVVSourceData(), rawData);
    return AddEffort2(&effort);
}

void QVXMVVModel::ClearEfforts()
{
    m_efforts.Clear();
    palette.Clear();
    ++m_generation;
}

bool QVXMVVModel::RemoveEffort(int32_t colorIndex)
{
    if (!QVXGraphEfforts::RemoveByColor(m_efforts, colorIndex, palette))
        return false;
    ++m_generation;
    return true;
}

bool QVXMVVModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    return QVXGraphEfforts::LoadFiltered<QVXMVVEffort>(
        server, PF_TEST_TYPE_MVV, filters,
        [](QVXMVVEffort& effort) -> QVXSourceData& { return effort.GetMVVSourceData(); },
        [this](QVXMVVEffort& effort) { AddEffort2(&effort); });
}

bool QVXMVVModel::Draw()
{
    sampleMode = false;
    m_chartData.HideAll();
    footer.SetAllLines(QString());
    title.SetAllSubtitles(QString());
    if (m_efforts.GetCount() == 0)
        return false;
    for (int i = 0; i < m_efforts.GetCount() && i < QVXMVVChartData::SetCount; ++i)
    {
        const QVXMVVEffort& effort = *m_efforts.GetItemAs(i);
        title.SetSubtitle(i, QString::fromStdString(QVXMVVChartData::Label(effort)));
        if (!m_chartData.LoadEffort(i, effort))
            footer.SetLine(i, NoTraceDataText());
    }
    return true;
}
