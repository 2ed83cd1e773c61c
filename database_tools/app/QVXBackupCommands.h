#pragma once

#include <string>

class CStravoToolsApp;
class QWidget;

// The patient database as a whole, on either backend, with progress and
// cancel.

// Backs the database up into a new temporary file of the folder, written
// to disk; the caller gives it its name.
bool QVXMakeBackup(QWidget* owner, const std::string& folder, std::string& temporaryPath, std::string& error);

// Makes the empty-database template at the path: a backup of a patient
// database freshly created with the newest schema, as a first open creates
// it. On a shared server this needs the right to create a database; the
// error says how to make the template otherwise.
bool QVXMakeTemplateBackup(QWidget* owner, const std::string& path, std::string& error);

// Replaces the database by the backup. The tools' own connection is closed
// first; on a shared server with other sessions the user is asked first
// (No by default). False with an empty error when the user declined.
bool QVXRestoreBackup(CStravoToolsApp& app, QWidget* owner, const std::string& path, std::string& error);
