#pragma once

#include "QVXStopwatch.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Block types of a record/playback file.
enum KRP_BLOCK_TYPE : int
{
    KRP_FILE_HEADER = 4096,
    KRP_ENV_SETTINGS = 4097,
    KRP_DEVICE_HEADER = 8192,
    KRP_FIRMWARE_INFO = 8193,
    KRP_CHAN_CAL_SETTINGS = 8194,
    KRP_IO_SWITCH_SETTINGS = 8195,
    KRP_DAC_SETTINGS = 8196,
    KRP_DEV_SPEC_SETTINGS = 8197,
    KRP_DATA_RECORD = 8450,
    KRP_MESSAGE_RECORD = 12288,
};

// Error kinds a playback logs.
enum KRP_ERROR_KIND : int
{
    KRP_ERROR_PLAYBACK_SYNC = 10,
    KRP_ERROR_UNEXPECTED_BLOCK = 11,
    KRP_ERROR_UNEXPECTED_IO_EVENT = 12,
    KRP_ERROR_INVALID_DEVICE = 13,
    KRP_ERROR_SAMPLE_FREQUENCY = 14,
};

// A record/playback file: a header line, then framed big-endian blocks with
// a check byte. The boss, the devices, the I/O threads and the controllers
// write to one file, so every file operation takes the file's mutex.
class QVXKRPFile
{
public:
    static constexpr int MAX_ERROR_RECORDS = 1000;
    static constexpr int DEFAULT_LOCK_TIMEOUT_MS = 2000;

    explicit QVXKRPFile(int lockTimeoutMs = DEFAULT_LOCK_TIMEOUT_MS);
    QVXKRPFile(const QVXKRPFile&) = delete;
    QVXKRPFile& operator=(const QVXKRPFile&) = delete;
    // A recording that was never closed is discarded.
    virtual ~QVXKRPFile();

    bool OpenForRecording(const std::string& path);
    // Opens a recorded file for reading: the header line must name a version
    // this reader knows (1.00), and the time shift is how long ago the file
    // was last written.
    bool OpenForPlayback(const std::string& path);
    bool Close(bool deleteRecording);
    // False for an incomplete block or a wrong check byte; the data is then
    // empty and the next read starts at the same block again.
    bool ReadBlock(int& type, std::vector<uint8_t>& data);
    // The type of the next block without reading it; false when none follows.
    bool PeekBlockType(int& type);
    bool WriteBlock(int type, const std::vector<uint8_t>& data);
    // Milliseconds since the file was opened; -1 when it is not open.
    int32_t GetElapsedMs() const;
    int LogError(int kind);
    bool IsRecording() const { return m_recording; }
    bool IsPlayingBack() const { return m_playingBack; }
    double GetVersion() const { return m_version; }
    int GetBlockCount() const { return m_blockCount; }
    // How far the playback's clock is ahead of the recording's.
    std::optional<std::chrono::system_clock::duration> GetPlaybackTimeShift() const
    {
        return m_playbackTimeShift;
    }
    bool Lock();
    void Unlock();

    // Frames a block as it is written to the file.
    static bool FrameBlock(int type, const std::vector<uint8_t>& data, std::vector<uint8_t>& framed);
    static std::string HeaderLine(double version);
    // The error log is a diagnostic file under the data home; off unless a
    // program turns it on.
    static void SetErrorLogEnabled(bool enabled);
    static std::string ErrorLogPath();

private:
    struct ErrorRecord
    {
        int32_t blockNumber = 0;
        int32_t kind = 0;
    };

    void WriteErrorLog(const std::string& path) const;

    // Read without the lock by whoever asks whether the file is open.
    std::atomic<bool> m_playingBack{false};
    std::atomic<bool> m_recording{false};
    std::vector<ErrorRecord> m_errors;
    int m_blockCount = 0;
    double m_version = 0.0;
    int m_lockTimeoutMs;
    std::timed_mutex m_lock;
    std::FILE* m_file = nullptr;
    std::string m_path;
    QVXStopwatch m_stopwatch;
    std::optional<std::chrono::system_clock::duration> m_playbackTimeShift;
};
