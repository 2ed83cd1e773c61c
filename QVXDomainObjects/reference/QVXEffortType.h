#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// One effort-type row: the kind code that efforts hold and its text.
class QVXEffortType : public QVXDomainObject
{
public:
    QVXEffortType();
    QVXEffortType(const QVXEffortType& other) = default;
    QVXEffortType& operator=(const QVXEffortType& other) = default;
    ~QVXEffortType() override = default;

    // Empty description, identifier 0.
    void Clear() override;

    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }
    uint8_t GetIdentifier() const { return m_identifier; }
    void SetIdentifier(uint8_t identifier) { m_identifier = identifier; }

private:
    std::string m_description;
    uint8_t m_identifier = 0;
};
