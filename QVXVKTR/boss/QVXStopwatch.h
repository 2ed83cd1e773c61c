#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// A millisecond clock on the steady clock: stamps log lines and times
// record/playback files and waits. It may be read from any thread.
class QVXStopwatch
{
public:
    QVXStopwatch();
    virtual ~QVXStopwatch();

    void Restart();
    // Milliseconds since the start; 0.0 without a counter.
    double ElapsedMs() const;
    // "mm:ss.fff" with the given number of millisecond digits; minutes run
    // on past 59.
    std::string FormatElapsed(int precision) const;

private:
    std::atomic<int64_t> m_startCount{0};
    double m_countsPerMillisecond = 0.0;
};
