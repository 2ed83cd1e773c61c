/*
 * Holds a calendar date and time as separate fields and converts it to and from text, system time
 * and QVXOleDateTime. Construction derives display pictures, input masks and blank templates from
 * the locale, and the formatting methods use these stored pictures. Parsing asks the locale for
 * its date order on each call, and both directions fetch the AM and PM texts when they need them.
 * The stored value may be out of range: setters keep whatever they are given, and IsValid or the
 * valid flag tells whether it is a real date.
 */
#include "QVXDateTime.h"

#include "QVXAsciiCase.h"
#include "QVXAssert.h"
#include "QVXLine.h"
#include "QVXLocale.h"

#include <chrono>
#include <ctime>
#include <tuple>

namespace
{
// Applies to IsValid only. The formatters compare with the lower limit below, so a date in 1500 is
// not valid but still gets a text.
constexpr int FIRST_VALID_YEAR = 1800;
// Dates of this year or earlier are never shown.
constexpr int LAST_UNSHOWN_YEAR = 1000;
constexpr int NO_DATE_ORDER = -1;

// Picture, mask and template describe the same text position by position, so a change to one needs
// the same change in the other two.
const char* const DEFAULT_DATE_PICTURE = "MM/dd/yyyy";
const char* const DEFAULT_DATE_MASK = "99/99/9999";
const char* const DEFAULT_DATE_TEMPLATE = "__/__/____";
const char* const DEFAULT_TIME_PICTURE = "hh:mm:ss";
const char* const DEFAULT_TIME_MASK = "##:##:##";
const char* const DEFAULT_TIME_TEMPLATE = "__:__:__";

// The C library counts years from 1900 and months from 0: March 2024 becomes 124 and 2. Weekday
// and day of the year are not worked out and stay 0.
std::tm BrokenDown(const DATE_TIME& value)
{
    std::tm broken{};
    broken.tm_year = value.year - 1900;
    broken.tm_mon = value.month - 1;
    broken.tm_mday = value.day;
    broken.tm_hour = value.hour;
    broken.tm_min = value.minute;
    broken.tm_sec = value.second;
    return broken;
}

// Finds where a separator ends. Capital S and M are not needed, as BuildTimeFormats writes seconds
// and minutes in lower case.
bool IsTimeFieldLetter(char letter)
{
    return letter == 'h' || letter == 'H' || letter == 'm' || letter == 's' || letter == 't' || letter == 'T';
}

// The time picture without its seconds and the separator that leads to them.
std::string WithoutSeconds(std::string picture)
{
    size_t start = picture.find('s');
    if (start == std::string::npos)
        return picture;
    size_t end = picture.find_first_not_of('s', start);
    if (end == std::string::npos)
        end = picture.size();
    // Walks back over the separator to the previous field: "hh:mm:ss tt" loses ":ss" and becomes
    // "hh:mm tt".
    size_t separatorStart = start;
    while (separatorStart > 0 && !IsTimeFieldLetter(picture[separatorStart - 1]))
        --separatorStart;
    if (separatorStart > 0)
        return picture.erase(separatorStart, end - separatorStart);
    // Seconds come first: the separator after them goes instead.
    while (end < picture.size() && !IsTimeFieldLetter(picture[end]))
        ++end;
    // "ss:mm:hh" becomes "mm:hh".
    return picture.erase(start, end - start);
}

// The first two fields settle the order, since the third can only be the one left over. "MM"
// followed by "dd" gives 7. The codes are what QVXLine::ReadDate receives, so they must stay in
// step with it.
int OrderFromFirstLetters(char first, char second)
{
    struct Order
    {
        char first;
        char second;
        int code;
    };
    static const Order orders[] = {
        {'d', 'm', 8}, {'d', 'y', 14}, {'m', 'd', 7}, {'m', 'y', 13}, {'y', 'm', 11}, {'y', 'd', 15},
    };
    for (const Order& order : orders)
        if (order.first == QVXAsciiLower(first) && order.second == QVXAsciiLower(second))
            return order.code;
    return NO_DATE_ORDER;
}
} // namespace

QVXDateTime::QVXDateTime()
{
    Initialize();
}

// The value is kept even when valid comes back false.
QVXDateTime::QVXDateTime(const DATE_TIME& value, bool& valid)
{
    Initialize();
    m_value = value;
    valid = IsValid();
}

// A source that is not valid leaves this object empty, with its formats built all the same.
QVXDateTime::QVXDateTime(const QVXOleDateTime& value, bool& valid)
{
    valid = false;
    Initialize();
    if (value.GetStatus() != QVXOleDateTime::Status::Valid)
        return;
    m_value.year = int16_t(value.GetYear());
    m_value.month = uint16_t(value.GetMonth());
    m_value.day = uint16_t(value.GetDay());
    m_value.hour = uint16_t(value.GetHour());
    m_value.minute = uint16_t(value.GetMinute());
    m_value.second = uint16_t(value.GetSecond());
    valid = IsValid();
}

QVXDateTime::QVXDateTime(const std::string& text, bool& valid)
{
    Initialize();
    ParseDateTime(text, valid);
}

// Clears the value, so a constructor must call it before it stores or parses one.
void QVXDateTime::Initialize()
{
    m_flag = 0;
    ClearDateTime();
    BuildDateFormats();
    BuildTimeFormats();
}

void QVXDateTime::ClearDateTime()
{
    m_value = DATE_TIME();
}

// All six fields must be zero. A time without a date, such as 08:00 with year 0, is not empty:
// IsValid refuses it, but FormatTime still shows it.
bool QVXDateTime::IsEmpty() const
{
    return m_value.year == 0 && m_value.month == 0 && m_value.day == 0 && m_value.hour == 0 &&
           m_value.minute == 0 && m_value.second == 0;
}

bool QVXDateTime::IsValid() const
{
    if (IsEmpty())
        return false;
    if (m_value.year < FIRST_VALID_YEAR || m_value.month < 1 || m_value.month > 12 || m_value.day < 1)
        return false;
    using namespace std::chrono;
    // The calendar supplies leap years: February has 29 days in 2024 and 28 in 1900. The month has
    // to be checked beforehand, because the last day of a month outside 1..12 is unspecified.
    unsigned daysInMonth = unsigned((year{m_value.year} / month{m_value.month} / last).day());
    return m_value.day <= daysInMonth && m_value.hour <= 23 && m_value.minute <= 59 && m_value.second <= 59;
}

void QVXDateTime::SetDateTime(const DATE_TIME& value, bool& valid)
{
    m_value = value;
    valid = IsValid();
}

// Stores without checking; call IsValid afterwards when the source is in doubt.
QVXDateTime& QVXDateTime::operator=(const DATE_TIME& value)
{
    m_value = value;
    return *this;
}

// The outcome of the parse is dropped here, so only IsValid can tell whether the text was
// understood.
QVXDateTime& QVXDateTime::operator=(const std::string& text)
{
    bool valid = false;
    ParseDateTime(text, valid);
    return *this;
}

void QVXDateTime::GetDateTime(DATE_TIME& out) const
{
    out = m_value;
}

// Copies the fields unchecked, unlike ToOleDateTime, which turns a value that is not valid into a
// default one.
void QVXDateTime::ToSystemTime(QVXSystemTime& out) const
{
    out = QVXSystemTime();
    out.year = m_value.year;
    out.month = m_value.month;
    out.day = m_value.day;
    out.hour = m_value.hour;
    out.minute = m_value.minute;
    out.second = m_value.second;
}

void QVXDateTime::ToOleDateTime(QVXOleDateTime& out) const
{
    if (IsEmpty() || !IsValid())
    {
        out = QVXOleDateTime();
        return;
    }
    out = QVXOleDateTime(m_value.year, m_value.month, m_value.day, m_value.hour, m_value.minute,
                         m_value.second);
}

// Expects up to three tokens in a fixed order: date, time, AM or PM text. The old value is cleared
// first, so a failed parse never leaves it behind, though fields already read may remain while
// valid is false.
void QVXDateTime::ParseDateTime(const std::string& text, bool& valid)
{
    ClearDateTime();
    valid = false;
    if (text.empty())
        return;
    int order = GetLocaleDateOrder();
    if (order == NO_DATE_ORDER)
        return;

    QVXLine line;
    line.SetLine(text);
    line.NextToken();
    line.ReadDate(m_value, order);
    line.NextToken();
    if (!line.IsTokenEmpty())
        line.ReadTime(m_value);
    line.NextToken();
    if (!line.IsTokenEmpty())
    {
        // Turns a 12-hour reading into a 24-hour one: 3 PM becomes 15, 12 PM stays 12 and 12 AM
        // becomes 0. Any third token other than the locale's PM text, compared without regard to
        // case, counts as morning.
        bool afterNoon = QVXAsciiEqualIgnoringCase(line.GetCurrentToken(), QVXGetLocale().PMDesignator());
        if (afterNoon && m_value.hour < 12)
            m_value.hour += 12;
        // An hour past the end of the day stays as read, so that the value
        // is refused rather than turned into an afternoon hour.
        else if (!afterNoon && m_value.hour >= 12 && m_value.hour <= 23)
            m_value.hour -= 12;
    }
    valid = IsValid();
}

// Leaves the text empty without a report when a field is out of range, whereas FormatDateTime
// reports it. The day is held against 31 only, not against the length of the month.
void QVXDateTime::FormatDate(std::string& out) const
{
    out.clear();
    if (IsEmpty() || m_value.year <= LAST_UNSHOWN_YEAR || m_value.month < 1 || m_value.month > 12 ||
        m_value.day < 1 || m_value.day > 31)
        return;
    QVXLocale& locale = QVXGetLocale();
    out = QVXFormatWithPicture(BrokenDown(m_value), m_datePicture, locale.AMDesignator(),
                               locale.PMDesignator());
}

void QVXDateTime::FormatDateTime(std::string& out, bool noSeconds) const
{
    out.clear();
    if (IsEmpty())
        return;
    // Reporting yields no value, so report and return fit in one statement; the text has already
    // been cleared and stays empty.
    if (m_value.year <= LAST_UNSHOWN_YEAR)
        return QVX_REPORT("Invalid year: %d.", int(m_value.year));
    if (m_value.month < 1 || m_value.month > 12)
        return QVX_REPORT("Invalid month: %d.", int(m_value.month));
    if (m_value.day < 1 || m_value.day > 31)
        return QVX_REPORT("Invalid day: %d.", int(m_value.day));
    std::string time;
    // The time comes first because FormatTime checks and reports its own fields. An empty result
    // then suppresses the date too, so no half text is returned.
    FormatTime(time, noSeconds);
    if (time.empty())
        return;
    QVXLocale& locale = QVXGetLocale();
    out = QVXFormatWithPicture(BrokenDown(m_value), m_datePicture, locale.AMDesignator(),
                               locale.PMDesignator()) +
          "  " + time;
}

// Does not look at the date, so a value that holds only a time can be shown. Midnight without a
// date counts as empty and gives no text.
void QVXDateTime::FormatTime(std::string& out, bool noSeconds) const
{
    out.clear();
    if (IsEmpty())
        return;
    if (m_value.hour > 23)
        return QVX_REPORT("Invalid hour: %d.", int(m_value.hour));
    if (m_value.minute > 59)
        return QVX_REPORT("Invalid minute: %d.", int(m_value.minute));
    if (m_value.second > 59)
        return QVX_REPORT("Invalid second: %d.", int(m_value.second));
    QVXLocale& locale = QVXGetLocale();
    // The seconds are cut from a copy; the stored picture keeps them for the next call.
    out = QVXFormatWithPicture(BrokenDown(m_value), noSeconds ? WithoutSeconds(m_timePicture) : m_timePicture,
                               locale.AMDesignator(), locale.PMDesignator());
}

// Reads the locale's own picture and not m_datePicture, so parsing follows the locale in force at
// the time of the call. A short picture of "MM/dd/yyyy" gives the fields "MM" and "dd", hence 7.
int QVXDateTime::GetLocaleDateOrder()
{
    QVXLine line;
    line.SetLine(QVXGetLocale().ShortDatePicture());
    line.NextToken();
    std::string firstField;
    std::string secondField;
    line.GetTokenField(firstField);
    line.GetTokenField(secondField);
    if (firstField.empty() || secondField.empty())
        return NO_DATE_ORDER;
    return OrderFromFirstLetters(firstField[0], secondField[0]);
}

// Brings the locale's short picture to full width and builds the mask and the template alongside:
// "d.M.yy" gives "dd.MM.yyyy", "99.99.9999" and "__.__.____".
void QVXDateTime::BuildDateFormats()
{
    m_datePicture.clear();
    m_dateMask.clear();
    m_dateTemplate.clear();
    std::string source = QVXGetLocale().ShortDatePicture();
    bool monthSeen = false;
    bool daySeen = false;
    bool yearSeen = false;
    // The first letter of a run writes the whole field and the seen flag swallows the rest, so "d"
    // and "dd" give the same result.
    auto appendField = [this](bool& seen, const char* picture, const char* mask, const char* blank)
    {
        if (seen)
            return;
        seen = true;
        m_datePicture += picture;
        m_dateMask += mask;
        m_dateTemplate += blank;
    };
    for (char letter : source)
    {
        switch (letter)
        {
        case 'M':
        case 'm':
            appendField(monthSeen, "MM", "99", "__");
            break;
        case 'D':
        case 'd':
            appendField(daySeen, "dd", "99", "__");
            break;
        case 'Y':
        case 'y':
            appendField(yearSeen, "yyyy", "9999", "____");
            break;
        // Other characters go into all three strings, which keeps them equal in length and
        // aligned.
        default:
            m_datePicture += letter;
            m_dateMask += letter;
            m_dateTemplate += letter;
            break;
        }
    }
    // A picture that lacks day, month or year cannot describe a full date, so all three strings
    // are replaced together.
    if (source.empty() || !monthSeen || !daySeen || !yearSeen)
    {
        m_datePicture = DEFAULT_DATE_PICTURE;
        m_dateMask = DEFAULT_DATE_MASK;
        m_dateTemplate = DEFAULT_DATE_TEMPLATE;
    }
}

void QVXDateTime::BuildTimeFormats()
{
    m_timePicture.clear();
    m_timeMask.clear();
    m_timeTemplate.clear();
    bool hourSeen = false;
    bool minuteSeen = false;
    bool secondSeen = false;
    auto appendField = [this](bool& seen, const char* picture)
    {
        if (seen)
            return;
        seen = true;
        m_timePicture += picture;
        m_timeMask += "##";
        m_timeTemplate += "__";
    };
    for (char letter : QVXGetLocale().TimePicture())
    {
        switch (letter)
        {
        // Both cases share one flag, so the first hour letter decides between "hh" and "HH".
        case 'h':
            appendField(hourSeen, "hh");
            break;
        case 'H':
            appendField(hourSeen, "HH");
            break;
        case 'M':
        case 'm':
            appendField(minuteSeen, "mm");
            break;
        case 'S':
        case 's':
            appendField(secondSeen, "ss");
            break;
        // Added letter by letter without a flag, so "t" and "tt" keep their own lengths.
        case 'T':
        case 't':
            m_timePicture += letter;
            m_timeMask += '?';
            m_timeTemplate += '_';
            break;
        default:
            m_timePicture += letter;
            m_timeMask += letter;
            m_timeTemplate += letter;
            break;
        }
    }
    // Only an empty picture falls back to the defaults. A locale picture without seconds is kept
    // as it is, unlike a date picture with a field missing.
    if (m_timePicture.empty())
    {
        m_timePicture = DEFAULT_TIME_PICTURE;
        m_timeMask = DEFAULT_TIME_MASK;
        m_timeTemplate = DEFAULT_TIME_TEMPLATE;
    }
}

// Compares the six fields only; the flag and the pictures play no part, so equal times built under
// different locales are equal.
bool QVXDateTime::operator==(const QVXDateTime& other) const
{
    return m_value.year == other.m_value.year && m_value.month == other.m_value.month &&
           m_value.day == other.m_value.day && m_value.hour == other.m_value.hour &&
           m_value.minute == other.m_value.minute && m_value.second == other.m_value.second;
}

// The tuple compares from year down to second, and the first difference decides: 2024-03-05 comes
// before 2024-11-01 because 3 is less than 11. It uses the same fields as the equality test, so
// the two agree. An empty value sorts before every valid one.
bool QVXDateTime::operator<(const QVXDateTime& other) const
{
    auto fields = [](const DATE_TIME& value)
    { return std::tuple(value.year, value.month, value.day, value.hour, value.minute, value.second); };
    return fields(m_value) < fields(other.m_value);
}
