#pragma once

#include "QVXAuditChangeRecord.h"
#include "QVXAuditRecord.h"
#include "QVXDataStore.h"

#include <cstdint>
#include <string>
#include <vector>

// The audit trail the calculation server writes: audit records and audit
// change records go to the audit database through a data store of their
// own. While that database cannot be reached they wait in the pending audit
// file under the data home and are posted with the next record appended.
// Nothing pending is dropped: the file is rewritten, never lost, whatever
// happens to the post.
class QVXExCalcAuditTrail
{
public:
    // One event of the pending list, with its own change records.
    struct PendingChange
    {
        QVXAuditChangeRecord change;
        bool posted = false;
    };
    struct PendingEntry
    {
        QVXAuditRecord record;
        bool recordPosted = false;
        bool changesPosted = false;
        std::vector<PendingChange> changes;
    };

    // "<Inconnu>": the staff member or computer when none is known.
    static constexpr const char* unknownText = "<Inconnu>";
    static constexpr const char* pendingFileName = "QVXPA.qvx";

    // The data store the records go through; the trail opens its audit
    // database when it posts.
    explicit QVXExCalcAuditTrail(QVXDataStore& auditStore) : m_auditStore(auditStore) {}
    QVXExCalcAuditTrail(const QVXExCalcAuditTrail&) = delete;
    QVXExCalcAuditTrail& operator=(const QVXExCalcAuditTrail&) = delete;

    // The two switches read at login.
    void SetOptions(bool auditingEnabled, bool auditChangesEnabled);
    bool IsAuditingEnabled() const { return m_auditingEnabled; }
    bool AreAuditChangesEnabled() const { return m_auditChangesEnabled; }

    // Appends one event by the staff member (empty: nobody logged in) and
    // gives its GUID; empty, with nothing written, while auditing is off.
    std::string AppendAuditRecord(int32_t type, int32_t appID, int32_t data1, const std::string& data2,
                                  const std::string& staffID);
    // Appends one changed field of the event; nothing unless auditing and
    // audit changes are both on.
    void AppendAuditChangeRecord(const std::string& auditGUID, int32_t index, int32_t level, int32_t category,
                                 int32_t item, const std::string& oldValue, const std::string& newValue,
                                 const std::string& miscValue);

    // Closes the audit database; the next post opens it again.
    void Close();
    bool IsAuditDatabaseOpen() const { return m_opened; }

    // The pending audit file under the data home.
    static std::string PendingFilePath();
    // Reads the file into the list (appended); a missing file gives nothing.
    // Lines that are cut short or malformed are reported and skipped.
    static void ReadPendingFile(const std::string& path, std::vector<PendingEntry>& entries);
    // The unposted items of the list as the file's lines; empty when every
    // item is posted.
    static std::string FormatPendingLines(const std::vector<PendingEntry>& entries);

private:
    // Reads and empties the pending file, runs the change on the list,
    // posts it and writes back what stays unposted, all under the file's
    // lock.
    template <typename Change> void PostWithPending(Change&& change);
    // Posts every unposted item in order; false at the first failure.
    bool Post(std::vector<PendingEntry>& entries);

    QVXDataStore& m_auditStore;
    bool m_opened = false;
    bool m_auditingEnabled = false;
    bool m_auditChangesEnabled = false;
};
