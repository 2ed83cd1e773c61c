#include "QVXDbRow.h"

#include "QVXAsciiCase.h"
#include "QVXFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
std::string Quoted(std::string_view column)
{
    return "\"" + std::string(column) + "\"";
}

// The shortest text that reads back as the same double.
std::string DoubleText(double number)
{
    char text[64];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, number);
    return std::string(text, result.ptr);
}
} // namespace

QVXDbRow::~QVXDbRow() = default;

int QVXDbRow::GetFieldCount() const
{
    return m_hasRow && m_names ? static_cast<int>(m_names->size()) : 0;
}

std::string QVXDbRow::GetFieldName(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        return std::string();
    return (*m_names)[static_cast<size_t>(index)];
}

bool QVXDbRow::HasField(std::string_view column) const
{
    if (!m_hasRow || !m_names)
        return false;
    for (const std::string& name : *m_names)
    {
        if (QVXAsciiEqualIgnoringCase(name, column))
            return true;
    }
    return false;
}

const QVXDbValue* QVXDbRow::GetValue(std::string_view column) const
{
    if (!m_hasRow || !m_names)
        return nullptr;
    for (size_t i = 0; i < m_names->size() && i < m_values.size(); ++i)
    {
        if (QVXAsciiEqualIgnoringCase((*m_names)[i], column))
            return &m_values[i];
    }
    return nullptr;
}

const QVXDbValue* QVXDbRow::FindValue(std::string_view column) const
{
    if (!m_hasRow)
    {
        RecordError(QVXFormat("There is no current row to read column %s from.", Quoted(column).c_str()));
        return nullptr;
    }
    const QVXDbValue* value = GetValue(column);
    if (value == nullptr)
        RecordError(QVXFormat("The row has no column %s.", Quoted(column).c_str()));
    return value;
}

bool QVXDbRow::IsFieldNull(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    return value == nullptr || value->IsNull();
}

std::string QVXDbRow::GetText(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr)
        return std::string();
    switch (value->GetKind())
    {
    case QVXDbValue::Kind::Null:
        return std::string();
    case QVXDbValue::Kind::Text:
        return value->GetText();
    case QVXDbValue::Kind::Integer:
        return std::to_string(value->GetInteger());
    case QVXDbValue::Kind::Double:
        return DoubleText(value->GetDouble());
    case QVXDbValue::Kind::DateTime:
        return QVXDbValue::DateTimeText(value->GetDateTime());
    case QVXDbValue::Kind::Blob:
        break;
    }
    RecordError(QVXFormat("Column %s holds a blob, not a text.", Quoted(column).c_str()));
    return std::string();
}

bool QVXDbRow::ReadInteger(std::string_view column, int64_t minimum, int64_t maximum, int64_t& number) const
{
    number = 0;
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr)
        return false;
    bool readable = true;
    switch (value->GetKind())
    {
    case QVXDbValue::Kind::Null:
        return true;
    case QVXDbValue::Kind::Integer:
        number = value->GetInteger();
        break;
    case QVXDbValue::Kind::Double:
    {
        double real = value->GetDouble();
        // Only whole numbers that an int64_t holds exactly.
        readable = std::isfinite(real) && real == std::trunc(real) && real >= -9.2e18 && real <= 9.2e18;
        if (readable)
            number = static_cast<int64_t>(real);
        break;
    }
    case QVXDbValue::Kind::Text:
    {
        const std::string& text = value->GetText();
        std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
        readable = !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
        break;
    }
    default:
        readable = false;
        break;
    }
    if (!readable)
    {
        number = 0;
        RecordError(QVXFormat("Column %s does not hold a whole number.", Quoted(column).c_str()));
        return false;
    }
    if (number < minimum || number > maximum)
    {
        RecordError(QVXFormat("The value %lld of column %s is out of range.", static_cast<long long>(number),
                              Quoted(column).c_str()));
        number = 0;
        return false;
    }
    return true;
}

int32_t QVXDbRow::GetInt32(std::string_view column) const
{
    int64_t number = 0;
    ReadInteger(column, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number);
    return static_cast<int32_t>(number);
}

int64_t QVXDbRow::GetInt64(std::string_view column) const
{
    int64_t number = 0;
    ReadInteger(column, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), number);
    return number;
}

int16_t QVXDbRow::GetInt16(std::string_view column) const
{
    int64_t number = 0;
    ReadInteger(column, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), number);
    return static_cast<int16_t>(number);
}

uint8_t QVXDbRow::GetByte(std::string_view column) const
{
    int64_t number = 0;
    ReadInteger(column, 0, 255, number);
    return static_cast<uint8_t>(number);
}

double QVXDbRow::GetDouble(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr)
        return 0.0;
    switch (value->GetKind())
    {
    case QVXDbValue::Kind::Null:
        return 0.0;
    case QVXDbValue::Kind::Double:
        return value->GetDouble();
    case QVXDbValue::Kind::Integer:
        return static_cast<double>(value->GetInteger());
    case QVXDbValue::Kind::Text:
    {
        const std::string& text = value->GetText();
        double number = 0.0;
        std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
        if (!text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size())
            return number;
        break;
    }
    default:
        break;
    }
    RecordError(QVXFormat("Column %s does not hold a number.", Quoted(column).c_str()));
    return 0.0;
}

bool QVXDbRow::ReadTimestamp(std::string_view column, TIMESTAMP_STRUCT& time, bool& isNull) const
{
    time = TIMESTAMP_STRUCT();
    isNull = false;
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr)
        return false;
    if (value->IsNull())
    {
        isNull = true;
        return true;
    }
    if (value->GetKind() == QVXDbValue::Kind::DateTime)
    {
        time = value->GetDateTime();
        return true;
    }
    if (value->GetKind() == QVXDbValue::Kind::Text && QVXDbValue::ParseDateTimeText(value->GetText(), time))
        return true;
    RecordError(QVXFormat("Column %s does not hold a date and time.", Quoted(column).c_str()));
    return false;
}

TIMESTAMP_STRUCT QVXDbRow::GetTimestamp(std::string_view column) const
{
    TIMESTAMP_STRUCT time;
    bool isNull = false;
    ReadTimestamp(column, time, isNull);
    return time;
}

QVXOleDateTime QVXDbRow::GetDateTime(std::string_view column) const
{
    TIMESTAMP_STRUCT time;
    bool isNull = false;
    if (!ReadTimestamp(column, time, isNull) || isNull)
        return QVXOleDateTime();
    return QVXOleDateTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

QVXBlobData QVXDbRow::GetBlob(std::string_view column) const
{
    QVXBlobData blob;
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr || value->IsNull())
        return blob;
    if (value->GetKind() == QVXDbValue::Kind::Blob)
    {
        const std::vector<uint8_t>& bytes = value->GetBlob();
        if (bytes.size() > std::numeric_limits<uint32_t>::max())
        {
            RecordError(QVXFormat("The blob in column %s is too large.", Quoted(column).c_str()));
            return blob;
        }
        if (!bytes.empty())
            blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return blob;
    }
    if (value->GetKind() == QVXDbValue::Kind::Text)
    {
        const std::string& text = value->GetText();
        if (!text.empty())
            blob.SetData(text.data(), static_cast<uint32_t>(text.size()));
        return blob;
    }
    RecordError(QVXFormat("Column %s does not hold a blob.", Quoted(column).c_str()));
    return blob;
}

void QVXDbRow::SetRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<QVXDbValue> values)
{
    m_names = std::move(names);
    m_values = std::move(values);
    m_hasRow = true;
}

void QVXDbRow::ClearRow()
{
    m_values.clear();
    m_hasRow = false;
}

void QVXDbRow::CopyRowFrom(const QVXDbRow& other)
{
    m_names = other.m_names;
    m_values = other.m_values;
    m_hasRow = other.m_hasRow;
}

void QVXDbRow::ClearError()
{
    m_failed = false;
    m_lastError.clear();
}

void QVXDbRow::RecordError(const std::string& message) const
{
    m_failed = true;
    m_lastError = message;
}
