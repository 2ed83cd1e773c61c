#pragma once

#include "QVXDbConnectionSettings.h"
#include "QVXDbCursor.h"
#include "QVXDbDialect.h"
#include "QVXDbErrorKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a backend provides, and what the two share: the last error and the
// nesting of transactions (a transaction, then savepoints inside it).
//
// Any error recorded while a transaction is open marks its innermost level
// failed; committing a failed level rolls it back instead, on both backends
// alike.
class QVXDbDriver
{
public:
    explicit QVXDbDriver(QVXDbBackend backend) : m_dialect(backend) {}
    virtual ~QVXDbDriver();
    QVXDbDriver(const QVXDbDriver&) = delete;
    QVXDbDriver& operator=(const QVXDbDriver&) = delete;

    virtual bool Open(const QVXDbConnectionSettings& settings) = 0;
    // Opens with a password typed by the user, for programs that set up
    // logins. The password is used for this open only and kept nowhere. A
    // backend without logins ignores it.
    virtual bool OpenAsLogin(const QVXDbConnectionSettings& settings, const std::string& password)
    {
        (void)password;
        return Open(settings);
    }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the database still answers; a server may have ended the
    // session while the handle stayed open.
    virtual bool IsConnected() { return IsOpen(); }
    // The statement with `?` placeholders; null on error.
    virtual std::unique_ptr<QVXDbCursor> Prepare(const std::string& sql) = 0;
    // Statements without values, separated by semicolons.
    virtual bool ExecuteScript(const std::string& sql) = 0;
    // The key of the row inserted last, where the backend keeps it.
    virtual int64_t GetLastInsertId() const { return 0; }
    // Whether the backend still has a transaction open.
    virtual bool IsInTransaction() const = 0;

    const QVXDbDialect& GetDialect() const { return m_dialect; }
    const std::string& GetLastError() const { return m_lastError; }
    QVXDbErrorKind GetLastErrorKind() const { return m_lastErrorKind; }
    void RecordError(const std::string& message, QVXDbErrorKind kind = QVXDbErrorKind::Other);
    // Changes whenever the connection opens or closes, so that statements
    // made before can tell they are stale.
    uint64_t GetGeneration() const { return m_generation; }

    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    int GetTransactionDepth() const { return static_cast<int>(m_levels.size()); }

protected:
    void NextGeneration() { ++m_generation; }
    void ForgetTransactions() { m_levels.clear(); }
    // For errors of transaction control itself, which do not mark a level.
    void SetLastError(const std::string& message, QVXDbErrorKind kind = QVXDbErrorKind::Other)
    {
        m_lastError = message;
        m_lastErrorKind = kind;
    }

private:
    struct Level
    {
        bool failed = false;
        std::string failure;
        QVXDbErrorKind failureKind = QVXDbErrorKind::None;
    };

    std::string SavepointName(size_t level) const;
    bool RunControl(const std::string& sql);
    void PopLevel();

    QVXDbDialect m_dialect;
    std::string m_lastError;
    QVXDbErrorKind m_lastErrorKind = QVXDbErrorKind::None;
    uint64_t m_generation = 0;
    std::vector<Level> m_levels;
};
