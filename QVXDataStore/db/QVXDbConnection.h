#pragma once

#include "QVXDbConnectionSettings.h"
#include "QVXDbDialect.h"
#include "QVXDbErrorKind.h"
#include "QVXDbValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVXDbDriver;

// One open database on either backend. Nothing here throws: every
// operation answers whether it worked, and GetLastError keeps the backend's
// message of the last error on this connection (statements and recordsets
// made from it report there too).
//
// Transactions nest: the outermost BeginTransaction opens a transaction,
// each further one a savepoint inside it. Once any operation fails inside a
// level, committing that level rolls it back and fails.
class QVXDbConnection
{
public:
    QVXDbConnection();
    ~QVXDbConnection();
    QVXDbConnection(const QVXDbConnection&) = delete;
    QVXDbConnection& operator=(const QVXDbConnection&) = delete;

    bool Open(const QVXDbConnectionSettings& settings);
    // Opens with a password the user gave (PostgreSQL; SQLite ignores it).
    // A refused login leaves GetLastErrorKind() LoginRefused.
    bool OpenAsLogin(const QVXDbConnectionSettings& settings, const std::string& password);
    // Rolls back what is not committed.
    void Close();
    bool IsOpen() const;
    // Open, and the database still answers.
    bool IsConnected();
    QVXDbBackend GetBackend() const { return m_backend; }
    const QVXDbDialect& GetDialect() const;

    // One statement with `?` placeholders and one value for each.
    bool Execute(const std::string& sql, const std::vector<QVXDbValue>& parameters = {});
    // An INSERT into a table whose key column the database fills; gives the
    // new key back.
    bool ExecuteInsert(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                       const std::string& keyColumn, int64_t& newKey);
    // Statements of the program's own (schema scripts), separated by
    // semicolons, without values.
    bool ExecuteScript(const std::string& sql);
    // Rows inserted, changed or deleted by the last Execute.
    int64_t GetChangedRows() const { return m_changedRows; }

    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    int GetTransactionDepth() const;

    // VersionID of the first row of table Version; -1 when none can be read.
    int32_t GetDatabaseVersion();

    const std::string& GetLastError() const;
    // The kind of that error: a unique-key violation or another; None
    // before any.
    QVXDbErrorKind GetLastErrorKind() const;
    // Keeps a message of the caller's as the last error; inside a
    // transaction this counts as a failure of its innermost level.
    void SetLastError(const std::string& message);

    // For statements and recordsets.
    const std::shared_ptr<QVXDbDriver>& GetDriver() const { return m_driver; }

private:
    bool FailNotOpen();

    QVXDbBackend m_backend = QVXDbBackend::SQLite;
    std::shared_ptr<QVXDbDriver> m_driver;
    int64_t m_changedRows = 0;
    std::string m_lastError;
};
