/*
 * Plays a treadmill whose state is a handful of numbers and flags under the state mutex. The
 * setters change them from the test's side. Answer, on the serving thread, reads them for its
 * replies and changes them as commands arrive, so a test and the port under test work on the same
 * belt.
 */
#include "QVXTrackMasterSim.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int DIGITS = 4;

void AppendDigits(std::vector<uint8_t>& reply, int value)
{
    char text[8];
    // Pads with zeros, so 5 becomes 0005; values belong in 0 to 9999, as just four characters are
    // copied.
    std::snprintf(text, sizeof text, "%04d", value);
    reply.insert(reply.end(), text, text + DIGITS);
}
} // namespace

QVXTrackMasterSim::QVXTrackMasterSim() : QVXSerialSimulator({4800, 8, 'N', 1})
{
    StartServing();
}

QVXTrackMasterSim::~QVXTrackMasterSim()
{
    // Stops the serving thread before the members that Answer uses are destroyed.
    Disappear();
}

void QVXTrackMasterSim::SetReadings(int speedTenthsMph, int gradeTenths)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_speed = speedTenthsMph;
    m_grade = gradeTenths;
}

void QVXTrackMasterSim::SetMinimumSpeed(int tenthsMph)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_minimumSpeed = tenthsMph;
}

void QVXTrackMasterSim::SetBeltRunning(bool running)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_running = running;
}

bool QVXTrackMasterSim::IsBeltRunning() const
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return m_running;
}

void QVXTrackMasterSim::IgnoreStops(int count)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_stopsToIgnore = count;
}

void QVXTrackMasterSim::SetAcknowledgeByte(uint8_t byte)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_acknowledgeByte = byte;
}

std::vector<uint8_t> QVXTrackMasterSim::Answer(std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> reply;
    while (!buffer.empty())
    {
        const uint8_t command = buffer.front();
        const bool withDigits = command == 0xA3 || command == 0xA4;
        // A command short of its four digits stays whole in the buffer until a later chunk
        // completes it.
        if (withDigits && buffer.size() < size_t(1 + DIGITS))
            break;
        const std::string digits =
            withDigits ? std::string(buffer.begin() + 1, buffer.begin() + 1 + DIGITS) : "";
        // Removed ahead of the branches below, so that their continue paths also move on to the
        // next byte.
        buffer.erase(buffer.begin(), buffer.begin() + (withDigits ? 1 + DIGITS : 1));
        char name[4];
        std::snprintf(name, sizeof name, "%02X", command);
        // Noted before the checks, so ignored stops and unknown bytes appear in Commands too.
        NoteCommand(withDigits ? std::string(name) + " " + digits : std::string(name));
        // An ignored stop leaves m_running unchanged as well as going unacknowledged.
        if (command == 0xA2 && m_stopsToIgnore > 0)
        {
            --m_stopsToIgnore;
            continue;
        }
        switch (command)
        {
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
            break;
        default:
            continue; // not a command: no answer
        }
        // 0xC1 is acknowledged with 0xD1 and 0xA2 with 0xB2, unless a replacement byte is set;
        // digits follow in the same reply.
        reply.push_back(m_acknowledgeByte != 0 ? m_acknowledgeByte : uint8_t(command | 0x10));
        // While the belt is stopped 0xC1 reports 0000 but m_speed is kept: A3 0031 followed by
        // 0xA1 makes it report 0031.
        if (command == 0xC0)
            reply.push_back(m_running ? '2' : '1');
        else if (command == 0xC1)
            AppendDigits(reply, m_running ? m_speed : 0);
        else if (command == 0xC2)
            AppendDigits(reply, m_grade);
        else if (command == 0xC3)
            AppendDigits(reply, m_minimumSpeed);
        else if (command == 0xA1)
            m_running = true;
        else if (command == 0xA2)
            m_running = false;
        else if (command == 0xA3)
            m_speed = std::atoi(digits.c_str());
        else if (command == 0xA4)
            m_grade = std::atoi(digits.c_str());
    }
    return reply;
}
