/*
 * Joins a pseudo-terminal to a protocol supplied by a subclass. Arriving bytes reach Hear, which
 * drops them while the line settings differ, gathers the rest and returns what Answer makes of the
 * buffer. Send and the pacing thread go the other way, with the same line check. Separate mutexes
 * guard the expected line, the protocol state and the pacing flag, so LineMatches may be called
 * with the state mutex held.
 */
#include "QVXSerialSimulator.h"

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
struct SpeedBaud
{
    speed_t speed;
    int baud;
};

constexpr SpeedBaud Speeds[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
                                {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};

int DataBits(tcflag_t flags)
{
    switch (flags & CSIZE)
    {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}
} // namespace

QVXSerialSimulator::QVXSerialSimulator(QVXLineSettings line) : m_line(line)
{
    if (m_pty.IsReady())
        m_slave = ::open(m_pty.GetPortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

QVXSerialSimulator::~QVXSerialSimulator()
{
    // The pacing thread sends through m_pty, so it is joined before the pair goes away.
    StopPacing();
    m_pty.Disappear();
    if (m_slave >= 0)
        ::close(m_slave);
}

void QVXSerialSimulator::StartServing()
{
    m_pty.SetResponder([this](const std::vector<uint8_t>& received) { return Hear(received); });
}

QVXLineSettings QVXSerialSimulator::GetPortLineSettings() const
{
    QVXLineSettings line{0, 0, 'N', 0};
    termios settings{};
    if (m_slave < 0 || tcgetattr(m_slave, &settings) != 0)
        return line;
    const speed_t speed = cfgetospeed(&settings);
    for (const SpeedBaud& entry : Speeds)
        if (entry.speed == speed)
            line.baud = entry.baud;
    line.dataBits = DataBits(settings.c_cflag);
    if ((settings.c_cflag & PARENB) != 0)
        line.parity = (settings.c_cflag & PARODD) != 0 ? 'O' : 'E';
    line.stopBits = (settings.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return line;
}

bool QVXSerialSimulator::PortIsOn(int baud, int stopBits) const
{
    const QVXLineSettings port = GetPortLineSettings();
    return port.baud == baud && port.stopBits == stopBits;
}

bool QVXSerialSimulator::LineMatches() const
{
    QVXLineSettings line;
    {
        std::lock_guard<std::mutex> lock(m_lineMutex);
        line = m_line;
    }
    return PortIsOn(line.baud, line.stopBits);
}

void QVXSerialSimulator::SetLineSettings(QVXLineSettings line)
{
    std::lock_guard<std::mutex> lock(m_lineMutex);
    m_line = line;
}

std::vector<std::string> QVXSerialSimulator::Commands() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_commands;
}

std::vector<std::string> QVXSerialSimulator::WaitForCommands(size_t count, int limitMs) const
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // A timeout is not reported: the list may hold fewer than count entries, so the caller has to
    // check its size.
    m_understood.wait_for(lock, std::chrono::milliseconds(limitMs),
                          [&] { return m_commands.size() >= count; });
    return m_commands;
}

void QVXSerialSimulator::NoteCommand(const std::string& command)
{
    // Expects the state mutex to be held already, as it is inside Answer; locking it again here
    // would deadlock.
    m_commands.push_back(command);
    m_understood.notify_all();
}

bool QVXSerialSimulator::Send(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty() || m_silent || !LineMatches())
        return false;
    m_pty.Send(bytes);
    return true;
}

void QVXSerialSimulator::Disappear()
{
    StopPacing();
    m_pty.Disappear();
}

std::vector<uint8_t> QVXSerialSimulator::Hear(const std::vector<uint8_t>& received)
{
    // At the wrong speed or parity the instrument hears only noise.
    if (!LineMatches())
        return {};
    // Held while Answer runs, so an override must not call Commands, WaitForCommands or anything
    // else that locks the state mutex.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_buffer.insert(m_buffer.end(), received.begin(), received.end());
    std::vector<uint8_t> reply = Answer(m_buffer);
    // A silent instrument still consumes and notes its commands; just the reply is dropped.
    if (m_silent)
        return {};
    return reply;
}

void QVXSerialSimulator::StartPacing(int periodMs, std::function<std::vector<uint8_t>()> source)
{
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // pacer is joined first.
    StopPacing();
    {
        std::lock_guard<std::mutex> lock(m_pacerMutex);
        m_pacing = true;
    }
    m_pacer = std::thread(
        [this, periodMs, source]
        {
            std::unique_lock<std::mutex> lock(m_pacerMutex);
            // False means the period ran out and a send is due, true that pacing was stopped; the
            // first send comes one period after the start.
            while (!m_pacerStop.wait_for(lock, std::chrono::milliseconds(periodMs),
                                         [this] { return !m_pacing; }))
            {
                // Unlocked so that StopPacing can clear the flag while the source or a send is
                // under way.
                lock.unlock();
                Send(source());
                lock.lock();
            }
        });
}

void QVXSerialSimulator::StopPacing()
{
    {
        std::lock_guard<std::mutex> lock(m_pacerMutex);
        m_pacing = false;
    }
    // The join below waits for a send in progress, so the source must not call StopPacing itself.
    m_pacerStop.notify_all();
    if (m_pacer.joinable())
        m_pacer.join();
}
