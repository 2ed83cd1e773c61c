/*
 * Drives a measuring run: Configure stores the parameters, Start connects the main device and
 * launches the thread, and OnThreadStart sets up the devices and begins sampling. Each block of
 * samples then enters OnSamples, which fills the shared array while recording and uses sample
 * counters as its clock for timed actions, reports, zeroing and analog outputs. Operations that
 * disturb the devices stop sampling first and restart it afterwards. The shared array and the
 * output requests each have their own mutex; the remaining run state belongs to the thread once it
 * runs.
 */
#include "QVXKTRTesterTestController.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"

namespace
{
// The module and lines the tester's controller reports under.
constexpr const char* ReportModule = "QVXDomainObjects/QVXKTRTesterTestController";
constexpr int QueueOrderLine = 66;
constexpr int OutputIdLine = 489;

// Device set-up values the controller writes.
constexpr int SetupPneumoType = 2500;
constexpr int SetupHumanMode = 2501;
constexpr int SetupClosedBoxMode = 2502;
constexpr int SetupBreathDetectMode = 5103;
constexpr int SetupNextNeGainDACV = 7000;
constexpr int DefaultBreathDetectMode = 6;
constexpr int NeonGainOutput = 6;
constexpr int PatValvePumpSwitch = 24;
constexpr int EnvironmentSeconds = 30;

intptr_t Thousandths(double value)
{
    return intptr_t(value * 1000.0 + 0.5);
}
} // namespace

QVXKTRTesterTestController::QVXKTRTesterTestController(QVXVKTRBoss& boss, IQVXTesterMessageTarget* owner)
    : QVXKTRTesterControllerBase(boss, owner)
{
}

QVXKTRTesterTestController::~QVXKTRTesterTestController()
{
    // The thread calls this class's overrides and uses its members, so it has to be stopped here;
    // by the time the base destructor runs they are gone.
    QVXKTRTesterControllerBase::Stop();
}

// Call this while the thread is not running: the fields are written without a lock and the thread
// reads them freely. The array, mutex and description are borrowed pointers that must outlive the
// run; the lists are copied.
void QVXKTRTesterTestController::Configure(bool extended, bool humanFlowCorrOff, int pneumoType,
                                           bool clearOnZeroFlow, int sampleRate, int totalSamples,
                                           int zeroFlowSamples, int breathDetectMode,
                                           const std::vector<CHANNEL_ID>& channelList,
                                           std::vector<double>* sharedArray, std::mutex* lock,
                                           const std::vector<IO_SWITCH_ID>& watchedSwitches,
                                           std::string* description, const std::vector<IOAction>& actionQueue)
{
    m_extended = extended;
    m_humanFlowCorrOff = humanFlowCorrOff;
    m_pneumoType = pneumoType;
    m_clearOnZeroFlow = clearOnZeroFlow;
    m_sampleRate = sampleRate;
    m_totalSamples = totalSamples;
    m_zeroFlowSamples = zeroFlowSamples;
    m_breathDetectMode = breathDetectMode;
    m_channelList = channelList;
    m_sharedArray = sharedArray;
    m_sharedLock = lock;
    m_watchedSwitches = watchedSwitches;
    m_description = description;
    m_actionQueue = actionQueue;
    // RunDueActions looks only at the next entry, so order matters: with counts 100, 50 the second
    // action waits until 100. A wrong order is reported, but the queue is kept as given.
    for (size_t index = 1; index < m_actionQueue.size(); ++index)
        if (m_actionQueue[index].sampleCount < m_actionQueue[index - 1].sampleCount)
            ReportAssertFailure(0, ReportModule, QueueOrderLine,
                                "IOAction queue not sorted by increasing sample counts");
    EmptySharedArray();
}

bool QVXKTRTesterTestController::Start()
{
    if (IsRunning())
        return true;
    // The detail 1 is a mask of failed devices with bit 0 set, the same form OnThreadStart
    // reports.
    if (!m_boss.ConnectDevice(0))
    {
        PostToOwner(KTRTesterMessage::Status, StatusNoConnection, 1);
        return false;
    }
    // Puts the devices into a neutral state first; OnThreadStart then writes the configured rate,
    // human mode and breath detection over these values.
    m_boss.StopSampling();
    m_boss.SetSampleFrequency(m_boss.GetMainDeviceSampleRate());
    m_boss.DeactivateAllChannels();
    m_boss.ResetAllSwitches();
    m_boss.SetDevSpecIntAll(SetupHumanMode, 0);
    m_boss.SetDevSpecIntAll(SetupClosedBoxMode, 0);
    m_boss.SetDevSpecIntAll(SetupBreathDetectMode, DefaultBreathDetectMode);
    // True means the thread was launched. Its set-up runs asynchronously, so a further device that
    // fails to connect shows up only as a status message.
    return BeginThread() && IsRunning();
}

bool QVXKTRTesterTestController::Stop()
{
    return QVXKTRTesterControllerBase::Stop();
}

void QVXKTRTesterTestController::SendCommand(int code, int value)
{
    // Without a running thread the command is dropped, not kept for the next run.
    if (IsRunning())
        PostThreadMessage(KTRTesterMessage::Command, uintptr_t(code), value);
}

void QVXKTRTesterTestController::SetSwitch(IO_SWITCH_ID id, bool on)
{
    // While the thread runs, the change is queued so that it falls between sample blocks;
    // otherwise the caller's own thread carries it out at once.
    if (IsRunning())
        PostThreadMessage(KTRTesterMessage::Switch, uintptr_t(id), on ? 1 : 0);
    else
        ApplySwitch(id, on);
}

void QVXKTRTesterTestController::ToggleSwitch(IO_SWITCH_ID id)
{
    if (IsRunning())
        PostThreadMessage(KTRTesterMessage::Toggle, uintptr_t(id), 0);
    else
        ApplyToggle(id);
}

void QVXKTRTesterTestController::SetOutputVolts(int output, double volts)
{
    // Dropping the flag lets both numberings share a slot: 0x8003 and 3 both give 3, while 0x8008
    // gives 8 and is refused.
    const int index = output & ~ExtendedFlag;
    if (index < 0 || index >= AnalogOutputCount)
    {
        ReportAssertFailure(0, ReportModule, OutputIdLine, QVXFormat("Invalid DAC channel ID: %d.", output));
        return;
    }
    // The value goes in before the request is marked, under the lock the
    // thread takes the request with.
    std::lock_guard<std::mutex> guard(m_requestLock);
    // There is one slot per output, so a second request before the thread takes the first replaces
    // it and only the latest voltage is applied.
    m_outputRequests[size_t(index)].volts = volts;
    m_outputRequests[size_t(index)].pending = true;
}

bool QVXKTRTesterTestController::GetPendingOutput(int index, double& volts) const
{
    std::lock_guard<std::mutex> guard(m_requestLock);
    // When nothing is pending, volts is left untouched. A request stops being pending when the
    // thread takes it, just before the voltage is set.
    if (index < 0 || index >= AnalogOutputCount || !m_outputRequests[size_t(index)].pending)
        return false;
    volts = m_outputRequests[size_t(index)].volts;
    return true;
}

bool QVXKTRTesterTestController::HasDigitalInput(const QVXVKTRBoss& boss, int index)
{
    for (int device = 0; device < boss.GetDeviceCount(); ++device)
        if (boss.GetDevice(device) != nullptr && boss.GetDevice(device)->HasDigitalInput(index))
            return true;
    return false;
}

bool QVXKTRTesterTestController::GetDigitalInput(const QVXVKTRBoss& boss, int index)
{
    for (int device = 0; device < boss.GetDeviceCount(); ++device)
        if (boss.GetDevice(device) != nullptr && boss.GetDevice(device)->HasDigitalInput(index))
            return boss.GetDevice(device)->GetDigitalInput(index);
    // False also means that no device has this input; HasDigitalInput tells the two cases apart.
    return false;
}

bool QVXKTRTesterTestController::OnThreadStart()
{
    int failedMask = 0;
    // The bound of 32 keeps the shift within the mask. If devices 0 and 2 fail, the mask is 1 | 4
    // = 5.
    for (int device = 0; device < m_boss.GetDeviceCount() && device < 32; ++device)
        if (m_boss.GetDevice(device) != nullptr && !m_boss.ConnectDevice(device))
            failedMask |= 1 << device;
    if (failedMask != 0)
    {
        PostToOwner(KTRTesterMessage::Status, StatusNoConnection, failedMask);
        return false;
    }
    if (m_description != nullptr)
    {
        {
            // An empty unique_lock owns nothing, which makes the mutex optional. The inner block
            // releases it before the Data message goes out, so the dialog can read the text
            // straight away.
            std::unique_lock<std::mutex> guard;
            if (m_sharedLock != nullptr)
                guard = std::unique_lock<std::mutex>(*m_sharedLock);
            *m_description = m_boss.GetDeviceNames(1);
        }
        PostToOwner(KTRTesterMessage::Data, 0, -1);
    }
    {
        std::lock_guard<std::mutex> guard(m_requestLock);
        // Requests made before the thread reached this point are discarded, so voltages have to be
        // requested during the run.
        m_outputRequests.fill(OutputRequest{});
    }
    // Both lists run parallel to m_watchedSwitches and are indexed with it. Their zeros are never
    // compared on the first block, which publishes everything.
    m_lastReady.assign(m_watchedSwitches.size(), 0);
    m_lastSeconds.assign(m_watchedSwitches.size(), 0);
    // A run begins by sampling without storing; the toggle command turns recording on.
    m_recording = false;
    ResetCounters();
    EmptySharedArray();

    m_boss.SetSampleFrequency(m_sampleRate);
    m_boss.SetDevSpecIntAll(SetupHumanMode, m_humanFlowCorrOff ? 0 : 1);
    m_boss.SetDevSpecIntAll(SetupBreathDetectMode, m_breathDetectMode);
    int pneumoType = m_pneumoType;
    const int mainType = m_boss.GetDeviceHwType(0);
    // The main device's hardware type overrides the configured value: 20, 30 and 49 force 0, 32
    // forces 1, and other types keep the setting.
    if (mainType == 20 || mainType == 30 || mainType == 49)
        pneumoType = 0;
    else if (mainType == 32)
        pneumoType = 1;
    m_boss.SetDevSpecIntAll(SetupPneumoType, pneumoType);

    PublishEnvironment();
    PublishSwitches();
    PublishOutputs();
    ActivateChannels();
    // ResetCounters leaves this position alone, so actions already carried out are not repeated
    // when the sample count returns to zero.
    m_nextAction = 0;
    return StartSamplingHere();
}

void QVXKTRTesterTestController::ResetCounters()
{
    m_samplesSinceStart = 0;
    m_samplesSinceData = 0;
    m_samplesSinceZeroFlow = 0;
    m_samplesSinceEnvironment = 0;
    m_samplesSinceOutputs = 0;
    m_samplesSinceStatus = 0;
    // Makes the next block publish all watched switches, changed or not.
    m_firstBlock = true;
}

void QVXKTRTesterTestController::EmptySharedArray()
{
    // Does nothing unless both the array and its mutex were given. The mutex is not recursive, so
    // callers must not hold it.
    if (m_sharedArray == nullptr || m_sharedLock == nullptr)
        return;
    std::lock_guard<std::mutex> guard(*m_sharedLock);
    m_sharedArray->clear();
}

void QVXKTRTesterTestController::ActivateChannels()
{
    m_boss.DeactivateAllChannels();
    bool any = false;
    for (CHANNEL_ID channel : m_channelList)
    {
        // Channel 0 marks an unused column: nothing is activated for it, yet OnSamples still
        // stores 0.0 in its place. Channel 1 stands in only for an empty list; a list of zeros
        // activates nothing.
        if (channel == 0)
            continue;
        m_boss.ActivateChannel(channel);
        any = true;
    }
    if (!any && m_channelList.empty())
        m_boss.ActivateChannel(CHANNEL_ID(1));
}

void QVXKTRTesterTestController::OnSamples(int count)
{
    if (count < 1)
    {
        PostToOwner(KTRTesterMessage::Status, StatusNoSamples, 0);
        return;
    }
    for (int sample = 0; sample < count; ++sample)
    {
        if (m_recording && m_sharedArray != nullptr && m_sharedLock != nullptr)
        {
            // One lock covers a whole row, so the dialog never sees a partial one. Channels 5, 0,
            // 7 append the value of 5, then 0.0, then the value of 7.
            std::lock_guard<std::mutex> guard(*m_sharedLock);
            for (CHANNEL_ID channel : m_channelList)
                m_sharedArray->push_back(channel == 0 ? 0.0 : m_boss.GetChannelValue(channel));
            ++m_samplesSinceData;
        }
        // Acknowledged once per sample, recorded or not, and only after its values have been read.
        m_boss.DataAcknowledged();
        ++m_samplesSinceStart;
        ++m_samplesSinceZeroFlow;
        ++m_samplesSinceEnvironment;
        ++m_samplesSinceOutputs;
        ++m_samplesSinceStatus;
    }
    // Actions are checked once per block, so one set for sample 150 runs at 200 when blocks hold
    // 100 samples.
    RunDueActions();

    if (!m_recording)
    {
        // Reading the environment interrupts sampling, so this refresh is confined to times
        // without recording. At 100 samples a second it comes every 3000 samples.
        if (m_samplesSinceEnvironment >= m_sampleRate * EnvironmentSeconds)
        {
            m_boss.StopSampling();
            PublishEnvironment();
            StartSamplingHere();
            m_samplesSinceEnvironment = 0;
        }
    }
    else if (m_samplesSinceData >= m_sampleRate / 10)
    {
        // Tells the dialog about new rows roughly ten times a second instead of per sample: at a
        // rate of 100, once 10 or more have gathered. A rate below 10 makes the threshold 0, so
        // each block is announced.
        PostToOwner(KTRTesterMessage::Data, 0, 0);
        m_samplesSinceData = 0;
    }

    if (m_firstBlock || m_samplesSinceStatus >= m_sampleRate)
    {
        PublishWatchedSwitches(m_firstBlock);
        m_firstBlock = false;
        m_samplesSinceStatus = 0;
    }

    // Tested after the whole block is stored, so the array can pass the limit: with 1000 samples
    // and blocks of 30 it ends at 1020. Sampling itself goes on, and zeroing and output requests
    // wait for the next block.
    if (m_recording && m_samplesSinceStart >= m_totalSamples)
    {
        m_recording = false;
        PostToOwner(KTRTesterMessage::Status, StatusSampleLimit, 0);
        return;
    }
    // A setting of 0 turns periodic zeroing off.
    if (m_zeroFlowSamples > 0 && m_samplesSinceZeroFlow >= m_zeroFlowSamples)
    {
        ZeroFlow();
        m_samplesSinceZeroFlow = 0;
    }
    if (m_samplesSinceOutputs >= m_sampleRate)
    {
        ApplyOutputRequests();
        m_samplesSinceOutputs = 0;
    }
}

void QVXKTRTesterTestController::RunDueActions()
{
    bool acted = false;
    while (m_nextAction < m_actionQueue.size() &&
           m_actionQueue[m_nextAction].sampleCount <= m_samplesSinceStart)
    {
        // Sampling is stopped once for the first due action and restarted once after the last,
        // however many fall due together.
        if (!acted)
            m_boss.StopSampling();
        acted = true;
        const IOAction& action = m_actionQueue[m_nextAction];
        m_boss.SetSwitch(action.switchId, action.state != 0);
        ++m_nextAction;
    }
    if (acted)
        StartSamplingHere();
}

void QVXKTRTesterTestController::PublishWatchedSwitches(bool first)
{
    for (size_t index = 0; index < m_watchedSwitches.size(); ++index)
    {
        int secondsOn = 0;
        int minimumRuntime = 0;
        const uint8_t ready =
            m_boss.IsSwitchReady(m_watchedSwitches[index], secondsOn, minimumRuntime) ? 1 : 0;
        // After the first block only changes are posted, which keeps the dialog's queue short. The
        // two digital inputs and the pump switch below are posted on each call.
        if (first || ready != m_lastReady[index])
            PostToOwner(KTRTesterMessage::SwitchReady, m_watchedSwitches[index], ready);
        if (first || secondsOn != m_lastSeconds[index])
            PostToOwner(KTRTesterMessage::SwitchTime, m_watchedSwitches[index], secondsOn);
        m_lastReady[index] = ready;
        m_lastSeconds[index] = secondsOn;
    }
    PostToOwner(KTRTesterMessage::DigitalInput, 0, GetDigitalInput(m_boss, 0) ? 1 : 0);
    PostToOwner(KTRTesterMessage::Output, PatValvePumpSwitch,
                m_boss.GetSwitchState(IO_SWITCH_ID(PatValvePumpSwitch)) ? 1 : 0);
    PostToOwner(KTRTesterMessage::DigitalInput, 1, GetDigitalInput(m_boss, 1) ? 1 : 0);
}

void QVXKTRTesterTestController::ApplyOutputRequests()
{
    std::array<OutputRequest, AnalogOutputCount> taken;
    {
        std::lock_guard<std::mutex> guard(m_requestLock);
        // Copies the requests and clears the marks under the lock, then talks to the devices
        // without it, so SetOutputVolts is not held up by device calls. A request arriving
        // meanwhile stays pending for the next pass.
        taken = m_outputRequests;
        for (OutputRequest& request : m_outputRequests)
            request.pending = false;
    }
    for (int index = 0; index < AnalogOutputCount; ++index)
    {
        if (!taken[size_t(index)].pending)
            continue;
        const double volts = taken[size_t(index)].volts;
        // Outside the extended numbering, output 6 also has its voltage written as a set-up value
        // to each attached device before the output is set.
        if (index == NeonGainOutput && !m_extended)
            for (int device = 0; device < m_boss.GetDeviceCount(); ++device)
                if (m_boss.GetDevice(device) != nullptr)
                    m_boss.SetDevSpecDouble(device, SetupNextNeGainDACV, volts);
        m_boss.SetOutputVolts(OutputId(index), volts);
    }
}

void QVXKTRTesterTestController::OnCommand(int code, int /*value*/)
{
    if (code != CommandToggleRecording)
        return;
    // The same path starts and ends a recording, so ending one also empties the shared array; the
    // dialog must take the rows it wants before sending the command.
    m_boss.StopSampling();
    ResetCounters();
    EmptySharedArray();
    PublishEnvironment();
    ActivateChannels();
    StartSamplingHere();
    // Samples are handled on this same thread, so no block can be processed between the restart
    // and this change.
    m_recording = !m_recording;
}

void QVXKTRTesterTestController::ApplySwitch(IO_SWITCH_ID id, bool on)
{
    if (id == IOSW_ZeroFlow)
    {
        // Zeroing is a one-shot procedure, not a state to hold, so switching it off is ignored.
        if (!on)
            return;
        ZeroFlow();
        m_samplesSinceZeroFlow = 0;
        PublishOutputs();
    }
    else
    {
        QVXKTRTesterControllerBase::ApplySwitch(id, on);
    }
    PublishSwitches();
}

void QVXKTRTesterTestController::ApplyToggle(IO_SWITCH_ID id)
{
    // The base reads the current state and calls back into this class's ApplySwitch, so toggling
    // an inactive zero-flow switch runs the full zeroing.
    QVXKTRTesterControllerBase::ApplyToggle(id);
    PublishSwitches();
}

// Reports its course as status 42 with successive details: 32 at the start, 33 if the data is
// being cleared, then 16 for success or 17 for failure.
void QVXKTRTesterTestController::ZeroFlow()
{
    PostToOwner(KTRTesterMessage::Status, StatusZeroFlow, ZeroFlowStarted);
    if (m_clearOnZeroFlow)
    {
        PostToOwner(KTRTesterMessage::Status, StatusZeroFlow, ZeroFlowCleared);
        // Recording stays on or off as it was, but its sample limit now counts from zero again and
        // the stored rows are gone.
        ResetCounters();
        EmptySharedArray();
    }
    // Sampling restarts only where it ran: without the thread nobody
    // would take the samples.
    const bool wasSampling = m_boss.IsSampling();
    m_boss.StopSampling();
    const bool zeroed = m_boss.SetSwitchAll(IOSW_ZeroFlow, true, false);
    PostToOwner(KTRTesterMessage::Status, StatusZeroFlow, zeroed ? ZeroFlowSucceeded : ZeroFlowFailed);
    PublishSwitches();
    PublishOutputs();
    // Needed when the data is kept, since ResetCounters did not run then; the next interval counts
    // from this zeroing, whether it succeeded or failed.
    m_samplesSinceZeroFlow = 0;
    if (m_clearOnZeroFlow)
        ActivateChannels();
    if (wasSampling)
        StartSamplingHere();
}

void QVXKTRTesterTestController::PublishEnvironment()
{
    // If the update fails nothing is posted, and the dialog keeps the figures it last received.
    if (!m_boss.UpdateEnvironmentFromDevices())
        return;
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    m_boss.GetEnvironment(temperature, pressure, humidity);
    PostToOwner(KTRTesterMessage::Environment, 1, Thousandths(pressure));
    PostToOwner(KTRTesterMessage::Environment, 0, Thousandths(temperature));
    PostToOwner(KTRTesterMessage::Environment, 2, Thousandths(humidity));
}

void QVXKTRTesterTestController::PublishSwitches()
{
    // Extended mode reports ids 0x8000 to 0x803F and none of the ordinary ones. Each state is
    // sent, changed or not, so the dialog can redraw its panel from these messages alone.
    if (m_extended)
    {
        for (int output = 0; output < ExtendedSwitchCount; ++output)
            PostToOwner(KTRTesterMessage::Output, ExtendedFlag | output,
                        m_boss.GetSwitchState(IO_SWITCH_ID(ExtendedFlag | output)) ? 1 : 0);
        return;
    }
    for (int id = 0; id < QVXVKTRBoss::SWITCH_COUNT; ++id)
        PostToOwner(KTRTesterMessage::Output, id, m_boss.GetSwitchState(IO_SWITCH_ID(id)) ? 1 : 0);
}

void QVXKTRTesterTestController::PublishOutputs()
{
    for (int index = 0; index < AnalogOutputCount; ++index)
    {
        const int id = OutputId(index);
        const int device = m_boss.FindDeviceForOutput(id);
        // An output that no device provides is skipped, so the dialog gets no message for it.
        if (device < 0)
            continue;
        PostToOwner(KTRTesterMessage::OutputVolts, id,
                    Thousandths(m_boss.GetDevice(device)->GetOutputVolts(id)));
    }
}
