#pragma once

#include "QVXDbValue.h"
#include "QVXTimestampValue.h"

#include "QVXBlobData.h"
#include "QVXOleDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The current row of a statement or recordset, read by column name without
// regard to case (a server may fold unquoted names to lower case).
//
// A getter that cannot answer (no current row, no such column, a value of
// another kind or out of range) returns its neutral value and records the
// error: Failed() then stays true until the next statement runs, so a caller
// may read a whole row and check once. A NULL column reads as the neutral
// value without an error; IsFieldNull tells it apart. Lists and loaders read
// with the Read readers below instead, which take a value they cannot use
// for a missing one.
class QVXDbRow
{
public:
    QVXDbRow() = default;
    virtual ~QVXDbRow();
    QVXDbRow(const QVXDbRow&) = delete;
    QVXDbRow& operator=(const QVXDbRow&) = delete;

    bool HasRow() const { return m_hasRow; }
    int GetFieldCount() const;
    std::string GetFieldName(int index) const;
    // Answers without recording an error.
    bool HasField(std::string_view column) const;

    // A column that is missing counts as NULL (and is recorded as an error).
    bool IsFieldNull(std::string_view column) const;
    std::string GetText(std::string_view column) const;
    int32_t GetInt32(std::string_view column) const;
    int64_t GetInt64(std::string_view column) const;
    int16_t GetInt16(std::string_view column) const;
    uint8_t GetByte(std::string_view column) const;
    double GetDouble(std::string_view column) const;
    // NULL reads as a null date-time.
    QVXOleDateTime GetDateTime(std::string_view column) const;
    // NULL reads as all fields 0; the fraction is always 0.
    TIMESTAMP_STRUCT GetTimestamp(std::string_view column) const;
    // NULL and an empty blob both read as an empty blob.
    QVXBlobData GetBlob(std::string_view column) const;
    // The value as the backend gave it; null when there is no such column.
    const QVXDbValue* GetValue(std::string_view column) const;

    // The readers of every list and loader. An older database may hold
    // anything in a column (a number, a blob or a word as a date, a blob as
    // a text, infinity as a height): a value a reader cannot use reads as
    // missing, exactly as NULL does, and never fails the statement. No
    // current row and no such column are still errors.
    std::string ReadText(std::string_view column) const;
    int32_t ReadInt32(std::string_view column) const;
    int64_t ReadInt64(std::string_view column) const;
    int16_t ReadInt16(std::string_view column) const;
    uint8_t ReadByte(std::string_view column) const;
    // Empty when missing; a number that is not finite is missing too (an
    // import once stored infinity).
    std::optional<double> ReadNumber(std::string_view column) const;
    // 0 when missing.
    double ReadDouble(std::string_view column) const;
    // For a value kept in single precision: a number that single precision
    // cannot hold (beyond its range, or a non-zero that would become 0) is
    // missing too, never infinity or 0.
    std::optional<float> ReadSingle(std::string_view column) const;
    // 0 when missing.
    float ReadFloat(std::string_view column) const;
    // A null date-time when missing.
    QVXOleDateTime ReadDateTime(std::string_view column) const;
    // All fields 0 when missing.
    TIMESTAMP_STRUCT ReadTimestamp(std::string_view column) const;
    QVXBlobData ReadBlob(std::string_view column) const;

    bool Failed() const { return m_failed; }
    const std::string& GetLastError() const { return m_lastError; }

protected:
    void SetRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<QVXDbValue> values);
    void ClearRow();
    // Takes over the current row of another reader.
    void CopyRowFrom(const QVXDbRow& other);
    // The values of the current row, for derived classes that change them.
    std::vector<QVXDbValue>& RowValues() { return m_values; }
    const std::shared_ptr<const std::vector<std::string>>& RowNames() const { return m_names; }
    void ClearError();
    // Keeps the message; derived classes pass it on as well.
    virtual void RecordError(const std::string& message) const;

private:
    const QVXDbValue* FindValue(std::string_view column) const;
    bool GetInteger(std::string_view column, int64_t minimum, int64_t maximum, int64_t& number) const;
    int64_t ReadInteger(std::string_view column, int64_t minimum, int64_t maximum) const;

    std::shared_ptr<const std::vector<std::string>> m_names;
    std::vector<QVXDbValue> m_values;
    bool m_hasRow = false;
    mutable bool m_failed = false;
    mutable std::string m_lastError;
};
