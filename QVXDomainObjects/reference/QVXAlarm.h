#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"
#include "QVXVariable.h"

#include <cstdint>
#include <string>

// One limit check of an alarm set: a breath variable watched against a lower
// and an upper limit, each of which may be switched off.
class QVXAlarm : public QVXDomainObject
{
public:
    // Bits of the limits to check.
    static constexpr int32_t LowerLimitEnabled = 1;
    static constexpr int32_t UpperLimitEnabled = 2;

    // Validation codes.
    static constexpr int32_t LabelMissing = 1;
    static constexpr int32_t VariableMissing = 3;
    static constexpr int32_t LimitsReversed = 4;

    QVXAlarm();
    QVXAlarm(const QVXAlarm& other) = default;
    QVXAlarm& operator=(const QVXAlarm& other) = default;
    ~QVXAlarm() override = default;

    // No key, index 0, no label, the variable cleared (id -1), lower limit
    // checked, both limits 0, no sound file.
    void Clear() override;
    // A label, a variable id above 0, and when both limits are checked,
    // lower <= upper.
    bool Validate(QVXValidationError& error) const override;
    // Never modified on its own: the alarm set and its collection track it.
    bool IsModified() const override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    // The watched variable; its id is the parameter definition id, and the
    // data store loads the rest of the definition by that id.
    QVXVariable& GetVariable() { return m_variable; }
    const QVXVariable& GetVariable() const { return m_variable; }
    void SetVariable(const QVXVariable& variable) { m_variable = variable; }
    int32_t GetLimitsToCheck() const { return m_limitsToCheck; }
    void SetLimitsToCheck(int32_t limitsToCheck) { m_limitsToCheck = limitsToCheck; }
    double GetMinLimit() const { return m_minLimit; }
    void SetMinLimit(double minLimit) { m_minLimit = minLimit; }
    double GetMaxLimit() const { return m_maxLimit; }
    void SetMaxLimit(double maxLimit) { m_maxLimit = maxLimit; }
    const std::string& GetSoundFile() const { return m_soundFile; }
    void SetSoundFile(const std::string& soundFile) { m_soundFile = soundFile; }

private:
    QVXStoreKey m_key;
    int32_t m_index = 0;
    std::string m_label;
    QVXVariable m_variable;
    int32_t m_limitsToCheck = LowerLimitEnabled;
    double m_minLimit = 0.0;
    double m_maxLimit = 0.0;
    std::string m_soundFile;
};
