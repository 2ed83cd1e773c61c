#pragma once

#include "QVXDbConnectionSettings.h"

#include <string>
#include <utility>
#include <vector>

class QVXDbConnection;
class QVXDbRow;

// The kinds of database the data store opens. A study database is a
// patient database. The query database exists only on a PostgreSQL server.
enum class QVXDbDatabaseKind
{
    Patient,
    Audit,
    Query
};

// One step of a database's schema: statements of the program's own, applied
// once and recorded in the database's revision table (QVXSchemaRevision).
// The version numbers the data store checks (table Version) are part of the
// first revision and do not change with later ones.
struct QVXSchemaRevision
{
    QVXSchemaRevision() = default;
    QVXSchemaRevision(int number, std::string what, std::string statements, std::string standingInTheWay = {},
                      std::string standingInTheWayMessage = {},
                      std::string (*describeStandingInTheWay)(const QVXDbRow&) = nullptr)
        : revision(number), description(std::move(what)), script(std::move(statements)),
          blockers(std::move(standingInTheWay)), blockersMessage(std::move(standingInTheWayMessage)),
          describeBlocker(describeStandingInTheWay)
    {
    }

    int revision = 0;
    std::string description;
    std::string script;
    // A query naming each row that stands in the revision's way (empty: none
    // can). Rows found are reported with the message, once per program start
    // and only after the schema's transaction has ended, and left as they
    // are; the revision and those after it wait for a later open.
    std::string blockers;
    std::string blockersMessage;
    // The line for one row of that query; without it, its first column.
    std::string (*describeBlocker)(const QVXDbRow& row) = nullptr;
};

// What the revision that makes visit keys unique reports when some are not,
// before one line per visit stored more than once.
inline constexpr const char* QVXDuplicateVisitKeysMessage =
    "Some visits are stored more than once; nothing was deleted. To keep one of each, open Delete Patients "
    "in StravoTools, select all but one of a visit's identical rows and click Delete. Until then, nothing "
    "stops a visit from being stored twice again.\n\nPatient ID, name, visit date and time:";

// One line of that report: the patient's ID and name and the visit's date
// and time as the visit lists show them, and how many copies there are.
std::string QVXDescribeDuplicateVisit(const QVXDbRow& row);

// The revisions of one kind of database on one backend, in order; empty
// where that database does not exist on the backend.
const std::vector<QVXSchemaRevision>& GetSchemaRevisions(QVXDbBackend backend, QVXDbDatabaseKind kind);

// Brings the open database up to the newest revision of its kind: every
// revision not yet recorded is applied, in order, in one transaction with
// its record, so a failure leaves the database as it was. Applying again
// changes nothing. Must not be called inside a transaction.
bool ApplySchemaRevisions(QVXDbConnection& connection, QVXDbDatabaseKind kind);
bool ApplySchemaRevisions(QVXDbConnection& connection, const std::vector<QVXSchemaRevision>& revisions);

// The revisions recorded in the database, ascending; empty when it has
// none (or no revision table yet).
std::vector<int> GetAppliedSchemaRevisions(QVXDbConnection& connection);
