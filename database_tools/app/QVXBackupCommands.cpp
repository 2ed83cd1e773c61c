/*
 * Makes and restores backups of the patient database, with SQLite handled by a job that calls the
 * copy functions and PostgreSQL by its dump and restore programs. The connection settings are
 * described afresh at the start of each command. Both backup commands write to a temporary file in
 * the target folder: QVXMakeTemplateBackup then publishes it under the final name, while
 * QVXMakeBackup hands it to the caller. Failures come back as false with the reason in error.
 */
#include "QVXBackupCommands.h"

#include "CStravoToolsApp.h"
#include "QVXDatabaseBackup.h"
#include "QVXSafeFiles.h"
#include "QVXToolsJob.h"

#include "QVXDataStoreRegistry.h"
#include "QVXDbConnection.h"
#include "QVXDbMigrations.h"
#include "QVXDescribePatientDatabase.h"
#include "QVXPatientFiles.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace
{
bool DescribeDatabase(QVXDbConnectionSettings& settings, std::string& error)
{
    // Read afresh: the data store reads its settings at every open too.
    QVXDataStoreRegistry current;
    current.Load();
    return QVXDescribePatientDatabase(current, settings, error);
}
// A new patient database with the newest schema, as the data store's first
// open makes it.
bool CreatePatientDatabase(QVXDbConnectionSettings settings, std::string& error)
{
    // settings is a copy, so the permission to create a database does not reach the caller's
    // settings.
    settings.createIfMissing = true;
    QVXDbConnection database;
    if (database.Open(settings) && ApplySchemaRevisions(database, QVXDbDatabaseKind::Patient))
        return true;
    error = database.GetLastError();
    return false;
}

std::string TemplateHowTo(const std::string& path)
{
    return QVXFormat("To make it by hand, back up a newly created patient database with Backup DB "
                     "(Common Backup) and name the file %s.",
                     path.c_str());
}

bool MakeSQLiteTemplate(QWidget* owner, const std::string& folder, const std::string& temporaryPath,
                        std::string& error)
{
    // The fresh database lives in a scratch folder beside the backups while
    // it is copied; leftovers of an interrupted run carry the same mark as
    // every other unfinished file there.
    std::string pattern = QVXWithTrailingSlash(folder) + QVXPartialNamePrefix() + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in a
    // null character. The folder's real name is read back from it below.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
    {
        error = QVXFormat("Can't create a folder in %s.", folder.c_str());
        return false;
    }
    const std::string scratch = name.data();
    QVXDbConnectionSettings fresh;
    fresh.backend = QVXDbBackend::SQLite;
    fresh.folder = QVXWithTrailingSlash(scratch);
    fresh.databaseName = "QVXDBase";
    bool made = CreatePatientDatabase(fresh, error);
    if (made)
        made = QVXRunToolsJob(
            owner, "Making the empty database...",
            [&](QVXJobControl& control, std::string& problem)
            { return QVXBackupSQLiteDatabase(SQLiteDatabasePath(fresh), temporaryPath, control, problem); },
            error);
    // The scratch folder goes whether or not the copy succeeded. The separate error code keeps a
    // failed removal from throwing or from changing the result.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return made;
}

bool MakePostgreSQLTemplate(QWidget* owner, const QVXDbConnectionSettings& settings,
                            const std::string& temporaryPath, std::string& error)
{
    // This connection to the configured database stays open throughout, because PostgreSQL cannot
    // drop a database from a session connected to that same database.
    QVXDbConnection server;
    if (!server.Open(settings))
    {
        error = server.GetLastError();
        return false;
    }
    QVXDbConnectionSettings fresh = settings;
    // The process id keeps two copies of the program on one machine apart: for a database named
    // clinic, process 4711 uses clinic_empty_4711.
    fresh.databaseName =
        QVXFormat("%s_empty_%d", settings.databaseName.c_str(), static_cast<int>(::getpid()));
    // The name is put into the SQL without quotes, so it has to pass the name check before the
    // statement is built.
    if (!IsValidDatabaseName(fresh.databaseName) ||
        !server.ExecuteScript("CREATE DATABASE " + fresh.databaseName))
    {
        error = server.GetLastError();
        return false;
    }
    bool made = CreatePatientDatabase(fresh, error);
    if (made)
        made = QVXRunToolsProgram(owner, "Making the empty database...",
                                  QVXPgDumpArguments(fresh, temporaryPath), error);
    // Runs after a failed dump as well, so the helper database does not stay on the server.
    // PostgreSQL refuses the drop while sessions are open on it, which is why
    // CreatePatientDatabase keeps its connection local. The result is ignored, leaving made and
    // error as the dump set them.
    server.ExecuteScript("DROP DATABASE IF EXISTS " + fresh.databaseName);
    return made;
}
} // namespace

bool QVXMakeTemplateBackup(QWidget* owner, const std::string& path, std::string& error)
{
    const size_t slash = path.rfind('/');
    // The slash is kept: /data/empty.db gives /data/, and a bare empty.db gives ./ for the current
    // folder.
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    QVXDbConnectionSettings settings;
    std::string temporaryPath;
    // From here each step runs only while made is true, so the first failure skips the rest, keeps
    // its message and reaches the common cleanup at the end.
    bool made = DescribeDatabase(settings, error);
    if (made && !QVXFolderExists(folder))
    {
        error = QVXFormat("The backup folder %s does not exist.", folder.c_str());
        made = false;
    }
    if (made)
    {
        QVXRemoveLeftoverFiles(folder);
        temporaryPath = QVXMakeTemporaryFile(folder, error);
        made = !temporaryPath.empty();
    }
    if (made)
        made = settings.backend == QVXDbBackend::SQLite
                   ? MakeSQLiteTemplate(owner, folder, temporaryPath, error)
                   : MakePostgreSQLTemplate(owner, settings, temporaryPath, error);
    // Publishing is tried only after a successful sync, so until then a file already at path is
    // left as it is.
    if (made)
        made = QVXSyncFile(temporaryPath, error) && QVXPublishReplacing(temporaryPath, path, error);
    if (!made)
    {
        // The path is empty when the failure came before a temporary file was made. After a failed
        // sync or publish it names the file to remove.
        if (!temporaryPath.empty())
            ::unlink(temporaryPath.c_str());
        error = QVXFormat("The empty database %s could not be made: %s\n\n%s", path.c_str(), error.c_str(),
                          TemplateHowTo(path).c_str());
    }
    return made;
}

// On success temporaryPath names the finished backup, which the caller must then move or delete.
// Once the file has been made, a later failure deletes it and clears the path, so no name of a
// removed file is handed back.
bool QVXMakeBackup(QWidget* owner, const std::string& folder, std::string& temporaryPath, std::string& error)
{
    QVXDbConnectionSettings settings;
    if (!DescribeDatabase(settings, error))
        return false;
    if (!QVXFolderExists(folder))
    {
        error = QVXFormat("The backup folder %s does not exist.", folder.c_str());
        return false;
    }
    // What a backup killed half-way left goes before the next one begins.
    QVXRemoveLeftoverFiles(folder);
    temporaryPath = QVXMakeTemporaryFile(folder, error);
    if (temporaryPath.empty())
        return false;
    bool made = false;
    if (settings.backend == QVXDbBackend::SQLite)
    {
        const std::string database = SQLiteDatabasePath(settings);
        // Nothing has opened the database of a fresh install yet, or its file
        // holds none: it is made as every first open makes it.
        if ((!QVXFileExists(database) || QVXHoldsNoDatabase(database)) &&
            !CreatePatientDatabase(settings, error))
            error = QVXFormat("The database %s does not exist and can't be made: %s", database.c_str(),
                              error.c_str());
        else
            made = QVXRunToolsJob(
                owner, "Backing up the database...",
                [&](QVXJobControl& control, std::string& problem)
                { return QVXBackupSQLiteDatabase(database, temporaryPath, control, problem); },
                error);
    }
    else
    {
        // Unlike the SQLite branch, this one creates no missing database.
        made = QVXRunToolsProgram(owner, "Backing up the database...",
                                  QVXPgDumpArguments(settings, temporaryPath), error);
    }
    if (made)
        made = QVXSyncFile(temporaryPath, error);
    if (!made)
    {
        ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
    return made;
}

bool QVXRestoreBackup(CStravoToolsApp& app, QWidget* owner, const std::string& path, std::string& error)
{
    QVXDbConnectionSettings settings;
    if (!DescribeDatabase(settings, error))
        return false;
    if (settings.backend == QVXDbBackend::SQLite)
    {
        // The restore works on the database file itself, so the program's own connection to it is
        // closed first. It is not opened again here.
        app.CloseDataStore();
        return QVXRunToolsJob(
            owner, "Restoring the database...",
            [&](QVXJobControl& control, std::string& problem)
            { return QVXRestoreSQLiteDatabase(path, SQLiteDatabasePath(settings), control, problem); },
            error);
    }
    // Other workstations on the shared server would lose their work.
    int others = -1;
    // When the database cannot be opened, others stays -1. That asks the user just as a positive
    // count does, though with a different text; only an exact 0 goes on without a question.
    if (app.GetDataStore().OpenPatientDatabase() == DS_OPEN_SUCCESS)
        others = QVXOtherDatabaseSessions(*app.GetDataStore().GetPatientDatabase());
    // Closed after the count, which needs the connection, and before the restore program starts,
    // so that the program's own session is not in its way.
    app.CloseDataStore();
    if (others != 0)
    {
        const std::string question =
            others < 0
                ? std::string("It cannot be checked whether other workstations are connected to the "
                              "database. Restore the database anyway?")
                : QVXFormat("%d other connection(s) to the database are open, from other workstations. "
                            "Restoring the database replaces their data. Restore anyway?",
                            others);
        // No is the default, so a bare Enter leaves the database alone.
        if (QVXMessageBox(question, QVX_MB_YESNO, QVX_MB_ICONEXCLAMATION, QVX_IDNO) != QVX_IDYES)
        {
            // An empty error with a false result tells the caller that the user declined and
            // nothing failed.
            error.clear();
            return false;
        }
    }
    return QVXRunToolsProgram(owner, "Restoring the database...", QVXPgRestoreArguments(settings, path),
                              error);
}
