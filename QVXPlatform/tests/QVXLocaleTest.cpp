/*
 * Checks how strftime patterns become date and time pictures, how a picture is filled in from a
 * std::tm, and how the POSIX and the fixed locale answer through both steps. The table tests print
 * the failing pattern or picture as their message, so one broken row can be told from the others.
 */
#include "QVXFixedLocale.h"
#include "QVXPosixLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace
{
// std::tm counts years from 1900 and months from 0, so 2013 and 7 are stored as 113 and 6. Weekday
// and day of the year stay zero, so a picture tested with this must not need them.
std::tm Stamp(int year, int month, int day, int hour, int minute, int second)
{
    std::tm value{};
    value.tm_year = year - 1900;
    value.tm_mon = month - 1;
    value.tm_mday = day;
    value.tm_hour = hour;
    value.tm_min = minute;
    value.tm_sec = second;
    return value;
}
} // namespace

// A month name (%b) becomes the numeric MM, while a weekday or time zone is dropped together with
// the blank beside it.
TEST(QVXLocale, StrftimePatternsBecomePictures)
{
    struct Case
    {
        const char* pattern;
        const char* picture;
    } cases[] = {
        {"%m/%d/%y", "MM/dd/yy"},
        {"%d.%m.%Y", "dd.MM.yyyy"},
        {"%Y-%m-%d", "yyyy-MM-dd"},
        {"%e/%m/%Y", "d/MM/yyyy"},
        {"%D", "MM/dd/yy"},
        {"%H:%M:%S", "HH:mm:ss"},
        {"%I:%M:%S %p", "hh:mm:ss tt"},
        {"%T", "HH:mm:ss"},
        {"%r", "hh:mm:ss tt"},
        {"%OH:%EM", "HH:mm"},
        {"%d %b, %Y", "dd MM, yyyy"},
        {"%a %d.%m.%Y", "dd.MM.yyyy"},
        {"%I:%M:%S %p %Z", "hh:mm:ss tt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVXPosixLocale::PictureFromPattern(c.pattern), c.picture) << c.pattern;
}

// Hour 0 must read 12 on the twelve-hour clock and hour 23 must read 11; a single t keeps just the
// first letter of the AM or PM text.
TEST(QVXLocale, PicturesFormatDatesAndTimes)
{
    std::tm morning = Stamp(2013, 7, 3, 9, 5, 7);
    std::tm evening = Stamp(1999, 12, 31, 23, 30, 0);
    struct Case
    {
        std::tm value;
        const char* picture;
        const char* text;
    } cases[] = {
        {morning, "M/d/yyyy", "7/3/2013"},
        {morning, "dd.MM.yy", "03.07.13"},
        {morning, "h:mm:ss tt", "9:05:07 AM"},
        {evening, "hh:mm tt", "11:30 PM"},
        {evening, "HH:mm:ss", "23:30:00"},
        {evening, "h:mm t", "11:30 P"},
        {Stamp(2000, 1, 1, 0, 0, 0), "h tt", "12 AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVXFormatWithPicture(c.value, c.picture, "AM", "PM"), c.text) << c.picture;
}

TEST(QVXLocale, TheCLocaleAnswersWithoutTouchingTheProcessLocale)
{
    QVXPosixLocale locale("C");
    EXPECT_EQ(locale.DecimalSeparator(), ".");
    EXPECT_EQ(locale.ShortDatePicture(), "MM/dd/yy");
    EXPECT_EQ(locale.TimePicture(), "HH:mm:ss");
    EXPECT_EQ(locale.FormatDate(Stamp(2013, 7, 23, 14, 5, 9)), "07/23/13");
    EXPECT_EQ(locale.FormatTime(Stamp(2013, 7, 23, 14, 5, 9)), "14:05:09");
    // With a null second argument setlocale reports the current locale and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    QVXPosixLocale unknown("xx_NOWHERE.UTF-8");
    EXPECT_EQ(unknown.DecimalSeparator(), ".");
}

TEST(QVXLocale, AFixedLocaleAnswersAsItWasSet)
{
    QVXFixedLocale::Settings settings;
    settings.decimalSeparator = ",";
    settings.shortDatePicture = "d.M.yyyy";
    settings.timePicture = "HH:mm:ss";
    QVXFixedLocale locale(settings);
    EXPECT_EQ(locale.DecimalSeparator(), ",");
    EXPECT_EQ(locale.FormatDate(Stamp(2001, 12, 31, 8, 0, 0)), "31.12.2001");
    EXPECT_EQ(locale.FormatTime(Stamp(2001, 12, 31, 8, 0, 0)), "08:00:00");
}
