#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// The substance given in a bronchial challenge. Its type decides how a
// protocol checks the doses of its stages. A cleared agent is the "<none>"
// agent of a protocol without a challenge.
class QVXChallengeAgent : public QVXDomainObject
{
public:
    QVXChallengeAgent();
    QVXChallengeAgent(const QVXChallengeAgent& other) = default;
    QVXChallengeAgent& operator=(const QVXChallengeAgent& other) = default;
    ~QVXChallengeAgent() override = default;

    // Name "<none>", identifier 1, type 0.
    void Clear() override;

    // Type, identifier and name equal; the name's letter case counts.
    bool IsSameAgent(const QVXChallengeAgent& other) const;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    uint8_t GetIdentifier() const { return m_identifier; }
    void SetIdentifier(uint8_t identifier) { m_identifier = identifier; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }

private:
    std::string m_name;
    uint8_t m_identifier = 1;
    int32_t m_type = 0;
};
