/*
 * Begins in the constructor and ends at most once: Commit and Rollback clear m_active before
 * calling the connection, so the destructor acts only when neither has ended it.
 */
#include "QVXDbTransaction.h"

#include "QVXDbConnection.h"

QVXDbTransaction::QVXDbTransaction(QVXDbConnection& connection) : m_connection(connection)
{
    m_active = m_connection.BeginTransaction();
}

QVXDbTransaction::~QVXDbTransaction()
{
    if (m_active)
        m_connection.RollbackTransaction();
}

bool QVXDbTransaction::Commit()
{
    if (!m_active)
        return false;
    m_active = false;
    return m_connection.CommitTransaction();
}

bool QVXDbTransaction::Rollback()
{
    if (!m_active)
        return false;
    m_active = false;
    return m_connection.RollbackTransaction();
}
