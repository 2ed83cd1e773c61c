#include "QVXAxisTopTitles.h"

#include "QVXChart.h"

#include <tuple>
#include <utility>

namespace
{
// Pixels between the top of an axis and its title.
constexpr int AXIS_TITLE_OFFSET = 4;
} // namespace

QVXAxisTopTitles::QVXAxisTopTitles(QVXChart& chart, const QString& leftText, uint32_t leftColour,
                                   const QString& rightText, uint32_t rightColour)
    : m_chart(chart)
{
    // Each title reads inwards from its axis, so the cell's edge never cuts it.
    for (auto [area, colour, text, anchor] :
         {std::tuple{&m_leftArea, leftColour, leftText, QVXChartTextArea::AnchorNorthEast},
          std::tuple{&m_rightArea, rightColour, rightText, QVXChartTextArea::AnchorNorthWest}})
    {
        *area = chart.CreateTextArea();
        chart.SetTextAreaValue(*area, QVX_TEXT_Strings, QStringList{text});
        chart.SetTextAreaValue(*area, QVX_TEXT_Foreground, int(colour));
        chart.SetTextAreaValue(*area, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
        chart.SetTextAreaValue(*area, QVX_TEXT_DataGroup, 1);
        chart.SetTextAreaValue(*area, QVX_TEXT_Anchor, int(anchor));
        // Over the axis in a band of its own under the header ("Pre",
        // "Post"), never past the chart's edges.
        chart.SetTextAreaValue(*area, QVX_TEXT_OverFrame, 1);
        chart.SetTextAreaValue(*area, QVX_TEXT_KeptInside, 1);
        chart.SetTextAreaValue(*area, QVX_TEXT_Offset, AXIS_TITLE_OFFSET);
        chart.SetTextAreaValue(*area, QVX_TEXT_Shown, 0);
    }
}

void QVXAxisTopTitles::Place(double left, double right, double top, const QString& font)
{
    for (auto [area, x] : {std::pair{m_leftArea, left}, std::pair{m_rightArea, right}})
    {
        m_chart.SetTextAreaValue(area, QVX_TEXT_X, x);
        m_chart.SetTextAreaValue(area, QVX_TEXT_Y, top);
        m_chart.SetTextAreaValue(area, QVX_TEXT_Font, font);
    }
}

void QVXAxisTopTitles::Show(bool show)
{
    m_chart.SetTextAreaValue(m_leftArea, QVX_TEXT_Shown, show ? 1 : 0);
    m_chart.SetTextAreaValue(m_rightArea, QVX_TEXT_Shown, show ? 1 : 0);
}

void QVXAxisTopTitles::SetLeftText(const QString& text)
{
    m_chart.SetTextAreaValue(m_leftArea, QVX_TEXT_Strings, QStringList{text});
}
