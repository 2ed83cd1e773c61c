// Deleting records, and merging a duplicate patient or staff member into
// the record that stays.
//
// Each operation is one transaction over its rows and its stamps. The rows
// a deleted record owns go with it by the schema's cascades (a patient's
// visits, a visit's test rows, a protocol's stages); a patient's lock row
// is deleted with the patient. A merge moves every reference from the old
// record to the new one, then deletes the old record: a failure anywhere
// leaves both as they were.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXDbTransaction.h"
#include "QVXLoadProtocol.h"

#include "QVXAlarmSet.h"
#include "QVXBreathThreshold.h"
#include "QVXExProtocol.h"
#include "QVXGXPredAuthor.h"
#include "QVXGXScript.h"
#include "QVXHeader.h"
#include "QVXPFProtocol.h"
#include "QVXPatient.h"
#include "QVXPredAuthor.h"
#include "QVXRole.h"
#include "QVXSite.h"
#include "QVXStaff.h"

#include "QVXAsciiCase.h"

namespace
{
// Reports through exists whether the query returns at least one row. The return value tells only
// whether the query could be run, so callers must test it first: on false, exists keeps whatever
// value it had before the call.
bool RowExists(QVXDbConnection& database, const std::string& sql, const std::vector<QVXDbValue>& parameters,
               bool& exists)
{
    QVXRecordset rows(database);
    if (!rows.Open(sql, parameters))
        return false;
    exists = rows.HasRow();
    return true;
}
} // namespace

// Runs work, stamps the tables and commits as one unit, and is the path that every delete and
// merge here takes. work signals failure by returning false, and the text reported is then the
// connection's last error, so a work function that refuses for a reason of its own must set that
// error first. With no open database neither work nor onFailure is called.
bool QVXDataStore::RunInOneTransaction(const std::function<bool(QVXDbConnection& database)>& work,
                                       const std::vector<std::string>& stampedTables,
                                       const std::function<void(const std::string& problem)>& onFailure) const
{
    if (!m_patientDatabase)
    {
        ReportDatabaseError("The database is not open.");
        return false;
    }
    QVXDbConnection& database = *m_patientDatabase;
    QVXDbTransaction transaction(database);
    // The && chain fixes the order and stops at the first failure: work does not run without an
    // active transaction, the stamps are written only after work succeeds, and Commit comes last.
    // Rows and stamps therefore become visible together or not at all.
    const bool done = transaction.IsActive() && work(database) && StampTables(database, stampedTables) &&
                      transaction.Commit();
    if (!done)
    {
        // The error text is copied before Rollback, so whatever the rollback does to the
        // connection's last error, the message still describes the step that failed.
        const std::string problem = database.GetLastError();
        transaction.Rollback();
        // A caller's onFailure replaces the standard report instead of adding to it, so it has to
        // record the error itself.
        if (onFailure)
            onFailure(problem);
        else
            ReportDatabaseError(problem);
    }
    return done;
}

// Shared body of the single-record deletes below. object is used only for the null test, which is
// why an untyped pointer is enough, and missingObject is the message reported when it fails.
// deleteStatement must hold exactly one placeholder, which receives the key. stampedTables should
// name the child tables that lose rows too, since the statement itself mentions only the parent.
bool QVXDataStore::DeleteReferenceRecord(const void* object, const QVXStoreKey* key,
                                         const char* missingObject, const char* deleteStatement,
                                         const std::vector<std::string>& stampedTables, bool numericKey) const
{
    if (!CanDeleteOrMerge())
        return false;
    if (object == nullptr || key == nullptr)
    {
        QVX_DATASTORE_REPORT("%s", missingObject);
        return false;
    }
    // A key that is not set binds as NULL and deletes nothing; the tables
    // are stamped all the same.
    const QVXDbValue keyValue = QVXKeyValue(*key, numericKey ? QVXKeyKind::Numeric : QVXKeyKind::GUID);
    return RunInOneTransaction([&](QVXDbConnection& database)
                               { return database.Execute(deleteStatement, {keyValue}); },
                               stampedTables);
}

// The key's address is taken only when the header is not null, so a null pointer reaches
// DeleteReferenceRecord as two nulls and is reported there instead of being dereferenced here. The
// other wrappers follow the same pattern. HeaderField is stamped along with Header although the
// SQL names only Header.
bool QVXDataStore::DeleteHeader(QVXHeader* header) const
{
    return DeleteReferenceRecord(header, header != nullptr ? &header->GetKey() : nullptr,
                                 "Header object does not exist.", "DELETE FROM Header WHERE HeaderGUID = ?",
                                 {"Header", "HeaderField"});
}

bool QVXDataStore::DeleteAlarmSet(QVXAlarmSet* alarmSet) const
{
    return DeleteReferenceRecord(alarmSet, alarmSet != nullptr ? &alarmSet->GetKey() : nullptr,
                                 "AlarmSet object does not exist.",
                                 "DELETE FROM AlarmSet WHERE AlarmSetGUID = ?", {"AlarmSet", "Alarm"});
}

bool QVXDataStore::DeleteBreathThreshold(QVXBreathThreshold* threshold) const
{
    return DeleteReferenceRecord(threshold, threshold != nullptr ? &threshold->GetKey() : nullptr,
                                 "BreathThreshold object does not exist.",
                                 "DELETE FROM BreathThreshold WHERE BreathThresholdGUID = ?",
                                 {"BreathThreshold"});
}

bool QVXDataStore::DeletePredAuthor(QVXPredAuthor* author) const
{
    return DeleteReferenceRecord(
        author, author != nullptr ? &author->GetKey() : nullptr, "PredAuthor object does not exist.",
        "DELETE FROM PredAuthor WHERE PredAuthorGUID = ?", {"PredAuthor", "PredVariable"});
}

bool QVXDataStore::DeleteGXPredAuthor(QVXGXPredAuthor* author) const
{
    return DeleteReferenceRecord(
        author, author != nullptr ? &author->GetKey() : nullptr, "GXPredAuthor object does not exist.",
        "DELETE FROM GXPredAuthor WHERE GXPredAuthorGUID = ?", {"GXPredAuthor", "GXPredVariable"});
}

bool QVXDataStore::DeleteExProtocol(QVXExProtocol* protocol) const
{
    return DeleteReferenceRecord(
        protocol, protocol != nullptr ? &protocol->GetKey() : nullptr, "ExProtocol object does not exist.",
        "DELETE FROM ExProtocol WHERE ExProtocolGUID = ?", {"ExProtocol", "ExProtocolStage"});
}

// GXScript is keyed by GXScriptID, not by a GUID, so the last argument asks for the key to be
// bound as a number. The other wrappers leave that argument at its default.
bool QVXDataStore::DeleteGXScript(QVXGXScript* script) const
{
    return DeleteReferenceRecord(script, script != nullptr ? &script->GetKey() : nullptr,
                                 "GXScript object does not exist.",
                                 "DELETE FROM GXScript WHERE GXScriptID = ?", {"GXScript"}, true);
}

// Deletes the Staff row alone and issues no statement on PatVisit. To hand a staff member's visits
// to someone else, use ReplaceStaff, which rewrites those columns before it deletes.
bool QVXDataStore::DeleteStaff(QVXStaff* staff) const
{
    return DeleteReferenceRecord(staff, staff != nullptr ? &staff->GetKey() : nullptr,
                                 "Staff object does not exist.", "DELETE FROM Staff WHERE StaffGUID = ?",
                                 {"Staff"});
}

bool QVXDataStore::DeleteSite(QVXSite* site) const
{
    return DeleteReferenceRecord(site, site != nullptr ? &site->GetKey() : nullptr,
                                 "Site object does not exist.", "DELETE FROM Site WHERE SiteGUID = ?",
                                 {"Site", "Workstation"});
}

bool QVXDataStore::DeletePFProtocol(QVXPFProtocol* protocol) const
{
    return DeleteReferenceRecord(
        protocol, protocol != nullptr ? &protocol->GetKey() : nullptr, "PFProtocol object does not exist.",
        "DELETE FROM PFProtocol WHERE PFProtocolGUID = ?", {"PFProtocol", "PFProtocolStage"});
}

bool QVXDataStore::DeleteRole(QVXRole* role) const
{
    return DeleteReferenceRecord(role, role != nullptr ? &role->GetKey() : nullptr,
                                 "Role object does not exist.", "DELETE FROM Role WHERE RoleGUID = ?",
                                 {"Role"});
}

// Name and type together select the entry, so the same name under another configType is left
// alone. Nothing is returned: a failure shows only through the error report made by
// RunInOneTransaction.
void QVXDataStore::DeleteConfig(const std::string& configName, uint8_t configType) const
{
    RunInOneTransaction(
        [&](QVXDbConnection& database)
        {
            return database.Execute("DELETE FROM Config WHERE ConfigName = ? AND ConfigType = ?",
                                    {QVXDbValue::TextOrNull(configName), QVXDbValue::Int32(configType)});
        },
        {"Config"});
}

// Common precondition of the deletes and merges that call it. It needs both the opened flag and a
// database connection, and reports the problem itself, so callers just return false.
bool QVXDataStore::CanDeleteOrMerge() const
{
    if (!m_opened || !m_patientDatabase)
    {
        QVX_DATASTORE_REPORT("Data Store not open.");
        return false;
    }
    return true;
}

// Deletes one patient by GUID. An empty GUID is refused before any transaction starts. The GUID is
// converted to upper case before it is bound, so the same GUID passed in lower case selects the
// same row.
bool QVXDataStore::DeletePatient(const std::string& patientGUID) const
{
    if (!CanDeleteOrMerge())
        return false;
    if (patientGUID.empty())
    {
        QVX_DATASTORE_REPORT("No PatientGUID.");
        return false;
    }
    const std::vector<QVXDbValue> patient = {QVXDbValue::Text(QVXAsciiUpper(patientGUID))};
    return RunInOneTransaction(
        [&](QVXDbConnection& database)
        {
            // The lock row needs its own statement. If the second delete fails, the rollback
            // brings the lock back as well, so a patient cannot lose its lock and yet remain.
            return database.Execute("DELETE FROM PatientLock WHERE PatientGUID = ?", patient) &&
                   database.Execute("DELETE FROM Patient WHERE PatientGUID = ?", patient);
        },
        {patientDemographicsStamp});
}

// Empties both tables without a filter, in one transaction with the demographics stamp, so a
// failure in either delete leaves all patients and locks in place.
bool QVXDataStore::DeleteAllPatients() const
{
    if (!CanDeleteOrMerge())
        return false;
    return RunInOneTransaction(
        [](QVXDbConnection& database)
        { return database.Execute("DELETE FROM PatientLock") && database.Execute("DELETE FROM Patient"); },
        {patientDemographicsStamp});
}

// Removes the visits but keeps the patient row, unlike DeletePatientVisit, which also drops a
// patient left without visits. No table is stamped.
bool QVXDataStore::DeleteAllVisits(const std::string& patientGUID) const
{
    if (!CanDeleteOrMerge())
        return false;
    if (patientGUID.empty())
    {
        QVX_DATASTORE_REPORT("PatientGUID is empty.");
        return false;
    }
    return RunInOneTransaction(
        [&](QVXDbConnection& database)
        {
            return database.Execute("DELETE FROM PatVisit WHERE PatientGUID = ?",
                                    {QVXDbValue::Text(QVXAsciiUpper(patientGUID))});
        },
        {});
}

// Deletes one visit and leaves the patient in place even if it was the last one. Zero and negative
// IDs are rejected before the database is touched.
bool QVXDataStore::DeleteVisit(const std::string& patientGUID, int32_t visitID) const
{
    if (!CanDeleteOrMerge())
        return false;
    if (visitID <= 0)
    {
        QVX_DATASTORE_REPORT("Invalid PatVisitID: %ld.", static_cast<long>(visitID));
        return false;
    }
    // With a patient given, only that patient's visit goes.
    return RunInOneTransaction(
        [&](QVXDbConnection& database)
        {
            // Without a patient GUID the visit ID alone selects the row. With one, both must
            // match, so visit 12 of patient A stays when the call names patient B; the delete then
            // simply matches no row.
            if (patientGUID.empty())
                return database.Execute("DELETE FROM PatVisit WHERE PatVisitID = ?",
                                        {QVXDbValue::Int32(visitID)});
            return database.Execute(
                "DELETE FROM PatVisit WHERE PatVisitID = ? AND PatientGUID = ?",
                {QVXDbValue::Int32(visitID), QVXDbValue::Text(QVXAsciiUpper(patientGUID))});
        },
        {});
}

// Deletes a visit and then, in the same transaction, the patient if no visits remain. For a
// patient with visits 7 and 8, deleting 7 leaves the patient; deleting 8 afterwards removes the
// lock and the patient too.
bool QVXDataStore::DeletePatientVisit(const std::string& patientGUID, int32_t visitID) const
{
    const std::vector<QVXDbValue> patient = {QVXDbValue::TextOrNull(QVXAsciiUpper(patientGUID))};
    // Declared outside the work function because the failure handler reads it after that function
    // has returned. It holds the SQL of the last step tried, so the report can name the statement.
    std::string lastStatement;
    const auto run = [&lastStatement](QVXDbConnection& database, const std::string& sql,
                                      const std::vector<QVXDbValue>& parameters)
    {
        lastStatement = sql;
        return database.Execute(sql, parameters);
    };
    return RunInOneTransaction(
        [&](QVXDbConnection& database)
        {
            const bool deleted =
                patientGUID.empty()
                    ? run(database, "DELETE FROM PatVisit WHERE PatVisitID = ?", {QVXDbValue::Int32(visitID)})
                    : run(database, "DELETE FROM PatVisit WHERE PatVisitID = ? AND PatientGUID = ?",
                          {QVXDbValue::Int32(visitID), patient.front()});
            if (!deleted)
                return false;
            // The patient goes with its last visit.
            lastStatement = "SELECT PatVisitID FROM PatVisit WHERE PatientGUID = ?";
            bool anyVisitLeft = false;
            // The query runs after the visit delete inside the same transaction, so it no longer
            // sees the deleted visit. Asking before the delete would always find that visit and
            // keep the patient.
            if (!RowExists(database, lastStatement, patient, anyVisitLeft))
                return false;
            // Returning true here means success: the remaining visits keep the patient, and the
            // transaction goes on to commit the visit delete.
            if (anyVisitLeft)
                return true;
            return run(database, "DELETE FROM PatientLock WHERE PatientGUID = ?", patient) &&
                   run(database, "DELETE FROM Patient WHERE PatientGUID = ?", patient);
        },
        {},
        [&](const std::string& problem)
        {
            // This handler stands in for the standard report, so it stores the error text itself
            // and adds the SQL to the message.
            m_lastError = problem;
            QVX_DATASTORE_REPORT("Error deleting patient/visit:\n%s\nSQL: %s\n", problem.c_str(),
                                 lastStatement.c_str());
        });
}

// Checks shared by both merges, made before either record is dereferenced. The new record is
// tested first, so when both are null only its message is reported.
bool QVXDataStore::CanMerge(const void* newRecord, const void* oldRecord, const char* noNewRecord,
                            const char* noOldRecord) const
{
    if (!CanDeleteOrMerge())
        return false;
    if (newRecord == nullptr)
    {
        QVX_DATASTORE_REPORT("%s", noNewRecord);
        return false;
    }
    if (oldRecord == nullptr)
    {
        QVX_DATASTORE_REPORT("%s", noOldRecord);
        return false;
    }
    return true;
}

// Merges oldStaff into newStaff. Both must have the same type, because the type decides which
// visit columns are rewritten, and only doctors and technicians can be merged. The Staff row is
// deleted by CombineRecords once the references have moved.
bool QVXDataStore::ReplaceStaff(QVXStaff* newStaff, QVXStaff* oldStaff) const
{
    if (!CanMerge(newStaff, oldStaff, "New Staff object does not exist.", "Old Staff object does not exist."))
        return false;
    const int32_t type = newStaff->GetStaffType();
    if (oldStaff->GetStaffType() != type)
    {
        QVX_DATASTORE_REPORT("Old Staff Type: %d not same as New Staff Type: %d.", oldStaff->GetStaffType(),
                             type);
        return false;
    }
    if (type == QVXStaff::OtherStaff)
    {
        QVX_DATASTORE_REPORT("Staff type should not be type: other.");
        return false;
    }
    if (type != QVXStaff::Doctor && type != QVXStaff::Technician)
        return false;
    // A doctor can stand in any of three visit columns, a technician in one. Each column is
    // handled on its own: if a visit has the new doctor in DoctorGUID and the old one in
    // DoctorGUID2, only DoctorGUID2 changes, and both then hold the new key.
    const std::vector<std::string> visitColumns =
        type == QVXStaff::Doctor ? std::vector<std::string>{"DoctorGUID", "DoctorGUID2", "DoctorGUID3"}
                                 : std::vector<std::string>{"TechGUID"};
    return CombineRecords(
        "Staff", "StaffGUID", oldStaff->GetKey().GetKey(), newStaff->GetKey().GetKey(),
        [&visitColumns](QVXDbConnection& database, const QVXDbValue& oldKey, const QVXDbValue& newKey)
        {
            for (const std::string& column : visitColumns)
            {
                // The column name is joined into the SQL because a placeholder can stand only for
                // a value. The names come from the fixed list above; the keys are bound.
                if (!database.Execute("UPDATE PatVisit SET " + column + " = ? WHERE " + column + " = ?",
                                      {newKey, oldKey}))
                    return false;
            }
            return true;
        },
        "Staff");
}

// Merges oldPatient into newPatient. The steps given here run inside the transaction of
// CombineRecords, ahead of its delete of the old Patient row: the last test date is read from that
// row, and visits still attached to it would go with it by cascade.
bool QVXDataStore::ReplacePatient(QVXPatient* newPatient, QVXPatient* oldPatient) const
{
    if (!CanMerge(newPatient, oldPatient, "New patient object does not exist.",
                  "Old patient object does not exist."))
        return false;
    return CombineRecords(
        "Patient", "PatientGUID", oldPatient->GetKey().GetKey(), newPatient->GetKey().GetKey(),
        [](QVXDbConnection& database, const QVXDbValue& oldKey, const QVXDbValue& newKey)
        {
            // The patient who stays keeps the later of the two last tests.
            return database.Execute(
                       "UPDATE Patient SET LastTest = (SELECT Old.LastTest FROM Patient Old WHERE "
                       "Old.PatientGUID = ?) WHERE PatientGUID = ? AND EXISTS (SELECT 1 FROM Patient Old "
                       "WHERE "
                       "Old.PatientGUID = ? AND Old.LastTest IS NOT NULL AND (Patient.LastTest IS NULL OR "
                       "Old.LastTest > Patient.LastTest))",
                       {oldKey, newKey, oldKey}) &&
                   database.Execute("UPDATE PatVisit SET PatientGUID = ? WHERE PatientGUID = ?",
                                    {newKey, oldKey}) &&
                   database.Execute("DELETE FROM PatientLock WHERE PatientGUID = ?", {oldKey});
        },
        patientDemographicsStamp);
}

// Common frame of the merges: checks the keys, confirms the target, lets moveReferences repoint
// the rows, then deletes the old record. table and keyColumn are joined into the SQL text, so they
// must be fixed names supplied by the code; the GUIDs are bound as parameters.
bool QVXDataStore::CombineRecords(
    const char* table, const char* keyColumn, const std::string& oldGUID, const std::string& newGUID,
    const std::function<bool(QVXDbConnection& database, const QVXDbValue& oldKey, const QVXDbValue& newKey)>&
        moveReferences,
    const std::string& stampedTable) const
{
    // Merging a record into itself would only delete it (and a patient's
    // visits with it).
    if (oldGUID.empty() || newGUID.empty() || oldGUID == newGUID)
    {
        QVX_DATASTORE_REPORT("Cannot merge %s %s into %s.", table, oldGUID.c_str(), newGUID.c_str());
        return false;
    }
    const QVXDbValue oldKey = QVXDbValue::Text(oldGUID);
    const QVXDbValue newKey = QVXDbValue::Text(newGUID);
    // The tail shared by the lookup and the delete. For staff it reads " FROM Staff WHERE
    // StaffGUID = ?", to which the code prepends "SELECT StaffGUID" or "DELETE".
    const std::string byKey = std::string(" FROM ") + table + " WHERE " + keyColumn + " = ?";
    return RunInOneTransaction(
        [&](QVXDbConnection& database)
        {
            bool newExists = false;
            // The target is looked up inside the transaction before anything moves. Without this
            // check, references could be pointed at a key that has no row and the old record would
            // then be deleted.
            if (!RowExists(database, std::string("SELECT ") + keyColumn + byKey, {newKey}, newExists))
                return false;
            if (!newExists)
            {
                // A missing row is not a database error, so the message is set on the connection
                // by hand; RunInOneTransaction reads it from there to report why the merge
                // stopped.
                database.SetLastError(QVXFormat("Can't find %s: %s.", keyColumn, newGUID.c_str()));
                return false;
            }
            // References must move before the delete, since rows still owned by the old record
            // would be removed with it. If moveReferences fails, the delete is skipped and the
            // rollback undoes the updates already made.
            return moveReferences(database, oldKey, newKey) && database.Execute("DELETE" + byKey, {oldKey});
        },
        {stampedTable});
}
