// The shutter-loop analysis of QVXPlethEffort: the lines through the
// open-shutter panting loops and through the closed-shutter pressure cycles.
#include "QVXPlethEffort.h"

#include "QVXCurveFit.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Samples per second of the pleth traces; a cycle of n points lasts n / 125 s.
constexpr double SAMPLES_PER_SECOND = 125.0;
constexpr double SECONDS_PER_MINUTE = 60.0;
// Panting outside this range (breaths per minute) is coded.
constexpr double LOWEST_PANTING_FREQUENCY = 60.0;
constexpr double HIGHEST_PANTING_FREQUENCY = 120.0;
const char* const CODE_PANTING_FREQUENCY = "1";

// Open shutter: the last cycles of the trace are measured where the flow
// passes a level on either side of zero: the cap, or 80 % of a smaller peak.
constexpr int MAX_LOOPS = 4;
constexpr double LEVEL_CAP_FRACTION = 0.5;
constexpr double FLOW_FULL_SCALE = 1000.0;
constexpr double SMALL_PEAK_LEVEL_FRACTION = 0.8;
constexpr double STEEPEST_OPEN_SLOPE = 1000.0;
// Box values closer than this are one point for the level interpolation.
constexpr double SAME_BOX_VALUE = 0.0005;
constexpr size_t LOOP_RESERVE = 2000;

// Closed shutter: signals beyond these limits are clipped and left out.
constexpr double SIGNAL_LIMIT = 1844.0;
// A pressure turning point is confirmed once the pressure has come back by
// more than this.
constexpr double TURNING_POINT_MARGIN = 20.0;
// Accepted cycles have a mouth-pressure-per-box slope between these, negated.
constexpr double SHALLOWEST_CLOSED_SLOPE = 0.05;
constexpr double STEEPEST_CLOSED_SLOPE = 5.0;

constexpr int SIGN_NEGATIVE = 0;
constexpr int SIGN_POSITIVE = 1;
constexpr int LEVEL_BELOW = 0;
constexpr int LEVEL_ABOVE = 1;

double Mean(double first, double second)
{
    return (first + second) * 0.5;
}

// A turning-point search: the index of the running extreme, and whether the
// signal came back from it by more than the margin before the trace ended.
struct TurningPoint
{
    int index = 0;
    bool found = false;
};

TurningPoint FindTurningPoint(const std::vector<double>& values, int start, bool peak)
{
    TurningPoint result{start, false};
    const int count = static_cast<int>(values.size());
    if (start < 0 || start >= count)
        return result;
    double extreme = values[static_cast<size_t>(start)];
    for (int index = start + 1; index < count; ++index)
    {
        const double value = values[static_cast<size_t>(index)];
        if (peak ? value > extreme : value < extreme)
        {
            extreme = value;
            result.index = index;
        }
        else if (peak ? value < extreme - TURNING_POINT_MARGIN : value > extreme + TURNING_POINT_MARGIN)
        {
            result.found = true;
            return result;
        }
    }
    return result;
}

std::vector<double> ChannelValues(const QVXSourceData& data, CHANNEL_ID channel)
{
    std::vector<double> values(static_cast<size_t>(std::max<int>(0, data.GetTracePointCount())));
    for (size_t index = 0; index < values.size(); ++index)
        values[index] = data.GetValue(channel, static_cast<int>(index));
    return values;
}
} // namespace

// One panting cycle in time order: a run of flow at or below zero, then a
// run at or above it.
struct QVXPlethEffort::Loop
{
    std::vector<double> flow;
    std::vector<double> box;
    int minFlowIndex = 0;
    int maxFlowIndex = 0;
    int minBoxIndex = 0;
    int maxBoxIndex = 0;
    int zeroCrossingIndex = -1;

    int Last() const { return static_cast<int>(flow.size()) - 1; }
    double Flow(int index) const { return flow[static_cast<size_t>(index)]; }
    double Box(int index) const { return box[static_cast<size_t>(index)]; }
    double MinFlow() const { return Flow(minFlowIndex); }
    double MaxFlow() const { return Flow(maxFlowIndex); }
    double MinBox() const { return Box(minBoxIndex); }
    double MaxBox() const { return Box(maxBoxIndex); }

    // Later indexes win on equal values.
    void FindExtremes()
    {
        for (int index = 0; index <= Last(); ++index)
        {
            if (Flow(index) <= MinFlow())
                minFlowIndex = index;
            if (Flow(index) >= MaxFlow())
                maxFlowIndex = index;
            if (Box(index) <= MinBox())
                minBoxIndex = index;
            if (Box(index) >= MaxBox())
                maxBoxIndex = index;
        }
        // The last negative flow before the flow maximum, searched down to
        // index 1.
        zeroCrossingIndex = -1;
        for (int index = maxFlowIndex - 1; index >= 1; --index)
        {
            if (Flow(index) < 0.0)
            {
                zeroCrossingIndex = index;
                break;
            }
        }
    }

    // The box value where the flow passes the level: from start to the first
    // flow of the sign (one point back), then on to the first point whose
    // |flow| is below or above the level, interpolated with the point before.
    double BoxAtLevel(int start, double level, int signMode, int levelMode) const
    {
        int k = std::max(0, start);
        while (k < Last() && !(signMode == SIGN_NEGATIVE ? Flow(k) < 0.0 : Flow(k) > 0.0))
            ++k;
        if (k > 0)
            --k;
        int j = std::min(k + 1, Last());
        while (j < Last() &&
               !(levelMode == LEVEL_BELOW ? std::fabs(Flow(j)) < level : std::fabs(Flow(j)) > level))
            ++j;
        if (j <= 1)
            return Box(j);
        const double boxStep = Box(j - 1) - Box(j);
        if (std::fabs(boxStep) <= SAME_BOX_VALUE)
            return Box(j);
        const double slope = (Flow(j - 1) - Flow(j)) / boxStep;
        const double intercept = Flow(j) - slope * Box(j);
        if (slope == 0.0)
            return Box(j);
        const double signedLevel = Flow(j) < 0.0 ? -level : level;
        return (signedLevel - intercept) / slope;
    }
};

void QVXPlethEffort::Calculate(QVXVisit* /*visit*/)
{
    m_analysis.status = CALCULATED;
    if (m_openSourceData.GetDataState() == QVXSourceData::DATA_STATE_LOADED)
    {
        if (!AnalyseOpenShutter())
            m_analysis.status = OPEN_SHUTTER_FAILED;
        else if (!AnalyseClosedShutter(true))
            m_analysis.status = CLOSED_SHUTTER_FAILED;
    }
    else if (!AnalyseClosedShutter(false))
    {
        m_analysis.status = CLOSED_SHUTTER_FAILED;
    }
    const double frequency = Result(VPantFreq);
    m_atsCodes = frequency < LOWEST_PANTING_FREQUENCY || frequency > HIGHEST_PANTING_FREQUENCY
                     ? CODE_PANTING_FREQUENCY
                     : "";
}

std::vector<QVXPlethEffort::Loop> QVXPlethEffort::CutLastLoops(const std::vector<double>& flow,
                                                               const std::vector<double>& box)
{
    // The last cycles, cut from the end backwards; trailing negative flow
    // belongs to no loop.
    std::vector<Loop> loops;
    int index = static_cast<int>(flow.size()) - 1;
    while (index >= 0 && flow[static_cast<size_t>(index)] < 0.0)
        --index;
    while (index >= 0 && static_cast<int>(loops.size()) < MAX_LOOPS)
    {
        Loop loop;
        loop.flow.reserve(LOOP_RESERVE);
        loop.box.reserve(LOOP_RESERVE);
        for (bool positiveRun : {true, false})
        {
            while (index >= 0 && (positiveRun ? flow[static_cast<size_t>(index)] >= 0.0
                                              : flow[static_cast<size_t>(index)] <= 0.0))
            {
                loop.flow.push_back(flow[static_cast<size_t>(index)]);
                loop.box.push_back(box[static_cast<size_t>(index)]);
                --index;
            }
        }
        std::reverse(loop.flow.begin(), loop.flow.end());
        std::reverse(loop.box.begin(), loop.box.end());
        loops.push_back(std::move(loop));
    }
    return loops;
}

double QVXPlethEffort::OpenLineMiddle(const QVXPlethOpenSourceData& trace)
{
    std::vector<Loop> loops = CutLastLoops(ChannelValues(trace, CHAN_Flow), ChannelValues(trace, CHAN_BoxPr));
    double boxMaximum = -99999999.0;
    double boxMinimum = 99999999.0;
    for (Loop& loop : loops)
    {
        if (loop.flow.empty())
            continue;
        loop.FindExtremes();
        if (loop.zeroCrossingIndex <= 1)
            continue;
        boxMaximum = std::max(boxMaximum, loop.MaxBox());
        boxMinimum = std::min(boxMinimum, loop.MinBox());
    }
    return Mean(boxMinimum, boxMaximum);
}

bool QVXPlethEffort::AnalyseOpenShutter()
{
    const std::vector<double> flow = ChannelValues(m_openSourceData, CHAN_Flow);
    const std::vector<double> box = ChannelValues(m_openSourceData, CHAN_BoxPr);

    std::vector<Loop> loops = CutLastLoops(flow, box);

    double frequencySum = 0.0;
    double wholeReciprocalSum = 0.0;
    double inspiratoryReciprocalSum = 0.0;
    double expiratoryReciprocalSum = 0.0;
    double centreSum = 0.0;
    int fittedLoops = 0;
    double boxMaximum = -99999999.0;
    double boxMinimum = 99999999.0;
    for (Loop& loop : loops)
    {
        if (loop.flow.empty())
            continue;
        loop.FindExtremes();
        for (size_t value = OpenOffset; value <= OpenESlope; ++value)
            m_manualFitLines[value] = 0.0;
        if (loop.zeroCrossingIndex <= 1)
            continue;
        if (loop.MaxBox() - loop.MinBox() > 0.0)
        {
            FitLoop(loop);
            ++fittedLoops;
        }
        frequencySum += SAMPLES_PER_SECOND / static_cast<double>(loop.flow.size()) * SECONDS_PER_MINUTE;
        // Harmonic means of the slopes; the centres are where the lines
        // cross zero flow.
        if (m_manualFitLines[OpenSlope] > 0.0)
        {
            wholeReciprocalSum += 1.0 / m_manualFitLines[OpenSlope];
            centreSum -= m_manualFitLines[OpenOffset] / m_manualFitLines[OpenSlope];
        }
        if (m_manualFitLines[OpenISlope] > 0.0)
            inspiratoryReciprocalSum += 1.0 / m_manualFitLines[OpenISlope];
        if (m_manualFitLines[OpenESlope] > 0.0)
            expiratoryReciprocalSum += 1.0 / m_manualFitLines[OpenESlope];
        boxMaximum = std::max(boxMaximum, loop.MaxBox());
        boxMinimum = std::min(boxMinimum, loop.MinBox());
    }

    if (fittedLoops > 0)
        Result(VPantFreq) = frequencySum / fittedLoops;
    auto harmonicMean = [fittedLoops](double reciprocalSum)
    { return reciprocalSum > 0.0 ? fittedLoops / reciprocalSum : 0.0; };
    m_manualFitLines[OpenSlope] = harmonicMean(wholeReciprocalSum);
    m_manualFitLines[OpenISlope] = harmonicMean(inspiratoryReciprocalSum);
    m_manualFitLines[OpenESlope] = harmonicMean(expiratoryReciprocalSum);
    // The lines cross zero flow at the mean centre, measured from the middle
    // of the box range.
    const double centre = fittedLoops > 0 ? centreSum / fittedLoops - Mean(boxMinimum, boxMaximum) : 0.0;
    m_manualFitLines[OpenOffset] = fittedLoops > 0 ? -centre * m_manualFitLines[OpenSlope] : 0.0;
    m_manualFitLines[OpenIOffset] = fittedLoops > 0 ? -centre * m_manualFitLines[OpenISlope] : 0.0;
    m_manualFitLines[OpenEOffset] = fittedLoops > 0 ? -centre * m_manualFitLines[OpenESlope] : 0.0;

    if (fittedLoops == 0)
        return false;
    for (size_t value = OpenOffset; value <= OpenESlope; ++value)
        m_autoFitLines[value] = m_manualFitLines[value];
    return true;
}

void QVXPlethEffort::FitLoop(const Loop& loop)
{
    double cap = LEVEL_CAP_FRACTION * FLOW_FULL_SCALE;
    RoundToDecimals(cap, 0);
    auto levelOf = [cap](double peakFlow)
    {
        if (std::fabs(peakFlow) >= cap)
            return cap;
        double level = std::fabs(peakFlow) * SMALL_PEAK_LEVEL_FRACTION;
        RoundToDecimals(level, 0);
        return level;
    };
    const double negativeLevel = levelOf(loop.MinFlow());
    const double positiveLevel = levelOf(loop.MaxFlow());

    const double zeroFlowBox =
        Mean(Mean(loop.Box(loop.Last()), loop.Box(0)), loop.Box(loop.zeroCrossingIndex));
    const double negativeBox =
        Mean(loop.BoxAtLevel(loop.minFlowIndex, negativeLevel, SIGN_NEGATIVE, LEVEL_BELOW),
             loop.BoxAtLevel(0, negativeLevel, SIGN_NEGATIVE, LEVEL_ABOVE));
    const double positiveBox =
        Mean(loop.BoxAtLevel(loop.zeroCrossingIndex, positiveLevel, SIGN_POSITIVE, LEVEL_ABOVE),
             loop.BoxAtLevel(loop.maxFlowIndex, positiveLevel, SIGN_POSITIVE, LEVEL_BELOW));

    double whole = 0.0;
    if (negativeBox - positiveBox != 0.0)
        whole = (positiveLevel + negativeLevel) / (negativeBox - positiveBox);
    // Each half-line divides the level of the other half.
    double inspiratory =
        negativeBox - zeroFlowBox != 0.0 ? positiveLevel / (negativeBox - zeroFlowBox) : whole;
    double expiratory =
        zeroFlowBox - positiveBox != 0.0 ? negativeLevel / (zeroFlowBox - positiveBox) : whole;
    auto bounded = [](double slope) { return std::min(std::fabs(slope), STEEPEST_OPEN_SLOPE); };
    whole = bounded(whole);
    inspiratory = bounded(inspiratory);
    expiratory = bounded(expiratory);

    const double centre = Mean(negativeBox, positiveBox);
    m_manualFitLines[OpenSlope] = whole;
    m_manualFitLines[OpenOffset] = 0.0 - centre * whole;
    m_manualFitLines[OpenISlope] = inspiratory;
    m_manualFitLines[OpenIOffset] = 0.0 - centre * inspiratory;
    m_manualFitLines[OpenESlope] = expiratory;
    m_manualFitLines[OpenEOffset] = 0.0 - centre * expiratory;
    if (inspiratory == 0.0 && expiratory != 0.0)
        m_manualFitLines[OpenISlope] = expiratory;
    else if (expiratory == 0.0 && inspiratory != 0.0)
        m_manualFitLines[OpenESlope] = inspiratory;
}

bool QVXPlethEffort::AnalyseClosedShutter(bool withOpenShutter)
{
    constexpr int FEWEST_POINTS = 5;
    const int pointCount = m_closedSourceData.GetTracePointCount();
    if (pointCount < FEWEST_POINTS)
        return false;
    const std::vector<double> mouth = ChannelValues(m_closedSourceData, CHAN_MouthPr);
    const std::vector<double> box = ChannelValues(m_closedSourceData, CHAN_BoxPr);

    // Cycles run from one pressure valley to the next; the trace up to the
    // first valley is left out.
    auto& segments = m_analysis.closedSegments;
    segments.fill(ClosedSegment{});
    const TurningPoint firstPeak = FindTurningPoint(mouth, 0, true);
    int position = firstPeak.found ? FindTurningPoint(mouth, firstPeak.index, false).index : firstPeak.index;
    int segmentCount = 0;
    double frequencySum = 0.0;
    for (ClosedSegment& segment : segments)
    {
        const TurningPoint peak = FindTurningPoint(mouth, position, true);
        if (!peak.found)
        {
            segment = ClosedSegment{};
            break;
        }
        const TurningPoint valley = FindTurningPoint(mouth, peak.index, false);
        segment.start = position;
        segment.end = valley.index;
        segment.valid = true;
        ++segmentCount;
        position = valley.index;
        if (!withOpenShutter && segment.end - segment.start > 0)
            frequencySum += SAMPLES_PER_SECOND / (segment.end - segment.start) * SECONDS_PER_MINUTE;
        if (!valley.found)
            break;
    }
    if (segmentCount == 0)
    {
        segments[0] = ClosedSegment{0, pointCount - 1, 0.0, 0.0, 0.0, 0.0, true};
        m_manualFitLines[ClosedSlope] = 0.0;
        return false;
    }
    if (!withOpenShutter)
        Result(VPantFreq) = frequencySum / segmentCount;

    m_manualFitLines[ClosedSlope] = 0.0;
    int accepted = 0;
    double reciprocalSum = 0.0;
    QVXCurveFit fit;
    for (ClosedSegment& segment : segments)
    {
        if (!segment.valid)
            continue;
        std::vector<double> boxPoints;
        std::vector<double> mouthPoints;
        for (int index = segment.start; index <= segment.end; ++index)
        {
            const double boxValue = box[static_cast<size_t>(index)];
            const double mouthValue = mouth[static_cast<size_t>(index)];
            if (std::fabs(boxValue) < SIGNAL_LIMIT && std::fabs(mouthValue) < SIGNAL_LIMIT)
            {
                boxPoints.push_back(boxValue);
                mouthPoints.push_back(mouthValue);
            }
        }
        fit.SetFitType(QVXCurveFit::FIT_NORMAL_EQUATIONS);
        const bool fitted =
            fit.Fit(boxPoints, mouthPoints, 0, static_cast<int>(boxPoints.size()) - 1, !boxPoints.empty());
        const double slope = fit.GetSlope();
        if (fitted && -slope > SHALLOWEST_CLOSED_SLOPE && -slope < STEEPEST_CLOSED_SLOPE)
        {
            segment.slope = slope;
            segment.intercept = fit.GetIntercept();
            segment.displaySlope = slope;
            segment.displayOffset = 0.0;
            reciprocalSum += 1.0 / slope;
            ++accepted;
        }
        else
        {
            segment.displaySlope = 0.0;
            segment.displayOffset = 0.0;
            segment.valid = false;
        }
    }
    if (accepted == 0)
        return false;
    // The harmonic mean of the accepted slopes, through the origin.
    m_manualFitLines[ClosedSlope] = accepted / reciprocalSum;
    m_manualFitLines[ClosedOffset] = 0.0;
    m_autoFitLines[ClosedSlope] = m_manualFitLines[ClosedSlope];
    m_autoFitLines[ClosedOffset] = 0.0;
    return true;
}
