#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One numbered phrase of an interpreting doctor's dictionary of consult
// statements.
class QVXConsultStatement : public QVXDomainObject
{
public:
    QVXConsultStatement();
    // Both copy the record flags and every member.
    QVXConsultStatement(const QVXConsultStatement& other) = default;
    QVXConsultStatement& operator=(const QVXConsultStatement& other) = default;
    ~QVXConsultStatement() override = default;

    // Key and statement empty, number 0.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetStatementNum() const { return m_statementNum; }
    void SetStatementNum(int32_t statementNum) { m_statementNum = statementNum; }
    const std::string& GetStatement() const { return m_statement; }
    void SetStatement(const std::string& statement) { m_statement = statement; }

private:
    QVXStoreKey m_key;
    int32_t m_statementNum = 0;
    std::string m_statement;
};
