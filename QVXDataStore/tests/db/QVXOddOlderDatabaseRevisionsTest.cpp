// An older database that another tool once changed may hold rows the
// program never writes: each later schema revision still opens it.
#include "QVXDbConnection.h"
#include "QVXDbMigrations.h"
#include "QVXDbStatement.h"

#include "QVXTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class QVXOddOlderDatabaseRevisionsTest : public QVXBackendTest
{
protected:
    void SetUp() override
    {
        QVXBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenConnection(m_connection);
    }

    QVXDbConnection m_connection;
};
} // namespace

// An effort row whose visit is gone (a visit deleted by a tool that did
// not cascade): the revisions that follow keep the row and open the
// database.
TEST_P(QVXOddOlderDatabaseRevisionsTest, AnEffortWithoutItsVisitDoesNotStopTheLaterRevisions)
{
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    const std::vector<QVXSchemaRevision>& all = GetSchemaRevisions(Backend(), QVXDbDatabaseKind::Patient);
    const std::vector<QVXSchemaRevision> before(all.begin(), all.begin() + 7);
    ASSERT_EQ(before.back().revision, 7);
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, before)) << m_connection.GetLastError();
    ASSERT_TRUE(m_connection.ExecuteScript(
        std::string(sqlite ? "PRAGMA foreign_keys = OFF;" : "SET session_replication_role = replica;") +
        "INSERT INTO Patient (PatientGUID) VALUES ('{P}');"
        "INSERT INTO PatVisit (PatVisitID, PatientGUID) VALUES (1, '{P}');"
        "INSERT INTO FVLData (PatVisitID) VALUES (1);"
        "INSERT INTO FVLData (PatVisitID) VALUES (99);" +
        (sqlite ? "PRAGMA foreign_keys = ON;" : "SET session_replication_role = DEFAULT;")))
        << m_connection.GetLastError();

    EXPECT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    EXPECT_EQ(GetAppliedSchemaRevisions(m_connection).size(), all.size());
    {
        QVXDbStatement efforts(m_connection, "SELECT COUNT(*) AS Efforts FROM FVLData");
        ASSERT_EQ(efforts.Step(), QVXDbStepResult::Row);
        EXPECT_EQ(efforts.GetInt32("Efforts"), 2);
    }
    // The references are checked again for every later row.
    EXPECT_FALSE(m_connection.Execute("INSERT INTO FVLData (PatVisitID) VALUES (98)"));
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXOddOlderDatabaseRevisionsTest);
