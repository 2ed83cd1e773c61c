/*
 * Runs a serial port on a non-blocking descriptor. Opening locks the device, puts a terminal in
 * raw mode and makes a wake pipe; Setup then applies the line parameters. A read is served at once
 * when enough bytes wait, otherwise a helper thread polls the device and the pipe, sets the
 * caller's event at the end and leaves its count for GetIOResult. Writes finish on the calling
 * thread. The port mappings and in-use marks are shared by every port object in the process under
 * one mutex.
 */
#include "QVXSerialComm.h"

#include "QVXAssert.h"
#include "QVXEvent.h"
#include "QVXFormat.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

#include <cerrno>
#include <map>
#include <set>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
const char* const PortsKeyPath = "SoftWare\\Velorant\\Ports";

struct BaudRate
{
    int baud;
    speed_t speed;
};
constexpr BaudRate BaudRates[] = {{300, B300},      {600, B600},       {1200, B1200},     {2400, B2400},
                                  {4800, B4800},    {9600, B9600},     {19200, B19200},   {38400, B38400},
                                  {57600, B57600},  {115200, B115200}, {230400, B230400}, {460800, B460800},
                                  {921600, B921600}};

const char* HandshakeName(int handshake)
{
    switch (handshake)
    {
    case QVXSerialComm::HandshakeRtsCts:
        return "RTS/CTS";
    case QVXSerialComm::HandshakeDtrDsr:
        return "DTR/DSR";
    case QVXSerialComm::HandshakeXonXoff:
        return "XON/XOFF";
    default:
        return "Disabled";
    }
}

// 8 and every value outside 5 to 7 select eight data bits.
tcflag_t DataBitsFlag(int dataBits)
{
    switch (dataBits)
    {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// ProcessPorts and PortsInUse hand out references to the shared tables, so callers take this lock
// first and hold it while they use them.
std::mutex g_processPortsLock;
std::map<int, std::string>& ProcessPorts()
{
    static std::map<int, std::string> ports;
    return ports;
}

// The ports whose last open found them held by another; g_processPortsLock
// guards it too.
std::set<int>& PortsInUse()
{
    static std::set<int> ports;
    return ports;
}

// The mark follows the latest open attempt: an open that fails for some other reason clears it
// again.
void RecordPortInUse(int port, bool inUse)
{
    const std::lock_guard<std::mutex> lock(g_processPortsLock);
    if (inUse)
        PortsInUse().insert(port);
    else
        PortsInUse().erase(port);
}

// Modem lines a pseudo-terminal has not: their calls may fail harmlessly.
void SetModemLine(int handle, int line, bool on)
{
    // TIOCMBIS and TIOCMBIC change just the lines in the mask, so setting DTR leaves RTS as it
    // was.
    ioctl(handle, on ? TIOCMBIS : TIOCMBIC, &line);
}
} // namespace

QVXSerialComm::QVXSerialComm() = default;

QVXSerialComm::~QVXSerialComm()
{
    // The helper thread uses this object's members, and destroying a std::thread that is still
    // joinable ends the process, so it is joined first.
    StopTransfer();
    if (m_handle >= 0)
        CloseDevice();
}

void QVXSerialComm::SetProcessPortPath(int port, const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_processPortsLock);
    if (path.empty())
        ProcessPorts().erase(port);
    else
        ProcessPorts()[port] = path;
}

bool QVXSerialComm::HasProcessPortPath(int port)
{
    const std::lock_guard<std::mutex> lock(g_processPortsLock);
    return ProcessPorts().count(port) != 0;
}

bool QVXSerialComm::IsPortInUse(int port)
{
    const std::lock_guard<std::mutex> lock(g_processPortsLock);
    return PortsInUse().count(port) != 0;
}

std::string QVXSerialComm::DevicePathForPort(int port)
{
    {
        const std::lock_guard<std::mutex> lock(g_processPortsLock);
        const auto found = ProcessPorts().find(port);
        if (found != ProcessPorts().end())
            return found->second;
    }
    const QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), PortsKeyPath);
    QVXSettingsValue value;
    if (key.IsValid() && key.QueryValue(QVXFormat("COM%d", port), value) && value.type == QVX_REG_SZ &&
        !value.text.empty())
        return value.text;
    // COM numbers start at 1 and ttyS numbers at 0, so COM1 becomes /dev/ttyS0.
    return QVXFormat("/dev/ttyS%d", port - 1);
}

bool QVXSerialComm::OpenDevice()
{
    return OpenPath(m_devicePath.empty() ? DevicePathForPort(GetPort()) : m_devicePath);
}

bool QVXSerialComm::OpenPath(const std::string& path)
{
    Description() += " " + path;
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting for a carrier and later reads and writes from blocking. O_CLOEXEC stops a
    // program started from here from inheriting the descriptor and, with it, the lock.
    const int handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
    {
        // A port another program holds in its exclusive mode says so.
        RecordPortInUse(GetPort(), errno == EBUSY);
        return false;
    }
    // One holder at a time, whoever else has the device open (the
    // simulator keeps its own end): a second program must never stop or
    // take over the stream of the first.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
    {
        // errno is used before close, which may overwrite it.
        RecordPortInUse(GetPort(), errno == EWOULDBLOCK);
        ::close(handle);
        return false;
    }
    RecordPortInUse(GetPort(), false);
    termios settings{};
    // A path without terminal attributes is still opened, with no settings applied; Setup returns
    // false on it.
    if (tcgetattr(handle, &settings) == 0)
    {
        cfmakeraw(&settings);
        // CLOCAL ignores the modem status lines, so a missing carrier does not count as a hang-up;
        // CREAD enables the receiver.
        settings.c_cflag |= CLOCAL | CREAD;
        // Reads complete only when bytes are there; callers bound their waits.
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        if (tcsetattr(handle, TCSANOW, &settings) != 0)
        {
            ::close(handle);
            return false;
        }
    }
    // Both ends are non-blocking: StopTransfer can neither hang on writing its wake byte nor on
    // draining an empty pipe.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        ::close(handle);
        return false;
    }
    // The members change only after every step has succeeded, so a failed open leaves no half-open
    // state behind.
    m_handle = handle;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_lostReported = false;
    return true;
}

bool QVXSerialComm::CloseDevice()
{
    // The thread must be gone before the descriptors close, or it could poll a number the system
    // has already given to another file.
    StopTransfer();
    if (m_handle < 0)
        return true;
    const bool closed = ::close(m_handle) == 0;
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    m_handle = m_wakeRead = m_wakeWrite = -1;
    return closed;
}

// Returns -1 for a closed port or a failed query, which keeps it apart from 0, an empty queue.
int QVXSerialComm::GetInQueueCount()
{
    int waiting = 0;
    if (m_handle < 0 || ioctl(m_handle, FIONREAD, &waiting) != 0)
        return -1;
    return waiting;
}

bool QVXSerialComm::Setup(int baud, int dataBits, char parity, int stopBits, int handshake)
{
    if (!IsOpen() || m_handle < 0)
    {
        QVX_REPORT("Comm device not open!");
        return false;
    }
    // Starting from the current settings keeps the raw mode made by OpenPath; only the fields
    // below are replaced.
    termios settings{};
    if (tcgetattr(m_handle, &settings) != 0)
        return false;

    speed_t speed = 0;
    for (const BaudRate& rate : BaudRates)
        if (rate.baud == baud)
            speed = rate.speed;
    // Zero means the table has no such rate: 14400, for example, is refused here before anything
    // on the port changes.
    if (speed == 0)
        return false;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);

    // Earlier choices are cleared first; going from 7 E 2 to 8 N 1 would otherwise keep the parity
    // and the second stop bit.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= DataBitsFlag(dataBits);
    char parityLetter = parity;
    switch (parity)
    {
    case 'N':
        break;
    case 'O':
        settings.c_cflag |= PARENB | PARODD;
        break;
    case 'E':
        settings.c_cflag |= PARENB;
        break;
    // CMSPAR fixes the parity bit instead of computing it: 1 with PARODD (mark), 0 without it
    // (space).
    case 'M':
        settings.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        QVX_REPORT("Invalid DCB parity: %d.", static_cast<int>(parity));
        parityLetter = 'N';
        break;
    }
    if (parityLetter != 'N')
        settings.c_iflag |= INPCK;
    else
        settings.c_iflag &= ~static_cast<tcflag_t>(INPCK);

    int stopBitCount = stopBits;
    if (stopBits == 2)
        settings.c_cflag |= CSTOPB;
    else if (stopBits != 1)
    {
        QVX_REPORT("Invalid DCB stop bits: %d.", stopBits);
        stopBitCount = 1;
    }

    int mode = handshake;
    if (mode < HandshakeDisabled || mode > HandshakeXonXoff)
    {
        QVX_REPORT("Invalid DCB handshake member: %d.", handshake);
        mode = HandshakeDisabled;
    }
    // With software flow control left on, the XON and XOFF byte values inside binary data would be
    // taken as control characters and not delivered.
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (mode == HandshakeRtsCts)
        settings.c_cflag |= CRTSCTS;
    if (mode == HandshakeXonXoff)
        settings.c_iflag |= IXON | IXOFF;
    if (tcsetattr(m_handle, TCSANOW, &settings) != 0)
        return false;
    // DTR and RTS held on where the handshake does not drive them; DTR/DSR
    // flow control has no termios form, so its lines are only raised.
    SetModemLine(m_handle, TIOCM_DTR, mode != HandshakeRtsCts);
    SetModemLine(m_handle, TIOCM_RTS, mode != HandshakeDtrDsr);

    // Parity, stop bits and handshake are traced as applied: an unknown parity letter shows as N.
    Trace(QVXCommTrace::KindSetup,
          QVXFormat("%d %d %c %d", baud, dataBits, parityLetter, stopBitCount) + " " + HandshakeName(mode));
    return true;
}

// Returns -1 on failure, the full count when the read finished at once, or 0 when the helper
// thread took it over. The event is set only in the last case, and then both buffer and event must
// outlive the transfer.
int QVXSerialComm::StartRead(uint8_t* buffer, int count, QVXEvent& done)
{
    if (count <= 0 || buffer == nullptr)
    {
        QVX_REPORT("No buffer to read to!");
        return -1;
    }
    if (m_handle < 0)
        return -1;
    // An earlier read is ended first: both would share the transfer members, and assigning to a
    // joinable std::thread ends the process.
    StopTransfer();
    m_transferred = 0;
    // With count 8, ten waiting bytes are served here and 8 is returned; five waiting bytes, or a
    // -1 from the query, go to the helper thread.
    if (GetInQueueCount() >= count)
    {
        int got = 0;
        while (got < count)
        {
            const ssize_t read = ::read(m_handle, buffer + got, static_cast<size_t>(count - got));
            if (read <= 0)
                return -1;
            got += static_cast<int>(read);
        }
        m_transferred = got;
        return got;
    }
    // These plain members are set before the thread starts, which makes them visible to it without
    // a lock.
    m_readBuffer = buffer;
    m_transferCount = count;
    m_transferDone = false;
    m_transferFailed = false;
    m_cancel = false;
    m_transfer = std::thread([this, &done] { RunTransfer(done); });
    return 0;
}

// The event is unused because the write is over on return. The result is the whole count or -1,
// and part of the data may already have gone out when it is -1.
int QVXSerialComm::StartWrite(const uint8_t* data, int count, QVXEvent&)
{
    if (count <= 0 || data == nullptr)
    {
        QVX_REPORT("No buffer to write from!");
        return -1;
    }
    if (m_handle < 0)
        return -1;
    // Runs on the writer's thread beside a pending read, which it leaves alone.
    int written = 0;
    while (written < count)
    {
        const ssize_t moved = ::write(m_handle, data + written, static_cast<size_t>(count - written));
        if (moved > 0)
        {
            written += static_cast<int>(moved);
            continue;
        }
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        {
            if (errno == EIO)
                ReportDeviceLost();
            return -1;
        }
        // The output buffer is full. The timeout starts anew at each wait, so it limits a stall
        // and not the length of the whole write.
        pollfd room{m_handle, POLLOUT, 0};
        if (::poll(&room, 1, WriteByteTimeoutMs) <= 0 || (room.revents & (POLLERR | POLLHUP)) != 0)
            return -1;
    }
    return written;
}

void QVXSerialComm::RunTransfer(QVXEvent& done)
{
    // For 8 bytes arriving as 5 and 3, m_transferred goes to 5, then 8, and the loop ends. The
    // poll has no timeout, so a silent line is left only through the wake pipe.
    while (!m_cancel && m_transferred < m_transferCount)
    {
        pollfd watched[2] = {{m_handle, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            m_transferFailed = true;
            break;
        }
        // Checked before the read, so a cancelled transfer takes no further bytes from the device.
        if (m_cancel || (watched[1].revents & POLLIN) != 0)
            break;
        const int at = m_transferred;
        const auto remaining = static_cast<size_t>(m_transferCount - at);
        const ssize_t moved = ::read(m_handle, m_readBuffer + at, remaining);
        if (moved > 0)
        {
            m_transferred = at + static_cast<int>(moved);
            continue;
        }
        if (moved < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // End of file, a hang-up or EIO: the peer is gone.
        m_transferFailed = true;
        ReportDeviceLost();
        break;
    }
    // Set before the event: a waiter that wakes and calls GetIOResult would otherwise still be
    // told -1, not finished.
    m_transferDone = true;
    done.Set();
}

void QVXSerialComm::StopTransfer()
{
    if (!m_transfer.joinable())
        return;
    // The flag goes up before the wake byte, so the thread finds it set once the byte wakes it.
    m_cancel = true;
    const uint8_t wake = 1;
    if (m_wakeWrite >= 0 && ::write(m_wakeWrite, &wake, 1) < 0)
    {
        // A full pipe already wakes the thread.
    }
    m_transfer.join();
    // A wake byte left in the pipe would end the next transfer at its first poll. The loop stops
    // when the empty pipe gives an error instead of data.
    uint8_t drained[16];
    while (m_wakeRead >= 0 && ::read(m_wakeRead, drained, sizeof drained) > 0)
    {
    }
}

// -1 stands for both a read still running and a failed one. After a cancel the count may be less
// than was asked for.
int QVXSerialComm::GetIOResult()
{
    if (m_transfer.joinable())
    {
        if (!m_transferDone && !m_cancel)
            return -1;
        m_transfer.join();
    }
    if (m_transferFailed)
        return -1;
    return m_transferred;
}

bool QVXSerialComm::CancelIO()
{
    StopTransfer();
    return true;
}

void QVXSerialComm::ReportDeviceLost()
{
    // The writer's thread and the helper thread can both get here; the atomic exchange lets just
    // one report. OpenPath clears the flag for the next connection.
    if (!m_lostReported.exchange(true))
        QVX_REPORT("Comm device lost: %s.", GetDescription().c_str());
}
