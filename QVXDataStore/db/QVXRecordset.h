#pragma once

#include "QVXDbRow.h"
#include "QVXDbStatement.h"
#include "QVXDbValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QVXDbConnection;

// The rows of one statement, read forward only, and the writing of one
// table's rows: AddNew or Edit, then the fields to write, then Update, which
// becomes one INSERT or UPDATE of exactly the fields set, with their values
// bound. After Update the recordset stands on the written row, which holds
// the fields set (and, after an insert, the key, also when the database
// gave it).
//
// A recordset never outlives its connection. Errors are kept as with
// statements: operations answer false, getters record the error.
class QVXRecordset : public QVXDbRow
{
public:
    // For reading only.
    explicit QVXRecordset(QVXDbConnection& connection);
    // For a table whose rows it writes; the key column identifies the row
    // that Edit changes and, when the database fills it, is read back after
    // an insert.
    QVXRecordset(QVXDbConnection& connection, std::string table, std::string keyColumn,
                 bool keyIsIdentity = false);
    ~QVXRecordset() override;

    // Runs a statement (any statement: a DELETE leaves no rows) and stands on
    // its first row. A result still open is closed first.
    bool Open(const std::string& sql, const std::vector<QVXDbValue>& parameters = {});
    bool IsOpen() const { return m_open; }
    // Both hold when there is no row at all; IsEOF once MoveNext has passed
    // the last row.
    bool IsBOF() const;
    bool IsEOF() const;
    bool MoveNext();
    void Close();

    bool AddNew();
    // Changes the current row, found again by its key column.
    bool Edit();
    void SetValue(const std::string& column, const QVXDbValue& value);
    void SetText(const std::string& column, const std::string& text)
    {
        SetValue(column, QVXDbValue::Text(text));
    }
    void SetInt32(const std::string& column, int32_t number) { SetValue(column, QVXDbValue::Int32(number)); }
    void SetInt64(const std::string& column, int64_t number) { SetValue(column, QVXDbValue::Int64(number)); }
    void SetDouble(const std::string& column, double number) { SetValue(column, QVXDbValue::Double(number)); }
    void SetDateTime(const std::string& column, const QVXOleDateTime& time)
    {
        SetValue(column, QVXDbValue::DateTime(time));
    }
    void SetTimestamp(const std::string& column, const TIMESTAMP_STRUCT& time)
    {
        SetValue(column, QVXDbValue::DateTime(time));
    }
    void SetBlob(const std::string& column, const QVXBlobData& blob)
    {
        SetValue(column, QVXDbValue::Blob(blob));
    }
    void SetFieldNull(const std::string& column) { SetValue(column, QVXDbValue::Null()); }
    bool Update();
    // Drops the fields set since AddNew or Edit.
    void CancelUpdate();
    bool IsEditing() const { return m_mode != Mode::None; }

protected:
    void RecordError(const std::string& message) const override;

private:
    enum class Mode
    {
        None,
        Adding,
        Editing
    };

    bool CanWrite();
    bool Insert();
    bool UpdateRow();
    void StandOnWrittenRow(bool mergeWithCurrent);

    QVXDbConnection& m_connection;
    std::string m_table;
    std::string m_keyColumn;
    bool m_keyIsIdentity = false;
    std::unique_ptr<QVXDbStatement> m_statement;
    bool m_open = false;
    bool m_readAnyRow = false;
    bool m_atEnd = true;
    Mode m_mode = Mode::None;
    QVXDbValue m_editKey;
    std::vector<std::pair<std::string, QVXDbValue>> m_fields;
    bool m_fieldRefused = false;
};
