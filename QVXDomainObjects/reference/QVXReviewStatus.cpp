/*
 * Resets a review state to identifier 1 without a description, and answers validation and change
 * queries with a programming-error report and false.
 */
#include "QVXReviewStatus.h"

#include "QVXAssert.h"

namespace
{
constexpr uint8_t ClearedIdentifier = 1;
}

QVXReviewStatus::QVXReviewStatus()
{
    Clear();
}

void QVXReviewStatus::Clear()
{
    m_identifier = ClearedIdentifier;
    m_description.clear();
    QVXDomainObject::Clear();
}

bool QVXReviewStatus::Validate(QVXValidationError&) const
{
    QVX_REPORT("Should not get here.");
    return false;
}

bool QVXReviewStatus::IsModified() const
{
    QVX_REPORT("Should not get here.");
    return false;
}
