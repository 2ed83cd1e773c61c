/*
 * Keeps a tree of keys and typed values in a text file that several processes may share. Queries
 * compare the file's identity with the one last read and parse it again when it differs. Changes
 * go through Modify, which outside a batch takes the lock file, reloads, applies the change and
 * replaces the file by a rename. A batch holds the mutex across many changes and writes once at
 * its end. Texts for the user are queued under the mutex and shown after it is released.
 */
#include "QVXSettingsHive.h"

#include "QVXAsciiCase.h"
#include "QVXClock.h"
#include "QVXPaths.h"
#include "QVXPatientFiles.h"
#include "QVXUIHooks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace
{
const char* const hiveHeader = "QVX Settings Hive 1";

std::string ErrnoText()
{
    return std::strerror(errno);
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Escapes line breaks as well as quotes and backslashes, because the reader splits the file into
// lines before it looks at quotes. Unquote reverses exactly these five escapes.
std::string Quote(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += c;
            break;
        }
    }
    quoted += '"';
    return quoted;
}

// Reads a quoted text starting at position (which holds the opening quote);
// leaves position after the closing quote.
bool Unquote(const std::string& line, size_t& position, std::string& text)
{
    if (position >= line.size() || line[position] != '"')
        return false;
    text.clear();
    for (++position; position < line.size(); ++position)
    {
        char c = line[position];
        if (c == '"')
        {
            ++position;
            return true;
        }
        if (c != '\\')
        {
            text += c;
            continue;
        }
        // Steps onto the escaped character here, so an escaped quote never reaches the
        // closing-quote test above. A backslash that ends the line, or one before an unknown
        // letter, makes the text malformed.
        if (++position >= line.size())
            return false;
        switch (line[position])
        {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        default:
            return false;
        }
    }
    return false;
}

bool ParseHexDigit(char c, uint8_t& value)
{
    if (c >= '0' && c <= '9')
        value = uint8_t(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = uint8_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        value = uint8_t(c - 'A' + 10);
    else
        return false;
    return true;
}

// Tells the type from the prefix. A string starts with a quote in the file, so one that holds the
// text dword:1 cannot be mistaken for a number. The output is set only when the whole text parses.
bool ParseValue(const std::string& text, QVXSettingsValue& value)
{
    if (text.rfind("dword:", 0) == 0)
    {
        std::string digits = text.substr(6);
        // Exactly eight digits fill the 32 bits, so the multiplication below cannot overflow:
        // dword:0000001f gives 1 * 16 + 15 = 31.
        if (digits.size() != 8)
            return false;
        uint32_t number = 0;
        for (char c : digits)
        {
            uint8_t digit = 0;
            if (!ParseHexDigit(c, digit))
                return false;
            number = number * 16 + digit;
        }
        value = QVXSettingsValue::DWord(number);
        return true;
    }
    if (text.rfind("hex:", 0) == 0)
    {
        std::vector<uint8_t> bytes;
        std::string list = text.substr(4);
        size_t position = 0;
        // Takes two digits per byte with a comma between bytes: "0a,ff" gives 10 and 255. An empty
        // list is an empty binary value, while a comma at the end is refused.
        while (position < list.size())
        {
            uint8_t high = 0, low = 0;
            if (position + 1 >= list.size() || !ParseHexDigit(list[position], high) ||
                !ParseHexDigit(list[position + 1], low))
                return false;
            bytes.push_back(uint8_t(high * 16 + low));
            position += 2;
            if (position < list.size())
            {
                if (list[position] != ',' || position + 1 == list.size())
                    return false;
                ++position;
            }
        }
        value = QVXSettingsValue::Binary(std::move(bytes));
        return true;
    }
    size_t position = 0;
    std::string content;
    if (!Unquote(text, position, content) || position != text.size())
        return false;
    value = QVXSettingsValue::String(std::move(content));
    return true;
}

std::string FormatValue(const QVXSettingsValue& value)
{
    char buffer[16];
    switch (value.type)
    {
    case QVX_REG_DWORD:
        std::snprintf(buffer, sizeof buffer, "dword:%08x", unsigned(value.dword));
        return buffer;
    case QVX_REG_BINARY:
    {
        std::string text = "hex:";
        for (size_t i = 0; i < value.bytes.size(); ++i)
        {
            std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", unsigned(value.bytes[i]));
            text += buffer;
        }
        return text;
    }
    default:
        return Quote(value.text);
    }
}

std::string TimeSuffix()
{
    std::tm local = QVXGetWallClock().LocalNow();
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Flushes the directory entry: the fsync of a renamed file does not by itself make its new name
// survive a power loss.
bool SyncFolder(const std::string& folder)
{
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

// write may take fewer bytes than asked, so the loop goes on from the count already written. An
// interrupted call is repeated; any other error ends the loop with errno still set for the caller.
bool WriteAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += size_t(count);
    }
    return true;
}
// What tells a file apart from the one read before: a rename into place
// changes the inode, an edit the size or time.
template <typename Identity> void TakeIdentity(const struct stat& status, Identity& identity)
{
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
}
} // namespace

QVXSettingsValue QVXSettingsValue::DWord(uint32_t value)
{
    QVXSettingsValue result;
    result.type = QVX_REG_DWORD;
    result.dword = value;
    return result;
}

QVXSettingsValue QVXSettingsValue::String(std::string value)
{
    QVXSettingsValue result;
    result.type = QVX_REG_SZ;
    result.text = std::move(value);
    return result;
}

QVXSettingsValue QVXSettingsValue::Binary(std::vector<uint8_t> value)
{
    QVXSettingsValue result;
    result.type = QVX_REG_BINARY;
    result.bytes = std::move(value);
    return result;
}

// Compares only the field that the type uses; leftovers in the other fields do not count. SetValue
// relies on this to recognise a value that would not change the file.
bool QVXSettingsValue::operator==(const QVXSettingsValue& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
    case QVX_REG_DWORD:
        return dword == other.dword;
    case QVX_REG_BINARY:
        return bytes == other.bytes;
    case QVX_REG_SZ:
        return text == other.text;
    default:
        return true;
    }
}

bool QVXSettingsHive::FileIdentity::operator==(const FileIdentity& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// The lock path is built from m_filePath, so m_filePath must be declared before m_lockPath in the
// class. The file itself is not touched until the hive is first used.
QVXSettingsHive::QVXSettingsHive(std::string filePath, std::string folderHint)
    : m_filePath(std::move(filePath)), m_lockPath(m_filePath + ".lock"), m_folderHint(std::move(folderHint))
{
}

QVXSettingsHive::~QVXSettingsHive()
{
    ReleaseFileLock();
}

// Key paths and value names are compared in this form; the spelling given at creation is kept
// beside it for writing and listing.
std::string QVXSettingsHive::Fold(const std::string& text)
{
    return QVXAsciiLower(text);
}

std::string QVXSettingsHive::NormalizePath(const std::string& keyPath)
{
    // Separators are backslashes, as in the key paths the settings classes
    // use; doubled or edge separators are dropped.
    std::string normalized;
    // For example "/A//B/" loses its first slash as an edge, one of the double pair as a repeat
    // and its last in the loop below, and becomes "A\B".
    for (char c : keyPath)
    {
        if (c == '/')
            c = '\\';
        if (c == '\\' && (normalized.empty() || normalized.back() == '\\'))
            continue;
        normalized += c;
    }
    while (!normalized.empty() && normalized.back() == '\\')
        normalized.pop_back();
    return normalized;
}

bool QVXSettingsHive::IsUsableKeyPath(const std::string& keyPath)
{
    // A key path is written as one line of the file.
    if (NormalizePath(keyPath).empty())
        return false;
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 letters are negative
    // there and would count as control characters.
    return std::none_of(keyPath.begin(), keyPath.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The pointer goes into m_keys and is good only until the key is erased or the map is reloaded, so
// callers hold the mutex while they use it.
QVXSettingsHive::Key* QVXSettingsHive::FindKey(const std::string& keyPath)
{
    auto found = m_keys.find(Fold(NormalizePath(keyPath)));
    return found == m_keys.end() ? nullptr : &found->second;
}

QVXSettingsHive::Key& QVXSettingsHive::EnsureKey(const std::string& keyPath)
{
    return EnsureKeyIn(m_keys, keyPath);
}

// Adds each missing ancestor too: "A\B\C" makes "A", "A\B" and "A\B\C", which lets SubKeyNames
// find every level. Callers exclude an empty path, which would make a key without a name. An
// existing key keeps its first spelling.
QVXSettingsHive::Key& QVXSettingsHive::EnsureKeyIn(KeyMap& keys, const std::string& keyPath)
{
    std::string path = NormalizePath(keyPath);
    size_t position = 0;
    while (true)
    {
        size_t separator = path.find('\\', position);
        std::string prefix = path.substr(0, separator);
        auto [entry, added] = keys.try_emplace(Fold(prefix));
        if (added)
            entry->second.path = prefix;
        if (separator == std::string::npos)
            return entry->second;
        position = separator + 1;
    }
}

QVXSettingsHive::ReadResult QVXSettingsHive::ReadFile(KeyMap& keys, FileIdentity& identity,
                                                      std::string& error)
{
    keys.clear();
    identity = FileIdentity();
    int descriptor = open(m_filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        if (errno == ENOENT)
            return ReadResult::Read; // no file yet: an empty hive
        error = ErrnoText();
        return ReadResult::Unreadable;
    }
    // The identity is that of the file actually read, even if a writer
    // renames a new one into place meanwhile.
    struct stat status
    {
    };
    std::string content;
    bool readWhole = fstat(descriptor, &status) == 0;
    if (readWhole)
    {
        char buffer[65536];
        for (;;)
        {
            ssize_t count = read(descriptor, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
            {
                readWhole = false;
                break;
            }
            if (count == 0)
                break;
            content.append(buffer, size_t(count));
        }
    }
    if (!readWhole)
        error = ErrnoText();
    close(descriptor);
    if (!readWhole)
        return ReadResult::Unreadable;
    TakeIdentity(status, identity);

    std::istringstream input(content);
    std::string line;
    int lineNumber = 0;
    bool headerSeen = false;
    Key* current = nullptr;
    // Values under a key line without a path ("[\\]") have no key to go to;
    // they land here and are dropped, as the writer never writes one.
    Key pathless;
    // Each key's folded value names, indexed once for the whole read: a
    // linear search per line would grow with the square of a key's values.
    std::unordered_map<const Key*, std::unordered_map<std::string, size_t>> valueIndexes;
    while (std::getline(input, line))
    {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (line.empty() || line[0] == ';')
            continue;
        // The first line that is neither blank nor a comment must be the header, so a file of
        // another kind is refused before its lines are taken for settings.
        if (!headerSeen)
        {
            if (line != hiveHeader)
            {
                error = "line " + std::to_string(lineNumber) + ": missing header \"" + hiveHeader + "\"";
                return ReadResult::Corrupt;
            }
            headerSeen = true;
            continue;
        }
        if (line[0] == '[')
        {
            if (line.back() != ']' || line.size() < 2)
            {
                error = "line " + std::to_string(lineNumber) + ": malformed key";
                return ReadResult::Corrupt;
            }
            const std::string path = line.substr(1, line.size() - 2);
            current = NormalizePath(path).empty() ? &pathless : &EnsureKeyIn(keys, path);
            continue;
        }
        size_t position = 0;
        std::string name;
        QVXSettingsValue value;
        // The tests run in order and build on each other: a key to hold the value, position just
        // after the quoted name, a character there to compare. For "A"=dword:00000002 the name
        // ends with position at 3, and ParseValue gets the text from 4 on.
        if (current == nullptr || !Unquote(line, position, name) || position >= line.size() ||
            line[position] != '=' || !ParseValue(line.substr(position + 1), value))
        {
            error = "line " + std::to_string(lineNumber) + ": malformed value";
            return ReadResult::Corrupt;
        }
        // The size passed in is the index the new value will get, so it is read before push_back.
        // A repeated name, even in another ASCII case, replaces the value but keeps the first
        // spelling and place. The outer index uses key addresses, so keys must not move while the
        // map grows.
        auto [existing, added] = valueIndexes[current].try_emplace(Fold(name), current->values.size());
        if (added)
            current->values.push_back({name, value});
        else
            current->values[existing->second].value = value;
    }
    // A file of zero bytes is an empty hive; one with only blank or comment lines is corrupt.
    if (!headerSeen && !content.empty())
    {
        error = "missing header \"" + std::string(hiveHeader) + "\"";
        return ReadResult::Corrupt;
    }
    return ReadResult::Read;
}

void QVXSettingsHive::QuarantineCorrupt(const std::string& reason, const FileIdentity& corruptFile)
{
    std::string aside = m_filePath + ".corrupt-" + TimeSuffix();
    std::string text;
    // The rename keeps the contents for recovery and frees the name, so the next write starts a
    // new file.
    if (std::rename(m_filePath.c_str(), aside.c_str()) == 0)
    {
        SyncFolder(FolderOf(m_filePath));
        text = "The settings file " + m_filePath + " could not be read (" + reason + "). It was moved to " +
               aside + " and the default settings are used.";
    }
    else
    {
        text = "The settings file " + m_filePath + " could not be read (" + reason +
               ") and could not be moved aside (" + ErrnoText() + "). The default settings are used.";
    }
    m_keys.clear();
    // When it stays in place, the corrupt file is not read (nor reported) again
    // until it changes.
    m_identity = std::filesystem::exists(m_filePath) ? corruptFile : FileIdentity();
    m_pendingMessages.push_back(text);
}

void QVXSettingsHive::RefreshLocked()
{
    if (m_batchDepth > 0)
        return; // the batch holds the file lock and the current contents
    struct stat status
    {
    };
    FileIdentity now;
    // When the file is missing, now keeps its default fields and matches the identity ReadFile
    // gave for a missing file, so an absent file is not reloaded on every query.
    if (stat(m_filePath.c_str(), &status) == 0)
    {
        TakeIdentity(status, now);
    }
    // m_loaded is false before the first read and after a failed write, which forces a reload even
    // when the file looks unchanged.
    if (m_loaded && now == m_identity)
        return;
    ReloadLocked();
}

void QVXSettingsHive::ReloadLocked()
{
    KeyMap keys;
    FileIdentity identity;
    std::string error;
    ReadResult result = ReadFile(keys, identity, error);
    if (result == ReadResult::Corrupt)
    {
        // Another writer may be mid-way; look again under the lock before
        // declaring the file corrupt.
        bool alreadyLocked = m_lockDescriptor >= 0;
        bool locked = AcquireFileLock();
        result = ReadFile(keys, identity, error);
        if (result == ReadResult::Corrupt)
        {
            QuarantineCorrupt(error, identity);
            m_loaded = true;
            m_readFailed = false;
        }
        // AcquireFileLock also returns true for a lock held already, so alreadyLocked is what
        // keeps this from releasing the lock of Modify or of a batch.
        if (locked && !alreadyLocked)
            ReleaseFileLock();
        if (result == ReadResult::Corrupt)
            return;
    }
    if (result == ReadResult::Unreadable)
    {
        // A file that exists but cannot be read is not empty: keep what was
        // read before and write nothing over it.
        if (!m_readFailed)
            m_pendingMessages.push_back("The settings file " + m_filePath + " cannot be read (" + error +
                                        "). The settings read before are kept and no setting is saved until "
                                        "it can be read.");
        m_readFailed = true;
        return;
    }
    // Contents and identity are set together, because RefreshLocked takes a matching identity as
    // proof that m_keys is current.
    m_keys = std::move(keys);
    m_identity = identity;
    m_loaded = true;
    m_readFailed = false;
}

// Locks a separate file, since each write replaces the settings file: a lock on the replaced inode
// would not hold off a process that opens the new one. Waits without limit for another holder. A
// lock this hive already holds counts as success.
bool QVXSettingsHive::AcquireFileLock()
{
    if (m_lockDescriptor >= 0)
        return true;
    std::string reason;
    if (!QVXCreateFolders(FolderOf(m_filePath), reason))
    {
        ReportWriteFailure(reason);
        return false;
    }
    // flock needs no write access, so any user of the machine can take it.
    int descriptor = open(m_lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        ReportWriteFailure(ErrnoText());
        return false;
    }
    while (flock(descriptor, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            ReportWriteFailure(ErrnoText());
            close(descriptor);
            return false;
        }
    }
    m_lockDescriptor = descriptor;
    return true;
}

void QVXSettingsHive::ReleaseFileLock()
{
    if (m_lockDescriptor < 0)
        return;
    flock(m_lockDescriptor, LOCK_UN);
    close(m_lockDescriptor);
    m_lockDescriptor = -1;
}

void QVXSettingsHive::ReportWriteFailure(const std::string& reason)
{
    m_lastError = "Cannot write the settings file " + m_filePath + ": " + reason + ".";
    if (!m_folderHint.empty())
        m_lastError += " Set " + m_folderHint + " to a folder this user can write.";
    if (m_writeFailureReported)
        return;
    m_writeFailureReported = true;
    m_pendingMessages.push_back(m_lastError);
}

// Writes a temporary file in the same folder, syncs it and renames it over the old one, so a
// reader sees either the old contents or the new, never a part. The caller holds the file lock,
// which also keeps two writers off the same temporary name.
bool QVXSettingsHive::WriteFile()
{
    std::ostringstream text;
    text << hiveHeader << "\n";
    for (const auto& [folded, key] : m_keys)
    {
        // The reader skips a key without a path; none is written.
        if (key.path.empty())
            continue;
        text << "\n[" << key.path << "]\n";
        for (const NamedValue& entry : key.values)
            text << Quote(entry.name) << "=" << FormatValue(entry.value) << "\n";
    }

    std::string temporary = m_filePath + ".tmp";
    // A person's own settings can name a patient (the file a report is
    // printed to): that file is its owner's alone. The machine's settings
    // are every technician's at the cart.
    const bool ownerOnly = m_filePath == QVXUserConfigFolder() + "user.reg";
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          ownerOnly ? QVXPatientFileMode : 0644);
    if (descriptor < 0)
    {
        ReportWriteFailure(ErrnoText());
        return false;
    }
    // The mode given to open counts only for a file it creates, so a temporary file left from
    // before is restricted here, before any setting is written into it.
    bool written = (!ownerOnly || QVXRestrictToOwner(descriptor)) && WriteAll(descriptor, text.str()) &&
                   fsync(descriptor) == 0;
    std::string reason = written ? std::string() : ErrnoText();
    close(descriptor);
    if (!written || std::rename(temporary.c_str(), m_filePath.c_str()) != 0)
    {
        if (reason.empty())
            reason = ErrnoText();
        unlink(temporary.c_str());
        ReportWriteFailure(reason);
        return false;
    }
    SyncFolder(FolderOf(m_filePath));

    struct stat status
    {
    };
    if (stat(m_filePath.c_str(), &status) == 0)
    {
        TakeIdentity(status, m_identity);
    }
    m_lastError.clear();
    m_writeFailureReported = false;
    return true;
}

// Runs change, which edits m_keys and returns whether it did anything. Outside a batch the order
// is lock, reload, change, write, unlock, so the edit is made on the latest contents and settings
// saved by another process are not lost. True then means that the write succeeded or nothing had
// to be written.
template <typename Change> bool QVXSettingsHive::Modify(Change change)
{
    // Declared before the guard, so it is destroyed after the guard has released the mutex;
    // swapping the two lines would end it with the mutex still held.
    MessagesAfterUnlock messages(*this);
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_batchDepth > 0)
    {
        // Nothing reaches the file yet: EndBatch writes once for the whole batch, so true here
        // does not mean saved.
        if (change())
            m_batchDirty = true;
        return !m_readFailed;
    }
    if (!AcquireFileLock())
        return false;
    ReloadLocked(); // another process may have written since we last read
    if (m_readFailed)
    {
        ReleaseFileLock();
        return false;
    }

    bool changed = change();
    bool written = !changed || WriteFile();
    ReleaseFileLock();
    if (!written)
        m_loaded = false; // memory holds a change the file does not
    return written;
}

// Keeps the mutex until the matching EndBatch, so both must run on the same thread. The mutex is
// recursive, which lets that thread query and change the hive meanwhile. Nested batches only raise
// the depth.
void QVXSettingsHive::BeginBatch()
{
    m_mutex.lock();
    if (m_batchDepth++ > 0)
        return;
    AcquireFileLock();
    ReloadLocked();
    m_batchDirty = false;
}

void QVXSettingsHive::EndBatch()
{
    if (--m_batchDepth == 0)
    {
        if (m_batchDirty)
        {
            if (m_lockDescriptor < 0 || m_readFailed || !WriteFile())
                m_loaded = false; // memory holds changes the file does not
        }
        m_batchDirty = false;
        ReleaseFileLock();
    }
    // Read while the mutex is still held, as another thread may start a batch right after the
    // unlock.
    const bool outermost = m_batchDepth == 0;
    m_mutex.unlock();
    if (outermost)
        ShowPendingMessages();
}

void QVXSettingsHive::ShowPendingMessages()
{
    // Shown only once the lock is released: another program must never wait
    // on the settings while a dialog waits for the user.
    std::vector<std::string> texts;
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        // Inside a batch the mutex is still held, so the texts wait for the outermost EndBatch.
        if (m_batchDepth > 0)
            return;
        texts.swap(m_pendingMessages);
    }
    for (const std::string& text : texts)
        QVXMessageBox(text, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

QVXSettingsHive::Batch::Batch(QVXSettingsHive& hive) : m_hive(hive)
{
    m_hive.BeginBatch();
}

QVXSettingsHive::Batch::~Batch()
{
    m_hive.EndBatch();
}

bool QVXSettingsHive::KeyExists(const std::string& keyPath)
{
    MessagesAfterUnlock messages(*this);
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    RefreshLocked();
    return FindKey(keyPath) != nullptr;
}

bool QVXSettingsHive::CreateKey(const std::string& keyPath)
{
    if (!IsUsableKeyPath(keyPath))
        return false;
    // Spares the file lock and a reload when the key is there. The check inside Modify is still
    // needed, as another process may create the key in between.
    if (KeyExists(keyPath))
        return true;
    return Modify(
        [&]
        {
            bool existed = FindKey(keyPath) != nullptr;
            EnsureKey(keyPath);
            return !existed;
        });
}

bool QVXSettingsHive::DeleteKey(const std::string& keyPath)
{
    std::string folded = Fold(NormalizePath(keyPath));
    if (folded.empty())
        return false;
    return Modify(
        [&]
        {
            bool removed = false;
            for (auto entry = m_keys.begin(); entry != m_keys.end();)
            {
                // The added backslash limits the match to descendants: deleting "a\b" also takes
                // "a\b\c" but leaves "a\bc".
                if (entry->first == folded || entry->first.rfind(folded + "\\", 0) == 0)
                {
                    entry = m_keys.erase(entry);
                    removed = true;
                }
                else
                {
                    ++entry;
                }
            }
            return removed;
        });
}

bool QVXSettingsHive::QueryValue(const std::string& keyPath, const std::string& name, QVXSettingsValue& value)
{
    MessagesAfterUnlock messages(*this);
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    RefreshLocked();
    Key* key = FindKey(keyPath);
    if (key == nullptr)
        return false;
    std::string folded = Fold(name);
    for (const NamedValue& entry : key->values)
    {
        if (Fold(entry.name) == folded)
        {
            value = entry.value;
            return true;
        }
    }
    return false;
}

bool QVXSettingsHive::SetValue(const std::string& keyPath, const std::string& name,
                               const QVXSettingsValue& value)
{
    if (!IsUsableKeyPath(keyPath))
        return false;
    return Modify(
        [&]
        {
            Key& key = EnsureKey(keyPath);
            std::string folded = Fold(name);
            for (NamedValue& entry : key.values)
            {
                if (Fold(entry.name) == folded)
                {
                    // Reporting no change spares the rewrite. The key cannot be new here, since it
                    // already holds the name, so nothing made by EnsureKey goes unsaved.
                    if (entry.value == value)
                        return false;
                    entry.value = value;
                    return true;
                }
            }
            key.values.push_back({name, value});
            return true;
        });
}

bool QVXSettingsHive::DeleteValue(const std::string& keyPath, const std::string& name)
{
    return Modify(
        [&]
        {
            // A missing key or name counts as no change, so the deletion succeeds without a write.
            Key* key = FindKey(keyPath);
            if (key == nullptr)
                return false;
            std::string folded = Fold(name);
            auto removed =
                std::remove_if(key->values.begin(), key->values.end(),
                               [&](const NamedValue& entry) { return Fold(entry.name) == folded; });
            bool changed = removed != key->values.end();
            key->values.erase(removed, key->values.end());
            return changed;
        });
}

std::vector<std::string> QVXSettingsHive::ValueNames(const std::string& keyPath)
{
    MessagesAfterUnlock messages(*this);
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    RefreshLocked();
    std::vector<std::string> names;
    if (Key* key = FindKey(keyPath))
        for (const NamedValue& entry : key->values)
            names.push_back(entry.name);
    return names;
}

std::vector<std::string> QVXSettingsHive::SubKeyNames(const std::string& keyPath)
{
    MessagesAfterUnlock messages(*this);
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    RefreshLocked();
    // The trailing backslash leaves out the key itself and names that merely begin alike. For "A"
    // the prefix is "a\", so "a\b" is listed and "a\b\c", with a further separator, is not.
    std::string prefix = Fold(NormalizePath(keyPath)) + "\\";
    std::vector<std::string> names;
    // The prefix is measured on the folded text but cut from the original spelling, which needs
    // folding to keep the length of the text.
    for (const auto& [folded, key] : m_keys)
        if (folded.rfind(prefix, 0) == 0 && folded.find('\\', prefix.size()) == std::string::npos)
            names.push_back(key.path.substr(prefix.size()));
    return names;
}

std::string QVXSettingsHive::LastError()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    return m_lastError;
}

namespace
{
std::mutex hivesMutex;
std::shared_ptr<QVXSettingsHive> machineHive;
std::shared_ptr<QVXSettingsHive> userHive;
} // namespace

// Made on the first call, under a mutex, so threads that arrive together share one hive and its
// in-process lock. The returned pointer keeps the hive alive across QVXResetSettingsHives.
std::shared_ptr<QVXSettingsHive> QVXMachineSettings()
{
    std::lock_guard<std::mutex> lock(hivesMutex);
    if (!machineHive)
        machineHive = std::make_shared<QVXSettingsHive>(QVXDataHome() + "machine.reg", "QVX_HOME");
    return machineHive;
}

std::shared_ptr<QVXSettingsHive> QVXUserSettings()
{
    std::lock_guard<std::mutex> lock(hivesMutex);
    if (!userHive)
        userHive = std::make_shared<QVXSettingsHive>(QVXUserConfigFolder() + "user.reg", "XDG_CONFIG_HOME");
    return userHive;
}

// Drops only the two shared pointers: callers that still hold one keep using the old hive, and the
// next request builds a new one with its path worked out afresh.
void QVXResetSettingsHives()
{
    std::lock_guard<std::mutex> lock(hivesMutex);
    machineHive.reset();
    userHive.reset();
}
