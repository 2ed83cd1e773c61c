#include "QVXErgometerHardwareLink.h"

#include "QVXErgometerController.h"

#include "QVXGlobalHelpers.h"
#include "QVXVKTRBoss.h"

namespace
{
// Readings go to the controller in thousandths of the unit.
constexpr double READING_SCALE = 1000.0;

int32_t Reading(const QVXVKTR& device, int channelId)
{
    const QVXChannel* channel = device.GetChannel(channelId);
    return channel != nullptr ? TruncateToInt(channel->GetValue() * READING_SCALE) : 0;
}

bool SwitchBelt(QVXVKTRBoss& boss, int deviceIndex, bool on, QVXThreadMessageQueue* consumer,
                uint32_t message)
{
    const bool wasSampling = boss.IsSampling();
    if (wasSampling)
        boss.StopSampling();
    const bool switched = boss.SetSwitchOnDevice(deviceIndex, IOSW_TMillBelt, on);
    if (wasSampling)
        boss.StartSampling(consumer, message);
    return switched;
}
} // namespace

double QVXErgometerHardwareLink::OutputVolts(QVXErgometerController& ergometer, int channel)
{
    const double setpoint = ergometer.GetSetpoint(channel);
    const double unitsPerVolt = ergometer.GetUnitsPerVolt(channel);
    return unitsPerVolt != 0.0 ? setpoint / unitsPerVolt : setpoint;
}

void QVXErgometerHardwareLink::Tick(QVXVKTRBoss& boss, int deviceIndex, QVXErgometerController& ergometer,
                                    QVXThreadMessageQueue* consumer, uint32_t message)
{
    const QVXVKTR* device = boss.GetDevice(deviceIndex);
    if (device == nullptr)
        return;
    switch (ergometer.GetType())
    {
    case QVXErgometerController::TypeTreadmill:
        // The belt first, a stop before anything else; a reading must not
        // settle a request the belt has not yet taken. A switch that failed
        // leaves the request for the next tick.
        if (ergometer.GetState() == QVXErgometerController::StateStopRequested &&
            SwitchBelt(boss, deviceIndex, false, consumer, message))
            ergometer.ChangeState(QVXErgometerController::StateStopRequested,
                                  QVXErgometerController::StateStopped);
        if (ergometer.GetState() == QVXErgometerController::StateStartRequested &&
            SwitchBelt(boss, deviceIndex, true, consumer, message))
            ergometer.ChangeState(QVXErgometerController::StateStartRequested,
                                  QVXErgometerController::StateRunning);
        ergometer.SetMeasured(0, Reading(*device, CHAN_SpeedKPH));
        ergometer.SetMeasured(1, Reading(*device, CHAN_Grade));
        boss.SetOutputVoltsOnDevice(deviceIndex, DAC_TMillSpeed, OutputVolts(ergometer, 0));
        boss.SetOutputVoltsOnDevice(deviceIndex, DAC_TMillGrade, OutputVolts(ergometer, 1));
        break;
    case QVXErgometerController::TypeBike:
        ergometer.SetMeasured(0, Reading(*device, CHAN_Watts));
        ergometer.SetMeasured(1, Reading(*device, CHAN_RPM));
        boss.SetOutputVoltsOnDevice(deviceIndex, DAC_BikesWatts, OutputVolts(ergometer, 0));
        break;
    default:
        break;
    }
}
