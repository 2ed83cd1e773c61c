/*
 * Runs slow-vital-capacity manoeuvres in a loop on a worker thread. Run sets the device up, then
 * alternates between WaitToStart, which samples until a manoeuvre begins, and RunSVC, which clears
 * the effort and lets CollectSVC fill its trace. An abandoned or invalid manoeuvre leads back to
 * the wait, while a stop sets m_stopped and ends the loop. The trace belongs to the effort and is
 * shared with readers on other threads, so changes and copies are made under m_traceMutex.
 */
#include "QVXSpiroTestController.h"

#include "QVXAssert.h"
#include "QVXBreathingWait.h"
#include "QVXCalibrationRecord.h"
#include "QVXPatient.h"
#include "QVXSVCEffort.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"
#include "QVXVisit.h"

namespace
{
constexpr int SAMPLE_RATE_HZ = 100;
// Must stay the inverse of SAMPLE_RATE_HZ, because manoeuvre time is the sample count times this
// value.
constexpr double SECONDS_PER_SAMPLE = 0.01;
// One sample in four is stored: at 100 Hz that gives 25 points a second, 0.04 s apart.
constexpr int SAMPLES_PER_POINT = 4;

constexpr int STATUS_WAITING = 0;
constexpr int STATUS_INVALID_EFFORT = QVXTestController::STATUS_INVALID_EFFORT;
constexpr int STATUS_EFFORT_FILLED = QVXTestController::STATUS_EFFORT_COMPLETE;
constexpr int STATUS_FULL_BREATH_PROMPT = 11;
constexpr int STATUS_MANEUVER_BEGINS = 12;

constexpr int PARAMETER_UNDER_WAY = QVXTestController::PARAM_UNDER_WAY;
constexpr int PARAMETER_TIDAL_PROMPT = 33;

// What a command does to a running manoeuvre.
enum class ManeuverEnd
{
    None,
    Evaluate,
    Restart,
    Stop,
    Abandon,
};
} // namespace

QVXSpiroTestController::QVXSpiroTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
}

QVXSpiroTestController::~QVXSpiroTestController()
{
    EndThread();
}

void QVXSpiroTestController::SetTestParameters(QVXVisit* visit, QVXSVCEffort* effort,
                                               QVXCalibrationRecord* calibration, bool waitForCommand)
{
    // The pointers are kept, not copied, so the visit, effort and calibration record must outlive
    // the worker's use of them.
    m_visit = visit;
    m_effort = effort;
    m_calibration = calibration;
    m_waitForCommand = waitForCommand;
    m_testType = PF_TEST_TYPE_SVC;
}

QVXSVCSourceData QVXSpiroTestController::GetSVCTraceSnapshot() const
{
    // The returned copy is built before the lock is released, so it cannot catch a point half
    // added.
    std::lock_guard<std::mutex> lock(m_traceMutex);
    return m_effort != nullptr ? m_effort->GetSVCSourceData() : QVXSVCSourceData();
}

void QVXSpiroTestController::Run()
{
    m_stopped = false;
    if (!ConnectDevice(0))
        return;
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->ResetAllSwitches();
    const QVXPatient* patient = m_visit != nullptr ? m_visit->GetPatient() : nullptr;
    ConfigureHardware(patient != nullptr && patient->GetSyringeFlag() != 0);
    CheckCalibration(m_calibration != nullptr ? *m_calibration : QVXCalibrationRecord(),
                     PF_TEST_TYPE(m_testType));

    // The first manoeuvre may start without an arming delay; later ones wait 500 samples, which is
    // 5 s at 100 Hz.
    if (!WaitToStart(0))
        return;
    for (;;)
    {
        switch (m_testType)
        {
        case PF_TEST_TYPE_FVC:
        case PF_TEST_TYPE_MVV:
            break;
        case PF_TEST_TYPE_SVC:
            RunSVC();
            break;
        default:
            QVX_REPORT("Invalid spiro test type: %d.", m_testType);
            break;
        }
        if (m_stopped)
            return;
        if (!WaitToStart(ARMING_DELAY_AFTER_EFFORT))
            return;
    }
}

bool QVXSpiroTestController::WaitToStart(int armingDelaySamples)
{
    m_boss->SetSampleFrequency(SAMPLE_RATE_HZ);
    // Flow is needed only to notice breathing during the wait; CollectSVC drops this channel and
    // records volume alone.
    m_boss->ActivateChannel(GetEffortFlowChannel());
    m_boss->ActivateChannel(CHAN_Volume);
    m_boss->StartSampling();
    QVXBreathingWait wait;
    wait.statusCode = STATUS_WAITING;
    wait.armingDelaySamples = armingDelaySamples;
    wait.startOnCommand = m_waitForCommand;
    wait.startFlow = START_FLOW_LPS;
    wait.startCommand = COMMAND_START;
    wait.report = [this](int code, int parameter) { ReportStatus(code, parameter); };
    wait.otherCommand = [](int command)
    {
        // A finish, restart or abandon that arrives with no manoeuvre running passes silently; 5
        // to 8 and anything above 9 are reported.
        if ((command >= 5 && command <= 8) || command > COMMAND_ABANDON)
            QVX_REPORT("Invalid spiro test status: %d.", command);
    };
    const QVXBreathingWaitEnd end = QVXWaitForBreathing(*this, wait, m_sampleCounter);
    if (end == QVXBreathingWaitEnd::Stopped)
        m_stopped = true;
    m_boss->StopSampling();
    return end == QVXBreathingWaitEnd::Started;
}

void QVXSpiroTestController::RunSVC()
{
    if (m_effort == nullptr)
    {
        QVX_REPORT("No SVC effort to fill.");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        m_effort->Clear();
    }
    CollectSVC(m_effort->GetSVCSourceData());
}

// Shared by the first start and a restart. Zeroing the counter makes trace time begin again at 0,
// and zeroing breathsSeen lets the full-breath prompt appear again. It must not take m_traceMutex,
// which the restart branch already holds.
void QVXSpiroTestController::BeginManeuver(int& breathsSeen)
{
    m_sampleCounter = 0;
    ReportStatus(STATUS_MANEUVER_BEGINS, PARAMETER_TIDAL_PROMPT);
    ReportStatus(STATUS_MANEUVER_BEGINS, PARAMETER_UNDER_WAY);
    breathsSeen = 0;
}

bool QVXSpiroTestController::CollectSVC(QVXSVCSourceData& data)
{
    m_boss->DeactivateAllChannels();
    m_boss->ActivateChannel(CHAN_Volume);
    m_boss->SetSampleFrequency(SAMPLE_RATE_HZ);
    m_boss->StartSampling();
    int breathsSeen = 0;
    BeginManeuver(breathsSeen);
    // A point past the longest time the trace stores would be clamped: the
    // manoeuvre is evaluated at the last point that fits, as on Stop.
    const double longestSeconds = data.GetLargestStoredValue(CHAN_Time);
    constexpr double SECONDS_PER_POINT = SAMPLES_PER_POINT * SECONDS_PER_SAMPLE;
    double lastPointSeconds = 0.0;
    bool reachedLimit = false;

    ManeuverEnd end = ManeuverEnd::None;
    while (end == ManeuverEnd::None)
    {
        if (!WaitForData())
        {
            end = ManeuverEnd::Abandon;
            break;
        }
        ++m_sampleCounter;
        // Time comes from counting samples, not from a clock: the first stored point is sample 4,
        // at 0.04 s.
        const double time = m_sampleCounter * SECONDS_PER_SAMPLE;
        const double volume = m_boss->GetChannelValue(CHAN_Volume);
        m_boss->DataAcknowledged();

        if (m_sampleCounter % SAMPLES_PER_POINT == 0)
        {
            // The counts are copied out under the lock so that reporting and posting below can run
            // without it.
            int points = 0;
            int breaths = 0;
            {
                std::lock_guard<std::mutex> lock(m_traceMutex);
                data.AddTracePoint({volume, time});
                points = data.GetTracePointCount();
                breaths = data.GetBreathCount();
            }
            if (breaths > breathsSeen)
            {
                breathsSeen = breaths;
                if (breaths == BREATHS_TO_PROMPT)
                    ReportStatus(STATUS_FULL_BREATH_PROMPT, 0);
            }
            PostDataReady(points, 0);
            lastPointSeconds = time;
            // With a limit of 10.01 s the point at 10.00 s is the last, since the next would fall
            // at 10.04 s. The point cap alone would be reached at 32766 x 0.04 = 1310.64 s.
            if (points >= MAX_TRACE_POINTS || time + SECONDS_PER_POINT > longestSeconds)
            {
                reachedLimit = true;
                end = ManeuverEnd::Evaluate;
                break;
            }
        }

        // Commands are looked for on each sample, not only on stored points, unless the limit has
        // just ended the loop.
        const int command = CheckStop();
        switch (command)
        {
        case COMMAND_NONE:
            break;
        case COMMAND_FINISH:
        case COMMAND_START:
            end = ManeuverEnd::Evaluate;
            break;
        case COMMAND_RESTART:
        {
            std::lock_guard<std::mutex> lock(m_traceMutex);
            data.Clear();
            BeginManeuver(breathsSeen);
            break;
        }
        case COMMAND_STOP:
            m_stopped = true;
            end = ManeuverEnd::Stop;
            break;
        case COMMAND_ABANDON:
            end = ManeuverEnd::Abandon;
            break;
        default:
            QVX_REPORT("Invalid spiro test status: %d.", command);
            break;
        }
    }

    m_boss->StopSampling();
    // After a stop, an abandon or failed data the trace stays as recorded and no final status is
    // sent; the next RunSVC clears it.
    if (end != ManeuverEnd::Evaluate)
        return false;
    if (reachedLimit)
        ReportStatus(STATUS_LONGEST_EFFORT, int(lastPointSeconds));
    bool filled = false;
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        // Three breaths clear the trace and report an invalid effort; four keep it and mark it as
        // filled.
        filled = data.GetBreathCount() >= BREATHS_TO_PROMPT;
        if (filled)
            data.SetDataState(1);
        else
            data.Clear();
    }
    ReportStatus(filled ? STATUS_EFFORT_FILLED : STATUS_INVALID_EFFORT, 0);
    // True means the manoeuvre was evaluated, even when the verdict was an invalid effort.
    return true;
}
