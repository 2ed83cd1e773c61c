/*
 * Turns stage, ramp and stop requests into one bounded power set-point for a bike and hands back
 * scaled power and cadence readings. The constructor takes limits and scale from the device's
 * power channel; GoToStage, RampStep, Initialize, Stop and Reset then all end in SetSetpoint,
 * where the load is stored. The accessors share one lock, and since several callers already hold
 * it when they enter SetSetpoint, that lock has to be re-entrant.
 */
#include "QVXBikeController.h"

#include "QVXExProtocol.h"
#include "QVXExternalDevice.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>

namespace
{
constexpr int POWER = 0;
constexpr int CADENCE = 1;
constexpr double READING_SCALE = 0.001;
} // namespace

QVXBikeController::QVXBikeController(const QVXExternalDevice* device, QVXExProtocol* protocol)
    : m_protocol(protocol)
{
    m_type = TypeBike;
    m_devicePresent = device != nullptr ? 1 : 0;
    if (device != nullptr)
    {
        // Should several channels match, the last one wins; with no match the defaults of 1.0 unit
        // per volt and 0 to 1000 stay.
        for (const QVXExternalDeviceChannel& channel : device->GetChannels().GetItems())
        {
            if (channel.GetParamsDefID() != POWER_VARIABLE)
                continue;
            m_powerUnitsPerVolt = channel.GetUnitsPerVolt();
            m_minimumPower = channel.GetMin();
            m_maximumPower = channel.GetMax();
        }
        m_externalDeviceID = device->GetID();
    }
    TakeStages(protocol, m_stages, m_stageCount);
}

double QVXBikeController::GetMinimum(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_minimumPower : 0.0;
}

double QVXBikeController::GetMaximum(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_maximumPower : 0.0;
}

void QVXBikeController::SetMinimum(int channel, double value)
{
    auto guard = Lock();
    if (channel == POWER)
        m_minimumPower = value;
}

void QVXBikeController::SetMaximum(int channel, double value)
{
    auto guard = Lock();
    if (channel == POWER)
        m_maximumPower = value;
}

double QVXBikeController::GetUnitsPerVolt(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_powerUnitsPerVolt : 1.0;
}

void QVXBikeController::SetUnitsPerVolt(int channel, double value)
{
    auto guard = Lock();
    if (channel == POWER)
        m_powerUnitsPerVolt = value;
}

double QVXBikeController::GetSetpoint(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_powerSetpoint : 0.0;
}

double QVXBikeController::GetMeasured(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_measuredPower : channel == CADENCE ? m_measuredCadence : 0.0;
}

void QVXBikeController::SetMeasured(int channel, int32_t reading)
{
    auto guard = Lock();
    // Readings arrive in thousandths: 150000 is stored as 150.0.
    if (channel == POWER)
        m_measuredPower = reading * READING_SCALE;
    else if (channel == CADENCE)
        m_measuredCadence = reading * READING_SCALE;
}

void QVXBikeController::GoToStage(int stage)
{
    auto guard = Lock();
    const QVXExProtocolStage* current = StageAt(m_stages, m_stageCount, stage);
    // A stage that StageAt does not find leaves the load as it was.
    if (current != nullptr)
        SetSetpoint(POWER, RoundedToDecimals(current->GetWatts(), 0));
}

void QVXBikeController::SetupRamp(double wattsPerMinute, double, int)
{
    auto guard = Lock();
    // Only the rate is kept; the load moves when RampStep is called.
    m_rampRate = wattsPerMinute;
}

bool QVXBikeController::Initialize(const std::string&, int, QVXErgometerDriverNotify, void*)
{
    return SetSetpoint(POWER, 0.0);
}

bool QVXBikeController::Start()
{
    SetState(StateRunning);
    return true;
}

bool QVXBikeController::Stop()
{
    // Held across both steps, so no thread taking the lock sees the stopped state with the old
    // load.
    auto guard = Lock();
    SetState(StateStopped);
    return SetSetpoint(POWER, 0.0);
}

bool QVXBikeController::Reset()
{
    return SetSetpoint(POWER, 0.0);
}

// The load is worked out from 0 W each time, so seconds is the whole ramp time so far, not the
// time since the last call: at 20 W/min, 90 gives 30 W and 100 gives 33 W.
bool QVXBikeController::RampStep(int seconds)
{
    auto guard = Lock();
    // A negative rate asks for no load at all, whatever the lower limit.
    return SetSetpoint(POWER, std::max(0.0, RoundedToDecimals(seconds * (1.0 / 60.0) * m_rampRate, 0)));
}

bool QVXBikeController::SetSetpoint(int channel, double value)
{
    auto guard = Lock();
    // Other channels are accepted and ignored, so callers never see false from here.
    if (channel != POWER)
        return true;
    m_powerSetpoint = ClampToLimits(value, m_minimumPower, m_maximumPower);
    if (!IsDevicePresent())
        m_measuredPower = m_powerSetpoint;
    return true;
}
