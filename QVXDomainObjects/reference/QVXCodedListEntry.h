#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// The shape that diagnoses, medications and post-test comments share: a row
// id, the code the user picks the entry by, and its description.
class QVXCodedListEntry : public QVXDomainObject
{
public:
    // Validate's one rule.
    static constexpr int32_t CodeOrDescriptionMissing = 1;

    ~QVXCodedListEntry() override = default;

    // Id 0, code and description empty.
    void Clear() override;
    // Both the code and the description are needed.
    bool Validate(QVXValidationError& error) const override;

    int32_t GetID() const { return m_id; }
    void SetID(int32_t id) { m_id = id; }
    const std::string& GetCode() const { return m_code; }
    void SetCode(const std::string& code) { m_code = code; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }

protected:
    QVXCodedListEntry();
    // Both copy the record flags and every member.
    QVXCodedListEntry(const QVXCodedListEntry& other) = default;
    QVXCodedListEntry& operator=(const QVXCodedListEntry& other) = default;

private:
    int32_t m_id = 0;
    std::string m_code;
    std::string m_description;
};
