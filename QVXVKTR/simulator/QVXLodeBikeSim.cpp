/*
 * Answers the ergometer's line protocol from a small set of scripted values. Answer splits the
 * input at CR, drops the address up to the comma and hands the rest to Reply, whose text goes back
 * behind "1,". Mode commands change the same state that SetState scripts and "RS" reports, and
 * "SP" stores the load that GetPowerSetPoint returns.
 */
#include "QVXLodeBikeSim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const std::string Ack = "\x06";
constexpr int REMOTE_STATE = 8;
} // namespace

QVXLodeBikeSim::QVXLodeBikeSim(QVXLineSettings line) : QVXSerialSimulator(line)
{
    StartServing();
}

QVXLodeBikeSim::~QVXLodeBikeSim()
{
    // Serving stops here, while the readings and the Answer override still exist.
    Disappear();
}

void QVXLodeBikeSim::SetModel(int model, int maxWatts)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_model = model;
    m_maxWatts = maxWatts;
}

void QVXLodeBikeSim::SetState(int state)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_state = state;
}

int QVXLodeBikeSim::GetState() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_state;
}

void QVXLodeBikeSim::SetReadings(int rpm, int watts, int heartRate)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_rpm = rpm;
    m_watts = watts;
    m_heartRate = heartRate;
}

int QVXLodeBikeSim::GetPowerSetPoint() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    // Stays at -1 until the first "SP" command.
    return m_setPoint;
}

std::string QVXLodeBikeSim::Reply(const std::string& command)
{
    char text[64];
    if (command == "VR")
    {
        std::snprintf(text, sizeof text, "V2.05,1,%d,%d", m_maxWatts, m_model);
        return text;
    }
    if (command == "SN")
        return "SN-4711";
    if (command == "RS")
        return std::to_string(m_state);
    if (command == "EP" || command == "MM")
    {
        m_state = 0;
        return Ack;
    }
    if (command == "TR")
    {
        // The upper four bits survive and the lower four become 6 on a line with two stop bits,
        // otherwise 8: state 0x13 turns into 0x18, which "RS" reports in decimal as 24.
        m_state = (m_state & 0xF0) | (GetPortLineSettings().stopBits == 2 ? 6 : REMOTE_STATE);
        return Ack;
    }
    if (command == "RM")
        return std::to_string(m_rpm);
    if (command == "PM")
        return std::to_string(m_watts);
    if (command == "HR")
        return std::to_string(m_heartRate);
    if (command.rfind("SP", 0) == 0)
    {
        // "SP150" sets 150; a command without a number sets 0 and is still acknowledged.
        m_setPoint = std::atoi(command.c_str() + 2);
        return Ack;
    }
    return "?";
}

std::vector<uint8_t> QVXLodeBikeSim::Answer(std::vector<uint8_t>& buffer)
{
    std::string reply;
    for (;;)
    {
        const auto end = std::find(buffer.begin(), buffer.end(), uint8_t('\r'));
        if (end == buffer.end())
            break;
        const std::string line(buffer.begin(), end);
        buffer.erase(buffer.begin(), end + 1);
        const size_t comma = line.find(',');
        // A line without a comma is dropped with no answer and no note.
        if (comma == std::string::npos)
            continue;
        const std::string command = line.substr(comma + 1);
        // Noted before Reply judges it, so unknown commands are recorded too and answered "1,?".
        NoteCommand(command);
        reply += "1," + Reply(command) + "\r";
    }
    return std::vector<uint8_t>(reply.begin(), reply.end());
}
