/*
 * Checks the functions that turn values into SQL literal text, and the one that makes new GUID
 * texts. The literals are compared character by character with the expected text; the GUID test
 * looks at form and uniqueness over many calls. The tests share no state and need no database.
 */
#include "QVXSQLLiterals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <unordered_set>

TEST(QVXSQLLiteralsTest, TextsAreQuotedWithTheirQuotesDoubled)
{
    // Empty text becomes NULL without quotes, while a single blank stays a quoted text. Two quotes
    // become four, and the enclosing pair makes six. Backslash, semicolon and dashes pass through
    // unchanged.
    const struct
    {
        std::string text;
        std::string literal;
    } cases[] = {
        {"O'Brien", "'O''Brien'"}, {"", "NULL"},     {" ", "' '"}, {"''", "''''''"},
        {"a\\b;--", "'a\\b;--'"},  {"Zoë", "'Zoë'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLQuotedText(c.text), c.literal) << c.text;
}

TEST(QVXSQLLiteralsTest, NumbersKeepOnlyTheBitsOfTheirType)
{
    // Values outside the range wrap instead of being clamped: 300 - 256 = 44 for the unsigned
    // byte, 70000 - 65536 = 4464 for the signed short. The bool does not wrap; every nonzero value
    // tried gives 1.
    const struct
    {
        std::string literal;
        std::string expected;
    } cases[] = {
        {SQLByteText(300), "44"},
        {SQLByteText(255), "255"},
        {SQLByteText(-1), "255"},
        {SQLShortText(65535), "-1"},
        {SQLShortText(32768), "-32768"},
        {SQLShortText(70000), "4464"},
        {SQLLongText(-2147483647 - 1), "-2147483648"},
        {SQLLongText(42), "42"},
        {SQLBoolText(0), "0"},
        {SQLBoolText(1), "1"},
        {SQLBoolText(-7), "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.literal, c.expected);
}

TEST(QVXSQLLiteralsTest, DateTimesBecomeConvertExpressions)
{
    EXPECT_EQ(SQLDateTimeText(QVXOleDateTime(2013, 3, 5, 14, 7, 9)),
              "CONVERT(DATETIME, '2013-03-05 14:07:09', 102)");
    TIMESTAMP_STRUCT time;
    time.year = 1899;
    time.month = 12;
    time.day = 30;
    time.hour = 23;
    time.minute = 59;
    time.second = 58;
    // The largest fraction shows that it is dropped, not rounded: rounding would give 23:59:59.
    time.fraction = 999999999;
    EXPECT_EQ(SQLDateTimeText(time), "CONVERT(DATETIME, '1899-12-30 23:59:58', 102)");
}

TEST(QVXSQLLiteralsTest, NewGUIDTextsAreUpperCaseAndDoNotRepeat)
{
    const std::regex format("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    const int count = 1000000;
    std::unordered_set<std::string> seen;
    seen.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        std::string text = NewGUIDText();
        // The full pattern on a sample; length, case and uniqueness on all.
        if (i % 10000 == 0)
        {
            ASSERT_TRUE(std::regex_match(text, format)) << text;
        }
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        ASSERT_EQ(text.size(), 38u) << text;
        ASSERT_TRUE(std::none_of(text.begin(), text.end(),
                                 [](char letter) { return letter >= 'a' && letter <= 'z'; }))
            << text;
        // The text is moved into the set here, so the failure message gives the call number
        // instead.
        ASSERT_TRUE(seen.insert(std::move(text)).second) << "repeated after " << i << " calls";
    }
}
