/*
 * Puts one interface over two database drivers. Opening closes the previous driver and makes a new
 * one for the chosen backend; scripts and transactions are handed to it, while Execute and
 * ExecuteInsert prepare, bind and step a QVXDbStatement made on this connection. Close keeps the
 * driver object, so errors and the dialect are still asked of it afterwards. m_lastError serves
 * only while no driver exists.
 */
#include "QVXDbConnection.h"

#include "QVXDbDriver.h"
#include "QVXDbStatement.h"
#include "QVXPostgreSQLDriver.h"
#include "QVXSQLiteDriver.h"

namespace
{
const char* const notOpen = "The database is not open.";
}

QVXDbConnection::QVXDbConnection() = default;

QVXDbConnection::~QVXDbConnection()
{
    Close();
}

bool QVXDbConnection::Open(const QVXDbConnectionSettings& settings)
{
    Close();
    m_backend = settings.backend;
    if (settings.backend == QVXDbBackend::PostgreSQL)
        m_driver = std::make_shared<QVXPostgreSQLDriver>();
    else
        m_driver = std::make_shared<QVXSQLiteDriver>();
    // The driver stays in place even when this fails, because GetLastError reads the reason from
    // it.
    return m_driver->Open(settings);
}

bool QVXDbConnection::OpenAsLogin(const QVXDbConnectionSettings& settings, const std::string& password)
{
    Close();
    m_backend = settings.backend;
    if (settings.backend == QVXDbBackend::PostgreSQL)
        m_driver = std::make_shared<QVXPostgreSQLDriver>();
    else
        m_driver = std::make_shared<QVXSQLiteDriver>();
    return m_driver->OpenAsLogin(settings, password);
}

void QVXDbConnection::Close()
{
    if (m_driver)
        m_driver->Close();
}

bool QVXDbConnection::IsOpen() const
{
    return m_driver && m_driver->IsOpen();
}

bool QVXDbConnection::IsConnected()
{
    return m_driver && m_driver->IsConnected();
}

const QVXDbDialect& QVXDbConnection::GetDialect() const
{
    // Answers before the first Open, when no driver exists. It is static because the caller gets a
    // reference that must outlive this call.
    static const QVXDbDialect sqliteDialect(QVXDbBackend::SQLite);
    return m_driver ? m_driver->GetDialect() : sqliteDialect;
}

bool QVXDbConnection::Execute(const std::string& sql, const std::vector<QVXDbValue>& parameters)
{
    // Reset first, so that every early return below leaves a count of 0 and not that of an earlier
    // statement.
    m_changedRows = 0;
    QVXDbStatement statement(*this, sql);
    if (!statement.IsPrepared())
        return false;
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        // Placeholders count from 1, the vector from 0: parameters[0] goes to the first `?`.
        if (!statement.Bind(static_cast<int>(index + 1), parameters[index]))
            return false;
    }
    // Rows that the statement gives back are stepped over and dropped. Going on to the end
    // matters, as an error can still turn up after the first row.
    QVXDbStepResult result = statement.Step();
    while (result == QVXDbStepResult::Row)
        result = statement.Step();
    if (result == QVXDbStepResult::Error)
        return false;
    m_changedRows = statement.GetChangedRows();
    return true;
}

bool QVXDbConnection::ExecuteInsert(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                                    const std::string& keyColumn, int64_t& newKey)
{
    newKey = 0;
    m_changedRows = 0;
    if (!IsOpen())
        return FailNotOpen();
    // The column name becomes part of the SQL text, where no placeholder can stand for it, so only
    // a plain identifier is let through.
    if (!QVXDbDialect::IsPlainIdentifier(keyColumn))
    {
        m_driver->RecordError("Invalid key column name \"" + keyColumn + "\".");
        return false;
    }
    // An empty clause means the key is fetched from the driver after the insert; otherwise the
    // insert itself returns it as a row.
    std::string returning = GetDialect().ReturningClause(keyColumn);
    QVXDbStatement statement(*this, sql + returning);
    if (!statement.IsPrepared())
        return false;
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        if (!statement.Bind(static_cast<int>(index + 1), parameters[index]))
            return false;
    }
    QVXDbStepResult result = statement.Step();
    if (result == QVXDbStepResult::Error)
        return false;
    if (returning.empty())
    {
        m_changedRows = statement.GetChangedRows();
        newKey = m_driver->GetLastInsertId();
        return true;
    }
    // The statement ran without an error but returned no row, so there is no key to hand over and
    // the call counts as failed.
    if (result != QVXDbStepResult::Row)
    {
        m_driver->RecordError("The insert gave no new key back.");
        return false;
    }
    // Read while the statement still stands on the returned row; the loop below moves past it.
    newKey = statement.GetInt64(keyColumn);
    if (statement.Failed())
        return false;
    while (result == QVXDbStepResult::Row)
        result = statement.Step();
    m_changedRows = statement.GetChangedRows();
    // An error in a later step still fails the call, although newKey is already set by then.
    // Callers must go by the return value, not by the key.
    return result == QVXDbStepResult::Done;
}

bool QVXDbConnection::ExecuteScript(const std::string& sql)
{
    if (!IsOpen())
        return FailNotOpen();
    return m_driver->ExecuteScript(sql);
}

bool QVXDbConnection::BeginTransaction()
{
    // Only a missing driver is caught here, unlike in ExecuteScript, which also stops at a closed
    // one. A driver that exists is asked in any case and gives its own answer.
    if (!m_driver)
        return FailNotOpen();
    return m_driver->BeginTransaction();
}

bool QVXDbConnection::CommitTransaction()
{
    if (!m_driver)
        return FailNotOpen();
    return m_driver->CommitTransaction();
}

bool QVXDbConnection::RollbackTransaction()
{
    if (!m_driver)
        return FailNotOpen();
    return m_driver->RollbackTransaction();
}

int QVXDbConnection::GetTransactionDepth() const
{
    return m_driver ? m_driver->GetTransactionDepth() : 0;
}

int32_t QVXDbConnection::GetDatabaseVersion()
{
    QVXDbStatement statement(*this, "SELECT VersionID FROM Version" + GetDialect().Limit(1));
    // A failed prepare, an empty table and a failed step all end in the same -1; GetLastError can
    // help tell them apart.
    if (!statement.IsPrepared() || statement.Step() != QVXDbStepResult::Row)
        return -1;
    int32_t version = statement.GetInt32("VersionID");
    return statement.Failed() ? -1 : version;
}

bool QVXDbConnection::FailNotOpen()
{
    SetLastError(notOpen);
    return false;
}

void QVXDbConnection::SetLastError(const std::string& message)
{
    // The message must go where GetLastError will look, and that makes the same choice between
    // driver and m_lastError.
    if (m_driver)
        m_driver->RecordError(message);
    else
        m_lastError = message;
}

const std::string& QVXDbConnection::GetLastError() const
{
    return m_driver ? m_driver->GetLastError() : m_lastError;
}

QVXDbErrorKind QVXDbConnection::GetLastErrorKind() const
{
    if (m_driver)
        return m_driver->GetLastErrorKind();
    // Without a driver there is only a text and no kind, so any message counts as Other.
    return m_lastError.empty() ? QVXDbErrorKind::None : QVXDbErrorKind::Other;
}
