/*
 * Collects the samples of a source channel during the inspiration or the expiration of each breath
 * and reduces them to one number when that phase ends. UpdateFromSources uses the breath state,
 * and in the transitional states the sign of the flow, to decide which samples belong;
 * ComputeStatistic then trims the collection and applies the chosen statistic. The result stays
 * the channel's value until the next phase end. Breath state, flow and source must all be assigned
 * and updated before a sample is looked at.
 */
#include "QVXBreathPhaseStatChannel.h"

#include "QVXArrayHelpers.h"
#include "QVXAssert.h"

#include <algorithm>

namespace
{
constexpr int MedianWidth = 10;

double SumOfSign(const std::vector<double>& samples, bool positive, int frequency)
{
    if (frequency < 1)
        return 0.0;
    double sum = 0.0;
    for (double v : samples)
        if (positive ? v > 0.0 : v < 0.0)
            sum += v;
    // Dividing by the sample rate turns the sum into an integral over time: 50 samples of 0.4 at
    // 100 Hz give 20 / 100 = 0.2.
    return sum / frequency;
}

// The median of the samples over the longest stretch whose smoothed slope
// stays within the tolerance.
double FlattestMedian(const std::vector<double>& samples, double tolerance)
{
    std::vector<double> smoothed, slope, smoothedSlope;
    MovingMedianFilter(samples, MedianWidth, smoothed);
    SlopeFilter(smoothed, slope);
    MovingMedianFilter(slope, MedianWidth, smoothedSlope);
    int start = 0, length = 0;
    FindLongestStableRun(smoothedSlope, tolerance, start, length);
    // The smoothing only locates the stretch; the median is taken from the samples as collected.
    return WindowMedian(samples, start, length);
}
} // namespace

QVXBreathPhaseStatChannel::~QVXBreathPhaseStatChannel() = default;

void QVXBreathPhaseStatChannel::Configure(int expiratory, int statMode, double trimStartPct,
                                          double trimLengthPct)
{
    m_expiratory = expiratory;
    m_statMode = statMode;
    m_trimStartPct = trimStartPct;
    m_trimLengthPct = trimLengthPct;
}

bool QVXBreathPhaseStatChannel::SetStatisticChecked(int statistic)
{
    if (statistic < 0 || statistic > 7)
    {
        QVX_REPORT("Invalid breath phase state: %d.", statistic);
        return false;
    }
    m_statMode = statistic;
    return true;
}

void QVXBreathPhaseStatChannel::Reset()
{
    QVXChannel::Reset();
    // -1 matches no state, so no phase end can fire until a state 2 or 4 has been seen again.
    m_lastState = -1;
    m_samples.clear();
}

double QVXBreathPhaseStatChannel::ComputeStatistic(const std::vector<double>& all) const
{
    double startPct = m_trimStartPct;
    if (startPct >= 100.0)
        return 0.0;
    if (startPct < 0.0)
        startPct = 0.0;
    // The window may not run past the end: a start of 80 with a length of 100 keeps the last 20
    // percent.
    const double lengthPct = std::min(m_trimLengthPct, 100.0 - startPct);
    if (lengthPct <= 0.0)
        return 0.0;
    const size_t n = all.size();
    // Adding 0.5 rounds to the nearest sample: of 10 samples, a start of 25 % skips 3 and a length
    // of 50 % keeps 5. The limit n - first is needed because both can round up, as with 3 samples
    // at 50 % and 50 %.
    const size_t first = std::min(n, size_t(double(n) * startPct / 100.0 + 0.5));
    const size_t count = std::min(n - first, size_t(double(n) * lengthPct / 100.0 + 0.5));
    const std::vector<double> kept(all.begin() + std::ptrdiff_t(first),
                                   all.begin() + std::ptrdiff_t(first + count));
    switch (m_statMode)
    {
    // An empty range has no element to dereference, so the minimum and maximum fall back to the
    // extremes of double.
    case 0:
        return kept.empty() ? DBL_MAX : *std::min_element(kept.begin(), kept.end());
    case 1:
        return kept.empty() ? -DBL_MAX : *std::max_element(kept.begin(), kept.end());
    case 2:
        return SumOfSign(kept, true, GetSampleFrequency());
    case 3:
        return SumOfSign(kept, false, GetSampleFrequency());
    case 4:
        return ArrayTopMedian(kept, m_plateauPct);
    case 5:
        return FlattestMedian(kept, m_flatTolerance);
    case 6:
        return ArrayBottomMedian(kept, m_plateauPct);
    case 7:
        return ArrayMean(kept);
    default:
        QVX_REPORT("Invalid breath phase state: %d.", m_statMode);
        return 0.0;
    }
}

bool QVXBreathPhaseStatChannel::UpdateFromSources()
{
    QVXChannel* source = GetSource();
    if (m_breathState == nullptr || m_flow == nullptr || source == nullptr)
    {
        QVX_REPORT("No breath state, flow or source channel assigned.");
        Update(0.0);
        return true;
    }
    if (!m_breathState->IsUpdated() || !m_flow->IsUpdated() || !source->IsUpdated())
        return false;
    const int state = int(m_breathState->GetValue());
    const double q = m_flow->GetValue();
    bool take = false;
    bool phaseEnd = false;
    const bool expiratory = m_expiratory != 0;
    switch (state)
    {
    case 1:
        take = expiratory;
        phaseEnd = !expiratory && m_lastState == 4;
        break;
    case 3:
        // An expired volume counts the expiration from its first expiratory
        // flow: a detection that waits for the CO2 to rise still calls the
        // dead space breathed out first inspiration.
        take = !expiratory || (m_statMode == 2 && q > 0.0);
        phaseEnd = expiratory && m_lastState == 2;
        break;
    case 2:
    // Between the phases the flow decides, positive being expiratory; a sample at zero flow goes
    // to neither phase.
    case 4:
        take = expiratory ? q > 0.0 : q < 0.0;
        break;
    default:
        QVX_REPORT("Invalid breath state: %d.", state);
        break;
    }
    // The finished phase is computed before the current sample is stored, so a sample taken now
    // opens the next collection.
    if (phaseEnd)
    {
        Update(ComputeStatistic(m_samples));
        m_samples.clear();
    }
    else
        SetUpdated(true);
    m_lastState = state;
    const double v = source->GetValue();
    // With a band of 0 to 5, a value of 5 is dropped and 5.1 is kept. NaN fails both comparisons
    // and is dropped too.
    if (take && (v > m_excludeHigh || v < m_excludeLow))
        m_samples.push_back(v);
    return true;
}
