/*
 * Paints the visit trend, either as a stack of sub-graphs, one per selected variable, or as a
 * single bar chart of the most recent visit, or as a plain message when there is nothing to plot.
 * DrawInsteadOfMontage is the entry for both: it writes the legend texts, asks Message whether
 * drawing is possible, applies the graph type, title and styles, then hands over to DrawSubgraphs
 * or DrawMostRecentVisit. Both work on the model's one shared chart, so visibility, axis ranges
 * and margins left by one drawing are still there for the next and have to be set again. For a
 * sub-graph the cell size, titles, visible sets and value range must be in place before the chart
 * is drawn. The resulting rectangles and layouts are stored back in the model.
 */
#include "QVXTrendRenderer.h"

#include "QVXChartProperty.h"
#include "QVXTrendModel.h"

#include <QPainter>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace
{
// Space a sub-graph without the date axis keeps under its plot, in chart pixels.
constexpr int StackedBottomMargin = 6;
// The date axis ends this far after the newest visit.
constexpr double DateAxisEndRoom = 0.1;
// One unit of the axis per variable slot. It stays at four however many variables are selected, so
// the bars keep their width and place.
constexpr double MostRecentAxisEnd = 4.0;
// The top of a percent axis is raised to at least this value, so 100 % of predicted stays visible
// when the data lie lower.
constexpr double PercentFloor = 100.0;
// Where the messages stand, from the top left of the rectangle, in pixels at 96 dpi.
constexpr double MessageInset = 10.0;
constexpr double MessagePoints = 10.0;
constexpr double PointsPerInch = 72.0;
// Rounding guard: a bound already on its step stays there.
constexpr double StepTolerance = 1e-9;
} // namespace

QVXTrendRenderer::QVXTrendRenderer(QVXTrendModel& model) : QVXMontageRenderer(model), m_trend(model) {}

int QVXTrendRenderer::SubgraphCount() const
{
    return m_trend.SelectedVariableCount;
}

// Splits the rectangle into cells from top to bottom. The cells above the last share one height
// and the last takes what is left, which is larger because it also has to hold the date axis.
// Example: two cells in a portrait rectangle 1000 high use the fraction 0.45, giving 450 and 550.
// A count of zero or less gives no cells.
std::vector<QRect> QVXTrendRenderer::SubgraphCells(int count, const QRect& bounds)
{
    std::vector<QRect> cells;
    if (count <= 0)
        return cells;
    // A square rectangle counts as landscape and so gets the smaller fractions, leaving more
    // height for the last cell.
    const bool portrait = bounds.height() > bounds.width();
    double fraction = 1.0;
    switch (count)
    {
    case 1:
        break;
    case 2:
        fraction = 0.5 - (portrait ? 0.05 : 0.1);
        break;
    case 3:
        fraction = 0.3 - (portrait ? 0.0 : 0.04);
        break;
    default:
        fraction = 0.25 - (portrait ? 0.02 : 0.04);
        break;
    }
    const int upper = count == 1 ? bounds.height() : int(fraction * bounds.height());
    int top = bounds.top();
    for (int cell = 0; cell < count; ++cell)
    {
        bool last = cell == count - 1;
        // Taking the remainder instead of a fraction leaves no gap from the truncation to whole
        // pixels. QRect::bottom() is top + height - 1, hence the + 1.
        int height = last ? bounds.bottom() + 1 - top : upper;
        cells.emplace_back(bounds.left(), top, bounds.width(), std::max(0, height));
        top += height;
    }
    return cells;
}

// Rounds the outer bound away from zero, so that the data stay inside the axis. The step is 1/q: 1
// for no decimals, 0.1 for one, 0.05 for two. With one decimal 4.23 becomes 4.3 and -4.23 becomes
// -4.3; zero stays zero. For a negative variable the "maximum" is the bound farthest below zero.
double QVXTrendRenderer::RoundAxisMaximum(double maximum, int decimals)
{
    const double q = decimals == 0 ? 1.0 : 10.0 * decimals;
    if (maximum > 0.0)
        return std::ceil(maximum * q - StepTolerance) / q;
    if (maximum < 0.0)
        return -(std::ceil(-maximum * q - StepTolerance) / q);
    return 0.0;
}

// Counterpart of RoundAxisMaximum for the inner bound: it rounds towards zero on the same step,
// which again widens the range. With one decimal 4.27 becomes 4.2 and -4.27 becomes -4.2.
double QVXTrendRenderer::RoundAxisMinimum(double minimum, int decimals)
{
    const double q = decimals == 0 ? 1.0 : 10.0 * decimals;
    if (minimum > 0.0)
        return std::floor(minimum * q + StepTolerance) / q;
    if (minimum < 0.0)
        return -(std::floor(-minimum * q + StepTolerance) / q);
    return 0.0;
}

// An empty slot has the id 0, which is below FirstGXVariable. With zeroCounts such a slot is
// enough for true, so the answer is false only if all four slots hold gas-exchange variables;
// without it a slot must really be filled.
bool QVXTrendRenderer::AnyPF(bool zeroCounts) const
{
    for (int slot = 0; slot < QVXTrendModel::VariableSlots; ++slot)
    {
        int32_t id = m_trend.Variable(slot);
        if (id < QVXTrendModel::FirstGXVariable && (zeroCounts || id >= 1))
            return true;
    }
    return false;
}

bool QVXTrendRenderer::AnyGX() const
{
    for (int slot = 0; slot < QVXTrendModel::VariableSlots; ++slot)
        if (m_trend.Variable(slot) >= QVXTrendModel::FirstGXVariable)
            return true;
    return false;
}

// Gives the text to show in place of a graph, or an empty string. The checks run from the most
// basic cause on, so missing variables are reported before missing visits. Without a patient file
// the lack of visits yields no text, and DrawInsteadOfMontage then leaves a blank white area.
QString QVXTrendRenderer::Message() const
{
    const QVXTrendModel& model = m_trend;
    bool anyVariable = false;
    for (int slot = 0; slot < QVXTrendModel::VariableSlots; ++slot)
        anyVariable = anyVariable || model.Variable(slot) != 0;
    if (!anyVariable)
        return QStringLiteral("No variables were selected.");
    if (model.VisitCount <= 0 && model.PatientFile != nullptr)
        return QStringLiteral("No visits were selected.");
    if (model.VisitCount > QVXTrendModel::MaxVisits)
        return QStringLiteral("Cannot select more than %1 visits to trend.").arg(QVXTrendModel::MaxVisits);
    return QString();
}

// Words the three legend entries by what the slots hold: pulmonary variables only, gas exchange
// only, or a mix, where one entry names both meanings. No variable at all falls under the
// pulmonary wording. The second gas-exchange filter belongs to the challenge kind and the third to
// post, so the two cross over here.
void QVXTrendRenderer::SetLegendTexts()
{
    QVXTrendModel& model = m_trend;
    const QString first = QVXTrendModel::GetGXSummaryLabel(model.properties.FirstGXFilter);
    const QString second = QVXTrendModel::GetGXSummaryLabel(model.properties.SecondGXFilter);
    const QString third = QVXTrendModel::GetGXSummaryLabel(model.properties.ThirdGXFilter);
    // Pre, post, challenge.
    QString texts[3];
    bool anyLowPF = false;
    for (int slot = 0; slot < QVXTrendModel::VariableSlots; ++slot)
    {
        int32_t id = model.Variable(slot);
        anyLowPF = anyLowPF || (id >= 1 && id < QVXTrendModel::FirstGXVariable);
    }
    const bool allPF = !AnyGX();
    const bool allGX = !anyLowPF && AnyGX();
    if (allPF)
    {
        texts[0] = QStringLiteral("Pre/Kinora");
        texts[1] = QStringLiteral("Post");
        texts[2] = QStringLiteral("Chlg");
    }
    else if (allGX)
    {
        texts[0] = QStringLiteral("Kinora/") + first;
        texts[1] = third;
        texts[2] = second;
    }
    else
    {
        texts[0] = QStringLiteral("Pre/Kinora/") + first;
        texts[1] = QStringLiteral("Post/") + third;
        texts[2] = QStringLiteral("Chlg/") + second;
    }
    // The legend entries live in block 0 only, as sets 4, 9 and 14, whichever block supplies the
    // curves. ShowTrendSeries switches the same sets.
    for (int kind = 0; kind < 3; ++kind)
        model.ValueData->SetSetLabel(QVXTrendModel::SetOf(0, kind, QVXTrendModel::LegendSlot),
                                     texts[kind].toStdString());
    // The recent bars go pre, challenge, post.
    model.RecentBarData->SetSetLabel(0, texts[0].toStdString());
    // Index 2 of the texts is challenge and index 1 is post, so these two lines swap them to match
    // the bar order. ShowRecentSeries lists its filters in that same order; change both together.
    model.RecentBarData->SetSetLabel(1, texts[2].toStdString());
    model.RecentBarData->SetSetLabel(2, texts[1].toStdString());
}

void QVXTrendRenderer::DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // The trend has no live graph: every draw mode shows the trend.
    DrawInsteadOfMontage(painter, bounds, target);
}

// Clears the rectangle to white and writes the text at its top left. The font is set in pixels
// computed from the target's resolution, so the text keeps its physical size: 10 points at 96 dpi
// give 13.3, rounded to 13 pixels. The painter's state is restored afterwards.
void QVXTrendRenderer::DrawMessage(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target,
                                   const QString& text)
{
    painter.save();
    painter.fillRect(bounds, Qt::white);
    QFont font = painter.font();
    // QFont accepts only pixel sizes above zero, so a very low resolution must not round down to
    // 0.
    font.setPixelSize(std::max(1, int(std::lround(MessagePoints * target.dotsPerInch / PointsPerInch))));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double inset = MessageInset * target.dotsPerInch / 96.0;
    painter.drawText(bounds.adjusted(inset, inset, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// Returns true on both paths, so a message or blank area also counts as drawn. The legend texts
// are set first because they depend on the current variables and filters, which can change without
// a new build of the data.
bool QVXTrendRenderer::DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                                            const QVXRenderTarget& target)
{
    QVXTrendModel& model = m_trend;
    SetLegendTexts();
    const QString message = Message();
    // The second test catches the case in which Message is empty although there are no visits. The
    // code below indexes the newest visit and needs at least one.
    if (!message.isEmpty() || model.VisitCount <= 0)
    {
        DrawMessage(painter, bounds, target, message);
        return true;
    }
    QVXChart& chart = model.chart;
    // Repaint stays off while the chart is being reconfigured; the drawing methods turn it on just
    // before they draw.
    chart.SetValue(QVX_CHART_Repaint, 0);
    model.ApplyGraphType();
    const int type = model.properties.GraphType;
    const bool ranges = type == QVXTrendModel::MinMaxBars;
    const bool trend = type == QVXTrendModel::TrendLines || ranges;
    // Only the recent-visit chart shows the title; the stacked sub-graphs leave it out.
    model.title.SetShowTitle(!trend);
    model.title.SetShowSubtitle(false);
    model.title.SetColor(0);
    model.title.Apply(0, target.monochrome);
    chart.SetDataStyles(1, model.StyleList(type, 1, target.monochrome));
    chart.SetDataStyles(2, model.StyleList(type, 2, target.monochrome));
    const QRect rect(int(std::lround(bounds.x())), int(std::lround(bounds.y())),
                     int(std::lround(bounds.width())), int(std::lround(bounds.height())));
    if (trend)
        DrawSubgraphs(painter, rect, target);
    else
        DrawMostRecentVisit(painter, rect, target);
    return true;
}

// Draws the selected variables one below the other with the same chart object, reconfigured for
// each cell. Needs VisitCount of at least 1, which DrawInsteadOfMontage has checked. Settings
// shared by all cells are made once before the loop, the rest inside it.
void QVXTrendRenderer::DrawSubgraphs(QPainter& painter, const QRect& bounds, const QVXRenderTarget&)
{
    QVXTrendModel& model = m_trend;
    QVXChart& chart = model.chart;
    const QVXTrendModel::Properties& properties = model.properties;
    const int count = std::min(model.SelectedVariableCount, int(QVXTrendModel::VariableSlots));
    if (count <= 0)
        return;
    const bool ranges = properties.GraphType == QVXTrendModel::MinMaxBars;
    // The labels and the axis end must use the same spacing as the block that ShowTrendSeries
    // picks from this property; otherwise the dates would not stand under their points.
    const std::vector<double>& positions =
        properties.ProportionalDateSpacing ? model.VisitDatePositions : model.VisitIndexPositions;
    const int last = std::min(model.VisitCount, int(QVXTrendModel::MaxVisits)) - 1;
    QVariantList dateLabels;
    for (int visit = 0; visit <= last; ++visit)
        dateLabels.append(QVariant(QVariantList{positions[size_t(visit)], model.VisitLabels[size_t(visit)]}));
    // The side margins start at -1 rather than at fixed values, so the first cell's layout can
    // supply the margins for the others.
    chart.SetValues({{QVX_CHART_XMax, positions[size_t(last)] + DateAxisEndRoom},
                     {QVX_CHART_XAnnotation, 2},
                     {QVX_CHART_XValueLabels, dateLabels},
                     {QVX_CHART_LegendShow, 1},
                     {QVX_CHART_MarginLeft, -1},
                     {QVX_CHART_MarginRight, -1}});

    const std::vector<QRect> cells = SubgraphCells(count, bounds);
    model.subgraphRects = cells;
    model.subgraphCount = count;
    model.subgraphLayouts.clear();
    // Negative means not measured yet. The first cell drawn with a frame of positive width sets
    // both.
    double alignedLeft = -1.0, alignedRight = -1.0;
    for (int subgraph = 0; subgraph < count; ++subgraph)
    {
        const QRect& cell = cells[size_t(subgraph)];
        painter.fillRect(cell, Qt::white);
        SizeChartToCell(cell);
        chart.SetValue(QVX_CHART_Repaint, 0);
        // Without a zero-based scale the axis covers a narrower range, so it gets one more
        // decimal. SetValueAxisRange adds the same one to its rounding step. Percent values are
        // labelled as whole numbers.
        int decimals = model.VariableGraphDecimals[size_t(subgraph)] + (properties.SuppressScale ? 1 : 0);
        if (properties.PlotAsPercentPredicted)
            decimals = 0;
        const bool lastCell = subgraph == count - 1;
        chart.SetValues(
            {{QVX_CHART_YTitle, model.VariableNames[size_t(subgraph)]},
             {QVX_CHART_Y2Title, properties.PlotAsPercentPredicted ? model.PercentPredictedText()
                                                                   : model.VariableUnits[size_t(subgraph)]},
             {QVX_CHART_YPrecision, decimals},
             {QVX_CHART_Y2Precision, decimals},
             {QVX_CHART_XAxisShow, lastCell ? 1 : 0},
             {QVX_CHART_MarginBottom, lastCell ? -1 : StackedBottomMargin}});
        ShowTrendSeries(subgraph, ranges);
        SetValueAxisRange(subgraph);
        // Every plot lines up with the first one drawn.
        if (alignedLeft >= 0.0)
            chart.SetValues({{QVX_CHART_MarginLeft, alignedLeft}, {QVX_CHART_MarginRight, alignedRight}});
        chart.SetValue(QVX_CHART_Repaint, 1);
        // A cell without area is not drawn, but an empty layout is still added so that
        // subgraphLayouts keeps the same indexes as subgraphRects.
        if (cell.width() <= 0 || cell.height() <= 0)
        {
            model.subgraphLayouts.emplace_back();
            continue;
        }
        chart.SetDataAspect(0.0);
        QVXChartLayout layout = chart.Draw(painter, QRectF(cell));
        if (alignedLeft < 0.0 && layout.frame.width() > 0)
        {
            alignedLeft = layout.frame.left();
            // The right margin is the distance from the plot frame to the chart's right edge: a
            // frame ending at 740 in a chart 800 wide gives 60. It fits the other cells because
            // they all have the same width.
            alignedRight = layout.chartSize.width() - layout.frame.right();
        }
        model.subgraphLayouts.push_back(layout);
    }
    // Gives up the fixed margins, as the chart is shared and the recent-visit drawing does not set
    // them itself.
    chart.SetValues({{QVX_CHART_MarginLeft, -1}, {QVX_CHART_MarginRight, -1}, {QVX_CHART_MarginBottom, -1}});
}

// Shows the sets of one variable and hides the rest. A set number comes from block, kind and slot:
// percent by date is block 3, so post of the third variable is 15 x 3 + 5 x 1 + 2 = 52. The kinds
// are chosen by the summary filters for a gas-exchange variable and by the pre, post and challenge
// filters for a pulmonary one.
void QVXTrendRenderer::ShowTrendSeries(int subgraph, bool ranges)
{
    QVXTrendModel& model = m_trend;
    const QVXTrendModel::Properties& properties = model.properties;
    // The data objects are shared by all sub-graphs, so the curves of the previous one have to be
    // hidden first. This hides the legend sets too; they are set again at the end.
    for (const QVXChartDataPtr& data : {model.ValueData, model.LimitData, model.MinMaxData})
        for (int set = 0; set < QVXTrendModel::SetCount; ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
    const bool gasExchange = model.Variable(subgraph) >= QVXTrendModel::FirstGXVariable;
    bool kinds[3] = {};
    if (gasExchange)
    {
        kinds[QVXTrendModel::KindPre] = properties.FirstGXFilter != QVXTrendModel::GXSummaryNone;
        kinds[QVXTrendModel::KindPost] = properties.ThirdGXFilter != QVXTrendModel::GXSummaryNone;
        kinds[QVXTrendModel::KindChlg] = properties.SecondGXFilter != QVXTrendModel::GXSummaryNone;
    }
    else
    {
        kinds[QVXTrendModel::KindPre] = model.filters.PreFilter;
        kinds[QVXTrendModel::KindPost] = model.filters.PostFilter;
        kinds[QVXTrendModel::KindChlg] = model.filters.ChlgFilter;
    }
    const int block =
        2 * (properties.ProportionalDateSpacing ? 1 : 0) + (properties.PlotAsPercentPredicted ? 1 : 0);
    // The set numbering is the same in all three data objects, so one number selects a curve and
    // its limit lines or minimum/maximum bars. The bars are shown whenever that graph type is
    // active, the limit lines only if Limits is above zero.
    const QVXChartDataPtr& second = ranges ? model.MinMaxData : model.LimitData;
    for (int kind = 0; kind < 3; ++kind)
    {
        if (!kinds[kind])
            continue;
        int set = QVXTrendModel::SetOf(block, kind, subgraph);
        model.ValueData->SetDisplay(set, QVXChartData::Shown);
        if (ranges || properties.Limits > 0)
            second->SetDisplay(set, QVXChartData::Shown);
    }
    // The legend looks at all slots, not just this one, so it is the same in each sub-graph. Empty
    // slots do not count here, unlike in ShowRecentSeries.
    const bool anyPF = AnyPF(false);
    const bool anyGX = AnyGX();
    const bool legend[3] = {
        (model.filters.PreFilter && anyPF) ||
            (properties.FirstGXFilter != QVXTrendModel::GXSummaryNone && anyGX),
        (model.filters.PostFilter && anyPF) ||
            (properties.ThirdGXFilter != QVXTrendModel::GXSummaryNone && anyGX),
        (model.filters.ChlgFilter && anyPF) ||
            (properties.SecondGXFilter != QVXTrendModel::GXSummaryNone && anyGX),
    };
    for (int kind = 0; kind < 3; ++kind)
        model.ValueData->SetDisplay(QVXTrendModel::SetOf(0, kind, QVXTrendModel::LegendSlot),
                                    legend[kind] ? QVXChartData::Shown : QVXChartData::Hidden);
}

// Chooses the value range of one sub-graph, rounds it and gives it to both value axes; also places
// or hides the note on missing predicted values. The scale starts at zero unless SuppressScale is
// set, in which case it starts at the lowest bound of the data.
void QVXTrendRenderer::SetValueAxisRange(int subgraph)
{
    QVXTrendModel& model = m_trend;
    QVXChart& chart = model.chart;
    const QVXTrendModel::Properties& properties = model.properties;
    const size_t slot = size_t(subgraph);
    double maximum = 0.0, minimum = 0.0;
    if (!properties.PlotAsPercentPredicted)
    {
        chart.SetTextAreaValue(model.MessageArea, QVX_TEXT_Shown, 0);
        maximum = model.AxisMaximum[slot];
        minimum = properties.SuppressScale ? model.AxisMinimum[slot] : 0.0;
    }
    else
    {
        maximum = model.PercentAxisMaximum[slot];
        // With SuppressScale the axis follows the data closely, so the 100 % floor is left out.
        if (maximum < PercentFloor && !properties.SuppressScale)
            maximum = PercentFloor;
        minimum = properties.SuppressScale ? model.PercentAxisMinimum[slot] : 0.0;
    }
    const int decimals = model.VariableGraphDecimals[slot] + (properties.SuppressScale ? 1 : 0);
    maximum = RoundAxisMaximum(maximum, decimals);
    minimum = RoundAxisMinimum(minimum, decimals);
    if (properties.PlotAsPercentPredicted)
    {
        // Runs after the rounding because the note is positioned in axis values, at the final
        // lower bound. Its strings are replaced only when this slot has visits to report;
        // otherwise the note is hidden and the old text does not matter.
        chart.SetTextAreaValue(model.MessageArea, QVX_TEXT_Y, minimum);
        if (model.PercentPredictedMissing[slot])
            chart.SetTextAreaValue(model.MessageArea, QVX_TEXT_Strings, model.MissingPredictedNotes[slot]);
        chart.SetTextAreaValue(model.MessageArea, QVX_TEXT_Shown,
                               model.PercentPredictedMissing[slot] ? 1 : 0);
    }
    // A falling (negative) variable hangs from the top.
    const bool reversed = maximum < 0.0;
    // For a negative variable the bound called maximum is the smaller number, and the chart needs
    // them in order. Example with one decimal: maximum -4.23 and minimum 0 become low -4.3 and
    // high 0, with the axis reversed.
    const double low = std::min(minimum, maximum);
    const double high = std::max(minimum, maximum);
    chart.SetValues({{QVX_CHART_YMin, low},
                     {QVX_CHART_YMax, high},
                     {QVX_CHART_Y2Min, low},
                     {QVX_CHART_Y2Max, high},
                     {QVX_CHART_YReversed, reversed ? 1 : 0}});
    // The chart value above covers the first axis; the second one is set directly and has to
    // follow, or the two scales would run in opposite directions.
    chart.Axis(QVXChart::Y2Axis).reversed = reversed;
}

// Draws one chart with a group of bars per variable, all as per cent of predicted. Being a single
// graph, it stores exactly one rectangle, one layout and a count of 1 in the model.
void QVXTrendRenderer::DrawMostRecentVisit(QPainter& painter, const QRect& bounds, const QVXRenderTarget&)
{
    QVXTrendModel& model = m_trend;
    QVXChart& chart = model.chart;
    QVariantList names;
    for (int subgraph = 0; subgraph < model.SelectedVariableCount && subgraph < QVXTrendModel::VariableSlots;
         ++subgraph)
        names.append(QVariant(QVariantList{subgraph + 0.5, model.VariableNames[size_t(subgraph)]}));
    chart.SetValues({{QVX_CHART_XMin, 0.0},
                     {QVX_CHART_XMax, MostRecentAxisEnd},
                     {QVX_CHART_YTitle, model.PercentPredictedText()},
                     {QVX_CHART_Y2Title, model.PercentPredictedText()},
                     {QVX_CHART_YPrecision, 0},
                     {QVX_CHART_Y2Precision, 0},
                     {QVX_CHART_XAnnotation, 2},
                     {QVX_CHART_XValueLabels, names},
                     {QVX_CHART_LegendShow, 1}});
    ShowRecentSeries();
    SetRecentValueAxisRange();
    model.geometry.SizeGraphWindow(bounds);
    chart.SetDataAspect(0.0);
    chart.SetValue(QVX_CHART_Repaint, 1);
    model.subgraphRects = {bounds};
    model.subgraphCount = 1;
    model.subgraphLayouts = {chart.Draw(painter, QRectF(bounds))};
}

// Switches the three bar sets, and their limit lines if Limits is above zero. A set is shown if
// its pulmonary filter is on and AnyPF holds, or if its summary point is chosen and there is a
// gas-exchange variable. Empty slots count as pulmonary here.
void QVXTrendRenderer::ShowRecentSeries()
{
    QVXTrendModel& model = m_trend;
    const QVXTrendModel::Properties& properties = model.properties;
    const bool anyPF = AnyPF(true);
    const bool anyGX = AnyGX();
    // Pre / first point, challenge / second point, post / third point.
    const bool filters[3] = {model.filters.PreFilter, model.filters.ChlgFilter, model.filters.PostFilter};
    const int16_t points[3] = {properties.FirstGXFilter, properties.SecondGXFilter, properties.ThirdGXFilter};
    for (int set = 0; set < QVXTrendModel::RecentSetCount; ++set)
    {
        bool shown = (filters[set] && anyPF) || (points[set] != QVXTrendModel::GXSummaryNone && anyGX);
        model.RecentBarData->SetDisplay(set, shown ? QVXChartData::Shown : QVXChartData::Hidden);
        model.RecentLimitData->SetDisplay(set, shown && properties.Limits > 0 ? QVXChartData::Shown
                                                                              : QVXChartData::Hidden);
    }
}

// Starts the axis at zero and ends it at the next whole per cent above the largest bar, but not
// below 100: 123.4 gives 124, and 80 gives 100.
void QVXTrendRenderer::SetRecentValueAxisRange()
{
    QVXTrendModel& model = m_trend;
    const double maximum = std::ceil(std::max(model.RecentPercentMax, PercentFloor));
    model.chart.SetValues({{QVX_CHART_YMin, 0.0},
                           {QVX_CHART_YMax, maximum},
                           {QVX_CHART_Y2Min, 0.0},
                           {QVX_CHART_Y2Max, maximum},
                           {QVX_CHART_YReversed, 0}});
    // A sub-graph of a negative variable may have left the shared chart reversed, so both axes are
    // turned back.
    model.chart.Axis(QVXChart::Y2Axis).reversed = false;
}
