#pragma once

#include "QVXDbConnectionSettings.h"

#include <string>

// Where one command connects: the embedded database files, or a database
// of the shared PostgreSQL server with the login and the password to use.
// The password lives only as long as the command.
struct QVXConnectTarget
{
    QVXDbConnectionSettings settings;
    std::string password;
    // Server name as given, for prompts.
    std::string server;
    bool valid = false;
    // Why not valid.
    std::string problem;
    // How reasons name the database: empty for a product database of the
    // data folder, named by its path; otherwise the role of the argument
    // that named it, whose text a reason never repeats.
    std::string namedBy;
};

// The database names the commands use, in the form each backend gives
// them: embedded files "QVXDBase", "QVXAudit", "QVXQuery", ...; on the server
// the data store's prefix followed by "dbase", "audit", "query", "hl7",
// "convert" and "trevix". Other names stand for themselves when they are
// plain names (letters, digits, '_' and '-').
std::string QVXConnectDatabaseName(bool embedded, const std::string& name, const std::string& serverPrefix);
