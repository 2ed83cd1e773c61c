/*
 * Gives a port its blocking reads, byte-wise writes and text trace on top of the device slots a
 * subclass supplies. Read loops over StartAsyncRead and then completes the transfer or cancels it
 * at the time-out; an atomic flag and the owner's thread id keep that read to one thread. Write
 * takes its own lock and leaves the read state alone, and Exchange is a Write followed by a Read.
 * Both end in Trace, which formats a line under a separate lock and stays silent on a thread
 * inside a quiet spell.
 */
#include "QVXComm.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXEvent.h"
#include "QVXFormat.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Bytes of one row of a trace dump.
constexpr int DumpRowBytes = 10;
// Under the first byte of a row: the width of the time and the kind.
constexpr int DumpIndent = 13;

int64_t MillisecondsSince(QVXSteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(QVXGetSteadyClock().Now() - start).count();
}

// A read traces what it gathered once, not each step on the way; the reader
// and a writer on another thread each keep their own quiet spell.
thread_local int t_quietTrace = 0;

// A counter and not a flag, because spells nest: Purge opens one around Read, which opens its own,
// and the outer one must outlast the inner.
class QuietTrace
{
public:
    QuietTrace() { ++t_quietTrace; }
    ~QuietTrace() { --t_quietTrace; }
    QuietTrace(const QuietTrace&) = delete;
    QuietTrace& operator=(const QuietTrace&) = delete;
};
} // namespace

QVXCommTrace::QVXCommTrace() = default;

QVXCommTrace::~QVXCommTrace()
{
    Close();
}

bool QVXCommTrace::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "w");
    if (m_file == nullptr)
        return false;
    m_path = path;
    m_isOpen = true;
    m_lineCount = 0;
    return true;
}

void QVXCommTrace::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_isOpen = false;
}

// freopen closes the old stream even when it fails, so m_file is then null and AddLine drops every
// later line.
void QVXCommTrace::Restart()
{
    if (m_file != nullptr)
        m_file = std::freopen(m_path.c_str(), "w", m_file);
    m_isOpen = m_file != nullptr;
    m_lineCount = 0;
}

void QVXCommTrace::AddLine(const std::string& line)
{
    if (m_file == nullptr)
        return;
    std::fputs(line.c_str(), m_file);
    std::fputc('\n', m_file);
    // Flushed line by line, so what was traced is handed to the system even if the program ends
    // abruptly.
    std::fflush(m_file);
    ++m_lineCount;
}

// Each byte takes three columns, so a full row is 30 wide. A short row is padded to that width to
// keep the text column aligned: 3 bytes fill 9 columns and get 30 - 9 = 21 blanks. Unprintable
// bytes show as dots.
std::string QVXCommTrace::FormatDump(const uint8_t* bytes, int length)
{
    std::string dump;
    for (int rowStart = 0; rowStart < length; rowStart += DumpRowBytes)
    {
        if (rowStart > 0)
            dump += "\n" + std::string(DumpIndent, ' ');
        const int rowEnd = std::min(length, rowStart + DumpRowBytes);
        for (int i = rowStart; i < rowEnd; ++i)
            dump += QVXFormat("%.2X ", static_cast<unsigned>(bytes[i]));
        const int rowCount = rowEnd - rowStart;
        if (rowCount < DumpRowBytes)
            dump += std::string(static_cast<size_t>(30 - 3 * (rowCount % DumpRowBytes)), ' ');
        dump += "  ";
        for (int i = rowStart; i < rowEnd; ++i)
            dump += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
    }
    if (length <= 0)
        dump = "  ";
    return dump;
}

std::string QVXCommTrace::FormatLine(int kind, int length, const void* data) const
{
    // At 75250 ms the stamp reads 01:15.250.
    const auto milliseconds = static_cast<unsigned>(std::lround(m_clock.ElapsedMs()));
    std::string line = QVXFormat("%.2u:%2.2u.%.3u ", milliseconds / 60000u, milliseconds / 1000u % 60u,
                                 milliseconds % 1000u);
    const auto* bytes = static_cast<const uint8_t*>(data);
    const std::string text = (data != nullptr && length > 0)
                                 ? std::string(static_cast<const char*>(data), static_cast<size_t>(length))
                                 : std::string();
    switch (kind)
    {
    case KindOpen:
        return line + "Open " + text;
    case KindSetup:
        return line + "Setup " + text;
    case KindClose:
        return line + "Close" + text;
    case KindRead:
        return line + "<< " + FormatDump(bytes, length);
    case KindWrite:
        return line + ">> " + FormatDump(bytes, length);
    case KindPurged:
        return line + "*< " + FormatDump(bytes, length);
    case KindCancelled:
        return line + "I/O Cancelled";
    default:
        return line + "Unknown type";
    }
}

QVXComm::QVXComm() = default;

QVXComm::~QVXComm() = default;

bool QVXComm::Open(int port, const char* description)
{
    if (m_isOpen)
    {
        QVX_REPORT("Comm device already open!");
        return true;
    }
    m_port = port;
    m_description = description != nullptr ? description : "";
    m_isOpen = OpenDevice();
    Trace(QVXCommTrace::KindOpen, m_description + (m_isOpen ? "" : " - FAILED"));
    return m_isOpen;
}

bool QVXComm::Close()
{
    if (m_isOpen)
    {
        const bool closed = CloseDevice();
        // A device that fails to close leaves the port marked open, so Close can be tried again.
        m_isOpen = !closed;
        Trace(QVXCommTrace::KindClose, closed ? "" : " - FAILED");
    }
    return !m_isOpen;
}

int QVXComm::Purge(int maxBytes)
{
    int waiting = GetInQueueCount();
    if (waiting <= 0)
        return 0;
    if (maxBytes > 0 && maxBytes < waiting)
        waiting = maxBytes;
    std::vector<uint8_t> bytes(static_cast<size_t>(waiting));
    int read = 0;
    {
        QuietTrace quiet;
        // A time-out of 0 is enough, since the read asks for no more than the device already
        // holds.
        read = Read(bytes.data(), waiting, NoTerminator, 0);
    }
    Trace(QVXCommTrace::KindPurged, std::max(read, 0), bytes.data());
    return std::max(read, 0);
}

int QVXComm::StartAsyncRead(uint8_t* buffer, int count, QVXEvent& done)
{
    // Claimed before the read starts: a reader on another thread is refused,
    // never let into the device's transfer beside the first.
    bool idle = false;
    if (!m_readPending.compare_exchange_strong(idle, true))
    {
        QVX_REPORT("Async operation already pending!");
        return -1;
    }
    m_readOwner = std::this_thread::get_id();
    done.Reset();
    const int result = StartRead(buffer, count, done);
    // Only a pending transfer (0) keeps the claim; one that finished at once or failed must free
    // it, or the next read would be refused.
    if (result != 0)
        ReleaseRead();
    if (result > 0)
        Trace(QVXCommTrace::KindRead, result, buffer);
    return result;
}

bool QVXComm::OwnsPendingRead() const
{
    return m_readPending && m_readOwner.load() == std::this_thread::get_id();
}

void QVXComm::ReleaseRead()
{
    // The owner is blanked before the flag falls. In the other order a new reader could claim the
    // flag and store its id, only to have it wiped here.
    m_readOwner = std::thread::id();
    m_readPending = false;
}

int QVXComm::CompleteAsyncIO(const uint8_t* buffer)
{
    if (!OwnsPendingRead())
    {
        QVX_REPORT("Async IO is not pending!");
        return -1;
    }
    const int result = GetIOResult();
    ReleaseRead();
    if (result >= 0)
        Trace(QVXCommTrace::KindRead, result, buffer);
    return result;
}

bool QVXComm::CancelAsyncIO()
{
    // Only the reader's own read: another thread's stays as it is.
    if (!OwnsPendingRead())
        return false;
    // If the device cannot cancel, the claim stays, because the transfer may still be using the
    // buffer.
    if (!CancelIO())
        return false;
    ReleaseRead();
    Trace(QVXCommTrace::KindCancelled, 0, nullptr);
    return true;
}

int QVXComm::ReadWithoutTerminator(uint8_t* buffer, int length, int timeoutMs)
{
    QVXEvent done(true);
    const int started = StartAsyncRead(buffer, length, done);
    if (started != 0)
        return started;
    if (!done.Wait(timeoutMs))
    {
        // What arrived before the cancel still counts.
        CancelAsyncIO();
        const int partial = GetIOResult();
        return std::max(partial, 0);
    }
    return CompleteAsyncIO(buffer);
}

// With a terminator it calls itself for single bytes, so nothing beyond the terminator is taken
// from the device; without one it asks for the whole remainder at once. A device error ends the
// loop, and the bytes gathered before it are still returned.
int QVXComm::Read(uint8_t* buffer, int length, int terminator, int timeoutMs)
{
    const int waitingAtStart = GetInQueueCount();
    const auto start = QVXGetSteadyClock().Now();
    int total = 0;
    {
        QuietTrace quiet;
        int remainingMs = timeoutMs;
        while (total < length)
        {
            int read = 0;
            if (terminator < 0)
            {
                read = ReadWithoutTerminator(buffer + total, length - total, timeoutMs);
            }
            else
            {
                read = Read(buffer + total, 1, NoTerminator, remainingMs);
            }
            if (read < 0)
                break;
            total += read;
            if (terminator >= 0 && read > 0 && buffer[total - 1] == static_cast<uint8_t>(terminator))
                break;
            // Bytes that were waiting at the start are fetched without looking at the clock, so
            // even a time-out of 0 can drain them. Requiring read > 0 keeps an empty read from
            // looping forever.
            if (total < waitingAtStart && read > 0)
                continue;
            remainingMs = timeoutMs - static_cast<int>(MillisecondsSince(start));
            if (remainingMs <= 0)
                break;
        }
    }
    Trace(QVXCommTrace::KindRead, total, buffer);
    return total;
}

bool QVXComm::Write(const uint8_t* data, int length)
{
    // Writers queue behind each other; a pending read does not hold them up.
    std::lock_guard<std::mutex> writing(m_writeLock);
    m_writePending = true;
    int written = 0;
    QVXEvent done(true);
    // written counts only bytes the device accepted, so after a failure the trace and the total
    // show what went out.
    for (; written < length; ++written)
    {
        done.Reset();
        if (StartWrite(data + written, 1, done) != 1)
            break;
    }
    m_writePending = false;
    m_bytesWritten += size_t(written);
    Trace(QVXCommTrace::KindWrite, written, data);
    return written == length;
}

// -1 means the command was not fully written and no read was tried; 0 is also the answer when no
// reply is wanted. With outLength 0 it only reads.
int QVXComm::Exchange(const uint8_t* out, int outLength, uint8_t* in, int inMax, int terminator,
                      int timeoutMs)
{
    if (outLength > 0 && !Write(out, outLength))
        return -1;
    if (inMax <= 0)
        return 0;
    return Read(in, inMax, terminator, timeoutMs);
}

bool QVXComm::OpenTrace(const char* path)
{
    m_trace.Close();
    m_traceFileOpen = path != nullptr && m_trace.Open(path);
    m_traceOn = m_traceFileOpen;
    return m_traceFileOpen;
}

void QVXComm::Trace(int kind, int length, const void* data)
{
    if (!m_traceOn || t_quietTrace > 0)
        return;
    std::lock_guard<std::mutex> tracing(m_traceLock);
    // At the line limit the file is emptied first, which bounds its size at the cost of the older
    // lines.
    if (m_trace.IsOpen() && m_trace.GetLineCount() >= m_maxTraceLines)
        m_trace.Restart();
    m_trace.AddLine(m_trace.FormatLine(kind, length, data));
}
