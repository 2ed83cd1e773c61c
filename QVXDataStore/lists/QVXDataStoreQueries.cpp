// The questions the editors ask before they store or delete: is a name
// still free, do other rows refer to a record, does someone else still hold
// a right. Each runs read-only statements and changes nothing.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXRecordset.h"

#include "QVXAlarmSet.h"
#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXExProtocol.h"
#include "QVXGXPredAuthor.h"
#include "QVXGXScript.h"
#include "QVXHardware.h"
#include "QVXHeader.h"
#include "QVXPFProtocol.h"
#include "QVXPatient.h"
#include "QVXPredAuthor.h"
#include "QVXReport.h"
#include "QVXRole.h"
#include "QVXSite.h"
#include "QVXStaff.h"
#include "QVXStdEvent.h"
#include "QVXVariable.h"
#include "QVXWorkstation.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
// The rows named like the text, letter case aside.
std::string NamedLike(const QVXDataStore& store, const std::string& table, const std::string& keyColumn,
                      const std::string& nameColumn)
{
    // Only the comparison of the name carries a placeholder. Table and column names are spliced in
    // as text, because a placeholder can stand for a value but not for an identifier, so they must
    // come from constants in the code. Callers bind the name as the one parameter and may append
    // further conditions with AND.
    return "SELECT " + keyColumn + " FROM " + table + " WHERE " +
           PatientDialect(store).EqualsIgnoringCase(nameColumn);
}

std::function<bool(const QVXDbRow&)> OwnGUID(const std::string& keyColumn, const QVXStoreKey& key)
{
    // The key text is copied into the returned function, so the test does not depend on the key
    // object staying alive. The comparison is exact, unlike the one for names.
    const std::string own = key.GetKey();
    return [keyColumn, own](const QVXDbRow& row) { return row.ReadText(keyColumn) == own; };
}

std::function<bool(const QVXDbRow&)> OwnNumber(const std::string& keyColumn, int64_t own)
{
    // Counterpart of OwnGUID for tables whose key is a number, compared as 64 bits.
    return [keyColumn, own](const QVXDbRow& row) { return row.ReadInt64(keyColumn) == own; };
}

// The same key in every place of a statement.
std::vector<QVXDbValue> Repeated(const QVXStoreKey& key, int count)
{
    // Placeholders are filled by position, so a key that is compared with several columns has to
    // be supplied once for each of them.
    return std::vector<QVXDbValue>(static_cast<size_t>(count), QVXKeyValue(key, QVXKeyKind::GUID));
}

// The Any... methods at the end pick their column by position: 0 for edit, 1 for delete, 2 for
// running from the study. A change of order here would silently make them ask about another right.
const char* const rightColumns[] = {"EditRole", "DeleteRole", "RunKelvraFromStudyApp"};
} // namespace

// Answers whether the statement yields at least one row, without reading any column. The caller
// chooses in cautious what a question that could not be asked counts as: the reference checks pass
// true, so a failure looks like a record in use, and the checks on rights pass false.
bool QVXDataStore::AnyRow(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                          bool cautious) const
{
    if (!m_patientDatabase)
    {
        ReportDatabaseError("The database is not open.");
        return cautious;
    }
    QVXRecordset rows(*m_patientDatabase);
    if (!rows.Open(sql, parameters))
    {
        ReportDatabaseError(rows.GetLastError());
        return cautious;
    }
    // A freshly opened recordset that is already at its end has no rows.
    return !rows.IsEOF();
}

// Tells whether a name is free by letting isOwnRow judge every row that matches it. No rows, or
// only the record's own row, gives true; one foreign row gives false. With rows for keys A and B
// and own key A, the first passes and the second ends the search with false. Failures also give
// false, so a name counts as free only when that was established.
bool QVXDataStore::NoOtherRow(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                              const std::function<bool(const QVXDbRow& row)>& isOwnRow) const
{
    if (!m_patientDatabase)
    {
        ReportDatabaseError("The database is not open.");
        return false;
    }
    // Every row is looked at: the answer must not depend on their order.
    QVXRecordset rows(*m_patientDatabase);
    if (!rows.Open(sql, parameters))
    {
        ReportDatabaseError(rows.GetLastError());
        return false;
    }
    while (!rows.IsEOF())
    {
        const bool own = isOwnRow(rows);
        // Failed is asked before the result of the test is used, so that a key that could not be
        // read is reported as a database error and not passed off as another record's key.
        if (rows.Failed())
        {
            ReportDatabaseError(rows.GetLastError());
            return false;
        }
        if (!own)
            return false;
        // The loop has already checked that a current row exists, so false from MoveNext is
        // handled as an error and not as the end of the rows.
        if (!rows.MoveNext())
        {
            ReportDatabaseError(rows.GetLastError());
            return false;
        }
    }
    return true;
}

// Shared check for record types that have GetName and a GUID key. The record's own row is excluded
// by key, so saving it again under an unchanged name, or with only the letter case altered, still
// passes.
template <class Record>
bool QVXDataStore::IsUniqueName(const Record* record, const char* missing, const char* table,
                                const char* keyColumn, const char* nameColumn) const
{
    if (record == nullptr || record->GetName().empty())
    {
        // The message goes through a "%s" format, so a percent sign in it would be printed and not
        // interpreted.
        QVX_DATASTORE_REPORT("%s", missing);
        return false;
    }
    return NoOtherRow(NamedLike(*this, table, keyColumn, nameColumn), {QVXDbValue::Text(record->GetName())},
                      OwnGUID(keyColumn, record->GetKey()));
}

bool QVXDataStore::IsUnique(const QVXAlarmSet& alarmSet) const
{
    return IsUniqueName(&alarmSet, "Not AlarmSet name.", "AlarmSet", "AlarmSetGUID", "AlarmSetName");
}

bool QVXDataStore::IsUnique(const QVXBreathThreshold& threshold) const
{
    return IsUniqueName(&threshold, "No BreathThreshold name.", "BreathThreshold", "BreathThresholdGUID",
                        "BreathThresholdName");
}

bool QVXDataStore::IsUnique(const QVXExProtocol& protocol) const
{
    return IsUniqueName(&protocol, "No ExProtocol name.", "ExProtocol", "ExProtocolGUID", "ExProtocolName");
}

bool QVXDataStore::IsUnique(const QVXGXScript& script) const
{
    // Scripts have numeric keys, so this overload cannot use IsUniqueName, which compares GUIDs,
    // and builds the same question with OwnNumber.
    if (script.GetName().empty())
    {
        QVX_DATASTORE_REPORT("No GXScript name.");
        return false;
    }
    // A script not stored yet has no id, and no row has id 0.
    const int64_t own = QVXIsKeySet(script.GetKey()) ? script.GetKey().GetLongKey() : 0;
    return NoOtherRow(NamedLike(*this, "GXScript", "GXScriptID", "GXScriptName"),
                      {QVXDbValue::Text(script.GetName())}, OwnNumber("GXScriptID", own));
}

// What must be unique for a patient is the ID number, not the name: two patients may share a name.
bool QVXDataStore::IsUnique(QVXPatient* patient) const
{
    if (patient == nullptr || patient->GetIDNumber().empty())
    {
        QVX_DATASTORE_REPORT("No IDNum name.");
        return false;
    }
    return NoOtherRow(NamedLike(*this, "Patient", "PatientGUID", "PatientIDNum"),
                      {QVXDbValue::Text(patient->GetIDNumber())}, OwnGUID("PatientGUID", patient->GetKey()));
}

bool QVXDataStore::IsUnique(QVXPFProtocol* protocol) const
{
    return IsUniqueName(protocol, "No PFProtocol name.", "PFProtocol", "PFProtocolGUID", "PFProtocolName");
}

bool QVXDataStore::IsUnique(const QVXStdEvent& event) const
{
    if (event.GetText().empty())
    {
        QVX_DATASTORE_REPORT("No StdEvent name.");
        return false;
    }
    // As for scripts, 0 stands for an event without a key, so every row with the same text then
    // counts as foreign.
    const int64_t own = QVXIsKeySet(event.GetKey()) ? event.GetKey().GetLongKey() : 0;
    return NoOtherRow(NamedLike(*this, "StdEvents", "StdEventID", "StdEventText"),
                      {QVXDbValue::Text(event.GetText())}, OwnNumber("StdEventID", own));
}

// The rule works in both directions: an inactive workstation passes without a query, and an active
// one is compared only with active rows. A name held solely by inactive workstations is therefore
// free.
bool QVXDataStore::IsUnique(QVXWorkstation* workstation) const
{
    if (workstation == nullptr || workstation->GetName().empty())
    {
        QVX_DATASTORE_REPORT("No Workstation name.");
        return false;
    }
    // Only active workstations need names of their own.
    if (workstation->GetInactive())
        return true;
    // The extra condition is appended behind the name comparison and brings no placeholder of its
    // own, so the single bound name still matches.
    return NoOtherRow(
        NamedLike(*this, "Workstation", "WorkstationGUID", "WorkstationName") + " AND WorkstationActive = 1",
        {QVXDbValue::Text(workstation->GetName())}, OwnGUID("WorkstationGUID", workstation->GetKey()));
}

// Staff are told apart by ID number here; the login has its own check in IsUniqueLogin, and
// passing one says nothing about the other.
bool QVXDataStore::IsUnique(QVXStaff* staff) const
{
    if (staff == nullptr || staff->GetIDNum().empty())
    {
        QVX_DATASTORE_REPORT("No staff IDNUm name.");
        return false;
    }
    return NoOtherRow(NamedLike(*this, "Staff", "StaffGUID", "StaffIDNum"),
                      {QVXDbValue::Text(staff->GetIDNum())}, OwnGUID("StaffGUID", staff->GetKey()));
}

bool QVXDataStore::IsUniqueLogin(QVXStaff* staff) const
{
    if (staff == nullptr)
    {
        QVX_DATASTORE_REPORT("Staff has not been initialized.");
        return false;
    }
    // A login is optional, so any number of staff may have none. Without this early return, two
    // people without a login could be taken for duplicates of each other.
    if (staff->GetLogin().empty())
        return true;
    return NoOtherRow(NamedLike(*this, "Staff", "StaffGUID", "StaffLogin"),
                      {QVXDbValue::Text(staff->GetLogin())}, OwnGUID("StaffGUID", staff->GetKey()));
}

bool QVXDataStore::IsUnique(QVXRole* role) const
{
    if (role == nullptr || role->GetName().empty())
    {
        QVX_DATASTORE_REPORT("No Role name.");
        return false;
    }
    return NoOtherRow(NamedLike(*this, "Role", "RoleGUID", "RoleName"), {QVXDbValue::Text(role->GetName())},
                      OwnGUID("RoleGUID", role->GetKey()));
}

bool QVXDataStore::IsUnique(QVXSite* site) const
{
    if (site == nullptr || site->GetSiteName().empty())
    {
        QVX_DATASTORE_REPORT("No Site name.");
        return false;
    }
    return NoOtherRow(NamedLike(*this, "Site", "SiteGUID", "SiteName"),
                      {QVXDbValue::Text(site->GetSiteName())}, OwnGUID("SiteGUID", site->GetKey()));
}

bool QVXDataStore::IsUnique(QVXPredAuthor* author) const
{
    return IsUniqueName(author, "No PredAuthor name.", "PredAuthor", "PredAuthorGUID", "PredAuthorName");
}

bool QVXDataStore::IsUnique(QVXVariable* variable) const
{
    // Only negative ids are refused, so 0 is accepted as a variable id, unlike for scripts and
    // events, where 0 means no key.
    if (variable == nullptr || variable->GetVariableId() < 0)
    {
        QVX_DATASTORE_REPORT("No variable ID.");
        return false;
    }
    return NoOtherRow(NamedLike(*this, "ParamsDef", "ParamsDefID", "ParamsUserName"),
                      {QVXDbValue::Text(variable->GetUserName())},
                      OwnNumber("ParamsDefID", variable->GetVariableId()));
}

bool QVXDataStore::IsUnique(QVXHardware* hardware) const
{
    if (hardware == nullptr)
    {
        QVX_DATASTORE_REPORT("No hardware type.");
        return false;
    }
    return NoOtherRow(NamedLike(*this, "Hardware", "HardwareID", "HardwareDesc"),
                      {QVXDbValue::Text(hardware->GetHardwareDesc())},
                      OwnNumber("HardwareID", hardware->GetHardwareID()));
}

bool QVXDataStore::IsUnique(QVXHeader* header) const
{
    return IsUniqueName(header, "No header name.", "Header", "HeaderGUID", "HeaderName");
}

bool QVXDataStore::IsUnique(QVXGXPredAuthor* author) const
{
    return IsUniqueName(author, "No GX pred author name.", "GXPredAuthor", "GXPredAuthorGUID",
                        "GXPredAuthorName");
}

bool QVXDataStore::IsUnique(QVXReport* report) const
{
    return IsUniqueName(report, "No report name.", "Report", "ReportGUID", "ReportName");
}

// Shared by the reference checks that need only yes or no. A record without a key cannot be
// referred to by any row, so the answer is false without a query. When the query fails the answer
// is true, which keeps a record from being taken as unused on the strength of an error.
template <class Record> bool QVXDataStore::AnyRowReferringTo(const Record* record, const char* sql) const
{
    if (record == nullptr || !QVXIsKeySet(record->GetKey()))
        return false;
    // The number of values is taken from the statement itself, so a statement can gain or lose a
    // column without a count to keep in step. The header statement has two question marks and so
    // gets the key twice. Every question mark counts, so none may appear in a literal, and each
    // must stand for the same key.
    const auto places = std::count(sql, sql + std::strlen(sql), '?');
    return AnyRow(sql, Repeated(record->GetKey(), static_cast<int>(places)), true);
}

bool QVXDataStore::IsReferenced(QVXPFProtocol* protocol) const
{
    return AnyRowReferringTo(protocol, "SELECT PatVisitID FROM PatVisit WHERE PFProtocolGUID = ?");
}

// A report can use a header in two roles, and either one counts as a reference.
bool QVXDataStore::IsReferenced(QVXHeader* header) const
{
    return AnyRowReferringTo(header,
                             "SELECT ReportGUID FROM Report WHERE HeaderGUID = ? OR SubHeaderGUID = ?");
}

bool QVXDataStore::IsReferenced(QVXExProtocol* protocol) const
{
    return AnyRowReferringTo(protocol, "SELECT GXScriptID FROM GXScript WHERE GXScriptDefExProtocolGUID = ?");
}

bool QVXDataStore::IsReferenced(QVXAlarmSet* alarmSet) const
{
    return AnyRowReferringTo(alarmSet, "SELECT GXScriptID FROM GXScript WHERE GXScriptAlarmSetGUID = ?");
}

bool QVXDataStore::IsReferenced(QVXBreathThreshold* threshold) const
{
    return AnyRowReferringTo(threshold,
                             "SELECT GXScriptID FROM GXScript WHERE GXScriptBreathThresholdGUID = ?");
}

bool QVXDataStore::IsReferenced(QVXSite* site) const
{
    return AnyRowReferringTo(site, "SELECT PatVisitID FROM PatVisit WHERE SiteGUID = ?");
}

bool QVXDataStore::IsReferenced(QVXRole* role) const
{
    return AnyRowReferringTo(role, "SELECT StaffIDNum FROM Staff WHERE RoleGUID = ?");
}

// Any one of the six columns, by sex and age group, is enough to keep the author in use.
bool QVXDataStore::IsReferenced(QVXPredAuthor* author) const
{
    return AnyRowReferringTo(
        author,
        "SELECT ParamsDefID FROM PredSelectedAuthors WHERE MalePediatricGUID = ? OR MaleAdolescentGUID = ? "
        "OR MaleAdultGUID = ? OR FemalePediatricGUID = ? OR FemaleAdolescentGUID = ? OR "
        "FemaleAdultGUID = ?");
}

// The columns selected do not matter, because AnyRow looks only at whether a row came back.
bool QVXDataStore::IsReferenced(QVXGXPredAuthor* author) const
{
    return AnyRowReferringTo(
        author,
        "SELECT * FROM GXPredSelectedAuthors WHERE MalePediatricGUID = ? OR MaleAdultGUID = ? OR "
        "MaleSeniorGUID = ? OR MaleObeseGUID = ? OR FemalePediatricGUID = ? OR FemaleAdultGUID = ? OR "
        "FemaleSeniorGUID = ? OR FemaleObeseGUID = ?");
}

// A staff member may appear in a visit as technician or in any of three doctor columns, so the key
// is bound four times.
bool QVXDataStore::IsReferenced(QVXStaff* staff) const
{
    return AnyRowReferringTo(
        staff, "SELECT PatVisitID FROM PatVisit WHERE TechGUID = ? OR DoctorGUID = ? OR DoctorGUID2 = ? OR "
               "DoctorGUID3 = ?");
}

bool QVXDataStore::IsReferencedByGXTest(QVXConfig* config) const
{
    return AnyRowReferringTo(
        config, "SELECT GXTestID FROM GXTest WHERE GXTestBxBConfigGUID = ? OR GXTestSummaryConfigGUID = ?");
}

// Besides the answer, names receives the referring scripts, joined by commas in order of their
// ids, such as "A, B". If the question cannot be answered the result is true with names empty, so
// a caller must not conclude from an empty list that nothing refers to the layout.
bool QVXDataStore::IsReferencedByGXScript(QVXConfig* config, std::string& names) const
{
    names.clear();
    if (config == nullptr || !QVXIsKeySet(config->GetKey()))
        return false;
    if (!m_patientDatabase)
    {
        ReportDatabaseError("The database is not open.");
        return true;
    }
    QVXRecordset rows(*m_patientDatabase);
    if (!rows.Open("SELECT GXScriptID, GXScriptName FROM GXScript WHERE GXScriptDefBxBConfigGUID = ? OR "
                   "GXScriptDefSummaryConfigGUID = ? ORDER BY GXScriptID",
                   Repeated(config->GetKey(), 2)))
    {
        ReportDatabaseError(rows.GetLastError());
        return true;
    }
    // Taken before the loop, which moves the recordset on to its end and would make a later IsEOF
    // true in any case.
    const bool referenced = !rows.IsEOF();
    for (; !rows.IsEOF(); rows.MoveNext())
        names += (names.empty() ? "" : ", ") + rows.ReadText("GXScriptName");
    // The for statement ignores what MoveNext returns, so errors from moving or reading are picked
    // up here. They are reported but do not change the answer, since the first row already settled
    // it.
    if (rows.Failed())
        ReportDatabaseError(rows.GetLastError());
    return referenced;
}

// Works like IsReferencedByGXScript, but the references sit in report pages, so the names come
// from a join with the reports.
bool QVXDataStore::IsReferencedByReport(QVXConfig* config, std::string& names) const
{
    names.clear();
    if (config == nullptr || !QVXIsKeySet(config->GetKey()))
        return false;
    if (!m_patientDatabase)
    {
        ReportDatabaseError("The database is not open.");
        return true;
    }
    QVXRecordset rows(*m_patientDatabase);
    // The left join keeps a page even when its report row does not exist; an inner join would drop
    // it and the layout could look unused. The GUID is taken from the page for the same reason,
    // since the report's columns are null in that case.
    if (!rows.Open(
            "SELECT ReportPage.ReportGUID AS PageReportGUID, Report.ReportName AS ReportName FROM ReportPage "
            "LEFT JOIN Report ON Report.ReportGUID = ReportPage.ReportGUID WHERE ReportPage.ConfigGUID = ? "
            "ORDER BY ReportPage.ReportPageID",
            Repeated(config->GetKey(), 1)))
    {
        ReportDatabaseError(rows.GetLastError());
        return true;
    }
    const bool referenced = !rows.IsEOF();
    // Each report once, however many of its pages use the layout.
    std::set<std::string> seen;
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        const std::string report = rows.ReadText("PageReportGUID");
        // insert returns false in second for a GUID seen before. Pages of reports R1, R1 and R2
        // thus give two names, in the order of their first pages.
        if (!seen.insert(report).second)
            continue;
        // A null name is how the left join shows a page without its report. The list of names ends
        // there, but referenced stays true because the page itself still uses the layout.
        if (rows.IsFieldNull("ReportName"))
        {
            QVX_DATASTORE_REPORT("Can't find ReportGUID: %s.", report.c_str());
            break;
        }
        names += (names.empty() ? "" : ", ") + rows.ReadText("ReportName");
    }
    if (rows.Failed())
        ReportDatabaseError(rows.GetLastError());
    return referenced;
}

// True means that the patient's row was found or that the query could not be carried out; in the
// second case an error has been reported. Without a key there is nothing to look up and the answer
// is false.
bool QVXDataStore::Exists(QVXPatient* patient) const
{
    if (patient == nullptr || patient->GetKey().GetKey().empty())
        return false;
    return AnyRow("SELECT PatientGUID FROM Patient WHERE PatientGUID = ?",
                  {QVXKeyValue(patient->GetKey(), QVXKeyKind::GUID)}, true);
}

namespace
{
// Another non-deleted role with the right; an empty GUID excludes none.
std::string RoleWithRight(const char* right, const std::string& roleGUID, std::vector<QVXDbValue>& parameters)
{
    // The column name is spliced in, so right must be one of the constants in rightColumns.
    // Deleted roles never count as holders.
    std::string sql = std::string("SELECT RoleGUID FROM Role WHERE RoleDeleted = 0 AND ") + right + " = 1";
    if (!roleGUID.empty())
    {
        sql += " AND RoleGUID <> ?";
        parameters.push_back(QVXDbValue::Text(roleGUID));
    }
    return sql;
}

std::string StaffWithRight(const char* right, const std::string& roleGUID, const std::string& staffGUID,
                           std::vector<QVXDbValue>& parameters)
{
    // RoleWithRight appends its role GUID to parameters while this text is being built, before the
    // staff GUID is added below. That matches the order of the placeholders: with both GUIDs
    // given, the one inside the parentheses comes first and "StaffGUID <> ?" second. Swapping the
    // steps would bind each GUID to the wrong column.
    std::string sql = "SELECT StaffGUID FROM Staff WHERE StaffDeleted = 0 AND RoleGUID IN (" +
                      RoleWithRight(right, roleGUID, parameters) + ")";
    if (!staffGUID.empty())
    {
        sql += " AND StaffGUID <> ?";
        parameters.push_back(QVXDbValue::Text(staffGUID));
    }
    return sql;
}
} // namespace

// A question that cannot be answered says no one else holds the right, so
// that the last holder keeps it.
bool QVXDataStore::AnyEditRole(const std::string& roleGUID) const
{
    std::vector<QVXDbValue> parameters;
    // Building the text also fills parameters, so it has to be finished before AnyRow is called.
    // The limit goes last, behind all conditions, and one row is enough for a yes.
    const std::string sql =
        RoleWithRight(rightColumns[0], roleGUID, parameters) + PatientDialect(*this).Limit(1);
    return AnyRow(sql, parameters, false);
}

bool QVXDataStore::AnyDeleteRole(const std::string& roleGUID) const
{
    std::vector<QVXDbValue> parameters;
    const std::string sql =
        RoleWithRight(rightColumns[1], roleGUID, parameters) + PatientDialect(*this).Limit(1);
    return AnyRow(sql, parameters, false);
}

bool QVXDataStore::AnyRunKelvraFromStudyRole(const std::string& roleGUID) const
{
    std::vector<QVXDbValue> parameters;
    const std::string sql =
        RoleWithRight(rightColumns[2], roleGUID, parameters) + PatientDialect(*this).Limit(1);
    return AnyRow(sql, parameters, false);
}

// Asks about people and not roles: a role with the right that no active staff member has does not
// count. Both exclusions apply together, so holders of the role roleGUID are left out as well as
// the person staffGUID.
bool QVXDataStore::AnyStaffEditRole(const std::string& roleGUID, const std::string& staffGUID) const
{
    std::vector<QVXDbValue> parameters;
    const std::string sql =
        StaffWithRight(rightColumns[0], roleGUID, staffGUID, parameters) + PatientDialect(*this).Limit(1);
    return AnyRow(sql, parameters, false);
}

bool QVXDataStore::AnyStaffDeleteRole(const std::string& roleGUID, const std::string& staffGUID) const
{
    std::vector<QVXDbValue> parameters;
    const std::string sql =
        StaffWithRight(rightColumns[1], roleGUID, staffGUID, parameters) + PatientDialect(*this).Limit(1);
    return AnyRow(sql, parameters, false);
}

// An empty roleGUID or staffGUID drops that exclusion, so with both empty the question is whether
// anyone at all has the right.
bool QVXDataStore::AnyStaffRunKelvraFromStudyRole(const std::string& roleGUID,
                                                  const std::string& staffGUID) const
{
    std::vector<QVXDbValue> parameters;
    const std::string sql =
        StaffWithRight(rightColumns[2], roleGUID, staffGUID, parameters) + PatientDialect(*this).Limit(1);
    return AnyRow(sql, parameters, false);
}
