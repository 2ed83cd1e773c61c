/*
 * Checks a date-time value that is null, invalid or valid. The status is settled on construction,
 * and both the field getters and the comparisons depend on it: getters give real fields for a
 * valid value alone, and comparison looks at status before time. Values are built from year,
 * month, day, hour, minute and second, in that order.
 */
#include "QVXOleDateTime.h"

#include <gtest/gtest.h>

using Status = QVXOleDateTime::Status;

TEST(QVXOleDateTime, FieldsThatFormNoRealDateTimeAreInvalid)
{
    // Each invalid row breaks one rule. 1900 is no leap year but 2000 is, by the 400-year rule.
    // The years run from 100 to 9999, with both edges tested from either side. Day 256 + 1 would
    // pass as day 1 if it were cut to eight bits before the check.
    struct Case
    {
        int year, month, day, hour, minute, second;
        Status expected;
    } const cases[] = {
        {2013, 7, 23, 14, 5, 9, Status::Valid},       {2000, 2, 29, 0, 0, 0, Status::Valid},
        {1900, 2, 29, 0, 0, 0, Status::Invalid},      {2013, 2, 29, 0, 0, 0, Status::Invalid},
        {2013, 4, 31, 0, 0, 0, Status::Invalid},      {2013, 0, 1, 0, 0, 0, Status::Invalid},
        {2013, 13, 1, 0, 0, 0, Status::Invalid},      {2013, 1, 0, 0, 0, 0, Status::Invalid},
        {2013, 1, 1, 24, 0, 0, Status::Invalid},      {2013, 1, 1, 0, 60, 0, Status::Invalid},
        {2013, 1, 1, 0, 0, 60, Status::Invalid},      {2013, 1, 1, -1, 0, 0, Status::Invalid},
        {100, 1, 1, 0, 0, 0, Status::Valid},          {99, 12, 31, 23, 59, 59, Status::Invalid},
        {9999, 12, 31, 23, 59, 59, Status::Valid},    {10000, 1, 1, 0, 0, 0, Status::Invalid},
        {2013, 1, 256 + 1, 0, 0, 0, Status::Invalid},
    };
    for (const Case& c : cases)
    {
        QVXOleDateTime value(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(value.GetStatus(), c.expected) << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                                 << ":" << c.minute << ":" << c.second;
    }
}

TEST(QVXOleDateTime, ValidValuesGiveTheirFieldsOthersMinusOne)
{
    QVXOleDateTime value(2013, 7, 23, 14, 5, 9);
    EXPECT_EQ(value.GetYear(), 2013);
    EXPECT_EQ(value.GetMonth(), 7);
    EXPECT_EQ(value.GetDay(), 23);
    EXPECT_EQ(value.GetHour(), 14);
    EXPECT_EQ(value.GetMinute(), 5);
    EXPECT_EQ(value.GetSecond(), 9);

    // A default-built value is null and February 30 is invalid; both answer -1, which no real
    // field can be, whereas 0 is a real hour, minute or second.
    for (const QVXOleDateTime& other : {QVXOleDateTime(), QVXOleDateTime(2013, 2, 30, 1, 2, 3)})
    {
        EXPECT_EQ(other.GetYear(), -1);
        EXPECT_EQ(other.GetMonth(), -1);
        EXPECT_EQ(other.GetDay(), -1);
        EXPECT_EQ(other.GetHour(), -1);
        EXPECT_EQ(other.GetMinute(), -1);
        EXPECT_EQ(other.GetSecond(), -1);
    }
    EXPECT_EQ(QVXOleDateTime().GetStatus(), Status::Null);
}

TEST(QVXOleDateTime, ComparesByStatusThenTime)
{
    // One second apart across a year's end: every field of the earlier value except the year is
    // larger or equal, so the year has to weigh most.
    QVXOleDateTime earlier(1999, 12, 31, 23, 59, 59);
    QVXOleDateTime later(2000, 1, 1, 0, 0, 0);
    EXPECT_LT(earlier, later);
    EXPECT_GT(later, earlier);
    EXPECT_EQ(earlier, QVXOleDateTime(1999, 12, 31, 23, 59, 59));
    EXPECT_NE(earlier, later);
    // A difference of a single second is enough to order two values.
    EXPECT_LT(QVXOleDateTime(2000, 1, 1, 0, 0, 0), QVXOleDateTime(2000, 1, 1, 0, 0, 1));

    // Two invalid values are equal whatever fields they were built from.
    EXPECT_EQ(QVXOleDateTime(2013, 2, 29, 0, 0, 0), QVXOleDateTime(2013, 13, 1, 0, 0, 0));
    EXPECT_EQ(QVXOleDateTime(), QVXOleDateTime());
    // Null and invalid both lack a time but are still different, and null sorts first.
    EXPECT_NE(QVXOleDateTime(), QVXOleDateTime(2013, 2, 29, 0, 0, 0));
    EXPECT_LT(QVXOleDateTime(), QVXOleDateTime(2013, 2, 29, 0, 0, 0));
    // Even the earliest valid date sorts above an invalid value, so the full order is null,
    // invalid, valid.
    EXPECT_LT(QVXOleDateTime(2013, 2, 29, 0, 0, 0), QVXOleDateTime(100, 1, 1, 0, 0, 0));
}
