#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

// The two clocks of the suite. Dates and stamps come from the wall clock,
// timeouts from the steady clock; tests install versions they can advance.

class QVXWallClock
{
public:
    virtual ~QVXWallClock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;

    // The current local time, broken down (localtime_r).
    std::tm LocalNow() const;
};

class QVXSteadyClock
{
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~QVXSteadyClock() = default;
    virtual time_point Now() const = 0;

    // Waits on the condition variable until the predicate holds or the
    // clock reaches the deadline; returns the predicate's last value.
    // The lock must be held on entry.
    virtual bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           time_point deadline, const std::function<bool()>& predicate) = 0;

    bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, duration timeout,
                 const std::function<bool()>& predicate)
    {
        return WaitUntil(condition, lock, Now() + timeout, predicate);
    }
};

QVXWallClock& QVXGetWallClock();
QVXSteadyClock& QVXGetSteadyClock();

// Installs a clock for the whole process; nullptr restores the system clock.
void QVXSetWallClock(std::shared_ptr<QVXWallClock> clock);
void QVXSetSteadyClock(std::shared_ptr<QVXSteadyClock> clock);
