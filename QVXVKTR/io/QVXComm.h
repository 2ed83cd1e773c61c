#pragma once

#include "QVXStopwatch.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class QVXEvent;

// The communication trace of a port: one text line per open, set-up, close,
// read, write, purge or cancel, stamped with the time since the port object
// was made. Off unless an I/O manager opens it.
class QVXCommTrace
{
public:
    // Line kinds.
    static constexpr int KindOpen = 0;
    static constexpr int KindSetup = 1;
    static constexpr int KindClose = 2;
    static constexpr int KindRead = 3;
    static constexpr int KindWrite = 4;
    static constexpr int KindPurged = 5;
    static constexpr int KindCancelled = 6;

    QVXCommTrace();
    ~QVXCommTrace();
    QVXCommTrace(const QVXCommTrace&) = delete;
    QVXCommTrace& operator=(const QVXCommTrace&) = delete;

    // Creates the file anew; false when it cannot be written.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_isOpen; }
    int GetLineCount() const { return m_lineCount; }
    // Empties the file and restarts the count.
    void Restart();
    void AddLine(const std::string& line);

    // The line of one event without its newline: time, kind and text or
    // byte dump.
    std::string FormatLine(int kind, int length, const void* data) const;
    static std::string FormatDump(const uint8_t* bytes, int length);

private:
    bool m_isOpen = false;
    int m_lineCount = 0;
    QVXStopwatch m_clock;
    std::string m_path;
    std::FILE* m_file = nullptr;
};

// The port an instrument's I/O manager talks through: open state, port
// number and description, one asynchronous read or write at a time,
// blocking reads with a terminator and a time-out, byte-wise writes, purge,
// and the communication trace. A subclass implements the device slots.
// Reads belong to one thread at a time; writes have a path of their own
// with a lock, so a command goes out while a read waits for its reply.
class QVXComm
{
public:
    // Trace lines at which the trace file starts again empty.
    static constexpr int MaxTraceLines = 100000;
    // How long one byte of Write may stay pending.
    static constexpr int WriteByteTimeoutMs = 1000;
    static constexpr int NoTerminator = -1;

    QVXComm();
    virtual ~QVXComm();
    QVXComm(const QVXComm&) = delete;
    QVXComm& operator=(const QVXComm&) = delete;

    // The device slots. StartRead answers the byte count when the whole
    // transfer completed at once, 0 when it is pending (the event is set
    // when it ends) and -1 on error. StartWrite moves its bytes before it
    // returns (waiting at most WriteByteTimeoutMs for room) and answers the
    // count, or -1; it never disturbs a pending read.
    virtual bool OpenDevice() = 0;
    virtual bool CloseDevice() = 0;
    virtual int GetInQueueCount() = 0;
    virtual int StartRead(uint8_t* buffer, int count, QVXEvent& done) = 0;
    virtual int GetIOResult() = 0;
    virtual bool CancelIO() = 0;
    virtual int StartWrite(const uint8_t* data, int count, QVXEvent& done) = 0;

    // An open port answers true and changes nothing (reported).
    bool Open(int port, const char* description);
    // True when the port is closed afterwards.
    bool Close();
    // Reads and traces what waits, at most maxBytes when that is positive
    // and smaller; answers the count.
    int Purge(int maxBytes);
    // One read at a time: a read started on one thread is completed or
    // cancelled on that thread; a read started while another is pending is
    // refused (reported).
    int StartAsyncRead(uint8_t* buffer, int count, QVXEvent& done);
    // The bytes of the calling thread's pending read; -1 (reported) without
    // one.
    int CompleteAsyncIO(const uint8_t* buffer);
    bool CancelAsyncIO();
    // Reads up to length bytes: stops after the terminator byte (0..255),
    // or when the time-out has passed; answers the bytes read. Bytes that
    // already wait are read without waiting.
    int Read(uint8_t* buffer, int length, int terminator, int timeoutMs);
    // Writes byte by byte; true when every byte went out.
    bool Write(const uint8_t* data, int length);
    int Exchange(const uint8_t* out, int outLength, uint8_t* in, int inMax, int terminator, int timeoutMs);
    // A null path leaves tracing off.
    bool OpenTrace(const char* path);
    void Trace(int kind, int length, const void* data);
    void Trace(int kind, const std::string& text)
    {
        Trace(kind, static_cast<int>(text.size()), text.c_str());
    }

    bool IsOpen() const { return m_isOpen; }
    bool IsReadPending() const { return m_readPending; }
    bool IsWritePending() const { return m_writePending; }
    // Every byte Write moved since the port object was made.
    size_t GetBytesWritten() const { return m_bytesWritten; }
    int GetPort() const { return m_port; }
    const std::string& GetDescription() const { return m_description; }
    const QVXCommTrace& GetTrace() const { return m_trace; }

protected:
    void SetPort(int port) { m_port = port; }
    std::string& Description() { return m_description; }

private:
    // The asynchronous read of length bytes at most, waiting for the whole
    // remaining time; answers the bytes read, -1 on error.
    int ReadWithoutTerminator(uint8_t* buffer, int length, int timeoutMs);
    bool OwnsPendingRead() const;
    void ReleaseRead();

    bool m_isOpen = false;
    bool m_traceFileOpen = false;
    bool m_traceOn = false;
    std::atomic<bool> m_readPending{false};
    std::atomic<std::thread::id> m_readOwner{};
    std::atomic<bool> m_writePending{false};
    std::atomic<size_t> m_bytesWritten{0};
    std::mutex m_writeLock;
    std::mutex m_traceLock;
    int m_maxTraceLines = MaxTraceLines;
    int m_port = 0;
    std::string m_description;
    QVXCommTrace m_trace;
};
