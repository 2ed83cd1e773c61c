/*
 * Drives the serial instruments that take three-letter commands ending in a carriage return. The
 * hardware type picks a configuration whose packet type sets reply lengths and product code.
 * Request methods fill m_commandBuffer and call SendCommand, which checks the reply and hands it
 * to DispatchReply to update firmware, switch, time or sampling state. While sampling, replies
 * arrive behind stream data, so the bytes before them go to m_packetBuffer and are parsed as
 * packets. Open must come before StartSampling, as it identifies the instrument, settles its type
 * and starts the packet thread.
 */
#include "QVXDKTRIOMan.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXIOManFactory.h"
#include "QVXKRPFile.h"
#include "QVXSerialComm.h"
#include "QVXUSBSerialComm.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
constexpr uint8_t CR = 13;
constexpr uint8_t BLANK = 32;
// As long as a real four-byte reply, so a length check alone cannot tell them apart.
const std::vector<uint8_t> BAD_REPLY = {'B', 'A', 'D', CR};
// SendCommand compares the command buffer with this to choose its way of reading.
const std::vector<uint8_t> STOP_COMMAND = {'Q', 'S', 'T', CR};

bool IsIn(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsBetween(int value, int first, int last)
{
    return value >= first && value <= last;
}

// The size test comes first, because stepping back from the end of a shorter vector would be
// invalid.
bool EndsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& tail)
{
    return bytes.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), bytes.end() - long(tail.size()));
}

// The bytes may hold binary values, not just text: "TLC" with {1} gives five bytes, T, L, C, 1 and
// 13.
std::vector<uint8_t> Command(const char* letters, std::initializer_list<uint8_t> bytes = {})
{
    std::vector<uint8_t> command(letters, letters + std::strlen(letters));
    command.insert(command.end(), bytes.begin(), bytes.end());
    command.push_back(CR);
    return command;
}

// The family's configuration by hardware type.
struct Configuration
{
    // Selects the protocol variant: reply lengths, switch packing, product code and set-up
    // segments follow from it.
    int packetType;
    int analogInputs;
    int analogOutputs;
    int switchInputs;
    int switchOutputs;
    // Blanks sent ahead of a command; 0 sends none.
    int wakeCount;
    int lineSpeed;
    double inputPeriodMs;
    int packetKinds;
    std::vector<int> filteredInputs;
    const char* model;
};

// The first matching test wins, and a type that none of them names gets the last entry, a Lung Lab
// without filters. The firmware version matters for the Flow Head alone, so its result can change
// once the identity has been read.
Configuration ConfigurationFor(int hwType, double boardZeroFirmware)
{
    if (hwType == 5 || IsBetween(hwType, 21, 23) || IsBetween(hwType, 26, 28) || IsBetween(hwType, 33, 35) ||
        IsBetween(hwType, 51, 53) || IsBetween(hwType, 57, 59))
        return {0, 16, 4, 0, 22, 5, 57600, 5.0, 4, {7, 16, 1}, "Metabolic Cart"};
    if (hwType == 36)
        return {0, 16, 4, 0, 22, 5, 57600, 5.0, 4, {0, 1, 3, 4, 5, 6, 16, 7}, "Multi-Head Flow Bench"};
    if (IsIn(hwType, {20, 30, 32, 49, 65}))
        return {3, 16, 8, 1, 7, 0, 115200, 10.0, 1, {0, 1, 6, 7, 3, 2}, "Spiro Station"};
    // Firmware 1.02 gives nine analog outputs, 1.03 gives two.
    if (IsIn(hwType, {24, 38, 55}))
        return {2, 8, boardZeroFirmware < 1.03 ? 9 : 2, 0, 4, 5, 57600, 10.0, 1, {0, 1}, "Flow Head"};
    if (hwType == 37)
        return {2, 8, 0, 0, 4, 0, 57600, 10.0, 1, {}, "Gas Calibrator"};
    if (hwType == 46)
        return {4, 8, 2, 0, 4, 0, 230400, 2.5, 1, {}, "Sensor Fixture"};
    if (IsBetween(hwType, 40, 42) || IsBetween(hwType, 60, 62))
        return {1, 32, 8, 8, 32, 0, 230400, 5.0, 1, {17, 18, 7, 11, 15, 16}, "Lung Lab"};
    if (IsBetween(hwType, 43, 45))
        return {1, 32, 8, 8, 32, 0, 230400, 5.0, 1, {17, 18, 11}, "Lung Lab"};
    return {1, 32, 8, 8, 32, 0, 230400, 5.0, 1, {}, "Lung Lab"};
}

// Product code the identity of board 0 must carry, by packet type.
const char* ExpectedProductCode(int packetType)
{
    switch (packetType)
    {
    case 0:
    case 1:
        return "DKTR";
    case 2:
        return "SPRM";
    case 3:
        return "STRV";
    default:
        return "SENS";
    }
}

// Registers the manager under its class name when the library loads.
const bool registered = []
{
    QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXDKTRIOMan>(deviceIndex, hwType, comPort, setup); });
    return true;
}();
} // namespace

// A COM number of 0 selects the USB bridge, and other numbers select a plain serial port. Set-up
// segments and starting values are assigned here, before Open reads the NVRAM images.
QVXDKTRIOMan::QVXDKTRIOMan(int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setupSettings)
    : QVXIOMan(deviceIndex, hwType, comPort, setupSettings)
{
    (void)registered;
    for (QVXBWFilter& filter : m_inputFilters)
        filter.Reset();
    Configure();
    AssignSetupSegments(m_packetType, SetupSettings());
    if (comPort != 0)
    {
        m_comm = std::make_unique<QVXSerialComm>();
    }
    else
    {
        // The bridge is looked for only by the identity the settings give.
        auto bridge = std::make_unique<QVXUSBSerialComm>();
        long vendorId = -1;
        long productId = -1;
        // Both numbers are needed; if either is missing, both become -1 so that no half identity
        // is used.
        if (!ReadNumberSetting(USB_VENDOR_VALUE, 0xFFFF, vendorId) ||
            !ReadNumberSetting(USB_PRODUCT_VALUE, 0xFFFF, productId))
            vendorId = productId = -1;
        bridge->SetBridgeIdentity(int(vendorId), int(productId));
        m_comm = std::move(bridge);
    }
    // The base gets a plain pointer while m_comm keeps ownership, so the destructor has to clear
    // it again.
    SetComm(m_comm.get());
    OpenCommTrace();
}

QVXDKTRIOMan::~QVXDKTRIOMan()
{
    // The flag is set before the signal, so that the woken thread finds it. The join comes before
    // the port is closed and the members go, because the thread uses them, and destroying a
    // joinable std::thread would end the program.
    m_threadExit = true;
    SignalPacketThread(false);
    if (m_packetThread && m_packetThread->joinable())
        m_packetThread->join();
    m_packetThread.reset();
    if (m_comm)
        m_comm->Close();
    SetComm(nullptr);
    StopTimerThread();
}

void QVXDKTRIOMan::SetDevicePath(const std::string& path)
{
    // The cast requires whatever port the constructor creates to be a QVXSerialComm or derived
    // from it.
    static_cast<QVXSerialComm*>(m_comm.get())->SetDevicePath(path);
}

void QVXDKTRIOMan::SetReplyTimeouts(int replyMs, int probeMs)
{
    m_replyTimeoutMs = replyMs;
    m_probeTimeoutMs = probeMs;
}

void QVXDKTRIOMan::Wait(int milliseconds)
{
    // A pause function, when set, takes the place of the real sleep.
    if (m_pause)
        m_pause(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool QVXDKTRIOMan::IsPlayingBack() const
{
    return GetKRPFile() != nullptr && GetKRPFile()->IsPlayingBack();
}

// Configuration

void QVXDKTRIOMan::Configure()
{
    // Runs in the constructor and again in Open once the firmware and final hardware type are
    // known, so it must replace the earlier configuration completely.
    const int hwType = GetHwType();
    const Configuration configuration = ConfigurationFor(hwType, GetFirmwareVersion(0));
    m_packetType = configuration.packetType;
    SetNumAnalogInputs(configuration.analogInputs);
    SetNumAnalogOutputs(configuration.analogOutputs);
    SetNumSwitchInputs(configuration.switchInputs);
    SetNumSwitchOutputs(configuration.switchOutputs);
    m_wakeCount = configuration.wakeCount;
    m_lineSpeed = configuration.lineSpeed;
    SetInputPeriodMs(configuration.inputPeriodMs);
    m_packetLengths.assign(size_t(configuration.packetKinds), 0);
    // Fresh filters first: an input filtered for the former type may not be in the new type's
    // list.
    for (QVXBWFilter& filter : m_inputFilters)
        filter = QVXBWFilter();
    for (int input : configuration.filteredInputs)
        InstallInputFilter(input);
    m_productCode = IsIn(hwType, {24, 38, 55}) ? "SPRM" : hwType == 36 ? "DKTR" : "";
    m_displayName = std::string("Velorant ") + configuration.model;
    // Related types share one effective type: 49 becomes 30, 61 becomes 40 and 44 becomes 43. Open
    // adopts it when the stored set-up holds no type.
    if (IsIn(hwType, {20, 30, 32, 49, 65}))
        m_effectiveHwType = 30;
    else if (IsBetween(hwType, 40, 42) || IsBetween(hwType, 60, 62))
        m_effectiveHwType = 40;
    else if (IsBetween(hwType, 43, 45))
        m_effectiveHwType = 43;
    else
        m_effectiveHwType = hwType;
    SetupOutputs();
}

void QVXDKTRIOMan::InstallInputFilter(int input)
{
    if (input < 0 || input >= INPUT_SLOTS)
        return;
    QVXBWFilter& filter = m_inputFilters[size_t(input)];
    // The coefficients depend on the sample period, which must therefore be set first. A period of
    // 10 ms takes the 100 Hz set; 5 or 2.5 ms takes the 200 Hz set.
    if (GetInputPeriodMs() >= 10.0)
        filter.SetCoefficients({QVXBWFilter::LowPass100HzA.begin(), QVXBWFilter::LowPass100HzA.end()},
                               {QVXBWFilter::LowPass100HzB.begin(), QVXBWFilter::LowPass100HzB.end()});
    else
        filter.SetCoefficients({QVXBWFilter::LowPass200HzA.begin(), QVXBWFilter::LowPass200HzA.end()},
                               {QVXBWFilter::LowPass200HzB.begin(), QVXBWFilter::LowPass200HzB.end()});
}

// Puts each set-up entry into its segment and gives it a starting value, as the packet type
// requires. Without a set-up, or for packet type 4, nothing is touched.
void QVXDKTRIOMan::AssignSetupSegments(int packetType, QVXHwSetupSettings* setup)
{
    if (setup == nullptr || packetType == 4)
        return;
    auto assign = [setup](int segment, std::initializer_list<int> ids)
    {
        for (int id : ids)
            setup->SetEntrySegment(id, segment);
    };
    auto start = [setup](std::initializer_list<std::pair<int, double>> values)
    {
        for (auto [id, value] : values)
            setup->SetDouble(id, value);
    };
    // The flow set-up at id 2000; the direct-connect path has its date,
    // syringe and algorithm 200 ids higher and its lists and constants 100.
    auto flow = [&](int segment, bool directConnect)
    {
        // On the direct path 2001 becomes 2201 and 2130 becomes 2230. The constants from 2130 on
        // get only their segment here; the callers set their values, which differ by packet type.
        const int shift = directConnect ? 200 : 0;
        const int tableShift = directConnect ? 100 : 0;
        assign(segment, {2000 + shift, 2001 + shift, 2015 + shift});
        for (int id : {2120, 2121, 2122, 2123, 2124, 2130, 2131, 2132, 2133, 2134, 2135, 2136, 2137})
            setup->SetEntrySegment(id + tableShift, segment);
        setup->SetDouble(2001 + shift, 0.0);
        setup->SetInt(2015 + shift, 0);
    };

    assign(100, {HWS_HwSetupDate, HWS_HwType, HWS_HwTab, HWS_HwSerialNum});
    setup->SetInt(HWS_HwType, 0);
    setup->SetInt(HWS_HwTab, 0);
    switch (packetType)
    {
    // This type keeps its flow entries in segment 100 with the general ones and has no
    // direct-connect path.
    case 2:
        flow(100, false);
        start({{2130, 0.0},
               {2131, 0.0},
               {2132, 0.0},
               {2133, 0.0},
               {2134, 0.0},
               {2135, 0.0},
               {2136, 0.0},
               {2137, 0.0}});
        break;
    case 3:
        assign(101, {1000, 1001, 1002, 1003, 1004, 1005, 1006});
        start({{1001, 0.0}, {1002, 0.0}, {1003, 0.0}, {1004, 0.0}, {1005, 0.0}, {1006, 0.0}});
        for (bool directConnect : {false, true})
        {
            flow(102, directConnect);
            for (int id = 2130; id <= 2137; ++id)
                setup->SetDouble(id + (directConnect ? 100 : 0), 0.0);
        }
        assign(103, {3000, 3001, 3003, 3006, 3007, 3009, 3010, 3011});
        start({{3001, 0.0}, {3003, 0.0}, {3006, 0.0}, {3007, 0.0}, {3009, 0.0}, {3011, 0.0}});
        setup->SetString(3010, "");
        assign(104, {4000, 4001, 4003, 4006, 4007, 4008, 4013, 4016, 4017});
        start({{4001, 0.0}, {4003, 0.0}, {4006, 0.0}, {4007, 0.0}, {4008, 0.0}, {4016, 0.0}, {4017, 0.0}});
        setup->SetString(4013, "");
        break;
    // Types 0 and 1 end here. Both flow paths share segment 102 but start from different
    // constants, such as 7.0 for 2134 and 2.0 for 2234.
    default:
        flow(102, false);
        flow(102, true);
        start({{2130, 1.0},
               {2131, 1.0},
               {2132, 0.0},
               {2133, 0.0},
               {2134, 7.0},
               {2135, 7.0},
               {2136, 0.0},
               {2137, 0.0},
               {2230, 0.3},
               {2231, 0.3},
               {2232, 0.0},
               {2233, 0.0},
               {2234, 2.0},
               {2235, 2.0},
               {2236, 0.0},
               {2237, 0.0}});
        break;
    }
}

// Overrides

void QVXDKTRIOMan::SetInputActive(int input, bool active, bool reset)
{
    // Makes the next StartSampling send a new input mask. A reset also clears the filter, so that
    // samples from before the change do not run into the new signal.
    m_inputsChanged = true;
    if (reset && input >= 0 && input < INPUT_SLOTS)
        m_inputFilters[size_t(input)].Reset();
    QVXIOMan::SetInputActive(input, active, reset);
}

int QVXDKTRIOMan::GetNativeRate() const
{
    const double period = GetInputPeriodMs();
    // A period of 2.5 ms gives 400 samples per second; a period of 0 gives 0 instead of a division
    // by zero.
    return period > 0.0 ? int(1000.0 / period) : 0;
}

int QVXDKTRIOMan::GetSwitchInputIndex(int switchId) const
{
    const int index = QVXIOMan::GetSwitchInputIndex(switchId);
    // Type 20 has its switch 0 at input 0 even when the base finds no mapping.
    if (index == -1 && switchId == 0 && GetHwType() == 20)
        return 0;
    return index;
}

bool QVXDKTRIOMan::GetSwitchInput(int index) const
{
    if (index < 0 || index >= GetNumSwitchInputs() || index >= MAX_SWITCH_INPUTS)
        return false;
    // An idle instrument is asked for fresh states; during sampling the last known state is
    // returned. The const_cast is needed because the request rewrites the command and reply
    // buffers. If the request fails, the earlier state stands.
    if (!IsSampling())
        const_cast<QVXDKTRIOMan*>(this)->RequestSwitchInputs();
    return m_switchInputState[size_t(index)];
}

bool QVXDKTRIOMan::GetSwitchOutput(int index) const
{
    if (index < 0 || index >= MAX_SWITCH_OUTPUTS)
        return false;
    return m_switchOutputState[size_t(index)];
}

// Returns the state the instrument last acknowledged. A WFC reply updates this copy alone, while
// an RSS reply updates it together with the one behind GetSwitchOutput.
bool QVXDKTRIOMan::GetSwitchOutputDevice(int index) const
{
    if (index < 0 || index >= MAX_SWITCH_OUTPUTS)
        return false;
    return m_switchOutputDevice[size_t(index)];
}

int QVXDKTRIOMan::GetInputResolution(int) const
{
    return 16;
}

bool QVXDKTRIOMan::HasEnvSensor(int) const
{
    return IsIn(GetHwType(), {20, 30, 32, 49, 65});
}

bool QVXDKTRIOMan::BeginSampling(const std::vector<double>& initialVolts)
{
    // Sequence and packet kind start afresh, as after a DAX or WDC reply, so that nothing carries
    // over from an earlier stream.
    m_lastSequence = 127;
    m_packetKind = 0;
    return QVXIOMan::BeginSampling(initialVolts);
}

std::string QVXDKTRIOMan::GetProductCode() const
{
    return m_productCode;
}

// Commands

bool QVXDKTRIOMan::SendCommand(int replyLength, int echoLength)
{
    // Sends what m_commandBuffer holds. replyLength is the exact size of the reply, and echoLength
    // is how many of its first bytes must repeat the command. In playback there is no instrument
    // to ask, so the call succeeds without dispatching anything.
    if (IsPlayingBack())
        return true;
    QVXComm* port = m_comm.get();
    if (port == nullptr || !port->IsOpen())
        return false;
    replyLength = std::max(replyLength, 0);
    m_packetsDuringCommand = 0;
    const bool stopCommand = m_commandBuffer == STOP_COMMAND;
    const int commandLength = int(m_commandBuffer.size());
    bool badSeen = false;
    bool success = false;
    for (int attempt = 0; attempt < COMMAND_ATTEMPTS && !success; ++attempt)
    {
        const bool sampling = IsSampling();
        // Blanks go out on each idle attempt, but only on the first one while sampling, as later
        // ones may just read on. The purge keeps stale input from passing as the reply; during
        // sampling it would throw samples away.
        if (!sampling || attempt == 0)
        {
            if (m_wakeCount > 0)
            {
                const std::vector<uint8_t> blanks(size_t(m_wakeCount), BLANK);
                port->Write(blanks.data(), int(blanks.size()));
            }
            if (replyLength > 0 && !sampling)
                port->Purge(0);
        }
        m_replyBuffer.assign(size_t(replyLength), 0);
        if (!sampling && !stopCommand)
        {
            // Reads by length without a terminator, because a binary reply may contain the value
            // 13 before its end.
            const int read = port->Exchange(m_commandBuffer.data(), commandLength, m_replyBuffer.data(),
                                            replyLength, QVXComm::NoTerminator, m_replyTimeoutMs);
            // The buffer was filled with zeros to the full reply length, so after a failed read it
            // must be emptied or CheckReply would see a reply of the right size.
            if (read > 0)
                m_replyBuffer.resize(size_t(read));
            else if (!(read == 0 && replyLength == 0))
                m_replyBuffer.clear();
        }
        else
        {
            // Stream data may precede the reply, so this reads up to a carriage return and takes
            // the reply from the tail.
            std::vector<uint8_t> received(STREAM_READ_SIZE);
            int read = 0;
            // A sample byte of 13 can end a read before the reply has come. Unless the instrument
            // answered BAD, the next attempt therefore reads on without sending the command twice.
            if (attempt > 0 && sampling && !badSeen)
                read = port->Read(received.data(), STREAM_READ_SIZE, CR, m_replyTimeoutMs);
            else
                read = port->Exchange(m_commandBuffer.data(), commandLength, received.data(),
                                      STREAM_READ_SIZE, CR, m_replyTimeoutMs);
            received.resize(size_t(std::max(read, 0)));
            std::vector<uint8_t> streamData;
            if (int(received.size()) >= replyLength)
            {
                // With 50 bytes received and a reply of 4, the last 4 are the reply and the first
                // 46 are stream data.
                m_replyBuffer.assign(received.end() - replyLength, received.end());
                streamData.assign(received.begin(), received.end() - replyLength);
            }
            else
            {
                m_replyBuffer.clear();
                streamData = received;
            }
            // Samples that arrive ahead of the reply to a stop command are not kept.
            if (sampling && !stopCommand)
                m_packetBuffer.insert(m_packetBuffer.end(), streamData.begin(), streamData.end());
        }
        if (CheckReply(replyLength, echoLength))
        {
            success = true;
            break;
        }
        if (sampling)
        {
            // A tail that fails the check is taken for stream data and put back behind the bytes
            // saved above, which keeps their order. A BAD reply is cut off first, as it is no
            // sample, and makes the next attempt send the command again.
            if (EndsWith(m_replyBuffer, BAD_REPLY))
            {
                m_replyBuffer.resize(m_replyBuffer.size() - BAD_REPLY.size());
                badSeen = true;
            }
            m_packetBuffer.insert(m_packetBuffer.end(), m_replyBuffer.begin(), m_replyBuffer.end());
            continue;
        }
        // Brings an idle instrument back into step with lone carriage returns. The answer BAD ends
        // the probing and lets the next attempt send the command; an answer of the expected length
        // may be the late reply and is checked as one.
        for (int probe = 0; probe < BAD_REPLY_PROBES; ++probe)
        {
            std::vector<uint8_t> received(STREAM_READ_SIZE);
            const uint8_t carriageReturn = CR;
            const int read =
                port->Exchange(&carriageReturn, 1, received.data(), STREAM_READ_SIZE, CR, m_probeTimeoutMs);
            received.resize(size_t(std::max(read, 0)));
            if (received == BAD_REPLY)
                break;
            if (replyLength > 0 && int(received.size()) == replyLength)
            {
                m_replyBuffer = received;
                if (CheckReply(replyLength, echoLength))
                {
                    success = true;
                    break;
                }
            }
        }
    }
    // Parsed before the reply is dispatched, because a DAX or WDC reply resets the sequence these
    // packets belong to and a QST reply ends sampling. ParsePacket has to take bytes off the
    // buffer whenever it succeeds, or this loop would not end; on failure the rest is dropped.
    if (IsSampling())
    {
        while (!m_packetBuffer.empty())
        {
            if (ParsePacket())
                ++m_packetsDuringCommand;
            else
                m_packetBuffer.clear();
        }
    }
    return success && DispatchReply();
}

// A command without a reply passes at once. Otherwise the length must match exactly, and then
// either the echoed bytes match the command or, with no echo asked for, the reply has at least
// four bytes and does not end in BAD.
bool QVXDKTRIOMan::CheckReply(int replyLength, int echoLength) const
{
    echoLength = std::min(echoLength, replyLength);
    if (replyLength <= 0)
        return true;
    if (int(m_replyBuffer.size()) != replyLength)
        return false;
    if (echoLength > 0)
        return int(m_commandBuffer.size()) >= echoLength &&
               std::equal(m_replyBuffer.begin(), m_replyBuffer.begin() + echoLength, m_commandBuffer.begin());
    return m_replyBuffer.size() >= 4 && !EndsWith(m_replyBuffer, BAD_REPLY);
}

bool QVXDKTRIOMan::DispatchReply()
{
    if (m_commandBuffer.size() < 3 || m_replyBuffer.size() < 3)
        return false;
    const std::string letters(m_commandBuffer.begin(), m_commandBuffer.begin() + 3);
    if (letters == "TST")
        return ParseIdentity();
    if (letters == "TIM")
        return ParseTime();
    if (letters == "WFC")
    {
        if (m_commandBuffer.size() < 4)
            return false;
        // The state comes from the command that was sent: the low five bits are the switch and bit
        // 7 its state, so 131 means switch 3 on and 3 means switch 3 off.
        const uint8_t code = m_commandBuffer[3];
        m_switchOutputDevice[size_t(code & 31)] = (code & 128) != 0;
        return true;
    }
    if (letters == "DAX" || letters == "WDC")
    {
        m_lastSequence = 127;
        m_packetKind = 0;
        return true;
    }
    if (letters == "SRA")
    {
        // From here on SendCommand uses its streaming path, since samples now come ahead of
        // replies.
        SetSampling(true);
        return true;
    }
    if (letters == "QST")
    {
        SetSampling(false);
        return true;
    }
    if (letters == "RMX")
        return ParseNVRAMBlock(m_replyBuffer);
    // A written block is in the command, whereas a block that was read is in the reply.
    if (letters == "WFX")
        return ParseNVRAMBlock(m_commandBuffer);
    if (letters == "PSR")
        return ParseSwitchInputs();
    if (letters == "RSS")
        return ParseSwitchStates();
    return true;
}

// The reply holds a four-letter code, a version such as "1.06" and, at index 8, a byte kept as the
// write key for some variants. A wrong code fails for board 0 alone; other boards may carry any
// code.
bool QVXDKTRIOMan::ParseIdentity()
{
    int board = 0;
    if (m_packetType == 1)
    {
        if (m_commandBuffer.size() < 5 || m_commandBuffer[3] > 15)
            return false;
        board = m_commandBuffer[3];
    }
    const size_t needed = m_packetType == 1 ? 10 : 9;
    if (m_replyBuffer.size() < needed)
        return false;
    const std::string code(m_replyBuffer.begin(), m_replyBuffer.begin() + 4);
    // The low four bits of an ASCII digit are its value: '1' is 49, and 49 & 15 is 1.
    const int major = m_replyBuffer[4] & 15;
    if (major < 1 || m_replyBuffer[5] != '.')
        return false;
    const double version = major + 0.1 * (m_replyBuffer[6] & 15) + 0.01 * (m_replyBuffer[7] & 15);
    // The small tolerance is there because a version summed from decimal fractions can land just
    // below 1.03.
    if (m_packetType == 1 || (m_packetType == 2 && version >= 1.03 - 1e-9))
        m_writeKeyByte = m_replyBuffer[8];
    if (board == 0 && code != ExpectedProductCode(m_packetType))
        return false;
    std::vector<QVXFirmwareRecord>& records = FirmwareRecords();
    // One record is kept per board, so asking again does not add a second.
    if (std::none_of(records.begin(), records.end(),
                     [board](const QVXFirmwareRecord& record) { return record.BoardID == board; }))
        records.push_back(QVXFirmwareRecord{board, code, version, 0, ""});
    return true;
}

bool QVXDKTRIOMan::ParseTime()
{
    if (m_replyBuffer.size() < 5)
        return false;
    // Minutes since switch-on, low byte first: 44 and 1 give 44 + 256 = 300, which puts the
    // switch-on time five hours back.
    const int minutes = m_replyBuffer[3] | m_replyBuffer[4] << 8;
    const auto now = std::chrono::floor<std::chrono::minutes>(QVXGetWallClock().Now());
    SetDevOnTime(now - std::chrono::minutes(minutes));
    return true;
}

bool QVXDKTRIOMan::ParseSwitchStates()
{
    const int outputs = GetNumSwitchOutputs();
    if (outputs <= 0)
        return true;
    // Type 0 packs six switches into a byte, the others eight. For 22 outputs at six per byte, (22
    // - 1) / 6 + 1 gives 4 bytes, and output 7 is bit 1 of the second.
    const int perByte = m_packetType == 0 ? 6 : 8;
    const int bytes = (outputs - 1) / perByte + 1;
    if (int(m_replyBuffer.size()) < 3 + bytes)
        return false;
    for (int output = 0; output < outputs && output < MAX_SWITCH_OUTPUTS; ++output)
    {
        const bool on = (m_replyBuffer[size_t(3 + output / perByte)] >> (output % perByte) & 1) != 0;
        m_switchOutputDevice[size_t(output)] = on;
        m_switchOutputState[size_t(output)] = on;
    }
    return true;
}

bool QVXDKTRIOMan::ParseSwitchInputs()
{
    const int inputs = GetNumSwitchInputs();
    if (inputs <= 0)
        return true;
    // Counts the bytes beyond the first: 8 inputs give 0 and 9 would give 1.
    const int extra = (inputs - 1) / 8;
    if (int(m_replyBuffer.size()) < extra + 4)
        return false;
    SetSwitchInputBits(std::vector<uint8_t>(m_replyBuffer.begin() + 3, m_replyBuffer.begin() + 4 + extra));
    return true;
}

bool QVXDKTRIOMan::RequestIdentity(int board)
{
    // Type 1 addresses boards 0 to 15; the other types have board 0 alone.
    if (m_packetType == 1 ? (board < 0 || board > 15) : board != 0)
        return false;
    if (m_packetType == 1)
        m_commandBuffer = Command("TST", {uint8_t(board)});
    else
        m_commandBuffer = Command("TST");
    // No echo is asked for, because the reply opens with the product code instead of the command
    // letters.
    return SendCommand(m_packetType == 1 ? 10 : 9, 0);
}

bool QVXDKTRIOMan::RequestTime()
{
    const double version = GetFirmwareVersion(0);
    // Older firmware is not asked for its time; this counts as success and leaves the switch-on
    // time unset by this call.
    if ((m_packetType == 0 && version < 1.06 - 1e-9) || (m_packetType == 2 && version < 1.01 - 1e-9))
        return true;
    m_commandBuffer = Command("TIM");
    return SendCommand(6, 3);
}

bool QVXDKTRIOMan::StartStream()
{
    m_commandBuffer = Command("SRA");
    return SendCommand(m_packetType == 0 ? 6 : 4, 3);
}

bool QVXDKTRIOMan::StopStream()
{
    m_commandBuffer = STOP_COMMAND;
    // The whole reply must repeat the command, carriage return included.
    return SendCommand(4, 4);
}

bool QVXDKTRIOMan::SendActiveInputs(const std::vector<uint8_t>& mask)
{
    m_commandBuffer = Command("SAC");
    // The mask goes in ahead of the carriage return. Types 2 and 3 return the full command, so a
    // two-byte mask expects 6 bytes and compares 5; the others return 4 bytes, of which 3 are
    // compared.
    m_commandBuffer.insert(m_commandBuffer.end() - 1, mask.begin(), mask.end());
    const int length = IsIn(m_packetType, {2, 3}) ? int(m_commandBuffer.size()) : 4;
    return SendCommand(length, length - 1);
}

bool QVXDKTRIOMan::RequestSwitchStates()
{
    m_commandBuffer = Command("RSS");
    // Three letters, the state bytes and a closing byte. Type 0 needs four state bytes for 22
    // switches and type 1 four for 32, hence 8; types 2 and 3 need one, hence 5.
    return SendCommand(IsIn(m_packetType, {2, 3}) ? 5 : 8, 3);
}

bool QVXDKTRIOMan::RequestSwitchInputs()
{
    const int inputs = GetNumSwitchInputs();
    if (inputs <= 0)
        return true;
    m_commandBuffer = Command("PSR");
    return SendCommand(4 + ((inputs - 1) / 8 + 1), 3);
}

bool QVXDKTRIOMan::SendTLC()
{
    if (m_packetType != 3)
        return true;
    m_commandBuffer = Command("TLC", {uint8_t(GetHwType() == 20 ? 1 : 0)});
    return SendCommand(5, 5);
}

// Open, start, stop

bool QVXDKTRIOMan::Open()
{
    QVXComm* port = m_comm.get();
    if (port == nullptr)
    {
        QVX_REPORT("No communications object!");
        return false;
    }
    // The stream is stopped only once no late start leaves the thread reading it.
    if (!SettleLateCommand())
        return false;
    if (IsSampling() || IsPlayingBack())
        return true;
    // Noted before the port opens, as it decides below whether the full set-up runs. A later call
    // on an open port repeats just the stop, the identity and the time.
    const bool firstOpen = !port->IsOpen();
    if (firstOpen)
    {
        FirmwareRecords().clear();
        const int comPort = GetComPort();
        if (!port->Open(comPort > 0 ? comPort : 0, m_displayName.c_str()))
            return false;
        Wait(OPEN_PAUSE_MS);
        if (!static_cast<QVXSerialComm*>(port)->Setup(m_lineSpeed, 8, 'N', 1,
                                                      QVXSerialComm::HandshakeDisabled))
        {
            Close();
            return false;
        }
        Wait(OPEN_PAUSE_MS);
    }
    // The instrument may still be streaming from an earlier session. It has to stop first, because
    // outside sampling SendCommand expects replies of an exact length with no samples among them.
    if (!StopStream() || !RequestIdentity(0))
    {
        Close();
        return false;
    }
    if (m_packetType == 2)
    {
        const double version = GetFirmwareVersion(0);
        // The firmware tells the variants apart: 1.03 and later is 55, 1.02 is 37 and the rest 24.
        m_effectiveHwType = version >= 1.03 - 1e-9 ? 55 : std::abs(version - 1.02) < 1e-9 ? 37 : 24;
    }
    RequestTime();
    if (firstOpen)
    {
        if (m_packetType == 1 && GetHwType() != 39)
        {
            // Both boards are optional, so a missing answer does not fail the open.
            RequestIdentity(2);
            RequestIdentity(1);
        }
        SetupOutputs();
        if (!RequestSwitchStates())
        {
            Close();
            return false;
        }
        ReadNVRAMImages();
        const int storedType = SetupSettings() != nullptr ? SetupSettings()->GetInt(HWS_HwType) : 0;
        const int hwType = GetHwType();
        // An empty set-up takes the detected type and a stored 31 becomes 32. Any other stored
        // type replaces the current one, unless that is 39, or is 44 with 43 stored.
        if (storedType == 0)
            SetHwType(m_effectiveHwType);
        else if (storedType == 31)
            SetHwType(32);
        else if (hwType != 39 && !(hwType == 44 && storedType == 43))
            SetHwType(storedType);
        // Repeated because the type may have changed and the firmware version, which decides the
        // Flow Head's outputs, is now known.
        Configure();
        SendTLC();
    }
    // Started after the set-up exchanges, which so have the port to themselves, and kept for later
    // calls. The exit flag is cleared first, or the new thread could find it still set.
    if (!m_packetThread)
    {
        m_threadExit = false;
        m_packetThread = std::make_unique<std::thread>([this] { ThreadProc(); });
    }
    SetConnected(true);
    return true;
}

bool QVXDKTRIOMan::StartSampling()
{
    if (!SettleLateCommand())
        return false;
    if (IsSampling())
    {
        QVX_REPORT("Already sampling data.");
        return true;
    }
    // The base starts first, so each failure below has to undo it with the base's StopSampling.
    if (!QVXIOMan::StartSampling())
        return false;
    if (m_inputsChanged)
    {
        if (!SendActiveInputs(GetActiveInputMask()))
        {
            QVXIOMan::StopSampling();
            return false;
        }
        // Types 2 and 3 leave the flag set, so once it is raised their mask is sent again before
        // each start.
        if (!IsIn(m_packetType, {2, 3}))
            m_inputsChanged = false;
    }
    // Bytes left from an earlier stream would otherwise be parsed as the beginning of this one.
    m_packetBuffer.clear();
    if (!StartStream())
    {
        QVXIOMan::StopSampling();
        return false;
    }
    if (IsPlayingBack())
    {
        // In playback SendCommand returned before dispatching a reply, so the sampling state is
        // set here, and no thread is signalled.
        SetSampling(true);
        return true;
    }
    const bool streaming = SignalPacketThread(true);
    if (!streaming)
        StartUnacknowledged();
    // The SRA reply has already set the sampling state; the thread's acknowledgement now decides
    // whether it stays.
    SetSampling(streaming);
    return streaming;
}

void QVXDKTRIOMan::StopSampling()
{
    if (!SettleLateCommand() || !IsSampling())
        return;
    if (IsPlayingBack())
    {
        SetSampling(false);
        QVXIOMan::StopSampling();
        return;
    }
    // Sampling ends here only once the thread has acknowledged; without its word the state is left
    // to StopUnacknowledged.
    if (SignalPacketThread(false))
    {
        SetSampling(false);
        QVXIOMan::StopSampling();
    }
    else
    {
        StopUnacknowledged();
    }
}
