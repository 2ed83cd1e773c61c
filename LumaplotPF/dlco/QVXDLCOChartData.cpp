/*
 * Builds the chart data for volume and gas voltage against time, one slot per effort, with the
 * lines and marks that belong to each trace. PlotVolumeTrace computes the lift that moves the
 * trace to its displayed height and passes it to MarkUpVolumeTrace, whose lines fit the trace only
 * with that same lift. PlotGasTraces amplifies the part of the trace after the gain index, limits
 * it to the voltage range and adds a tangent found in the raw voltages. Sets without content are
 * emptied, so nothing from an earlier trace remains in them.
 */
#include "QVXDLCOChartData.h"

#include "QVXDLCOGasSourceData.h"
#include "QVXDLCOSVCSourceData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Share of the lowest volume that stays below the displayed trace.
constexpr double LOWEST_SHARE = 0.3;
constexpr double BREATH_TOLERANCE_L = 0.2;
constexpr size_t MAX_TIDAL_PEAKS = 20;
constexpr int TIDAL_PEAKS_NEEDED = 3;
constexpr double END_TIDAL_TAIL_S = 0.5;
constexpr double GAIN_THRESHOLD_V = 8.8;
constexpr double TANGENT_THRESHOLD_V = 8.0;
constexpr double TANGENT_TOLERANCE_V = 0.2;
constexpr double NO_SLOPE = 10000.0;

// The channel's values, or an empty row.
const std::vector<double>& Values(const QVXSourceData& source, CHANNEL_ID channel)
{
    static const std::vector<double> none;
    const std::vector<double>* values = source.GetChannelData(channel);
    return values != nullptr ? *values : none;
}

// The first of equal values wins. An empty row gives 0, so callers check for values before they
// index with the result.
size_t FirstLowest(const std::vector<double>& values)
{
    return size_t(std::min_element(values.begin(), values.end()) - values.begin());
}

size_t FirstHighest(const std::vector<double>& values)
{
    return size_t(std::max_element(values.begin(), values.end()) - values.begin());
}
} // namespace

QVXDLCOChartData::QVXDLCOChartData()
    : m_volume(std::make_shared<QVXChartData>(QVXChartData::General, VolumeSetCount, PointCount)),
      m_voltage(std::make_shared<QVXChartData>(QVXChartData::General, VoltageSetCount, PointCount))
{
    for (const QVXChartDataPtr& data : {m_volume, m_voltage})
        for (int set = 0; set < data->GetNumSets(); ++set)
            Empty(data, set);
}

void QVXDLCOChartData::HideAll()
{
    for (const QVXChartDataPtr& data : {m_volume, m_voltage})
        for (int set = 0; set < data->GetNumSets(); ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
}

void QVXDLCOChartData::Empty(const QVXChartDataPtr& data, int set)
{
    data->SetNumPoints(set, 0);
    // With a last point of -1, a loop up to the last point, such as the one in DataMaximum, does
    // not run.
    data->SetLastPoint(set, -1);
}

void QVXDLCOChartData::SetLine(const QVXChartDataPtr& data, int set, double x0, double y0, double x1,
                               double y1)
{
    data->SetNumPoints(set, 2);
    data->SetXElement(set, 0, x0);
    data->SetYElement(set, 0, y0);
    data->SetXElement(set, 1, x1);
    data->SetYElement(set, 1, y1);
    data->SetLastPoint(set, 1);
}

bool QVXDLCOChartData::PlotVolumeTrace(int i, const QVXDLCOSVCSourceData& source, double SVC, Lift& lift)
{
    const std::vector<double>& volumes = Values(source, CHAN_Volume);
    const std::vector<double>& times = Values(source, CHAN_Time);
    const size_t count = std::min(volumes.size(), times.size());
    if (i < 0 || i >= Slots || count == 0)
        return false;
    const double lowest = volumes[FirstLowest(volumes)];
    lift.lowestFraction = LOWEST_SHARE * lowest;
    // The absolute value keeps the lowest sample above 0 for either sign: a lowest volume of -2.0
    // gives a lift of -2.6 and is drawn at 0.6, one of 1.0 gives 0.7 and is drawn at 0.3.
    lift.displayLift = lowest - LOWEST_SHARE * std::fabs(lowest);
    std::vector<double> ys(count);
    for (size_t k = 0; k < count; ++k)
        ys[k] = volumes[k] - lift.displayLift;
    m_volume->SetXData(TraceSets + i, std::vector<double>(times.begin(), times.begin() + long(count)));
    m_volume->SetYData(TraceSets + i, ys);
    m_volume->SetLastPoint(TraceSets + i, int(count) - 1);
    MarkUpVolumeTrace(i, source, SVC, lift);
    return true;
}

void QVXDLCOChartData::MarkUpVolumeTrace(int i, const QVXDLCOSVCSourceData& source, double SVC,
                                         const Lift& lift)
{
    const std::vector<double>& volumes = Values(source, CHAN_Volume);
    const std::vector<double>& times = Values(source, CHAN_Time);
    const size_t count = std::min(volumes.size(), times.size());
    double top = 0.0;
    for (size_t k = 0; k < count; ++k)
        top = std::max(top, volumes[k] - lift.displayLift);

    SetLine(m_volume, FirstMarkerSets + i, source.GetMark1(), 0.0, source.GetMark1(), MarkerTopL);
    SetLine(m_volume, SecondMarkerSets + i, source.GetMark2(), 0.0, source.GetMark2(), MarkerTopL);
    // Both lines are measured down from the highest displayed volume: with a top of 5.0 and an SVC
    // of 4.0 the 100 % line lies at 1.0. An SVC of 0, or one that reaches the top, removes both
    // lines together.
    for (auto [set, share] : {std::pair{Line100Sets, 1.0}, std::pair{Line85Sets, Line85Share}})
    {
        if (SVC != 0.0 && SVC < top)
            SetLine(m_volume, set + i, SVCLineStartS, top - share * SVC, SVCLineEndS, top - share * SVC);
        else
            Empty(m_volume, set + i);
    }
    if (source.GetMark5() > 0.0)
        SetLine(m_volume, ThirdMarkerSets + i, source.GetMark5(), 0.0, source.GetMark5(), MarkerTopL);
    else
        Empty(m_volume, ThirdMarkerSets + i);

    // The sample window on the curve; a time no sample reaches keeps its point.
    const int window = WindowSets + i;
    if (m_volume->GetNumPoints(window) < 2)
        SetLine(m_volume, window, 0.0, 0.0, 0.0, 0.0);
    const std::array<double, 2> windowTimes{source.GetMark3Time(), source.GetMark4Time()};
    for (int point = 0; point < 2; ++point)
        for (size_t k = 0; k < count; ++k)
            if (times[k] >= windowTimes[size_t(point)])
            {
                // The point gets the exact window time but the volume of the first sample at or
                // after it, without interpolation: for 9.995 s between samples at 9.99 and 10.00
                // it is the volume at 10.00.
                m_volume->SetXElement(window, point, windowTimes[size_t(point)]);
                m_volume->SetYElement(window, point, volumes[k] - lift.displayLift);
                break;
            }

    double start = 0.0, end = 0.0;
    // EndTidalLine answers in raw volumes, hence the lift: a lowest volume of -2.0, a mark-5
    // volume of 0.8 and a lift of -2.6 give -1.2 + 2.6 = 1.4. A failed search leaves end at 0, so
    // the test of end against start drops the line.
    const double level = EndTidalLine(source, source.GetMark5Volume(), start, end) - lift.displayLift;
    if (level > 0.0 && end > start)
        SetLine(m_volume, EndTidalSets + i, start, level, end, level);
    else
        Empty(m_volume, EndTidalSets + i);
}

// Walks from minimum to peak through the tidal breaths until a peak reaches the highest sample.
// The span starts at the third-last tidal peak and ends half a second after the trace last lies
// below the end-tidal level before its highest sample. A failed walk leaves both times at 0, and a
// missing crossing leaves end at 0, so callers must test that end is greater than start.
void QVXDLCOChartData::FindEndTidalSpan(const QVXSourceData& trace, double baseline, double endTidalLevel,
                                        double& start, double& end)
{
    start = 0.0;
    end = 0.0;
    const std::vector<double>& volumes = Values(trace, CHAN_Volume);
    const std::vector<double>& times = Values(trace, CHAN_Time);
    if (volumes.empty() || times.size() < volumes.size())
        return;
    const int highest = int(FirstHighest(volumes));
    std::vector<int> peaks;
    int from = 0;
    for (;;)
    {
        int minimum = trace.FindLocalMinimum(CHAN_Volume, from, BREATH_TOLERANCE_L, true);
        int peak = trace.FindLocalPeak(CHAN_Volume, minimum, BREATH_TOLERANCE_L, true);
        // A peak equal to its minimum would leave the search without progress, so it ends the walk
        // with no span.
        if (minimum < 0 || peak < 0 || peak == minimum)
            return;
        if (peak >= highest && int(peaks.size()) >= TIDAL_PEAKS_NEEDED)
            break;
        // More tidal breaths than the list holds: no span.
        if (peaks.size() == MAX_TIDAL_PEAKS)
            return;
        peaks.push_back(peak);
        from = peak;
    }
    // With tidal peaks at samples 40, 90, 140 and 190 the span starts at the time of sample 90.
    start = times[size_t(peaks[peaks.size() - TIDAL_PEAKS_NEEDED])];
    for (int k = highest; k > peaks.back(); --k)
        if (volumes[size_t(k)] - baseline < endTidalLevel)
        {
            end = times[size_t(k)] + END_TIDAL_TAIL_S;
            return;
        }
}

double QVXDLCOChartData::EndTidalLine(const QVXSourceData& trace, double endTidalLevel, double& start,
                                      double& end)
{
    const std::vector<double>& volumes = Values(trace, CHAN_Volume);
    const double lowest = volumes.empty() ? 0.0 : volumes[FirstLowest(volumes)];
    FindEndTidalSpan(trace, lowest, endTidalLevel, start, end);
    return lowest + endTidalLevel;
}

// Finds the last sample before the peak that is still under 8.8 V, or the peak itself when there
// is none. For 2.0, 8.5, 9.1, 9.6 and 3.0 that is index 1, so DrawnVoltages amplifies from index 2
// on.
int QVXDLCOChartData::FindGasGainIndex(const std::vector<double>& voltages)
{
    if (voltages.empty())
        return -1;
    const int peak = int(FirstHighest(voltages));
    for (int k = peak - 1; k >= 0; --k)
        if (voltages[size_t(k)] < GAIN_THRESHOLD_V)
            return k;
    return peak;
}

std::vector<double> QVXDLCOChartData::DrawnVoltages(const std::vector<double>& voltages)
{
    const int gainIndex = FindGasGainIndex(voltages);
    std::vector<double> drawn(voltages.size());
    for (size_t k = 0; k < voltages.size(); ++k)
    {
        double v = int(k) > gainIndex ? voltages[k] * GasGain : voltages[k];
        // Limited after the gain, because amplified samples can leave the voltage range.
        drawn[k] = std::clamp(v, VoltageMin, VoltageMax);
    }
    return drawn;
}

// Takes the trough searched for from the last sample of 8.0 V or more, then the later sample with
// the smallest slope from there, so with rising times no later sample lies below the line. From
// (2.0, 0.50) the samples (2.1, 0.60), (2.2, 0.56) and (2.3, 0.65) give slopes of 1.0, 0.3 and
// 0.5, and the segment ends at 2.2 s. Without a trough the segment is returned as it was created.
QVXDLCOChartData::Segment QVXDLCOChartData::FindGasTangent(const QVXSourceData& gas)
{
    Segment segment;
    const std::vector<double>& voltages = Values(gas, CHAN_V);
    const std::vector<double>& times = Values(gas, CHAN_Time);
    const size_t count = std::min(voltages.size(), times.size());
    int lastHigh = -1;
    for (int k = int(count) - 1; k >= 0; --k)
        if (voltages[size_t(k)] >= TANGENT_THRESHOLD_V)
        {
            lastHigh = k;
            break;
        }
    const int trough = lastHigh >= 0 ? gas.FindLocalMinimum(CHAN_V, lastHigh, TANGENT_TOLERANCE_V, true) : -1;
    if (trough <= 0)
        return segment;
    segment.x0 = times[size_t(trough)];
    segment.y0 = voltages[size_t(trough)];
    double smallest = NO_SLOPE;
    for (size_t k = size_t(trough) + 1; k < count; ++k)
    {
        // An equal time would make the slope a division by zero.
        if (times[k] == segment.x0)
            continue;
        double slope = (voltages[k] - segment.y0) / (times[k] - segment.x0);
        if (slope < smallest)
        {
            smallest = slope;
            segment.x1 = times[k];
            segment.y1 = voltages[k];
            segment.valid = true;
        }
    }
    return segment;
}

void QVXDLCOChartData::SetTangentSet(const Segment& segment, int set)
{
    if (!segment.valid)
    {
        Empty(m_voltage, set);
        return;
    }
    // The segment is in raw voltages; the gain brings it to the height of the amplified part of
    // the trace.
    SetLine(m_voltage, set, segment.x0, GasGain * segment.y0, segment.x1, GasGain * segment.y1);
    m_voltage->SetDisplay(set, QVXChartData::Shown);
}

void QVXDLCOChartData::PlotPreAnalysis(const QVXDLCOGasSourceData& preAnalysis, int tangentSet)
{
    const std::vector<double>& voltages = Values(preAnalysis, CHAN_V);
    const std::vector<double>& times = Values(preAnalysis, CHAN_Time);
    const size_t count = std::min(voltages.size(), times.size());
    // The gain index is sought in the whole row, and only then is the result cut to the length
    // shared with the times.
    std::vector<double> drawn = DrawnVoltages(voltages);
    drawn.resize(count);
    m_voltage->SetXData(PreAnalysisSet, std::vector<double>(times.begin(), times.begin() + long(count)));
    m_voltage->SetYData(PreAnalysisSet, drawn);
    m_voltage->SetLastPoint(PreAnalysisSet, int(count) - 1);
    SetTangentSet(FindGasTangent(preAnalysis), tangentSet);
}

void QVXDLCOChartData::PlotGasTraces(int i, const QVXDLCOGasSourceData& gas,
                                     const QVXDLCOGasSourceData* preAnalysis)
{
    if (i < 0 || i >= Slots)
        return;
    const std::vector<double>& voltages = Values(gas, CHAN_V);
    const std::vector<double>& times = Values(gas, CHAN_Time);
    const size_t count = std::min(voltages.size(), times.size());
    std::vector<double> drawn = DrawnVoltages(voltages);
    drawn.resize(count);
    m_voltage->SetXData(GasSets + i, std::vector<double>(times.begin(), times.begin() + long(count)));
    m_voltage->SetYData(GasSets + i, drawn);
    m_voltage->SetLastPoint(GasSets + i, int(count) - 1);
    SetTangentSet(FindGasTangent(gas), GasTangentSets + i);
    // PreAnalysisSet is a single set for all slots, so the latest call decides whether it holds a
    // trace and which one, while the tangent goes to a set of the slot.
    if (preAnalysis != nullptr && preAnalysis->GetDataState() == QVXSourceData::DATA_STATE_LOADED)
        PlotPreAnalysis(*preAnalysis, PreTangentSets + i);
    else
        Empty(m_voltage, PreAnalysisSet);
}

// Counts from set 1, so set 0 has no influence, and from 0.0, so the result is not negative: a
// largest value of 6.3 gives 7, and no usable values give 0.
double QVXDLCOChartData::DataMaximum(const QVXChartData& data, int count, bool x)
{
    double largest = 0.0;
    for (int set = 1; set <= count && set < data.GetNumSets(); ++set)
        for (int point = 0; point <= data.GetLastPoint(set) && point < data.GetNumPoints(set); ++point)
        {
            double value = x ? data.GetXElement(set, point) : data.GetYElement(set, point);
            if (value != data.GetHole() && std::isfinite(value))
                largest = std::max(largest, value);
        }
    return std::ceil(largest);
}
