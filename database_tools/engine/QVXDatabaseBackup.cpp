/*
 * Copies, checks, restores and compacts the patient database. For SQLite the work is done here:
 * backup and restore both go through CopyPages, with the direction swapped, which reports progress
 * and sees a cancel through QVXJobControl. For PostgreSQL the code builds the argument vectors of
 * pg_dump and pg_restore for the caller to run, and counts the other sessions. A restore checks
 * the backup before it touches the database.
 */
#include "QVXDatabaseBackup.h"

#include "QVXDbConnection.h"
#include "QVXDbStatement.h"
#include "QVXOlderPatientFiles.h"
#include "QVXPatientFiles.h"

#include "QVXFormat.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

// None of these three names starts with "Backup_", so QVXListTimeStampedBackups leaves them out.
const char* const QVXCommonBackupName = "Backup.bak";
const char* const QVXPreviousBackupName = "Temp.bak";
const char* const QVXTemplateBackupName = "EmptyQVXDBase.bak";

namespace
{
// Pages copied per step: small enough that a cancel is seen quickly.
constexpr int pagesPerStep = 256;
// How long SQLite itself waits for a lock before it answers SQLITE_BUSY.
constexpr int busyTimeoutMilliseconds = 10000;
// The patient database's version.
constexpr int patientDatabaseVersion = 600;

struct SQLiteCloser
{
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
using SQLiteHandle = std::unique_ptr<sqlite3, SQLiteCloser>;

// The handle gets its owner before the result is checked: a failed open usually still yields one,
// which holds the message and has to be closed. It is null only when SQLite had no memory for it,
// and then the text comes from the result code.
SQLiteHandle OpenSQLite(const std::string& path, int flags, std::string& error)
{
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SQLiteHandle database(raw);
    if (result != SQLITE_OK)
    {
        error = QVXFormat("Can't open %s: %s", path.c_str(),
                          raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(result));
        return nullptr;
    }
    sqlite3_busy_timeout(raw, busyTimeoutMilliseconds);
    return database;
}

// Copies every page of source into destination, step by step.
bool CopyPages(sqlite3* destination, sqlite3* source, QVXJobControl& control, std::string& error)
{
    // SQLite stores the reason for a failed init in the destination connection, not in the source.
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (backup == nullptr)
    {
        error = sqlite3_errmsg(destination);
        return false;
    }
    int result = SQLITE_OK;
    // SQLITE_OK means more pages are left; busy and locked mean try the same step again. There is
    // no limit on the tries, so a lock that stays is ended only by a cancel. Any other result
    // leaves the loop.
    while (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED)
    {
        if (control.cancelled.load())
            break;
        result = sqlite3_backup_step(backup, pagesPerStep);
        const int total = sqlite3_backup_pagecount(backup);
        // Both counts are those of the last step. With 1000 pages, the first step leaves 744, and
        // 256 * 100 / 1000 gives 25. Before a step has read the source the total can be 0, which
        // must not become a divisor.
        if (total > 0)
            control.percent.store((total - sqlite3_backup_remaining(backup)) * 100 / total);
        if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
            sqlite3_sleep(50);
    }
    // Finishing an unfinished copy rolls the destination back.
    sqlite3_backup_finish(backup);
    // A cancel that arrives during the last step comes too late: the copy is complete and counts
    // as a success.
    if (result == SQLITE_DONE)
        return true;
    error = control.cancelled.load() ? "Cancelled." : std::string(sqlite3_errstr(result));
    return false;
}

// Quotes a value by the rules of a PostgreSQL connection string, so that blanks, quotes and
// backslashes stay part of it: a'b\c becomes 'a\'b\\c'. An empty value becomes '', which the
// string needs to stay readable.
std::string QuoteConnectionValue(const std::string& value)
{
    std::string quoted = "'";
    for (char letter : value)
    {
        if (letter == '\'' || letter == '\\')
            quoted += '\\';
        quoted += letter;
    }
    return quoted + "'";
}
} // namespace

std::string QVXTimeStampedBackupStem(const std::tm& localTime)
{
    // tm_year counts from 1900 and tm_mon from 0, so January is written as 01. The fixed widths
    // make the order of the text the order of time, which the sort in QVXListTimeStampedBackups
    // relies on.
    return QVXFormat("Backup_%04d%02d%02d_%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                     localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
}

void QVXKeepBackupsToTheirOwner(const std::string& folder)
{
    QVXSayOlderPatientFilesReport(QVXKeepOlderBackupsToTheirOwner(folder));
}

// A folder that cannot be opened gives an empty list, the same as a folder without backups.
std::vector<std::string> QVXListTimeStampedBackups(const std::string& folder)
{
    std::vector<std::string> titles;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return titles;
    const std::string prefix = "Backup_";
    const std::string extension = QVXBackupExtension;
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        // At least one letter must stand between prefix and extension, so "Backup_.bak" is passed
        // over. What stands there is not checked; a name with a number added, such as "_2" before
        // the extension, is listed too.
        if (name.size() > prefix.size() + extension.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            titles.push_back(name.substr(0, name.size() - extension.size()));
    }
    ::closedir(directory);
    std::sort(titles.begin(), titles.end());
    return titles;
}

// A failure or a cancel does not remove the destination file; that is left to the caller.
bool QVXBackupSQLiteDatabase(const std::string& databasePath, const std::string& destinationPath,
                             QVXJobControl& control, std::string& error)
{
    SQLiteHandle source = OpenSQLite(databasePath, SQLITE_OPEN_READONLY, error);
    if (!source)
        return false;
    SQLiteHandle destination = OpenSQLite(destinationPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!destination)
        return false;
    if (!CopyPages(destination.get(), source.get(), control, error))
        return false;
    // A backup is one file: no write-ahead log beside it.
    char* message = nullptr;
    // The copied pages include the header, which carries the source's write-ahead mode into the
    // copy.
    if (sqlite3_exec(destination.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, &message) !=
        SQLITE_OK)
    {
        error = message != nullptr ? message : "Can't finish the backup file.";
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Asks two things: that quick_check finds no damage, and that the version is the one this program
// knows. A file that cannot be opened, is damaged or has another version gets the same message.
// quick_check does not compare the indexes with their tables, which makes it faster than
// integrity_check.
bool QVXCheckSQLiteBackup(const std::string& backupPath, std::string& error)
{
    std::string problem;
    SQLiteHandle backup = OpenSQLite(backupPath, SQLITE_OPEN_READONLY, problem);
    sqlite3_stmt* statement = nullptr;
    bool sound = false;
    if (backup &&
        sqlite3_prepare_v2(backup.get(), "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
    {
        // A sound database answers with the single row "ok"; otherwise the first row already
        // describes a problem.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sound = text != nullptr && std::string(text) == "ok";
    }
    // Finalizing null does nothing, so this is right on every path. The pointer is cleared because
    // the second finalize would otherwise free the same statement again when the version query is
    // skipped.
    sqlite3_finalize(statement);
    statement = nullptr;
    int version = -1;
    if (sound &&
        sqlite3_prepare_v2(backup.get(), "SELECT VersionID FROM Version", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (!sound || version != patientDatabaseVersion)
    {
        error = QVXFormat("%s is not a sound backup of the patient database.", backupPath.c_str());
        return false;
    }
    return true;
}

bool QVXRestoreSQLiteDatabase(const std::string& backupPath, const std::string& databasePath,
                              QVXJobControl& control, std::string& error)
{
    // Comes before anything that creates or changes the database file, so a bad backup leaves no
    // trace there.
    if (!QVXCheckSQLiteBackup(backupPath, error))
        return false;
    SQLiteHandle backup = OpenSQLite(backupPath, SQLITE_OPEN_READONLY, error);
    if (!backup)
        return false;
    // A database restored where there was none is the owner's alone, as the
    // data store makes it; so is a file that was there, and its logs, which
    // the restore fills with the whole database.
    std::string problem;
    if (!QVXMakePatientFile(databasePath, problem))
    {
        error = QVXFormat("Can't open %s: %s", databasePath.c_str(), problem.c_str());
        return false;
    }
    for (const std::string& file : {databasePath, databasePath + "-wal", databasePath + "-shm"})
    {
        // O_NOFOLLOW makes the open fail when the name is a symbolic link, and the restore is then
        // refused. Only the two log files may be missing; the database itself was made just above.
        const int descriptor = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0 && errno == ENOENT && file != databasePath)
            continue;
        const bool restricted = descriptor >= 0 && QVXRestrictToOwner(descriptor);
        if (descriptor >= 0)
            ::close(descriptor);
        if (!restricted)
        {
            error =
                QVXFormat("Can't open %s: its access rights cannot be set to its owner alone.", file.c_str());
            return false;
        }
    }
    SQLiteHandle database = OpenSQLite(databasePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!database)
        return false;
    // The copy is one transaction on the database, which CopyPages rolls back when it does not
    // reach the end.
    if (!CopyPages(database.get(), backup.get(), control, error))
        return false;
    // The backup's file was made without a write-ahead log; the database
    // keeps the journal mode the data store uses.
    sqlite3_exec(database.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    // The result of the mode change is not asked for: the content is already in place, so the
    // restore counts as done.
    return true;
}

std::string QVXPostgreSQLConnectionString(const QVXDbConnectionSettings& settings)
{
    std::string text;
    for (const auto& [keyword, value] : PostgreSQLConnectionParameters(settings))
    {
        // The password never travels on a command line.
        if (keyword == "password")
            continue;
        // Two parameters give k1='v1' k2='v2', with one blank between them.
        text += (text.empty() ? "" : " ") + keyword + "=" + QuoteConnectionValue(value);
    }
    return text;
}

// The custom format is an archive that pg_restore can read; a plain SQL dump is not.
std::vector<std::string> QVXPgDumpArguments(const QVXDbConnectionSettings& settings,
                                            const std::string& outputFile)
{
    return {"pg_dump",         "--format=custom",      "--no-owner",
            "--no-privileges", "--file=" + outputFile, "--dbname=" + QVXPostgreSQLConnectionString(settings)};
}

// The two options --clean and --if-exists drop the present objects first without failing on those
// that are absent. The "--" ends the options, so a file name that begins with a hyphen is still
// taken as a file.
std::vector<std::string> QVXPgRestoreArguments(const QVXDbConnectionSettings& settings,
                                               const std::string& inputFile)
{
    // One transaction: a restore that fails half-way changes nothing.
    return {"pg_restore",
            "--clean",
            "--if-exists",
            "--no-owner",
            "--no-privileges",
            "--single-transaction",
            "--exit-on-error",
            "--dbname=" + QVXPostgreSQLConnectionString(settings),
            "--",
            inputFile};
}

int QVXOtherDatabaseSessions(QVXDbConnection& database)
{
    // A connection this program has just closed stays listed until its
    // server process has ended, a moment later: look again before calling
    // it another workstation's.
    constexpr int LOOKS = 20;
    // Twenty looks have 19 pauses of 50 ms between them, so a session that stays costs about one
    // second. The first count of 0 ends the wait at once.
    constexpr auto BETWEEN_LOOKS = std::chrono::milliseconds(50);
    int sessions = -1;
    for (int look = 0; look < LOOKS && sessions != 0; ++look)
    {
        if (look > 0)
            std::this_thread::sleep_for(BETWEEN_LOOKS);
        // Leaves out the session that asks, which would otherwise keep the count from ever
        // reaching 0.
        QVXDbStatement statement(database, "SELECT count(*) AS sessions FROM pg_stat_activity "
                                           "WHERE datname = current_database() AND pid <> pg_backend_pid()");
        if (statement.Step() != QVXDbStepResult::Row)
            return -1;
        sessions = static_cast<int>(statement.GetInt64("sessions"));
    }
    return sessions;
}

bool QVXCheckAndCompactDatabase(QVXDbConnection& database, std::string& error)
{
    if (database.GetBackend() == QVXDbBackend::SQLite)
    {
        // Gives one row "ok", or a row for each problem found; the problems are joined into one
        // message.
        QVXDbStatement check(database, "PRAGMA integrity_check");
        std::string problems;
        QVXDbStepResult step;
        while ((step = check.Step()) == QVXDbStepResult::Row)
        {
            const std::string line = check.GetText("integrity_check");
            if (line != "ok")
                problems += (problems.empty() ? "" : "\n") + line;
        }
        // Only Done means that the check ran to its end; without this test a check that broke off
        // would pass for a clean one. VACUUM also needs the check finished, since SQLite refuses
        // it while another statement is running.
        if (step != QVXDbStepResult::Done)
        {
            error = database.GetLastError();
            return false;
        }
        if (!problems.empty())
        {
            error = "The database is damaged:\n" + problems;
            return false;
        }
        if (!database.Execute("VACUUM"))
        {
            error = database.GetLastError();
            return false;
        }
        return true;
    }
    bool hasAmcheck = false;
    {
        // A server without the extension is no error: the index check is skipped and the
        // compaction still runs.
        QVXDbStatement extension(database, "SELECT 1 AS present FROM pg_extension WHERE extname = 'amcheck'");
        hasAmcheck = extension.Step() == QVXDbStepResult::Row;
    }
    if (hasAmcheck)
    {
        // bt_index_check returns nothing of use and raises an error on a damaged index. The rows
        // are therefore read only to make the server visit each index, and damage shows as a step
        // that is not Done.
        QVXDbStatement check(
            database, "SELECT bt_index_check(c.oid) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                      "JOIN pg_am a ON a.oid = c.relam WHERE a.amname = 'btree' "
                      "AND c.relnamespace = current_schema()::regnamespace");
        QVXDbStepResult step;
        while ((step = check.Step()) == QVXDbStepResult::Row)
        {
        }
        if (step != QVXDbStepResult::Done)
        {
            error = "The database is damaged:\n" + database.GetLastError();
            return false;
        }
    }
    // PostgreSQL refuses VACUUM inside a transaction block, so the caller must not have one open.
    // ANALYZE renews the statistics the query planner uses.
    if (!database.Execute("VACUUM (ANALYZE)"))
    {
        error = database.GetLastError();
        return false;
    }
    return true;
}
