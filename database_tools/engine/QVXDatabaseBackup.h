#pragma once

#include "QVXDbConnectionSettings.h"
#include "QVXPatientFileNames.h"

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

class QVXDbConnection;

// How far a long job is, and whether the user asked to stop it; shared
// between the worker that does the job and the screen that shows it.
struct QVXJobControl
{
    std::atomic<int> percent{0};
    std::atomic<bool> cancelled{false};
};

// Backup file names in a backup folder (each ends in QVXBackupExtension).
extern const char* const QVXCommonBackupName;   // "Backup.bak"
extern const char* const QVXPreviousBackupName; // "Temp.bak"
extern const char* const QVXTemplateBackupName; // "EmptyQVXDBase.bak"

// "Backup_YYYYMMDD_HHMMSS" of a local time.
std::string QVXTimeStampedBackupStem(const std::tm& localTime);
// Titles (names without ".bak") of the time-stamped backups of the folder,
// sorted by text, so oldest first.
std::vector<std::string> QVXListTimeStampedBackups(const std::string& folder);

// Backups of the folder made before every new one was its owner's alone,
// that this account owns and others can read, are given to their owner
// alone; one message names them all. One that cannot be is said once per
// folder and program start.
void QVXKeepBackupsToTheirOwner(const std::string& folder);

// SQLite, through its online backup interface: a consistent copy while
// other connections keep working. The destination is replaced.
bool QVXBackupSQLiteDatabase(const std::string& databasePath, const std::string& destinationPath,
                             QVXJobControl& control, std::string& error);
// Checks that the file is a sound patient-database backup before anything
// is replaced by it.
bool QVXCheckSQLiteBackup(const std::string& backupPath, std::string& error);
// Replaces the database's content by the backup's in one transaction of
// the database: a failure or a cancel leaves it as it was.
bool QVXRestoreSQLiteDatabase(const std::string& backupPath, const std::string& databasePath,
                              QVXJobControl& control, std::string& error);

// PostgreSQL: the argument vectors of pg_dump and pg_restore (no shell, no
// password: it comes from the user's password file or the server's own
// authentication). The connection travels as one quoted connection string.
std::string QVXPostgreSQLConnectionString(const QVXDbConnectionSettings& settings);
std::vector<std::string> QVXPgDumpArguments(const QVXDbConnectionSettings& settings,
                                            const std::string& outputFile);
std::vector<std::string> QVXPgRestoreArguments(const QVXDbConnectionSettings& settings,
                                               const std::string& inputFile);
// Other sessions connected to the same database; -1 when it cannot tell.
int QVXOtherDatabaseSessions(QVXDbConnection& database);

// Checks the database's integrity, then compacts it: SQLite integrity_check
// and VACUUM; PostgreSQL amcheck's index check where the server has it and
// VACUUM (ANALYZE). False, with the problem, when either fails; the
// compaction does not run after a failed check.
bool QVXCheckAndCompactDatabase(QVXDbConnection& database, std::string& error);
