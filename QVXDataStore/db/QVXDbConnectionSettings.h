#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class QVXDbBackend
{
    SQLite,
    PostgreSQL
};

// Where one database lives. SQLite: the file <folder>/<databaseName>.db.
// PostgreSQL: the database on a server; an empty host, port, name or user
// leaves it to the client library's own defaults (PGHOST, PGPORT,
// PGDATABASE, PGUSER). There is no password here on purpose: it comes from
// the user's password file (PGPASSFILE) or from the server's own
// authentication.
struct QVXDbConnectionSettings
{
    QVXDbBackend backend = QVXDbBackend::SQLite;
    std::string databaseName;

    // SQLite
    std::string folder;
    bool createIfMissing = true;
    // The file holds patient data: one found readable by others is made its
    // owner's alone. Off only for another program's database read in passing.
    bool ownerOnly = true;
    int busyTimeoutMilliseconds = 10000;

    // PostgreSQL
    std::string host;
    uint16_t port = 0;
    std::string user;
    int connectTimeoutSeconds = 10;
};

// A database name becomes part of a file name: letters, digits, '_' and '-'
// only, so it can never leave its folder.
bool IsValidDatabaseName(const std::string& name);

// The SQLite file of the settings; empty when the name is not valid.
std::string SQLiteDatabasePath(const QVXDbConnectionSettings& settings);

// True for a server on this machine: a socket folder, "localhost",
// 127.0.0.0/8 and ::1. An empty host means the default socket.
bool IsLoopbackHost(const std::string& host);

// The keywords and values handed to the PostgreSQL client library. A host
// that is not on loopback (as set here, or in PGHOST when empty) is reached
// with sslmode=verify-full.
std::vector<std::pair<std::string, std::string>>
PostgreSQLConnectionParameters(const QVXDbConnectionSettings& settings);
