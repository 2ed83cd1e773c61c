// The alarm sets and their alarms.
#include "QVXDataStore.h"

#include "QVXDataStoreReport.h"
#include "QVXDbDialect.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXAlarmSet.h"
#include "QVXAlarmSetsCollection.h"
#include "QVXAlarmsCollection.h"
#include "QVXVariable.h"

namespace
{
// The alarms come back in the order they were written, which is their order
// in the set.
const char* const alarmsOfSet = "SELECT * FROM Alarm WHERE AlarmSetGUID = ? ORDER BY AlarmID";

// Fills one alarm from one row and is handed to LoadCollection as readRow. The column names must
// stay the same as in WriteAlarm. AlarmID is read only here, because it is the key through which
// the store of a set later identifies the alarm's row.
void ReadAlarm(const QVXDbRow& row, QVXAlarm& alarm)
{
    alarm.SetIndex(row.ReadInt32("AlarmIndex"));
    alarm.SetLabel(row.ReadText("AlarmLabel"));
    alarm.SetLimitsToCheck(row.ReadInt32("AlarmLimitsToCheck"));
    alarm.SetMinLimit(row.ReadDouble("AlarmMinLimit"));
    alarm.SetMaxLimit(row.ReadDouble("AlarmMaxLimit"));
    alarm.SetSoundFile(row.ReadText("AlarmSoundFile"));
    // Only the watched variable's id is stored with the alarm.
    alarm.GetVariable().SetVariableId(row.ReadInt16("AlarmParamsDefID"));
    alarm.GetKey().SetKey(row.ReadInt32("AlarmID"));
}

// AlarmID and AlarmSetGUID are left out because Store names them to StoreChildRows as the key and
// owner columns. A column added here must be added to ReadAlarm too, or its value is lost at the
// next load.
void WriteAlarm(QVXRecordset& row, const QVXAlarm& alarm)
{
    row.SetInt32("AlarmIndex", alarm.GetIndex());
    row.SetText("AlarmLabel", alarm.GetLabel());
    row.SetInt32("AlarmParamsDefID", alarm.GetVariable().GetVariableId());
    row.SetInt32("AlarmLimitsToCheck", alarm.GetLimitsToCheck());
    row.SetDouble("AlarmMinLimit", alarm.GetMinLimit());
    row.SetDouble("AlarmMaxLimit", alarm.GetMaxLimit());
    row.SetText("AlarmSoundFile", alarm.GetSoundFile());
}

// The key is not set here: the load of a single set starts from a key it already has, and the load
// of all sets adds it in its own readRow.
void ReadAlarmSet(const QVXDbRow& row, QVXAlarmSet& alarmSet)
{
    alarmSet.SetName(row.ReadText("AlarmSetName"));
    // The column stores deletion while the object holds activity, so the value is turned round: 0
    // reads as active, 1 or any other number as inactive. Store writes the same two values back.
    alarmSet.SetActive(row.ReadInt32("AlarmSetDeleted") == 0);
}
} // namespace

// The collection's owner key chooses the rows, so it must be set before the call; the loads of a
// set and of all sets both see to that.
DS_LOAD_RETURN QVXDataStore::Load(QVXAlarmsCollection* alarms) const
{
    if (alarms == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXAlarm> load;
    load.sql = alarmsOfSet;
    load.parameters = {QVXKeyValue(alarms->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = ReadAlarm;
    // An alarm on a variable that is not defined fails the load.
    load.loadMembers = [this](QVXAlarm& alarm) { return Load(&alarm.GetVariable()); };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *alarms, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXAlarmSetsCollection* alarmSets) const
{
    if (alarmSets == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = alarmSets->GetSort();
    QVXCollectionLoad<QVXAlarmSet> load;
    // Only the direction of the sort varies, the column is fixed. Without a database the SQLite
    // dialect is used, so that the text can still be built before LoadCollection is handed the
    // null connection.
    load.sql = "SELECT * FROM AlarmSet ORDER BY " +
               QVXDbDialect(m_patientDatabase ? m_patientDatabase->GetBackend() : QVXDbBackend::SQLite)
                   .OrderIgnoringCase("AlarmSetName", sort.IsDescending());
    // The statement can order by name alone. Any other criterion is reported and answered with
    // false, instead of passing off a list in name order as the one asked for.
    load.checkSort = [&sort]
    {
        if (sort.GetCriteria() == QVXAlarmSetsCollection::SortByName)
            return true;
        QVX_DATASTORE_REPORT("Invalid AlarmSets sort criteria: %ld.", static_cast<long>(sort.GetCriteria()));
        return false;
    };
    load.readRow = [](const QVXDbRow& row, QVXAlarmSet& alarmSet)
    {
        ReadAlarmSet(row, alarmSet);
        alarmSet.GetKey().SetKey(row.ReadText("AlarmSetGUID"));
        // Ready for a load of its alarms.
        alarmSet.GetAlarms().SetOwnerKey(alarmSet.GetKey());
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *alarmSets, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXAlarmSet* alarmSet) const
{
    if (alarmSet == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXAlarmSet> load;
    load.sql = "SELECT * FROM AlarmSet WHERE AlarmSetGUID = ?";
    load.parameters = {QVXKeyValue(alarmSet->GetKey(), QVXKeyKind::GUID)};
    load.readRow = ReadAlarmSet;
    // A set without alarms does not load.
    load.loadMembers = [this](QVXAlarmSet& set)
    {
        QVXAlarmsCollection& alarms = set.GetAlarms();
        // The collection may still hold the alarms and owner key of an earlier use. The key must
        // be replaced before the load, since the alarms query binds it and would otherwise fetch
        // the alarms of another set.
        alarms.Clear();
        alarms.SetOwnerKey(set.GetKey());
        return Load(&alarms);
    };
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), alarmSet->GetKey(), *alarmSet, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXAlarmSet* alarmSet) const
{
    if (alarmSet == nullptr)
    {
        QVX_DATASTORE_REPORT("Alarm Set not initialized.");
        return DS_STORE_FAILURE;
    }
    // Must come before the connection is dereferenced below.
    if (!m_opened || !m_patientDatabase)
    {
        QVX_DATASTORE_REPORT("DataStore is not open.");
        return DS_STORE_FAILURE;
    }
    QVXDbConnection& database = *m_patientDatabase;

    // The storeChildren lambda captures this description by reference, so it has to live until
    // StoreObject returns.
    QVXChildRowsStore<QVXAlarm> alarms;
    alarms.table = "Alarm";
    alarms.keyColumn = "AlarmID";
    alarms.ownerColumn = "AlarmSetGUID";
    alarms.key = [](QVXAlarm& alarm) -> QVXStoreKey& { return alarm.GetKey(); };
    alarms.writeRow = WriteAlarm;
    alarms.missingItemMessage = "Alarm not initialized.";

    QVXObjectStore<QVXAlarmSet> description;
    description.table = "AlarmSet";
    description.keyColumn = "AlarmSetGUID";
    description.notFoundCode = DS_STORE_ALARM_SET_NOT_FOUND;
    description.key = [](QVXAlarmSet& set) -> QVXStoreKey& { return set.GetKey(); };
    description.requiredText = [](const QVXAlarmSet& set) -> const std::string& { return set.GetName(); };
    description.requiredTextMessage = "No alarm set name.";
    description.writeRow = [](QVXRecordset& row, const QVXAlarmSet& set)
    {
        row.SetText("AlarmSetName", set.GetName());
        row.SetInt32("AlarmSetDeleted", set.IsActive() ? 0 : 1);
    };
    // Keeps the collection's owner key equal to the set's key, the same pairing the loads
    // establish.
    description.passKeyToMembers = [](QVXAlarmSet& set) { set.GetAlarms().SetOwnerKey(set.GetKey()); };
    description.storeChildren = [&database, &alarms](QVXAlarmSet& set, QVXChildStoreFailure& failure)
    { return QVXStoreProtocol::StoreChildRows(database, set.GetAlarms(), set.GetKey(), alarms, failure); };
    description.stampTables = {"AlarmSet", "Alarm"};
    return QVXStoreProtocol::StoreObject(*this, database, *alarmSet, description);
}
