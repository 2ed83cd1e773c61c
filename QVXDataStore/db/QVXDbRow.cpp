/*
 * Turns the stored values of one result row into the types callers ask for, finding columns by
 * name without regard to ASCII case. The conversions sit in the As... helpers, which report
 * trouble but record nothing. Two families of readers use them: the Get... methods record an error
 * when a value does not convert, while the Read... methods quietly give an empty or zero result.
 * Both look the column up through FindValue, so a missing row or column is recorded either way.
 * SetRow must have supplied a row before anything can be read, and a recorded error stays until
 * ClearError.
 */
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
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating zero; the end comes from result.ptr.
    char text[64];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, number);
    return std::string(text, result.ptr);
}

// What a stored value is to a reader of one kind. Both the getters, which
// record an error when a value is not usable, and the tolerant readers take
// it from here.
enum class Reading
{
    Usable,
    OfAnotherKind,
    // A whole number outside the reader's limits, or a blob or text whose size does not fit 32
    // bits.
    OutOfRange
};

// NULL counts as a successful read of an empty text; a blob is the one kind refused.
bool AsText(const QVXDbValue& value, std::string& text)
{
    text.clear();
    switch (value.GetKind())
    {
    case QVXDbValue::Kind::Null:
        return true;
    case QVXDbValue::Kind::Text:
        text = value.GetText();
        return true;
    case QVXDbValue::Kind::Integer:
        text = std::to_string(value.GetInteger());
        return true;
    case QVXDbValue::Kind::Double:
        text = DoubleText(value.GetDouble());
        return true;
    case QVXDbValue::Kind::DateTime:
        text = QVXDbValue::DateTimeText(value.GetDateTime());
        return true;
    case QVXDbValue::Kind::Blob:
        break;
    }
    return false;
}

// NULL reads as 0. A number that does not fit leaves it in number.
Reading AsInteger(const QVXDbValue& value, int64_t minimum, int64_t maximum, int64_t& number)
{
    // Each caller's range includes 0, so the early return for NULL needs no range check.
    number = 0;
    bool readable = true;
    switch (value.GetKind())
    {
    case QVXDbValue::Kind::Null:
        return Reading::Usable;
    case QVXDbValue::Kind::Integer:
        number = value.GetInteger();
        break;
    case QVXDbValue::Kind::Double:
    {
        double real = value.GetDouble();
        // Only whole numbers that an int64_t holds exactly.
        readable = std::isfinite(real) && real == std::trunc(real) && real >= -9.2e18 && real <= 9.2e18;
        // The limits lie just inside those of int64_t (about 9.22e18), so the cast cannot
        // overflow. 3.0 reads as 3, while 3.5, an infinity or NaN is refused.
        if (readable)
            number = static_cast<int64_t>(real);
        break;
    }
    case QVXDbValue::Kind::Text:
    {
        const std::string& text = value.GetText();
        std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be the number: "42" passes, "42 " and "+42" do not. Digits too large
        // even for int64_t also fail here, and so count as another kind rather than as out of
        // range.
        readable = !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
        break;
    }
    default:
        readable = false;
        break;
    }
    if (!readable)
    {
        // A text such as "12a" has already left 12 in number.
        number = 0;
        return Reading::OfAnotherKind;
    }
    // With limits 0 and 255, a stored 300 gives OutOfRange and stays in number, so that GetInteger
    // can name it in its message.
    return number < minimum || number > maximum ? Reading::OutOfRange : Reading::Usable;
}

// Not for NULL.
bool AsDouble(const QVXDbValue& value, double& number)
{
    number = 0.0;
    switch (value.GetKind())
    {
    case QVXDbValue::Kind::Double:
        number = value.GetDouble();
        return true;
    case QVXDbValue::Kind::Integer:
        // Integers beyond 2^53 may be rounded to the nearest double.
        number = static_cast<double>(value.GetInteger());
        return true;
    case QVXDbValue::Kind::Text:
    {
        const std::string& text = value.GetText();
        double parsed = 0.0;
        // from_chars also accepts "inf" and "nan", so a true result does not promise a finite
        // number; ReadNumber checks for that itself.
        std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
            return false;
        number = parsed;
        return true;
    }
    default:
        return false;
    }
}

// Not for NULL.
bool AsTimestamp(const QVXDbValue& value, TIMESTAMP_STRUCT& time)
{
    time = TIMESTAMP_STRUCT();
    if (value.GetKind() == QVXDbValue::Kind::DateTime)
    {
        time = value.GetDateTime();
        return true;
    }
    // A text is accepted as well as a native date and time, provided ParseDateTimeText can read
    // it.
    return value.GetKind() == QVXDbValue::Kind::Text && QVXDbValue::ParseDateTimeText(value.GetText(), time);
}

QVXOleDateTime OleDateTime(const TIMESTAMP_STRUCT& time)
{
    // Fractions of a second are dropped here.
    return QVXOleDateTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

// Not for NULL.
Reading AsBlob(const QVXDbValue& value, QVXBlobData& blob)
{
    // The bytes of a text are taken as they are. An empty value leaves blob untouched, so callers
    // pass in a fresh one.
    if (value.GetKind() == QVXDbValue::Kind::Blob)
    {
        const std::vector<uint8_t>& bytes = value.GetBlob();
        // The size is checked before the cast to uint32_t, which would otherwise cut it short
        // without notice.
        if (bytes.size() > std::numeric_limits<uint32_t>::max())
            return Reading::OutOfRange;
        if (!bytes.empty())
            blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return Reading::Usable;
    }
    if (value.GetKind() == QVXDbValue::Kind::Text)
    {
        const std::string& text = value.GetText();
        if (text.size() > std::numeric_limits<uint32_t>::max())
            return Reading::OutOfRange;
        if (!text.empty())
            blob.SetData(text.data(), static_cast<uint32_t>(text.size()));
        return Reading::Usable;
    }
    return Reading::OfAnotherKind;
}
} // namespace

QVXDbRow::~QVXDbRow() = default;

int QVXDbRow::GetFieldCount() const
{
    // ClearRow keeps the names, so m_hasRow has to be asked too; without a row the count is 0 and
    // GetFieldName gives an empty name for every index.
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

// The silent lookup: null for a missing row or column, with no error recorded. The pointer leads
// into m_values, so it must not be used after SetRow, ClearRow or CopyRowFrom.
const QVXDbValue* QVXDbRow::GetValue(std::string_view column) const
{
    if (!m_hasRow || !m_names)
        return nullptr;
    // Stops at the shorter of the two lists, so a name without a value counts as missing. When two
    // columns share a name, the first one wins.
    for (size_t i = 0; i < m_names->size() && i < m_values.size(); ++i)
    {
        if (QVXAsciiEqualIgnoringCase((*m_names)[i], column))
            return &m_values[i];
    }
    return nullptr;
}

// GetValue with an error recorded on failure, worded differently for no row and for no such
// column.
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
    // A column that is not there also answers true; only the recorded error tells it from a real
    // NULL.
    return value == nullptr || value->IsNull();
}

std::string QVXDbRow::GetText(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr)
        return std::string();
    std::string text;
    if (!AsText(*value, text))
        RecordError(QVXFormat("Column %s holds a blob, not a text.", Quoted(column).c_str()));
    return text;
}

// Shared by the sized getters. On every failure number is 0, which is why they can ignore the
// result and cast without losing digits.
bool QVXDbRow::GetInteger(std::string_view column, int64_t minimum, int64_t maximum, int64_t& number) const
{
    number = 0;
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr)
        return false;
    switch (AsInteger(*value, minimum, maximum, number))
    {
    case Reading::Usable:
        return true;
    case Reading::OfAnotherKind:
        RecordError(QVXFormat("Column %s does not hold a whole number.", Quoted(column).c_str()));
        return false;
    case Reading::OutOfRange:
        RecordError(QVXFormat("The value %lld of column %s is out of range.", static_cast<long long>(number),
                              Quoted(column).c_str()));
        // Cleared only after the message has used it, so the caller never sees the value that did
        // not fit.
        number = 0;
        return false;
    }
    return false;
}

int32_t QVXDbRow::GetInt32(std::string_view column) const
{
    int64_t number = 0;
    GetInteger(column, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number);
    return static_cast<int32_t>(number);
}

int64_t QVXDbRow::GetInt64(std::string_view column) const
{
    int64_t number = 0;
    GetInteger(column, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), number);
    return number;
}

int16_t QVXDbRow::GetInt16(std::string_view column) const
{
    int64_t number = 0;
    GetInteger(column, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), number);
    return static_cast<int16_t>(number);
}

uint8_t QVXDbRow::GetByte(std::string_view column) const
{
    int64_t number = 0;
    // A stored 256 or -1 records an error and reads as 0 instead of wrapping round.
    GetInteger(column, 0, 255, number);
    return static_cast<uint8_t>(number);
}

double QVXDbRow::GetDouble(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    // NULL reads as 0.0 without an error. Infinities and NaN pass through here, unlike in
    // ReadDouble.
    if (value == nullptr || value->IsNull())
        return 0.0;
    double number = 0.0;
    if (!AsDouble(*value, number))
        RecordError(QVXFormat("Column %s does not hold a number.", Quoted(column).c_str()));
    return number;
}

TIMESTAMP_STRUCT QVXDbRow::GetTimestamp(std::string_view column) const
{
    TIMESTAMP_STRUCT time{};
    const QVXDbValue* value = FindValue(column);
    if (value != nullptr && !value->IsNull() && !AsTimestamp(*value, time))
        RecordError(QVXFormat("Column %s does not hold a date and time.", Quoted(column).c_str()));
    return time;
}

QVXOleDateTime QVXDbRow::GetDateTime(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr || value->IsNull())
        return QVXOleDateTime();
    TIMESTAMP_STRUCT time{};
    if (!AsTimestamp(*value, time))
    {
        RecordError(QVXFormat("Column %s does not hold a date and time.", Quoted(column).c_str()));
        return QVXOleDateTime();
    }
    // Handed on without a look at its status; ReadDateTime is the one that filters out dates that
    // are not valid.
    return OleDateTime(time);
}

QVXBlobData QVXDbRow::GetBlob(std::string_view column) const
{
    // Stays empty for NULL and for each failure, so an empty result alone does not show whether
    // something went wrong.
    QVXBlobData blob;
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr || value->IsNull())
        return blob;
    switch (AsBlob(*value, blob))
    {
    case Reading::Usable:
        break;
    case Reading::OutOfRange:
        RecordError(QVXFormat("The blob in column %s is too large.", Quoted(column).c_str()));
        break;
    case Reading::OfAnotherKind:
        RecordError(QVXFormat("Column %s does not hold a blob.", Quoted(column).c_str()));
        break;
    }
    return blob;
}

std::string QVXDbRow::ReadText(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    std::string text;
    // For a blob AsText leaves the text empty, so its result need not be checked.
    if (value != nullptr)
        AsText(*value, text);
    return text;
}

int64_t QVXDbRow::ReadInteger(std::string_view column, int64_t minimum, int64_t maximum) const
{
    const QVXDbValue* value = FindValue(column);
    int64_t number = 0;
    // Anything not usable gives 0, including an out-of-range number that AsInteger left behind.
    if (value == nullptr || AsInteger(*value, minimum, maximum, number) != Reading::Usable)
        return 0;
    return number;
}

int32_t QVXDbRow::ReadInt32(std::string_view column) const
{
    return static_cast<int32_t>(
        ReadInteger(column, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t QVXDbRow::ReadInt64(std::string_view column) const
{
    return ReadInteger(column, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int16_t QVXDbRow::ReadInt16(std::string_view column) const
{
    return static_cast<int16_t>(
        ReadInteger(column, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint8_t QVXDbRow::ReadByte(std::string_view column) const
{
    return static_cast<uint8_t>(ReadInteger(column, 0, 255));
}

// Tells "no number" apart from a stored 0, which ReadDouble cannot: NULL, unreadable text,
// infinities and NaN all give an empty optional.
std::optional<double> QVXDbRow::ReadNumber(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    double number = 0.0;
    if (value == nullptr || value->IsNull() || !AsDouble(*value, number) || !std::isfinite(number))
        return std::nullopt;
    return number;
}

double QVXDbRow::ReadDouble(std::string_view column) const
{
    return ReadNumber(column).value_or(0.0);
}

std::optional<float> QVXDbRow::ReadSingle(std::string_view column) const
{
    const std::optional<double> number = ReadNumber(column);
    if (!number)
        return std::nullopt;
    const auto single = static_cast<float>(*number);
    // Refuses what a float cannot hold: 1e300 would become infinite and 1e-60 would become 0. A
    // stored 0 passes, because the double is 0 as well.
    if (!std::isfinite(single) || (single == 0.0f && *number != 0.0))
        return std::nullopt;
    return single;
}

float QVXDbRow::ReadFloat(std::string_view column) const
{
    return ReadSingle(column).value_or(0.0f);
}

TIMESTAMP_STRUCT QVXDbRow::ReadTimestamp(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    TIMESTAMP_STRUCT time{};
    // Returns a fresh value instead of time, so nothing a failed parse may have written gets out.
    if (value == nullptr || value->IsNull() || !AsTimestamp(*value, time))
        return TIMESTAMP_STRUCT{};
    return time;
}

QVXOleDateTime QVXDbRow::ReadDateTime(std::string_view column) const
{
    const QVXDbValue* value = FindValue(column);
    TIMESTAMP_STRUCT time{};
    if (value == nullptr || value->IsNull() || !AsTimestamp(*value, time))
        return QVXOleDateTime();
    const QVXOleDateTime read = OleDateTime(time);
    // The fields can be read and still form no real date; such a value becomes a default one, the
    // same as for NULL.
    return read.GetStatus() == QVXOleDateTime::Status::Valid ? read : QVXOleDateTime();
}

QVXBlobData QVXDbRow::ReadBlob(std::string_view column) const
{
    QVXBlobData blob;
    const QVXDbValue* value = FindValue(column);
    if (value == nullptr || value->IsNull() || AsBlob(*value, blob) != Reading::Usable)
        return QVXBlobData();
    return blob;
}

// The names are shared through the pointer, so many rows of one result can use a single list. Both
// lists must be in the same order, since GetValue pairs them by index. Earlier errors are not
// cleared.
void QVXDbRow::SetRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<QVXDbValue> values)
{
    m_names = std::move(names);
    m_values = std::move(values);
    m_hasRow = true;
}

void QVXDbRow::ClearRow()
{
    // Pointers obtained from GetValue end here. From now on the readers record that there is no
    // current row.
    m_values.clear();
    m_hasRow = false;
}

void QVXDbRow::CopyRowFrom(const QVXDbRow& other)
{
    // Copies the values but shares the names; the error state of either row stays as it was.
    m_names = other.m_names;
    m_values = other.m_values;
    m_hasRow = other.m_hasRow;
}

void QVXDbRow::ClearError()
{
    m_failed = false;
    m_lastError.clear();
}

// Const because the readers are const, so the two members it sets are mutable. The newest message
// replaces the one before, and a later good read does not reset the flag: a caller can read a
// whole row and check for failure once at the end.
void QVXDbRow::RecordError(const std::string& message) const
{
    m_failed = true;
    m_lastError = message;
}
