#include "QVXBackupCommands.h"

#include "CStravoToolsApp.h"
#include "QVXDatabaseBackup.h"
#include "QVXSafeFiles.h"
#include "QVXToolsJob.h"

#include "QVXDataStoreRegistry.h"
#include "QVXDescribePatientDatabase.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"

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
} // namespace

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
    temporaryPath = QVXMakeTemporaryFile(folder, error);
    if (temporaryPath.empty())
        return false;
    bool made = false;
    if (settings.backend == QVXDbBackend::SQLite)
    {
        const std::string database = SQLiteDatabasePath(settings);
        if (!QVXFileExists(database))
            error = QVXFormat("The database %s does not exist.", database.c_str());
        else
            made = QVXRunToolsJob(
                owner, "Backing up the database...",
                [&](QVXJobControl& control, std::string& problem)
                { return QVXBackupSQLiteDatabase(database, temporaryPath, control, problem); },
                error);
    }
    else
    {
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
        app.CloseDataStore();
        return QVXRunToolsJob(
            owner, "Restoring the database...",
            [&](QVXJobControl& control, std::string& problem)
            { return QVXRestoreSQLiteDatabase(path, SQLiteDatabasePath(settings), control, problem); },
            error);
    }
    // Other workstations on the shared server would lose their work.
    int others = -1;
    if (app.GetDataStore().OpenPatientDatabase() == DS_OPEN_SUCCESS)
        others = QVXOtherDatabaseSessions(*app.GetDataStore().GetPatientDatabase());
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
        if (QVXMessageBox(question, QVX_MB_YESNO, QVX_MB_ICONEXCLAMATION, QVX_IDNO) != QVX_IDYES)
        {
            error.clear();
            return false;
        }
    }
    return QVXRunToolsProgram(owner, "Restoring the database...", QVXPgRestoreArguments(settings, path),
                              error);
}
