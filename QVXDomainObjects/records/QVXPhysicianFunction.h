#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// One entry of the fixed list of physician functions. The list is read
// whole and never validated or tracked item by item.
class QVXPhysicianFunction : public QVXDomainObject
{
public:
    QVXPhysicianFunction();
    QVXPhysicianFunction(const QVXPhysicianFunction& other) = default;
    QVXPhysicianFunction& operator=(const QVXPhysicianFunction& other) = default;
    ~QVXPhysicianFunction() override = default;

    // Id 0, empty description.
    void Clear() override;
    // Neither is ever asked of an entry: both report and answer false.
    bool Validate(QVXValidationError& error) const override;
    bool IsModified() const override;

    int32_t GetID() const { return m_ID; }
    void SetID(int32_t id) { m_ID = id; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }

private:
    int32_t m_ID = 0;
    std::string m_description;
};
