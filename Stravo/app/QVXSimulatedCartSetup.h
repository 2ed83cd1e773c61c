#pragma once

class QVXDataStore;

// What the exercise test needs on the simulated cart beyond what a first
// start gives every database: the simulated bike and treadmill (the driver
// libraries of the suite's driver folder) and a "Bike" and a "Treadmill"
// script, each with a ramp protocol. On a real cart these are the site's
// own set-up; nothing here is stored unless the workstation runs on a
// simulated analyzer, and never into a shared database.
namespace QVXSimulatedCartSetup
{
// External-device types of the device rows.
constexpr int DEVICE_TYPE_BIKE = 1;
constexpr int DEVICE_TYPE_TREADMILL = 2;

constexpr const char* BIKE_DRIVER = "QVXErgometerSimBike.so";
constexpr const char* TREADMILL_DRIVER = "QVXErgometerSimTreadmill.so";
constexpr const char* BIKE_PROTOCOL = "Ramp 25 W/min";
constexpr const char* TREADMILL_PROTOCOL = "Ramp 10 min";

// Stores the device rows the database lacks (a row of the same driver
// counts as there) and, into a database that holds no exercise script and
// no exercise protocol, the two scripts with their protocols, breath
// limits and table layouts. False when a store failed (the data store says
// why); what was stored stays.
bool StoreMissing(QVXDataStore& dataStore);

// The id of the simulated device of the type in the database; 0 when it
// holds none.
int FindSimulatedDevice(const QVXDataStore& dataStore, int deviceType);
} // namespace QVXSimulatedCartSetup
