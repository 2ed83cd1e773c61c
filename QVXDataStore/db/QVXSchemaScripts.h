#pragma once

#include "QVXDbMigrations.h"

#include <string>
#include <vector>

// The schema of each backend, written out in its own dialect.
const std::string& SQLiteRevisionTableScript();
const std::vector<QVXSchemaRevision>& SQLiteSchemaRevisions(QVXDbDatabaseKind kind);
const std::string& PostgreSQLRevisionTableScript();
const std::vector<QVXSchemaRevision>& PostgreSQLSchemaRevisions(QVXDbDatabaseKind kind);
