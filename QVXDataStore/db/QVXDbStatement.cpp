/*
 * Runs one SQL statement through a cursor obtained from the driver and passes its rows to the base
 * class. Prepare drops all earlier state and sizes the parameter list, Bind fills it, the first
 * Step executes and later ones fetch. m_started and m_done tell where a run stands; Reset clears
 * both and leaves the bound values. The driver's generation, noted in Prepare, ties the cursor to
 * the connection it was made on.
 */
#include "QVXDbStatement.h"

#include "QVXDbConnection.h"
#include "QVXDbDriver.h"
#include "QVXFormat.h"

QVXDbStatement::QVXDbStatement(QVXDbConnection& connection) : m_driver(connection.GetDriver()) {}

QVXDbStatement::QVXDbStatement(QVXDbConnection& connection, const std::string& sql)
    : m_driver(connection.GetDriver())
{
    Prepare(sql);
}

QVXDbStatement::~QVXDbStatement()
{
    // The cursor goes before the driver it belongs to.
    m_cursor.reset();
}

void QVXDbStatement::RecordError(const std::string& message) const
{
    QVXDbRow::RecordError(message);
    if (m_driver)
        m_driver->RecordError(message);
}

bool QVXDbStatement::IsUsable()
{
    // The generation changes when the driver closes or opens, so a cursor from an earlier
    // connection is refused even if the database is open again.
    if (!m_driver || !m_driver->IsOpen() || (m_cursor && m_driver->GetGeneration() != m_generation))
    {
        RecordError("The database is not open.");
        return false;
    }
    if (!m_cursor)
    {
        RecordError("No statement is prepared.");
        return false;
    }
    return true;
}

bool QVXDbStatement::Prepare(const std::string& sql)
{
    m_cursor.reset();
    m_parameters.clear();
    m_bound.clear();
    m_started = false;
    m_done = false;
    ClearRow();
    ClearError();
    if (!m_driver || !m_driver->IsOpen())
    {
        RecordError("The database is not open.");
        return false;
    }
    m_cursor = m_driver->Prepare(sql);
    if (!m_cursor)
    {
        // The message comes from the driver, so the base version is called; the override would
        // record it there a second time.
        QVXDbRow::RecordError(m_driver->GetLastError());
        return false;
    }
    m_generation = m_driver->GetGeneration();
    int count = QVXDbDialect::CountPlaceholders(sql);
    m_parameters.resize(static_cast<size_t>(count));
    m_bound.assign(static_cast<size_t>(count), false);
    return true;
}

bool QVXDbStatement::Bind(int position, const QVXDbValue& value)
{
    if (!IsUsable())
        return false;
    if (position < 1 || position > GetParameterCount())
    {
        RecordError(
            QVXFormat("There is no placeholder %d; the statement has %d.", position, GetParameterCount()));
        return false;
    }
    if (!value.IsValid())
    {
        RecordError(QVXFormat("Value %d is not a valid date and time.", position));
        return false;
    }
    // A new value in mid-run ends that run and drops its row. The other values stay bound, so a
    // loop may rebind just what changes.
    if (m_started)
        Reset();
    m_parameters[static_cast<size_t>(position - 1)] = value;
    m_bound[static_cast<size_t>(position - 1)] = true;
    return true;
}

QVXDbStepResult QVXDbStatement::Step()
{
    if (!IsUsable())
        return QVXDbStepResult::Error;
    if (m_done)
        return QVXDbStepResult::Done;
    if (!m_started)
    {
        ClearError();
        // This check comes before m_started is set, so the caller can bind the missing value and
        // call Step again.
        for (size_t index = 0; index < m_bound.size(); ++index)
        {
            if (!m_bound[index])
            {
                RecordError(QVXFormat("Placeholder %d has no value.", static_cast<int>(index + 1)));
                return QVXDbStepResult::Error;
            }
        }
        m_started = true;
        if (!m_cursor->Execute(m_parameters))
        {
            QVXDbRow::RecordError(m_driver->GetLastError());
            // After a failed run or fetch, Step answers Done until Reset or a new Bind, so the
            // statement is not executed again by accident.
            m_done = true;
            return QVXDbStepResult::Error;
        }
    }
    std::vector<QVXDbValue> values;
    QVXDbStepResult result = m_cursor->Next(values);
    if (result == QVXDbStepResult::Row)
    {
        SetRow(m_cursor->GetColumnNames(), std::move(values));
        return result;
    }
    ClearRow();
    m_done = true;
    if (result == QVXDbStepResult::Error)
        QVXDbRow::RecordError(m_driver->GetLastError());
    return result;
}

void QVXDbStatement::Reset()
{
    if (m_cursor)
        m_cursor->Finish();
    m_started = false;
    m_done = false;
    ClearRow();
}

void QVXDbStatement::ClearBindings()
{
    Reset();
    for (size_t index = 0; index < m_parameters.size(); ++index)
    {
        m_parameters[index] = QVXDbValue::Null();
        m_bound[index] = false;
    }
}

int64_t QVXDbStatement::GetChangedRows() const
{
    return m_cursor ? m_cursor->GetChangedRows() : 0;
}
