#pragma once

#include "ChanCalSettings.h"
#include "DACSettings.h"
#include "IOSwitchSettings.h"
#include "QVXChannel.h"
#include "QVXHwSetupSettings.h"
#include "QVXIOCapabilities.h"
#include "QVXIOMan.h"
#include "QVXLogRing.h"
#include "QVXSettingsKey.h"
#include "QVXVKTRDefs.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QVXKRPFile;
class QVXBreathPhaseStatChannel;
class QVXCanopyGasRateChannel;
class QVXDerivedGasPctChannel;
class QVXDryGasPctChannel;
class QVXFlowDDCPctChannel;
class QVXFracChannel;
class QVXRatioChannel;
class QVXSimGasPctChannel;
class QVXVDanChan;

// One attached instrument: its I/O manager, its channels (64 raw slots fed
// by the manager's input slots and a table from every CHANNEL_ID to the
// object that provides it), its four settings sections and its capabilities.
// The boss drives a device from its consumer's thread and its sampling
// thread, which its handshake keeps apart; the device takes no lock.
class QVXVKTR
{
public:
    static constexpr int RAW_CHANNEL_COUNT = 64;
    static constexpr int CHANNEL_TABLE_SIZE = 256;
    static constexpr int SWITCH_COUNT = 40;
    static constexpr int DEBUG_LOG_LINES = 4096;
    static constexpr int UPDATE_PASS_LIMIT = 100;
    using TimePoint = std::chrono::system_clock::time_point;
    // A stage of a warm-up or off-time list: value and duration in seconds,
    // a negative duration lasting without limit.
    using Stage = std::pair<int, int64_t>;

    QVXVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    QVXVKTR(const QVXVKTR&) = delete;
    QVXVKTR& operator=(const QVXVKTR&) = delete;
    virtual ~QVXVKTR();

    virtual bool ClearPairedDevID();
    virtual void StopPairing();
    virtual std::string GetPairedDevID() const;
    virtual std::string GetFirmwareText(int firmwareId) const;
    virtual bool IsConnected() const;
    virtual bool Disconnect();
    virtual void GetEnvironment(double& temperature, double& pressure, double& humidity) const;
    virtual void SetEnvironment(double temperature, double pressure, double humidity);
    virtual bool HasEnvSensor(int kind) const;
    virtual bool HasInputChannel(int channelId) const;
    virtual QVXChannel* GetChannel(int channelId) const;
    virtual bool IsChannelActive(int channelId) const;
    virtual int GetDeviceSampleRate() const;
    virtual int GetSampleFrequency() const;
    virtual void SetSampleFrequency(int hz);
    virtual bool IsSampling() const;
    virtual bool IsDataReady() const;
    virtual int WaitForDataReady(int timeoutMs, int mainCount);
    virtual void DataAcknowledged();
    virtual void GetChannelCal(int channelId, double& offset, std::vector<double>& gains,
                               double& delay) const;
    virtual void SetChannelCal(int channelId, double offset, const std::vector<double>& gains, double delay);
    virtual double GetMaxChannelDelay() const;
    virtual bool HasDigitalInput(int id) const;
    virtual bool GetDigitalInput(int id) const;
    virtual bool HasSwitch(int switchId) const;
    virtual bool GetSwitchState(int switchId);
    virtual bool IsIOReady(int switchId, int& secondsOn, int& minimumRuntime);
    virtual bool IsIODue(int switchId, int& secondsOff, int& maximumOffTime);
    virtual void GetOutputSpec(int outputId, double& minimumVolts, double& maximumVolts, int& bits) const;
    virtual double GetOutputVolts(int outputId) const;
    virtual bool HasOutput(int outputId) const;
    virtual bool IsOutputSettled(int outputId, double& secondsSinceChange, double& settleTime) const;
    virtual bool GetDevSpecBool(int id) const;
    virtual void SetDevSpecBool(int id, bool value);
    virtual int GetDevSpecInt(int id) const;
    virtual void SetDevSpecInt(int id, int value);
    virtual double GetDevSpecDouble(int id) const;
    virtual void SetDevSpecDouble(int id, double value);
    virtual std::string GetDevSpecString(int id) const;
    virtual void SetDevSpecString(int id, const std::string& text);
    virtual QVXOleDateTime GetDevSpecDateTime(int id) const;
    virtual void SetDevSpecDateTime(int id, const QVXOleDateTime& value);
    virtual void GetDevSpecBoolArray(int id, std::vector<bool>& values) const;
    virtual void SetDevSpecBoolArray(int id, const std::vector<bool>& values);
    virtual void GetDevSpecIntArray(int id, std::vector<int32_t>& values) const;
    virtual void SetDevSpecIntArray(int id, const std::vector<int32_t>& values);
    virtual void GetDevSpecDoubleArray(int id, std::vector<double>& values) const;
    virtual void SetDevSpecDoubleArray(int id, const std::vector<double>& values);
    virtual bool WriteHardwareSetup();
    virtual void InitChanCalSettings();
    virtual void InitIOSwitchSettings();
    virtual void InitDACSettings();
    virtual bool LoadRegistry(const QVXSettingsKey& parentKey);
    virtual bool StoreRegistry(const QVXSettingsKey& parentKey);
    virtual bool Connect();
    virtual bool ActivateChannel(int channelId);
    virtual void DeactivateChannels();
    virtual bool StartSampling(const std::vector<bool>& switchStates, double alignmentDelay);
    virtual void StopSampling();
    virtual bool UpdateChannels();
    virtual bool ReadEnvironment(double& temperature, double& pressure, double& humidity);
    virtual void ResetSwitches();
    virtual bool SetSwitch(int switchId, bool on);
    virtual void SetOutputVolts(int outputId, double volts);
    virtual bool StoreSetupToIOMan();
    virtual void AfterConnect();

    HARDWARE_TYPE GetHwType() const { return m_hwType; }
    HARDWARE_COM_PORT GetPort() const { return m_port; }
    int GetDeviceIndex() const { return m_deviceIndex; }
    QVXIOMan* GetIOMan() const { return m_ioMan.get(); }
    const QVXIOCapabilities& GetCapabilities() const { return m_capabilities; }
    QVXHwSetupSettings& GetHwSetupSettings() { return m_hwSetup; }
    ChanCalSettings& GetChanCalSettings() { return m_chanCal; }
    IOSwitchSettings& GetIOSwitchSettings() { return m_switchSettings; }
    DACSettings& GetDACSettings() { return m_dacSettings; }
    // The name of the device's key below the boss key.
    std::string GetRegistryKeyName() const;
    void SetDebugOn(bool on) { m_debugOn = on; }
    bool IsDebugOn() const { return m_debugOn; }
    QVXKRPFile* GetFile() const { return m_file; }

    QVXChannel* ActivateVChan(int channelId);
    void RestoreActiveChannels();
    void SetAlignedDelay(QVXChannel* channel, int calibrationId, double alignment);
    bool StartSamplingChecked(const std::vector<bool>& switchStates, double alignmentDelay);
    bool StartSamplingHere();
    void CollectSwitchStates(std::vector<bool>& states);
    bool SkipFrames(int count, int timeoutMs);
    bool SetSwitchIfPresent(int switchId, bool on);
    void SetOutputIfPresent(int outputId, double volts);
    void ApplyDACSettings();
    // Seconds since the instrument was switched on; -1 when unknown.
    int64_t GetDeviceOnSeconds() const;
    static int SelectStage(const std::vector<Stage>& stages, int64_t onSeconds);
    static void BuildStages(const std::vector<int32_t>& list, std::vector<Stage>& stages);

    // Record/playback.
    bool BeginPlayback(QVXKRPFile* file);
    void RecordHeadersIfRecording(QVXKRPFile* file);
    bool WriteHeaders(QVXKRPFile* file);
    // timeScale: how the recorded time between input events is replayed (0: at once).
    bool PlaybackBlock(int blockType, const std::vector<uint8_t>& data, int timeScale, int value2);
    void StartPlaybackIO(const KRPDevHdrSettings& header);

    // Wiring of derived channels; each checks that the channels it names
    // exist and are active, reports otherwise and keeps the old links.
    bool LinkSource(QVXChannel* derived, int sourceId, int calibrationId);
    bool LinkPercent(QVXFracChannel* derived, int sourceId, int calibrationId, int percentId);
    bool LinkH2OPercent(QVXDryGasPctChannel* derived, int sourceId, int calibrationId, int h2oPercentId);
    bool LinkFlowModel(QVXSimGasPctChannel* derived, int flowId, int modelId, double constant,
                       double inspired, double expired);
    bool LinkDivisor(QVXRatioChannel* derived, int sourceId, int divisorId);
    bool LinkDivisorOnly(QVXRatioChannel* derived, double numerator, int divisorId);
    void SetConstant(QVXRatioChannel* derived, double numerator, double divisor);
    bool Link2ndSource(QVXDerivedGasPctChannel* derived, int sourceId, int secondSourceId, double factor);
    bool LinkGasPercents(QVXFlowDDCPctChannel* derived, int sourceId, int n2Id, int o2Id, int co2Id, int arId,
                         bool humanMode, double humanPneumoTemp, double pneumoGasTemp);
    bool LinkBreathState(QVXBreathPhaseStatChannel* derived, int valueId, int breathStateId, int flowId);
    bool LinkBreathState(QVXCanopyGasRateChannel* derived, int gasId, int breathStateId, int flowId,
                         double temperature);
    bool LinkBreathState(QVXVDanChan* derived, int gasId, int breathStateId, int flowId);

protected:
    void SetIOMan(std::unique_ptr<QVXIOMan> ioMan) { m_ioMan = std::move(ioMan); }
    // Subclasses delete the manager first, before their channels go.
    void DeleteIOMan() { m_ioMan.reset(); }
    void SetTableChannel(int channelId, QVXChannel* channel);
    // The stored offset and gains of a calibration id into a channel; id 0
    // loads nothing.
    void LoadChannelCal(QVXChannel* channel, int calibrationId) const;
    QVXChannel* GetRawChannel(int slot) { return &m_rawChannels[size_t(slot)]; }
    QVXIOCapabilities& Capabilities() { return m_capabilities; }
    bool RequireIOMan() const;
    void UpdateRawChannels();
    void SetHwType(HARDWARE_TYPE type) { m_hwType = type; }
    // Creates the I/O manager of the named class for this device.
    void CreateIOMan(const std::string& className);
    // The activation of the instrument devices: Time is the device's own
    // channel, the listed ids come from the instrument, others are refused.
    bool ActivateListed(int channelId, std::initializer_list<int> instrumentIds);
    // The time channel as channel 1.
    void OfferTimeChannel(QVXChannel* timeChannel);
    // The switch time of now, as the wall clock gives it.
    static TimePoint Now();

private:
    struct BreathLinks
    {
        QVXChannel* value = nullptr;
        QVXChannel* breathState = nullptr;
        QVXChannel* flow = nullptr;
    };
    bool RequireBreathLinks(int valueId, int breathStateId, int flowId, BreathLinks& links);
    // The canopy and dead-space kinds take the same three links.
    template <class Derived>
    bool LinkBreathChannels(Derived* derived, int gasId, int breathStateId, int flowId)
    {
        BreathLinks links;
        if (derived == nullptr || !RequireBreathLinks(gasId, breathStateId, flowId, links))
            return false;
        derived->SetSource(links.value);
        derived->SetBreathState(links.breathState);
        derived->SetFlow(links.flow);
        return true;
    }

    // The channel an id names; raw tells whether it was a raw id.
    QVXChannel* LookupChannel(int channelId, bool& raw) const;
    bool RequireActive(int channelId, const char* missingText, const char* inactiveText,
                       QVXChannel*& channel);

    QVXLogRing m_debugLog;
    bool m_debugOn = false;
    HARDWARE_TYPE m_hwType;
    HARDWARE_COM_PORT m_port;
    int m_deviceIndex;
    double m_temperature = 0.0;
    double m_pressure = 0.0;
    double m_humidity = 0.0;
    QVXHwSetupSettings m_hwSetup;
    std::unique_ptr<QVXIOMan> m_ioMan;
    ChanCalSettings m_chanCal;
    IOSwitchSettings m_switchSettings;
    DACSettings m_dacSettings;
    QVXIOCapabilities m_capabilities;
    std::array<std::vector<Stage>, SWITCH_COUNT> m_minRuntimeStages;
    std::array<std::vector<Stage>, SWITCH_COUNT> m_maxOfftimeStages;
    std::array<QVXChannel, RAW_CHANNEL_COUNT> m_rawChannels;
    std::array<bool, RAW_CHANNEL_COUNT> m_savedRawFlags{};
    std::array<QVXChannel*, CHANNEL_TABLE_SIZE> m_channelTable{};
    std::array<bool, CHANNEL_TABLE_SIZE> m_savedTableFlags{};
    bool m_rawUpdated = false;
    int m_samplesReady = 0;
    QVXKRPFile* m_file = nullptr;
};
