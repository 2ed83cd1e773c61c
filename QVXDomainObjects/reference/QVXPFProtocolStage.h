#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One stage of a pulmonary-function protocol, such as a dose of a bronchial
// challenge. Efforts record the stage's index as their stage. Changes reach
// the database through the stages collection, so a stage never reports
// itself modified.
class QVXPFProtocolStage : public QVXDomainObject
{
public:
    // Validation error code.
    static constexpr int32_t LabelMissing = 2;

    QVXPFProtocolStage();
    // Both copy the record flags and every member.
    QVXPFProtocolStage(const QVXPFProtocolStage& other) = default;
    QVXPFProtocolStage& operator=(const QVXPFProtocolStage& other) = default;
    ~QVXPFProtocolStage() override = default;

    // Empty label and comment, no key, breaths, dosage and index 0.
    void Clear() override;
    // A label is required.
    bool Validate(QVXValidationError& error) const override;
    bool IsModified() const override;

    // Label, dosage, breaths, index and comment equal; texts compared
    // exactly and the dosage for exact equality. The key is ignored.
    bool IsSameContent(const QVXPFProtocolStage& other) const;
    // The same content and the same key.
    bool IsSameStage(const QVXPFProtocolStage& other) const;

    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetBreaths() const { return m_breaths; }
    void SetBreaths(int32_t breaths) { m_breaths = breaths; }
    double GetDosage() const { return m_dosage; }
    void SetDosage(double dosage) { m_dosage = dosage; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& comment) { m_comment = comment; }
    uint8_t GetIndex() const { return m_index; }
    void SetIndex(uint8_t index) { m_index = index; }

private:
    std::string m_label;
    QVXStoreKey m_key;
    int32_t m_breaths = 0;
    double m_dosage = 0.0;
    std::string m_comment;
    uint8_t m_index = 0;
};
