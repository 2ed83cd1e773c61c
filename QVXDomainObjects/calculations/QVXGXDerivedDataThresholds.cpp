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
constexpr int FALLBACK_CANDIDATE = 15;
constexpr double NO_DISTANCE = 30000.0;
constexpr int FINAL_PICK_SPAN = 6;
constexpr int RC_HALF_WINDOW = 15;
constexpr int RC_MINIMUM_BREATHS = 30;
constexpr int FAT_CURVE_MINIMUM_ROWS = 6;
constexpr int FAT_RUNNING_MEAN_ROWS = 8;
constexpr int RER_CROSSING_ROWS = 5;
constexpr double GAUSSIAN_SCALE = 0.0797884560685409;
constexpr double GAUSSIAN_EXPONENT = 0.02;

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

// Smoothing with a normal kernel of sigma 5 rows over the whole series. A
// fat oxidation below 0 counts as none; a slope keeps its sign, or every
// fall would smooth to 0 and the steepest one could not be found.
std::vector<double> GaussianSmooth(const std::vector<double>& values, size_t first, bool negativeAsZero)
{
    const size_t count = values.size();
    std::vector<double> weights(count);
    for (size_t distance = 0; distance < count; ++distance)
        weights[distance] =
            GAUSSIAN_SCALE * std::exp(-GAUSSIAN_EXPONENT * double(distance) * double(distance));
    std::vector<double> smoothed(values);
    for (size_t row = first; row < count; ++row)
    {
        double sum = 0.0;
        double weightSum = 0.0;
        for (size_t other = 0; other < count; ++other)
        {
            const double weight = weights[row > other ? row - other : other - row];
            sum += weight * (negativeAsZero ? std::max(0.0, values[other]) : values[other]);
            weightSum += weight;
        }
        smoothed[row] = weightSum == 0.0 ? 0.0 : sum / weightSum;
    }
    return smoothed;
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

int QVXGXDerivedData::DetectATDefault()
{
    // A window without a breath is no record: its zeros would pull the lines
    // and the VE/VO2 statistics.
    std::vector<BreathRecord> records;
    for (int row = std::max(m_exerciseStartBreath, 0); row < m_recoveryStartBreath && row < GetRowCount();
         ++row)
        if (!SkipsEmptyWindow(row))
            records.push_back({GetCellValue(row, 58, false), GetCellValue(row, 57, false),
                               GetCellValue(row, 60, false), GetCellValue(row, 61, false),
                               GetCellValue(row, 22, false)});
    const int count = static_cast<int>(records.size());
    if (count == 0)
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
    {
        // Too short a test for the fixed candidate: nothing is found.
        if (FALLBACK_CANDIDATE >= count)
            return 0;
        k = FALLBACK_CANDIDATE;
    }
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
                ++after;
                lastBelow = index;
            }
        if (after > 2)
        {
            int before = 0;
            for (int index = 0; index <= k; ++index)
                if (records[index].VEVO2 < threshold)
                    ++before;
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
                    ++belowThreshold;
                if (records[stop].RER < 0.78)
                    ++lowRER;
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
    const double crossing = IntersectLines(lowerRefit, upperRefit);
    if (crossing == 0.0)
        return static_cast<int>(records[0].time);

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
        c = 0;
        for (int index = 1; index < count; ++index)
            if (records[index].VO2 >= crossing)
            {
                c = index;
                break;
            }
    }

    int pick = c;
    double bestDistance = NO_DISTANCE;
    for (int index = std::max(0, c - FINAL_PICK_SPAN); index <= std::min(count - 1, c + FINAL_PICK_SPAN);
         ++index)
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
    std::vector<int> rows;
    for (int row = 0; row < static_cast<int>(m_workingRows.size()); ++row)
        if (!SkipsEmptyWindow(row))
            rows.push_back(row);
    const int rowCount = static_cast<int>(rows.size());
    if (rowCount < FAT_CURVE_MINIMUM_ROWS)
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
    auto fat = [&](int index)
    {
        const int row = rows[index];
        if (!windowRows && row >= static_cast<int>(m_sourceRows.size()))
            return 0.0;
        const float value = windowRows ? m_workingRows[row][fatColumn] : m_sourceRows[row][fatColumn];
        return value == EMPTY ? 0.0 : std::max(0.0, static_cast<double>(value));
    };

    std::vector<double> curve(static_cast<size_t>(rowCount));
    for (int index = 0; index < rowCount; ++index)
    {
        if (index < 2)
        {
            curve[index] = fat(index);
            continue;
        }
        const int first = std::max(1, index - FAT_RUNNING_MEAN_ROWS + 1);
        double sum = 0.0;
        for (int other = first; other <= index; ++other)
            sum += fat(other);
        curve[index] = sum / (index - first + 1);
    }
    curve = GaussianSmooth(curve, 0, true);

    auto timeOf = [&](int index)
    {
        const float value = m_workingRows[rows[index]][timeColumn];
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
    {
        const int first = std::max(1, index - FAT_RUNNING_MEAN_ROWS + 1);
        double sum = 0.0;
        for (int other = first; other <= index; ++other)
            sum += slope[other];
        meanSlope[index] = sum / (index - first + 1);
    }
    const std::vector<double> smoothedSlope = GaussianSmooth(meanSlope, 1, false);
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
    return static_cast<int>(timeOf(peak + (trough - peak) / 2));
}

int QVXGXDerivedData::DetectATByRERCrossing()
{
    // Five rows in a row that hold breaths: a window without one reads VO2
    // and VCO2 0, which is no RER at or below 1, and is passed over.
    int run = 0;
    int runTop = -1;
    for (int row = GetRowCount() - 1; row >= 0; row = PreviousRowWithBreaths(row))
    {
        if (SkipsEmptyWindow(row))
            continue;
        if (!(GetCellValue(row, 190, false) >= GetCellValue(row, 191, false)))
        {
            run = 0;
            continue;
        }
        if (run++ == 0)
            runTop = row;
        if (run == RER_CROSSING_ROWS)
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
    const int count = end - ATBreath;
    if (count <= 0)
        return -1;
    // The lines are fitted through the rows that hold breaths; a window
    // without one has a time but no VE/VCO2.
    std::vector<double> times;
    std::vector<double> equivalents;
    for (int breath = ATBreath; breath < end; ++breath)
        if (!SkipsEmptyWindow(breath + 1))
        {
            times.push_back(GetBreathValue(breath, 3022, false));
            equivalents.push_back(GetBreathValue(breath, 3062, false));
        }
    const int points = static_cast<int>(times.size());
    if (points == 0)
        return -1;
    int point = 0;
    if (points > RC_MINIMUM_BREATHS)
    {
        double bestRise = 0.0;
        for (int start = 0; start <= points - RC_MINIMUM_BREATHS - 1; ++start)
        {
            const double before = LineSlope(times, equivalents, static_cast<size_t>(start), RC_HALF_WINDOW);
            const double after = LineSlope(times, equivalents,
                                           static_cast<size_t>(start + RC_HALF_WINDOW + 1), RC_HALF_WINDOW);
            if (after > before && after - before > bestRise)
            {
                bestRise = after - before;
                point = start + RC_HALF_WINDOW;
            }
        }
    }
    m_readSourceRows = false;
    return static_cast<int>(times[static_cast<size_t>(point)]);
}
