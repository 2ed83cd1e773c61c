// The audit trail: its switches in the patient database, and the audit
// records and their changes in the audit database. The programs only ever
// append to the trail; a write that fails is reported and answered with
// DS_STORE_FAILURE, never dropped in silence.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXDbTransaction.h"
#include "QVXLoadProtocol.h"

#include "QVXAuditChangeRecordsCollection.h"
#include "QVXAuditRecordsCollection.h"

namespace
{
// The event types each type group admits, groups in the order they are
// asked (5, 4, 6, 1, 3, 2, 7, 8).
struct QVXAuditTypeGroup
{
    // Counted from 1; Load subtracts 1 to index the collection's nTypeGroups with it.
    int group;
    std::vector<int32_t> types;
};

// The table is built on the first call and shared by reference afterwards. Load walks it in this
// order, so the order also fixes how the type numbers are lined up in the query and its
// parameters.
const std::vector<QVXAuditTypeGroup>& AuditTypeGroups()
{
    static const std::vector<QVXAuditTypeGroup> groups = {
        {5, {15, 8, 7}},
        {4, {1, 2, 66, 28, 29, 33, 13, 14, 12, 80, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92}},
        {6, {21, 22, 23, 24, 35, 25, 81, 82}},
        {1, {9, 16, 41, 37, 40, 10, 19, 20, 32, 67, 68, 69, 70, 71, 72, 76, 11, 102, 78}},
        {3, {4, 6, 18}},
        {2, {3, 17, 75, 5}},
        {7, {26, 34, 36, 38, 39,  43,  44,  45,  50,  49,  47,  51,  52,  46,  53, 54, 48, 55, 56,
             59, 42, 98, 99, 100, 101, 103, 105, 107, 106, 108, 110, 109, 104, 77, 93, 94, 95}},
        {8, {57, 58, 73, 74, 27, 79, 96}},
    };
    return groups;
}

// These texts are the SettingName values of the stored rows. Changing one would cut the switch off
// from its saved value, and it would then read as off.
const char* const enableAuditing = "EnableAuditing";
const char* const enableAuditChanges = "EnableAuditChanges";
const char* const includeAuditChangesAdds = "IncludeAuditChangesAdds";
const char* const includeAuditChangesDeletes = "IncludeAuditChangesDeletes";

// The change flag comes in separately so that a caller can override the record's own one. It is
// stored as exactly 0 or 1, which the "AnyChanges = 1" condition in Load depends on: a flag of 5
// is written as 1.
void WriteAuditRecord(QVXRecordset& row, const QVXAuditRecord& record, int32_t anyChanges)
{
    row.SetText("AuditGUID", record.GetAuditGUID());
    row.SetDateTime("AuditTime", record.GetAuditTime());
    row.SetText("AuditStaffID", record.GetStaffID());
    row.SetText("AuditWorkstation", record.GetWorkstation());
    row.SetInt32("Type", record.GetType());
    row.SetInt32("AnyChanges", anyChanges != 0 ? 1 : 0);
    row.SetInt32("AppID", record.GetAppID());
    row.SetInt32("Data1", record.GetData1());
    row.SetText("Data2", record.GetData2());
}

// Writes one change inside whatever transaction the caller has open. The recordset ends with the
// call, so after a failure the caller can take the message only from the connection.
bool InsertChange(QVXDbConnection& database, const QVXAuditChangeRecord& change)
{
    QVXRecordset row(database, "AuditChange", "AuditChangeID", true);
    if (!row.AddNew())
        return false;
    row.SetText("AuditGUID", change.GetAuditGUID());
    row.SetInt32("AuditChangeIndex", change.GetIndex());
    row.SetInt32("AuditChangeLevel", change.GetLevel());
    row.SetInt32("AuditChangeCategory", change.GetCategory());
    row.SetInt32("AuditChangeItem", change.GetItem());
    row.SetText("AuditChangeOldValue", change.GetOldValue());
    row.SetText("AuditChangeNewValue", change.GetNewValue());
    row.SetText("AuditChangeMiscValue", change.GetMiscValue());
    return row.Update();
}
} // namespace

// A switch that has no row yet reads as off, and so does one that cannot be read; the latter cases
// are reported.
bool QVXDataStore::GetAuditSwitch(const char* name) const
{
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        QVX_DATASTORE_REPORT("PatientDatabase object does not exist.");
        return false;
    }
    QVXRecordset row(*database);
    if (!row.Open("SELECT SettingValue FROM AuditSetting WHERE SettingName = ?", {QVXDbValue::Text(name)}))
    {
        ReportDatabaseError(row.GetLastError());
        return false;
    }
    return row.HasRow() && row.ReadInt32("SettingValue") != 0;
}

// Nothing is returned, so a failed write shows only in the report and the old value stays in
// force.
void QVXDataStore::SetAuditSwitch(const char* name, bool on) const
{
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        QVX_DATASTORE_REPORT("PatientDatabase object does not exist.");
        return;
    }
    // One statement serves both the first write and later ones: a name already present makes the
    // insert turn into an update, with "excluded" naming the row that was refused. Switching the
    // same name on twice leaves one row with the value 1.
    if (!database->Execute("INSERT INTO AuditSetting (SettingName, SettingValue) VALUES (?, ?) ON CONFLICT "
                           "(SettingName) DO UPDATE SET SettingValue = excluded.SettingValue",
                           {QVXDbValue::Text(name), QVXDbValue::Int32(on ? 1 : 0)}))
        ReportDatabaseError(database->GetLastError());
}

bool QVXDataStore::GetEnableAuditing() const
{
    return GetAuditSwitch(enableAuditing);
}
void QVXDataStore::SetEnableAuditing(bool on) const
{
    SetAuditSwitch(enableAuditing, on);
}
bool QVXDataStore::GetEnableAuditChanges() const
{
    return GetAuditSwitch(enableAuditChanges);
}
void QVXDataStore::SetEnableAuditChanges(bool on) const
{
    SetAuditSwitch(enableAuditChanges, on);
}
bool QVXDataStore::GetIncludeAuditChangesAdds() const
{
    return GetAuditSwitch(includeAuditChangesAdds);
}
void QVXDataStore::SetIncludeAuditChangesAdds(bool on) const
{
    SetAuditSwitch(includeAuditChangesAdds, on);
}
bool QVXDataStore::GetIncludeAuditChangesDeletes() const
{
    return GetAuditSwitch(includeAuditChangesDeletes);
}
void QVXDataStore::SetIncludeAuditChangesDeletes(bool on) const
{
    SetAuditSwitch(includeAuditChangesDeletes, on);
}

// Returns the failure code itself so that an append can report and give up in a single return
// statement.
DS_STORE_RETURN QVXDataStore::AuditWriteFailed(const char* operation, const std::string& message) const
{
    const std::string text = QVXFormat("%s error:\n%s\n\nSQL: %s", operation, message.c_str(), "");
    ReportDatabaseError(text);
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::AppendAuditRecord(const QVXAuditRecord* record) const
{
    return AppendAuditRecord(record, nullptr);
}

// Writes the record and its changes in one transaction: either the record is stored with its
// changes or nothing is. A null or empty collection stores the record alone.
DS_STORE_RETURN QVXDataStore::AppendAuditRecord(const QVXAuditRecord* record,
                                                const QVXAuditChangeRecordsCollection* changes) const
{
    QVXDbConnection* database = GetAuditDatabase();
    if (record == nullptr || database == nullptr)
        return AuditWriteFailed("AppendAuditRecord", record == nullptr ? "Audit record object does not exist."
                                                                       : "The audit database is not open.");
    const bool withChanges = changes != nullptr && changes->GetCount() > 0;
    // Begun before the first insert so that a later failure can take everything back. If it could
    // not begin, written is false from the start and no row is added.
    QVXDbTransaction transaction(*database);
    QVXRecordset row(*database, "Audit", "AuditGUID");
    bool written = transaction.IsActive() && row.AddNew();
    if (written)
    {
        // Attached changes force the flag to 1 whatever the record says; a record flagged 0 that
        // comes with three changes is stored as 1. Without changes the record's own flag counts.
        WriteAuditRecord(row, *record, withChanges ? 1 : record->GetAnyChanges());
        written = row.Update();
    }
    // The first failed insert clears written, which ends the loop and leads to the rollback below.
    for (int index = 0; written && withChanges && index < changes->GetCount(); ++index)
    {
        // Works on a copy, because the caller's collection is const and keeps its own GUIDs.
        QVXAuditChangeRecord change = changes->GetItems()[static_cast<size_t>(index)];
        // The change is tied to this record whatever GUID it carried before; Load finds changes by
        // this column.
        change.SetAuditGUID(record->GetAuditGUID());
        written = InsertChange(*database, change);
    }
    // A failed commit counts as a failed write and takes the same path as a failed insert.
    if (written && transaction.Commit())
        return DS_STORE_SUCCESS;
    // Fetched before the rollback, which is itself a database operation and could replace the last
    // error. The row's own message comes first; when a change insert failed, the row has none and
    // the connection's is used.
    const std::string message = !row.GetLastError().empty() ? row.GetLastError() : database->GetLastError();
    transaction.Rollback();
    return AuditWriteFailed("AppendAuditRecord", message);
}

// Adds one change to a record written earlier, found by the GUID the change carries. The insert
// and the record's flag share a transaction, so a stored change and an unset flag cannot result
// from a failure in between.
DS_STORE_RETURN QVXDataStore::AppendAuditChangeRecord(const QVXAuditChangeRecord* change) const
{
    QVXDbConnection* database = GetAuditDatabase();
    if (change == nullptr || database == nullptr)
        return AuditWriteFailed("AppendAuditChangeRecord", change == nullptr
                                                               ? "Audit change record object does not exist."
                                                               : "The audit database is not open.");
    QVXDbTransaction transaction(*database);
    // The order matters, as each step runs only if the one before it succeeded. Setting AnyChanges
    // is what lets the changes-only filter in Load find the record.
    const bool written = transaction.IsActive() && InsertChange(*database, *change) &&
                         database->Execute("UPDATE Audit SET AnyChanges = 1 WHERE AuditGUID = ?",
                                           {QVXDbValue::Text(change->GetAuditGUID())}) &&
                         transaction.Commit();
    if (written)
        return DS_STORE_SUCCESS;
    // Taken before the rollback, for the same reason as in AppendAuditRecord.
    const std::string message = database->GetLastError();
    transaction.Rollback();
    return AuditWriteFailed("AppendAuditChangeRecord", message);
}

// False means that no such record could be found, which includes a closed database and a failed
// query; neither is reported here.
bool QVXDataStore::HasAuditRecord(const std::string& auditGUID) const
{
    QVXDbConnection* database = GetAuditDatabase();
    if (database == nullptr)
        return false;
    QVXRecordset row(*database);
    return row.Open("SELECT AuditGUID FROM Audit WHERE AuditGUID = ?", {QVXDbValue::Text(auditGUID)}) &&
           row.HasRow();
}

// Both ends are included: a record timed exactly at start or at end is deleted too. A start later
// than the end matches nothing.
void QVXDataStore::DeleteAuditRecords(QVXOleDateTime start, QVXOleDateTime end) const
{
    // Both dates are checked before the statement is built, so an invalid one never becomes a
    // bound of the deletion.
    if (start.GetStatus() != QVXOleDateTime::Status::Valid)
    {
        QVX_DATASTORE_REPORT("Start date not valid.");
        return;
    }
    if (end.GetStatus() != QVXOleDateTime::Status::Valid)
    {
        QVX_DATASTORE_REPORT("End date not valid.");
        return;
    }
    QVXDbConnection* database = GetAuditDatabase();
    const std::string sql = "DELETE FROM Audit WHERE AuditTime >= ? AND AuditTime <= ?";
    // The null test comes first so that Execute is not called without a connection; it is repeated
    // below to pick the message.
    if (database == nullptr ||
        !database->Execute(sql, {QVXDbValue::DateTime(start), QVXDbValue::DateTime(end)}))
        ReportDatabaseError(QVXFormat("DeleteAuditRecords error:\n%s\n\nSQL: %s",
                                      database == nullptr ? "The audit database is not open."
                                                          : database->GetLastError().c_str(),
                                      sql.c_str()));
}

// Zero is returned for an empty trail and also when the count could not be made; only the latter
// is reported.
int32_t QVXDataStore::GetAuditRecordCount() const
{
    QVXDbConnection* database = GetAuditDatabase();
    if (database == nullptr)
    {
        QVX_DATASTORE_REPORT("Connection is empty.");
        return 0;
    }
    QVXRecordset row(*database);
    // COUNT yields one row even for an empty table, so no HasRow test is needed before reading it.
    if (!row.Open("SELECT COUNT(*) AS RecordCount FROM Audit"))
    {
        ReportDatabaseError(row.GetLastError());
        return 0;
    }
    return static_cast<int32_t>(row.ReadInt64("RecordCount"));
}

// Turns the collection's filters into one parameterized query. Filters that are not set add no
// condition, so a collection without any loads the whole trail.
DS_LOAD_RETURN QVXDataStore::Load(QVXAuditRecordsCollection* records) const
{
    if (records == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = records->GetSort();
    std::string column;
    // A column name cannot be bound as a parameter, so the criterion picks one from these fixed
    // names.
    switch (sort.GetCriteria())
    {
    case 0:
    case 22:
        column = "AuditTime";
        break;
    case 23:
        column = "Type";
        break;
    case 24:
        column = "AuditStaffID";
        break;
    case 25:
        column = "AuditWorkstation";
        break;
    case 26:
        column = "AppID";
        break;
    // An unknown criterion is reported, but the load goes on, sorted by time.
    default:
        QVX_DATASTORE_REPORT("Invalid sort criteria: %d.", sort.GetCriteria());
        column = "AuditTime";
        break;
    }
    // The dialect only shapes the query text, so a missing database can borrow the SQLite form
    // here; the null pointer itself is handed on to LoadCollection.
    const QVXDbConnection* database = GetAuditDatabase();
    const QVXDbDialect dialect(database != nullptr ? database->GetBackend() : QVXDbBackend::SQLite);

    std::vector<std::string> conditions;
    std::vector<QVXDbValue> parameters;
    // Adds the condition and its value together, because the placeholders are matched to the
    // parameters by position alone.
    auto filter = [&conditions, &parameters](const std::string& condition, QVXDbValue value)
    {
        conditions.push_back(condition);
        parameters.push_back(std::move(value));
    };
    // An invalid date leaves that end of the range open; a valid one is itself included.
    if (records->dtFrom.GetStatus() == QVXOleDateTime::Status::Valid)
        filter("AuditTime >= ?", QVXDbValue::DateTime(records->dtFrom));
    if (records->dtTo.GetStatus() == QVXOleDateTime::Status::Valid)
        filter("AuditTime <= ?", QVXDbValue::DateTime(records->dtTo));
    if (!records->strStaffIDFilter.empty())
        filter("AuditStaffID = ?", QVXDbValue::Text(records->strStaffIDFilter));
    if (!records->strWorkstationFilter.empty())
        filter("AuditWorkstation = ?", QVXDbValue::Text(records->strWorkstationFilter));
    // Zero means no filter, so this cannot be used to ask for records whose AppID is 0.
    if (records->nAppID != 0)
        filter("AppID = ?", QVXDbValue::Int32(records->nAppID));
    // Compares the leading 20 characters of Data2 with the whole filter text. It is no prefix
    // search: a filter of 5 characters matches only a Data2 of exactly those 5.
    if (!records->strData2Filter.empty())
        filter(dialect.Left("Data2", 20) + " = ?", QVXDbValue::Text(records->strData2Filter));
    // Has no placeholder and so bypasses filter, which would add a parameter too many.
    if (records->nChangesOnly != 0)
        conditions.push_back("AnyChanges = 1");
    // The type numbers go into the parameters here while their condition follows after the loop.
    // That keeps the positions right only because this is the last condition; a new filter belongs
    // above this point.
    std::string types;
    for (const QVXAuditTypeGroup& group : AuditTypeGroups())
    {
        // With no group chosen, types stays empty and records of all types are loaded, including
        // types that no group lists.
        if (records->nTypeGroups[static_cast<size_t>(group.group - 1)] == 0)
            continue;
        for (int32_t type : group.types)
        {
            types += types.empty() ? "Type = ?" : " OR Type = ?";
            parameters.push_back(QVXDbValue::Int32(type));
        }
    }
    // The brackets are needed because AND binds tighter than OR. Choosing group 3 alone gives
    // "(Type = ? OR Type = ? OR Type = ?)" with 4, 6 and 18.
    if (!types.empty())
        conditions.push_back("(" + types + ")");

    QVXCollectionLoad<QVXAuditRecord> load;
    load.sql = "SELECT * FROM Audit";
    for (size_t index = 0; index < conditions.size(); ++index)
        load.sql += (index == 0 ? " WHERE " : " AND ") + conditions[index];
    // The direction applies to the chosen column alone; ties run from oldest to newest, then by
    // GUID, so that repeated loads agree. Sorted by time, the second AuditTime has no effect.
    load.sql += " ORDER BY " + column + Direction(sort.IsDescending()) + ", AuditTime, AuditGUID";
    load.parameters = std::move(parameters);
    load.readRow = [](const QVXDbRow& row, QVXAuditRecord& record)
    {
        record.SetAuditGUID(row.ReadText("AuditGUID"));
        record.SetAuditTime(row.ReadDateTime("AuditTime"));
        record.SetStaffID(row.ReadText("AuditStaffID"));
        record.SetWorkstation(row.ReadText("AuditWorkstation"));
        // Written as 32 bits but read as 16, so type numbers must stay within 32767; the same goes
        // for AppID.
        record.SetType(row.ReadInt16("Type"));
        record.SetAnyChanges(row.ReadInt32("AnyChanges"));
        record.SetAppID(row.ReadInt16("AppID"));
        record.SetData1(row.ReadInt32("Data1"));
        record.SetData2(row.ReadText("Data2"));
    };
    return QVXLoadProtocol::LoadCollection(*this, GetAuditDatabase(), *records, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXAuditChangeRecordsCollection* changes) const
{
    if (changes == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXAuditChangeRecord> load;
    // The query below makes sense only for the changes of one audit record, so the load asks for
    // an owner key.
    load.needsOwnerKey = true;
    // Changes sharing an index are put in a fixed order by their row id.
    load.sql = "SELECT * FROM AuditChange WHERE AuditGUID = ? ORDER BY AuditChangeIndex, AuditChangeID";
    load.parameters = {QVXKeyValue(changes->GetOwnerKey(), QVXKeyKind::GUID)};
    load.readRow = [](const QVXDbRow& row, QVXAuditChangeRecord& change)
    {
        change.SetAuditGUID(row.ReadText("AuditGUID"));
        change.SetCategory(row.ReadInt16("AuditChangeCategory"));
        change.SetIndex(row.ReadInt16("AuditChangeIndex"));
        change.SetItem(row.ReadInt16("AuditChangeItem"));
        change.SetLevel(row.ReadInt16("AuditChangeLevel"));
        change.SetMiscValue(row.ReadText("AuditChangeMiscValue"));
        change.SetNewValue(row.ReadText("AuditChangeNewValue"));
        change.SetOldValue(row.ReadText("AuditChangeOldValue"));
    };
    return QVXLoadProtocol::LoadCollection(*this, GetAuditDatabase(), *changes, load);
}
