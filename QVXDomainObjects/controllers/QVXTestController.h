#pragma once

#include "QVXThreadMessageQueue.h"
#include "QVXVKTRDefs.h"

#include "QVXPFTestType.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QVXCalibrationRecord;
class QVXKRPFile;
class QVXPFEffort;
class QVXTestInterface;
class QVXTestWindow;
class QVXVKTRBoss;

// The base of every test and calibration controller: it sits between a test
// screen and the hardware manager, arms the hardware, acquires samples and
// reports progress, either
// - to a QVXTestInterface: the work happens inside Acquire, on the thread
//   that calls it (StartAcquisition runs it on the controller's worker
//   thread, as the programs do), or
// - by posting messages to a QVXTestWindow: the work is the body Run of the
//   controller's worker thread, which takes the screen's commands from its
//   message queue at every step (CheckStop).
//
// A worker-thread run can be recorded to or replayed from a record/playback
// file: data blocks and the commands taken are interleaved and timed.
//
// A subclass whose thread body uses its own members calls EndThread in its
// own destructor, before those members go.
class QVXTestController
{
public:
    // Messages to the owner window and to the worker thread.
    static constexpr uint32_t MSG_DATA_READY = 0x500;
    static constexpr uint32_t MSG_VALUE = 0x501;
    static constexpr uint32_t MSG_STATUS = 0x505;
    static constexpr uint32_t MSG_SWITCH_WAIT = 0x507;
    static constexpr uint32_t MSG_OUTPUT_WAIT = 0x508;
    static constexpr uint32_t MSG_THREAD_COMMAND = 0x600;
    static constexpr uint32_t MSG_SET_OUTPUT = 0x601;
    static constexpr uint32_t MSG_DATA_CONSUMED = 0x602;

    // Block kinds of a recording: one device's data, one message record.
    static constexpr int BLOCK_DATA = 8450;
    static constexpr int BLOCK_MESSAGE = 12288;
    static constexpr int MESSAGE_RECORD_SIZE = 14;
    // What a replayed run logs in the file for a message record of the
    // wrong kind.
    static constexpr int PLAYBACK_ERROR_KIND = 10;

    // Thread states.
    static constexpr int THREAD_RUNNING = 0;
    static constexpr int THREAD_STOP_REQUESTED = 1;
    static constexpr int THREAD_STOPPING = 2;
    static constexpr int THREAD_ENDED = 3;

    // What CheckStop answers besides the screen's own commands.
    static constexpr int COMMAND_NONE = 0;
    static constexpr int COMMAND_STOP = 3;

    // Status codes shared by every controller (each controller adds its own).
    static constexpr int STATUS_CALIBRATIONS_CURRENT = 0;
    static constexpr int STATUS_NOT_CONNECTED = 4;
    static constexpr int STATUS_CALIBRATIONS_STALE = 5;
    static constexpr int STATUS_CALIBRATIONS_MISSING = 6;
    static constexpr int STATUS_INVALID_EFFORT = 8;
    static constexpr int STATUS_EFFORT_COMPLETE = 9;
    // Before the effort's own end (STATUS_EFFORT_COMPLETE or
    // STATUS_INVALID_EFFORT) when the effort ran as long as its traces can
    // store and was stopped there; the parameter is that time in whole
    // seconds.
    static constexpr int STATUS_LONGEST_EFFORT = 10;
    static constexpr int STATUS_COMMUNICATION_TIMEOUT = 24;
    static constexpr int STATUS_FLOW_ZEROING = 96;
    // The parameters worker-thread controllers share.
    static constexpr int PARAM_PROMPT = 0;
    static constexpr int PARAM_SUCCEEDED = 16;
    static constexpr int PARAM_FAILED = 17;
    static constexpr int PARAM_UNDER_WAY = 25;
    static constexpr int PARAM_ENDING = 26;
    static constexpr int PARAM_ARMED = 31;
    static constexpr int PARAM_BEGINS = 32;

    // Calibration kinds, one bit each.
    static constexpr int CAL_PNEUMOTACH = 0x01;
    static constexpr int CAL_MIP_MEP = 0x02;
    static constexpr int CAL_BOX_PRESSURE = 0x04;
    static constexpr int CAL_MOUTH_PRESSURE = 0x08;
    static constexpr int CAL_O2_CO2 = 0x10;
    static constexpr int CAL_ENVIRONMENT = 0x20;
    static constexpr int CAL_N2 = 0x40;
    static constexpr int CAL_FOT = 0x80;

    // Controllers sample at this rate unless they calibrate.
    static constexpr int TEST_SAMPLE_FREQUENCY = 100;
    // Hardware set-up entries written when arming.
    static constexpr int SETUP_HUMAN_MODE = 2501;
    static constexpr int SETUP_CLOSED_BOX_MODE = 2502;

    // Timeouts, in ms.
    static constexpr int DATA_TIMEOUT_MS = 2000;
    static constexpr int STOP_TIMEOUT_MS = 30000;
    static constexpr int SWITCH_POLL_MS = 200;

    // A pause of the controller's own (hardware settling, the switch-wait
    // poll, playback timing); tests replace it.
    using Pause = std::function<void(int milliseconds)>;

    // Giving both an interface and a window is reported; the window wins.
    QVXTestController(QVXVKTRBoss* boss, QVXTestInterface* testInterface, QVXTestWindow* window);
    QVXTestController(const QVXTestController&) = delete;
    QVXTestController& operator=(const QVXTestController&) = delete;
    // Stops the thread.
    virtual ~QVXTestController();

    virtual bool IsStrictEffortCheck();
    // Puts the hardware into its idle, unarmed state: sampling stopped at
    // 100 Hz, no channel active, switches reset, the breathing source (a
    // human unless the patient is a calibration syringe).
    virtual bool ConfigureHardware(bool syringe);
    // One acquisition into the effort, on the caller's thread. Base: true.
    virtual bool Acquire(QVXPFEffort* effort);
    // The worker thread's body. Base: nothing.
    virtual void Run();

    // Test preparation.
    bool ConnectDevice(int deviceIndex);
    bool CheckCalibration(const QVXCalibrationRecord& record, PF_TEST_TYPE testType);
    bool IsFlowZeroDue();
    // The calibration kinds a test type needs on the attached hardware.
    int GetRequiredCalibrations(PF_TEST_TYPE testType);

    // Worker thread.
    bool StartThread(QVXKRPFile* file = nullptr);
    bool StopThread();
    // Runs Acquire on the worker thread and tells the interface when it
    // has ended; commands and stop requests reach it as for Run.
    bool StartAcquisition(QVXPFEffort* effort);
    // Called by the body at every step: 0 go on, 3 stop requested (wind up
    // and return), or a command the screen posted; its argument goes
    // through the pointer. Called again after a stop request, it ends the
    // thread there.
    int CheckStop(int32_t* argument = nullptr);
    void PostThreadCommand(int command, int32_t argument);
    // Sets an analog output from the worker thread.
    void PostOutputCommand(int outputId, int32_t millivolts);
    int GetThreadState() const { return m_threadState; }

    // Waits for the next block of samples; false (sampling stopped, status
    // 24 with the silent devices) when none came within the data timeout.
    bool WaitForData();
    void ReportStatus(int code, int parameter);
    int GetLastStatusCode() const { return m_lastStatusCode; }
    int GetLastStatusParameter() const { return m_lastStatusParameter; }

    // Posters to the owner window.
    void PostDataReady(uintptr_t wParam, intptr_t lParam);
    void PostValue(uintptr_t wParam, intptr_t lParam);
    void PostSwitchWait(uintptr_t wParam, intptr_t lParam);
    void PostOutputWait(uintptr_t wParam, intptr_t lParam);

    // Blocks the worker thread until every switch has warmed up or rested
    // and every output has settled, posting the time still to wait; false
    // when the wait was ended by the screen's command 1 or a stop request,
    // which goes through endedBy (0 when the wait ran out).
    bool WaitForSwitches(const std::vector<IO_SWITCH_ID>& warmUpSwitches,
                         const std::vector<IO_SWITCH_ID>& restSwitches,
                         const std::vector<OUTPUT_CHANNEL_ID>& outputs, int* endedBy = nullptr);

    bool IsRecording() const;
    bool IsPlayingBack() const;
    // The 14-byte record: time ms, code, wParam, lParam, big-endian.
    void BuildMessageRecord(std::vector<uint8_t>& record, uint16_t code, int32_t wParam,
                            int32_t lParam) const;
    static bool ParseMessageRecord(const std::vector<uint8_t>& record, uint32_t& time, uint16_t& code,
                                   int32_t& wParam, int32_t& lParam);

    const std::vector<CHANNEL_ID>& GetChannelList() const { return m_channelList; }
    QVXVKTRBoss* GetBoss() const { return m_boss; }
    // The flow a pulmonary effort records, draws and reads its flow
    // variables from: the shape-corrected flow that its volume integrates,
    // on every cart type (the plain flow takes no shape correction on some);
    // a device without it has a single flow.
    CHANNEL_ID GetEffortFlowChannel() const;
    QVXTestInterface* GetTestInterface() const { return m_interface; }

    void SetDataTimeoutMs(int milliseconds) { m_dataTimeoutMs = milliseconds; }
    void SetStopTimeoutMs(int milliseconds) { m_stopTimeoutMs = milliseconds; }
    void SetPause(Pause pause) { m_pause = std::move(pause); }

protected:
    // Stops the thread and, when it did not stop within the stop timeout,
    // waits for it to end: what the thread body uses must outlive it.
    void EndThread();
    // On the worker thread: what CheckStop answers; on any other thread
    // (an acquisition called directly) nothing is waiting: 0.
    int TakeThreadCommand();
    void PauseFor(int milliseconds) const;
    // The hardware's idle state after a stop request.
    void StopHardware();

    QVXVKTRBoss* m_boss;
    QVXTestInterface* m_interface;
    std::vector<CHANNEL_ID> m_channelList;
    QVXTestWindow* m_window;

private:
    void ThreadProc(std::function<void()> body);
    bool StartWorker(std::function<void()> body);
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PostToThread(uint32_t message, int32_t wParam, int32_t lParam);
    void WriteMessageRecord(uint16_t code, int32_t wParam, int32_t lParam);
    // Hands the file's data blocks to the boss up to the next message
    // record and waits until its recorded time; false when no block could
    // be read or the record does not parse.
    bool NextPlaybackMessage(uint16_t& code, int32_t& wParam, int32_t& lParam);
    void SetThreadState(int state);

    std::atomic<int> m_threadState{THREAD_ENDED};
    std::atomic<bool> m_threadHeld{false};
    std::thread m_thread;
    std::atomic<std::thread::id> m_workerId{};
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    QVXThreadMessageQueue m_queue;

    std::atomic<int> m_lastStatusCode{0};
    std::atomic<int> m_lastStatusParameter{0};
    double m_playbackFactor = 1.0;
    QVXKRPFile* m_file = nullptr;

    // Read by the worker at each wait; set from any thread.
    std::atomic<int> m_dataTimeoutMs{DATA_TIMEOUT_MS};
    int m_stopTimeoutMs = STOP_TIMEOUT_MS;
    Pause m_pause;
};
