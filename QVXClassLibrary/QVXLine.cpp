#include "QVXLine.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXNumberText.h"

#include <climits>
#include <cstddef>
#include <limits>
#include <system_error>

namespace
{
constexpr char BLANK = ' ';
constexpr char APOSTROPHE = '\'';
constexpr char DOUBLE_QUOTE = '"';
constexpr char FIELD_QUOTE = static_cast<char>(0xFE);

// The locale's date-order codes that ReadDate understands.
constexpr int DATE_ORDER_MDY = 7;
constexpr int DATE_ORDER_DMY = 8;
constexpr int DATE_ORDER_MD_THIS_YEAR = 9;
constexpr int DATE_ORDER_YMD = 11;
constexpr int DATE_ORDER_DMY_ALTERNATE = 12;
constexpr int DATE_ORDER_MYD = 13;
constexpr int DATE_ORDER_DYM = 14;
constexpr int DATE_ORDER_YDM = 15;

// Two-digit years belong to the twentieth century.
constexpr int SHORT_YEAR_LIMIT = 100;
constexpr int SHORT_YEAR_CENTURY = 1900;

// std::tm counts years from 1900.
constexpr int TM_YEAR_BASE = 1900;

// A field beyond 16 bits is out of range; keeping its low bits would turn
// it into some other, valid-looking value.
constexpr int LARGEST_FIELD = std::numeric_limits<int16_t>::max();

bool IsDateSeparator(char c)
{
    return c == '/' || c == '\\' || c == '-' || c == '.' || c == ',';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Same set as isspace() in the "C" locale, as the scanf conversions skip.

// One more decimal digit, held at INT_MAX instead of overflowing, so an
// absurdly long digit run reads as a value no date or time field accepts.
int AppendDigit(int value, char digit)
{
    int digitValue = digit - '0';
    if (value > (INT_MAX - digitValue) / 10)
        return INT_MAX;
    return value * 10 + digitValue;
}

// Integer conversions keep the low bits of the value read, as the C
// conversions into a narrower type do.
template <typename Integer> void ReadIntegerToken(const std::string& token, Integer& out)
{
    if (token.empty())
    {
        out = 0;
        return;
    }
    long long value = 0;
    if (QVXParseLeadingInteger(token, value))
        out = static_cast<Integer>(value);
}
} // namespace

void QVXLine::SetLine(const std::string& text)
{
    m_line = text;
    m_readPosition = 0;
    m_tokenCount = 0;
}

void QVXLine::SkipBlanks()
{
    m_delimiter = BLANK;
    int length = static_cast<int>(m_line.size());
    while (m_readPosition < length && m_line[m_readPosition] == BLANK)
        ++m_readPosition;
    if (m_readPosition >= length)
        return;
    char first = m_line[m_readPosition];
    if (first == APOSTROPHE || first == DOUBLE_QUOTE || first == FIELD_QUOTE)
    {
        m_delimiter = first;
        ++m_readPosition;
    }
}

void QVXLine::NextToken()
{
    m_token.clear();
    m_delimiter = BLANK;
    SkipBlanks();
    TakeTokenUpToDelimiter();
}

void QVXLine::NextToken(char delimiter)
{
    m_token.clear();
    SkipBlanks();
    m_delimiter = delimiter;
    TakeTokenUpToDelimiter();
}

void QVXLine::TakeTokenUpToDelimiter()
{
    size_t start = static_cast<size_t>(m_readPosition);
    size_t stop = m_line.find(m_delimiter, start);
    if (stop == std::string::npos)
        stop = m_line.size();
    m_token = m_line.substr(start, stop - start);
    // The delimiter found is consumed; at the end of the line there is none.
    m_readPosition = static_cast<int>(stop < m_line.size() ? stop + 1 : stop);
    m_fieldCursor = 0;
    ++m_tokenCount;
}

void QVXLine::GetToken(std::string& out)
{
    NextToken();
    out = m_token;
}

void QVXLine::GetToken(std::string& out, char delimiter)
{
    NextToken(delimiter);
    out = m_token;
}

bool QVXLine::IsTokenEmpty() const
{
    return m_token.empty();
}

std::string QVXLine::GetLineText() const
{
    return m_line;
}

void QVXLine::GetRemainder(std::string& out)
{
    out = m_line.substr(static_cast<size_t>(m_readPosition));
    m_readPosition = static_cast<int>(m_line.size());
}

void QVXLine::GetTokenInt(int& out)
{
    ReadIntegerToken(m_token, out);
}

void QVXLine::GetTokenLong(int32_t& out)
{
    ReadIntegerToken(m_token, out);
}

void QVXLine::GetTokenLongInt(int32_t& out)
{
    ReadIntegerToken(m_token, out);
}

void QVXLine::GetTokenShort(int16_t& out)
{
    ReadIntegerToken(m_token, out);
}

void QVXLine::GetTokenDouble(double& out)
{
    if (m_token.empty())
    {
        out = 0.0;
        return;
    }
    double value = 0.0;
    if (QVXParseLeadingDouble(m_token, value))
        out = value;
}

void QVXLine::GetTokenField(std::string& out)
{
    out.clear();
    int length = static_cast<int>(m_token.size());
    while (m_fieldCursor < length && !IsDateSeparator(m_token[m_fieldCursor]))
        out += m_token[m_fieldCursor++];
    // Step past the separator, or past the end when there was none.
    ++m_fieldCursor;
}

int QVXLine::GetDateFieldValue()
{
    int value = -1;
    int length = static_cast<int>(m_token.size());
    for (; m_fieldCursor < length && !IsDateSeparator(m_token[m_fieldCursor]); ++m_fieldCursor)
    {
        char c = m_token[m_fieldCursor];
        if (IsDigit(c))
            value = AppendDigit(value < 0 ? 0 : value, c);
    }
    ++m_fieldCursor;
    return value;
}

int QVXLine::GetTimeFieldValue()
{
    int value = 0;
    int length = static_cast<int>(m_token.size());
    for (; m_fieldCursor < length && IsDigit(m_token[m_fieldCursor]); ++m_fieldCursor)
        value = AppendDigit(value, m_token[m_fieldCursor]);
    ++m_fieldCursor;
    return value;
}

void QVXLine::ReadDate(DATE_TIME& value, int order)
{
    int month = 0;
    int day = 0;
    int year = 0;
    // An oversized field reads as absent, so the value keeps what it had.
    auto nextField = [this]()
    {
        const int field = GetDateFieldValue();
        return field > LARGEST_FIELD ? -1 : field;
    };
    switch (order)
    {
    case DATE_ORDER_MDY:
    case DATE_ORDER_MD_THIS_YEAR:
        month = nextField();
        day = nextField();
        year = nextField();
        break;
    case DATE_ORDER_DMY:
    case DATE_ORDER_DMY_ALTERNATE:
        day = nextField();
        month = nextField();
        year = nextField();
        break;
    case DATE_ORDER_YMD:
        year = nextField();
        month = nextField();
        day = nextField();
        break;
    case DATE_ORDER_MYD:
        month = nextField();
        year = nextField();
        day = nextField();
        break;
    case DATE_ORDER_DYM:
        day = nextField();
        year = nextField();
        month = nextField();
        break;
    case DATE_ORDER_YDM:
        year = nextField();
        day = nextField();
        month = nextField();
        break;
    default:
        QVX_REPORT("Invalid date format: %d.", order);
        return;
    }

    if (month >= 1 && month <= 12)
        value.month = static_cast<uint16_t>(month);
    if (day >= 1 && day <= 31)
        value.day = static_cast<uint16_t>(day);
    if (order == DATE_ORDER_MD_THIS_YEAR)
        year = QVXGetWallClock().LocalNow().tm_year + TM_YEAR_BASE;
    if (year >= 0)
        value.year = static_cast<int16_t>(year < SHORT_YEAR_LIMIT ? year + SHORT_YEAR_CENTURY : year);
}

void QVXLine::ReadTime(DATE_TIME& value)
{
    // Stored as read, an oversized field as the largest 16-bit one; the
    // date-time validity test rejects what is out of range.
    auto nextField = [this]()
    {
        const int field = GetTimeFieldValue();
        return static_cast<uint16_t>(
            field > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max() : field);
    };
    value.hour = nextField();
    value.minute = nextField();
    value.second = nextField();
}
