#pragma once

#include "KRPDevHdrSettings.h"
#include "QVXEvent.h"
#include "QVXHwSetupSettings.h"
#include "QVXLogRing.h"
#include "QVXStopwatch.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QVXComm;
class QVXKRPFile;

// One firmware record of an instrument or one of its auxiliary boards.
struct QVXFirmwareRecord
{
    int BoardID = 0;
    std::string FirmwareType;
    double FirmwareVersion = 0.0;
    int FirmwareBuild = 0;
    std::string FirmwareRev;
};

// One analog output of an instrument: its range, its conversion to the
// converter's counts and the time of its last write.
class QVXIOOutput
{
public:
    virtual ~QVXIOOutput();

    // The counts the converter gets for a value (not clamped here).
    int ToCounts(double value) const;

    double minVolts = 0.0;
    double maxVolts = 0.0;
    int resolutionBits = 0; // 0: the value is sent as it is, rounded
    int decimalPower = 0;   // the value is scaled by 10 to this power first
    bool pending = false;
    double volts = 0.0;
    int counts = 0;
    int writeTimeMs = 0;
    double settleTimeSec = 0.0;
    const QVXStopwatch* clock = nullptr;
};

// The base of the instrument I/O managers, one class per instrument protocol.
// It owns the ring of volt frames that the instrument's thread publishes and
// the device takes, the frame clock that turns an instrument's own pace into
// frames at the consumer's rate (with a timer thread for instruments that
// send when they like), the analog outputs, the firmware table, and the
// recording and replay of its input events.
class QVXIOMan
{
public:
    static constexpr int FRAME_RING_SIZE = 4000;
    static constexpr int INPUT_SLOTS = 64;
    static constexpr int OUTPUT_SLOTS = 32;
    static constexpr int NAMED_OUTPUT_COUNT = 8;
    static constexpr int NATIVE_RATE_HZ = 100;
    static constexpr int DEBUG_LOG_LINES = 4096;
    static constexpr int TIMER_ACK_TIMEOUT_MS = 2000;
    // A paced instrument that has been silent for this many of its own
    // periods delivers no frames.
    static constexpr int SILENT_PERIODS = 100;
    static constexpr int MAX_FRAMES_DUE = 255;
    using TimePoint = std::chrono::system_clock::time_point;
    using Frame = std::array<double, INPUT_SLOTS>;

    QVXIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    QVXIOMan(const QVXIOMan&) = delete;
    QVXIOMan& operator=(const QVXIOMan&) = delete;
    // Ends the timer thread; a subclass whose thread or timer calls into it
    // calls StopTimerThread in its own destructor first.
    virtual ~QVXIOMan();

    virtual bool StartIdle();
    virtual void StopIdle();
    // reset: the subclass clears the input's own processing state.
    virtual void SetInputActive(int input, bool active, bool reset);
    virtual bool StartSampling();
    virtual void StopSampling();
    virtual int GetNativeRate() const;
    virtual int GetSampleFrequency() const;
    virtual void SetSampleFrequency(int hz);
    virtual bool Open();
    virtual void Close();
    virtual bool IsConnected() const;
    virtual int GetSwitchInputIndex(int switchId) const;
    virtual bool GetSwitchInput(int index) const;
    virtual void ReadSwitchInputs();
    virtual int GetSwitchOutputIndex(int switchId) const;
    virtual bool SetSwitchOutput(int index, bool on);
    virtual bool GetSwitchOutput(int index) const;
    virtual int GetInputIndex(int channelId) const;
    virtual int GetInputResolution(int input) const;
    virtual bool HasEnvSensor(int kind) const;
    virtual bool ReadEnvironment(double& temperature, double& pressure, double& humidity);
    virtual int GetOutputIndex(int outputId) const;
    virtual bool WriteHardwareSetup();
    virtual void Configure();
    virtual void SetupOutputs();
    virtual int PrepareActiveInputs();
    // Sends an output's counts or volts to the instrument; called with the
    // output mutex held. True in the base.
    virtual bool WriteOutput(int output);
    virtual bool BeginSampling(const std::vector<double>& initialVolts);
    // Decodes one input message: publish the frames that fell due, write the
    // message's values into the newest frame, publish one more when due.
    virtual bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                              const std::vector<uint8_t>* data);

    // Pairing with a wireless sensor; only the ANT manager pairs.
    virtual bool StartPairing();
    virtual void StopPairing();
    // The device number the running pairing found; 0 for none.
    virtual int GetPairedDevice() const;

    // The volt ring. The consumer takes one pending frame at a time. It is
    // allocated when sampling starts or the first frame is published, so a
    // manager that never samples costs no ring.
    bool HasVoltRing() const;
    void NewDataAvail(int frames = 1);
    void DataAcknowledged();
    int GetPendingCount() const;
    bool HasPendingData() const { return GetPendingCount() > 0; }
    // Pending frames; a secondary paced instrument repeats its last values
    // fillFrames times at the pace of the first device. A stop of sampling
    // ends the wait at once. Virtual for simulated instruments that stream
    // on demand.
    virtual int WaitForData(int timeoutMs, int fillFrames);
    // The volts of an input in the next pending frame, which the consumer
    // reads before it acknowledges the frame.
    double FrameVolts(int input) const;
    int32_t GetFrameWord() const;
    bool ProcessData(uint8_t tag, const std::vector<uint8_t>* data);
    void ComputeDue(uint8_t& framesDue, bool& sampleDue);
    // Tells the timer thread to run or to stand idle; the command carries
    // the state, so one the thread takes late still leaves it as the last
    // command meant.
    bool SignalTimerThread(bool run);
    // How long the timer thread waits between wake-ups while running.
    static int TimerPeriodMs(int sampleFrequency);

    // Analog outputs 0..31. A value set while a start or stop acknowledged
    // late is not yet settled waits, as while sampling, for the thread.
    void InitOutput(int output, double volts);
    void SetOutputVolts(int output, double volts);
    double GetOutputVolts(int output) const;
    void GetOutputRange(int output, double& minVolts, double& maxVolts, int& resolutionBits) const;
    void SetOutputSettleTime(int output, double seconds);
    bool IsOutputSettled(int output, double& elapsedSec, double& settleSec) const;

    // Firmware table: the first record of the board.
    void GetBoardIDs(std::vector<int>& boardIds) const;
    std::string GetFirmwareType(int boardId) const;
    double GetFirmwareVersion(int boardId) const;
    int GetFirmwareBuild(int boardId) const;
    std::string GetFirmwareRev(int boardId) const;
    // By position in the table; false past its end.
    bool GetFirmware(int position, std::string& type, double& version, int& build, std::string& rev) const;
    const std::vector<QVXFirmwareRecord>& GetFirmwareRecords() const { return m_firmware; }

    // Record and playback.
    bool AttachKRPFile(QVXKRPFile* file);
    bool WriteKRPHeader(QVXKRPFile* file);
    bool LoadKRPHeader(const KRPDevHdrSettings& section);
    // timeScale: how the recorded time between events is replayed (0: at once).
    bool PlaybackBlock(int blockType, const std::vector<uint8_t>* data, double timeScale);
    QVXKRPFile* GetKRPFile() const { return m_krpFile; }

    // While holding, the manager's own thread carries out each command
    // (start, stop, end) but acknowledges it only at the release (a thread
    // that reads the port takes the command only then), and every wait for
    // an acknowledgement gives up at once: a thread that a busy machine runs
    // too late (for tests; released before the manager ends).
    void HoldAcknowledgements(bool holding);
    // Whether the thread has carried out a command and waits to acknowledge it.
    bool IsAcknowledgementHeld() const;
    // The same for the timer thread.
    void HoldTimerAcknowledgements(bool holding);
    bool IsTimerAcknowledgementHeld() const;

    // Opens the port's trace file in the data home, only while communication
    // tracing is turned on for the program (off by default).
    void OpenCommTrace();
    static void SetCommTraceEnabled(bool on);
    static bool IsCommTraceEnabled();
    // The debug log is written into the data home when the manager ends,
    // only when turned on.
    void SetDebugLogging(bool on) { m_debugLogging = on; }
    const QVXLogRing& GetDebugLog() const { return m_debugLog; }

    int GetDeviceIndex() const { return m_deviceIndex; }
    int GetHwType() const { return m_hwType; }
    int GetComPort() const { return m_comPort; }
    bool IsSampling() const { return m_sampling; }
    bool IsTimed() const { return m_timed; }
    bool IsInputActive(int input) const;
    int GetNumActiveInputs() const { return m_numActiveInputs; }
    const std::vector<uint8_t>& GetActiveInputMask() const { return m_activeInputMask; }
    // Only instruments that report their running time know it.
    std::optional<TimePoint> GetDevOnTime() const { return m_devOnTime; }
    bool IsTimerThreadRunning() const { return m_timerThread != nullptr; }
    int GetWriteIndex() const;
    int GetReadIndex() const;

protected:
    // No consumer waits for frames from a stopped instrument.
    void ReleaseWaiters();

    // The handshake with the manager's own thread, which every manager's
    // start and stop go through: ExpectAcknowledgement before the thread is
    // given a command; the thread's Acknowledge once it has carried it out
    // (false: it could not, and ends); AwaitAcknowledgement for the caller's
    // bounded wait, true when the command was carried out.
    void ExpectAcknowledgement();
    void Acknowledge(bool carriedOut = true);
    bool AwaitAcknowledgement(int timeoutMs);
    // Where the thread takes a command while it may be reading the port:
    // held there, it is a thread the machine has not run yet.
    void WaitBeforeCommand();
    // A start whose acknowledgement did not come in time: the start fails,
    // but the thread may yet start streaming. Remembered, and no consumer
    // waits for frames.
    void StartUnacknowledged();
    // A stop whose acknowledgement did not come in time: remembered, the
    // thread may yet stop, and no consumer waits for frames; reported ("Idle
    // failed!") while sampling is still set.
    void StopUnacknowledged();
    // Before a start or a stop, so that nothing reaches the port while the
    // thread may still read it: the acknowledgement of a late start or stop
    // is awaited once more. After a late stop the manager is then idle and
    // the stop finished, as the stop meant; after a late start the thread
    // streams though the start failed, so it is stopped as any stream is.
    // False when the acknowledgement does not come (a late stop is reported
    // again): the start or stop fails rather than claim a stream nobody reads.
    bool SettleLateCommand();
    // A start or stop acknowledged late is not settled yet: the thread may
    // still stream the run it was given.
    bool IsCommandLate() const { return m_lateCommand != LateCommand::None; }
    // What a stop leaves to do once the thread has stopped streaming (the
    // results a run leaves on the instrument). Never beside the thread's
    // read: after a late stop it waits until the acknowledgement came.
    virtual void FinishStop() {}
    // The manager's wait for its thread's acknowledgement of the last
    // command, and its command (with that wait) that stops the stream a late
    // start left running; managers without a thread have neither.
    virtual bool AwaitThreadAcknowledgement() { return false; }
    virtual bool SignalThreadToggle() { return false; }
    void SetTimed(bool timed) { m_timed = timed; }
    void SetConnected(bool connected) { m_connected = connected; }
    void SetSampling(bool sampling) { m_sampling = sampling; }
    void SetNumAnalogInputs(int count) { m_numAnalogInputs = count; }
    void SetNumAnalogOutputs(int count) { m_numAnalogOutputs = count; }
    void SetNumSwitchInputs(int count) { m_numSwitchInputs = count; }
    void SetNumSwitchOutputs(int count) { m_numSwitchOutputs = count; }
    int GetNumAnalogInputs() const { return m_numAnalogInputs; }
    int GetNumAnalogOutputs() const { return m_numAnalogOutputs; }
    int GetNumSwitchInputs() const { return m_numSwitchInputs; }
    int GetNumSwitchOutputs() const { return m_numSwitchOutputs; }
    void SetInputPeriodMs(double periodMs) { m_inputPeriodMs = periodMs; }
    double GetInputPeriodMs() const { return m_inputPeriodMs; }
    // OUTPUT_CHANNEL_ID 0..7 -> output number; -1: the instrument has none.
    void SetDacMap(int outputId, int output);
    void SetHwType(int type) { m_hwType = type; }
    void SetDevOnTime(std::optional<TimePoint> time) { m_devOnTime = time; }
    std::vector<QVXFirmwareRecord>& FirmwareRecords() { return m_firmware; }
    int GetNumAuxBoards() const { return int(m_firmware.size()) - 1; }
    QVXHwSetupSettings* SetupSettings() const { return m_setupSettings; }
    // The port belongs to the subclass, which creates, opens and deletes it.
    void SetComm(QVXComm* comm) { m_comm = comm; }
    QVXComm* GetComm() const { return m_comm; }
    QVXStopwatch& Stopwatch() { return m_stopwatch; }
    void AddDebugLine(const std::string& line);

    // The instrument's newest values, which the next published frames carry.
    // A published frame never changes, so a consumer that lags behind reads
    // the values each frame was published with.
    void SetNewestVolts(int input, double volts);
    double GetNewestVolts(int input) const;
    void SetNewestFrameWord(int32_t word);
    void SetNewestFrame(const Frame& volts);
    // Publishes several messages' frames at once, each the newest values in
    // turn: the consumer is woken once, for all of them.
    void PublishFrames(const std::vector<Frame>& frames);

    // Range and conversion of an output, set by the subclass's SetupOutputs.
    void ConfigureOutput(int output, double minVolts, double maxVolts, int resolutionBits,
                         int decimalPower = 0);
    // Only with the output mutex held (inside WriteOutput).
    const QVXIOOutput& OutputAt(int output) const { return m_outputs[size_t(output)]; }
    std::recursive_mutex& OutputMutex() const { return m_outputMutex; }
    // Writes every output whose new value waits; the subclass's acquisition
    // thread calls it between frames.
    void WritePendingOutputs();

    void StopTimerThread();
    // Sets a running timer thread idle.
    void StopTimer();

    // The frame clock of an instrument that paces it with its own messages.
    int GetInputCount() const { return m_inputCount; }
    void IncrementInputCount() { ++m_inputCount; }
    void SetInputCount(int count) { m_inputCount = count; }
    double GetSamplePeriodMs() const;
    double GetNextFrameMs() const;
    void RecordInputEvent(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                          const std::vector<uint8_t>* data);
    // One output written between two messages: whether a new value waits,
    // and marking it written (answers the counts to send).
    bool IsOutputPending(int output) const;
    int MarkOutputWritten(int output);

private:
    bool IsValidOutput(int output) const;
    // For the holds of acknowledgements.
    void SetHeld(bool& held, bool holding);
    void WaitWhileHeld(const bool& held, int& waiting);
    bool IsHeld(const bool& held);
    void StoreOutput(QVXIOOutput& output, double volts);
    void TimerThreadProc();
    bool IsInstrumentSilent() const;
    // The ring mutex is held for these two.
    void AllocateRingLocked();
    // One frame from the newest values.
    void PublishLocked();

    int m_deviceIndex;
    QVXLogRing m_debugLog;
    bool m_debugLogging = false;
    std::atomic<bool> m_timed{false};
    std::atomic<bool> m_connected{false};
    bool m_ringErrorReported = false;
    std::atomic<bool> m_sampling{false};
    std::array<bool, INPUT_SLOTS> m_inputActive{};
    std::atomic<bool> m_exitRequested{false};
    int m_numAnalogInputs = 0;
    int m_numAnalogOutputs = 0;
    int m_numSwitchInputs = 0;
    int m_numSwitchOutputs = 0;

    mutable std::mutex m_ringMutex;
    std::condition_variable m_dataEvent;
    uint64_t m_dataEventCount = 0;
    // Set by a stop until the next start: a consumer that comes to wait
    // after the stop has nothing to wait for.
    bool m_stopped = false;
    // A start or stop whose acknowledgement came too late (caller's side).
    enum class LateCommand
    {
        None,
        Start,
        Stop
    };
    LateCommand m_lateCommand = LateCommand::None;
    // A command was given to the thread and its acknowledgement not yet
    // taken (caller's side).
    std::atomic<bool> m_commandInFlight{false};
    QVXEvent m_threadAck;
    std::atomic<bool> m_threadCarriedOut{false};
    mutable std::mutex m_ackHoldMutex;
    std::condition_variable m_ackHoldReleased;
    bool m_holdingAcks = false;
    bool m_holdingTimerAcks = false;
    int m_threadAcksWaiting = 0;
    int m_timerAcksWaiting = 0;
    int m_writeIndex = 0;
    int m_readIndex = 0;
    int m_numActiveInputs = 0;
    std::atomic<int> m_sampleFrequency{NATIVE_RATE_HZ};
    int m_sampleCount = 0;
    double m_samplePeriodMs = 1000.0 / NATIVE_RATE_HZ;
    double m_nextFrameMs = 1000.0 / NATIVE_RATE_HZ;
    double m_startMs = 0.0;
    std::atomic<double> m_lastInputMs{0.0};
    std::atomic<int> m_inputCount{0};
    std::atomic<double> m_inputPeriodMs{0.0};
    // One block of FRAME_RING_SIZE zeroed frames, allocated on first use.
    std::unique_ptr<Frame[]> m_volts;
    std::unique_ptr<int32_t[]> m_frameWord;
    Frame m_newest;
    int32_t m_newestWord = 0;

    mutable std::recursive_mutex m_outputMutex;
    std::array<QVXIOOutput, OUTPUT_SLOTS> m_outputs;
    std::array<int, NAMED_OUTPUT_COUNT> m_dacMap;

    std::vector<QVXFirmwareRecord> m_firmware;
    int m_hwType;
    int m_comPort;
    QVXComm* m_comm = nullptr;
    QVXHwSetupSettings* m_setupSettings;
    std::optional<TimePoint> m_devOnTime;
    QVXStopwatch m_stopwatch;
    std::vector<uint8_t> m_activeInputMask;
    QVXKRPFile* m_krpFile = nullptr;

    std::unique_ptr<std::thread> m_timerThread;
    bool m_timerActive = false; // the timer thread was told to run
    std::atomic<bool> m_timerRunWanted{false};
    QVXEvent m_commandEvent;
    QVXEvent m_ackEvent;
};
