/*
 * Acts as an analyzer whose CR-terminated text commands read and write a 64 KB register array and
 * start or stop a data stream. Answer cuts complete commands from the receive buffer, notes them
 * and passes them to Carry, unless a scripted refusal takes their place. Starting a stream just
 * records channels and period; packets leave when a test calls SendPackets. The setters and
 * getters lock the state that Carry changes.
 */
#include "QVXKTRSim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double VOLTS_PER_CODE = 10.0 / 2048.0;
// Covers the whole range of a 16-bit address, so register access needs no bounds check.
constexpr size_t REGISTER_SPACE = 0x10000;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

QVXKTRSim::QVXKTRSim() : QVXSerialSimulator({9600, 7, 'E', 1}), m_registers(REGISTER_SPACE, 0)
{
    // Started in this constructor's body, once the registers exist and calls to Answer reach this
    // class.
    StartServing();
}

QVXKTRSim::~QVXKTRSim()
{
    // Ends serving before the registers and the Answer override go away; the base destructor would
    // be too late.
    Disappear();
}

uint8_t QVXKTRSim::GetRegister(uint16_t address) const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_registers[address];
}

void QVXKTRSim::SetRegister(uint16_t address, uint8_t value)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_registers[address] = value;
}

void QVXKTRSim::SetSavedImage(uint16_t marker, uint8_t port0, uint8_t port1, uint8_t port2)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    // The marker is stored low byte first: 0x1234 puts 0x34 at 0x2F00 and 0x12 at 0x2F01.
    m_registers[0x2F00] = uint8_t(marker & 0xFF);
    m_registers[0x2F01] = uint8_t(marker >> 8);
    m_registers[0x2F04] = port0;
    m_registers[0x2F05] = port1;
    m_registers[0x2F06] = port2;
}

int QVXKTRSim::GetDacCode(int dac) const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    const uint16_t high = dac == 0 ? 0x7060 : 0x7064;
    const uint16_t low = dac == 0 ? 0x7063 : 0x7067;
    // The high register holds the upper 8 bits and the top half of the low register the other 4:
    // 0x7F and 0xF0 give 0x7FF, or 2047.
    return (m_registers[high] << 4) | (m_registers[low] >> 4);
}

void QVXKTRSim::SetIdentityReply(const std::string& reply)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_identity = reply;
}

void QVXKTRSim::RefuseNext(int count)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_refusals = count;
}

void QVXKTRSim::SetChannelVolts(int channel, double volts)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    if (channel >= 1 && channel <= 8)
        m_channelVolts[size_t(channel)] = volts;
}

bool QVXKTRSim::IsStreaming() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_streaming;
}

std::string QVXKTRSim::GetStreamChannels() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_streamChannels;
}

int QVXKTRSim::GetStreamPeriodMs() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_streamPeriodMs;
}

std::vector<uint8_t> QVXKTRSim::EncodeVolts(double volts)
{
    // Clamping keeps the code within 12 bits, so +10 V, which would be 2048, is sent as 2047.
    const long code = std::clamp(std::lround(volts / VOLTS_PER_CODE), -2048L, 2047L);
    const unsigned offset = unsigned(code + 2048);
    // Six bits go into each byte, raised by 32 so that both stay within 32..95 and cannot be
    // mistaken for the CR that ends a packet. For 5 V the code is 1024, the offset 3072, and the
    // bytes 80 and 32.
    return {uint8_t((offset >> 6) + 32), uint8_t((offset & 63) + 32)};
}

bool QVXKTRSim::SendPackets(int count)
{
    std::vector<uint8_t> packets;
    {
        // The lock covers building the packets, so they share one set of volts and channels, and
        // is released before the possibly slow Send.
        std::lock_guard<std::mutex> lock(StateMutex());
        if (!m_streaming)
            return false;
        for (int packet = 0; packet < count; ++packet)
        {
            for (char digit : m_streamChannels)
            {
                const std::vector<uint8_t> pair = EncodeVolts(m_channelVolts[size_t(digit - '0')]);
                packets.insert(packets.end(), pair.begin(), pair.end());
            }
            packets.push_back('\r');
        }
    }
    return Send(packets);
}

std::vector<uint8_t> QVXKTRSim::Carry(const std::string& command)
{
    unsigned address = 0;
    unsigned value = 0;
    if (command == "S")
    {
        // Channels and period stay readable after a stop.
        m_streaming = false;
        return Bytes("S\r");
    }
    if (command == "P" || command == "<" || command.rfind("XAM", 0) == 0)
        return {};
    if (command == "D")
        return Bytes(m_identity);
    // The length check insists on the full form, because sscanf alone would also accept fewer
    // digits or trailing text.
    if (command.size() == 7 && std::sscanf(command.c_str(), "XRM%4X", &address) == 1)
    {
        char reply[8];
        std::snprintf(reply, sizeof reply, "%02X\r", unsigned(m_registers[address & 0xFFFF]));
        return Bytes(reply);
    }
    if (command.size() == 10 && std::sscanf(command.c_str(), "XWM%4X %2X", &address, &value) == 2)
    {
        m_registers[address & 0xFFFF] = uint8_t(value);
        return {};
    }
    char channels[16] = {};
    int period = 0;
    // "V12 20" streams channels 1 and 2 with a period of 20. The scan set admits the digits 1 to 8
    // alone, which keeps SendPackets' index inside the volts array.
    if (command.size() > 1 && command[0] == 'V' &&
        std::sscanf(command.c_str(), "V%15[1-8] %d", channels, &period) == 2)
    {
        m_streamChannels = channels;
        m_streamPeriodMs = period;
        m_streaming = true;
        return {};
    }
    return Bytes("?\r");
}

std::vector<uint8_t> QVXKTRSim::Answer(std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> reply;
    for (;;)
    {
        const auto end = std::find(buffer.begin(), buffer.end(), uint8_t('\r'));
        // An unfinished command stays in the buffer until its CR arrives.
        if (end == buffer.end())
            break;
        const std::string command(buffer.begin(), end);
        buffer.erase(buffer.begin(), end + 1);
        // Noted before the refusal check, so refused commands appear among the noted ones.
        NoteCommand(command);
        // Called with the state held.
        std::vector<uint8_t> answer;
        if (m_refusals > 0)
        {
            --m_refusals;
            answer = Bytes("?\r");
        }
        else
            answer = Carry(command);
        reply.insert(reply.end(), answer.begin(), answer.end());
    }
    return reply;
}
