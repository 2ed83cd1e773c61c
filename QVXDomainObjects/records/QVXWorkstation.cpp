/*
 * Resets workstation records and checks them in two stages. The first Validate looks only at the
 * record's own fields; the second runs it first, then counts how many connected units claim each
 * serial port. Ports left over from units that are not assigned do not count, so a cleared record,
 * with every port at 1, has no conflict.
 */
#include "QVXWorkstation.h"

#include "QVXExternalDeviceCollection.h"

#include <array>

namespace
{
constexpr int32_t lowestPort = 1;
constexpr int32_t highestPort = 255;

bool IsPort(int32_t port)
{
    return port >= lowestPort && port <= highestPort;
}
} // namespace

QVXWorkstation::QVXWorkstation()
{
    Clear();
}

void QVXWorkstation::Clear()
{
    m_name.clear();
    m_userName.clear();
    m_key.Clear();
    m_externalResistance = 0.0;
    m_externalDeadSpace = 0.0;
    m_inactive = false;
    m_comPort = DefaultComPort;
    m_comPortBike = DefaultComPort;
    m_comPortTreadmill = DefaultComPort;
    m_comPortHRMonitor = DefaultComPort;
    m_comPortPulseOximeter = DefaultComPort;
    m_comPortBPCuff = DefaultComPort;
    m_comPortECG = DefaultComPort;
    m_comPortWeatherman = DefaultComPort;
    m_weathermanType = 0;
    m_siteKey.Clear();
    m_hardware.Clear();
    m_autoLogoutTime = DefaultAutoLogoutTime;
    m_bikeID = 0;
    m_treadmillID = 0;
    m_HRMonitorID = 0;
    m_BPCuffID = 0;
    m_pulseOximeterID = 0;
    m_ECGID = 0;
    m_preLineFlushTime = 0;
    m_relieveTime = 0;
    m_flushLineTimeOnEntry = 0;
    m_valveDelay = 0;
    m_emptyChamberTime = 0;
    m_valveDeadSpace = 0.0;
    m_syringeDeadSpace = DefaultSyringeDeadSpace;
    m_mouthDelaySamples = 0;
    m_boxDelaySamples = 0;
    m_flowDelaySamples = 0;
    m_boxCalPumpVolume = 0;
    m_N2WashCorrFactorHuman = 0.0;
    m_N2WashCorrFactorSyringe = 0.0;
    QVXDomainObject::Clear();
}

bool QVXWorkstation::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    // Written so that a value that is not a number fails as well.
    if (!(m_externalResistance >= 0.0))
    {
        error.errorCode = ExternalResistanceNegative;
        return false;
    }
    // Negated like the resistance test above, so NaN is refused here too.
    if (!(m_externalDeadSpace >= 0.0))
    {
        error.errorCode = ExternalDeadSpaceNegative;
        return false;
    }
    return true;
}

bool QVXWorkstation::Validate(QVXValidationError& error, const QVXExternalDeviceCollection* devices) const
{
    // The record's own errors come first: a missing name gives code 3 even when ports clash as
    // well.
    if (!Validate(error))
        return false;
    // Without the list no port is compared, not even the analyzer's with the weather station's.
    if (devices == nullptr)
        return true;

    // How often each port is taken; a port outside 1..255 takes none.
    std::array<int, highestPort + 1> users{};
    bool shared = false;
    auto take = [&users, &shared](int32_t port)
    {
        // The range test must come first because the port indexes the array, which has slots 0 to
        // 255. With two units on port 3, the first raises its count to 1 and the second to 2,
        // which sets the flag.
        if (IsPort(port) && ++users[static_cast<size_t>(port)] > 1)
            shared = true;
    };
    // A device occupies its port only when it is known and has a serial
    // port (a baud rate above 0).
    auto takeForDevice = [&](int32_t deviceID, int32_t port)
    {
        // Id 0 means no device is assigned, so its port setting is ignored and no lookup is made.
        if (deviceID == 0)
            return;
        const QVXExternalDevice* device = devices->FindByID(deviceID);
        if (device != nullptr && device->GetBaudRate() > 0)
            take(port);
    };

    // The analyzer and the weather station take their ports without a baud rate test. An analyzer
    // and a bike with a serial port, both left on default port 1, therefore fail with code 9.
    if (m_hardware.GetHardwareID() != 0)
        take(m_comPort);
    takeForDevice(m_bikeID, m_comPortBike);
    takeForDevice(m_treadmillID, m_comPortTreadmill);
    takeForDevice(m_HRMonitorID, m_comPortHRMonitor);
    takeForDevice(m_BPCuffID, m_comPortBPCuff);
    takeForDevice(m_pulseOximeterID, m_comPortPulseOximeter);
    takeForDevice(m_ECGID, m_comPortECG);
    if (m_weathermanType != 0)
        take(m_comPortWeatherman);

    // The result says only that some port is shared, not which one or by whom.
    if (shared)
    {
        error.errorCode = PortUsedTwice;
        return false;
    }
    return true;
}
