#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// One state of the review workflow that a visit can be in. Reference data:
// the program only reads these rows, so validating one or asking whether it
// changed is a programming error.
class QVXReviewStatus : public QVXDomainObject
{
public:
    QVXReviewStatus();
    QVXReviewStatus(const QVXReviewStatus& other) = default;
    QVXReviewStatus& operator=(const QVXReviewStatus& other) = default;
    ~QVXReviewStatus() override = default;

    // Identifier 1, empty description.
    void Clear() override;
    // Both report "Should not get here." and answer false; the error is not
    // touched.
    bool Validate(QVXValidationError& error) const override;
    bool IsModified() const override;

    uint8_t GetIdentifier() const { return m_identifier; }
    void SetIdentifier(uint8_t identifier) { m_identifier = identifier; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }

private:
    uint8_t m_identifier = 1;
    std::string m_description;
};
