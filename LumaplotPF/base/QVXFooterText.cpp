/*
 * Keeps one text per sub-graph and copies a chosen one into the chart's footer on request. Init
 * sizes the list, so lines set before it are lost.
 */
#include "QVXFooterText.h"

#include "QVXChart.h"
#include "QVXGraphTitle.h"

void QVXFooterText::Init(QVXChart* chart, int n)
{
    m_chart = chart;
    m_lines = QStringList();
    for (int i = 0; i < n; ++i)
        m_lines.append(QString());
}

void QVXFooterText::SetLine(int i, const QString& text)
{
    if (i >= 0 && i < m_lines.size())
        m_lines[i] = text.left(QVXGraphTitle::MaxTextLength);
}

void QVXFooterText::SetAllLines(const QString& text)
{
    for (QString& line : m_lines)
        line = text.left(QVXGraphTitle::MaxTextLength);
}

QString QVXFooterText::Line(int i) const
{
    return i >= 0 && i < m_lines.size() ? m_lines[i] : QString();
}

void QVXFooterText::ShowLine(int i)
{
    if (m_chart != nullptr)
        m_chart->SetFooterLine(0, Line(i));
}

void QVXFooterText::SetColor(uint32_t colour)
{
    // Only the low 24 bits are kept, so the int is never negative.
    if (m_chart != nullptr)
        m_chart->SetValue(QVX_CHART_FooterColour, int(colour & 0xFFFFFF));
}
