// Patients and patient files: loads, stores and the proficiency-test code
// check.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXVisitsCollection.h"

#include <algorithm>

namespace
{
// The lock holder lives in PatientLock; LockCaller is what the holder's
// caller gave, shown as the lock user.
const char* const patientColumns = "Patient.PatientGUID, PatientIDNum, PatientLastName, PatientFirstName, "
                                   "PatientMidName, UserData, SexListID, Birthday, SyringeFlag, RaceListID, "
                                   "StudyGUID";
// The leading comma lets this string follow patientColumns directly. LastTest is a Patient column
// but stands here, so a load without the lock does not fetch it either.
const char* const lockColumns = ", LastTest, PatientLock.LockUser, PatientLock.LockStation";
// The left join keeps a patient who has no PatientLock row. Both sides of it carry a PatientGUID,
// which is why the column lists and the ORDER BY in Load name the table for that column.
const char* const lockJoin =
    " LEFT JOIN (SELECT PatientGUID, LockStation, LockCaller AS LockUser FROM PatientLock) "
    "PatientLock ON PatientLock.PatientGUID = Patient.PatientGUID";

// The OLE date-time 0.0, which a patient without a last test shows.
const QVXOleDateTime zeroDateTime(1899, 12, 30, 0, 0, 0);

QVXDbValue KeyOrNull(const QVXStoreKey& key)
{
    return QVXKeyValue(key, QVXKeyKind::GUID);
}

// The flag has to be the one the SELECT was built with: LockStation, LockUser and LastTest are in
// the row only when the lock columns were asked for.
void ReadPatient(const QVXDbRow& row, QVXPatient& patient, bool withLock)
{
    QVXStoreKey key;
    key.SetKey(row.ReadText("PatientGUID"));
    patient.SetKey(key);
    patient.SetIDNumber(row.ReadText("PatientIDNum"));
    patient.SetLastName(row.ReadText("PatientLastName"));
    patient.SetFirstName(row.ReadText("PatientFirstName"));
    patient.SetMiddleName(row.ReadText("PatientMidName"));
    patient.SetUserData(row.ReadText("UserData"));
    patient.SetSexListID(row.ReadByte("SexListID"));
    patient.SetRaceListID(row.ReadByte("RaceListID"));
    patient.SetBirthday(row.ReadDateTime("Birthday"));
    // The key starts unset and is handed over even when the column is NULL, so a reused patient
    // object does not keep the study of the patient it held before.
    QVXStoreKey studyKey;
    if (!row.IsFieldNull("StudyGUID"))
        studyKey.SetKey(row.ReadText("StudyGUID"));
    patient.SetStudyKey(studyKey);
    patient.SetSyringeFlag(row.ReadInt32("SyringeFlag"));
    // Without the lock, the lock station, the lock user and the last test keep whatever the object
    // already had.
    if (!withLock)
        return;
    patient.SetLockStation(row.ReadText("LockStation"));
    patient.SetLockUser(row.ReadText("LockUser"));
    const QVXOleDateTime lastTest = row.ReadDateTime("LastTest");
    patient.SetLastTest(lastTest.GetStatus() == QVXOleDateTime::Status::Valid ? lastTest : zeroDateTime);
}

// A date-time that is not valid is stored as NULL.
QVXDbValue DateTimeOrNull(const QVXOleDateTime& time)
{
    return time.GetStatus() == QVXOleDateTime::Status::Valid ? QVXDbValue::DateTime(time)
                                                             : QVXDbValue::Null();
}

// Sets the fields of the Patient row except its key, which the store description names on its own.
// The lock user and lock station belong to PatientLock and are not written with the patient.
void WritePatient(QVXRecordset& row, const QVXPatient& patient)
{
    row.SetText("PatientFirstName", patient.GetFirstName());
    row.SetText("PatientLastName", patient.GetLastName());
    row.SetText("PatientMidName", patient.GetMiddleName());
    row.SetText("UserData", patient.GetUserData());
    row.SetValue("Birthday", DateTimeOrNull(patient.GetBirthday()));
    row.SetInt32("SyringeFlag", patient.GetSyringeFlag());
    row.SetInt32("SexListID", patient.GetSexListID());
    row.SetValue("LastTest", DateTimeOrNull(patient.GetLastTest()));
    row.SetInt32("RaceListID", patient.GetRaceListID());
    row.SetText("PatientIDNum", patient.GetIDNumber());
    row.SetValue("StudyGUID", KeyOrNull(patient.GetStudyKey()));
}
} // namespace

// Looks the patient up by ID number or, when that is empty, by key, and fills the same object. A
// withoutLock of 0 means that the lock columns are loaded too.
DS_LOAD_RETURN QVXDataStore::Load(QVXPatient* patient, int withoutLock) const
{
    if (patient == nullptr)
    {
        QVX_DATASTORE_REPORT("Patient object does not exist.");
        return DS_LOAD_FAILURE;
    }
    const bool withLock = withoutLock == 0;
    std::string sql = std::string("SELECT ") + patientColumns + (withLock ? lockColumns : "") +
                      " FROM Patient" + (withLock ? lockJoin : "");
    QVXDbValue lookUp;
    // The ID number wins over the key: a patient carrying both is searched by number alone. A
    // caller who wants the look-up by key has to leave the number empty.
    if (!patient->GetIDNumber().empty())
    {
        sql += " WHERE PatientIDNum = ?";
        lookUp = QVXDbValue::Text(patient->GetIDNumber());
    }
    else
    {
        sql += " WHERE Patient.PatientGUID = ?";
        lookUp = KeyOrNull(patient->GetKey());
    }
    // The same number twice (which the editors refuse) loads the oldest key
    // the same way every time.
    sql += " ORDER BY Patient.PatientGUID";
    // The row reader captures withLock by value, so it reads exactly the columns that the SQL
    // above selected.
    QVXObjectLoad<QVXPatient> load{sql,
                                   {lookUp},
                                   [withLock](const QVXDbRow& row, QVXPatient& object)
                                   { ReadPatient(row, object, withLock); },
                                   {}};
    return QVXLoadProtocol::LoadObject(*this, GetPatientDatabase(), patient->GetKey(), *patient, load);
}

// Loads the patient first and then the patient's visits, because the visits are selected by the
// patient's key. The visits get their own rows here, not their test data.
DS_LOAD_RETURN QVXDataStore::Load(QVXPatientFile* file) const
{
    if (file == nullptr)
    {
        QVX_DATASTORE_REPORT("PatientFile object does not exist.");
        return DS_LOAD_FAILURE;
    }
    QVXPatient& patient = file->GetPatient();
    // The clear comes before the key and the number are set, since these two are what the patient
    // load below searches with.
    patient.Clear();
    patient.SetKey(file->GetKey());
    patient.SetIDNumber(file->GetPatientIDNumber());
    if (Load(&patient, 0) != DS_LOAD_SUCCESS)
    {
        file->SetExists(false);
        return DS_LOAD_FAILURE;
    }
    // When the look-up went by ID number, the file may have had another key or none; the loaded
    // patient's key is the one the visits are fetched with.
    file->SetKey(patient.GetKey());
    QVXVisitsCollection& visits = file->GetVisits();
    visits.Clear();
    visits.SetOwnerKey(patient.GetKey());
    // The visits collection load passes this pointer on to each visit, so it is set before that
    // load runs.
    visits.SetPatient(&patient);
    Load(&visits);
    file->SetExists(true);
    file->SetModified(false);
    return DS_LOAD_SUCCESS;
}

// Answers true when a visit of a different patient has the same code and lot number and is not
// more than twenty days older than the reference time. False is also the answer without a database
// or patient and after a failed query.
bool QVXDataStore::PTCodeHasBeenUsedByAnotherPatient(const std::string& code, const std::string& lotNumber,
                                                     const QVXPatient* patient,
                                                     const QVXOleDateTime& referenceTime) const
{
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr || patient == nullptr)
        return false;
    // The code is kept in QRSPTCode; the check compares the code as stored.
    QVXRecordset rows(*database);
    if (!rows.Open("SELECT VisitDateTime, QRSPTLotNumber, PatientGUID FROM PatVisit WHERE QRSPTCode = ? "
                   "ORDER BY VisitDateTime DESC NULLS LAST",
                   {QVXDbValue::Text(code)}))
    {
        ReportDatabaseError(rows.GetLastError());
        return false;
    }
    const std::string patientKey = patient->GetKey().GetKey();
    // This is 1,728,000 seconds. A visit exactly that much older still counts; one second more and
    // it is passed over.
    constexpr long long twentyDays = 20LL * 24 * 60 * 60;
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        const QVXOleDateTime visitTime = rows.ReadDateTime("VisitDateTime");
        // A reference time that is not valid makes the loop skip each row, so the answer is then
        // false.
        if (visitTime.GetStatus() != QVXOleDateTime::Status::Valid ||
            referenceTime.GetStatus() != QVXOleDateTime::Status::Valid)
            continue;
        // The difference is signed: a visit later than the reference time gives a negative number,
        // which is below the limit, so that visit counts as well.
        const long long secondsBefore = (referenceTime.ToSysSeconds() - visitTime.ToSysSeconds()).count();
        if (secondsBefore > twentyDays)
            continue;
        if (rows.ReadText("QRSPTLotNumber") == lotNumber && rows.ReadText("PatientGUID") != patientKey)
            return true;
    }
    if (rows.Failed())
        ReportDatabaseError(rows.GetLastError());
    return false;
}

DS_STORE_RETURN QVXDataStore::Store(QVXPatient* patient) const
{
    if (!CanStore(*this, patient, "Patient object does not exist.", "Data Store is not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXPatient> description;
    description.table = "Patient";
    description.keyColumn = "PatientGUID";
    description.keyKind = QVXKeyKind::GUID;
    description.notFoundCode = DS_STORE_PATIENT_NOT_FOUND;
    description.key = [](QVXPatient& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = WritePatient;
    // Only a demographics change moves the stamp, so other patient stores leave the time that
    // GetPatientDemographicsLastModified returns as it was.
    if (patient->GetDemographicsChanged())
        description.stampTables = {patientDemographicsStamp};
    const DS_STORE_RETURN result =
        QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *patient, description);
    // After a failed store the flag stays set, and the next attempt stamps again.
    if (result == DS_STORE_SUCCESS)
        patient->SetDemographicsChanged(false);
    return result;
}

// Stores the patient, deletes the rows of removed visits and stores the modified visits in one
// transaction. The patient goes first because the visit rows refer to its key. Each failure after
// the transaction has begun also puts the objects in memory back.
DS_STORE_RETURN QVXDataStore::Store(QVXPatientFile* file) const
{
    if (!CanStore(*this, file, "PatientFile object does not exist.", "DataStore not open."))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *GetPatientDatabase();
    QVXPatient& patient = file->GetPatient();
    QVXVisitsCollection& visits = file->GetVisits();
    // What the file held, put back when the store does not succeed.
    const QVXPatient patientCopy(patient);
    const QVXVisitsCollection visitsCopy(visits);
    const bool fileExisted = file->Exists();
    // The qualified call reads the flag of the base class itself and bypasses an override in the
    // file class, as this single value is what restore sets again.
    const bool fileModified = file->QVXDomainObject::IsModified();
    const auto restore = [&]
    {
        patient = patientCopy;
        visits = visitsCopy;
        // The visits just copied back have to point at the patient inside this file, so each one
        // is linked to it again.
        for (int index = 0; index < visits.GetCount(); ++index)
            visits.GetItemAs(index)->SetPatient(&patient);
        visits.SetPatient(&patient);
        file->SetExists(fileExisted);
        file->SetModified(fileModified);
    };
    QVXDbTransaction transaction(database);
    if (!transaction.IsActive())
    {
        ReportDatabaseError(database.GetLastError());
        return DS_STORE_FAILURE;
    }
    if (patient.IsModified())
    {
        const DS_STORE_RETURN result = Store(&patient);
        if (result != DS_STORE_SUCCESS)
        {
            transaction.Rollback();
            restore();
            return result;
        }
    }
    if (visits.IsModified())
    {
        // Visits taken out of the file go, with everything of theirs.
        std::vector<int32_t> removed;
        {
            // The ids are collected first, and the recordset goes out of scope before the first
            // DELETE, so no row is removed while the query is still being read.
            QVXRecordset rows(database);
            if (!rows.Open("SELECT PatVisitID FROM PatVisit WHERE PatientGUID = ? ORDER BY PatVisitID",
                           {KeyOrNull(patient.GetKey())}))
            {
                // The message is fetched before the rollback, which works on the same connection
                // and could replace it.
                const std::string message = rows.GetLastError();
                transaction.Rollback();
                restore();
                ReportDatabaseError(message);
                return DS_STORE_FAILURE;
            }
            for (; !rows.IsEOF(); rows.MoveNext())
            {
                // With rows 4, 7 and 9 in the table and visits 4 and 9 in the file, only 7 ends up
                // in the removed list.
                const int32_t id = rows.GetInt32("PatVisitID");
                bool kept = false;
                for (int index = 0; index < visits.GetCount() && !kept; ++index)
                {
                    const QVXVisit* visit = visits.GetItemAs(index);
                    // A new visit has no key yet and so cannot stand for an existing row.
                    kept = visit != nullptr && QVXIsKeySet(visit->GetKey()) &&
                           visit->GetKey().GetLongKey() == id;
                }
                if (!kept)
                    removed.push_back(id);
            }
        }
        for (int32_t id : removed)
        {
            if (!database.Execute("DELETE FROM PatVisit WHERE PatVisitID = ?", {QVXDbValue::Int32(id)}))
            {
                const std::string message = database.GetLastError();
                transaction.Rollback();
                restore();
                ReportDatabaseError(message);
                return DS_STORE_FAILURE;
            }
        }
        for (int index = 0; index < visits.GetCount(); ++index)
        {
            QVXVisit* visit = visits.GetItemAs(index);
            if (visit == nullptr || !visit->IsModified())
                continue;
            // WriteVisit sets PatientGUID only for a visit that knows its patient, so a visit
            // added without one is linked before it is stored.
            if (visit->GetPatient() == nullptr)
                visit->SetPatient(&patient);
            const DS_STORE_RETURN result = Store(visit);
            if (result != DS_STORE_SUCCESS)
            {
                transaction.Rollback();
                restore();
                return result;
            }
        }
        visits.SetModified(false);
    }
    if (!transaction.Commit())
    {
        const std::string message = database.GetLastError();
        restore();
        ReportDatabaseError(message);
        return DS_STORE_FAILURE;
    }
    // The file's own flags change only after the commit; until then a failure could still undo the
    // rows.
    file->SetModified(false);
    file->SetExists(true);
    return DS_STORE_SUCCESS;
}

// A time that is not valid leaves the fields untouched, so the caller has to fill them beforehand
// if it reads them regardless.
void QVXDataStore::OleToStruct(const QVXOleDateTime& time, TIMESTAMP_STRUCT& fields)
{
    if (time.GetStatus() == QVXOleDateTime::Status::Valid)
        fields = QVXDbValue::DateTime(time).GetDateTime();
}

// The time is replaced in either case; the result, 1 or 0, tells whether the fields made a valid
// date-time. The fraction of a second is not carried over.
int QVXDataStore::StructToOle(const TIMESTAMP_STRUCT& fields, QVXOleDateTime& time)
{
    time = QVXOleDateTime(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
    return time.GetStatus() == QVXOleDateTime::Status::Valid ? 1 : 0;
}
