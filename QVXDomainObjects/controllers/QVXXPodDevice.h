#pragma once

#include "QVXSerialComm.h"

#include <atomic>
#include <cstdint>
#include <functional>

// The XPod's serial port as the exercise controller holds it: the port and
// the two members a reader thread of its own would share with it, a stop
// flag and the thread's handle. The reader watches the flag and clears the
// handle as its last action; closing waits a bounded time for that, and
// leaves the port open rather than pulling it from under a reader that is
// still running.
class QVXXPodDevice : public QVXSerialComm
{
public:
    // How often Close checks whether the reader thread has gone, and the
    // pause before each check.
    static constexpr int CLOSE_CHECKS = 20;
    static constexpr int CLOSE_CHECK_INTERVAL_MS = 100;

    // The pause before each check; tests replace it.
    using Pause = std::function<void(int milliseconds)>;

    QVXXPodDevice();
    // Closes.
    ~QVXXPodDevice() override;

    // Stops the reader thread, when one runs, and closes the port; with a
    // reader that does not end in time the port stays open (reported).
    void Close();

    // The reader thread's side.
    bool IsStopRequested() const { return m_stopRequested; }
    void SetReaderThreadHandle(uint32_t handle) { m_readerThread = handle; }
    uint32_t GetReaderThreadHandle() const { return m_readerThread; }

    void SetCloseChecks(int checks, int intervalMs)
    {
        m_closeChecks = checks;
        m_closeCheckIntervalMs = intervalMs;
    }
    void SetPause(Pause pause) { m_pause = std::move(pause); }

private:
    void PauseFor(int milliseconds) const;

    std::atomic<bool> m_stopRequested{false};
    // 0: no reader thread.
    std::atomic<uint32_t> m_readerThread{0};
    int m_closeChecks = CLOSE_CHECKS;
    int m_closeCheckIntervalMs = CLOSE_CHECK_INTERVAL_MS;
    Pause m_pause;
};
