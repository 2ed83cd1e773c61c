/*
 * Keeps the state of the gas-exchange plot and the conversions between data values, test seconds
 * and plot positions. Construction sets the axis defaults and builds a chart whose series are
 * mostly hidden, with placeholder points for later steps to fill. Map, UnmapX and the time
 * conversions all depend on the shown ranges, so these must be settled before a position is
 * computed or read back. Time conversions also read the X variable and, for the exercise-based
 * ones, the exercise and recovery start times.
 */
#include "QVXGXModel.h"

#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// How an X variable counts test time.
struct TimeScale
{
    // The defaults serve as the fallback for an X variable that is no time: minutes from the
    // test's start.
    double secondsPerUnit = 60.0;
    bool fromExerciseStart = false;
};

// An empty result marks a variable that is no time. IsTimeVariable tests for that, while the
// conversions replace it with the default scale and so always have a divisor.
std::optional<TimeScale> TimeScaleOf(int32_t variable)
{
    using namespace QVXGXVariableId;
    switch (variable)
    {
    case ElapsedMinutes:
        return TimeScale{60.0, false};
    case ElapsedSeconds:
    case TimeOfDay:
        return TimeScale{1.0, false};
    case ExerciseSeconds:
        return TimeScale{1.0, true};
    case ExerciseMinutes:
        return TimeScale{60.0, true};
    default:
        return std::nullopt;
    }
}
} // namespace

QVXGXModel::QVXGXModel()
{
    props.axes[GX_X].variable = QVXGXVariableId::ElapsedMinutes;
    props.axes[GX_X].manualMax = 100.0;
    // X begins with a manual minimum, which is 0 by default, and an automatic maximum.
    props.axes[GX_X].minType = 0;
    props.axes[GX_X].maxType = 1;
    const int symbols[] = {2, 3, 9, 10};
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        props.axes[size_t(axis)].pointSymbol = symbols[axis - 1];
    PrepareChart();
}

// Reading a raised flag also clears it, so a second call returns false until the flag is raised
// again.
bool QVXGXModel::Take(int flag)
{
    if (!flags.test(size_t(flag)))
        return false;
    flags.reset(size_t(flag));
    return true;
}

// The result is not clamped: on a range of 20..120, 70 maps to 0.5 and 170 to 1.5.
double QVXGXModel::Map(int axis, double value) const
{
    // Tested before scaling, because the hole is recognised by its exact value and would be lost
    // once shifted and divided.
    if (value == 0.0 || value == QVX_GX_HOLE)
        return QVX_GX_HOLE;
    double low = shownMin[size_t(axis)];
    double high = shownMax[size_t(axis)];
    if (!(high != low))
        return 0.0;
    return (value - low) / (high - low);
}

// The inverse of Map for X. On an empty range every position gives the minimum.
double QVXGXModel::UnmapX(double position) const
{
    return shownMin[GX_X] + (shownMax[GX_X] - shownMin[GX_X]) * position;
}

bool QVXGXModel::IsTimeVariable(int32_t variable)
{
    return TimeScaleOf(variable).has_value();
}

// With exercise minutes, a start at 180 s and recovery at 780 s, 600 s gives 7, 900 s is held at
// 780 and gives 10, and 120 s gives -1: the low side is not held here.
double QVXGXModel::XValueAtSeconds(double seconds) const
{
    const TimeScale scale = TimeScaleOf(props.axes[GX_X].variable).value_or(TimeScale{});
    if (scale.fromExerciseStart)
    {
        // Recovery start is in test time, so the limit applies before the exercise start is
        // subtracted. Zero means no limit.
        if (recoveryStartSeconds > 0)
            seconds = std::min(seconds, double(recoveryStartSeconds));
        seconds -= exerciseStartSeconds;
    }
    return seconds / scale.secondsPerUnit;
}

// Reverses XValueAtSeconds only within the exercise. With a start at 180 s and recovery at 780 s,
// 7 exercise minutes give 600 s, -1 gives 180 s and 12 gives 780 s.
double QVXGXModel::SecondsAtXValue(double value) const
{
    const TimeScale scale = TimeScaleOf(props.axes[GX_X].variable).value_or(TimeScale{});
    double seconds = value * scale.secondsPerUnit;
    if (scale.fromExerciseStart)
    {
        // The variable counts the exercise alone: no place on it is a rest
        // or recovery time, and the recovery's rows are all drawn at Start Rec.
        seconds = std::max(seconds, 0.0) + exerciseStartSeconds;
        if (recoveryStartSeconds > 0)
            seconds = std::min(seconds, double(recoveryStartSeconds));
    }
    return seconds;
}

// Does not go through Map, which would turn the X value 0, such as the exercise start itself, into
// a hole.
double QVXGXModel::PositionAtSeconds(double seconds) const
{
    const double low = shownMin[GX_X];
    const double high = shownMax[GX_X];
    if (!(high != low))
        return 0.0;
    return (XValueAtSeconds(seconds) - low) / (high - low);
}

// With elapsed minutes shown from 0 to 10, position 0.25 is 2.5 minutes and returns 150.
int32_t QVXGXModel::SecondsAt(double position) const
{
    // Rounded as the derived data round a breath's time: a mark dropped on
    // a breath reads back as that breath.
    return RoundFloatToInt(static_cast<float>(SecondsAtXValue(UnmapX(position))));
}

// Returns the first match, or null if the id is not listed. The pointer refers into the variables
// vector and must not be kept across a change to it.
const QVXGXVariableInfo* QVXGXModel::FindVariable(int32_t id) const
{
    for (const QVXGXVariableInfo& variable : variables)
        if (variable.id == id)
            return &variable;
    return nullptr;
}

bool QVXGXModel::AnyYVariable() const
{
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        if (HasVariable(axis))
            return true;
    return false;
}

namespace
{
// Every entry, the last included, ends with '$': ids 3021 and 1073 give "3021$1073$". All lists
// follow the order of the variables, so equal places in them belong to the same variable.
template <class Entry> QString JoinVariables(const std::vector<QVXGXVariableInfo>& variables, Entry entry)
{
    QString list;
    for (const QVXGXVariableInfo& variable : variables)
        list += entry(variable) + QLatin1Char('$');
    return list;
}

// Always six decimals: 2.5 becomes "2.500000".
QString Fixed(double value)
{
    return QString::asprintf("%f", value);
}
} // namespace

QString QVXGXModel::VariableNameList() const
{
    return JoinVariables(variables,
                         [](const QVXGXVariableInfo& v) {
                             return v.unit.isEmpty() ? v.name : v.name + QStringLiteral("  (%1)").arg(v.unit);
                         });
}

QString QVXGXModel::VariableNumberList() const
{
    return JoinVariables(variables, [](const QVXGXVariableInfo& v) { return QString::number(v.id); });
}

QString QVXGXModel::VariableMinimumList() const
{
    return JoinVariables(variables, [](const QVXGXVariableInfo& v) { return Fixed(v.defaultMinimum); });
}

QString QVXGXModel::VariableMaximumList() const
{
    return JoinVariables(variables, [](const QVXGXVariableInfo& v) { return Fixed(v.defaultMaximum); });
}

QString QVXGXModel::VariableStepList() const
{
    return JoinVariables(variables, [](const QVXGXVariableInfo& v) { return Fixed(v.step); });
}

QString QVXGXModel::VariableDecimalsList() const
{
    // The graph decimals: the axis pages offer them as an axis's decimals.
    return JoinVariables(variables,
                         [](const QVXGXVariableInfo& v) { return QString::number(v.graphDecimals); });
}

void QVXGXModel::ResetMarkersAndRanges()
{
    for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
    {
        // A range of 0..10 rather than 0..0 keeps the mappings usable before real ranges are
        // computed.
        shownMin[size_t(axis)] = 0.0;
        shownMax[size_t(axis)] = 10.0;
        predictedMax[size_t(axis)] = 0.0;
        predictedPosition[size_t(axis)] = 0.0;
    }
    markerX.fill(0.0);
    markerBreath.fill(0);
    markerPosition.fill(0.0);
    firstDrawnBreath = 0;
    lastDrawnBreath = 0;
    maxWorkWatts = 0.0;
    inspiratoryCapacity = 0.0;
    vitalCapacity = 0.0;
    maxVoluntaryVentilation = 0.0;
    minVEVO2 = 0.0;
}

// Replaces the points, line style and visibility of the series it sets up, then resets markers and
// ranges, so a later call discards computed plot content.
void QVXGXModel::PrepareChart()
{
    using S = QVXGXSeries;
    auto line = [this](int index, std::vector<QPointF> points, int pattern, QVXColorRef colour)
    {
        QVXGXSeries& s = series[size_t(index)];
        s.points = std::move(points);
        s.first = 0;
        // Counted from the stored points, since the argument has been moved from. An empty series
        // gets -1, which leaves nothing in first..last.
        s.last = int(s.points.size()) - 1;
        s.pattern = pattern;
        s.colour = colour;
        s.shown = false;
    };
    constexpr QVXColorRef black = 0x000000;
    constexpr QVXColorRef green = 0x008000;
    constexpr QVXColorRef red = 0x0000FF;
    line(S_AXIS_BOTTOM, {{0, 0}, {1, 0}}, S::Solid, black);
    line(S_AXIS_LEFT, {{0, 0}, {0, 1}}, S::Solid, black);
    line(S_AXIS_RIGHT, {{1, 0}, {1, 1}}, S::Solid, black);
    // Relies on the series numbers from work start to recovery start being consecutive.
    for (int index = S_WORK_START; index <= S_RECOVERY_START; ++index)
        line(index, {{0, 0}, {0, 1}}, S::DashDot, index == S_MAX_VO2 ? red : black);
    line(S_AT, {{0, 0}, {0, 1}}, S::DashDot, green);
    line(S_RC, {{0, 0}, {0, 1}}, S::DashDot, green);
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        line(S_PRED_MAX + axis - 1, {{0, 0}, {1, 0}}, S::Dotted, black);
        line(S_DATA + axis - 1, {}, S::Solid, black);
        line(S_SYMBOLS + axis - 1, {}, S::NoLine, black);
        line(S_FIT + axis - 1, {}, S::Solid, black);
        line(S_STD_ERROR_UPPER + axis - 1, {}, S::Dashed, black);
        line(S_STD_ERROR_LOWER + axis - 1, {}, S::Dashed, black);
    }
    line(S_X_PRED_MAX, {{0, 0}, {0, 1}}, S::Dotted, black);
    line(S_MVV, {{0, 0}, {0, 1}}, S::Dotted, black);
    line(S_IC, {{0, 0}, {1, 0}}, S::Dotted, black);
    line(S_VC, {{0, 0}, {1, 0}}, S::Dotted, black);
    for (int index : {int(S_RER_07), int(S_RER_10), int(S_RER_081), int(S_MIN_VE_VO2)})
        line(index, {{0, 0}, {1, 0}}, S::Dotted, black);
    // The hole in the middle splits each band into two separate edges, the second running from
    // right to left.
    for (int index : {int(S_HR_BAND), int(S_VE_BAND)})
        line(index, {{0, 0}, {1, 0}, {QVX_GX_HOLE, QVX_GX_HOLE}, {1, 0}, {0, 0}}, S::Dotted, black);
    // Bars and events get a fixed number of points, all holes, so unfilled places draw nothing.
    line(S_VE_BARS, std::vector<QPointF>(20, QPointF(QVX_GX_HOLE, QVX_GX_HOLE)), S::Solid, black);
    line(S_HR_BARS, std::vector<QPointF>(20, QPointF(QVX_GX_HOLE, QVX_GX_HOLE)), S::Solid, black);
    line(S_EVENTS, std::vector<QPointF>(150, QPointF(QVX_GX_HOLE, QVX_GX_HOLE)), S::Solid, 0xA8A8A8);
    // Just above the plot, Y1 and Y2 straddle the left edge and Y3 and Y4 the right edge.
    const QPointF samplePlaces[] = {{-0.0125, 1.04}, {0.0125, 1.04}, {0.9875, 1.04}, {1.0125, 1.04}};
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        line(S_SAMPLE_SYMBOL + axis - 1, {samplePlaces[axis - 1]}, S::NoLine, black);
    for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
        line(S_TICKS + axis, {}, S::Solid, black);
    // Must follow the setup above, which hides each series it touches.
    series[S_TICKS].shown = true;
    series[S_AXIS_BOTTOM].shown = true;
    series[S_AXIS_LEFT].shown = true;
    series[S_AXIS_RIGHT].shown = true;

    auto bottomLabel = [](const char* text)
    {
        QVXGXText label;
        label.text = QString::fromLatin1(text);
        label.position = QPointF(-10, 0);
        label.alignY = 1;
        return label;
    };
    markerLabels[GX_MARK_AT] = bottomLabel("AT");
    markerLabels[GX_MARK_RC] = bottomLabel("RC");
    markerLabels[GX_MARK_RER1] = bottomLabel("R=1");
    markerLabels[GX_MARK_RECOVERY_START] = bottomLabel("Rec");
    markerLabels[GX_MARK_MAX_WORK] = bottomLabel("");
    // This label hangs down from the plot's upper edge, unlike the others, which stand on the
    // lower one.
    markerLabels[GX_MARK_MAX_WORK].alignY = -1;
    markerLabels[GX_MARK_MAX_WORK].position = QPointF(-10, 1);
    for (int marker : {int(GX_MARK_AT), int(GX_MARK_RC), int(GX_MARK_RER1), int(GX_MARK_RECOVERY_START),
                       int(GX_MARK_MAX_WORK)})
        markerLabels[size_t(marker)].shown = false;
    labelMVV = bottomLabel("MVV");
    labelIC = bottomLabel("IC");
    labelVC = bottomLabel("VC");
    for (QVXGXText* label : {&labelMVV, &labelIC, &labelVC})
        label->shown = false;
    // The IC and VC lines are horizontal, so their labels start at x; the MVV line is vertical and
    // its label stays centred on it.
    labelIC.alignX = -1;
    labelVC.alignX = -1;
    for (int window = 0; window < 8; ++window)
    {
        const QString texts[] = {QStringLiteral("<"), QStringLiteral(">"), QString::number(window + 1)};
        for (int part = 0; part < 3; ++part)
        {
            QVXGXText& label = windowLabels[size_t(window)][size_t(part)];
            label.text = texts[part];
            label.position = QPointF(-10, 1);
            label.alignY = -1;
            label.shown = false;
        }
    }
    // Of the axis titles only the one for X is placed here, and only X is marked as having its
    // texts.
    axisTitles[GX_X].position = QPointF(0.5, 0);
    axisTextsCreated[GX_X] = true;
    ResetMarkersAndRanges();
}
