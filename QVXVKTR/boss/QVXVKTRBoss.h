#pragma once

#include "EnvSettings.h"
#include "LogSettings.h"
#include "QVXChanModel.h"
#include "QVXEvent.h"
#include "QVXLogRing.h"
#include "QVXOleDateTime.h"
#include "QVXStopwatch.h"
#include "QVXThreadMessageQueue.h"
#include "QVXVKTR.h"
#include "QVXVKTRDefs.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QVXKRPFile;

// Creates the device object for a hardware type; null when the type has no
// device class. Tests give the boss makers of their own.
using QVXVKTRMaker =
    std::function<std::unique_ptr<QVXVKTR>(HARDWARE_TYPE, HARDWARE_COM_PORT, int deviceIndex)>;

// The hardware manager of a program: one device per attached instrument,
// addressed by device index, and the sampling thread that waits on every
// sampling device and hands blocks of samples to a consumer.
//
// One thread at a time calls the boss; the only other thread inside it is
// its sampling thread, which the request and acknowledge events keep apart.
class QVXVKTRBoss
{
public:
    static constexpr int DEBUG_LOG_LINES = 4096;
    static constexpr int SWITCH_COUNT = 40;
    static constexpr int DEFAULT_SAMPLE_FREQUENCY = 100;
    // Timeouts, in ms: one wait cycle over all devices, the wait for the
    // sampling thread's acknowledgement.
    static constexpr int WAIT_CYCLE_MS = 15000;
    static constexpr int THREAD_ACK_TIMEOUT_MS = 20000;

    struct Timeouts
    {
        int waitCycleMs;
        int threadAckMs;
    };

    // An empty maker takes the device classes by hardware type.
    explicit QVXVKTRBoss(QVXVKTRMaker maker = {}, Timeouts timeouts = {WAIT_CYCLE_MS, THREAD_ACK_TIMEOUT_MS});
    QVXVKTRBoss(const QVXVKTRBoss&) = delete;
    QVXVKTRBoss& operator=(const QVXVKTRBoss&) = delete;
    virtual ~QVXVKTRBoss();

    // Device table
    int AttachDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port);
    void DetachDevice(int deviceIndex);
    void DetachAllDevices();
    bool ConnectDevice(int deviceIndex);
    void DisconnectDevice(int deviceIndex);
    HARDWARE_TYPE GetDeviceHwType(int deviceIndex) const;
    std::string GetDeviceNames(int deviceMask) const;
    // Whether the last open of a port of the devices in the mask was refused
    // because another program holds it.
    bool IsDevicePortInUse(int deviceMask) const;
    bool WriteHardwareSetup(int deviceIndex);
    bool SaveHardwareSetup(int deviceIndex) { return WriteHardwareSetup(deviceIndex); }
    int GetDeviceCount() const { return int(m_slots.size()); }
    // The device in the slot; null for an empty slot or a bad index.
    QVXVKTR* GetDevice(int deviceIndex) const;

    // Device-specific settings
    bool GetDevSpecBool(int deviceIndex, int id) const;
    int GetDevSpecInt(int deviceIndex, int id) const;
    void SetDevSpecInt(int deviceIndex, int id, int value);
    void SetDevSpecIntAll(int id, int value);
    double GetDevSpecDouble(int deviceIndex, int id) const;
    void SetDevSpecDouble(int deviceIndex, int id, double value);
    std::string GetDevSpecString(int deviceIndex, int id) const;
    void SetDevSpecString(int deviceIndex, int id, const std::string& text);
    QVXOleDateTime GetDevSpecDateTime(int deviceIndex, int id) const;
    void SetDevSpecDateTime(int deviceIndex, int id, const QVXOleDateTime& value);
    void GetDevSpecIntArray(int deviceIndex, int id, std::vector<int32_t>& values) const;
    void SetDevSpecIntArray(int deviceIndex, int id, const std::vector<int32_t>& values);

    // Environment and sample frequency
    void GetEnvironment(double& temperature, double& pressure, double& humidity) const;
    int SetEnvironment(double temperature, double pressure, double humidity);
    int FindDeviceWithEnvSensor(int kind) const;
    bool HasEnvSensor(int kind) const { return FindDeviceWithEnvSensor(kind) >= 0; }
    bool UpdateEnvironmentFromDevices();
    int GetMainDeviceSampleRate() const;
    void SetSampleFrequency(int hz);
    int GetSampleFrequency() const { return m_sampleFrequency; }

    // Registry
    bool LoadRegistry();
    bool StoreRegistry();
    bool LoadDeviceRegistry(int deviceIndex);
    bool StoreDeviceRegistry(int deviceIndex);

    // Channels
    int FindDeviceForChannel(int channelId) const;
    bool HasChannel(int channelId) const { return FindDeviceForChannel(channelId) >= 0; }
    bool ActivateChannel(int channelId);
    bool ActivateChannelOnDevice(int deviceIndex, int channelId);
    void DeactivateAllChannels();
    double GetChannelValue(int channelId) const;
    // On that device only; false and 0.0 for a bad or empty index or a
    // channel the device lacks.
    bool DeviceHasChannel(int deviceIndex, int channelId) const;
    double GetChannelValueOnDevice(int deviceIndex, int channelId) const;
    double GetChannelOffset(int channelId, double x);
    double GetChannelGain(int channelId, double x);
    double GetChannelPostOffset(int channelId, double x);
    // The active channel's post-offset table becomes the one value.
    void SetChannelPostOffset(int channelId, double postOffset);
    void SetChannelOffsets(int channelId, const std::vector<double>& offsets);
    void SetChannelGains(int channelId, const std::vector<double>& gains);
    void GetChannelModel(int channelId, QVXChanModel& model);
    void SetChannelModel(int channelId, const QVXChanModel& model);
    void UpdateChannels();
    int GetActiveChannelTotal() const { return m_activeChannelTotal; }

    // Sampling
    bool StartSampling();
    // The consumer's queue gets message with wParam = ready samples, or
    // wParam 0 and lParam = the mask of silent devices.
    bool StartSampling(QVXThreadMessageQueue* consumer, uint32_t message);
    void StopSampling();
    // False at the time-out, with the mask of the sampling devices that
    // delivered nothing (bit = 1 << device index) in errorCode.
    bool WaitForDataReady(int timeoutMs, int& errorCode);
    void DataAcknowledged();
    bool SignalSampleThread();
    bool IsSampling() const { return m_sampling; }
    int GetReadySamples() const { return m_readySamples; }

    // Analog outputs
    int FindDeviceForOutput(int outputId) const;
    bool HasOutput(int outputId) const { return FindDeviceForOutput(outputId) >= 0; }
    void SetOutputVolts(int outputId, double volts);
    void SetOutputVolts(int deviceIndex, int outputId, double volts);
    void SetOutputVoltsOnDevice(int deviceIndex, int outputId, double volts)
    {
        SetOutputVolts(deviceIndex, outputId, volts);
    }
    // The output's range on that device; all 0 for a bad or empty index.
    void GetOutputRange(int deviceIndex, int outputId, double& minimumVolts, double& maximumVolts,
                        int& bits) const;
    bool IsOutputSettled(int outputId, double& secondsSinceChange, double& settleTime);

    // Switches
    int FindDeviceForSwitch(int switchId) const;
    bool HasSwitch(int switchId) const { return FindDeviceForSwitch(switchId) >= 0; }
    bool DeviceHasSwitch(int deviceIndex, int switchId) const;
    bool GetSwitchState(int switchId);
    bool SetSwitch(int switchId, bool on);
    bool SetSwitchOnDevice(int deviceIndex, int switchId, bool on, bool internal = false);
    bool SetSwitchAll(int switchId, bool on, bool internal);
    void ResetAllSwitches();
    // Nothing for a bad or empty index.
    void ResetSwitchesOnDevice(int deviceIndex);
    bool IsSwitchReady(int switchId, int& secondsOn, int& minimumRuntime);
    bool IsSwitchDue(int switchId, int& secondsOff, int& maximumOffTime);
    // The same on that device; false with 0 for a bad or empty index.
    bool IsSwitchDueOnDevice(int deviceIndex, int switchId, int& secondsOff, int& maximumOffTime);

    // Record/playback
    bool SetRecordPlaybackFile(QVXKRPFile* file);
    bool StartPlayback(QVXKRPFile* file) { return SetRecordPlaybackFile(file); }
    bool WriteFileHeaders(QVXKRPFile* file);
    bool IsRecording() const;
    bool IsPlayingBack() const;
    bool PlaybackDataBlock(int blockType, const std::vector<uint8_t>& data, int value1, int value2);
    bool RecordDataBlock(int blockType, const std::vector<uint8_t>& data, int value1, int value2)
    {
        return PlaybackDataBlock(blockType, data, value1, value2);
    }

    // Diagnostics: off unless a program turns them on.
    void SetDebugOn(bool on);
    bool IsDebugOn() const { return m_debugOn; }
    bool IsLoggingOn() const { return m_loggingOn; }
    const LogSettings& GetLogSettings() const { return m_logSettings; }
    LogSettings& GetLogSettings() { return m_logSettings; }
    // Where the hardware log goes: LogSettings' file name under the data home.
    std::string GetLogFilePath() const;
    // The hardware log as it would be written, oldest line first.
    void WriteLog() const;

private:
    struct Slot
    {
        std::unique_ptr<QVXVKTR> device;
        int32_t activeChannels = 0;
    };

    bool IsValidIndex(int deviceIndex) const;
    QVXVKTR* CheckedDevice(int deviceIndex) const;
    int CreateDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port);
    void Log(const std::string& line);
    void DebugLog(const std::string& line);
    QVXChannel* ActiveChannelForCalibration(int channelId);
    bool IsParticipating(int deviceIndex) const;
    void SamplingThreadMain();
    void RunWaitCycle(QVXLogRing& debugLog);
    void StoreReady(int count);

    EnvSettings m_envSettings;
    LogSettings m_logSettings;
    QVXLogRing m_log;
    bool m_loggingOn = false;
    QVXLogRing m_debugLog;
    bool m_debugOn = false;
    std::atomic<bool> m_shuttingDown{false};
    int32_t m_sampleFrequency = DEFAULT_SAMPLE_FREQUENCY;
    int32_t m_activeChannelTotal = 0;
    std::atomic<bool> m_sampling{false};
    std::atomic<int32_t> m_readySamples{0};
    // The devices the last wait cycle found silent.
    std::atomic<int> m_silentMask{0};
    std::vector<Slot> m_slots;
    QVXStopwatch m_stopwatch;
    QVXEvent m_requestEvent;
    QVXEvent m_acknowledgeEvent;
    std::thread m_samplingThread;
    std::atomic<bool> m_threadRunning{false};
    QVXThreadMessageQueue* m_consumer = nullptr;
    uint32_t m_consumerMessage = 0;
    QVXKRPFile* m_file = nullptr;

    QVXVKTRMaker m_maker;
    Timeouts m_timeouts;
    std::mutex m_readyMutex;
    std::condition_variable m_readyChanged;
};
