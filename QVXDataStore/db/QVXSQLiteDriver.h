#pragma once

#include "QVXDbDriver.h"

#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The embedded backend: one file per database, written through a
// write-ahead log and synced in full, with foreign keys enforced.
class QVXSQLiteDriver : public QVXDbDriver
{
public:
    QVXSQLiteDriver() : QVXDbDriver(QVXDbBackend::SQLite) {}
    ~QVXSQLiteDriver() override;

    bool Open(const QVXDbConnectionSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_database != nullptr; }
    std::unique_ptr<QVXDbCursor> Prepare(const std::string& sql) override;
    bool ExecuteScript(const std::string& sql) override;
    int64_t GetLastInsertId() const override;
    bool IsInTransaction() const override;

    // The backend's message for its last error, for the cursors.
    void RecordBackendError(const std::string& context);
    sqlite3* Handle() const { return m_database; }
    // A cursor's statement, reset, kept for the next Prepare of the same
    // text, or finalised when the connection it belongs to is gone.
    void ReleaseStatement(const std::string& sql, sqlite3_stmt* statement, uint64_t generation);

private:
    void FinalizeIdleStatements();

    // The kind of the handle's last error.
    QVXDbErrorKind ErrorKind() const;
    bool ApplyConnectionSettings(const QVXDbConnectionSettings& settings);
    // Before opening a file that is there but holds no database (no byte, or
    // a header without a table): a database is made in it only where the
    // settings allow one to be made.
    bool MakeInEmptyFile(const std::string& path, bool createIfMissing);
    bool ReadPragma(const std::string& sql, std::string& answer);

    sqlite3* m_database = nullptr;
    // Rows of one table are written by the same few statements: preparing
    // each once per connection spares parsing them for every row.
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> m_idleStatements;
    size_t m_idleCount = 0;
};
