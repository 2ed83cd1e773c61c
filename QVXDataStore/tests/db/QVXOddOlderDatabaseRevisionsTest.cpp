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

// A test's seconds were 16 bits wide: the revision that widens them keeps
// every stored second, window and exclusion, and the cascade from the test
// to its windows, and then holds a whole day.
TEST_P(QVXOddOlderDatabaseRevisionsTest, WideningAnExerciseTestsSecondsKeepsWhatWasStored)
{
    const std::vector<QVXSchemaRevision>& all = GetSchemaRevisions(Backend(), QVXDbDatabaseKind::Patient);
    const std::vector<QVXSchemaRevision> before(all.begin(), all.begin() + 11);
    ASSERT_EQ(before.back().revision, 11);
    ASSERT_TRUE(ApplySchemaRevisions(m_connection, before)) << m_connection.GetLastError();
    ASSERT_TRUE(m_connection.ExecuteScript(
        "INSERT INTO Patient (PatientGUID) VALUES ('{P}');"
        "INSERT INTO PatVisit (PatVisitID, PatientGUID) VALUES (1, '{P}');"
        "INSERT INTO GXTest (GXTestID, PatVisitID, StartExerciseTime, StartRecoveryTime, ATElapsedTime, "
        "RCElapsedTime) VALUES (7, 1, 120, 32767, 600, -1);"
        "INSERT INTO GXWindow (GXTestID, GXWindowStartTime, GXWindowEndTime) VALUES (7, 30, -32768);"
        "INSERT INTO GXExclusion (GXTestID, GXExclusionStartTime, GXExclusionEndTime) VALUES (7, 5, 6);"))
        << m_connection.GetLastError();

    ASSERT_TRUE(ApplySchemaRevisions(m_connection, QVXDbDatabaseKind::Patient))
        << m_connection.GetLastError();
    {
        QVXDbStatement test(m_connection, "SELECT StartExerciseTime, StartRecoveryTime, ATElapsedTime, "
                                          "RCElapsedTime, ATPlacedByHand, RCPlacedByHand FROM GXTest");
        ASSERT_EQ(test.Step(), QVXDbStepResult::Row);
        EXPECT_EQ(test.GetInt32("StartExerciseTime"), 120);
        EXPECT_EQ(test.GetInt32("StartRecoveryTime"), 32767);
        EXPECT_EQ(test.GetInt32("ATElapsedTime"), 600);
        EXPECT_EQ(test.GetInt32("RCElapsedTime"), -1);
        // What an earlier version stored was found by the program.
        EXPECT_EQ(test.GetInt32("ATPlacedByHand"), 0);
        EXPECT_EQ(test.GetInt32("RCPlacedByHand"), 0);
    }
    {
        QVXDbStatement window(m_connection, "SELECT GXWindowStartTime, GXWindowEndTime FROM GXWindow");
        ASSERT_EQ(window.Step(), QVXDbStepResult::Row);
        EXPECT_EQ(window.GetInt32("GXWindowStartTime"), 30);
        EXPECT_EQ(window.GetInt32("GXWindowEndTime"), -32768);
    }
    EXPECT_TRUE(m_connection.Execute("UPDATE GXTest SET ATElapsedTime = 86400, StartRecoveryTime = 90000"))
        << m_connection.GetLastError();
    EXPECT_TRUE(m_connection.Execute("UPDATE GXExclusion SET GXExclusionEndTime = 86400"))
        << m_connection.GetLastError();
    // The windows still go with their test.
    ASSERT_TRUE(m_connection.Execute("DELETE FROM GXTest")) << m_connection.GetLastError();
    for (const char* table : {"GXWindow", "GXExclusion"})
    {
        QVXDbStatement rows(m_connection, std::string("SELECT COUNT(*) AS Left FROM ") + table);
        ASSERT_EQ(rows.Step(), QVXDbStepResult::Row);
        EXPECT_EQ(rows.GetInt32("Left"), 0) << table;
    }
}
