/*
 * Runs one instrument's sampling: input arrives through ProcessData or the timer thread,
 * ComputeDue works out how many frames the clock owes, and ProcessInput, which a subclass can
 * override, receives them. Published frames go into a ring that a consumer waits on with
 * WaitForData, reads with FrameVolts and releases with DataAcknowledged. Outputs set during
 * sampling stay pending until MarkOutputWritten or the stop clears them. A start or stop whose
 * acknowledgement came too late is remembered and settled before an output is written. With a KRP
 * file attached, input events are recorded, or played back into ProcessInput.
 */
#include "QVXIOMan.h"

#include "FirmwareInfo.h"
#include "IOSwitchSettings.h"
#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXComm.h"
#include "QVXFormat.h"
#include "QVXKRPFile.h"
#include "QVXVKTRDefs.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int MS_WRAP = 2147483647;
std::atomic<bool> g_commTraceEnabled{false};

int NextRingIndex(int index)
{
    return index + 1 < QVXIOMan::FRAME_RING_SIZE ? index + 1 : 0;
}
} // namespace

QVXIOOutput::~QVXIOOutput() = default;

// Scales by the power of ten first, so the volt limits apply to the scaled value. Without a
// resolution the result is the scaled value plus 0.5, cut off: 2.54 with power 1 gives 25.4 and
// then 25. With 12 bits over 0 to 5 V, 2.5 V gives 4095 / 5 * 2.5 = 2047.5, cut to 2047.
int QVXIOOutput::ToCounts(double value) const
{
    double scaled = decimalPower != 0 ? value * std::pow(10.0, decimalPower) : value;
    if (resolutionBits < 1)
        return int(std::trunc(scaled + 0.5));
    if (maxVolts == minVolts)
        return 0;
    double fullScale = std::ldexp(1.0, resolutionBits) - 1.0;
    return int(std::trunc(fullScale / (maxVolts - minVolts) * (scaled - minVolts)));
}

QVXIOMan::QVXIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings)
    : m_deviceIndex(deviceIndex), m_firmware(1), m_hwType(hwType), m_comPort(comPort),
      m_setupSettings(setupSettings)
{
    m_newest.fill(0.0);
    // -1 marks a named output without a DAC; GetOutputIndex then fails its range check.
    m_dacMap.fill(-1);
    for (QVXIOOutput& output : m_outputs)
        output.clock = &m_stopwatch;
    m_debugLog.SetCapacity(DEBUG_LOG_LINES);
}

QVXIOMan::~QVXIOMan()
{
    // The thread uses the members of this object, so it is joined before they go.
    StopTimerThread();
    if (m_debugLogging)
        m_debugLog.WriteToFile(QVXLogFilePath(QVXFormat("IOMan%dDbg.txt", m_deviceIndex)));
}

void QVXIOMan::StopTimerThread()
{
    if (!m_timerThread)
        return;
    // The exit flag is set before the event, because the thread looks at it only after waking for
    // a command. A held timer acknowledgement delays the join until the hold is lifted.
    m_exitRequested = true;
    m_commandEvent.Set();
    m_timerThread->join();
    m_timerThread.reset();
}

// Virtual operations with their base behaviour

bool QVXIOMan::StartIdle()
{
    return false;
}

void QVXIOMan::StopIdle() {}

void QVXIOMan::SetInputActive(int input, bool active, bool)
{
    if (input < 0 || input >= INPUT_SLOTS)
    {
        QVX_REPORT("Invalid voltage channel index: %d.", input);
        return;
    }
    if (m_inputActive[size_t(input)] == active)
        return;
    m_inputActive[size_t(input)] = active;
    m_numActiveInputs += active ? 1 : -1;
    if (m_numActiveInputs < 0 || m_numActiveInputs > INPUT_SLOTS)
        QVX_REPORT("Invalid NumActiveChans: %d.", m_numActiveInputs);
}

bool QVXIOMan::IsInputActive(int input) const
{
    return input >= 0 && input < INPUT_SLOTS && m_inputActive[size_t(input)];
}

// Answers true when sampling already runs, and false when the frequency is below 1, BeginSampling
// refuses or the timer thread does not acknowledge. Only device 0 of a timed instrument uses the
// timer thread.
bool QVXIOMan::StartSampling()
{
    if (m_sampling)
    {
        QVX_REPORT("Already sampling data.");
        return true;
    }
    if (m_sampleFrequency < 1)
    {
        QVX_REPORT("Invalid sample frequency.");
        return false;
    }
    std::vector<double> initialVolts;
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_stopped = false;
        AllocateRingLocked();
        // Copied before BeginSampling rewinds the ring. The lock ends with this block because
        // BeginSampling takes the same non-recursive mutex.
        const Frame& current = m_volts[size_t(m_readIndex)];
        initialVolts.assign(current.begin(), current.end());
    }
    PrepareActiveInputs();
    // In playback the recorded samples block calls BeginSampling from PlaybackBlock, with the
    // recorded volts.
    bool playingBack = m_krpFile != nullptr && m_krpFile->IsPlayingBack();
    if (!playingBack && !BeginSampling(initialVolts))
        return false;
    if (m_krpFile != nullptr && m_krpFile->IsRecording())
    {
        std::vector<uint8_t> block;
        QVXVKTRKRPIOEventBlock::BuildSamples(block, m_deviceIndex, m_sampleFrequency, initialVolts,
                                             m_activeInputMask);
        m_krpFile->WriteBlock(KRP_DATA_RECORD, block);
    }
    m_startMs = m_stopwatch.ElapsedMs();
    m_lastInputMs = m_startMs;
    m_inputCount = 0;
    if (!playingBack && m_timed && m_deviceIndex == 0)
    {
        if (!m_timerThread)
        {
            m_exitRequested = false;
            m_timerThread = std::make_unique<std::thread>([this] { TimerThreadProc(); });
        }
        if (!m_timerActive)
        {
            // Marked active before the signal, so that StopTimer still sends the stop when the
            // acknowledgement fails to come.
            m_timerActive = true;
            if (!SignalTimerThread(true))
            {
                StopTimer();
                return false;
            }
        }
    }
    return true;
}

void QVXIOMan::StopSampling()
{
    // The timer is told to stop before the held-back outputs go out, and consumers are woken last.
    StopTimer();
    WritePendingOutputs();
    ReleaseWaiters();
}

void QVXIOMan::StopTimer()
{
    if (m_timerThread && m_timerActive)
    {
        SignalTimerThread(false);
        m_timerActive = false;
    }
}

void QVXIOMan::HoldAcknowledgements(bool holding)
{
    SetHeld(m_holdingAcks, holding);
}

void QVXIOMan::HoldTimerAcknowledgements(bool holding)
{
    SetHeld(m_holdingTimerAcks, holding);
}

void QVXIOMan::SetHeld(bool& held, bool holding)
{
    {
        // The flag changes under the mutex the waiter holds while testing it; otherwise the
        // wake-up could fall between its test and its sleep and be lost.
        std::lock_guard<std::mutex> lock(m_ackHoldMutex);
        held = holding;
    }
    m_ackHoldReleased.notify_all();
}

void QVXIOMan::WaitWhileHeld(const bool& held, int& waiting)
{
    std::unique_lock<std::mutex> lock(m_ackHoldMutex);
    ++waiting;
    m_ackHoldReleased.wait(lock, [&held] { return !held; });
    --waiting;
}

bool QVXIOMan::IsAcknowledgementHeld() const
{
    std::lock_guard<std::mutex> lock(m_ackHoldMutex);
    return m_threadAcksWaiting > 0;
}

bool QVXIOMan::IsTimerAcknowledgementHeld() const
{
    std::lock_guard<std::mutex> lock(m_ackHoldMutex);
    return m_timerAcksWaiting > 0;
}

bool QVXIOMan::IsHeld(const bool& held)
{
    // Held acknowledgements come too late for any wait.
    std::lock_guard<std::mutex> lock(m_ackHoldMutex);
    return held;
}

// Has to run before the command is sent, since a reset afterwards could wipe out a quick answer.
// The in-flight mark stays until AwaitAcknowledgement sees that answer.
void QVXIOMan::ExpectAcknowledgement()
{
    // A late acknowledgement of an earlier command must not answer this one.
    m_threadAck.Reset();
    m_threadCarriedOut = false;
    m_commandInFlight = true;
}

void QVXIOMan::Acknowledge(bool carriedOut)
{
    WaitWhileHeld(m_holdingAcks, m_threadAcksWaiting);
    // The result is stored before the event is set, since the waiter reads it as soon as it wakes.
    m_threadCarriedOut = carriedOut;
    m_threadAck.Set();
}

void QVXIOMan::WaitBeforeCommand()
{
    WaitWhileHeld(m_holdingAcks, m_threadAcksWaiting);
}

// False has two meanings: the time ran out, which leaves m_commandInFlight true, or the thread
// answered that it did not carry the command out, which clears it. SettleLateCommand tells them
// apart by that mark.
bool QVXIOMan::AwaitAcknowledgement(int timeoutMs)
{
    if (!m_threadAck.Wait(IsHeld(m_holdingAcks) ? 0 : timeoutMs))
        return false;
    m_commandInFlight = false;
    return m_threadCarriedOut;
}

void QVXIOMan::StartUnacknowledged()
{
    if (m_commandInFlight)
        m_lateCommand = LateCommand::Start;
    StopTimer();
    ReleaseWaiters();
}

void QVXIOMan::StopUnacknowledged()
{
    // Remembered also when the instrument's answer to the stop has ended
    // the stream already: the thread's word is still out.
    if (IsSampling())
        QVX_REPORT("Idle failed!");
    m_lateCommand = LateCommand::Stop;
    ReleaseWaiters();
}

// Brings a late start or stop to its end. With nothing remembered it answers true at once; if the
// thread still has not answered, it returns false and leaves the command for the next call. A late
// start that did take effect is switched off again with a toggle before the stop is completed.
bool QVXIOMan::SettleLateCommand()
{
    if (m_lateCommand == LateCommand::None)
        return true;
    bool carriedOut = false;
    if (m_commandInFlight)
    {
        carriedOut = AwaitThreadAcknowledgement();
        if (m_commandInFlight)
        {
            if (m_lateCommand == LateCommand::Stop)
                QVX_REPORT("Idle failed!");
            return false;
        }
    }
    const bool lateStart = m_lateCommand == LateCommand::Start;
    // Cleared before the toggle, because StopUnacknowledged below may record a new late stop.
    m_lateCommand = LateCommand::None;
    if (lateStart && carriedOut)
    {
        // The thread streams although the start failed.
        SetSampling(true);
        if (!SignalThreadToggle())
        {
            StopUnacknowledged();
            return false;
        }
    }
    SetSampling(false);
    // The qualified call runs this class's own StopSampling even when a subclass overrides it.
    // FinishStop is skipped only after a late start that was not carried out.
    QVXIOMan::StopSampling();
    if (!lateStart || carriedOut)
        FinishStop();
    return true;
}

void QVXIOMan::ReleaseWaiters()
{
    // A consumer waiting for frames must not wait on a stopped instrument.
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_stopped = true;
    ++m_dataEventCount;
    m_dataEvent.notify_all();
}

int QVXIOMan::GetNativeRate() const
{
    return NATIVE_RATE_HZ;
}

int QVXIOMan::GetSampleFrequency() const
{
    return m_sampleFrequency;
}

void QVXIOMan::SetSampleFrequency(int hz)
{
    m_sampleFrequency = hz;
}

bool QVXIOMan::Open()
{
    return true;
}

void QVXIOMan::Close()
{
    if (m_comm != nullptr)
        m_comm->Close();
    m_connected = false;
}

bool QVXIOMan::IsConnected() const
{
    return m_connected;
}

int QVXIOMan::GetSwitchInputIndex(int switchId) const
{
    // The bits above the low 14 must equal the flag exactly, and the low 14 are the index. With 4
    // inputs, flag + 3 gives 3, while flag + 4 and any id without the flag give -1.
    if ((switchId & ~0x3FFF) != RAW_INPUT_CHANNEL_FLAG)
        return -1;
    int index = switchId & 0x3FFF;
    return index < m_numSwitchInputs ? index : -1;
}

bool QVXIOMan::GetSwitchInput(int) const
{
    return false;
}

void QVXIOMan::ReadSwitchInputs() {}

int QVXIOMan::GetSwitchOutputIndex(int switchId) const
{
    if ((switchId & ~0x7FFF) != RAW_OUTPUT_FLAG)
        return -1;
    int index = switchId & 0x7FFF;
    return index < m_numSwitchOutputs ? index : -1;
}

bool QVXIOMan::SetSwitchOutput(int, bool)
{
    return false;
}

bool QVXIOMan::GetSwitchOutput(int) const
{
    return false;
}

int QVXIOMan::GetInputIndex(int channelId) const
{
    if ((channelId & ~0x3FFF) != RAW_INPUT_CHANNEL_FLAG)
        return -1;
    int input = channelId & 0x3FFF;
    // Also held below INPUT_SLOTS, because m_numAnalogInputs is cut to that size only when
    // PrepareActiveInputs runs.
    return input < m_numAnalogInputs && input < INPUT_SLOTS ? input : -1;
}

int QVXIOMan::GetInputResolution(int) const
{
    return 0;
}

bool QVXIOMan::HasEnvSensor(int) const
{
    return false;
}

bool QVXIOMan::ReadEnvironment(double&, double&, double&)
{
    return false;
}

int QVXIOMan::GetOutputIndex(int outputId) const
{
    int output = -1;
    // A raw id carries its index in the low 15 bits; a small id is a name that goes through the
    // DAC map, and an unmapped one stays -1 and is refused.
    if ((outputId & ~0x7FFF) == RAW_OUTPUT_FLAG)
        output = outputId & 0x7FFF;
    else if (outputId >= 0 && outputId < NAMED_OUTPUT_COUNT)
        output = m_dacMap[size_t(outputId)];
    return output >= 0 && output < m_numAnalogOutputs ? output : -1;
}

bool QVXIOMan::WriteHardwareSetup()
{
    return false;
}

void QVXIOMan::Configure()
{
    SetupOutputs();
}

void QVXIOMan::SetupOutputs() {}

// Packs the active inputs into bytes, lowest input in the lowest bit: 10 inputs need (10 + 7) / 8
// = 2 bytes, and input 9 is bit 1 of byte 1. Returns the number of active inputs.
int QVXIOMan::PrepareActiveInputs()
{
    if (m_numAnalogInputs > INPUT_SLOTS)
    {
        QVX_REPORT("Num ADC inputs exceeds max!");
        m_numAnalogInputs = INPUT_SLOTS;
    }
    int inputs = std::max(m_numAnalogInputs, 0);
    m_activeInputMask.assign(size_t((inputs + 7) / 8), 0);
    int active = 0;
    for (int input = 0; input < inputs; ++input)
    {
        if (!m_inputActive[size_t(input)])
            continue;
        m_activeInputMask[size_t(input / 8)] |= uint8_t(1u << (input % 8));
        ++active;
    }
    return active;
}

bool QVXIOMan::WriteOutput(int)
{
    return true;
}

// Rewinds the ring so that nothing is pending, with the initial volts in slot 0 as the newest
// values. Inputs beyond the given volts keep what slot 0 held. At 100 Hz the period is 10 ms and
// the first frame falls due at 10 ms; the frequency must not be 0.
bool QVXIOMan::BeginSampling(const std::vector<double>& initialVolts)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    AllocateRingLocked();
    m_writeIndex = m_readIndex = 0;
    m_ringErrorReported = false;
    size_t count = std::min(initialVolts.size(), size_t(INPUT_SLOTS));
    std::copy_n(initialVolts.begin(), count, m_volts[0].begin());
    m_newest = m_volts[0];
    m_newestWord = m_frameWord[0];
    m_sampleCount = 0;
    m_samplePeriodMs = m_nextFrameMs = 1000.0 / m_sampleFrequency;
    return true;
}

bool QVXIOMan::ProcessInput(uint8_t, uint8_t, uint8_t, const std::vector<uint8_t>*)
{
    return false;
}

bool QVXIOMan::StartPairing()
{
    return false;
}

void QVXIOMan::StopPairing() {}

int QVXIOMan::GetPairedDevice() const
{
    return 0;
}

// The volt ring

bool QVXIOMan::HasVoltRing() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_volts != nullptr;
}

void QVXIOMan::AllocateRingLocked()
{
    if (m_volts)
        return;
    m_volts = std::make_unique<Frame[]>(FRAME_RING_SIZE);
    m_frameWord = std::make_unique<int32_t[]>(FRAME_RING_SIZE);
}

// The caller holds m_ringMutex. The slot after the write index is filled before the index moves to
// it. Inactive inputs are not copied, so the slot keeps its older values for them.
void QVXIOMan::PublishLocked()
{
    AllocateRingLocked();
    int next = NextRingIndex(m_writeIndex);
    m_frameWord[size_t(next)] = m_newestWord;
    Frame& target = m_volts[size_t(next)];
    // An active input the instrument does not refresh keeps its value.
    for (int input = 0; input < INPUT_SLOTS; ++input)
        if (m_inputActive[size_t(input)])
            target[size_t(input)] = m_newest[size_t(input)];
    m_writeIndex = next;
    ++m_sampleCount;
    // Computed from the frame count, not added up, so rounding does not build up: after 3 frames
    // of 10 ms the next is due at 40 ms.
    m_nextFrameMs = (m_sampleCount + 1) * m_samplePeriodMs;
    if (m_debugLogging)
        m_debugLog.AddLine(QVXFormat("NewDataAvail %d,%d", m_writeIndex, m_readIndex));
    // When the writer catches up with the reader, a full ring looks the same as an empty one, so
    // at most FRAME_RING_SIZE - 1 frames can be pending.
    if (m_writeIndex == m_readIndex && !m_ringErrorReported)
    {
        m_ringErrorReported = true;
        QVX_REPORT("Volt ring buffer overrun detected!");
    }
}

void QVXIOMan::NewDataAvail(int frames)
{
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        for (int frame = 0; frame < frames; ++frame)
            PublishLocked();
        // Counted once per call, even for 0 frames, which is what wakes a waiter when sampling is
        // off.
        ++m_dataEventCount;
    }
    m_dataEvent.notify_all();
}

void QVXIOMan::PublishFrames(const std::vector<Frame>& frames)
{
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        for (const Frame& frame : frames)
        {
            m_newest = frame;
            PublishLocked();
        }
        ++m_dataEventCount;
    }
    m_dataEvent.notify_all();
}

void QVXIOMan::DataAcknowledged()
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_readIndex != m_writeIndex)
        m_readIndex = NextRingIndex(m_readIndex);
    else if (!m_ringErrorReported)
    {
        // Nothing moves, so no stale frame can look pending.
        m_ringErrorReported = true;
        QVX_REPORT("Volt ring buffer underrun detected!");
    }
    if (m_debugLogging)
        m_debugLog.AddLine(QVXFormat("DataAcknowledged %d,%d", m_writeIndex, m_readIndex));
}

int QVXIOMan::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    int count = m_writeIndex - m_readIndex;
    // After a wrap the difference is negative: with the writer at 2 and the reader in the last
    // slot it is 3 - FRAME_RING_SIZE, which gives 3 pending.
    return count < 0 ? count + FRAME_RING_SIZE : count;
}

int QVXIOMan::GetWriteIndex() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_writeIndex;
}

double QVXIOMan::GetSamplePeriodMs() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_samplePeriodMs;
}

double QVXIOMan::GetNextFrameMs() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_nextFrameMs;
}

bool QVXIOMan::IsOutputPending(int output) const
{
    if (output < 0 || output >= OUTPUT_SLOTS)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    return m_outputs[size_t(output)].pending;
}

int QVXIOMan::MarkOutputWritten(int output)
{
    if (!IsValidOutput(output))
        return 0;
    // WriteOutput is called with this mutex held, so an override can come back in on the same
    // thread only because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    QVXIOOutput& target = m_outputs[size_t(output)];
    target.pending = false;
    target.writeTimeMs = int(std::lround(m_stopwatch.ElapsedMs()));
    return target.counts;
}

int QVXIOMan::GetReadIndex() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_readIndex;
}

bool QVXIOMan::IsInstrumentSilent() const
{
    double period = m_inputPeriodMs;
    // An unknown period (0) never counts as silent. m_lastInputMs is also set by StartSampling, so
    // a fresh run gets the full grace time.
    return period > 0.0 && m_stopwatch.ElapsedMs() - m_lastInputMs >= SILENT_PERIODS * period;
}

// Answers the number of pending frames, 0 when the wait ended without one. On a timed device other
// than the first, fillFrames are published at once from the newest values, so that device does not
// hold up the consumer; once it is silent, the call waits instead.
int QVXIOMan::WaitForData(int timeoutMs, int fillFrames)
{
    int pending = GetPendingCount();
    if (pending > 0)
        return pending;
    if (m_deviceIndex > 0 && m_timed && fillFrames > 0 && !IsInstrumentSilent())
    {
        NewDataAvail(fillFrames);
        return fillFrames;
    }
    std::unique_lock<std::mutex> lock(m_ringMutex);
    uint64_t seen = m_dataEventCount;
    auto isPending = [this] { return m_writeIndex != m_readIndex; };
    QVXGetSteadyClock().WaitFor(
        m_dataEvent, lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
        [&] { return isPending() || m_stopped || (!m_sampling && m_dataEventCount != seen); });
    int count = m_writeIndex - m_readIndex;
    return count < 0 ? count + FRAME_RING_SIZE : count;
}

// Reads the oldest pending frame, one slot past the read index, without releasing it. Call it only
// while something is pending; otherwise the slot holds an old frame or zeros.
double QVXIOMan::FrameVolts(int input) const
{
    if (input < 0 || input >= INPUT_SLOTS)
        return 0.0;
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_volts ? m_volts[size_t(NextRingIndex(m_readIndex))][size_t(input)] : 0.0;
}

int32_t QVXIOMan::GetFrameWord() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_frameWord ? m_frameWord[size_t(NextRingIndex(m_readIndex))] : 0;
}

void QVXIOMan::SetNewestVolts(int input, double volts)
{
    if (input < 0 || input >= INPUT_SLOTS)
        return;
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_newest[size_t(input)] = volts;
}

double QVXIOMan::GetNewestVolts(int input) const
{
    if (input < 0 || input >= INPUT_SLOTS)
        return 0.0;
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_newest[size_t(input)];
}

void QVXIOMan::SetNewestFrameWord(int32_t word)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_newestWord = word;
}

void QVXIOMan::SetNewestFrame(const Frame& volts)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_newest = volts;
}

// The frame clock

void QVXIOMan::ComputeDue(uint8_t& framesDue, bool& sampleDue)
{
    framesDue = 0;
    sampleDue = false;
    double period = m_inputPeriodMs;
    // An untimed instrument with a known period is timed by its input count, so jitter in delivery
    // does not shift the frames; otherwise the stopwatch decides.
    double elapsed = !m_timed && period > 0.0 ? m_inputCount * period : m_stopwatch.ElapsedMs() - m_startMs;
    std::lock_guard<std::mutex> lock(m_ringMutex);
    int due = 0;
    // With a period of 10 ms, the next frame at 40 and 65 elapsed, 40, 50 and 60 have passed, so 3
    // frames are due. At exactly 40 none is counted yet, although sampleDue is already true. The
    // limit caps the catching up, and m_nextFrameMs moves only when frames are published.
    while (due < MAX_FRAMES_DUE && elapsed > m_nextFrameMs + due * m_samplePeriodMs)
        ++due;
    framesDue = uint8_t(due);
    sampleDue = elapsed >= m_nextFrameMs;
}

// The input is counted first, so that ComputeDue includes it. It is recorded with the same
// arguments ProcessInput gets, which lets playback repeat the call. A timed instrument passes 0
// for both due values here.
bool QVXIOMan::ProcessData(uint8_t tag, const std::vector<uint8_t>* data)
{
    ++m_inputCount;
    m_lastInputMs = m_stopwatch.ElapsedMs();
    uint8_t framesDue = 0;
    bool sampleDue = false;
    if (!m_timed)
        ComputeDue(framesDue, sampleDue);
    RecordInputEvent(framesDue, tag, sampleDue ? 1 : 0, data);
    return ProcessInput(framesDue, tag, sampleDue ? 1 : 0, data);
}

void QVXIOMan::RecordInputEvent(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                                const std::vector<uint8_t>* data)
{
    if (m_krpFile == nullptr || !m_krpFile->IsRecording())
        return;
    std::vector<uint8_t> block;
    QVXVKTRKRPIOEventBlock::BuildIOEvent(block, m_deviceIndex, m_krpFile->GetElapsedMs(), framesDue, tag,
                                         sampleDue, data != nullptr ? *data : std::vector<uint8_t>());
    m_krpFile->WriteBlock(KRP_DATA_RECORD, block);
}

// The timer thread

int QVXIOMan::TimerPeriodMs(int sampleFrequency)
{
    // Ten hertz or more ticks every 100 ms and relies on ComputeDue to count several frames per
    // tick; 4 Hz ticks every 250 ms. A frequency of 0 falls back to a second instead of dividing
    // by zero.
    if (sampleFrequency > 9)
        return 100;
    return sampleFrequency > 0 ? 1000 / sampleFrequency : 1000;
}

bool QVXIOMan::SignalTimerThread(bool run)
{
    if (!m_timerThread)
        return false;
    // The wanted state is stored before the event, because the thread reads it on waking. False
    // means there is no thread or it did not acknowledge in time.
    m_timerRunWanted = run;
    // A late acknowledgement of an earlier command must not answer this one.
    m_ackEvent.Reset();
    m_commandEvent.Set();
    return m_ackEvent.Wait(IsHeld(m_holdingTimerAcks) ? 0 : TIMER_ACK_TIMEOUT_MS);
}

void QVXIOMan::TimerThreadProc()
{
    bool running = false;
    for (;;)
    {
        // A command ends this wait early; running out of time is the tick.
        bool command = m_commandEvent.Wait(running ? TimerPeriodMs(m_sampleFrequency) : -1);
        if (command)
        {
            running = m_timerRunWanted;
            WaitWhileHeld(m_holdingTimerAcks, m_timerAcksWaiting);
            m_ackEvent.Set();
            if (m_exitRequested)
                return;
            continue;
        }
        if (!running || IsInstrumentSilent())
            continue;
        uint8_t framesDue = 0;
        bool sampleDue = false;
        ComputeDue(framesDue, sampleDue);
        // A tick has tag 0 and no data. The block is written with empty bytes, the same input
        // ProcessInput gets below.
        RecordInputEvent(framesDue, 0, sampleDue ? 1 : 0, nullptr);
        const std::vector<uint8_t> noData;
        ProcessInput(framesDue, 0, sampleDue ? 1 : 0, &noData);
    }
}

// Analog outputs

bool QVXIOMan::IsValidOutput(int output) const
{
    if (output >= 0 && output < OUTPUT_SLOTS)
        return true;
    QVX_REPORT("Invalid output voltage channel index: %d.", output);
    return false;
}

void QVXIOMan::SetDacMap(int outputId, int output)
{
    if (outputId >= 0 && outputId < NAMED_OUTPUT_COUNT)
        m_dacMap[size_t(outputId)] = output;
}

// Leaves the stored volts and counts as they are; the new range applies when the next value is
// stored.
void QVXIOMan::ConfigureOutput(int output, double minVolts, double maxVolts, int resolutionBits,
                               int decimalPower)
{
    if (!IsValidOutput(output))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    QVXIOOutput& target = m_outputs[size_t(output)];
    target.minVolts = minVolts;
    target.maxVolts = maxVolts;
    target.resolutionBits = resolutionBits;
    target.decimalPower = decimalPower;
}

void QVXIOMan::StoreOutput(QVXIOOutput& output, double volts)
{
    output.volts = volts;
    output.counts = output.ToCounts(volts);
}

void QVXIOMan::InitOutput(int output, double volts)
{
    if (!IsValidOutput(output))
        return;
    // A thread a late start left streaming may read the port: it is stopped
    // first, and while its word is still out the value waits for the thread.
    const bool settled = SettleLateCommand();
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    QVXIOOutput& target = m_outputs[size_t(output)];
    StoreOutput(target, volts);
    if (!settled)
    {
        target.pending = true;
        return;
    }
    target.pending = false;
    target.writeTimeMs = int(std::lround(m_stopwatch.ElapsedMs()));
    WriteOutput(output);
}

void QVXIOMan::SetOutputVolts(int output, double volts)
{
    if (!IsValidOutput(output))
        return;
    // Settled before the output mutex is taken, so waiting for the thread does not keep others
    // from the outputs.
    const bool settled = SettleLateCommand();
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    QVXIOOutput& target = m_outputs[size_t(output)];
    // In a range of 0 to 5 V, 7.2 becomes 5. The comparison below uses the limited value, so
    // asking for 8 next counts as no change.
    double clamped = std::max(target.minVolts, std::min(volts, target.maxVolts));
    bool changed = clamped != target.volts;
    // While a thread may be streaming, a new value is only marked pending; WritePendingOutputs
    // sends it at the stop unless it went out before.
    if (m_sampling || !settled)
    {
        if (changed)
        {
            StoreOutput(target, clamped);
            target.pending = true;
        }
        return;
    }
    if (changed)
    {
        StoreOutput(target, clamped);
        target.writeTimeMs = int(std::lround(m_stopwatch.ElapsedMs()));
        target.pending = false;
    }
    // The instrument gets the current value again even when it is unchanged.
    WriteOutput(output);
}

double QVXIOMan::GetOutputVolts(int output) const
{
    if (!IsValidOutput(output))
        return 0.0;
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    return m_outputs[size_t(output)].volts;
}

void QVXIOMan::GetOutputRange(int output, double& minVolts, double& maxVolts, int& resolutionBits) const
{
    minVolts = maxVolts = 0.0;
    resolutionBits = 0;
    if (!IsValidOutput(output))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    const QVXIOOutput& source = m_outputs[size_t(output)];
    minVolts = source.minVolts;
    maxVolts = source.maxVolts;
    resolutionBits = source.resolutionBits;
}

void QVXIOMan::SetOutputSettleTime(int output, double seconds)
{
    if (!IsValidOutput(output))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    m_outputs[size_t(output)].settleTimeSec = seconds;
}

// A pending value has not reached the instrument, so it is not settled and elapsedSec stays 0.
// Written at 1000 ms and asked at 1250, the elapsed time is 0.25 s, which satisfies a settle time
// of 0.2.
bool QVXIOMan::IsOutputSettled(int output, double& elapsedSec, double& settleSec) const
{
    elapsedSec = settleSec = 0.0;
    if (!IsValidOutput(output))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    const QVXIOOutput& source = m_outputs[size_t(output)];
    settleSec = source.settleTimeSec;
    if (source.pending)
        return false;
    int64_t now = std::llround(m_stopwatch.ElapsedMs());
    int64_t difference = now - source.writeTimeMs;
    if (now < source.writeTimeMs)
        difference += MS_WRAP;
    elapsedSec = double(difference) / 1000.0;
    return elapsedSec >= settleSec;
}

void QVXIOMan::WritePendingOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(m_outputMutex);
    for (int output = 0; output < OUTPUT_SLOTS; ++output)
    {
        QVXIOOutput& target = m_outputs[size_t(output)];
        if (!target.pending)
            continue;
        WriteOutput(output);
        target.pending = false;
        // Stamped after the write, so the settling time does not start before WriteOutput has
        // returned.
        target.writeTimeMs = int(std::lround(m_stopwatch.ElapsedMs()));
    }
}

// Firmware table

void QVXIOMan::GetBoardIDs(std::vector<int>& boardIds) const
{
    boardIds.clear();
    for (const QVXFirmwareRecord& record : m_firmware)
        boardIds.push_back(record.BoardID);
}

namespace
{
// The first match wins when ids repeat. The pointer leads into the vector and lasts only until its
// records are replaced.
const QVXFirmwareRecord* FindBoard(const std::vector<QVXFirmwareRecord>& records, int boardId)
{
    auto found =
        std::find_if(records.begin(), records.end(),
                     [boardId](const QVXFirmwareRecord& record) { return record.BoardID == boardId; });
    return found != records.end() ? &*found : nullptr;
}
} // namespace

std::string QVXIOMan::GetFirmwareType(int boardId) const
{
    const QVXFirmwareRecord* record = FindBoard(m_firmware, boardId);
    return record != nullptr ? record->FirmwareType : std::string();
}

double QVXIOMan::GetFirmwareVersion(int boardId) const
{
    const QVXFirmwareRecord* record = FindBoard(m_firmware, boardId);
    return record != nullptr ? record->FirmwareVersion : 0.0;
}

int QVXIOMan::GetFirmwareBuild(int boardId) const
{
    const QVXFirmwareRecord* record = FindBoard(m_firmware, boardId);
    return record != nullptr ? record->FirmwareBuild : 0;
}

std::string QVXIOMan::GetFirmwareRev(int boardId) const
{
    const QVXFirmwareRecord* record = FindBoard(m_firmware, boardId);
    return record != nullptr ? record->FirmwareRev : std::string();
}

bool QVXIOMan::GetFirmware(int position, std::string& type, double& version, int& build,
                           std::string& rev) const
{
    type.clear();
    rev.clear();
    version = 0.0;
    build = 0;
    if (position < 0 || position >= int(m_firmware.size()))
        return false;
    const QVXFirmwareRecord& record = m_firmware[size_t(position)];
    type = record.FirmwareType;
    version = record.FirmwareVersion;
    build = record.FirmwareBuild;
    rev = record.FirmwareRev;
    return true;
}

// Record and playback

bool QVXIOMan::AttachKRPFile(QVXKRPFile* file)
{
    // A null file detaches. A recording file gets the headers at once; a file in playback supplies
    // the firmware records, one block each in the order WriteKRPHeader wrote them.
    m_krpFile = file;
    if (file == nullptr)
        return true;
    if (file->IsRecording())
        return WriteKRPHeader(file);
    if (!file->IsPlayingBack())
        return true;
    if (!file->GetPlaybackTimeShift())
    {
        QVX_REPORT("Playback time offset not valid!");
        return false;
    }
    if (m_devOnTime)
        m_devOnTime = *m_devOnTime + *file->GetPlaybackTimeShift();
    bool result = true;
    // The number of blocks to read is the size LoadKRPHeader gave m_firmware, so it has to run
    // first. The first bad block stops the loop, and Configure still runs with the records read so
    // far.
    for (QVXFirmwareRecord& record : m_firmware)
    {
        int type = 0;
        std::vector<uint8_t> data;
        FirmwareInfo info;
        if (!file->ReadBlock(type, data) || type != KRP_FIRMWARE_INFO || !info.ReadBlob(data))
        {
            result = false;
            break;
        }
        if (info.GetDevIdx() != m_deviceIndex)
        {
            QVX_REPORT("Wrong device index!");
            result = false;
            break;
        }
        record.BoardID = info.GetBoardID();
        record.FirmwareType = info.GetFirmwareType();
        record.FirmwareVersion = info.GetFirmwareVersion();
        record.FirmwareBuild = info.GetFirmwareBuild();
        record.FirmwareRev = info.GetFirmwareRev();
    }
    Configure();
    return result;
}

bool QVXIOMan::WriteKRPHeader(QVXKRPFile* file)
{
    if (file == nullptr)
        return false;
    KRPDevHdrSettings header;
    header.SetDevIdx(m_deviceIndex);
    header.SetHwType(m_hwType);
    header.SetComPort(m_comPort);
    // Slot 4 is the one LoadKRPHeader parses; it is not set here when the time is unknown.
    if (m_devOnTime)
        header.SetString(4, IOSwitchSettings::FormatSwitchTime(*m_devOnTime));
    header.SetNumAuxBoards(GetNumAuxBoards());
    header.SetDevConnected(m_connected);
    std::vector<uint8_t> blob;
    header.WriteBlob(blob);
    bool written = file->WriteBlock(KRP_DEVICE_HEADER, blob);
    for (const QVXFirmwareRecord& record : m_firmware)
    {
        FirmwareInfo info;
        info.Init(m_deviceIndex);
        info.SetBoardID(record.BoardID);
        info.SetFirmwareType(record.FirmwareType);
        info.SetFirmwareVersion(record.FirmwareVersion);
        info.SetFirmwareBuild(record.FirmwareBuild);
        info.SetFirmwareRev(record.FirmwareRev);
        info.WriteBlob(blob);
        // The write stands before the &&, so the remaining blocks are still tried after a failure.
        written = file->WriteBlock(KRP_FIRMWARE_INFO, blob) && written;
    }
    return written;
}

bool QVXIOMan::LoadKRPHeader(const KRPDevHdrSettings& section)
{
    m_devOnTime = IOSwitchSettings::ParseSwitchTime(section.GetString(4));
    // The count comes from the file, so it is limited before it sizes the table: 300 becomes 255
    // and makes 256 records, -1 becomes 0 and leaves one record.
    int auxBoards = std::clamp(section.GetNumAuxBoards(), 0, 255);
    m_firmware.assign(size_t(auxBoards) + 1, QVXFirmwareRecord());
    m_connected = section.GetDevConnected();
    return m_connected;
}

// Replays one recorded block. Blocks of another type or device are logged and refused. An IO event
// goes to ProcessInput with its recorded due values and not those of the clock, and a samples
// block begins a run.
bool QVXIOMan::PlaybackBlock(int blockType, const std::vector<uint8_t>* data, double timeScale)
{
    if (blockType != KRP_DATA_RECORD)
    {
        if (m_krpFile != nullptr)
            m_krpFile->LogError(KRP_ERROR_UNEXPECTED_BLOCK);
        return false;
    }
    static const std::vector<uint8_t> empty;
    const std::vector<uint8_t>& block = data != nullptr ? *data : empty;
    if (QVXVKTRKRPIOEventBlock::GetDeviceIndex(block) != m_deviceIndex)
    {
        if (m_krpFile != nullptr)
            m_krpFile->LogError(KRP_ERROR_UNEXPECTED_IO_EVENT);
        return false;
    }
    int kind = QVXVKTRKRPIOEventBlock::GetRecordKind(block);
    if (kind == QVXVKTRKRPIOEventBlock::IO_EVENT_KIND)
    {
        int device = 0;
        int32_t eventMs = 0;
        uint8_t framesDue = 0, tag = 0, sampleDue = 0;
        std::vector<uint8_t> bytes;
        if (!QVXVKTRKRPIOEventBlock::ParseIOEvent(block, device, eventMs, framesDue, tag, sampleDue, bytes))
            return false;
        if (m_krpFile != nullptr && timeScale > 0.0)
        {
            // An event at 5000 ms with 4000 elapsed and a scale of 0.5 waits 500 ms. Waits below
            // 10 ms are skipped, and a scale of 0 plays without pauses.
            double waitMs = (double(eventMs) - double(m_krpFile->GetElapsedMs())) * timeScale;
            if (waitMs >= 10.0)
            {
                std::mutex pause;
                // Nobody notifies this condition; it only serves to sleep on the shared clock.
                std::condition_variable never;
                std::unique_lock<std::mutex> lock(pause);
                QVXGetSteadyClock().WaitFor(never, lock, std::chrono::milliseconds(int64_t(waitMs)),
                                            [] { return false; });
            }
        }
        return ProcessInput(framesDue, tag, sampleDue, &bytes);
    }
    if (kind == QVXVKTRKRPIOEventBlock::SAMPLES_KIND)
    {
        int device = 0;
        int frequency = 0;
        std::vector<double> initialVolts;
        std::vector<uint8_t> mask;
        if (!QVXVKTRKRPIOEventBlock::ParseSamples(block, device, frequency, initialVolts, mask))
            return false;
        // BeginSampling derives the frame period from m_sampleFrequency, so a recording made at
        // another rate would get the wrong frame times.
        if (frequency != m_sampleFrequency)
        {
            if (m_krpFile != nullptr)
                m_krpFile->LogError(KRP_ERROR_SAMPLE_FREQUENCY);
            return false;
        }
        m_activeInputMask = mask;
        return BeginSampling(initialVolts);
    }
    if (m_krpFile != nullptr)
        m_krpFile->LogError(KRP_ERROR_UNEXPECTED_IO_EVENT);
    return true;
}

void QVXIOMan::SetCommTraceEnabled(bool on)
{
    // Shared by all instruments and read when a trace is opened, so a change does not affect one
    // already running.
    g_commTraceEnabled = on;
}

bool QVXIOMan::IsCommTraceEnabled()
{
    return g_commTraceEnabled;
}

void QVXIOMan::OpenCommTrace()
{
    if (m_comm != nullptr && g_commTraceEnabled)
        m_comm->OpenTrace(QVXLogFilePath(QVXFormat("IOMan%dComm.txt", m_deviceIndex)).c_str());
}

void QVXIOMan::AddDebugLine(const std::string& line)
{
    if (m_debugLogging)
        m_debugLog.AddLine(line);
}
