#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// The message queue of one worker thread: other threads post, the owner
// waits. It stands where a thread message would be posted to a thread.
struct QVXThreadMessage
{
    uint32_t id = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class QVXThreadMessageQueue
{
public:
    QVXThreadMessageQueue() = default;
    QVXThreadMessageQueue(const QVXThreadMessageQueue&) = delete;
    QVXThreadMessageQueue& operator=(const QVXThreadMessageQueue&) = delete;

    void Post(uint32_t id, uintptr_t wParam, intptr_t lParam);
    // Takes the oldest message; false when none came within the timeout
    // (steady clock). A negative timeout waits without limit.
    bool Wait(int timeoutMs, QVXThreadMessage& message);
    // Removes every pending message with the id; returns how many.
    int Purge(uint32_t id);
    // Removes every pending message: a new run of the owner starts with
    // none of what was posted to the run before.
    void Clear();
    int Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<QVXThreadMessage> m_messages;
};
