#pragma once

#include "QVXColorRef.h"

#include <QFont>
#include <QSizeF>
#include <QStringList>

class QPainter;

// The header above a chart and the footer below it: lines centred across
// the chart, each in its font and colour. Empty lines take no room.
class QVXChartTitles
{
public:
    QVXChartTitles();

    void SetHeader(const QStringList& lines) { m_header = lines; }
    void SetFooter(const QStringList& lines) { m_footer = lines; }
    // One footer line; the lines before it are kept (empty when new).
    void SetFooterLine(int line, const QString& text);
    const QStringList& Footer() const { return m_footer; }
    void SetHeaderFont(const QFont& font) { m_headerFont = font; }
    void SetFooterFont(const QFont& font) { m_footerFont = font; }
    void SetHeaderColour(QVXColorRef colour) { m_headerColour = colour; }
    void SetFooterColour(QVXColorRef colour) { m_footerColour = colour; }

    // Chart pixels the non-empty lines take.
    double HeaderHeight() const;
    double FooterHeight() const;
    // shift: how far the plot was moved in from the top and the bottom; the
    // titles stay with it.
    void Draw(QPainter& painter, const QSizeF& chartSize, double shift) const;

private:
    QStringList m_header;
    QStringList m_footer;
    QFont m_headerFont;
    QFont m_footerFont;
    QVXColorRef m_headerColour = 0;
    QVXColorRef m_footerColour = 0;
};
