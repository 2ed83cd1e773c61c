/*
 * Copies the breath values, marks, time windows and patient data of the current visit from the
 * calculation server into the shared model, and derives the automatic axis ranges from them. A
 * full load computes the server's slot, reads X with its marks, then the Y axes, and works out the
 * ranges last, because linked axes take their scale from each other. A live test instead extends
 * the same arrays at their end and reports whether the whole graph must be redrawn. The slot has
 * to exist before a load, and X comes before Y because the X load sets the breath count that sizes
 * the Y arrays.
 */
#include "QVXGXDataLoader.h"

#include "IQVXExCalc.h"
#include "QVXGXModel.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every variable request of the graph asks for gas-exchange variables.
constexpr int16_t gasExchangeVariableType = 17;
// Visit values of the pulmonary-function tests the reference lines use.
constexpr int32_t pfMeasuredDataType = 10102;
constexpr int32_t pfInspiratoryCapacity = 53;
constexpr int32_t pfVitalCapacity = 52;
constexpr int32_t pfMaxVoluntaryVentilation = 48;
constexpr int32_t summaryMinimumVEVO2 = 61;
constexpr int32_t summaryMinimumDataType = 10216;

// Shows the server's own description of its last failure, or a fixed sentence when that
// description is empty, so the box is never blank.
void ShowServerFailure(IQVXExCalc* server)
{
    const QVXExCalcException& failure = server->GetLastException();
    QVXMessageBox(failure.description.empty() ? std::string("The calculation server failed.")
                                              : failure.description,
                  QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

using MarkerRead = HRESULT (IQVXExCalc::*)(int32_t, int32_t*);
// Indexed by marker number in ReloadMarker, so the entries must stand in the order of the GX_MARK_
// constants. A new mark without an entry here would leave a null member pointer at its index.
constexpr MarkerRead markerReads[GX_MARK_COUNT] = {
    &IQVXExCalc::GetGXWorkStartBreath,
    &IQVXExCalc::GetGXRER1Breath,
    &IQVXExCalc::GetGXMaxVO2Breath,
    &IQVXExCalc::GetGXMaxWorkBreath,
    &IQVXExCalc::GetGXExerciseStartBreath,
    &IQVXExCalc::GetGXRecoveryStartBreath,
    &IQVXExCalc::GetGXATBreath,
    &IQVXExCalc::GetGXRCBreath,
};
} // namespace

IQVXExCalc* QVXGXDataLoader::Server() const
{
    return m_model.server;
}

// Rebuilds the list from scratch. After a failure part way through, the entries read so far stay
// in the list and the result is false.
bool QVXGXDataLoader::LoadVariables()
{
    IQVXExCalc* server = Server();
    if (server == nullptr)
        return false;
    m_model.variables.clear();
    int32_t count = 0;
    HRESULT result = server->GetVariableCount(gasExchangeVariableType, &count);
    // This entry goes in before the result of the count is checked, so the list holds at least one
    // choice even after a failure. It also shifts the rest by one: server index 0 is stored at
    // position 1.
    QVXGXVariableInfo none;
    none.name = QStringLiteral("<none>");
    m_model.variables.push_back(none);
    if (FAILED(result))
    {
        ShowServerFailure(server);
        return false;
    }
    for (int32_t index = 0; index < count; ++index)
    {
        std::string name, unit, fixedPrediction;
        int32_t id = 0, testType = 0, level = 0, ratio = 0;
        double minimum = 0, maximum = 0, step = 0, autoScaleMinimum = 0;
        int16_t decimals = 0, graphDecimals = 0;
        if (FAILED(server->GetVariable2(index, gasExchangeVariableType, &name, &id, &minimum, &maximum, &step,
                                        &decimals, &graphDecimals, &unit, &testType, &level, &fixedPrediction,
                                        &ratio, &autoScaleMinimum)))
        {
            ShowServerFailure(server);
            return false;
        }
        QVXGXVariableInfo variable;
        variable.name = QString::fromStdString(name);
        variable.id = id;
        variable.defaultMinimum = minimum;
        variable.defaultMaximum = maximum;
        variable.step = step;
        variable.decimals = decimals;
        variable.graphDecimals = graphDecimals;
        variable.unit = QString::fromStdString(unit);
        variable.autoScaleMinimum = autoScaleMinimum;
        m_model.variables.push_back(variable);
    }
    return true;
}

// A negative calcSlot means that no slot has been obtained yet. An existing slot is reused, so
// repeated calls do not add further calculations on the server.
bool QVXGXDataLoader::EnsureSlot()
{
    IQVXExCalc* server = Server();
    if (server == nullptr)
        return false;
    if (m_model.calcSlot >= 0)
        return true;
    // The new number goes to a local first, so a failed call leaves the model without a slot and a
    // later call can try again.
    int32_t slot = -1;
    if (FAILED(server->AddGXCalc(&slot)))
    {
        ShowServerFailure(server);
        return false;
    }
    m_model.calcSlot = slot;
    return true;
}

// Needs a slot from EnsureSlot, since calcSlot is used here unchecked. Without a current visit it
// clears haveVisit, which makes LoadXAxis, LoadYAxis and AddNewBreath return false early. A true
// result says that a visit was found; the axis loads report their own failures to the user and do
// not change it.
bool QVXGXDataLoader::LoadVisit()
{
    IQVXExCalc* server = Server();
    if (server == nullptr)
        return false;
    QVXVisit* visit = nullptr;
    if (FAILED(server->GetCurrentVisit(&visit)) || visit == nullptr)
    {
        m_model.haveVisit = false;
        return false;
    }
    m_model.haveVisit = true;
    m_model.ResetMarkersAndRanges();
    const int32_t slot = m_model.calcSlot;
    const QVXGXProperties& p = m_model.props;
    // The slot is initialized and then computed with the averaging and exclusion settings before
    // anything is read from it. The breath values fetched further down come from this calculation,
    // so a change of these settings needs a new load.
    server->InitializeGXCalc(slot);
    server->ComputeGXCalc(slot, p.AverageType, p.AverageX, p.AverageY, p.OmitExcludedData ? 1 : 0);

    double age = 0;
    int16_t sex = 0;
    server->GetAge(&age);
    server->GetSex(&sex);
    server->GetHeight(&m_model.height);
    server->GetWeight(&m_model.weight);
    // The cast drops the fraction, so 45.9 becomes 45.
    m_model.age = static_cast<int>(age);
    m_model.sex = sex;
    std::string supplementalOxygen;
    server->GetPFParamByCurrent(pfInspiratoryCapacity, pfMeasuredDataType, &m_model.inspiratoryCapacity,
                                &supplementalOxygen);
    server->GetPFParamByCurrent(pfVitalCapacity, pfMeasuredDataType, &m_model.vitalCapacity,
                                &supplementalOxygen);
    server->GetPFParamByCurrent(pfMaxVoluntaryVentilation, pfMeasuredDataType,
                                &m_model.maxVoluntaryVentilation, &supplementalOxygen);
    // Starts as 1 so that a call that fails without writing counts as having no value, and
    // minVEVO2 becomes 0.
    int32_t empty = 1;
    float minimum = 0;
    server->GetGXSummaryData(slot, summaryMinimumVEVO2, summaryMinimumDataType, &empty, &minimum);
    m_model.minVEVO2 = empty ? 0.0 : double(minimum);
    // Expected heart rate at rest rises with the work; the band's slope follows sex and height.
    if (m_model.sex == 1)
        m_model.heartRateBandSlope = 146 - 0.610236220472441 * m_model.height;
    else if (m_model.sex == 2)
        m_model.heartRateBandSlope = 146 - 0.610236220472441 * m_model.height + 15.5;
    else
        m_model.heartRateBandSlope = 0;
    server->GetGXScriptType(&m_model.scriptType);

    // FitWindow finds these windows by their position in the vector: curve-fit setting 6 means the
    // first stored window, 7 the second.
    m_model.dataWindows.clear();
    m_model.windowPositions.clear();
    int32_t count = 0;
    server->GetGXDataWindowCount(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        QVXGXTimeWindow window;
        if (SUCCEEDED(server->GetGXDataWindow(int16_t(i), &window.start, &window.end)))
            m_model.dataWindows.push_back(window);
    }
    m_model.exclusions.clear();
    // Reset because the variable still holds the number of data windows, which would otherwise
    // drive the loop below if the count call failed without writing.
    count = 0;
    server->GetGXDataExclusionCount(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        QVXGXTimeWindow exclusion;
        if (SUCCEEDED(server->GetGXDataExclusion(int16_t(i), &exclusion.start, &exclusion.end)))
            m_model.exclusions.push_back(exclusion);
    }

    bool rangeRaised = false;
    if (m_model.HasVariable(GX_X))
    {
        m_model.RaiseAxis(QVXGXModel::VariableFlag, GX_X);
        m_model.RaiseAxis(QVXGXModel::RangeFlag, GX_X);
        m_model.RaiseAxis(QVXGXModel::MarkerFlag, GX_MARK_AT);
        m_model.RaiseAxis(QVXGXModel::MarkerFlag, GX_MARK_RC);
        rangeRaised = true;
        LoadXAxis();
    }
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        if (!m_model.HasVariable(axis))
            continue;
        m_model.RaiseAxis(QVXGXModel::RangeFlag, axis);
        m_model.RaiseAxis(QVXGXModel::CurveFitFlag, axis);
        rangeRaised = true;
        LoadYAxis(axis);
    }
    // Runs once, after all the axes are loaded. The maximum of an axis can follow the values of a
    // linked one, so computing it inside the loop could read an axis that is not filled yet.
    if (rangeRaised)
        ComputeAutoRanges();
    return true;
}

// Sets breathCount, which LoadYAxis, ReloadMarker and the range methods rely on, and refreshes
// everything tied to an X value: events, marks, the maximum work and the largest X of the exercise
// phase. A failed breath read stops the load, with the remaining X values left at 0.
bool QVXGXDataLoader::LoadXAxis()
{
    IQVXExCalc* server = Server();
    if (server == nullptr || !m_model.haveVisit)
        return false;
    const int32_t slot = m_model.calcSlot;
    int32_t breaths = 0;
    int32_t events = 0;
    if (FAILED(server->GetGXBreathCount(slot, &breaths)) || FAILED(server->GetEventCount(&events)))
    {
        ShowServerFailure(server);
        return false;
    }
    // A negative count would turn into a huge size in the casts below.
    breaths = std::max(breaths, 0);
    m_model.breathCount = breaths;
    m_model.xs.assign(size_t(breaths), 0.0);
    // Keeps the Y arrays as long as the X array, so an index below breathCount is valid in each of
    // them. Values already present survive until LoadYAxis replaces them.
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        m_model.ys[size_t(axis)].resize(size_t(breaths), 0.0);
    // The marks the server computed these X values with.
    QVXVisit* visit = nullptr;
    if (SUCCEEDED(server->GetCurrentVisit(&visit)) && visit != nullptr)
    {
        m_model.exerciseStartSeconds = visit->GetGXTest().GetStartExerciseTime();
        m_model.recoveryStartSeconds = visit->GetGXTest().GetStartRecoveryTime();
    }
    const int32_t variable = m_model.props.axes[GX_X].variable;
    for (int32_t breath = 0; breath < breaths; ++breath)
    {
        if (FAILED(server->GetGXBxBData(slot, variable, breath, &m_model.xs[size_t(breath)])))
        {
            ShowServerFailure(server);
            return false;
        }
    }
    m_model.eventXs.clear();
    for (int32_t i = 0; i < events; ++i)
    {
        int16_t elapsed = 0;
        std::string text;
        int32_t breath = -1;
        if (FAILED(server->GetEvent(i, &elapsed, &text)) ||
            FAILED(server->GetGXBreathIndexFromTime(slot, elapsed, &breath)))
            continue;
        // An event whose breath lies outside the loaded range keeps its place in the list but gets
        // a hole instead of an X value. Events that could not be read are left out altogether.
        m_model.eventXs.push_back(breath >= 0 && breath < breaths ? m_model.xs[size_t(breath)] : QVX_GX_HOLE);
    }
    // Has to follow the X values, because each mark looks up its X there, and precede the work and
    // exercise figures below, which start from the mark breaths.
    for (int marker = 0; marker < GX_MARK_COUNT; ++marker)
        ReloadMarker(marker);
    double work = 0;
    if (int breath = m_model.markerBreath[GX_MARK_MAX_WORK]; breath >= 0 && breath < breaths)
        server->GetGXBxBData(slot, QVXGXVariableId::Work, breath, &work);
    m_model.maxWorkWatts = work;
    m_model.largestExerciseX = 0.0;
    // The exercise phase runs from its start mark up to, but not including, the recovery mark:
    // marks at 10 and 50 cover breaths 10 to 49. A missing start counts as breath 0. With a
    // missing recovery mark (-1) the loop does not run and the largest X stays 0.
    int from = std::max(m_model.markerBreath[GX_MARK_EXERCISE_START], 0);
    int to = std::min(m_model.markerBreath[GX_MARK_RECOVERY_START], breaths);
    for (int breath = from; breath < to; ++breath)
        m_model.largestExerciseX = std::max(m_model.largestExerciseX, m_model.xs[size_t(breath)]);
    double predicted = 0;
    server->GetGXPredictedValue(variable, &predicted);
    m_model.predictedMax[GX_X] = predicted;
    // The label drops the fraction, so 149.8 reads "149W". Without a valid maximum-work breath,
    // work is still 0 and the label reads "0W".
    m_model.markerLabels[GX_MARK_MAX_WORK].text = QString::asprintf("%dW", static_cast<int>(work));
    return true;
}

// Uses the breath count from the last LoadXAxis, so X must be loaded first. If a breath cannot be
// read, the rest of the column stays 0 and the predicted value keeps its former content.
bool QVXGXDataLoader::LoadYAxis(int axis)
{
    IQVXExCalc* server = Server();
    if (server == nullptr || !m_model.haveVisit)
        return false;
    std::vector<double>& values = m_model.ys[size_t(axis)];
    values.assign(size_t(m_model.breathCount), 0.0);
    const int32_t variable = m_model.props.axes[size_t(axis)].variable;
    for (int breath = 0; breath < m_model.breathCount; ++breath)
    {
        if (FAILED(server->GetGXBxBData(m_model.calcSlot, variable, breath, &values[size_t(breath)])))
        {
            ShowServerFailure(server);
            return false;
        }
    }
    double predicted = 0;
    server->GetGXPredictedValue(variable, &predicted);
    m_model.predictedMax[size_t(axis)] = predicted;
    return true;
}

// AutoMaximum uses the stored value as a lower limit for the top of the axis, so it has to be set
// before the ranges are computed. An unknown variable gives 0, which has no effect there.
void QVXGXDataLoader::LoadAutoScaleMinimum(int axis)
{
    const QVXGXVariableInfo* variable = m_model.FindVariable(m_model.props.axes[size_t(axis)].variable);
    m_model.autoScaleMinimum[size_t(axis)] = variable == nullptr ? 0.0 : variable->autoScaleMinimum;
}

// The result tells whether the whole graph must be redrawn, while appended tells whether a breath
// was taken in at all. False with appended set means that drawing the new point is enough. Only
// the newest breath is read, so the method has to run for each breath; one that was passed over
// stays 0 in the arrays and a hole in the data series.
bool QVXGXDataLoader::AddNewBreath(bool& appended)
{
    appended = false;
    IQVXExCalc* server = Server();
    if (server == nullptr || !m_model.haveVisit)
        return false;
    const int32_t slot = m_model.calcSlot;
    int32_t count = 0;
    if (FAILED(server->GetGXBreathCount(slot, &count)))
        return false;
    const QVXGXProperties& p = m_model.props;
    // Window means are only known when the test ends.
    if (p.AverageType == 5)
        return false;
    // The server's count includes the average still being built. With 10 breaths stored, a count
    // of 11 means that the eleventh is unfinished and the method returns; a count of 12 becomes
    // 11, and the finished breath at index 10 is read.
    if (p.AverageType == 4)
    {
        // The newest average is not complete until the next one starts.
        if (count == m_model.breathCount + 1)
            return false;
        --count;
    }
    // Reached with -1 when type 4 averaging lowers a count of 0. Passed on to the resizes below,
    // it would become a huge size.
    if (count < 0)
        return false;
    m_model.breathCount = count;
    m_model.xs.resize(size_t(count), 0.0);
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        m_model.ys[size_t(axis)].resize(size_t(count), 0.0);
    if (count == 0)
        return false;
    const int last = count - 1;
    bool wholeRedraw = false;
    // Every axis's value of the breath first: an axis's automatic maximum
    // follows the axes linked to it, which must hold the breath already.
    server->GetGXBxBData(slot, p.axes[GX_X].variable, last, &m_model.xs[size_t(last)]);
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        if (m_model.HasVariable(axis))
            server->GetGXBxBData(slot, p.axes[size_t(axis)].variable, last,
                                 &m_model.ys[size_t(axis)][size_t(last)]);
    double oldMax = m_model.autoMax[GX_X];
    m_model.autoMax[GX_X] = AutoMaximum(GX_X, true);
    m_model.autoMin[GX_X] = AutoMinimum(GX_X);
    if (p.axes[GX_X].maxType == 1 && m_model.autoMax[GX_X] != oldMax)
    {
        wholeRedraw = true;
        m_model.RaiseAxis(QVXGXModel::RangeFlag, GX_X);
    }
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        if (!m_model.HasVariable(axis))
            continue;
        double oldMinimum = m_model.autoMin[size_t(axis)];
        double oldMaximum = m_model.autoMax[size_t(axis)];
        m_model.autoMax[size_t(axis)] = AutoMaximum(axis, true);
        m_model.autoMin[size_t(axis)] = AutoMinimum(axis);
        // The new bounds are stored in any case, but a change forces a redraw only where the axis
        // has type 0 for that bound. With other types, moving automatic bounds leave the drawn
        // scale alone.
        if ((p.axes[size_t(axis)].minType == 0 && m_model.autoMin[size_t(axis)] != oldMinimum) ||
            (p.axes[size_t(axis)].maxType == 0 && m_model.autoMax[size_t(axis)] != oldMaximum))
        {
            wholeRedraw = true;
            m_model.RaiseAxis(QVXGXModel::RangeFlag, axis);
        }
    }
    // The new point joins each data series; a whole redraw places it anyway.
    const QPointF placeX(m_model.Map(GX_X, m_model.xs[size_t(last)]), 0);
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        // The offset relies on the data series, and likewise the symbol series, lying one after
        // another in the order of the Y axes.
        QVXGXSeries& data = m_model.series[size_t(QVXGXModel::S_DATA + axis - 1)];
        QPointF point(placeX.x(), m_model.Map(axis, m_model.ys[size_t(axis)][size_t(last)]));
        // Fills skipped places with holes, so the index of a point in the series remains its
        // breath number.
        data.points.resize(size_t(count), QPointF(QVX_GX_HOLE, QVX_GX_HOLE));
        data.points[size_t(last)] = point;
        data.last = last;
        const int frequency = p.PointSymbolFrequency;
        // A frequency of 5 puts symbols on the 5th, 10th and 15th breath, 0 on every breath, and a
        // negative one on none. Testing for 0 first also keeps it out of the modulo.
        if (frequency == 0 || (frequency > 0 && count % frequency == 0))
        {
            QVXGXSeries& symbols = m_model.series[size_t(QVXGXModel::S_SYMBOLS + axis - 1)];
            symbols.points.push_back(point);
            symbols.last = int(symbols.points.size()) - 1;
        }
    }
    m_model.lastDrawnBreath = last;
    appended = true;
    return wholeRedraw;
}

// Needs the X values and breathCount to be current. The breath index is stored as the server gave
// it, even when it lies beyond the loaded breaths; only X and position turn into holes then. Code
// that indexes by markerBreath must therefore check the bounds itself, as LoadXAxis does.
void QVXGXDataLoader::ReloadMarker(int marker)
{
    IQVXExCalc* server = Server();
    if (server == nullptr)
        return;
    int32_t breath = -1;
    if (FAILED((server->*markerReads[marker])(m_model.calcSlot, &breath)))
        breath = -1;
    const bool valid = breath >= 0 && breath < m_model.breathCount;
    const double x = valid ? m_model.xs[size_t(breath)] : QVX_GX_HOLE;
    m_model.markerBreath[size_t(marker)] = breath;
    m_model.markerX[size_t(marker)] = x;
    const double position = m_model.Map(GX_X, x);
    m_model.markerPosition[size_t(marker)] = position;
}

void QVXGXDataLoader::ComputeAutoRanges()
{
    for (int axis = 0; axis < GX_AXIS_COUNT; ++axis)
    {
        m_model.autoMin[size_t(axis)] = AutoMinimum(axis);
        m_model.autoMax[size_t(axis)] = AutoMaximum(axis, true);
    }
}

// Takes the largest breath value, starting from 0, raises it to the predicted value, the reference
// lines and the variable's lower limit where these apply, and rounds up to a whole step: 2130 with
// a step of 500 gives 2500. Only then is the linked axis considered and the result rounded to the
// displayed decimals. Passing false for withLinks leaves the linked axis out, which keeps two
// linked axes from calling each other endlessly.
double QVXGXDataLoader::AutoMaximum(int axis, bool withLinks) const
{
    const QVXGXAxisProperties& properties = m_model.props.axes[size_t(axis)];
    const QVXGXVariableInfo* variable = m_model.FindVariable(properties.variable);
    const double step = variable == nullptr ? 0.0 : variable->step;
    const std::vector<double>& values = axis == GX_X ? m_model.xs : m_model.ys[size_t(axis)];
    double largest = 0.0;
    for (int breath = 0; breath < m_model.breathCount && breath < int(values.size()); ++breath)
        largest = std::max(largest, values[size_t(breath)]);
    const double predicted = m_model.predictedMax[size_t(axis)];
    if (properties.showPredMax && predicted > largest && predicted != QVX_GX_HOLE)
        largest = predicted;
    const int32_t xVariable = m_model.props.axes[GX_X].variable;
    const int32_t y1Variable = m_model.props.axes[GX_Y1].variable;
    // Makes room for the reference lines, which apply only with VE on X and a tidal volume on Y1.
    // For VT the vital capacity is multiplied by 1000, so 4.8 asks for 4800; for VTBTPS it is used
    // as it is.
    if (m_model.props.ShowICVCMVV && xVariable == QVXGXVariableId::VE &&
        IsOneOf(y1Variable, {QVXGXVariableId::VT, QVXGXVariableId::VTBTPS}))
    {
        if (axis == GX_X)
            largest = std::max(largest, m_model.maxVoluntaryVentilation);
        else if (axis == GX_Y1)
            largest =
                std::max(largest, m_model.vitalCapacity * (y1Variable == QVXGXVariableId::VT ? 1000 : 1));
    }
    largest = std::max(largest, m_model.autoScaleMinimum[size_t(axis)]);
    double maximum = step > 0 ? std::ceil(largest / step) * step : largest;
    if (withLinks)
        maximum = std::max(maximum, LinkedMaximum(axis));
    // Nothing positive was found, so the axis would end at 0. It gets a top of 12 instead, which
    // keeps a usable span.
    if (maximum == 0.0 || std::isnan(maximum))
        maximum = 12.0;
    return RoundUp(maximum, properties.decimals);
}

// Mirrors AutoMaximum downwards, but without predicted values or links: the smallest value is
// rounded down to a whole step, so 37 with a step of 10 gives 30. Unlike the maximum, it can go
// below 0. Without breaths it returns 0, so the large starting value does not show up as a bound.
double QVXGXDataLoader::AutoMinimum(int axis) const
{
    if (m_model.breathCount <= 0)
        return 0.0;
    const QVXGXAxisProperties& properties = m_model.props.axes[size_t(axis)];
    const QVXGXVariableInfo* variable = m_model.FindVariable(properties.variable);
    const double step = variable == nullptr ? 0.0 : variable->step;
    const std::vector<double>& values = axis == GX_X ? m_model.xs : m_model.ys[size_t(axis)];
    double smallest = 999999.0;
    for (int breath = 0; breath < m_model.breathCount && breath < int(values.size()); ++breath)
        smallest = std::min(smallest, values[size_t(breath)]);
    if (step > 0)
        smallest = std::floor(smallest / step) * step;
    return RoundDown(smallest, properties.decimals);
}

// The top of the X axis for maxType 2: the highest of the X at the recovery mark, the largest X
// during exercise and, if shown, the predicted value. Values reached after recovery started do not
// widen it. It rounds to the displayed decimals only, not to the variable's step.
double QVXGXDataLoader::XRecoveryMaximum() const
{
    const int decimals = m_model.props.axes[GX_X].decimals;
    double maximum = RoundUp(m_model.markerX[GX_MARK_RECOVERY_START] == QVX_GX_HOLE
                                 ? 0.0
                                 : m_model.markerX[GX_MARK_RECOVERY_START],
                             decimals);
    maximum = std::max(maximum, RoundUp(m_model.largestExerciseX, decimals));
    const double predicted = m_model.predictedMax[GX_X];
    if (m_model.props.axes[GX_X].showPredMax && predicted != QVX_GX_HOLE)
        maximum = std::max(maximum, RoundUp(predicted, decimals));
    return maximum;
}

// Looks for another axis whose variable shares a scale with this one and returns that axis's
// maximum converted to this axis's units. The first match wins, and partner receives its number.
// Without a match the result is 0 and partner is -1, so the larger-of-two choice in AutoMaximum
// ignores it.
double QVXGXDataLoader::LinkedMaximum(int axis, int* partner) const
{
    using namespace QVXGXVariableId;
    if (partner != nullptr)
        *partner = -1;
    const int32_t variable = m_model.props.axes[size_t(axis)].variable;
    auto shows = [this](int other, int32_t id)
    { return id != 0 && m_model.props.axes[size_t(other)].variable == id; };
    auto found = [partner](int other, double value)
    {
        if (partner != nullptr)
            *partner = other;
        return value;
    };
    // A VO2ml maximum of 2500 gives 250, and so does a VO2 maximum of 2.5. VO2ml is looked for on
    // every other axis before VO2. Asking with links cannot run in a circle here, because the
    // VO2ml and VO2 cases never lead back to work and ask their own partners without links.
    if (variable == 1071 || variable == Work)
    {
        // Work and oxygen uptake share a scale: 10 W per 100 mL/min.
        for (auto [id, factor] : {std::pair<int32_t, double>{VO2ml, 0.1}, {VO2, 100.0}})
            for (int other = 0; other < GX_AXIS_COUNT; ++other)
                if (other != axis && shows(other, id))
                    return found(other, AutoMaximum(other, true) * factor);
        return 0.0;
    }
    std::vector<int32_t> partners;
    double factor = 1.0;
    switch (variable)
    {
    case 1187:
        partners = {1188};
        break;
    case 1188:
        partners = {1187};
        break;
    case 2083:
        partners = {2084};
        break;
    case 2084:
        partners = {2083};
        break;
    case 3057:
        partners = {VO2ml};
        break;
    case VO2ml:
        partners = {3057};
        break;
    case VO2:
        partners = {VCO2};
        break;
    case VCO2:
        // With VCO2 on X the pairing is with ventilation at 30 to 1: a VE maximum of 120 asks for
        // 4 here, and in the VE case below a VCO2 maximum of 4 asks for 120. Otherwise VCO2 pairs
        // with VO2 at equal scale.
        if (m_model.props.axes[GX_X].variable == VCO2)
        {
            partners = {VE, 3033, 3035};
            factor = 1.0 / 30.0;
        }
        else
            partners = {VO2};
        break;
    case VE:
    case 3033:
    case 3035:
        partners = {VCO2};
        factor = 30.0;
        break;
    default:
        return 0.0;
    }
    // X is preferred as the partner over the Y axes. Its maximum is taken according to its own
    // maxType, so that the linked Y scale matches the top X really uses.
    if (axis != GX_X)
        for (int32_t id : partners)
            if (shows(GX_X, id))
            {
                double xMaximum =
                    m_model.props.axes[GX_X].maxType != 2 ? AutoMaximum(GX_X, false) : XRecoveryMaximum();
                return found(GX_X, xMaximum * factor);
            }
    for (int other = GX_Y1; other <= GX_Y4; ++other)
        for (int32_t id : partners)
            if (other != axis && shows(other, id))
                return found(other, AutoMaximum(other, false) * factor);
    return 0.0;
}

// Gives the first and last breath of the fit, both inclusive, or -1 for both when there are no
// breaths. Marks are used as stored, so a missing one yields bounds outside the data: window 0
// without an exercise start gives 0 to -2. Callers have to check the range before indexing with
// it.
void QVXGXDataLoader::FitWindow(int axis, int& first, int& last) const
{
    first = last = -1;
    const int count = m_model.breathCount;
    if (count <= 0)
        return;
    const auto& marks = m_model.markerBreath;
    switch (int window = m_model.props.axes[size_t(axis)].curveFitWindow)
    {
    case 0:
        first = 0;
        last = marks[GX_MARK_EXERCISE_START] - 1;
        break;
    case 1:
        first = marks[GX_MARK_EXERCISE_START];
        last = marks[GX_MARK_RECOVERY_START] - 1;
        break;
    case 2:
        first = marks[GX_MARK_RECOVERY_START];
        last = count - 1;
        break;
    case 3:
        first = marks[GX_MARK_WORK_START];
        last = marks[GX_MARK_AT];
        break;
    case 4:
        first = marks[GX_MARK_AT];
        last = marks[GX_MARK_MAX_VO2];
        break;
    case 5:
        first = marks[GX_MARK_AT];
        last = marks[GX_MARK_MAX_WORK];
        break;
    default:
    {
        const size_t index = size_t(window - 6);
        // Settings from 6 up select a data window, so 7 is the one at index 1. Testing for less
        // than 6 also catches negative settings, whose index would wrap around. A setting without
        // a window gives the single breath 1.
        if (window < 6 || index >= m_model.dataWindows.size())
        {
            first = last = 1;
            break;
        }
        first = BreathAtOrBefore(m_model.dataWindows[index].start);
        last = BreathAtOrBefore(m_model.dataWindows[index].end);
        break;
    }
    }
}

// Scans for the first breath later than the given time and returns the one before it, so the times
// must ascend. With breaths at 10, 20 and 30 seconds, 25 gives index 1, 5 gives -1 and 40 gives
// the last breath. Each step is a server call, so the cost grows with the length of the test.
int QVXGXDataLoader::BreathAtOrBefore(int32_t seconds) const
{
    IQVXExCalc* server = Server();
    if (server == nullptr)
        return -1;
    for (int breath = 0; breath < m_model.breathCount; ++breath)
    {
        double time = 0;
        server->GetGXBxBData(m_model.calcSlot, QVXGXVariableId::ElapsedSeconds, breath, &time);
        if (time > seconds)
            return breath - 1;
    }
    return m_model.breathCount - 1;
}

// Rounds towards the larger value at the given number of decimals: 2.31 with one decimal gives
// 2.4. A maximum rounded this way does not cut off the value it came from.
double QVXGXDataLoader::RoundUp(double value, int decimals)
{
    double scale = std::pow(10.0, decimals);
    return std::ceil(value * scale) / scale;
}

double QVXGXDataLoader::RoundDown(double value, int decimals)
{
    double scale = std::pow(10.0, decimals);
    return std::floor(value * scale) / scale;
}
