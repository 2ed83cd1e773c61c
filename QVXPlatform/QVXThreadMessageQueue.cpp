/*
 * A first-in, first-out queue under one mutex: Post appends and notifies, Wait removes from the
 * front. Timed waits go through QVXGetSteadyClock, while waits without limit use the condition
 * variable directly.
 */
#include "QVXThreadMessageQueue.h"

#include "QVXClock.h"

#include <algorithm>

void QVXThreadMessageQueue::Post(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back({id, wParam, lParam});
    m_condition.notify_all();
}

bool QVXThreadMessageQueue::Wait(int timeoutMs, QVXThreadMessage& message)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Testing the queue itself covers a message posted before the wait began and a wakeup whose
    // message another waiter has taken.
    auto hasMessage = [this] { return !m_messages.empty(); };
    if (timeoutMs < 0)
        m_condition.wait(lock, hasMessage);
    else if (!QVXGetSteadyClock().WaitFor(m_condition, lock, std::chrono::milliseconds(timeoutMs),
                                          hasMessage))
        return false;
    message = m_messages.front();
    m_messages.pop_front();
    return true;
}

int QVXThreadMessageQueue::Purge(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // remove_if moves the kept messages forward in their order and returns where the leftover tail
    // starts: purging 5 from ids 5, 7, 5 keeps 7 and counts 2.
    auto removed = std::remove_if(m_messages.begin(), m_messages.end(),
                                  [id](const QVXThreadMessage& message) { return message.id == id; });
    int count = int(m_messages.end() - removed);
    m_messages.erase(removed, m_messages.end());
    return count;
}

void QVXThreadMessageQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

int QVXThreadMessageQueue::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_messages.size());
}
