/*
 * Runs a table of devices as one instrument: callers name a channel, output or switch and the
 * first device that has it answers. Sampling is a loop with one thread: StartSampling signals it,
 * RunWaitCycle waits for the devices and publishes the smallest sample count, WaitForDataReady
 * updates the channels, and DataAcknowledged steps on and signals again when the samples run out.
 * Channels must be activated before sampling starts. With a playback file set the thread is not
 * started, and PlaybackDataBlock feeds the devices instead. Settings are loaded at construction
 * and stored at destruction.
 */
#include "QVXVKTRBoss.h"

#include "KRPDevHdrSettings.h"
#include "KRPFileHdrSettings.h"
#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXKRPFile.h"
#include "QVXSerialComm.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXVKTRFactory.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include <algorithm>

namespace
{
constexpr const char* BOSS_KEY_PATH = "SOFTWARE\\Velorant\\VKTRBoss";
constexpr const char* BOSS_DEBUG_FILE = "C:/VKTRBossDbg.txt";
constexpr const char* SAMPLE_DEBUG_FILE = "C:/VKTRBossSampleDbg.txt";
constexpr int DEVICE_MASK_BITS = 32;
// Device masks are 32 bits wide, so no boss holds more devices than that.
constexpr int MAXIMUM_PLAYBACK_DEVICES = DEVICE_MASK_BITS;

// Switches that must be off before the key switch is turned on, in order.
struct Interlock
{
    int switchId;
    std::vector<int> partners;
};

// The pairs are listed from both sides, so turning on either switch turns off the other; a new
// entry needs its counterpart too. The five CPX switches exclude each other. The Prox, Dist and
// DLCO valves each exclude the pump but not one another, so they may be on together.
const std::vector<Interlock>& Interlocks()
{
    static const std::vector<Interlock> interlocks = {
        {IOSW_DLCOGasSelect, {IOSW_O2GasSelect}},
        {IOSW_O2GasSelect, {IOSW_DLCOGasSelect}},
        {IOSW_CPXCalGas, {IOSW_CPXRefGas, IOSW_CPXAir, IOSW_CPXElevCO2, IOSW_CPXSpanGas}},
        {IOSW_CPXRefGas, {IOSW_CPXCalGas, IOSW_CPXAir, IOSW_CPXElevCO2, IOSW_CPXSpanGas}},
        {IOSW_PatValveProx, {IOSW_PatValvePump}},
        {IOSW_PatValveDist, {IOSW_PatValvePump}},
        {IOSW_PatValveDLCO, {IOSW_PatValvePump}},
        {IOSW_PatValvePump, {IOSW_PatValveProx, IOSW_PatValveDist, IOSW_PatValveDLCO}},
        {IOSW_CPXSpanGas, {IOSW_CPXCalGas, IOSW_CPXRefGas, IOSW_CPXAir, IOSW_CPXElevCO2}},
        {IOSW_CPXAir, {IOSW_CPXCalGas, IOSW_CPXRefGas, IOSW_CPXElevCO2, IOSW_CPXSpanGas}},
        {IOSW_CPXElevCO2, {IOSW_CPXCalGas, IOSW_CPXRefGas, IOSW_CPXAir, IOSW_CPXSpanGas}},
    };
    return interlocks;
}

QVXSettingsKey OpenBossKey()
{
    return QVXSettingsKey::Create(QVXMachineSettings(), BOSS_KEY_PATH);
}
} // namespace

// An empty maker is replaced by the standard factory, so CreateDevice can call m_maker without a
// test. The debug ring gets its lines here whether or not debugging is on, so it can be switched
// on later.
QVXVKTRBoss::QVXVKTRBoss(QVXVKTRMaker maker, Timeouts timeouts)
    : m_maker(maker ? std::move(maker) : QVXVKTRMaker(QVXCreateVKTR)), m_timeouts(timeouts)
{
    LoadRegistry();
    m_debugLog.SetCapacity(DEBUG_LOG_LINES);
}

// The order matters: the thread must be out of its loop before a device is deleted, the logs are
// written after the thread has been joined, and a device's settings are stored while the device
// still exists. m_shuttingDown is set before the request event, because the thread looks at it as
// soon as it wakes.
QVXVKTRBoss::~QVXVKTRBoss()
{
    m_file = nullptr;
    m_shuttingDown = true;
    if (m_threadRunning)
    {
        // A wait cycle in progress ends at once, so the thread never waits
        // on a device that is about to be deleted.
        for (Slot& slot : m_slots)
            if (slot.device && slot.device->GetIOMan() != nullptr)
                slot.device->GetIOMan()->StopSampling();
        m_acknowledgeEvent.Reset();
        m_requestEvent.Set();
        m_acknowledgeEvent.Wait(m_timeouts.threadAckMs);
    }
    // A thread object must be joined before it is destroyed, or the program is terminated. No
    // thread exists if sampling was never started outside playback.
    if (m_samplingThread.joinable())
        m_samplingThread.join();
    if (m_loggingOn)
        WriteLog();
    if (m_debugOn)
        m_debugLog.WriteToFile(QVXLogFilePath(BOSS_DEBUG_FILE));
    StoreRegistry();
    for (int index = 0; index < int(m_slots.size()); ++index)
    {
        StoreDeviceRegistry(index);
        m_slots[size_t(index)].device.reset();
        m_slots[size_t(index)].activeChannels = 0;
    }
}

void QVXVKTRBoss::SetDebugOn(bool on)
{
    m_debugOn = on;
}

std::string QVXVKTRBoss::GetLogFilePath() const
{
    return QVXLogFilePath(m_logSettings.GetFilename());
}

void QVXVKTRBoss::WriteLog() const
{
    m_log.WriteToFile(GetLogFilePath());
}

void QVXVKTRBoss::Log(const std::string& line)
{
    if (m_loggingOn)
        m_log.AddLine(line);
}

void QVXVKTRBoss::DebugLog(const std::string& line)
{
    if (m_debugOn)
        m_debugLog.AddLine(line);
}

// Checks for callers that pass an index of their own, where a wrong one is worth a report. An
// index in range may still belong to an empty slot, so CheckedDevice can return null without a
// report.
bool QVXVKTRBoss::IsValidIndex(int deviceIndex) const
{
    if (deviceIndex >= 0 && deviceIndex < int(m_slots.size()))
        return true;
    QVX_REPORT("Invalid device index: %d.", deviceIndex);
    return false;
}

QVXVKTR* QVXVKTRBoss::CheckedDevice(int deviceIndex) const
{
    return IsValidIndex(deviceIndex) ? m_slots[size_t(deviceIndex)].device.get() : nullptr;
}

// The quiet lookup. The Find functions return -1 when no device fits, and passing that here gives
// null without a report, so a lookup by channel, output or switch can simply be chained.
QVXVKTR* QVXVKTRBoss::GetDevice(int deviceIndex) const
{
    if (deviceIndex < 0 || deviceIndex >= int(m_slots.size()))
        return nullptr;
    return m_slots[size_t(deviceIndex)].device.get();
}

// Device table

int QVXVKTRBoss::CreateDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port)
{
    // The first empty slot is used again before the table grows: with devices 0 and 2 attached,
    // the next one becomes 1. The maker runs before the table is resized, so a failure leaves the
    // table as it was.
    int index = 0;
    while (index < int(m_slots.size()) && m_slots[size_t(index)].device)
        ++index;
    std::unique_ptr<QVXVKTR> device = m_maker(type, port, index);
    if (!device)
        return -1;
    // A new device takes over the environment and sample frequency that the others were given
    // earlier.
    device->SetEnvironment(m_envSettings.GetTempDegC(), m_envSettings.GetBarommHg(),
                           m_envSettings.GetRHumPct());
    device->SetSampleFrequency(m_sampleFrequency);
    if (index == int(m_slots.size()))
        m_slots.resize(size_t(index) + 1);
    m_slots[size_t(index)].device = std::move(device);
    m_slots[size_t(index)].activeChannels = 0;
    Log(QVXFormat("%s %s attached as Dev%d", m_stopwatch.FormatElapsed(3).c_str(),
                  GetHwTypeName(type, true).c_str(), index));
    return index;
}

int QVXVKTRBoss::AttachDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port)
{
    if (m_file != nullptr)
        QVX_REPORT("Cannot attach device during record/playback!");
    // Playback calls CreateDevice directly, because a file is already set by then and attaching
    // here would raise the report.
    return CreateDevice(type, port);
}

void QVXVKTRBoss::DetachDevice(int deviceIndex)
{
    if (m_file != nullptr)
        QVX_REPORT("Cannot detach device during record/playback!");
    if (!IsValidIndex(deviceIndex) || !m_slots[size_t(deviceIndex)].device)
        return;
    StoreDeviceRegistry(deviceIndex);
    DisconnectDevice(deviceIndex);
    // The slot stays in the table, empty, so the indexes of the other devices do not shift. Loops
    // over the slots must therefore test the device pointer.
    m_slots[size_t(deviceIndex)].device.reset();
    m_slots[size_t(deviceIndex)].activeChannels = 0;
    Log(QVXFormat("%s Dev%d detached", m_stopwatch.FormatElapsed(3).c_str(), deviceIndex));
}

void QVXVKTRBoss::DetachAllDevices()
{
    if (m_file != nullptr)
        QVX_REPORT("Cannot detach device during record/playback!");
    for (int index = 0; index < int(m_slots.size()); ++index)
        DetachDevice(index);
}

bool QVXVKTRBoss::ConnectDevice(int deviceIndex)
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    if (device == nullptr)
        return false;
    bool wasConnected = device->IsConnected();
    bool connected = device->Connect();
    // The stored settings are loaded only on the step from unconnected to connected. Connecting
    // again must not overwrite values changed since, and a playback runs without loading them.
    if (!connected || wasConnected || IsPlayingBack())
        return connected;
    LoadDeviceRegistry(deviceIndex);
    if (m_loggingOn)
    {
        HARDWARE_TYPE type = device->GetHwType();
        HARDWARE_COM_PORT port = device->GetPort();
        std::string description = GetHwTypeName(type, false);
        int tab = device->GetDevSpecInt(HWS_HwTab);
        // A positive tab number takes the place of the serial number range in the description; tab
        // 7 is shown as "-007".
        std::string range = GetSerialNumberRange(type, port != 0);
        if (tab > 0)
            description += QVXFormat("-%.3d", tab);
        else if (!range.empty())
            description += "-" + range;
        if (port != 0)
            description += " " + GetComPortName(port);
        std::string serial = device->GetDevSpecString(HWS_HwSerialNum);
        if (!serial.empty())
            description += " " + serial;
        Log(QVXFormat("%s Dev%d %s is connected", m_stopwatch.FormatElapsed(3).c_str(), deviceIndex,
                      description.c_str()));
    }
    if (m_debugOn)
    {
        // In debug mode the device's setup is also written to a small recording of its own.
        // Close(false) is needed to keep it, since the destructor removes a recording that is
        // still open.
        QVXKRPFile dump;
        if (dump.OpenForRecording(QVXLogFilePath(QVXFormat("C:/VKTR%dSetup.krp", deviceIndex))))
        {
            device->RecordHeadersIfRecording(&dump);
            dump.Close(false);
        }
    }
    return connected;
}

void QVXVKTRBoss::DisconnectDevice(int deviceIndex)
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    if (device == nullptr)
        return;
    // The total counts the channels of all devices, so an active channel on one device blocks
    // disconnecting another. DeactivateAllChannels brings it back to 0.
    if (m_activeChannelTotal >= 1)
    {
        QVX_REPORT("Cannot detach a VKTR device while channels are active!");
        return;
    }
    if (device->IsConnected())
        device->Disconnect();
}

HARDWARE_TYPE QVXVKTRBoss::GetDeviceHwType(int deviceIndex) const
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    return device != nullptr ? device->GetHwType() : HARDWARE_TYPE_None;
}

std::string QVXVKTRBoss::GetDeviceNames(int deviceMask) const
{
    std::string names;
    for (int index = 0; index < int(m_slots.size()) && index < DEVICE_MASK_BITS; ++index)
    {
        // Bit n stands for device n, so a mask of 5 names devices 0 and 2. The unsigned type makes
        // bit 31 usable like the others. An empty slot whose bit is set still yields a line, with
        // the name for no hardware type.
        if ((uint32_t(deviceMask) & (1u << index)) == 0)
            continue;
        QVXVKTR* device = m_slots[size_t(index)].device.get();
        names += GetHwTypeName(device != nullptr ? device->GetHwType() : HARDWARE_TYPE_None, true) + "\n";
    }
    return names;
}

bool QVXVKTRBoss::IsDevicePortInUse(int deviceMask) const
{
    for (int index = 0; index < int(m_slots.size()) && index < DEVICE_MASK_BITS; ++index)
    {
        const QVXVKTR* device = m_slots[size_t(index)].device.get();
        if ((uint32_t(deviceMask) & (1u << index)) != 0 && device != nullptr &&
            QVXSerialComm::IsPortInUse(int(device->GetPort())))
            return true;
    }
    return false;
}

bool QVXVKTRBoss::WriteHardwareSetup(int deviceIndex)
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    return device != nullptr && device->WriteHardwareSetup();
}

// Device-specific settings

bool QVXVKTRBoss::GetDevSpecBool(int deviceIndex, int id) const
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    return device != nullptr && device->GetDevSpecBool(id);
}

int QVXVKTRBoss::GetDevSpecInt(int deviceIndex, int id) const
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    return device != nullptr ? device->GetDevSpecInt(id) : 0;
}

void QVXVKTRBoss::SetDevSpecInt(int deviceIndex, int id, int value)
{
    if (QVXVKTR* device = CheckedDevice(deviceIndex))
        device->SetDevSpecInt(id, value);
}

void QVXVKTRBoss::SetDevSpecIntAll(int id, int value)
{
    // Empty slots are harmless here: their index is valid, so SetDevSpecInt finds no device and
    // does nothing, without a report.
    for (int index = 0; index < int(m_slots.size()); ++index)
        SetDevSpecInt(index, id, value);
}

double QVXVKTRBoss::GetDevSpecDouble(int deviceIndex, int id) const
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    return device != nullptr ? device->GetDevSpecDouble(id) : 0.0;
}

void QVXVKTRBoss::SetDevSpecDouble(int deviceIndex, int id, double value)
{
    if (QVXVKTR* device = CheckedDevice(deviceIndex))
        device->SetDevSpecDouble(id, value);
}

std::string QVXVKTRBoss::GetDevSpecString(int deviceIndex, int id) const
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    return device != nullptr ? device->GetDevSpecString(id) : std::string();
}

void QVXVKTRBoss::SetDevSpecString(int deviceIndex, int id, const std::string& text)
{
    if (QVXVKTR* device = CheckedDevice(deviceIndex))
        device->SetDevSpecString(id, text);
}

QVXOleDateTime QVXVKTRBoss::GetDevSpecDateTime(int deviceIndex, int id) const
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    // The all-zero date stands for "no device", as 0, 0.0 and the empty string do in the other
    // getters.
    return device != nullptr ? device->GetDevSpecDateTime(id) : QVXOleDateTime(0, 0, 0, 0, 0, 0);
}

void QVXVKTRBoss::SetDevSpecDateTime(int deviceIndex, int id, const QVXOleDateTime& value)
{
    if (QVXVKTR* device = CheckedDevice(deviceIndex))
        device->SetDevSpecDateTime(id, value);
}

void QVXVKTRBoss::GetDevSpecIntArray(int deviceIndex, int id, std::vector<int32_t>& values) const
{
    // Cleared first so that a missing device leaves an empty list and not the caller's old values.
    values.clear();
    if (QVXVKTR* device = CheckedDevice(deviceIndex))
        device->GetDevSpecIntArray(id, values);
}

void QVXVKTRBoss::SetDevSpecIntArray(int deviceIndex, int id, const std::vector<int32_t>& values)
{
    if (QVXVKTR* device = CheckedDevice(deviceIndex))
        device->SetDevSpecIntArray(id, values);
}

// Environment and sample frequency

void QVXVKTRBoss::GetEnvironment(double& temperature, double& pressure, double& humidity) const
{
    temperature = m_envSettings.GetTempDegC();
    pressure = m_envSettings.GetBarommHg();
    humidity = m_envSettings.GetRHumPct();
}

int QVXVKTRBoss::SetEnvironment(double temperature, double pressure, double humidity)
{
    // The boss keeps its own copy as well, since CreateDevice passes it to later devices and
    // WriteFileHeaders records it.
    m_envSettings.SetTempDegC(temperature);
    m_envSettings.SetBarommHg(pressure);
    m_envSettings.SetRHumPct(humidity);
    for (Slot& slot : m_slots)
        if (slot.device)
            slot.device->SetEnvironment(temperature, pressure, humidity);
    return int(m_slots.size());
}

int QVXVKTRBoss::FindDeviceWithEnvSensor(int kind) const
{
    for (int index = 0; index < int(m_slots.size()); ++index)
        if (m_slots[size_t(index)].device && m_slots[size_t(index)].device->HasEnvSensor(kind))
            return index;
    return -1;
}

// Each kind of value comes from the first device with a sensor for it, and a device that serves
// several kinds is read once. With temperature on device 0 and pressure and humidity on device 1
// there are two reads, the second filling both values.
bool QVXVKTRBoss::UpdateEnvironmentFromDevices()
{
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    // Starting from the current settings means that a kind without a sensor keeps its value when
    // SetEnvironment is called at the end.
    GetEnvironment(temperature, pressure, humidity);
    int temperatureDevice = FindDeviceWithEnvSensor(0);
    int pressureDevice = FindDeviceWithEnvSensor(1);
    int humidityDevice = FindDeviceWithEnvSensor(2);
    int devicesRead = 0;
    bool allRead = true;
    double scratchTemperature = 0.0, scratchPressure = 0.0, scratchHumidity = 0.0;
    if (temperatureDevice >= 0)
    {
        if (m_slots[size_t(temperatureDevice)].device->ReadEnvironment(temperature, scratchPressure,
                                                                       scratchHumidity))
        {
            ++devicesRead;
            if (pressureDevice == temperatureDevice)
                pressure = scratchPressure;
            if (humidityDevice == temperatureDevice)
                humidity = scratchHumidity;
        }
        else
            allRead = false;
    }
    if (pressureDevice >= 0 && pressureDevice != temperatureDevice)
    {
        if (m_slots[size_t(pressureDevice)].device->ReadEnvironment(scratchTemperature, pressure,
                                                                    scratchHumidity))
        {
            ++devicesRead;
            if (humidityDevice == pressureDevice)
                humidity = scratchHumidity;
        }
        else
            allRead = false;
    }
    // Both comparisons are needed: if either earlier device also has the humidity sensor, its read
    // has already supplied the value or has failed and is not repeated.
    if (humidityDevice >= 0 && humidityDevice != temperatureDevice && humidityDevice != pressureDevice)
    {
        if (m_slots[size_t(humidityDevice)].device->ReadEnvironment(scratchTemperature, scratchPressure,
                                                                    humidity))
            ++devicesRead;
        else
            allRead = false;
    }
    // One successful read is enough to pass the values on to the devices, but true is returned
    // only if no read failed. A false result can thus still mean changed settings.
    if (devicesRead > 0)
        SetEnvironment(temperature, pressure, humidity);
    return allRead && devicesRead > 0;
}

int QVXVKTRBoss::GetMainDeviceSampleRate() const
{
    QVXVKTR* main = GetDevice(0);
    if (main == nullptr)
    {
        QVX_REPORT("Main device not connected!");
        return 0;
    }
    return main->GetDeviceSampleRate();
}

void QVXVKTRBoss::SetSampleFrequency(int hz)
{
    // A running acquisition was started at the old rate, so the change is refused and neither the
    // stored rate nor the devices are touched.
    if (m_sampling)
    {
        QVX_REPORT("Can't change sample frequency while sampling!");
        return;
    }
    m_sampleFrequency = hz;
    for (Slot& slot : m_slots)
        if (slot.device)
            slot.device->SetSampleFrequency(hz);
}

// Registry

bool QVXVKTRBoss::LoadRegistry()
{
    QVXSettingsKey key = OpenBossKey();
    if (!key.IsValid())
        return false;
    bool loaded = m_envSettings.LoadRegistry(key);
    // The call stands before "&& loaded" so that the log settings are read even when the
    // environment settings failed.
    loaded = m_logSettings.LoadRegistry(key) && loaded;
    key.Close();
    // Logging needs both room for at least one line and a file name to write to. Setting the
    // capacity afterwards also empties the log.
    m_loggingOn = m_logSettings.GetMaxEntries() >= 1 && !m_logSettings.GetFilename().empty();
    m_log.SetCapacity(std::max(0, m_logSettings.GetMaxEntries()));
    return loaded;
}

bool QVXVKTRBoss::StoreRegistry()
{
    QVXSettingsKey key = OpenBossKey();
    if (!key.IsValid())
        return false;
    bool stored = m_envSettings.StoreRegistry(key);
    stored = m_logSettings.StoreRegistry(key) && stored;
    key.Close();
    return stored;
}

bool QVXVKTRBoss::LoadDeviceRegistry(int deviceIndex)
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    if (device == nullptr)
        return false;
    QVXSettingsKey key = OpenBossKey();
    return key.IsValid() && device->LoadRegistry(key);
}

bool QVXVKTRBoss::StoreDeviceRegistry(int deviceIndex)
{
    QVXVKTR* device = CheckedDevice(deviceIndex);
    if (device == nullptr)
        return false;
    QVXSettingsKey key = OpenBossKey();
    return key.IsValid() && device->StoreRegistry(key);
}

// Channels

int QVXVKTRBoss::FindDeviceForChannel(int channelId) const
{
    // The lowest index wins when several devices have the channel. Callers that mean a certain
    // device use the OnDevice variants.
    for (int index = 0; index < int(m_slots.size()); ++index)
        if (m_slots[size_t(index)].device && m_slots[size_t(index)].device->HasInputChannel(channelId))
            return index;
    return -1;
}

bool QVXVKTRBoss::ActivateChannel(int channelId)
{
    return ActivateChannelOnDevice(FindDeviceForChannel(channelId), channelId);
}

bool QVXVKTRBoss::ActivateChannelOnDevice(int deviceIndex, int channelId)
{
    QVXVKTR* device = GetDevice(deviceIndex);
    if (device == nullptr || channelId == 0)
        return false;
    QVXChannel* channel = device->GetChannel(channelId);
    // An already active channel returns early so that it is not counted twice; the counters decide
    // which devices take part and whether sampling may start.
    if (channel != nullptr && channel->IsActive())
        return true;
    std::string name = GetChannelName(CHANNEL_ID(channelId));
    if (!device->ActivateChannel(channelId))
    {
        QVX_REPORT("Failed to activate %s channel!", name.c_str());
        return false;
    }
    // The channel is looked up again because activation may have created it. The counters go up
    // only once it is really there.
    if (device->GetChannel(channelId) == nullptr)
    {
        QVX_REPORT("Activated %s channel, but pointer is NULL!", name.c_str());
        return false;
    }
    ++m_slots[size_t(deviceIndex)].activeChannels;
    ++m_activeChannelTotal;
    return true;
}

void QVXVKTRBoss::DeactivateAllChannels()
{
    for (Slot& slot : m_slots)
    {
        if (slot.device)
            slot.device->DeactivateChannels();
        // The counters are reset together with the channels: with a total of 0 StartSampling
        // refuses to run and DisconnectDevice is allowed again.
        slot.activeChannels = 0;
    }
    m_activeChannelTotal = 0;
}

double QVXVKTRBoss::GetChannelValue(int channelId) const
{
    QVXVKTR* device = GetDevice(FindDeviceForChannel(channelId));
    // A channel that no device has, or that has no object yet, reads as 0.0, which a caller cannot
    // tell from a measured zero. DeviceHasChannel answers that question.
    QVXChannel* channel = device != nullptr ? device->GetChannel(channelId) : nullptr;
    return channel != nullptr ? channel->GetValue() : 0.0;
}

bool QVXVKTRBoss::DeviceHasChannel(int deviceIndex, int channelId) const
{
    QVXVKTR* device = GetDevice(deviceIndex);
    return device != nullptr && channelId != 0 && device->HasInputChannel(channelId);
}

double QVXVKTRBoss::GetChannelValueOnDevice(int deviceIndex, int channelId) const
{
    if (!DeviceHasChannel(deviceIndex, channelId))
        return 0.0;
    QVXChannel* channel = GetDevice(deviceIndex)->GetChannel(channelId);
    return channel != nullptr ? channel->GetValue() : 0.0;
}

// The gate for all calibration access. A channel that no device has gives null quietly, while an
// existing but inactive one is also reported. The setters then do nothing and the numeric getters
// return 1.0.
QVXChannel* QVXVKTRBoss::ActiveChannelForCalibration(int channelId)
{
    QVXVKTR* device = GetDevice(FindDeviceForChannel(channelId));
    if (device == nullptr)
        return nullptr;
    QVXChannel* channel = device->GetChannel(channelId);
    if (channel == nullptr || !channel->IsActive())
    {
        QVX_REPORT("Channel %s must first be activated!", GetChannelName(CHANNEL_ID(channelId)).c_str());
        return nullptr;
    }
    return channel;
}

double QVXVKTRBoss::GetChannelOffset(int channelId, double x)
{
    QVXChannel* channel = ActiveChannelForCalibration(channelId);
    return channel != nullptr ? channel->GetOffset(x) : 1.0;
}

double QVXVKTRBoss::GetChannelGain(int channelId, double x)
{
    QVXChannel* channel = ActiveChannelForCalibration(channelId);
    return channel != nullptr ? channel->GetGain(x) : 1.0;
}

double QVXVKTRBoss::GetChannelPostOffset(int channelId, double x)
{
    QVXChannel* channel = ActiveChannelForCalibration(channelId);
    return channel != nullptr ? channel->GetPostOffset(x) : 1.0;
}

void QVXVKTRBoss::SetChannelPostOffset(int channelId, double postOffset)
{
    if (QVXChannel* channel = ActiveChannelForCalibration(channelId))
        channel->SetPostOffset(postOffset);
}

void QVXVKTRBoss::SetChannelOffsets(int channelId, const std::vector<double>& offsets)
{
    if (QVXChannel* channel = ActiveChannelForCalibration(channelId))
        channel->SetOffsets(offsets);
}

void QVXVKTRBoss::SetChannelGains(int channelId, const std::vector<double>& gains)
{
    if (QVXChannel* channel = ActiveChannelForCalibration(channelId))
        channel->SetGains(gains);
}

void QVXVKTRBoss::GetChannelModel(int channelId, QVXChanModel& model)
{
    // The caller's model is reset first, so it never keeps old contents when the channel is not
    // available.
    model = QVXChanModel();
    if (QVXChannel* channel = ActiveChannelForCalibration(channelId))
        model = channel->GetModel();
}

void QVXVKTRBoss::SetChannelModel(int channelId, const QVXChanModel& model)
{
    if (QVXChannel* channel = ActiveChannelForCalibration(channelId))
        channel->SetModel(model);
}

void QVXVKTRBoss::UpdateChannels()
{
    for (Slot& slot : m_slots)
        if (slot.device && !slot.device->UpdateChannels())
            QVX_REPORT("Failed to update channels!");
}

// Sampling

bool QVXVKTRBoss::IsParticipating(int deviceIndex) const
{
    // Device 0 takes part even without active channels; the others need at least one. The index is
    // not checked, so callers must stay within the table.
    const Slot& slot = m_slots[size_t(deviceIndex)];
    return slot.device && (deviceIndex == 0 || slot.activeChannels > 0);
}

bool QVXVKTRBoss::StartSampling()
{
    return StartSampling(nullptr, 0);
}

bool QVXVKTRBoss::StartSampling(QVXThreadMessageQueue* consumer, uint32_t message)
{
    if (m_activeChannelTotal == 0)
    {
        QVX_REPORT("No channels activated for sampling!");
        return false;
    }
    if (m_sampling)
    {
        QVX_REPORT("Already sampling!");
        return false;
    }
    // Set before the devices are started, because StopSampling returns at once while the flag is
    // false and could not undo a start that fails halfway.
    m_sampling = true;
    m_silentMask = 0;
    StoreReady(0);
    Log(QVXFormat("\n%s Sample loop started at %d Hz", m_stopwatch.FormatElapsed(3).c_str(),
                  m_sampleFrequency));

    std::string setupText;
    std::string header;
    double largestDelay = 0.0;
    std::vector<bool> switchStates(SWITCH_COUNT, false);
    for (int index = 0; index < int(m_slots.size()); ++index)
    {
        QVXVKTR* device = m_slots[size_t(index)].device.get();
        if (device == nullptr)
            continue;
        for (int id = 1; id < QVXVKTR::CHANNEL_TABLE_SIZE && m_loggingOn; ++id)
        {
            QVXChannel* channel = device->GetChannel(id);
            if (channel == nullptr || !channel->IsActive() || !m_logSettings.IsChannelLogged(CHANNEL_ID(id)))
                continue;
            if (setupText.empty())
                setupText = "Channel Setup\n";
            int width = channel->GetFormatWidth();
            // The width is given twice: as the field width it pads a short name, and as the
            // precision it cuts a long one, so the cell has a fixed size.
            std::string cell = QVXFormat("%*.*s,", width, width, GetChannelName(CHANNEL_ID(id)).c_str());
            if (index > 0)
                cell += QVXFormat("-%d", index);
            setupText += cell + " " + channel->GetCalString() + "\n";
            // The padding and the device suffix together always take three characters for indexes
            // up to 99: three spaces for device 0, one space and "-1" for device 1, nothing and
            // "-10" for device 10. That keeps the columns at equal distances.
            header += (index == 0 ? "   " : index < 10 ? " " : "") + cell;
        }
        // The largest channel delay of all participating devices is found first, because each
        // device is given that common value when it starts. This is why starting needs a second
        // loop.
        if (IsParticipating(index))
            largestDelay = std::max(largestDelay, device->GetMaxChannelDelay());
        // Switch states are gathered from all attached devices, including those that take no part
        // in the sampling.
        device->CollectSwitchStates(switchStates);
    }
    bool started = true;
    for (int index = 0; index < int(m_slots.size()) && started; ++index)
    {
        if (!IsParticipating(index))
            continue;
        if (!m_slots[size_t(index)].device->StartSamplingChecked(switchStates, largestDelay))
        {
            // Clearing the flag ends the loop, and StopSampling stops the devices that had already
            // started.
            started = false;
            StopSampling();
        }
    }
    if (!setupText.empty())
        Log(setupText);
    if (!header.empty())
        Log(header);
    // The consumer is set before the thread is signalled, so the first wait cycle of this run
    // posts to the right queue.
    m_consumer = consumer;
    m_consumerMessage = message;
    StoreReady(0);
    // During playback no thread waits for hardware; samples arrive through PlaybackDataBlock.
    if (IsPlayingBack())
        return started;
    // The thread is created on the first start and then kept for later runs until the destructor.
    // m_threadRunning is set before the thread exists, since SignalSampleThread right below
    // refuses to signal while it is false.
    if (!m_samplingThread.joinable())
    {
        m_threadRunning = true;
        m_samplingThread = std::thread(&QVXVKTRBoss::SamplingThreadMain, this);
    }
    // The signal goes out after a failed start as well. StopSampling has cleared m_sampling by
    // then, so the thread only acknowledges and goes back to waiting.
    bool signalled = SignalSampleThread();
    return started && signalled;
}

void QVXVKTRBoss::StopSampling()
{
    if (!m_sampling)
        return;
    // Cleared before the signal below, so that the thread sees it when it wakes and does not begin
    // another wait cycle.
    m_sampling = false;
    // Stopping the acquisition first ends a wait cycle in progress, so the
    // sampling thread acknowledges at once instead of after its budget.
    std::vector<QVXVKTR*> sampling;
    // The sampling devices are remembered in this pass, so the later loop does not depend on what
    // IsSampling answers once the acquisition has been stopped.
    for (Slot& slot : m_slots)
    {
        if (slot.device && slot.device->IsSampling())
        {
            sampling.push_back(slot.device.get());
            if (slot.device->GetIOMan() != nullptr)
                slot.device->GetIOMan()->StopSampling();
        }
    }
    SignalSampleThread();
    StoreReady(0);
    // The devices themselves are stopped after the signal, when an acknowledging thread has left
    // its wait cycle and no longer uses them.
    for (QVXVKTR* device : sampling)
        device->StopSampling();
    // Purging comes late for the same reason: a message posted by the last wait cycle is covered
    // too, and no result of this run reaches the consumer afterwards.
    if (m_consumer != nullptr)
        m_consumer->Purge(m_consumerMessage);
    Log(QVXFormat("%s Sample loop ended\n", m_stopwatch.FormatElapsed(3).c_str()));
}

// Wakes the thread and waits for it to answer. The answer comes before the wait cycle, so true
// means that the request was taken, not that data is ready. False means that no thread runs or
// that it did not answer in time, for example because a cycle was still busy.
bool QVXVKTRBoss::SignalSampleThread()
{
    if (IsPlayingBack())
        return true;
    if (!m_threadRunning)
        return false;
    // A late acknowledgement of an earlier request must not answer this one.
    m_acknowledgeEvent.Reset();
    m_requestEvent.Set();
    return m_acknowledgeEvent.Wait(m_timeouts.threadAckMs);
}

void QVXVKTRBoss::StoreReady(int count)
{
    // The count changes under the mutex that WaitForDataReady holds while it tests it. Otherwise
    // the notification could fall between its test and its sleep and be missed.
    std::lock_guard<std::mutex> lock(m_readyMutex);
    m_readySamples = count;
    m_readyChanged.notify_all();
}

void QVXVKTRBoss::SamplingThreadMain()
{
    // The thread has a ring of its own because a ring belongs to one thread; m_debugLog is used by
    // the caller's side.
    QVXLogRing debugLog;
    debugLog.SetCapacity(m_debugOn ? DEBUG_LOG_LINES : 0);
    for (;;)
    {
        m_requestEvent.Wait(-1);
        if (m_shuttingDown)
            break;
        // The state is taken before the acknowledgement: once the caller
        // goes on it may start sampling again, and this request must not
        // turn into a wait cycle nobody asked for.
        bool sampling = m_sampling;
        m_acknowledgeEvent.Set();
        if (!sampling)
            continue;
        RunWaitCycle(debugLog);
    }
    if (m_debugOn)
        debugLog.WriteToFile(QVXLogFilePath(SAMPLE_DEBUG_FILE));
    // The flag is cleared before the last acknowledgement, so the destructor, once released, finds
    // the thread marked as finished.
    m_threadRunning = false;
    m_acknowledgeEvent.Set();
}

void QVXVKTRBoss::RunWaitCycle(QVXLogRing& debugLog)
{
    QVXSteadyClock& clock = QVXGetSteadyClock();
    // All devices share one deadline. With a cycle of 1000 ms, a first device that needs 300 ms
    // leaves 700 ms for the next. When the time is used up the others are still asked, with a
    // budget of 0.
    QVXSteadyClock::time_point deadline = clock.Now() + std::chrono::milliseconds(m_timeouts.waitCycleMs);
    int budget = m_timeouts.waitCycleMs;
    int mainCount = 0;
    int smallest = -1;
    uint32_t silentMask = 0;
    uint32_t deviceBit = 1;
    // The bit moves on in the loop header, so it also keeps step with the index when a slot is
    // skipped by "continue".
    for (int index = 0; index < int(m_slots.size()); ++index, deviceBit <<= 1)
    {
        QVXVKTR* device = m_slots[size_t(index)].device.get();
        if (device == nullptr || !device->IsSampling() || m_shuttingDown)
            continue;
        if (m_debugOn)
            debugLog.AddLine(QVXFormat("WaitForDataReady Dev %d, %d ms\n", index, budget));
        int ready = device->WaitForDataReady(budget, mainCount);
        // The smallest count is what all sampling devices can deliver: with 5 and 3 samples ready,
        // 3 are announced.
        if (smallest < 0 || ready < smallest)
            smallest = ready;
        if (ready < 1)
            silentMask |= deviceBit;
        // Device 0 is waited for first, and its count is handed to the devices after it. It stays
        // 0 if device 0 had nothing ready.
        if (index == 0 && ready > 0)
            mainCount = ready;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.Now()).count();
        budget = int(std::max<int64_t>(0, left));
        if (m_debugOn)
            debugLog.AddLine(QVXFormat("   %d samples ready, %d ms left\n", ready, budget));
    }
    // Stored for WaitForDataReady, which reports the silent devices in its error code after its
    // own timeout.
    m_silentMask = int(silentMask);
    // One silent device holds back the whole cycle: the ready count is not raised, and the
    // consumer gets a count of 0 with the mask, for example 4 when device 2 was silent. If no
    // device is sampling, the smallest count stays -1 and the consumer gets 0 for both.
    if (silentMask == 0 && smallest >= 0)
    {
        StoreReady(smallest);
        if (m_consumer != nullptr)
            m_consumer->Post(m_consumerMessage, uintptr_t(smallest), 0);
    }
    else if (m_consumer != nullptr)
        m_consumer->Post(m_consumerMessage, 0, intptr_t(silentMask));
}

// Returns true with the channels already updated to the next sample, so the caller can read values
// right away and must then call DataAcknowledged. A negative timeout counts as 0, which makes the
// call a plain test.
bool QVXVKTRBoss::WaitForDataReady(int timeoutMs, int& errorCode)
{
    errorCode = 0;
    DebugLog(QVXFormat("WaitForDataReady timer = %.3f", m_stopwatch.ElapsedMs()));
    if (m_readySamples <= 0)
    {
        std::unique_lock<std::mutex> lock(m_readyMutex);
        QVXGetSteadyClock().WaitFor(m_readyChanged, lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                    [this] { return m_readySamples > 0; });
    }
    if (m_readySamples > 0)
        UpdateChannels();
    else
    {
        // The devices the last wait cycle found silent, and those taking
        // part that have nothing ready or have stopped (an instrument lost).
        errorCode = m_silentMask;
        for (int index = 0; index < int(m_slots.size()) && index < 32; ++index)
        {
            const QVXVKTR* device = m_slots[size_t(index)].device.get();
            // The participation test comes first because it also proves that the slot has a
            // device; the pointer is used only after that. Devices 1 and 3 add 2 and 8, giving 10.
            if (IsParticipating(index) && (!device->IsSampling() || !device->IsDataReady()))
                errorCode |= int(1u << unsigned(index));
        }
    }
    DebugLog(QVXFormat("WaitForDataReady %d samples ready", int(m_readySamples)));
    return m_readySamples > 0;
}

// Finishes one sample: the devices are told, the channel values are logged, and then either the
// next waiting sample is loaded or a new wait cycle is requested. It is meant to be called once
// for each sample that WaitForDataReady announced.
void QVXVKTRBoss::DataAcknowledged()
{
    if (!m_sampling)
    {
        QVX_REPORT("Not sampling!");
        return;
    }
    std::string line;
    for (int index = 0; index < int(m_slots.size()); ++index)
    {
        if (!IsParticipating(index))
            continue;
        QVXVKTR* device = m_slots[size_t(index)].device.get();
        device->DataAcknowledged();
        // The values are collected before UpdateChannels further down loads the next sample, so
        // the line belongs to the one being acknowledged. All devices add to the same line.
        for (int id = 0; id < QVXVKTR::CHANNEL_TABLE_SIZE && m_loggingOn; ++id)
        {
            if (!m_logSettings.IsChannelLogged(CHANNEL_ID(id)))
                continue;
            QVXChannel* channel = device->GetChannel(id);
            if (channel != nullptr && channel->IsActive())
                line += "   " + channel->FormatValue();
        }
    }
    if (!line.empty())
        Log(line);
    if (IsPlayingBack())
    {
        // One call of UpdateChannels covers all devices, so the loop ends at the first one with
        // data. Playback keeps no ready count, hence the return.
        for (Slot& slot : m_slots)
        {
            if (slot.device && slot.device->IsSampling() && slot.device->IsDataReady())
            {
                UpdateChannels();
                break;
            }
        }
        return;
    }
    // With 3 samples ready, the first two acknowledgements load the next sample and the third asks
    // the thread for more.
    int remaining = --m_readySamples;
    if (remaining > 0)
        UpdateChannels();
    else
    {
        // Storing 0 also repairs a count that went below zero when nothing was ready. It must
        // happen before the signal, or it could wipe out the count of the new wait cycle.
        StoreReady(0);
        SignalSampleThread();
    }
    DebugLog(QVXFormat("DataAcknowledged %d samples still ready", remaining > 0 ? remaining : 0));
}

// Analog outputs

int QVXVKTRBoss::FindDeviceForOutput(int outputId) const
{
    for (int index = 0; index < int(m_slots.size()); ++index)
        if (m_slots[size_t(index)].device && m_slots[size_t(index)].device->HasOutput(outputId))
            return index;
    return -1;
}

void QVXVKTRBoss::SetOutputVolts(int outputId, double volts)
{
    SetOutputVolts(FindDeviceForOutput(outputId), outputId, volts);
}

void QVXVKTRBoss::SetOutputVolts(int deviceIndex, int outputId, double volts)
{
    QVXVKTR* device = GetDevice(deviceIndex);
    if (device == nullptr)
        return;
    device->SetOutputIfPresent(outputId, volts);
    // Only ids from 0 to 7 are passed to the log settings. The string made for the device suffix
    // lives until the whole statement has ended, so its c_str() stays valid while the line is
    // formatted.
    if (outputId >= 0 && outputId < 8 && m_logSettings.IsOutputLogged(OUTPUT_CHANNEL_ID(outputId)))
        Log(QVXFormat("%s %s%s %.3f", m_stopwatch.FormatElapsed(3).c_str(),
                      GetOutputName(OUTPUT_CHANNEL_ID(outputId)).c_str(),
                      deviceIndex > 0 ? QVXFormat("-%d", deviceIndex).c_str() : "", volts));
}

void QVXVKTRBoss::GetOutputRange(int deviceIndex, int outputId, double& minimumVolts, double& maximumVolts,
                                 int& bits) const
{
    // All results are zeroed first, so a missing device gives an empty range with 0 bits.
    minimumVolts = maximumVolts = 0.0;
    bits = 0;
    if (QVXVKTR* device = GetDevice(deviceIndex))
        device->GetOutputSpec(outputId, minimumVolts, maximumVolts, bits);
}

bool QVXVKTRBoss::IsOutputSettled(int outputId, double& secondsSinceChange, double& settleTime)
{
    // False also covers an output that no device has; both times are then 0.
    secondsSinceChange = settleTime = 0.0;
    QVXVKTR* device = GetDevice(FindDeviceForOutput(outputId));
    return device != nullptr && device->IsOutputSettled(outputId, secondsSinceChange, settleTime);
}

// Switches

int QVXVKTRBoss::FindDeviceForSwitch(int switchId) const
{
    for (int index = 0; index < int(m_slots.size()); ++index)
        if (m_slots[size_t(index)].device && m_slots[size_t(index)].device->HasSwitch(switchId))
            return index;
    return -1;
}

bool QVXVKTRBoss::DeviceHasSwitch(int deviceIndex, int switchId) const
{
    QVXVKTR* device = GetDevice(deviceIndex);
    return device != nullptr && device->HasSwitch(switchId);
}

bool QVXVKTRBoss::GetSwitchState(int switchId)
{
    QVXVKTR* device = GetDevice(FindDeviceForSwitch(switchId));
    return device != nullptr && device->GetSwitchState(switchId);
}

// An unknown switch gives index -1, for which SetSwitchOnDevice returns false without touching the
// interlocks.
bool QVXVKTRBoss::SetSwitch(int switchId, bool on)
{
    return SetSwitchOnDevice(FindDeviceForSwitch(switchId), switchId, on, false);
}

// Turning a switch on first turns its interlock partners off, on all devices and not just this
// one, and only then sets the switch itself. The internal flag marks those partner calls: they
// look up no interlocks of their own, write no log line and just return the result. Turning a
// switch off needs no interlock.
bool QVXVKTRBoss::SetSwitchOnDevice(int deviceIndex, int switchId, bool on, bool internal)
{
    QVXVKTR* device = GetDevice(deviceIndex);
    if (device == nullptr)
        return false;
    if (!internal && on)
    {
        for (const Interlock& interlock : Interlocks())
        {
            if (interlock.switchId != switchId)
                continue;
            for (int partner : interlock.partners)
                SetSwitchAll(partner, false, true);
        }
    }
    bool result = device->SetSwitchIfPresent(switchId, on);
    if (internal)
        return result;
    if (switchId >= 0 && switchId < SWITCH_COUNT && m_logSettings.IsSwitchLogged(IO_SWITCH_ID(switchId)))
        Log(QVXFormat("%s %s%s %s %s", m_stopwatch.FormatElapsed(3).c_str(),
                      GetSwitchName(IO_SWITCH_ID(switchId)).c_str(),
                      deviceIndex > 0 ? QVXFormat("-%d", deviceIndex).c_str() : "", on ? "ON" : "OFF",
                      result ? "" : "FAILED!"));
    return result;
}

bool QVXVKTRBoss::SetSwitchAll(int switchId, bool on, bool internal)
{
    // The call stands before "&& all", so one failure does not keep the remaining devices from
    // being switched. Devices without the switch are left out, and if none has it the result is
    // true.
    bool all = true;
    for (int index = 0; index < int(m_slots.size()); ++index)
        if (DeviceHasSwitch(index, switchId))
            all = SetSwitchOnDevice(index, switchId, on, internal) && all;
    return all;
}

void QVXVKTRBoss::ResetAllSwitches()
{
    for (Slot& slot : m_slots)
        if (slot.device)
            slot.device->ResetSwitches();
}

void QVXVKTRBoss::ResetSwitchesOnDevice(int deviceIndex)
{
    if (QVXVKTR* device = GetDevice(deviceIndex))
        device->ResetSwitches();
}

bool QVXVKTRBoss::IsSwitchReady(int switchId, int& secondsOn, int& minimumRuntime)
{
    // Both times are zeroed first, so they are defined even if no device has the switch.
    secondsOn = minimumRuntime = 0;
    QVXVKTR* device = GetDevice(FindDeviceForSwitch(switchId));
    return device != nullptr && device->IsIOReady(switchId, secondsOn, minimumRuntime);
}

bool QVXVKTRBoss::IsSwitchDue(int switchId, int& secondsOff, int& maximumOffTime)
{
    return IsSwitchDueOnDevice(FindDeviceForSwitch(switchId), switchId, secondsOff, maximumOffTime);
}

bool QVXVKTRBoss::IsSwitchDueOnDevice(int deviceIndex, int switchId, int& secondsOff, int& maximumOffTime)
{
    secondsOff = maximumOffTime = 0;
    QVXVKTR* device = GetDevice(deviceIndex);
    return device != nullptr && device->IsIODue(switchId, secondsOff, maximumOffTime);
}

// Record/playback

bool QVXVKTRBoss::IsRecording() const
{
    return m_file != nullptr && m_file->IsRecording();
}

bool QVXVKTRBoss::IsPlayingBack() const
{
    return m_file != nullptr && m_file->IsPlayingBack();
}

// Writes the two blocks that SetRecordPlaybackFile expects at the start of a playback, in this
// order. The devices add their own blocks afterwards.
bool QVXVKTRBoss::WriteFileHeaders(QVXKRPFile* file)
{
    if (file == nullptr)
        return false;
    KRPFileHdrSettings header;
    header.SetVersion(1.0);
    header.SetNumDevices(int(m_slots.size()));
    std::vector<uint8_t> blob;
    bool written = header.WriteBlob(blob) && file->WriteBlock(KRP_FILE_HEADER, blob);
    // Here "written" stands last, so the environment block is still tried when the file header
    // failed, while the result stays false.
    written = m_envSettings.WriteBlob(blob) && file->WriteBlock(KRP_ENV_SETTINGS, blob) && written;
    return written;
}

bool QVXVKTRBoss::SetRecordPlaybackFile(QVXKRPFile* file)
{
    // Must be tested before m_file changes, since it asks about the old file. The log of the
    // finished playback is saved and then cleared so that it does not mix with what follows.
    if (IsPlayingBack() && m_loggingOn)
    {
        WriteLog();
        m_log.Clear();
    }
    m_file = file;
    if (file == nullptr)
    {
        // A null file ends recording or playback, and each device has to be told so that none goes
        // on using the old file.
        for (Slot& slot : m_slots)
            if (slot.device)
                slot.device->BeginPlayback(nullptr);
        return true;
    }
    if (file->IsRecording())
    {
        // The file headers must come before the devices are given the file, because playback reads
        // them first.
        if (!WriteFileHeaders(file))
            return false;
        for (Slot& slot : m_slots)
            if (slot.device && !slot.device->BeginPlayback(file))
                return false;
        return true;
    }
    if (!file->IsPlayingBack())
        return true;
    if (m_loggingOn)
        m_log.Clear();
    int type = 0;
    std::vector<uint8_t> data;
    KRPFileHdrSettings header;
    // The blocks are taken strictly in order: file header, environment, then one device header for
    // each device, followed by whatever BeginPlayback handles for it. A block of another type ends
    // the setup with false.
    if (!file->ReadBlock(type, data) || type != KRP_FILE_HEADER || !header.ReadBlob(data))
        return false;
    if (!file->ReadBlock(type, data) || type != KRP_ENV_SETTINGS || !m_envSettings.ReadBlob(data))
        return false;
    // The settings were already read into m_envSettings; this call passes them on to devices that
    // are in the table.
    SetEnvironment(m_envSettings.GetTempDegC(), m_envSettings.GetBarommHg(), m_envSettings.GetRHumPct());
    int deviceCount = header.GetNumDevices();
    // The count comes from the file, so it is checked before it controls how many devices are
    // created.
    if (deviceCount < 0 || deviceCount > MAXIMUM_PLAYBACK_DEVICES)
    {
        QVX_REPORT("Invalid number of devices in playback file: %d.", deviceCount);
        return false;
    }
    for (int recorded = 0; recorded < deviceCount; ++recorded)
    {
        KRPDevHdrSettings deviceHeader;
        if (!file->ReadBlock(type, data) || type != KRP_DEVICE_HEADER || !deviceHeader.ReadBlob(data))
            return false;
        int index = CreateDevice(HARDWARE_TYPE(deviceHeader.GetHwType()),
                                 HARDWARE_COM_PORT(deviceHeader.GetComPort()));
        if (index < 0)
        {
            QVX_REPORT("Cannot create device of hardware type %d for playback!", deviceHeader.GetHwType());
            return false;
        }
        // The recorded index has to match because data blocks name their device by it. If slot 0
        // is already taken when playback begins, the first recorded device gets a higher index
        // than the 0 it was recorded with, and the setup fails. Earlier devices should therefore
        // be detached first.
        if (index != deviceHeader.GetDevIdx())
        {
            QVX_REPORT("Device attached with a different index!");
            return false;
        }
        QVXVKTR* device = m_slots[size_t(index)].device.get();
        // The playback I/O is started from the recorded header before the device goes on with the
        // file.
        device->StartPlaybackIO(deviceHeader);
        if (!device->BeginPlayback(file))
            return false;
    }
    return true;
}

// Routes a data record to the device whose index is stored in the block. An index without a device
// and a block of another type are both entered in the file's error list with their own kind.
// LogError takes the file's mutex, so the caller must not hold it here.
bool QVXVKTRBoss::PlaybackDataBlock(int blockType, const std::vector<uint8_t>& data, int value1, int value2)
{
    if (blockType == KRP_DATA_RECORD)
    {
        QVXVKTR* device = GetDevice(QVXVKTRKRPIOEventBlock::GetDeviceIndex(data));
        if (device != nullptr)
            return device->PlaybackBlock(blockType, data, value1, value2);
        if (m_file != nullptr)
            m_file->LogError(KRP_ERROR_INVALID_DEVICE);
        return false;
    }
    if (m_file != nullptr)
        m_file->LogError(KRP_ERROR_UNEXPECTED_BLOCK);
    return false;
}
