#include "QVXExCalcAuditTrail.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXDateTime.h"
#include "QVXGUID.h"
#include "QVXGlobalHelpers.h"
#include "QVXPaths.h"

#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char fieldSeparator = '\x7f';
constexpr const char* auditLineKind = "0";
constexpr const char* changeLineKind = "1";
constexpr size_t auditLineFields = 10;
constexpr size_t changeLineFields = 8;
// A pending file is a few lines per failed post; anything far larger is not
// one of ours and is not read into memory.
constexpr std::streamsize pendingFileLimitBytes = 64 * 1024 * 1024;

// Holds the lock file beside the pending file for the read-post-write of
// one append, so that two servers never overwrite each other's items.
class PendingFileLock
{
public:
    explicit PendingFileLock(const std::string& path)
    {
        m_descriptor = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            return;
        while (flock(m_descriptor, LOCK_EX) != 0)
        {
            if (errno != EINTR)
                break;
        }
    }
    ~PendingFileLock()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    PendingFileLock(const PendingFileLock&) = delete;
    PendingFileLock& operator=(const PendingFileLock&) = delete;

private:
    int m_descriptor = -1;
};

bool FileExists(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0;
}

// A field may not carry the separators of the file's lines.
std::string FieldText(const std::string& text)
{
    std::string field = text;
    for (char& character : field)
    {
        if (character == fieldSeparator || character == '\n' || character == '\r')
            character = ' ';
    }
    return field;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t end = line.find(fieldSeparator, start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

bool ParseInt32(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ParseFlag(const std::string& text, bool& flag)
{
    int32_t value = 0;
    if (!ParseInt32(text, value) || (value != 0 && value != 1))
        return false;
    flag = value == 1;
    return true;
}

// ISO 8601, so that the text reads back whatever the locale; a time in the
// locale's text (older files) is still read.
std::string TimeText(const QVXOleDateTime& time)
{
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    return QVXFormat("%04d-%02d-%02dT%02d:%02d:%02d", time.GetYear(), time.GetMonth(), time.GetDay(),
                     time.GetHour(), time.GetMinute(), time.GetSecond());
}

bool ParseTime(const std::string& text, QVXOleDateTime& time)
{
    // An event known only by its GUID (its changes came later) has no time.
    if (text.empty())
    {
        time = QVXOleDateTime();
        return true;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &tail) == 6)
    {
        time = QVXOleDateTime(year, month, day, hour, minute, second);
        return time.GetStatus() == QVXOleDateTime::Status::Valid;
    }
    bool valid = false;
    QVXDateTime localeText(text, valid);
    if (!valid)
        return false;
    localeText.ToOleDateTime(time);
    return time.GetStatus() == QVXOleDateTime::Status::Valid;
}

bool ReadAuditLine(const std::vector<std::string>& fields, QVXExCalcAuditTrail::PendingEntry& entry)
{
    if (fields.size() != auditLineFields)
        return false;
    int32_t type = 0, appID = 0, data1 = 0;
    QVXOleDateTime time;
    if (!ParseFlag(fields[1], entry.recordPosted) || !ParseInt32(fields[5], type) ||
        !ParseInt32(fields[6], appID) || !ParseTime(fields[7], time) || !ParseInt32(fields[8], data1))
        return false;
    entry.record.SetAuditGUID(fields[2]);
    entry.record.SetStaffID(fields[3]);
    entry.record.SetWorkstation(fields[4]);
    entry.record.SetType(type);
    entry.record.SetAppID(appID);
    entry.record.SetAuditTime(time);
    entry.record.SetData1(data1);
    entry.record.SetData2(fields[9]);
    return true;
}

bool ReadChangeLine(const std::vector<std::string>& fields, QVXAuditChangeRecord& change)
{
    if (fields.size() != changeLineFields)
        return false;
    int32_t index = 0, level = 0, category = 0, item = 0;
    if (!ParseInt32(fields[2], index) || !ParseInt32(fields[3], level) || !ParseInt32(fields[4], category) ||
        !ParseInt32(fields[5], item))
        return false;
    change.SetAuditGUID(fields[1]);
    change.SetIndex(index);
    change.SetLevel(level);
    change.SetCategory(category);
    change.SetItem(item);
    change.SetOldValue(fields[6]);
    change.SetNewValue(fields[7]);
    return true;
}

std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t index = 0; index < fields.size(); ++index)
    {
        if (index > 0)
            line += fieldSeparator;
        line += fields[index];
    }
    return line + "\n";
}

// Replaces the file by the text in one step: a crash leaves the old file or
// the new one. An empty text removes the file.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    if (text.empty())
        return std::remove(path.c_str()) == 0 || !FileExists(path);
    const std::string temporary = path + ".new";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    const bool complete = written == text.size() && fsync(descriptor) == 0;
    close(descriptor);
    if (!complete || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool AnyUnposted(const std::vector<QVXExCalcAuditTrail::PendingEntry>& entries)
{
    for (const QVXExCalcAuditTrail::PendingEntry& entry : entries)
    {
        if (!entry.recordPosted)
            return true;
        for (const QVXExCalcAuditTrail::PendingChange& change : entry.changes)
        {
            if (!change.posted)
                return true;
        }
    }
    return false;
}
} // namespace

void QVXExCalcAuditTrail::SetOptions(bool auditingEnabled, bool auditChangesEnabled)
{
    m_auditingEnabled = auditingEnabled;
    m_auditChangesEnabled = auditChangesEnabled;
}

std::string QVXExCalcAuditTrail::PendingFilePath()
{
    return QVXDataHome() + pendingFileName;
}

std::string QVXExCalcAuditTrail::AppendAuditRecord(int32_t type, int32_t appID, int32_t data1,
                                                   const std::string& data2, const std::string& staffID)
{
    if (!m_auditingEnabled)
        return std::string();
    PendingEntry entry;
    entry.record.SetAuditGUID(NewGUIDText());
    const std::tm now = QVXGetWallClock().LocalNow();
    entry.record.SetAuditTime(
        QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec));
    entry.record.SetStaffID(staffID.empty() ? unknownText : staffID);
    std::string computer;
    GetComputerNameString(computer);
    entry.record.SetWorkstation(computer.empty() ? unknownText : computer);
    entry.record.SetType(type);
    entry.record.SetAnyChanges(0);
    entry.record.SetAppID(appID);
    entry.record.SetData1(data1);
    entry.record.SetData2(data2);
    const std::string guid = entry.record.GetAuditGUID();
    PostWithPending([&entry](std::vector<PendingEntry>& entries) { entries.push_back(std::move(entry)); });
    return guid;
}

void QVXExCalcAuditTrail::AppendAuditChangeRecord(const std::string& auditGUID, int32_t index, int32_t level,
                                                  int32_t category, int32_t item, const std::string& oldValue,
                                                  const std::string& newValue, const std::string& miscValue)
{
    if (!m_auditingEnabled || !m_auditChangesEnabled)
        return;
    PendingChange pending;
    pending.change.SetAuditGUID(auditGUID);
    pending.change.SetIndex(index);
    pending.change.SetLevel(level);
    pending.change.SetCategory(category);
    pending.change.SetItem(item);
    pending.change.SetOldValue(oldValue);
    pending.change.SetNewValue(newValue);
    pending.change.SetMiscValue(miscValue);
    PostWithPending(
        [&pending](std::vector<PendingEntry>& entries)
        {
            if (entries.empty())
            {
                // The event itself is already in the database.
                PendingEntry entry;
                entry.recordPosted = true;
                entry.record.SetAuditGUID(pending.change.GetAuditGUID());
                entries.push_back(std::move(entry));
            }
            PendingEntry& last = entries.back();
            last.changesPosted = false;
            last.changes.push_back(std::move(pending));
        });
}

template <typename Change> void QVXExCalcAuditTrail::PostWithPending(Change&& change)
{
    const std::string path = PendingFilePath();
    PendingFileLock lock(path);
    std::vector<PendingEntry> entries;
    ReadPendingFile(path, entries);
    change(entries);
    if (Post(entries))
    {
        if (!ReplaceFile(path, std::string()))
            QVX_REPORT("Can't delete audit file: %s.", path.c_str());
        return;
    }
    if (!AnyUnposted(entries))
        return;
    // The file stays as it was until the new one replaces it, so a write
    // that fails loses nothing that was pending before.
    if (!ReplaceFile(path, FormatPendingLines(entries)))
        QVX_REPORT("Can't write audit file: %s.", path.c_str());
}

bool QVXExCalcAuditTrail::Post(std::vector<PendingEntry>& entries)
{
    if (!m_opened)
    {
        if (m_auditStore.OpenAuditDatabase() != DS_OPEN_SUCCESS)
        {
            m_auditStore.Close();
            return false;
        }
        m_opened = true;
    }
    for (PendingEntry& entry : entries)
    {
        if (!entry.recordPosted)
        {
            if (m_auditStore.AppendAuditRecord(&entry.record) != DS_STORE_SUCCESS)
            {
                Close();
                return false;
            }
            entry.recordPosted = true;
        }
        if (entry.changesPosted)
            continue;
        for (PendingChange& pending : entry.changes)
        {
            if (pending.posted)
                continue;
            if (m_auditStore.AppendAuditChangeRecord(&pending.change) != DS_STORE_SUCCESS)
            {
                Close();
                return false;
            }
            pending.posted = true;
        }
        entry.changesPosted = true;
    }
    return true;
}

void QVXExCalcAuditTrail::Close()
{
    m_auditStore.Close();
    m_opened = false;
}

void QVXExCalcAuditTrail::ReadPendingFile(const std::string& path, std::vector<PendingEntry>& entries)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    file.seekg(0, std::ios::end);
    const std::streamsize size = file.tellg();
    if (size < 0 || size > pendingFileLimitBytes)
    {
        QVX_REPORT("Can't read audit file: %s.", path.c_str());
        return;
    }
    file.seekg(0, std::ios::beg);
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), size);
    text.resize(static_cast<size_t>(file.gcount()));

    PendingEntry* current = nullptr;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> fields = SplitFields(line);
        if (fields[0] == auditLineKind)
        {
            PendingEntry entry;
            if (!ReadAuditLine(fields, entry))
            {
                QVX_REPORT("Invalid audit line in audit file: %s.", path.c_str());
                current = nullptr;
                continue;
            }
            entry.changesPosted = true;
            entries.push_back(std::move(entry));
            current = &entries.back();
        }
        else if (fields[0] == changeLineKind)
        {
            if (current == nullptr)
            {
                QVX_REPORT("Audit Change Record not initialized.");
                continue;
            }
            PendingChange pending;
            if (!ReadChangeLine(fields, pending.change))
            {
                QVX_REPORT("Invalid audit change line in audit file: %s.", path.c_str());
                continue;
            }
            // Pending changes of every entry are posted with the next append.
            current->changesPosted = false;
            current->changes.push_back(std::move(pending));
        }
        else
        {
            int32_t kind = -1;
            ParseInt32(fields[0], kind);
            QVX_REPORT("Invalid Post Audit Type: %d.", kind);
        }
    }
}

std::string QVXExCalcAuditTrail::FormatPendingLines(const std::vector<PendingEntry>& entries)
{
    std::string text;
    for (const PendingEntry& entry : entries)
    {
        bool anyChangeUnposted = false;
        for (const PendingChange& pending : entry.changes)
            anyChangeUnposted = anyChangeUnposted || !pending.posted;
        // A change line needs the audit line of its event before it.
        if (!entry.recordPosted || anyChangeUnposted)
        {
            const QVXAuditRecord& record = entry.record;
            text += JoinFields({auditLineKind, entry.recordPosted ? "1" : "0",
                                FieldText(record.GetAuditGUID()), FieldText(record.GetStaffID()),
                                FieldText(record.GetWorkstation()), std::to_string(record.GetType()),
                                std::to_string(record.GetAppID()), TimeText(record.GetAuditTime()),
                                std::to_string(record.GetData1()), FieldText(record.GetData2())});
        }
        for (const PendingChange& pending : entry.changes)
        {
            if (pending.posted)
                continue;
            const QVXAuditChangeRecord& change = pending.change;
            text += JoinFields({changeLineKind, FieldText(change.GetAuditGUID()),
                                std::to_string(change.GetIndex()), std::to_string(change.GetLevel()),
                                std::to_string(change.GetCategory()), std::to_string(change.GetItem()),
                                FieldText(change.GetOldValue()), FieldText(change.GetNewValue())});
        }
    }
    return text;
}
