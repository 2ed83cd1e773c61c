#pragma once

#include "KRPDevHdrSettings.h"
#include "QVXHwSetupSettings.h"
#include "QVXStopwatch.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QVXKRPFile;

// One firmware record of an instrument or one of its auxiliary boards.
struct QVXFirmwareRecord
{
    int BoardID = 0;
    std::string FirmwareType;
    double FirmwareVersion = 0.0;
    int FirmwareBuild = 0;
    std::string FirmwareRev;
};

// The base of the instrument I/O managers: one per instrument protocol. It
// owns the ring of acquired volt frames that the acquisition thread fills
// and the device reads, the instrument's analog outputs, and the link to a
// record/playback file. The base talks to no instrument: its ids map only
// raw ids below its counts, which a subclass sets.
class QVXIOMan
{
public:
    static constexpr int FRAME_RING_SIZE = 4000;
    static constexpr int INPUT_SLOTS = 64;
    static constexpr int OUTPUT_SLOTS = 32;
    static constexpr int NATIVE_RATE_HZ = 100;
    using TimePoint = std::chrono::system_clock::time_point;

    QVXIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    QVXIOMan(const QVXIOMan&) = delete;
    QVXIOMan& operator=(const QVXIOMan&) = delete;
    virtual ~QVXIOMan();

    virtual bool Open();
    virtual bool Close();
    virtual bool IsConnected() const;
    virtual bool StartPairing();
    virtual void StopPairing();

    int GetHwType() const { return m_hwType; }
    int GetComPort() const { return m_comPort; }
    int GetDeviceIndex() const { return m_deviceIndex; }
    // Only instruments that report their running time know it.
    std::optional<TimePoint> GetDevOnTime() const { return m_devOnTime; }
    // False for an id without a record; version 0 and build 0 when absent.
    bool GetFirmware(int firmwareId, std::string& name, double& version, int& build,
                     std::string& suffix) const;
    const std::vector<QVXFirmwareRecord>& GetFirmwareRecords() const { return m_firmware; }

    virtual int GetNativeRate() const;
    int GetSampleFrequency() const { return m_sampleFrequency; }
    virtual void SetSampleFrequency(int hz);
    virtual bool StartSampling();
    virtual void StopSampling();
    bool IsSampling() const { return m_sampling; }

    virtual int InputIndex(int channelId) const;
    void SetInputActive(int slot, bool active);
    bool IsInputActive(int slot) const;
    virtual int DigitalInputIndex(int id) const;
    virtual bool GetDigitalInput(int index) const;
    virtual int OutputIndex(int switchId) const;
    virtual bool GetOutputState(int index) const;
    virtual bool SetOutputState(int index, bool on);
    virtual bool HasEnvSensor(int kind) const;
    virtual bool ReadEnvironment(double& temperature, double& pressure, double& humidity);

    virtual int DACIndex(int outputId) const;
    void GetOutputSpec(int index, double& minimumVolts, double& maximumVolts, int& bits) const;
    double GetOutputVolts(int index) const;
    // Clamped to the output's range; a change waits for the next frame while
    // sampling and is written at once otherwise.
    void SetOutputVolts(int index, double volts);
    void InitOutput(int index, double volts);
    void SetSettleTime(int index, double seconds);
    bool IsOutputSettled(int index, double& secondsSinceWrite, double& settleTime) const;

    // Waits up to the timeout for a frame; the number of frames ready and
    // not yet acknowledged. A stop of sampling ends the wait at once. mainCount is the main device's count
    // for this cycle, for managers that pace themselves by it.
    virtual int WaitForNewData(int timeoutMs, int mainCount);
    bool IsDataReady() const;
    virtual void PrepareFrame();
    // The volts of the slot in the oldest frame not yet acknowledged.
    double FrameVolts(int slot) const;
    void DataAcknowledged();

    virtual bool WriteHardwareSetup();

    // Record/playback: the manager writes (recording) or reads back
    // (playback) its own header blocks.
    virtual bool AttachFile(QVXKRPFile* file);
    virtual bool RecordHeaders(QVXKRPFile* file);
    virtual void TakeFileHeader(const KRPDevHdrSettings& header);
    virtual bool PlaybackData(int blockType, const std::vector<uint8_t>& data, int value1, int value2);
    QVXKRPFile* GetFile() const { return m_file; }

protected:
    // Adds a frame to the ring and wakes the waiting device; false when the
    // ring is full and the frame was dropped.
    bool PushFrame(const std::array<double, INPUT_SLOTS>& volts);
    // Several frames that become ready together; how many were taken.
    int PushFrames(const std::vector<std::array<double, INPUT_SLOTS>>& frames);
    // Writes an output to the instrument; true in the base.
    virtual bool WriteOutput(int index, double volts);
    void ConfigureOutput(int index, double minimumVolts, double maximumVolts, int bits);
    void SetInputCount(int count) { m_inputCount = count; }
    void SetDigitalInputCount(int count) { m_digitalInputCount = count; }
    void SetSwitchOutputCount(int count) { m_switchOutputCount = count; }
    void SetAnalogOutputCount(int count) { m_analogOutputCount = count; }
    void SetConnected(bool connected) { m_connected = connected; }
    void SetDevOnTime(std::optional<TimePoint> time) { m_devOnTime = time; }
    std::vector<QVXFirmwareRecord>& FirmwareRecords() { return m_firmware; }
    void SetHwType(int type) { m_hwType = type; }
    QVXHwSetupSettings* SetupSettings() const { return m_setupSettings; }
    // A data record of the manager's own, while recording.
    void RecordIOEvent(uint8_t event1, uint8_t event2, uint8_t event3, const std::vector<uint8_t>& bytes);

private:
    struct Output
    {
        double minVolts = 0.0;
        double maxVolts = 0.0;
        int resolutionBits = 0;
        bool pending = false;
        double volts = 0.0;
        double settleSeconds = 0.0;
        double writeTimeMs = -1.0e12;
    };

    bool IsOutputIndex(int index) const;
    void ApplyPendingOutputs();

    int m_deviceIndex;
    int m_hwType;
    int m_comPort;
    QVXHwSetupSettings* m_setupSettings;
    bool m_connected = false;
    std::atomic<bool> m_sampling{false};
    int m_sampleFrequency = NATIVE_RATE_HZ;
    int m_inputCount = 0;
    int m_digitalInputCount = 0;
    int m_switchOutputCount = 0;
    int m_analogOutputCount = 0;
    std::array<bool, INPUT_SLOTS> m_inputActive{};
    std::optional<TimePoint> m_devOnTime;
    std::vector<QVXFirmwareRecord> m_firmware;
    QVXStopwatch m_stopwatch;
    QVXKRPFile* m_file = nullptr;

    mutable std::mutex m_ringMutex;
    std::condition_variable m_dataArrived;
    std::vector<std::array<double, INPUT_SLOTS>> m_frames;
    int m_readIndex = 0;
    int m_readyCount = 0;
    bool m_underrunReported = false;

    mutable std::mutex m_outputMutex;
    std::array<Output, OUTPUT_SLOTS> m_outputs{};
};
