#include "QVXDbMigrations.h"

#include "QVXDbConnection.h"
#include "QVXDbStatement.h"
#include "QVXFormat.h"
#include "QVXSchemaScripts.h"
#include "QVXUIHooks.h"

#include <algorithm>
#include <set>

namespace
{
const std::string& RevisionTableScript(QVXDbBackend backend)
{
    return backend == QVXDbBackend::SQLite ? SQLiteRevisionTableScript() : PostgreSQLRevisionTableScript();
}

bool ReadAppliedRevisions(QVXDbConnection& connection, std::set<int>& applied)
{
    QVXDbStatement statement(connection, "SELECT Revision FROM QVXSchemaRevision ORDER BY Revision");
    if (!statement.IsPrepared())
        return false;
    QVXDbStepResult step = statement.Step();
    for (; step == QVXDbStepResult::Row; step = statement.Step())
        applied.insert(statement.GetInt32("Revision"));
    return step == QVXDbStepResult::Done && !statement.Failed();
}

// The rows the query names, one text each.
bool ReadBlockers(QVXDbConnection& connection, const std::string& query, std::vector<std::string>& found)
{
    QVXDbStatement statement(connection, query);
    if (!statement.IsPrepared())
        return false;
    QVXDbStepResult step = statement.Step();
    for (; step == QVXDbStepResult::Row; step = statement.Step())
        found.push_back(statement.GetText(statement.GetFieldName(0)));
    return step == QVXDbStepResult::Done && !statement.Failed();
}

// Records the failure with the backend's message and ends the transaction.
bool Fail(QVXDbConnection& connection, const std::string& what)
{
    std::string message = what + connection.GetLastError();
    connection.RollbackTransaction();
    connection.SetLastError(message);
    return false;
}
} // namespace

const std::vector<QVXSchemaRevision>& GetSchemaRevisions(QVXDbBackend backend, QVXDbDatabaseKind kind)
{
    return backend == QVXDbBackend::SQLite ? SQLiteSchemaRevisions(kind) : PostgreSQLSchemaRevisions(kind);
}

bool ApplySchemaRevisions(QVXDbConnection& connection, QVXDbDatabaseKind kind)
{
    const std::vector<QVXSchemaRevision>& revisions = GetSchemaRevisions(connection.GetBackend(), kind);
    if (revisions.empty())
    {
        connection.SetLastError("This kind of database does not exist on this database system.");
        return false;
    }
    return ApplySchemaRevisions(connection, revisions);
}

bool ApplySchemaRevisions(QVXDbConnection& connection, const std::vector<QVXSchemaRevision>& revisions)
{
    if (!connection.IsOpen())
    {
        connection.SetLastError("The database is not open.");
        return false;
    }
    if (connection.GetTransactionDepth() != 0)
    {
        connection.SetLastError("The schema cannot change inside a transaction.");
        return false;
    }
    if (!connection.BeginTransaction())
        return false;
    const QVXDbDialect& dialect = connection.GetDialect();
    if (!dialect.SchemaLock().empty() && !connection.Execute(dialect.SchemaLock()))
        return Fail(connection, "Cannot lock the schema: ");
    if (!connection.ExecuteScript(RevisionTableScript(connection.GetBackend())))
        return Fail(connection, "Cannot create the revision table: ");
    std::set<int> applied;
    if (!ReadAppliedRevisions(connection, applied))
        return Fail(connection, "Cannot read the applied revisions: ");

    std::vector<const QVXSchemaRevision*> ordered;
    for (const QVXSchemaRevision& revision : revisions)
        ordered.push_back(&revision);
    std::sort(ordered.begin(), ordered.end(),
              [](const QVXSchemaRevision* left, const QVXSchemaRevision* right)
              { return left->revision < right->revision; });
    for (const QVXSchemaRevision* revision : ordered)
    {
        if (applied.count(revision->revision) != 0)
            continue;
        std::string what = QVXFormat("Schema revision %d failed: ", revision->revision);
        if (!revision->blockers.empty())
        {
            std::vector<std::string> found;
            if (!ReadBlockers(connection, revision->blockers, found))
                return Fail(connection, what);
            if (!found.empty())
            {
                // The rows are the users' data: they are named, never
                // changed, and the revision waits for them.
                std::string message = revision->blockersMessage;
                for (const std::string& line : found)
                    message += "\n" + line;
                QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
                break;
            }
        }
        if (!connection.ExecuteScript(revision->script))
            return Fail(connection, what);
        std::string record =
            "INSERT INTO QVXSchemaRevision (Revision, Description, AppliedAt) VALUES (?, ?, " +
            dialect.CurrentLocalTime() + ")";
        if (!connection.Execute(
                record, {QVXDbValue::Int32(revision->revision), QVXDbValue::Text(revision->description)}))
            return Fail(connection, what);
        applied.insert(revision->revision);
    }
    if (!connection.CommitTransaction())
    {
        connection.SetLastError("Cannot commit the schema: " + connection.GetLastError());
        return false;
    }
    return true;
}

std::vector<int> GetAppliedSchemaRevisions(QVXDbConnection& connection)
{
    std::set<int> applied;
    if (!ReadAppliedRevisions(connection, applied))
        return {};
    return std::vector<int>(applied.begin(), applied.end());
}
