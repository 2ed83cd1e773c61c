// Anaerobic-threshold and respiratory-compensation detection of
// QVXGXDerivedData.
#include "QVXGXDerivedData.h"

#include "QVXGXTest.h"
#include "QVXLinearRegression.h"
#include "QVXRunningStats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// What each detector needs and looks at is counted in breaths of the test,
// never in rows: on rows that stand for one breath each a point is a breath,
// a row of a time window holds the breaths of its window. So a detector
// reads the same stretch of test on every averaging, and one without the
// stretch it needs finds nothing rather than another point.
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
    int seconds = 0;
    switch (s_ATMethod.load())
    {
    case 1:
        seconds = DetectATByFatOxidation();
        break;
    case 2:
        seconds = DetectATByRERCrossing();
        break;
    default:
        seconds = DetectATDefault();
        break;
    }
    m_readSourceRows = false;
    return seconds;
}

// Rows of windows shorter than their step leave breaths out between them;
// a point may lie among those, and no row there stands for it.
bool QVXGXDerivedData::HoldEveryBreath(const std::vector<HeldBreaths>& held, int firstRow, int lastRow)
{
    for (int row = std::max(firstRow, 0) + 1; row <= lastRow && row < static_cast<int>(held.size()); ++row)
        if (held[row].first != held[row - 1].first + held[row - 1].count)
            return false;
    return true;
}

std::vector<QVXGXDerivedData::HeldBreaths> QVXGXDerivedData::BreathsHeldByWorkingRows() const
{
    const int rowCount = static_cast<int>(m_workingRows.size());
    std::vector<HeldBreaths> held(static_cast<size_t>(rowCount));
    const int type = m_avgType.GetType();
    if (type != GX_AVG_TIME && type != GX_AVG_DATA_WINDOWS && type != GX_AVG_SECOND_BY_SECOND)
    {
        for (int row = 0; row < rowCount; ++row)
            held[static_cast<size_t>(row)] = {row, 1};
        return held;
    }
    if (rowCount == 0)
        return held;
    // Row 0 is the first record; the windows hold the breaths after it whose
    // times they span.
    std::vector<float> times;
    for (int row = 1; row < GetSourceRowCount(); ++row)
        times.push_back(SourceTime(row));
    std::sort(times.begin(), times.end());
    auto firstFrom = [&](double seconds)
    { return 1 + static_cast<int>(std::lower_bound(times.begin(), times.end(), seconds) - times.begin()); };
    auto firstAfter = [&](double seconds)
    { return 1 + static_cast<int>(std::upper_bound(times.begin(), times.end(), seconds) - times.begin()); };
    const int timeColumn = CalcToColumn(22);
    held[0] = {0, 1};
    for (int row = 1; row < rowCount; ++row)
    {
        const double time = m_workingRows[static_cast<size_t>(row)][static_cast<size_t>(timeColumn)];
        int first = firstAfter(time);
        int end = first;
        if (type == GX_AVG_TIME)
        {
            // A bin is named by its end (the last breath's time for the last
            // bin) and holds from its first breath on.
            if (HoldsBreaths(row))
                first = firstFrom(m_rowBreaths[static_cast<size_t>(row)].firstBreathTime);
        }
        else if (type == GX_AVG_SECOND_BY_SECOND)
        {
            // Named by the middle of its ten seconds.
            first = firstFrom(time - 5.0);
            end = firstFrom(time + 5.0);
        }
        else if (static_cast<size_t>(row - 1) < m_workingRowsDataWindows.size())
        {
            const auto& [windowStart, windowEnd] = m_workingRowsDataWindows[static_cast<size_t>(row - 1)];
            first = firstFrom(windowStart);
            end = firstAfter(windowEnd);
        }
        held[static_cast<size_t>(row)] = {first, std::max(0, end - first)};
    }
    return held;
}

int QVXGXDerivedData::DetectATDefault()
{
    // A window without a breath is no record: its zeros would pull the lines
    // and the VE/VO2 statistics.
    const std::vector<HeldBreaths> held = BreathsHeldByWorkingRows();
    const int firstRow = std::max(m_exerciseStartBreath, 0);
    const int endRow = std::min(m_recoveryStartBreath, GetRowCount());
    if (!HoldEveryBreath(held, firstRow, endRow - 1))
        return 0;
    std::vector<BreathRecord> records;
    BreathScale scale;
    for (int row = firstRow; row < endRow; ++row)
        if (!SkipsEmptyWindow(row))
        {
            records.push_back({GetCellValue(row, 58, false), GetCellValue(row, 57, false),
                               GetCellValue(row, 60, false), GetCellValue(row, 61, false),
                               GetCellValue(row, 22, false)});
            scale.Add(held[static_cast<size_t>(row)].count);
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
    return static_cast<int>(records[pick].time);
}

int QVXGXDerivedData::DetectATByFatOxidation()
{
    // The curve runs over the rows that hold breaths: a window without one
    // has no fat oxidation or RER and no place on it.
    const std::vector<HeldBreaths> held = BreathsHeldByWorkingRows();
    if (!HoldEveryBreath(held, 0, static_cast<int>(held.size()) - 1))
        return 0;
    std::vector<int> rows;
    BreathScale scale;
    for (int row = 0; row < static_cast<int>(m_workingRows.size()); ++row)
        if (!SkipsEmptyWindow(row))
        {
            rows.push_back(row);
            scale.Add(held[static_cast<size_t>(row)].count);
        }
    const int rowCount = static_cast<int>(rows.size());
    if (scale.Total() < FAT_CURVE_MINIMUM_BREATHS)
        return 0;
    const int fatColumn = CalcToColumn(86);
    const int curveColumn = CalcToColumn(209);
    const int slopeColumn = CalcToColumn(208);
    const int timeColumn = CalcToColumn(22);
    // Rows of breaths read each breath's own fat oxidation; rows of time
    // windows, not one per breath, read their window's.
    const int averageType = m_avgType.GetType();
    const bool windowRows = averageType == GX_AVG_TIME || averageType == GX_AVG_DATA_WINDOWS ||
                            averageType == GX_AVG_SECOND_BY_SECOND;
    std::vector<double> fat(static_cast<size_t>(rowCount));
    for (int index = 0; index < rowCount; ++index)
    {
        const int row = rows[static_cast<size_t>(index)];
        if (!windowRows && row >= static_cast<int>(m_sourceRows.size()))
            continue;
        const float value = windowRows ? m_workingRows[row][fatColumn] : m_sourceRows[row][fatColumn];
        fat[static_cast<size_t>(index)] = value == EMPTY ? 0.0 : std::max(0.0, static_cast<double>(value));
    }

    std::vector<double> curve(fat);
    for (int index = 2; index < rowCount; ++index)
        curve[static_cast<size_t>(index)] = RunningMean(fat, scale, index, FAT_RUNNING_MEAN_BREATHS);
    curve = GaussianSmooth(curve, scale, 0, true);

    auto timeOf = [&](int index)
    {
        const float value = m_workingRows[rows[static_cast<size_t>(index)]][timeColumn];
        return value == EMPTY ? 0.0 : static_cast<double>(value);
    };
    std::vector<double> slope(static_cast<size_t>(rowCount), 0.0);
    for (int index = 1; index < rowCount; ++index)
    {
        const double elapsed = timeOf(index) - timeOf(index - 1);
        slope[index] = elapsed == 0.0 ? 0.0 : (curve[index] - curve[index - 1]) / elapsed;
    }
    std::vector<double> meanSlope(slope);
    for (int index = 2; index < rowCount; ++index)
        meanSlope[static_cast<size_t>(index)] = RunningMean(slope, scale, index, FAT_RUNNING_MEAN_BREATHS);
    const std::vector<double> smoothedSlope = GaussianSmooth(meanSlope, scale, 1, false);
    double smallest = EMPTY;
    for (int index = 1; index < rowCount; ++index)
        smallest = std::min(smallest, smoothedSlope[index]);
    for (int index = 0; index < rowCount; ++index)
    {
        m_workingRows[rows[index]][curveColumn] = static_cast<float>(curve[index]);
        m_workingRows[rows[index]][slopeColumn] = static_cast<float>(smoothedSlope[index] - smallest);
    }

    int peak = 1;
    double best = -EMPTY;
    for (int index = 1; index < rowCount; ++index)
    {
        const double RER = GetCellValue(rows[index], 60, false);
        const double weighted = RER * RER * RER * curve[index];
        if (weighted > best)
        {
            best = weighted;
            peak = index;
        }
    }
    int trough = peak;
    for (int index = peak; index < rowCount; ++index)
        if (m_workingRows[rows[index]][slopeColumn] < m_workingRows[rows[trough]][slopeColumn])
            trough = index;
    if (trough == peak)
        return 0;
    // Half-way in the test from the peak to the steepest fall.
    const int middle = (scale.Position(peak) + scale.Position(trough)) / 2;
    int halfWay = peak;
    while (halfWay < trough && scale.Position(halfWay + 1) <= middle)
        ++halfWay;
    return static_cast<int>(timeOf(halfWay));
}

int QVXGXDerivedData::DetectATByRERCrossing()
{
    // Breaths in a row that hold VO2 at or above VCO2, from the end of the
    // test: a window without a breath reads VO2 and VCO2 0, which is no RER
    // at or below 1, and is passed over.
    const std::vector<HeldBreaths> held = BreathsHeldByWorkingRows();
    if (!HoldEveryBreath(held, 0, static_cast<int>(held.size()) - 1))
        return 0;
    int run = 0;
    int runTop = -1;
    for (int row = GetRowCount() - 1; row >= 0; row = PreviousRowWithBreaths(row))
    {
        if (SkipsEmptyWindow(row))
            continue;
        if (!(GetCellValue(row, 190, false) >= GetCellValue(row, 191, false)))
        {
            run = 0;
            runTop = -1;
            continue;
        }
        if (runTop < 0)
            runTop = row;
        run += held[static_cast<size_t>(row)].count;
        if (run >= RER_CROSSING_BREATHS)
            return static_cast<int>(GetCellValue(runTop, 22, false));
    }
    return 0;
}

int QVXGXDerivedData::DetectRC()
{
    const int ATBreath = GetATBreath();
    if (ATBreath <= 0)
        return -1;
    int end = GetRecoveryStartBreath();
    if (end == 0)
        end = GetBreathCount();
    if (end - ATBreath <= 0)
        return -1;
    const std::vector<HeldBreaths> held = BreathsHeldByWorkingRows();
    if (!HoldEveryBreath(held, ATBreath + 1, end))
        return -1;
    // The lines are fitted through the rows that hold breaths; a window
    // without one has a time but no VE/VCO2.
    std::vector<double> times;
    std::vector<double> equivalents;
    BreathScale scale;
    for (int breath = ATBreath; breath < end; ++breath)
        if (!SkipsEmptyWindow(breath + 1))
        {
            times.push_back(GetBreathValue(breath, 3022, false));
            equivalents.push_back(GetBreathValue(breath, 3062, false));
            scale.Add(held[static_cast<size_t>(breath + 1)].count);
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
    m_readSourceRows = false;
    return point < 0 ? -1 : static_cast<int>(times[static_cast<size_t>(point)]);
}
