#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <string>

// An ECG interpretation, a ready-made phrase offered when a gas-exchange
// test is reviewed. Always valid.
class QVXGXECGInterp : public QVXDomainObject
{
public:
    QVXGXECGInterp();
    QVXGXECGInterp(const QVXGXECGInterp& other) = default;
    QVXGXECGInterp& operator=(const QVXGXECGInterp& other) = default;
    ~QVXGXECGInterp() override = default;

    // No description, no key.
    void Clear() override;

    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }
    // The row id, given by the database.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }

private:
    std::string m_description;
    QVXStoreKey m_key;
};
