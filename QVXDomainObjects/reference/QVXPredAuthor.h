#pragma once

#include "QVXDomainObject.h"
#include "QVXPredVariablesCollection.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One author of pulmonary-function reference equations (a row of
// PredAuthor) with its equations.
class QVXPredAuthor : public QVXDomainObject
{
public:
    // A validation error code.
    static constexpr int32_t NameMissing = 1;

    QVXPredAuthor();
    // Both copy the record flags and every member, the equations with their
    // collection's own assignment.
    QVXPredAuthor(const QVXPredAuthor& other) = default;
    QVXPredAuthor& operator=(const QVXPredAuthor& other) = default;
    ~QVXPredAuthor() override = default;

    // No name, no key, ignores race, SI units, not locked, no equations.
    void Clear() override;
    // A name is required; then the equations are validated.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether the equations collection changed.
    bool IsModified() const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // PredAuthorGUID.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    bool GetIgnoreRace() const { return m_ignoreRace; }
    void SetIgnoreRace(bool ignoreRace) { m_ignoreRace = ignoreRace; }
    bool GetUnitsAreSI() const { return m_unitsAreSI; }
    void SetUnitsAreSI(bool unitsAreSI) { m_unitsAreSI = unitsAreSI; }
    bool GetLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    QVXPredVariablesCollection& GetVariables() { return m_variables; }
    const QVXPredVariablesCollection& GetVariables() const { return m_variables; }
    void SetVariables(const QVXPredVariablesCollection& variables) { m_variables = variables; }

private:
    std::string m_name;
    QVXStoreKey m_key;
    bool m_ignoreRace = true;
    bool m_unitsAreSI = true;
    bool m_locked = false;
    QVXPredVariablesCollection m_variables;
};
