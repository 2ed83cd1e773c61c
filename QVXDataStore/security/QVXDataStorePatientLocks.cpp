// Patient locks between workstations sharing one patient database.
//
// A lock is a row of PatientLock naming the holder's workstation GUID and
// the database server's UTC time of its last renewal. Taking it is one
// conditional UPDATE that only changes a free row, the holder's own, or one
// whose holder has not renewed it for the configured timeout: of two
// workstations racing for a patient exactly one changes the row. Releasing
// it is just as conditional on the holder; only the administrative unlock
// releases another workstation's lock.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXRecordset.h"

#include "QVXPatient.h"

#include <algorithm>

namespace
{
// The holder renews its lock well within this; a shorter configured timeout
// would let another workstation take a patient that is still open, so it
// counts as the default.
constexpr int minimumLockTimeoutSeconds = 60;
constexpr int defaultLockTimeoutSeconds = 600;

std::string PatientKeyText(const QVXPatient* patient)
{
    return patient == nullptr ? std::string() : patient->GetKey().GetKey();
}
} // namespace

int QVXDataStore::EffectiveLockTimeoutSeconds(int configuredSeconds)
{
    return configuredSeconds < minimumLockTimeoutSeconds ? defaultLockTimeoutSeconds : configuredSeconds;
}

void QVXDataStore::SetLockStation(const QVXStoreKey& workstationKey)
{
    m_lockStation = workstationKey.GetKey();
}

bool QVXDataStore::RunLockStatement(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                                    bool& changedRow) const
{
    changedRow = false;
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        ReportDatabaseError("The database is not open.");
        return false;
    }
    if (!database->Execute(sql, parameters))
    {
        ReportDatabaseError(database->GetLastError());
        return false;
    }
    changedRow = database->GetChangedRows() == 1;
    return true;
}

DS_LOCK_RETURN QVXDataStore::Lock(QVXPatient* patient, const std::string& caller) const
{
    const std::string patientGUID = PatientKeyText(patient);
    if (patientGUID.empty())
        return DS_LOCK_FAILURE;
    if (m_lockStation.empty())
    {
        QVX_DATASTORE_REPORT("No workstation has been set to hold patient locks.");
        return DS_LOCK_FAILURE;
    }
    const QVXDbDialect dialect = PatientDialect(*this);
    bool changed = false;
    if (!RunLockStatement(
            "INSERT INTO PatientLock (PatientGUID) VALUES (?) ON CONFLICT (PatientGUID) DO NOTHING",
            {QVXDbValue::Text(patientGUID)}, changed))
        return DS_LOCK_FAILURE;
    const bool ran = RunLockStatement(
        "UPDATE PatientLock SET LockStation = ?, LockCaller = ?, LockTime = " + dialect.CurrentUTCTime() +
            " WHERE PatientGUID = ? AND (LockStation = '' OR LockStation = ? OR LockTime IS NULL OR LockTime "
            "< " +
            dialect.UTCTimeSecondsAgo() + ")",
        {QVXDbValue::Text(m_lockStation), QVXDbValue::Text(caller), QVXDbValue::Text(patientGUID),
         QVXDbValue::Text(m_lockStation),
         QVXDbValue::Int32(EffectiveLockTimeoutSeconds(m_settings.nPatientLockTimeout))},
        changed);
    return ran && changed ? DS_LOCK_SUCCESS : DS_LOCK_FAILURE;
}

bool QVXDataStore::RenewLock(QVXPatient* patient) const
{
    const std::string patientGUID = PatientKeyText(patient);
    if (patientGUID.empty() || m_lockStation.empty())
        return false;
    bool changed = false;
    return RunLockStatement("UPDATE PatientLock SET LockTime = " + PatientDialect(*this).CurrentUTCTime() +
                                " WHERE PatientGUID = ? AND LockStation = ?",
                            {QVXDbValue::Text(patientGUID), QVXDbValue::Text(m_lockStation)}, changed) &&
           changed;
}

DS_UNLOCK_RETURN QVXDataStore::Unlock(QVXPatient* patient) const
{
    const std::string patientGUID = PatientKeyText(patient);
    if (patientGUID.empty() || m_lockStation.empty())
        return DS_UNLOCK_FAILURE;
    bool changed = false;
    const bool ran =
        RunLockStatement("UPDATE PatientLock SET LockStation = '', LockCaller = '', LockTime = NULL "
                         "WHERE PatientGUID = ? AND LockStation = ?",
                         {QVXDbValue::Text(patientGUID), QVXDbValue::Text(m_lockStation)}, changed);
    return ran && changed ? DS_UNLOCK_SUCCESS : DS_UNLOCK_FAILURE;
}

DS_UNLOCK_RETURN QVXDataStore::UnlockAdministratively(const std::string& patientGUID) const
{
    if (patientGUID.empty())
        return DS_UNLOCK_FAILURE;
    bool changed = false;
    const bool ran =
        RunLockStatement("UPDATE PatientLock SET LockStation = '', LockCaller = '', LockTime = NULL "
                         "WHERE PatientGUID = ? AND LockStation <> ''",
                         {QVXDbValue::Text(patientGUID)}, changed);
    return ran && changed ? DS_UNLOCK_SUCCESS : DS_UNLOCK_FAILURE;
}

int QVXDataStore::IsPatientLocked(const std::string& patientGUID, std::string& lockText) const
{
    std::string station;
    return LockHolder(patientGUID, station, lockText) ? 1 : 0;
}

bool QVXDataStore::LockHolder(const std::string& patientGUID, std::string& station, std::string& caller) const
{
    station.clear();
    caller.clear();
    if (patientGUID.empty())
        return false;
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        ReportDatabaseError("The database is not open.");
        return true;
    }
    QVXRecordset row(*database);
    if (!row.Open(
            "SELECT LockStation, LockCaller FROM PatientLock WHERE PatientGUID = ? AND LockStation <> ''",
            {QVXDbValue::Text(patientGUID)}))
    {
        // Cautious: a lock that cannot be read counts as held by another.
        ReportDatabaseError(row.GetLastError());
        return true;
    }
    if (!row.HasRow())
        return false;
    station = row.GetText("LockStation");
    caller = row.GetText("LockCaller");
    return true;
}

DS_CHECK_LOCK_STATUS_RETURN QVXDataStore::CheckLockStatus(QVXPatient* patient) const
{
    if (!IsOpened() || GetPatientDatabase() == nullptr)
    {
        QVX_DATASTORE_REPORT("DataStore has not been opened.");
        return DS_NOT_LOCKED;
    }
    if (patient == nullptr)
    {
        QVX_DATASTORE_REPORT("Patient has not been initialized.");
        return DS_NOT_LOCKED;
    }
    std::string station;
    std::string caller;
    if (!LockHolder(PatientKeyText(patient), station, caller))
        return DS_NOT_LOCKED;
    return !m_lockStation.empty() && station == m_lockStation ? DS_LOCKED_BY_THIS_WORKSTATION
                                                              : DS_LOCKED_BY_OTHER_WORKSTATION;
}
