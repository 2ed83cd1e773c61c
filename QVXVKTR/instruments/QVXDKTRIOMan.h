#pragma once

#include "QVXBWFilter.h"
#include "QVXEvent.h"
#include "QVXIOMan.h"

#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QVXComm;

// The I/O manager of the USB analyzer family (waveform analyzers,
// spirometer heads, gas and sensor fixtures): three-letter ASCII commands
// with echoed replies, and while sampling a stream of fixed-length binary
// packets that its own packet thread reads and decodes. The analyzer's
// packet clock drives the frame clock.
class QVXDKTRIOMan : public QVXIOMan
{
public:
    static constexpr int MAX_SWITCH_INPUTS = 16;
    static constexpr int MAX_SWITCH_OUTPUTS = 64;
    static constexpr int COMMAND_ATTEMPTS = 4;
    static constexpr int BAD_REPLY_PROBES = 7;
    static constexpr int REPLY_TIMEOUT_MS = 750;
    static constexpr int PROBE_TIMEOUT_MS = 50;
    static constexpr int STREAM_READ_SIZE = 128;
    static constexpr int THREAD_ACK_TIMEOUT_MS = 15000;
    static constexpr int OPEN_PAUSE_MS = 100;
    static constexpr int INTERLOCK_PAUSE_MS = 50;
    // How long a scheduled output write waits for the stream to come back.
    static constexpr int OUTPUT_CATCH_UP_MS = 500;
    static constexpr int NO_PACKET = 255;
    static constexpr int NVRAM_BLOCK_SIZE = 16;
    static constexpr int NVRAM_MAX_IMAGE = 2048;
    static constexpr int SETUP_IMAGE_ADDRESS = 4096;
    static constexpr int SETUP_IMAGE_END = 4352;
    // The file of the flow image of analyzers that keep none themselves.
    static constexpr const char* FLOW_IMAGE_FILE = "lupF.cfg";
    // Settings of the machine, under "SoftWare\Velorant\USBAnalyzer": the
    // mask that guards NVRAM writes (a byte; empty: no writes) and the USB
    // identity of the analyzer's serial bridge (empty: it is not looked
    // for, and the port needs a device path).
    static constexpr const char* SETTINGS_KEY = "SoftWare\\Velorant\\USBAnalyzer";
    static constexpr const char* NVRAM_MASK_VALUE = "NVRAMWriteMask";
    static constexpr const char* USB_VENDOR_VALUE = "USBVendorId";
    static constexpr const char* USB_PRODUCT_VALUE = "USBProductId";

    // Pauses of the open and interlock sequences; the default waits on the
    // steady clock.
    using Pause = std::function<void(int milliseconds)>;

    QVXDKTRIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings);
    ~QVXDKTRIOMan() override;

    void SetInputActive(int input, bool active, bool reset) override;
    bool StartSampling() override;
    void StopSampling() override;
    int GetNativeRate() const override;
    bool Open() override;
    int GetSwitchInputIndex(int switchId) const override;
    bool GetSwitchInput(int index) const override;
    void ReadSwitchInputs() override;
    int GetSwitchOutputIndex(int switchId) const override;
    bool SetSwitchOutput(int index, bool on) override;
    bool GetSwitchOutput(int index) const override;
    int GetInputIndex(int channelId) const override;
    int GetInputResolution(int input) const override;
    bool HasEnvSensor(int kind) const override;
    bool WriteHardwareSetup() override;
    void Configure() override;
    void SetupOutputs() override;
    int PrepareActiveInputs() override;
    bool WriteOutput(int output) override;
    bool BeginSampling(const std::vector<double>& initialVolts) override;
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override;
    virtual std::string GetProductCode() const;

    // The tables of the family, by hardware type; -1 where the analyzer
    // has no such input or output.
    static int InputIndexFor(int hwType, int channelId);
    static int SwitchOutputIndexFor(int hwType, int switchId);
    static int DacOutputFor(int hwType, int outputId, double firmwareVersion);
    // Which set-up entries the analyzer's images of a packet type carry
    // (the segment of each, the image's version), with the start values
    // the manager gives them.
    static void AssignSetupSegments(int packetType, QVXHwSetupSettings* setup);

    // Command senders.
    bool RequestIdentity(int board);
    bool RequestTime();
    bool StartStream();
    bool StopStream();
    bool SendActiveInputs(const std::vector<uint8_t>& mask);
    bool RequestSwitchStates();
    bool RequestSwitchInputs();
    bool SendTLC();
    bool SetSwitch(int output, bool on);
    bool WriteSwitch(int output, bool on);

    // NVRAM images and the flow image file.
    bool ReadNVRAMImages();
    bool ReadNVRAMImage(int image);
    int ReadNVRAMBlock(int image, int address);
    bool WriteNVRAMImage(int image);
    int WriteNVRAMBlock(const std::vector<uint8_t>& data, int start, int image, int address);
    bool BeginNVRAMWrite(int board);
    bool LoadNVRAMImageFile(int image);
    bool SaveNVRAMImageFile(int image);
    // The folder of lupF.cfg; empty takes the suite's configuration folder,
    // or for an analyzer on a line mapped for this process only (a
    // simulator's) the simulated line's folder in the data home.
    void SetConfigurationFolder(const std::string& folder) { m_configurationFolder = folder; }
    static std::string SimulatedLineFolder();
    // The analyzers whose flow image is that file, not their memory.
    static bool KeepsFlowImageInFile(int hwType);
    std::string GetImageFilePath(int image) const;
    const std::vector<uint8_t>& GetImage(int image) const { return image == 0 ? m_image0 : m_image2; }

    // The port is a serial port on a device path; tests and the simulated
    // cart give the path of a pseudo-terminal.
    void SetDevicePath(const std::string& path);
    void SetPause(Pause pause) { m_pause = std::move(pause); }
    // Time-outs of a reply and of the probes after a refused command.
    void SetReplyTimeouts(int replyMs, int probeMs);
    // How long a start or stop waits for the packet thread to acknowledge.
    void SetThreadAckTimeoutMs(int milliseconds) { m_threadAckTimeoutMs = milliseconds; }

    int GetPacketType() const { return m_packetType; }
    int GetEffectiveHwType() const { return m_effectiveHwType; }
    int GetLineSpeed() const { return m_lineSpeed; }
    int GetWakeCount() const { return m_wakeCount; }
    int GetPacketLength(int kind) const;
    int GetPacketKindCount() const { return int(m_packetLengths.size()); }
    bool GetSwitchOutputDevice(int index) const;
    // Packets refused (sequence, length) since construction.
    int GetBadPacketCount() const { return m_badPackets; }
    int GetPacketsDuringCommand() const { return m_packetsDuringCommand; }
    int GetStreamRestartCount() const { return m_streamRestarts; }
    bool IsPacketThreadRunning() const { return m_packetThread != nullptr; }

    // Sends commandBuffer; the reply is left in replyBuffer.
    bool SendCommand(int replyLength, int echoLength);
    bool CheckReply(int replyLength, int echoLength) const;
    bool DispatchReply();
    bool ParseIdentity();
    bool ParseTime();
    bool ParseSwitchStates();
    bool ParseSwitchInputs();
    bool ParseNVRAMBlock(const std::vector<uint8_t>& message);
    // Tells the thread to stream or to stand idle, and waits for its word.
    bool SignalPacketThread(bool stream);
    bool AwaitThreadAcknowledgement() override;
    bool SignalThreadToggle() override { return SignalPacketThread(false); }
    bool ParsePacket();
    bool DecodePacket(uint8_t framesDue, uint8_t kind, bool sampleDue);
    bool CheckSequence(uint8_t header);
    static double DecodeCounts(int bits, double lo, double hi, const std::vector<uint8_t>& bytes, int& pos);
    static double DecodeSample(const std::vector<uint8_t>& bytes, int& pos);
    int SetSwitchInputBits(const std::vector<uint8_t>& bytes);

private:
    void InstallInputFilter(int input);
    void ThreadProc();
    void Wait(int milliseconds);
    bool WriteNVRAMImageBlocks(int image, const std::vector<uint8_t>& newImage);
    // The frames of the time a command held the stream up.
    void CatchUpAfterCommand(double startMs);
    bool IsPlayingBack() const;
    // A bad packet stops the stream, which then starts again from its
    // first packet.
    // False when the stream did not start again.
    bool ResynchroniseStream();
    void StreamLost(bool& reported);
    // One output with a new value is written between two packets.
    void WriteScheduledOutput();
    bool ReadNVRAMMask(uint8_t& mask) const;
    // A number setting of the manager's key (decimal or 0x hex) within the
    // range; false when empty or unreadable.
    static bool ReadNumberSetting(const char* name, long maximum, long& number);

    int m_packetType = 1;
    std::string m_productCode;
    std::string m_displayName;
    QVXEvent m_threadEvent;
    std::atomic<bool> m_threadExit{false};
    bool m_inputsChanged = true;
    int m_effectiveHwType = 0;
    int m_lineSpeed = 9600;
    std::array<bool, MAX_SWITCH_INPUTS> m_switchInputState{};
    std::array<bool, MAX_SWITCH_OUTPUTS> m_switchOutputDevice{};
    std::array<bool, MAX_SWITCH_OUTPUTS> m_switchOutputState{};
    uint8_t m_lastSequence = 127;
    uint8_t m_writeKeyByte = 0;
    // The manager resets it while the packet thread waits idle.
    std::atomic<int> m_packetKind{0};
    int m_beatCount = 0;
    int m_packetsDuringCommand = 0;
    std::vector<int> m_packetLengths;
    int m_wakeCount = 0;
    std::vector<uint8_t> m_packetBuffer;
    std::vector<uint8_t> m_commandBuffer;
    std::vector<uint8_t> m_replyBuffer;
    std::unique_ptr<std::thread> m_packetThread;
    std::array<QVXBWFilter, INPUT_SLOTS> m_inputFilters;
    std::vector<uint8_t> m_image0;
    std::vector<uint8_t> m_image2;

    std::unique_ptr<QVXComm> m_comm;
    std::string m_devicePath;
    std::string m_configurationFolder;
    Pause m_pause;
    int m_replyTimeoutMs = REPLY_TIMEOUT_MS;
    int m_probeTimeoutMs = PROBE_TIMEOUT_MS;
    int m_threadAckTimeoutMs = THREAD_ACK_TIMEOUT_MS;
    std::atomic<int> m_badPackets{0};
    std::atomic<int> m_streamRestarts{0};
    std::atomic<bool> m_toggleRequested{false};
    std::atomic<bool> m_streamWanted{false};
};
