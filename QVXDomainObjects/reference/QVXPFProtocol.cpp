/*
 * Resets and validates a test protocol and reports its changes. Validate goes from the name to the
 * doses and then to the stages collection, stopping at the first failure. The dose rules sit here
 * because they need both the agent's type and the stages, which only the protocol holds together.
 */
#include "QVXPFProtocol.h"

namespace
{
// Agent types with a dose rule of their own; any other type has none.
constexpr int32_t NoAgentType = 0;
constexpr int32_t PositiveDoseAgentType = 2;
constexpr int32_t NonNegativeDoseAgentType = 3;

// Always returns false, so a rule can record its error and leave in one statement. The index is
// zero-based.
bool Fail(QVXValidationError& error, int32_t code, size_t stageIndex)
{
    error.errorCode = code;
    error.itemIndex = static_cast<int32_t>(stageIndex);
    return false;
}
} // namespace

QVXPFProtocol::QVXPFProtocol()
{
    Clear();
}

void QVXPFProtocol::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_challengeAgent.Clear();
    m_stages.Clear();
    m_isDefault = false;
    m_active = true;
    QVXDomainObject::Clear();
}

bool QVXPFProtocol::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    if (!ValidateStageDoses(error))
        return false;
    return m_stages.Validate(error);
}

// Walks the stages in order and reports the first that breaks the agent's rule. With agent type 2
// and dosages 0.5, 0.0, 1.0, the second stage fails with DoseNotPositive and item index 1. Without
// stages the loop never runs and the result is true.
bool QVXPFProtocol::ValidateStageDoses(QVXValidationError& error) const
{
    const auto& stages = m_stages.GetItems();
    for (size_t index = 0; index < stages.size(); ++index)
    {
        const QVXPFProtocolStage& stage = stages[index];
        switch (m_challengeAgent.GetType())
        {
        case NoAgentType:
            // Without an agent nothing is given.
            if (stage.GetDosage() != 0.0)
                return Fail(error, DoseWithoutAgent, index);
            if (stage.GetBreaths() != 0)
                return Fail(error, BreathsWithoutAgent, index);
            break;
        case PositiveDoseAgentType:
            // Written as a negation so that a NaN dosage is refused as well as zero and negatives.
            if (!(stage.GetDosage() > 0.0))
                return Fail(error, DoseNotPositive, index);
            break;
        case NonNegativeDoseAgentType:
            if (stage.GetDosage() < 0.0)
                return Fail(error, DoseNegative, index);
            break;
        default:
            // The agent is the same for every stage, so the first pass settles it for all.
            return true;
        }
    }
    return true;
}

bool QVXPFProtocol::IsModified() const
{
    return QVXDomainObject::IsModified() || m_stages.IsModified();
}
