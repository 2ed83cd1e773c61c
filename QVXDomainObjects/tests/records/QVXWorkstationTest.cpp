/*
 * Checks a workstation record: its defaults, its copies, and a validation whose port check depends
 * on an optional list of external devices. Validation looks at the name, the external resistance
 * and the external dead space first, and then, if it was given the device list, for two devices in
 * use on the same port. An external device counts when its ID is assigned, found in the list and
 * has a nonzero baud rate, while the analyzer and the weather station count by their own settings.
 * DevicesWithBaudRates builds those lists and CodeOf reduces the outcome to one number.
 */
#include "QVXWorkstation.h"

#include "QVXExternalDeviceCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// External devices by id, each with its baud rate (0: no serial port).
QVXExternalDeviceCollection DevicesWithBaudRates(const std::vector<std::pair<int32_t, int32_t>>& devices)
{
    // Each pair becomes one device, so {3, 0} gives device 3 a baud rate of 0 and thereby no
    // serial port.
    QVXExternalDeviceCollection collection;
    for (const auto& [id, baudRate] : devices)
    {
        QVXExternalDevice device;
        device.SetID(id);
        device.SetName("Device " + std::to_string(id));
        device.SetBaudRate(baudRate);
        collection.Append(device);
    }
    return collection;
}

QVXWorkstation NamedWorkstation()
{
    QVXWorkstation workstation;
    workstation.SetName("CART-01");
    return workstation;
}

int32_t CodeOf(const QVXWorkstation& workstation, const QVXExternalDeviceCollection* devices)
{
    // Returns 0 for a valid record. The devices may be null, in which case the ports are not
    // compared.
    QVXValidationError error;
    return workstation.Validate(error, devices) ? 0 : error.errorCode;
}

void ExpectCleared(const QVXWorkstation& workstation)
{
    EXPECT_EQ(workstation.GetName(), "");
    EXPECT_EQ(workstation.GetUserName(), "");
    EXPECT_EQ(workstation.GetKey().GetKey(), "");
    EXPECT_EQ(workstation.GetSiteKey(), QVXStoreKey());
    EXPECT_FALSE(workstation.GetInactive());
    // All eight ports default to 1. That is no conflict by itself, because a port counts just when
    // its device is in use.
    for (int32_t port :
         {workstation.GetComPort(), workstation.GetComPortBike(), workstation.GetComPortTreadmill(),
          workstation.GetComPortHRMonitor(), workstation.GetComPortPulseOximeter(),
          workstation.GetComPortBPCuff(), workstation.GetComPortECG(), workstation.GetComPortWeatherman()})
        EXPECT_EQ(port, 1);
    EXPECT_EQ(workstation.GetWeathermanType(), 0);
    EXPECT_EQ(workstation.GetHardware().GetHardwareID(), 0);
    EXPECT_EQ(workstation.GetAutoLogoutTime(), 180);
    for (int32_t id : {workstation.GetBikeID(), workstation.GetTreadmillID(), workstation.GetHRMonitorID(),
                       workstation.GetBPCuffID(), workstation.GetPulseOximeterID(), workstation.GetECGID()})
        EXPECT_EQ(id, 0);
    EXPECT_EQ(workstation.GetEmptyChamberTime(), 0);
    EXPECT_EQ(workstation.GetValveDeadSpace(), 0.0);
    EXPECT_EQ(workstation.GetSyringeDeadSpace(), 100.0);
    EXPECT_EQ(workstation.GetBoxCalPumpVolume(), 0);
    EXPECT_EQ(workstation.GetN2WashCorrFactorSyringe(), 0.0);
    EXPECT_EQ(workstation.GetExternalResistance(), 0.0);
    EXPECT_FALSE(workstation.Exists());
    EXPECT_FALSE(workstation.IsModified());
}
} // namespace

TEST(QVXWorkstation, NewAndClearedRecordsHoldTheDefaults)
{
    ExpectCleared(QVXWorkstation());

    // Sets members of each kind to values other than their defaults, so that Clear has something
    // to undo.
    QVXWorkstation workstation = NamedWorkstation();
    workstation.SetUserName("tech");
    workstation.GetKey().SetKey("{ws}");
    workstation.GetSiteKey().SetKey("{site}");
    workstation.SetInactive(true);
    workstation.SetComPort(3);
    workstation.SetComPortWeatherman(9);
    workstation.SetWeathermanType(2);
    workstation.GetHardware().SetHardwareID(4);
    workstation.SetAutoLogoutTime(15);
    workstation.SetBikeID(2);
    workstation.SetEmptyChamberTime(8);
    workstation.SetSyringeDeadSpace(3.0);
    workstation.SetExternalResistance(0.5);
    workstation.SetModified(true);
    workstation.SetExists(true);
    workstation.Clear();
    ExpectCleared(workstation);
}

TEST(QVXWorkstation, CopiesCarryEveryMemberAndTheHardware)
{
    QVXWorkstation source = NamedWorkstation();
    // Writes the same text that GetUserName reads back below.
    source.SetWorkstationUserName("tech");
    source.GetSiteKey().SetKey("{site}");
    source.SetInactive(true);
    source.SetComPortECG(12);
    source.GetHardware().SetHardwareID(5);
    // The hardware settings are nested in the record, so a copy has to carry this value along with
    // the hardware ID.
    source.GetHardware().SetN2Setting(1, 0.5);
    source.SetTreadmillID(3);
    source.SetFlowDelaySamples(6);
    source.SetN2WashCorrFactorHuman(1.1);
    source.SetExists(true);

    QVXWorkstation assigned;
    assigned = source;
    for (const QVXWorkstation& copy : {QVXWorkstation(source), assigned})
    {
        EXPECT_EQ(copy.GetName(), "CART-01");
        EXPECT_EQ(copy.GetUserName(), "tech");
        // The key was set as "{site}" and reads back in upper case.
        EXPECT_EQ(copy.GetSiteKey().GetKey(), "{SITE}");
        EXPECT_TRUE(copy.GetInactive());
        EXPECT_EQ(copy.GetComPortECG(), 12);
        EXPECT_EQ(copy.GetHardware().GetHardwareID(), 5);
        EXPECT_EQ(copy.GetHardware().GetN2Setting(1), 0.5);
        EXPECT_EQ(copy.GetTreadmillID(), 3);
        EXPECT_EQ(copy.GetFlowDelaySamples(), 6);
        EXPECT_EQ(copy.GetN2WashCorrFactorHuman(), 1.1);
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXWorkstation, OwnFieldsAreCheckedFirst)
{
    // Every ordered comparison with NaN is false, so a plain "less than zero" test would let it
    // through. The table expects NaN to be refused with the same code as a negative number.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double resistance;
        double deadSpace;
        int32_t code;
    };
    // Rows with several bad values show the order: name, then resistance, then dead space. Zero is
    // allowed for both numbers, as the last row shows.
    const Case cases[] = {
        {"", -1.0, -1.0, QVXWorkstation::NameMissing},
        {"A", -0.1, -1.0, QVXWorkstation::ExternalResistanceNegative},
        {"A", notANumber, 0.0, QVXWorkstation::ExternalResistanceNegative},
        {"A", 0.0, -0.1, QVXWorkstation::ExternalDeadSpaceNegative},
        {"A", 0.0, notANumber, QVXWorkstation::ExternalDeadSpaceNegative},
        {"A", 0.0, 0.0, 0},
    };
    // Empty but not null, so the port check runs even though no external device can be found.
    const QVXExternalDeviceCollection devices;
    for (const Case& test : cases)
    {
        QVXWorkstation workstation;
        workstation.SetName(test.name);
        workstation.SetExternalResistance(test.resistance);
        workstation.SetExternalDeadSpace(test.deadSpace);
        // A name is checked before the ports, which all share port 1 here.
        workstation.GetHardware().SetHardwareID(1);
        workstation.SetWeathermanType(1);
        // The analyzer and the weather station are both in use on port 1, so the row without an
        // error of its own ends in PortUsedTwice. The other rows must report their own error
        // first.
        const int32_t expected = test.code == 0 ? QVXWorkstation::PortUsedTwice : test.code;
        EXPECT_EQ(CodeOf(workstation, &devices), expected) << test.name << " " << test.resistance;
        // Without a device list the shared port goes unnoticed, and the last row gives 0.
        EXPECT_EQ(CodeOf(workstation, nullptr), test.code) << test.name << " " << test.resistance;
    }
}

TEST(QVXWorkstation, SharedPortsCountOnlyForDevicesWithASerialPort)
{
    // A bike, a treadmill, a treadmill without a serial port, and a device
    // with the id that means "none".
    const QVXExternalDeviceCollection devices =
        DevicesWithBaudRates({{1, 9600}, {2, 19200}, {3, 0}, {0, 9600}});

    QVXWorkstation workstation = NamedWorkstation();
    workstation.SetComPortBike(4);
    workstation.SetComPortTreadmill(4);
    workstation.SetBikeID(1);
    workstation.SetTreadmillID(2);
    // Bike 1 and treadmill 2 both have a baud rate and both use port 4.
    EXPECT_EQ(CodeOf(workstation, &devices), QVXWorkstation::PortUsedTwice);

    // Device 3 has baud rate 0, so port 4 is left to the bike.
    workstation.SetTreadmillID(3);
    EXPECT_EQ(CodeOf(workstation, &devices), 0);

    workstation.SetTreadmillID(8); // not among the devices
    EXPECT_EQ(CodeOf(workstation, &devices), 0);

    // The list does hold a device with ID 0 and a baud rate, but 0 means that nothing is assigned
    // and must not be looked up.
    workstation.SetTreadmillID(0); // no treadmill assigned
    EXPECT_EQ(CodeOf(workstation, &devices), 0);

    workstation.SetTreadmillID(2);
    // Both devices count again, but on ports 4 and 5, so there is no conflict.
    workstation.SetComPortTreadmill(5);
    EXPECT_EQ(CodeOf(workstation, &devices), 0);

    // Without the devices the ports are not looked at.
    workstation.SetComPortTreadmill(4);
    EXPECT_EQ(CodeOf(workstation, nullptr), 0);
}

TEST(QVXWorkstation, AnalyzerAndWeatherStationCountOnlyWhenPresent)
{
    const QVXExternalDeviceCollection devices = DevicesWithBaudRates({{6, 9600}});
    QVXWorkstation workstation = NamedWorkstation();
    workstation.SetECGID(6); // ECG on port 1, like the analyzer and the weather station
    EXPECT_EQ(CodeOf(workstation, &devices), 0);

    // A nonzero hardware ID puts the analyzer in use, and its default port 1 now clashes with that
    // of the ECG.
    workstation.GetHardware().SetHardwareID(3);
    EXPECT_EQ(CodeOf(workstation, &devices), QVXWorkstation::PortUsedTwice);
    // Takes the analyzer out again, so that the next conflict can come from the weather station
    // alone.
    workstation.GetHardware().SetHardwareID(0);

    workstation.SetWeathermanType(1);
    EXPECT_EQ(CodeOf(workstation, &devices), QVXWorkstation::PortUsedTwice);
}

TEST(QVXWorkstation, PortsOutsideOneTo255AreNeverCounted)
{
    const QVXExternalDeviceCollection devices = DevicesWithBaudRates({{1, 9600}, {2, 9600}, {3, 9600}});
    // Covers the values just outside the range, 0 and 256, and some far beyond it. In each round
    // four devices in use share the port, which would be a conflict for any port from 1 to 255.
    for (int32_t port : {0, -1, 256, 1000, std::numeric_limits<int32_t>::min()})
    {
        QVXWorkstation workstation = NamedWorkstation();
        workstation.GetHardware().SetHardwareID(1);
        workstation.SetComPort(port);
        workstation.SetBikeID(1);
        workstation.SetComPortBike(port);
        workstation.SetPulseOximeterID(2);
        workstation.SetComPortPulseOximeter(port);
        workstation.SetWeathermanType(1);
        workstation.SetComPortWeatherman(port);
        EXPECT_EQ(CodeOf(workstation, &devices), 0) << port;
    }

    // 255 is the last port that counts, so two devices sharing it must still be reported.
    QVXWorkstation highest = NamedWorkstation();
    highest.SetHRMonitorID(1);
    highest.SetComPortHRMonitor(255);
    highest.SetBPCuffID(3);
    highest.SetComPortBPCuff(255);
    EXPECT_EQ(CodeOf(highest, &devices), QVXWorkstation::PortUsedTwice);
}
