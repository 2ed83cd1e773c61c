#include "QVXDbConnection.h"
#include "QVXDbStatement.h"

#include "QVXTestDatabase.h"
#include "QVXCapturedMessages.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Sample has a column for each kind of value a statement binds, all but the identity nullable, so
// a test can fill just the columns it is about.
class QVXDbConnectionTest : public QVXBackendTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: it decides whether the backend can be used at all.
        QVXBackendTest::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp, so it has
        // to be asked for here; otherwise the connection would be opened on a backend that is not
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenConnection(m_connection);
        // The names of the identity, double, date-time and blob types differ between the backends,
        // so they come from the dialect; the other column types are understood by both.
        const QVXDbDialect& dialect = m_connection.GetDialect();
        ASSERT_TRUE(
            m_connection.ExecuteScript("CREATE TABLE Sample (" + dialect.IdentityColumn("SampleID") +
                                       ", Name TEXT, Count32 INTEGER, Count64 BIGINT, Small SMALLINT, "
                                       "Ratio " +
                                       dialect.DoubleType() + ", Taken " + dialect.DateTimeType() +
                                       ", Data " + dialect.BlobType() + ")"))
            << m_connection.GetLastError();
    }

    // Inserts one row of the given values (Name, Count32, Count64, Small,
    // Ratio, Taken, Data) and reads it back.
    void InsertAndSelect(const std::vector<QVXDbValue>& values, QVXDbStatement& select)
    {
        // The values are matched to the columns by position and there must be seven of them; a
        // column a test does not care about gets a Null.
        ASSERT_TRUE(m_connection.Execute("INSERT INTO Sample (Name, Count32, Count64, Small, Ratio, Taken, "
                                         "Data) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                         values))
            << m_connection.GetLastError();
        // The highest SampleID comes first, so the row read is the one just inserted even when a
        // test calls this a second time. Preparing again replaces whatever the statement held
        // before.
        ASSERT_TRUE(select.Prepare("SELECT * FROM Sample ORDER BY SampleID DESC"));
        ASSERT_EQ(select.Step(), QVXDbStepResult::Row) << select.GetLastError();
    }

    // The fixture outlives the test's body, so statements declared in a test are gone before the
    // connection they use.
    QVXDbConnection m_connection;
};

// For comparing error messages: PostgreSQL folds an unquoted name to lower case while SQLite
// repeats it as it was written, and the two also differ in capitals elsewhere.
std::string Lower(std::string text)
{
    // The letter is taken as unsigned char because tolower is undefined for the negative values a
    // plain char may have in UTF-8 text.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char letter) { return std::tolower(letter); });
    return text;
}

// Zero bytes at the start, in the middle and at the end: code that took the blob for a C string
// would lose some or all of it.
std::vector<uint8_t> BytesWithZeros()
{
    return {0x00, 0x01, 0x00, 0xFF, 0x27, 0x3B, 0x00, 0x5C, 0x00};
}
} // namespace

// The limits of each type are used, since a value passed through a narrower type or through
// rounded text would come back changed.
TEST_P(QVXDbConnectionTest, EveryTypeReadsBackAsBound)
{
    QVXDbStatement select(m_connection);
    InsertAndSelect({QVXDbValue::Text("Müller"), QVXDbValue::Int32(std::numeric_limits<int32_t>::min()),
                     QVXDbValue::Int64(std::numeric_limits<int64_t>::max()), QVXDbValue::Int32(-32768),
                     QVXDbValue::Double(DBL_MAX), QVXDbValue::DateTime(QVXOleDateTime(2013, 3, 5, 14, 7, 9)),
                     QVXDbValue::Blob(BytesWithZeros())},
                    select);
    EXPECT_EQ(select.GetText("Name"), "Müller");
    EXPECT_EQ(select.GetInt32("Count32"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(select.GetInt64("Count64"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(select.GetInt16("Small"), -32768);
    EXPECT_EQ(select.GetDouble("Ratio"), DBL_MAX);
    EXPECT_EQ(select.GetDateTime("Taken"), QVXOleDateTime(2013, 3, 5, 14, 7, 9));
    // The blob is kept in a variable because both ends of the range below must point into the same
    // buffer; two calls of GetBlob need not give the same one.
    QVXBlobData blob = select.GetBlob("Data");
    ASSERT_EQ(blob.GetLength(), BytesWithZeros().size());
    EXPECT_EQ(std::vector<uint8_t>(blob.Lock(), blob.Lock() + blob.GetLength()), BytesWithZeros());
    EXPECT_FALSE(select.Failed()) << select.GetLastError();

    // 0.1 has no exact binary form, so the exact comparison fails if even the last digit was lost
    // on the way. The same statement object is prepared a second time here.
    InsertAndSelect({QVXDbValue::Text("x"), QVXDbValue::Int32(0), QVXDbValue::Int64(0), QVXDbValue::Int32(0),
                     QVXDbValue::Double(0.1), QVXDbValue::Null(), QVXDbValue::Null()},
                    select);
    EXPECT_EQ(select.GetDouble("Ratio"), 0.1);
}

// The getters give a neutral value for NULL, so only IsFieldNull tells a NULL number from a stored
// 0.
TEST_P(QVXDbConnectionTest, NullOfEveryTypeReadsAsNullAndNeutralValues)
{
    QVXDbStatement select(m_connection);
    InsertAndSelect(std::vector<QVXDbValue>(7, QVXDbValue::Null()), select);
    for (const char* column : {"Name", "Count32", "Count64", "Small", "Ratio", "Taken", "Data"})
        EXPECT_TRUE(select.IsFieldNull(column)) << column;
    EXPECT_EQ(select.GetText("Name"), "");
    EXPECT_EQ(select.GetInt32("Count32"), 0);
    EXPECT_EQ(select.GetDouble("Ratio"), 0.0);
    EXPECT_EQ(select.GetDateTime("Taken").GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(select.GetBlob("Data").GetLength(), 0u);
    // Reading NULL is no error, unlike reading a value of the wrong kind.
    EXPECT_FALSE(select.Failed()) << select.GetLastError();

    // A null date-time binds as NULL too.
    QVXDbStatement insert(m_connection, "INSERT INTO Sample (Taken) VALUES (?)");
    // A default date-time has the status Null; binding it succeeds, where an invalid date is
    // refused.
    ASSERT_TRUE(insert.BindDateTime(1, QVXOleDateTime()));
    ASSERT_EQ(insert.Step(), QVXDbStepResult::Done) << insert.GetLastError();
    QVXDbStatement count(m_connection, "SELECT COUNT(*) AS Nulls FROM Sample WHERE Taken IS NULL");
    ASSERT_EQ(count.Step(), QVXDbStepResult::Row);
    // One NULL comes from the row of seven Nulls above, the other from the null date-time just
    // bound.
    EXPECT_EQ(count.GetInt32("Nulls"), 2);
}

// An empty blob and NULL have the same length when read, so the difference must survive in the
// database itself.
TEST_P(QVXDbConnectionTest, AnEmptyBlobIsNotNull)
{
    QVXDbStatement select(m_connection);
    // An empty vector may have a null data pointer, and SQLite binds a null blob pointer as NULL;
    // the binding has to keep the two apart.
    InsertAndSelect({QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Null(),
                     QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Blob(std::vector<uint8_t>())},
                    select);
    EXPECT_FALSE(select.IsFieldNull("Data"));
    EXPECT_EQ(select.GetBlob("Data").GetLength(), 0u);

    // Large enough that the value does not fit one database page. Each seventh byte is 0 and the
    // others are the index cut to 8 bits (257 gives 1), so a lost, shifted or truncated piece
    // shows in the comparison.
    std::vector<uint8_t> large(200000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i);
    InsertAndSelect({QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Null(),
                     QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Blob(large)},
                    select);
    QVXBlobData blob = select.GetBlob("Data");
    ASSERT_EQ(blob.GetLength(), large.size());
    EXPECT_EQ(std::vector<uint8_t>(blob.Lock(), blob.Lock() + blob.GetLength()), large);
}

// Texts are bound and never pasted into the SQL, so quotes, semicolons and placeholder signs in
// them have no meaning to the database.
TEST_P(QVXDbConnectionTest, TextsWithQuotesAndSemicolonsStayValues)
{
    // The third text holds both placeholder forms, ? and $1, and a backslash sequence; none of
    // them may be replaced or unescaped.
    const std::vector<std::string> texts = {"O'Brien", "'; DROP TABLE Sample; --", "\"quoted\" ? $1 \\x00",
                                            "a;b;c", " "};
    for (const std::string& text : texts)
        ASSERT_TRUE(m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text(text)}))
            << m_connection.GetLastError();
    for (const std::string& text : texts)
    {
        // Each text is also used as the key of a search, so it must be the same when bound for a
        // comparison as when it was stored. The second Step shows that it matched its own row
        // alone.
        QVXDbStatement select(m_connection, "SELECT Name FROM Sample WHERE Name = ?");
        ASSERT_TRUE(select.BindText(1, text));
        ASSERT_EQ(select.Step(), QVXDbStepResult::Row) << text;
        EXPECT_EQ(select.GetText("Name"), text);
        EXPECT_EQ(select.Step(), QVXDbStepResult::Done);
    }
    // A question mark inside a quoted literal is no placeholder: only the last one is counted, and
    // the literal comes back unchanged.
    QVXDbStatement literal(m_connection, "SELECT '?' AS Mark, COUNT(*) AS Rows FROM Sample WHERE Name <> ?");
    EXPECT_EQ(literal.GetParameterCount(), 1);
    ASSERT_TRUE(literal.BindText(1, "O'Brien"));
    ASSERT_EQ(literal.Step(), QVXDbStepResult::Row) << literal.GetLastError();
    EXPECT_EQ(literal.GetText("Mark"), "?");
    // Five texts were stored and one of them is excluded, which leaves 4.
    EXPECT_EQ(literal.GetInt32("Rows"), 4);
}

// TextOrNull turns the empty key into NULL, and a comparison with NULL is true for no row, not
// even for the row with an empty name. A missing key therefore cannot pick up rows whose key is
// empty.
TEST_P(QVXDbConnectionTest, AnEmptyKeyMatchesNoRow)
{
    ASSERT_TRUE(m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text("")}));
    QVXDbStatement select(m_connection, "SELECT * FROM Sample WHERE Name = ?");
    ASSERT_TRUE(select.Bind(1, QVXDbValue::TextOrNull("")));
    EXPECT_EQ(select.Step(), QVXDbStepResult::Done);
}

// Both backends must hold the same whole seconds, or a value read from one would not equal the
// same value read from the other.
TEST_P(QVXDbConnectionTest, DateTimesAreStoredToTheWholeSecond)
{
    QVXDbStatement insert(m_connection, "INSERT INTO Sample (Name, Taken) VALUES (?, ?)");
    ASSERT_TRUE(insert.BindText(1, "fraction"));
    // One nanosecond short of the next second: the fraction is cut, not rounded, so second 9 stays
    // 9 and does not become 10.
    ASSERT_TRUE(insert.BindTimestamp(2, TIMESTAMP_STRUCT{2013, 3, 5, 14, 7, 9, 999999999}));
    ASSERT_EQ(insert.Step(), QVXDbStepResult::Done) << insert.GetLastError();
    // The same statement writes the next row, so the finished run is reset before new values are
    // bound.
    insert.Reset();
    ASSERT_TRUE(insert.BindText(1, "old"));
    // A year well before 1900 has to be stored and ordered like any other.
    ASSERT_TRUE(insert.BindDateTime(2, QVXOleDateTime(1800, 1, 1, 0, 0, 0)));
    ASSERT_EQ(insert.Step(), QVXDbStepResult::Done) << insert.GetLastError();
    // The time comes from the database's own expression, so this also checks that the expression
    // yields a form the date-time getter can read.
    ASSERT_TRUE(m_connection.Execute("INSERT INTO Sample (Name, Taken) VALUES (?, " +
                                         m_connection.GetDialect().CurrentLocalTime() + ")",
                                     {QVXDbValue::Text("now")}))
        << m_connection.GetLastError();

    QVXDbStatement select(m_connection, "SELECT Name, Taken FROM Sample WHERE Taken > ? ORDER BY Taken");
    // One second below the row with the fraction: "fraction" comes first, "now" after it, and
    // "old" is left out. This works only if bound and stored values compare in time order.
    ASSERT_TRUE(select.BindDateTime(1, QVXOleDateTime(2013, 3, 5, 14, 7, 8)));
    ASSERT_EQ(select.Step(), QVXDbStepResult::Row) << select.GetLastError();
    EXPECT_EQ(select.GetText("Name"), "fraction");
    TIMESTAMP_STRUCT stored = select.GetTimestamp("Taken");
    EXPECT_EQ(stored.second, 9);
    EXPECT_EQ(stored.fraction, 0u);
    ASSERT_EQ(select.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(select.GetText("Name"), "now");
    QVXOleDateTime now = select.GetDateTime("Taken");
    ASSERT_EQ(now.GetStatus(), QVXOleDateTime::Status::Valid);
    // The exact time cannot be known; a lower bound on the year shows that a real clock was read.
    EXPECT_GE(now.GetYear(), 2024);
    EXPECT_EQ(select.Step(), QVXDbStepResult::Done);

    QVXDbStatement old(m_connection, "SELECT Taken FROM Sample WHERE Name = 'old'");
    ASSERT_EQ(old.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(old.GetDateTime("Taken"), QVXOleDateTime(1800, 1, 1, 0, 0, 0));
}

// 30 February is caught when it is bound, so the outcome does not depend on how a backend treats
// such a date.
TEST_P(QVXDbConnectionTest, AnInvalidDateTimeIsRefusedBeforeReachingTheDatabase)
{
    QVXDbStatement insert(m_connection, "INSERT INTO Sample (Taken) VALUES (?)");
    EXPECT_FALSE(insert.BindDateTime(1, QVXOleDateTime(2013, 2, 30, 0, 0, 0)));
    EXPECT_EQ(m_connection.GetLastError(), "Value 1 is not a valid date and time.");
    // The refused bind leaves the placeholder without a value, and a statement with an unset
    // placeholder does not run. Code that overlooks the failed bind therefore gets an error here
    // and not a row with a NULL date.
    EXPECT_EQ(insert.Step(), QVXDbStepResult::Error);
    EXPECT_EQ(insert.GetLastError(), "Placeholder 1 has no value.");
}

// PostgreSQL reports unquoted column names in lower case and SQLite as the table spells them; the
// lookup ignores case so that one spelling in the code serves both.
TEST_P(QVXDbConnectionTest, ColumnsAreFoundWithoutRegardToCase)
{
    QVXDbStatement select(m_connection);
    InsertAndSelect({QVXDbValue::Text("Ann"), QVXDbValue::Int32(42), QVXDbValue::Null(), QVXDbValue::Null(),
                     QVXDbValue::Null(), QVXDbValue::Null(), QVXDbValue::Null()},
                    select);
    EXPECT_EQ(select.GetText("NAME"), "Ann");
    EXPECT_EQ(select.GetText("name"), "Ann");
    EXPECT_EQ(select.GetInt32("count32"), 42);
    EXPECT_FALSE(select.Failed());

    // An unknown column gives the neutral value and sets the flag, and the message can be read
    // from the statement and from its connection.
    EXPECT_EQ(select.GetInt32("Missing"), 0);
    EXPECT_TRUE(select.Failed());
    EXPECT_EQ(select.GetLastError(), "The row has no column \"Missing\".");
    EXPECT_EQ(m_connection.GetLastError(), "The row has no column \"Missing\".");
}

// The Get readers are strict: a value that does not fit the type asked for is reported, not cut or
// converted. The Read methods, tested next, treat the same values as missing.
TEST_P(QVXDbConnectionTest, ValuesOfAnotherKindOrOutOfRangeAreErrors)
{
    QVXDbStatement select(m_connection);
    // Each value fits its column but not one of the readers below: 2 to the power of 40 is beyond
    // 32 bits, 300 is beyond the 255 of a byte, and 2.5 is not whole.
    InsertAndSelect({QVXDbValue::Text("not a number"), QVXDbValue::Null(),
                     QVXDbValue::Int64(int64_t(1) << 40), QVXDbValue::Int32(300), QVXDbValue::Double(2.5),
                     QVXDbValue::Null(), QVXDbValue::Blob(BytesWithZeros())},
                    select);
    struct Case
    {
        const char* name;
        // The value read is dropped; the case is about the Failed flag alone.
        std::function<void()> read;
    };
    const Case cases[] = {
        {"text as number", [&] { select.GetInt32("Name"); }},
        {"40 bits as 32", [&] { select.GetInt32("Count64"); }},
        {"300 as byte", [&] { select.GetByte("Small"); }},
        {"2.5 as whole", [&] { select.GetInt32("Ratio"); }},
        {"blob as text", [&] { select.GetText("Data"); }},
        {"text as date", [&] { select.GetDateTime("Name"); }},
    };
    for (const Case& item : cases)
    {
        // Running the statement again clears the flag left by the case before; without this, each
        // case after the first would pass on its predecessor's error.
        select.Reset();
        ASSERT_EQ(select.Step(), QVXDbStepResult::Row);
        EXPECT_FALSE(select.Failed());
        item.read();
        EXPECT_TRUE(select.Failed()) << item.name;
    }
    // A failed read does not spoil the row: values of the right kind can still be read from it.
    // Count32 is NULL here, so its byte is 0 without being out of range.
    EXPECT_EQ(select.GetInt64("Count64"), int64_t(1) << 40);
    EXPECT_EQ(select.GetByte("Count32"), 0);
}

// The readers of lists and loaders: an older database may hold anything in
// a column, and what they cannot use reads as NULL does, without an error.
TEST_P(QVXDbConnectionTest, ListReadersReadAValueTheyCannotUseAsMissing)
{
    // The two backends write a blob literal differently; both forms give the two bytes 00 and FF.
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    const std::string blob = sqlite ? "x'00FF'" : "'\\x00ff'::bytea";
    // A default date-time, which is what a reader returns for a date it cannot use.
    const QVXOleDateTime noTime;
    struct Case
    {
        const char* name;
        // SQL source and not a bound value: a text has to bring its own quotes, and each backend
        // gives the expression its own type.
        std::string value;
        std::function<void(const QVXDbStatement& row)> check;
    };
    const Case cases[] = {
        {"a word as a date", "'yesterday'",
         [&](const QVXDbStatement& row)
         {
             EXPECT_EQ(row.ReadDateTime("V"), noTime);
             // The timestamp struct has no status, so a year of 0 marks it as missing.
             EXPECT_EQ(row.ReadTimestamp("V").year, 0);
             // ReadNumber can say that there is no number, where ReadInt32 gives 0 for a missing
             // value and for a true zero alike.
             EXPECT_EQ(row.ReadNumber("V"), std::nullopt);
             EXPECT_EQ(row.ReadInt32("V"), 0);
             EXPECT_EQ(row.ReadText("V"), "yesterday");
         }},
        {"an empty text as a date", "''",
         [&](const QVXDbStatement& row) { EXPECT_EQ(row.ReadDateTime("V"), noTime); }},
        {"a date that does not exist", "'2013-02-30 10:00:00'",
         [&](const QVXDbStatement& row) { EXPECT_EQ(row.ReadDateTime("V"), noTime); }},
        {"a number as a date", "5",
         [&](const QVXDbStatement& row)
         {
             EXPECT_EQ(row.ReadDateTime("V"), noTime);
             EXPECT_EQ(row.ReadBlob("V").GetLength(), 0u);
             // A number can still be read as text; only the date and the blob count as unusable
             // here.
             EXPECT_EQ(row.ReadText("V"), "5");
         }},
        {"a blob as a text, a number or a date", blob,
         [&](const QVXDbStatement& row)
         {
             // The bytes are not passed on as text, but the blob reader on the same column still
             // gets both of them.
             EXPECT_EQ(row.ReadText("V"), "");
             EXPECT_EQ(row.ReadNumber("V"), std::nullopt);
             EXPECT_EQ(row.ReadDouble("V"), 0.0);
             EXPECT_EQ(row.ReadInt64("V"), 0);
             EXPECT_EQ(row.ReadDateTime("V"), noTime);
             EXPECT_EQ(row.ReadBlob("V").GetLength(), 2u);
         }},
        {"a word as a number", "'tall'",
         [&](const QVXDbStatement& row)
         {
             EXPECT_EQ(row.ReadNumber("V"), std::nullopt);
             EXPECT_EQ(row.ReadInt32("V"), 0);
         }},
        {"infinity as a number", sqlite ? "9e999" : "'Infinity'::float8",
         [&](const QVXDbStatement& row)
         {
             // SQLite has no literal for infinity, so 9e999 overflows into it. Only finite numbers
             // count, which spares callers from calculating with infinity.
             EXPECT_EQ(row.ReadNumber("V"), std::nullopt);
             EXPECT_EQ(row.ReadDouble("V"), 0.0);
             EXPECT_EQ(row.ReadInt32("V"), 0);
         }},
        {"not a number as a number", sqlite ? "'NaN'" : "'NaN'::float8",
         [&](const QVXDbStatement& row) { EXPECT_EQ(row.ReadNumber("V"), std::nullopt); }},
        {"2.5 as a whole number", "2.5",
         [&](const QVXDbStatement& row)
         {
             // 2.5 is not cut to 2: as a whole number it is missing, as a number it is there.
             EXPECT_EQ(row.ReadInt32("V"), 0);
             EXPECT_EQ(row.ReadNumber("V"), 2.5);
         }},
        {"300 as a byte", "300",
         [&](const QVXDbStatement& row)
         {
             // Wrapping 300 into a byte would give 44, a believable but wrong value; the reader
             // gives 0 instead.
             EXPECT_EQ(row.ReadByte("V"), 0);
             EXPECT_EQ(row.ReadInt16("V"), 300);
         }},
        {"70000 as 16 bits", "70000",
         [&](const QVXDbStatement& row)
         {
             // In the same way, 70000 would wrap to 4464 in 16 bits.
             EXPECT_EQ(row.ReadInt16("V"), 0);
             EXPECT_EQ(row.ReadInt32("V"), 70000);
         }},
        {"a date", "'2013-02-28 10:00:00'",
         [&](const QVXDbStatement& row)
         { EXPECT_EQ(row.ReadDateTime("V"), QVXOleDateTime(2013, 2, 28, 10, 0, 0)); }},
        {"NULL", "NULL",
         [&](const QVXDbStatement& row)
         {
             EXPECT_EQ(row.ReadDateTime("V"), noTime);
             EXPECT_EQ(row.ReadNumber("V"), std::nullopt);
             EXPECT_EQ(row.ReadText("V"), "");
         }},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        QVXDbStatement select(m_connection, "SELECT " + item.value + " AS V");
        ASSERT_EQ(select.Step(), QVXDbStepResult::Row) << select.GetLastError();
        item.check(select);
        // This is the difference from the Get readers: the unusable value leaves no error on the
        // statement, so a list can go on with its other rows.
        EXPECT_FALSE(select.Failed()) << select.GetLastError();
    }

    // A column the row lacks is still an error.
    QVXDbStatement select(m_connection, "SELECT 1 AS V");
    ASSERT_EQ(select.Step(), QVXDbStepResult::Row);
    // A missing column is a mistake in the query and not odd data, so even the lenient readers
    // report it.
    EXPECT_EQ(select.ReadDateTime("Missing"), noTime);
    EXPECT_TRUE(select.Failed());
    EXPECT_EQ(select.GetLastError(), "The row has no column \"Missing\".");
}

// The new id is returned for the column named in the call. Looking the row up by it shows that the
// id belongs to the row just written, which rising numbers alone would not prove.
TEST_P(QVXDbConnectionTest, ExecuteInsertGivesTheNewIdentityBack)
{
    int64_t first = 0;
    int64_t second = 0;
    ASSERT_TRUE(m_connection.ExecuteInsert("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text("a")},
                                           "SampleID", first))
        << m_connection.GetLastError();
    ASSERT_TRUE(m_connection.ExecuteInsert("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text("b")},
                                           "SampleID", second));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    QVXDbStatement select(m_connection, "SELECT Name FROM Sample WHERE SampleID = ?");
    ASSERT_TRUE(select.BindInt64(1, second));
    ASSERT_EQ(select.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(select.GetText("Name"), "b");
}

// The first errors come from the database and are searched for a part common to both backends;
// those about placeholders and a closed connection are the class's own and are compared whole.
TEST_P(QVXDbConnectionTest, ErrorsCarryTheBackendsMessage)
{
    EXPECT_FALSE(m_connection.Execute("SELEC 1"));
    EXPECT_NE(m_connection.GetLastError().find("syntax error"), std::string::npos)
        << m_connection.GetLastError();

    // Compared in lower case because PostgreSQL names the table as nosuchtable.
    EXPECT_FALSE(m_connection.Execute("INSERT INTO NoSuchTable (A) VALUES (?)", {QVXDbValue::Int32(1)}));
    EXPECT_NE(Lower(m_connection.GetLastError()).find("nosuchtable"), std::string::npos)
        << m_connection.GetLastError();
    EXPECT_FALSE(m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {}));
    EXPECT_EQ(m_connection.GetLastError(), "Placeholder 1 has no value.");
    // Execute takes a single statement; several in one text are for ExecuteScript.
    EXPECT_FALSE(m_connection.Execute("DELETE FROM Sample; DELETE FROM Sample"));

    // Prepared while the database was open and used after it was closed: the statement must notice
    // this and fail, not reach for the closed connection.
    QVXDbStatement statement(m_connection, "SELECT * FROM Sample");
    m_connection.Close();
    EXPECT_EQ(statement.Step(), QVXDbStepResult::Error);
    EXPECT_EQ(statement.GetLastError(), "The database is not open.");
    EXPECT_FALSE(m_connection.Execute("SELECT 1"));
    EXPECT_EQ(m_connection.GetLastError(), "The database is not open.");
}

// PostgreSQL adds the offending key's value to the detail of a unique violation. That value can be
// patient data, so the error text must name the rule that was broken without quoting the row.
TEST_P(QVXDbConnectionTest, ErrorsLeaveOutTheValuesOfTheRow)
{
    ASSERT_TRUE(m_connection.ExecuteScript("CREATE UNIQUE INDEX SampleByName ON Sample (Name)"));
    ASSERT_TRUE(
        m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text("Private 1234")}));
    EXPECT_FALSE(
        m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text("Private 1234")}));
    const std::string message = m_connection.GetLastError();
    EXPECT_NE(Lower(message).find("unique"), std::string::npos) << message;
    EXPECT_EQ(message.find("Private 1234"), std::string::npos) << message;
}

TEST_P(QVXDbConnectionTest, AUniqueViolationIsToldApartFromOtherErrors)
{
    // One table with every rule the cases below break. The index leaves out empty names, so many
    // rows may have none while any other name is unique.
    ASSERT_TRUE(m_connection.ExecuteScript(
        "CREATE TABLE Keyed (KeyedID INTEGER NOT NULL PRIMARY KEY, Name TEXT NOT NULL DEFAULT '', "
        "Amount INTEGER NOT NULL DEFAULT 0 CHECK (Amount >= 0), "
        "SampleID INTEGER REFERENCES Sample (SampleID)); "
        "CREATE UNIQUE INDEX KeyedByName ON Keyed (Name) WHERE Name <> ''; "
        "INSERT INTO Keyed (KeyedID, Name) VALUES (1, 'taken')"))
        << m_connection.GetLastError();
    // A successful call leaves the kind None, so an old kind is not mistaken for the result of the
    // latest call.
    EXPECT_EQ(m_connection.GetLastErrorKind(), QVXDbErrorKind::None);
    const std::string insert = "INSERT INTO Keyed (KeyedID, Name, Amount, SampleID) VALUES (?, ?, ?, ?)";
    // SampleID stays NULL in these rows, so the foreign key cannot be what makes one of them fail.
    const auto row = [](int32_t id, const std::string& name, int32_t amount)
    {
        return std::vector<QVXDbValue>{QVXDbValue::Int32(id), QVXDbValue::Text(name),
                                       QVXDbValue::Int32(amount), QVXDbValue::Null()};
    };
    struct Case
    {
        const char* what;
        std::function<bool(QVXDbConnection&)> run;
        QVXDbErrorKind kind;
    };
    // Each case breaks a single rule, so the kind can have only one cause: the taken key comes
    // with a free name, and the failed check with a new key and a new name. The other constraint
    // failures must come out as Other, or a caller would take them for a duplicate.
    const Case cases[] = {
        {"taken name", [&](QVXDbConnection& db) { return db.Execute(insert, row(2, "taken", 0)); },
         QVXDbErrorKind::UniqueViolation},
        {"taken key", [&](QVXDbConnection& db) { return db.Execute(insert, row(1, "free", 0)); },
         QVXDbErrorKind::UniqueViolation},
        {"taken name in a script",
         [](QVXDbConnection& db)
         { return db.ExecuteScript("UPDATE Keyed SET Name = 'taken' WHERE KeyedID = 3"); },
         QVXDbErrorKind::UniqueViolation},
        {"check", [&](QVXDbConnection& db) { return db.Execute(insert, row(4, "other", -1)); },
         QVXDbErrorKind::Other},
        {"not null",
         [](QVXDbConnection& db)
         { return db.Execute("INSERT INTO Keyed (KeyedID, Name) VALUES (5, ?)", {QVXDbValue::Null()}); },
         QVXDbErrorKind::Other},
        {"foreign key",
         [](QVXDbConnection& db)
         { return db.Execute("INSERT INTO Keyed (KeyedID, SampleID) VALUES (6, 999)"); },
         QVXDbErrorKind::Other},
        {"syntax", [](QVXDbConnection& db) { return db.Execute("INSER INTO Keyed (KeyedID) VALUES (7)"); },
         QVXDbErrorKind::Other},
    };
    // Row 3 has to be there before the loop: the script case renames it to the taken name, and an
    // update that matched no row would succeed.
    ASSERT_TRUE(m_connection.Execute(insert, row(3, "", 0))) << m_connection.GetLastError();
    for (const Case& test : cases)
    {
        EXPECT_FALSE(test.run(m_connection)) << test.what;
        EXPECT_EQ(m_connection.GetLastErrorKind(), test.kind)
            << test.what << ": " << m_connection.GetLastError();
    }
    // Empty names stay free for every row.
    EXPECT_TRUE(m_connection.Execute(insert, row(8, "", 0))) << m_connection.GetLastError();

    // The commit of a transaction that met the violation fails with its kind.
    ASSERT_TRUE(m_connection.BeginTransaction());
    // The insert fails inside the transaction, and the error is left unhandled on purpose so that
    // the commit meets it.
    EXPECT_FALSE(m_connection.Execute(insert, row(9, "taken", 0)));
    // The commit must not report success after a failed statement. It gives the first error's
    // kind, so a caller that looks only at the commit can still tell a duplicate.
    EXPECT_FALSE(m_connection.CommitTransaction());
    EXPECT_EQ(m_connection.GetLastErrorKind(), QVXDbErrorKind::UniqueViolation)
        << m_connection.GetLastError();
    // The failed commit has ended the transaction; no rollback is needed before the connection is
    // used again.
    EXPECT_EQ(m_connection.GetTransactionDepth(), 0);
}

// Covers two ways to run a statement again: binding a new value once it is done, and Reset, which
// keeps the values already bound.
TEST_P(QVXDbConnectionTest, AStatementRunsAgainAfterReset)
{
    QVXDbStatement insert(m_connection, "INSERT INTO Sample (Count32) VALUES (?)");
    for (int32_t number = 1; number <= 3; ++number)
    {
        // No Reset is called between the rounds: binding after a finished run starts the next one.
        ASSERT_TRUE(insert.BindInt32(1, number));
        ASSERT_EQ(insert.Step(), QVXDbStepResult::Done) << insert.GetLastError();
        EXPECT_EQ(insert.GetChangedRows(), 1);
    }
    QVXDbStatement select(m_connection, "SELECT Count32 FROM Sample WHERE Count32 >= ? ORDER BY Count32");
    ASSERT_TRUE(select.BindInt32(1, 2));
    std::vector<int32_t> read;
    for (int round = 0; round < 2; ++round)
    {
        while (select.Step() == QVXDbStepResult::Row)
            read.push_back(select.GetInt32("Count32"));
        // A further Step after the end still says Done; the query starts over only after Reset.
        EXPECT_EQ(select.Step(), QVXDbStepResult::Done);
        select.Reset();
    }
    // The bound 2 outlived the Reset, so both rounds read the rows 2 and 3.
    EXPECT_EQ(read, (std::vector<int32_t>{2, 3, 2, 3}));
    EXPECT_TRUE(m_connection.Execute("DELETE FROM Sample WHERE Count32 < ?", {QVXDbValue::Int32(3)}));
    // Numbers 1 and 2 are below 3. The connection gives the count of the statement it ran last.
    EXPECT_EQ(m_connection.GetChangedRows(), 2);
}

// The same statement text is run again and again as rows are written; what
// a run leaves behind (an error, a changed table, a closed database) must
// not reach the next run.
TEST_P(QVXDbConnectionTest, ARepeatedStatementWritesOnlyWhatItIsGiven)
{
    // The unique index is what makes the second insert fail, so that the third runs the same text
    // straight after an error.
    ASSERT_TRUE(m_connection.ExecuteScript("CREATE UNIQUE INDEX SampleCount ON Sample (Count32)"));
    const std::string insert = "INSERT INTO Sample (Count32, Count64) VALUES (?, ?)";
    ASSERT_TRUE(m_connection.Execute(insert, {QVXDbValue::Int32(1), QVXDbValue::Int64(10)}));
    // Its values must not linger: the next insert has to write 2 and 20, with nothing left of 1
    // and 11.
    EXPECT_FALSE(m_connection.Execute(insert, {QVXDbValue::Int32(1), QVXDbValue::Int64(11)}));
    ASSERT_TRUE(m_connection.Execute(insert, {QVXDbValue::Int32(2), QVXDbValue::Int64(20)}))
        << m_connection.GetLastError();
    // The table changes between two runs of the same text, so anything prepared for its old shape
    // has to be prepared anew or still fit.
    ASSERT_TRUE(m_connection.ExecuteScript("ALTER TABLE Sample ADD COLUMN Extra INTEGER DEFAULT 7"));
    ASSERT_TRUE(m_connection.Execute(insert, {QVXDbValue::Int32(3), QVXDbValue::Int64(30)}))
        << m_connection.GetLastError();

    QVXDbStatement select(m_connection, "SELECT Count32, Count64, Extra FROM Sample ORDER BY Count32");
    std::vector<std::vector<int64_t>> rows;
    while (select.Step() == QVXDbStepResult::Row)
        rows.push_back({select.GetInt32("Count32"), select.GetInt64("Count64"), select.GetInt32("Extra")});
    // 11 is missing as its insert failed. Extra is 7 in each row: the default fills the rows from
    // before the column was added as well as the one after.
    EXPECT_EQ(rows, (std::vector<std::vector<int64_t>>{{1, 10, 7}, {2, 20, 7}, {3, 30, 7}}));

    // Another database without the table: the statement is not run on the
    // database it was first prepared for.
    QVXTestDatabase other(Backend());
    ASSERT_TRUE(other.IsAvailable()) << other.Problem();
    // Open moves the connection to another database without a Close before it; anything kept from
    // the first must go.
    ASSERT_TRUE(m_connection.Open(other.Settings())) << m_connection.GetLastError();
    EXPECT_FALSE(m_connection.Execute(insert, {QVXDbValue::Int32(4), QVXDbValue::Int64(40)}));
    m_connection.Close();
    OpenConnection(m_connection);
    QVXDbStatement count(m_connection, "SELECT COUNT(*) AS Rows FROM Sample");
    ASSERT_EQ(count.Step(), QVXDbStepResult::Row);
    // Back in the first database there are still three rows, so the insert of 4 was not carried
    // out there.
    EXPECT_EQ(count.GetInt64("Rows"), 3);
}

// The dialect's pieces are joined into one query, as callers use them, so this also checks that
// they fit together.
TEST_P(QVXDbConnectionTest, TheDialectsPiecesWorkOnItsBackend)
{
    for (const char* name : {"Smith", "smithers", "SMITH"})
        ASSERT_TRUE(m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text(name)}));
    const QVXDbDialect& dialect = m_connection.GetDialect();
    // Positions count from 1: for "Smith", the first three letters are "Smi" and three from
    // position 2 are "mit". EqualsIgnoringCase brings its own placeholder, and Limit stands last,
    // after the ORDER BY.
    QVXDbStatement select(m_connection,
                          "SELECT " + dialect.Left("Name", 3) + " AS Head, " +
                              dialect.Substring("Name", 2, 3) + " AS Middle FROM Sample WHERE " +
                              dialect.EqualsIgnoringCase("Name") + " ORDER BY SampleID" + dialect.Limit(1));
    ASSERT_TRUE(select.BindText(1, "sMiTh"));
    ASSERT_EQ(select.Step(), QVXDbStepResult::Row) << select.GetLastError();
    EXPECT_EQ(select.GetText("Head"), "Smi");
    EXPECT_EQ(select.GetText("Middle"), "mit");
    // "Smith" and "SMITH" both match, but the limit ends the result after the one inserted first.
    EXPECT_EQ(select.Step(), QVXDbStepResult::Done);

    // Only ASCII letters fold, on both backends alike.
    for (const char* name : {"\xC3\x89mile", "\xC3\xA9mile"})
        ASSERT_TRUE(m_connection.Execute("INSERT INTO Sample (Name) VALUES (?)", {QVXDbValue::Text(name)}));
    QVXDbStatement folded(m_connection,
                          "SELECT Name FROM Sample WHERE " + dialect.EqualsIgnoringCase("Name"));
    // The ASCII part differs in case and still matches, while the accented capital equals only
    // itself; the row with the small accented letter stays out.
    ASSERT_TRUE(folded.BindText(1, "\xC3\x89MILE"));
    ASSERT_EQ(folded.Step(), QVXDbStepResult::Row) << folded.GetLastError();
    EXPECT_EQ(folded.GetText("Name"), "\xC3\x89mile");
    EXPECT_EQ(folded.Step(), QVXDbStepResult::Done);
}

// Exact equality is meant here: a double sent as text with too few digits comes back as a
// neighbour of the original.
TEST_P(QVXDbConnectionTest, DoublesComeBackToTheLastBit)
{
    // Among them are 0.1 + 0.2, which needs 17 digits to differ from 0.3, the largest magnitude,
    // and subnormal numbers, which a careless conversion turns into 0.
    const std::vector<double> values = {0.1 + 0.2,    1.0 / 3.0, 2.0 / 3.0 * 1e-300, DBL_MIN,
                                        DBL_TRUE_MIN, -DBL_MAX,  123456.78901234567, 5e-324 * 3};
    for (double value : values)
        ASSERT_TRUE(
            m_connection.Execute("INSERT INTO Sample (Ratio) VALUES (?)", {QVXDbValue::Double(value)}))
            << m_connection.GetLastError();
    // The ids rise with each insert, so ordering by them pairs each row with its value in the
    // list.
    QVXDbStatement select(m_connection, "SELECT Ratio FROM Sample ORDER BY SampleID");
    for (double value : values)
    {
        ASSERT_EQ(select.Step(), QVXDbStepResult::Row) << select.GetLastError();
        EXPECT_EQ(select.GetDouble("Ratio"), value);
    }
    // Servers before 12 send doubles rounded unless asked for every digit.
    if (Backend() == QVXDbBackend::PostgreSQL)
    {
        QVXDbStatement digits(m_connection, "SHOW extra_float_digits");
        ASSERT_EQ(digits.Step(), QVXDbStepResult::Row) << digits.GetLastError();
        // The server's usual default is lower, so a 3 shows that the session was given the
        // setting.
        EXPECT_EQ(digits.GetText("extra_float_digits"), "3");
    }
}

// Parameterized tests run only once they are instantiated; the tests after this one are plain and
// bring their own databases.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDbConnectionTest);

// SQLite leaves foreign keys unchecked unless a connection turns them on, and the busy timeout too
// belongs to the connection and not to the file, so each open has to set them.
TEST(QVXDbConnection, SQLiteDatabasesAreOpenedForSafeWriting)
{
    QVXTestDatabase database(QVXDbBackend::SQLite);
    QVXDbConnection connection;
    ASSERT_TRUE(connection.Open(database.Settings())) << connection.GetLastError();
    struct Case
    {
        const char* pragma;
        const char* column;
        std::string expected;
    };
    // For synchronous, 2 means FULL, which flushes the log at each commit; the busy timeout is in
    // milliseconds, so a locked database is waited for up to ten seconds.
    const Case cases[] = {
        {"PRAGMA foreign_keys", "foreign_keys", "1"},
        {"PRAGMA journal_mode", "journal_mode", "wal"},
        {"PRAGMA synchronous", "synchronous", "2"},
        {"PRAGMA busy_timeout", "timeout", "10000"},
    };
    for (const Case& item : cases)
    {
        QVXDbStatement statement(connection, item.pragma);
        ASSERT_EQ(statement.Step(), QVXDbStepResult::Row) << item.pragma;
        EXPECT_EQ(statement.GetText(item.column), item.expected) << item.pragma;
    }
}

TEST(QVXDbConnection, NewSQLiteDatabasesAreForTheirOwnerAlone)
{
    QVXTestFolder folder;
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::SQLite;
    settings.folder = folder.Path();
    settings.databaseName = "Owned";
    settings.createIfMissing = true;
    // With no mask, the file gets exactly the rights the code asks for; a strict mask on the test
    // machine would otherwise hide rights that are too wide.
    const mode_t previousMask = umask(0);
    QVXDbConnection connection;
    const bool opened = connection.Open(settings);
    // The mask belongs to the whole process, so it is put back before an assertion can leave the
    // test.
    umask(previousMask);
    ASSERT_TRUE(opened) << connection.GetLastError();
    // Writing something makes sure the write-ahead log is there to be looked at; it holds rows as
    // well and needs the same rights as the database.
    ASSERT_TRUE(connection.ExecuteScript("CREATE TABLE Sample (Name TEXT)")) << connection.GetLastError();
    const std::string path = SQLiteDatabasePath(settings);
    for (const std::string& file : {path, path + "-wal"})
    {
        struct stat status = {};
        ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
    }
}

// A header without a table, whatever its journal, holds no database either:
// a reader that may not make one refuses it before opening it, so its bytes
// stay as they were and no log is left beside it.
TEST(QVXDbConnection, AReaderWritesNothingIntoAFileThatHoldsNoDatabase)
{
    // A null script leaves the file without a byte. New databases use a write-ahead log, so the
    // second case switches back to a rollback journal before it writes its header.
    const struct
    {
        const char* name;
        const char* script;
        const char* reason;
    } files[] = {
        {"no byte", nullptr, "the file is empty; it holds no database."},
        {"a rollback-journal header", "PRAGMA journal_mode = DELETE; PRAGMA user_version = 7",
         "the file holds no database."},
        {"a write-ahead header", "PRAGMA user_version = 7", "the file holds no database."},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        QVXTestFolder folder;
        QVXDbConnectionSettings settings;
        settings.backend = QVXDbBackend::SQLite;
        settings.folder = folder.Path();
        settings.databaseName = "Left";
        const std::string path = SQLiteDatabasePath(settings);
        QVXWriteWholeFile(path, "");
        if (file.script != nullptr)
        {
            // Opening the empty file makes the connection say so; the message is caught here
            // because it is no part of this test.
            QVXCapturedMessages madeByHand;
            QVXDbConnection maker;
            ASSERT_TRUE(maker.Open(settings)) << maker.GetLastError();
            ASSERT_TRUE(maker.ExecuteScript(file.script)) << maker.GetLastError();
        }
        // The maker is closed by now, and SQLite removes the log with the last connection. Checked
        // first, since a log left by the maker would be blamed on the reader below.
        ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
        const std::string before = QVXReadWholeFile(path);

        settings.createIfMissing = false;
        QVXDbConnection reader;
        EXPECT_FALSE(reader.Open(settings));
        EXPECT_EQ(reader.GetLastError(), "Cannot open " + path + ": " + file.reason);
        // Closed before the file is compared, so that anything written only on closing would show
        // too.
        reader.Close();
        EXPECT_EQ(QVXReadWholeFile(path), before);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    }
}

// A file that is there but empty holds no database. A reader that may not
// make one leaves it as it found it; an open that may make one makes it,
// says so and gives the file to its owner alone, as a new file is.
TEST(QVXDbConnection, AnEmptyFileBecomesADatabaseOnlyWhereOneMayBeMadeAndThenItsOwnersAlone)
{
    QVXTestFolder folder;
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::SQLite;
    settings.folder = folder.Path();
    settings.databaseName = "Left";
    const std::string path = SQLiteDatabasePath(settings);
    QVXWriteWholeFile(path, "");
    // Readable by others on purpose: only then can the narrower rights at the end be the work of
    // the open.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    QVXCapturedMessages messages;

    // The same settings serve both opens, so this flag alone decides whether the empty file is
    // refused or filled.
    settings.createIfMissing = false;
    QVXDbConnection reader;
    EXPECT_FALSE(reader.Open(settings));
    EXPECT_EQ(reader.GetLastError(), "Cannot open " + path + ": the file is empty; it holds no database.");
    EXPECT_EQ(QVXReadWholeFile(path), "");
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));

    settings.createIfMissing = true;
    QVXDbConnection maker;
    ASSERT_TRUE(maker.Open(settings)) << maker.GetLastError();
    // A table makes the file a real database, which the silent reopening at the end depends on.
    ASSERT_TRUE(maker.ExecuteScript("CREATE TABLE Sample (Name TEXT)")) << maker.GetLastError();
    // The list covers both opens: the refused reader gave its reason through GetLastError and
    // showed no message.
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{"The database file " + path +
                                       " was empty: a new, empty database is made in it."});
    for (const std::string& file : {path, path + "-wal"})
    {
        struct stat status = {};
        ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
    }
    maker.Close();
    // A database is no empty file: opened again, nothing is said.
    ASSERT_TRUE(maker.Open(settings)) << maker.GetLastError();
    EXPECT_EQ(messages.BoxTexts().size(), 1u);
}

// A database made before every new one was its owner's alone, found
// readable by others with its logs beside it: its owner's open takes those
// rights away and says so once; another account's open says why it cannot
// and still opens; another program's file read in passing keeps its rights.
TEST(QVXDbConnection, ADatabaseReadableByOthersIsMadeItsOwnersAloneAndSaidOnce)
{
    // The cases differ in who owns the files and in whether the settings ask for owner-only
    // rights; "after" is the mode expected on the database and on both logs.
    const struct
    {
        const char* name;
        bool anotherAccount;
        bool ownerOnly;
        mode_t after;
        const char* said;
    } cases[] = {
        {"its owner's", false, true, 0600,
         " could be read by other accounts of this computer; it is now readable by its owner alone."},
        {"another account's", true, true, 0644,
         " can be read by other accounts of this computer and cannot be made readable by its owner alone: it "
         "belongs to another account."},
        {"another program's", false, false, 0644, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVXTestFolder folder;
        QVXDbConnectionSettings settings;
        settings.folder = folder.Path();
        settings.databaseName = "Older";
        const std::string path = SQLiteDatabasePath(settings);
        // Stays open to the end of the round: closing the last connection would make SQLite delete
        // the two logs whose rights are checked.
        QVXDbConnection maker;
        ASSERT_TRUE(maker.Open(settings)) << maker.GetLastError();
        ASSERT_TRUE(maker.ExecuteScript("CREATE TABLE Sample (Name TEXT); INSERT INTO Sample VALUES ('a')"));
        const std::vector<std::string> files = {path, path + "-wal", path + "-shm"};
        for (const std::string& file : files)
        {
            // The mode is changed before the file is given away, as afterwards only its new owner
            // or a privileged account could do so. Giving files away needs such an account too,
            // hence the skip.
            ASSERT_EQ(chmod(file.c_str(), 0644), 0) << file;
            if (c.anotherAccount && chown(file.c_str(), 65534, 65534) != 0)
                GTEST_SKIP() << "files cannot be given to another account here";
        }
        QVXCapturedMessages messages;
        settings.createIfMissing = false;
        // When this is false, the open neither changes the rights nor says anything about them.
        settings.ownerOnly = c.ownerOnly;
        // Two opens and a single message expected: in the first case nothing is left to mend the
        // second time, while in the second the rights stay wide and the message still must not
        // repeat.
        for (int open = 0; open < 2; ++open)
        {
            QVXDbConnection reader;
            ASSERT_TRUE(reader.Open(settings)) << reader.GetLastError();
            QVXDbStatement count(reader, "SELECT COUNT(*) FROM Sample");
            // Wide rights that cannot be mended are no reason to refuse the database: its rows can
            // still be read.
            ASSERT_EQ(count.Step(), QVXDbStepResult::Row);
        }
        for (const std::string& file : files)
        {
            struct stat status = {};
            ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
            EXPECT_EQ(status.st_mode & 0777, c.after) << file;
        }
        std::vector<std::string> said;
        if (c.said != nullptr)
            said.push_back("The database file " + path + c.said);
        EXPECT_EQ(messages.BoxTexts(), said);
    }
}

// Two failures with different sources: a missing file gets SQLite's own message, a bad name the
// connection's.
TEST(QVXDbConnection, OpeningAMissingDatabaseFailsWithTheReason)
{
    QVXTestDatabase database(QVXDbBackend::SQLite);
    QVXDbConnectionSettings settings = database.Settings();
    settings.createIfMissing = false;
    QVXDbConnection connection;
    EXPECT_FALSE(connection.Open(settings));
    EXPECT_NE(connection.GetLastError().find("unable to open database file"), std::string::npos)
        << connection.GetLastError();
    EXPECT_FALSE(connection.IsOpen());

    // A name that would lead out of the folder is refused as a name, with a message of its own and
    // not that of a missing file.
    settings.databaseName = "../escape";
    EXPECT_FALSE(connection.Open(settings));
    EXPECT_EQ(connection.GetLastError(), "Invalid database name \"../escape\" or no folder.");
}

// The fixed prefix comes from the connection and the rest from the client library; finding the
// host in it shows that the library's text was passed on.
TEST(QVXDbConnection, AnUnreachableServerFailsWithTheClientLibrarysMessage)
{
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::PostgreSQL;
    settings.host = "127.0.0.1";
    settings.port = 1; // nothing listens there
    settings.databaseName = "nothing";
    settings.user = "nobody";
    QVXDbConnection connection;
    EXPECT_FALSE(connection.Open(settings));
    EXPECT_NE(connection.GetLastError().find("Cannot reach the database server: "), std::string::npos);
    EXPECT_NE(connection.GetLastError().find("127.0.0.1"), std::string::npos) << connection.GetLastError();
}
