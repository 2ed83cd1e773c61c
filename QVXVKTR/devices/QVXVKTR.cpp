/*
 * Implements the common device base between an I/O manager, which exchanges data with an
 * instrument or a recording, and the channels callers read. AfterConnect maps channel ids to raw
 * channels, and device classes lay derived channels over that table. Sampling is a handshake:
 * StartSampling, then for each frame WaitForDataReady, UpdateChannels and DataAcknowledged, with
 * raw values taken before derived ones. Calibration, switch, DAC and hardware settings are kept
 * beside this and go to the registry or a recording. Calls that reach the instrument need the I/O
 * manager that a device's constructor makes with CreateIOMan.
 */
#include "QVXVKTR.h"

#include "QVXAssert.h"
#include "QVXBreathPhaseStatChannel.h"
#include "QVXBreathStateChannel.h"
#include "QVXCanopyGasRateChannel.h"
#include "QVXClock.h"
#include "QVXDerivedGasPctChannel.h"
#include "QVXDryGasPctChannel.h"
#include "QVXFlowDDCPctChannel.h"
#include "QVXFormat.h"
#include "QVXFracChannel.h"
#include "QVXIOManFactory.h"
#include "QVXKRPFile.h"
#include "QVXRatioChannel.h"
#include "QVXSimGasPctChannel.h"
#include "QVXVDanChan.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int MAIN_DEV_PWR_SWITCH = IOSW_MainDevPwr;
constexpr int SETUP_SEGMENT_REGISTRY = 1;

bool IsRawInputId(int channelId)
{
    // A negative id has every high bit set, the raw flag among them.
    return channelId >= 0 && (channelId & RAW_INPUT_CHANNEL_FLAG) != 0;
}

bool IsRawOutputId(int id)
{
    return (id & RAW_OUTPUT_FLAG) != 0;
}
} // namespace

// No I/O manager exists yet. CreateIOMan later hands it a pointer to m_hwSetup, so the entries and
// the device index are set up here first.
QVXVKTR::QVXVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : m_hwType(hwType), m_port(port), m_deviceIndex(deviceIndex)
{
    m_debugLog.SetCapacity(DEBUG_LOG_LINES);
    m_hwSetup.SetSectionName("DevSpecSettings");
    m_hwSetup.AddEntries();
    m_hwSetup.SetInt(HWS_DevIdx, deviceIndex);
    m_hwSetup.SetWriteChangedOnly(true);
}

QVXVKTR::~QVXVKTR()
{
    // The device index is part of the name, so two devices do not overwrite each other's log;
    // index 2 gives VKTR2Dbg.txt.
    if (m_debugOn)
        m_debugLog.WriteToFile(QVXLogFilePath(QVXFormat("C:/VKTR%dDbg.txt", m_deviceIndex)));
    // Released in the body, while m_hwSetup, to which it was given a pointer, still exists.
    m_ioMan.reset();
}

// Switch times are kept in whole seconds, so the fraction is cut: 12.9 s becomes 12 s.
QVXVKTR::TimePoint QVXVKTR::Now()
{
    return std::chrono::time_point_cast<std::chrono::seconds>(QVXGetWallClock().Now());
}

// The guard for calls that cannot work without a manager; it reports. Queries such as IsSampling
// test m_ioMan themselves and just answer false.
bool QVXVKTR::RequireIOMan() const
{
    if (m_ioMan)
        return true;
    QVX_REPORT("No IO manager!");
    return false;
}

// Identity, pairing, firmware

bool QVXVKTR::ClearPairedDevID()
{
    // The stored id is dropped even if no manager is there to start a new pairing; the result then
    // is false.
    m_hwSetup.SetString(HWS_PairedDevID, std::string());
    return m_ioMan ? m_ioMan->StartPairing() : false;
}

void QVXVKTR::StopPairing()
{
    if (m_ioMan)
        m_ioMan->StopPairing();
}

// A device found by the running pairing wins over the stored id; a number of 0 or below counts as
// no find.
std::string QVXVKTR::GetPairedDevID() const
{
    // While pairing runs, its find is the I/O manager's until pairing stops.
    if (const int device = m_ioMan ? m_ioMan->GetPairedDevice() : 0; device > 0)
        return QVXFormat("%d", device);
    return m_hwSetup.GetString(HWS_PairedDevID);
}

std::string QVXVKTR::GetFirmwareText(int firmwareId) const
{
    if (!m_ioMan)
        return std::string();
    std::string name, suffix;
    double version = 0.0;
    int build = 0;
    if (!m_ioMan->GetFirmware(firmwareId, name, version, build, suffix))
        return std::string();
    // Parts without a value are left out. Name "ABC", version 1.5, build 12 and suffix "b" give
    // "ABC 1.50.12b"; with version 0 and build 0 only "ABCb" remains.
    std::string text = name;
    if (version != 0.0)
        text += QVXFormat(" %.2f", version);
    if (build > 0)
        text += QVXFormat(".%d", build);
    return text + suffix;
}

// Connection

bool QVXVKTR::Connect()
{
    if (!RequireIOMan())
        return false;
    // Read before Open, which may change it. An existing connection must not run AfterConnect
    // again, since that rebuilds the channel table.
    bool wasConnected = m_ioMan->IsConnected();
    bool playingBack = m_file != nullptr && m_file->IsPlayingBack();
    // During playback the data comes from the file, so the instrument is not opened.
    if (!playingBack && !m_ioMan->Open())
        return false;
    if (wasConnected)
        return true;
    // The manager's type replaces the one given to the constructor; GetRegistryKeyName builds the
    // settings key from it.
    m_hwType = HARDWARE_TYPE(m_ioMan->GetHwType());
    AfterConnect();
    return true;
}

bool QVXVKTR::IsConnected() const
{
    return RequireIOMan() && m_ioMan->IsConnected();
}

// Closes the link only. The channel table, the active flags and the settings stay as they are
// here.
bool QVXVKTR::Disconnect()
{
    if (!RequireIOMan())
        return false;
    m_ioMan->Close();
    return true;
}

// Rebuilds the capabilities and the whole channel table from the manager's answers. Overrides call
// this first and add their derived channels afterwards, since entries made earlier are lost.
// BeginPlayback runs it too, so a recording gets the same table.
void QVXVKTR::AfterConnect()
{
    if (!RequireIOMan())
        return;
    m_capabilities.Clear();
    for (int kind = 0; kind < QVXIOCapabilities::ENV_SENSOR_COUNT; ++kind)
        m_capabilities.SetEnvSensor(kind, m_ioMan->HasEnvSensor(kind));
    for (int id = 0; id < SWITCH_COUNT; ++id)
        m_capabilities.SetSwitchInput(id, m_ioMan->GetSwitchInputIndex(id) >= 0);
    // The main power switch counts as present when the manager knows since when the device has
    // been on; it needs no output index.
    for (int id = 0; id < SWITCH_COUNT; ++id)
        m_capabilities.SetSwitch(id, id == MAIN_DEV_PWR_SWITCH ? m_ioMan->GetDevOnTime().has_value()
                                                               : m_ioMan->GetSwitchOutputIndex(id) >= 0);
    for (int id = 0; id < CHANNEL_TABLE_SIZE; ++id)
    {
        int slot = m_ioMan->GetInputIndex(id);
        // A slot outside the raw array is treated as a missing input, which keeps the table free
        // of bad pointers.
        bool present = slot >= 0 && slot < RAW_CHANNEL_COUNT;
        m_capabilities.SetChannel(id, present);
        m_channelTable[size_t(id)] = present ? &m_rawChannels[size_t(slot)] : nullptr;
    }
    for (int id = 0; id < QVXIOCapabilities::OUTPUT_COUNT; ++id)
        m_capabilities.SetOutput(id, m_ioMan->GetOutputIndex(id) >= 0);
}

// Only the pointer is stored, so the channel must live as long as its entry. Id 0 is refused
// because links use it for "no channel".
void QVXVKTR::SetTableChannel(int channelId, QVXChannel* channel)
{
    if (channelId <= 0 || channelId >= CHANNEL_TABLE_SIZE)
        return;
    // Capability and pointer change together, so HasInputChannel and the table agree; a null
    // channel withdraws the id.
    m_capabilities.SetChannel(channelId, channel != nullptr);
    m_channelTable[size_t(channelId)] = channel;
}

// Environment

void QVXVKTR::GetEnvironment(double& temperature, double& pressure, double& humidity) const
{
    temperature = m_temperature;
    pressure = m_pressure;
    humidity = m_humidity;
}

// LinkBreathState works its gas factor out from the pressure held at that moment, so a later
// change takes effect there only after linking again.
void QVXVKTR::SetEnvironment(double temperature, double pressure, double humidity)
{
    m_temperature = temperature;
    m_pressure = pressure;
    m_humidity = humidity;
}

bool QVXVKTR::HasEnvSensor(int kind) const
{
    return m_capabilities.HasEnvSensor(kind);
}

bool QVXVKTR::ReadEnvironment(double& temperature, double& pressure, double& humidity)
{
    // Fills the caller's variables from the manager and leaves the stored environment alone; only
    // SetEnvironment changes that.
    return RequireIOMan() && m_ioMan->ReadEnvironment(temperature, pressure, humidity);
}

// Channels

QVXChannel* QVXVKTR::LookupChannel(int channelId, bool& raw) const
{
    // There are two id spaces. A plain id indexes the table, where an empty entry comes back as
    // null without a report. An id with the raw flag has the flag stripped and indexes the raw
    // channels, so flag plus 5 means slot 5. Ids outside both ranges are reported.
    raw = IsRawInputId(channelId);
    if (!raw)
    {
        if (channelId >= 0 && channelId < CHANNEL_TABLE_SIZE)
            return m_channelTable[size_t(channelId)];
    }
    else
    {
        int slot = channelId & ~RAW_INPUT_CHANNEL_FLAG;
        if (slot >= 0 && slot < RAW_CHANNEL_COUNT)
            return const_cast<QVXChannel*>(&m_rawChannels[size_t(slot)]);
    }
    QVX_REPORT("Invalid channel ID: %d.", channelId);
    return nullptr;
}

bool QVXVKTR::HasInputChannel(int channelId) const
{
    // The capabilities cover table ids only, so a raw id is put to the manager.
    if (IsRawInputId(channelId))
        return m_ioMan && m_ioMan->GetInputIndex(channelId) >= 0;
    return m_capabilities.HasChannel(channelId);
}

QVXChannel* QVXVKTR::GetChannel(int channelId) const
{
    bool raw = false;
    return LookupChannel(channelId, raw);
}

bool QVXVKTR::IsChannelActive(int channelId) const
{
    QVXChannel* channel = GetChannel(channelId);
    return channel != nullptr && channel->IsActive();
}

// Marks the channel active before the device class has wired it, so an override must still switch
// on the input or link the sources. A channel that is already active is reported, then reset and
// used again.
bool QVXVKTR::ActivateChannel(int channelId)
{
    QVXChannel* channel = GetChannel(channelId);
    if (channel == nullptr)
        return false;
    if (channel->IsActive())
        QVX_REPORT("%s channel is already active!", GetChannelName(CHANNEL_ID(channelId)).c_str());
    channel->Reset();
    channel->SetActive(true);
    return true;
}

// Goes from id to slot through the manager, not through the table, and switches that input on. It
// does not set the active flag itself; StartSampling later decides by that flag which inputs run.
QVXChannel* QVXVKTR::ActivateVChan(int channelId)
{
    if (!RequireIOMan())
        return nullptr;
    int slot = m_ioMan->GetInputIndex(channelId);
    if (slot < 0 || slot >= RAW_CHANNEL_COUNT)
    {
        QVX_REPORT("Invalid VChan index: %d.", slot);
        return nullptr;
    }
    QVXChannel& channel = m_rawChannels[size_t(slot)];
    channel.Reset();
    m_ioMan->SetInputActive(slot, true, true);
    return &channel;
}

// Saves the active flags and clears them; RestoreActiveChannels is the other half. There is one
// set of saved flags, so a second call before the restore would replace it with all false.
void QVXVKTR::DeactivateChannels()
{
    if (!RequireIOMan())
        return;
    for (int slot = 0; slot < RAW_CHANNEL_COUNT; ++slot)
    {
        // Raw flags are saved before the table loop, because table entries can point to these same
        // raw channels and that loop clears them.
        m_savedRawFlags[size_t(slot)] = m_rawChannels[size_t(slot)].IsActive();
        if (m_savedRawFlags[size_t(slot)])
            m_ioMan->SetInputActive(slot, false, false);
    }
    for (int id = 0; id < CHANNEL_TABLE_SIZE; ++id)
    {
        QVXChannel* channel = m_channelTable[size_t(id)];
        m_savedTableFlags[size_t(id)] = channel != nullptr && channel->IsActive();
        if (channel != nullptr)
            channel->SetActive(false);
    }
    // Catches raw channels that no table entry points to.
    for (QVXChannel& channel : m_rawChannels)
        channel.SetActive(false);
}

// Brings back the flags alone; sources, gains and offsets are not touched. Without an earlier
// DeactivateChannels the saved flags do not describe the current channels.
void QVXVKTR::RestoreActiveChannels()
{
    if (!RequireIOMan())
        return;
    for (int slot = 0; slot < RAW_CHANNEL_COUNT; ++slot)
    {
        m_ioMan->SetInputActive(slot, m_savedRawFlags[size_t(slot)], false);
        m_rawChannels[size_t(slot)].SetActive(m_savedRawFlags[size_t(slot)]);
    }
    // Channels activated since the save go inactive again.
    for (int id = 0; id < CHANNEL_TABLE_SIZE; ++id)
        if (m_channelTable[size_t(id)] != nullptr)
            m_channelTable[size_t(id)]->SetActive(m_savedTableFlags[size_t(id)]);
}

// Calibration belongs to table channels. A raw id or an id with no channel yields offset 0, no
// gains and a delay of 1 second, with no report.
void QVXVKTR::GetChannelCal(int channelId, double& offset, std::vector<double>& gains, double& delay) const
{
    offset = 0.0;
    gains.clear();
    delay = 1.0;
    if (IsRawInputId(channelId) || channelId < 0 || channelId >= CHANNEL_TABLE_SIZE ||
        m_channelTable[size_t(channelId)] == nullptr)
        return;
    offset = m_chanCal.GetOffset(channelId);
    m_chanCal.GetGains(channelId, gains);
    delay = m_chanCal.GetDelay(channelId);
}

// Ignores the same ids as GetChannelCal. It changes the settings only: a channel that is already
// linked keeps its values until they are loaded or set on it, as ZeroTransducers does.
void QVXVKTR::SetChannelCal(int channelId, double offset, const std::vector<double>& gains, double delay)
{
    if (IsRawInputId(channelId) || channelId < 0 || channelId >= CHANNEL_TABLE_SIZE ||
        m_channelTable[size_t(channelId)] == nullptr)
        return;
    m_chanCal.SetOffset(channelId, offset);
    m_chanCal.SetGains(channelId, gains);
    m_chanCal.SetDelay(channelId, delay);
}

// With no delay in the base, StartSamplingHere passes 0 as its alignment delay.
double QVXVKTR::GetMaxChannelDelay() const
{
    return 0.0;
}

// Gives the channel what is left after its stored delay, so channels of different delay line up.
// With an alignment of 2.0 s and 0.5 s stored it waits 1.5 s; with calibration id 0 it takes the
// full 2.0 s.
void QVXVKTR::SetAlignedDelay(QVXChannel* channel, int calibrationId, double alignment)
{
    if (channel == nullptr)
        return;
    double storedDelay = 0.0;
    if (calibrationId != 0)
    {
        double offset = 0.0;
        std::vector<double> gains;
        GetChannelCal(calibrationId, offset, gains, storedDelay);
    }
    channel->SetDelaySeconds(alignment - storedDelay);
}

// Wiring

bool QVXVKTR::RequireActive(int channelId, const char* missingText, const char* inactiveText,
                            QVXChannel*& channel)
{
    // The channel is filled in before the tests, so on false it may still point to an inactive one
    // and is to be used only on true. Id 0 stands for no channel and is not looked up.
    bool raw = false;
    channel = channelId != 0 ? LookupChannel(channelId, raw) : nullptr;
    if (channel == nullptr)
    {
        QVX_REPORT("%s", missingText);
        return false;
    }
    if (!channel->IsActive())
    {
        QVX_REPORT("%s", inactiveText);
        return false;
    }
    return true;
}

// The common first step of the links below. The source must already be active, and a failure
// leaves the derived channel unchanged. A null derived channel fails without a report.
bool QVXVKTR::LinkSource(QVXChannel* derived, int sourceId, int calibrationId)
{
    QVXChannel* source = nullptr;
    if (derived == nullptr ||
        !RequireActive(sourceId, "Source channel does not exist!", "Source channel is not active!", source))
        return false;
    derived->SetSource(source);
    LoadChannelCal(derived, calibrationId);
    return true;
}

void QVXVKTR::LoadChannelCal(QVXChannel* channel, int calibrationId) const
{
    if (channel == nullptr || calibrationId == 0)
        return;
    // The delay is read because GetChannelCal delivers all three values, but it is not applied
    // here; SetAlignedDelay does that.
    double offset = 0.0, delay = 0.0;
    std::vector<double> gains;
    GetChannelCal(calibrationId, offset, gains, delay);
    channel->SetOffset(offset);
    channel->SetGains(gains);
}

// The source is linked before the percent channel is checked. On false the derived channel may
// therefore hold its new source and calibration beside its earlier percent channel, and should be
// linked again before use.
bool QVXVKTR::LinkPercent(QVXFracChannel* derived, int sourceId, int calibrationId, int percentId)
{
    QVXChannel* percent = nullptr;
    if (derived == nullptr || !LinkSource(derived, sourceId, calibrationId) ||
        !RequireActive(percentId, "Percent channel does not exist!", "Percent channel is not active!",
                       percent))
        return false;
    derived->SetPercent(percent);
    return true;
}

// Works in the order of LinkPercent, so a missing H2O channel also leaves the new source in place.
bool QVXVKTR::LinkH2OPercent(QVXDryGasPctChannel* derived, int sourceId, int calibrationId, int h2oPercentId)
{
    QVXChannel* h2o = nullptr;
    if (derived == nullptr || !LinkSource(derived, sourceId, calibrationId) ||
        !RequireActive(h2oPercentId, "H2O percent channel does not exist!",
                       "H2O percent channel is not active!", h2o))
        return false;
    derived->SetH2OPercent(h2o);
    return true;
}

bool QVXVKTR::LinkFlowModel(QVXSimGasPctChannel* derived, int flowId, int modelId, double constant,
                            double inspired, double expired)
{
    // Both channels are looked up and checked before the first setter, so a failure changes
    // nothing in the derived channel.
    bool raw = false;
    QVXChannel* flow = LookupChannel(flowId, raw);
    QVXChannel* model = LookupChannel(modelId, raw);
    if (derived == nullptr || flow == nullptr || model == nullptr)
    {
        QVX_REPORT("Flow or model channel does not exist!");
        return false;
    }
    if (!flow->IsActive() || !model->IsActive())
    {
        QVX_REPORT("Flow or model channel is not active!");
        return false;
    }
    derived->SetFlow(flow);
    derived->SetModelChannel(model);
    derived->SetConstant(constant);
    derived->SetInspiredValue(inspired);
    derived->SetExpiredValue(expired);
    return true;
}

bool QVXVKTR::LinkDivisor(QVXRatioChannel* derived, int sourceId, int divisorId)
{
    QVXChannel* divisor = nullptr;
    // Calibration id 0 means that no stored offset or gains are loaded for the ratio.
    if (derived == nullptr || !LinkSource(derived, sourceId, 0) ||
        !RequireActive(divisorId, "Divisor channel does not exist!", "Divisor channel is not active!",
                       divisor))
        return false;
    derived->SetDivisor(divisor);
    return true;
}

bool QVXVKTR::LinkDivisorOnly(QVXRatioChannel* derived, double numerator, int divisorId)
{
    QVXChannel* divisor = nullptr;
    if (derived == nullptr || !RequireActive(divisorId, "Divisor channel does not exist!",
                                             "Divisor channel is not active!", divisor))
        return false;
    // Clears a source left from an earlier link, so that it does not remain beside the constant
    // numerator.
    derived->SetSource(nullptr);
    derived->SetNumeratorConstant(numerator);
    derived->SetDivisor(divisor);
    return true;
}

// Drops both channel links and leaves two constants, so no channel has to be active.
void QVXVKTR::SetConstant(QVXRatioChannel* derived, double numerator, double divisor)
{
    if (derived == nullptr)
        return;
    derived->SetSource(nullptr);
    derived->SetDivisor(nullptr);
    derived->SetNumeratorConstant(numerator);
    derived->SetDivisorConstant(divisor);
}

bool QVXVKTR::Link2ndSource(QVXDerivedGasPctChannel* derived, int sourceId, int secondSourceId, double factor)
{
    if (derived == nullptr || !LinkSource(derived, sourceId, 0))
        return false;
    bool raw = false;
    // The second source is optional: id 0, or an id without a channel, is linked as null and
    // succeeds. Only a channel that exists but is inactive fails, and by then the first source is
    // already set.
    QVXChannel* second = secondSourceId != 0 ? LookupChannel(secondSourceId, raw) : nullptr;
    if (second != nullptr && !second->IsActive())
    {
        QVX_REPORT("2nd Source channel is not active!");
        return false;
    }
    derived->SetSecondSource(second);
    derived->SetFactor(factor);
    return true;
}

bool QVXVKTR::LinkGasPercents(QVXFlowDDCPctChannel* derived, int sourceId, int n2Id, int o2Id, int co2Id,
                              int arId, bool humanMode, double humanPneumoTemp, double pneumoGasTemp)
{
    if (derived == nullptr || !LinkSource(derived, sourceId, 0))
        return false;
    // The rows stand in the order N2, O2, CO2, Ar, which SetSources below relies on by index.
    struct Named
    {
        int id;
        const char* inactiveText;
        QVXChannel* channel;
    } percents[] = {{n2Id, "N2 Percent channel is not active!", nullptr},
                    {o2Id, "O2 Percent channel is not active!", nullptr},
                    {co2Id, "CO2 Percent channel is not active!", nullptr},
                    {arId, "Ar Percent channel is not active!", nullptr}};
    for (Named& named : percents)
    {
        // Id 0 means the gas is not given; its channel stays null and is passed on as such.
        if (named.id == 0)
            continue;
        bool raw = false;
        named.channel = LookupChannel(named.id, raw);
        // An inactive channel ends the link before SetSources, so the gas sources are set together
        // or not at all.
        if (named.channel != nullptr && !named.channel->IsActive())
        {
            QVX_REPORT("%s", named.inactiveText);
            return false;
        }
    }
    derived->SetSources(percents[0].channel, percents[1].channel, percents[2].channel, percents[3].channel);
    derived->Configure(m_temperature, m_pressure, m_humidity, humanMode, humanPneumoTemp, pneumoGasTemp,
                       m_humidity);
    return true;
}

bool QVXVKTR::RequireBreathLinks(int valueId, int breathStateId, int flowId, BreathLinks& links)
{
    // The chain stops at the first channel that is missing or inactive, so on false the later
    // links have not been looked up.
    return RequireActive(valueId, "Source channel does not exist!", "Source channel is not active!",
                         links.value) &&
           RequireActive(breathStateId, "BreathState channel does not exist!",
                         "BreathState channel is not active!", links.breathState) &&
           RequireActive(flowId, "Flow channel does not exist!", "Flow channel is not active!", links.flow);
}

bool QVXVKTR::LinkBreathState(QVXBreathPhaseStatChannel* derived, int valueId, int breathStateId, int flowId)
{
    BreathLinks links;
    // All three channels are checked before the first setter, so a failure leaves the derived
    // channel as it was.
    if (derived == nullptr || !RequireBreathLinks(valueId, breathStateId, flowId, links))
        return false;
    derived->SetSource(links.value);
    derived->SetBreathState(links.breathState);
    derived->SetReferenceFlow(links.flow);
    return true;
}

bool QVXVKTR::LinkBreathState(QVXCanopyGasRateChannel* derived, int gasId, int breathStateId, int flowId,
                              double temperature)
{
    if (!LinkBreathChannels(derived, gasId, breathStateId, flowId))
        return false;
    // Scales a gas volume to 0 °C and 760 mmHg, with temperature in °C and pressure in mmHg; there
    // is no term for water vapour. At 20 °C and 760 mmHg it is 273.15 / 293.15, about 0.932.
    derived->SetStpdFactor(273.15 / (temperature + 273.15) * m_pressure / 760.0);
    return true;
}

bool QVXVKTR::LinkBreathState(QVXVDanChan* derived, int gasId, int breathStateId, int flowId)
{
    return LinkBreathChannels(derived, gasId, breathStateId, flowId);
}

// Sampling and the data handshake

int QVXVKTR::GetDeviceSampleRate() const
{
    // The device's own rate, not the one chosen with SetSampleFrequency. Without a manager it
    // falls back to a constant, where GetSampleFrequency reports and gives 0.
    return m_ioMan ? m_ioMan->GetNativeRate() : QVXIOMan::NATIVE_RATE_HZ;
}

int QVXVKTR::GetSampleFrequency() const
{
    return RequireIOMan() ? m_ioMan->GetSampleFrequency() : 0;
}

void QVXVKTR::SetSampleFrequency(int hz)
{
    if (RequireIOMan())
        m_ioMan->SetSampleFrequency(hz);
}

bool QVXVKTR::IsSampling() const
{
    return m_ioMan && m_ioMan->IsSampling();
}

bool QVXVKTR::IsDataReady() const
{
    return m_ioMan && m_ioMan->HasPendingData();
}

// Channels must be active before this call, since only active ones get their input switched on and
// learn the sample frequency. Neither argument is used here.
bool QVXVKTR::StartSampling(const std::vector<bool>&, double)
{
    if (!RequireIOMan())
        return false;
    int frequency = m_ioMan->GetSampleFrequency();
    // The instrument refreshes exactly the inputs whose raw channels are in
    // use, however they were activated.
    for (int slot = 0; slot < RAW_CHANNEL_COUNT; ++slot)
    {
        QVXChannel& channel = m_rawChannels[size_t(slot)];
        m_ioMan->SetInputActive(slot, channel.IsActive(), false);
        if (channel.IsActive())
            channel.SetSampleFrequency(frequency);
    }
    for (int id = 1; id < CHANNEL_TABLE_SIZE; ++id)
    {
        QVXChannel* channel = m_channelTable[size_t(id)];
        if (channel != nullptr && channel->IsActive())
            channel->SetSampleFrequency(frequency);
    }
    // Cleared before the manager starts, so a count left from an earlier run is not taken for a
    // new frame.
    m_samplesReady = 0;
    m_rawUpdated = false;
    return m_ioMan->StartSampling();
}

bool QVXVKTR::StartSamplingChecked(const std::vector<bool>& switchStates, double alignmentDelay)
{
    if (!RequireIOMan())
        return false;
    return StartSampling(switchStates, alignmentDelay);
}

bool QVXVKTR::StartSamplingHere()
{
    // Collecting the states also brings the kept switch states and times up to date, because
    // GetSwitchState records differences.
    std::vector<bool> states;
    CollectSwitchStates(states);
    return StartSampling(states, GetMaxChannelDelay());
}

void QVXVKTR::CollectSwitchStates(std::vector<bool>& states)
{
    // The fill value goes to added elements only, and the loop never writes false. A vector that
    // still holds true would keep it, so pass an empty one as StartSamplingHere does.
    states.resize(SWITCH_COUNT, false);
    for (int id = 0; id < SWITCH_COUNT; ++id)
        if (GetSwitchState(id))
            states[size_t(id)] = true;
}

// Frames that were counted but not yet read are given up with the count.
void QVXVKTR::StopSampling()
{
    if (m_ioMan)
        m_ioMan->StopSampling();
    m_samplesReady = 0;
}

int QVXVKTR::WaitForDataReady(int timeoutMs, int mainCount)
{
    if (!RequireIOMan())
        return 0;
    // The manager is asked only when the count is used up. If it answers 3, the calls after the
    // next two acknowledgements return 2 and 1 at once, and the one after the third waits again.
    if (m_samplesReady < 1)
        m_samplesReady = m_ioMan->WaitForData(timeoutMs, mainCount);
    if (m_debugOn)
        m_debugLog.AddLine(QVXFormat("WaitForDataReady %d samples ready", m_samplesReady));
    return m_samplesReady;
}

void QVXVKTR::UpdateRawChannels()
{
    if (!RequireIOMan())
        return;
    for (int slot = 0; slot < RAW_CHANNEL_COUNT; ++slot)
    {
        QVXChannel& channel = m_rawChannels[size_t(slot)];
        if (channel.IsActive())
            channel.Update(m_ioMan->FrameVolts(slot));
    }
    // Keeps UpdateChannels from feeding the same frame to the raw channels twice; DataAcknowledged
    // clears it.
    m_rawUpdated = true;
}

// Derived channels are updated in id order, though a source may have the higher id, so the table
// is gone through repeatedly. If id 10 needs id 20, the first pass leaves 10 waiting and updates
// 20, and the second updates 10. False means that some channel was still waiting after the last
// allowed pass.
bool QVXVKTR::UpdateChannels()
{
    if (!m_rawUpdated)
        UpdateRawChannels();
    int waiting = 0;
    for (int pass = 0; pass < UPDATE_PASS_LIMIT; ++pass)
    {
        waiting = 0;
        for (int id = 1; id < CHANNEL_TABLE_SIZE; ++id)
        {
            QVXChannel* channel = m_channelTable[size_t(id)];
            // IsUpdated skips channels that an earlier pass has already finished for this frame.
            if (channel != nullptr && channel->IsActive() && !channel->IsUpdated() &&
                !channel->UpdateFromSources())
                ++waiting;
        }
        if (waiting == 0)
            break;
    }
    return waiting == 0;
}

// Ends a frame, so values must be read before this call. The updated flags are cleared so that the
// next UpdateChannels works on new data.
void QVXVKTR::DataAcknowledged()
{
    for (QVXChannel& channel : m_rawChannels)
        channel.SetUpdated(false);
    for (QVXChannel* channel : m_channelTable)
        if (channel != nullptr && channel->IsActive())
            channel->SetUpdated(false);
    if (m_ioMan)
        m_ioMan->DataAcknowledged();
    m_rawUpdated = false;
    // The test keeps the count from going below 0 when a frame is acknowledged that was not
    // counted.
    if (m_samplesReady > 0)
        --m_samplesReady;
    if (m_debugOn)
        m_debugLog.AddLine(QVXFormat("DataAcknowledged %d samples still ready", m_samplesReady));
}

// Uses frames up without UpdateChannels, so no channel sees them. A wait that brings no frame
// stops sampling and gives false; a count of 0 succeeds at once.
bool QVXVKTR::SkipFrames(int count, int timeoutMs)
{
    for (int frame = 0; frame < count; ++frame)
    {
        if (WaitForDataReady(timeoutMs, 0) < 1)
        {
            StopSampling();
            return false;
        }
        DataAcknowledged();
    }
    return true;
}

// Digital inputs and switches

bool QVXVKTR::HasDigitalInput(int id) const
{
    return m_capabilities.HasSwitchInput(id);
}

// A missing input reads as false, the same as one that is off; HasDigitalInput tells them apart.
bool QVXVKTR::GetDigitalInput(int id) const
{
    if (!RequireIOMan())
        return false;
    int index = m_ioMan->GetSwitchInputIndex(id);
    return index >= 0 && m_ioMan->GetSwitchInput(index);
}

bool QVXVKTR::HasSwitch(int switchId) const
{
    // Raw ids are put to the manager, the rest to the capabilities, where a device may also have
    // entered a switch it carries out in software.
    if (IsRawOutputId(switchId))
        return m_ioMan && m_ioMan->GetSwitchOutputIndex(switchId) >= 0;
    return m_capabilities.HasSwitch(switchId);
}

// Reading has a side effect: when the live state differs from the kept one, the new state is kept
// and stamped with the current time. The time therefore tells when the change was noticed, which
// may be later than when it happened.
bool QVXVKTR::GetSwitchState(int switchId)
{
    if (!m_ioMan)
        return false;
    int index = m_ioMan->GetSwitchOutputIndex(switchId);
    if (index < 0)
        return false;
    bool on = m_ioMan->GetSwitchOutput(index);
    if (switchId >= 0 && switchId < SWITCH_COUNT && on != m_switchSettings.GetState(switchId))
    {
        m_switchSettings.SetState(switchId, on);
        m_switchSettings.SetSwitchTime(switchId, Now());
    }
    return on;
}

bool QVXVKTR::SetSwitch(int switchId, bool on)
{
    if (!RequireIOMan())
        return false;
    int index = m_ioMan->GetSwitchOutputIndex(switchId);
    if (index < 0)
        return false;
    // An output already in the wanted state is neither written nor stamped, so repeating "on" does
    // not restart the runtime that IsIOReady counts.
    if (m_ioMan->GetSwitchOutput(index) == on)
        return true;
    if (!m_ioMan->SetSwitchOutput(index, on))
        return false;
    // Reached only after the write worked, so the kept state does not run ahead of the output.
    if (switchId >= 0 && switchId < SWITCH_COUNT && m_switchSettings.GetState(switchId) != on)
    {
        m_switchSettings.SetState(switchId, on);
        m_switchSettings.SetSwitchTime(switchId, Now());
    }
    return true;
}

bool QVXVKTR::SetSwitchIfPresent(int switchId, bool on)
{
    return HasSwitch(switchId) && SetSwitch(switchId, on);
}

// The base knows no rest state; a device that has one, such as the treadmill, overrides this.
void QVXVKTR::ResetSwitches() {}

// The list holds one value for an unknown on-time, then pairs of value and duration in seconds.
// {60, 300, 600, 120} becomes (60, -1), (300, 600), (120, -1); a value without a duration gets -1,
// which means no end.
void QVXVKTR::BuildStages(const std::vector<int32_t>& list, std::vector<Stage>& stages)
{
    stages.clear();
    if (list.empty())
        return;
    stages.emplace_back(list[0], -1);
    for (size_t i = 1; i < list.size(); i += 2)
        stages.emplace_back(list[i], i + 1 < list.size() ? int64_t(list[i + 1]) : -1);
}

// Picks the value for the time the device has been on. With the stages (60, -1), (300, 600), (120,
// -1), an unknown time of -1 gives 60, 100 s gives 300, and 600 s or more gives 120. An empty list
// gives 0.
int QVXVKTR::SelectStage(const std::vector<Stage>& stages, int64_t onSeconds)
{
    if (stages.empty())
        return 0;
    if (onSeconds == -1 || stages.size() < 2)
        return stages[0].first;
    int64_t end = 0;
    int value = stages[0].first;
    for (size_t i = 1; i < stages.size(); ++i)
    {
        value = stages[i].first;
        int64_t duration = stages[i].second;
        // Tested before the addition, because signed overflow is undefined; a duration too long to
        // add counts as one without end.
        if (duration < 0 || end > std::numeric_limits<int64_t>::max() - duration)
            return value;
        end += duration;
        if (end > onSeconds)
            return value;
    }
    // When all durations have passed, the last value goes on applying.
    return value;
}

int64_t QVXVKTR::GetDeviceOnSeconds() const
{
    // -1 means the on-time is unknown, for which SelectStage takes the first stage.
    if (!m_ioMan || !m_ioMan->GetDevOnTime())
        return -1;
    return std::chrono::duration_cast<std::chrono::seconds>(QVXGetWallClock().Now() -
                                                            *m_ioMan->GetDevOnTime())
        .count();
}

bool QVXVKTR::IsIOReady(int switchId, int& secondsOn, int& minimumRuntime)
{
    secondsOn = 0;
    minimumRuntime = 0;
    if (switchId < 0 || switchId >= SWITCH_COUNT)
    {
        QVX_REPORT("Invalid IO ready: %d.", switchId);
        return false;
    }
    // Comes before the time is read, because GetSwitchState may stamp a change it has just
    // noticed.
    bool on = GetSwitchState(switchId);
    std::optional<TimePoint> switchTime = m_switchSettings.GetSwitchTime(switchId);
    if (on && switchTime)
        secondsOn = int(
            std::chrono::duration_cast<std::chrono::seconds>(QVXGetWallClock().Now() - *switchTime).count());
    // Without stages the minimum is 0, so the switch is ready as soon as it is on. A switch that
    // is on but has no time counts as on for 0 s.
    minimumRuntime = SelectStage(m_minRuntimeStages[size_t(switchId)], GetDeviceOnSeconds());
    return on && secondsOn >= minimumRuntime;
}

// The counterpart of IsIOReady for the time spent off.
bool QVXVKTR::IsIODue(int switchId, int& secondsOff, int& maximumOffTime)
{
    secondsOff = 0;
    maximumOffTime = 0;
    if (switchId < 0 || switchId >= SWITCH_COUNT)
    {
        QVX_REPORT("Invalid IO due: %d.", switchId);
        return false;
    }
    bool off = !GetSwitchState(switchId);
    std::optional<TimePoint> switchTime = m_switchSettings.GetSwitchTime(switchId);
    if (off && switchTime)
        secondsOff = int(
            std::chrono::duration_cast<std::chrono::seconds>(QVXGetWallClock().Now() - *switchTime).count());
    maximumOffTime = SelectStage(m_maxOfftimeStages[size_t(switchId)], GetDeviceOnSeconds());
    // A maximum of 0 means no limit: 90 s off is due with a limit of 60 but not with a limit of 0.
    return off && secondsOff >= maximumOffTime && maximumOffTime > 0;
}

// Analog outputs

bool QVXVKTR::HasOutput(int outputId) const
{
    if (IsRawOutputId(outputId))
        return m_ioMan && m_ioMan->GetOutputIndex(outputId) >= 0;
    return m_capabilities.HasOutput(outputId);
}

void QVXVKTR::GetOutputSpec(int outputId, double& minimumVolts, double& maximumVolts, int& bits) const
{
    // An absent output leaves the range at 0 to 0 V with 0 bits.
    minimumVolts = maximumVolts = 0.0;
    bits = 0;
    int index = m_ioMan ? m_ioMan->GetOutputIndex(outputId) : -1;
    if (index >= 0)
        m_ioMan->GetOutputRange(index, minimumVolts, maximumVolts, bits);
}

double QVXVKTR::GetOutputVolts(int outputId) const
{
    int index = m_ioMan ? m_ioMan->GetOutputIndex(outputId) : -1;
    return index >= 0 ? m_ioMan->GetOutputVolts(index) : 0.0;
}

bool QVXVKTR::IsOutputSettled(int outputId, double& secondsSinceChange, double& settleTime) const
{
    secondsSinceChange = settleTime = 0.0;
    int index = m_ioMan ? m_ioMan->GetOutputIndex(outputId) : -1;
    // An absent output counts as settled, so a caller does not wait for it.
    if (index < 0)
        return true;
    return m_ioMan->IsOutputSettled(index, secondsSinceChange, settleTime);
}

void QVXVKTR::SetOutputVolts(int outputId, double volts)
{
    int index = m_ioMan ? m_ioMan->GetOutputIndex(outputId) : -1;
    if (index < 0)
        return;
    // Only named outputs have an entry in the settings; a raw id is written each time.
    bool named = outputId >= 0 && outputId < QVXIOCapabilities::OUTPUT_COUNT;
    // Skips the write when the settings hold an entry for this output, id 75 for output 2, with
    // exactly the same volts. This relies on the settings matching the output, as ApplyDACSettings
    // leaves them.
    if (named && m_dacSettings.FindEntryById(25 + 25 * outputId) >= 0 &&
        volts == m_dacSettings.GetVolts(outputId))
        return;
    m_ioMan->SetOutputVolts(index, volts);
    if (named)
        m_dacSettings.SetVolts(outputId, volts);
}

void QVXVKTR::SetOutputIfPresent(int outputId, double volts)
{
    if (HasOutput(outputId))
        SetOutputVolts(outputId, volts);
}

void QVXVKTR::ApplyDACSettings()
{
    if (!m_ioMan)
        return;
    for (int output = 0; output < QVXIOCapabilities::OUTPUT_COUNT; ++output)
    {
        int index = m_ioMan->GetOutputIndex(output);
        if (index < 0)
            continue;
        m_ioMan->SetOutputSettleTime(index, m_dacSettings.GetSettleTime(output));
        double minimum = 0.0, maximum = 0.0;
        int bits = 0;
        m_ioMan->GetOutputRange(index, minimum, maximum, bits);
        // The inner max keeps the upper bound from falling below the lower one, for which clamp is
        // undefined. A stored 7 V on a 0 to 5 V output becomes 5 V.
        double volts = std::clamp(m_dacSettings.GetVolts(output), minimum, std::max(minimum, maximum));
        // The clamped value is kept, so SetOutputVolts later compares with what was sent.
        m_dacSettings.SetVolts(output, volts);
        m_ioMan->InitOutput(index, volts);
    }
}

// Settings

bool QVXVKTR::GetDevSpecBool(int id) const
{
    // The accessors from here on work on m_hwSetup, the object CreateIOMan also hands to the I/O
    // manager by pointer. StoreRegistry and WriteHeaders write its values out.
    return m_hwSetup.GetBool(id);
}

void QVXVKTR::SetDevSpecBool(int id, bool value)
{
    m_hwSetup.SetBool(id, value);
}

int QVXVKTR::GetDevSpecInt(int id) const
{
    return m_hwSetup.GetInt(id);
}

void QVXVKTR::SetDevSpecInt(int id, int value)
{
    m_hwSetup.SetInt(id, value);
}

double QVXVKTR::GetDevSpecDouble(int id) const
{
    return m_hwSetup.GetDouble(id);
}

void QVXVKTR::SetDevSpecDouble(int id, double value)
{
    m_hwSetup.SetDouble(id, value);
}

std::string QVXVKTR::GetDevSpecString(int id) const
{
    return m_hwSetup.GetString(id);
}

void QVXVKTR::SetDevSpecString(int id, const std::string& text)
{
    m_hwSetup.SetString(id, text);
}

QVXOleDateTime QVXVKTR::GetDevSpecDateTime(int id) const
{
    return m_hwSetup.GetDateTime(id);
}

void QVXVKTR::SetDevSpecDateTime(int id, const QVXOleDateTime& value)
{
    m_hwSetup.SetDateTime(id, value);
}

void QVXVKTR::GetDevSpecBoolArray(int id, std::vector<bool>& values) const
{
    m_hwSetup.GetBoolArray(id, values);
}

void QVXVKTR::SetDevSpecBoolArray(int id, const std::vector<bool>& values)
{
    m_hwSetup.SetBoolArray(id, values);
}

void QVXVKTR::GetDevSpecIntArray(int id, std::vector<int32_t>& values) const
{
    m_hwSetup.GetIntArray(id, values);
}

void QVXVKTR::SetDevSpecIntArray(int id, const std::vector<int32_t>& values)
{
    m_hwSetup.SetIntArray(id, values);
}

void QVXVKTR::GetDevSpecDoubleArray(int id, std::vector<double>& values) const
{
    m_hwSetup.GetDoubleArray(id, values);
}

void QVXVKTR::SetDevSpecDoubleArray(int id, const std::vector<double>& values)
{
    m_hwSetup.SetDoubleArray(id, values);
}

bool QVXVKTR::WriteHardwareSetup()
{
    return StoreSetupToIOMan();
}

bool QVXVKTR::StoreSetupToIOMan()
{
    return RequireIOMan() && m_ioMan->WriteHardwareSetup();
}

void QVXVKTR::InitChanCalSettings()
{
    // The capabilities must be filled by then, so AfterConnect has to run before this and the two
    // methods below.
    m_chanCal.Init(&m_capabilities);
    m_chanCal.SetDevIdx(m_deviceIndex);
}

void QVXVKTR::InitIOSwitchSettings()
{
    m_switchSettings.SetDefaults(&m_capabilities);
    m_switchSettings.SetDevIdx(m_deviceIndex);
}

void QVXVKTR::InitDACSettings()
{
    m_dacSettings.Init(&m_capabilities);
    m_dacSettings.SetDevIdx(m_deviceIndex);
}

// A device with a serial number keeps its settings when it moves to another port; without one the
// port names the key. Type 4 on port 2 gives "VKTR4_2", with serial "A17" it gives "VKTR4_A17".
std::string QVXVKTR::GetRegistryKeyName() const
{
    std::string serial = m_hwSetup.GetString(HWS_HwSerialNum);
    return QVXFormat("VKTR%d_", int(m_hwType)) + (serial.empty() ? QVXFormat("%d", int(m_port)) : serial);
}

bool QVXVKTR::LoadRegistry(const QVXSettingsKey& parentKey)
{
    QVXSettingsKey key = parentKey.CreateSubKey(GetRegistryKeyName());
    if (!key.IsValid())
        return false;
    InitChanCalSettings();
    bool loaded = m_chanCal.LoadRegistry(key);
    InitIOSwitchSettings();
    // The load stands left of && so that it runs even after an earlier section failed; the result
    // is true only if all sections loaded.
    loaded = m_switchSettings.LoadRegistry(key) && loaded;
    InitDACSettings();
    loaded = m_dacSettings.LoadRegistry(key) && loaded;
    loaded = m_hwSetup.LoadRegistry(key) && loaded;
    key.Close();
    // Needs the loaded voltages and settle times, so it follows the DAC section.
    ApplyDACSettings();
    m_switchSettings.SetState(MAIN_DEV_PWR_SWITCH, true);
    // The device's own on-time replaces the stored one, so the runtime of the main power switch
    // counts from the real start.
    if (m_ioMan && m_ioMan->GetDevOnTime())
        m_switchSettings.SetSwitchTime(MAIN_DEV_PWR_SWITCH, *m_ioMan->GetDevOnTime());
    for (int id = 0; id < SWITCH_COUNT; ++id)
    {
        if (!HasSwitch(id))
            continue;
        // Read before GetSwitchState, which overwrites the kept state when the live one differs.
        bool stored = m_switchSettings.GetState(id);
        bool live = GetSwitchState(id);
        // A switch found in its stored state keeps its stored time, so its runtime goes on across
        // a restart; otherwise counting starts now.
        if (live != stored || !m_switchSettings.GetSwitchTime(id))
        {
            m_switchSettings.SetState(id, live);
            m_switchSettings.SetSwitchTime(id, Now());
        }
    }
    for (int id = 0; id < SWITCH_COUNT; ++id)
    {
        std::vector<int32_t> list;
        m_switchSettings.GetMinRuntimes(id, list);
        // IsIOReady and IsIODue use these prepared stages and not the settings, so a list changed
        // later has no effect until they are built again.
        BuildStages(list, m_minRuntimeStages[size_t(id)]);
        m_switchSettings.GetMaxOfftimes(id, list);
        BuildStages(list, m_maxOfftimeStages[size_t(id)]);
    }
    return loaded;
}

bool QVXVKTR::StoreRegistry(const QVXSettingsKey& parentKey)
{
    QVXSettingsKey key = parentKey.CreateSubKey(GetRegistryKeyName());
    if (!key.IsValid())
        return false;
    bool stored = m_chanCal.StoreRegistry(key);
    // As in LoadRegistry, each section is written even when one before it failed.
    stored = m_switchSettings.StoreRegistry(key) && stored;
    stored = m_dacSettings.StoreRegistry(key) && stored;
    stored = m_hwSetup.StoreRegistry(SETUP_SEGMENT_REGISTRY, key) && stored;
    key.Close();
    return stored;
}

// Record/playback

bool QVXVKTR::BeginPlayback(QVXKRPFile* file)
{
    // Serves more than playback: null detaches the file, a recording file gets the settings
    // written to it, and a playback file has them read from it.
    m_file = file;
    if (m_ioMan && !m_ioMan->AttachKRPFile(file))
        return false;
    if (file == nullptr)
        return true;
    if (file->IsRecording())
        return WriteHeaders(file);
    if (!file->IsPlayingBack())
        return true;
    // Fills the capabilities, which the Init methods below need.
    AfterConnect();
    // Blocks are read in sequence, so the calls must keep the order in which WriteHeaders writes:
    // calibration, switches, DAC, device settings. A wrong type ends the reading.
    auto readSection = [&](int expectedType, QVXVKTRSettings& section, bool checkIndex)
    {
        int type = 0;
        std::vector<uint8_t> data;
        if (!file->ReadBlock(type, data) || type != expectedType || !section.ReadBlob(data))
            return false;
        // A section from another device index is reported but still used.
        if (checkIndex && section.GetInt(0) != m_deviceIndex)
            QVX_REPORT("Wrong device index!");
        return true;
    };
    InitChanCalSettings();
    if (!readSection(KRP_CHAN_CAL_SETTINGS, m_chanCal, true))
        return false;
    InitIOSwitchSettings();
    if (!readSection(KRP_IO_SWITCH_SETTINGS, m_switchSettings, true))
        return false;
    // Moves the recorded switch times by the playback's time shift, so that runtimes are counted
    // against the same clock.
    if (file->GetPlaybackTimeShift())
        m_switchSettings.ShiftSwitchTimes(*file->GetPlaybackTimeShift());
    InitDACSettings();
    if (!readSection(KRP_DAC_SETTINGS, m_dacSettings, true))
        return false;
    return readSection(KRP_DEV_SPEC_SETTINGS, m_hwSetup, false);
}

void QVXVKTR::RecordHeadersIfRecording(QVXKRPFile* file)
{
    // The manager's header goes first; if it cannot be written, the settings are not written
    // either.
    if (!m_ioMan || m_ioMan->WriteKRPHeader(file))
        WriteHeaders(file);
}

bool QVXVKTR::WriteHeaders(QVXKRPFile* file)
{
    if (file == nullptr)
        return false;
    // Type and port are taken from the manager, which may know them better than the constructor's
    // arguments did.
    if (m_ioMan)
    {
        m_hwType = HARDWARE_TYPE(m_ioMan->GetHwType());
        m_port = HARDWARE_COM_PORT(m_ioMan->GetComPort());
    }
    std::vector<uint8_t> blob;
    // Each block is tried even if one before it failed. The order is part of the format, because
    // BeginPlayback reads the blocks by position.
    bool written = m_chanCal.WriteBlob(blob) && file->WriteBlock(KRP_CHAN_CAL_SETTINGS, blob);
    written = m_switchSettings.WriteBlob(blob) && file->WriteBlock(KRP_IO_SWITCH_SETTINGS, blob) && written;
    written = m_dacSettings.WriteBlob(blob) && file->WriteBlock(KRP_DAC_SETTINGS, blob) && written;
    written = m_hwSetup.WriteBlob(blob) && file->WriteBlock(KRP_DEV_SPEC_SETTINGS, blob) && written;
    return written;
}

bool QVXVKTR::PlaybackBlock(int blockType, const std::vector<uint8_t>& data, int timeScale, int)
{
    if (blockType != KRP_DATA_RECORD)
    {
        if (m_file != nullptr)
            m_file->LogError(KRP_ERROR_UNEXPECTED_BLOCK);
        return false;
    }
    // A record of another device is logged as an error and not passed on.
    if (QVXVKTRKRPIOEventBlock::GetDeviceIndex(data) != m_deviceIndex)
    {
        if (m_file != nullptr)
            m_file->LogError(KRP_ERROR_UNEXPECTED_IO_EVENT);
        return false;
    }
    // New samples make the old count worthless; at 0, WaitForDataReady asks the manager again.
    if (QVXVKTRKRPIOEventBlock::GetRecordKind(data) == QVXVKTRKRPIOEventBlock::SAMPLES_KIND)
        m_samplesReady = 0;
    return RequireIOMan() && m_ioMan->PlaybackBlock(blockType, &data, double(timeScale));
}

void QVXVKTR::StartPlaybackIO(const KRPDevHdrSettings& header)
{
    if (m_ioMan)
        m_ioMan->LoadKRPHeader(header);
}

// Helpers of the device classes

void QVXVKTR::CreateIOMan(const std::string& className)
{
    // The manager gets a pointer to m_hwSetup, so it must not outlive this object. A manager from
    // an earlier call is replaced.
    m_ioMan = QVXCreateIOMan(className, m_deviceIndex, m_hwType, m_port, &m_hwSetup);
}

// Meant to follow the base's ActivateChannel, which has already marked the channel active. Time
// needs no input and succeeds at once; a listed id has its input switched on, and another id is
// reported.
bool QVXVKTR::ActivateListed(int channelId, std::initializer_list<int> instrumentIds)
{
    if (channelId == CHAN_Time)
        return true;
    for (int id : instrumentIds)
        if (id == channelId)
            return ActivateVChan(channelId) != nullptr;
    QVX_REPORT("Invalid channel ID: %d.", channelId);
    return false;
}

void QVXVKTR::OfferTimeChannel(QVXChannel* timeChannel)
{
    // Has to follow the base's AfterConnect, which would overwrite the entry. The channel stays
    // the caller's.
    SetTableChannel(CHAN_Time, timeChannel);
}
