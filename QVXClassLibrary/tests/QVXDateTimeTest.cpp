/*
 * Checks a date-time value whose text forms follow the installed locale: validity, pictures and
 * masks, formatting, parsing, conversion and comparison. The locale is shared state set through a
 * global call, so the fixture installs a known one before each test and resets it afterwards; a
 * test that needs another installs it before creating its object. Assignment keeps out-of-range
 * fields as they are, which leaves formatting and conversion to judge them. Captured reports tell
 * apart failures that give a message from those that only blank the text.
 */
#include "QVXDateTime.h"

#include "QVXCapturedReports.h"
#include "QVXFixedLocale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The casts cut without checking, so arguments must fit 16 bits. Only the year is signed, which
// lets a row use year -5 but not a negative month.
DATE_TIME Value(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DATE_TIME value;
    value.year = int16_t(year);
    value.month = uint16_t(month);
    value.day = uint16_t(day);
    value.hour = uint16_t(hour);
    value.minute = uint16_t(minute);
    value.second = uint16_t(second);
    return value;
}

// Serves both as failure message and as a way to compare values. The reserved fields are left out,
// so two values that differ only there give the same text.
std::string Text(const DATE_TIME& value)
{
    return std::to_string(value.year) + "-" + std::to_string(value.month) + "-" + std::to_string(value.day) +
           " " + std::to_string(value.hour) + ":" + std::to_string(value.minute) + ":" +
           std::to_string(value.second);
}

// Wraps the out-parameter of GetDateTime so that the stored fields can be used inside an
// expectation.
DATE_TIME Fields(const QVXDateTime& dateTime)
{
    DATE_TIME value;
    dateTime.GetDateTime(value);
    return value;
}

// Installs a locale for one test and gives the user's back afterwards.
class QVXDateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override { UseLocale("M/d/yyyy", "h:mm:ss tt"); }
    // Without this reset the fixed pictures would stay installed for whatever test runs next.
    void TearDown() override { QVXSetLocale(nullptr); }

    // Empty designators stand for locales that write no AM or PM. Settings not assigned here keep
    // their defaults.
    static void UseLocale(const std::string& datePicture, const std::string& timePicture,
                          const std::string& am = "AM", const std::string& pm = "PM")
    {
        QVXFixedLocale::Settings settings;
        settings.shortDatePicture = datePicture;
        settings.timePicture = timePicture;
        settings.am = am;
        settings.pm = pm;
        QVXSetLocale(std::make_shared<QVXFixedLocale>(settings));
    }
};
} // namespace

TEST_F(QVXDateTimeTest, ValidityFollowsTheCalendarFromYear1800)
{
    // 1900 is divisible by 100 but not by 400 and has no February 29, while 2000 has one. The last
    // second of 1799 and the first day of 1800 enclose the lower bound, and hour 24 and second 60
    // lie just past theirs.
    struct Case
    {
        DATE_TIME value;
        bool valid;
    } const cases[] = {
        {Value(2012, 2, 29), true},
        {Value(2013, 2, 29), false},
        {Value(1900, 2, 29), false},
        {Value(2000, 2, 29), true},
        {Value(1799, 12, 31, 23, 59, 59), false},
        {Value(1800, 1, 1), true},
        {Value(2013, 4, 30, 23, 59, 59), true},
        {Value(2013, 4, 31), false},
        {Value(2013, 12, 31), true},
        {Value(2013, 0, 1), false},
        {Value(2013, 13, 1), false},
        {Value(2013, 1, 0), false},
        {Value(2013, 1, 1, 24), false},
        {Value(2013, 1, 1, 0, 60), false},
        {Value(2013, 1, 1, 0, 0, 60), false},
        {Value(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        // Starting from the opposite of the expected answer exposes a constructor that never sets
        // the flag.
        bool valid = !c.valid;
        QVXDateTime dateTime(c.value, valid);
        EXPECT_EQ(valid, c.valid) << Text(c.value);
        EXPECT_EQ(dateTime.IsValid(), c.valid) << Text(c.value);
        QVXDateTime other;
        other.SetDateTime(c.value, valid);
        EXPECT_EQ(valid, c.valid) << Text(c.value);
    }
}

TEST_F(QVXDateTimeTest, EmptyMeansAllSixFieldsZero)
{
    QVXDateTime dateTime;
    EXPECT_TRUE(dateTime.IsEmpty());
    // A single second is enough to make the value non-empty, even though year, month and day are
    // zero.
    DATE_TIME value = Value(0, 0, 0, 0, 0, 1);
    dateTime = value;
    EXPECT_FALSE(dateTime.IsEmpty());
    // The trailing fields do not count and are copied as they are.
    value = Value(0, 0, 0);
    value.reserved1 = 7;
    dateTime = value;
    EXPECT_TRUE(dateTime.IsEmpty());
    EXPECT_EQ(Fields(dateTime).reserved1, 7);
    dateTime.ClearDateTime();
    EXPECT_EQ(Fields(dateTime).reserved1, 0);
}

TEST_F(QVXDateTimeTest, FormatDateShowsYearsAfter1000Only)
{
    // The limit for showing a date is looser than the one for validity: 1500 and 1001 are printed
    // although valid dates begin in 1800, and 1000 is the last year left blank.
    struct Case
    {
        DATE_TIME value;
        std::string text;
    } const cases[] = {
        {Value(1999, 12, 31, 23, 30), "12/31/1999"},
        {Value(1500, 6, 5), "06/05/1500"},
        {Value(1001, 1, 1), "01/01/1001"},
        {Value(1000, 6, 5), ""},
        {Value(2013, 13, 5), ""},
        {Value(2013, 6, 0), ""},
        {Value(2013, 6, 32), ""},
        {Value(0, 0, 0), ""},
    };
    // A date that cannot be shown gives blank text and no message, unlike FormatDateTime, which
    // reports the bad field.
    QVXCapturedReports reports;
    for (const Case& c : cases)
    {
        QVXDateTime dateTime;
        dateTime = c.value;
        std::string text = "old";
        dateTime.FormatDate(text);
        EXPECT_EQ(text, c.text) << Text(c.value);
        dateTime.GetDateString(text);
        EXPECT_EQ(text, c.text) << Text(c.value);
    }
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(QVXDateTimeTest, DateFormatsFollowTheLocalePicture)
{
    // Short fields are widened, d to dd and yy to yyyy, while the separators and the field order
    // stay. The mask puts a 9 and the template an underscore for each digit.
    struct Case
    {
        std::string localePicture;
        std::string picture;
        std::string mask;
        std::string blank;
        // The code depends on field order and not on separators or widths: d.M.yyyy and dd/MM/yy
        // both give 8. M/yyyy still has a code, 13, although its picture falls back, whereas the
        // last two pictures give -1.
        int order;
    } const cases[] = {
        {"M/d/yyyy", "MM/dd/yyyy", "99/99/9999", "__/__/____", 7},
        {"d.M.yyyy", "dd.MM.yyyy", "99.99.9999", "__.__.____", 8},
        {"dd/MM/yy", "dd/MM/yyyy", "99/99/9999", "__/__/____", 8},
        {"yyyy-MM-dd", "yyyy-MM-dd", "9999-99-99", "____-__-__", 11},
        {"YYYY.D.M", "yyyy.dd.MM", "9999.99.99", "____.__.__", 15},
        {"d-yyyy-M", "dd-yyyy-MM", "99-9999-99", "__-____-__", 14},
        // A picture that lacks a field falls back to month, day, year.
        {"M/yyyy", "MM/dd/yyyy", "99/99/9999", "__/__/____", 13},
        {"", "MM/dd/yyyy", "99/99/9999", "__/__/____", -1},
        {"dddd d MMMM", "MM/dd/yyyy", "99/99/9999", "__/__/____", -1},
    };
    for (const Case& c : cases)
    {
        UseLocale(c.localePicture, "h:mm:ss tt");
        QVXDateTime dateTime;
        EXPECT_EQ(dateTime.GetDatePicture(), c.picture) << c.localePicture;
        EXPECT_EQ(dateTime.GetDateMask(), c.mask) << c.localePicture;
        EXPECT_EQ(dateTime.GetDateTemplate(), c.blank) << c.localePicture;
        EXPECT_EQ(QVXDateTime::GetLocaleDateOrder(), c.order) << c.localePicture;
    }
}

TEST_F(QVXDateTimeTest, TimeFormatsFollowTheLocalePicture)
{
    struct Case
    {
        std::string localePicture;
        std::string picture;
        std::string mask;
        std::string blank;
    } const cases[] = {
        {"h:mm:ss tt", "hh:mm:ss tt", "##:##:## ??", "__:__:__ __"},
        {"HH:mm:ss", "HH:mm:ss", "##:##:##", "__:__:__"},
        {"H.m", "HH.mm", "##.##", "__.__"},
        {"tt hh:mm", "tt hh:mm", "?? ##:##", "__ __:__"},
        {"h:H:mm", "hh::mm", "##::##", "__::__"},
        {"", "hh:mm:ss", "##:##:##", "__:__:__"},
    };
    for (const Case& c : cases)
    {
        UseLocale("M/d/yyyy", c.localePicture);
        QVXDateTime dateTime;
        EXPECT_EQ(dateTime.GetTimePicture(), c.picture) << c.localePicture;
        EXPECT_EQ(dateTime.GetTimeMask(), c.mask) << c.localePicture;
        EXPECT_EQ(dateTime.GetTimeTemplate(), c.blank) << c.localePicture;
    }
}

TEST_F(QVXDateTimeTest, ParsesDateTimeAndDesignatorInTheLocaleOrder)
{
    // Twelve AM is hour 0 and twelve PM stays 12; missing seconds are zero and the year 99 is read
    // as 1999. Fields of a refused text are still stored: February 29 and hour 25 as written,
    // month 13 as 0. The hour 65548 cut to 16 bits would be 12 and the year 201129 would be 4521,
    // so they are stored as 65535 and 0 instead.
    struct Case
    {
        std::string text;
        DATE_TIME value;
        bool valid;
    } const cases[] = {
        {"12/31/1999 11:30:00 PM", Value(1999, 12, 31, 23, 30, 0), true},
        {"12/31/1999 11:30:00 pm", Value(1999, 12, 31, 23, 30, 0), true},
        {"12/31/1999 12:15 AM", Value(1999, 12, 31, 0, 15, 0), true},
        {"12/31/1999 12:15 PM", Value(1999, 12, 31, 12, 15, 0), true},
        {"12/31/1999 9:05:07", Value(1999, 12, 31, 9, 5, 7), true},
        {"12/31/99  23:30", Value(1999, 12, 31, 23, 30, 0), true},
        {"12/31/1999", Value(1999, 12, 31), true},
        {"", Value(0, 0, 0), false},
        {"2/29/2013", Value(2013, 2, 29), false},
        {"13/31/2001", Value(2001, 0, 31), false},
        // An impossible hour is not folded into the afternoon.
        {"12/31/1999 25:00:00 AM", Value(1999, 12, 31, 25, 0, 0), false},
        // Fields beyond 16 bits are never cut to valid-looking ones.
        {"1/2/2013 65548:00:00", Value(2013, 1, 2, 65535, 0, 0), false},
        {"1/2/201129", Value(0, 1, 2), false},
    };
    for (const Case& c : cases)
    {
        bool valid = !c.valid;
        QVXDateTime parsed(c.text, valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(Text(Fields(parsed)), Text(c.value)) << c.text;
    }

    // Parsing starts from an empty value.
    bool valid = true;
    QVXDateTime dateTime(Value(2013, 7, 23, 14, 5, 9), valid);
    // The earlier value had the time 14:05:09, which must be gone because the new text carries
    // none.
    dateTime = std::string("1/2/2003");
    EXPECT_EQ(Text(Fields(dateTime)), Text(Value(2003, 1, 2)));
    dateTime.ParseDateTime("", valid);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(dateTime.IsEmpty());
}

TEST_F(QVXDateTimeTest, ParsingFollowsDayMonthLocalesAndRefusesUnknownOrders)
{
    // Read month first, 31.12.2001 would have month 31, so a valid result proves that the day was
    // taken first. With empty designators the hour 23 stands as written.
    UseLocale("d.M.yyyy", "HH:mm:ss", "", "");
    bool valid = false;
    QVXDateTime parsed("31.12.2001 23:30:00", valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(Text(Fields(parsed)), Text(Value(2001, 12, 31, 23, 30, 0)));

    // This picture yields no field order. The whole text is then refused, including the time part
    // that could have been read by itself.
    UseLocale("MMMM", "HH:mm:ss");
    QVXDateTime refused("12/31/1999 10:00:00", valid);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(refused.IsEmpty());
}

TEST_F(QVXDateTimeTest, FormatDateTimeJoinsLocaleDateAndTime)
{
    bool valid = false;
    QVXDateTime dateTime(Value(1999, 12, 31, 23, 30, 5), valid);
    std::string text;
    // Two spaces separate date and time. Passing true leaves out the seconds together with one
    // separator, so 11:30:05 PM becomes 11:30 PM.
    dateTime.FormatDateTime(text, false);
    EXPECT_EQ(text, "12/31/1999  11:30:05 PM");
    dateTime.GetDateTimeString(text, true);
    EXPECT_EQ(text, "12/31/1999  11:30 PM");

    // What is written reads back as the same value.
    QVXDateTime readBack;
    readBack.ParseDateTime("12/31/1999  11:30:05 PM", valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(readBack == dateTime);

    UseLocale("d.M.yyyy", "HH:mm:ss", "", "");
    QVXDateTime german(Value(2001, 2, 3, 4, 5, 6), valid);
    german.FormatDateTime(text, false);
    EXPECT_EQ(text, "03.02.2001  04:05:06");
    german.FormatDateTime(text, true);
    EXPECT_EQ(text, "03.02.2001  04:05");

    // With the seconds in front, the separator after them has to go instead of the one before:
    // 05:04 is minute 5 and hour 4, with no stray colon.
    UseLocale("M/d/yyyy", "ss:mm:HH");
    QVXDateTime secondsFirst(Value(2001, 2, 3, 4, 5, 6), valid);
    secondsFirst.FormatDateTime(text, true);
    EXPECT_EQ(text, "02/03/2001  05:04");
}

TEST_F(QVXDateTimeTest, FormatDateTimeReportsTheFirstFieldOutOfRange)
{
    // Fields are checked from year down to second, and the first bad one ends the check. Rows with
    // two bad fields show this: month 13 with day 0 reports only the month, and hour 24 with
    // minute 75 only the hour.
    struct Case
    {
        DATE_TIME value;
        std::string message;
    } const cases[] = {
        {Value(1000, 13, 1), "Invalid year: 1000."},
        {Value(-5, 1, 1), "Invalid year: -5."},
        {Value(2001, 13, 0), "Invalid month: 13."},
        {Value(2001, 0, 1), "Invalid month: 0."},
        {Value(2001, 1, 0, 99), "Invalid day: 0."},
        {Value(2001, 1, 32), "Invalid day: 32."},
        {Value(2001, 1, 1, 24, 75), "Invalid hour: 24."},
        {Value(2001, 1, 1, 10, 75), "Invalid minute: 75."},
        {Value(2001, 1, 1, 10, 0, 60), "Invalid second: 60."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps the messages of earlier rows out of the comparison.
        QVXCapturedReports reports;
        QVXDateTime dateTime;
        dateTime = c.value;
        std::string text = "old";
        dateTime.FormatDateTime(text, false);
        EXPECT_EQ(text, "") << Text(c.value);
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{c.message}) << Text(c.value);
    }

    QVXCapturedReports reports;
    // An empty value is no error: the text is blanked and nothing is reported.
    QVXDateTime empty;
    std::string text = "old";
    empty.FormatDateTime(text, false);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(QVXDateTimeTest, TimeStringIsTheLocaleTimeAloneAndChecksOnlyTheTimeFields)
{
    bool valid = false;
    QVXDateTime dateTime(Value(1999, 12, 31, 23, 30, 5), valid);
    std::string text;
    dateTime.GetTimeString(text, false);
    EXPECT_EQ(text, "11:30:05 PM");
    dateTime.GetTimeString(text, true);
    EXPECT_EQ(text, "11:30 PM");

    QVXCapturedReports reports;
    QVXDateTime outOfRange;
    // The assignment accepts second 60 as it is; the error shows only when the text is asked for.
    outOfRange = Value(2001, 1, 1, 10, 0, 60);
    outOfRange.GetTimeString(text, false);
    EXPECT_EQ(text, "");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid second: 60."});
    QVXDateTime empty;
    empty.GetTimeString(text, false);
    EXPECT_EQ(text, "");
}

TEST_F(QVXDateTimeTest, ConvertsToAndFromOtherDateTimeForms)
{
    bool valid = false;
    QVXDateTime dateTime(Value(2013, 7, 23, 14, 5, 9), valid);
    QVXOleDateTime ole;
    dateTime.ToOleDateTime(ole);
    EXPECT_EQ(ole, QVXOleDateTime(2013, 7, 23, 14, 5, 9));

    QVXSystemTime system;
    // Filled with other values first, so the zeros below prove that both fields are overwritten.
    // The weekday is cleared and not worked out: July 23, 2013 was a Tuesday, yet 0 is expected,
    // so callers cannot rely on it.
    system.dayOfWeek = 3;
    system.milliseconds = 500;
    dateTime.ToSystemTime(system);
    EXPECT_EQ(system.year, 2013);
    EXPECT_EQ(system.month, 7);
    EXPECT_EQ(system.day, 23);
    EXPECT_EQ(system.hour, 14);
    EXPECT_EQ(system.minute, 5);
    EXPECT_EQ(system.second, 9);
    EXPECT_EQ(system.dayOfWeek, 0);
    EXPECT_EQ(system.milliseconds, 0);

    for (const DATE_TIME& value : {Value(0, 0, 0), Value(2013, 2, 29), Value(1799, 1, 1)})
    {
        QVXDateTime notValid(value, valid);
        // A valid date stands in the target beforehand, so Null can only come from the call.
        // Values that fail the validity check must not leave an old date behind.
        ole = QVXOleDateTime(2000, 1, 1, 0, 0, 0);
        notValid.ToOleDateTime(ole);
        EXPECT_EQ(ole.GetStatus(), QVXOleDateTime::Status::Null) << Text(value);
    }

    // Storing and judging are separate: a date in 1500 is copied field by field although the flag
    // comes back false. A Null or Invalid source leaves nothing but zeros.
    struct Case
    {
        QVXOleDateTime ole;
        DATE_TIME value;
        bool valid;
    } const cases[] = {
        {QVXOleDateTime(2013, 7, 23, 14, 5, 9), Value(2013, 7, 23, 14, 5, 9), true},
        {QVXOleDateTime(1500, 6, 5, 1, 2, 3), Value(1500, 6, 5, 1, 2, 3), false},
        {QVXOleDateTime(), Value(0, 0, 0), false},
        {QVXOleDateTime(2013, 2, 29, 0, 0, 0), Value(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        valid = !c.valid;
        QVXDateTime fromOle(c.ole, valid);
        EXPECT_EQ(valid, c.valid) << Text(c.value);
        EXPECT_EQ(Text(Fields(fromOle)), Text(c.value));
    }
}

TEST_F(QVXDateTimeTest, ComparesTheSixFieldsInOrder)
{
    bool valid = false;
    // Differences in the trailing fields alone must not make two equal times unequal.
    DATE_TIME withTrailingFields = Value(2000, 1, 1);
    withTrailingFields.reserved1 = 1;
    withTrailingFields.reserved2 = 2;
    EXPECT_TRUE(QVXDateTime(withTrailingFields, valid) == QVXDateTime(Value(2000, 1, 1), valid));

    // Up to the last row, the fields after the deciding one are larger in the earlier value, as in
    // January 31 against February 1. Comparing a lower field too soon would turn the order round.
    struct Case
    {
        DATE_TIME earlier;
        DATE_TIME later;
    } const cases[] = {
        {Value(1999, 12, 31, 23, 59, 59), Value(2000, 1, 1, 0, 0, 0)},
        {Value(2000, 1, 31), Value(2000, 2, 1)},
        {Value(2000, 1, 1, 23), Value(2000, 1, 2, 0)},
        {Value(2000, 1, 1, 0, 59, 59), Value(2000, 1, 1, 1, 0, 0)},
        {Value(2000, 1, 1, 0, 0, 58), Value(2000, 1, 1, 0, 0, 59)},
    };
    for (const Case& c : cases)
    {
        QVXDateTime earlier(c.earlier, valid);
        QVXDateTime later(c.later, valid);
        EXPECT_TRUE(earlier < later) << Text(c.earlier);
        EXPECT_FALSE(later < earlier) << Text(c.earlier);
        // A value must not sort before itself, which standard sorting and ordered containers
        // require of a less-than.
        EXPECT_FALSE(earlier < earlier) << Text(c.earlier);
        EXPECT_FALSE(earlier == later) << Text(c.earlier);
    }
}
