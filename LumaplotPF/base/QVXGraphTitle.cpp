/*
 * Holds the header texts of the sub-graphs and puts one sub-graph's lines on the chart. The
 * setters only store values; the chart sees them at the next Apply, so Apply must follow them.
 * Init comes first, since it gives the chart and the number of sub-title slots.
 */
#include "QVXGraphTitle.h"

#include "QVXChart.h"

void QVXGraphTitle::Init(QVXChart* chart, int n)
{
    m_chart = chart;
    m_subtitles = QStringList();
    for (int i = 0; i < n; ++i)
        m_subtitles.append(QString());
    if (m_chart != nullptr)
        m_chart->SetPropString(QVX_CHART_HeaderFont, "Ariel,12");
}

void QVXGraphTitle::SetTitle(const QString& text)
{
    m_title = text.left(MaxTextLength);
}

void QVXGraphTitle::SetSubtitle(int i, const QString& text)
{
    if (i >= 0 && i < m_subtitles.size())
        m_subtitles[i] = text.left(MaxTextLength);
}

void QVXGraphTitle::SetAllSubtitles(const QString& text)
{
    for (QString& subtitle : m_subtitles)
        subtitle = text.left(MaxTextLength);
}

QString QVXGraphTitle::Subtitle(int i) const
{
    return i >= 0 && i < m_subtitles.size() ? m_subtitles[i] : QString();
}

QStringList QVXGraphTitle::Lines(int i) const
{
    // A shown text that is empty still takes a line, so the result has none, one or two entries.
    QStringList lines;
    if (m_showTitle)
        lines.append(m_title);
    if (m_showSubtitle)
        lines.append(Subtitle(i));
    return lines;
}

void QVXGraphTitle::Apply(int i, bool monochrome)
{
    if (m_chart == nullptr)
        return;
    m_chart->SetValue(QVX_CHART_HeaderStrings, Lines(i));
    m_chart->SetValue(QVX_CHART_HeaderColour, int(monochrome ? 0 : m_colour));
}
