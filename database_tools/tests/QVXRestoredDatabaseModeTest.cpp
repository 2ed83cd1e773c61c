/*
 * Restores a SQLite backup over files that others could read and checks that the database and its
 * side files end with mode 0600. One target starts as an empty file, the other as a database made
 * by an earlier restore.
 */
#include "QVXBackupCommands.h"
#include "QVXDatabaseBackup.h"
#include "QVXToolsJob.h"

#include "QVXToolsTestFixture.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace
{
class QVXRestoredDatabaseModeTest : public QVXToolsTest
{
};

// Gives 0 for a file that cannot be read, which never equals the expected 0600.
mode_t ModeOf(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}
} // namespace

// A restore writes the whole patient database into the file that was there:
// whatever rights that file had, the restored database and its log are its
// owner's alone.
TEST_P(QVXRestoredDatabaseModeTest, ADatabaseRestoredOverAFileThatWasThereIsItsOwnersAlone)
{
    if (Backend() != QVXDbBackend::SQLite)
        GTEST_SKIP() << "only the embedded databases are files";
    StorePatient("3", "Okafor");
    std::string backup;
    std::string error;
    ASSERT_TRUE(QVXMakeBackup(nullptr, m_backups.Path(), backup, error)) << error;
    QVXTestFolder elsewhere;
    const struct
    {
        const char* name;
        // What the file held before the restore.
        bool database;
    } targets[] = {{"Empty", false}, {"Older", true}};
    for (const auto& target : targets)
    {
        SCOPED_TRACE(target.name);
        const std::string path = elsewhere.File(std::string(target.name) + ".db");
        QVXWriteWholeFile(path, "");
        QVXJobControl control;
        if (target.database)
        {
            ASSERT_TRUE(QVXRestoreSQLiteDatabase(backup, path, control, error)) << error;
        }
        // The results go unchecked because the side files need not exist. Mode 0644 makes the
        // later check fail if a restore merely kept the old rights.
        for (const std::string& file : {path, path + "-wal", path + "-shm"})
            ::chmod(file.c_str(), 0644);
        // With no mask to help, the rights must come from the restore; the mask is put back before
        // the assertion can return.
        const mode_t mask = ::umask(0);
        const bool restored = QVXRestoreSQLiteDatabase(backup, path, control, error);
        ::umask(mask);
        ASSERT_TRUE(restored) << error;
        for (const std::string& file : {path, path + "-wal", path + "-shm"})
        {
            if (::access(file.c_str(), F_OK) == 0)
            {
                EXPECT_EQ(ModeOf(file), 0600u) << file;
            }
        }
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXRestoredDatabaseModeTest);
