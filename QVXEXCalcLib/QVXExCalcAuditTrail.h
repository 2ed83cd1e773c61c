#pragma once

#include "QVXAuditChangeRecord.h"
#include "QVXAuditRecord.h"
#include "QVXDataStore.h"
#include "QVXPatientFileNames.h"

#include <cstdint>
#include <string>
#include <vector>

class QVXExCalcSession;

// The audit trail the calculation server writes: audit records and audit
// change records go to the audit database through a data store of their
// own. While that database cannot be reached they wait in the pending audit
// file under the data home and are posted with the next record appended.
// Nothing pending is dropped: the file is rewritten, never lost, whatever
// happens to the post. An item the database refuses, a malformed line and
// a file that cannot be read are set aside (and reported), so that they
// never hold back the items after them.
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
    static constexpr const char* pendingFileName = QVXPendingAuditFileName;
    // Beside the pending file: the lines set aside, in the pending file's
    // layout.
    static constexpr const char* setAsideSuffix = QVXPendingAuditRefusedSuffix;

    // The data store the records go through (the trail opens its audit
    // database when it posts) and the program's session, which holds the
    // audit switches for every object of the program.
    QVXExCalcAuditTrail(QVXDataStore& auditStore, QVXExCalcSession& session)
        : m_auditStore(auditStore), m_session(session)
    {
    }
    QVXExCalcAuditTrail(const QVXExCalcAuditTrail&) = delete;
    QVXExCalcAuditTrail& operator=(const QVXExCalcAuditTrail&) = delete;

    // The two switches read at login.
    void SetOptions(bool auditingEnabled, bool auditChangesEnabled);
    bool IsAuditingEnabled() const;
    bool AreAuditChangesEnabled() const;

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

    // The pending audit file under the data home, and its set-aside file.
    static std::string PendingFilePath();
    static std::string SetAsidePath();
    // Reads the file into the list (appended); a missing file gives nothing
    // and true. False when the file is there but cannot be read as a whole
    // (then nothing is added). Lines that are cut short or malformed are
    // reported, skipped and, when malformedLines is given, added to it.
    static bool ReadPendingFile(const std::string& path, std::vector<PendingEntry>& entries,
                                std::string* malformedLines = nullptr);
    // The unposted items of the list as the file's lines; empty when every
    // item is posted.
    static std::string FormatPendingLines(const std::vector<PendingEntry>& entries);

private:
    // Reads and empties the pending file, runs the change on the list,
    // posts it and writes back what stays unposted, all under the file's
    // lock.
    template <typename Change> void PostWithPending(Change&& change);
    // Posts every unposted item in order; an item the database refuses
    // goes to refused and the items after it are still posted. False when
    // the database cannot be reached (the rest stays unposted).
    bool Post(std::vector<PendingEntry>& entries, std::vector<PendingEntry>& refused);
    bool OpenAuditDatabase();
    // After a failed write: whether the database still answers, so that the
    // row itself was refused.
    bool StillReachable();
    bool PostRecord(const PendingEntry& entry, bool& reachable);
    bool PostChange(const PendingChange& pending, bool& reachable);

    QVXDataStore& m_auditStore;
    QVXExCalcSession& m_session;
    bool m_opened = false;
};
