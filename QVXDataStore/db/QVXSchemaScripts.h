#pragma once

#include "QVXDbMigrations.h"

#include <string>
#include <vector>

// The schema of each backend, written out in its own dialect.
const std::string& SQLiteRevisionTableScript();
const std::vector<QVXSchemaRevision>& SQLiteSchemaRevisions(QVXDbDatabaseKind kind);
const std::string& PostgreSQLRevisionTableScript();
const std::vector<QVXSchemaRevision>& PostgreSQLSchemaRevisions(QVXDbDatabaseKind kind);

// The date-time columns of a table of the kind, as the schema spells them
// (table name in any letter case). SQLite keeps date-times as text, so only
// the schema tells them from other texts.
std::vector<std::string> QVXSchemaDateTimeColumns(QVXDbDatabaseKind kind, const std::string& table);

// What a patient database holds from its first start, in either dialect: the
// default pulmonary-function protocol with its first stage and the
// calibration defaults of every analyzer model. Rows already there stay as
// they are.
const std::string& FirstStartSeedScript();
