#pragma once

#include "QVXTimestampValue.h"

#include "QVXBlobData.h"
#include "QVXOleDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One value on its way into a statement or out of a row: NULL, a whole
// number, a double, a text, a blob or a date-time. Date-times hold whole
// seconds only.
class QVXDbValue
{
public:
    enum class Kind
    {
        Null,
        Integer,
        Double,
        Text,
        Blob,
        DateTime
    };

    QVXDbValue() = default;

    static QVXDbValue Null() { return QVXDbValue(); }
    static QVXDbValue Text(std::string text);
    // An empty text is NULL, so that an unset key in a WHERE clause matches
    // no row.
    static QVXDbValue TextOrNull(const std::string& text);
    static QVXDbValue Int32(int32_t number);
    static QVXDbValue Int64(int64_t number);
    static QVXDbValue Double(double number);
    static QVXDbValue Blob(std::vector<uint8_t> bytes);
    static QVXDbValue Blob(const QVXBlobData& blob);
    // A null date-time is NULL; one that is not valid cannot be bound.
    static QVXDbValue DateTime(const QVXOleDateTime& time);
    // The fraction of a second is dropped.
    static QVXDbValue DateTime(const TIMESTAMP_STRUCT& time);

    Kind GetKind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::Null; }
    // An integer meant for a 64-bit column.
    bool IsWide() const { return m_wide; }
    // False only for a date-time whose fields form no real date and time.
    bool IsValid() const { return m_valid; }

    int64_t GetInteger() const;
    double GetDouble() const;
    const std::string& GetText() const;
    const std::vector<uint8_t>& GetBlob() const;
    const TIMESTAMP_STRUCT& GetDateTime() const;

    // "YYYY-MM-DD HH:MM:SS", the fixed-width form in which date-times are
    // stored as text and sent to a server.
    static std::string DateTimeText(const TIMESTAMP_STRUCT& time);
    // Reads that form; a fraction of a second after it is dropped. Refuses
    // anything else and dates that do not exist.
    static bool ParseDateTimeText(std::string_view text, TIMESTAMP_STRUCT& time);
    // Years 1 to 9999, real calendar dates, times of day below 24:00:00.
    static bool IsRealDateTime(const TIMESTAMP_STRUCT& time);

private:
    Kind m_kind = Kind::Null;
    bool m_wide = false;
    bool m_valid = true;
    std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>, TIMESTAMP_STRUCT>
        m_value;
};
