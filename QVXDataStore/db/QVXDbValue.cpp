/*
 * Builds and reads the tagged values that travel between statements, rows and drivers. The
 * factories set the kind together with the matching alternative of the variant, and the getters
 * look at that alternative alone, so a getter of another kind gives a neutral value instead of
 * converting. Both DateTime factories lead to IsRealDateTime, which also guards ParseDateTimeText,
 * so one calendar rule covers binding and parsing.
 */
#include "QVXDbValue.h"

#include <cstdio>
#include <utility>

namespace
{
// These live as long as the program, because the getters return references to them when the kind
// does not match.
const std::string emptyText;
const std::vector<uint8_t> emptyBytes;
const TIMESTAMP_STRUCT zeroTime;

bool IsLeapYear(int year)
{
    // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to be 1 to 12, since it indexes the table.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Reads exactly `width` decimal digits.
bool ReadDigits(std::string_view text, size_t offset, size_t width, int& value)
{
    // The length is checked before any character is read, so a short text is refused and not
    // overrun.
    if (offset + width > text.size())
        return false;
    value = 0;
    for (size_t i = offset; i < offset + width; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}
} // namespace

QVXDbValue QVXDbValue::Text(std::string text)
{
    QVXDbValue value;
    value.m_kind = Kind::Text;
    value.m_value = std::move(text);
    return value;
}

QVXDbValue QVXDbValue::TextOrNull(const std::string& text)
{
    return text.empty() ? Null() : Text(text);
}

QVXDbValue QVXDbValue::Int32(int32_t number)
{
    QVXDbValue value;
    value.m_kind = Kind::Integer;
    value.m_value = static_cast<int64_t>(number);
    return value;
}

QVXDbValue QVXDbValue::Int64(int64_t number)
{
    QVXDbValue value;
    value.m_kind = Kind::Integer;
    // The mark makes a driver send eight bytes even for a small number; Int32 leaves it off
    // although both store an int64_t.
    value.m_wide = true;
    value.m_value = number;
    return value;
}

QVXDbValue QVXDbValue::Double(double number)
{
    QVXDbValue value;
    value.m_kind = Kind::Double;
    value.m_value = number;
    return value;
}

QVXDbValue QVXDbValue::Blob(std::vector<uint8_t> bytes)
{
    QVXDbValue value;
    value.m_kind = Kind::Blob;
    value.m_value = std::move(bytes);
    return value;
}

QVXDbValue QVXDbValue::Blob(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    // A blob without bytes becomes an empty blob value, not NULL.
    if (bytes == nullptr)
        return Blob(std::vector<uint8_t>());
    return Blob(std::vector<uint8_t>(bytes, bytes + blob.GetLength()));
}

QVXDbValue QVXDbValue::DateTime(const QVXOleDateTime& time)
{
    if (time.GetStatus() == QVXOleDateTime::Status::Null)
        return Null();
    TIMESTAMP_STRUCT fields;
    if (time.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        fields.year = static_cast<int16_t>(time.GetYear());
        fields.month = static_cast<uint16_t>(time.GetMonth());
        fields.day = static_cast<uint16_t>(time.GetDay());
        fields.hour = static_cast<uint16_t>(time.GetHour());
        fields.minute = static_cast<uint16_t>(time.GetMinute());
        fields.second = static_cast<uint16_t>(time.GetSecond());
    }
    QVXDbValue value = DateTime(fields);
    // The status of the source has the last word. One that is neither null nor valid stays a
    // date-time marked invalid, which Bind refuses, and does not turn into NULL.
    value.m_valid = time.GetStatus() == QVXOleDateTime::Status::Valid;
    return value;
}

QVXDbValue QVXDbValue::DateTime(const TIMESTAMP_STRUCT& time)
{
    QVXDbValue value;
    value.m_kind = Kind::DateTime;
    TIMESTAMP_STRUCT wholeSeconds = time;
    wholeSeconds.fraction = 0;
    // An impossible date is still stored; the flag alone tells, so check IsValid before using the
    // fields.
    value.m_valid = IsRealDateTime(wholeSeconds);
    value.m_value = wholeSeconds;
    return value;
}

int64_t QVXDbValue::GetInteger() const
{
    const int64_t* number = std::get_if<int64_t>(&m_value);
    return number != nullptr ? *number : 0;
}

double QVXDbValue::GetDouble() const
{
    const double* number = std::get_if<double>(&m_value);
    return number != nullptr ? *number : 0.0;
}

const std::string& QVXDbValue::GetText() const
{
    const std::string* text = std::get_if<std::string>(&m_value);
    return text != nullptr ? *text : emptyText;
}

const std::vector<uint8_t>& QVXDbValue::GetBlob() const
{
    const std::vector<uint8_t>* bytes = std::get_if<std::vector<uint8_t>>(&m_value);
    return bytes != nullptr ? *bytes : emptyBytes;
}

const TIMESTAMP_STRUCT& QVXDbValue::GetDateTime() const
{
    const TIMESTAMP_STRUCT* time = std::get_if<TIMESTAMP_STRUCT>(&m_value);
    return time != nullptr ? *time : zeroTime;
}

std::string QVXDbValue::DateTimeText(const TIMESTAMP_STRUCT& time)
{
    char text[64];
    // Zero padding keeps the width fixed, as in 2024-03-05 07:08:09, so that texts sort in time
    // order.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(time.year),
                  static_cast<unsigned>(time.month), static_cast<unsigned>(time.day),
                  static_cast<unsigned>(time.hour), static_cast<unsigned>(time.minute),
                  static_cast<unsigned>(time.second));
    return text;
}

bool QVXDbValue::ParseDateTimeText(std::string_view text, TIMESTAMP_STRUCT& time)
{
    // YYYY-MM-DD HH:MM:SS[.fraction]
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test stands before the first separator is indexed; 19 characters are the shortest
    // full form.
    if (!ReadDigits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day) || text[10] != ' ' ||
        !ReadDigits(text, 11, 2, hour) || text[13] != ':' || !ReadDigits(text, 14, 2, minute) ||
        text[16] != ':' || !ReadDigits(text, 17, 2, second))
        return false;
    if (text.size() > 19)
    {
        // A point needs at least one digit after it: "07:08:09." is refused, "07:08:09.5" reads as
        // 07:08:09.
        if (text[19] != '.' || text.size() == 20)
            return false;
        for (size_t i = 20; i < text.size(); ++i)
        {
            if (text[i] < '0' || text[i] > '9')
                return false;
        }
    }
    TIMESTAMP_STRUCT parsed;
    parsed.year = static_cast<int16_t>(year);
    parsed.month = static_cast<uint16_t>(month);
    parsed.day = static_cast<uint16_t>(day);
    parsed.hour = static_cast<uint16_t>(hour);
    parsed.minute = static_cast<uint16_t>(minute);
    parsed.second = static_cast<uint16_t>(second);
    if (!IsRealDateTime(parsed))
        return false;
    // The caller's struct is written on success alone and keeps its old content otherwise.
    time = parsed;
    return true;
}

bool QVXDbValue::IsRealDateTime(const TIMESTAMP_STRUCT& time)
{
    // The month is checked first because DaysInMonth relies on it. 2023-02-29 passes here and
    // fails at the day.
    if (time.year < 1 || time.year > 9999 || time.month < 1 || time.month > 12)
        return false;
    if (time.day < 1 || time.day > DaysInMonth(time.year, time.month))
        return false;
    // Second 60 is refused, so a leap second does not count as a real time.
    return time.hour < 24 && time.minute < 60 && time.second < 60;
}
