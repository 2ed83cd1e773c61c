/*
 * Carries out the flow step's syringe commands on a worker thread. Run hands each command to
 * ZeroFlow or Stroke; Stroke sets up the device from the values SetTestParameters left, then feeds
 * each sample to a StrokeTracker, which decides whether it belongs to the stroke and when the
 * stroke is over. Recorded samples go into the step's vector, under the step's mutex when there is
 * one. Parameters must be set before a stroke command is queued. However a stroke ends, sampling
 * stops and the device's algorithm is put back before any report.
 */
#include "QVXProvisorTestController.h"

#include "QVXAssert.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorCommandLoop.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Announced samples: every twentieth of a second.
constexpr int ANNOUNCE_DIVISOR = 20;
// The shortest standstill that ends a stroke, a quarter second, and the
// volume whose time at the mean flow may make it longer.
constexpr int QUIET_DIVISOR = 4;
constexpr double QUIET_VOLUME_LITERS = 0.1;

// The step's lock, when there is one.
std::unique_lock<std::mutex> LockPoints(std::mutex* lock)
{
    return lock != nullptr ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
}
} // namespace

QVXProvisorTestController::StrokeTracker::StrokeTracker(bool negativeStroke, bool recording, int sampleRate)
    : m_negative(negativeStroke), m_recording(recording), m_rate(sampleRate)
{
}

// Only samples in the stroke's direction enter the mean, so pauses do not lower it. At 200 samples
// a second the floor is 50; a mean of 0.2 L/s needs 200 * 0.1 / 0.2 = 100 samples to move 0.1 L,
// so 100 counts, while at 1 L/s the 20 samples give way to 50.
int QVXProvisorTestController::StrokeTracker::QuietLimit() const
{
    int limit = m_rate / QUIET_DIVISOR;
    if (m_strokeSamples > 0 && m_flowSum != 0.0)
    {
        const double samples =
            std::trunc(m_rate * QUIET_VOLUME_LITERS / std::fabs(m_flowSum / m_strokeSamples));
        // A mean flow too small to count in samples waits as long as it can.
        const int wait = samples < double(std::numeric_limits<int>::max()) ? int(samples)
                                                                           : std::numeric_limits<int>::max();
        limit = std::max(limit, wait);
    }
    return limit;
}

QVXProvisorTestController::StrokeTracker::Step
QVXProvisorTestController::StrokeTracker::Examine(double flow, double rawTime, double rawVolume)
{
    Step step;
    ++m_samples;
    const bool inDirection = m_negative ? flow < 0.0 : flow > 0.0;
    if (inDirection)
    {
        if (!m_inStroke)
        {
            // A recorded stroke whose very first sample already moves has lost its beginning, so
            // it ends at once. A reposition is not recorded and may start in motion.
            if (m_samples <= 1 && m_recording)
            {
                step.startedTooSoon = true;
                step.ended = true;
            }
            else
            {
                m_inStroke = true;
                m_timeOrigin = rawTime;
                m_flowSum = 0.0;
                m_strokeSamples = 0;
            }
        }
        m_quiet = 0;
        step.record = true;
        m_flowSum += flow;
        ++m_strokeSamples;
    }
    else if (flow != 0.0)
    {
        // Reverse flow during a stroke restarts the standstill count but neither ends the stroke
        // nor is recorded.
        m_quiet = 0;
        // The stroke's volume starts at the last reverse movement.
        if (!m_inStroke)
            m_volumeOrigin = rawVolume;
    }
    else if (m_inStroke)
    {
        // Only flow of exactly 0 counts as standstill, and it must be unbroken: movement either
        // way sets the count back to 0.
        if (++m_quiet >= QuietLimit())
            step.ended = true;
    }
    step.time = rawTime - m_timeOrigin;
    step.volume = rawVolume - m_volumeOrigin;
    return step;
}

QVXProvisorTestController::QVXProvisorTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
}

QVXProvisorTestController::~QVXProvisorTestController()
{
    EndThread();
}

void QVXProvisorTestController::SetTestParameters(int kind, bool directionFlag, double insLoGain,
                                                  double expLoGain, double insHiOffset, double expHiOffset,
                                                  double insHiGain, double expHiGain, double insChanParam,
                                                  double expChanParam, const QVXChanModel& model,
                                                  int algorithm, std::mutex* lock,
                                                  std::vector<FLOW_CAL_PNT>* points)
{
    // A null lock means the store is used without locking; with a null store a stroke still runs
    // and reports its end, but keeps and announces nothing.
    m_pneumoKind = kind;
    m_directionFlag = directionFlag;
    m_insLoGain = insLoGain;
    m_expLoGain = expLoGain;
    m_insHiOffset = insHiOffset;
    m_expHiOffset = expHiOffset;
    m_insHiGain = insHiGain;
    m_expHiGain = expHiGain;
    m_insChanParam = insChanParam;
    m_expChanParam = expChanParam;
    m_chanModel = model;
    m_algorithm = algorithm;
    m_pointLock = lock;
    m_points = points;
}

bool QVXProvisorTestController::ExpectsNegativeFlow(int command, bool directionFlag)
{
    // With the flag true a withdrawal (43) expects negative flow and an injection (44) positive;
    // with the flag false both turn round. Repositioning follows the same rule, so 45 pairs with
    // 44 and 46 with 43.
    const bool reverse = command == COMMAND_STROKE_INJECT || command == COMMAND_REPOSITION_INJECT;
    return reverse ? !directionFlag : directionFlag;
}

bool QVXProvisorTestController::IsAnnounced(int index, int sampleRate)
{
    // At 200 samples a second every tenth index is announced: 10, 20, 30. Below 20 the division
    // gives 0, and the floor of 1 keeps the remainder from dividing by zero.
    const int every = std::max(1, sampleRate / ANNOUNCE_DIVISOR);
    return index > 0 && index % every == 0;
}

void QVXProvisorTestController::Run()
{
    QVXRunProvisorCommands(
        *this, *m_boss,
        [this](int command)
        {
            // The range test needs the four stroke commands to stay numbered without a gap, 43 to
            // 46. Other commands that reach this point are ignored.
            if (command == COMMAND_ZERO_FLOW)
                ZeroFlow();
            else if (command >= COMMAND_STROKE_WITHDRAW && command <= COMMAND_REPOSITION_WITHDRAW)
                Stroke(command);
        },
        [this] { PauseFor(IDLE_PAUSE_MS); });
}

void QVXProvisorTestController::ZeroFlow()
{
    ReportStatus(STATUS_FLOW_ZEROING, PARAM_BEGINS);
    const bool switched = m_boss->SetSwitch(IOSW_ZeroFlow, true);
    ReportStatus(STATUS_FLOW_ZEROING, switched ? PARAM_SUCCEEDED : PARAM_FAILED);
}

void QVXProvisorTestController::Stroke(int command)
{
    const bool record = command == COMMAND_STROKE_WITHDRAW || command == COMMAND_STROKE_INJECT;
    const bool storing = record && m_points != nullptr;
    if (storing)
    {
        // Emptied before sampling starts, so that the indexes announced for this stroke count from
        // 0. Repositioning leaves the last recorded stroke in place.
        const std::unique_lock<std::mutex> locked = LockPoints(m_pointLock);
        m_points->clear();
    }
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->SetDevSpecInt(0, HWS_PneumoType, m_pneumoKind);
    const int algorithmId = m_pneumoKind == 1 ? HWS_FSTDCAlgorithm : HWS_FSTAlgorithm;
    const int keptAlgorithm = m_boss->GetDevSpecInt(0, algorithmId);
    m_boss->SetDevSpecInt(0, algorithmId, m_algorithm);

    for (CHANNEL_ID channel :
         {CHAN_Time, CHAN_LoFlowZeroV, CHAN_HiFlowZeroV, CHAN_FlowV, CHAN_Flow, CHAN_STFCorFlow, CHAN_Volume})
        m_boss->ActivateChannel(channel);
    // Each a step table: the value below zero, the threshold 0, the value
    // above.
    m_boss->SetChannelGains(CHAN_LoSqrtFlow, {m_insLoGain, 0.0, m_expLoGain});
    m_boss->SetChannelOffsets(CHAN_HiSqrtFlow, {m_insHiOffset, 0.0, m_expHiOffset});
    m_boss->SetChannelGains(CHAN_HiSqrtFlow, {m_insHiGain, 0.0, m_expHiGain});
    for (CHANNEL_ID channel : {CHAN_Flow, CHAN_STFCorFlow})
    {
        m_boss->SetChannelGains(channel, {m_insChanParam, 0.0, m_expChanParam});
        m_boss->SetChannelModel(channel, m_chanModel);
    }

    const int rate = m_boss->GetMainDeviceSampleRate();
    m_boss->SetSampleFrequency(rate);
    m_boss->StartSampling();
    // One answer sets both the tracker's direction and the status code, so the code follows the
    // sign of the flow and not the command's name.
    const bool forward = ExpectsNegativeFlow(command, m_directionFlag);
    const int code = forward ? STATUS_STROKE_WITHDRAWAL : STATUS_STROKE_INJECTION;
    StrokeTracker tracker(forward, record, rate);
    // Reported once the hardware is idle and the algorithm back, so that the
    // step's next command finds the unit as it was.
    int endReport = -1;
    // When no more data comes the loop ends with endReport still -1, and no stroke end is
    // reported.
    while (WaitForData())
    {
        FLOW_CAL_PNT point;
        point.loVolts = m_boss->GetChannelValue(CHAN_LoFlowZeroV);
        point.hiVolts = m_boss->GetChannelValue(CHAN_HiFlowZeroV);
        point.flowVolts = m_boss->GetChannelValue(CHAN_FlowV);
        point.flow = m_boss->GetChannelValue(CHAN_Flow);
        const StrokeTracker::Step step = tracker.Examine(point.flow, m_boss->GetChannelValue(CHAN_Time),
                                                         m_boss->GetChannelValue(CHAN_Volume));
        m_boss->DataAcknowledged();
        point.time = step.time;
        point.volume = step.volume;
        if (step.record && storing)
        {
            int index = 0;
            {
                // Held only for the append and the index, and released before the message is
                // posted, so a reader woken by it does not find the lock taken here.
                const std::unique_lock<std::mutex> locked = LockPoints(m_pointLock);
                m_points->push_back(point);
                index = int(m_points->size()) - 1;
            }
            if (IsAnnounced(index, rate))
                PostDataReady(uintptr_t(index), 0);
        }
        if (step.startedTooSoon || step.ended)
        {
            endReport = step.startedTooSoon ? PARAM_STARTED_TOO_SOON : PARAM_SUCCEEDED;
            break;
        }
        // Abort and stop leave endReport at -1, so a stroke broken off on request reports no end.
        const int next = CheckStop();
        if (next == COMMAND_ABORT || next == COMMAND_STOP)
            break;
    }
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->SetDevSpecInt(0, algorithmId, keptAlgorithm);
    if (endReport >= 0)
        ReportStatus(code, endReport);
}
