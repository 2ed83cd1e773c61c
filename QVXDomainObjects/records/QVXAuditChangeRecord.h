#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// One changed field of an audit event: where it sits (index, level,
// category, item) and its values before and after. The audit GUID names the
// event it belongs to.
class QVXAuditChangeRecord : public QVXDomainObject
{
public:
    QVXAuditChangeRecord();
    QVXAuditChangeRecord(const QVXAuditChangeRecord& other) = default;
    QVXAuditChangeRecord& operator=(const QVXAuditChangeRecord& other) = default;
    ~QVXAuditChangeRecord() override = default;

    // Numbers 0 and texts empty, the audit GUID too: the caller sets it.
    void Clear() override;

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetLevel() const { return m_level; }
    void SetLevel(int32_t level) { m_level = level; }
    int32_t GetCategory() const { return m_category; }
    void SetCategory(int32_t category) { m_category = category; }
    int32_t GetItem() const { return m_item; }
    void SetItem(int32_t item) { m_item = item; }
    const std::string& GetOldValue() const { return m_oldValue; }
    void SetOldValue(const std::string& oldValue) { m_oldValue = oldValue; }
    const std::string& GetNewValue() const { return m_newValue; }
    void SetNewValue(const std::string& newValue) { m_newValue = newValue; }
    const std::string& GetMiscValue() const { return m_miscValue; }
    void SetMiscValue(const std::string& miscValue) { m_miscValue = miscValue; }
    const std::string& GetAuditGUID() const { return m_auditGUID; }
    void SetAuditGUID(const std::string& auditGUID) { m_auditGUID = auditGUID; }

private:
    int32_t m_index = 0;
    int32_t m_level = 0;
    int32_t m_category = 0;
    int32_t m_item = 0;
    std::string m_oldValue;
    std::string m_newValue;
    std::string m_miscValue;
    std::string m_auditGUID;
};
