/*
 * Stores audit events and their change records in the audit database, and keeps what could not be
 * stored in a pending text file that the next append tries again. AppendAuditRecord and
 * AppendAuditChangeRecord each hand PostWithPending a small function that adds the new item to the
 * list read from that file. Post then sends old and new items in list order, and the file is
 * rewritten with what is left or removed. Items the database refuses and lines that cannot be
 * parsed go to a second file, so they do not block the rest. An event comes first, since its
 * changes carry the GUID its append returned.
 */
#include "QVXExCalcAuditTrail.h"

#include "QVXExCalcSession.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXDateTime.h"
#include "QVXGUID.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatientFiles.h"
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
// Kind, posted flag, GUID, staff, workstation, type, application, time, data1, data2.
// ReadAuditLine and FormatPendingLines rely on this order and count, so all three change together.
constexpr size_t auditLineFields = 10;
// Kind, GUID, index, level, category, item, old value, new value; ReadChangeLine and
// FormatPendingLines share this order.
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
        // The lock sits on a file of its own because ReplaceFile renames a new file over the
        // pending one; a lock on the pending file itself would stay with the replaced file and not
        // stop the next process.
        m_descriptor = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            return;
        while (flock(m_descriptor, LOCK_EX) != 0)
        {
            // A signal can interrupt the wait for the lock, in which case it is simply tried
            // again.
            if (errno != EINTR)
                break;
        }
    }
    ~PendingFileLock()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    // A copy would close the same descriptor a second time.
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
        // Each separator becomes one space, so a value "a\nb" is stored as "a b" and cannot start
        // a new line or shift the fields after it.
        if (character == fieldSeparator || character == '\n' || character == '\r')
            character = ' ';
    }
    return field;
}

// Each field as the writer would write it, so that an item read and
// written again keeps its GUID and its change lines keep naming it.
std::vector<std::string> SplitFields(const std::string& line)
{
    // There is one field more than there are separators, and empty fields are kept. Even an empty
    // line gives one empty field, so fields[0] exists for any input.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t end = line.find(fieldSeparator, start);
        fields.push_back(
            FieldText(line.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

bool FitsSmallint(int32_t value)
{
    // The range is -32768 to 32767; a type of 40000, for example, does not fit.
    return value >= INT16_MIN && value <= INT16_MAX;
}

// What the audit tables can hold: 16-bit type and application, and a GUID.
bool RecordFits(const QVXAuditRecord& record)
{
    return FitsSmallint(record.GetType()) && FitsSmallint(record.GetAppID()) &&
           !record.GetAuditGUID().empty();
}

bool ChangeFits(const QVXAuditChangeRecord& change)
{
    return FitsSmallint(change.GetIndex()) && FitsSmallint(change.GetLevel()) &&
           FitsSmallint(change.GetCategory()) && FitsSmallint(change.GetItem()) &&
           !change.GetAuditGUID().empty();
}

// Writes the whole text to an open file, flushes it to the disk and closes it.
bool WriteAllAndClose(int descriptor, const std::string& text)
{
    // One write may take only part of the text, so the loop goes on from the count reached so far.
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
    // The flush comes before the caller's rename or success report, so neither can run ahead of
    // text that is not yet on the disk.
    const bool complete = written == text.size() && fsync(descriptor) == 0;
    close(descriptor);
    return complete;
}

// Appends the text to the file and flushes it to the disk.
bool AppendToFile(const std::string& path, const std::string& text)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, QVXPatientFileMode);
    if (descriptor < 0)
        return false;
    // The mode given to open only counts when the file is created, so an existing file needs this
    // call as well. If it fails, no text is written.
    if (!QVXRestrictToOwner(descriptor))
    {
        close(descriptor);
        return false;
    }
    return WriteAllAndClose(descriptor, text);
}

// A pending file that cannot be read is moved aside under a name of its
// own, never deleted.
void MoveUnreadableAside(const std::string& path)
{
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 at 14:07:09 gives
    // "20240305-140709" at the end of the name.
    const std::tm now = QVXGetWallClock().LocalNow();
    const std::string stem = path + QVXPendingAuditUnreadableMark +
                             QVXFormat("%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
                                       now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    std::string aside = stem;
    // A second file moved within the same second gets "-1", the next "-2", because rename would
    // silently replace an existing file.
    for (int suffix = 1; FileExists(aside); ++suffix)
        aside = stem + "-" + std::to_string(suffix);
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        QVX_REPORT("Can't read audit file: %s; set aside as %s.", path.c_str(), aside.c_str());
    else
        QVX_REPORT("Can't read audit file: %s.", path.c_str());
}

void SetAside(const std::string& lines, const char* what)
{
    // PostWithPending calls this on each post, mostly with nothing to keep; returning here avoids
    // creating an empty file and reporting it.
    if (lines.empty())
        return;
    const std::string path = QVXExCalcAuditTrail::SetAsidePath();
    if (AppendToFile(path, lines))
        QVX_REPORT("%s set aside in audit file: %s.", what, path.c_str());
    else
        QVX_REPORT("Can't write audit file: %s.", path.c_str());
}

bool ParseInt32(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    // from_chars takes no leading blanks or plus sign and ignores the locale. The end check
    // refuses "12x", and a number beyond 32 bits gives an error. On failure the value is left as
    // it was.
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
    // An empty text stands for a time that is not valid; ParseTime turns it back into a default
    // time.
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
    // Catches anything after the seconds: "2024-03-05T14:07:09" converts six items, the same text
    // with a trailing "Z" seven, and a text without seconds five. Only exactly six is taken as
    // ISO; the others go to the locale parser below.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &tail) == 6)
    {
        time = QVXOleDateTime(year, month, day, hour, minute, second);
        // The scan only checks the shape of the text, so a month of 13 gets this far and is left
        // to the status to refuse.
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
    // The numbers and the time are parsed before the record is filled. The posted flag may already
    // be set when a later field fails, so the caller must drop the entry on false, as
    // ReadPendingFile does.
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
    // Values are joined as they are; text that may hold separators must go through FieldText
    // first.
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
    // A file that is already gone counts as removed, which is the usual case when nothing was
    // pending.
    if (text.empty())
        return std::remove(path.c_str()) == 0 || !FileExists(path);
    // The new file lies beside the old one, so the rename stays within one file system and takes
    // effect at once. The name is fixed, so callers must hold the PendingFileLock.
    const std::string temporary = path + QVXPendingAuditNextSuffix;
    const int descriptor =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, QVXPatientFileMode);
    if (descriptor < 0)
        return false;
    if (!QVXRestrictToOwner(descriptor))
    {
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    const bool complete = WriteAllAndClose(descriptor, text);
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
        // Posted here means finished with: Post also sets the flag for items it has moved to the
        // refused list.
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
    // AppendAuditChangeRecord needs both options, so switching auditing off stops change records
    // too, whatever the second option says.
    m_session.AuditingEnabled = auditingEnabled;
    m_session.AuditChangesEnabled = auditChangesEnabled;
}

bool QVXExCalcAuditTrail::IsAuditingEnabled() const
{
    return m_session.AuditingEnabled;
}

bool QVXExCalcAuditTrail::AreAuditChangesEnabled() const
{
    return m_session.AuditChangesEnabled;
}

std::string QVXExCalcAuditTrail::PendingFilePath()
{
    return QVXDataHome() + pendingFileName;
}

std::string QVXExCalcAuditTrail::SetAsidePath()
{
    return PendingFilePath() + setAsideSuffix;
}

std::string QVXExCalcAuditTrail::AppendAuditRecord(int32_t type, int32_t appID, int32_t data1,
                                                   const std::string& data2, const std::string& staffID)
{
    // The empty GUID tells the caller that no event was made.
    if (!IsAuditingEnabled())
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
    // Copied before the post, because the function passed to PostWithPending moves the entry away.
    // The GUID is returned even when the database cannot be reached, so changes can still be added
    // to the waiting event.
    const std::string guid = entry.record.GetAuditGUID();
    PostWithPending([&entry](std::vector<PendingEntry>& entries) { entries.push_back(std::move(entry)); });
    return guid;
}

void QVXExCalcAuditTrail::AppendAuditChangeRecord(const std::string& auditGUID, int32_t index, int32_t level,
                                                  int32_t category, int32_t item, const std::string& oldValue,
                                                  const std::string& newValue, const std::string& miscValue)
{
    if (!IsAuditingEnabled() || !AreAuditChangesEnabled())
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
            // The change goes with its own event, so that its line follows
            // the event's; an event not pending is taken to be in the
            // database already (the post checks that it is).
            PendingEntry* owner = nullptr;
            for (PendingEntry& entry : entries)
            {
                // The search runs on after a match, so if a GUID occurs twice the last entry gets
                // the change. The list does not grow inside the loop, so the pointer stays valid.
                if (entry.record.GetAuditGUID() == pending.change.GetAuditGUID())
                    owner = &entry;
            }
            if (owner == nullptr)
            {
                PendingEntry entry;
                // Marked as posted, so that Post does not append this bare entry as an event but
                // only checks that the database knows its GUID.
                entry.recordPosted = true;
                entry.record.SetAuditGUID(pending.change.GetAuditGUID());
                entries.push_back(std::move(entry));
                // Taken after push_back, which may move the whole list in memory.
                owner = &entries.back();
            }
            // Post skips the changes of an entry whose flag is still true, so it must be cleared
            // when one is added.
            owner->changesPosted = false;
            owner->changes.push_back(std::move(pending));
        });
}

template <typename Change> void QVXExCalcAuditTrail::PostWithPending(Change&& change)
{
    const std::string path = PendingFilePath();
    // Held until the method returns, so reading, posting and rewriting form one unit for other
    // processes that take the lock.
    PendingFileLock lock(path);
    std::vector<PendingEntry> entries;
    std::string malformedLines;
    bool fileInTheWay = false;
    // ReadPendingFile returns false before it has added any entry, so after a failure the list is
    // empty and only the new item is handled.
    if (!ReadPendingFile(path, entries, &malformedLines))
    {
        MoveUnreadableAside(path);
        // True when the rename failed and the unreadable file still has the pending name; that
        // file must then not be overwritten.
        fileInTheWay = FileExists(path);
    }
    // Malformed lines are not in the list, so rewriting the pending file would lose them unless
    // they are saved first.
    SetAside(malformedLines, "Malformed lines");
    change(entries);
    std::vector<PendingEntry> refused;
    const bool posted = Post(entries, refused);
    // Written before the pending file is replaced: a crash in between leaves a refused item in
    // both files rather than in neither.
    SetAside(FormatPendingLines(refused), "Audit items the database refused");
    if (fileInTheWay)
    {
        // Neither replaced nor deleted: what stays unposted waits beside it.
        if (!posted)
            SetAside(FormatPendingLines(entries), "Audit items");
        return;
    }
    // Post can return false with nothing left to keep. With the database down and a single new
    // event of type 40000, the event is refused before the open is tried, so there is nothing to
    // write and the file is removed.
    if (posted || !AnyUnposted(entries))
    {
        if (!ReplaceFile(path, std::string()))
            QVX_REPORT("Can't delete audit file: %s.", path.c_str());
        return;
    }
    // The file stays as it was until the new one replaces it, so a write
    // that fails loses nothing that was pending before.
    if (!ReplaceFile(path, FormatPendingLines(entries)))
        QVX_REPORT("Can't write audit file: %s.", path.c_str());
}

bool QVXExCalcAuditTrail::OpenAuditDatabase()
{
    // The connection is kept between posts; Close clears the flag and the next post opens it
    // again.
    if (m_opened)
        return true;
    if (m_auditStore.OpenAuditDatabase() != DS_OPEN_SUCCESS)
    {
        // Closing after a failed open lets the next attempt start from a closed store.
        m_auditStore.Close();
        return false;
    }
    m_opened = true;
    return true;
}

bool QVXExCalcAuditTrail::StillReachable()
{
    // Tells a refused item from a lost connection: the store is closed and opened afresh, and only
    // if that works can the failure be blamed on the item. When it returns true the store is open
    // and ready for a second attempt.
    Close();
    return OpenAuditDatabase();
}

bool QVXExCalcAuditTrail::PostRecord(const PendingEntry& entry, bool& reachable)
{
    // Stored before, by a post whose pending file was not rewritten.
    if (m_auditStore.HasAuditRecord(entry.record.GetAuditGUID()))
        return true;
    if (m_auditStore.AppendAuditRecord(&entry.record) == DS_STORE_SUCCESS)
        return true;
    // A result of false with reachable still true means the item was refused twice, the second
    // time on a fresh connection. With reachable false, the item must stay pending.
    reachable = StillReachable();
    return reachable && m_auditStore.AppendAuditRecord(&entry.record) == DS_STORE_SUCCESS;
}

bool QVXExCalcAuditTrail::PostChange(const PendingChange& pending, bool& reachable)
{
    if (m_auditStore.AppendAuditChangeRecord(&pending.change) == DS_STORE_SUCCESS)
        return true;
    // Same rule as in PostRecord: one more attempt on a fresh connection decides between refused
    // and unreachable.
    reachable = StillReachable();
    return reachable && m_auditStore.AppendAuditChangeRecord(&pending.change) == DS_STORE_SUCCESS;
}

bool QVXExCalcAuditTrail::Post(std::vector<PendingEntry>& entries, std::vector<PendingEntry>& refused)
{
    // Items the tables cannot hold are set aside before anything is tried,
    // whether the database is up or not.
    for (PendingEntry& entry : entries)
    {
        if (!entry.recordPosted && !RecordFits(entry.record))
        {
            // Copied before the flag is set and the changes are cleared, so the set-aside lines
            // show the event as not posted and include its changes.
            refused.push_back(entry);
            entry.recordPosted = true;
            entry.changes.clear();
            continue;
        }
        for (PendingChange& pending : entry.changes)
        {
            if (pending.posted || ChangeFits(pending.change))
                continue;
            // The change is wrapped in a copy of its event marked as posted, because
            // FormatPendingLines writes a change after an event line. Three refused changes of one
            // event therefore give three such pairs of lines.
            PendingEntry aside;
            aside.record = entry.record;
            aside.recordPosted = true;
            aside.changes.push_back(pending);
            refused.push_back(std::move(aside));
            pending.posted = true;
        }
    }
    // Returning false leaves the items that passed the checks above unposted, so the caller writes
    // them to the pending file.
    if (!OpenAuditDatabase())
        return false;
    for (PendingEntry& entry : entries)
    {
        bool reachable = true;
        if (!entry.recordPosted)
        {
            if (!PostRecord(entry, reachable))
            {
                // Left before the flag is set, so this event and the entries after it stay
                // pending.
                if (!reachable)
                    return false;
                // The event and its changes, which name it, go aside.
                refused.push_back(entry);
                entry.changes.clear();
            }
            // Set for a refused event as well, which keeps it from being tried again.
            entry.recordPosted = true;
        }
        else if (!entry.changesPosted && !entry.changes.empty() &&
                 !m_auditStore.HasAuditRecord(entry.record.GetAuditGUID()))
        {
            // A missing event may only mean that the connection was lost, so the question is asked
            // again on a fresh one before the changes are given up.
            if (!StillReachable())
                return false;
            if (!m_auditStore.HasAuditRecord(entry.record.GetAuditGUID()))
            {
                // Changes of an event the database does not know.
                PendingEntry aside = entry;
                aside.changes.clear();
                for (const PendingChange& pending : entry.changes)
                {
                    if (!pending.posted)
                        aside.changes.push_back(pending);
                }
                refused.push_back(std::move(aside));
                entry.changes.clear();
            }
        }
        if (entry.changesPosted)
            continue;
        for (PendingChange& pending : entry.changes)
        {
            if (pending.posted)
                continue;
            if (!PostChange(pending, reachable))
            {
                // Changes already stored keep their flag. If the connection is lost at the second
                // of three changes, the pending file gets the event line with flag 1 and changes
                // two and three only.
                if (!reachable)
                    return false;
                PendingEntry aside;
                aside.record = entry.record;
                aside.recordPosted = true;
                aside.changes.push_back(pending);
                refused.push_back(std::move(aside));
            }
            // Set one by one, not after the loop, so that an early return does not send stored
            // changes again.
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

bool QVXExCalcAuditTrail::ReadPendingFile(const std::string& path, std::vector<PendingEntry>& entries,
                                          std::string* malformedLines)
{
    // No file is the normal state when nothing is waiting, not an error.
    if (!FileExists(path))
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamsize size = file.tellg();
    // tellg gives -1 on failure, so the size must be tested before it is used as the length of a
    // string.
    if (size < 0 || size > pendingFileLimitBytes)
        return false;
    file.seekg(0, std::ios::beg);
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), size);
    // The whole text is read before any line is parsed, so a short read ends here with no entry
    // added, and the caller can move the file aside without keeping half of it.
    if (file.gcount() != size)
        return false;
    auto keepMalformed = [malformedLines](const std::string& line)
    {
        if (malformedLines != nullptr)
            *malformedLines += line + "\n";
    };

    // Points into the entries list, whose push_back may move its elements, so it is set again
    // after each event is added.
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
                keepMalformed(line);
                // Change lines that follow a bad event line must not go to the event before it;
                // with no current event they are kept as malformed too.
                current = nullptr;
                continue;
            }
            // True until a change line follows, so an event without changes needs no further work
            // once its own record is stored.
            entry.changesPosted = true;
            entries.push_back(std::move(entry));
            current = &entries.back();
        }
        else if (fields[0] == changeLineKind)
        {
            if (current == nullptr)
            {
                QVX_REPORT("Audit Change Record not initialized.");
                keepMalformed(line);
                continue;
            }
            PendingChange pending;
            if (!ReadChangeLine(fields, pending.change))
            {
                QVX_REPORT("Invalid audit change line in audit file: %s.", path.c_str());
                keepMalformed(line);
                continue;
            }
            // Pending changes of every entry are posted with the next append.
            current->changesPosted = false;
            current->changes.push_back(std::move(pending));
        }
        else
        {
            // Stays -1 in the report when the first field is not a number.
            int32_t kind = -1;
            ParseInt32(fields[0], kind);
            QVX_REPORT("Invalid Post Audit Type: %d.", kind);
            keepMalformed(line);
        }
    }
    return true;
}

std::string QVXExCalcAuditTrail::FormatPendingLines(const std::vector<PendingEntry>& entries)
{
    std::string text;
    for (const PendingEntry& entry : entries)
    {
        // An event line is written if the event itself or one of its changes is still waiting;
        // entries that are finished produce no lines at all. An empty result makes SetAside do
        // nothing and ReplaceFile remove the file.
        bool anyChangeUnposted = false;
        for (const PendingChange& pending : entry.changes)
            anyChangeUnposted = anyChangeUnposted || !pending.posted;
        // A change line needs the audit line of its event before it.
        if (!entry.recordPosted || anyChangeUnposted)
        {
            const QVXAuditRecord& record = entry.record;
            // Flag 1 marks an event that is only repeated for the sake of its changes, so the next
            // post looks it up instead of appending it again.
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
