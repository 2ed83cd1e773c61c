/*
 * Prepares the chart and the data sets behind the three graph types, and turns visit dates and
 * values into positions, labels and axis ranges. The line and range data use 60 sets: four blocks
 * (by index or by date, each plain or percent) of three effort kinds with five slots, the last for
 * the legend. The most recent visit has smaller data of its own. InitChart allocates everything
 * once; a build then fills it slot by slot, with visit positions computed before the series
 * positions that copy them. HoleValue marks a missing point throughout.
 */
#include "QVXTrendModel.h"

#include "QVXChartProperty.h"
#include "QVXDateTime.h"
#include "QVXPalette.h"
#include "QVXServerVariables.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double MinutesPerDay = 1440.0;
// Half a second in days, so a whole minute stored a hair short still counts.
constexpr double HalfSecondDays = 5.787037037037037e-6;
// One x unit is 10000 minutes.
constexpr double XUnitsPerMinute = 0.0001;
constexpr double SecondsPerDay = 86400.0;
constexpr QVXColorRef Red = 0x0000FF;

// The rows in BuildStyleLists are filled by position, so reordering these fields would silently
// change the styles.
struct StyleRow
{
    int linePattern;
    int width;
    int pointStyle;
    int pointSize;
};

// Styles of one group: pre, challenge, post (colour C1, C2, C3 or black).
QVXChartStyleList Group(const std::array<StyleRow, 3>& rows, bool monochrome)
{
    QVXChartStyleList styles;
    for (int style = 0; style < 3; ++style)
    {
        QVXChartStyle each;
        each.linePattern = rows[size_t(style)].linePattern;
        each.fillPattern = QVXChartFill::Solid;
        // Needs the palette to keep the pre, challenge and post colours next to each other in that
        // order. Monochrome uses colour 0 for all three, leaving pattern, width and point style to
        // tell them apart.
        each.colour = monochrome ? 0 : QVXPalette::GetColor(QVXPalette::PreColor + style);
        each.width = rows[size_t(style)].width;
        each.pointStyle = rows[size_t(style)].pointStyle;
        each.pointSize = rows[size_t(style)].pointSize;
        each.pointColour = each.colour;
        styles.push_back(each);
    }
    return styles;
}

// Style of each of the 60 sets: pre style 0, post style 2, challenge style 1.
QVXChartStyleList SixtySets(const QVXChartStyleList& group)
{
    // Sets run pre, post, challenge while styles run pre, challenge, post, so the last two are
    // swapped. Set 22, for example, gives 22 % 15 = 7 and 7 / 5 = 1, which is post, and takes
    // style 2.
    static constexpr int styleOfKind[3] = {0, 2, 1};
    QVXChartStyleList styles;
    for (int set = 0; set < QVXTrendModel::SetCount; ++set)
        styles.push_back(group[size_t(styleOfKind[(set % 15) / 5])]);
    return styles;
}

double DaysBetween(const QVXOleDateTime& from, const QVXOleDateTime& to)
{
    // A date that is not valid counts as no distance, which places an undated visit at the origin.
    if (from.GetStatus() != QVXOleDateTime::Status::Valid || to.GetStatus() != QVXOleDateTime::Status::Valid)
        return 0.0;
    return double((to.ToSysSeconds() - from.ToSysSeconds()).count()) / SecondsPerDay;
}
} // namespace

QVXTrendModel::QVXTrendModel()
{
    sampleSubgraphCount = 4;
    sampleMode = false;
    InitChart();
}

int32_t QVXTrendModel::Variable(int slot) const
{
    return QVXSlotVariable(properties, slot);
}

QString QVXTrendModel::KindLabel(int kind)
{
    switch (kind)
    {
    case KindPre:
        return QStringLiteral("Pre");
    case KindPost:
        return QStringLiteral("Post");
    case KindChlg:
        return QStringLiteral("Chlg");
    default:
        return QStringLiteral("Kinora");
    }
}

// An unknown summary type gives a null string, which callers can test with isEmpty.
QString QVXTrendModel::GetGXSummaryLabel(int summaryType)
{
    switch (summaryType)
    {
    case 10202:
        return QStringLiteral("Rest");
    case 10203:
        return QStringLiteral("AT");
    case 10204:
        return QStringLiteral("RC");
    case 10205:
        return QStringLiteral("VO2 Max");
    case 10206:
        return QStringLiteral("Work Max");
    case 10207:
        return QStringLiteral("Max");
    case 10208:
        return QStringLiteral("VO2 Max / Pred");
    case 10209:
        return QStringLiteral("Work Max / Pred");
    case 10210:
        return QStringLiteral("AT / VO2 Max");
    case 10211:
        return QStringLiteral("AT / Pred");
    case 10212:
        return QStringLiteral("AT / Work Max");
    case 10213:
        return QStringLiteral("RC / VO2 Max");
    case 10214:
        return QStringLiteral("RC / Pred");
    case 10215:
        return QStringLiteral("RC / Work Max");
    case 10216:
        return QStringLiteral("Min");
    case 10217:
        return QStringLiteral("SD");
    case 10218:
        return QStringLiteral("Mean");
    case 10219:
        return QStringLiteral("Mean / Pred");
    default:
        return QString();
    }
}

void QVXTrendModel::InitChart()
{
    // The visit lists get their full size once, and later loops write by index. Those loops stop
    // at MaxVisits, so further visits are left out instead of growing the lists.
    VisitDates.assign(MaxVisits, QVXOleDateTime());
    VisitDatePositions.assign(MaxVisits, 0.0);
    VisitIndexPositions.assign(MaxVisits, 0.0);
    VisitLabels.assign(MaxVisits, QString());
    for (int slot = 0; slot < VariableSlots; ++slot)
    {
        VariableNames[size_t(slot)].clear();
        VariableUnits[size_t(slot)].clear();
        VariableDefaultMaximum[size_t(slot)] = 0.0;
        VariableGraphDecimals[size_t(slot)] = 0;
    }
    palette.Init(&chart, 12, 0);
    title.Init(&chart, 1);
    title.SetColor(0);
    title.SetShowSubtitle(false);
    // Repainting is off until the last line of this method, so the chart is not painted half
    // configured. An early return in between would leave it off.
    chart.SetValue(QVX_CHART_Repaint, 0);

    // The text area is set up once and starts hidden; its handle is kept so that it can be shown
    // later.
    MessageArea = chart.CreateTextArea();
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Strings,
                           QStringList{QStringLiteral("Missing predicted data.")});
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Foreground, int(Red));
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Font, QStringLiteral("Arial,6"));
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
    // Above the axis, left-aligned: one line per visit without a predicted value.
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorNorthEast));
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Adjust, 0);
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Offset, 4);
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_X, 0.0);
    chart.SetTextAreaValue(MessageArea, QVX_TEXT_Shown, 0);

    chart.SetValues({{QVX_CHART_XPrecision, 0},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_Y2TitleRotation, 3},
                     {QVX_CHART_Y2Show, 1},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_Type2, QVXChart::Plot}});

    BuildStyleLists();
    ValueData = std::make_shared<QVXChartData>(QVXChartData::General, SetCount, MaxVisits);
    LimitData = std::make_shared<QVXChartData>(QVXChartData::General, SetCount, LimitPoints);
    // Three points for each visit: the two ends of its range and a hole that separates it from the
    // next visit. The recent bars use the same pattern for each variable.
    MinMaxData = std::make_shared<QVXChartData>(QVXChartData::General, SetCount, 3 * MaxVisits);
    RecentBarData = std::make_shared<QVXChartData>(QVXChartData::General, RecentSetCount, 3 * VariableSlots);
    RecentLimitData =
        std::make_shared<QVXChartData>(QVXChartData::General, RecentSetCount, 4 * VariableSlots);
    // Read before any positions are written, since separators and comparisons for all the data
    // objects use this one value.
    HoleValue = ValueData->GetHole();
    LoadLabels();
    // Must follow the creation of the data objects, because it hands them to the chart.
    ApplyGraphType();
    chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXTrendModel::LoadLabels()
{
    // Gives the legend sets their points in every block and kind. ClearSeries empties these sets
    // too, and this method restores their point count.
    for (int block = 0; block < 4; ++block)
        for (int kind = 0; kind < 3; ++kind)
            ValueData->SetNumPoints(SetOf(block, kind, LegendSlot), MaxVisits);
    // The entry after the last variable belongs to the legend. It has a fixed range of 0 to 10,
    // while ComputeAxisRanges works out the ranges of a variable's slot.
    AxisMaximum[VariableSlots] = 10.0;
    AxisMinimum[VariableSlots] = 0.0;
    PercentAxisMaximum[VariableSlots] = 10.0;
    PercentAxisMinimum[VariableSlots] = 0.0;
}

void QVXTrendModel::BuildStyleLists()
{
    using Rows = std::array<StyleRow, 3>;
    // Line pattern, width, point style, point size of pre, challenge, post.
    const Rows typeZeroFirst = {{{2, 1, 10, 7}, {2, 1, 11, 7}, {2, 1, 6, 9}}};
    const Rows typeZeroFirstMono = {{{2, 1, 10, 7}, {4, 1, 11, 7}, {3, 1, 6, 9}}};
    const Rows typeZeroLimits = {{{4, 1, 10, 6}, {4, 1, 11, 6}, {4, 1, 6, 8}}};
    const Rows typeOneFirst = {{{1, 1, 10, 7}, {1, 1, 11, 7}, {1, 1, 6, 9}}};
    const Rows typeOneRanges = {{{2, 2, 8, 6}, {2, 2, 8, 6}, {2, 2, 8, 8}}};
    const Rows typeOneRangesMono = {{{2, 2, 1, 6}, {2, 2, 1, 6}, {2, 2, 1, 8}}};
    const Rows typeTwoBars = {{{2, 7, 1, 7}, {2, 7, 1, 7}, {2, 7, 1, 7}}};
    const Rows typeTwoBarsMono = {{{2, 7, 1, 7}, {4, 7, 1, 7}, {3, 7, 1, 7}}};
    const Rows typeTwoLimits = {{{2, 1, 8, 4}, {2, 1, 8, 4}, {2, 1, 8, 4}}};

    // The indexes are graph type, data group (0 for the first, 1 for the second) and colour or
    // monochrome. StyleList reads them in the same order.
    m_styleLists[0][0][0] = SixtySets(Group(typeZeroFirst, false));
    m_styleLists[0][0][1] = SixtySets(Group(typeZeroFirstMono, true));
    m_styleLists[0][1][0] = SixtySets(Group(typeZeroLimits, false));
    m_styleLists[0][1][1] = SixtySets(Group(typeZeroLimits, true));
    m_styleLists[1][0][0] = SixtySets(Group(typeOneFirst, false));
    m_styleLists[1][0][1] = SixtySets(Group(typeOneFirst, true));
    m_styleLists[1][1][0] = SixtySets(Group(typeOneRanges, false));
    m_styleLists[1][1][1] = SixtySets(Group(typeOneRangesMono, true));
    // The most recent visit has one set for each style, so its lists keep three entries and are
    // not spread over the 60 sets.
    m_styleLists[2][0][0] = Group(typeTwoBars, false);
    m_styleLists[2][0][1] = Group(typeTwoBarsMono, true);
    m_styleLists[2][1][0] = Group(typeTwoLimits, false);
    m_styleLists[2][1][1] = Group(typeTwoLimits, true);
}

const QVXChartStyleList& QVXTrendModel::StyleList(int graphType, int group, bool monochrome) const
{
    // An unknown graph type gets the styles of the most recent visit, matching the default branch
    // of ApplyGraphType. The two must agree, or the styles would not fit the data on the chart.
    int type = graphType == TrendLines || graphType == MinMaxBars ? graphType : int(MostRecentVisit);
    // Group numbers start at 1 here, and any group other than 2 gives the list of the first.
    return m_styleLists[size_t(type)][group == 2 ? 1 : 0][monochrome ? 1 : 0];
}

void QVXTrendModel::ApplyGraphType()
{
    const QString font = QStringLiteral("Arial,%1").arg(properties.FontSize);
    switch (properties.GraphType)
    {
    case TrendLines:
    case MinMaxBars:
    {
        // Lines and ranges share ValueData as first group; only the second group differs, holding
        // either the range bars or the limit lines.
        bool ranges = properties.GraphType == MinMaxBars;
        title.SetShowTitle(false);
        chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(ValueData)},
                         {QVX_CHART_Data2, QVariant::fromValue(ranges ? MinMaxData : LimitData)},
                         // The range bars of the first visit stand off the axis.
                         {QVX_CHART_XMin, ranges ? -0.1 : 0.0},
                         {QVX_CHART_XLabelAngle, 90},
                         {QVX_CHART_Font, font}});
        break;
    }
    default:
        title.SetShowTitle(true);
        chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(RecentBarData)},
                         {QVX_CHART_Data2, QVariant::fromValue(RecentLimitData)},
                         {QVX_CHART_XMin, 0.0},
                         {QVX_CHART_XLabelAngle, 0},
                         {QVX_CHART_XAxisShow, 1},
                         {QVX_CHART_MarginBottom, -1},
                         {QVX_CHART_MarginLeft, -1},
                         {QVX_CHART_MarginRight, -1},
                         {QVX_CHART_MarginTop, -1},
                         {QVX_CHART_Font, font},
                         {QVX_CHART_HeaderFont, font}});
        // The message may still be showing from a line or range picture, so it is hidden when
        // switching to this type.
        chart.SetTextAreaValue(MessageArea, QVX_TEXT_Shown, 0);
        break;
    }
}

int QVXTrendModel::GetSeriesSet(int slot, int32_t pfDataType, bool percent, bool dateSpacing)
{
    int kind = 0;
    switch (pfDataType)
    {
    case PFPre:
        kind = KindPre;
        break;
    case PFPost:
        kind = KindPost;
        break;
    case PFChlg:
        kind = KindChlg;
        break;
    default:
        // A data type other than these three gives the bare slot number, whatever percent and
        // dateSpacing say.
        return slot;
    }
    // Percent is the low bit of the block and date spacing the high one; ComputeAxisRanges and
    // SetSeriesPositions rely on this. A post value in percent by date is in block 3, so with slot
    // 2 it lands in set 3 * 15 + 5 + 2 = 52.
    int block = 2 * (dateSpacing ? 1 : 0) + (percent ? 1 : 0);
    return SetOf(block, kind, slot);
}

void QVXTrendModel::ComputeVisitPositions()
{
    // Days count from the oldest visit with a date: a visit without one (a
    // stored time that could not be read) sits at the start and moves no
    // other visit.
    const int count = std::min(VisitCount, int(MaxVisits));
    // Starts without a valid date, so the loop runs until it meets the first dated visit, which is
    // the oldest because visits are in date order. If none has a date, every distance comes out as
    // 0.
    QVXOleDateTime origin;
    for (int visit = 0; visit < count && origin.GetStatus() != QVXOleDateTime::Status::Valid; ++visit)
        origin = VisitDates[size_t(visit)];
    for (int visit = 0; visit < count; ++visit)
    {
        double days = DaysBetween(origin, VisitDates[size_t(visit)]);
        // Positions are cut to whole minutes. One day is 1440 minutes or 0.144 units, so a visit
        // 7.5 days after the origin lies at 10800 * 0.0001 = 1.08.
        VisitDatePositions[size_t(visit)] =
            std::trunc(days * MinutesPerDay + HalfSecondDays) * XUnitsPerMinute;
        // Index positions space the visits evenly, whatever time lies between them.
        VisitIndexPositions[size_t(visit)] = visit;
    }
}

void QVXTrendModel::FormatVisitLabels()
{
    for (int visit = 0; visit < VisitCount && visit < MaxVisits; ++visit)
    {
        bool valid = false;
        QVXDateTime date(VisitDates[size_t(visit)], valid);
        std::string text;
        if (valid)
            date.FormatDate(text);
        // A visit without a readable date gets an empty label, which also replaces any label left
        // from an earlier build.
        VisitLabels[size_t(visit)] = QString::fromStdString(text);
    }
}

void QVXTrendModel::ClearSeries()
{
    // Only the point counts drop to zero; the data objects and their sets remain, so the chart's
    // pointers to them stay valid.
    for (const QVXChartDataPtr& data : {ValueData, LimitData, MinMaxData, RecentBarData, RecentLimitData})
        for (int set = 0; set < data->GetNumSets(); ++set)
            data->SetNumPoints(set, 0);
}

void QVXTrendModel::SetSeriesPositions(int slot)
{
    const int count = std::min(VisitCount, int(MaxVisits));
    for (int block = 0; block < 4; ++block)
    {
        // Blocks 0 and 1 are spaced by index, 2 and 3 by date. The plain and percent blocks of a
        // pair therefore share their x values.
        const std::vector<double>& positions = block < 2 ? VisitIndexPositions : VisitDatePositions;
        std::vector<double> valueX(positions.begin(), positions.begin() + count);
        std::vector<double> rangeX;
        for (double x : valueX)
            rangeX.insert(rangeX.end(), {x, x, HoleValue});
        // With no visits there is no last element to read, and the limit lines shrink to x = 0.
        double last = count > 0 ? valueX.back() : 0.0;
        for (int kind = 0; kind < 3; ++kind)
        {
            int set = SetOf(block, kind, slot);
            ValueData->SetXData(set, valueX);
            MinMaxData->SetXData(set, rangeX);
            // The first two points draw the upper limit from left to right, the hole breaks the
            // line, and the last two draw the other limit back from right to left.
            const double limitX[LimitPoints] = {0.0, last, HoleValue, last, 0.0};
            for (int point = 0; point < LimitPoints; ++point)
                LimitData->SetXElement(set, point, limitX[point]);
        }
    }
}

void QVXTrendModel::SetRecentPositions()
{
    // Each variable takes one unit of x. Its bars are 0.18 apart around the middle, and each limit
    // mark stands 0.06 left of its bar: for slot 2, set 1 has its bar at 2.5 and its limits at
    // 2.44.
    static constexpr double barOffset[RecentSetCount] = {0.32, 0.5, 0.68};
    static constexpr double limitOffset[RecentSetCount] = {0.26, 0.44, 0.62};
    for (int set = 0; set < RecentSetCount; ++set)
        for (int slot = 0; slot < VariableSlots; ++slot)
        {
            // Two points at the same x make a vertical bar, and the hole after them keeps it from
            // joining the next variable's bar.
            RecentBarData->SetXElement(set, 3 * slot, slot + barOffset[set]);
            RecentBarData->SetXElement(set, 3 * slot + 1, slot + barOffset[set]);
            RecentBarData->SetXElement(set, 3 * slot + 2, HoleValue);
            for (int point = 0; point < 3; ++point)
                RecentLimitData->SetXElement(set, 4 * slot + point, slot + limitOffset[set]);
            // The fourth point ends the slot's three limit points, so the marks of neighbouring
            // variables are not connected.
            RecentLimitData->SetXElement(set, 4 * slot + 3, HoleValue);
        }
}

void QVXTrendModel::ComputeMeanAndSD(const std::vector<double>& values, double& mean, double& sd)
{
    mean = 0.0;
    sd = 0.0;
    // An empty list leaves both results at 0 and avoids dividing by zero.
    if (values.empty())
        return;
    double sum = 0.0;
    for (double value : values)
        sum += value;
    mean = sum / double(values.size());
    // One value has no spread, and the divisor below would be zero; sd stays 0.
    if (values.size() == 1)
        return;
    double squares = 0.0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    // This is the sample deviation, dividing by one less than the count. For 2, 4 and 6 the mean
    // is 4, the squares add up to 8, and 8 / 2 gives a deviation of 2.
    sd = std::sqrt(squares / double(values.size() - 1));
}

void QVXTrendModel::ComputeAxisRanges(int slot)
{
    // Entry 0 collects the plain values and entry 1 the percent values. The starting bounds are
    // reversed, so the first real value replaces both.
    double minimum[2] = {NoBoundYet, NoBoundYet};
    double maximum[2] = {-NoBoundYet, -NoBoundYet};
    auto take = [&](int pair, double y)
    {
        // Holes are skipped because their marker value would otherwise count as a measurement and
        // stretch the axis.
        if (y == HoleValue)
            return;
        if (y < minimum[pair])
            minimum[pair] = y;
        if (y > maximum[pair])
            maximum[pair] = y;
    };
    for (int block = 0; block < 4; ++block)
        for (int kind = 0; kind < 3; ++kind)
        {
            int set = SetOf(block, kind, slot);
            // The low bit of the block says percent, so the index and date blocks of the same kind
            // feed the same range.
            int pair = block % 2;
            // Both limits matter: points past VisitCount belong to no visit, and a cleared set has
            // fewer points than there are visits.
            for (int point = 0; point < VisitCount && point < ValueData->GetNumPoints(set); ++point)
                take(pair, ValueData->GetYElement(set, point));
            for (int point = 0; point < 3 * VisitCount && point < MinMaxData->GetNumPoints(set); ++point)
                take(pair, MinMaxData->GetYElement(set, point));
            // The upper limit line only.
            for (int point = 0; point < 2 && point < LimitData->GetNumPoints(set); ++point)
                take(pair, LimitData->GetYElement(set, point));
        }
    const size_t index = size_t(slot);
    AxisMinimum[index] = minimum[0] == NoBoundYet ? 0.0 : minimum[0];
    // A maximum of zero, or no value at all, would leave the axis without height. The variable's
    // default maximum takes over, or 1.0 if that is zero too: with a default of 5.0 and only zeros
    // the axis runs from 0 to 5.
    if (maximum[0] == 0.0 || maximum[0] == -NoBoundYet)
        AxisMaximum[index] = VariableDefaultMaximum[index] != 0.0 ? VariableDefaultMaximum[index] : 1.0;
    else
        AxisMaximum[index] = maximum[0];
    PercentAxisMinimum[index] = minimum[1] == NoBoundYet ? 0.0 : minimum[1];
    // Percent values have no default of their own per variable, so 100 stands in when there is
    // nothing above zero to show.
    PercentAxisMaximum[index] = maximum[1] == 0.0 || maximum[1] == -NoBoundYet ? 100.0 : maximum[1];
}

void QVXTrendModel::CompactSeries(int slot)
{
    for (int block = 0; block < 4; ++block)
        for (int kind = 0; kind < 3; ++kind)
        {
            int set = SetOf(block, kind, slot);
            std::vector<double>* xs = ValueData->XData(set);
            std::vector<double>* ys = ValueData->YData(set);
            if (xs == nullptr || ys == nullptr)
                continue;
            // Takes the shortest of the three lengths. A negative VisitCount is raised to 0 first,
            // since converting it to size_t would give a huge number.
            size_t count = std::min({size_t(std::max(0, VisitCount)), xs->size(), ys->size()});
            std::vector<std::pair<double, double>> points;
            for (size_t point = 0; point < count; ++point)
                points.emplace_back((*xs)[point], (*ys)[point]);
            // Moves holes to the end so that a line runs on across a visit without a value, while
            // the others keep their order. Values 3.1, hole, 3.4 at x 0, 1, 2 become 3.1, 3.4,
            // hole at x 0, 2, 1. From here on a point's index no longer tells its visit.
            std::stable_partition(points.begin(), points.end(),
                                  [this](const auto& point) { return point.second != HoleValue; });
            // Written back in place with the count unchanged, so the holes remain as trailing
            // points.
            for (size_t point = 0; point < count; ++point)
            {
                (*xs)[point] = points[point].first;
                (*ys)[point] = points[point].second;
            }
        }
}
