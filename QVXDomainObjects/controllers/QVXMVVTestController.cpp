/*
 * Records a timed breathing effort from the volume and flow channels and turns it into a
 * volume-time trace. ConfigureHardware picks the channels; Acquire then waits for the lead-in
 * breaths, runs CollectMVV again for each restart, and has BuildEffort fill the effort unless it
 * was discarded. The phases share the restart, discard and duration flags, the trace, the lowest
 * volume and the breath count, which Acquire resets before each collection. Answers from the
 * screen and thread commands steer both waiting loops.
 */
#include "QVXMVVTestController.h"

#include "QVXAssert.h"
#include "QVXMVVEffort.h"
#include "QVXTestInterface.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cmath>

// Shared by all controllers and atomic, so a setting may change while a worker runs. The lead-in
// count is read once per acquisition, so a later change counts from the next one.
std::atomic<int> QVXMVVTestController::s_leadInBreaths = 3;
std::atomic<bool> QVXMVVTestController::s_relaxedEffortCheck = true;

namespace
{
constexpr double SECONDS_PER_SAMPLE = 0.01;
// One trace point per four samples, hence every 0.04 s.
constexpr int SAMPLES_PER_POINT = 4;
// The screen sees every second sample.
constexpr int SCREEN_UPDATE_DIVISOR = 2;
// Volume swing that starts or ends a breath.
constexpr double BREATH_HYSTERESIS = 0.05;
// The lowest volume of the trace maps to this volume.
constexpr double LOWEST_TRACE_VOLUME = 0.05;
// Starting value for the minimum search; the first sample below it replaces it.
constexpr double LOWEST_VOLUME_START = 100.0;

// Thread commands are compared with these same codes, because TakeAnswer returns either kind.
constexpr int ANSWER_STOP = QVXTestInterface::SAMPLE_STOP;
constexpr int ANSWER_RESTART = QVXTestInterface::SAMPLE_RESTART;
constexpr int ANSWER_DISCARD = QVXTestInterface::SAMPLE_DISCARD;

// Statuses of the acquisition.
constexpr int STATUS_INVALID_EFFORT = QVXTestController::STATUS_INVALID_EFFORT;
constexpr int STATUS_EFFORT_FILLED = QVXTestController::STATUS_EFFORT_COMPLETE;
constexpr int STATUS_COLLECTION_BEGINS = 13;
constexpr int STATUS_DURATION_ELAPSED = 14;
constexpr int STATUS_LEAD_IN_BREATH = 15;
} // namespace

QVXMVVTestController::QVXMVVTestController(QVXVKTRBoss* boss, QVXTestInterface* testInterface)
    : QVXTestController(boss, testInterface, nullptr), m_flowChannel(CHAN_Flow), m_volumeChannel(CHAN_Volume)
{
    m_channelList = {CHAN_Volume, CHAN_Time};
    if (m_interface != nullptr)
        m_interface->SetChannelList(m_channelList);
}

QVXMVVTestController::~QVXMVVTestController()
{
    // The worker uses this class's members and overrides, so it must end before they are
    // destroyed.
    EndThread();
}

bool QVXMVVTestController::IsStrictEffortCheck()
{
    return !s_relaxedEffortCheck;
}

void QVXMVVTestController::SetLeadInBreaths(int breaths)
{
    s_leadInBreaths = breaths;
}

int QVXMVVTestController::GetLeadInBreaths()
{
    return s_leadInBreaths;
}

void QVXMVVTestController::SetRelaxedEffortCheck(bool relaxed)
{
    s_relaxedEffortCheck = relaxed;
}

void QVXMVVTestController::SetDuration(double seconds)
{
    // Zero selects the default. A negative duration is kept and ends the collection at its first
    // counted sample.
    m_duration = seconds == 0.0 ? DEFAULT_DURATION_SECONDS : seconds;
}

bool QVXMVVTestController::ConfigureHardware(bool syringeFlag)
{
    if (!ConnectDevice(0))
        return false;
    m_flowChannel = GetEffortFlowChannel();
    m_volumeChannel = CHAN_Volume;
    const bool armed = QVXTestController::ConfigureHardware(syringeFlag);
    // Leaves just the two channels that ReadSample needs active, whatever the base set-up
    // activated, and even when it returned false.
    m_boss->DeactivateAllChannels();
    m_boss->ActivateChannel(m_flowChannel);
    m_boss->ActivateChannel(m_volumeChannel);
    return armed;
}

bool QVXMVVTestController::CheckCalibration(const QVXCalibrationRecord& record)
{
    return QVXTestController::CheckCalibration(record, PF_TEST_TYPE_MVV);
}

void QVXMVVTestController::Report(int code, int parameter)
{
    // The acquisition's own statuses go straight to the screen.
    if (m_interface != nullptr)
        m_interface->OnStatus(code, parameter);
}

int QVXMVVTestController::TakeAnswer(int interfaceAnswer)
{
    // The screen's answer wins; a thread command is taken only when the screen has none.
    if (interfaceAnswer != QVXTestInterface::SAMPLE_GO_ON)
        return interfaceAnswer;
    return TakeThreadCommand();
}

void QVXMVVTestController::ReadSample(double& flow, double& volume)
{
    flow = m_boss->GetChannelValue(m_flowChannel);
    volume = m_boss->GetChannelValue(m_volumeChannel);
    // Acknowledge only after both values are read, so that flow and volume belong to the same
    // sample.
    m_boss->DataAcknowledged();
}

bool QVXMVVTestController::Acquire(QVXPFEffort* effort)
{
    m_effort = dynamic_cast<QVXMVVEffort*>(effort);
    if (m_effort == nullptr)
        QVX_REPORT("Invalid MVV effort.");
    // Stays true unless the lead-in is cancelled, and so lets the first collection start.
    m_restart = true;
    m_discard = false;
    // Past the longest time the trace stores, a point's time would be
    // clamped: the collection ends there, as when its time is up.
    m_longestSeconds = m_effort != nullptr ? m_effort->GetMVVSourceData().GetLargestStoredValue(CHAN_Time)
                                           : MAX_SAMPLE_COUNT * SECONDS_PER_SAMPLE;
    // Only a reservation: 12 s gives 1200 / 4 + 1 = 301 points. The lower bound of 0 keeps a
    // negative duration from being converted to a huge size.
    const size_t presetPoints =
        size_t(std::max(0.0, std::trunc(m_duration * 100.0) / SAMPLES_PER_POINT + 1.0));

    m_boss->StartSampling();
    WaitForLeadIn();
    if (m_restart)
    {
        // A restart begins a new collection at once, without another lead-in.
        while (!m_discard)
        {
            m_lowestVolume = LOWEST_VOLUME_START;
            m_sampleCounter = 0;
            m_storedPoints = 0;
            m_breathCount = 0;
            m_restart = false;
            m_discard = false;
            m_durationReached = false;
            m_reachedLimit = false;
            m_trace.clear();
            m_trace.reserve(presetPoints);
            CollectMVV();
            if (!m_restart)
                break;
        }
    }
    m_boss->StopSampling();
    if (!m_discard)
        BuildEffort();
    return true;
}

void QVXMVVTestController::WaitForLeadIn()
{
    const int leadIn = s_leadInBreaths;
    // Rises are counted, not whole breaths: for 3 lead-in breaths the wait ends at the fourth
    // rise, when three have been completed. With 0 or less, one sample is read and the wait is
    // over.
    int breathsToSee = leadIn >= 1 ? leadIn + 1 : leadIn;
    if (!WaitForData())
        return;
    double flow = 0.0;
    double volume = 0.0;
    ReadSample(flow, volume);
    double reference = volume;
    bool rising = false;
    while (breathsToSee > 0 && !m_discard)
    {
        if (!WaitForData())
            return;
        ReadSample(flow, volume);
        // The reference follows the lowest volume while falling and the highest while rising. From
        // a low of 1.00 a rise counts above 1.05; from a peak of 2.00 the fall starts below 1.95,
        // so smaller wobbles count nothing.
        if (!rising)
        {
            if (volume < reference)
                reference = volume;
            else if (volume > reference + BREATH_HYSTERESIS)
            {
                Report(STATUS_LEAD_IN_BREATH, 0);
                rising = true;
                --breathsToSee;
            }
        }
        else if (volume > reference)
            reference = volume;
        else if (volume < reference - BREATH_HYSTERESIS)
            rising = false;

        const int answer = TakeAnswer(m_interface != nullptr ? m_interface->PumpMessages() : 0);
        if (answer >= ANSWER_STOP && answer <= ANSWER_DISCARD)
        {
            // Nothing has been collected yet, so an answer in this range cancels the effort;
            // clearing the restart flag keeps Acquire from collecting.
            m_restart = false;
            m_discard = true;
        }
    }
}

void QVXMVVTestController::CollectMVV()
{
    Report(STATUS_COLLECTION_BEGINS, 0);
    if (!WaitForData())
    {
        m_discard = true;
        return;
    }
    double flow = 0.0;
    ReadSample(flow, m_current.volume);
    m_current.time = m_sampleCounter * SECONDS_PER_SAMPLE;
    // The sample at time 0 only seeds the breath detection; it enters neither the trace nor the
    // lowest volume.
    m_reference = m_current;

    bool rising = false;
    while (!m_durationReached)
    {
        if (!WaitForData())
            return;
        ReadSample(flow, m_current.volume);
        if (m_sampleCounter < MAX_SAMPLE_COUNT)
            ++m_sampleCounter;
        m_current.time = m_sampleCounter * SECONDS_PER_SAMPLE;

        // Taken from every counted sample, not just the stored ones, so no trace point can lie
        // below it.
        m_lowestVolume = std::min(m_lowestVolume, m_current.volume);
        // The requested duration is tested first, so reaching it together with the limit is not
        // reported as the limit. The final sample still passes through the storing and breath
        // steps below.
        if (m_duration <= m_current.time)
            m_durationReached = true;
        else if (m_sampleCounter >= MAX_SAMPLE_COUNT ||
                 m_current.time + SECONDS_PER_SAMPLE > m_longestSeconds)
            m_durationReached = m_reachedLimit = true;
        if (m_sampleCounter % SAMPLES_PER_POINT == 0 && m_storedPoints < MAX_SAMPLE_COUNT)
        {
            m_trace.push_back(m_current);
            ++m_storedPoints;
        }

        // Separate from the state so that a rise found by volume is tested for its peak only from
        // the next sample, while one found by flow is tested at once.
        bool risingTest = rising;
        if (!rising)
        {
            // Any expiratory flow ends the fall at once, this sample
            // already counting as rising.
            if (flow > 0.0)
                rising = risingTest = true;
            else if (m_current.volume < m_reference.volume)
                m_reference = m_current;
            else if (m_current.volume > m_reference.volume + BREATH_HYSTERESIS)
                rising = true;
        }
        if (risingTest)
        {
            if (m_current.volume > m_reference.volume)
                m_reference = m_current;
            else if (m_current.volume < m_reference.volume - BREATH_HYSTERESIS)
            {
                // A breath counts once the volume is more than 0.05 below its peak: after 1.20, at
                // the first sample under 1.15.
                if (m_breathCount < MAX_BREATHS)
                    ++m_breathCount;
                rising = false;
            }
        }

        int answer = QVXTestInterface::SAMPLE_GO_ON;
        if (m_sampleCounter % SCREEN_UPDATE_DIVISOR == 0 && m_interface != nullptr)
            answer = m_interface->OnSample({m_current.volume, m_current.time, 0.0});
        // Runs on each sample, so thread commands are also noticed on those the screen does not
        // get.
        answer = TakeAnswer(answer);
        if (answer == ANSWER_STOP)
        {
            // On a stop, a breath still rising counts too; when the duration runs out it does not.
            if (rising && m_breathCount < MAX_BREATHS)
                ++m_breathCount;
            return;
        }
        if (answer == ANSWER_RESTART)
        {
            m_restart = true;
            return;
        }
        if (answer == ANSWER_DISCARD)
        {
            m_discard = true;
            return;
        }
    }
}

void QVXMVVTestController::BuildEffort()
{
    if (m_durationReached && !m_discard)
    {
        if (m_reachedLimit)
            Report(STATUS_LONGEST_EFFORT, int(m_current.time));
        Report(STATUS_DURATION_ELAPSED, 0);
    }
    // Too few breaths leave the effort's data untouched.
    if (m_breathCount < FEWEST_BREATHS)
    {
        Report(STATUS_INVALID_EFFORT, 0);
        return;
    }
    if (m_effort == nullptr)
        return;
    QVXMVVSourceData& data = m_effort->GetMVVSourceData();
    // Shifts the trace so that its lowest volume becomes 0.05: with a minimum of -0.30, a point at
    // 0.20 is stored as 0.55.
    for (const VOLUME_TIME& point : m_trace)
        data.AddTracePoint({point.volume - m_lowestVolume + LOWEST_TRACE_VOLUME, point.time, 0.0});
    data.SetDataState(1);
    Report(STATUS_EFFORT_FILLED, 0);
}
