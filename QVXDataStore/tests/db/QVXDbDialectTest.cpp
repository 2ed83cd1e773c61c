/*
 * Checks the text rules beneath the database layer without opening a database: which question
 * marks count as placeholders, which names need quotes, and how settings turn into PostgreSQL
 * parameters or a SQLite path. The loopback cases and the TLS test belong together: a remote host
 * must get sslmode verify-full, while a loopback address gets no sslmode at all.
 */
#include "QVXDbConnectionSettings.h"
#include "QVXDbDialect.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

TEST(QVXDbDialect, PlaceholdersOutsideLiteralsNamesAndCommentsBecomeNumbered)
{
    QVXDbDialect postgres(QVXDbBackend::PostgreSQL);
    QVXDbDialect sqlite(QVXDbBackend::SQLite);
    // Seven question marks, of which only those after A and B are placeholders. The line feed
    // matters: it ends the -- comment, and without it the WHERE clause would be comment text too.
    const std::string sql = "SELECT '?', 'it''s ?', \"Odd?Name\" FROM T -- why?\n"
                            "WHERE A = ? /* or ? */ AND B = ?";
    EXPECT_EQ(QVXDbDialect::CountPlaceholders(sql), 2);
    EXPECT_EQ(postgres.NativePlaceholders(sql), "SELECT '?', 'it''s ?', \"Odd?Name\" FROM T -- why?\n"
                                                "WHERE A = $1 /* or ? */ AND B = $2");
    EXPECT_EQ(sqlite.NativePlaceholders(sql), sql);
}

TEST(QVXDbDialect, OnlyDigitLeadingAndReservedNamesAreQuoted)
{
    EXPECT_EQ(QVXDbDialect::Identifier("95Percent"), "\"95Percent\"");
    EXPECT_EQ(QVXDbDialect::Identifier("Decimal"), "\"Decimal\"");
    EXPECT_EQ(QVXDbDialect::Identifier("AlarmSetName"), "AlarmSetName");
    EXPECT_TRUE(QVXDbDialect::IsPlainIdentifier("AlarmSetGUID"));
    EXPECT_FALSE(QVXDbDialect::IsPlainIdentifier("Name; DROP TABLE Alarm"));
    EXPECT_FALSE(QVXDbDialect::IsPlainIdentifier("\"Name\""));
    EXPECT_FALSE(QVXDbDialect::IsPlainIdentifier(""));
}

TEST(QVXDbConnectionSettings, LoopbackHostsAreRecognised)
{
    struct Case
    {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"", true},
        {"/var/run/postgresql", true},
        {"localhost", true},
        {"LOCALHOST", true},
        {"127.0.0.1", true},
        {"127.200.3.4", true},
        {"::1", true},
        {"[::1]", true},
        {"localhost.example.org", false},
        {"db.example.org", false},
        {"10.0.0.1", false},
        {"128.0.0.1", false},
        {"::2", false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(IsLoopbackHost(item.host), item.loopback) << item.host;
}

TEST(QVXDbConnectionSettings, RemoteServersRequireVerifiedTlsAndNoPasswordIsPassed)
{
    // libpq also reads a server address from this variable, so a value left in the environment
    // could change the outcome.
    unsetenv("PGHOSTADDR");
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::PostgreSQL;
    settings.host = "db.example.org";
    settings.port = 5433;
    settings.databaseName = "qvx_patient";
    settings.user = "cart7";
    // Starts false, so a missing sslmode fails the test just as a weaker one does.
    bool verifyFull = false;
    for (const auto& [keyword, value] : PostgreSQLConnectionParameters(settings))
    {
        EXPECT_NE(keyword, "password");
        if (keyword == "sslmode")
            verifyFull = value == "verify-full";
    }
    EXPECT_TRUE(verifyFull);

    settings.host = "127.0.0.1";
    for (const auto& [keyword, value] : PostgreSQLConnectionParameters(settings))
        EXPECT_NE(keyword, "sslmode");
}

TEST(QVXDbConnectionSettings, DatabaseNamesCannotLeaveTheFolder)
{
    QVXDbConnectionSettings settings;
    settings.folder = "/var/lib/Velorant";
    settings.databaseName = "Patient";
    EXPECT_EQ(SQLiteDatabasePath(settings), "/var/lib/Velorant/Patient.db");
    for (const char* name : {"../Patient", "a/b", "", "Patient.db", "Pat ient"})
    {
        // The empty path is the refusal; a separator, a dot, a space or no name at all leads to
        // it.
        settings.databaseName = name;
        EXPECT_EQ(SQLiteDatabasePath(settings), "") << name;
    }
}
