/*
 * Runs a serial instrument on one worker thread that callers switch between idle and working. A
 * caller posts a command through SignalThread, which sets the pending flag, sets the wake event
 * and waits for the acknowledgement; the worker, inside RunReadingLoop or RunPollingLoop, takes
 * the flag in HandleCommand, flips its state and acknowledges. The same event also marks the end
 * of the worker's asynchronous reads, so the flag tells the two causes apart. StartThread has to
 * come before the first command, and EndThread before the object is destroyed.
 */
#include "QVXSerialIOMan.h"

#include "QVXAssert.h"
#include "QVXKRPFile.h"

namespace
{
constexpr int HIGHEST_COM_PORT = 255;
} // namespace

QVXSerialIOMan::QVXSerialIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                               int ackTimeoutMs)
    : QVXIOMan(deviceIndex, hwType, comPort, setupSettings), m_ackTimeoutMs(ackTimeoutMs)
{
    SetComm(&m_port);
    SetTimed(true);
}

QVXSerialIOMan::~QVXSerialIOMan()
{
    StopTimerThread();
    // Destroying a std::thread that is still joinable terminates the program, and the port may
    // close only once the worker can no longer read from it.
    if (m_thread.joinable())
        m_thread.join();
    m_port.Close();
    SetComm(nullptr);
}

bool QVXSerialIOMan::IsPlayingBack() const
{
    return GetKRPFile() != nullptr && GetKRPFile()->IsPlayingBack();
}

bool QVXSerialIOMan::StartSampling()
{
    // A command only flips the thread's state, so one still in doubt has to be resolved before the
    // next is sent, or caller and thread would disagree about who is idle.
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
    {
        QVX_REPORT("Already sampling data.");
        return true;
    }
    if (!QVXIOMan::StartSampling())
        return false;
    // In playback the thread is not signalled and the start succeeds at once.
    const bool started = IsPlayingBack() || SignalThread();
    if (!started)
        StartUnacknowledged();
    SetSampling(started);
    return started;
}

void QVXSerialIOMan::StopSampling()
{
    if (!SettleLateCommand() || !IsSampling())
        return;
    if (IsPlayingBack() || SignalThread())
    {
        SetSampling(false);
        QVXIOMan::StopSampling();
    }
    else
    {
        StopUnacknowledged();
    }
}

bool QVXSerialIOMan::OpenPort()
{
    FirmwareRecords().assign(1, QVXFirmwareRecord{});
    const int comPort = GetComPort() >= 1 && GetComPort() <= HIGHEST_COM_PORT ? GetComPort() : 0;
    return m_port.Open(comPort, "");
}

void QVXSerialIOMan::SettleLine()
{
    if (m_lineSettleMs <= 0)
        return;
    // Nothing sets this local event, so the wait lasts its full time and acts as a sleep.
    QVXEvent never;
    never.Wait(m_lineSettleMs);
}

bool QVXSerialIOMan::ApplyLineSettings(int baud, int dataBits, char parity, int stopBits)
{
    SettleLine();
    if (m_port.Setup(baud, dataBits, parity, stopBits, QVXSerialComm::HandshakeDisabled))
        return true;
    m_port.Close();
    return false;
}

bool QVXSerialIOMan::FailOpen()
{
    m_port.Close();
    SetConnected(false);
    return false;
}

QVXSerialIOMan::ReadOutcome QVXSerialIOMan::ReadByteOrCommand(uint8_t& byte, int timeoutMs)
{
    // A pending read writes into the caller's byte, so the paths below complete or cancel it
    // before they return.
    const int started = m_port.StartAsyncRead(&byte, 1, m_wake);
    if (started == 1)
        return ReadOutcome::Byte;
    if (started < 0)
        return ReadOutcome::Failed;
    // The wake event is set by the read's end or by a command, which sets
    // its flag first: a wake without the flag is the read.
    const bool woke = !m_commandPending && m_wake.Wait(timeoutMs);
    if (woke && !m_commandPending)
        return m_port.CompleteAsyncIO(&byte) == 1 ? ReadOutcome::Byte : ReadOutcome::Failed;
    m_port.CancelAsyncIO();
    // A byte that came in as the wait ended still counts; the command is
    // looked at next.
    if (m_port.GetIOResult() == 1)
        return ReadOutcome::Byte;
    return m_commandPending ? ReadOutcome::Command : ReadOutcome::TimedOut;
}

void QVXSerialIOMan::WaitForCommand()
{
    // The event can also be set by a read that has ended, so the flag is checked again after each
    // wake.
    while (!m_commandPending)
        m_wake.Wait(-1);
}

bool QVXSerialIOMan::HandleCommand(bool& working)
{
    if (!TakeCommand())
        return false;
    working = !working;
    if (m_quit)
    {
        // Cleared before the acknowledgement, so a caller released by it already finds the thread
        // marked as ended.
        m_threadRunning = false;
        Acknowledge();
        return true;
    }
    Acknowledge();
    return false;
}

void QVXSerialIOMan::RunReadingLoop(const std::function<int()>& timeoutMs,
                                    const std::function<void(uint8_t)>& onByte,
                                    const std::function<void()>& onTimeout)
{
    bool reading = false;
    for (;;)
    {
        if (!reading)
        {
            WaitForCommand();
            if (HandleCommand(reading))
                return;
            continue;
        }
        uint8_t byte = 0;
        const ReadOutcome outcome = ReadByteOrCommand(byte, timeoutMs());
        if (outcome == ReadOutcome::TimedOut)
            onTimeout();
        // The wait leaves the flag set; the check below then takes the command and turns reading
        // off.
        if (outcome == ReadOutcome::Failed)
            WaitForCommand();
        if (outcome == ReadOutcome::Byte)
            onByte(byte);
        // A read that completed at once looks at the command without waiting.
        if (IsCommandPending() && HandleCommand(reading))
            return;
    }
}

void QVXSerialIOMan::RunPollingLoop(int periodMs, int steps, const std::function<void(int)>& step)
{
    bool polling = false;
    int next = 0;
    for (;;)
    {
        // The time-out is the polling clock: periodMs without a wake means a step is due, while an
        // idle thread waits without limit.
        const bool woke = m_wake.Wait(polling ? periodMs : -1);
        if (m_commandPending)
        {
            if (HandleCommand(polling))
                return;
            next = 0;
            continue;
        }
        if (woke || !polling)
            continue;
        step(next);
        // With three steps the order is 0, 1, 2, 0; steps has to be at least 1, since a remainder
        // by zero is undefined.
        next = (next + 1) % steps;
    }
}

void QVXSerialIOMan::StartThread()
{
    if (m_threadRunning)
        return;
    // A thread that ended on its own is joined before the next starts.
    if (m_thread.joinable())
        m_thread.join();
    // A command left over from an earlier thread would otherwise toggle the new one out of idle.
    m_commandPending = false;
    m_wake.Reset();
    // Set before the thread exists, so that a thread ending at once clears the mark after this
    // line and not before it.
    m_threadRunning = true;
    m_thread = std::thread([this] { ThreadProc(); });
}

bool QVXSerialIOMan::AwaitThreadAcknowledgement()
{
    return AwaitAcknowledgement(m_ackTimeoutMs);
}

bool QVXSerialIOMan::SignalThread()
{
    if (!m_threadRunning)
        return false;
    // The expectation comes first so that a quick acknowledgement is not missed, and the flag
    // precedes the event because the worker takes a wake without the flag for a finished read.
    ExpectAcknowledgement();
    m_commandPending = true;
    m_wake.Set();
    return AwaitAcknowledgement(m_ackTimeoutMs);
}

void QVXSerialIOMan::EndThread()
{
    // Quit is set before the command so that HandleCommand sees it on taking the flag; the join
    // still waits without limit if the acknowledgement timed out.
    m_quit = true;
    SignalThread();
    if (m_thread.joinable())
        m_thread.join();
    m_threadRunning = false;
}
