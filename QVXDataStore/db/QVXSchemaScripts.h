#pragma once

#include "QVXDbMigrations.h"

#include <string>
#include <vector>

// The schema of each backend, written out in its own dialect.
const std::string& SQLiteRevisionTableScript();
const std::vector<QVXSchemaRevision>& SQLiteSchemaRevisions(QVXDbDatabaseKind kind);
const std::string& PostgreSQLRevisionTableScript();
const std::vector<QVXSchemaRevision>& PostgreSQLSchemaRevisions(QVXDbDatabaseKind kind);

// What a column holds, as the PostgreSQL schema types it; SQLite keeps any
// value in any column (and date-times as text), so only the schema tells.
enum class QVXSchemaColumnKind
{
    Unknown, // no such column
    SmallInteger,
    Integer,
    BigInteger,
    Real,
    Text,
    Blob,
    DateTime
};

// The kind of a column of a table of the database kind (names in any letter
// case).
QVXSchemaColumnKind QVXSchemaColumnKindOf(QVXDbDatabaseKind kind, const std::string& table,
                                          const std::string& column);

// What a patient database holds from its first start, in either dialect: the
// default pulmonary-function protocol with its first stage and the
// calibration defaults of every analyzer model. Rows already there stay as
// they are.
const std::string& FirstStartSeedScript();
