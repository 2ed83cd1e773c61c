#pragma once

#include "QVXThreadMessageQueue.h"
#include "QVXVKTRDefs.h"

#include <atomic>
#include <cstdint>
#include <thread>

class QVXVKTRBoss;

// Messages between the bench tester's threads, numbered from WM_APP.
namespace KTRTesterMessage
{
constexpr uint32_t App = 0x8000;
// To the main dialog.
constexpr uint32_t Status = App + 512;       // status code, detail
constexpr uint32_t Data = App + 513;         // 0, 0 new samples; 0, -1 description refreshed
constexpr uint32_t SwitchReady = App + 515;  // switch id, ready 0/1
constexpr uint32_t SwitchTime = App + 516;   // switch id, seconds on
constexpr uint32_t DigitalInput = App + 517; // input index, state
constexpr uint32_t Output = App + 518;       // output id, on
constexpr uint32_t Environment = App + 519;  // kind, value x 1000
constexpr uint32_t OutputVolts = App + 520;  // output id, volts x 1000
// To the controller's thread.
constexpr uint32_t Samples = App + 768; // ready samples
constexpr uint32_t Command = App + 769; // code, value
constexpr uint32_t Switch = App + 770;  // switch id, on
constexpr uint32_t Toggle = App + 771;  // switch id
} // namespace KTRTesterMessage

// Where the controller posts its messages: the main dialog, through a
// queued hand-over to its own thread. Posting never waits for the receiver.
class IQVXTesterMessageTarget
{
public:
    virtual ~IQVXTesterMessageTarget() = default;
    virtual void PostTesterMessage(uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
};

// The thread mechanics of the tester's acquisition: a thread that waits
// for a stop request or a thread message and hands each message to the
// operation that handles it.
class QVXKTRTesterControllerBase
{
public:
    static constexpr int StopTimeoutMs = 20000;
    static constexpr int StopPollMs = 10;

    QVXKTRTesterControllerBase(QVXVKTRBoss& boss, IQVXTesterMessageTarget* owner);
    virtual ~QVXKTRTesterControllerBase();
    QVXKTRTesterControllerBase(const QVXKTRTesterControllerBase&) = delete;
    QVXKTRTesterControllerBase& operator=(const QVXKTRTesterControllerBase&) = delete;

    // Asks the thread to end and waits for it; false when it did not end in
    // time (it is then left to end on its own).
    virtual bool Stop();
    bool IsRunning() const { return m_running; }

protected:
    virtual bool OnThreadStart() { return true; }
    virtual void OnSamples(int /*count*/) {}
    virtual void OnCommand(int /*code*/, int /*value*/) {}
    virtual void ApplySwitch(IO_SWITCH_ID id, bool on);
    virtual void ApplyToggle(IO_SWITCH_ID id);
    virtual void DispatchThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Starts the thread; false when one runs already or it could not start.
    bool BeginThread();
    // Posts to the controller's own thread.
    void PostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PostToOwner(uint32_t message, intptr_t wParam, intptr_t lParam);
    // Starts the manager's sampling with this thread as its consumer.
    bool StartSamplingHere();
    bool IsOnControllerThread() const;

    QVXVKTRBoss& m_boss;
    IQVXTesterMessageTarget* m_owner;
    QVXThreadMessageQueue m_queue;

private:
    void ThreadMain();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
};
