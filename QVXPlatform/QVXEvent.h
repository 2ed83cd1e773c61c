#pragma once

#include <condition_variable>
#include <mutex>

// A signal one thread sets and another waits for. An auto-reset event lets
// exactly one wait through per Set; a manual-reset one stays set until Reset.
// Timeouts run on the suite's steady clock, so tests advance them.
class QVXEvent
{
public:
    explicit QVXEvent(bool manualReset = false, bool initiallySet = false);
    QVXEvent(const QVXEvent&) = delete;
    QVXEvent& operator=(const QVXEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was set within the timeout; a negative timeout
    // waits without limit.
    bool Wait(int timeoutMs);
    bool IsSet() const;

private:
    bool m_manualReset;
    bool m_set;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
};
