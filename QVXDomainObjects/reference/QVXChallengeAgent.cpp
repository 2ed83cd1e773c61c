/*
 * Resets and compares challenge agents. The constructor relies on Clear for the name, which has no
 * default of its own.
 */
#include "QVXChallengeAgent.h"

namespace
{
const char* const NoAgentName = "<none>";
constexpr uint8_t NoAgentIdentifier = 1;
constexpr int32_t NoAgentType = 0;
} // namespace

QVXChallengeAgent::QVXChallengeAgent()
{
    Clear();
}

void QVXChallengeAgent::Clear()
{
    m_name = NoAgentName;
    m_identifier = NoAgentIdentifier;
    m_type = NoAgentType;
    QVXDomainObject::Clear();
}

bool QVXChallengeAgent::IsSameAgent(const QVXChallengeAgent& other) const
{
    // All three must match, so an agent that is merely renamed counts as a different one.
    return m_type == other.m_type && m_identifier == other.m_identifier && m_name == other.m_name;
}
