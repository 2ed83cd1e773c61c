/*
 * Drives a treadmill by sending speed and elevation commands, as whole numbers in driver units,
 * through functions bound from its library. GoToStage sends the speed at once and leaves the
 * elevation in a one-place queue that Poll empties, so Poll has to be called regularly for stages
 * to get their grade. SetupRamp must come before RampStep, which compares the profile with the
 * stored setpoints and sends only increases. Readings take the opposite path: GetMeasured
 * requests, SetMeasured stores. Several methods call others that lock again, so Lock must be
 * re-entrant on one thread.
 */
#include "QVXCardioContTMController.h"

#include "QVXAssert.h"
#include "QVXExProtocol.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>

namespace
{
constexpr int SPEED = 0;
// Driver units: thousandths of km/h and tenths of a percent.
constexpr double SPEED_UNITS_PER_KPH = 1000.0;
// A grade of 12.5 percent travels as 125, and a speed of 8.5 km/h as 8500.
constexpr double GRADE_UNITS_PER_PERCENT = 10.0;
// The grade climbs at most this much per ramp step.
constexpr double RAMP_GRADE_STEP = 0.5;
} // namespace

// Without a device, or with the no-driver id, only the setpoints and limits are kept up to date.
// Limits the device does not list stay at their defaults: 1.5 to 10 km/h and 0 to 22 percent.
QVXCardioContTMController::QVXCardioContTMController(const QVXExternalDevice* device, QVXExProtocol* protocol)
    : m_protocol(protocol)
{
    m_type = TypeTreadmill;
    if (device != nullptr && device->GetID() != NO_DRIVER_DEVICE_ID)
    {
        m_device = *device;
        for (const QVXExternalDeviceChannel& channel : device->GetChannels().GetItems())
        {
            if (channel.GetParamsDefID() == SPEED_VARIABLE)
            {
                m_minimumSpeed = channel.GetMin();
                m_maximumSpeed = channel.GetMax();
            }
            else if (channel.GetParamsDefID() == GRADE_VARIABLE)
            {
                m_minimumGrade = channel.GetMin();
                m_maximumGrade = channel.GetMax();
            }
        }
    }
    else
        m_devicePresent = 0;
    if (device != nullptr)
        m_externalDeviceID = device->GetID();
    TakeStages(protocol, m_stages, m_stageCount);
}

QVXCardioContTMController::~QVXCardioContTMController()
{
    auto guard = Lock();
    FreeDriver();
}

// All eight names are required: BindAndInitialise refuses a driver that lacks one.
std::vector<QVXCardioContController::EntryPoint> QVXCardioContTMController::FamilyEntries()
{
    return {
        {"SetSpeed", reinterpret_cast<void**>(&m_SetSpeed), true},
        {"GetSpeed", reinterpret_cast<void**>(&m_GetSpeed), true},
        {"SetElevation", reinterpret_cast<void**>(&m_SetElevation), true},
        {"GetElevation", reinterpret_cast<void**>(&m_GetElevation), true},
        {"GetMinMaxSpeed", reinterpret_cast<void**>(&m_GetMinMaxSpeed), true},
        {"GetMinMaxElevation", reinterpret_cast<void**>(&m_GetMinMaxElevation), true},
        {"SetMinMaxSpeed", reinterpret_cast<void**>(&m_SetMinMaxSpeed), true},
        {"SetMinMaxElevation", reinterpret_cast<void**>(&m_SetMinMaxElevation), true},
    };
}

double QVXCardioContTMController::GetMinimum(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_minimumSpeed : m_minimumGrade;
}

double QVXCardioContTMController::GetMaximum(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_maximumSpeed : m_maximumGrade;
}

void QVXCardioContTMController::SetMinimum(int channel, double value)
{
    auto guard = Lock();
    (channel == SPEED ? m_minimumSpeed : m_minimumGrade) = value;
}

void QVXCardioContTMController::SetMaximum(int channel, double value)
{
    auto guard = Lock();
    (channel == SPEED ? m_maximumSpeed : m_maximumGrade) = value;
}

void QVXCardioContTMController::SetUnitsPerVolt(int, double) {}

void QVXCardioContTMController::SetDeviceID(int) {}

// Answers the last reading in display units, not the commanded value: a stored 8500 gives 8.5 km/h
// and a stored 125 gives 12.5 percent. GetMeasured uses it for its own result.
double QVXCardioContTMController::GetSetpoint(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_speedReading * 0.001 : m_gradeReading * 0.1;
}

// Returns at once with the last reading; the answer to a request made here shows up in a later
// call.
double QVXCardioContTMController::GetMeasured(int channel)
{
    auto guard = Lock();
    // One request per channel is outstanding; the next goes out once its
    // reading has arrived.
    if (channel == SPEED && m_reading0Arrived != 0)
    {
        // The flag is cleared before the request goes out. If it were cleared afterwards, an
        // answer delivered during the call would be wiped out and no further request would follow.
        m_reading0Arrived = 0;
        if (IsLibraryLoaded())
            m_GetSpeed();
    }
    else if (channel != SPEED && m_reading1Arrived != 0)
    {
        m_reading1Arrived = 0;
        if (IsLibraryLoaded())
            m_GetElevation();
    }
    return GetSetpoint(channel);
}

void QVXCardioContTMController::SetMeasured(int channel, int32_t reading)
{
    auto guard = Lock();
    if (channel == SPEED)
    {
        m_speedReading = reading;
        m_reading0Arrived = 1;
    }
    else
    {
        m_gradeReading = reading;
        m_reading1Arrived = 1;
    }
}

// Sends at most one command per call. A newer stage overwrites a command still waiting, so only
// the latest grade goes out.
void QVXCardioContTMController::Poll()
{
    auto guard = Lock();
    if (!m_commandQueued)
        return;
    // Cleared before the library check, so a command queued without a library is dropped and
    // cannot surface after a later load.
    m_commandQueued = false;
    if (!IsLibraryLoaded())
        return;
    if (m_queuedKind == QueuedSpeed)
        m_SetSpeed(m_queuedValue);
    else
        m_SetElevation(m_queuedValue);
}

int QVXCardioContTMController::GetState()
{
    return StateRunning;
}

// The limited setpoints are stored even with no device, and only the sending is skipped. An
// unknown stage changes nothing.
void QVXCardioContTMController::GoToStage(int stage)
{
    auto guard = Lock();
    const QVXExProtocolStage* current = StageAt(m_stages, m_stageCount, stage);
    if (current == nullptr)
        return;
    double speed = current->GetSpeed();
    double grade = current->GetGrade();
    // Zero is left out of the raise to the minimum because it means stop. With limits of 1.5 and
    // 10, a stage of 0.8 becomes 1.5 and one of 12 becomes 10, while 0 stays 0 and reaches Stop
    // below.
    if (speed > 0.0 && speed < m_minimumSpeed)
        speed = m_minimumSpeed;
    else if (speed > m_maximumSpeed)
        speed = m_maximumSpeed;
    grade = ClampToLimits(grade, m_minimumGrade, m_maximumGrade);
    m_speedSetpoint = speed;
    m_gradeSetpoint = grade;
    if (!IsDevicePresent())
        return;
    if (speed == 0.0)
    {
        // Stop also empties the queue and sets both setpoints to their minimum, replacing the
        // values stored just above. The return keeps this stage's grade from being queued after
        // the stop.
        Stop();
        return;
    }
    if (speed < 0.0)
        return;
    SendSpeed(speed);
    // The elevation waits for the next Poll and does not follow the speed command directly. A
    // grade of 2.5 is queued as 25, already in driver units.
    m_commandQueued = true;
    m_queuedKind = QueuedElevation;
    m_queuedValue = TruncateToInt(grade * GRADE_UNITS_PER_PERCENT);
}

void QVXCardioContTMController::SetupRamp(double walkingSpeedKph, double METs, int seconds)
{
    auto guard = Lock();
    m_ramp.Setup(walkingSpeedKph, METs, seconds, m_minimumSpeed, m_maximumSpeed);
    // Starting from a speed of 0 makes the first RampStep with a positive speed count as an
    // increase, so it is sent. The grade starts at its minimum and climbs from there.
    m_speedSetpoint = 0.0;
    m_gradeSetpoint = m_minimumGrade;
}

// With no device this succeeds without loading anything. Otherwise the old readings are cleared
// first, so values from an earlier driver do not show until new ones arrive.
bool QVXCardioContTMController::Initialize(const std::string& executablePath, int comPort,
                                           QVXErgometerDriverNotify notify, void* notifyContext)
{
    auto guard = Lock();
    if (!IsDevicePresent())
        return true;
    m_speedReading = 0;
    m_gradeReading = 0;
    return LoadDriver(executablePath, comPort, notify, notifyContext, FamilyEntries(),
                      "AfxLoadLibrary failed: %s.");
}

bool QVXCardioContTMController::Start()
{
    auto guard = Lock();
    if (!IsDriverReady())
        return true;
    if (m_Start(QVX_ERGOMETER_DEVICE_TREADMILL) == QVX_ERGOMETER_START_FAILED)
    {
        QVX_REPORT("Failure starting device.");
        return false;
    }
    // Raising both flags lets the first GetMeasured of each channel send its request, even if one
    // was left unanswered before the start.
    m_reading0Arrived = 1;
    m_reading1Arrived = 1;
    // The driver gets the limits in its own units: the defaults go out as 1500 and 10000 for
    // speed, then 0 and 220 for elevation.
    m_SetMinMaxSpeed(TruncateToInt(m_minimumSpeed * SPEED_UNITS_PER_KPH),
                     TruncateToInt(m_maximumSpeed * SPEED_UNITS_PER_KPH));
    m_SetMinMaxElevation(TruncateToInt(m_minimumGrade * GRADE_UNITS_PER_PERCENT),
                         TruncateToInt(m_maximumGrade * GRADE_UNITS_PER_PERCENT));
    PauseAfterCommand();
    return true;
}

bool QVXCardioContTMController::Stop()
{
    auto guard = Lock();
    // The stop goes out at once, and nothing queued before it follows it.
    m_commandQueued = false;
    if (IsDriverReady())
        m_Stop(QVX_ERGOMETER_DEVICE_TREADMILL);
    // The setpoints fall back to the minimum even without a driver, so a later RampStep compares
    // with these values and not with the speed before the stop.
    m_speedSetpoint = m_minimumSpeed;
    m_gradeSetpoint = m_minimumGrade;
    PauseAfterCommand();
    return true;
}

bool QVXCardioContTMController::Reset()
{
    auto guard = Lock();
    if (IsLibraryLoaded() && m_Reset != nullptr)
        m_Reset();
    PauseAfterCommand();
    return true;
}

bool QVXCardioContTMController::RampStep(int seconds)
{
    auto guard = Lock();
    const double previousSpeed = m_speedSetpoint;
    const double previousGrade = m_gradeSetpoint;
    // The profile stays within the speed limits; the rounding through mph
    // must not carry it past the maximum.
    m_speedSetpoint = std::min(ConvertMPHToKPH(RampSpeed(seconds)), m_maximumSpeed);
    // An unchanged speed is not sent again. The setpoint is stored either way and is the value the
    // next step compares with.
    if (m_speedSetpoint > previousSpeed && IsDevicePresent())
    {
        SendSpeed(m_speedSetpoint);
        PauseAfterCommand();
    }
    const double grade = RampGrade(seconds);
    // The grade moves by fixed steps and does not jump to the profile. From 2.0, a profile of 2.3
    // sends nothing and one of 2.5 sends 2.5; if the profile is already at 4.0, this step still
    // sends 2.5 and the next one 3.0. It is never lowered here.
    if (grade >= previousGrade + RAMP_GRADE_STEP && IsDevicePresent())
    {
        m_gradeSetpoint = previousGrade + RAMP_GRADE_STEP;
        SendElevation(m_gradeSetpoint);
        PauseAfterCommand();
    }
    return true;
}

// The limited value is stored before sending, so the setpoint changes even when the result is
// false because no library is loaded or the driver refused.
bool QVXCardioContTMController::SetSetpoint(int channel, double value)
{
    auto guard = Lock();
    value = ClampToLimits(value, GetMinimum(channel), GetMaximum(channel));
    bool result = false;
    if (channel == SPEED)
    {
        m_speedSetpoint = value;
        result = SendSpeed(value);
    }
    else
    {
        m_gradeSetpoint = value;
        result = SendElevation(value);
    }
    PauseAfterCommand();
    return result;
}

bool QVXCardioContTMController::Notify(int32_t, int32_t)
{
    return true;
}

double QVXCardioContTMController::RampSpeed(int seconds)
{
    auto guard = Lock();
    return m_ramp.RampSpeed(seconds, m_maximumGrade);
}

double QVXCardioContTMController::RampGrade(int seconds)
{
    auto guard = Lock();
    return m_ramp.RampGrade(seconds, m_maximumGrade);
}

// No limit is applied here; GoToStage, RampStep and SetSetpoint each bound the speed before
// calling. Fractions of a driver unit are cut off: 1.6093 km/h goes out as 1609.
bool QVXCardioContTMController::SendSpeed(double speedKph)
{
    if (!IsLibraryLoaded())
        return false;
    return IsSuccess(m_SetSpeed(TruncateToInt(speedKph * SPEED_UNITS_PER_KPH)));
}

bool QVXCardioContTMController::SendElevation(double gradePercent)
{
    if (!IsLibraryLoaded())
        return false;
    return IsSuccess(m_SetElevation(TruncateToInt(gradePercent * GRADE_UNITS_PER_PERCENT)));
}
