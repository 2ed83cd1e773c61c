/*
 * Keeps a chart's header and footer lines, measures them and paints them. HeaderHeight,
 * FooterHeight and Draw all go through the same Shown filter and ScaledFont, so the room reported
 * matches the room painted.
 */
#include "QVXChartTitles.h"

#include "QVXChartFont.h"
#include "QVXChartPaint.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace QVXChartPaint;

namespace
{
QStringList Shown(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines)
        if (!line.isEmpty())
            shown << line;
    return shown;
}

// Lines centred across the chart, the first one's top at y.
void DrawCentred(QPainter& painter, const QStringList& lines, const QFont& font, QVXColorRef colour,
                 double chartWidth, double y)
{
    QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ColourOf(colour));
    for (const QString& line : lines)
    {
        double width = metrics.horizontalAdvance(line);
        painter.drawText(QPointF((chartWidth - width) / 2, y + metrics.ascent()), line);
        y += metrics.height();
    }
}
} // namespace

QVXChartTitles::QVXChartTitles()
    : m_headerFont(QVXChartFont::FromDescription("Arial,12")),
      m_footerFont(QVXChartFont::FromDescription("Arial,8"))
{
}

void QVXChartTitles::SetFooterLine(int line, const QString& text)
{
    if (line < 0)
        return;
    while (m_footer.size() <= line)
        m_footer.append(QString());
    m_footer[line] = text;
}

double QVXChartTitles::HeaderHeight() const
{
    return Shown(m_header).size() * QFontMetricsF(ScaledFont(m_headerFont)).height();
}

double QVXChartTitles::FooterHeight() const
{
    return Shown(m_footer).size() * QFontMetricsF(ScaledFont(m_footerFont)).height();
}

void QVXChartTitles::Draw(QPainter& painter, const QSizeF& chartSize, double shift) const
{
    DrawCentred(painter, Shown(m_header), ScaledFont(m_headerFont), m_headerColour, chartSize.width(),
                GAP + shift);
    // The footer's place is reckoned from the bottom: at height 480, shift 0 and 26 of text it
    // starts at 450 and ends 4 above the edge.
    DrawCentred(painter, Shown(m_footer), ScaledFont(m_footerFont), m_footerColour, chartSize.width(),
                chartSize.height() - GAP - shift - FooterHeight());
}
