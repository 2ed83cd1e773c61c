/*
 * Checks the rules QVXDbValue keeps for times and texts: which date texts are read, how times are
 * cut to whole seconds, and what becomes null or invalid. No database is needed.
 */
#include "QVXDbValue.h"

#include <gtest/gtest.h>

#include <string>

TEST(QVXDbValue, DateTimeTextsReadBackOnlyWhenTheyAreRealTimes)
{
    struct Case
    {
        const char* text;
        bool readable;
        const char* canonical;
    };
    const Case cases[] = {
        {"2013-03-05 14:07:09", true, "2013-03-05 14:07:09"},
        {"1800-01-01 00:00:00", true, "1800-01-01 00:00:00"},
        {"2024-02-29 23:59:59", true, "2024-02-29 23:59:59"},
        {"2013-03-05 14:07:09.987654", true, "2013-03-05 14:07:09"},
        {"2023-02-29 12:00:00", false, ""},
        {"2013-13-05 14:07:09", false, ""},
        {"2013-03-05 24:00:00", false, ""},
        {"2013-03-05T14:07:09", false, ""},
        {"2013-03-05 14:07", false, ""},
        {"2013-03-05 14:07:09+01", false, ""},
        {"2013-03-05 14:07:09.", false, ""},
        {"", false, ""},
    };
    for (const Case& item : cases)
    {
        TIMESTAMP_STRUCT time;
        bool readable = QVXDbValue::ParseDateTimeText(item.text, time);
        EXPECT_EQ(readable, item.readable) << item.text;
        // The time is looked at only after a successful read, as it starts uninitialised.
        if (readable)
        {
            EXPECT_EQ(QVXDbValue::DateTimeText(time), item.canonical);
        }
    }
}

TEST(QVXDbValue, DateTimesLoseTheirFractionAndInvalidOnesCannotBeBound)
{
    // The fraction counts nanoseconds, so this is just short of second 10; a 9 below shows it is
    // cut, not rounded.
    TIMESTAMP_STRUCT time{2013, 3, 5, 14, 7, 9, 999999999};
    QVXDbValue value = QVXDbValue::DateTime(time);
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetDateTime().fraction, 0u);
    EXPECT_EQ(value.GetDateTime().second, 9);

    // An unset time is null, while an impossible date is invalid.
    EXPECT_TRUE(QVXDbValue::DateTime(QVXOleDateTime()).IsNull());
    EXPECT_FALSE(QVXDbValue::DateTime(QVXOleDateTime(2013, 2, 30, 0, 0, 0)).IsValid());
    EXPECT_FALSE(QVXDbValue::DateTime(TIMESTAMP_STRUCT{2013, 0, 1, 0, 0, 0, 0}).IsValid());
}

TEST(QVXDbValue, AnEmptyKeyTextIsNull)
{
    EXPECT_TRUE(QVXDbValue::TextOrNull("").IsNull());
    // Only an empty text becomes null here: a space is kept, and Text("") stays an empty text.
    EXPECT_EQ(QVXDbValue::TextOrNull(" ").GetText(), " ");
    EXPECT_FALSE(QVXDbValue::Text("").IsNull());
}
