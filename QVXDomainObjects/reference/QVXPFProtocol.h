#pragma once

#include "QVXChallengeAgent.h"
#include "QVXDomainObject.h"
#include "QVXPFProtocolStagesCollection.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// A named pulmonary-function test protocol: an optional challenge agent and
// the ordered stages (baseline, doses, post-drug) to which efforts belong.
class QVXPFProtocol : public QVXDomainObject
{
public:
    // Validation error codes; the stage rules set the stage's position as
    // the item index. The stages themselves add codes 2 and 5.
    static constexpr int32_t NameMissing = 1;
    static constexpr int32_t DoseWithoutAgent = 3;
    static constexpr int32_t BreathsWithoutAgent = 4;
    static constexpr int32_t DoseNotPositive = 7;
    static constexpr int32_t DoseNegative = 8;

    QVXPFProtocol();
    // Both copy the record flags, name, key, agent, stages and both flags.
    QVXPFProtocol(const QVXPFProtocol& other) = default;
    QVXPFProtocol& operator=(const QVXPFProtocol& other) = default;
    ~QVXPFProtocol() override = default;

    // Empty name and key, the "<none>" agent, no stages, not the default
    // protocol, active.
    void Clear() override;
    // The name, then the stage doses by the agent's type, then the stages.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, or a change in the stages.
    bool IsModified() const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    QVXChallengeAgent& GetChallengeAgent() { return m_challengeAgent; }
    const QVXChallengeAgent& GetChallengeAgent() const { return m_challengeAgent; }
    void SetChallengeAgent(const QVXChallengeAgent& agent) { m_challengeAgent = agent; }
    QVXPFProtocolStagesCollection& GetStages() { return m_stages; }
    const QVXPFProtocolStagesCollection& GetStages() const { return m_stages; }
    bool IsDefault() const { return m_isDefault; }
    void SetDefault(bool isDefault) { m_isDefault = isDefault; }
    // Stored negated, as the deleted column.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    bool ValidateStageDoses(QVXValidationError& error) const;

    std::string m_name;
    QVXStoreKey m_key;
    QVXChallengeAgent m_challengeAgent;
    QVXPFProtocolStagesCollection m_stages;
    bool m_isDefault = false;
    bool m_active = true;
};
