#pragma once

#include "QVXDbMigrations.h"

#include <string>

// Fresh databases for the tests without the cost of making each one from
// nothing. PostgreSQL: each kind (empty, or laid with the newest schema of a
// patient, audit or query database) is made once per test program and
// copied for each test as a template; a worker thread makes spare copies
// ahead and drops used databases behind, so a test waits on neither.
// SQLite: a laid database file is copied.
enum class QVXTestDatabaseKind
{
    Empty,
    Patient,
    Audit,
    Query
};

// Makes the PostgreSQL database under the name, a fresh copy of the kind;
// false with the server's message.
bool QVXCreateTestDatabase(QVXTestDatabaseKind kind, const std::string& name, std::string& problem);
// Drops a database of the test server, later (the program waits for it at
// its end).
void QVXDropTestDatabase(const std::string& name);
// Puts a laid SQLite database of the kind at <folder>/<databaseName>.db.
bool QVXCopyTestDatabaseFile(QVXTestDatabaseKind kind, const std::string& folder,
                             const std::string& databaseName, std::string& problem);
