/*
 * Computes minimum, maximum, mean and median over part or all of an array, and builds smoothing
 * and slope filters on top. The public statistics hand over to the internal "Of" functions, which
 * first clip the requested range with ClipWindow and then scan only what is left. Percentage
 * variants turn their percentages into a start and count beforehand. Medians collect their values
 * in a separate sorted vector, and filters fill a separate result before swapping it in. No state
 * is kept between calls.
 */
#include "QVXArrayHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
struct Window
{
    size_t first = 0;
    size_t count = 0;
};

// The clipping every window function shares; false when no element is left.
// Works in 64 bits so that extreme starts and counts cannot overflow.
bool ClipWindow(const std::vector<double>& array, int64_t start, int64_t count, Window& window)
{
    const int64_t size = static_cast<int64_t>(array.size());
    // Must come first: with a size of 0, the clamp to the last index below would produce -1.
    if (size == 0)
        return false;
    // A start of -2 with a count of 5 becomes start 0 and count 2. The moving filters pass
    // negative starts for their first outputs, so this rule shapes their leading edge.
    if (start < 0)
    {
        count += start - 1;
        start = 0;
    }
    // With 10 elements, start 12 and count 3 become start 9 and count 1, so a window wholly past
    // the end still yields the last element.
    if (start >= size)
        start = size - 1;
    if (start + count > size)
        count = size - start;
    if (count < 1)
        return false;
    window.first = static_cast<size_t>(start);
    window.count = static_cast<size_t>(count);
    return true;
}

// The signed 64-bit size goes straight to the internal functions, so whole-array calls are not
// limited to the range of an int.
int64_t WholeArray(const std::vector<double>& array)
{
    return static_cast<int64_t>(array.size());
}

// Both start from the opposite extreme, so a missing (NaN) sample is passed over.
double SmallestIn(const std::vector<double>& array, const Window& window)
{
    // This value is also the result when the window holds nothing but NaN; the 0 for an empty
    // window comes from the callers, which clip first.
    double smallest = std::numeric_limits<double>::max();
    for (size_t index = window.first; index < window.first + window.count; ++index)
        if (array[index] < smallest)
            smallest = array[index];
    return smallest;
}

double LargestIn(const std::vector<double>& array, const Window& window)
{
    double largest = std::numeric_limits<double>::lowest();
    for (size_t index = window.first; index < window.first + window.count; ++index)
        if (array[index] > largest)
            largest = array[index];
    return largest;
}

double MinOf(const std::vector<double>& array, int64_t start, int64_t count)
{
    Window window;
    if (!ClipWindow(array, start, count, window))
        return 0.0;
    return SmallestIn(array, window);
}

double MaxOf(const std::vector<double>& array, int64_t start, int64_t count)
{
    Window window;
    if (!ClipWindow(array, start, count, window))
        return 0.0;
    return LargestIn(array, window);
}

double MeanOf(const std::vector<double>& array, int64_t start, int64_t count)
{
    Window window;
    if (!ClipWindow(array, start, count, window))
        return 0.0;
    // Unlike the minimum and maximum, a single NaN in the window makes the whole mean NaN. The
    // divisor is the clipped count, which is at least 1, so shortened windows average only the
    // samples they hold.
    double sum = 0.0;
    for (size_t index = window.first; index < window.first + window.count; ++index)
        sum += array[index];
    return sum / static_cast<double>(window.count);
}

double MedianOf(const std::vector<double>& array, int64_t start, int64_t count)
{
    Window window;
    if (!ClipWindow(array, start, count, window))
        return 0.0;
    // Sorting into a copy leaves the caller's order alone. Each insertion may shift earlier
    // values, so the cost grows with the square of the window size in the worst case.
    std::vector<double> sorted;
    sorted.reserve(window.count);
    for (size_t index = window.first; index < window.first + window.count; ++index)
        InsertSorted(sorted, array[index]);
    // Clipping guarantees at least one value, so an even size is at least 2 and middle - 1 is
    // valid. The values 5, 1, 4, 2 sort to 1, 2, 4, 5, and the result is (2 + 4) / 2 = 3.
    const size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1)
        return sorted[middle];
    return (sorted[middle - 1] + sorted[middle]) / 2.0;
}

double TopPercentMedianOf(const std::vector<double>& array, int64_t start, int64_t count, double percent)
{
    Window window;
    if (!ClipWindow(array, start, count, window))
        return 0.0;
    // For 10, 9, 8.5 and 3 with 20 percent the threshold is 8, which keeps the first three and
    // gives 9. A maximum of -10 gives -12. A maximum of 0 leaves no band, so only values equal to
    // 0 remain.
    const double largest = LargestIn(array, window);
    // Measured inward from the maximum by its magnitude, so that negative
    // data still keeps the values near the top.
    const double threshold = largest - std::fabs(largest) * percent * 0.01;
    std::vector<double> nearTop;
    for (size_t index = window.first; index < window.first + window.count; ++index)
        if (array[index] >= threshold)
            nearTop.push_back(array[index]);
    // The kept values can be empty, for example when all samples are NaN; the clipping inside
    // MedianOf then gives 0.
    return MedianOf(nearTop, 0, WholeArray(nearTop));
}

double BottomPercentMedianOf(const std::vector<double>& array, int64_t start, int64_t count, double percent)
{
    Window window;
    if (!ClipWindow(array, start, count, window))
        return 0.0;
    const double smallest = SmallestIn(array, window);
    // The mirror of the top: inward from the minimum by its magnitude.
    const double threshold = smallest + std::fabs(smallest) * percent * 0.01;
    std::vector<double> nearBottom;
    for (size_t index = window.first; index < window.first + window.count; ++index)
        if (array[index] <= threshold)
            nearBottom.push_back(array[index]);
    return MedianOf(nearBottom, 0, WholeArray(nearBottom));
}

// The window of output i starts width / 2 - 1 before i, so it leans
// forward. The result is built apart, so input and output may be one array.
void MovingWindowFilter(const std::vector<double>& input, int width, std::vector<double>& output,
                        double (*statistic)(const std::vector<double>&, int64_t, int64_t))
{
    std::vector<double> filtered(input.size());
    // With width 5, output 2 covers samples 1 to 5, while output 0 asks for start -1 and is
    // clipped to samples 0 to 2. A width of 0 or less leaves every window empty and fills the
    // result with zeros.
    for (size_t index = 0; index < input.size(); ++index)
        filtered[index] = statistic(input, static_cast<int64_t>(index) + 1 - width / 2, width);
    output.swap(filtered);
}
} // namespace

void PercentToWindow(const std::vector<double>& array, int startPercent, int lengthPercent, int& start,
                     int& count)
{
    start = 0;
    count = 0;
    if (startPercent < 0 || startPercent > 100)
        return;
    // A negative length covers nothing (and cannot overflow the count).
    const int coveredPercent = std::max(0, std::min(lengthPercent, 100 - startPercent));
    const double size = static_cast<double>(array.size());
    // Start and count are truncated separately, so adjoining ranges can miss an element. With 7
    // values, 0 to 50 percent covers indexes 0 to 2 and 50 to 100 percent covers 3 to 5, leaving
    // out index 6.
    start = static_cast<int>(size * startPercent * 0.01);
    count = static_cast<int>(size * coveredPercent * 0.01);
}

int InsertSorted(std::vector<double>& array, double value)
{
    // Plain bisection: it stays inside the array whatever the values (NaN
    // included), where a library search would assume a strict ordering.
    size_t low = 0;
    size_t high = array.size();
    // In an ascending array, everything before low is smaller than the value and everything from
    // high on is not. Inserting 4 into 1, 4, 4, 7 therefore ends at index 1, ahead of its equals.
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (array[middle] < value)
            low = middle + 1;
        else
            high = middle;
    }
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(low), value);
    return static_cast<int>(low);
}

double WindowMin(const std::vector<double>& array, int start, int count)
{
    return MinOf(array, start, count);
}

double ArrayMin(const std::vector<double>& array)
{
    return MinOf(array, 0, WholeArray(array));
}

double WindowMax(const std::vector<double>& array, int start, int count)
{
    return MaxOf(array, start, count);
}

double ArrayMax(const std::vector<double>& array)
{
    return MaxOf(array, 0, WholeArray(array));
}

double WindowMean(const std::vector<double>& array, int start, int count)
{
    return MeanOf(array, start, count);
}

double ArrayMean(const std::vector<double>& array)
{
    return MeanOf(array, 0, WholeArray(array));
}

double PercentWindowMean(const std::vector<double>& array, int startPercent, int lengthPercent)
{
    int start = 0;
    int count = 0;
    // A small share of a short array can truncate to no elements: 10 percent of 5 values gives
    // count 0, and the mean is then 0.
    PercentToWindow(array, startPercent, lengthPercent, start, count);
    return MeanOf(array, start, count);
}

double WindowMedian(const std::vector<double>& array, int start, int count)
{
    return MedianOf(array, start, count);
}

double ArrayMedian(const std::vector<double>& array)
{
    return MedianOf(array, 0, WholeArray(array));
}

double TopPercentMedian(const std::vector<double>& array, int start, int count, double percent)
{
    return TopPercentMedianOf(array, start, count, percent);
}

double ArrayTopPercentMedian(const std::vector<double>& array, double percent)
{
    return TopPercentMedianOf(array, 0, WholeArray(array), percent);
}

double PercentWindowTopMedian(const std::vector<double>& array, int startPercent, int lengthPercent,
                              double percent)
{
    int start = 0;
    int count = 0;
    PercentToWindow(array, startPercent, lengthPercent, start, count);
    return TopPercentMedianOf(array, start, count, percent);
}

double ArrayTopMedian(const std::vector<double>& array, double percent)
{
    return ArrayTopPercentMedian(array, percent);
}

double BottomPercentMedian(const std::vector<double>& array, int start, int count, double percent)
{
    return BottomPercentMedianOf(array, start, count, percent);
}

double ArrayBottomPercentMedian(const std::vector<double>& array, double percent)
{
    return BottomPercentMedianOf(array, 0, WholeArray(array), percent);
}

double PercentWindowBottomMedian(const std::vector<double>& array, int startPercent, int lengthPercent,
                                 double percent)
{
    int start = 0;
    int count = 0;
    PercentToWindow(array, startPercent, lengthPercent, start, count);
    return BottomPercentMedianOf(array, start, count, percent);
}

double ArrayBottomMedian(const std::vector<double>& array, double percent)
{
    return ArrayBottomPercentMedian(array, percent);
}

void MovingAverageFilter(const std::vector<double>& input, int width, std::vector<double>& output)
{
    MovingWindowFilter(input, width, output, MeanOf);
}

void MovingMedianFilter(const std::vector<double>& input, int width, std::vector<double>& output)
{
    // A lone spike vanishes here but spreads in the average: with width 3, the input 1, 1, 10, 1,
    // 1 gives all ones, where MovingAverageFilter gives 4, 4, 4, 1, 1.
    MovingWindowFilter(input, width, output, MedianOf);
}

void SlopeFilter(const std::vector<double>& input, std::vector<double>& output)
{
    // Starting from a copy keeps the two values at each end.
    std::vector<double> slopes(input);
    // The bound adds to the index because subtracting 2 from an unsigned size below 2 would wrap.
    // Fewer than five values are returned unchanged. A steady rise of 3 per sample gives 30, while
    // the copied ends remain plain sample values on a different scale.
    for (size_t index = 2; index + 2 < input.size(); ++index)
        slopes[index] = 2.0 * input[index + 2] + input[index + 1] - input[index - 1] - 2.0 * input[index - 2];
    output.swap(slopes);
}

void FindLongestStableRun(const std::vector<double>& array, double tolerance, int& start, int& length)
{
    start = 0;
    length = 0;
    const size_t size = array.size();
    size_t bestStart = 0;
    size_t bestLength = 0;
    // Each start rescans forward with its own extremes, so long stable stretches cost quadratic
    // time. The spread is measured over the whole run, so a slow drift ends it even when
    // neighbours differ little.
    for (size_t first = 0; first + 1 < size; ++first)
    {
        double smallest = array[first];
        double largest = array[first];
        for (size_t last = first + 1; last < size; ++last)
        {
            if (array[last] < smallest)
                smallest = array[last];
            if (array[last] > largest)
                largest = array[last];
            // Reaching the last element also closes a run, otherwise one that stays stable to the
            // end would not be counted. With tolerance 1, the values 1, 1.5, 1.2, 5, 5.1 give
            // start 0 and length 4.
            if (largest - smallest > tolerance || last == size - 1)
            {
                // The value that broke the tolerance belongs to the run.
                const size_t runLength = last - first + 1;
                if (runLength > bestLength)
                {
                    bestLength = runLength;
                    bestStart = first;
                }
                break;
            }
        }
    }
    // Any array of two or more values has produced a run of at least 2 by now, so this applies
    // only when the loop never ran.
    if (bestLength == 0)
        bestLength = size;
    start = static_cast<int>(bestStart);
    length = static_cast<int>(bestLength);
}
