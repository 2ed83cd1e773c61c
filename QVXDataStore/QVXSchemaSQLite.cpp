#include "QVXSchemaScripts.h"

// Date-times are fixed-width text "YYYY-MM-DD HH:MM:SS", so that they sort
// and compare as times. SQLite does not hold SMALLINT to 16 bits: every such
// column checks its range, so that a value out of range fails as it does on
// PostgreSQL.

const std::string& SQLiteRevisionTableScript()
{
    static const std::string script = R"sql(
CREATE TABLE IF NOT EXISTS QVXSchemaRevision (
    Revision INTEGER NOT NULL PRIMARY KEY,
    Description TEXT NOT NULL DEFAULT '',
    AppliedAt TEXT NOT NULL
);
)sql";
    return script;
}

const std::vector<QVXSchemaRevision>& SQLiteSchemaRevisions(QVXDbDatabaseKind kind)
{
    static const std::vector<QVXSchemaRevision> patient = {
        {1, "Version table; alarm sets and their alarms", R"sql(
CREATE TABLE Version (
    VersionID INTEGER NOT NULL
);
INSERT INTO Version (VersionID) VALUES (600);

CREATE TABLE AlarmSet (
    AlarmSetGUID TEXT NOT NULL PRIMARY KEY,
    AlarmSetName TEXT NOT NULL DEFAULT '',
    AlarmSetDeleted INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Alarm (
    AlarmID INTEGER PRIMARY KEY AUTOINCREMENT,
    AlarmSetGUID TEXT NOT NULL REFERENCES AlarmSet (AlarmSetGUID) ON DELETE CASCADE,
    AlarmIndex INTEGER NOT NULL DEFAULT 0,
    AlarmLabel TEXT NOT NULL DEFAULT '',
    AlarmParamsDefID SMALLINT NOT NULL DEFAULT 0 CHECK (AlarmParamsDefID BETWEEN -32768 AND 32767),
    AlarmLimitsToCheck INTEGER NOT NULL DEFAULT 0,
    AlarmMinLimit REAL NOT NULL DEFAULT 0,
    AlarmMaxLimit REAL NOT NULL DEFAULT 0,
    AlarmSoundFile TEXT NOT NULL DEFAULT ''
);
CREATE INDEX AlarmBySetAndIndex ON Alarm (AlarmSetGUID, AlarmIndex);
)sql"},
    };
    static const std::vector<QVXSchemaRevision> audit = {
        {1, "Version table", R"sql(
CREATE TABLE Version (
    VersionID INTEGER NOT NULL
);
INSERT INTO Version (VersionID) VALUES (500);
)sql"},
    };
    // The query database lives only on the shared server.
    static const std::vector<QVXSchemaRevision> none;
    switch (kind)
    {
    case QVXDbDatabaseKind::Patient:
        return patient;
    case QVXDbDatabaseKind::Audit:
        return audit;
    case QVXDbDatabaseKind::Query:
        break;
    }
    return none;
}
