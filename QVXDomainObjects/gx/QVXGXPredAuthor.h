#pragma once

#include "QVXDomainObject.h"
#include "QVXGXPredVariablesCollection.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One author of gas-exchange reference equations (a row of GXPredAuthor)
// with its equations.
class QVXGXPredAuthor : public QVXDomainObject
{
public:
    // A validation error code.
    static constexpr int32_t NameMissing = 1;

    QVXGXPredAuthor();
    // Both copy the record flags and every member, the equations included.
    QVXGXPredAuthor(const QVXGXPredAuthor& other) = default;
    QVXGXPredAuthor& operator=(const QVXGXPredAuthor& other) = default;
    ~QVXGXPredAuthor() override = default;

    // No name, no key, not locked, no equations.
    void Clear() override;
    // A name is required; then the equations are validated.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether the equations collection changed.
    bool IsModified() const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // GXPredAuthorGUID.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    bool GetLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    QVXGXPredVariablesCollection& GetVariables() { return m_variables; }
    const QVXGXPredVariablesCollection& GetVariables() const { return m_variables; }
    void SetVariables(const QVXGXPredVariablesCollection& variables) { m_variables = variables; }

private:
    std::string m_name;
    QVXStoreKey m_key;
    bool m_locked = false;
    QVXGXPredVariablesCollection m_variables;
};
