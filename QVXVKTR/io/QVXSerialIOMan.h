#pragma once

#include "QVXEvent.h"
#include "QVXIOMan.h"
#include "QVXSerialComm.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// What the I/O managers of the slow serial instruments (pulse oximeter,
// blood-pressure monitor, weather station, treadmill, bike) share: their
// serial port, the opening of it on the configured COM number with line
// settings that are given time to settle, and one thread of their own that
// callers toggle between idle and working through a command that the
// thread acknowledges.
class QVXSerialIOMan : public QVXIOMan
{
public:
    static constexpr int LINE_SETTLE_MS = 100;
    static constexpr int DEFAULT_ACK_TIMEOUT_MS = 5000;

    QVXSerialIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                   int ackTimeoutMs = DEFAULT_ACK_TIMEOUT_MS);
    // The subclass ends the thread (EndThread) in its own destructor.
    ~QVXSerialIOMan() override;

    // Reports "Already sampling data." on a second call; a stop the thread
    // does not acknowledge reports "Idle failed!".
    bool StartSampling() override;
    void StopSampling() override;
    int GetNativeRate() const override { return 1; }

    // A device path in place of the one the COM number maps to.
    void SetDevicePath(const std::string& path) { m_port.SetDevicePath(path); }
    // How long the line is left to settle after opening and set-up.
    void SetLineSettleMs(int milliseconds) { m_lineSettleMs = milliseconds; }
    void SetAckTimeoutMs(int milliseconds) { m_ackTimeoutMs = milliseconds; }
    bool IsThreadRunning() const { return m_threadRunning; }

protected:
    QVXSerialComm& Port() { return m_port; }
    bool IsPlayingBack() const;
    // Clears the firmware table and opens the port on the configured COM
    // number (0 outside 1..255).
    bool OpenPort();
    // Waits for the line to settle, then applies the settings; the port is
    // closed when they are refused.
    bool ApplyLineSettings(int baud, int dataBits, char parity, int stopBits);
    void SettleLine();
    // A failed opening: the port closes, the instrument is not connected.
    bool FailOpen();

    // The thread: started idle, ended by EndThread.
    void StartThread();
    bool SignalThread();
    bool AwaitThreadAcknowledgement() override;
    bool SignalThreadToggle() override { return SignalThread(); }
    void EndThread();
    virtual void ThreadProc() = 0;
    // For the thread: a command waits (taken once); the wake event is set
    // on every command and serves the thread's reads as their done event.
    bool TakeCommand() { return m_commandPending.exchange(false); }
    bool IsCommandPending() const { return m_commandPending; }
    QVXEvent& WakeEvent() { return m_wake; }
    bool IsQuitRequested() const { return m_quit; }
    // One byte read while the thread also listens for commands: a command
    // cancels the read; a negative time-out waits without limit.
    enum class ReadOutcome
    {
        Byte,
        Command,
        TimedOut,
        Failed
    };
    ReadOutcome ReadByteOrCommand(uint8_t& byte, int timeoutMs);
    // Idle, or a port that failed: waits for the next command.
    void WaitForCommand();
    // The command toggles the thread between idle and working; true when
    // the thread is to end (quit requested, acknowledged).
    bool HandleCommand(bool& working);
    // The loop of a thread that reads byte by byte while working: the wait
    // for a byte lasts timeoutMs() (negative: no limit); a port that failed
    // (the instrument went away) is not read again until the next command.
    void RunReadingLoop(const std::function<int()>& timeoutMs, const std::function<void(uint8_t)>& onByte,
                        const std::function<void()>& onTimeout);
    // The loop of a thread that polls: one step in turn every periodMs while
    // working; a command restarts at step 0.
    void RunPollingLoop(int periodMs, int steps, const std::function<void(int)>& step);
    // The thread ends on its own (it clears its running mark first).
    void MarkThreadEnded() { m_threadRunning = false; }

private:
    QVXSerialComm m_port;
    int m_lineSettleMs = LINE_SETTLE_MS;
    int m_ackTimeoutMs;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_commandPending{false};
    std::atomic<bool> m_threadRunning{false};
    QVXEvent m_wake;
    std::thread m_thread;
};
