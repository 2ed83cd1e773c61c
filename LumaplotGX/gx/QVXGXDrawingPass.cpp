/*
 * Turns the flags raised on the model into the graph's series, texts and shaded areas. Run takes
 * the flags stage by stage: variables are loaded first, then ranges, tick values and positions
 * follow, and a stage passes work on by raising flags for a later stage or the next round. The
 * model holds all the state, so the methods depend on what earlier ones left there, above all the
 * shown ranges and the span of drawn breaths. Positions are fractions of the plot from 0 to 1 with
 * y pointing up, and QVX_GX_HOLE stands for a value without a position. The Place methods set
 * positions, while the Show methods and the flag handlers decide what is visible.
 */
#include "QVXGXDrawingPass.h"

#include "QVXAssert.h"
#include "QVXGXDataLoader.h"
#include "QVXGXModel.h"
#include "QVXGlobalHelpers.h"
#include "IQVXExCalc.h"

#include <algorithm>
#include <cmath>

namespace
{
using M = QVXGXModel;
// Put between strokes so that one series can hold several separate lines.
constexpr QPointF hole(QVX_GX_HOLE, QVX_GX_HOLE);
// Labels and lines moved out of sight sit here.
constexpr double offPlot = -10.0;
// Tick marks at a label are twice as long as the others.
constexpr double longTick = 0.0125;
// Used for the marks between two labels, which exist when tickDensity is above 0.
constexpr double shortTick = 0.00625;
// Number of samples asked of GenerateCurve for each fitted curve.
constexpr int fitPoints = 1000;
// Within the range of a 64-bit count of decimal units.
constexpr double unitCountLimit = 9.0e18;

// An empty list gives false.
bool IsOneOf(int32_t value, std::initializer_list<int32_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A text needs a real coordinate, so a hole becomes a place far outside the 0 to 1 range instead
// of being used as a position.
double LabelPlace(double position)
{
    return position == QVX_GX_HOLE ? offPlot : position;
}

// Ranges of the reference bars, by sex and age: low and high at oxygen
// uptakes of 0.75, 1.0 and 1.5 L/min (0 and 0: not drawn).
struct BarRanges
{
    // Indexed by bar, in the same order as the uptakes in PlaceBarsX; the two lists must change
    // together.
    double low[3];
    double high[3];
};
// The row is the group worked out in PlaceY1References, so the order of the rows here and in the
// heart rate table must match that formula.
constexpr BarRanges veBars[4] = {
    {{15, 20, 33}, {20, 28, 42}}, // male 20-39
    {{15, 21, 32}, {23, 29, 43}}, // male 40 and over
    {{16, 23, 36}, {23, 31, 51}}, // female 20-39
    {{16, 23, 0}, {23, 31, 0}},   // female 40 and over
};
constexpr BarRanges heartRateBars[4] = {
    {{87, 99, 120}, {106, 117, 139}},
    {{87, 93, 113}, {107, 118, 141}},
    {{107, 122, 150}, {135, 152, 187}},
    {{95, 109, 0}, {140, 165, 0}},
};

// Type 4 has no case here because RebuildTitle builds its text from AverageX and AverageY; an
// unknown type gives an empty text.
const char* AveragingText(int type)
{
    switch (type)
    {
    case 0:
        return "Unaveraged";
    case 1:
        return "8 - Breath Mean";
    case 2:
        return "Mid 5 of 7";
    case 3:
        return "Median of 7";
    case 5:
        return "Window Mean";
    case 6:
        return "10 - Second Interpolation";
    default:
        return "";
    }
}
} // namespace

// Works through the raised flags in rounds. Within a round each stage stands before the stages
// that use its result, so most follow-up work is done in the same round; flags raised for an
// earlier stage wait for the next one. A new stage must take its flag, or the loop runs on to its
// bound.
void QVXGXDrawingPass::Run()
{
    M& m = m_model;
    // The flags are only tested here, not taken, because the variable stage of the first round
    // still needs them.
    for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
        if (m.flags.test(size_t(M::VariableFlag + axis)))
            m_loader.LoadAutoScaleMinimum(axis);
    auto anyOf = [&m](int first)
    {
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
            if (m.flags.test(size_t(first + axis)))
                return true;
        return false;
    };
    auto raiseAll = [&m](int first)
    {
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
            m.RaiseAxis(first, axis);
    };
    // Axes can depend on each other through linked maxima and the shared X positions, so a range
    // request for one axis becomes a request for all of them.
    if (anyOf(M::RangeFlag))
        raiseAll(M::RangeFlag);
    if (anyOf(M::VariableFlag))
        raiseAll(M::VariableFlag);

    // A handler may raise flags for later handlers or the next round; the
    // chain always ends, the bound only guards against a mistake.
    for (int round = 0; round < 8 && m.flags.any(); ++round)
    {
        // Fonts need no work here, but the flag has to be taken or flags.any() would stay true.
        m.Take(M::FontFlag);
        if (m.Take(M::BackgroundFlag))
        {
            // Event strokes are grey on a white background and white on any other.
            m.series[M::S_EVENTS].colour = m.props.BackgroundColor == 0xFFFFFF ? 0xA8A8A8 : 0xFFFFFF;
            PlaceExclusionsAndRanges();
        }
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
        {
            // Both flags are taken before the test. Joined directly with ||, a raised colour flag
            // would leave the symbol flag up and cost another round.
            bool colour = m.Take(M::ColourFlag + axis);
            bool symbol = m.Take(M::PointSymbolFlag + axis);
            if (colour || symbol)
                ApplyColour(axis);
        }
        // The X axis has no fitted curve: its flags, raised with every
        // axis's, ask for nothing, and left up they would keep every new
        // breath from being drawn alone.
        m.Take(M::CurveFitFlag + GX_X);
        m.Take(M::StdErrorFlag + GX_X);
        // Fits stand ahead of the variable stage, so a fit requested there runs in the next round,
        // when the new values and the shown range are in place. FitCurve raises the standard error
        // flag, which the loop below takes in this same round.
        for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
            if (m.Take(M::CurveFitFlag + axis))
                FitCurve(axis);
        // Sets visibility alone; the points of the two error lines come from PlaceFit.
        for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
            if (m.Take(M::StdErrorFlag + axis))
            {
                bool shown = m.HasVariable(axis) && m.props.axes[size_t(axis)].curveFit != 0 &&
                             m.props.axes[size_t(axis)].curveFitShowStdError;
                m.series[size_t(M::S_STD_ERROR_UPPER + axis - 1)].shown = shown;
                m.series[size_t(M::S_STD_ERROR_LOWER + axis - 1)].shown = shown;
            }
        // Collects the changes so that the automatic ranges are computed once, after the loops
        // over the axes.
        bool variablesHandled = false;
        // Which reference lines and bars are visible depends on the variable plotted on X, so all
        // their flags go up with it.
        if (m.Take(M::VariableFlag + GX_X))
        {
            variablesHandled = true;
            for (int flag : {M::ICVCMVVFlag, M::RERLinesFlag, M::MinVEVO2Flag, M::HRBandFlag, M::VEBandFlag,
                             M::VEBarsFlag, M::HRBarsFlag})
                m.Raise(flag);
            m.RaiseAxis(M::PredMaxFlag, GX_X);
            for (int marker = 0; marker < GX_MARK_COUNT; ++marker)
                m.RaiseAxis(M::MarkerFlag, marker);
            m.RaiseAxis(M::RangeFlag, GX_X);
            RebuildTitle(GX_X);
            if (m.HasVariable(GX_X))
                m_loader.LoadXAxis();
        }
        for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        {
            if (!m.Take(M::VariableFlag + axis))
                continue;
            variablesHandled = true;
            // The entry is not reset here when the variable is removed, so ComputeTicks still runs
            // for that axis and empties its old labels.
            if (m.HasVariable(axis))
                m.axisTextsCreated[size_t(axis)] = true;
            // Of the Y axes, Y1 alone decides which reference lines and bars apply.
            if (axis == GX_Y1)
                for (int flag : {M::ICVCMVVFlag, M::RERLinesFlag, M::MinVEVO2Flag, M::HRBandFlag,
                                 M::VEBandFlag, M::VEBarsFlag, M::HRBarsFlag})
                    m.Raise(flag);
            RebuildTitle(axis);
            // Y1 and Y2 share the left axis line, Y3 and Y4 the right one, so a line stays while
            // either of its axes has a variable.
            m.series[M::S_AXIS_LEFT].shown = m.HasVariable(GX_Y1) || m.HasVariable(GX_Y2);
            m.series[M::S_AXIS_RIGHT].shown = m.HasVariable(GX_Y3) || m.HasVariable(GX_Y4);
            m.RaiseAxis(M::PredMaxFlag, axis);
            m.RaiseAxis(M::CurveFitFlag, axis);
            m.RaiseAxis(M::StdErrorFlag, axis);
            m.Raise(M::ConnectPointsFlag);
            m.Raise(M::SymbolsFlag);
            if (m.HasVariable(axis))
                m_loader.LoadYAxis(axis);
        }
        // Has to wait until the loops above have loaded the axes, because an automatic maximum can
        // take in a linked axis.
        if (variablesHandled)
            m_loader.ComputeAutoRanges();
        bool markers = m.Take(M::EventsFlag);
        // The |= operator evaluates its right side even when markers is already true, so every
        // marker flag is taken. A short-circuiting || would leave some up.
        for (int marker = 0; marker < GX_MARK_COUNT; ++marker)
            markers |= m.Take(M::MarkerFlag + marker);
        if (markers)
            ShowMarkers();
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
        {
            if (!m.Take(M::PredMaxFlag + axis))
                continue;
            m.Raise(M::PredRangesFlag);
            // The new automatic maximum reaches the graph through the range flag raised next,
            // which ComputeShownRange answers further down in this round.
            m.autoMax[size_t(axis)] = m_loader.AutoMaximum(axis, true);
            m.RaiseAxis(M::RangeFlag, axis);
            if (axis == GX_X)
                m.series[M::S_X_PRED_MAX].shown = m.props.axes[GX_X].showPredMax;
            else
                m.series[size_t(M::S_PRED_MAX + axis - 1)].shown =
                    m.HasVariable(axis) && m.props.axes[size_t(axis)].showPredMax;
        }
        // X has to come first. Its range sets the first and last drawn breath that PlaceYData
        // copies, and the X limits that PlaceY1References uses for the bands.
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
        {
            if (!m.Take(M::RangeFlag + axis))
                continue;
            ComputeShownRange(axis);
            m.RaiseAxis(M::DecimalsFlag, axis);
            if (axis == GX_X)
            {
                m.Raise(M::SymbolsFlag);
                PlaceXData();
            }
            else
                PlaceYData(axis);
        }
        // ComputeTicks sets the label count from which PlaceTickMarks spaces the marks, so this
        // loop must stay ahead of the tick loop.
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
            if (m.Take(M::DecimalsFlag + axis))
            {
                m.RaiseAxis(M::TicksFlag, axis);
                ComputeTicks(axis);
            }
        for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
            if (m.Take(M::TicksFlag + axis))
                PlaceTickMarks(axis);
        // Stands after the range stage because the bands are scaled from the predicted positions
        // that PlaceXData and PlaceYData store.
        if (m.Take(M::PredRangesFlag))
            PlaceExclusionsAndRanges();
        bool symbols = m.Take(M::SymbolsFlag);
        bool connect = m.Take(M::ConnectPointsFlag);
        // The symbols are copies of data points, so they are rebuilt after the range stage has
        // placed those points.
        if (symbols)
            ShowSymbols();
        if (connect)
            for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
                m.series[size_t(M::S_DATA + axis - 1)].shown = m.props.ConnectPoints && m.HasVariable(axis);
        bool references = false;
        for (int flag : {M::ICVCMVVFlag, M::RERLinesFlag, M::MinVEVO2Flag, M::HRBandFlag, M::VEBandFlag,
                         M::VEBarsFlag, M::HRBarsFlag})
            references |= m.Take(flag);
        if (references)
            ShowReferences();
        // Comes last and raises range flags again; the next round then places the newly averaged
        // values.
        if (m.Take(M::AveragingFlag))
            ChangeAveraging();
    }
}

// Joins name, unit and, on X, the averaging, such as "name (unit) (Last 5 of 7)" for type 4 with
// AverageX 5 and AverageY 7. A variable that is not set or not in the list adds no name, and an
// empty title is hidden.
void QVXGXDrawingPass::RebuildTitle(int axis)
{
    M& m = m_model;
    const QVXGXVariableInfo* variable =
        m.HasVariable(axis) ? m.FindVariable(m.props.axes[size_t(axis)].variable) : nullptr;
    QString title = variable == nullptr ? QString() : variable->name;
    if (variable != nullptr && !variable->unit.isEmpty())
        title += QStringLiteral(" (%1)").arg(variable->unit);
    if (axis == GX_X && m.props.ShowAveragingType)
    {
        QString averaging = m.props.AverageType == 4
                                ? QString::asprintf("Last %d of %d", m.props.AverageX, m.props.AverageY)
                                : QString::fromLatin1(AveragingText(m.props.AverageType));
        title += QStringLiteral(" (") + averaging + QStringLiteral(")");
    }
    QVXGXText& text = m.axisTitles[size_t(axis)];
    text.text = title;
    text.colour = m.props.axes[size_t(axis)].color;
    // An alignX of 1 sets the text to the left of its position and -1 to the right; an alignY of 1
    // sets it above and -1 below. The tick labels in ComputeTicks use the same signs.
    switch (axis)
    {
    case GX_X:
        text.position = QPointF(0.5, 0);
        text.alignY = -1;
        break;
    case GX_Y1:
        // Outward when Y2 needs the room beside it.
        text.position = QPointF(0, 1.05);
        text.alignX = m.HasVariable(GX_Y2) ? 1 : -1;
        break;
    case GX_Y2:
        text.position = QPointF(0, 1.05);
        text.alignX = -1;
        break;
    case GX_Y3:
        text.position = QPointF(1, 1.05);
        text.alignX = 1;
        break;
    case GX_Y4:
        text.position = QPointF(1, 1.05);
        text.alignX = m.HasVariable(GX_Y3) ? -1 : 1;
        break;
    }
    if (axis == GX_Y1 || axis == GX_Y2 || axis == GX_Y3 || axis == GX_Y4)
        text.alignY = 1;
    // Y1's and Y4's alignment depends on their neighbours.
    if (axis == GX_Y2 && m.axisTitles[GX_Y1].text.size() > 0)
        m.axisTitles[GX_Y1].alignX = m.HasVariable(GX_Y2) ? 1 : -1;
    if (axis == GX_Y3 && m.axisTitles[GX_Y4].text.size() > 0)
        m.axisTitles[GX_Y4].alignX = m.HasVariable(GX_Y3) ? -1 : 1;
    text.shown = !title.isEmpty();
}

// Series and texts hold copies of the axis colour and symbol, so a changed property shows only
// after this has run.
void QVXGXDrawingPass::ApplyColour(int axis)
{
    M& m = m_model;
    const QVXColorRef colour = m.props.axes[size_t(axis)].color;
    m.axisTitles[size_t(axis)].colour = colour;
    for (QVXGXText& label : m.tickLabels[size_t(axis)])
        label.colour = colour;
    // The tick series begin with X and are indexed by axis; the other groups begin with Y1, hence
    // the axis - 1 in their indices.
    QVXGXSeries& ticks = m.series[size_t(M::S_TICKS + axis)];
    ticks.pattern = QVXGXSeries::Solid;
    ticks.colour = colour;
    ticks.width = 1;
    QVXGXSeries& predicted = m.series[size_t(axis == GX_X ? M::S_X_PRED_MAX : M::S_PRED_MAX + axis - 1)];
    predicted.pattern = QVXGXSeries::Dotted;
    predicted.colour = colour;
    if (axis != GX_X)
    {
        m.series[size_t(M::S_FIT + axis - 1)].colour = colour;
        QVXGXSeries& data = m.series[size_t(M::S_DATA + axis - 1)];
        data.pattern = QVXGXSeries::Solid;
        data.colour = colour;
        data.width = 1;
        // The sample symbol and the symbols on the data take the same style, so that the sample
        // matches what is plotted.
        for (int index : {M::S_SAMPLE_SYMBOL + axis - 1, M::S_SYMBOLS + axis - 1})
        {
            QVXGXSeries& symbols = m.series[size_t(index)];
            symbols.pattern = QVXGXSeries::NoLine;
            symbols.pointStyle = m.props.axes[size_t(axis)].pointSymbol;
            symbols.pointColour = colour;
            symbols.pointSize = 5;
        }
        for (int index : {M::S_STD_ERROR_UPPER + axis - 1, M::S_STD_ERROR_LOWER + axis - 1})
        {
            m.series[size_t(index)].pattern = QVXGXSeries::Dashed;
            m.series[size_t(index)].colour = colour;
        }
    }
    // The shaded areas store colours too and have to be built again.
    PlaceExclusionsAndRanges();
}

// A Y axis takes its manual or automatic limits. The X axis can also begin or end at a marker, and
// it fixes the span of drawn breaths for every data series.
void QVXGXDrawingPass::ComputeShownRange(int axis)
{
    M& m = m_model;
    const QVXGXAxisProperties& p = m.props.axes[size_t(axis)];
    if (axis != GX_X)
    {
        m.shownMin[size_t(axis)] = p.minType != 0 ? p.manualMin : m.autoMin[size_t(axis)];
        m.shownMax[size_t(axis)] = p.maxType != 0 ? p.manualMax : m.autoMax[size_t(axis)];
        return;
    }
    // A marker that is not set counts as 0; otherwise the hole value itself would become a range
    // limit.
    auto markX = [&m](int marker)
    { return m.markerX[size_t(marker)] == QVX_GX_HOLE ? 0.0 : m.markerX[size_t(marker)]; };
    // Types 1 and 2 start at a marker and skip the breaths before it; any other type uses the
    // manual minimum and draws from the first breath. Rounding goes down so that the marker stays
    // inside the range, and a negative breath index becomes 0.
    switch (p.minType)
    {
    case 1:
        m.shownMin[GX_X] = QVXGXDataLoader::RoundDown(markX(GX_MARK_EXERCISE_START), p.decimals);
        m.firstDrawnBreath = std::max(m.markerBreath[GX_MARK_EXERCISE_START], 0);
        break;
    case 2:
        m.shownMin[GX_X] = QVXGXDataLoader::RoundDown(markX(GX_MARK_RECOVERY_START), p.decimals);
        m.firstDrawnBreath = std::max(m.markerBreath[GX_MARK_RECOVERY_START], 0);
        break;
    default:
        m.shownMin[GX_X] = p.manualMin;
        m.firstDrawnBreath = 0;
        break;
    }
    // Starts at the recovery marker and from there can only grow: each step below replaces the
    // maximum when its own value is larger.
    if (p.maxType == 2)
    {
        double maximum = QVXGXDataLoader::RoundUp(markX(GX_MARK_RECOVERY_START), p.decimals);
        m.lastDrawnBreath = m.markerBreath[GX_MARK_RECOVERY_START];
        // The 1.06 leaves room beyond the line: a maxVoluntaryVentilation of 100 asks for 106
        // before rounding up. This applies just to the axis pair for which ShowReferences shows
        // that line.
        if (m.props.ShowICVCMVV && p.variable == QVXGXVariableId::VE &&
            IsOneOf(m.props.axes[GX_Y1].variable, {QVXGXVariableId::VT, QVXGXVariableId::VTBTPS}) &&
            maximum < m.maxVoluntaryVentilation)
            maximum = QVXGXDataLoader::RoundUp(1.06 * m.maxVoluntaryVentilation, p.decimals);
        const double predicted = m.predictedMax[GX_X];
        if (p.showPredMax && predicted != QVX_GX_HOLE && maximum < predicted)
            maximum = QVXGXDataLoader::RoundUp(predicted, p.decimals);
        if (m.largestExerciseX > maximum)
            maximum = QVXGXDataLoader::RoundUp(m.largestExerciseX, p.decimals);
        int partner = -1;
        // A partner with a manual maximum counts with that value rather than with the one
        // LinkedMaximum returned. The test partner > 0 passes for Y axes and leaves out the -1 set
        // above.
        double linked = m_loader.LinkedMaximum(GX_X, &partner);
        if (partner > 0 && m.props.axes[size_t(partner)].maxType == 1)
            linked = m.props.axes[size_t(partner)].manualMax;
        m.shownMax[GX_X] = std::max(maximum, linked);
    }
    else
    {
        // On X a maximum type of 0 means manual, while on the Y axes 0 means automatic.
        m.shownMax[GX_X] = p.maxType == 0 ? p.manualMax : m.autoMax[GX_X];
        m.lastDrawnBreath = m.breathCount - 1;
    }
    // With no breaths both ends become 0 rather than -1; the Place methods then test the breath
    // count to leave the series empty.
    m.lastDrawnBreath = std::max(m.lastDrawnBreath, 0);
    m.firstDrawnBreath = std::min(m.firstDrawnBreath, std::max(m.breathCount - 1, 0));
}

// Divides the range into the largest number of equal intervals, from 10 down to 2, whose step is a
// whole number of shown decimal units, and returns the number of ticks. From 0 to 0.7 with one
// decimal there are 7 units, so 7 intervals and a result of 8. The inner ticks fill values[1]
// onwards, the high end stays in values[10], and unused slots are 0.
int QVXGXDrawingPass::TickValues(double low, double high, int decimals, double values[11])
{
    std::fill(values, values + 11, 0.0);
    values[0] = low;
    values[10] = high;
    const double span = high - low;
    // No range, no ticks: a result of 0 makes ComputeTicks empty the labels and PlaceTickMarks
    // draw nothing.
    if (span == 0.0 || std::isnan(span))
        return 0;
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The span in units of the last shown decimal; a span no count of units
    // holds (an implausible value) keeps the ends alone.
    const double scaledSpan = span * scale + 1e-9;
    // Has to come before the cast, because converting a number outside the 64-bit range is
    // undefined. An infinite span ends here too.
    if (!(std::fabs(scaledSpan) < unitCountLimit))
        return 2;
    // The cast drops the fraction, which is why 1e-9 was added: 0.29 * 100 is slightly under 29 in
    // floating point and would be cut to 28 units.
    const long long units = static_cast<long long>(scaledSpan);
    int intervals = 1;
    // The span is smaller than one shown unit, so no whole step exists and ten equal parts are
    // used. When no candidate divides the units, as with 13, a single interval remains and only
    // the two ends are ticks.
    if (units == 0)
        intervals = 10;
    else
        for (int candidate = 10; candidate >= 2; --candidate)
            if (units % candidate == 0)
            {
                intervals = candidate;
                break;
            }
    for (int i = 1; i < intervals; ++i)
        values[i] = low + span * i / intervals;
    return intervals + 1;
}

// Fills eleven label slots from the tick values: slot 0 is the low end, slot 10 the high end, and
// the inner ticks follow slot 0. The tick count is stored even when the axis has no texts yet,
// because PlaceTickMarks needs it.
void QVXGXDrawingPass::ComputeTicks(int axis)
{
    M& m = m_model;
    const size_t a = size_t(axis);
    const int decimals = m.props.axes[a].decimals;
    m.labelCount[a] = TickValues(m.shownMin[a], m.shownMax[a], decimals, m.ticks[a].data());
    if (!m.axisTextsCreated[a])
        return;
    const int count = m.labelCount[a];
    const bool labelled = count != 0 && m.HasVariable(axis);
    for (int i = 0; i < 11; ++i)
    {
        QVXGXText& label = m.tickLabels[a][size_t(i)];
        label.colour = m.props.axes[a].color;
        label.text.clear();
        // With a count of 8, slots 0 to 6 and slot 10 get a text and slots 7 to 9 stay empty. The
        // last inner tick is count - 2 because the high end sits in slot 10.
        if (labelled && (i == 0 || i == 10 || i <= count - 2))
            label.text = QString::fromStdString(FormatLocaleDecimal(decimals,
                                                                    i == 0    ? m.shownMin[a]
                                                                    : i == 10 ? m.shownMax[a]
                                                                              : m.ticks[a][size_t(i)],
                                                                    false));
        // The ends are set to 0 and 1 directly, so they meet the plot's corners without depending
        // on the mapping.
        double place = i == 0 ? 0.0 : i == 10 ? 1.0 : m.Map(axis, m.ticks[a][size_t(i)]);
        if (place == QVX_GX_HOLE)
            place = 0.0;
        label.shown = !label.text.isEmpty();
        switch (axis)
        {
        case GX_X:
            label.position = QPointF(place, -longTick);
            label.alignY = -1;
            break;
        // Every Y axis labels outside the plot, where no data covers the
        // labels: the renderer sets the outer axis's labels beyond the inner
        // one's.
        case GX_Y1:
        case GX_Y2:
            label.position = QPointF(-longTick, place);
            label.alignX = 1;
            break;
        default:
            label.position = QPointF(1 + longTick, place);
            label.alignX = -1;
            break;
        }
        if (axis != GX_X)
            label.alignY = 0;
    }
}

// Places the marks by number alone, which works because the tick values are evenly spaced.
// ComputeTicks must have stored the label count for the current range first.
void QVXGXDrawingPass::PlaceTickMarks(int axis)
{
    M& m = m_model;
    const size_t a = size_t(axis);
    QVXGXSeries& ticks = m.series[size_t(M::S_TICKS + axis)];
    ticks.points.clear();
    ticks.shown = axis == GX_X || m.HasVariable(axis);
    const int labels = m.labelCount[a];
    // A last index of -1 marks the series as empty.
    if (labels < 2)
    {
        ticks.last = -1;
        return;
    }
    // With 8 labels and a density of 1, every is 2 and there are 7 * 2 + 1 = 15 marks. Marks with
    // an even index stand at labels and are long, the others are short.
    const int every = m.props.axes[a].tickDensity + 1;
    const int marks = (labels - 1) * every + 1;
    for (int i = 0; i < marks; ++i)
    {
        const double along = double(i) / double(marks - 1);
        const double length = i % every == 0 ? longTick : shortTick;
        // Axes that share an edge point their marks to opposite sides: Y1 and Y4 outward, Y2 and
        // Y3 into the plot.
        switch (axis)
        {
        case GX_X:
            ticks.points.push_back({along, 0});
            ticks.points.push_back({along, -length});
            break;
        case GX_Y1:
            ticks.points.push_back({0, along});
            ticks.points.push_back({-length, along});
            break;
        case GX_Y2:
            ticks.points.push_back({0, along});
            ticks.points.push_back({length, along});
            break;
        case GX_Y3:
            ticks.points.push_back({1, along});
            ticks.points.push_back({1 - length, along});
            break;
        default:
            ticks.points.push_back({1, along});
            ticks.points.push_back({1 + length, along});
            break;
        }
        ticks.points.push_back(hole);
    }
    ticks.first = 0;
    ticks.last = int(ticks.points.size()) - 1;
}

// Sets the horizontal half of everything plotted, using the range ComputeShownRange has just
// stored. PlaceYData sets the vertical half of the same points, so either can run again without
// disturbing the other.
void QVXGXDrawingPass::PlaceXData()
{
    M& m = m_model;
    const int count = m.breathCount;
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        QVXGXSeries& data = m.series[size_t(M::S_DATA + axis - 1)];
        data.points.resize(size_t(count), hole);
        for (int breath = 0; breath < count; ++breath)
            data.points[size_t(breath)].setX(m.Map(GX_X, m.xs[size_t(breath)]));
        // The span is shared by all data series; without breaths a last index of -1 leaves them
        // empty.
        data.first = m.firstDrawnBreath;
        data.last = count == 0 ? -1 : m.lastDrawnBreath;
    }
    m.lastBreathPosition = count == 0 ? 0.0 : m.Map(GX_X, m.xs[size_t(count - 1)]);
    // Needs the data points set above, since it copies them.
    RebuildSymbols();
    if (count > 1)
        for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
            PlaceFit(axis);
    PlaceMarkers();
    QVXGXSeries& events = m.series[M::S_EVENTS];
    // There are 50 slots of three points: a short stroke up from the X axis and a hole. Unused
    // slots get a hole as X, and events after the fiftieth are not drawn. The series must already
    // hold 150 points, as nothing here resizes it.
    for (size_t i = 0; i < 50; ++i)
    {
        double x = i < m.eventXs.size() ? m.Map(GX_X, m.eventXs[i]) : QVX_GX_HOLE;
        events.points[i * 3] = QPointF(x, 0.1);
        events.points[i * 3 + 1] = QPointF(x, 0);
        events.points[i * 3 + 2] = hole;
    }
    const double mvv = m.Map(GX_X, m.maxVoluntaryVentilation);
    m.series[M::S_MVV].points = {{mvv, 0}, {mvv, 1}};
    m.labelMVV.position = QPointF(LabelPlace(mvv), 0);
    PlaceBarsX();
    PlaceWindows();
    PlaceExclusionsAndRanges();
}

// Sets the X half of the reference bars; PlaceY1References sets the Y half. The two agree on the
// point order, seven places per bar, and write into points that must already exist.
void QVXGXDrawingPass::PlaceBarsX()
{
    using namespace QVXGXVariableId;
    M& m = m_model;
    const int32_t xVariable = m.props.axes[GX_X].variable;
    // Factor from L/min to the unit of the X variable; 0 means that the bars have no place on this
    // axis. With a weight of 80 the per-kg factor is 1000 / 80 = 12.5, so the bar for 0.75 L/min
    // stands at 9.375.
    double unit = 0;
    if (xVariable == VO2)
        unit = 1;
    else if (xVariable == VO2ml)
        unit = 1000;
    else if (xVariable == VO2PerKg && m.weight > 0)
        unit = 1000 / m.weight;
    const double uptakes[3] = {0.75, 1.0, 1.5};
    for (int index : {int(M::S_VE_BARS), int(M::S_HR_BARS)})
    {
        QVXGXSeries& bars = m.series[size_t(index)];
        for (int bar = 0; bar < 3; ++bar)
        {
            const double x = unit == 0 ? QVX_GX_HOLE : m.Map(GX_X, uptakes[bar] * unit);
            // Together with the heights this draws a lower cap, the stem and an upper cap, each
            // cap reaching 0.015 of the plot to both sides.
            const double xs[6] = {x - 0.015, x + 0.015, x, x, x - 0.015, x + 0.015};
            // The hole has to be passed on unchanged; with the cap offset added it would no longer
            // equal QVX_GX_HOLE.
            for (int k = 0; k < 6; ++k)
                bars.points[size_t(bar * 7 + k)].setX(x == QVX_GX_HOLE ? QVX_GX_HOLE : xs[k]);
            // Separates this bar from the next; the last bar needs no hole, so the series ends at
            // point 19.
            if (bar < 2)
                bars.points[size_t(bar * 7 + 6)] = hole;
        }
    }
}

// Sets the Y half of one axis's data points, then what is derived from them: symbols first, then
// the fit, the predicted maximum and the areas.
void QVXGXDrawingPass::PlaceYData(int axis)
{
    M& m = m_model;
    const int count = m.breathCount;
    QVXGXSeries& data = m.series[size_t(M::S_DATA + axis - 1)];
    data.points.resize(size_t(count), hole);
    for (int breath = 0; breath < count; ++breath)
        data.points[size_t(breath)].setY(m.Map(axis, m.ys[size_t(axis)][size_t(breath)]));
    data.first = m.firstDrawnBreath;
    data.last = count == 0 ? -1 : m.lastDrawnBreath;
    RebuildSymbols(axis);
    if (count > 1)
        PlaceFit(axis);
    const double predicted = m.Map(axis, m.predictedMax[size_t(axis)]);
    // Stored before PlaceExclusionsAndRanges runs at the end, which scales the band from this
    // position.
    m.predictedPosition[size_t(axis)] = predicted;
    m.series[size_t(M::S_PRED_MAX + axis - 1)].points = {{0, predicted}, {1, predicted}};
    if (axis == GX_Y1)
        PlaceY1References();
    PlaceExclusionsAndRanges();
}

// Places every reference that is measured on Y1, whichever variable the axis shows; ShowReferences
// decides which of them are seen. The bands also use the shown X range, which has to be current.
void QVXGXDrawingPass::PlaceY1References()
{
    using namespace QVXGXVariableId;
    M& m = m_model;
    // Returns the mapped height so that a label can be set at the same place.
    auto horizontal = [&m](int index, double value)
    {
        const double y = m.Map(GX_Y1, value);
        m.series[size_t(index)].points = {{0, y}, {1, y}};
        return y;
    };
    horizontal(M::S_RER_07, 0.7);
    horizontal(M::S_RER_10, 1.0);
    horizontal(M::S_RER_081, 0.81);
    horizontal(M::S_MIN_VE_VO2, m.minVEVO2);
    const double xMin = m.shownMin[GX_X];
    const double xMax = m.shownMax[GX_X];
    // Heart rate 60 +- 23.9 at the X minimum, rising by the slope per X unit.
    const double rise = m.heartRateBandSlope * (xMax - xMin);
    m.series[M::S_HR_BAND].points = {{0, m.Map(GX_Y1, 83.9)},
                                     {1, m.Map(GX_Y1, 83.9 + rise)},
                                     hole,
                                     {1, m.Map(GX_Y1, 36.1 + rise)},
                                     {0, m.Map(GX_Y1, 36.1)}};
    // A straight band of 23.9 per X unit plus 5.4, with 7.06 to either side. At an X maximum of 4
    // the middle is 101, so the right ends are 108.06 and 93.94.
    m.series[M::S_VE_BAND].points = {{0, m.Map(GX_Y1, 23.9 * xMin + 5.4 + 7.06)},
                                     {1, m.Map(GX_Y1, 23.9 * xMax + 5.4 + 7.06)},
                                     hole,
                                     {1, m.Map(GX_Y1, 23.9 * xMax + 5.4 - 7.06)},
                                     {0, m.Map(GX_Y1, 23.9 * xMin + 5.4 - 7.06)}};
    // Brings the capacities to the scale of the axis: 3.5 becomes 3500 for VT and stays 3.5
    // otherwise.
    const double factor = m.props.axes[GX_Y1].variable == VT ? 1000.0 : 1.0;
    const double ic = horizontal(M::S_IC, m.inspiratoryCapacity * factor);
    const double vc = horizontal(M::S_VC, m.vitalCapacity * factor);
    m.labelIC.position = QPointF(0.01, LabelPlace(ic));
    m.labelVC.position = QPointF(0.01, LabelPlace(vc));

    // The bars' ranges by sex and age; none under 20 years.
    int group = -1;
    // Sex 2 at age 45 gives (2 - 1) * 2 + 1 = 3, the fourth row of the tables. Any other sex code,
    // or an age under 20, keeps -1 and sends the bars off the plot.
    if ((m.sex == 1 || m.sex == 2) && m.age >= 20)
        group = (m.sex - 1) * 2 + (m.age >= 40 ? 1 : 0);
    for (int index : {int(M::S_VE_BARS), int(M::S_HR_BARS)})
    {
        QVXGXSeries& bars = m.series[size_t(index)];
        const BarRanges* table = index == M::S_VE_BARS ? veBars : heartRateBars;
        for (int bar = 0; bar < 3; ++bar)
        {
            double low = group < 0 ? offPlot : m.Map(GX_Y1, table[group].low[bar]);
            double high = group < 0 ? offPlot : m.Map(GX_Y1, table[group].high[bar]);
            // The order has to match the six X values in PlaceBarsX: three points at the low end,
            // then three at the high end.
            const double ys[6] = {low, low, low, high, high, high};
            for (int k = 0; k < 6; ++k)
                bars.points[size_t(bar * 7 + k)].setY(ys[k]);
        }
    }
}

// Copies every frequency-th drawn breath from the data series into the symbol series, so the data
// points must be placed first. An onlyAxis of 0 means all Y axes.
void QVXGXDrawingPass::RebuildSymbols(int onlyAxis)
{
    M& m = m_model;
    const int frequency = m.props.PointSymbolFrequency;
    // The old points stay as they are; ShowSymbols hides them for such a frequency.
    if (frequency < 1)
        return;
    // Breaths 4 to 20 with a frequency of 5 give 16 / 5 + 1 = 4 symbols, at breaths 4, 9, 14 and
    // 19.
    const int count = (m.lastDrawnBreath - m.firstDrawnBreath) / frequency + 1;
    // Reached when the first drawn breath lies at least two steps after the last one; the symbols
    // then keep their earlier points.
    if (count < 0)
    {
        QVX_REPORT("Invalid DestinationPoints: %d.", count);
        return;
    }
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        if (onlyAxis != 0 && axis != onlyAxis)
            continue;
        const QVXGXSeries& data = m.series[size_t(M::S_DATA + axis - 1)];
        QVXGXSeries& symbols = m.series[size_t(M::S_SYMBOLS + axis - 1)];
        symbols.points.clear();
        for (int k = 0; k < count && m.breathCount > 0; ++k)
        {
            const size_t breath = size_t(m.firstDrawnBreath + k * frequency);
            // A breath beyond the placed points becomes a hole, so the symbol series keeps its
            // length.
            symbols.points.push_back(breath < data.points.size() ? data.points[breath] : hole);
        }
        symbols.first = 0;
        symbols.last = int(symbols.points.size()) - 1;
    }
}

// A frequency below 1 turns the symbols off. Otherwise they are rebuilt before being shown, since
// the frequency itself may have changed.
void QVXGXDrawingPass::ShowSymbols()
{
    M& m = m_model;
    const bool anySymbols = m.props.PointSymbolFrequency >= 1;
    if (anySymbols)
        RebuildSymbols();
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        const bool shown = anySymbols && m.HasVariable(axis);
        m.series[size_t(M::S_SAMPLE_SYMBOL + axis - 1)].shown = shown;
        m.series[size_t(M::S_SYMBOLS + axis - 1)].shown = shown;
    }
}

// Places each marker as a full-height line and sets just the X of its label. A marker that is not
// set gets a hole for the line, while its label moves off the plot. Visibility is left to
// ShowMarkers.
void QVXGXDrawingPass::PlaceMarkers()
{
    M& m = m_model;
    // Pairs a marker's index in the model with the series that draws it, as the two numberings are
    // separate.
    struct Line
    {
        int marker;
        M::Series series;
    };
    static const Line lines[] = {
        {GX_MARK_EXERCISE_START, M::S_EXERCISE_START},
        {GX_MARK_WORK_START, M::S_WORK_START},
        {GX_MARK_RER1, M::S_RER1},
        {GX_MARK_AT, M::S_AT},
        {GX_MARK_RC, M::S_RC},
        {GX_MARK_MAX_VO2, M::S_MAX_VO2},
        {GX_MARK_MAX_WORK, M::S_MAX_WORK},
        {GX_MARK_RECOVERY_START, M::S_RECOVERY_START},
    };
    for (const Line& line : lines)
    {
        const double x = m.Map(GX_X, m.markerX[size_t(line.marker)]);
        m.markerPosition[size_t(line.marker)] = x;
        m.series[size_t(line.series)].points = {{x, 0}, {x, 1}};
        m.markerLabels[size_t(line.marker)].position.setX(LabelPlace(x));
    }
    // The X axis's predicted maximum is a vertical line as well, so it is placed here. The stored
    // position must be ready before PlaceXData goes on to PlaceExclusionsAndRanges.
    const double predicted = m.Map(GX_X, m.predictedMax[GX_X]);
    m.predictedPosition[GX_X] = predicted;
    m.series[M::S_X_PRED_MAX].points = {{predicted, 0}, {predicted, 1}};
}

// Combines each marker's property with the type of test. The RER1 marker and the events depend on
// their property alone.
void QVXGXDrawingPass::ShowMarkers()
{
    M& m = m_model;
    const QVXGXProperties& p = m.props;
    // Threshold markers belong to tests with a protocol of known shape.
    const bool thresholds = m.scriptType == 0 || m.scriptType == 4 || m.scriptType == 12;
    const bool workScript = m.scriptType == 0;
    // A marker of -1 changes the line without touching a label.
    auto show = [&m](M::Series series, int marker, bool shown)
    {
        m.series[size_t(series)].shown = shown;
        if (marker >= 0)
            m.markerLabels[size_t(marker)].shown = shown;
    };
    show(M::S_EXERCISE_START, -1, p.XMarkExerciseStart && thresholds);
    show(M::S_AT, GX_MARK_AT, p.XMarkAT && thresholds);
    show(M::S_RC, GX_MARK_RC, p.XMarkRC && thresholds);
    show(M::S_RECOVERY_START, GX_MARK_RECOVERY_START, p.XMarkRecoveryStart && thresholds);
    show(M::S_MAX_VO2, -1, p.XMarkMaxVO2 && thresholds);
    show(M::S_WORK_START, -1, p.XMarkWorkStart && workScript);
    show(M::S_MAX_WORK, GX_MARK_MAX_WORK, p.XMarkMaxWork && workScript);
    show(M::S_RER1, GX_MARK_RER1, p.XMarkRER1);
    m.series[M::S_EVENTS].shown = p.XMarkEvents;
}

// A reference is visible when its property is on and the axes plot the variables it is meant for.
// It has to run again when the variable on X or Y1 changes, which is why Run raises these flags
// there.
void QVXGXDrawingPass::ShowReferences()
{
    using namespace QVXGXVariableId;
    M& m = m_model;
    const QVXGXProperties& p = m.props;
    const int32_t x = p.axes[GX_X].variable;
    const int32_t y1 = p.axes[GX_Y1].variable;
    const bool icvcmvv = p.ShowICVCMVV && x == VE && IsOneOf(y1, {VT, VTBTPS});
    for (int index : {int(M::S_MVV), int(M::S_IC), int(M::S_VC)})
        m.series[size_t(index)].shown = icvcmvv;
    m.labelMVV.shown = m.labelIC.shown = m.labelVC.shown = icvcmvv;
    const bool rer = p.ShowRERLines && y1 == RER;
    for (int index : {int(M::S_RER_07), int(M::S_RER_10), int(M::S_RER_081)})
        m.series[size_t(index)].shown = rer;
    m.series[M::S_MIN_VE_VO2].shown = p.ShowMinVEVO2Line && y1 == VEVO2;
    m.series[M::S_HR_BAND].shown =
        p.ShowJonesHRPredLines && x == VO2 && IsOneOf(y1, {HeartRate, HeartRateECG});
    m.series[M::S_VE_BAND].shown = p.ShowJonesVEPredLine && x == VCO2 && y1 == VE;
    const bool uptakeAxis = IsOneOf(x, {VO2ml, VO2PerKg, VO2});
    m.series[M::S_VE_BARS].shown = p.ShowVESpiroBars && uptakeAxis && y1 == VE;
    m.series[M::S_HR_BARS].shown = p.ShowHRSpiroBars && uptakeAxis && IsOneOf(y1, {HeartRate, HeartRateECG});
}

// Fits the axis's values within its fit window and samples the curve in data units; PlaceFit then
// turns the samples into positions. If there is nothing to fit or the fit fails, the line is
// hidden and the numbers in m.fits are not overwritten.
void QVXGXDrawingPass::FitCurve(int axis)
{
    M& m = m_model;
    const size_t a = size_t(axis);
    // Raised before the early returns, so that the visibility of the error lines is checked
    // whatever the outcome.
    m.RaiseAxis(M::StdErrorFlag, axis);
    QVXGXSeries& line = m.series[size_t(M::S_FIT + axis - 1)];
    const short type = m.props.axes[a].curveFit;
    if (!m.HasVariable(axis) || type == 0 || m.breathCount < 1)
    {
        line.shown = false;
        m.fitShown[a] = false;
        return;
    }
    QVXCurveFit& fit = m.curveFits[a];
    fit.SetFitType(type);
    int first = -1;
    int last = -1;
    m_loader.FitWindow(axis, first, last);
    if (first < 0 || last < 0)
    {
        // The window cannot be found: the line goes, the last results stay.
        line.shown = false;
        m.fitShown[a] = false;
        return;
    }
    if (!fit.Fit(m.xs, m.ys[a], first, last, true))
    {
        line.shown = false;
        m.fitShown[a] = false;
        return;
    }
    line.shown = true;
    m.fitShown[a] = true;
    // Samples run from 0 to the X maximum shown at this moment. A later range change maps the same
    // samples again through PlaceFit without creating new ones.
    fit.GenerateCurve(fitPoints, 0.0, m.shownMax[GX_X], m.fitXs[a], m.fitYs[a]);
    m.fits[a] = {fit.GetSlope(), fit.GetIntercept(), fit.GetCorrelation(), fit.GetMeanX(),
                 fit.GetStandardError()};
    PlaceFit(axis);
}

// Maps the stored samples to the current ranges, with the error lines one standard error above and
// below: a curve value of 2.0 with an error of 0.3 gives 2.3 and 1.7. Run calls it again through
// PlaceXData and PlaceYData without repeating the fit.
void QVXGXDrawingPass::PlaceFit(int axis)
{
    M& m = m_model;
    const size_t a = size_t(axis);
    // Nothing has been sampled for this axis yet; the check also protects the access to points[0]
    // below.
    if (m.fitXs[a].empty())
        return;
    const double error = m.fits[a].standardError;
    QVXGXSeries& line = m.series[size_t(M::S_FIT + axis - 1)];
    QVXGXSeries& upper = m.series[size_t(M::S_STD_ERROR_UPPER + axis - 1)];
    QVXGXSeries& lower = m.series[size_t(M::S_STD_ERROR_LOWER + axis - 1)];
    for (QVXGXSeries* s : {&line, &upper, &lower})
        s->points.resize(m.fitXs[a].size());
    for (size_t i = 0; i < m.fitXs[a].size(); ++i)
    {
        const double x = m.Map(GX_X, m.fitXs[a][i]);
        const double y = m.fitYs[a][i];
        // A power or exponential curve can leave the numbers near x = 0 or far out.
        auto mapY = [&](double value) { return std::isfinite(value) ? m.Map(axis, value) : QVX_GX_HOLE; };
        line.points[i] = QPointF(x, mapY(y));
        upper.points[i] = QPointF(x, mapY(y + error));
        lower.points[i] = QPointF(x, mapY(y - error));
    }
    // When the first sample has no X position, drawing begins at the second one.
    const int first = line.points[0].x() == QVX_GX_HOLE ? 1 : 0;
    for (QVXGXSeries* s : {&line, &upper, &lower})
    {
        s->first = first;
        s->last = int(s->points.size()) - 1;
    }
}

// Stores the start and end position of each window and sets three labels at the top of the plot:
// start, end and middle. A window from 0.2 to 0.4 has its middle label at 0.3. Labels without a
// window are hidden, and windows beyond the label slots get positions but no label.
void QVXGXDrawingPass::PlaceWindows()
{
    M& m = m_model;
    m.windowPositions.clear();
    for (const QVXGXTimeWindow& window : m.dataWindows)
        m.windowPositions.emplace_back(m.PositionAtSeconds(window.start), m.PositionAtSeconds(window.end));
    for (size_t i = 0; i < m.windowLabels.size(); ++i)
    {
        const bool shown = i < m.windowPositions.size();
        auto& labels = m.windowLabels[i];
        for (QVXGXText& label : labels)
            label.shown = shown;
        if (!shown)
            continue;
        const auto [start, end] = m.windowPositions[i];
        labels[0].position = QPointF(start, 1);
        labels[1].position = QPointF(end, 1);
        labels[2].position = QPointF((start + end) / 2, 1);
    }
}

// Builds the shaded areas anew from the stored predicted positions and the exclusions, so it can
// be called after any change of colour, range or position. Where two bands cross, a third area
// marks the overlap.
void QVXGXDrawingPass::PlaceExclusionsAndRanges()
{
    M& m = m_model;
    m.areas.clear();
    // The shaded band of one axis, with its limits as plot positions.
    struct Band
    {
        int axis;
        double low;
        double high;
    };
    std::vector<Band> bands;
    // Axes are checked from X upwards and the search stops at two bands, so further axes get none.
    for (int axis = 0; axis < GX_AXIS_COUNT && bands.size() < 2; ++axis)
    {
        const QVXGXAxisProperties& p = m.props.axes[size_t(axis)];
        const double position = m.predictedPosition[size_t(axis)];
        // Equal bounds have no height and mean that there is no band.
        if (!p.showPredMax || p.predRangeLowerBound == p.predRangeUpperBound)
            continue;
        if (axis != GX_X && !m.HasVariable(axis))
            continue;
        if (position == QVX_GX_HOLE)
            continue;
        // The bounds are percentages of the position: 0.8 with bounds of 80 and 120 gives a band
        // from 0.64 to 0.96.
        bands.push_back(
            {axis, position * p.predRangeLowerBound * 0.01, position * p.predRangeUpperBound * 0.01});
    }
    const bool timeAxis = m.XIsTime();
    auto colourOf = [&m](int axis) { return m.props.axes[size_t(axis)].color; };
    const bool xBand = !bands.empty() && bands[0].axis == GX_X;
    // On an X axis that is not time, the X band is a column and a Y band a row across it.
    // Exclusions are time spans and do not apply, hence the return.
    if (xBand && !timeAxis)
    {
        const Band& x = bands[0];
        const QRectF column(QPointF(x.low, 0), QPointF(x.high, 1));
        m.areas.push_back({column, colourOf(GX_X), Qt::BDiagPattern});
        if (bands.size() > 1)
        {
            const Band& y = bands[1];
            m.areas.push_back(
                {QRectF(QPointF(0, y.low), QPointF(1, y.high)), colourOf(y.axis), Qt::FDiagPattern});
            // The overlap's colour is the bitwise OR of both colours: 0x0000FF and 0xFF0000 give
            // 0xFF00FF.
            m.areas.push_back({column.intersected(QRectF(QPointF(0, y.low), QPointF(1, y.high))),
                               colourOf(GX_X) | colourOf(y.axis), Qt::DiagCrossPattern});
        }
        return;
    }
    // On a time axis the X band is dropped, but it has already used one of the two places, so one
    // Y band at most is left.
    if (xBand)
        bands.erase(bands.begin());
    // Exclusions are drawn over the full height, and only while no more than one band remains; two
    // Y bands take their place.
    if (bands.size() <= 1 && timeAxis && !m.exclusions.empty())
    {
        for (const QVXGXTimeWindow& exclusion : m.exclusions)
        {
            const double start = m.PositionAtSeconds(exclusion.start);
            const double end = m.PositionAtSeconds(exclusion.end);
            m.areas.push_back({QRectF(QPointF(start, 0), QPointF(end, 1)), colourOf(GX_X), Qt::CrossPattern});
        }
    }
    if (bands.size() == 1)
    {
        const Band& y = bands[0];
        m.areas.push_back(
            {QRectF(QPointF(0, y.low), QPointF(1, y.high)), colourOf(y.axis), Qt::BDiagPattern});
    }
    else if (bands.size() == 2)
    {
        // With equal upper limits the first band counts as the upper one.
        const Band& upper = bands[0].high >= bands[1].high ? bands[0] : bands[1];
        // The addresses can be compared because upper refers to the element inside the vector and
        // is not a copy of it.
        const Band& lower = &upper == &bands[0] ? bands[1] : bands[0];
        const QRectF upperRect(QPointF(0, upper.low), QPointF(1, upper.high));
        const QRectF lowerRect(QPointF(0, lower.low), QPointF(1, lower.high));
        m.areas.push_back({upperRect, colourOf(upper.axis), Qt::BDiagPattern});
        m.areas.push_back({lowerRect, colourOf(lower.axis), Qt::FDiagPattern});
        const QRectF overlap = upperRect.intersected(lowerRect);
        // Bands that do not meet have no overlap area; 0.5 to 0.7 and 0.6 to 0.9 share 0.6 to 0.7.
        if (!overlap.isEmpty())
            m.areas.push_back({overlap, colourOf(upper.axis) | colourOf(lower.axis), Qt::DiagCrossPattern});
    }
}

// Has the server compute the slot again with the new averaging, then rereads the values of each
// axis that has a variable. The title is rebuilt first, so it changes even without a server.
void QVXGXDrawingPass::ChangeAveraging()
{
    M& m = m_model;
    RebuildTitle(GX_X);
    if (m.server == nullptr)
        return;
    const QVXGXProperties& p = m.props;
    // Must come before the loads below, which would otherwise read values with the former
    // averaging.
    m.server->ComputeGXCalc(m.calcSlot, p.AverageType, p.AverageX, p.AverageY, p.OmitExcludedData ? 1 : 0);
    bool loaded = false;
    for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
    {
        if (!m.HasVariable(axis))
            continue;
        // Handled in Run's next round, because the range stage of this round is already over.
        m.RaiseAxis(M::RangeFlag, axis);
        loaded = axis == GX_X ? m_loader.LoadXAxis() : m_loader.LoadYAxis(axis);
    }
    if (loaded)
        m_loader.ComputeAutoRanges();
}
