/*
 * Resets a set-up, at construction and on Clear, and guards its include flags, which callers
 * address by plain int.
 */
#include "QVXHISSetup.h"

#include "QVXAssert.h"

QVXHISSetup::QVXHISSetup()
{
    QVXHISSetup::Clear();
}

void QVXHISSetup::Clear()
{
    m_setupID = 0;
    m_active = false;
    m_HISDirectory.clear();
    m_include.fill(false);
    m_info.Clear();
    m_demographics.Clear();
    m_PFTests.Clear();
    m_GXTests.Clear();
    m_GXBxB.Clear();
    QVXDomainObject::Clear();
}

bool QVXHISSetup::GetInclude(int flag) const
{
    if (!IsIncludeFlag(flag))
    {
        QVX_REPORT("Invalid HIS include flag: %d.", flag);
        return false;
    }
    return m_include[static_cast<size_t>(flag)];
}

void QVXHISSetup::SetInclude(int flag, bool include)
{
    // IncludeCount itself is out of range: it is the array's size. A rejected flag changes
    // nothing.
    if (!IsIncludeFlag(flag))
    {
        QVX_REPORT("Invalid HIS include flag: %d.", flag);
        return;
    }
    m_include[static_cast<size_t>(flag)] = include;
}
