#include "QVXMVVEffort.h"

#include "QVXAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::atomic<bool> QVXMVVEffort::s_windowMethod = false;

namespace
{
constexpr double SECONDS_PER_MINUTE = 60.0;
// Trace points: every fourth sample of 100 per second.
constexpr int SAMPLES_PER_SECOND = 100;
constexpr int SAMPLES_PER_POINT = 4;
// Candidate windows start this many points apart.
constexpr int WINDOW_STEP_POINTS = 3;
constexpr double LONG_WINDOW_SECONDS = 12.0;
constexpr double SHORT_WINDOW_SECONDS = 6.0;
// Below this share of the best 6-second value the 12-second value is
// flagged.
constexpr double LOWEST_WINDOW_RATIO = 0.8;
// Volume swing that starts or ends a breath.
constexpr double BREATH_HYSTERESIS = 0.05;
constexpr int MAX_COUNTED_FALLS = 50;
// The whole-trace method needs more breath cycles than this.
constexpr int FEWEST_BREATHS = 3;

// The traces of an effort as the calculations read them.
struct MVVTraces
{
    const std::vector<double>& volume;
    const std::vector<double>& time;
    const std::vector<double>& totalVolume;
    int count;
};

// Expired volume between two points, per minute of a window of the given
// seconds.
double WindowRate(const MVVTraces& traces, int first, int last, double windowSeconds)
{
    const double expired =
        traces.totalVolume[static_cast<size_t>(last)] - traces.totalVolume[static_cast<size_t>(first)];
    return expired * SECONDS_PER_MINUTE / windowSeconds;
}

// The largest window rate over the windows from start that end before end:
// the first window spans one point fewer than the later ones. The start
// and end of the best window go to the outputs, which stay as they are
// when no window beats 0.0.
double BestWindow(const MVVTraces& traces, int start, int end, double windowSeconds, int& bestStart,
                  int& bestEnd)
{
    const int windowPoints =
        static_cast<int>(std::trunc(windowSeconds)) * SAMPLES_PER_SECOND / SAMPLES_PER_POINT;
    const int limit = std::min(end, traces.count);
    double best = 0.0;
    auto consider = [&](int first, int last)
    {
        const double rate = WindowRate(traces, first, last, windowSeconds);
        if (rate > best)
        {
            best = rate;
            bestStart = first;
            bestEnd = last;
        }
    };
    if (start < 0 || windowPoints < 1)
        return best;
    if (start + windowPoints - 1 < limit)
        consider(start, start + windowPoints - 1);
    for (int first = start + WINDOW_STEP_POINTS; first + windowPoints < limit; first += WINDOW_STEP_POINTS)
        consider(first, first + windowPoints);
    return best;
}

// Breath cycles between the first and the last fall of the volume from a
// peak, and the time between those falls. The count stops at 50 falls; the
// time still reaches the last one.
void CountBreaths(const MVVTraces& traces, int start, int end, int& count, double& duration)
{
    count = 0;
    int firstFall = 0;
    int lastFall = 0;
    if (start >= 0 && start < end && start < traces.count)
    {
        bool rising = false;
        double reference = traces.volume[static_cast<size_t>(start)];
        for (int index = start + 1; index < end && index < traces.count; ++index)
        {
            const double volume = traces.volume[static_cast<size_t>(index)];
            if (!rising)
            {
                if (volume < reference)
                    reference = volume;
                else if (volume > reference + BREATH_HYSTERESIS)
                    rising = true;
            }
            else if (volume > reference)
            {
                reference = volume;
            }
            else if (volume < reference - BREATH_HYSTERESIS)
            {
                // The reference keeps the peak.
                if (count < MAX_COUNTED_FALLS)
                    ++count;
                lastFall = index;
                if (firstFall == 0)
                    firstFall = index;
                rising = false;
            }
        }
    }
    if (count > 0)
        --count;
    duration = traces.count > 0
                   ? traces.time[static_cast<size_t>(lastFall)] - traces.time[static_cast<size_t>(firstFall)]
                   : 0.0;
}
} // namespace

QVXMVVEffort::QVXMVVEffort()
{
    Clear();
}

void QVXMVVEffort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    m_codeString.clear();
    SetTestType(PF_TEST_TYPE_MVV);
    m_maximalVoluntaryVentilation = 0.0;
    m_breathingRate = 0.0;
    m_tidalVolume = 0.0;
}

const double* QVXMVVEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case MVV:
        return &m_maximalVoluntaryVentilation;
    case RRMVV:
        return &m_breathingRate;
    case TVMVV:
        return &m_tidalVolume;
    default:
        return nullptr;
    }
}

double QVXMVVEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid MVV variable: %d.", variableId);
}

void QVXMVVEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid MVV variable: %d.", variableId, value);
}

void QVXMVVEffort::Calculate(QVXVisit*)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered MVV effort.");
        return;
    }
    if (m_sourceData.GetTracePointCount() == 0)
        return;
    if (s_windowMethod)
        CalculateWindows();
    else
        CalculateWholeTrace();
}

void QVXMVVEffort::CalculateWholeTrace()
{
    const MVVTraces traces{*m_sourceData.GetChannelData(CHAN_Volume), *m_sourceData.GetChannelData(CHAN_Time),
                           *m_sourceData.GetChannelData(CHAN_TotExpVolume),
                           m_sourceData.GetTracePointCount()};
    int breaths = 0;
    double duration = 0.0;
    CountBreaths(traces, 0, traces.count, breaths, duration);
    const double expiredVolume = traces.totalVolume[static_cast<size_t>(traces.count - 1)];
    if (breaths <= FEWEST_BREATHS)
        return;
    const auto [earliest, latest] = std::minmax_element(traces.time.begin(), traces.time.end());
    const double seconds = *latest - *earliest;
    if (seconds <= 0.0 || duration <= 0.0)
        return;
    m_maximalVoluntaryVentilation = SECONDS_PER_MINUTE / seconds * expiredVolume;
    // The cycles were counted between the first and the last fall: the rate
    // is over that time, not the whole trace.
    m_breathingRate = SECONDS_PER_MINUTE / duration * breaths;
    m_tidalVolume = m_breathingRate > 0.0 ? m_maximalVoluntaryVentilation / m_breathingRate : 0.0;
}

void QVXMVVEffort::CalculateWindows()
{
    const MVVTraces traces{*m_sourceData.GetChannelData(CHAN_Volume), *m_sourceData.GetChannelData(CHAN_Time),
                           *m_sourceData.GetChannelData(CHAN_TotExpVolume),
                           m_sourceData.GetTracePointCount()};
    const double startTime = traces.time.front();
    const double endTime = traces.time[static_cast<size_t>(traces.count - 1)];
    int windowStart = 0;
    int windowEnd = 0;
    if (startTime + LONG_WINDOW_SECONDS <= endTime)
    {
        m_maximalVoluntaryVentilation =
            BestWindow(traces, 0, traces.count, LONG_WINDOW_SECONDS, windowStart, windowEnd);
        // The breaths are counted in the best 6 seconds of the 12.
        const double shortWindowRate =
            BestWindow(traces, windowStart, windowEnd, SHORT_WINDOW_SECONDS, windowStart, windowEnd);
        // Without a 6-second value there is no ratio to fall short.
        if (shortWindowRate > 0.0 && m_maximalVoluntaryVentilation / shortWindowRate < LOWEST_WINDOW_RATIO)
            m_codeString += CODE_RATIO_BELOW_LIMIT;
    }
    else
    {
        double windowSeconds = SHORT_WINDOW_SECONDS;
        if (startTime + SHORT_WINDOW_SECONDS > endTime)
        {
            m_codeString += CODE_SHORT_MANEUVER;
            windowSeconds = endTime - startTime;
        }
        // Shorter than a second: no window holds a point.
        if (windowSeconds < 1.0)
            return;
        m_maximalVoluntaryVentilation =
            BestWindow(traces, 0, traces.count, windowSeconds, windowStart, windowEnd);
    }

    int breaths = 0;
    double duration = 0.0;
    CountBreaths(traces, windowStart, windowEnd, breaths, duration);
    if (duration <= 0.0)
        return;
    m_breathingRate = SECONDS_PER_MINUTE / duration * breaths;
    m_tidalVolume = m_breathingRate > 0.0 ? m_maximalVoluntaryVentilation / m_breathingRate : 0.0;
}

void QVXMVVEffort::SetCalcMethod(bool windowMethod)
{
    s_windowMethod = windowMethod;
}
