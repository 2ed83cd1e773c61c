/*
 * Checks that transactions keep or discard rows as a unit, on the backends the suite is
 * instantiated for. SetUp creates a parent and a child table through one connection and seeds {P1}
 * with three children outside a transaction, so the tests start from stored rows. They then change
 * rows through AddParent, AddChild or plain SQL, and Contents() turns the result into short texts
 * to compare. Transactions are driven in two ways: by the connection's own begin, commit and
 * rollback calls, and by QVXDbTransaction objects, which nest and roll back when they go out of
 * scope.
 */
#include "QVXDbConnection.h"
#include "QVXDbStatement.h"
#include "QVXDbTransaction.h"

#include "QVXTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A parent table with owned child rows, like a visit and its efforts.
class QVXDbTransactionTest : public QVXBackendTest
{
protected:
    void SetUp() override
    {
        QVXBackendTest::SetUp();
        // A skip or a fatal assertion leaves only the function it is in, so the base SetUp returns
        // here either way. Without this test the lines below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenConnection(m_connection);
        ASSERT_TRUE(m_connection.ExecuteScript(
            "CREATE TABLE Parent (ParentGUID TEXT NOT NULL PRIMARY KEY, ParentName TEXT NOT NULL DEFAULT '');"
            "CREATE TABLE Child (ParentGUID TEXT NOT NULL REFERENCES Parent (ParentGUID) ON DELETE CASCADE,"
            " ChildIndex INTEGER NOT NULL)"))
            << m_connection.GetLastError();
        ASSERT_TRUE(AddParent("{P1}", "first", 3));
    }

    // The parent goes in first, because the foreign key refuses a child without one. Children are
    // numbered from 0, so 3 gives 0, 1 and 2, and 0 gives none. It stops at the first failure and
    // leaves rows already written for the caller's transaction to undo.
    bool AddParent(const std::string& key, const std::string& name, int children)
    {
        if (!m_connection.Execute("INSERT INTO Parent (ParentGUID, ParentName) VALUES (?, ?)",
                                  {QVXDbValue::Text(key), QVXDbValue::Text(name)}))
            return false;
        for (int index = 0; index < children; ++index)
        {
            if (!AddChild(key, index))
                return false;
        }
        return true;
    }

    bool AddChild(const std::string& key, int index)
    {
        return m_connection.Execute("INSERT INTO Child (ParentGUID, ChildIndex) VALUES (?, ?)",
                                    {QVXDbValue::Text(key), QVXDbValue::Int32(index)});
    }

    // "key:name:children" for every parent, in key order.
    std::vector<std::string> Contents()
    {
        std::vector<std::string> rows;
        // The count is a subquery, so a parent without children still gives a row, ending in ":0";
        // an inner join would drop it.
        QVXDbStatement select(m_connection,
                              "SELECT P.ParentGUID AS ParentGUID, P.ParentName AS ParentName, "
                              "(SELECT COUNT(*) FROM Child C WHERE C.ParentGUID = P.ParentGUID) AS Children "
                              "FROM Parent P ORDER BY P.ParentGUID");
        while (select.Step() == QVXDbStepResult::Row)
            rows.push_back(select.GetText("ParentGUID") + ":" + select.GetText("ParentName") + ":" +
                           std::to_string(select.GetInt32("Children")));
        // The loop also ends on an error, so this tells a complete list from one cut short.
        EXPECT_FALSE(select.Failed()) << select.GetLastError();
        return rows;
    }

    // The helpers use this same connection, so Contents() also sees work not yet committed.
    QVXDbConnection m_connection;
};

// The row seeded by SetUp, in the form Contents() gives; the two must change together.
const std::vector<std::string> untouched = {"{P1}:first:3"};
} // namespace

TEST_P(QVXDbTransactionTest, CommitKeepsAndRollbackDiscards)
{
    ASSERT_TRUE(m_connection.BeginTransaction()) << m_connection.GetLastError();
    ASSERT_TRUE(AddParent("{P2}", "second", 1));
    ASSERT_TRUE(m_connection.CommitTransaction()) << m_connection.GetLastError();
    ASSERT_TRUE(m_connection.BeginTransaction());
    ASSERT_TRUE(AddParent("{P3}", "third", 1));
    ASSERT_TRUE(m_connection.RollbackTransaction());
    EXPECT_EQ(Contents(), (std::vector<std::string>{"{P1}:first:3", "{P2}:second:1"}));
    EXPECT_EQ(m_connection.GetTransactionDepth(), 0);
}

TEST_P(QVXDbTransactionTest, AFailureAfterTheParentRowLeavesThePreviousRowsWhole)
{
    // A store that rewrites a parent and its children and fails half way.
    ASSERT_TRUE(m_connection.BeginTransaction());
    ASSERT_TRUE(m_connection.Execute("UPDATE Parent SET ParentName = ? WHERE ParentGUID = ?",
                                     {QVXDbValue::Text("changed"), QVXDbValue::Text("{P1}")}));
    // {P1} now has a new name and no children, so only a full rollback can bring back "first:3".
    ASSERT_TRUE(m_connection.Execute("DELETE FROM Child WHERE ParentGUID = ?", {QVXDbValue::Text("{P1}")}));
    ASSERT_TRUE(AddChild("{P1}", 0));
    EXPECT_FALSE(AddChild("{no such parent}", 1));
    // Copied now, because the refused commit replaces the last error with a longer text that ends
    // in this one.
    std::string failure = m_connection.GetLastError();
    EXPECT_NE(failure.find(Backend() == QVXDbBackend::SQLite ? "FOREIGN KEY" : "foreign key"),
              std::string::npos)
        << failure;
    // Committing after a failure is refused and rolls back.
    EXPECT_FALSE(m_connection.CommitTransaction());
    EXPECT_EQ(m_connection.GetLastError(), "The transaction was rolled back after an error: " + failure);
    EXPECT_EQ(Contents(), untouched);
    EXPECT_EQ(m_connection.GetTransactionDepth(), 0);
}

TEST_P(QVXDbTransactionTest, ANestedStoreRollsBackToItsSavepointOnly)
{
    QVXDbTransaction outer(m_connection);
    ASSERT_TRUE(outer.IsActive()) << m_connection.GetLastError();
    ASSERT_TRUE(AddParent("{P2}", "outer", 1));
    {
        QVXDbTransaction inner(m_connection);
        ASSERT_TRUE(inner.IsActive()) << m_connection.GetLastError();
        // The outer transaction counts as 1 and the inner one as 2.
        EXPECT_EQ(m_connection.GetTransactionDepth(), 2);
        ASSERT_TRUE(AddParent("{P3}", "inner", 2));
        // The key {P3} is already there, so the parent insert fails. That makes the inner commit
        // fail too, and {P3} goes with both its children.
        EXPECT_FALSE(AddParent("{P3}", "duplicate", 0));
        EXPECT_FALSE(inner.Commit());
    }
    {
        QVXDbTransaction inner(m_connection);
        ASSERT_TRUE(AddParent("{P4}", "kept", 1));
        EXPECT_TRUE(inner.Commit()) << m_connection.GetLastError();
    }
    // The outer transaction still takes work after an inner one rolled back. This is the second
    // child of {P2}, hence "outer:2" below.
    ASSERT_TRUE(AddChild("{P2}", 1)) << m_connection.GetLastError();
    EXPECT_TRUE(outer.Commit()) << m_connection.GetLastError();
    EXPECT_EQ(Contents(), (std::vector<std::string>{"{P1}:first:3", "{P2}:outer:2", "{P4}:kept:1"}));
}

TEST_P(QVXDbTransactionTest, AStoreLeftWithoutCommitRollsBack)
{
    {
        // The inner braces end this object before Contents() reads, and its destructor does the
        // rollback.
        QVXDbTransaction store(m_connection);
        ASSERT_TRUE(m_connection.Execute("DELETE FROM Parent"));
    }
    EXPECT_EQ(Contents(), untouched);
    EXPECT_FALSE(m_connection.CommitTransaction());
    EXPECT_EQ(m_connection.GetLastError(), "No transaction is open.");

    // Closing with a transaction open loses its work, never the rows before.
    ASSERT_TRUE(m_connection.BeginTransaction());
    ASSERT_TRUE(m_connection.Execute("DELETE FROM Child"));
    m_connection.Close();
    OpenConnection(m_connection);
    EXPECT_EQ(Contents(), untouched);
}

TEST_P(QVXDbTransactionTest, DeletingAParentDeletesItsChildren)
{
    ASSERT_TRUE(m_connection.Execute("DELETE FROM Parent WHERE ParentGUID = ?", {QVXDbValue::Text("{P1}")}));
    // {P1} was the only parent, so 0 means its three children went with it. SQLite by default does
    // not enforce foreign keys, so this also shows that the connection turns them on.
    QVXDbStatement count(m_connection, "SELECT COUNT(*) AS Orphans FROM Child");
    ASSERT_EQ(count.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(count.GetInt32("Orphans"), 0);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDbTransactionTest);
