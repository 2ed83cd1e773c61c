#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QVXChart;

// One message line per sub-graph ("Sample Data Only!!", "Missing data" ...),
// copied into the chart's footer before the sub-graph is drawn.
class QVXFooterText
{
public:
    void Init(QVXChart* chart, int n);
    void SetLine(int i, const QString& text);
    // Every line; an empty text clears them.
    void SetAllLines(const QString& text);
    void ShowLine(int i);
    void SetColor(uint32_t colour);

    QString Line(int i) const;
    int LineCount() const { return int(m_lines.size()); }

private:
    QVXChart* m_chart = nullptr;
    QStringList m_lines;
};
