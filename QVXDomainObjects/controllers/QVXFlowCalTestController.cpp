/*
 * Run feeds the flow and volume of incoming samples to a StrokeDetector and stores the ones it
 * marks as stroke in the shared list, until the detector reports the end, a stop command comes or
 * data stops arriving. SetTestParameters must come first, because a run without a point list gives
 * up at once. The detector holds no reference to the controller: it keeps running sums and a
 * volume zero, and judges stillness from the stroke's own mean flow. The screen's lock covers the
 * list while it changes and is released before the screen is notified.
 */
#include "QVXFlowCalTestController.h"

#include "QVXAssert.h"
#include "QVXChanModel.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A stroke ends after a tenth of a second without stroke flow, or after
// the time the stroke takes to move this volume, whichever is longer.
constexpr double QUIET_VOLUME_LITERS = 0.1;
constexpr int QUIET_DIVISOR = 10;
// The screen hears of every twentieth of a second of stroke.
constexpr int ANNOUNCE_DIVISOR = 20;
// The range of volts a correction table spans.
constexpr double CORRECTION_RANGE_VOLTS = 10.0;

constexpr int STATUS_STROKE_ENDED = QVXTestController::STATUS_EFFORT_COMPLETE;

// Holds the screen's lock, when there is one.
class PointsLock
{
public:
    explicit PointsLock(std::mutex* lock) : m_lock(lock)
    {
        if (m_lock != nullptr)
            m_lock->lock();
    }
    ~PointsLock()
    {
        if (m_lock != nullptr)
            m_lock->unlock();
    }
    // A copy would unlock the same mutex a second time.
    PointsLock(const PointsLock&) = delete;
    PointsLock& operator=(const PointsLock&) = delete;

private:
    std::mutex* m_lock;
};
} // namespace

QVXFlowCalTestController::QVXFlowCalTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
}

QVXFlowCalTestController::~QVXFlowCalTestController()
{
    EndThread();
}

void QVXFlowCalTestController::SetTestParameters(bool recordEverything, double syringeVolume,
                                                 double thresholdLps, const QVXSqrtTable* correction,
                                                 std::mutex* lock, std::vector<FLOW_CAL_PNT>* points)
{
    m_recordEverything = recordEverything;
    m_syringeVolume = syringeVolume;
    m_threshold = thresholdLps;
    // One factor (Setup makes it 1.0): the flow is not corrected.
    m_correction.Setup(1, -CORRECTION_RANGE_VOLTS, CORRECTION_RANGE_VOLTS);
    // The table is copied, so the caller's may change or go away before the run.
    if (correction != nullptr)
        m_correction = *correction;
    m_lock = lock;
    m_points = points;
}

void QVXFlowCalTestController::Run()
{
    m_stopped = false;
    if (m_points == nullptr)
    {
        QVX_REPORT("No point list for the flow calibration.");
        return;
    }
    {
        PointsLock locked(m_lock);
        m_points->clear();
    }
    // The list is already empty here, so a run that fails to connect leaves no strokes of an
    // earlier one behind.
    if (!ConnectDevice(0) || !ConfigureHardware(true))
        return;

    m_boss->ActivateChannel(CHAN_FlowV);
    m_boss->ActivateChannel(CHAN_Flow);
    m_boss->ActivateChannel(CHAN_Volume);
    QVXChanModel model;
    m_correction.FillChanModel(model);
    // Set before sampling starts, so the whole run is measured with the same correction.
    m_boss->SetChannelModel(CHAN_Flow, model);

    const int rate = m_boss->GetMainDeviceSampleRate();
    // The rate divides the point times below, so zero or less cannot be used.
    if (rate <= 0)
    {
        QVX_REPORT("Invalid sample rate: %d.", rate);
        m_boss->DeactivateAllChannels();
        return;
    }
    m_boss->SetSampleFrequency(rate);
    m_boss->StartSampling();
    StrokeDetector stroke(m_threshold, rate, m_recordEverything);
    while (WaitForData())
    {
        int appendedIndex = -1;
        StrokeDetector::Step step;
        {
            PointsLock locked(m_lock);
            FLOW_CAL_PNT point;
            point.flow = m_boss->GetChannelValue(CHAN_Flow);
            point.flowVolts = m_boss->GetChannelValue(CHAN_FlowV);
            const double volume = m_boss->GetChannelValue(CHAN_Volume);
            // Time counts stored points, so quiet and reverse samples that are skipped leave no
            // gap in it.
            point.time = double(m_points->size()) / rate;
            step = stroke.Examine(point.flow, volume);
            point.volume = step.volume;
            m_boss->DataAcknowledged();
            if (step.append)
            {
                m_points->push_back(point);
                appendedIndex = int(m_points->size()) - 1;
            }
        }
        // Both notices go out with the lock released; std::mutex is not recursive, and a screen
        // that reads the list in answer needs it.
        if (step.ended)
            ReportStatus(STATUS_STROKE_ENDED, 0);
        if (appendedIndex >= 0 && StrokeDetector::IsAnnounced(appendedIndex, rate))
            PostDataReady(appendedIndex, 0);

        // Polled even after the sample that ended the stroke, so a stop arriving then still shows
        // in IsStopped.
        const int command = CheckStop();
        if (command == COMMAND_STOP)
            m_stopped = true;
        else if (command != COMMAND_NONE)
            QVX_REPORT("Invalid status: %d.", command);
        if (m_stopped || step.ended)
            break;
    }
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
}

QVXFlowCalTestController::StrokeDetector::StrokeDetector(double thresholdLps, int sampleRateHz,
                                                         bool recordEverything)
    : m_threshold(thresholdLps), m_sampleRate(sampleRateHz), m_recordEverything(recordEverything)
{
}

QVXFlowCalTestController::StrokeDetector::Kind
QVXFlowCalTestController::StrokeDetector::Classify(double flowLps) const
{
    // With a threshold of 0.2, a flow of 0.2 is stroke, -0.2 is still quiet and -0.21 is reverse;
    // a negative threshold mirrors this.
    if (m_threshold >= 0.0)
    {
        if (flowLps >= m_threshold)
            return Kind::Stroke;
        if (flowLps < -m_threshold)
            return Kind::Reverse;
        return Kind::Quiet;
    }
    if (flowLps <= m_threshold)
        return Kind::Stroke;
    if (flowLps > -m_threshold)
        return Kind::Reverse;
    return Kind::Quiet;
}

int QVXFlowCalTestController::StrokeDetector::QuietSamplesNeeded() const
{
    const int tenth = m_sampleRate / QUIET_DIVISOR;
    // Without stroke samples, or with a flow sum of zero, there is no mean flow to divide by.
    if (m_strokeSamples <= 0 || m_flowSum == 0.0)
        return tenth;
    const double meanFlow = std::fabs(m_flowSum / m_strokeSamples);
    // At 200 Hz a mean flow of 0.5 L/s gives 0.1 / 0.5 * 200 = 40 samples, more than the tenth's
    // 20; at 2 L/s it gives 10, and the 20 apply.
    const double samples = std::trunc(QUIET_VOLUME_LITERS / meanFlow * m_sampleRate);
    // A mean flow too small to count in samples waits as long as it can.
    if (!(samples < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return std::max(tenth, int(samples));
}

QVXFlowCalTestController::StrokeDetector::Step
QVXFlowCalTestController::StrokeDetector::Examine(double flowLps, double measuredVolume)
{
    Step step;
    step.volume = measuredVolume - m_volumeZero;
    if (m_recordEverything)
    {
        // This mode returns before the volume zero or the end can be set, so volumes stay as
        // measured and the run goes on until it is stopped or data fails.
        step.append = true;
        return step;
    }
    switch (Classify(flowLps))
    {
    case Kind::Stroke:
        if (!m_started)
        {
            m_started = true;
            m_flowSum = 0.0;
            m_strokeSamples = 0;
        }
        // Stillness must be unbroken: a single stroke or reverse sample starts the count again.
        m_quietSamples = 0;
        m_flowSum += flowLps;
        ++m_strokeSamples;
        step.append = true;
        break;
    case Kind::Reverse:
        // The syringe is being filled: the stroke's volume starts here.
        if (!m_started)
            m_volumeZero = measuredVolume;
        m_quietSamples = 0;
        break;
    case Kind::Quiet:
        // Quiet before the stroke is not counted, so the operator may wait as long as needed
        // before pushing.
        if (m_started && ++m_quietSamples >= QuietSamplesNeeded())
            m_ended = true;
        break;
    }
    step.ended = m_ended;
    return step;
}

bool QVXFlowCalTestController::StrokeDetector::IsAnnounced(int index, int sampleRateHz)
{
    // Below 20 Hz every point is a twentieth of a second or more.
    const int every = std::max(1, sampleRateHz / ANNOUNCE_DIVISOR);
    // At 200 Hz the interval is 10, so indexes 10, 20, 30 and so on are announced.
    return index > 0 && index % every == 0;
}
