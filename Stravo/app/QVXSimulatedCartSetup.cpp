/*
 * Fills a SQLite patient database with simulated ergometers and exercise scripts, and looks those
 * ergometers up again by type and driver. The device step inserts each missing device with its
 * channels in a transaction of its own. The script step runs only when the script and protocol
 * collections both come back empty, and saves a script's parts before the script itself. The two
 * steps do not depend on each other: a failure in one does not keep the other from running, but it
 * does make the overall result false.
 */
#include "QVXSimulatedCartSetup.h"

#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXExProtocol.h"
#include "QVXExProtocolStage.h"
#include "QVXExProtocolsCollection.h"
#include "QVXExternalDevice.h"
#include "QVXExternalDeviceCollection.h"
#include "QVXGXScript.h"
#include "QVXGXScriptsCollection.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace QVXSimulatedCartSetup;

// Script types and protocol device types as the exercise screen reads them.
constexpr int SCRIPT_BIKE = 0;
constexpr int SCRIPT_TREADMILL = 4;
constexpr int PROTOCOL_TREADMILL = 0;
constexpr int PROTOCOL_BIKE = 1;
constexpr int STAGE_RECOVERY = 2;
// Layout records: breath by breath and summary.
constexpr int CONFIG_BREATHS = 1;
constexpr int CONFIG_SUMMARY = 2;
// The variables the device channels bound.
constexpr int VAR_GRADE = 1070;
constexpr int VAR_SPEED = 1072;
constexpr int VAR_WORK = 1073;
constexpr int VAR_RPM = 1132;
constexpr int SERIAL_BAUD = 9600;

// One variable a device carries and the range stored for it, in the unit of that variable.
struct Channel
{
    int variableId;
    double minimum;
    double maximum;
};

// A device row together with its channel rows. The driver name matters beyond storage, because the
// lookup compares it to recognise the row on later runs.
struct Device
{
    const char* name;
    int type;
    const char* driver;
    std::vector<Channel> channels;
};

// A cycle ramp of 25 W a minute after a minute's freewheel, four minutes of
// recovery; a treadmill ramp walking at 3 mph to 12 METs over ten minutes.
constexpr double BIKE_RAMP_WATTS_PER_MINUTE = 25.0;
constexpr int RECOVERY_SECONDS = 240;
constexpr double TREADMILL_WALKING_MPH = 3.0;
// A protocol keeps its speeds in km/h.
constexpr double KPH_PER_MPH = 1.609344;
constexpr double TREADMILL_TARGET_METS = 12.0;
constexpr int TREADMILL_RAMP_SECONDS = 600;
// Breath limits of an exercise test.
constexpr double MINIMUM_RER = 0.5;
constexpr double MAXIMUM_RER = 2.0;

// Inserts the device row first, since each channel row needs the id that the insert hands back. It
// opens no transaction itself: a false return may leave the device row and some channels written,
// so the caller must roll back.
bool StoreDevice(QVXDbConnection& database, const Device& device)
{
    int64_t id = 0;
    if (!database.ExecuteInsert("INSERT INTO ExternalDevice (ExternalDeviceName, ExternalDeviceType, "
                                "ExternalDeviceDLL, ExternalDeviceBaudRate) VALUES (?, ?, ?, ?)",
                                {QVXDbValue::Text(device.name), QVXDbValue::Int32(device.type),
                                 QVXDbValue::Text(device.driver), QVXDbValue::Int32(SERIAL_BAUD)},
                                "ExternalDeviceID", id))
        return false;
    for (const Channel& channel : device.channels)
        if (!database.Execute(
                "INSERT INTO ExternalDeviceChannel (ExternalDeviceID, ExternalDeviceChannelMin, "
                "ExternalDeviceChannelMax, ParamsDefID) VALUES (?, ?, ?, ?)",
                {QVXDbValue::Int64(id), QVXDbValue::Double(channel.minimum),
                 QVXDbValue::Double(channel.maximum), QVXDbValue::Int32(channel.variableId)}))
            return false;
    return true;
}

bool StoreDevices(QVXDataStore& dataStore)
{
    QVXDbConnection* database = dataStore.GetPatientDatabase();
    if (database == nullptr)
        return false;
    const Device devices[] = {
        {"Simulated bike", DEVICE_TYPE_BIKE, BIKE_DRIVER, {{VAR_WORK, 0.0, 400.0}, {VAR_RPM, 0.0, 120.0}}},
        {"Simulated treadmill",
         DEVICE_TYPE_TREADMILL,
         TREADMILL_DRIVER,
         {{VAR_SPEED, 0.0, 20.0}, {VAR_GRADE, 0.0, 25.0}}},
    };
    bool stored = true;
    for (const Device& device : devices)
    {
        // A device already present is skipped before a transaction is opened, so repeated starts
        // add no second row for it.
        if (FindSimulatedDevice(dataStore, device.type) != 0)
            continue;
        if (!database->BeginTransaction())
            return false;
        // The commit stands on the left of && so that it runs even when an earlier device has
        // failed; with the operands swapped, that failure would leave this transaction open.
        if (StoreDevice(*database, device))
            stored = database->CommitTransaction() && stored;
        else
        {
            // Drops the half-written device, then goes on: a bike that fails does not keep the
            // treadmill from being stored.
            database->RollbackTransaction();
            stored = false;
        }
    }
    return stored;
}

QVXExProtocol BikeRamp()
{
    QVXExProtocol ramp;
    ramp.SetName(BIKE_PROTOCOL);
    ramp.SetDeviceType(PROTOCOL_BIKE);
    ramp.SetRamp(true);
    ramp.SetRampWatts(BIKE_RAMP_WATTS_PER_MINUTE);
    ramp.SetAvailable(true);
    return ramp;
}

QVXExProtocol TreadmillRamp()
{
    QVXExProtocol ramp;
    ramp.SetName(TREADMILL_PROTOCOL);
    ramp.SetDeviceType(PROTOCOL_TREADMILL);
    ramp.SetRamp(true);
    // The constant is in mph, so it is converted here: 3.0 * 1.609344 gives 4.828032 km/h.
    ramp.SetRampSpeed(TREADMILL_WALKING_MPH * KPH_PER_MPH);
    ramp.SetRampMETs(TREADMILL_TARGET_METS);
    ramp.SetRampTime(TREADMILL_RAMP_SECONDS);
    ramp.SetAvailable(true);
    return ramp;
}

// Takes the protocol by value, because the recovery stage is appended to it here. The order is
// protocol, breath limits, both layouts, then the script that holds them all; the first failed
// store ends the sequence with false, and the parts stored before it remain.
bool StoreScript(QVXDataStore& dataStore, const char* name, int scriptType, QVXExProtocol protocol)
{
    QVXExProtocolStage recovery;
    recovery.SetStageType(STAGE_RECOVERY);
    recovery.SetStageIndex(1);
    recovery.SetDuration(RECOVERY_SECONDS);
    // The stage has to be appended before the protocol is stored and copied into the script, or
    // both would lack the recovery.
    protocol.GetStages().Append(recovery);
    if (dataStore.Store(&protocol) != DS_STORE_SUCCESS)
        return false;
    QVXGXScript script;
    script.SetName(name);
    script.SetScriptType(scriptType);
    script.SetAvailable(true);
    // Exactly one ergometer input follows from the script type: for SCRIPT_BIKE the bike input is
    // true and the treadmill input false. Heart rate is on for either type.
    script.SetGXInput(QVXGXScript::BikeInput, scriptType == SCRIPT_BIKE);
    script.SetGXInput(QVXGXScript::TreadmillInput, scriptType == SCRIPT_TREADMILL);
    script.SetGXInput(QVXGXScript::HeartRateInput, true);
    script.GetDefExProtocol() = protocol;
    // A reference into the script, so the name and limits set below are the script's own. For the
    // script "Bike" the limits are named "Bike exercise".
    QVXBreathThreshold& limits = script.GetBreathThreshold();
    limits.SetName(std::string(name) + " exercise");
    limits.SetMinRER(MINIMUM_RER);
    limits.SetMaxRER(MAXIMUM_RER);
    limits.SetActive(true);
    if (dataStore.Store(&limits) != DS_STORE_SUCCESS)
        return false;
    // The pointers lead to the script's own layout objects, so naming and storing them in the loop
    // changes the script and not copies.
    const std::pair<QVXConfig*, int> layouts[] = {{&script.GetDefBxBConfig(), CONFIG_BREATHS},
                                                  {&script.GetDefSummaryConfig(), CONFIG_SUMMARY}};
    for (const auto& [layout, type] : layouts)
    {
        layout->SetName(name);
        layout->SetType(type);
        if (dataStore.Store(layout) != DS_STORE_SUCCESS)
            return false;
    }
    return dataStore.Store(&script) == DS_STORE_SUCCESS;
}

bool StoreScripts(QVXDataStore& dataStore)
{
    // A database that holds either is the site's own set-up.
    QVXGXScriptsCollection scripts;
    dataStore.Load(&scripts);
    QVXExProtocolsCollection protocols;
    dataStore.Load(&protocols);
    // One script or one protocol of any kind is enough to leave the database alone, and that
    // counts as success.
    if (scripts.GetCount() != 0 || protocols.GetCount() != 0)
        return true;
    // Both results are taken before they are combined, so a failed bike script does not
    // short-circuit the treadmill script.
    const bool bike = StoreScript(dataStore, "Bike", SCRIPT_BIKE, BikeRamp());
    const bool treadmill = StoreScript(dataStore, "Treadmill", SCRIPT_TREADMILL, TreadmillRamp());
    return bike && treadmill;
}
} // namespace

bool QVXSimulatedCartSetup::StoreMissing(QVXDataStore& dataStore)
{
    const QVXDbConnection* database = dataStore.GetPatientDatabase();
    // Having nothing to do is reported as success: no database, or a backend other than SQLite,
    // returns true without writing.
    if (database == nullptr || database->GetBackend() != QVXDbBackend::SQLite)
        return true;
    const bool devices = StoreDevices(dataStore);
    const bool scripts = StoreScripts(dataStore);
    return devices && scripts;
}

// Returns the first row whose type and driver both match, so a real bike with another driver is
// passed over. A failed load also gives 0, the same answer as no match. Any type other than
// DEVICE_TYPE_BIKE is compared with the treadmill driver.
int QVXSimulatedCartSetup::FindSimulatedDevice(const QVXDataStore& dataStore, int deviceType)
{
    QVXExternalDeviceCollection devices;
    if (dataStore.Load(&devices) != DS_LOAD_SUCCESS)
        return 0;
    const char* driver = deviceType == DEVICE_TYPE_BIKE ? BIKE_DRIVER : TREADMILL_DRIVER;
    for (int index = 0; index < devices.GetCount(); ++index)
    {
        const QVXExternalDevice* device = devices.GetItemAs(index);
        if (device->GetType() == deviceType && device->GetDLL() == driver)
            return device->GetID();
    }
    return 0;
}
