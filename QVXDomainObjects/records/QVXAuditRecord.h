#pragma once

#include "QVXDomainObject.h"
#include "QVXOleDateTime.h"

#include <cstdint>
#include <string>

// One event of the audit trail: who did what where and when, told by a type
// code, an application id and two data fields. Its GUID is its identity; the
// change records of the event carry the same GUID.
class QVXAuditRecord : public QVXDomainObject
{
public:
    QVXAuditRecord();
    // Both copy the record flags and every member, the GUID included: a copy
    // is the same event.
    QVXAuditRecord(const QVXAuditRecord& other) = default;
    QVXAuditRecord& operator=(const QVXAuditRecord& other) = default;
    ~QVXAuditRecord() override = default;

    // Null time, empty texts, numbers 0, and a fresh GUID: every cleared
    // record is a new event.
    void Clear() override;

    const QVXOleDateTime& GetAuditTime() const { return m_auditTime; }
    void SetAuditTime(const QVXOleDateTime& auditTime) { m_auditTime = auditTime; }
    const std::string& GetStaffID() const { return m_staffID; }
    void SetStaffID(const std::string& staffID) { m_staffID = staffID; }
    const std::string& GetWorkstation() const { return m_workstation; }
    void SetWorkstation(const std::string& workstation) { m_workstation = workstation; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    // Set once change records were stored for the event.
    int32_t GetAnyChanges() const { return m_anyChanges; }
    void SetAnyChanges(int32_t anyChanges) { m_anyChanges = anyChanges; }
    int32_t GetAppID() const { return m_appID; }
    void SetAppID(int32_t appID) { m_appID = appID; }
    int32_t GetData1() const { return m_data1; }
    void SetData1(int32_t data1) { m_data1 = data1; }
    const std::string& GetData2() const { return m_data2; }
    void SetData2(const std::string& data2) { m_data2 = data2; }
    const std::string& GetAuditGUID() const { return m_auditGUID; }
    void SetAuditGUID(const std::string& auditGUID) { m_auditGUID = auditGUID; }

private:
    QVXOleDateTime m_auditTime;
    std::string m_staffID;
    std::string m_workstation;
    int32_t m_type = 0;
    int32_t m_anyChanges = 0;
    int32_t m_appID = 0;
    int32_t m_data1 = 0;
    std::string m_data2;
    std::string m_auditGUID;
};
