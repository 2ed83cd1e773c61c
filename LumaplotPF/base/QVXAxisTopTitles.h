#pragma once

#include <QString>

#include <cstdint>

class QVXChart;

// The coloured titles a two-axis time graph puts at the top of its axes
// instead of turned axis titles: the left one names the trace on the left
// axis, the right one the trace on the right axis, each in its trace's
// colour. They are text areas of the chart placed at data values.
class QVXAxisTopTitles
{
public:
    QVXAxisTopTitles(QVXChart& chart, const QString& leftText, uint32_t leftColour, const QString& rightText,
                     uint32_t rightColour);

    // Places the titles at the tops of the axes, x = left and x = right,
    // top being the left axis's value at the top of the plot.
    void Place(double left, double right, double top, const QString& font);
    void Show(bool show);
    // The left title names another trace (volume or flow on the same axis).
    void SetLeftText(const QString& text);

    int LeftArea() const { return m_leftArea; }
    int RightArea() const { return m_rightArea; }

private:
    QVXChart& m_chart;
    int m_leftArea = -1;
    int m_rightArea = -1;
};
