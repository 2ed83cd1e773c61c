/*
 * Checks QVXRecordset against a real Event table: reading rows forward, and writing by AddNew or
 * Edit, then the field setters, then Update. SetUp builds the table with column types taken from
 * the connection's dialect, so the same tests fit different backends. AddEvent and Texts open
 * recordsets of their own on the shared connection, so what a test wrote is read back from the
 * table and not from the recordset that wrote it.
 */
#include "QVXDbConnection.h"
#include "QVXRecordset.h"

#include "QVXTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class QVXRecordsetTest : public QVXBackendTest
{
protected:
    void SetUp() override
    {
        QVXBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenConnection(m_connection);
        const QVXDbDialect& dialect = m_connection.GetDialect();
        // Two names that need quotes, as some result tables have.
        ASSERT_TRUE(m_connection.ExecuteScript(
            "CREATE TABLE Event (" + dialect.IdentityColumn("EventID") +
            ", EventText TEXT NOT NULL DEFAULT '', EventCode INTEGER NOT NULL DEFAULT 7, EventAt " +
            dialect.DateTimeType() + ", \"95Percent\" " + dialect.DoubleType() + ", \"Decimal\" INTEGER)"))
            << m_connection.GetLastError();
    }

    // Returns the identity the database gave, which the recordset holds once Update has succeeded.
    // The checks are EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    int64_t AddEvent(const std::string& text)
    {
        QVXRecordset events(m_connection, "Event", "EventID", true);
        EXPECT_TRUE(events.AddNew());
        events.SetText("EventText", text);
        EXPECT_TRUE(events.Update()) << events.GetLastError();
        return events.GetInt64("EventID");
    }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        QVXRecordset events(m_connection);
        EXPECT_TRUE(events.Open("SELECT * FROM Event ORDER BY EventID"));
        for (; !events.IsEOF(); events.MoveNext())
            texts.push_back(events.GetText("EventText"));
        return texts;
    }

    QVXDbConnection m_connection;
};
} // namespace

TEST_P(QVXRecordsetTest, AnEmptyResultIsAtBothEnds)
{
    QVXRecordset events(m_connection);
    ASSERT_TRUE(events.Open("SELECT * FROM Event WHERE EventText = ?", {QVXDbValue::Text("none")}));
    // Both ends are true only because there are no rows; a result read to its end is at EOF but
    // not at BOF, as the next test shows.
    EXPECT_TRUE(events.IsBOF());
    EXPECT_TRUE(events.IsEOF());
    EXPECT_FALSE(events.MoveNext());
}

TEST_P(QVXRecordsetTest, RowsAreReadForwardUntilTheEnd)
{
    AddEvent("one");
    AddEvent("two");
    AddEvent("three");
    QVXRecordset events(m_connection);
    ASSERT_TRUE(
        events.Open("SELECT * FROM Event WHERE EventText <> ? ORDER BY EventID", {QVXDbValue::Text("two")}));
    EXPECT_FALSE(events.IsBOF());
    ASSERT_FALSE(events.IsEOF());
    EXPECT_EQ(events.GetText("EventText"), "one");
    EXPECT_TRUE(events.MoveNext());
    EXPECT_EQ(events.GetText("EventText"), "three");
    // Stepping past the last row still returns true, so loops must ask IsEOF and not rely on this
    // result.
    EXPECT_TRUE(events.MoveNext());
    EXPECT_TRUE(events.IsEOF());
    EXPECT_FALSE(events.IsBOF());
    EXPECT_FALSE(events.HasRow());
}

TEST_P(QVXRecordsetTest, AddNewWritesTheFieldsSetAndGivesTheNewIdentity)
{
    int64_t first = AddEvent("first");
    QVXRecordset events(m_connection, "Event", "EventID", true);
    ASSERT_TRUE(events.AddNew());
    events.SetText("EventText", "second");
    events.SetTimestamp("EventAt", TIMESTAMP_STRUCT{2020, 1, 2, 3, 4, 5, 600});
    events.SetDouble("95Percent", 1.5);
    events.SetInt32("Decimal", 2);
    ASSERT_TRUE(events.Update()) << events.GetLastError();
    // Field names match in any case: "eventid" here, "95percent" and "DECIMAL" below.
    int64_t second = events.GetInt64("eventid");
    EXPECT_GT(second, first);

    // Opening again replaces the values just set with those stored in the table, including the
    // default of a column that was not set.
    ASSERT_TRUE(events.Open("SELECT * FROM Event WHERE EventID = ?", {QVXDbValue::Int64(second)}));
    ASSERT_FALSE(events.IsEOF());
    EXPECT_EQ(events.GetText("EventText"), "second");
    EXPECT_EQ(events.GetInt32("EventCode"), 7); // not set: the column's default
    EXPECT_EQ(events.GetDateTime("EventAt"), QVXOleDateTime(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(events.GetDouble("95percent"), 1.5);
    EXPECT_EQ(events.GetInt32("DECIMAL"), 2);
    EXPECT_FALSE(events.Failed()) << events.GetLastError();
}

TEST_P(QVXRecordsetTest, EditChangesOnlyTheCurrentRowAndItsFieldsSet)
{
    AddEvent("keep");
    int64_t target = AddEvent("change me");
    QVXRecordset events(m_connection, "Event", "EventID", true);
    ASSERT_TRUE(events.Open("SELECT * FROM Event WHERE EventID = ?", {QVXDbValue::Int64(target)}));
    ASSERT_TRUE(events.Edit());
    // The quote and the semicolon would break a statement pasted together from text; they must
    // come back unchanged.
    events.SetText("EventText", "it's changed; really");
    events.SetFieldNull("EventAt");
    ASSERT_TRUE(events.Update()) << events.GetLastError();
    // The recordset shows the new value without being opened again, and stays on the row, so the
    // next Edit works.
    EXPECT_EQ(events.GetText("EventText"), "it's changed; really");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"keep", "it's changed; really"}));

    // Editing with nothing set writes nothing and succeeds.
    ASSERT_TRUE(events.Edit());
    EXPECT_TRUE(events.Update());
}

TEST_P(QVXRecordsetTest, EditingARowDeletedMeanwhileFails)
{
    int64_t target = AddEvent("gone soon");
    QVXRecordset events(m_connection, "Event", "EventID", true);
    ASSERT_TRUE(events.Open("SELECT * FROM Event WHERE EventID = ?", {QVXDbValue::Int64(target)}));
    // Deleted behind the recordset's back. It still holds the row it read, so Edit succeeds and
    // only Update finds that nothing is left to change.
    ASSERT_TRUE(m_connection.Execute("DELETE FROM Event"));
    ASSERT_TRUE(events.Edit());
    events.SetText("EventText", "too late");
    EXPECT_FALSE(events.Update());
    EXPECT_EQ(events.GetLastError(), "The row to change is no longer in table Event.");
    EXPECT_TRUE(Texts().empty());
}

TEST_P(QVXRecordsetTest, OpenRunsADeleteAndLeavesNoRows)
{
    AddEvent("a");
    AddEvent("b");
    QVXRecordset events(m_connection, "Event", "EventID", true);
    ASSERT_TRUE(events.Open("DELETE FROM Event WHERE EventText = ?", {QVXDbValue::Text("a")}));
    // A statement that gives no rows leaves the recordset at its end, like an empty SELECT.
    EXPECT_TRUE(events.IsEOF());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b"}));
}

TEST_P(QVXRecordsetTest, MisuseIsRefusedWithoutWriting)
{
    // Built without a table name, so it can read but not write.
    QVXRecordset reader(m_connection);
    EXPECT_FALSE(reader.AddNew());
    EXPECT_EQ(reader.GetLastError(), "This recordset names no table to write.");

    QVXRecordset events(m_connection, "Event", "EventID", true);
    EXPECT_FALSE(events.Update());
    EXPECT_EQ(events.GetLastError(), "Update without AddNew or Edit.");
    EXPECT_FALSE(events.Edit());
    EXPECT_EQ(events.GetLastError(), "There is no current row to edit.");

    ASSERT_TRUE(events.AddNew());
    events.SetText("EventText", "never");
    // Here the field name, not the value, carries the SQL. The setter returns nothing to check, so
    // the refusal shows at Update and also stops the valid field set before it.
    events.SetText("EventText) VALUES ('x'); --", "evil");
    EXPECT_FALSE(events.Update());
    EXPECT_EQ(events.GetLastError(), "A field was refused; nothing was written.");

    ASSERT_TRUE(events.AddNew());
    // This name is well formed but no such column exists, so the failure is found in the
    // connection's error.
    events.SetText("NoSuchColumn", "x");
    EXPECT_FALSE(events.Update());
    EXPECT_FALSE(m_connection.GetLastError().empty());
    // Neither failed AddNew left a row behind, not even the one with "never".
    EXPECT_TRUE(Texts().empty());
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXRecordsetTest);
