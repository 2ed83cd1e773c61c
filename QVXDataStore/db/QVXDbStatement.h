#pragma once

#include "QVXDbCursor.h"
#include "QVXDbRow.h"
#include "QVXDbValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVXDbConnection;
class QVXDbDriver;

// One statement with `?` placeholders, values bound by position (from 1),
// then stepped row by row; the current row is read by column name.
// Every placeholder must be bound (NULL explicitly) before the first Step.
class QVXDbStatement : public QVXDbRow
{
public:
    explicit QVXDbStatement(QVXDbConnection& connection);
    QVXDbStatement(QVXDbConnection& connection, const std::string& sql);
    ~QVXDbStatement() override;

    bool Prepare(const std::string& sql);
    bool IsPrepared() const { return m_cursor != nullptr; }
    int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }

    bool Bind(int position, const QVXDbValue& value);
    bool BindText(int position, const std::string& text) { return Bind(position, QVXDbValue::Text(text)); }
    bool BindInt32(int position, int32_t number) { return Bind(position, QVXDbValue::Int32(number)); }
    bool BindInt64(int position, int64_t number) { return Bind(position, QVXDbValue::Int64(number)); }
    bool BindDouble(int position, double number) { return Bind(position, QVXDbValue::Double(number)); }
    bool BindDateTime(int position, const QVXOleDateTime& time)
    {
        return Bind(position, QVXDbValue::DateTime(time));
    }
    bool BindTimestamp(int position, const TIMESTAMP_STRUCT& time)
    {
        return Bind(position, QVXDbValue::DateTime(time));
    }
    bool BindBlob(int position, const QVXBlobData& blob) { return Bind(position, QVXDbValue::Blob(blob)); }
    bool BindBlob(int position, std::vector<uint8_t> bytes)
    {
        return Bind(position, QVXDbValue::Blob(std::move(bytes)));
    }
    bool BindNull(int position) { return Bind(position, QVXDbValue::Null()); }

    // The first Step runs the statement; each Step gives the next row, then
    // Done (and Done again until Reset).
    QVXDbStepResult Step();
    // Ready to run again with the same values.
    void Reset();
    void ClearBindings();
    // Rows inserted, changed or deleted by the last run.
    int64_t GetChangedRows() const;

protected:
    void RecordError(const std::string& message) const override;

private:
    bool IsUsable();

    std::shared_ptr<QVXDbDriver> m_driver;
    uint64_t m_generation = 0;
    std::unique_ptr<QVXDbCursor> m_cursor;
    std::vector<QVXDbValue> m_parameters;
    std::vector<bool> m_bound;
    bool m_started = false;
    bool m_done = false;
};
