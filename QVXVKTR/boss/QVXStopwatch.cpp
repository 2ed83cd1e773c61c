/*
 * Measures milliseconds as the difference of two steady clock counts, scaled by a factor the
 * constructor takes from the clock's tick.
 */
#include "QVXStopwatch.h"

#include "QVXClock.h"
#include "QVXFormat.h"

#include <cmath>

namespace
{
int64_t CounterNow()
{
    return QVXGetSteadyClock().Now().time_since_epoch().count();
}
} // namespace

QVXStopwatch::QVXStopwatch()
{
    using period = QVXSteadyClock::duration::period;
    m_countsPerMillisecond = double(period::den) / double(period::num) * 0.001;
    Restart();
}

QVXStopwatch::~QVXStopwatch() = default;

void QVXStopwatch::Restart()
{
    m_startCount = CounterNow();
}

double QVXStopwatch::ElapsedMs() const
{
    if (m_countsPerMillisecond <= 0.0)
        return 0.0;
    return double(CounterNow() - m_startCount) / m_countsPerMillisecond;
}

std::string QVXStopwatch::FormatElapsed(int precision) const
{
    double elapsed = std::round(ElapsedMs());
    uint64_t milliseconds = elapsed > 0.0 ? uint64_t(elapsed) : 0;
    // Rounding to whole milliseconds comes first, so 999.6 ms carries into the seconds. 65432 ms
    // with precision 3 gives "01:05.432".
    return QVXFormat("%.2u:%.2u.%.*u", unsigned(milliseconds / 60000), unsigned(milliseconds / 1000 % 60),
                     precision, unsigned(milliseconds % 1000));
}
