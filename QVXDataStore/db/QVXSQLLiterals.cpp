/*
 * Writes values as the text of SQL literals, each function returning a string to be put into a
 * statement.
 */
#include "QVXSQLLiterals.h"

#include "QVXFormat.h"

namespace
{
const char* const dateTimeFormat = "CONVERT(DATETIME, '%04d-%02d-%02d %02d:%02d:%02d', 102)";
}

std::string SQLQuotedText(const std::string& text)
{
    if (text.empty())
        return "NULL";
    std::string quoted = "'";
    // The doubled quote keeps the text from ending early: O'Brien becomes 'O''Brien'.
    for (char letter : text)
    {
        quoted += letter;
        if (letter == '\'')
            quoted += '\'';
    }
    quoted += '\'';
    return quoted;
}

std::string SQLDateTimeText(const QVXOleDateTime& time)
{
    return QVXFormat(dateTimeFormat, time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                     time.GetMinute(), time.GetSecond());
}

std::string SQLDateTimeText(const TIMESTAMP_STRUCT& time)
{
    return QVXFormat(dateTimeFormat, time.year, time.month, time.day, time.hour, time.minute, time.second);
}

std::string SQLBoolText(int value)
{
    return value != 0 ? "1" : "0";
}

std::string SQLByteText(int value)
{
    // Values outside the range wrap: 300 gives 44 and -1 gives 255.
    return QVXFormat("%d", value & 0xFF);
}

std::string SQLShortText(int value)
{
    // 40000 does not fit a signed short and comes out as -25536.
    return QVXFormat("%d", static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)));
}

std::string SQLLongText(int32_t value)
{
    // The cast matches %ld, as int32_t need not be a long.
    return QVXFormat("%ld", static_cast<long>(value));
}
