/*
 * Keeps limits, set-points, readings and belt state for two channels, speed and grade. Stages,
 * ramp steps and stops all set their values through SetSetpoint, which limits them. With a device,
 * SetMeasured brings in the readings and settles a requested start; without one, each set-point
 * becomes the reading at once. Methods that hold the lock call others that take it, so Lock must
 * admit the same thread again.
 */
#include "QVXTreadmillController.h"

#include "QVXExProtocol.h"
#include "QVXExternalDevice.h"

namespace
{
constexpr int SPEED = 0;
constexpr int GRADE = 1;
// Readings from the hardware manager come in thousandths of the unit.
constexpr double READING_SCALE = 0.001;
} // namespace

QVXTreadmillController::QVXTreadmillController(const QVXExternalDevice* device, QVXExProtocol* protocol)
    : m_protocol(protocol)
{
    m_type = TypeTreadmill;
    m_devicePresent = device != nullptr ? 1 : 0;
    if (device != nullptr)
    {
        // Channels are matched by variable id, not by position. One the device lacks keeps the
        // header's defaults: 0 to 20 for speed, 0 to 25 for grade, 1 unit per volt.
        for (const QVXExternalDeviceChannel& channel : device->GetChannels().GetItems())
        {
            if (channel.GetParamsDefID() == SPEED_VARIABLE)
            {
                m_speedUnitsPerVolt = channel.GetUnitsPerVolt();
                m_minimumSpeed = channel.GetMin();
                m_maximumSpeed = channel.GetMax();
            }
            else if (channel.GetParamsDefID() == GRADE_VARIABLE)
            {
                m_gradeUnitsPerVolt = channel.GetUnitsPerVolt();
                m_minimumGrade = channel.GetMin();
                m_maximumGrade = channel.GetMax();
            }
        }
        m_externalDeviceID = device->GetID();
    }
    TakeStages(protocol, m_stages, m_stageCount);
}

double QVXTreadmillController::GetMinimum(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_minimumSpeed : channel == GRADE ? m_minimumGrade : 0.0;
}

double QVXTreadmillController::GetMaximum(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_maximumSpeed : channel == GRADE ? m_maximumGrade : 0.0;
}

void QVXTreadmillController::SetMinimum(int channel, double value)
{
    auto guard = Lock();
    if (channel == SPEED)
        m_minimumSpeed = value;
    else if (channel == GRADE)
        m_minimumGrade = value;
}

void QVXTreadmillController::SetMaximum(int channel, double value)
{
    auto guard = Lock();
    if (channel == SPEED)
        m_maximumSpeed = value;
    else if (channel == GRADE)
        m_maximumGrade = value;
}

double QVXTreadmillController::GetUnitsPerVolt(int channel)
{
    auto guard = Lock();
    // An unknown channel answers 1, not 0 as the other getters do, so dividing by the answer stays
    // defined.
    return channel == SPEED ? m_speedUnitsPerVolt : channel == GRADE ? m_gradeUnitsPerVolt : 1.0;
}

void QVXTreadmillController::SetUnitsPerVolt(int channel, double value)
{
    auto guard = Lock();
    if (channel == SPEED)
        m_speedUnitsPerVolt = value;
    else if (channel == GRADE)
        m_gradeUnitsPerVolt = value;
}

double QVXTreadmillController::GetSetpoint(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_speedSetpoint : channel == GRADE ? m_gradeSetpoint : 0.0;
}

double QVXTreadmillController::GetMeasured(int channel)
{
    auto guard = Lock();
    return channel == SPEED ? m_measuredSpeed : channel == GRADE ? m_measuredGrade : 0.0;
}

void QVXTreadmillController::SetMeasured(int channel, int32_t reading)
{
    auto guard = Lock();
    // A reading of 5500 is kept as 5.5.
    if (channel == SPEED)
        m_measuredSpeed = reading * READING_SCALE;
    else if (channel == GRADE)
        m_measuredGrade = reading * READING_SCALE;
    // A running belt settles a requested start. A stop is settled only by
    // the belt switch taking it: a speed of 0 may just be a channel that
    // reads nothing, and a stop taken as done is never sent again.
    if (m_measuredSpeed != 0.0)
        ChangeState(StateStartRequested, StateRunning);
}

void QVXTreadmillController::GoToStage(int stage)
{
    auto guard = Lock();
    const QVXExProtocolStage* current = StageAt(m_stages, m_stageCount, stage);
    if (current == nullptr)
        return;
    SetSetpoint(GRADE, current->GetGrade());
    // Speed 0 goes through Stop because a set-point alone leaves the belt state as it is. For the
    // same reason a stage with a speed does not start a stopped belt.
    if (current->GetSpeed() == 0.0)
        Stop();
    else
        SetSetpoint(SPEED, current->GetSpeed());
}

void QVXTreadmillController::SetupRamp(double walkingSpeedKph, double METs, int seconds)
{
    auto guard = Lock();
    m_ramp.Setup(walkingSpeedKph, METs, seconds, m_minimumSpeed, m_maximumSpeed);
    // The readings go back to rest and the lowest grade, and stay there until a new reading or,
    // without a device, a new set-point replaces them.
    m_measuredSpeed = 0.0;
    m_measuredGrade = m_minimumGrade;
}

bool QVXTreadmillController::Initialize(const std::string&, int, QVXErgometerDriverNotify, void*)
{
    return Stop();
}

bool QVXTreadmillController::Start()
{
    // With a device this is only a request until SetMeasured sees a speed other than 0; the
    // simulation runs at once. The set-points stay as they were.
    SetState(IsDevicePresent() ? StateStartRequested : StateRunning);
    return true;
}

bool QVXTreadmillController::Stop()
{
    auto guard = Lock();
    // The stop request first: whatever else fails, the belt is to stop.
    SetState(IsDevicePresent() ? StateStopRequested : StateStopped);
    // The lowest speed need not be 0: with a minimum of 1.5 the set-point ends at 1.5, and only
    // the state tells that the belt is to stop.
    bool result = SetSetpoint(SPEED, m_minimumSpeed);
    if (result)
        result = SetSetpoint(GRADE, m_minimumGrade);
    return result;
}

bool QVXTreadmillController::Reset()
{
    return Stop();
}

bool QVXTreadmillController::RampStep(int seconds)
{
    auto guard = Lock();
    // The ramp answers in mph but the set-point is in km/h: 3 mph becomes about 4.8. Grade is in
    // percent and passes unconverted.
    bool result = SetSetpoint(SPEED, ConvertMPHToKPH(RampSpeed(seconds)));
    if (result)
        result = SetSetpoint(GRADE, RampGrade(seconds));
    return result;
}

bool QVXTreadmillController::SetSetpoint(int channel, double value)
{
    auto guard = Lock();
    // With the default speed limits, a request of 25 is kept as 20. An unknown channel stores
    // nothing and still answers true.
    value = ClampToLimits(value, GetMinimum(channel), GetMaximum(channel));
    if (channel == SPEED)
    {
        m_speedSetpoint = value;
        if (!IsDevicePresent())
            m_measuredSpeed = value;
    }
    else if (channel == GRADE)
    {
        m_gradeSetpoint = value;
        if (!IsDevicePresent())
            m_measuredGrade = value;
    }
    return true;
}

double QVXTreadmillController::RampSpeed(int seconds)
{
    auto guard = Lock();
    return m_ramp.RampSpeed(seconds, m_maximumGrade);
}

double QVXTreadmillController::RampGrade(int seconds)
{
    auto guard = Lock();
    return m_ramp.RampGrade(seconds, m_maximumGrade);
}
