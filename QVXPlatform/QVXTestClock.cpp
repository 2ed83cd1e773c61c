/*
 * Wall and steady clocks whose time changes only by explicit calls, each under its own mutex. A
 * wait on the steady clock registers its condition variable and then alternates between the
 * caller's predicate and the manual time, while Advance moves that time and notifies the
 * registered variables.
 */
#include "QVXTestClock.h"

QVXTestWallClock::QVXTestWallClock(std::chrono::system_clock::time_point start) : m_now(start) {}

std::chrono::system_clock::time_point QVXTestWallClock::Now() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void QVXTestWallClock::Set(std::chrono::system_clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = now;
}

void QVXTestWallClock::Advance(std::chrono::system_clock::duration step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += step;
}

std::chrono::system_clock::time_point QVXTestWallClock::FromLocal(int year, int month, int day, int hour,
                                                                  int minute, int second)
{
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(mktime(&local));
}

QVXSteadyClock::time_point QVXTestSteadyClock::Now() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

bool QVXTestSteadyClock::WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                                   time_point deadline, const std::function<bool()>& predicate)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_waiters.insert(&condition);
    }
    // The predicate is tested before the deadline, so a condition that already holds gives true
    // even when the deadline has passed.
    bool result = predicate();
    while (!result && Now() < deadline)
    {
        // A short real wait closes the gap between reading the time and
        // starting to wait, in which an Advance could otherwise be missed.
        condition.wait_for(lock, std::chrono::milliseconds(2));
        result = predicate();
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_waiters.erase(&condition);
    }
    return result;
}

void QVXTestSteadyClock::Advance(duration step)
{
    // Holding the mutex through the loop keeps a returning waiter from erasing its entry while the
    // set is being walked.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_now += step;
    for (std::condition_variable* waiter : m_waiters)
        waiter->notify_all();
}
