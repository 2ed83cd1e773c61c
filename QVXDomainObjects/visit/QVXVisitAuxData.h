#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <string>

// The definition of one site-specific extra field of a visit: its label and
// whether the visit screen shows it, requires it and carries its value over
// to the patient's next visit.
class QVXVisitAuxData : public QVXDomainObject
{
public:
    QVXVisitAuxData();
    // Both copy the record flags and every member.
    QVXVisitAuxData(const QVXVisitAuxData& other) = default;
    QVXVisitAuxData& operator=(const QVXVisitAuxData& other) = default;
    ~QVXVisitAuxData() override = default;

    // Id 1, no label, neither shown, required nor persistent.
    void Clear() override;

    int32_t GetID() const { return m_id; }
    void SetID(int32_t id) { m_id = id; }
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    bool GetShow() const { return m_show; }
    void SetShow(bool show) { m_show = show; }
    bool GetRequired() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    bool GetPersistent() const { return m_persistent; }
    void SetPersistent(bool persistent) { m_persistent = persistent; }

private:
    int32_t m_id = 1;
    std::string m_label;
    bool m_show = false;
    bool m_required = false;
    bool m_persistent = false;
};
