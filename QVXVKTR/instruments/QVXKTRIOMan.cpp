/*
 * Runs an analyzer over a serial line with short ASCII commands, while a background thread turns
 * its packet stream into channel volts. Open stops any leftover stream, identifies the analyzer
 * and takes over its saved port image; Close writes that image back. StartSampling fixes the
 * packet layout first and then signals the thread, which reads packets until the next signal stops
 * it. The on/off lines go through a mutex-guarded image of three port registers, so one bit can
 * change without disturbing the other seven. Board inputs have no timing of their own: they are
 * sampled once for each accepted packet.
 */
#include "QVXKTRIOMan.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXHwTypeSet.h"
#include "QVXIOManFactory.h"
#include "QVXSerialComm.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int LINE_BAUD = 9600;
constexpr int LINE_DATA_BITS = 7;
constexpr char LINE_PARITY = 'E';
constexpr int LINE_STOP_BITS = 1;
constexpr int REGISTER_REPLY_BYTES = 3;
constexpr int IDENTITY_REPLY_BYTES = 5;
// Each byte before the CR carries six bits shifted up by 32, which gives the 64 codes from 32 to
// 95 and keeps a code from ever looking like a CR.
constexpr uint8_t FIRST_CODE_CHAR = 32;
constexpr uint8_t LAST_CODE_CHAR = 95;
// Longest packet: eight channels of two bytes and the CR.
constexpr int MAX_PACKET_BYTES = 2 * QVXKTRIOMan::STREAM_CHANNELS + 1;
constexpr int TYPE15_PAIR_LOW = 6;
constexpr int TYPE15_PAIR_HIGH = 7;

const QVXHwTypeSet EveryType{{0, 255}};
const QVXHwTypeSet GroupA{{1, 4}, {7, 8}, {10, 11}, {15, 15}, {18, 19}};
const QVXHwTypeSet GroupB{{2, 2}, {4, 4}, {8, 8}, {11, 11}, {15, 15}, {19, 19}};
const QVXHwTypeSet GroupC{{1, 4}, {6, 11}, {15, 15}, {17, 19}};
const QVXHwTypeSet GroupD{{6, 11}, {17, 19}};
const QVXHwTypeSet GroupE{{13, 13}, {15, 15}};
const QVXHwTypeSet BoxTypesLow{{8, 8}, {11, 11}, {19, 19}};
const QVXHwTypeSet BoxTypesHigh{{6, 7}, {9, 10}, {17, 18}};
const QVXHwTypeSet DeadweightTypes{{3, 4}, {6, 11}, {15, 15}, {17, 19}};
const QVXHwTypeSet Bit22ActiveLow{{4, 4}, {6, 11}, {15, 15}, {17, 19}};

// One table entry. It points to a type set defined above and does not own it.
struct LineRow
{
    int id;
    const QVXHwTypeSet* types;
    int line;
};

// The first row of an id whose types hold the type gives the line. The two
// gas lines of the types with board inputs are looked up on their own.
const LineRow SwitchRows[] = {
    {IOSW_DLCOGasSelect, &GroupA, 12},
    {IOSW_O2GasSelect, &GroupB, 11},
    {IOSW_FlushGasSolenoid, &GroupB, 22},
    {IOSW_PatValveProx, &GroupC, 8},
    {IOSW_PatValveDist, &GroupC, 9},
    {IOSW_PatValveDLCO, &GroupC, 10},
    {IOSW_GCVacuum, &GroupA, 15},
    {IOSW_GCSample, &GroupA, 14},
    {IOSW_GC500CCPort, &GroupA, 23},
    {IOSW_N2Vacuum, &GroupB, 20},
    {IOSW_BoxCalPump, &GroupD, 13},
    {IOSW_BoxCloseVent, &GroupD, 18},
    {IOSW_BoxRoomRef, &BoxTypesLow, 0},
    {IOSW_BoxRoomRef, &BoxTypesHigh, 11},
    {IOSW_Deadweight, &DeadweightTypes, 21},
    {IOSW_HeGasSolenoid, &GroupA, 19},
    {IOSW_ComplianceSolenoid, &BoxTypesLow, 1},
    {IOSW_ComplianceSolenoid, &BoxTypesHigh, 22},
    {IOSW_FlowBoardZero, &EveryType, 16},
};

const LineRow InputRows[] = {
    {CHAN_FlowV, &EveryType, 0}, {CHAN_CO2V, &GroupE, 9},     {CHAN_O2V, &GroupE, 10},
    {CHAN_N2V, &GroupB, 2},      {CHAN_GCV, &GroupA, 3},      {CHAN_HRV, &GroupE, 16},
    {CHAN_SpeedV, &GroupE, 17},  {CHAN_ElevV, &GroupE, 18},   {CHAN_WattsV, &GroupE, 19},
    {CHAN_RPMV, &GroupE, 20},    {CHAN_MouthPrV, &GroupD, 5}, {CHAN_BoxPrV, &GroupD, 6},
    {CHAN_MIPMEPV, &GroupC, 7},  {CHAN_SysBPV, &GroupE, 21},  {CHAN_DiaBPV, &GroupE, 22},
    {CHAN_SPO2V, &GroupE, 23},
};

// The variable exists so that its initialiser registers the manager during static initialisation.
// The factory call leaves timings and board driver at their defaults.
const bool g_registered = []
{
    QVXRegisterIOMan("QVXKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXKTRIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

QVXKTRIOMan::QVXKTRIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings,
                         const QVXKTRTimings& timings, std::unique_ptr<QVXDriverLinx> board)
    : QVXIOMan(deviceIndex, hwType, comPort, setupSettings), m_timings(timings),
      m_port(std::make_unique<QVXSerialComm>()), m_board(std::move(board))
{
    SetNumAnalogInputs(ANALOG_INPUTS);
    SetNumAnalogOutputs(ANALOG_OUTPUTS);
    SetNumSwitchInputs(0);
    SetNumSwitchOutputs(SWITCH_OUTPUTS);
    if (m_board)
        m_boardLib = std::make_unique<DrvVCLib>(*m_board);
    for (int port = 0; port < CONTROL_PORTS; ++port)
        m_portImage[size_t(port)] = InitialPortImage(hwType, port);
    // The base class only borrows the port; m_port stays the owner, so the destructor takes the
    // pointer back before the port goes.
    SetComm(m_port.get());
    OpenCommTrace();
}

// The quit flag is set before the signal, so the woken thread finds it and leaves its loop. The
// port is closed only after the join, when nothing else can be reading it.
QVXKTRIOMan::~QVXKTRIOMan()
{
    m_quit = true;
    if (m_thread)
    {
        SignalThread();
        m_thread->join();
        m_thread.reset();
    }
    Close();
    StopTimerThread();
    SetComm(nullptr);
}

void QVXKTRIOMan::SetDevicePath(const std::string& path)
{
    m_port->SetDevicePath(path);
}

// Tables

int QVXKTRIOMan::SwitchOutputBitFor(int hwType, int switchId)
{
    if (switchId == IOSW_CPXCalGas)
        return hwType == 13 ? 23 : hwType == 15 ? 7 : -1;
    if (switchId == IOSW_CPXRefGas)
        return hwType == 13 ? 15 : hwType == 15 ? 6 : -1;
    for (const LineRow& row : SwitchRows)
        if (row.id == switchId && row.types->Contains(hwType))
            return row.line;
    return -1;
}

int QVXKTRIOMan::InputIndexFor(int hwType, int channelId)
{
    for (const LineRow& row : InputRows)
        if (row.id == channelId && row.types->Contains(hwType))
            return row.line;
    return -1;
}

uint8_t QVXKTRIOMan::InitialPortImage(int hwType, int port)
{
    static constexpr uint8_t Type13[CONTROL_PORTS] = {0x00, 0x00, 0x80};
    static constexpr uint8_t Type15[CONTROL_PORTS] = {0x80, 0x00, 0xC0};
    static constexpr uint8_t Others[CONTROL_PORTS] = {0x00, 0x00, 0xC0};
    if (port < 0 || port >= CONTROL_PORTS)
        return 0;
    const uint8_t* image = hwType == 13 ? Type13 : hwType == 15 ? Type15 : Others;
    return image[port];
}

bool QVXKTRIOMan::IsBitActiveLow(int hwType, int bit)
{
    // Active low means that "on" is a 0 in the port register. Both SetControlBit and GetControlBit
    // go through this, so callers deal only in on and off.
    if (bit == 22)
        return Bit22ActiveLow.Contains(hwType);
    return hwType == 13 && (bit == 15 || bit == 23);
}

int QVXKTRIOMan::GetSwitchOutputIndex(int switchId) const
{
    // A mapping held by the base class wins; the family table is asked only when that one is
    // negative.
    const int raw = QVXIOMan::GetSwitchOutputIndex(switchId);
    return raw >= 0 ? raw : SwitchOutputBitFor(GetHwType(), switchId);
}

int QVXKTRIOMan::GetInputIndex(int channelId) const
{
    const int raw = QVXIOMan::GetInputIndex(channelId);
    return raw >= 0 ? raw : InputIndexFor(GetHwType(), channelId);
}

int QVXKTRIOMan::GetInputResolution(int) const
{
    return INPUT_RESOLUTION_BITS;
}

// Commands

void QVXKTRIOMan::Pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Nobody sets this event, so the timed wait simply runs out and serves as a sleep.
    QVXEvent never;
    never.Wait(milliseconds);
}

bool QVXKTRIOMan::Send(const std::string& command)
{
    const std::vector<uint8_t> bytes = Bytes(command);
    return m_port->Write(bytes.data(), int(bytes.size()));
}

int QVXKTRIOMan::Transact(const std::string& command, uint8_t* reply, int replyMax, int terminator)
{
    const std::vector<uint8_t> bytes = Bytes(command);
    for (int attempt = 0; attempt < COMMAND_ATTEMPTS; ++attempt)
    {
        // Old input is dropped before each attempt, or a late answer to an earlier command could
        // be taken for this reply.
        if (replyMax > 0)
            m_port->Purge(0);
        const int got = m_port->Exchange(bytes.data(), int(bytes.size()), reply, replyMax, terminator,
                                         m_timings.replyTimeoutMs);
        // Only the two bytes "?" and CR count as a refusal and are retried. Any other result, a
        // failed exchange included, goes back to the caller at once.
        if (got != 2)
            return got;
        if (reply[0] != '?' || reply[1] != '\r')
            return got;
    }
    return -1;
}

bool QVXKTRIOMan::SendAndWaitEcho(const std::string& command, const std::string& expect)
{
    const int expectLength = int(expect.size());
    std::vector<uint8_t> received(ECHO_BUFFER_SIZE);
    for (int attempt = 0; attempt < COMMAND_ATTEMPTS; ++attempt)
    {
        if (!Send(command))
            continue;
        int total = 0;
        // Stream packets may arrive ahead of the echo, so reading goes on past pieces that do not
        // match, until a read fails or the buffer has no room for the echo.
        while (total + expectLength <= ECHO_BUFFER_SIZE)
        {
            const int got = m_port->Read(received.data() + total, ECHO_BUFFER_SIZE - total, '\r',
                                         m_timings.replyTimeoutMs);
            if (got <= 0)
                break;
            total += got;
            // Only the tail of the piece just read is compared: with "S\r" expected, leftover
            // stream bytes directly before the S do no harm.
            if (got >= expectLength &&
                std::memcmp(received.data() + total - expectLength, expect.data(), size_t(expectLength)) == 0)
                return true;
            // A refusal ends this attempt, and the command is sent again if attempts remain.
            if (total >= 2 && received[size_t(total) - 2] == '?' && received[size_t(total) - 1] == '\r')
                break;
        }
    }
    return false;
}

bool QVXKTRIOMan::TryReadRegister(uint16_t address, uint8_t& value)
{
    uint8_t reply[REGISTER_REPLY_BYTES + 1] = {};
    const int got = Transact(QVXFormat("XRM%.4X\r", unsigned(address)), reply, REGISTER_REPLY_BYTES, '\r');
    if (got <= 0)
        return false;
    // The buffer is one byte longer than the longest reply, so the terminating zero fits even when
    // got is 3.
    reply[got] = 0;
    unsigned parsed = 0;
    if (std::sscanf(reinterpret_cast<const char*>(reply), "%X", &parsed) != 1)
        return false;
    value = uint8_t(parsed & 0xFF);
    return true;
}

uint8_t QVXKTRIOMan::ReadRegister(uint16_t address)
{
    // A failed read looks the same as a register holding 0. LoadControlPorts has to tell them
    // apart and therefore uses TryReadRegister.
    uint8_t value = 0;
    return TryReadRegister(address, value) ? value : 0;
}

uint16_t QVXKTRIOMan::ReadRegisterWord(uint16_t address)
{
    const uint8_t low = ReadRegister(address);
    const uint8_t high = ReadRegister(uint16_t(address + 1));
    return uint16_t(low | (high << 8));
}

bool QVXKTRIOMan::WriteRegister(uint16_t address, uint8_t value)
{
    const bool sent = Send(QVXFormat("XWM%.4X %.2X\r", unsigned(address), unsigned(value)));
    // No reply is read for a write, so this fixed pause is all that spaces it from the next
    // command.
    Pause(m_timings.registerWritePauseMs);
    return sent;
}

bool QVXKTRIOMan::WriteRegisterWord(uint16_t address, uint16_t value)
{
    // The low byte goes to the lower address: 4213 is 0x1075, so 0x75 is written first and 0x10
    // after it. The high byte is sent even if the low one failed.
    const bool low = WriteRegister(address, uint8_t(value & 0xFF));
    const bool high = WriteRegister(uint16_t(address + 1), uint8_t(value >> 8));
    return low && high;
}

// Control lines

bool QVXKTRIOMan::UpdatePort(int port, uint8_t setMask, uint8_t clearMask)
{
    if (port < 0 || port >= CONTROL_PORTS)
        return false;
    // The lock is held across the serial write and its pause. Otherwise two threads could start
    // from the same old byte and the later write would undo the earlier change.
    std::lock_guard<std::mutex> lock(m_portMutex);
    const uint8_t old = m_portImage[size_t(port)];
    // Clearing wins where both masks name a bit. With 0x80 held, setting 0x40 and clearing 0x80
    // gives 0x40.
    const uint8_t updated = uint8_t((old | setMask) & ~clearMask);
    if (updated == old)
        return true;
    // A refused write leaves the image as the analyzer has it.
    if (!WriteRegister(PORT_ADDRESS[port], updated))
        return false;
    m_portImage[size_t(port)] = updated;
    return true;
}

bool QVXKTRIOMan::SetControlBit(int bit, bool on)
{
    if (bit < 0 || bit >= SWITCH_OUTPUTS)
        return false;
    // Bit 17, for example, is port 2 with mask 0x02.
    const int port = bit / 8;
    const uint8_t mask = uint8_t(1 << (bit % 8));
    const bool high = on != IsBitActiveLow(bit);
    return high ? UpdatePort(port, mask, 0) : UpdatePort(port, 0, mask);
}

bool QVXKTRIOMan::GetControlBit(int bit) const
{
    if (bit < 0 || bit >= SWITCH_OUTPUTS)
        return false;
    const bool high = (GetPortImage(bit / 8) & (1 << (bit % 8))) != 0;
    return high != IsBitActiveLow(bit);
}

uint8_t QVXKTRIOMan::GetPortImage(int port) const
{
    if (port < 0 || port >= CONTROL_PORTS)
        return 0;
    std::lock_guard<std::mutex> lock(m_portMutex);
    return m_portImage[size_t(port)];
}

bool QVXKTRIOMan::SetSwitchOutput(int bit, bool on)
{
    if (bit < 0 || bit >= SWITCH_OUTPUTS)
        return false;
    // On type 15 two lines select one of two gases: never both.
    if (GetHwType() == 15 && (bit == TYPE15_PAIR_LOW || bit == TYPE15_PAIR_HIGH))
    {
        // Switching either line off raises both. GetSwitchOutput wants the other line low, so it
        // then reports both as off.
        if (!on)
            return UpdatePort(0, 0xC0, 0);
        // Both masks go out in one register write, so there is no moment between dropping one gas
        // and selecting the other.
        return bit == TYPE15_PAIR_LOW ? UpdatePort(0, 0x40, 0x80) : UpdatePort(0, 0x80, 0x40);
    }
    return SetControlBit(bit, on);
}

bool QVXKTRIOMan::GetSwitchOutput(int bit) const
{
    if (bit == TYPE15_PAIR_LOW)
        return GetControlBit(TYPE15_PAIR_LOW) && !GetControlBit(TYPE15_PAIR_HIGH);
    if (bit == TYPE15_PAIR_HIGH)
        return GetControlBit(TYPE15_PAIR_HIGH) && !GetControlBit(TYPE15_PAIR_LOW);
    return GetControlBit(bit);
}

bool QVXKTRIOMan::LoadControlPorts()
{
    uint8_t low = 0;
    uint8_t high = 0;
    if (!TryReadRegister(MARKER_ADDRESS, low) || !TryReadRegister(uint16_t(MARKER_ADDRESS + 1), high))
        return false;
    // Without the marker the bytes at the image address mean nothing, and the current image stays.
    if (uint16_t(low | (high << 8)) != SAVED_IMAGE_MARKER)
        return false;
    // Only a whole saved image replaces ours.
    std::array<uint8_t, CONTROL_PORTS> saved{};
    for (int port = 0; port < CONTROL_PORTS; ++port)
        if (!TryReadRegister(uint16_t(SAVED_IMAGE_ADDRESS + port), saved[size_t(port)]))
            return false;
    // The lock covers only the copy, not the slow reads above. Nothing is written to the ports
    // here; their image is just brought in line with what was saved.
    std::lock_guard<std::mutex> lock(m_portMutex);
    m_portImage = saved;
    return true;
}

bool QVXKTRIOMan::SaveControlPorts()
{
    bool saved = WriteRegisterWord(MARKER_ADDRESS, SAVED_IMAGE_MARKER);
    // The earlier result stands last in the expression, so the remaining ports are still written
    // after one write has failed.
    for (int port = 0; port < CONTROL_PORTS; ++port)
        saved = WriteRegister(uint16_t(SAVED_IMAGE_ADDRESS + port), GetPortImage(port)) && saved;
    return saved;
}

bool QVXKTRIOMan::StopStream()
{
    return SendAndWaitEcho("S\r", "S\r");
}

// Opening and closing

bool QVXKTRIOMan::Open()
{
    // The stream is stopped only once no late start leaves the thread reading it.
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
        return true;
    const bool wasOpen = m_port->IsOpen();
    SetConnected(wasOpen);
    if (!wasOpen)
    {
        // This stays false until the end of a fresh opening, so the Close calls on its failure
        // paths do not save an image that was never agreed.
        m_sessionOpen = false;
        QVXFirmwareRecord record;
        record.FirmwareType = "KTR";
        FirmwareRecords().assign(1, record);
        if (!m_port->Open(GetComPort(), nullptr))
            return false;
        if (!m_port->Setup(LINE_BAUD, LINE_DATA_BITS, LINE_PARITY, LINE_STOP_BITS,
                           QVXSerialComm::HandshakeDisabled))
        {
            Close();
            return false;
        }
        Pause(m_timings.openPauseMs);
        SetConnected(true);
    }
    // Packets of a stream still running would mix with the replies to the commands below.
    if (!StopStream())
    {
        Close();
        return false;
    }
    // A port that was already open has been through the setup below, and repeating it would reset
    // the outputs and the image.
    if (wasOpen)
        return true;

    SetupOutputs();
    Send("P\r");
    Pause(m_timings.openPauseMs);
    Send("<\r");
    Send("XAM0800 01\r");
    uint8_t reply[IDENTITY_REPLY_BYTES + 1] = {};
    // The reply must be exactly five bytes beginning with D. The digits after it are hexadecimal:
    // "D012\r" gives version 18. Digits that cannot be parsed leave the version unset without
    // failing the opening.
    if (Transact("D\r", reply, IDENTITY_REPLY_BYTES, '\r') != IDENTITY_REPLY_BYTES || reply[0] != 'D')
    {
        Close();
        return false;
    }
    unsigned version = 0;
    if (std::sscanf(reinterpret_cast<const char*>(reply) + 1, "%x", &version) == 1)
        FirmwareRecords()[0].FirmwareVersion = double(version);
    // The result is ignored on purpose of flow: with no saved image, the one from the constructor
    // remains in force.
    LoadControlPorts();
    m_sessionOpen = true;
    // This has to follow the load, because the bit is merged into the image and the whole byte is
    // sent: 0xC0 becomes 0xC2.
    SetControlBit(STREAM_CONTROL_BIT, true);
    return true;
}

void QVXKTRIOMan::Close()
{
    // Only an image this session agreed with the analyzer is kept there.
    if (IsConnected() && m_sessionOpen)
        SaveControlPorts();
    // Clearing the flag keeps a second Close from saving again.
    m_sessionOpen = false;
    QVXIOMan::Close();
}

// Outputs

void QVXKTRIOMan::SetupOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    for (int dac = 0; dac < ANALOG_OUTPUTS; ++dac)
    {
        ConfigureOutput(dac, 0.0, 10.0, INPUT_RESOLUTION_BITS, 0);
        SetOutputSettleTime(dac, 0.0);
    }
    // Every named output is unmapped first; only types 13 and 15 then get one back, on output 0.
    for (int outputId = 0; outputId < NAMED_OUTPUT_COUNT; ++outputId)
        SetDacMap(outputId, -1);
    if (GroupE.Contains(GetHwType()))
        SetDacMap(DAC_BikesWatts, 0);
}

bool QVXKTRIOMan::WriteOutput(int dac)
{
    if (dac < 0 || dac >= ANALOG_OUTPUTS)
        return false;
    int code = 0;
    {
        // The lock is let go before the serial writes, whose two pauses take 40 ms by default, so
        // threads setting a new value need not wait for them.
        std::lock_guard<std::recursive_mutex> lock(OutputMutex());
        code = OutputAt(dac).counts & 0xFFF;
    }
    // The 12-bit code is split with its low four bits left-aligned: 0xABC sends 0xC0 to the low
    // register and then 0xAB to the high one. If the low write fails, the high one is not tried.
    const bool written = WriteRegister(DAC_LOW_ADDRESS[dac], uint8_t((code << 4) & 0xFF)) &&
                         WriteRegister(DAC_HIGH_ADDRESS[dac], uint8_t(code >> 4));
    // The value waits for the next chance unless this write carried it.
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    // The counts are compared again because another thread may have changed them while the lock
    // was free; the newer value then stays pending.
    if (written && OutputAt(dac).pending && (OutputAt(dac).counts & 0xFFF) == code)
        MarkOutputWritten(dac);
    return written;
}

// Sampling

bool QVXKTRIOMan::StartSampling()
{
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
    {
        QVX_REPORT("Already sampling.");
        return true;
    }
    if (!QVXIOMan::StartSampling())
        return false;
    if (!m_threadRunning)
    {
        // A thread that has finished still has to be joined, since destroying a joinable
        // std::thread ends the program.
        if (m_thread)
            m_thread->join();
        m_threadRunning = true;
        // The expectation is set up before the thread exists, so that a quick first answer is not
        // missed. That answer comes only after the board has been opened, hence the longer wait.
        ExpectAcknowledgement();
        m_thread = std::make_unique<std::thread>([this] { ThreadProc(); });
        if (!AwaitAcknowledgement(m_timings.threadStartAckMs))
            return false;
    }

    std::string channels;
    int packetLength = 1;
    bool highInputActive = false;
    for (int channel = 1; channel <= STREAM_CHANNELS; ++channel)
    {
        // Stream channel n serves inputs n - 1 and n + 7, so channel 1 stands for inputs 0 and 8.
        // ParsePacket relies on the same pairing and order.
        const bool low = IsInputActive(channel - 1);
        const bool high = IsInputActive(channel + 7);
        highInputActive = highInputActive || high;
        if (!low && !high)
            continue;
        channels += char('0' + channel);
        // Two bytes per channel on top of the CR: channels 1 and 3 give the list "13" and a length
        // of 5.
        packetLength += 2;
    }
    int boardInputs = 0;
    for (int input = FIRST_BOARD_INPUT; input < FIRST_BOARD_INPUT + BOARD_INPUTS; ++input)
        if (IsInputActive(input))
            ++boardInputs;
    m_boardInputCount = boardInputs;
    // One line governs the whole stream, so a single active input from 8 to 15 switches it off for
    // all channels.
    if (GroupE.Contains(GetHwType()))
        SetControlBit(STREAM_CONTROL_BIT, !highInputActive);
    // Channel 1 is streamed even when no input needs it, because packets are what paces the board
    // inputs and the frames.
    if (channels.empty())
    {
        channels = "1";
        packetLength = 3;
    }
    m_packetLength = packetLength;
    // The command has two digits for the period, so it is capped at 99 ms. Channels 1 and 3 at 20
    // ms are requested with "V13 20\r".
    SetInputPeriodMs(std::min(GetSamplePeriodMs(), MAX_INPUT_PERIOD_MS));
    // A stream the analyzer was never asked for must not count as started.
    if (!Send(QVXFormat("V%s %02d\r", channels.c_str(), int(GetInputPeriodMs()))))
        return false;
    if (boardInputs > 0 && !m_boardOpen)
        QVX_REPORT("Analog input board %s is not available.", BOARD_NAME);
    SetInputCount(0);
    // The signal comes last: once the thread wakes it uses the packet length, the period and the
    // input count set above.
    const bool streaming = SignalThread();
    // The signal stays posted when no answer arrives in time, so the thread may still act on it
    // later. That open state is recorded, and the next start, stop or Open settles it first.
    if (!streaming)
        StartUnacknowledged();
    SetSampling(streaming);
    return streaming;
}

void QVXKTRIOMan::StopSampling()
{
    if (!SettleLateCommand() || !IsSampling())
        return;
    // The same signal that started the stream stops it. Sampling counts as ended only once the
    // thread has answered.
    if (SignalThread())
    {
        QVXIOMan::StopSampling();
        SetSampling(false);
    }
    else
    {
        StopUnacknowledged();
    }
}

bool QVXKTRIOMan::AwaitThreadAcknowledgement()
{
    return AwaitAcknowledgement(m_timings.threadAckMs);
}

bool QVXKTRIOMan::SignalThread()
{
    if (!m_threadRunning)
        return false;
    // The order matters: if the event were set first, the thread could answer before anyone
    // expected it.
    ExpectAcknowledgement();
    m_commandEvent.Set();
    return AwaitAcknowledgement(m_timings.threadAckMs);
}

void QVXKTRIOMan::OpenBoard()
{
    // This runs on the acquisition thread, which is the only user of the request record.
    m_request = DrvLnxServiceRequest{};
    m_request.size = DrvLnxServiceRequest::RECORD_SIZE;
    m_request.ownerWindow = BOARD_OWNER;
    m_boardOpen = false;
    if (!m_board)
        return;
    // The driver may change the floating-point environment.
    std::fenv_t environment;
    std::fegetenv(&environment);
    m_driverHandle = m_board->OpenDriver(BOARD_OWNER, BOARD_NAME);
    std::fesetenv(&environment);
    if (m_driverHandle == 0)
        return;
    // Two results must both be good: the library's own return value and the code the driver wrote.
    // On failure the driver is already open and has to be closed again.
    uint16_t resultCode = 0;
    if (m_boardLib->InitializeDevice(&m_request, 0, resultCode) != DRVVC_SUCCESS ||
        resultCode != QVXDriverLinx::RESULT_OK)
    {
        CloseBoard();
        return;
    }
    m_boardOpen = true;
}

void QVXKTRIOMan::CloseBoard()
{
    m_boardOpen = false;
    if (!m_board)
        return;
    m_boardLib->SetupSRBuffers(&m_request, 0, 0, 0, 0, 0);
    m_boardLib->CloseDriver(m_driverHandle);
    m_driverHandle = 0;
}

void QVXKTRIOMan::ThreadProc()
{
    OpenBoard();
    // Answering only now means that m_boardOpen is settled when StartSampling looks at it.
    Acknowledge();
    bool streaming = false;
    // While idle the thread waits without a limit, so it never falls through to reading packets.
    int timeoutMs = -1;
    int outputToggle = 0;
    for (;;)
    {
        // Each signal flips between idle and streaming. Running into the timeout is the normal
        // beat while streaming: one input period, at least 1 ms, then the waiting packets are
        // read.
        if (m_commandEvent.Wait(timeoutMs))
        {
            if (streaming)
            {
                StopStream();
                timeoutMs = -1;
                streaming = false;
            }
            else
            {
                timeoutMs = std::max(1, int(GetInputPeriodMs()));
                outputToggle = 0;
                m_boardFailureReported = false;
                streaming = true;
            }
            // Checked after the flip, so a stream that was running has been told to stop before
            // the thread leaves.
            if (m_quit)
                break;
            Acknowledge();
            continue;
        }
        ReadPackets(outputToggle);
    }
    CloseBoard();
    // Cleared before the last answer, so whoever waits for it finds the thread marked as ended.
    m_threadRunning = false;
    Acknowledge();
}

void QVXKTRIOMan::ReadPackets(int& outputToggle)
{
    uint8_t packet[MAX_PACKET_BYTES];
    // A command waiting is served before more packets.
    while (!m_commandEvent.IsSet())
    {
        const int length = m_packetLength;
        // Reading starts only when a whole packet is waiting, which keeps the thread from blocking
        // on a partial one.
        if (m_port->GetInQueueCount() < length)
            return;
        const int got = m_port->Read(packet, length, '\r', m_timings.packetTimeoutMs);
        if (got <= 0)
            return;
        // The read ends at a CR, so a packet that lost bytes comes out short. It is counted as
        // bad, and the next read begins at the following packet.
        if (got == length)
            ParsePacket(packet, got);
        else
            ++m_badPackets;
        if (IsOutputPending(outputToggle))
        {
            WriteOutput(outputToggle);
            WriteOutput(outputToggle);
        }
        // The two outputs take turns, one looked at per packet, so slow register writes do not
        // pile up between packets.
        outputToggle ^= 1;
    }
}

bool QVXKTRIOMan::ParsePacket(const uint8_t* bytes, int length)
{
    if (bytes == nullptr || length != m_packetLength || bytes[length - 1] != '\r')
    {
        ++m_badPackets;
        return false;
    }
    // All bytes are checked before any value is stored, so a damaged packet changes no channel.
    for (int at = 0; at < length - 1; ++at)
        if (bytes[at] < FIRST_CODE_CHAR || bytes[at] > LAST_CODE_CHAR)
        {
            ++m_badPackets;
            return false;
        }
    // Only good packets advance the count that serves as the clock: the fifth one at a 20 ms
    // period stands for 100 ms.
    IncrementInputCount();
    const double packetTimeMs = GetInputCount() * GetInputPeriodMs();
    int at = 0;
    for (int channel = 1; channel <= STREAM_CHANNELS; ++channel)
    {
        const int low = channel - 1;
        const int high = channel + 7;
        if (!IsInputActive(low) && !IsInputActive(high))
            continue;
        double volts = 0.0;
        // The offset 4128 is 32 * 64 + 32 for the shifted codes plus 2048 for the middle of the
        // range. Bytes 32, 32 give -10 V, 64, 32 give 0 V, and 95, 95 give 2047 steps, about 9.995
        // V.
        if (at + 1 < length - 1)
            volts = (bytes[at] * 64 + bytes[at + 1] - CODE_OFFSET) * VOLTS_PER_CODE;
        at += 2;
        // When both inputs of a channel are active they receive the same reading.
        if (IsInputActive(low))
            SetNewestVolts(low, volts);
        if (IsInputActive(high))
            SetNewestVolts(high, volts);
    }
    int sampled = 0;
    for (int input = FIRST_BOARD_INPUT; input < FIRST_BOARD_INPUT + BOARD_INPUTS; ++input)
    {
        // The number counted at the stream start is the limit, even if more inputs have been
        // activated since.
        if (!IsInputActive(input) || sampled >= m_boardInputCount)
            continue;
        SampleBoardInput(input);
        ++sampled;
    }
    // Packets may come faster than frames are due.
    if (packetTimeMs >= GetNextFrameMs())
        NewDataAvail(1);
    return true;
}

void QVXKTRIOMan::SampleBoardInput(int input)
{
    if (!m_boardOpen)
        return;
    constexpr int device = 0;
    constexpr int analogInput = 1;
    constexpr float bipolarUnitGain = -1.0f;
    float volts = 0.0f;
    // Board channels count from 0, so input 18 is channel 2. The negative gain asks for the
    // bipolar range.
    int result = m_boardLib->SetupAnalogInput(&m_request, device, input - FIRST_BOARD_INPUT, bipolarUnitGain,
                                              analogInput, true);
    if (result == DRVVC_SUCCESS)
    {
        m_board->Execute(m_request);
        // Execute takes the sample; this call then fetches it as one value in volts.
        result = m_boardLib->ReadSingleValue(&m_request, &volts, 0, 1, 1);
    }
    if (result == DRVVC_SUCCESS)
    {
        SetNewestVolts(input, double(volts));
        return;
    }
    // The input keeps its last value; the failure is said once per stream.
    if (m_boardFailureReported)
        return;
    // ThreadProc clears this flag at each stream start, so a lasting fault is reported again in
    // the next stream.
    m_boardFailureReported = true;
    std::string text;
    m_boardLib->GetResultText(&m_request, &text, QVXDriverLinx::RESULT_TEXT_SIZE);
    QVX_REPORT("Analog input board read failed: %s.", text.c_str());
}
