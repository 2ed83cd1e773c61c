// Anaerobic-threshold and respiratory-compensation detection of
// QVXGXDerivedData.
#include "QVXGXDerivedData.h"

#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXLinearRegression.h"
#include "QVXRunningStats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Every detector reads the test's own breaths (the source rows, one a
// breath), whatever averaging the screen shows, so a threshold is a breath
// of the exercise and its minimum an amount of test.
// The default threshold's fallback candidate stands on the breath after
// this many exercise breaths: a test with no more has too few for it.
constexpr int AT_FALLBACK_BREATHS = 15;
// Its final pick looks this many breaths either side of the crossing.
constexpr int AT_PICK_SPAN_BREATHS = 6;
// The compensation point needs this many breaths on either side for the
// slopes of VE/VCO2 before and after it.
constexpr int RC_SLOPE_BREATHS = 15;
constexpr int FAT_CURVE_MINIMUM_BREATHS = 6;
constexpr int FAT_RUNNING_MEAN_BREATHS = 8;
// VO2 at or above VCO2 for this many breaths in a row.
constexpr int RER_CROSSING_BREATHS = 5;
// A slope needs two points, however many breaths each holds.
constexpr int LINE_POINTS = 2;
constexpr double NO_DISTANCE = 30000.0;
// The share of the largest VO2 that a breath at the end of the ramp still
// reaches; recovery soon falls below it.
constexpr double PEAK_VO2_SHARE = 0.9;
// A point is stored as its breath's own time, in the whole seconds every
// reader finds the breath by.
int BreathSeconds(double time)
{
    return RoundFloatToInt(static_cast<float>(time));
}

// A normal kernel of sigma 5 breaths.
constexpr double GAUSSIAN_SCALE = 0.0797884560685409;
constexpr double GAUSSIAN_EXPONENT = 0.02;

// The points a detector reads, in order, with the breaths each holds.
class BreathScale
{
public:
    void Add(int breaths) { m_before.push_back(m_before.back() + std::max(breaths, 0)); }
    int Points() const { return static_cast<int>(m_before.size()) - 1; }
    int Total() const { return m_before.back(); }
    // Breaths held by the points first .. last - 1.
    int Between(int first, int last) const { return m_before[last] - m_before[first]; }
    // Breaths before the point: where it stands in the test.
    int Position(int point) const { return m_before[point]; }
    // The point holding breath number breath (from 0); -1 past the last.
    int PointHolding(int breath) const
    {
        for (int point = 0; point < Points(); ++point)
            if (m_before[point + 1] > breath)
                return point;
        return -1;
    }
    // The first of the fewest points just before point that hold breaths
    // breaths and make a line; -1 when there are not so many.
    int WindowBefore(int point, int breaths) const
    {
        for (int first = point - 1; first >= 0; --first)
            if (point - first >= LINE_POINTS && Between(first, point) >= breaths)
                return first;
        return -1;
    }
    // One past the last of the fewest points just after point that hold
    // breaths breaths and make a line; -1 when there are not so many.
    int WindowAfter(int point, int breaths) const
    {
        for (int end = point + 2; end <= Points(); ++end)
            if (end - point - 1 >= LINE_POINTS && Between(point + 1, end) >= breaths)
                return end;
        return -1;
    }
    // Breaths from point to the nearest breath of other.
    int Distance(int point, int other) const
    {
        if (other < point)
            return Between(other + 1, point) + 1;
        if (other > point)
            return Between(point + 1, other) + 1;
        return 0;
    }

private:
    std::vector<int> m_before{0};
};

struct BreathRecord
{
    double VO2 = 0.0;
    double VCO2 = 0.0;
    double RER = 0.0;
    double VEVO2 = 0.0;
    double time = 0.0;
};

struct Line
{
    double slope = 0.0;
    double intercept = 0.0;
};

// The reduced-major-axis line through two series; its slope is never
// negative.
Line FitAxisLine(const QVXRunningStats& x, const QVXRunningStats& y)
{
    Line line;
    if (x.count == 0.0)
        return line;
    const double spreadX = x.GetStdDev();
    line.slope = spreadX == 0.0 ? 0.0 : y.GetStdDev() / spreadX;
    line.intercept = (y.sum - line.slope * x.sum) / x.count;
    return line;
}

double IntersectLines(const Line& first, const Line& second)
{
    if (first.slope == second.slope)
        return 0.0;
    return (second.intercept - first.intercept) / (first.slope - second.slope);
}

// Least-squares slope of points first .. first + count - 1.
double LineSlope(const std::vector<double>& x, const std::vector<double>& y, size_t first, size_t count)
{
    QVXLinearRegression fit;
    for (size_t index = first; index < first + count; ++index)
        fit.AddPoint(x[index], y[index]);
    double slope = 0.0;
    double intercept = 0.0;
    fit.GetLine(slope, intercept);
    return slope;
}

// Smoothing with a normal kernel of sigma 5 breaths over the whole series,
// each point at its place in the test. A fat oxidation below 0 counts as
// none; a slope keeps its sign, or every fall would smooth to 0 and the
// steepest one could not be found.
std::vector<double> GaussianSmooth(const std::vector<double>& values, const BreathScale& scale, size_t first,
                                   bool negativeAsZero)
{
    const size_t count = values.size();
    std::vector<double> weights(static_cast<size_t>(scale.Total()) + 1);
    for (size_t distance = 0; distance < weights.size(); ++distance)
        weights[distance] =
            GAUSSIAN_SCALE * std::exp(-GAUSSIAN_EXPONENT * double(distance) * double(distance));
    std::vector<double> smoothed(values);
    for (size_t row = first; row < count; ++row)
    {
        double sum = 0.0;
        double weightSum = 0.0;
        const int place = scale.Position(static_cast<int>(row));
        for (size_t other = 0; other < count; ++other)
        {
            const double weight =
                weights[static_cast<size_t>(std::abs(place - scale.Position(static_cast<int>(other))))];
            sum += weight * (negativeAsZero ? std::max(0.0, values[other]) : values[other]);
            weightSum += weight;
        }
        smoothed[row] = weightSum == 0.0 ? 0.0 : sum / weightSum;
    }
    return smoothed;
}

// The mean of the values of index and the points before it that hold the
// last breaths breaths, never point 0.
double RunningMean(const std::vector<double>& values, const BreathScale& scale, int index, int breaths)
{
    int first = index;
    while (first > 1 && scale.Between(first, index + 1) < breaths)
        --first;
    double sum = 0.0;
    for (int other = first; other <= index; ++other)
        sum += values[static_cast<size_t>(other)];
    return sum / (index - first + 1);
}
} // namespace

int QVXGXDerivedData::DetectAT()
{
    switch (s_ATMethod.load())
    {
    case 1:
        return DetectATByFatOxidation();
    case 2:
        return DetectATByRERCrossing();
    default:
        return DetectATDefault();
    }
}

double QVXGXDerivedData::SourceValue(int row, int calc) const
{
    const float value = m_sourceRows[static_cast<size_t>(row)][static_cast<size_t>(CalcToColumn(calc))];
    return value == EMPTY ? 0.0 : static_cast<double>(value);
}

int QVXGXDerivedData::SourceRowReachingTime(int seconds) const
{
    // The seconds reached never fall from one source row to the next.
    const auto reached =
        std::lower_bound(m_sourceSecondsReached.begin() + std::min<size_t>(1, m_sourceSecondsReached.size()),
                         m_sourceSecondsReached.end(), seconds);
    if (reached == m_sourceSecondsReached.end())
        return -1;
    return static_cast<int>(reached - m_sourceSecondsReached.begin());
}

QVXGXDerivedData::RampRows QVXGXDerivedData::FindRampRows() const
{
    RampRows ramp;
    const int rowCount = GetSourceRowCount();
    ramp.first = SourceRowReachingTime(m_GXTest->GetStartExerciseTime());
    if (ramp.first < 1)
        return {};
    // Start Rec not pressed: the exercise runs to the last breath.
    int end = rowCount;
    if (m_GXTest->GetStartRecoveryTime() > 0)
    {
        const int recovery = SourceRowReachingTime(m_GXTest->GetStartRecoveryTime());
        if (recovery >= 0)
            end = recovery;
    }
    if (end <= ramp.first)
        return {};
    // Breaths after the ramp and before a late Start Rec are recovery
    // breaths: the ramp ends where the work stops rising or at the largest
    // VO2, which recovery only lowers.
    double highestWork = 0.0;
    int lastRising = -1;
    double highestVO2 = -1.0;
    int largestVO2 = ramp.first;
    for (int row = ramp.first; row < end; ++row)
    {
        const double work = SourceValue(row, 73);
        if (work > 0.0 && work >= highestWork)
        {
            highestWork = work;
            lastRising = row;
        }
        const double VO2 = SourceValue(row, 58);
        if (VO2 > highestVO2)
        {
            highestVO2 = VO2;
            largestVO2 = row;
        }
    }
    if (lastRising < 0)
    {
        ramp.last = largestVO2;
        return ramp;
    }
    // A bike may go on ramping its load until a late Start Rec while the
    // patient has stopped: the ramp then ends with the last breath whose
    // VO2 still stands near the largest (a breath's scatter aside).
    int nearPeak = largestVO2;
    for (int row = largestVO2; row < end; ++row)
        if (SourceValue(row, 58) >= PEAK_VO2_SHARE * highestVO2)
            nearPeak = row;
    ramp.last = std::min(lastRising, nearPeak);
    return ramp;
}

int QVXGXDerivedData::DetectATDefault()
{
    const RampRows ramp = FindRampRows();
    std::vector<BreathRecord> records;
    BreathScale scale;
    for (int row = ramp.first; row <= ramp.last; ++row)
    {
        records.push_back({SourceValue(row, 58), SourceValue(row, 57), SourceValue(row, 60),
                           SourceValue(row, 61), SourceValue(row, 22)});
        scale.Add(1);
    }
    const int count = static_cast<int>(records.size());
    if (scale.Total() <= AT_FALLBACK_BREATHS)
        return 0;
    QVXRunningStats ventilatory;
    for (const BreathRecord& record : records)
        ventilatory.Add(record.VEVO2);

    QVXRunningStats x1, y1;
    for (const BreathRecord& record : records)
        if (record.RER > 0.71 && record.RER < 0.97)
        {
            x1.Add(record.VO2);
            y1.Add(record.VCO2);
        }
    const Line line1 = FitAxisLine(x1, y1);
    const double meanY1 = y1.GetMean();
    const double spreadY1 = y1.GetStdDev();
    QVXRunningStats x2, y2;
    for (const BreathRecord& record : records)
        if (record.RER > 0.71 && record.RER < 0.93 && record.VCO2 > meanY1 - spreadY1 &&
            record.VCO2 < meanY1 + spreadY1)
        {
            x2.Add(record.VO2);
            y2.Add(record.VCO2);
        }
    const Line line2 = FitAxisLine(x2, y2);
    const Line lower = line1.slope - line2.slope > 0.02 ? line2 : line1;

    const double upperLimit = y2.GetMean() + y2.GetStdDev();
    QVXLinearRegression overTime;
    QVXRunningStats x3, y3;
    for (const BreathRecord& record : records)
    {
        overTime.AddPoint(record.time, record.VO2);
        if (record.VCO2 > upperLimit)
        {
            x3.Add(record.VO2);
            y3.Add(record.VCO2);
        }
    }
    const Line upper = FitAxisLine(x3, y3);
    const double firstCrossing = IntersectLines(lower, upper);

    double slopeOverTime = 0.0;
    double interceptOverTime = 0.0;
    overTime.GetLine(slopeOverTime, interceptOverTime);
    if (slopeOverTime <= 0.0)
        return 0;
    const double firstTime = (firstCrossing - interceptOverTime) / slopeOverTime;

    int candidate = -1;
    for (int index = 2; index < count; ++index)
        if (records[index].time >= firstTime)
        {
            candidate = index;
            break;
        }
    int k = candidate;
    if (candidate < 0)
        k = scale.PointHolding(AT_FALLBACK_BREATHS);
    else if (records[k].VO2 < firstCrossing)
    {
        while (k < count && records[k].VO2 < firstCrossing)
            ++k;
        if (k >= count)
            k = candidate;
    }
    else
    {
        while (k > 1 && records[k].VO2 > firstCrossing)
            --k;
        if (k <= 1)
            k = candidate;
    }

    const double mean = ventilatory.GetMean();
    const double spread = ventilatory.GetStdDev();
    const double lowest = ventilatory.minimum;
    if (mean - lowest != 0.0 && (mean - lowest - spread) / (mean - lowest) > 0.15)
    {
        const double threshold = mean - spread;
        int after = 0;
        int lastBelow = k;
        for (int index = k + 1; index < count; ++index)
            if (records[index].VEVO2 < threshold)
            {
                after += scale.Between(index, index + 1);
                lastBelow = index;
            }
        if (after > 2)
        {
            int before = 0;
            for (int index = 0; index <= k; ++index)
                if (records[index].VEVO2 < threshold)
                    before += scale.Between(index, index + 1);
            if (after > before)
                for (int index = k + 1; index <= lastBelow; ++index)
                    if (records[index].VEVO2 < records[k].VEVO2)
                        k = index;
        }
        else
        {
            int belowThreshold = 0;
            int lowRER = 0;
            int stop = k - 1;
            for (; stop >= 1; --stop)
            {
                if (records[stop].VEVO2 < threshold)
                    belowThreshold += scale.Between(stop, stop + 1);
                if (records[stop].RER < 0.78)
                    lowRER += scale.Between(stop, stop + 1);
                if (belowThreshold > 4 || lowRER > 5 || stop == 1)
                    break;
            }
            if (stop >= 1 && belowThreshold > 4 && lowRER <= 5)
                k = stop;
        }
    }

    QVXRunningStats upperX, upperY, lowerX, lowerY;
    for (int index = k; index < count; ++index)
    {
        upperX.Add(records[index].VO2);
        upperY.Add(records[index].VCO2);
    }
    for (int index = 0; index <= k; ++index)
    {
        lowerX.Add(records[index].VO2);
        lowerY.Add(records[index].VCO2);
    }
    const Line upperRefit = FitAxisLine(upperX, upperY);
    Line lowerRefit = FitAxisLine(lowerX, lowerY);
    if (lowerRefit.slope < 0.85)
    {
        lowerRefit.slope = 0.85;
        lowerRefit.intercept = (lowerY.sum - 0.85 * lowerX.sum) / lowerX.count;
    }
    else if (lowerRefit.slope > 1.0)
    {
        lowerRefit.slope = 1.0;
        lowerRefit.intercept = (lowerY.sum - lowerX.sum) / lowerX.count;
    }
    // Parallel lines do not cross: no threshold, not the exercise start.
    const double crossing = IntersectLines(lowerRefit, upperRefit);
    if (crossing == 0.0)
        return 0;

    int c = -1;
    if (slopeOverTime > 0.0)
    {
        const double crossingTime = (crossing - interceptOverTime) / slopeOverTime;
        c = count;
        for (int index = 1; index < count; ++index)
            if (records[index].time >= crossingTime)
            {
                c = index;
                break;
            }
        if (c < count)
        {
            if (records[c].VO2 < crossing)
                while (c < count - 1 && records[c].VO2 < crossing)
                    ++c;
            else
                while (c > 0 && records[c].VO2 > crossing)
                    --c;
        }
        while (c < count && records[c].RER < 0.8)
            ++c;
    }
    if (c <= 0 || c >= count)
    {
        // Lines that cross above every VO2 of the test cross after it: no
        // threshold, not the exercise start.
        c = 0;
        for (int index = 1; index < count && c == 0; ++index)
            if (records[index].VO2 >= crossing)
                c = index;
        if (c == 0)
            return 0;
    }

    int pick = c;
    double bestDistance = NO_DISTANCE;
    int firstPick = c;
    while (firstPick > 0 && scale.Distance(c, firstPick - 1) <= AT_PICK_SPAN_BREATHS)
        --firstPick;
    int lastPick = c;
    while (lastPick < count - 1 && scale.Distance(c, lastPick + 1) <= AT_PICK_SPAN_BREATHS)
        ++lastPick;
    for (int index = firstPick; index <= lastPick; ++index)
    {
        const BreathRecord& record = records[index];
        const double distance = std::fabs(record.VO2 - crossing);
        if (record.RER >= 0.79 && record.RER <= 0.99 && distance < bestDistance)
        {
            bestDistance = distance;
            pick = index;
        }
    }
    return BreathSeconds(records[pick].time);
}

int QVXGXDerivedData::DetectATByFatOxidation()
{
    const RampRows ramp = FindRampRows();
    const int rowCount = std::max(0, ramp.last - ramp.first + 1);
    if (rowCount < FAT_CURVE_MINIMUM_BREATHS)
        return 0;
    BreathScale scale;
    for (int index = 0; index < rowCount; ++index)
        scale.Add(1);
    auto rowOf = [&ramp](int index) { return ramp.first + index; };
    std::vector<double> fat(static_cast<size_t>(rowCount));
    for (int index = 0; index < rowCount; ++index)
        fat[static_cast<size_t>(index)] = std::max(0.0, SourceValue(rowOf(index), 86));

    std::vector<double> curve(fat);
    for (int index = 2; index < rowCount; ++index)
        curve[static_cast<size_t>(index)] = RunningMean(fat, scale, index, FAT_RUNNING_MEAN_BREATHS);
    curve = GaussianSmooth(curve, scale, 0, true);

    auto timeOf = [&](int index) { return SourceValue(rowOf(index), 22); };
    std::vector<double> slope(static_cast<size_t>(rowCount), 0.0);
    for (int index = 1; index < rowCount; ++index)
    {
        const double elapsed = timeOf(index) - timeOf(index - 1);
        slope[index] = elapsed == 0.0 ? 0.0 : (curve[index] - curve[index - 1]) / elapsed;
    }
    std::vector<double> meanSlope(slope);
    for (int index = 2; index < rowCount; ++index)
        meanSlope[static_cast<size_t>(index)] = RunningMean(slope, scale, index, FAT_RUNNING_MEAN_BREATHS);
    std::vector<double> fall = GaussianSmooth(meanSlope, scale, 1, false);
    double smallest = EMPTY;
    for (int index = 1; index < rowCount; ++index)
        smallest = std::min(smallest, fall[index]);
    for (double& value : fall)
        value -= smallest;
    // The curves are shown on the rows that hold their breaths.
    const int curveColumn = CalcToColumn(209);
    const int slopeColumn = CalcToColumn(208);
    for (int index = 0; index < rowCount; ++index)
    {
        const int row = WorkingRowHolding(rowOf(index));
        if (row < 0)
            continue;
        m_workingRows[static_cast<size_t>(row)][curveColumn] = static_cast<float>(curve[index]);
        m_workingRows[static_cast<size_t>(row)][slopeColumn] = static_cast<float>(fall[index]);
    }

    int peak = 0;
    double best = -EMPTY;
    for (int index = 0; index < rowCount; ++index)
    {
        const double RER = SourceValue(rowOf(index), 60);
        const double weighted = RER * RER * RER * curve[index];
        if (weighted > best)
        {
            best = weighted;
            peak = index;
        }
    }
    int trough = peak;
    for (int index = peak; index < rowCount; ++index)
        if (fall[index] < fall[trough])
            trough = index;
    if (trough == peak)
        return 0;
    // Half-way in the test from the peak to the steepest fall.
    const int middle = (scale.Position(peak) + scale.Position(trough)) / 2;
    int halfWay = peak;
    while (halfWay < trough && scale.Position(halfWay + 1) <= middle)
        ++halfWay;
    return BreathSeconds(timeOf(halfWay));
}

int QVXGXDerivedData::DetectATByRERCrossing()
{
    // Breaths in a row that hold VO2 at or above VCO2, from the end of the
    // ramp back.
    const RampRows ramp = FindRampRows();
    int run = 0;
    int runTop = -1;
    for (int row = ramp.last; row >= ramp.first; --row)
    {
        if (!(SourceValue(row, 190) >= SourceValue(row, 191)))
        {
            run = 0;
            runTop = -1;
            continue;
        }
        if (runTop < 0)
            runTop = row;
        if (++run >= RER_CROSSING_BREATHS)
            return BreathSeconds(SourceValue(runTop, 22));
    }
    return 0;
}

int QVXGXDerivedData::DetectRC()
{
    const int32_t thresholdSeconds = m_GXTest->GetATElapsedTime();
    if (thresholdSeconds <= 0)
        return -1;
    const RampRows ramp = FindRampRows();
    const int thresholdRow = SourceRowReachingTime(thresholdSeconds);
    if (thresholdRow < 1 || thresholdRow >= ramp.last)
        return -1;
    std::vector<double> times;
    std::vector<double> equivalents;
    BreathScale scale;
    for (int row = std::max(thresholdRow, ramp.first); row <= ramp.last; ++row)
    {
        times.push_back(SourceValue(row, 22));
        equivalents.push_back(SourceValue(row, 62));
        scale.Add(1);
    }
    // Where VE/VCO2 bends up most; with too few breaths on either side, or
    // no bend, there is no compensation point (never the threshold's time).
    int point = -1;
    double bestRise = 0.0;
    for (int candidate = 0; candidate < scale.Points(); ++candidate)
    {
        const int first = scale.WindowBefore(candidate, RC_SLOPE_BREATHS);
        const int last = scale.WindowAfter(candidate, RC_SLOPE_BREATHS);
        if (first < 0 || last < 0)
            continue;
        const double before =
            LineSlope(times, equivalents, static_cast<size_t>(first), static_cast<size_t>(candidate - first));
        const double after = LineSlope(times, equivalents, static_cast<size_t>(candidate + 1),
                                       static_cast<size_t>(last - candidate - 1));
        if (after > before && after - before > bestRise)
        {
            bestRise = after - before;
            point = candidate;
        }
    }
    return point < 0 ? -1 : BreathSeconds(times[static_cast<size_t>(point)]);
}
