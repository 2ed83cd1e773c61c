/*
 * Keeps nested transactions as a stack: the bottom entry is the real transaction, those above it
 * are savepoints. BeginTransaction pushes an entry once its SQL has run; CommitTransaction and
 * RollbackTransaction take the top one off, so calls must pair up from the inside out. RecordError
 * marks the top entry failed, and the commit of that entry reads the mark and rolls back.
 */
#include "QVXDbDriver.h"

QVXDbCursor::~QVXDbCursor() = default;

QVXDbDriver::~QVXDbDriver() = default;

void QVXDbDriver::RecordError(const std::string& message, QVXDbErrorKind kind)
{
    m_lastError = message;
    m_lastErrorKind = kind;
    // Only a level's first failure is kept for CommitTransaction to report; m_lastError still
    // follows the newest.
    if (!m_levels.empty() && !m_levels.back().failed)
    {
        m_levels.back().failed = true;
        m_levels.back().failure = message;
        m_levels.back().failureKind = kind;
    }
}

std::string QVXDbDriver::SavepointName(size_t level) const
{
    return "qvx_level_" + std::to_string(level);
}

bool QVXDbDriver::RunControl(const std::string& sql)
{
    // A control statement's own error must not mark the level it ends.
    std::vector<Level> levels;
    levels.swap(m_levels);
    bool succeeded = ExecuteScript(sql);
    m_levels.swap(levels);
    return succeeded;
}

void QVXDbDriver::PopLevel()
{
    if (!m_levels.empty())
        m_levels.pop_back();
}

bool QVXDbDriver::BeginTransaction()
{
    if (!IsOpen())
    {
        SetLastError("The database is not open.");
        return false;
    }
    // The depth before the push names the savepoint: with one level open it is qvx_level_1, which
    // commit and rollback find again as size 2 minus 1.
    std::string sql =
        m_levels.empty() ? m_dialect.BeginTransaction() : "SAVEPOINT " + SavepointName(m_levels.size());
    if (!RunControl(sql))
        return false;
    m_levels.push_back(Level());
    return true;
}

bool QVXDbDriver::CommitTransaction()
{
    if (m_levels.empty())
    {
        SetLastError("No transaction is open.");
        return false;
    }
    if (m_levels.back().failed)
    {
        // Copied first: the rollback pops the level that holds them and may replace the last
        // error.
        std::string failure = m_levels.back().failure;
        QVXDbErrorKind failureKind = m_levels.back().failureKind;
        RollbackTransaction();
        // Set without marking a level, so an outer transaction can go on after its inner one
        // failed.
        SetLastError("The transaction was rolled back after an error: " + failure, failureKind);
        return false;
    }
    bool outermost = m_levels.size() == 1;
    std::string sql = outermost ? "COMMIT" : "RELEASE SAVEPOINT " + SavepointName(m_levels.size() - 1);
    if (!RunControl(sql))
    {
        std::string failure = m_lastError;
        QVXDbErrorKind failureKind = m_lastErrorKind;
        RollbackTransaction();
        SetLastError(failure, failureKind);
        return false;
    }
    PopLevel();
    return true;
}

bool QVXDbDriver::RollbackTransaction()
{
    if (m_levels.empty())
    {
        SetLastError("No transaction is open.");
        return false;
    }
    if (!IsOpen() || !IsInTransaction())
    {
        // The backend has already ended the whole transaction (a closed
        // connection, or SQLite after a disk error): every level is gone, and
        // the outer ones can no longer commit.
        PopLevel();
        for (Level& level : m_levels)
        {
            if (!level.failed)
            {
                level.failed = true;
                level.failure = "The transaction was ended by the database.";
            }
        }
        return true;
    }
    bool succeeded = true;
    if (m_levels.size() == 1)
    {
        succeeded = RunControl("ROLLBACK");
    }
    else
    {
        std::string name = SavepointName(m_levels.size() - 1);
        // ROLLBACK TO undoes the work but leaves the savepoint in place, so it is released as
        // well.
        succeeded = RunControl("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    }
    PopLevel();
    return succeeded;
}
