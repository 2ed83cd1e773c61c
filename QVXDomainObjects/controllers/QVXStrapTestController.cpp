/*
 * Drives strap efforts on a worker thread for subclasses that supply the effort, its trace and the
 * phases. Run sets up the device, then repeats PrepareEffort, which fills the tank and waits for a
 * start, and RunEffort, which clears the traces, calls RunPhases and reports the outcome. The
 * phases share a pattern: read samples, store a point, then act on the command that
 * CommandAfterPoint returns. Both traces are guarded by m_traceMutex, while m_stopped and
 * m_traceFull carry the reason for an early end out of the phases.
 */
#include "QVXStrapTestController.h"

#include "QVXAssert.h"
#include "QVXBreathingWait.h"
#include "QVXCalibrationRecord.h"
#include "QVXFormat.h"
#include "QVXPFEffort.h"
#include "QVXPatient.h"
#include "QVXSVCEffort.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVisit.h"

#include <algorithm>
#include <limits>

void QVXStrapTestController::StrapSwings::Restart()
{
    // Maxima from the lowest double: strap volts may all be negative.
    constexpr double highest = std::numeric_limits<double>::max();
    constexpr double lowest = std::numeric_limits<double>::lowest();
    // Starting from the opposite extremes lets the first sample replace them.
    abMin = chestMin = vertMin = highest;
    abMax = chestMax = vertMax = lowest;
}

void QVXStrapTestController::StrapSwings::Take(const StrapSample& sample)
{
    abMin = std::min(abMin, sample.abStrap);
    if (sample.abStrap != 0.0)
        abMax = std::max(abMax, sample.abStrap);
    chestMin = std::min(chestMin, sample.chestStrap);
    chestMax = std::max(chestMax, sample.chestStrap);
    vertMin = std::min(vertMin, sample.vertStrap);
    vertMax = std::max(vertMax, sample.vertStrap);
}

bool QVXStrapTestController::StrapSwings::AnyBelow(double threshold) const
{
    // One weak strap is enough: with a threshold of 0.5, swings of 0.8, 0.4 and 0.9 give true. A
    // swing equal to the threshold passes.
    return abMax - abMin < threshold || chestMax - chestMin < threshold || vertMax - vertMin < threshold;
}

QVXStrapTestController::QVXStrapTestController(QVXVKTRBoss* boss, QVXTestWindow* window,
                                               PF_TEST_TYPE testType, const char* source,
                                               int openShutterBreaths)
    : QVXTestController(boss, nullptr, window), m_openShutterBreaths(openShutterBreaths),
      m_testType(testType), m_source(source)
{
}

QVXStrapTestController::~QVXStrapTestController()
{
    EndThread();
}

void QVXStrapTestController::SetCommonParameters(QVXVisit* visit, QVXSVCEffort* svcEffort,
                                                 QVXCalibrationRecord* calibration, bool startOnCommand,
                                                 double switchInVolume, double strapThreshold,
                                                 int openShutterBreaths, bool autoCloseShutter)
{
    m_visit = visit;
    m_svcEffort = svcEffort;
    m_calibration = calibration;
    m_startOnCommand = startOnCommand;
    m_switchInVolume = switchInVolume;
    m_strapThreshold = strapThreshold;
    m_openShutterBreaths = openShutterBreaths;
    m_autoCloseShutter = autoCloseShutter;
}

QVXStrapSourceData QVXStrapTestController::GetStrapTraceSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    const QVXStrapSourceData* trace = GetStrapTrace();
    return trace != nullptr ? *trace : QVXStrapSourceData();
}

// Gives access without copying the trace. The reader runs with the lock held, so it must be brief,
// must not call methods here that take the same mutex and must not keep the reference. Without an
// effort it is not called.
void QVXStrapTestController::ReadStrapTrace(
    const std::function<void(const QVXStrapSourceData&)>& reader) const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    const QVXStrapSourceData* trace = GetStrapTrace();
    if (trace != nullptr)
        reader(*trace);
}

QVXSVCSourceData QVXStrapTestController::GetSVCTraceSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    return m_svcEffort != nullptr ? m_svcEffort->GetSVCSourceData() : QVXSVCSourceData();
}

void QVXStrapTestController::Run()
{
    m_stopped = false;
    // Checked once here because the phases and helpers use both efforts without testing them
    // again.
    if (GetStrapEffort() == nullptr || m_svcEffort == nullptr)
    {
        ReportAssertFailure(0, m_source, __LINE__, "The test parameters have not been set.");
        return;
    }
    if (!ConnectDevice(0))
        return;
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->ResetAllSwitches();
    const QVXPatient* patient = m_visit != nullptr ? m_visit->GetPatient() : nullptr;
    ConfigureHardware(patient != nullptr && patient->GetSyringeFlag() != 0);
    // Without a calibration record the check is skipped.
    if (m_calibration != nullptr)
        CheckCalibration(*m_calibration, m_testType);
    if (!PrepareEffort(false))
        return;
    for (;;)
    {
        RunEffort();
        // The stop is tested first so that a stopped test does not go on to fill the tank again.
        // An invalid effort alone does not end the loop.
        if (m_stopped || !PrepareEffort(true))
            return;
    }
}

bool QVXStrapTestController::PrepareEffort(bool repeat)
{
    m_boss->StopSampling();
    if (!PressurizeTank())
    {
        // A tank that fails to reach pressure ends the test just as a stop does.
        m_stopped = true;
        return false;
    }
    m_boss->SetSampleFrequency(TEST_SAMPLE_FREQUENCY);
    m_boss->DeactivateAllChannels();
    // This light setup serves only the wait for a start; RunEffort replaces its channels and
    // sample rate.
    m_boss->ActivateChannel(GetEffortFlowChannel());
    m_boss->ActivateChannel(CHAN_Volume);
    m_boss->StartSampling();
    return WaitForStart(repeat);
}

bool QVXStrapTestController::PressurizeTank()
{
    const QVXVKTR* device = m_boss->GetDevice(0);
    // Without a device this stays false, so the wait below runs to its timeout.
    auto pressurized = [device] { return device != nullptr && device->GetDigitalInput(TANK_PRESSURE_INPUT); };
    if (pressurized())
    {
        Report(STATUS_TANK, PARAM_SUCCEEDED);
        return true;
    }
    m_boss->SetSwitch(IOSW_PatValvePump, true);
    Report(STATUS_TANK, PARAM_UNDER_WAY);
    bool done = false;
    for (int elapsed = 0; !done && elapsed < m_tankTimeoutMs;)
    {
        PauseFor(TANK_POLL_MS);
        // Only the pauses are counted, so the real wait can be somewhat longer than the timeout.
        elapsed += TANK_POLL_MS;
        const int command = CheckStop();
        if (command == COMMAND_STOP)
            return false;
        if (IsInvalidCommand(command))
            ReportInvalidCommand(command);
        // Read after each pause, so pressure reached during the last one still counts as success.
        done = pressurized();
    }
    m_boss->SetSwitch(IOSW_PatValvePump, false);
    Report(STATUS_TANK, done ? PARAM_SUCCEEDED : PARAM_FAILED);
    return done;
}

bool QVXStrapTestController::WaitForStart(bool repeat)
{
    QVXBreathingWait wait;
    wait.statusCode = STATUS_WAITING;
    // Seconds become samples at the current rate: 5 s at 100 Hz would be 500. The first effort has
    // no delay.
    wait.armingDelaySamples = repeat ? REPEAT_ARMING_SECONDS * m_boss->GetSampleFrequency() : 0;
    wait.startOnCommand = m_startOnCommand;
    wait.startFlow = START_FLOW;
    wait.startCommand = COMMAND_START;
    wait.report = [this](int code, int parameter) { Report(code, parameter); };
    wait.otherCommand = [this](int command)
    {
        if (IsInvalidCommand(command))
            ReportInvalidCommand(command);
    };
    // A count for the wait only; the effort counts its own samples in m_sampleCounter.
    int count = 0;
    const QVXBreathingWaitEnd end = QVXWaitForBreathing(*this, wait, count);
    if (end == QVXBreathingWaitEnd::Stopped)
        m_stopped = true;
    return end == QVXBreathingWaitEnd::Started;
}

void QVXStrapTestController::RunEffort()
{
    // Sampling is halted while the breath detection mode, channels and rate change, and starts
    // again only when all are set.
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->SetDevSpecInt(0, SETUP_BREATH_DETECT_MODE, BREATH_DETECT_MODE_STRAP);
    m_boss->ActivateChannel(CHAN_Time);
    // A subclass whose phases read flow must return true from StoresFlow, or the channel they read
    // is not activated here.
    if (StoresFlow())
        m_boss->ActivateChannel(GetEffortFlowChannel());
    for (CHANNEL_ID channel :
         {CHAN_Volume, CHAN_MIPMEP, CHAN_VertLStrapV, CHAN_AbStrapV, CHAN_ChestStrapV, CHAN_BreathFreq})
        m_boss->ActivateChannel(channel);
    // Samples arrive at the device's own rate; each phase thins them by its decimation when
    // storing.
    m_boss->SetSampleFrequency(m_boss->GetMainDeviceSampleRate());
    m_boss->StartSampling();
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        GetStrapEffort()->Clear();
        m_svcEffort->Clear();
    }
    m_sampleCounter = 0;
    m_traceFull = false;
    m_lastPointSeconds = m_pointStepSeconds = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        // The same sample time goes into both traces, so the one that holds less sets the limit:
        // 600 s and 300 s give 300 s.
        m_longestSeconds = std::min(GetStrapTrace()->GetLargestStoredValue(CHAN_Time),
                                    m_svcEffort->GetSVCSourceData().GetLargestStoredValue(CHAN_Time));
    }
    const bool complete = RunPhases();
    // Said before the effort's own end, which then says why it ended.
    if (m_traceFull)
        Report(STATUS_LONGEST_EFFORT, int(m_lastPointSeconds));
    if (!complete)
    {
        Report(STATUS_INVALID_EFFORT, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        // Only a complete effort is marked as loaded, and that includes one cut short by a full
        // trace.
        GetStrapTrace()->SetDataState(QVXSourceData::DATA_STATE_LOADED);
    }
    Report(STATUS_EFFORT_COMPLETE, 0);
}

// Collects breaths up to the target. With automatic closing, the target breath itself ends the
// phase. Otherwise it brings the prompt, a start command then reports the ending, and the next new
// breath finishes. For example, without the swing check and with a target of 6, a start given
// after breath 6 ends the phase at breath 7.
bool QVXStrapTestController::TidalPhase(int code, int decimation, int breathTarget, const TidalRules& rules)
{
    Report(code, PARAM_BEGINS);
    Report(code, PARAM_UNDER_WAY);
    StrapSwings swings;
    int breaths = GetSVCBreathCount();
    bool result = true;
    for (bool done = false; !done;)
    {
        bool grew = false;
        const int count = NextTracePoint(decimation, false, &swings, breaths, grew);
        if (count < 0)
            return false;
        if (grew)
        {
            PostBreathRate();
            if (breaths == breathTarget)
            {
                if (m_autoCloseShutter && rules.confirmPeaksOnEnding)
                    ConfirmPeaksAtOnce();
                Report(code, m_autoCloseShutter ? PARAM_ENDING : PARAM_PROMPT);
                done = m_autoCloseShutter;
            }
            else if (breaths > breathTarget && LastParameter() == PARAM_ENDING)
                done = true;
            // A weak strap signal holds the Start command back until a good
            // breath; a good breath also drops a pending Start.
            if (rules.checkStrapSwing)
            {
                if (swings.AnyBelow(m_strapThreshold))
                    Report(code, PARAM_SMALL_STRAP_SWING);
                else
                    ClearLastParameter();
            }
            // Each breath is judged on its own swing, not on extremes left from earlier ones.
            swings.Restart();
        }
        const int command = CommandAfterPoint(count);
        // A full trace returns true, so what was collected still counts; a stop returns false.
        if (command == TRACE_FULL || command == COMMAND_STOP)
            return command == TRACE_FULL;
        // Either answer is premature during tidal breathing and makes the effort invalid.
        if (command == COMMAND_ACCEPT || command == COMMAND_REJECT)
        {
            result = false;
            done = true;
        }
        else if (command == COMMAND_START && LastParameter() == PARAM_PROMPT)
        {
            if (rules.confirmPeaksOnEnding)
                ConfirmPeaksAtOnce();
            Report(code, PARAM_ENDING);
        }
    }
    return result;
}

// Waits for the volume to fall to the closing level, shuts the shutter, and ends when mouth
// pressure has recovered or time runs out. Volume and pressure are judged on every sample read,
// while only every decimation-th one is stored.
bool QVXStrapTestController::ClosedShutterPhase(const ClosedShutterRules& rules)
{
    if (m_traceFull)
        return true;
    const int decimation = DecimationTo100Hz();
    Report(STATUS_CLOSED_SHUTTER, PARAM_BEGINS);
    // Fixed once on entry, so points stored during this phase do not move the level.
    const double closingVolume = ClosingVolume();
    bool closed = false;
    double referencePressure = 0.0;
    double closedVolume = 0.0;
    int firstLimit = 0;
    int lastLimit = 0;
    bool result = true;
    for (bool done = false; !done;)
    {
        StrapSample sample;
        if (!ReadSample(sample, rules.readFlowAndRate))
        {
            // The shutter still opens again below.
            result = false;
            break;
        }
        if (TakeCounter(decimation))
        {
            // A copy is changed so that the measured volume in sample stays available for the
            // closing test.
            StrapSample stored = sample;
            if (closed && rules.holdVolume)
                stored.volume = closedVolume;
            // These points go to the strap trace only, so they add no breaths to the SVC trace.
            const int command = CommandAfterPoint(StorePoint(stored, false), rules.readFlowAndRate);
            if (command == TRACE_FULL)
                break;
            if (command == COMMAND_STOP)
                return false;
            // Before the shutter has closed, accept and start have no effect.
            if (command == COMMAND_ACCEPT || command == COMMAND_START)
                done = closed;
            else if (command == COMMAND_REJECT)
            {
                result = false;
                done = true;
            }
            else if (IsInvalidCommand(command))
                ReportInvalidCommand(command);
        }
        // Leaving here keeps a rejection from closing the shutter on the same sample.
        if (done)
            break;
        if (!closed && sample.volume <= closingVolume)
        {
            SetShutter(true);
            referencePressure = sample.mouthPressure;
            closedVolume = sample.volume;
            {
                std::lock_guard<std::mutex> lock(m_traceMutex);
                QVXStrapSourceData& trace = *GetStrapTrace();
                trace.SetClosedShutterStartIndex(trace.GetTracePointCount());
            }
            closed = true;
            Report(STATUS_CLOSED_SHUTTER, PARAM_UNDER_WAY);
            const int rate = m_boss->GetSampleFrequency();
            // Both limits are sample counts. Closing at sample 2000 with a rate of 1000 Hz and a
            // maximum of 5 s gives a last limit of 7000.
            firstLimit = m_sampleCounter + CLOSED_SHUTTER_MIN_SECONDS * rate;
            lastLimit = m_sampleCounter + rules.maxSeconds * rate;
        }
        if (closed)
            done = (sample.mouthPressure >= referencePressure && m_sampleCounter >= firstLimit) ||
                   m_sampleCounter >= lastLimit;
    }
    Report(STATUS_CLOSED_SHUTTER, PARAM_ENDING);
    // Opened only if this phase closed it; a rejection or full trace may come earlier.
    if (closed)
        SetShutter(false);
    return result;
}

bool QVXStrapTestController::ReadSample(StrapSample& sample, bool readFlow)
{
    if (!WaitForData())
        return false;
    // All channels are read before the acknowledgement so that the values belong to one sample.
    sample.time = m_boss->GetChannelValue(CHAN_Time);
    sample.flow = readFlow ? m_boss->GetChannelValue(GetEffortFlowChannel()) : 0.0;
    sample.volume = m_boss->GetChannelValue(CHAN_Volume);
    sample.mouthPressure = m_boss->GetChannelValue(CHAN_MIPMEP);
    sample.abStrap = m_boss->GetChannelValue(CHAN_AbStrapV);
    sample.chestStrap = m_boss->GetChannelValue(CHAN_ChestStrapV);
    sample.vertStrap = m_boss->GetChannelValue(CHAN_VertLStrapV);
    m_boss->DataAcknowledged();
    return true;
}

// Reads samples until one is due for storing, puts it in both traces and returns the strap point
// count, or -1 when no data came. Swings also take the samples that are not stored, so a peak
// between two points is not missed.
int QVXStrapTestController::NextTracePoint(int decimation, bool readFlow, StrapSwings* swings, int& breaths,
                                           bool& grew)
{
    StrapSample sample;
    do
    {
        if (!ReadSample(sample, readFlow))
            return -1;
        if (swings != nullptr)
            swings->Take(sample);
    } while (!TakeCounter(decimation));
    const int count = StorePoint(sample, true);
    const int newBreaths = GetSVCBreathCount();
    grew = newBreaths > breaths;
    // The count never goes down: if it went 5, 4, 5, the second 5 would not be taken for a new
    // breath.
    breaths = std::max(breaths, newBreaths);
    return count;
}

int QVXStrapTestController::StorePoint(const StrapSample& sample, bool toSVC)
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    // GetStrapTrace takes no lock itself, so its callers hold m_traceMutex while they use the
    // pointer.
    QVXStrapSourceData* trace = GetStrapTrace();
    trace->AddTracePoint({sample.time, sample.flow, sample.volume, sample.mouthPressure, sample.abStrap,
                          sample.chestStrap, sample.vertStrap});
    if (trace->GetTracePointCount() > 1)
        m_pointStepSeconds = std::max(m_pointStepSeconds, sample.time - m_lastPointSeconds);
    m_lastPointSeconds = sample.time;
    if (toSVC)
        m_svcEffort->GetSVCSourceData().AddTracePoint({sample.volume, sample.time});
    return trace->GetTracePointCount();
}

int QVXStrapTestController::CommandAfterPoint(int count, bool postRate)
{
    PostDataReady(uintptr_t(count), 0);
    if (postRate)
        PostBreathRate();
    // A further point would not fit, or its time would be clamped.
    if (count >= MAX_STRAP_POINTS || m_lastPointSeconds + m_pointStepSeconds > m_longestSeconds)
    {
        m_traceFull = true;
        return TRACE_FULL;
    }
    const int command = CheckStop();
    if (command == COMMAND_STOP)
        m_stopped = true;
    return command;
}

// Takes the lock itself and must not be called with it held, since the mutex is not recursive.
int QVXStrapTestController::GetSVCBreathCount() const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    return m_svcEffort->GetSVCSourceData().GetPeakCount();
}

void QVXStrapTestController::ConfirmPeaksAtOnce()
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_svcEffort->GetSVCSourceData().SetPeakVolumeThreshold(0.0);
}

// Derives the rate from the time between the last two breaths: 4 s apart gives 60 / 4 = 15 a
// minute, posted as 15000. With fewer than two breaths nothing is posted.
double QVXStrapTestController::PostBreathRate()
{
    double dt = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        const QVXSVCSourceData& svc = m_svcEffort->GetSVCSourceData();
        const int breaths = svc.GetPeakCount();
        if (breaths < 2)
            return 0.0;
        const int first = svc.GetBreathIndex(breaths - 2);
        const int second = svc.GetBreathIndex(breaths - 1);
        if (first >= 0 && second >= 1)
            dt = svc.GetValue(CHAN_Time, second) - svc.GetValue(CHAN_Time, first);
    }
    // Equal times or unusable indices leave dt at 0 and give a rate of 0 instead of a division by
    // zero.
    const double rate = dt != 0.0 ? 60.0 / dt : 0.0;
    PostValue(CHAN_BreathFreq, intptr_t(rate * 1000.0));
    return rate;
}

int QVXStrapTestController::DecimationTo100Hz() const
{
    // Integer division rounds down: 250 Hz against 100 Hz keeps every second sample. A rate below
    // the test frequency would give 0, so at least 1 is returned.
    return std::max(1, m_boss->GetSampleFrequency() / TEST_SAMPLE_FREQUENCY);
}

double QVXStrapTestController::ClosingVolume() const
{
    std::lock_guard<std::mutex> lock(m_traceMutex);
    const QVXStrapSourceData* trace = GetStrapTrace();
    const int count = trace->GetTracePointCount();
    // Measured down from the last point but one: a volume of 1.2 L there and a switch-in volume of
    // 0.3 L give 0.9 L. With fewer than two points the level is 0.
    return count >= 2 ? trace->GetValue(CHAN_Volume, count - 2) - m_switchInVolume : 0.0;
}

void QVXStrapTestController::SetShutter(bool closed)
{
    // Sampling is paused around the switch, so no sampling runs while the shutter is commanded.
    m_boss->StopSampling();
    m_boss->SetSwitch(IOSW_PatValveProx, closed);
    m_boss->StartSampling();
}

void QVXStrapTestController::Report(int code, int parameter)
{
    // The phases read this back through LastParameter to tell whether a prompt or an ending was
    // reported, so their reports must go through here and not straight to ReportStatus.
    m_lastParameter = parameter;
    ReportStatus(code, parameter);
}

void QVXStrapTestController::ReportInvalidCommand(int command) const
{
    ReportAssertFailure(0, m_source, __LINE__, QVXFormat("Invalid test status: %d.", command));
}
