/*
 * Gives tests of the patient data store direct SQL access to the rows behind it. The base fixture
 * makes the databases from the choices set in the constructor, then the store is opened, and the
 * helpers query through the store's own connection. Stamp checks come in pairs: the stamps are
 * aged first, the store is exercised, and the stamp is then compared with the aged value.
 */
#pragma once

#include "QVXRecordset.h"
#include "QVXTestDataStore.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A data store open on a fresh patient database of the backend, with
// helpers to look at its rows directly.
class QVXPatientDataStoreTest : public QVXDataStoreTest
{
protected:
    QVXPatientDataStoreTest()
    {
        // Both members are set in the constructor because the base SetUp reads them. Leaving out
        // "query" means that PostgreSQL gets two databases here instead of the default three.
        m_sharedDatabases = {"dbase", "audit"};
        m_laidDatabases = true;
    }

    void SetUp() override
    {
        QVXDataStoreTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked again before the store is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenPatientDatabase();
    }

    // Dereferences the store's connection, so it may be used only while the patient database is
    // open.
    QVXDbConnection& Database() { return *m_dataStore.GetPatientDatabase(); }

    int64_t CountRows(const std::string& table, const std::string& where = "")
    {
        // The condition is appended directly to the table name, so it must bring its own leading
        // space and keyword, as in " WHERE ParamsDefID = 7".
        QVXRecordset rows(Database());
        EXPECT_TRUE(rows.Open("SELECT COUNT(*) AS Number FROM " + table + where)) << rows.GetLastError();
        return rows.GetInt64("Number");
    }

    void Run(const std::string& script)
    {
        ASSERT_TRUE(Database().ExecuteScript(script)) << Database().GetLastError();
    }

    // A variable definition that alarms and channels can name.
    void DefineVariable(int id, const std::string& table = "[GX]", const std::string& userName = "")
    {
        // Without a user name the id supplies one: id 7 is stored as "V7".
        ASSERT_TRUE(Database().Execute(
            "INSERT INTO ParamsDef (ParamsDefID, ParamsTableName, ParamsUserName) VALUES (?, ?, ?)",
            {QVXDbValue::Int32(id), QVXDbValue::Text(table),
             QVXDbValue::Text(userName.empty() ? "V" + std::to_string(id) : userName)}))
            << Database().GetLastError();
    }

    // From now on a row of the table whose column holds the text cannot be
    // inserted.
    void RefuseInsert(const std::string& table, const std::string& column, const std::string& text)
    {
        RefuseInsertInto(Database(), Backend(), table, column, text);
    }

    // Both variants compare the column as text, so a numeric column holding 7 is matched by "7".
    // The trigger is named after the table, which allows one refusal per table in a database; a
    // second would clash with the existing name. The text is placed between single quotes in the
    // script and so must not contain one.
    static void RefuseInsertInto(QVXDbConnection& database, QVXDbBackend backend, const std::string& table,
                                 const std::string& column, const std::string& text)
    {
        std::string script;
        // SQLite can raise the error inside the trigger body, while a PostgreSQL trigger needs a
        // function, which the script therefore creates first.
        if (backend == QVXDbBackend::SQLite)
            script = "CREATE TRIGGER Refuse" + table + " BEFORE INSERT ON " + table + " WHEN CAST(NEW." +
                     column + " AS TEXT) = '" + text + "' BEGIN SELECT RAISE(ABORT, 'row refused'); END";
        else
            script = "CREATE FUNCTION Refuse" + table + "() RETURNS trigger AS $$ BEGIN IF NEW." + column +
                     "::text = '" + text +
                     "' THEN RAISE EXCEPTION 'row refused'; END IF; RETURN NEW; END $$ LANGUAGE "
                     "plpgsql; CREATE TRIGGER Refuse" +
                     table + " BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION Refuse" + table +
                     "()";
        ASSERT_TRUE(database.ExecuteScript(script)) << database.GetLastError();
    }

    // The stamp of a table; null when it has none.
    QVXOleDateTime Stamp(const std::string& table)
    {
        QVXRecordset row(Database());
        EXPECT_TRUE(
            row.Open("SELECT LastModified FROM LastModified WHERE TableName = ?", {QVXDbValue::Text(table)}))
            << row.GetLastError();
        return row.HasRow() ? row.GetDateTime("LastModified") : QVXOleDateTime();
    }

    // Sets every stamp far back, so that a store's stamp shows.
    void AgeStamps(const std::vector<std::string>& tables)
    {
        for (const std::string& table : tables)
        {
            // Deleting first makes this work whether or not the table already has a stamp, and
            // leaves one row for it.
            ASSERT_TRUE(Database().Execute("DELETE FROM LastModified WHERE TableName = ?",
                                           {QVXDbValue::Text(table)}));
            ASSERT_TRUE(Database().Execute("INSERT INTO LastModified (TableName, LastModified) VALUES (?, ?)",
                                           {QVXDbValue::Text(table), QVXDbValue::DateTime(oldStamp)}))
                << Database().GetLastError();
        }
    }

    // The comparison is strict, so a stamp still as AgeStamps left it counts as not restamped.
    bool Restamped(const std::string& table) { return Stamp(table) > oldStamp; }

    static std::vector<uint8_t> Bytes(const QVXBlobData& blob)
    {
        // The bytes are copied into a vector, which tests can compare by value; a null pointer
        // gives an empty one.
        const uint8_t* bytes = static_cast<const uint8_t*>(blob.Lock());
        return bytes == nullptr ? std::vector<uint8_t>()
                                : std::vector<uint8_t>(bytes, bytes + blob.GetLength());
    }

    const QVXOleDateTime oldStamp{2001, 2, 3, 4, 5, 6};
};
