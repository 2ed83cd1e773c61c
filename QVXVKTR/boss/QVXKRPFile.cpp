/*
 * Writes and reads a record/playback file: a text header line, then blocks made of type, length,
 * data and check byte. Opening sets the recording or the playing flag, WriteBlock appends frames
 * while recording, and ReadBlock takes them apart again, stepping back when one is not whole. Both
 * advance the block count, which LogError stamps on the errors it collects; Close writes those out
 * when the process-wide log switch is on. Methods that use the file take the mutex themselves.
 */
#include "QVXKRPFile.h"

#include "QVXAssert.h"
#include "QVXBytePacking.h"
#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXLogRing.h"

#include <atomic>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int32_t TWO_BYTE_LENGTH_LIMIT = 32767;
constexpr uint32_t LONG_LENGTH_FLAG = 0x80000000u;
constexpr const char* ERROR_LOG_NAME = "C:/KRPFileErrLog.txt";
constexpr double FILE_VERSION = 1.0;

// One switch for all file objects in the process, atomic because it is set and read without a
// file's mutex.
std::atomic<bool> g_errorLogEnabled{false};

// Mixing in the length catches a frame whose byte sum alone would still fit. For the bytes 1, 2, 3
// the sum is 6 and the length 3, so the check byte is 6 xor 3 = 5. An empty block gives 0.
uint8_t CheckByte(const uint8_t* data, size_t length)
{
    if (length == 0)
        return 0;
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += data[i];
    return uint8_t((sum & 0xFFu) ^ (length & 0xFFu));
}

std::string ErrorKindName(int kind)
{
    switch (kind)
    {
    case KRP_ERROR_PLAYBACK_SYNC:
        return "Playback sync";
    case KRP_ERROR_UNEXPECTED_BLOCK:
        return "Unexpected block";
    case KRP_ERROR_UNEXPECTED_IO_EVENT:
        return "Unexpected IO event";
    case KRP_ERROR_INVALID_DEVICE:
        return "Invalid device";
    case KRP_ERROR_SAMPLE_FREQUENCY:
        return "Sample frequency";
    default:
        return QVXFormat("Error %d", kind);
    }
}

bool ReadExactly(std::FILE* file, uint8_t* destination, size_t count)
{
    return std::fread(destination, 1, count, file) == count;
}
} // namespace

QVXKRPFile::QVXKRPFile(int lockTimeoutMs) : m_lockTimeoutMs(lockTimeoutMs) {}

QVXKRPFile::~QVXKRPFile()
{
    // Close(true) removes the file from disk only if it is still recording; a playback file is
    // just closed.
    if (m_file != nullptr)
        Close(true);
}

std::string QVXKRPFile::HeaderLine(double version)
{
    return QVXFormat("Kelvra Record/Playback File Version %.2f\n", version);
}

void QVXKRPFile::SetErrorLogEnabled(bool enabled)
{
    g_errorLogEnabled = enabled;
}

std::string QVXKRPFile::ErrorLogPath()
{
    return QVXLogFilePath(ERROR_LOG_NAME);
}

// Gives up after the timeout instead of blocking for good, so a true result must be paired with
// Unlock and a false one must not. The mutex is not recursive: a thread that holds it must not
// call WriteBlock, ReadBlock, LogError or another method that locks.
bool QVXKRPFile::Lock()
{
    if (m_lock.try_lock_for(std::chrono::milliseconds(m_lockTimeoutMs)))
        return true;
    QVX_REPORT("Cannot lock KRPFile!");
    return false;
}

void QVXKRPFile::Unlock()
{
    m_lock.unlock();
}

bool QVXKRPFile::OpenForRecording(const std::string& path)
{
    if (!Lock())
        return false;
    m_errors.clear();
    m_blockCount = 0;
    if (m_file != nullptr)
        std::fclose(m_file);
    m_playingBack = false;
    m_file = std::fopen(path.c_str(), "wb");
    m_recording = m_file != nullptr;
    if (m_recording)
    {
        m_path = path;
        m_version = FILE_VERSION;
        std::string header = HeaderLine(m_version);
        std::fwrite(header.data(), 1, header.size(), m_file);
    }
    m_stopwatch.Restart();
    m_playbackTimeShift.reset();
    Unlock();
    return m_recording;
}

bool QVXKRPFile::OpenForPlayback(const std::string& path)
{
    if (!Lock())
        return false;
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_recording = false;
    m_playingBack = false;
    m_errors.clear();
    m_blockCount = 0;
    m_playbackTimeShift.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    bool opened = false;
    if (file != nullptr)
    {
        // The header line is short; anything longer is not our file.
        char line[80] = {};
        // The whole line is compared, newline included, so another version or a longer line fails.
        // After a match the file position is at the first block, where ReadBlock starts.
        if (std::fgets(line, sizeof line, file) != nullptr && std::string(line) == HeaderLine(FILE_VERSION))
        {
            opened = true;
            m_file = file;
            m_path = path;
            m_version = FILE_VERSION;
            m_playingBack = true;
            struct stat status
            {
            };
            // The shift stays empty when the file's time cannot be had. A file last written at
            // 10:00 and opened at 10:05 gives five minutes.
            if (fstat(fileno(file), &status) == 0)
                m_playbackTimeShift =
                    QVXGetWallClock().Now() - std::chrono::system_clock::from_time_t(status.st_mtime);
        }
        else
            std::fclose(file);
    }
    m_stopwatch.Restart();
    Unlock();
    return opened;
}

bool QVXKRPFile::Close(bool deleteRecording)
{
    if (!Lock())
        return false;
    if (m_file != nullptr)
    {
        std::fclose(m_file);
        m_file = nullptr;
        m_version = 0.0;
        // Must run before the flags are cleared, since m_recording tells a recording from a
        // playback file.
        if (m_recording && deleteRecording)
            std::remove(m_path.c_str());
        m_recording = false;
        m_playingBack = false;
    }
    // m_path outlives the close, so the log can still name the file the errors belong to.
    if (g_errorLogEnabled)
        WriteErrorLog(ErrorLogPath());
    Unlock();
    return true;
}

void QVXKRPFile::WriteErrorLog(const std::string& path) const
{
    if (path.empty())
        return;
    std::FILE* log = std::fopen(path.c_str(), "w");
    if (log == nullptr)
        return;
    std::fprintf(log, "KRP error log for %s\n", m_path.c_str());
    // LogError stops adding at the limit, so a full list may mean that later errors were dropped.
    if (int(m_errors.size()) >= MAX_ERROR_RECORDS)
        std::fprintf(log, "Maximum of %d errors reached!\n", MAX_ERROR_RECORDS);
    for (const ErrorRecord& record : m_errors)
        std::fprintf(log, "Block %d %s error!\n", int(record.blockNumber),
                     ErrorKindName(record.kind).c_str());
    std::fclose(log);
}

bool QVXKRPFile::FrameBlock(int type, const std::vector<uint8_t>& data, std::vector<uint8_t>& framed)
{
    framed.clear();
    if (type < 0 || type > 65535)
    {
        QVX_REPORT("KRPFile block type %x too big!", unsigned(type));
        return false;
    }
    if (data.size() > size_t(INT32_MAX))
    {
        QVX_REPORT("KRPFile block size %x too large!", unsigned(data.size()));
        return false;
    }
    uint8_t field[4];
    PackInt(type, field, 2, true);
    framed.assign(field, field + 2);
    // Up to 32767 bytes the length takes two bytes and its top bit is clear. Longer data takes
    // four bytes with the top bit set as the marker: 32768 is written as 80 00 80 00 in hex. The
    // size check above keeps the real length out of that bit.
    if (data.size() <= size_t(TWO_BYTE_LENGTH_LIMIT))
    {
        PackInt(int(data.size()), field, 2, true);
        framed.insert(framed.end(), field, field + 2);
    }
    else
    {
        PackInt(int(uint32_t(data.size()) | LONG_LENGTH_FLAG), field, 4, true);
        framed.insert(framed.end(), field, field + 4);
    }
    framed.insert(framed.end(), data.begin(), data.end());
    framed.push_back(CheckByte(data.data(), data.size()));
    return true;
}

bool QVXKRPFile::WriteBlock(int type, const std::vector<uint8_t>& data)
{
    // Framing needs no shared state, so it is done before the mutex is taken and other threads
    // wait only for the write itself.
    std::vector<uint8_t> framed;
    if (!FrameBlock(type, data, framed))
        return false;
    if (!Lock())
        return false;
    bool written = m_file != nullptr && m_recording &&
                   std::fwrite(framed.data(), 1, framed.size(), m_file) == framed.size();
    if (written)
        ++m_blockCount;
    Unlock();
    return written;
}

bool QVXKRPFile::ReadBlock(int& type, std::vector<uint8_t>& data)
{
    data.clear();
    type = 0;
    if (!Lock())
        return false;
    bool complete = false;
    // The position is kept so that a failed read can return to the start of this block. It is -1
    // without an open file, which skips the reading.
    long start = m_file != nullptr ? std::ftell(m_file) : -1;
    if (start >= 0)
    {
        uint8_t head[4];
        // Four bytes can be read at once because the shortest frame, one without data, has five:
        // type, length and check byte.
        if (ReadExactly(m_file, head, 4))
        {
            // The mask keeps the type within 0 to 65535 whatever sign UnpackInt gives to two
            // bytes.
            type = UnpackInt(head, 2, true) & 0xFFFF;
            uint32_t length = uint32_t(UnpackInt(head + 2, 2, true)) & 0xFFFFu;
            bool lengthRead = true;
            if (length & 0x8000u)
            {
                // The two length bytes already read are the upper half of a four-byte length. With
                // 80 00 read and 80 00 following, clearing the marker bit leaves 32768.
                uint8_t low[2];
                lengthRead = ReadExactly(m_file, low, 2);
                uint8_t whole[4] = {head[2], head[3], low[0], low[1]};
                length = uint32_t(UnpackInt(whole, 4, true)) & ~LONG_LENGTH_FLAG;
            }
            // A forged length larger than what is left of the file is refused
            // before anything is allocated for it.
            struct stat status
            {
            };
            long position = std::ftell(m_file);
            // The added 1 is the check byte after the data. The sum is done in 64 bits so that the
            // largest length cannot wrap.
            if (lengthRead && position >= 0 && fstat(fileno(m_file), &status) == 0 &&
                uint64_t(length) + 1 <= uint64_t(status.st_size - position))
            {
                data.resize(length);
                uint8_t check = 0;
                complete = ReadExactly(m_file, data.data(), length) && ReadExactly(m_file, &check, 1) &&
                           check == CheckByte(data.data(), length);
            }
        }
        if (!complete)
        {
            // Stepping back lets a block that is still being written be read again later, once its
            // remaining bytes have arrived.
            std::clearerr(m_file);
            std::fseek(m_file, start, SEEK_SET);
        }
    }
    if (complete)
        ++m_blockCount;
    else
    {
        data.clear();
        type = 0;
    }
    Unlock();
    return complete;
}

bool QVXKRPFile::PeekBlockType(int& type)
{
    type = 0;
    if (!Lock())
        return false;
    bool found = false;
    long start = m_file != nullptr ? std::ftell(m_file) : -1;
    if (start >= 0)
    {
        uint8_t head[2];
        found = ReadExactly(m_file, head, 2);
        if (found)
            type = UnpackInt(head, 2, true) & 0xFFFF;
        std::clearerr(m_file);
        std::fseek(m_file, start, SEEK_SET);
    }
    Unlock();
    return found;
}

int32_t QVXKRPFile::GetElapsedMs() const
{
    if (!m_recording && !m_playingBack)
        return -1;
    return int32_t(std::lround(m_stopwatch.ElapsedMs()));
}

int QVXKRPFile::LogError(int kind)
{
    // The I/O threads log while the controller's thread reads blocks.
    if (!Lock())
        return kind;
    // The record carries the number of blocks completed so far. The kind is returned even when the
    // list is full or the lock timed out.
    if (int(m_errors.size()) < MAX_ERROR_RECORDS)
        m_errors.push_back({m_blockCount, kind});
    Unlock();
    return kind;
}
