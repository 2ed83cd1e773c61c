/*
 * Draws the kinetics graph from the model's state, through the chart that the model holds. The
 * constructor sets up series, styles and labels once; each Draw either shows a message or copies
 * the current breaths, markers and fits into the chart, paints it and lays the results boxes on
 * top. Draw also leaves the chart layout in the model, and MinutesAt uses it to turn a mouse
 * position back into test time, so that conversion needs an earlier Draw.
 */
#include "QVXO2KineticsRenderer.h"

#include "QVXChartProperty.h"
#include "QVXO2KineticsModel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <memory>

const QString QVXO2KineticsRenderer::NoCalcObjectText = QStringLiteral("No calculation object attached.");
const QString QVXO2KineticsRenderer::NotExerciseText =
    QStringLiteral("O2 Kinetics is only applicable to exercise tests!");
const QString QVXO2KineticsRenderer::NotEnoughDataText =
    QStringLiteral("O2 Kinetics requires at least 6 minutes of data from work start to recovery.");

namespace
{
constexpr QVXColorRef black = 0x000000;
constexpr QVXColorRef darkBlue = 0x800000; // 0x00BBGGRR
// The low byte is red, so this is full red, while 0x800000 above is blue at half strength.
constexpr QVXColorRef red = 0x0000FF;

void SetLine(QVXChartData& data, int set, double x0, double y0, double x1, double y1, bool shown = true)
{
    data.SetXData(set, {x0, x1});
    data.SetYData(set, {y0, y1});
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, 1);
    data.SetDisplay(set, shown ? QVXChartData::Shown : QVXChartData::Hidden);
}

void SetCurve(QVXChartData& data, int set, const std::vector<double>& xs, const std::vector<double>& ys,
              bool shown)
{
    data.SetXData(set, xs);
    data.SetYData(set, ys);
    data.SetFirstPoint(set, 0);
    data.SetLastPoint(set, int(xs.size()) - 1);
    // A phase without a fit has empty lists. Its last point becomes -1, and the series is hidden
    // whatever the caller asked for.
    data.SetDisplay(set, shown && !xs.empty() ? QVXChartData::Shown : QVXChartData::Hidden);
}

void DrawMessage(QPainter& painter, const QRectF& bounds, const QString& text)
{
    painter.fillRect(bounds, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// A results box: white, framed, its lines left-aligned from the corner given.
void DrawBox(QPainter& painter, const QPointF& corner, bool fromRight, const QStringList& lines,
             const QFont& font)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double width = 0.0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double pad = metrics.height() * 0.3;
    const QSizeF size(width + 2 * pad, metrics.height() * lines.size() + 2 * pad);
    // From the right, the box ends one pad short of the corner: with a corner at x = 500, a box
    // 106 wide and a pad of 3, it runs from 391 to 497.
    const QPointF topLeft = fromRight ? QPointF(corner.x() - size.width() - pad, corner.y() + pad)
                                      : QPointF(corner.x() + pad, corner.y() + pad);
    const QRectF box(topLeft, size);
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    // drawText at a point places the baseline there, so the ascent is added to keep the first line
    // inside the frame.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(box.left() + pad, box.top() + pad + i * metrics.height() + metrics.ascent()),
                         lines[i]);
}
} // namespace

QVXO2KineticsRenderer::QVXO2KineticsRenderer(QVXO2KineticsModel& model) : m_model(model)
{
    QVXChart& chart = m_model.chart;
    // Set to 0 while the settings change and back to 1 at the end; UpdateChart brackets its
    // changes in the same way.
    chart.SetValue(QVX_CHART_Repaint, 0);
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, SERIES_COUNT, 0);
    chart.SetData(1, data);
    chart.SetData(2, std::make_shared<QVXChartData>(QVXChartData::General, 1, 1));
    // Solid black is the default for the whole list, and the lines below override single entries.
    // The styles are indexed by series number, so the list must hold SERIES_COUNT entries.
    QVXChartStyleList styles(SERIES_COUNT, QVXChartLineStyle(black, QVXChartLine::Solid, 1));
    styles[S_BREATHS] = QVXChartLineStyle(darkBlue, QVXChartLine::Solid, 1);
    styles[S_ONSET_MODEL] = QVXChartLineStyle(red, QVXChartLine::Solid, 2);
    styles[S_RECOVERY_MODEL] = QVXChartLineStyle(red, QVXChartLine::Solid, 2);
    for (int marker : {S_MARKER_A, S_MARKER_B, S_MARKER_C, S_MARKER_D})
        styles[size_t(marker)] = QVXChartLineStyle(black, QVXChartLine::ShortDash, 1);
    chart.SetDataStyles(1, styles);
    chart.SetPropString(QVX_CHART_Font, "Arial,12,bold");
    chart.SetValue(QVX_CHART_XTitle, QStringLiteral("Time (Min)"));
    chart.SetValue(QVX_CHART_YTitle, QStringLiteral("VO2 (L/Min)"));
    chart.SetValue(QVX_CHART_YTitleRotation, 2);
    chart.SetValues({{QVX_CHART_XOrigin, 0.0}, {QVX_CHART_YOrigin, 0.0}});
    CreateTextAreas();
    chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXO2KineticsRenderer::CreateTextAreas()
{
    QVXChart& chart = m_model.chart;
    // The order is shared with UpdateChart, which places the labels by the same index and hides 3
    // and 4, that is C and D, when the recovery is too short. Change both together.
    const QStringList texts = {m_model.startLabel, "A", "B", "C", "D", "Rec"};
    for (int i = 0; i < 6; ++i)
    {
        m_labels[i] = chart.CreateTextArea();
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_Strings, QStringList{texts[i]});
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_AttachMethod, QVXChartTextArea::AttachValues);
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_Anchor, QVXChartTextArea::AnchorEast);
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_Offset, 3);
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_Font, QStringLiteral("Arial,8,bold"));
    }
}

QString QVXO2KineticsRenderer::Message() const
{
    // The first unmet condition decides the text. A short recovery is no reason for a message: the
    // onset is still drawn, without the recovery fit and its box.
    if (!m_model.attached)
        return NoCalcObjectText;
    if (!m_model.exerciseTest)
        return NotExerciseText;
    if (!m_model.enoughData)
        return NotEnoughDataText;
    return {};
}

void QVXO2KineticsRenderer::UpdateChart()
{
    const QVXO2KineticsModel& m = m_model;
    QVXChart& chart = m_model.chart;
    chart.SetValue(QVX_CHART_Repaint, 0);
    QVXChartData& data = *chart.GetData(1);
    const double xMax = m.xAxisMax;
    const double yMax = m.yAxisMax;
    // The axes end at the same maxima that the lines below run to, so marker lines span the full
    // height and level lines can reach the right edge.
    chart.SetValues(
        {{QVX_CHART_XMin, 0.0}, {QVX_CHART_XMax, xMax}, {QVX_CHART_YMin, 0.0}, {QVX_CHART_YMax, yMax}});
    const bool recovery = m.recoveryLongEnough;
    const double A = m.markers[O2K_MARKER_A];
    const double B = m.markers[O2K_MARKER_B];
    const double C = m.markers[O2K_MARKER_C];
    const double D = m.markers[O2K_MARKER_D];
    SetCurve(data, S_BREATHS, m.minutes, m.vo2, true);
    // Level lines of the exercise part run from time 0 to B, those of the recovery from its start
    // to the right edge. The recovery start itself stays visible even when the recovery is too
    // short to analyse.
    SetLine(data, S_REST, 0, m.restAverage, B, m.restAverage);
    SetLine(data, S_START, m.startTime, yMax, m.startTime, 0);
    SetLine(data, S_MARKER_A, A, yMax, A, 0);
    SetCurve(data, S_ONSET_MODEL, m.onset.curveMinutes, m.onset.curveVO2, true);
    SetLine(data, S_RECOVERY_START, m.recoveryTime, yMax, m.recoveryTime, 0);
    SetLine(data, S_MARKER_C, C, yMax, C, 0, recovery);
    SetCurve(data, S_RECOVERY_MODEL, m.recovery.curveMinutes, m.recovery.curveVO2, recovery);
    SetLine(data, S_VO2_AT_D, m.recoveryTime, m.vo2AtD, xMax, m.vo2AtD, recovery);
    SetLine(data, S_MARKER_B, B, yMax, B, 0);
    SetLine(data, S_VO2_AT_B, 0, m.vo2AtB, B, m.vo2AtB);
    SetLine(data, S_END_OF_EXERCISE, m.recoveryTime, m.endExerciseAverage, xMax, m.endExerciseAverage,
            recovery);
    SetLine(data, S_MARKER_D, D, yMax, D, 0, recovery);

    // Labels sit just above the time axis, at 3 % of its height: 0.09 L/min for a maximum of 3.
    const double labelY = yMax * 0.03;
    const double places[6] = {m.startTime, A, B, C, D, m.recoveryTime};
    for (int i = 0; i < 6; ++i)
    {
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_X, places[i]);
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_Y, labelY);
        const bool shown = (i != 3 && i != 4) || recovery;
        chart.SetTextAreaValue(m_labels[i], QVX_TEXT_Shown, shown ? 1 : 0);
    }
    // Set again on each update, because the model's start label can change after the constructor
    // has created the text areas.
    chart.SetTextAreaValue(m_labels[0], QVX_TEXT_Strings, QStringList{m.startLabel});
    chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXO2KineticsRenderer::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&)
{
    const QString message = Message();
    if (!message.isEmpty())
    {
        DrawMessage(painter, bounds, message);
        return;
    }
    // Must come before chart.Draw, as the chart holds its own series and does not read the model's
    // lists.
    UpdateChart();
    painter.fillRect(bounds, Qt::white);
    QVXChart& chart = m_model.chart;
    m_model.subgraphRects = {bounds.toRect()};
    const QVXChartLayout layout = chart.Draw(painter, bounds);
    m_model.subgraphLayouts = {layout};
    m_model.subgraphCount = 1;

    // The smaller side sets the size: 960 by 480 gives 480 / 48 = 10 pixels. Sides below 432 end
    // at the minimum of 8.
    QFont boxFont(QStringLiteral("Arial"));
    // About 10 points on a screen-sized graph, in step with the target's size.
    boxFont.setPixelSize(std::max(8, int(std::min(bounds.width(), bounds.height()) / 48.0)));
    boxFont.setBold(true);
    // The box corners come from the layout just drawn, so the boxes follow the plot area and not
    // the outer bounds.
    const QPointF topLeft = layout.ChartPixel(1, 0.0, m_model.yAxisMax);
    DrawBox(painter, topLeft, false, m_model.ExerciseResultLines(), boxFont);
    if (m_model.recoveryLongEnough)
    {
        const QPointF topRight = layout.ChartPixel(1, m_model.xAxisMax, m_model.yAxisMax);
        DrawBox(painter, topRight, true, m_model.RecoveryResultLines(), boxFont);
    }
}

double QVXO2KineticsRenderer::MinutesAt(const QPointF& point) const
{
    double x = 0.0;
    double y = 0.0;
    // Before the first chart has been drawn there is no layout, and the result is 0. The y value
    // is needed for the call but not used.
    if (!m_model.subgraphLayouts.empty())
        m_model.subgraphLayouts.front().ChartPixelToData(1, point, x, y);
    return x;
}
