#include "QVXDbMigrations.h"

#include "QVXDbConnection.h"
#include "QVXDbStatement.h"
#include "QVXFormat.h"
#include "QVXPatientVisit.h"
#include "QVXSchemaScripts.h"
#include "QVXShownText.h"
#include "QVXUIHooks.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string_view>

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

// A value of a blocker's row as a person reads it, short and on one line;
// empty for what cannot be shown (a blob, a number that is not finite, a
// missing column). Read without recording an error on the statement.
std::string ShownText(const QVXDbRow& row, std::string_view column)
{
    const QVXDbValue* value = row.GetValue(column);
    if (value == nullptr)
        return std::string();
    switch (value->GetKind())
    {
    case QVXDbValue::Kind::Text:
        return QVXShownText(value->GetText());
    case QVXDbValue::Kind::Integer:
        return std::to_string(value->GetInteger());
    case QVXDbValue::Kind::Double:
        return std::isfinite(value->GetDouble()) ? QVXFormat("%g", value->GetDouble()) : std::string();
    default:
        return std::string();
    }
}

// The rows the query names, one line each. Only the query decides whether
// they were read: a value a line cannot show never fails the open.
bool ReadBlockers(QVXDbConnection& connection, const QVXSchemaRevision& revision,
                  std::vector<std::string>& found)
{
    QVXDbStatement statement(connection, revision.blockers);
    if (!statement.IsPrepared())
        return false;
    QVXDbStepResult step = statement.Step();
    for (; step == QVXDbStepResult::Row; step = statement.Step())
        found.push_back(revision.describeBlocker != nullptr
                            ? revision.describeBlocker(statement)
                            : ShownText(statement, statement.GetFieldName(0)));
    return step == QVXDbStepResult::Done;
}

// Every program opens its databases again and again (the database tools for
// each action): what stands in a revision's way is said once per program
// start and database.
bool FirstReportOf(QVXDbConnection& connection, int revision)
{
    // The database as its server names it: the file, or the server's
    // address, port and database.
    const bool sqlite = connection.GetBackend() == QVXDbBackend::SQLite;
    QVXDbStatement where(connection,
                         sqlite ? "SELECT file AS Place FROM pragma_database_list WHERE name = 'main'"
                                : "SELECT coalesce(host(inet_server_addr()), '') || ':' || "
                                  "coalesce(inet_server_port(), 0) || '/' || current_database() AS Place");
    const std::string place = where.Step() == QVXDbStepResult::Row ? where.GetText("Place") : std::string();
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    return reported.insert(place + "\n" + std::to_string(revision)).second;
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

static bool ApplyRevisionsInOneTransaction(QVXDbConnection& connection,
                                           const std::vector<QVXSchemaRevision>& revisions)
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
    const QVXSchemaRevision* blocked = nullptr;
    std::string blockedMessage;
    for (const QVXSchemaRevision* revision : ordered)
    {
        if (applied.count(revision->revision) != 0)
            continue;
        std::string what = QVXFormat("Schema revision %d failed: ", revision->revision);
        if (!revision->blockers.empty())
        {
            std::vector<std::string> found;
            if (!ReadBlockers(connection, *revision, found))
                return Fail(connection, what);
            if (!found.empty())
            {
                // The rows are the users' data: they are named, never
                // changed, and the revision waits for them.
                blocked = revision;
                blockedMessage = revision->blockersMessage;
                for (const std::string& line : found)
                    blockedMessage += "\n" + line;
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
    // Only now: the schema lock would keep every other program out for as
    // long as the message stays up.
    if (blocked != nullptr && FirstReportOf(connection, blocked->revision))
        QVXMessageBox(blockedMessage, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return true;
}

bool ApplySchemaRevisions(QVXDbConnection& connection, const std::vector<QVXSchemaRevision>& revisions)
{
    // An older database may hold a row whose owner another tool took away.
    // SQLite checks references row by row as a revision copies a table it
    // rebuilds: they are checked again only after the revisions, so that
    // such a row stays as it was and never stops the open.
    const bool checksReferences = connection.IsOpen() && connection.GetTransactionDepth() == 0 &&
                                  connection.GetBackend() == QVXDbBackend::SQLite;
    if (checksReferences && !connection.ExecuteScript("PRAGMA foreign_keys = OFF"))
        return false;
    const bool applied = ApplyRevisionsInOneTransaction(connection, revisions);
    if (!checksReferences)
        return applied;
    const std::string failure = connection.GetLastError();
    if (!connection.ExecuteScript("PRAGMA foreign_keys = ON"))
        return false;
    if (!applied)
        connection.SetLastError(failure);
    return applied;
}

std::string QVXDescribeDuplicateVisit(const QVXDbRow& row)
{
    std::string identity = ShownText(row, "PatientIDNum");
    if (identity.empty())
        identity = "(no patient ID)";
    std::string name = ShownText(row, "PatientLastName");
    const std::string given = ShownText(row, "PatientFirstName");
    const std::string middle = ShownText(row, "PatientMidName");
    if (!given.empty() || !middle.empty())
        name += ",";
    for (const std::string* part : {&given, &middle})
    {
        if (!part->empty())
            name += " " + *part;
    }
    if (name.empty())
        name = "(no name)";
    // An older database may hold anything in the column.
    const std::string visitTime = QVXVisitTimeText(row.ReadDateTime("VisitDateTime"));
    std::string line = identity + "   " + name + "   " + visitTime;
    // Copies of one key that differ are listed one by one.
    const QVXDbValue* copies = row.GetValue("Copies");
    if (copies != nullptr && copies->GetKind() == QVXDbValue::Kind::Integer && copies->GetInteger() > 1)
        line += QVXFormat("   (%ld copies)", static_cast<long>(copies->GetInteger()));
    return line;
}

std::vector<int> GetAppliedSchemaRevisions(QVXDbConnection& connection)
{
    std::set<int> applied;
    if (!ReadAppliedRevisions(connection, applied))
        return {};
    return std::vector<int>(applied.begin(), applied.end());
}
