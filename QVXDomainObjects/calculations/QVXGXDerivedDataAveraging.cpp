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
// The only second-pass calcs that read a marker: VO2 as a percentage of the
// largest VO2, and the heart-rate reserve from the resting heart rate.
constexpr int RELATIVE_VO2_CALC = 123;
constexpr int HEART_RATE_RESERVE_CALC = 114;
// The smoothed heart rate of a row reads up to this many rows around it.
constexpr int HEART_RATE_WINDOW = 7;
// A test longer than a day is taken as broken time data.
constexpr double LONGEST_TEST_SECONDS = 86400.0;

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

QVXGXDerivedData::Row QVXGXDerivedData::SourceRowWithoutRecomputed(int row) const
{
    Row copy = m_sourceRows[static_cast<size_t>(row)];
    for (int column = 0; column < CALC_COUNT; ++column)
        if (m_calcFlags[column].recompute)
            copy[column] = EMPTY;
    return copy;
}

void QVXGXDerivedData::CopySourceToWorkingRows()
{
    // The room the source rows have for new breaths, so that the breath after
    // a whole computation does not move every row.
    ClearWorkingRows();
    m_workingRows.reserve(m_sourceRows.capacity());
    m_rowBreaths.reserve(m_sourceRows.capacity());
    // Each row stands for its own breath.
    for (int row = 0; row < static_cast<int>(m_sourceRows.size()); ++row)
        AppendWorkingRow(SourceRowWithoutRecomputed(row), true, SourceTime(row));
}

QVXGXDerivedData::Row QVXGXDerivedData::WorkingRowFromRecord(const Row& record) const
{
    Row row = EmptyRow();
    for (int column = 0; column < CALC_COUNT; ++column)
        if (!m_calcFlags[column].recompute)
            row[column] = record[column];
    return row;
}

void QVXGXDerivedData::RebuildWorkingRows(const std::vector<AveragedRow>& records)
{
    ClearWorkingRows();
    if (m_sourceRows.empty())
        return;
    m_workingRows.reserve(records.size() + 1);
    m_rowBreaths.reserve(records.size() + 1);
    // The source rows' running sums were taken with the phase starts of the
    // previous computation, so row 0 takes them anew like every other row.
    AppendWorkingRow(SourceRowWithoutRecomputed(0), true, SourceTime(0));
    for (const AveragedRow& record : records)
        AppendWorkingRow(WorkingRowFromRecord(record.values), record.holdsBreaths, record.firstBreathTime);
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

bool QVXGXDerivedData::FindTimeBins(TimeBins& bins, bool report) const
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    bins.step = m_avgType.GetY();
    bins.span = std::min(m_avgType.GetX(), m_avgType.GetY());
    // Without a step there are no bins to fill.
    if (rowCount < 2 || bins.step <= 0.0)
        return false;
    bins.lastTime = m_sourceRows[static_cast<size_t>(rowCount - 1)][CalcToColumn(TIME_CALC)];
    // A damaged time far past any test would make a bin of every step up to
    // it; the bins end where second-by-second records end.
    if (bins.lastTime > LONGEST_TEST_SECONDS)
    {
        if (report)
            QVX_REPORT("Invalid breath time: %.1f.", bins.lastTime);
        bins.lastTime = LONGEST_TEST_SECONDS;
    }
    const double whole = std::floor(bins.lastTime / bins.step);
    bins.count = static_cast<int>(whole) + (whole * bins.step == bins.lastTime ? 0 : 1);
    return true;
}

void QVXGXDerivedData::AppendTimeBinRecords(const TimeBins& bins, int firstBin, int cursor,
                                            std::vector<AveragedRow>& records) const
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    auto timeOf = [&](int row) { return static_cast<double>(m_sourceRows[row][timeColumn]); };
    for (int bin = firstBin; bin < bins.count; ++bin)
    {
        const double end = (bin + 1) * bins.step;
        double start = end - bins.span;
        if (bin == bins.count - 1)
            start = bins.lastTime - bins.span < bin * bins.step ? bin * bins.step : bins.lastTime - bins.span;
        std::array<double, CALC_COUNT> sums{};
        int added = 0;
        double firstBreathTime = 0.0;
        while (cursor < rowCount && timeOf(cursor) <= end)
        {
            if (timeOf(cursor) >= start)
            {
                for (int column = 0; column < CALC_COUNT; ++column)
                    sums[column] += m_sourceRows[cursor][column];
                firstBreathTime = added == 0 ? timeOf(cursor) : std::min(firstBreathTime, timeOf(cursor));
                ++added;
            }
            ++cursor;
        }
        const Row& before = m_sourceRows[cursor - 1];
        // A bin without a breath is an empty row at its time, never zeros:
        // a 0 would read as a measurement, and the next row's dead space
        // would start from it.
        AveragedRow record;
        record.values = added == 0 ? EmptyRow() : before;
        record.holdsBreaths = added > 0;
        record.firstBreathTime = static_cast<float>(firstBreathTime);
        if (added > 0)
            for (int column = 0; column < CALC_COUNT; ++column)
                if (m_calcFlags[column].averaged)
                    record.values[column] = static_cast<float>(sums[column] / added);
        record.values[timeColumn] = cursor >= rowCount ? before[timeColumn] : static_cast<float>(end);
        records.push_back(record);
    }
}

void QVXGXDerivedData::AverageTime()
{
    std::vector<AveragedRow> records;
    TimeBins bins;
    if (FindTimeBins(bins, true))
        AppendTimeBinRecords(bins, 0, 1, records);
    RebuildWorkingRows(records);
}

QVXGXDerivedData::AveragedRow QVXGXDerivedData::DataWindowRecord(double start, double end) const
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    std::array<double, CALC_COUNT> sums{};
    int added = 0;
    double firstBreathTime = 0.0;
    for (int row = 1; row < rowCount; ++row)
    {
        const double time = m_sourceRows[row][timeColumn];
        if (time > end)
            break;
        if (time >= start)
        {
            for (int column = 0; column < CALC_COUNT; ++column)
                sums[column] += m_sourceRows[row][column];
            firstBreathTime = added == 0 ? time : std::min(firstBreathTime, time);
            ++added;
        }
    }
    // A window without a breath is an empty row, as a time bin is.
    AveragedRow record;
    record.values = EmptyRow();
    record.holdsBreaths = added > 0;
    record.firstBreathTime = static_cast<float>(firstBreathTime);
    if (added > 0)
        for (int column = 0; column < CALC_COUNT; ++column)
            record.values[column] = static_cast<float>(sums[column] / added);
    // Named by its end, as a time bin is: the moment its breaths are all in.
    record.values[timeColumn] = static_cast<float>(end);
    return record;
}

void QVXGXDerivedData::AverageDataWindows()
{
    std::vector<AveragedRow> records;
    for (const QVXGXTest::TimeWindow& window : m_GXTest->GetDataWindows())
        records.push_back(DataWindowRecord(window.start, window.end));
    RebuildWorkingRows(records);
}

bool QVXGXDerivedData::FindSecondRecords(SecondRecords& layout, bool report) const
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    if (rowCount < 2)
        return false;
    double lastTime = m_sourceRows[static_cast<size_t>(rowCount - 1)][timeColumn];
    if (lastTime > LONGEST_TEST_SECONDS)
    {
        if (report)
            QVX_REPORT("Invalid breath time: %.1f.", lastTime);
        lastTime = LONGEST_TEST_SECONDS;
    }
    layout.firstTime = m_sourceRows[1][timeColumn];
    layout.secondCount = std::max(0, static_cast<int>(lastTime) + 1);
    layout.recordCount = layout.secondCount / 10 + (layout.secondCount % 10 != 0 ? 1 : 0);
    // Each record's time is the middle of its ten seconds.
    const double firstDecade = static_cast<int>(layout.firstTime) / 10 * 10;
    layout.dropped = 0;
    while (layout.dropped < layout.recordCount && static_cast<float>(layout.dropped * 10 + 5) < firstDecade)
        ++layout.dropped;
    return true;
}

void QVXGXDerivedData::AppendSecondRecords(const SecondRecords& layout, int firstRecord, int firstPairRow,
                                           std::vector<AveragedRow>& records) const
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    auto timeOf = [&](int row) { return static_cast<double>(m_sourceRows[row][timeColumn]); };
    const int secondCount = layout.secondCount;
    const double firstKeptSecond = firstRecord * 10.0;

    // The per-second values go straight into their 10-second sums.
    const size_t recordCount = static_cast<size_t>(std::max(0, layout.recordCount - firstRecord));
    std::vector<std::array<double, CALC_COUNT>> sums(recordCount);
    for (auto& record : sums)
        record.fill(0.0);
    // The first second of each record that carries data, if one does.
    std::vector<double> firstSeconds(recordCount, -1.0);
    for (int row = firstPairRow; row + 1 < rowCount; ++row)
    {
        const double from = timeOf(row);
        const double to = timeOf(row + 1);
        // A second on the next breath's time belongs to the next pair, which
        // writes it after this one.
        const bool nextPairWrites = row + 2 < rowCount && std::floor(to) == to;
        for (double second = std::ceil(from); second <= std::floor(to); second += 1.0)
        {
            if (second < firstKeptSecond || second >= secondCount || (nextPairWrites && second == to))
                continue;
            // Two breaths at one moment: the earlier one's values.
            const double fraction = to == from ? 0.0 : (second - from) / (to - from);
            const size_t index = static_cast<size_t>(second) / 10 - static_cast<size_t>(firstRecord);
            auto& record = sums[index];
            if (firstSeconds[index] < 0.0 || second < firstSeconds[index])
                firstSeconds[index] = second;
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

    const double firstWholeSecond = std::ceil(layout.firstTime);
    for (int record = firstRecord; record < layout.recordCount; ++record)
    {
        const int firstSecond = record * 10;
        double divisor = 10.0;
        if (firstSecond + 10 > secondCount)
            divisor = secondCount - firstSecond;
        else if (firstSecond + 1 < layout.firstTime)
            // Only the seconds from the first breath on carry data.
            divisor = std::max(1.0, firstSecond + 10 - firstWholeSecond);
        const size_t index = static_cast<size_t>(record - firstRecord);
        AveragedRow values;
        // Ten seconds before the first breath carry nothing: an empty row.
        values.holdsBreaths = firstSeconds[index] >= 0.0;
        values.firstBreathTime = static_cast<float>(firstSeconds[index]);
        if (values.holdsBreaths)
            for (int column = 0; column < CALC_COUNT; ++column)
                values.values[column] = static_cast<float>(sums[index][column] / divisor);
        else
            values.values = EmptyRow();
        values.values[timeColumn] = static_cast<float>(firstSecond + 5);
        records.push_back(values);
    }
}

void QVXGXDerivedData::AverageSecondBySecond()
{
    std::vector<AveragedRow> records;
    SecondRecords layout;
    if (FindSecondRecords(layout, true))
    {
        AppendSecondRecords(layout, 0, 1, records);
        // The decades before the first breath's carry no breath.
        const int dropped = std::min(layout.dropped, static_cast<int>(records.size()));
        records.erase(records.begin(), records.begin() + dropped);
    }
    RebuildWorkingRows(records);
}

void QVXGXDerivedData::FindNearestSourceRows(int row, bool ordered, int take, std::vector<int>& nearest,
                                             std::vector<int>& all) const
{
    const int sourceCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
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
        return;
    }
    all.resize(static_cast<size_t>(sourceCount));
    std::iota(all.begin(), all.end(), 0);
    std::partial_sort(all.begin(), all.begin() + take, all.end(),
                      [&](int a, int b)
                      { return distance(a) < distance(b) || (distance(a) == distance(b) && a < b); });
    nearest.assign(all.begin(), all.begin() + take);
}

void QVXGXDerivedData::AverageNearestSourceRows(int row, const std::vector<int>& nearest, int take)
{
    // Row by row, so that each source row is read once; every column adds
    // its terms in the order given, which the callers make the order of the
    // source rows: rows whose windows hold the same breaths average alike.
    std::array<int, CALC_COUNT> averaged{};
    int averagedCount = 0;
    for (int column = 0; column < CALC_COUNT; ++column)
        if (m_calcFlags[column].averaged)
            averaged[averagedCount++] = column;
    std::array<double, CALC_COUNT> sums{};
    for (int index : nearest)
    {
        const Row& source = m_sourceRows[static_cast<size_t>(index)];
        for (int position = 0; position < averagedCount; ++position)
            sums[position] += source[averaged[position]];
    }
    // One division per column, not per term: a division costs as much as
    // the rest of the loop.
    for (int position = 0; position < averagedCount; ++position)
        m_workingRows[row][averaged[position]] =
            static_cast<float>(sums[position] / static_cast<double>(take));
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

    WindowAverages windows;
    std::vector<int> nearest;
    std::vector<int> all;
    for (int row = 1; row < static_cast<int>(m_workingRows.size()); ++row)
    {
        FindNearestSourceRows(row, ordered, take, nearest, all);
        AverageWindow(row, nearest, take, windows);
    }
}

void QVXGXDerivedData::AverageWindow(int row, const std::vector<int>& nearest, int take,
                                     WindowAverages& windows)
{
    windows.window.assign(nearest.begin(), nearest.end());
    std::sort(windows.window.begin(), windows.window.end());
    // Neighbouring rows often take the same breaths: their averages are the
    // ones just made.
    if (windows.previousRow >= 0 && windows.window == windows.previousWindow)
    {
        const Row& previous = m_workingRows[static_cast<size_t>(windows.previousRow)];
        Row& current = m_workingRows[static_cast<size_t>(row)];
        for (int column = 0; column < CALC_COUNT; ++column)
            if (m_calcFlags[column].averaged)
                current[column] = previous[column];
        return;
    }
    AverageNearestSourceRows(row, windows.window, take);
    windows.previousWindow.swap(windows.window);
    windows.previousRow = row;
}

bool QVXGXDerivedData::CanExtendWorkingRows() const
{
    if (!m_workingRowsBuilt || !(m_workingRowsAverage == m_avgType) || !m_sourceTimesOrdered ||
        m_sourceRows.size() < 3)
        return false;
    // Event values reach back over rows by their times; the rows are
    // rebuilt with them as in a whole computation.
    return CollectEventValues().empty();
}

void QVXGXDerivedData::RememberWorkingRowsLayout()
{
    m_workingRowsBuilt = true;
    m_workingRowsAverage = m_avgType;
    m_workingRowsDataWindows.clear();
    if (m_avgType.GetType() == GX_AVG_DATA_WINDOWS)
        for (const QVXGXTest::TimeWindow& window : m_GXTest->GetDataWindows())
            m_workingRowsDataWindows.emplace_back(window.start, window.end);
}

int QVXGXDerivedData::ExtendTimeBins()
{
    // With times in order, the bins before the last one never reach the
    // new breath: it can only change the last bin and add bins after it.
    const int builtBins = static_cast<int>(m_workingRows.size()) - 1;
    TimeBins bins;
    if (!FindTimeBins(bins, false) || builtBins < 1 || bins.count < builtBins)
        return -1;
    const int firstBin = builtBins - 1;
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    // The first source row after the bins before it, where the bins from
    // the first one on would have left their cursor.
    const double previousEnd = firstBin * bins.step;
    int cursor = 1;
    int last = rowCount;
    while (cursor < last)
    {
        const int middle = cursor + (last - cursor) / 2;
        if (static_cast<double>(m_sourceRows[middle][timeColumn]) <= previousEnd)
            cursor = middle + 1;
        else
            last = middle;
    }
    std::vector<AveragedRow> records;
    AppendTimeBinRecords(bins, firstBin, cursor, records);
    TruncateWorkingRows(firstBin + 1);
    for (const AveragedRow& record : records)
        AppendWorkingRow(WorkingRowFromRecord(record.values), record.holdsBreaths, record.firstBreathTime);
    return firstBin + 1;
}

int QVXGXDerivedData::ExtendDataWindows()
{
    const std::vector<QVXGXTest::TimeWindow>& windows = m_GXTest->GetDataWindows();
    if (m_workingRows.size() != windows.size() + 1 || m_workingRowsDataWindows.size() != windows.size())
        return -1;
    for (size_t index = 0; index < windows.size(); ++index)
        if (m_workingRowsDataWindows[index] != std::make_pair(windows[index].start, windows[index].end))
            return -1;
    // With times in order, the new breath joins the windows around its
    // time and no other.
    const double time = m_sourceRows.back()[CalcToColumn(TIME_CALC)];
    int firstChanged = static_cast<int>(m_workingRows.size());
    for (size_t index = 0; index < windows.size(); ++index)
    {
        const double start = windows[index].start;
        const double end = windows[index].end;
        if (time > end || time < start)
            continue;
        const AveragedRow record = DataWindowRecord(start, end);
        m_workingRows[index + 1] = WorkingRowFromRecord(record.values);
        m_rowBreaths[index + 1].holdsBreaths = record.holdsBreaths;
        m_rowBreaths[index + 1].firstBreathTime = record.firstBreathTime;
        firstChanged = std::min(firstChanged, static_cast<int>(index) + 1);
    }
    IndexRowsWithBreaths(firstChanged);
    // The running sums of the windows after a changed one are summed again.
    for (size_t row = static_cast<size_t>(firstChanged); row < m_workingRows.size(); ++row)
        for (int column = 0; column < CALC_COUNT; ++column)
            if (m_calcFlags[column].recompute)
                m_workingRows[row][column] = EMPTY;
    return firstChanged;
}

int QVXGXDerivedData::ExtendSecondRecords()
{
    const int rowCount = static_cast<int>(m_sourceRows.size());
    const int timeColumn = CalcToColumn(TIME_CALC);
    auto timeOf = [&](int row) { return static_cast<double>(m_sourceRows[row][timeColumn]); };
    const double previousTime = timeOf(rowCount - 2);
    if (rowCount < 4 || previousTime < 0.0 || timeOf(rowCount - 1) > LONGEST_TEST_SECONDS)
        return -1;
    SecondRecords layout;
    if (!FindSecondRecords(layout, false))
        return -1;
    // The new breath's pair writes from the previous breath's second on, and
    // that breath's own whole second moves to the new pair: the records from
    // its decade on change, the ones before stay.
    const int firstRecord = static_cast<int>(previousTime) / 10;
    const int builtSeconds = static_cast<int>(previousTime) + 1;
    const int builtRecords = builtSeconds / 10 + (builtSeconds % 10 != 0 ? 1 : 0);
    if (firstRecord < layout.dropped ||
        static_cast<int>(m_workingRows.size()) != builtRecords - layout.dropped + 1)
        return -1;
    const double firstSecond = firstRecord * 10.0;
    int firstPairRow = rowCount - 2;
    while (firstPairRow - 1 >= 1 && timeOf(firstPairRow) >= firstSecond)
        --firstPairRow;
    std::vector<AveragedRow> records;
    AppendSecondRecords(layout, firstRecord, firstPairRow, records);
    const int firstChanged = firstRecord - layout.dropped + 1;
    TruncateWorkingRows(firstChanged);
    for (const AveragedRow& record : records)
        AppendWorkingRow(WorkingRowFromRecord(record.values), record.holdsBreaths, record.firstBreathTime);
    return firstChanged;
}

int QVXGXDerivedData::ExtendTimeWindow40()
{
    const int sourceCount = static_cast<int>(m_sourceRows.size());
    const int newRow = sourceCount - 1;
    // Below forty source rows every window takes them all and changes.
    if (newRow < TIME_WINDOW_BREATHS || static_cast<int>(m_workingRows.size()) != newRow)
        return -1;
    AppendWorkingRow(SourceRowWithoutRecomputed(newRow), true, SourceTime(newRow));
    // In time order a window that does not take the new breath is the
    // window it was, and so are the windows of the earlier rows.
    WindowAverages windows;
    std::vector<int> nearest;
    std::vector<int> all;
    int row = newRow;
    for (; row >= 1; --row)
    {
        FindNearestSourceRows(row, true, TIME_WINDOW_BREATHS, nearest, all);
        if (std::find(nearest.begin(), nearest.end(), newRow) == nearest.end())
            break;
        if (row != newRow)
            m_workingRows[static_cast<size_t>(row)] = SourceRowWithoutRecomputed(row);
        AverageWindow(row, nearest, TIME_WINDOW_BREATHS, windows);
    }
    return row + 1;
}

void QVXGXDerivedData::RebuildForNewBreath(int type)
{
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
        // A new breath moves the windows of the breaths before it, so every
        // row is rebuilt as in a whole computation.
        CopySourceToWorkingRows();
        AverageTimeWindow40();
        MergeEvents(false);
        IndexChangedRows(0);
        break;
    }
    RememberWorkingRowsLayout();
}

void QVXGXDerivedData::RecomputeCalc(int calc, int endRow)
{
    const int column = CalcToColumn(calc);
    m_passExerciseStart = GetExerciseStartBreath();
    for (int row = 0; row < endRow && row < static_cast<int>(m_workingRows.size()); ++row)
    {
        m_workingRows[static_cast<size_t>(row)][column] = EMPTY;
        CalcValue(row, calc);
    }
    m_passExerciseStart.reset();
}

void QVXGXDerivedData::AddNewBreath(const QVXAvgType& avgType)
{
    if (!m_initialized)
    {
        QVX_REPORT("GX derived data not initialized.");
        return;
    }
    // Start Exercise or Start Rec marked since the rows were computed moves
    // the exercise and recovery breaths that every row and marker reads:
    // the rows are computed whole once, with the new breath.
    if (m_computedMarks != std::pair{m_GXTest->GetStartExerciseTime(), m_GXTest->GetStartRecoveryTime()})
    {
        m_constants.StartExerCalc = static_cast<float>(m_GXTest->GetStartExerciseTime());
        m_constants.recoveryStart = static_cast<float>(m_GXTest->GetStartRecoveryTime());
        Compute(avgType, m_omitExcluded);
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
    IndexChangedRows(newRow);
    // A breath that brings a value the test lacked so far changes every
    // row: they are computed whole.
    if (BringsUnmeasuredValue(newRow))
    {
        m_readSourceRows = false;
        Compute(avgType, m_omitExcluded);
        return;
    }
    ComputeEveryCalc(newRow);
    if (!KeepBreath(newRow))
    {
        m_sourceRows.pop_back();
        IndexSourceTimes(newRow);
        m_readSourceRows = false;
        return;
    }
    m_readSourceRows = false;
    const int timeColumn = CalcToColumn(TIME_CALC);
    if (newRow >= 1 && m_sourceRows[newRow][timeColumn] < m_sourceRows[newRow - 1][timeColumn])
        m_sourceTimesOrdered = false;

    const int type = m_avgType.GetType();
    const int builtRowCount = static_cast<int>(m_workingRows.size());
    // The first working row the new breath changed; the rows before it keep
    // what they hold.
    int firstChanged = builtRowCount;
    switch (type)
    {
    case GX_AVG_TIME:
    case GX_AVG_SECOND_BY_SECOND:
    case GX_AVG_DATA_WINDOWS:
    case GX_AVG_TIME_WINDOW_40:
    {
        firstChanged = -1;
        if (CanExtendWorkingRows())
        {
            if (type == GX_AVG_TIME)
                firstChanged = ExtendTimeBins();
            else if (type == GX_AVG_SECOND_BY_SECOND)
                firstChanged = ExtendSecondRecords();
            else if (type == GX_AVG_DATA_WINDOWS)
                firstChanged = ExtendDataWindows();
            else
                firstChanged = ExtendTimeWindow40();
        }
        if (firstChanged < 0)
        {
            RebuildForNewBreath(type);
            firstChanged = 0;
        }
        break;
    }
    default:
    {
        if (!(m_workingRowsAverage == m_avgType))
            m_workingRowsBuilt = false;
        // Each row is its own breath's without averaging; the markers and
        // the second pass follow as for every averaging.
        AppendWorkingRow(SourceRowWithoutRecomputed(newRow), true, SourceTime(newRow));
        if (type == GX_AVG_NONE)
            break;
        if (type == GX_AVG_RUNNING_8)
            AverageRunning8(true);
        else if (type == GX_AVG_MID_5_OF_7)
            AverageMiddleFiveOfSeven(true);
        else if (type == GX_AVG_MEDIAN_OF_7)
            AverageMedianOfSeven(true);
        else
            QVX_REPORT("Invalid average type: %d.", type);
        break;
    }
    }
    MergeEvents(true);
    IndexChangedRows(GetRowCount() - 1);
    RecomputeRows(false, firstChanged);
    const float maxVO2 = m_constants.MaxVO2;
    const float restHR = m_constants.RestHR;
    FindMarkers(firstChanged);
    // Only the markers, the exercise start and the heart-rate smoothing
    // window of the last rows reach back: the rows before the changed ones
    // take the markers that moved and keep the rest.
    const int firstSecondPass = std::max(0, std::min(firstChanged, builtRowCount) - HEART_RATE_WINDOW);
    RecomputeRows(true, firstSecondPass);
    if (maxVO2 != m_constants.MaxVO2)
        RecomputeCalc(RELATIVE_VO2_CALC, firstSecondPass);
    if (restHR != m_constants.RestHR || exerciseStart != GetExerciseStartBreath())
        RecomputeCalc(HEART_RATE_RESERVE_CALC, firstSecondPass);
}
