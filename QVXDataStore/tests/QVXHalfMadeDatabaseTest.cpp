// A database file that is there but holds no database: no byte, or only
// the header an interrupted first open left (no table). The data store's
// open makes the database in it, says so, and leaves it its owner's alone.
#include "QVXDataStore.h"

#include "QVXDbConnection.h"

#include "QVXCapturedMessages.h"
#include "QVXTestDataStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{
class QVXHalfMadeDatabaseTest : public QVXDataStoreTest
{
};
} // namespace

TEST_P(QVXHalfMadeDatabaseTest, AFileWithoutTablesIsSaidAndBecomesItsOwnersAlone)
{
    if (Backend() != QVXDbBackend::SQLite)
        GTEST_SKIP() << "only the embedded databases are files";
    const std::string path = DataFolder() + "QVXDBase.db";
    const struct
    {
        const char* name;
        // Run on the file by a plain SQLite open, before the data store's.
        const char* script;
        // An empty write-ahead log and its index left beside the file.
        bool logsLeft;
    } files[] = {
        {"no byte", nullptr, false},
        {"a header without a table", "PRAGMA user_version = 7", false},
        {"a write-ahead header without a table", "PRAGMA journal_mode = WAL", true},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        m_dataStore.Close();
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        QVXWriteWholeFile(path, "");
        if (file.script != nullptr)
        {
            QVXDbConnectionSettings plain = LocalDatabase("QVXDBase");
            QVXCapturedMessages madeByHand;
            QVXDbConnection connection;
            plain.createIfMissing = true;
            ASSERT_TRUE(connection.Open(plain)) << connection.GetLastError();
            ASSERT_TRUE(connection.ExecuteScript(file.script)) << connection.GetLastError();
        }
        std::vector<std::string> paths = {path};
        if (file.logsLeft)
        {
            for (const std::string& log : {path + "-wal", path + "-shm"})
            {
                QVXWriteWholeFile(log, "");
                paths.push_back(log);
            }
        }
        for (const std::string& each : paths)
            ASSERT_EQ(chmod(each.c_str(), 0644), 0);
        QVXCapturedMessages messages;
        OpenPatientDatabase();
        EXPECT_EQ(m_dataStore.GetPatientDatabase()->GetDatabaseVersion(), 600);
        EXPECT_EQ(messages.BoxTexts(),
                  std::vector<std::string>{"The database file " + path +
                                           " was empty: a new, empty database is made in it."});
        for (const std::string& each : paths)
        {
            struct stat status = {};
            ASSERT_EQ(stat(each.c_str(), &status), 0) << each;
            EXPECT_EQ(status.st_mode & 0777, 0600u) << each;
        }
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXHalfMadeDatabaseTest);
