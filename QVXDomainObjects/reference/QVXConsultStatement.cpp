/*
 * Resets a numbered phrase, with construction going through the same Clear.
 */
#include "QVXConsultStatement.h"

QVXConsultStatement::QVXConsultStatement()
{
    Clear();
}

void QVXConsultStatement::Clear()
{
    m_key.Clear();
    m_statementNum = 0;
    m_statement.clear();
    QVXDomainObject::Clear();
}
