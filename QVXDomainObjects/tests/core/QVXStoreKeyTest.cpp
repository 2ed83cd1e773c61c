/*
 * Pins down a key that holds upper-cased text together with a set or unset state. KeyOf builds
 * keys through SetKey, and the tests then compare what GetKey, GetLongKey and equality make of the
 * two parts. Unsetting hides the text from GetKey, while equality and GetLongKey still use it.
 */
#include "QVXStoreKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
QVXStoreKey KeyOf(const std::string& text)
{
    QVXStoreKey key;
    key.SetKey(text);
    return key;
}
} // namespace

TEST(QVXStoreKey, TextIsKeptUpperCaseAndSetsTheKey)
{
    QVXStoreKey key;
    EXPECT_EQ(key.GetKey(), "");
    EXPECT_EQ(key, QVXStoreKey());

    key.SetKey("ab12");
    EXPECT_EQ(key.GetKey(), "AB12");
    EXPECT_EQ(key, KeyOf("AB12"));
    EXPECT_NE(key, QVXStoreKey());
}

TEST(QVXStoreKey, EmptyTextUnsetsTheKeyButKeepsTheStoredText)
{
    QVXStoreKey key = KeyOf("ab12");
    key.SetKey("");
    EXPECT_EQ(key.GetKey(), "");

    // Unset keys are equal only when the stored texts match as well.
    QVXStoreKey sameText = KeyOf("AB12");
    sameText.SetKey(std::string());
    QVXStoreKey otherText = KeyOf("cd34");
    otherText.SetKey(std::string());
    EXPECT_EQ(key, sameText);
    EXPECT_NE(key, otherText);
    EXPECT_NE(key, QVXStoreKey());
    // Both keys hold the text AB12, but one is unset and the other set, so the state alone makes
    // them differ.
    EXPECT_NE(key, KeyOf("AB12"));

    // The number is still read from the kept text.
    QVXStoreKey rowKey = KeyOf("12");
    rowKey.SetKey("");
    EXPECT_EQ(rowKey.GetLongKey(), 12);
}

TEST(QVXStoreKey, NumbersAreStoredAsDecimalText)
{
    QVXStoreKey key;
    key.SetKey(42);
    EXPECT_EQ(key.GetKey(), "42");
    EXPECT_EQ(key, KeyOf("42"));

    key.SetKey(-5);
    EXPECT_EQ(key.GetKey(), "-5");
    EXPECT_EQ(key.GetLongKey(), -5);
}

TEST(QVXStoreKey, LongKeyReadsLeadingDigits)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    // Reading skips leading blanks, takes an optional sign, stops at the first character that is
    // no digit and clamps to the int32 range, so 99999999999 becomes INT32_MAX instead of
    // wrapping.
    const Case cases[] = {
        {"00A1", 0},
        {"12x", 12},
        {"", 0},
        {"B3", 0},
        {" 17", 17},
        {"+8", 8},
        {"-2147483648", INT32_MIN},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case& keyCase : cases)
        EXPECT_EQ(KeyOf(keyCase.text).GetLongKey(), keyCase.expected) << '"' << keyCase.text << '"';
}

TEST(QVXStoreKey, CopyAndClear)
{
    QVXStoreKey key = KeyOf("{5f3a-guid}");
    QVXStoreKey copied(key);
    EXPECT_EQ(copied.GetKey(), "{5F3A-GUID}");
    EXPECT_EQ(copied, key);

    // Unlike SetKey with an empty text, Clear must drop the stored text too, or the copy would not
    // equal a default key.
    copied.Clear();
    EXPECT_EQ(copied.GetKey(), "");
    EXPECT_EQ(copied, QVXStoreKey());
    EXPECT_EQ(copied.GetLongKey(), 0);
}
