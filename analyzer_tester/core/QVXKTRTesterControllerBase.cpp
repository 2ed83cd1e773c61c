/*
 * Runs one worker thread that takes messages from a queue and passes them to virtual handlers.
 * Other threads reach it by posting; its answers go to the owner by posted messages. Two atomic
 * flags carry the life cycle: the stop request, set before the wake message, and the running flag,
 * which the thread clears as its last act.
 */
#include "QVXKTRTesterControllerBase.h"

#include "QVXClock.h"
#include "QVXVKTRBoss.h"

#include <chrono>

namespace
{
// Wakes the thread to look at its stop request.
constexpr uint32_t WakeMessage = 0;
} // namespace

QVXKTRTesterControllerBase::QVXKTRTesterControllerBase(QVXVKTRBoss& boss, IQVXTesterMessageTarget* owner)
    : m_boss(boss), m_owner(owner)
{
}

QVXKTRTesterControllerBase::~QVXKTRTesterControllerBase()
{
    // The thread uses this object: it has ended before the object goes.
    m_stopRequested = true;
    m_queue.Post(WakeMessage, 0, 0);
    if (m_thread.joinable())
        m_thread.join();
}

bool QVXKTRTesterControllerBase::BeginThread()
{
    if (m_running)
        return true;
    // A thread that ended by itself is still joinable, and assigning a new std::thread over it
    // would terminate the program.
    if (m_thread.joinable())
        m_thread.join();
    m_stopRequested = false;
    // What the stop overtook (an Esempio not taken yet) belonged to the run
    // before, and would turn this run's recording on behind the dialog's back.
    m_queue.Clear();
    // Set before the thread exists, so IsRunning() is already true when BeginThread returns.
    m_running = true;
    m_thread = std::thread(&QVXKTRTesterControllerBase::ThreadMain, this);
    return m_thread.joinable();
}

bool QVXKTRTesterControllerBase::Stop()
{
    if (!m_running)
    {
        if (m_thread.joinable())
            m_thread.join();
        return true;
    }
    m_stopRequested = true;
    m_queue.Post(WakeMessage, 0, 0);
    // Polls the flag rather than joining, because join has no time limit: 20000 / 10 gives up to
    // 2000 sleeps, about 20 seconds. After a timeout the thread stays unjoined for a later call to
    // collect.
    for (int waited = 0; m_running && waited < StopTimeoutMs; waited += StopPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(StopPollMs));
    if (m_running)
        return false;
    m_thread.join();
    return true;
}

void QVXKTRTesterControllerBase::ThreadMain()
{
    OnThreadStart();
    QVXThreadMessage message;
    while (!m_stopRequested)
    {
        // The second look at the flag keeps the wake message, and anything queued behind the stop,
        // from being dispatched.
        if (!m_queue.Wait(-1, message) || m_stopRequested)
            break;
        DispatchThreadMessage(message.id, message.wParam, message.lParam);
    }
    // Sampling and switches are shut down before the running flag drops, so a Stop() that saw the
    // flag fall finds this work done.
    m_boss.StopSampling();
    m_boss.ResetAllSwitches();
    m_running = false;
}

void QVXKTRTesterControllerBase::DispatchThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message)
    {
    case KTRTesterMessage::Samples:
        // Channels are updated before OnSamples reads them; an empty batch skips the update but is
        // still handed on for the override to report.
        if (wParam > 0)
            m_boss.UpdateChannels();
        OnSamples(int(wParam));
        break;
    case KTRTesterMessage::Command:
        OnCommand(int(wParam), int(lParam));
        break;
    case KTRTesterMessage::Switch:
        ApplySwitch(IO_SWITCH_ID(wParam), lParam != 0);
        break;
    case KTRTesterMessage::Toggle:
        ApplyToggle(IO_SWITCH_ID(wParam));
        break;
    default:
        break;
    }
}

void QVXKTRTesterControllerBase::ApplySwitch(IO_SWITCH_ID id, bool on)
{
    const bool wasSampling = m_boss.IsSampling();
    if (wasSampling)
        m_boss.StopSampling();
    m_boss.SetSwitch(id, on);
    if (wasSampling)
        StartSamplingHere();
}

void QVXKTRTesterControllerBase::ApplyToggle(IO_SWITCH_ID id)
{
    // Goes through the virtual ApplySwitch, so an override's special cases hold for toggles too.
    ApplySwitch(id, !m_boss.GetSwitchState(id));
}

void QVXKTRTesterControllerBase::PostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    m_queue.Post(message, wParam, lParam);
    std::this_thread::yield();
}

void QVXKTRTesterControllerBase::PostToOwner(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    if (m_owner != nullptr)
        m_owner->PostTesterMessage(message, wParam, lParam);
    std::this_thread::yield();
}

bool QVXKTRTesterControllerBase::StartSamplingHere()
{
    return m_boss.StartSampling(&m_queue, KTRTesterMessage::Samples);
}

bool QVXKTRTesterControllerBase::IsOnControllerThread() const
{
    // Without a started thread m_thread has the default id, which no running thread shares, so the
    // answer is false.
    return std::this_thread::get_id() == m_thread.get_id();
}
