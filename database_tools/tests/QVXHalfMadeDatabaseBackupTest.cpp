#include "QVXBackupCommands.h"
#include "QVXDatabaseBackup.h"

#include "QVXDbConnection.h"

#include "QVXToolsTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
class QVXHalfMadeDatabaseBackupTest : public QVXToolsTest
{
};
} // namespace

// A database file holding only a header (a first open cut short before its
// first table) is no database to back up: the backup makes the database in
// it first and says so, as for a file without a byte.
TEST_P(QVXHalfMadeDatabaseBackupTest, ABackupOfAHeaderWithoutTablesMakesTheDatabaseFirstAndSaysSo)
{
    if (Backend() != QVXDbBackend::SQLite)
        GTEST_SKIP() << "only the embedded databases are files";
    const std::string database = DataFolder() + "QVXDBase.db";
    for (const std::string& file : {database, database + "-wal", database + "-shm"})
        ::unlink(file.c_str());
    {
        QVXDbConnectionSettings plain = LocalDatabase("QVXDBase");
        plain.createIfMissing = true;
        QVXDbConnection connection;
        ASSERT_TRUE(connection.Open(plain)) << connection.GetLastError();
    }
    ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
    QVXCapturedMessages messages;
    std::string temporary;
    std::string error;
    ASSERT_TRUE(QVXMakeBackup(nullptr, m_backups.Path(), temporary, error)) << error;
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{"The database file " + database +
                                       " was empty: a new, empty database is made in it."});
    EXPECT_TRUE(QVXCheckSQLiteBackup(temporary, error)) << error;
    struct stat status = {};
    ASSERT_EQ(::stat(database.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXHalfMadeDatabaseBackupTest);
