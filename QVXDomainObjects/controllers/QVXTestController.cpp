/*
 * Prepares the hardware for a test, checks its calibrations, and runs the test body on one worker
 * thread that other threads steer by posted commands. StartThread and StartAcquisition both go
 * through StartWorker to ThreadProc; the body polls CheckStop for commands and WaitForData for
 * samples, and reports through ReportStatus. A stop takes two polls: the first after StopThread
 * returns COMMAND_STOP, the next one throws ThreadEnd to unwind the body. With a file attached,
 * the polls and data waits are recorded as message blocks, and in playback the same calls read
 * those blocks instead, so a replayed body must make its calls in the recorded order.
 */
#include "QVXTestController.h"

#include "QVXAssert.h"
#include "QVXCalibrationRecord.h"
#include "QVXClock.h"
#include "QVXKRPFile.h"
#include "QVXTestInterface.h"
#include "QVXTestWindow.h"
#include "QVXVKTRBoss.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace
{
// Unwinds a worker thread that was told to stop and called CheckStop again:
// the thread ends there, as if it had returned from its body.
struct ThreadEnd
{
};

// The serial metabolic unit measures gas exchange on its own.
constexpr HARDWARE_TYPE SERIAL_METABOLIC_UNIT = HARDWARE_TYPE(14);

// Delays that let the hardware settle after a stop, in ms.
constexpr int STOP_SETTLE_MS = 10;
constexpr int RESET_SETTLE_MS = 50;
// A recorded message is waited for only from this many ms on.
constexpr int SHORTEST_PLAYBACK_WAIT_MS = 10;
// No output of the cart takes longer to settle; a longer settle time in the
// device settings is a fault and is not waited for.
constexpr double LONGEST_SETTLE_SECONDS = 3600.0;

// Writes the low size bytes of the value, most significant first. The vector must already reach
// offset + size. For value 258 with size 2 at offset 4, the shift by 8 puts 1 in byte 4 and the
// shift by 0 puts 2 in byte 5.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int size)
{
    for (int index = 0; index < size; ++index)
        bytes[offset + size_t(index)] = uint8_t(value >> (8 * (size - 1 - index)));
}

// The inverse of PutBigEndian: each turn moves the earlier bytes up by 8 bits, so bytes 1 and 2
// give 1, then 258. Size may be at most 4, as the result holds 32 bits.
uint32_t GetBigEndian(const std::vector<uint8_t>& bytes, size_t offset, int size)
{
    uint32_t value = 0;
    for (int index = 0; index < size; ++index)
        value = (value << 8) | bytes[offset + size_t(index)];
    return value;
}

bool IsSameDay(const QVXOleDateTime& when, const std::tm& today)
{
    // std::tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. The
    // calendar day counts, not the age: a calibration made just before midnight is stale a minute
    // later.
    return when.GetYear() == today.tm_year + 1900 && when.GetMonth() == today.tm_mon + 1 &&
           when.GetDay() == today.tm_mday;
}
} // namespace

QVXTestController::QVXTestController(QVXVKTRBoss* boss, QVXTestInterface* testInterface,
                                     QVXTestWindow* window)
    : m_boss(boss), m_interface(testInterface), m_window(window)
{
    // Giving both is reported but not refused. ReportStatus then uses the window alone, while the
    // end of an acquisition still goes to the interface.
    if (testInterface != nullptr && window != nullptr)
        QVX_REPORT("Should not specify both test interface and window.");
}

QVXTestController::~QVXTestController()
{
    // The derived part is already destroyed here, so a class whose Run or Acquire uses its own
    // members must end the thread in its own destructor. This call then finds THREAD_ENDED and
    // nothing to join.
    EndThread();
}

// StopThread gives up after its timeout, but a std::thread destroyed while joinable terminates the
// program, so the join here waits without limit. Must not be called on the worker, which cannot
// join itself.
void QVXTestController::EndThread()
{
    StopThread();
    if (m_thread.joinable())
        m_thread.join();
}

bool QVXTestController::IsStrictEffortCheck()
{
    return false;
}

bool QVXTestController::Acquire(QVXPFEffort*)
{
    return true;
}

// With this body the worker ends right after its start; QVXStravoGXTestController overrides it
// with its command loop.
void QVXTestController::Run() {}

// Test preparation

bool QVXTestController::ConfigureHardware(bool syringe)
{
    // Sampling stops before the frequency and channels change. No channel is active after this
    // method, so a test activates its own channels after the call, not before it.
    m_boss->StopSampling();
    m_boss->SetSampleFrequency(TEST_SAMPLE_FREQUENCY);
    m_boss->DeactivateAllChannels();
    m_boss->ResetAllSwitches();
    m_boss->SetDevSpecIntAll(SETUP_HUMAN_MODE, syringe ? 0 : 1);
    m_boss->SetDevSpecIntAll(SETUP_CLOSED_BOX_MODE, 0);
    return true;
}

CHANNEL_ID QVXTestController::GetEffortFlowChannel() const
{
    // Without a boss the answer is CHAN_Flow too; the null test has to come first.
    return m_boss != nullptr && m_boss->HasChannel(CHAN_STFCorFlow) ? CHAN_STFCorFlow : CHAN_Flow;
}

bool QVXTestController::ConnectDevice(int deviceIndex)
{
    if (m_boss->ConnectDevice(deviceIndex))
        return true;
    // The failed device is reported as one bit: index 3 gives 8. The modulo keeps the shift below
    // 32, so index 35 gives 8 as well.
    ReportStatus(STATUS_NOT_CONNECTED, int(1u << (unsigned(deviceIndex) % 32)));
    return false;
}

int QVXTestController::GetRequiredCalibrations(PF_TEST_TYPE testType)
{
    // The result is a mask of CAL_ bits, which CheckCalibration tests one by one. It depends on
    // the connected hardware as well as on the test type, so it is worked out anew for each check.
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
    case PF_TEST_TYPE_MVV:
    case PF_TEST_TYPE_SVC:
    case PF_TEST_TYPE_DLCO:
        return CAL_PNEUMOTACH;
    case PF_TEST_TYPE_FRC:
    case PF_TEST_TYPE_SBN2:
        return CAL_PNEUMOTACH | (m_boss->HasChannel(CHAN_N2V) ? CAL_N2 : CAL_O2_CO2);
    case PF_TEST_TYPE_MIPMEP:
        return CAL_PNEUMOTACH | CAL_MIP_MEP;
    case PF_TEST_TYPE_Static:
    case PF_TEST_TYPE_Dynamic:
    case PF_TEST_TYPE_P100:
    case PF_TEST_TYPE_StrapRaw:
    case PF_TEST_TYPE_StrapTGV:
        return CAL_PNEUMOTACH | CAL_MOUTH_PRESSURE;
    case PF_TEST_TYPE_Pleth:
        return CAL_PNEUMOTACH | CAL_BOX_PRESSURE | CAL_MOUTH_PRESSURE;
    case PF_TEST_TYPE_GX:
    case PF_TEST_TYPE_DeltaCO2:
        // The | binds tighter than the conditional, so the result is either 0 or both calibrations
        // together. With 0, CheckCalibration has nothing to test and reports the calibrations as
        // current.
        return m_boss->GetDeviceHwType(0) == SERIAL_METABOLIC_UNIT ? 0 : CAL_PNEUMOTACH | CAL_O2_CO2;
    case PF_TEST_TYPE_FOT:
        return CAL_FOT;
    default:
        QVX_REPORT("Invalid test type: %d.", int(testType));
        return 0;
    }
}

bool QVXTestController::CheckCalibration(const QVXCalibrationRecord& record, PF_TEST_TYPE testType)
{
    const int required = GetRequiredCalibrations(testType);
    // The day is read once, so all times are compared with the same day even if midnight passes
    // during the check.
    const std::tm today = QVXGetWallClock().LocalNow();
    // The position in this table is the bit number: entry 2, the box pressure time, is tested with
    // bit 4. The order must therefore match the values of the CAL_ constants.
    const QVXOleDateTime* times[] = {&record.GetPneumotachCalTime(),  &record.GetMipMepCalTime(),
                                     &record.GetBoxPressureCalTime(), &record.GetMouthPressureCalTime(),
                                     &record.GetO2CO2CalTime(),       &record.GetEnvironmentCalTime(),
                                     &record.GetN2CalTime(),          &record.GetFOTCalTime()};
    int missing = 0;
    int stale = 0;
    for (int kind = 0; kind < 8; ++kind)
    {
        const int bit = 1 << kind;
        if ((required & bit) == 0)
            continue;
        // A calibration without a valid time counts as missing and not also as stale, because its
        // date means nothing.
        if (times[kind]->GetStatus() != QVXOleDateTime::Status::Valid)
            missing |= bit;
        else if (!IsSameDay(*times[kind], today))
            stale |= bit;
    }
    // One call can send both reports, missing first. Each carries the mask of its calibrations, so
    // missing entries 0 and 4 give 1 + 16 = 17.
    if (missing != 0)
        ReportStatus(STATUS_CALIBRATIONS_MISSING, missing);
    if (stale != 0)
        ReportStatus(STATUS_CALIBRATIONS_STALE, stale);
    if (missing != 0 || stale != 0)
        return false;
    ReportStatus(STATUS_CALIBRATIONS_CURRENT, 0);
    return true;
}

bool QVXTestController::IsFlowZeroDue()
{
    int secondsOff = 0;
    int offTime = 0;
    // Without the IOSW_NoFlowSolenoids switch a zero is not due, however long ago the last one
    // was. The two times are needed for the call but not used.
    return m_boss->HasSwitch(IOSW_NoFlowSolenoids) && m_boss->IsSwitchDue(IOSW_ZeroFlow, secondsOff, offTime);
}

// Worker thread

bool QVXTestController::StartThread(QVXKRPFile* file)
{
    // A file that neither records nor plays back is dropped, so the run is a live one.
    if (file != nullptr && !file->IsRecording() && !file->IsPlayingBack())
        file = nullptr;
    // After a stop that timed out, the state is no longer THREAD_RUNNING although the worker is
    // still in its body. m_threadHeld covers that time.
    if (m_threadState == THREAD_RUNNING || m_threadHeld)
    {
        QVX_REPORT("A thread is already running.");
        return false;
    }
    m_file = file;
    if (!m_boss->StartPlayback(file))
    {
        m_file = nullptr;
        return false;
    }
    return StartWorker([this] { Run(); });
}

bool QVXTestController::StartAcquisition(QVXPFEffort* effort)
{
    if (m_threadState == THREAD_RUNNING || m_threadHeld)
    {
        QVX_REPORT("A thread is already running.");
        return false;
    }
    // An acquisition is neither recorded nor replayed. The effort is captured as a bare pointer
    // and must outlive the worker.
    m_file = nullptr;
    return StartWorker(
        [this, effort]
        {
            // Told also when a stop request ends the thread inside Acquire.
            struct Ended
            {
                QVXTestInterface* testInterface;
                bool result = false;
                ~Ended()
                {
                    // Runs on the worker, with the result still false if ThreadEnd unwound
                    // Acquire. m_threadHeld is still set, so a new start from inside this call is
                    // refused. The call must not throw, since an exception leaving a destructor
                    // terminates the program.
                    if (testInterface != nullptr)
                        testInterface->OnAcquisitionEnded(result);
                }
            } ended{m_interface};
            ended.result = Acquire(effort);
        });
}

bool QVXTestController::StartWorker(std::function<void()> body)
{
    // A worker that ended by itself is still joinable, and assigning a new thread over it would
    // terminate the program.
    if (m_thread.joinable())
        m_thread.join();
    // Commands left from the last run go before m_threadHeld lets PostToThread add new ones; in
    // the other order a command for the new run could be lost.
    m_queue.Clear();
    m_threadHeld = true;
    // Running from here on, so that a stop right after the start is not lost.
    SetThreadState(THREAD_RUNNING);
    m_thread = std::thread(&QVXTestController::ThreadProc, this, std::move(body));
    return true;
}

void QVXTestController::ThreadProc(std::function<void()> body)
{
    m_workerId = std::this_thread::get_id();
    // ThreadEnd alone is caught; another exception leaving the body would terminate the program.
    try
    {
        body();
    }
    catch (const ThreadEnd&)
    {
    }
    m_workerId = std::thread::id();
    // Cleared before THREAD_ENDED is announced, so a caller that StopThread wakes can start the
    // next run at once and is not refused as still running.
    m_threadHeld = false;
    SetThreadState(THREAD_ENDED);
}

void QVXTestController::SetThreadState(int state)
{
    // The state is changed under the mutex although it can be read without it: otherwise the
    // change could fall between StopThread's test and its sleep, and the wake-up would be missed.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_threadState = state;
    m_stateChanged.notify_all();
}

bool QVXTestController::StopThread()
{
    // Returns true once the worker has ended and is joined, and false after m_stopTimeoutMs. In
    // that case the thread stays joinable, for EndThread or the next start to join.
    int running = THREAD_RUNNING;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Just THREAD_RUNNING is exchanged, so a second stop does not set THREAD_STOPPING back and
        // cost the worker another round of CheckStop.
        if (m_threadState.compare_exchange_strong(running, THREAD_STOP_REQUESTED))
            m_stateChanged.notify_all();
        else if (m_threadState == THREAD_ENDED)
        {
            if (m_thread.joinable())
                m_thread.join();
            return true;
        }
        // A stop already asked for is waited for as well: its thread may
        // still be running, and the caller goes on as if it were not.
    }
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (!QVXGetSteadyClock().WaitFor(m_stateChanged, lock, std::chrono::milliseconds(m_stopTimeoutMs),
                                     [this] { return m_threadState == THREAD_ENDED; }))
        return false;
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void QVXTestController::StopHardware()
{
    // The pauses add up to 60 ms a pass. CheckStop makes one pass when it returns COMMAND_STOP and
    // another before it throws, so the stop timeout must leave room for 120 ms.
    m_boss->StopSampling();
    PauseFor(STOP_SETTLE_MS);
    m_boss->DeactivateAllChannels();
    m_boss->ResetAllSwitches();
    PauseFor(RESET_SETTLE_MS);
}

int QVXTestController::CheckStop(int32_t* argument)
{
    if (argument != nullptr)
        *argument = 0;
    // The state is read once, so one call acts on one state even if StopThread changes it
    // meanwhile. It is tested before the playback branch, so a replayed run can be stopped as
    // well.
    const int state = m_threadState;
    if (state == THREAD_STOP_REQUESTED)
    {
        // The first poll after a stop request. The body gets COMMAND_STOP and can finish in its
        // own way, but must not poll again unless it means to be unwound.
        StopHardware();
        SetThreadState(THREAD_STOPPING);
        return COMMAND_STOP;
    }
    if (state == THREAD_STOPPING)
    {
        StopHardware();
        // Only the worker can end itself here.
        if (std::this_thread::get_id() != m_workerId.load())
        {
            QVX_REPORT("Should never get here.");
            return COMMAND_STOP;
        }
        throw ThreadEnd();
    }
    if (state != THREAD_RUNNING)
    {
        QVX_REPORT("Invalid thread state: %d.", state);
        return COMMAND_NONE;
    }
    if (IsPlayingBack())
    {
        uint16_t code = 0;
        int32_t wParam = 0;
        int32_t lParam = 0;
        if (NextPlaybackMessage(code, wParam, lParam))
        {
            if (code == MSG_THREAD_COMMAND)
            {
                if (argument != nullptr)
                    *argument = lParam;
                return wParam;
            }
            // A different message at this point means the replay is out of step with the
            // recording. It is logged and the run goes on without a command.
            m_file->LogError(PLAYBACK_ERROR_KIND);
        }
        return COMMAND_NONE;
    }
    QVXThreadMessage message;
    // At most one message is taken per call, so several posted commands need as many polls.
    if (m_queue.Wait(0, message))
    {
        if (IsRecording())
            WriteMessageRecord(uint16_t(message.id), int32_t(message.wParam), int32_t(message.lParam));
        if (message.id == MSG_THREAD_COMMAND)
        {
            if (argument != nullptr)
                *argument = int32_t(message.lParam);
            return int32_t(message.wParam);
        }
        // The queue carries whole millivolts: 1500 sets 1.5 V.
        if (message.id == MSG_SET_OUTPUT)
            m_boss->SetOutputVolts(int(message.wParam), double(int32_t(message.lParam)) * 0.001);
        else
            QVX_REPORT("Invalid message type: %d.", int(message.id));
    }
    // A poll without a command is recorded too, as command 0. Playback reads one message per poll,
    // and without this record it would deliver the next command too early.
    if (IsRecording())
        WriteMessageRecord(MSG_THREAD_COMMAND, 0, 0);
    return COMMAND_NONE;
}

int QVXTestController::TakeThreadCommand()
{
    // Off the worker thread nothing is taken, so another thread cannot use up a command meant for
    // the worker. On the worker this can throw ThreadEnd, as CheckStop does.
    if (!m_threadHeld || std::this_thread::get_id() != m_workerId.load())
        return COMMAND_NONE;
    return CheckStop(nullptr);
}

void QVXTestController::PostThreadCommand(int command, int32_t argument)
{
    PostToThread(MSG_THREAD_COMMAND, command, argument);
}

void QVXTestController::PostOutputCommand(int outputId, int32_t millivolts)
{
    // Queued, so that the output is set on the worker at its next polls and not on the calling
    // thread.
    PostToThread(MSG_SET_OUTPUT, outputId, millivolts);
}

void QVXTestController::PostToThread(uint32_t message, int32_t wParam, int32_t lParam)
{
    if (!m_threadHeld)
    {
        QVX_REPORT("A thread has not been initialized.");
        return;
    }
    // A replayed run takes its recorded commands instead.
    if (IsPlayingBack())
        return;
    // The step through uint32_t stops a negative value from being widened with its sign: -1
    // travels as 4294967295, and CheckStop's cast makes it -1 again.
    m_queue.Post(message, uintptr_t(uint32_t(wParam)), intptr_t(lParam));
    std::this_thread::yield();
}

// Data and reports

bool QVXTestController::WaitForData()
{
    if (IsPlayingBack())
    {
        uint16_t code = 0;
        int32_t wParam = 0;
        int32_t lParam = 0;
        // Reading up to the next message hands the data blocks before it to the boss. The
        // MSG_DATA_CONSUMED record thus marks which data belonged to this wait, and UpdateChannels
        // must follow the read.
        if (NextPlaybackMessage(code, wParam, lParam) && code != MSG_DATA_CONSUMED)
            m_file->LogError(PLAYBACK_ERROR_KIND);
        m_boss->UpdateChannels();
        return true;
    }
    int silentDevices = 0;
    if (!m_boss->WaitForDataReady(m_dataTimeoutMs, silentDevices))
    {
        // Sampling is stopped before the timeout is reported, so whoever acts on the status finds
        // it already stopped.
        m_boss->StopSampling();
        ReportStatus(STATUS_COMMUNICATION_TIMEOUT, silentDevices);
        return false;
    }
    if (IsRecording())
        WriteMessageRecord(MSG_DATA_CONSUMED, 1, 0);
    return true;
}

void QVXTestController::ReportStatus(int code, int parameter)
{
    // Kept even when there is neither window nor interface. OnStatus is called directly, during a
    // run on the worker thread, so an interface must expect calls from there.
    m_lastStatusCode = code;
    m_lastStatusParameter = parameter;
    if (m_window != nullptr)
    {
        m_window->PostMessage(MSG_STATUS, uintptr_t(uint32_t(code)), intptr_t(parameter));
        std::this_thread::yield();
    }
    else if (m_interface != nullptr)
        m_interface->OnStatus(code, parameter);
}

void QVXTestController::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Unlike ReportStatus, these messages do not fall back to the interface.
    if (m_window == nullptr)
    {
        QVX_REPORT("A message window has not been initialized.");
        return;
    }
    m_window->PostMessage(message, wParam, lParam);
    std::this_thread::yield();
}

void QVXTestController::PostDataReady(uintptr_t wParam, intptr_t lParam)
{
    Post(MSG_DATA_READY, wParam, lParam);
}

void QVXTestController::PostValue(uintptr_t wParam, intptr_t lParam)
{
    Post(MSG_VALUE, wParam, lParam);
}

void QVXTestController::PostSwitchWait(uintptr_t wParam, intptr_t lParam)
{
    Post(MSG_SWITCH_WAIT, wParam, lParam);
}

void QVXTestController::PostOutputWait(uintptr_t wParam, intptr_t lParam)
{
    Post(MSG_OUTPUT_WAIT, wParam, lParam);
}

bool QVXTestController::WaitForSwitches(const std::vector<IO_SWITCH_ID>& warmUpSwitches,
                                        const std::vector<IO_SWITCH_ID>& restSwitches,
                                        const std::vector<OUTPUT_CHANNEL_ID>& outputs, int* endedBy)
{
    // Waits for one item, the one with the longest time left, because the others run down
    // meanwhile. With a warm-up of 12 s, a rest of 30 s and an output of 2 s, just the rest is
    // polled and shown. False means command 1 or a stop ended the wait; other commands that arrive
    // are taken and dropped.
    if (endedBy != nullptr)
        *endedBy = COMMAND_NONE;
    enum class Kind
    {
        WarmUp,
        Rest,
        Output
    };
    // True when the item is ready; otherwise the seconds still to wait.
    auto isReady = [this](Kind kind, int id, double& remaining)
    {
        remaining = 0.0;
        if (kind == Kind::Output)
        {
            double sinceWrite = 0.0;
            double settleTime = 0.0;
            if (m_boss->IsOutputSettled(id, sinceWrite, settleTime))
                return true;
            if (!std::isfinite(settleTime) || !std::isfinite(sinceWrite) ||
                settleTime > LONGEST_SETTLE_SECONDS)
            {
                QVX_REPORT("Settle time of output %d refused: %g s.", id, settleTime);
                return true;
            }
            remaining = settleTime - sinceWrite;
            return false;
        }
        int seconds = 0;
        int needed = 0;
        const bool on = m_boss->GetSwitchState(id);
        // A warm-up switch that is off needs no waiting, nor does a rest switch that is on.
        // Otherwise the time in the present state counts: 45 s of a needed 60 leave 15.
        if (kind == Kind::WarmUp ? !on || m_boss->IsSwitchReady(id, seconds, needed)
                                 : on || m_boss->IsSwitchDue(id, seconds, needed))
            return true;
        remaining = double(needed - seconds);
        return false;
    };

    Kind longestKind = Kind::WarmUp;
    int longestId = -1;
    double longest = 0.0;
    auto consider = [&](Kind kind, int id)
    {
        double remaining = 0.0;
        // On a tie the first item stays, in the order warm-up, rest, output. An item with no time
        // left is not picked even if it is not yet ready.
        if (!isReady(kind, id, remaining) && remaining > longest)
        {
            longestKind = kind;
            longestId = id;
            longest = remaining;
        }
    };
    for (IO_SWITCH_ID id : warmUpSwitches)
        consider(Kind::WarmUp, id);
    for (IO_SWITCH_ID id : restSwitches)
        consider(Kind::Rest, id);
    for (OUTPUT_CHANNEL_ID id : outputs)
        consider(Kind::Output, id);
    if (longestId < 0)
        return true;

    auto post = [&](intptr_t seconds)
    {
        if (longestKind == Kind::Output)
            PostOutputWait(uintptr_t(longestId), seconds);
        else
            PostSwitchWait(uintptr_t(longestId), seconds);
    };
    long long shownSeconds = -1;
    for (;;)
    {
        double remaining = 0.0;
        if (isReady(longestKind, longestId, remaining))
        {
            // The 0 tells the window that the wait is over. It is sent just when a wait was begun,
            // as the return above posts nothing.
            post(0);
            return true;
        }
        // Posts when the whole second changes, not at each poll, and shows the rounded value: 14.6
        // s posts 15, 14.4 s posts nothing, 13.9 s posts 14.
        if (static_cast<long long>(remaining) != shownSeconds)
        {
            shownSeconds = static_cast<long long>(remaining);
            post(intptr_t(remaining + 0.5));
        }
        PauseFor(SWITCH_POLL_MS);
        const int command = CheckStop(nullptr);
        // On COMMAND_STOP the hardware is already stopped and the next poll throws, so the caller
        // should just return.
        if (command == 1 || command == COMMAND_STOP)
        {
            if (endedBy != nullptr)
                *endedBy = command;
            return false;
        }
    }
}

// Record/playback

bool QVXTestController::IsRecording() const
{
    return m_file != nullptr && m_file->IsRecording();
}

bool QVXTestController::IsPlayingBack() const
{
    return m_file != nullptr && m_file->IsPlayingBack();
}

// Message record, big-endian:
//   0  4  time, ms since the recording began
//   4  2  message code
//   6  4  wParam
//  10  4  lParam
void QVXTestController::BuildMessageRecord(std::vector<uint8_t>& record, uint16_t code, int32_t wParam,
                                           int32_t lParam) const
{
    // Sets the length before PutBigEndian writes into it; the last field ends at byte 14. Negative
    // parameters are stored as their 32-bit pattern and regain their sign in ParseMessageRecord.
    record.assign(MESSAGE_RECORD_SIZE, 0);
    const int32_t elapsed = m_file != nullptr ? m_file->GetElapsedMs() : 0;
    PutBigEndian(record, 0, uint32_t(elapsed), 4);
    PutBigEndian(record, 4, code, 2);
    PutBigEndian(record, 6, uint32_t(wParam), 4);
    PutBigEndian(record, 10, uint32_t(lParam), 4);
}

bool QVXTestController::ParseMessageRecord(const std::vector<uint8_t>& record, uint32_t& time, uint16_t& code,
                                           int32_t& wParam, int32_t& lParam)
{
    // Cleared first, so a record of the wrong length leaves zeros and not the values of an earlier
    // message.
    time = 0;
    code = 0;
    wParam = 0;
    lParam = 0;
    if (record.size() != size_t(MESSAGE_RECORD_SIZE))
        return false;
    time = GetBigEndian(record, 0, 4);
    code = uint16_t(GetBigEndian(record, 4, 2));
    wParam = int32_t(GetBigEndian(record, 6, 4));
    lParam = int32_t(GetBigEndian(record, 10, 4));
    return true;
}

void QVXTestController::WriteMessageRecord(uint16_t code, int32_t wParam, int32_t lParam)
{
    // Needs a file; the callers test IsRecording first.
    std::vector<uint8_t> record;
    BuildMessageRecord(record, code, wParam, lParam);
    m_file->WriteBlock(BLOCK_MESSAGE, record);
}

bool QVXTestController::NextPlaybackMessage(uint16_t& code, int32_t& wParam, int32_t& lParam)
{
    int kind = 0;
    std::vector<uint8_t> block;
    // Data blocks are passed to the boss on the way to the next message, and blocks of other kinds
    // are skipped. False means the file has no further message or the record had the wrong length.
    while (m_file->ReadBlock(kind, block))
    {
        if (kind == BLOCK_DATA)
            m_boss->RecordDataBlock(BLOCK_DATA, block, int(m_playbackFactor), 0);
        if (kind != BLOCK_MESSAGE)
            continue;
        uint32_t time = 0;
        if (!ParseMessageRecord(block, time, code, wParam, lParam))
            return false;
        // Replayed at the pace it was recorded.
        const long long wait = static_cast<long long>(time) - m_file->GetElapsedMs();
        // A record stamped 5000 ms and reached at 4970 waits 30 ms. Reached at 5200 it gives -200
        // and is delivered at once, so a late replay catches up. The wide type lets the difference
        // go below zero.
        if (wait >= SHORTEST_PLAYBACK_WAIT_MS)
            PauseFor(int(wait));
        return true;
    }
    return false;
}

void QVXTestController::PauseFor(int milliseconds) const
{
    // A pause function, if set, replaces the sleep for all the waits made through here. Commands
    // are not polled during a pause, so long waits are built from short ones, as in
    // WaitForSwitches.
    if (m_pause)
        m_pause(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
