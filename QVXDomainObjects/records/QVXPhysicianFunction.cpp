/*
 * Resets a physician function entry and answers the two queries an entry does not support with a
 * report and false.
 */
#include "QVXPhysicianFunction.h"

#include "QVXAssert.h"

QVXPhysicianFunction::QVXPhysicianFunction()
{
    Clear();
}

void QVXPhysicianFunction::Clear()
{
    m_ID = 0;
    m_description.clear();
    QVXDomainObject::Clear();
}

// The error argument is left untouched, so false comes without a code.
bool QVXPhysicianFunction::Validate(QVXValidationError&) const
{
    QVX_REPORT("Should not get here.");
    return false;
}

bool QVXPhysicianFunction::IsModified() const
{
    QVX_REPORT("Should not get here.");
    return false;
}
