/*
 * Drives a bike ergometer by sending loads in whole watts through function pointers bound from a
 * driver library, and still answers sensibly when the bike has no driver. The constructor takes
 * the limits and stages, Initialize loads the library, and Start sends the power range and a zero
 * load. Readings come back later: GetMeasured sends a request and returns the last stored value,
 * while SetMeasured stores the answer and raises the flag that lets the next request out. Stages,
 * ramp steps and direct setpoints all go through SendLoad. GetMeasured calls Reset while holding
 * the lock, so Lock must be re-entrant on one thread.
 */
#include "QVXCardioContBikeController.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXExProtocol.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>

namespace
{
// Any channel number other than 0 is treated as cadence. HandleNotification relies on the same
// numbering when it passes 0 for load and 1 for cadence.
constexpr int POWER = 0;
} // namespace

// A null device or one with the no-driver id marks the device as absent, and the other methods
// then work without a library. The id itself is kept for every non-null device.
QVXCardioContBikeController::QVXCardioContBikeController(const QVXExternalDevice* device,
                                                         QVXExProtocol* protocol)
    : m_protocol(protocol)
{
    m_type = TypeBike;
    if (device != nullptr && device->GetID() != NO_DRIVER_DEVICE_ID)
    {
        m_device = *device;
        // Limits change only for the channels the device lists; otherwise the defaults of 0 to 500
        // for power and 0 to 100 for cadence stay. If a variable is listed twice, the last entry
        // wins.
        for (const QVXExternalDeviceChannel& channel : device->GetChannels().GetItems())
        {
            if (channel.GetParamsDefID() == POWER_VARIABLE)
            {
                m_minimumPower = channel.GetMin();
                m_maximumPower = channel.GetMax();
            }
            else if (channel.GetParamsDefID() == CADENCE_VARIABLE)
            {
                m_minimumChannel1 = channel.GetMin();
                m_maximumChannel1 = channel.GetMax();
            }
        }
    }
    else
        m_devicePresent = 0;
    if (device != nullptr)
        m_externalDeviceID = device->GetID();
    TakeStages(protocol, m_stages, m_stageCount);
}

QVXCardioContBikeController::~QVXCardioContBikeController()
{
    auto guard = Lock();
    FreeDriver();
}

// Pairs each exported name with the address of the member that receives it. All five are required,
// so a driver lacking one fails to load.
std::vector<QVXCardioContController::EntryPoint> QVXCardioContBikeController::FamilyEntries()
{
    return {
        {"SetLoad", reinterpret_cast<void**>(&m_SetLoad), true},
        {"GetLoad", reinterpret_cast<void**>(&m_GetLoad), true},
        {"GetRPM", reinterpret_cast<void**>(&m_GetRPM), true},
        {"GetMinMaxWatt", reinterpret_cast<void**>(&m_GetMinMaxWatt), true},
        {"SetMinMaxWatt", reinterpret_cast<void**>(&m_SetMinMaxWatt), true},
    };
}

double QVXCardioContBikeController::GetMinimum(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_minimumPower : m_minimumChannel1;
}

double QVXCardioContBikeController::GetMaximum(int channel)
{
    auto guard = Lock();
    return channel == POWER ? m_maximumPower : m_maximumChannel1;
}

void QVXCardioContBikeController::SetMinimum(int channel, double value)
{
    auto guard = Lock();
    (channel == POWER ? m_minimumPower : m_minimumChannel1) = value;
}

void QVXCardioContBikeController::SetMaximum(int channel, double value)
{
    auto guard = Lock();
    (channel == POWER ? m_maximumPower : m_maximumChannel1) = value;
}

void QVXCardioContBikeController::SetUnitsPerVolt(int, double) {}

void QVXCardioContBikeController::SetDeviceID(int) {}

double QVXCardioContBikeController::GetSetpoint(int channel)
{
    auto guard = Lock();
    if (!IsLibraryLoaded())
        return m_cadenceReading;
    if (channel == POWER)
        return m_powerReading;
    if (m_reading1Arrived != 0)
    {
        m_reading1Arrived = 0;
        m_GetRPM();
    }
    return m_cadenceReading;
}

// Never waits for the driver: the value returned is the last one SetMeasured stored. Without a
// driver, power follows the setpoint of the last stage or ramp step and cadence is 0.
double QVXCardioContBikeController::GetMeasured(int channel)
{
    auto guard = Lock();
    if (!IsDriverReady())
        return channel == POWER ? m_powerSetpoint : 0.0;
    if (channel == POWER)
    {
        if (m_reading0Arrived != 0)
        {
            m_reading0Arrived = 0;
            m_GetLoad();
        }
        return m_powerReading;
    }
    const auto now = QVXGetSteadyClock().Now();
    // This comes before the timeout check because it renews the request time. If an answer arrived
    // but nobody polled for 6 s, the new request restarts the clock and no reset follows; only a
    // request still open after more than 5000 ms by default gets that far.
    if (m_reading1Arrived != 0)
    {
        m_reading1Arrived = 0;
        m_GetRPM();
        m_cadenceRequestTime = now;
    }
    // A cadence request left unanswered resets the driver; the request goes
    // out again on the next call.
    if (m_cadenceRequestTime.has_value() && now - *m_cadenceRequestTime > m_cadenceTimeout)
    {
        Reset();
        m_reading1Arrived = 1;
        m_cadenceRequestTime = now;
    }
    return m_cadenceReading;
}

void QVXCardioContBikeController::SetMeasured(int channel, int32_t reading)
{
    auto guard = Lock();
    if (channel == POWER)
    {
        m_powerReading = reading;
        m_reading0Arrived = 1;
    }
    else
    {
        m_cadenceReading = reading;
        m_reading1Arrived = 1;
    }
}

int QVXCardioContBikeController::GetState()
{
    return StateRunning;
}

// The setpoint is stored even without a driver, since GetMeasured reports it as the power in that
// case. An unknown stage changes nothing and sends nothing.
void QVXCardioContBikeController::GoToStage(int stage)
{
    auto guard = Lock();
    const QVXExProtocolStage* current = StageAt(m_stages, m_stageCount, stage);
    if (current == nullptr)
        return;
    m_powerSetpoint = ClampToLimits(current->GetWatts(), m_minimumPower, m_maximumPower);
    if (IsDriverReady())
        SendLoad(m_powerSetpoint);
    PauseAfterCommand();
}

void QVXCardioContBikeController::SetupRamp(double wattsPerMinute, double, int)
{
    auto guard = Lock();
    m_rampRate = wattsPerMinute;
}

// A bike without a driver counts as initialised, so callers need no special case for it.
bool QVXCardioContBikeController::Initialize(const std::string& executablePath, int comPort,
                                             QVXErgometerDriverNotify notify, void* notifyContext)
{
    auto guard = Lock();
    if (!IsDevicePresent())
        return true;
    m_cadenceReading = 0;
    m_powerReading = 0;
    return LoadDriver(executablePath, comPort, notify, notifyContext, FamilyEntries(),
                      "LoadLibrary failed: %s.");
}

bool QVXCardioContBikeController::Start()
{
    auto guard = Lock();
    if (IsDriverReady())
    {
        const int32_t result = m_Start(QVX_ERGOMETER_DEVICE_BIKE);
        if (result == QVX_ERGOMETER_START_FAILED)
        {
            QVX_REPORT("Failure starting device.");
            return false;
        }
        // Only a result of 0 leads to the setup below. Another result that is not the failure code
        // skips it and still answers true.
        if (result == 0)
        {
            // Both flags are raised so that the first GetMeasured on each channel sends a request.
            // A flag left at 0 by a request unanswered before the start would hold requests back.
            m_reading0Arrived = 1;
            m_reading1Arrived = 1;
            m_SetMinMaxWatt(TruncateToInt(m_minimumPower), TruncateToInt(m_maximumPower));
            PauseFor(START_PAUSE);
            SendLoad(0.0);
        }
    }
    PauseAfterCommand();
    return true;
}

bool QVXCardioContBikeController::Stop()
{
    auto guard = Lock();
    if (IsDriverReady())
        m_Stop(QVX_ERGOMETER_DEVICE_BIKE);
    PauseAfterCommand();
    return true;
}

bool QVXCardioContBikeController::Reset()
{
    auto guard = Lock();
    if (IsLibraryLoaded())
    {
        m_reading0Arrived = 1;
        m_reading1Arrived = 1;
        // Reset is the one optional entry point, so the pointer may be null with the library
        // loaded.
        if (m_Reset != nullptr)
            m_Reset();
    }
    PauseAfterCommand();
    return true;
}

// The load is worked out from the total time, not from the previous step, so a skipped step loses
// nothing. At 25 W/min, second 90 gives 37.5 and so 37 W; second 1260 gives 525, held to a maximum
// of 500.
bool QVXCardioContBikeController::RampStep(int seconds)
{
    auto guard = Lock();
    // Truncated to whole watts; t x rate / 60 keeps whole results exact.
    const int watts = TruncateToInt(seconds * m_rampRate / 60.0);
    // The ramp may not load the patient beyond the bike's maximum, and a
    // negative rate asks for no load at all.
    m_powerSetpoint = std::max(0.0, std::min<double>(watts, m_maximumPower));
    if (IsDriverReady())
    {
        SendLoad(m_powerSetpoint);
        PauseAfterCommand();
    }
    return true;
}

bool QVXCardioContBikeController::SetSetpoint(int channel, double value)
{
    auto guard = Lock();
    if (channel != POWER || !IsLibraryLoaded())
        return false;
    const bool result = SendLoad(ClampToLimits(value, m_minimumPower, m_maximumPower));
    PauseAfterCommand();
    return result;
}

bool QVXCardioContBikeController::Notify(int32_t, int32_t)
{
    return true;
}

// The lower bound is applied last, so even a negative maximum results in a load of 0. Success is
// read from the low byte of the driver's answer: 0x100 counts as failure.
bool QVXCardioContBikeController::SendLoad(double watts)
{
    if (!IsLibraryLoaded())
        return false;
    // Whatever the caller, no load above the maximum or below 0 reaches the
    // bike.
    return IsSuccess(m_SetLoad(TruncateToInt(std::max(0.0, std::min(watts, m_maximumPower)))));
}
