#include "QVXFile.h"

#include "QVXAsciiCase.h"
#include "QVXAssert.h"
#include "QVXClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char FOLDER_SEPARATOR = '/';

// The raw line reader's buffer: at most one character less comes per call.
constexpr int RAW_LINE_BUFFER_SIZE = 260;

// Pause between two tries to take a file that another holder has open.
constexpr std::chrono::milliseconds EXCLUSIVE_RETRY_PAUSE{5};

constexpr mode_t NEW_FILE_PERMISSIONS = 0666;

struct OpenTypeRule
{
    int openFlags;
    const char* streamMode;
    bool mustExist;
    bool truncate;
};

// Text and binary types open alike; only ReadRawLine reads a text file's
// CR LF as LF.
bool FindOpenTypeRule(int type, OpenTypeRule& rule)
{
    switch (type)
    {
    case QVX_OPEN_TEXT_READ:
    case QVX_OPEN_BINARY_READ:
        rule = {O_RDONLY, "r", true, false};
        return true;
    case QVX_OPEN_TEXT_WRITE:
    case QVX_OPEN_BINARY_WRITE:
        // Truncated only once the lock is held, so a file that someone else
        // holds keeps its contents.
        rule = {O_WRONLY | O_CREAT, "w", false, true};
        return true;
    case QVX_OPEN_TEXT_APPEND:
    case QVX_OPEN_BINARY_APPEND:
        rule = {O_WRONLY | O_CREAT | O_APPEND, "a", false, false};
        return true;
    case QVX_OPEN_TEXT_READ_WRITE:
    case QVX_OPEN_BINARY_READ_WRITE:
        rule = {O_RDWR, "r+", true, false};
        return true;
    default:
        return false;
    }
}

// Takes the exclusive lock on the descriptor, trying again until the wait
// has passed when another holder has it.
bool LockExclusively(int descriptor, int waitMilliseconds)
{
    QVXSteadyClock& clock = QVXGetSteadyClock();
    QVXSteadyClock::time_point deadline = clock.Now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;)
    {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waitMilliseconds <= 0 || clock.Now() >= deadline)
            return false;
        std::this_thread::sleep_for(EXCLUSIVE_RETRY_PAUSE);
    }
}
} // namespace

QVXFile::~QVXFile()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
}

bool QVXFile::GetPathName(std::string& out) const
{
    out.clear();
    if (m_name.empty() || m_name.back() == FOLDER_SEPARATOR)
        return false;
    if (m_folder.empty())
        out = m_name;
    else if (m_folder.back() == FOLDER_SEPARATOR)
        out = m_folder + m_name;
    else
        out = m_folder + FOLDER_SEPARATOR + m_name;
    return true;
}

void QVXFile::ClearOpenFlag()
{
    m_open = false;
}

bool QVXFile::CreateEmpty()
{
    if (IsOpen())
        CloseFile();
    if (OpenFile(QVX_OPEN_TEXT_WRITE))
        CloseFile();
    return true;
}

bool QVXFile::CloseFile()
{
    if (!IsOpen())
        return false;
    // A failing close means buffered lines were not written: say so.
    bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    m_lastAccess = StreamAccess::None;
    ClearOpenFlag();
    return closed;
}

bool QVXFile::RemoveFile()
{
    if (IsOpen())
        CloseFile();
    std::string path;
    GetPathName(path);
    if (access(path.c_str(), F_OK) == 0)
        unlink(path.c_str());
    return true;
}

QVXLine* QVXFile::GetLine()
{
    return &m_line;
}

bool QVXFile::GetName(std::string& out) const
{
    out = m_name;
    return true;
}

bool QVXFile::GetFolder(std::string& out) const
{
    out = m_folder;
    return true;
}

bool QVXFile::IsOpen()
{
    if (m_stream != nullptr && m_open)
        return true;
    ClearOpenFlag();
    return false;
}

bool QVXFile::OpenFile(int type)
{
    if (IsOpen())
        return false;
    std::string path;
    GetPathName(path);

    OpenTypeRule rule{};
    if (!FindOpenTypeRule(type, rule))
    {
        // Once for the open flags, once for the existence rule.
        QVX_REPORT("Invalid open file type: %d.", type);
        QVX_REPORT("Invalid open file type: %d.", type);
        return false;
    }
    if (rule.mustExist && access(path.c_str(), F_OK) != 0)
    {
        QVX_REPORT("File name: %s does not exist.", path.c_str());
        return false;
    }

    int descriptor = open(path.c_str(), rule.openFlags | O_CLOEXEC, NEW_FILE_PERMISSIONS);
    if (descriptor < 0)
        return false;
    struct stat status
    {
    };
    bool usable = fstat(descriptor, &status) == 0 && !S_ISDIR(status.st_mode) &&
                  LockExclusively(descriptor, m_exclusiveWaitMilliseconds) &&
                  (!rule.truncate || ftruncate(descriptor, 0) == 0);
    FILE* stream = usable ? fdopen(descriptor, rule.streamMode) : nullptr;
    if (stream == nullptr)
    {
        // Closing the descriptor also gives up the lock.
        close(descriptor);
        return false;
    }
    m_stream = stream;
    m_lastAccess = StreamAccess::None;
    m_textMode = type == QVX_OPEN_TEXT_READ || type == QVX_OPEN_TEXT_WRITE || type == QVX_OPEN_TEXT_APPEND ||
                 type == QVX_OPEN_TEXT_READ_WRITE;
    SetOpenFlag();
    return true;
}

bool QVXFile::ReadLine(std::string& out)
{
    out.clear();
    bool read = false;
    if (IsOpen() && PrepareFor(StreamAccess::Read))
    {
        char* buffer = nullptr;
        size_t capacity = 0;
        ssize_t length = getline(&buffer, &capacity, m_stream);
        if (length >= 0)
        {
            out.assign(buffer, static_cast<size_t>(length));
            read = true;
        }
        std::free(buffer);
    }
    // The line end goes, with the carriage return of files written elsewhere.
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    m_line.SetLine(out);
    return read;
}

bool QVXFile::ReadRawLine(std::string& out)
{
    out.clear();
    if (!IsOpen() || !PrepareFor(StreamAccess::Read))
        return false;
    char buffer[RAW_LINE_BUFFER_SIZE];
    if (std::fgets(buffer, RAW_LINE_BUFFER_SIZE, m_stream) == nullptr)
        return false;
    out = buffer;
    // Text mode: a CR LF line end reads as LF, also when the buffer filled
    // up between the two.
    if (m_textMode && !out.empty() && out.back() == '\r')
    {
        const int next = std::fgetc(m_stream);
        if (next == '\n')
            out.back() = '\n';
        else if (next != EOF)
            std::ungetc(next, m_stream);
    }
    else if (m_textMode && out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
    {
        out.erase(out.size() - 2, 1);
    }
    return true;
}

void QVXFile::RenameFile(const std::string& newName)
{
    std::string oldPath;
    GetPathName(oldPath);
    SetName(newName);
    std::string newPath;
    GetPathName(newPath);
    // Names that differ only in letter case count as the same file.
    if (!QVXAsciiEqualIgnoringCase(oldPath, newPath))
        std::rename(oldPath.c_str(), newPath.c_str());
}

void QVXFile::SetName(const std::string& name)
{
    m_name = name;
}

void QVXFile::SetPathName(const std::string& path)
{
    size_t lastSeparator = path.rfind(FOLDER_SEPARATOR);
    if (lastSeparator == std::string::npos)
    {
        m_folder.clear();
        m_name = path;
        return;
    }
    m_folder = path.substr(0, lastSeparator + 1);
    m_name = path.substr(lastSeparator + 1);
}

void QVXFile::SetFolder(const std::string& folder)
{
    m_folder = folder;
}

void QVXFile::SetOpenFlag()
{
    m_open = true;
}

bool QVXFile::WriteLine(const std::string& text)
{
    if (!IsOpen() || !PrepareFor(StreamAccess::Write))
        return false;
    return std::fwrite(text.data(), 1, text.size(), m_stream) == text.size();
}

void QVXFile::SetHidden()
{
    // Linux has no hidden attribute, and hiding by a leading dot would rename the file.
}

bool QVXFile::Flush()
{
    if (!IsOpen())
        return false;
    return std::fflush(m_stream) == 0;
}

bool QVXFile::PrepareFor(StreamAccess access)
{
    // A stream that switches between reading and writing needs a flush or a
    // seek in between; without one the C library may mix up its buffer.
    if (m_lastAccess != StreamAccess::None && m_lastAccess != access &&
        std::fseek(m_stream, 0, SEEK_CUR) != 0)
        return false;
    m_lastAccess = access;
    return true;
}
