#pragma once

#include "QVXAlarmsCollection.h"
#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// A named list of alarms that gas-exchange scripts refer to.
class QVXAlarmSet : public QVXDomainObject
{
public:
    // Validation code; the alarms add their own.
    static constexpr int32_t NameMissing = 5;

    QVXAlarmSet();
    QVXAlarmSet(const QVXAlarmSet& other) = default;
    QVXAlarmSet& operator=(const QVXAlarmSet& other) = default;
    ~QVXAlarmSet() override = default;

    // No name, no key, no alarms, active.
    void Clear() override;
    // A name, then the alarms: the first invalid alarm gives its position
    // and its code.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether the alarms changed.
    bool IsModified() const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    QVXAlarmsCollection& GetAlarms() { return m_alarms; }
    const QVXAlarmsCollection& GetAlarms() const { return m_alarms; }
    // False once the user deleted the set; its row stays.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    std::string m_name;
    QVXStoreKey m_key;
    QVXAlarmsCollection m_alarms;
    bool m_active = true;
};
