/*
 * Gives an instrument a pseudo-terminal that a client opens like a serial port. A thread in Serve
 * waits on the master side, stores what arrives and passes it to the responder, whose reply goes
 * out through Send; other code may also call Send unasked. Received bytes and responder share a
 * mutex, and a condition variable wakes WaitForReceived. Disappear ends the thread through a pipe
 * before it closes the line.
 */
#include "QVXPtyInstrument.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

QVXPtyInstrument::QVXPtyInstrument()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios settings{};
    if (tcgetattr(slave, &settings) == 0)
    {
        // Raw mode stops the terminal layer from echoing, translating CR or holding input back
        // until a line is complete.
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
    }
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0)
    {
        ::close(master);
        ::close(slave);
        return;
    }
    // Writes never block: a line nobody reads fills up, and then the
    // instrument's bytes are lost as on a serial line (see Send).
    const int flags = ::fcntl(master, F_GETFL);
    if (flags >= 0)
        ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    m_master = master;
    // Kept open so that the master does not fail with a hang-up when the client closes its end,
    // and the client can come back.
    m_slaveKeeper = slave;
    m_slavePath = name;
    m_stopRead = stop[0];
    m_stopWrite = stop[1];
    m_thread = std::thread([this] { Serve(); });
}

QVXPtyInstrument::~QVXPtyInstrument()
{
    Disappear();
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
    if (m_stopRead >= 0)
        ::close(m_stopRead);
    if (m_stopWrite >= 0)
        ::close(m_stopWrite);
}

void QVXPtyInstrument::SetResponder(Responder responder)
{
    // Serve runs the responder under this lock, so once this returns the previous one is no longer
    // running.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responder = std::move(responder);
}

void QVXPtyInstrument::Send(const std::vector<uint8_t>& bytes)
{
    // A sender often holds its instrument's lock: blocking on a full line
    // would keep the commands that stop the stream from being served.
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, however many partial writes it takes.
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(m_fullLineWaitMs.load());
    size_t sent = 0;
    while (m_master >= 0 && sent < bytes.size())
    {
        const ssize_t written = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (written > 0)
        {
            sent += static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        pollfd writable{m_master, POLLOUT, 0};
        if (left <= 0 || ::poll(&writable, 1, int(left)) == 0)
        {
            // Nobody reads the line: the rest is lost, as a real line overruns.
            m_droppedBytes += bytes.size() - sent;
            return;
        }
    }
}

std::vector<uint8_t> QVXPtyInstrument::WaitForReceived(size_t count, int limitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // On timeout the result may be shorter than count, so the caller must check its size. It holds
    // all bytes received so far, not just new ones.
    m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return m_received.size() >= count; });
    return m_received;
}

std::vector<uint8_t> QVXPtyInstrument::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void QVXPtyInstrument::Disappear()
{
    // A second call, such as the destructor's after an explicit one, does nothing.
    if (m_stopping.exchange(true))
        return;
    if (m_stopWrite >= 0)
    {
        const uint8_t stop = 1;
        if (::write(m_stopWrite, &stop, 1) < 0)
        {
            // The thread also ends when the master fails.
        }
    }
    // The thread must be gone before the descriptors it polls are closed. For the same reason a
    // responder must not call this, as it runs on that very thread.
    if (m_thread.joinable())
        m_thread.join();
    if (m_slaveKeeper >= 0)
    {
        ::close(m_slaveKeeper);
        m_slaveKeeper = -1;
    }
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void QVXPtyInstrument::Serve()
{
    std::vector<uint8_t> chunk(4096);
    while (!m_stopping)
    {
        // The wait has no time limit; the pipe is what wakes it for stopping.
        pollfd watched[2] = {{m_master, POLLIN, 0}, {m_stopRead, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before reading, so a stop takes precedence over pending input.
        if ((watched[1].revents & POLLIN) != 0)
            return;
        const ssize_t read = ::read(m_master, chunk.data(), chunk.size());
        if (read < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (read <= 0)
            return;
        std::vector<uint8_t> received(chunk.begin(), chunk.begin() + read);
        std::vector<uint8_t> reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.insert(m_received.end(), received.begin(), received.end());
            // The responder runs with the mutex held, so it must not call Received or
            // WaitForReceived. It gets the bytes of one read, which may be part of a command or
            // several.
            if (m_responder)
                reply = m_responder(received);
        }
        // Waiters are woken after the responder has handled the bytes, though its reply may still
        // be on its way.
        m_arrived.notify_all();
        if (!reply.empty())
            Send(reply);
    }
}
