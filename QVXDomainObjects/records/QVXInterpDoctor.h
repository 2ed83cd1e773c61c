#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// An interpreting doctor: the rule set whose files drive the automatic
// interpretation of the doctor's tests. Always valid.
class QVXInterpDoctor : public QVXDomainObject
{
public:
    QVXInterpDoctor();
    QVXInterpDoctor(const QVXInterpDoctor& other) = default;
    QVXInterpDoctor& operator=(const QVXInterpDoctor& other) = default;
    ~QVXInterpDoctor() override = default;

    // Empty key and texts, type 0; the record flags stay as they are.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // The rule files the interpretation engines read for this doctor.
    const std::string& GetStatementFileName() const { return m_statementFileName; }
    void SetStatementFileName(const std::string& fileName) { m_statementFileName = fileName; }
    const std::string& GetLimitFileName() const { return m_limitFileName; }
    void SetLimitFileName(const std::string& fileName) { m_limitFileName = fileName; }
    const std::string& GetDegreeFileName() const { return m_degreeFileName; }
    void SetDegreeFileName(const std::string& fileName) { m_degreeFileName = fileName; }
    const std::string& GetBdrFileName() const { return m_bdrFileName; }
    void SetBdrFileName(const std::string& fileName) { m_bdrFileName = fileName; }

    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }

private:
    QVXStoreKey m_key;
    std::string m_name;
    std::string m_statementFileName;
    std::string m_limitFileName;
    std::string m_degreeFileName;
    std::string m_bdrFileName;
    int32_t m_type = 0;
};
