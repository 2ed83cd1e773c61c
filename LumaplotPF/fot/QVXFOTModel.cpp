/*
 * Keeps effort copies together with their palette colours and turns them into chart data. Adding,
 * removing and clearing touch the collection and palette alone; Draw rebuilds the picture through
 * HideAllSets and BuildEffort, which the derived graphs supply.
 */
#include "QVXFOTModel.h"

#include "QVXGraphEfforts.h"

QVXFOTModel::QVXFOTModel(int maxEfforts) : m_maxEfforts(maxEfforts) {}

int32_t QVXFOTModel::AddEffort2(QVXFOTEffort* effort)
{
    if (effort == nullptr)
        return QVXGraphEfforts::AddUnusableData;
    // An effort holds its results, never a trace to be read first.
    return QVXGraphEfforts::AddCopy(m_efforts, *effort, m_maxEfforts, true, palette, false);
}

bool QVXFOTModel::RemoveEffort(int32_t colorIndex)
{
    return QVXGraphEfforts::RemoveByColor(m_efforts, colorIndex, palette);
}

void QVXFOTModel::ClearEfforts()
{
    m_efforts.Clear();
    palette.Clear();
}

bool QVXFOTModel::Draw()
{
    sampleMode = false;
    // Old sets, footer lines and subtitles go before the count is tested, so a graph emptied of
    // efforts keeps no leftovers.
    HideAllSets();
    footer.SetAllLines(QString());
    title.SetAllSubtitles(QString());
    if (m_efforts.GetCount() == 0)
        return false;
    for (int i = 0; i < m_efforts.GetCount() && i < m_maxEfforts; ++i)
    {
        QVXFOTEffort& effort = *m_efforts.GetItemAs(i);
        title.SetSubtitle(i, EffortLabel(effort));
        BuildEffort(i, effort);
    }
    return true;
}

QString QVXFOTModel::EffortLabel(const QVXFOTEffort& effort)
{
    return QString::fromStdString(QVXGraphEfforts::Label(effort));
}
