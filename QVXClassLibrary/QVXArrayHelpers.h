#pragma once

#include <vector>

// Window statistics and filters over arrays of doubles, used to smooth and
// summarise sampled signals. None of them changes its input array.
//
// A window is a start index and a count, clipped to the array by one rule:
// an empty array gives 0; a negative start becomes 0 and drops one element
// more than it reaches back (count + start - 1); a start past the end
// becomes the last index; a count past the end stops at the end; a window
// left with no element gives 0.

// Turns whole percentages of the array into a window: start = size * start% / 100,
// count = size * min(length%, 100 - start%) / 100, both truncated. A start
// percentage outside 0..100 gives start 0 and count 0; a negative length
// gives count 0.
void PercentToWindow(const std::vector<double>& array, int startPercent, int lengthPercent, int& start,
                     int& count);

// Inserts the value into an ascending array where it keeps the order (before
// the first element that is not smaller) and returns that index.
int InsertSorted(std::vector<double>& array, double value);

double WindowMin(const std::vector<double>& array, int start, int count);
double ArrayMin(const std::vector<double>& array);
double WindowMax(const std::vector<double>& array, int start, int count);
double ArrayMax(const std::vector<double>& array);

double WindowMean(const std::vector<double>& array, int start, int count);
double ArrayMean(const std::vector<double>& array);
double PercentWindowMean(const std::vector<double>& array, int startPercent, int lengthPercent);

// Odd count: the middle value; even count: the mean of the two middle values.
double WindowMedian(const std::vector<double>& array, int start, int count);
double ArrayMedian(const std::vector<double>& array);

// Median of the window's values at or above max - |max| * percent / 100.
double TopPercentMedian(const std::vector<double>& array, int start, int count, double percent);
double ArrayTopPercentMedian(const std::vector<double>& array, double percent);
double PercentWindowTopMedian(const std::vector<double>& array, int startPercent, int lengthPercent,
                              double percent);

// Median of the window's values at or below min + |min| * percent / 100.
double BottomPercentMedian(const std::vector<double>& array, int start, int count, double percent);
double ArrayBottomPercentMedian(const std::vector<double>& array, double percent);
double PercentWindowBottomMedian(const std::vector<double>& array, int startPercent, int lengthPercent,
                                 double percent);

// The names the breath-phase statistics know these medians by.
double ArrayTopMedian(const std::vector<double>& array, double percent);
double ArrayBottomMedian(const std::vector<double>& array, double percent);

// output[i] = WindowMean(input, i + 1 - width / 2, width), sized to the input.
void MovingAverageFilter(const std::vector<double>& input, int width, std::vector<double>& output);
// output[i] = WindowMedian(input, i + 1 - width / 2, width), sized to the input.
void MovingMedianFilter(const std::vector<double>& input, int width, std::vector<double>& output);

// Five-point slope 2*x[i+2] + x[i+1] - x[i-1] - 2*x[i-2] (not divided by 10);
// the first two and the last two values are copied.
void SlopeFilter(const std::vector<double>& input, std::vector<double>& output);

// The longest run of values whose spread stays within the tolerance, counting
// the value that breaks it; the first of equally long runs wins. Fewer than
// two values give start 0 and the array's size as length.
void FindLongestStableRun(const std::vector<double>& array, double tolerance, int& start, int& length);
