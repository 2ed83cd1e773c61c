/*
 * Reads the rows of one statement and writes rows of one table through the same current row. Open
 * and MoveNext step the statement and copy each result into the base class's row. For writing,
 * AddNew or Edit chooses a mode, SetValue gathers fields in m_fields, and Update turns them into
 * one statement with bound values. A successful write replaces the current row with the written
 * one, and the pending state is dropped whether the write succeeded or not.
 */
#include "QVXRecordset.h"

#include <algorithm>

#include "QVXDbConnection.h"
#include "QVXDbDialect.h"
#include "QVXDbDriver.h"
#include "QVXFormat.h"

#include <strings.h>
#include <utility>

QVXRecordset::QVXRecordset(QVXDbConnection& connection) : m_connection(connection) {}

QVXRecordset::QVXRecordset(QVXDbConnection& connection, std::string table, std::string keyColumn,
                           bool keyIsIdentity)
    : m_connection(connection), m_table(std::move(table)), m_keyColumn(std::move(keyColumn)),
      m_keyIsIdentity(keyIsIdentity)
{
}

QVXRecordset::~QVXRecordset() = default;

// Keeps the message on this object and also passes it to the driver, if there is one. Errors taken
// over from a statement or the connection go to the base version directly, which leaves the
// driver's record as it is.
void QVXRecordset::RecordError(const std::string& message) const
{
    QVXDbRow::RecordError(message);
    if (m_connection.GetDriver())
        m_connection.GetDriver()->RecordError(message);
}

bool QVXRecordset::Open(const std::string& sql, const std::vector<QVXDbValue>& parameters)
{
    Close();
    ClearError();
    m_statement = std::make_unique<QVXDbStatement>(m_connection, sql);
    if (!m_statement->IsPrepared())
    {
        QVXDbRow::RecordError(m_statement->GetLastError());
        return false;
    }
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        // Placeholders are numbered from 1, so parameters[0] goes to position 1.
        if (!m_statement->Bind(static_cast<int>(index + 1), parameters[index]))
        {
            QVXDbRow::RecordError(m_statement->GetLastError());
            return false;
        }
    }
    // The first step runs the statement, so a DELETE has done its work when Open returns. m_open
    // is set only after this step succeeds.
    QVXDbStepResult result = m_statement->Step();
    if (result == QVXDbStepResult::Error)
    {
        QVXDbRow::RecordError(m_statement->GetLastError());
        return false;
    }
    m_open = true;
    m_readAnyRow = result == QVXDbStepResult::Row;
    m_atEnd = !m_readAnyRow;
    CopyRowFrom(*m_statement);
    return true;
}

// Tells whether a row was ever read or written, not where the recordset stands: it stays false
// after MoveNext has passed the last row.
bool QVXRecordset::IsBOF() const
{
    return !m_readAnyRow;
}

bool QVXRecordset::IsEOF() const
{
    return m_atEnd;
}

// Passing the last row is a success: the call answers true and IsEOF turns true. A failed step
// also ends the reading but answers false, so a loop that tests only IsEOF cannot tell the two
// apart.
bool QVXRecordset::MoveNext()
{
    if (m_atEnd)
    {
        RecordError("There is no current row to move on from.");
        return false;
    }
    // Fields set for the row being left must not reach the next one.
    CancelUpdate();
    if (!m_statement)
    {
        // Only a written row, and nothing after it.
        m_atEnd = true;
        ClearRow();
        return true;
    }
    QVXDbStepResult result = m_statement->Step();
    CopyRowFrom(*m_statement);
    if (result == QVXDbStepResult::Row)
        return true;
    m_atEnd = true;
    if (result == QVXDbStepResult::Error)
    {
        QVXDbRow::RecordError(m_statement->GetLastError());
        return false;
    }
    return true;
}

void QVXRecordset::Close()
{
    m_statement.reset();
    m_open = false;
    m_readAnyRow = false;
    m_atEnd = true;
    ClearRow();
    CancelUpdate();
}

bool QVXRecordset::CanWrite()
{
    // Both names become part of the SQL text, where nothing can be bound, so they have to be plain
    // identifiers. A recordset made for reading only has them empty.
    if (!QVXDbDialect::IsPlainIdentifier(m_table) || !QVXDbDialect::IsPlainIdentifier(m_keyColumn))
    {
        RecordError("This recordset names no table to write.");
        return false;
    }
    if (!m_connection.IsOpen())
    {
        RecordError("The database is not open.");
        return false;
    }
    return true;
}

bool QVXRecordset::AddNew()
{
    CancelUpdate();
    if (!CanWrite())
        return false;
    m_mode = Mode::Adding;
    return true;
}

bool QVXRecordset::Edit()
{
    CancelUpdate();
    if (!CanWrite())
        return false;
    if (!HasRow())
    {
        RecordError("There is no current row to edit.");
        return false;
    }
    // The key is taken from the row as it was read, so the query has to select the key column. A
    // NULL key would find nothing, as "= NULL" is never true in SQL.
    const QVXDbValue* key = GetValue(m_keyColumn);
    if (key == nullptr || key->IsNull())
    {
        RecordError(QVXFormat("The current row has no key in column \"%s\".", m_keyColumn.c_str()));
        return false;
    }
    // Kept apart from the fields, so the key column itself may be changed: with key 7 and the
    // field set to 9, the update sets 9 where the key is 7.
    m_editKey = *key;
    m_mode = Mode::Editing;
    return true;
}

void QVXRecordset::SetValue(const std::string& column, const QVXDbValue& value)
{
    if (m_mode == Mode::None)
    {
        RecordError(QVXFormat("Column \"%s\" set without AddNew or Edit.", column.c_str()));
        return;
    }
    if (!QVXDbDialect::IsPlainIdentifier(column))
    {
        // Remembered until Update, which then writes nothing at all instead of a row that lacks
        // this field.
        m_fieldRefused = true;
        RecordError(QVXFormat("Invalid column name \"%s\".", column.c_str()));
        return;
    }
    if (!value.IsValid())
    {
        m_fieldRefused = true;
        RecordError(QVXFormat("Column \"%s\": not a valid date and time.", column.c_str()));
        return;
    }
    // A column set twice keeps its first place and takes the last value. Names compare without
    // regard to case, since one column named twice would spoil the statement.
    for (auto& [name, existing] : m_fields)
    {
        if (name.size() == column.size() && strcasecmp(name.c_str(), column.c_str()) == 0)
        {
            existing = value;
            return;
        }
    }
    m_fields.emplace_back(column, value);
}

void QVXRecordset::CancelUpdate()
{
    m_mode = Mode::None;
    m_fields.clear();
    m_fieldRefused = false;
    m_editKey = QVXDbValue();
}

bool QVXRecordset::Update()
{
    if (m_mode == Mode::None)
    {
        RecordError("Update without AddNew or Edit.");
        return false;
    }
    if (m_fieldRefused)
    {
        RecordError("A field was refused; nothing was written.");
        CancelUpdate();
        return false;
    }
    // Both writers read m_fields and m_editKey, so these are cleared only afterwards. After a
    // failure the caller has to begin again with AddNew or Edit.
    bool written = m_mode == Mode::Adding ? Insert() : UpdateRow();
    CancelUpdate();
    return written;
}

bool QVXRecordset::Insert()
{
    std::string columns;
    std::string placeholders;
    std::vector<QVXDbValue> values;
    bool keySet = false;
    // Columns, placeholders and values grow in step, so the n-th ? belongs to the n-th column:
    // fields A and B give two names, "?, ?" and two values.
    for (const auto& [name, value] : m_fields)
    {
        if (!columns.empty())
        {
            columns += ", ";
            placeholders += ", ";
        }
        columns += QVXDbDialect::Identifier(name);
        placeholders += "?";
        values.push_back(value);
        keySet = keySet || strcasecmp(name.c_str(), m_keyColumn.c_str()) == 0;
    }
    std::string sql = "INSERT INTO " + QVXDbDialect::Identifier(m_table);
    // Without fields the lists would be empty parentheses, so the row is made from the table's
    // defaults.
    sql += columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + placeholders + ")";
    if (m_keyIsIdentity && !keySet)
    {
        int64_t newKey = 0;
        if (!m_connection.ExecuteInsert(sql, values, m_keyColumn, newKey))
        {
            QVXDbRow::RecordError(m_connection.GetLastError());
            return false;
        }
        // Added as if it had been set, so that the written row holds the new key and can be edited
        // at once.
        m_fields.emplace_back(m_keyColumn, QVXDbValue::Int64(newKey));
    }
    else if (!m_connection.Execute(sql, values))
    {
        QVXDbRow::RecordError(m_connection.GetLastError());
        return false;
    }
    StandOnWrittenRow(false);
    return true;
}

bool QVXRecordset::UpdateRow()
{
    // Nothing to write counts as success; no statement runs and the current row stays.
    if (m_fields.empty())
        return true;
    std::string assignments;
    std::vector<QVXDbValue> values;
    for (const auto& [name, value] : m_fields)
    {
        if (!assignments.empty())
            assignments += ", ";
        assignments += QVXDbDialect::Identifier(name) + " = ?";
        values.push_back(value);
    }
    // The key goes last because its placeholder, in the WHERE clause, follows those of the
    // assignments.
    values.push_back(m_editKey);
    std::string sql = "UPDATE " + QVXDbDialect::Identifier(m_table) + " SET " + assignments + " WHERE " +
                      QVXDbDialect::Identifier(m_keyColumn) + " = ?";
    if (!m_connection.Execute(sql, values))
    {
        QVXDbRow::RecordError(m_connection.GetLastError());
        return false;
    }
    // An UPDATE that matches no row is no error to the database, so the count has to show that the
    // row has gone.
    if (m_connection.GetChangedRows() != 1)
    {
        RecordError(QVXFormat("The row to change is no longer in table %s.", m_table.c_str()));
        return false;
    }
    StandOnWrittenRow(true);
    return true;
}

// Builds the new current row from m_fields, over the old row's columns if asked. A row of id and
// name, updated with NAME and age, becomes id, name and age.
void QVXRecordset::StandOnWrittenRow(bool mergeWithCurrent)
{
    std::vector<std::string> names;
    std::vector<QVXDbValue> values;
    if (mergeWithCurrent && HasRow() && RowNames())
    {
        names = *RowNames();
        values = RowValues();
    }
    // The fields are dropped once the row is written (Update), so their
    // values, blobs among them, move into the row instead of being copied.
    // Field names are unique (SetValue replaces), so only the current row's
    // columns need a search.
    const size_t currentColumns = std::min(names.size(), values.size());
    names.reserve(currentColumns + m_fields.size());
    values.reserve(currentColumns + m_fields.size());
    for (auto& [column, value] : m_fields)
    {
        bool replaced = false;
        for (size_t index = 0; index < currentColumns; ++index)
        {
            if (names[index].size() == column.size() && strcasecmp(names[index].c_str(), column.c_str()) == 0)
            {
                values[index] = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced)
        {
            names.push_back(column);
            values.push_back(std::move(value));
        }
    }
    SetRow(std::make_shared<const std::vector<std::string>>(std::move(names)), std::move(values));
    // The written row counts as current even if the result was empty, at its end or never opened.
    m_atEnd = false;
    m_readAnyRow = true;
}
