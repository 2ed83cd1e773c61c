/*
 * Holds one wall clock and one steady clock for the whole process, both starting as thin wrappers
 * over std::chrono. Getters and setters share one mutex, and the system instances keep an owner of
 * their own, so null can bring them back after another clock was installed.
 */
#include "QVXClock.h"

#include <atomic>

namespace
{
class SystemWallClock : public QVXWallClock
{
public:
    std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

class SystemSteadyClock : public QVXSteadyClock
{
public:
    time_point Now() const override { return std::chrono::steady_clock::now(); }

    bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   time_point deadline, const std::function<bool()>& predicate) override
    {
        return condition.wait_until(lock, deadline, predicate);
    }
};

// Initialised from top to bottom, so the system clocks must stay above the two current ones that
// copy them.
std::shared_ptr<QVXWallClock> systemWallClock = std::make_shared<SystemWallClock>();
std::shared_ptr<QVXSteadyClock> systemSteadyClock = std::make_shared<SystemSteadyClock>();
std::shared_ptr<QVXWallClock> wallClock = systemWallClock;
std::shared_ptr<QVXSteadyClock> steadyClock = systemSteadyClock;
std::mutex clocksMutex;
} // namespace

std::tm QVXWallClock::LocalNow() const
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    // Unlike localtime, localtime_r fills the caller's structure, so threads do not overwrite each
    // other's result.
    localtime_r(&seconds, &local);
    return local;
}

QVXWallClock& QVXGetWallClock()
{
    std::lock_guard<std::mutex> lock(clocksMutex);
    return *wallClock;
}

QVXSteadyClock& QVXGetSteadyClock()
{
    std::lock_guard<std::mutex> lock(clocksMutex);
    return *steadyClock;
}

void QVXSetWallClock(std::shared_ptr<QVXWallClock> clock)
{
    std::lock_guard<std::mutex> lock(clocksMutex);
    wallClock = clock ? std::move(clock) : systemWallClock;
}

void QVXSetSteadyClock(std::shared_ptr<QVXSteadyClock> clock)
{
    std::lock_guard<std::mutex> lock(clocksMutex);
    steadyClock = clock ? std::move(clock) : systemSteadyClock;
}
