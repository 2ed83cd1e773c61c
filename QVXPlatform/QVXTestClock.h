#pragma once

#include "QVXClock.h"

#include <set>

// Clocks that stand still until a test moves them.

class QVXTestWallClock : public QVXWallClock
{
public:
    explicit QVXTestWallClock(std::chrono::system_clock::time_point start = {});
    std::chrono::system_clock::time_point Now() const override;
    void Set(std::chrono::system_clock::time_point now);
    void Advance(std::chrono::system_clock::duration step);

    // A local calendar time, for tests that want a fixed date.
    static std::chrono::system_clock::time_point FromLocal(int year, int month, int day, int hour, int minute,
                                                           int second);

private:
    mutable std::mutex m_mutex;
    std::chrono::system_clock::time_point m_now;
};

class QVXTestSteadyClock : public QVXSteadyClock
{
public:
    time_point Now() const override;
    bool WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   time_point deadline, const std::function<bool()>& predicate) override;

    // Moves the clock on and wakes every waiter, which then sees the new time.
    void Advance(duration step);

private:
    mutable std::mutex m_mutex;
    time_point m_now{};
    std::set<std::condition_variable*> m_waiters;
};
