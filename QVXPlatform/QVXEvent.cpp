/*
 * A flag under a mutex with a condition variable; limited waits go through the installed steady
 * clock.
 */
#include "QVXEvent.h"

#include "QVXClock.h"

QVXEvent::QVXEvent(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_set(initiallySet) {}

void QVXEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
    // Wakes all waiters, yet an auto-reset event frees one: the first to regain the mutex clears
    // the flag, and the others find it false and wait on.
    m_condition.notify_all();
}

void QVXEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool QVXEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto isSet = [this] { return m_set; };
    bool signalled;
    if (timeoutMs < 0)
    {
        m_condition.wait(lock, isSet);
        signalled = true;
    }
    else
        signalled =
            QVXGetSteadyClock().WaitFor(m_condition, lock, std::chrono::milliseconds(timeoutMs), isSet);
    if (signalled && !m_manualReset)
        m_set = false;
    return signalled;
}

bool QVXEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}
