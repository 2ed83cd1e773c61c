#pragma once

#include "QVXDbDriver.h"

struct pg_conn;
struct pg_result;

// A site's shared server, reached through libpq. Values travel as typed
// parameters (numbers and blobs in binary form), results come back as text.
class QVXPostgreSQLDriver : public QVXDbDriver
{
public:
    QVXPostgreSQLDriver() : QVXDbDriver(QVXDbBackend::PostgreSQL) {}
    ~QVXPostgreSQLDriver() override;

    bool Open(const QVXDbConnectionSettings& settings) override;
    // A refused login is recorded as QVXDbErrorKind::LoginRefused, told by
    // the server's SQL state.
    bool OpenAsLogin(const QVXDbConnectionSettings& settings, const std::string& password) override;
    void Close() override;
    bool IsOpen() const override { return m_connection != nullptr; }
    bool IsConnected() override;
    std::unique_ptr<QVXDbCursor> Prepare(const std::string& sql) override;
    bool ExecuteScript(const std::string& sql) override;
    bool IsInTransaction() const override;

    pg_conn* Handle() const { return m_connection; }
    // Records the server's message for a failed result (or the
    // connection's, without one).
    void RecordResultError(const pg_result* result);

private:
    pg_conn* m_connection = nullptr;
};
