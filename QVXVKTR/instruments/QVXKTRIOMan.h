#pragma once

#include "DrvVCLib.h"
#include "QVXDriverLinx.h"
#include "QVXEvent.h"
#include "QVXIOMan.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QVXSerialComm;

// Waits of the board analyzer's manager, in milliseconds.
struct QVXKTRTimings
{
    int replyTimeoutMs = 250;      // each reply or echo read
    int packetTimeoutMs = 100;     // one stream packet
    int registerWritePauseMs = 20; // after a register write
    int openPauseMs = 100;         // after the port opens, and after the reset command
    int threadStartAckMs = 10000;  // the acquisition thread's first acknowledgement
    int threadAckMs = 5000;        // each later acknowledgement
};

// The I/O manager of the older analyzer family: short ASCII commands over a
// serial line (register reads and writes, stream start and stop), the
// analog channels as a stream of ASCII-coded packets, up to eight more
// inputs from an analog-input board beside it, two 12-bit outputs through
// analyzer registers, and 24 on/off control lines kept in three port
// registers whose image the analyzer keeps across sessions.
class QVXKTRIOMan : public QVXIOMan
{
public:
    static constexpr int ANALOG_INPUTS = 24;
    static constexpr int ANALOG_OUTPUTS = 2;
    static constexpr int SWITCH_OUTPUTS = 24;
    static constexpr int CONTROL_PORTS = 3;
    static constexpr int STREAM_CHANNELS = 8;
    static constexpr int FIRST_BOARD_INPUT = 16;
    static constexpr int BOARD_INPUTS = 8;
    static constexpr int COMMAND_ATTEMPTS = 3;
    static constexpr int ECHO_BUFFER_SIZE = 4096;
    static constexpr int INPUT_RESOLUTION_BITS = 12;
    static constexpr double MAX_INPUT_PERIOD_MS = 99.0;
    // 10/2048 V per step of a stream code.
    static constexpr double VOLTS_PER_CODE = 0.0048828125;
    static constexpr int CODE_OFFSET = 4128;
    static constexpr uint16_t SAVED_IMAGE_MARKER = 4213;
    static constexpr uint16_t MARKER_ADDRESS = 0x2F00;
    static constexpr uint16_t SAVED_IMAGE_ADDRESS = 0x2F04;
    static constexpr uint16_t DAC_HIGH_ADDRESS[ANALOG_OUTPUTS] = {0x7060, 0x7064};
    static constexpr uint16_t DAC_LOW_ADDRESS[ANALOG_OUTPUTS] = {0x7063, 0x7067};
    static constexpr uint16_t PORT_ADDRESS[CONTROL_PORTS] = {0x4000, 0x7061, 0x7062};
    // Driven on at opening and by the stream start on the types with board
    // inputs; no switch id names it.
    static constexpr int STREAM_CONTROL_BIT = 17;
    static constexpr const char* BOARD_NAME = "KPCI3100";
    // The owner the board's service requests name; the board reports to
    // nobody here, but the driver wants one.
    static constexpr intptr_t BOARD_OWNER = 1;

    QVXKTRIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                const QVXKTRTimings& timings = {},
                std::unique_ptr<QVXDriverLinx> board = QVXMakeDriverLinx());
    ~QVXKTRIOMan() override;

    bool StartSampling() override;
    void StopSampling() override;
    bool Open() override;
    void Close() override;
    int GetSwitchOutputIndex(int switchId) const override;
    bool SetSwitchOutput(int bit, bool on) override;
    bool GetSwitchOutput(int bit) const override;
    int GetInputIndex(int channelId) const override;
    int GetInputResolution(int input) const override;
    void SetupOutputs() override;
    bool WriteOutput(int dac) override;

    // The tables of the family, by hardware type; -1 where the type has no
    // such line or input.
    static int SwitchOutputBitFor(int hwType, int switchId);
    static int InputIndexFor(int hwType, int channelId);
    static uint8_t InitialPortImage(int hwType, int port);
    static bool IsBitActiveLow(int hwType, int bit);

    // The command protocol. Transact answers the reply's byte count, -1
    // after three refusals ("?").
    int Transact(const std::string& command, uint8_t* reply, int replyMax, int terminator);
    bool SendAndWaitEcho(const std::string& command, const std::string& expect);
    // 0 when nothing could be read.
    uint8_t ReadRegister(uint16_t address);
    uint16_t ReadRegisterWord(uint16_t address);
    // True when the command went out.
    bool WriteRegister(uint16_t address, uint8_t value);
    bool WriteRegisterWord(uint16_t address, uint16_t value);
    // True when the port holds the new value: unchanged, or written. The
    // image changes only once the analyzer has the value.
    bool UpdatePort(int port, uint8_t setMask, uint8_t clearMask);
    bool SetControlBit(int bit, bool on);
    bool GetControlBit(int bit) const;
    bool IsBitActiveLow(int bit) const { return IsBitActiveLow(GetHwType(), bit); }
    bool LoadControlPorts();
    bool SaveControlPorts();
    bool StopStream();
    bool SignalThread();
    bool AwaitThreadAcknowledgement() override;
    bool SignalThreadToggle() override { return SignalThread(); }
    // One stream packet, the closing CR included; false (and nothing
    // taken) for one of the wrong length or with a byte that is no code.
    bool ParsePacket(const uint8_t* bytes, int length);

    void SetDevicePath(const std::string& path);
    uint8_t GetPortImage(int port) const;
    int GetPacketLength() const { return m_packetLength; }
    int GetBoardInputCount() const { return m_boardInputCount; }
    int GetBadPacketCount() const { return m_badPackets; }
    bool IsThreadRunning() const { return m_threadRunning; }
    bool IsBoardOpen() const { return m_boardOpen; }

private:
    void ThreadProc();
    void OpenBoard();
    void CloseBoard();
    // Reads the packets that wait; writes an output with a new value
    // between two of them.
    void ReadPackets(int& outputToggle);
    void SampleBoardInput(int input);
    void Pause(int milliseconds);
    bool Send(const std::string& command);
    bool TryReadRegister(uint16_t address, uint8_t& value);

    QVXKTRTimings m_timings;
    std::unique_ptr<QVXSerialComm> m_port;
    std::unique_ptr<QVXDriverLinx> m_board;
    std::unique_ptr<DrvVCLib> m_boardLib;
    // The acquisition thread's alone.
    DrvLnxServiceRequest m_request;
    intptr_t m_driverHandle = 0;
    bool m_boardFailureReported = false;
    // Open agreed a port image with the analyzer; only that one is saved.
    std::atomic<bool> m_sessionOpen{false};

    mutable std::mutex m_portMutex;
    std::array<uint8_t, CONTROL_PORTS> m_portImage{};
    std::atomic<int> m_packetLength{3};
    std::atomic<int> m_boardInputCount{0};
    std::atomic<int> m_badPackets{0};
    std::atomic<bool> m_boardOpen{false};

    QVXEvent m_commandEvent;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_threadRunning{false};
    std::unique_ptr<std::thread> m_thread;
};
