#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QVXChart;

// The header line or lines of each sub-graph: the control's title, the
// sub-graph's own sub-title, or both, in the colour of the sub-graph's data.
class QVXGraphTitle
{
public:
    // Header and footer texts longer than this are cut.
    static constexpr int MaxTextLength = 255;

    void Init(QVXChart* chart, int n);
    void SetTitle(const QString& text);
    void SetShowTitle(bool show) { m_showTitle = show; }
    void SetShowSubtitle(bool show) { m_showSubtitle = show; }
    void SetSubtitle(int i, const QString& text);
    void SetAllSubtitles(const QString& text);
    void SetColor(uint32_t colour) { m_colour = colour; }
    // Sets the chart's header before sub-graph i is drawn; black on a
    // monochrome target.
    void Apply(int i, bool monochrome);

    const QString& Title() const { return m_title; }
    QString Subtitle(int i) const;
    // The header lines Apply gives sub-graph i.
    QStringList Lines(int i) const;
    bool ShowTitle() const { return m_showTitle; }
    bool ShowSubtitle() const { return m_showSubtitle; }
    uint32_t Color() const { return m_colour; }

private:
    QVXChart* m_chart = nullptr;
    QString m_title;
    QStringList m_subtitles;
    bool m_showTitle = false;
    bool m_showSubtitle = false;
    uint32_t m_colour = 0;
};
