// The averaging types and the real-time new breath of QVXGXDerivedData.
#include "QVXGXDerivedData.h"

#include "QVXAssert.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr int RUNNING_MEAN_BREATHS = 8;
constexpr int REAL_TIME_RUNNING_MINIMUM_ROWS = 4;
constexpr int REAL_TIME_SORTED_MINIMUM_ROWS = 2;
constexpr int TIME_WINDOW_BREATHS = 40;
constexpr int SORT_KEY_CALC = 2;
constexpr int TIME_CALC = 22;
// The smoothed heart rate of a row reads up to this many rows around it.
constexpr int HEART_RATE_WINDOW = 7;
// A second-by-second test longer than a day is taken as broken time data.
constexpr double LONGEST_SECOND_BY_SECOND_TEST = 86400.0;

// Ascending exchange sort: each position takes the first strictly smaller
// key that a later position offers, so rows of equal keys may change order.
template <typename Entry> void ExchangeSort(std::vector<Entry>& entries)
{
    for (size_t first = 0; first < entries.size(); ++first)
        for (size_t later = first + 1; later < entries.size(); ++later)
            if (entries[later].key < entries[first].key)
                std::swap(entries[first], entries[later]);
}

struct KeyedRow
{
    double key = 0.0;
    int row = 0;
};
} // namespace

void QVXGXDerivedData::ApplyAveraging()
{
    BuildSourceRows();
    const int type = m_avgType.GetType();
    switch (type)
    {
    case GX_AVG_TIME:
        AverageTime();
        return;
    case GX_AVG_SECOND_BY_SECOND:
        AverageSecondBySecond();
        return;
    case GX_AVG_DATA_WINDOWS:
        AverageDataWindows();
        return;
    default:
        break;
    }
    CopySourceToWorkingRows();
    switch (type)
    {
    case GX_AVG_NONE:
        break;
    case GX_AVG_MID_5_OF_7:
        AverageMiddleFiveOfSeven(false);
        break;
    case GX_AVG_MEDIAN_OF_7:
        AverageMedianOfSeven(false);
        break;
    case GX_AVG_TIME_WINDOW_40:
        AverageTimeWindow40();
        break;
    case GX_AVG_RUNNING_8:
        AverageRunning8(false);
        break;
    default:
        QVX_REPORT("Invalid average type: %d.", type);
        AverageRunning8(false);
        break;
    }
}

void QVXGXDerivedData::CopySourceToWorkingRows()
{
    m_workingRows = m_sourceRows;
    for (Row& row : m_workingRows)
        for (int column = 0; column < CALC_COUNT; ++column)
            if (m_calcFlags[column].recompute)
                row[column] = EMPTY;
}

void QVXGXDerivedData::RebuildWorkingRows(const std::vector<Row>& records)
{
    m_workingRows.clear();
    if (m_sourceRows.empty())
        return;
    m_workingRows.reserve(records.size() + 1);
    m_workingRows.push_back(m_sourceRows[0]);
    for (const Row& record : records)
    {
        Row row = EmptyRow();
        for (int column = 0; column < CALC_COUNT; ++column)
            if (!m_calcFlags[column].recompute)
                row[column] = record[column];
        m_workingRows.push_back(row);
    }
}

void QVXGXDerivedData::AverageRows(void (QVXGXDerivedData::*averageRow)(int), bool realTime,
                                   int realTimeMinimum, int firstRow)
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    if (realTime)
    {
        if (rowCount >= realTimeMinimum)
            (this->*averageRow)(rowCount - 1);
        return;
    }
    for (int row = firstRow; row < rowCount; ++row)
        (this->*averageRow)(row);
}

void QVXGXDerivedData::AverageRunning8(bool realTime)
{
    AverageRows(&QVXGXDerivedData::AverageRunning8Row, realTime, REAL_TIME_RUNNING_MINIMUM_ROWS, 2);
}

void QVXGXDerivedData::AverageRunning8Row(int row)
{
    if (row >= static_cast<int>(m_workingRows.size()))
        return;
    const int first = std::max(1, row - RUNNING_MEAN_BREATHS + 1);
    const double count = row - first + 1;
    for (int column = 0; column < CALC_COUNT; ++column)
    {
        if (!m_calcFlags[column].averaged)
            continue;
        double sum = 0.0;
        for (int index = first; index <= row; ++index)
            sum += m_sourceRows[index][column];
        m_workingRows[row][column] = static_cast<float>(sum / count);
    }
}

void QVXGXDerivedData::AverageMiddleFiveOfSeven(bool realTime)
{
    AverageRows(&QVXGXDerivedData::AverageMiddleFiveOfSevenRow, realTime, REAL_TIME_SORTED_MINIMUM_ROWS, 1);
}

void QVXGXDerivedData::AverageMiddleFiveOfSevenRow(int row)
{
    if (row <= 2 || row >= static_cast<int>(m_workingRows.size()))
        return;
    const int count = row <= 5 ? row : std::min(row, 7);
    std::vector<KeyedRow> window;
    for (int index = row; index > row - count; --index)
        window.push_back({m_sourceRows[index][CalcToColumn(SORT_KEY_CALC)], index});
    ExchangeSort(window);

    for (int column = 0; column < CALC_COUNT; ++column)
    {
        if (!m_calcFlags[column].averaged)
            continue;
        double sum = 0.0;
        for (int position = 1; position <= count - 2; ++position)
            sum += m_sourceRows[window[position].row][column];
        m_workingRows[row][column] = static_cast<float>(sum / (count - 2));
    }

    // Heart rate and treadmill work lose their two most deviant values of
    // the window instead.
    for (int calc : {68, 71})
    {
        const int column = CalcToColumn(calc);
        if (!m_calcFlags[column].averaged)
            continue;
        std::vector<double> values;
        for (int index = row - count + 1; index <= row; ++index)
            values.push_back(m_sourceRows[index][column]);
        const double mean = std::accumulate(values.begin(), values.end(), 0.0) / count;
        std::vector<double> deviations;
        for (double value : values)
            deviations.push_back(std::fabs(value - mean));
        size_t largest = 0;
        for (size_t index = 1; index < deviations.size(); ++index)
            if (deviations[index] > deviations[largest])
                largest = index;
        size_t second = largest == 1 ? 0 : 1;
        double secondDeviation = 0.0;
        for (size_t index = 0; index < deviations.size(); ++index)
            if (index != largest && deviations[index] > secondDeviation)
            {
                secondDeviation = deviations[index];
                second = index;
            }
        double sum = 0.0;
        for (size_t index = 0; index < values.size(); ++index)
            if (index != largest && index != second)
                sum += values[index];
        m_workingRows[row][column] = static_cast<float>(sum / (count - 2));
    }
}

void QVXGXDerivedData::AverageMedianOfSeven(bool realTime)
{
    AverageRows(&QVXGXDerivedData::AverageMedianOfSevenRow, realTime, REAL_TIME_SORTED_MINIMUM_ROWS, 1);
}

void QVXGXDerivedData::AverageMedianOfSevenRow(int row)
{
    if (row < 1 || row >= static_cast<int>(m_workingRows.size()))
        return;
    int count = 7;
    if (row == 1 || row == 2 || row == 4 || row == 6)
        count = 1;
    else if (row == 3)
        count = 3;
    else if (row == 5)
        count = 5;
    const int keyColumn = CalcToColumn(SORT_KEY_CALC);
    std::vector<KeyedRow> window;
    for (int index = row; index > row - count; --index)
        window.push_back({m_sourceRows[index][keyColumn], index});
    ExchangeSort(window);
    const double median = window[static_cast<size_t>(count / 2)].key;
    int chosen = row;
    for (int step = 0; step < count; ++step)
        if (static_cast<double>(m_sourceRows[row - step][keyColumn]) == median)
        {
            chosen = row - step;
            break;
        }
    for (int column = 0; column < CALC_COUNT; ++column)
        if (m_calcFlags[column].averaged)
            m_workingRows[row][column] = m_sourceRows[chosen][column];
}

void QVXGXDerivedData::AverageTime()
{
    std::vector<Row> records;
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const double step = m_avgType.GetY();
    const double span = std::min(m_avgType.GetX(), m_avgType.GetY());
    const int timeColumn = CalcToColumn(TIME_CALC);
    // Without a step there are no bins to fill.
    if (rowCount < 2 || step <= 0.0)
    {
        RebuildWorkingRows(records);
        return;
    }
    auto timeOf = [&](int row) { return static_cast<double>(m_sourceRows[row][timeColumn]); };
    const double lastTime = timeOf(rowCount - 1);
    const double whole = std::floor(lastTime / step);
    const int binCount = static_cast<int>(whole) + (whole * step == lastTime ? 0 : 1);

    int cursor = 1;
    for (int bin = 0; bin < binCount; ++bin)
    {
        const double end = (bin + 1) * step;
        double start = end - span;
        if (bin == binCount - 1)
            start = lastTime - span < bin * step ? bin * step : lastTime - span;
        std::array<double, CALC_COUNT> sums{};
        int added = 0;
        while (cursor < rowCount && timeOf(cursor) <= end)
        {
            if (timeOf(cursor) >= start)
            {
                for (int column = 0; column < CALC_COUNT; ++column)
                    sums[column] += m_sourceRows[cursor][column];
                ++added;
            }
            ++cursor;
        }
        const Row& before = m_sourceRows[cursor - 1];
        Row record = before;
        for (int column = 0; column < CALC_COUNT; ++column)
            if (m_calcFlags[column].averaged)
                // A bin without a breath holds 0, as an empty data window does.
                record[column] = added == 0 ? 0.0F : static_cast<float>(sums[column] / added);
        record[timeColumn] = cursor >= rowCount ? before[timeColumn] : static_cast<float>(end);
        records.push_back(record);
    }
    RebuildWorkingRows(records);
}

void QVXGXDerivedData::AverageDataWindows()
{
    std::vector<Row> records;
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    for (const QVXGXTest::TimeWindow& window : m_GXTest->GetDataWindows())
    {
        std::array<double, CALC_COUNT> sums{};
        int added = 0;
        for (int row = 1; row < rowCount; ++row)
        {
            const double time = m_sourceRows[row][timeColumn];
            if (time > window.end)
                break;
            if (time >= window.start)
            {
                for (int column = 0; column < CALC_COUNT; ++column)
                    sums[column] += m_sourceRows[row][column];
                ++added;
            }
        }
        Row record{};
        for (int column = 0; column < CALC_COUNT; ++column)
            record[column] = added == 0 ? 0.0F : static_cast<float>(sums[column] / added);
        record[timeColumn] = static_cast<float>(window.start);
        records.push_back(record);
    }
    RebuildWorkingRows(records);
}

void QVXGXDerivedData::AverageSecondBySecond()
{
    std::vector<Row> records;
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    if (rowCount < 2)
    {
        RebuildWorkingRows(records);
        return;
    }
    auto timeOf = [&](int row) { return static_cast<double>(m_sourceRows[row][timeColumn]); };
    double lastTime = timeOf(rowCount - 1);
    if (lastTime > LONGEST_SECOND_BY_SECOND_TEST)
    {
        QVX_REPORT("Invalid breath time: %.1f.", lastTime);
        lastTime = LONGEST_SECOND_BY_SECOND_TEST;
    }
    const double firstTime = timeOf(1);
    const int secondCount = std::max(0, static_cast<int>(lastTime) + 1);
    const int recordCount = secondCount / 10 + (secondCount % 10 != 0 ? 1 : 0);

    // The per-second values go straight into their 10-second sums.
    std::vector<std::array<double, CALC_COUNT>> sums(static_cast<size_t>(recordCount));
    for (auto& record : sums)
        record.fill(0.0);
    for (int row = 1; row + 1 < rowCount; ++row)
    {
        const double from = timeOf(row);
        const double to = timeOf(row + 1);
        // A second on the next breath's time belongs to the next pair, which
        // writes it after this one.
        const bool nextPairWrites = row + 2 < rowCount && std::floor(to) == to;
        for (double second = std::ceil(from); second <= std::floor(to); second += 1.0)
        {
            if (second < 0.0 || second >= secondCount || (nextPairWrites && second == to))
                continue;
            // Two breaths at one moment: the earlier one's values.
            const double fraction = to == from ? 0.0 : (second - from) / (to - from);
            auto& record = sums[static_cast<size_t>(second) / 10];
            for (int column = 0; column < CALC_COUNT; ++column)
            {
                if (column == timeColumn)
                    continue;
                const double value = m_sourceRows[row][column];
                record[column] += m_calcFlags[column].averaged
                                      ? value + (m_sourceRows[row + 1][column] - value) * fraction
                                      : value;
            }
        }
    }

    const double firstWholeSecond = std::ceil(firstTime);
    for (int record = 0; record < recordCount; ++record)
    {
        const int firstSecond = record * 10;
        double divisor = 10.0;
        if (firstSecond + 10 > secondCount)
            divisor = secondCount - firstSecond;
        else if (firstSecond + 1 < firstTime)
            // Only the seconds from the first breath on carry data.
            divisor = std::max(1.0, firstSecond + 10 - firstWholeSecond);
        Row values{};
        for (int column = 0; column < CALC_COUNT; ++column)
            values[column] = static_cast<float>(sums[static_cast<size_t>(record)][column] / divisor);
        values[timeColumn] = static_cast<float>(firstSecond + 5);
        records.push_back(values);
    }
    RebuildWorkingRows(records);

    const double firstDecade = static_cast<int>(firstTime) / 10 * 10;
    while (m_workingRows.size() > 1 && m_workingRows[1][timeColumn] != 0.0F &&
           m_workingRows[1][timeColumn] < firstDecade)
        m_workingRows.erase(m_workingRows.begin() + 1);
}

void QVXGXDerivedData::AverageTimeWindow40()
{
    const int sourceCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    if (sourceCount == 0)
        return;
    bool ordered = true;
    for (int row = 1; row < sourceCount && ordered; ++row)
        ordered = m_sourceRows[row][timeColumn] >= m_sourceRows[row - 1][timeColumn];
    const int take = std::min(TIME_WINDOW_BREATHS, sourceCount);

    std::vector<int> nearest;
    std::vector<int> all(static_cast<size_t>(sourceCount));
    for (int row = 1; row < static_cast<int>(m_workingRows.size()); ++row)
    {
        const double time = m_workingRows[row][timeColumn];
        auto distance = [&](int index) { return std::fabs(time - m_sourceRows[index][timeColumn]); };
        nearest.clear();
        if (ordered)
        {
            // In time order the nearest rows spread out from the closest one;
            // of two at equal distance the earlier row comes first.
            const auto later = std::lower_bound(m_sourceRows.begin(), m_sourceRows.end(), time,
                                                [timeColumn](const Row& source, double value)
                                                { return source[timeColumn] < value; });
            int centre = static_cast<int>(later - m_sourceRows.begin());
            if (centre == sourceCount || (centre > 0 && distance(centre - 1) <= distance(centre)))
                --centre;
            int left = centre - 1;
            int right = centre + 1;
            nearest.push_back(centre);
            while (static_cast<int>(nearest.size()) < take)
            {
                if (right >= sourceCount || (left >= 0 && distance(left) <= distance(right)))
                    nearest.push_back(left--);
                else
                    nearest.push_back(right++);
            }
        }
        else
        {
            std::iota(all.begin(), all.end(), 0);
            std::partial_sort(all.begin(), all.begin() + take, all.end(),
                              [&](int a, int b)
                              { return distance(a) < distance(b) || (distance(a) == distance(b) && a < b); });
            nearest.assign(all.begin(), all.begin() + take);
        }
        for (int column = 0; column < CALC_COUNT; ++column)
        {
            if (!m_calcFlags[column].averaged)
                continue;
            double sum = 0.0;
            for (int index : nearest)
                sum += m_sourceRows[index][column] / static_cast<double>(take);
            m_workingRows[row][column] = static_cast<float>(sum);
        }
    }
}

void QVXGXDerivedData::AddNewBreath(const QVXAvgType& avgType)
{
    if (!m_initialized)
    {
        QVX_REPORT("GX derived data not initialized.");
        return;
    }
    m_avgType = avgType;
    m_computed = true;
    const int exerciseStart = GetExerciseStartBreath();
    const int record = m_sourceData->GetTracePointCount() - 1;
    if (record < 0)
        return;

    m_readSourceRows = true;
    m_sourceRows.push_back(EmptyRow());
    const int newRow = static_cast<int>(m_sourceRows.size()) - 1;
    std::vector<CHANNEL_ID> channels;
    m_sourceData->GetChannelIDs(channels);
    for (CHANNEL_ID channel : channels)
        SetCellValue(newRow, ChannelToCalc(channel), NarrowToCell(m_sourceData->GetValue(channel, record)));
    MergeEvents(true);
    ComputeEveryCalc(newRow);
    if (!KeepBreath(newRow))
    {
        m_sourceRows.pop_back();
        m_readSourceRows = false;
        return;
    }
    m_readSourceRows = false;

    const int type = m_avgType.GetType();
    switch (type)
    {
    case GX_AVG_TIME:
        AverageTime();
        break;
    case GX_AVG_SECOND_BY_SECOND:
        AverageSecondBySecond();
        break;
    case GX_AVG_DATA_WINDOWS:
        AverageDataWindows();
        break;
    default:
    {
        Row row = m_sourceRows[static_cast<size_t>(newRow)];
        if (type == GX_AVG_NONE)
        {
            m_workingRows.push_back(row);
            return;
        }
        for (int column = 0; column < CALC_COUNT; ++column)
            if (m_calcFlags[column].recompute)
                row[column] = EMPTY;
        m_workingRows.push_back(row);
        if (type == GX_AVG_RUNNING_8)
            AverageRunning8(true);
        else if (type == GX_AVG_MID_5_OF_7)
            AverageMiddleFiveOfSeven(true);
        else if (type == GX_AVG_MEDIAN_OF_7)
            AverageMedianOfSeven(true);
        else if (type == GX_AVG_TIME_WINDOW_40)
        {
            // A new breath moves the windows of the breaths before it, so
            // every row is rebuilt as in a whole computation.
            CopySourceToWorkingRows();
            AverageTimeWindow40();
            MergeEvents(false);
        }
        else
            QVX_REPORT("Invalid average type: %d.", type);
        break;
    }
    }
    MergeEvents(true);
    // Appending a breath leaves the rows before it as they were, unless the
    // averaging rebuilt them; only the markers, the exercise start and the
    // heart-rate smoothing window of the last rows reach back.
    const bool rebuilt = type == GX_AVG_TIME || type == GX_AVG_SECOND_BY_SECOND ||
                         type == GX_AVG_DATA_WINDOWS || type == GX_AVG_TIME_WINDOW_40;
    const int lastRow = static_cast<int>(m_workingRows.size()) - 1;
    RecomputeRows(false, rebuilt ? 0 : lastRow);
    const float maxVO2 = m_constants.MaxVO2;
    const float restHR = m_constants.RestHR;
    FindMarkers();
    const bool markersMoved = maxVO2 != m_constants.MaxVO2 || restHR != m_constants.RestHR ||
                              exerciseStart != GetExerciseStartBreath();
    RecomputeRows(true, rebuilt || markersMoved ? 0 : std::max(0, lastRow - HEART_RATE_WINDOW));
}
