#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The settings store that stands in for the registry: one readable UTF-8
// text file per hive, keys and value names matched without regard to case
// (the case given first is kept), typed values.
//
// Every change takes an exclusive lock on a separate lock file, re-reads the
// hive, writes a temporary file, syncs it and renames it into place, so that
// concurrent writers never lose each other's changes and a power cut leaves
// the old or the new file. A hive that fails to parse is moved aside,
// reported, and read as empty.

enum QVX_SETTINGS_TYPE
{
    QVX_REG_NONE = 0,
    QVX_REG_SZ = 1,
    QVX_REG_BINARY = 3,
    QVX_REG_DWORD = 4,
};

struct QVXSettingsValue
{
    QVX_SETTINGS_TYPE type = QVX_REG_NONE;
    uint32_t dword = 0;
    std::string text;
    std::vector<uint8_t> bytes;

    static QVXSettingsValue DWord(uint32_t value);
    static QVXSettingsValue String(std::string value);
    static QVXSettingsValue Binary(std::vector<uint8_t> value);

    bool operator==(const QVXSettingsValue& other) const;
};

class QVXSettingsHive
{
public:
    // folderHint names what chooses the hive's folder ("QVX_HOME"); write
    // errors tell the user to change it.
    explicit QVXSettingsHive(std::string filePath, std::string folderHint = std::string());
    ~QVXSettingsHive();
    QVXSettingsHive(const QVXSettingsHive&) = delete;
    QVXSettingsHive& operator=(const QVXSettingsHive&) = delete;

    const std::string& FilePath() const { return m_filePath; }

    bool KeyExists(const std::string& keyPath);
    // Creates the key and its missing parents.
    bool CreateKey(const std::string& keyPath);
    // Removes the key, its values and its subkeys.
    bool DeleteKey(const std::string& keyPath);

    bool QueryValue(const std::string& keyPath, const std::string& name, QVXSettingsValue& value);
    // Creates the key when it is missing.
    bool SetValue(const std::string& keyPath, const std::string& name, const QVXSettingsValue& value);
    bool DeleteValue(const std::string& keyPath, const std::string& name);

    std::vector<std::string> ValueNames(const std::string& keyPath);
    std::vector<std::string> SubKeyNames(const std::string& keyPath);

    // Text of the last failed write, empty after a successful one.
    std::string LastError();

    // Holds the hive's lock over several changes and writes the file once,
    // when the outermost batch of this hive ends.
    class Batch
    {
    public:
        explicit Batch(QVXSettingsHive& hive);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QVXSettingsHive& m_hive;
    };

private:
    struct NamedValue
    {
        std::string name;
        QVXSettingsValue value;
    };
    struct Key
    {
        std::string path;
        std::vector<NamedValue> values;
    };
    using KeyMap = std::map<std::string, Key>;

    struct FileIdentity
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified = {};
        bool operator==(const FileIdentity& other) const;
    };

    enum class ReadResult
    {
        Read,
        Corrupt,
        Unreadable,
    };
    // Shows the messages collected under the lock once it is released.
    struct MessagesAfterUnlock
    {
        QVXSettingsHive& hive;
        explicit MessagesAfterUnlock(QVXSettingsHive& owner) : hive(owner) {}
        ~MessagesAfterUnlock() { hive.ShowPendingMessages(); }
    };

    void RefreshLocked();
    void ReloadLocked();
    ReadResult ReadFile(KeyMap& keys, FileIdentity& identity, std::string& error);
    void QuarantineCorrupt(const std::string& reason, const FileIdentity& corruptFile);
    void ShowPendingMessages();
    static bool IsUsableKeyPath(const std::string& keyPath);
    bool AcquireFileLock();
    void ReleaseFileLock();
    bool WriteFile();
    template <typename Change> bool Modify(Change change);
    void BeginBatch();
    void EndBatch();
    void ReportWriteFailure(const std::string& reason);

    static std::string Fold(const std::string& text);
    static std::string NormalizePath(const std::string& keyPath);
    Key* FindKey(const std::string& keyPath);
    Key& EnsureKey(const std::string& keyPath);
    static Key& EnsureKeyIn(KeyMap& keys, const std::string& keyPath);

    std::string m_filePath;
    std::string m_lockPath;
    std::string m_folderHint;
    std::recursive_mutex m_mutex;
    KeyMap m_keys;
    FileIdentity m_identity;
    bool m_loaded = false;
    int m_lockDescriptor = -1;
    int m_batchDepth = 0;
    bool m_batchDirty = false;
    bool m_writeFailureReported = false;
    bool m_readFailed = false;
    std::vector<std::string> m_pendingMessages;
    std::string m_lastError;
};

// The machine hive ($QVX_HOME/machine.reg) and the user hive
// ($XDG_CONFIG_HOME/Velorant/user.reg) of this process.
std::shared_ptr<QVXSettingsHive> QVXMachineSettings();
std::shared_ptr<QVXSettingsHive> QVXUserSettings();

// Forgets both hives so that the next call resolves their paths again from
// the environment (tests that change QVX_HOME).
void QVXResetSettingsHives();
