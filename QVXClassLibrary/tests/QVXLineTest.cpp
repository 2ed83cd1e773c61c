/*
 * Drives a text-line reader through its whole contract: splitting a line into tokens, converting
 * the current token to numbers, and reading dates and times from it. A line is loaded with
 * SetLine(), a read makes one token current, and the conversions then work on that token. The date
 * and time field readers keep a position inside the token, so the order of those calls matters.
 * Most tests run a table of cases and stream the input text into the check, so that a failure
 * names its case.
 */
#include "QVXLine.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A line object whose current token is the given text, read by NextToken().
QVXLine LineAtToken(const std::string& line)
{
    // The reader is returned by value, so its current token has to travel with the object.
    QVXLine reader;
    reader.SetLine(line);
    reader.NextToken();
    return reader;
}

// Takes the line by reference, so a second call goes on where the first one stopped. It reads
// exactly count tokens, even when the line has run out.
std::vector<std::string> ReadTokens(QVXLine& line, int count)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < count; ++i)
    {
        std::string token;
        line.GetToken(token);
        tokens.push_back(token);
    }
    return tokens;
}
} // namespace

TEST(QVXLine, SplitsBlankAndQuotedTokensThenYieldsEmptyTokens)
{
    QVXLine line;
    // Runs of blanks separate tokens, and a quoted token ends at the same kind of quote that
    // opened it, so the single quote inside the double quotes is kept.
    line.SetLine("  12  'two words'  \"x'y\" 7");
    EXPECT_EQ(ReadTokens(line, 4), (std::vector<std::string>{"12", "two words", "x'y", "7"}));
    EXPECT_EQ(line.GetTokenCount(), 4);
    EXPECT_EQ(ReadTokens(line, 2), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(line.IsTokenEmpty());
    // The count follows the reads, not the text: four real tokens plus two empty reads past the
    // end make 6.
    EXPECT_EQ(line.GetTokenCount(), 6);
}

TEST(QVXLine, QuotingRules)
{
    struct Case
    {
        std::string line;
        std::vector<std::string> tokens;
    };
    // The byte 0xFE quotes as well and may enclose both other quotes; its literal is split because
    // the following "a" would be taken as another hex digit. A tab does not separate tokens, an
    // unclosed quote runs to the end of the line, and a closing quote ends the token even with no
    // blank after it.
    const std::vector<Case> cases = {
        {"\xFE"
         "a 'b\"\xFE c",
         {"a 'b\"", "c"}},
        {"1\t2 3", {"1\t2", "3"}},
        {"'never closed \" here", {"never closed \" here", ""}},
        {"''x", {"", "x"}},
        {"'a'b", {"a", "b"}},
        {"", {"", ""}},
    };
    for (const Case& c : cases)
    {
        QVXLine line;
        line.SetLine(c.line);
        // The expected list sets how many tokens are read, so a trailing "" in it asks for one
        // read past the end.
        EXPECT_EQ(ReadTokens(line, static_cast<int>(c.tokens.size())), c.tokens) << c.line;
    }
}

TEST(QVXLine, GivenDelimiterReplacesBlankButLeadingQuoteIsSkipped)
{
    QVXLine line;
    // With ',' as delimiter the blank inside "a b" is ordinary text, though the blanks in front
    // are still skipped. The quote before d is dropped and protects nothing: the comma after d
    // ends the token.
    line.SetLine("  a b,c,'d,e");
    std::string token;
    line.GetToken(token, ',');
    EXPECT_EQ(token, "a b");
    line.GetToken(token, ',');
    EXPECT_EQ(token, "c");
    line.GetToken(token, ',');
    EXPECT_EQ(token, "d");
    line.GetToken(token, ',');
    EXPECT_EQ(token, "e");
}

TEST(QVXLine, RemainderKeepsBlanksAndEndsTheLine)
{
    QVXLine line;
    line.SetLine("TITLE  Flow  volume ");
    // Takes "TITLE" and just one of the two blanks after it, which is why the remainder below
    // still begins with a blank.
    line.NextToken();
    std::string rest;
    line.GetRemainder(rest);
    EXPECT_EQ(rest, " Flow  volume ");
    line.NextToken();
    EXPECT_TRUE(line.IsTokenEmpty());
    // Reading moves a position but leaves the stored text whole.
    EXPECT_EQ(line.GetLineText(), "TITLE  Flow  volume ");

    // A new line resets both count and position, so the remainder taken before any token is the
    // entire line.
    line.SetLine("again");
    EXPECT_EQ(line.GetTokenCount(), 0);
    line.GetRemainder(rest);
    EXPECT_EQ(rest, "again");
}

TEST(QVXLine, IntegerConversionsReadLikeScanf)
{
    // Marks a target the conversion did not write; no case converts to 99. An empty token does
    // write, and stores 0, while text without a leading number leaves the target alone.
    constexpr int UNCHANGED = 99;
    struct Case
    {
        std::string line; // the first token is converted
        int expectedInt;
        int16_t expectedShort;
    };
    // The quoted cases put white space inside the token, where it is skipped before a number but
    // is not a number by itself. The short keeps the low 16 bits: 70000 - 65536 = 4464, and -32769
    // + 65536 = 32767.
    const std::vector<Case> cases = {
        {"", 0, 0},
        {"42", 42, 42},
        {"-7", -7, -7},
        {"+8", 8, 8},
        {"12abc", 12, 12},
        {"' \t5'", 5, 5},
        {"007", 7, 7},
        {"abc", UNCHANGED, UNCHANGED},
        {"+-3", UNCHANGED, UNCHANGED},
        {"-", UNCHANGED, UNCHANGED},
        {"'\t'", UNCHANGED, UNCHANGED},
        {"70000", 70000, 4464},
        {"-32769", -32769, 32767},
    };
    for (const Case& c : cases)
    {
        QVXLine line = LineAtToken(c.line);
        int intValue = UNCHANGED;
        int32_t longValue = UNCHANGED;
        int32_t longIntValue = UNCHANGED;
        int16_t shortValue = UNCHANGED;
        // All four conversions run on one token, which shows that converting does not move on to
        // the next.
        line.GetTokenInt(intValue);
        line.GetTokenLong(longValue);
        line.GetTokenLongInt(longIntValue);
        line.GetTokenShort(shortValue);
        EXPECT_EQ(intValue, c.expectedInt) << c.line;
        EXPECT_EQ(longValue, c.expectedInt) << c.line;
        EXPECT_EQ(longIntValue, c.expectedInt) << c.line;
        EXPECT_EQ(shortValue, c.expectedShort) << c.line;
    }
}

TEST(QVXLine, DoubleConversionReadsLikeScanf)
{
    // A negative fraction that no case produces, so an unwritten target stands out from a stored
    // 0.0.
    constexpr double UNCHANGED = -99.5;
    struct Case
    {
        std::string line;
        double expected;
    };
    // As with integers, an empty token stores zero, reading stops at the first character that does
    // not fit ("7.25kg" gives 7.25), and a lone sign stores nothing.
    const std::vector<Case> cases = {
        {"", 0.0},   {"1.5e3", 1500.0}, {"-0.25", -0.25},  {"+2.5", 2.5},    {"3", 3.0},
        {".5", 0.5}, {"7.25kg", 7.25},  {"x1", UNCHANGED}, {"+", UNCHANGED},
    };
    for (const Case& c : cases)
    {
        QVXLine line = LineAtToken(c.line);
        double value = UNCHANGED;
        line.GetTokenDouble(value);
        EXPECT_DOUBLE_EQ(value, c.expected) << c.line;
    }

    // Too large for a double: the result is infinity, not an unchanged target, which would still
    // be 0.0.
    QVXLine huge = LineAtToken("1e999");
    double value = 0.0;
    huge.GetTokenDouble(value);
    EXPECT_TRUE(std::isinf(value));
}

TEST(QVXLine, DateFieldsSplitAtSeparators)
{
    // Slash, backslash, minus, dot and comma all end a field. Letters around the digits are passed
    // over, so "x5y" gives 5, and a field without digits gives -1, which keeps it distinct from a
    // written 0.
    QVXLine line = LineAtToken("x5y/12\\3-.,");
    EXPECT_EQ(line.GetDateFieldValue(), 5);
    EXPECT_EQ(line.GetDateFieldValue(), 12);
    EXPECT_EQ(line.GetDateFieldValue(), 3);
    EXPECT_EQ(line.GetDateFieldValue(), -1); // between "-" and "."
    EXPECT_EQ(line.GetDateFieldValue(), -1); // between "." and ","
    EXPECT_EQ(line.GetDateFieldValue(), -1); // after the last separator
    EXPECT_EQ(line.GetDateFieldValue(), -1);

    QVXLine picture = LineAtToken("Mm/dd/yyyy");
    // Starts non-empty so that the last read, past the final field, must really clear it.
    std::string field = "stale";
    picture.GetTokenField(field);
    EXPECT_EQ(field, "Mm");
    picture.GetTokenField(field);
    EXPECT_EQ(field, "dd");
    picture.GetTokenField(field);
    EXPECT_EQ(field, "yyyy");
    picture.GetTokenField(field);
    EXPECT_EQ(field, "");

    // A new token starts the fields again.
    picture.SetLine("d.M.yyyy");
    // SetLine() only loads the text; this call makes "d.M.yyyy" the current token.
    picture.NextToken();
    picture.GetTokenField(field);
    EXPECT_EQ(field, "d");
}

TEST(QVXLine, TimeFieldsStopAtTheFirstNonDigit)
{
    QVXLine line = LineAtToken("10:30");
    EXPECT_EQ(line.GetTimeFieldValue(), 10);
    EXPECT_EQ(line.GetTimeFieldValue(), 30);
    // An absent time field reads as 0, unlike an absent date field, which reads as -1.
    EXPECT_EQ(line.GetTimeFieldValue(), 0);
    EXPECT_EQ(line.GetTimeFieldValue(), 0);
}

TEST(QVXLine, ReadDateByOrder)
{
    struct Case
    {
        std::string token;
        int order;
        int year, month, day; // expected; the value starts at 2000-06-15
    };
    // The order number picks the sequence of fields, not the separator: 7 is month-day-year, 8 and
    // 12 day-month-year, 11 year-month-day, 13 month-year-day, 14 day-year-month and 15
    // year-day-month. Years below 100 get 1900 added, so 5 becomes 1905. Each field is judged
    // alone, so June 31 can result. Cut to 16 bits, the month 65537 would become 1, yet the 6
    // stays.
    const std::vector<Case> cases = {
        {"12/31/99", 7, 1999, 12, 31},
        {"13/31/2001", 7, 2001, 6, 31},  // month out of range stays
        {"12/32/2001", 7, 2001, 12, 15}, // day out of range stays
        {"0/0/2001", 7, 2001, 6, 15},
        {"12/31/5", 7, 1905, 12, 31},
        {"12/31", 7, 2000, 12, 31}, // no year field: year stays
        {"12/31/2001/7", 7, 2001, 12, 31},
        {"31.12.2001", 8, 2001, 12, 31},
        {"2001-12-31", 11, 2001, 12, 31},
        {"31-12-2001", 12, 2001, 12, 31},
        {"12,2001,31", 13, 2001, 12, 31},
        {"31/2001/12", 14, 2001, 12, 31},
        {"2001.31.12", 15, 2001, 12, 31},
        // A field beyond 16 bits is not taken, never cut to its low bits.
        {"99999999999/1/2001", 7, 2001, 6, 1},
        {"65537/1/2001", 7, 2001, 6, 1},
        {"23.07.201129", 8, 2000, 7, 23},
    };
    for (const Case& c : cases)
    {
        // Captures reports during this case, to show that a field which is not taken is passed
        // over silently.
        QVXCapturedReports reports;
        QVXLine line = LineAtToken(c.token);
        DATE_TIME value;
        value.year = 2000;
        value.month = 6;
        value.day = 15;
        // ReadDate() must leave the time part alone; the 8 is checked afterwards.
        value.hour = 8;
        line.ReadDate(value, c.order);
        EXPECT_EQ(value.year, c.year) << c.token;
        EXPECT_EQ(value.month, c.month) << c.token;
        EXPECT_EQ(value.day, c.day) << c.token;
        EXPECT_EQ(value.hour, 8) << c.token;
        EXPECT_TRUE(reports.Messages().empty()) << c.token;
    }
}

TEST(QVXLine, ReadDateWithOrderNineTakesTheCurrentLocalYear)
{
    // Pins the current time so that the expected year does not depend on the day the test runs.
    // Order 9 takes month and day from the token and ignores its 1980.
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2023, 6, 1, 12, 0, 0));
    QVXSetWallClock(clock);
    QVXLine line = LineAtToken("12/31/1980");
    DATE_TIME value;
    line.ReadDate(value, 9);
    // Removes the pinned clock before the checks, so that it does not outlast this test.
    QVXSetWallClock(nullptr);
    EXPECT_EQ(value.year, 2023);
    EXPECT_EQ(value.month, 12);
    EXPECT_EQ(value.day, 31);
}

TEST(QVXLine, ReadDateReportsAnUnknownOrderAndLeavesTheValue)
{
    // 10 is a gap inside the range of known orders 7 to 15; the others lie outside it.
    for (int order : {10, 0, 16, -1})
    {
        // Created anew for each order, so exactly one message is expected.
        QVXCapturedReports reports;
        QVXLine line = LineAtToken("12/31/2001");
        DATE_TIME value;
        value.year = 2000;
        value.month = 6;
        value.day = 15;
        line.ReadDate(value, order);
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"Invalid date format: " + std::to_string(order) + "."});
        EXPECT_EQ(value.year, 2000);
        EXPECT_EQ(value.month, 6);
        EXPECT_EQ(value.day, 15);
    }
}

TEST(QVXLine, ReadTimeStoresFieldsAsRead)
{
    struct Case
    {
        std::string token;
        int hour, minute, second;
    };
    // No range check is made, so hour 25 is stored as it stands. Absent fields are stored as 0,
    // and "05pm" gives 5. Cut to 16 bits, 65548 would turn into 12, a believable hour; 65535
    // cannot be mistaken for one.
    const std::vector<Case> cases = {
        {"10:30", 10, 30, 0},
        {"25:00:00", 25, 0, 0},
        {"23:59:59", 23, 59, 59},
        {"", 0, 0, 0},
        {"7:05pm", 7, 5, 0},
        // Beyond 16 bits: the largest 16-bit value, which no time accepts.
        {"65548:00:00", 65535, 0, 0},
        {"1:99999999999", 1, 65535, 0},
    };
    for (const Case& c : cases)
    {
        QVXLine line = LineAtToken(c.token);
        // Starts at 1:02:03 so that a stored 0 differs from a field left alone; the year shows
        // that the date is not touched.
        DATE_TIME value;
        value.year = 2001;
        value.hour = 1;
        value.minute = 2;
        value.second = 3;
        line.ReadTime(value);
        EXPECT_EQ(value.hour, c.hour) << c.token;
        EXPECT_EQ(value.minute, c.minute) << c.token;
        EXPECT_EQ(value.second, c.second) << c.token;
        EXPECT_EQ(value.year, 2001) << c.token;
    }
}
