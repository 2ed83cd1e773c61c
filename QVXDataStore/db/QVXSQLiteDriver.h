#pragma once

#include "QVXDbDriver.h"

struct sqlite3;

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

private:
    // The kind of the handle's last error.
    QVXDbErrorKind ErrorKind() const;
    bool ApplyConnectionSettings(const QVXDbConnectionSettings& settings);
    bool ReadPragma(const std::string& sql, std::string& answer);

    sqlite3* m_database = nullptr;
};
