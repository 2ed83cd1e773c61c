#include "QVXFVCTestController.h"

#include "QVXAssert.h"
#include "QVXFVCEffort.h"
#include "QVXTestInterface.h"
#include "QVXVKTRBoss.h"
#include "QVXVisit.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Screens open relaxed; nothing sets it otherwise.
std::atomic<bool> relaxedEffortCheck{true};

// Band half-widths, in L: a segment keeps a point once the volume has moved
// past the band, and ends when it moves back past the other side.
constexpr double INSPIRATION_BAND = 0.01;
constexpr double EXPIRATION_BAND_BELOW = 0.05;
constexpr double EXPIRATION_BAND_ABOVE = 0.01;
// A forced expiration begins above this flow, in L/s.
constexpr double BLAST_FLOW = 0.5;
// End of test: the expiration has lasted long enough and levelled off.
constexpr double ADULT_AGE_YEARS = 10.0;
constexpr double ADULT_END_OF_TEST_SECONDS = 6.0;
constexpr double CHILD_END_OF_TEST_SECONDS = 3.0;
constexpr double PLATEAU_SECONDS = 4.0;
constexpr int PLATEAU_SAMPLES = 100;
constexpr double PLATEAU_VOLUME = 0.03;
// The screen sees every second sample.
constexpr int SCREEN_DIVISOR = 2;
constexpr int SEGMENT_GROWTH = 24;
// The smallest forced segment that makes an effort, in L.
constexpr double SMALLEST_FORCED_VOLUME = 0.25;
// Segments the strict check asks for.
constexpr int STRICT_LAST_POSITION = 4;
constexpr int STRICT_EXPIRATION_POSITION = 2;
} // namespace

QVXFVCTestController::QVXFVCTestController(QVXVKTRBoss* boss, QVXTestInterface* testInterface)
    : QVXTestController(boss, testInterface, nullptr)
{
    m_channelList = {CHAN_Volume, CHAN_Time, CHAN_Flow};
    if (m_interface != nullptr)
        m_interface->SetChannelList(m_channelList);
    ResetSegments();
}

QVXFVCTestController::~QVXFVCTestController()
{
    EndThread();
}

void QVXFVCTestController::SetRelaxedEffortCheck(bool relaxed)
{
    relaxedEffortCheck = relaxed;
}

bool QVXFVCTestController::IsRelaxedEffortCheck()
{
    return relaxedEffortCheck;
}

bool QVXFVCTestController::IsStrictEffortCheck()
{
    return !relaxedEffortCheck;
}

bool QVXFVCTestController::ConfigureHardware(bool syringe)
{
    if (!ConnectDevice(0))
        return false;
    const bool armed = QVXTestController::ConfigureHardware(syringe);
    m_boss->DeactivateAllChannels();
    m_flowChannel = GetEffortFlowChannel();
    m_boss->ActivateChannel(m_flowChannel);
    m_boss->ActivateChannel(m_volumeChannel);
    return armed;
}

bool QVXFVCTestController::CheckCalibration(const QVXCalibrationRecord& record)
{
    return QVXTestController::CheckCalibration(record, PF_TEST_TYPE_FVC);
}

void QVXFVCTestController::Notify(int code, int parameter)
{
    if (m_interface != nullptr)
        m_interface->OnStatus(code, parameter);
}

bool QVXFVCTestController::Acquire(QVXPFEffort* effort)
{
    auto* fvcEffort = dynamic_cast<QVXFVCEffort*>(effort);
    if (fvcEffort == nullptr)
    {
        QVX_REPORT("Invalid FVC effort.");
        return false;
    }
    m_effort = fvcEffort;
    // Past the longest time the traces store, a sample's time would be
    // clamped; the acquisition stops there, as if the operator had stopped.
    const double longestSeconds =
        std::min(fvcEffort->GetFVLExpiratorySourceData().GetLargestStoredValue(CHAN_Time),
                 fvcEffort->GetFVLInspiratorySourceData().GetLargestStoredValue(CHAN_Time));
    m_sampleLimit = int(std::min(double(MAX_SAMPLES), std::floor(longestSeconds / SAMPLE_SECONDS)));
    m_restart = true;
    Notify(STATUS_ACQUISITION_BEGINS, 0);
    while (m_restart)
    {
        ResetSegments();
        m_boss->StartSampling();
        for (int first = 0; first < 2; ++first)
        {
            if (!WaitForData())
                return false;
            ReadSample(m_current);
        }
        SendSample(m_current);
        m_extreme = m_current;
        while (!m_stop)
        {
            CollectInspiration();
            if (!m_stop)
                CollectExpiration();
        }
        m_boss->StopSampling();
        if (!m_restart)
        {
            // Said first, so that the screen ends the run as after Stop
            // and tells why with the effort's own end, valid or not.
            if (!m_discard && m_reachedLimit)
                Notify(STATUS_LONGEST_EFFORT, int(m_sampleLimit * SAMPLE_SECONDS));
            if (!m_discard && BuildEffort())
                Notify(STATUS_EFFORT_COMPLETE, 0);
            break;
        }
    }
    return true;
}

void QVXFVCTestController::ResetSegments()
{
    m_sampleCounter = 0;
    m_segment = 0;
    m_stop = m_wrapped = m_restart = m_discard = m_reachedLimit = false;
    for (int segment = 0; segment < SEGMENT_COUNT; ++segment)
    {
        m_counts[size_t(segment)] = 0;
        PresetSegment(segment);
    }
}

void QVXFVCTestController::PresetSegment(int segment)
{
    std::vector<FLOW_VOL_TIME>& trace = m_segments[size_t(segment)];
    trace.assign(SEGMENT_PRESET_POINTS, FLOW_VOL_TIME());
}

void QVXFVCTestController::Store(int segment, int position, const FLOW_VOL_TIME& point)
{
    std::vector<FLOW_VOL_TIME>& trace = m_segments[size_t(segment)];
    if (size_t(position) >= trace.size())
        trace.resize(size_t(position) + SEGMENT_GROWTH);
    trace[size_t(position)] = point;
}

void QVXFVCTestController::ReadSample(FLOW_VOL_TIME& point)
{
    point.flow = m_boss->GetChannelValue(m_flowChannel);
    point.volume = m_boss->GetChannelValue(m_volumeChannel);
    m_boss->DataAcknowledged();
    point.time = m_sampleCounter * SAMPLE_SECONDS;
}

void QVXFVCTestController::SendSample(const FLOW_VOL_TIME& point)
{
    if (m_interface != nullptr)
        ApplyAnswer(m_interface->OnSample({point.volume, point.time, point.flow}));
}

void QVXFVCTestController::ApplyAnswer(int answer)
{
    switch (answer)
    {
    case QVXTestInterface::SAMPLE_STOP:
        break;
    case QVXTestInterface::SAMPLE_RESTART:
        m_restart = true;
        break;
    case QVXTestInterface::SAMPLE_DISCARD:
        m_discard = true;
        break;
    default:
        return;
    }
    m_stop = true;
    m_endOfSegment = true;
}

bool QVXFVCTestController::TakeSample()
{
    if (!WaitForData())
    {
        m_stop = m_endOfSegment = true;
        return false;
    }
    if (m_sampleCounter >= m_sampleLimit)
        m_stop = m_endOfSegment = m_reachedLimit = true;
    else
        ++m_sampleCounter;
    ReadSample(m_current);
    // The operator's Stop, Restart or Discard, or a stop request, reaches a
    // worker thread as a command; it counts from this sample on.
    ApplyAnswer(TakeThreadCommand());
    return true;
}

void QVXFVCTestController::NextSegment()
{
    if (m_segment == SEGMENT_COUNT - 1)
    {
        m_segment = 0;
        m_wrapped = true;
    }
    else
        ++m_segment;
}

int QVXFVCTestController::BeginSegment(int segment)
{
    m_endOfSegment = false;
    if (m_wrapped)
        PresetSegment(segment);
    // The segment starts where the last one ended, at its extreme.
    Store(segment, 0, m_extreme);
    m_current.time = m_sampleCounter * SAMPLE_SECONDS;
    Store(segment, 1, m_current);
    m_extreme = m_current;
    return 2;
}

void QVXFVCTestController::CollectInspiration()
{
    const int segment = m_segment;
    Notify(STATUS_NEW_BREATH, 0);
    int position = BeginSegment(segment);
    double lower = m_current.volume - INSPIRATION_BAND;
    double upper = m_current.volume + INSPIRATION_BAND;
    while (!m_endOfSegment)
    {
        if (!TakeSample())
            break;
        Store(segment, position, m_current);
        if (m_current.volume < m_extreme.volume)
            m_extreme = m_current;
        if (m_current.volume < lower)
        {
            ++position;
            lower = m_current.volume - INSPIRATION_BAND;
            upper = m_current.volume + INSPIRATION_BAND;
        }
        else if (m_current.volume > upper)
            m_endOfSegment = true;
        if (m_sampleCounter % SCREEN_DIVISOR == 0)
            SendSample(m_current);
    }
    m_counts[size_t(segment)] = -position;
    Store(segment, position, m_extreme);
    if (!m_stop)
        NextSegment();
}

void QVXFVCTestController::CollectExpiration()
{
    const int segment = m_segment;
    int position = BeginSegment(segment);
    double lower = m_current.volume - EXPIRATION_BAND_BELOW;
    double upper = m_current.volume + EXPIRATION_BAND_ABOVE;

    const double age = m_visit != nullptr ? m_visit->GetAge() : 0.0;
    const double endOfTestSeconds =
        age > ADULT_AGE_YEARS ? ADULT_END_OF_TEST_SECONDS : CHILD_END_OF_TEST_SECONDS;
    bool blast = false;
    bool timeMet = false;
    bool plateauMet = false;
    bool endOfTestReported = false;
    double expirationSeconds = 0.0;
    std::vector<double> history(HISTORY_PRESET, 0.0);
    int historyPosition = 0;
    while (!m_endOfSegment)
    {
        if (!TakeSample())
            break;
        Store(segment, position, m_current);
        if (!blast && m_current.flow > BLAST_FLOW)
        {
            blast = true;
            Notify(STATUS_PHASE, PHASE_FORCED_EXPIRATION);
        }
        if (size_t(historyPosition) >= history.size())
            history.resize(size_t(historyPosition) + HISTORY_PRESET);
        history[size_t(historyPosition)] = m_current.volume;
        if (blast && historyPosition < MAX_SAMPLES)
        {
            ++historyPosition;
            const double seconds = historyPosition * SAMPLE_SECONDS;
            if (std::floor(seconds) != std::floor(expirationSeconds))
                Notify(STATUS_PHASE, PHASE_ONE_MORE_SECOND);
            expirationSeconds = seconds;
        }

        if (m_current.volume >= m_extreme.volume && m_current.flow >= 0.0)
            m_extreme = m_current;
        if (m_current.volume > upper)
        {
            ++position;
            lower = m_current.volume - EXPIRATION_BAND_BELOW;
            upper = m_current.volume + EXPIRATION_BAND_ABOVE;
        }
        else if (m_current.volume < lower)
            m_endOfSegment = true;

        if (expirationSeconds >= endOfTestSeconds)
            timeMet = true;
        if (expirationSeconds >= PLATEAU_SECONDS && historyPosition > PLATEAU_SAMPLES &&
            std::fabs(history[size_t(historyPosition - 1)] -
                      history[size_t(historyPosition - 1 - PLATEAU_SAMPLES)]) <= PLATEAU_VOLUME)
            plateauMet = true;
        if (timeMet && plateauMet && !endOfTestReported)
        {
            endOfTestReported = true;
            Notify(STATUS_PHASE, PHASE_END_OF_TEST);
        }
        if (m_sampleCounter % SCREEN_DIVISOR == 0)
            SendSample(m_current);
    }
    m_counts[size_t(segment)] = position;
    m_extreme.time = m_current.time;
    Store(segment, position, m_extreme);
    if (!m_stop)
        NextSegment();
}

double QVXFVCTestController::Amplitude(int segment) const
{
    const std::vector<FLOW_VOL_TIME>& trace = m_segments[size_t(segment)];
    const int last = std::abs(m_counts[size_t(segment)]);
    return std::fabs(trace[size_t(last)].volume - trace[0].volume);
}

bool QVXFVCTestController::BuildEffort()
{
    m_order.clear();
    m_forcedExpiration = m_forcedInspiration = -1;
    Notify(STATUS_EVALUATING, 0);

    const int running = m_segment;
    int oldest = -1;
    for (int step = 1; step < SEGMENT_COUNT; ++step)
    {
        const int segment = (running + step) % SEGMENT_COUNT;
        if (m_counts[size_t(segment)] != 0)
        {
            oldest = segment;
            break;
        }
    }
    if (oldest < 0)
    {
        Notify(STATUS_INVALID_EFFORT, INVALID_TOO_FEW_SEGMENTS);
        return false;
    }
    for (int segment = oldest;; segment = (segment + 1) % SEGMENT_COUNT)
    {
        m_order.push_back(segment);
        if (segment == running)
            break;
    }
    const int last = int(m_order.size()) - 1;
    const bool strict = !relaxedEffortCheck && !m_wrapped;
    if (strict && last < STRICT_LAST_POSITION)
    {
        Notify(STATUS_INVALID_EFFORT, INVALID_TOO_LITTLE_BREATHING);
        return false;
    }

    std::vector<double> amplitudes;
    for (int segment : m_order)
        amplitudes.push_back(Amplitude(segment));
    int largest = -1;
    double largestAmplitude = 0.0;
    for (int position = 0; position <= last; ++position)
    {
        if (amplitudes[size_t(position)] > largestAmplitude)
        {
            largest = position;
            largestAmplitude = amplitudes[size_t(position)];
        }
    }
    if (largest < 0)
    {
        Notify(STATUS_INVALID_EFFORT, INVALID_NO_VOLUME_CHANGE);
        return false;
    }
    int partner = 0;
    if (largest == 0)
        partner = 1;
    else if (largest == last)
        partner = last - 1;
    else
        partner =
            amplitudes[size_t(largest + 1)] >= amplitudes[size_t(largest - 1)] ? largest + 1 : largest - 1;
    if (m_counts[size_t(m_order[size_t(largest)])] < 0)
    {
        m_forcedInspiration = largest;
        m_forcedExpiration = partner;
    }
    else
    {
        m_forcedExpiration = largest;
        m_forcedInspiration = partner;
    }
    if (m_forcedExpiration < 0 || m_forcedInspiration < 0)
    {
        Notify(STATUS_INVALID_EFFORT, INVALID_NO_PAIR);
        return false;
    }
    if (strict && m_forcedExpiration < STRICT_EXPIRATION_POSITION)
    {
        Notify(STATUS_INVALID_EFFORT, INVALID_TOO_FEW_BEFORE_EXPIRATION);
        return false;
    }
    if (amplitudes[size_t(m_forcedExpiration)] <= SMALLEST_FORCED_VOLUME &&
        amplitudes[size_t(m_forcedInspiration)] <= SMALLEST_FORCED_VOLUME)
    {
        Notify(STATUS_INVALID_EFFORT, INVALID_TOO_SMALL);
        return false;
    }

    auto fill = [this](QVXSourceData& trace, int position, bool withTime)
    {
        const int segment = m_order[size_t(position)];
        const int count = std::abs(m_counts[size_t(segment)]);
        const std::vector<FLOW_VOL_TIME>& points = m_segments[size_t(segment)];
        for (int index = 0; index <= count; ++index)
        {
            const FLOW_VOL_TIME& point = points[size_t(index)];
            if (withTime)
                trace.AddTracePoint({point.volume, point.time, point.flow});
            else
                trace.AddTracePoint({point.volume, point.flow});
        }
    };
    fill(m_effort->GetFVLExpiratorySourceData(), m_forcedExpiration, true);
    fill(m_effort->GetFVLInspiratorySourceData(), m_forcedInspiration, true);
    const int firstForced = std::min(m_forcedExpiration, m_forcedInspiration);
    for (int position = 0; position < firstForced; ++position)
        fill(m_effort->GetFVLTidalSourceData(), position, false);
    m_effort->GetFVLExpiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    m_effort->GetFVLInspiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    m_effort->GetFVLTidalSourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return true;
}
