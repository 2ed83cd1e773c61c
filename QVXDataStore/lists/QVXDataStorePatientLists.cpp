// The visit list of the main window (one row per visit, with its patient's
// columns) and the patient list drawn from the same tables.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"

#include "QVXPatientVisitCollection.h"
#include "QVXPatientsCollection.h"

#include <set>

namespace
{
// A patient never tested sorts before every last test, on either backend.
std::string NullsFirst(const std::string& column, bool descending)
{
    // The direction applies to the CASE as well, so descending order turns the whole list round:
    // "CASE WHEN Patient.LastTest IS NULL THEN 0 ELSE 1 END DESC, Patient.LastTest DESC" puts the
    // patients never tested last. Without the CASE, SQLite would treat NULL as the smallest value
    // and PostgreSQL as the largest.
    const char* direction = descending ? " DESC" : " ASC";
    return "CASE WHEN " + column + " IS NULL THEN 0 ELSE 1 END" + direction + ", " + column + direction;
}

// Text columns sort without regard to letter case, as names are looked
// for; the visits of one patient follow newest first.
std::string PatientVisitOrder(const QVXDbDialect& dialect, int32_t criterion, bool descending)
{
    const char* direction = descending ? " DESC" : " ASC";
    std::string order;
    switch (criterion)
    {
    case QVXPatientVisitCollection::SortByPatientGUID:
        order = std::string("Patient.PatientGUID") + direction;
        break;
    case QVXPatientVisitCollection::SortByLastTest:
        order = NullsFirst("Patient.LastTest", descending);
        break;
    case QVXPatientVisitCollection::SortByPatientLastName:
        order = dialect.OrderIgnoringCase("Patient.PatientLastName", descending);
        break;
    case QVXPatientVisitCollection::SortByPatientFirstName:
        order = dialect.OrderIgnoringCase("Patient.PatientFirstName", descending);
        break;
    case QVXPatientVisitCollection::SortByPatientMidName:
        order = dialect.OrderIgnoringCase("Patient.PatientMidName", descending);
        break;
    case QVXPatientVisitCollection::SortByVisitDateTime:
        // The visit time alone; the id only keeps equal times in a fixed
        // order from one page to the next.
        return std::string(" ORDER BY PatVisit.VisitDateTime") + direction +
               " NULLS LAST, PatVisit.PatVisitID" + direction;
    // An unknown criterion is reported and then sorted by patient number. This label has to stay
    // directly above that case for the fallthrough to reach it.
    default:
        QVX_DATASTORE_REPORT("Invalid sort criteria: %d.", criterion);
        [[fallthrough]];
    case QVXPatientVisitCollection::SortByPatientIDNum:
        order = dialect.OrderIgnoringCase("Patient.PatientIDNum", descending);
        break;
    }
    // This tail is newest first whichever direction the patient column takes. The visit id settles
    // equal times, so that pages cut by LIMIT and OFFSET neither repeat nor skip a visit while the
    // data stays the same.
    return " ORDER BY " + order + ", PatVisit.VisitDateTime DESC NULLS LAST, PatVisit.PatVisitID DESC";
}

// The patient's lock is kept in a table of its own; a patient nobody holds
// shows empty lock texts.
std::string PatientVisitStatement(const QVXDbDialect& dialect, int32_t criterion)
{
    // SQLite walks the tables in the order a CROSS JOIN names them: sorted
    // by a patient's column, it reads the patients in their index's order
    // and needs not sort every visit before the first page is ready.
    const bool patientsFirst = dialect.GetBackend() == QVXDbBackend::SQLite &&
                               criterion != QVXPatientVisitCollection::SortByVisitDateTime;
    // The aliases are the names ReadPatientVisit asks for, so both must change together;
    // LockCaller, for one, is read as LockUser. Either join drops patients without a visit, while
    // the LEFT JOIN keeps those without a lock. PostgreSQL accepts no ON clause after CROSS JOIN,
    // so that form must stay limited to SQLite.
    return std::string(
               "SELECT Patient.PatientGUID AS PatientGUID, Patient.PatientIDNum AS PatientIDNum, "
               "Patient.PatientLastName AS PatientLastName, Patient.PatientFirstName AS PatientFirstName, "
               "Patient.PatientMidName AS PatientMidName, PatVisit.VisitDateTime AS VisitDateTime, "
               "PatVisit.PatVisitID AS PatVisitID, PatVisit.DTXName AS DTXName, PatVisit.PatVisitGUID AS "
               "PatVisitGUID, Patient.UserData AS UserData, Patient.SexListID AS SexListID, "
               "Patient.RaceListID AS "
               "RaceListID, PatientLock.LockStation AS LockStation, PatientLock.LockCaller AS LockUser, "
               "Patient.Birthday AS Birthday, Patient.SyringeFlag AS SyringeFlag, Patient.LastTest AS "
               "LastTest "
               "FROM Patient") +
           (patientsFirst ? " CROSS JOIN" : " INNER JOIN") +
           " PatVisit ON Patient.PatientGUID = PatVisit.PatientGUID LEFT JOIN PatientLock ON "
           "PatientLock.PatientGUID = Patient.PatientGUID";
}

// Nothing is checked field by field; the caller asks the recordset once per row, after this
// returns, whether a read failed.
void ReadPatientVisit(const QVXDbRow& row, QVXPatientVisit& entry)
{
    entry.SetPatientIDNum(row.ReadText("PatientIDNum"));
    entry.SetPatientLastName(row.ReadText("PatientLastName"));
    entry.SetPatientFirstName(row.ReadText("PatientFirstName"));
    entry.SetPatientMidName(row.ReadText("PatientMidName"));
    entry.SetDTXName(row.ReadText("DTXName"));
    entry.SetPatVisitGUID(row.ReadText("PatVisitGUID"));
    entry.SetUserData(row.ReadText("UserData"));
    entry.SetLockStation(row.ReadText("LockStation"));
    entry.SetLockUser(row.ReadText("LockUser"));
    // Any non-zero flag becomes 1, so a stored 5 is read as 1.
    entry.SetSyringeFlag(row.ReadInt32("SyringeFlag") != 0 ? 1 : 0);
    entry.SetSexListID(row.ReadByte("SexListID"));
    entry.SetRaceListID(row.ReadByte("RaceListID"));
    entry.SetBirthday(row.ReadDateTime("Birthday"));
    entry.SetLastTest(row.ReadDateTime("LastTest"));
    entry.SetVisitDateTime(row.ReadDateTime("VisitDateTime"));
    entry.GetPatientGUID().SetKey(row.ReadText("PatientGUID"));
    entry.GetPatVisitID().SetKey(row.ReadInt32("PatVisitID"));
}

// The patient column a patient list sorts by.
const char* PatientSortColumn(int32_t criterion)
{
    // The names returned are fixed literals, so the caller can join them into its SQL. Visit time
    // has no column in Patient: that criterion ends in the default branch, is reported and sorts
    // by patient number.
    switch (criterion)
    {
    case QVXPatientVisitCollection::SortByPatientGUID:
        return "PatientGUID";
    case QVXPatientVisitCollection::SortByPatientIDNum:
        return "PatientIDNum";
    case QVXPatientVisitCollection::SortByLastTest:
        return "LastTest";
    case QVXPatientVisitCollection::SortByPatientLastName:
        return "PatientLastName";
    case QVXPatientVisitCollection::SortByPatientFirstName:
        return "PatientFirstName";
    case QVXPatientVisitCollection::SortByPatientMidName:
        return "PatientMidName";
    default:
        QVX_DATASTORE_REPORT("Invalid sort criteria: %d.", criterion);
        return "PatientIDNum";
    }
}
} // namespace

DS_LOAD_RETURN QVXDataStore::Load(QVXPatientVisitCollection* visits) const
{
    // A row count of -1 leaves out LIMIT and OFFSET, so every matching visit is loaded.
    return LoadPatientVisits(visits, 0, -1);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPatientVisitCollection* visits, int32_t firstRow, int32_t rowCount) const
{
    // Negative counts are stopped here because LoadPatientVisits would take them to mean the whole
    // list. A page of (100, 50) skips 100 rows and returns at most the next 50.
    if (firstRow < 0 || rowCount < 0)
    {
        QVX_DATASTORE_REPORT("Invalid visit list page: %d, %d.", firstRow, rowCount);
        return DS_LOAD_FAILURE;
    }
    return LoadPatientVisits(visits, firstRow, rowCount);
}

DS_LOAD_RETURN QVXDataStore::LoadPatientVisits(QVXPatientVisitCollection* visits, int32_t firstRow,
                                               int32_t rowCount) const
{
    if (visits == nullptr)
        return DS_LOAD_FAILURE;
    // Each failure with a message leaves through here, which marks the list as not existing and
    // keeps the text in m_lastError. The lambda uses visits unchecked, so the null test has to
    // come first. Rows appended before the failure stay in the list.
    const auto failed = [this, visits](const std::string& problem)
    {
        visits->SetExists(false);
        m_lastError = QVXFormat("Error loading patient visit collection:\n%s", problem.c_str());
        QVX_DATASTORE_REPORT("%s", m_lastError.c_str());
        return DS_LOAD_FAILURE;
    };
    if (m_patientDatabase == nullptr)
        return failed("The database is not open.");

    const QVXDbDialect& dialect = m_patientDatabase->GetDialect();
    const int32_t criterion = visits->GetSort().GetCriteria();
    std::string sql = PatientVisitStatement(dialect, criterion);
    std::vector<QVXDbValue> parameters;
    // Each filter adds its text and its parameter in the same step, since the placeholders are
    // filled by position.
    std::string condition;
    if (visits->GetReviewStatusFilter() != 0)
    {
        condition += " AND PatVisit.ReviewStatusID = ?";
        parameters.push_back(QVXDbValue::Int32(visits->GetReviewStatusFilter()));
    }
    if (QVXIsKeySet(visits->GetSiteFilter()))
    {
        condition += " AND PatVisit.SiteGUID = ?";
        parameters.push_back(QVXDbValue::Text(visits->GetSiteFilter().GetKey()));
    }
    // Every condition starts with " AND"; cutting those four characters off the first gives "
    // WHERE PatVisit.ReviewStatusID = ?", and a site filter after it keeps its own AND.
    if (!condition.empty())
        sql += " WHERE" + condition.substr(4);
    sql += PatientVisitOrder(dialect, criterion, visits->GetSort().IsDescending());
    if (rowCount >= 0)
    {
        // The offset is the last placeholder in the statement, so its value must be added after
        // those of the filters.
        sql += dialect.Limit(rowCount) + " OFFSET ?";
        parameters.push_back(QVXDbValue::Int32(firstRow));
    }

    QVXRecordset rows(*m_patientDatabase);
    if (!rows.Open(sql, parameters))
        return failed(rows.GetLastError());
    // Standing before the first and after the last row at once means no rows: no match, or a page
    // beyond the end. The caller gets a failure, but nothing is reported and m_lastError keeps its
    // earlier text.
    if (rows.IsBOF() && rows.IsEOF())
    {
        visits->SetExists(false);
        return DS_LOAD_FAILURE;
    }
    while (!rows.IsEOF())
    {
        QVXPatientVisit entry;
        entry.Clear();
        ReadPatientVisit(rows, entry);
        // Checked before the append, so a row that was read only in part never enters the list.
        if (rows.Failed())
            return failed(rows.GetLastError());
        entry.SetExists(true);
        visits->Append(entry);
        // False here is a read error, not the end of the rows; the end shows in IsEOF.
        if (!rows.MoveNext())
            return failed(rows.GetLastError());
    }
    visits->SetExists(true);
    visits->SetModified(false);
    return DS_LOAD_SUCCESS;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPatientsCollection* patients) const
{
    if (patients == nullptr)
        return DS_LOAD_FAILURE;
    // With a filter the patients are drawn from their visits; without one they come straight from
    // table Patient, which also lists those who have no visit.
    if (patients->GetReviewStatusFilter() != 0 || QVXIsKeySet(patients->GetSiteFilter()))
        return LoadPatientsCollectionWithFilter(patients);
    return LoadPatientsCollectionWithoutFilter(patients);
}

DS_LOAD_RETURN QVXDataStore::LoadPatientsCollectionWithoutFilter(QVXPatientsCollection* patients) const
{
    if (patients == nullptr)
        return DS_LOAD_FAILURE;
    const QVXDbDialect dialect = PatientDialect(*this);
    const std::string column = PatientSortColumn(patients->GetSort().GetCriteria());
    const bool descending = patients->GetSort().IsDescending();
    // The comparison is by content because column is a std::string; with two char pointers it
    // would compare addresses. LastTest is the one column that can't be ordered as text and needs
    // its NULLs placed.
    const bool isText = column != "LastTest";
    QVXCollectionLoad<QVXPatient> load;
    // The closing PatientGUID gives patients with equal sort values a fixed order; it is ascending
    // in both directions.
    load.sql =
        "SELECT Patient.*, PatientLock.LockStation AS LockStation, PatientLock.LockCaller AS LockUser "
        "FROM Patient LEFT JOIN PatientLock ON PatientLock.PatientGUID = Patient.PatientGUID ORDER BY " +
        (isText ? dialect.OrderIgnoringCase("Patient." + column, descending)
                : NullsFirst("Patient." + column, descending)) +
        ", Patient.PatientGUID";
    load.markItemsExisting = true;
    load.readRow = [](const QVXDbRow& row, QVXPatient& patient)
    {
        patient.SetIDNumber(row.ReadText("PatientIDNum"));
        patient.SetLastName(row.ReadText("PatientLastName"));
        patient.SetFirstName(row.ReadText("PatientFirstName"));
        patient.SetMiddleName(row.ReadText("PatientMidName"));
        patient.SetUserData(row.ReadText("UserData"));
        patient.SetLockStation(row.ReadText("LockStation"));
        patient.SetLockUser(row.ReadText("LockUser"));
        patient.SetLastTest(row.ReadDateTime("LastTest"));
        patient.GetKey().SetKey(row.ReadText("PatientGUID"));
        patient.SetSexListID(row.ReadByte("SexListID"));
        patient.SetRaceListID(row.ReadByte("RaceListID"));
        patient.SetBirthday(row.ReadDateTime("Birthday"));
        patient.SetSyringeFlag(row.ReadInt32("SyringeFlag") != 0 ? 1 : 0);
        // A patient without a study keeps the study key untouched instead of having it set from a
        // NULL column. The filtered list does not fill this key, as the visit statement doesn't
        // select StudyGUID.
        if (!row.IsFieldNull("StudyGUID"))
            patient.GetStudyKey().SetKey(row.ReadText("StudyGUID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *patients, load);
}

DS_LOAD_RETURN QVXDataStore::LoadPatientsCollectionWithFilter(QVXPatientsCollection* patients) const
{
    if (patients == nullptr)
        return DS_LOAD_FAILURE;
    QVXPatientVisitCollection visits;
    visits.SetReviewStatusFilter(patients->GetReviewStatusFilter());
    visits.SetSiteFilter(patients->GetSiteFilter());
    // The sort goes along with the filters because the patients keep the order of the visits.
    // Sorted by visit time, descending, a patient stands where the newest matching visit stands.
    visits.GetSort() = patients->GetSort();
    // No matching visit also ends here, as the visit load counts an empty result as a failure; the
    // patients passed in are then left unchanged.
    if (Load(&visits) != DS_LOAD_SUCCESS)
        return DS_LOAD_FAILURE;
    // Byte for byte: two patients with one number, or both without one, are
    // listed once, as the first of them.
    std::set<std::string> taken;
    for (const QVXPatientVisit& entry : visits.GetItems())
    {
        // insert returns false in second for a number already taken. Numbers A1, B2, A1 give the
        // patients A1 and B2, whereas a1 and A1 count as two.
        if (!taken.insert(entry.GetPatientIDNum()).second)
            continue;
        QVXPatient patient;
        patient.Clear();
        patient.SetIDNumber(entry.GetPatientIDNum());
        patient.SetLastName(entry.GetPatientLastName());
        patient.SetFirstName(entry.GetPatientFirstName());
        patient.SetMiddleName(entry.GetPatientMidName());
        patient.SetUserData(entry.GetUserData());
        patient.SetLockStation(entry.GetLockStation());
        patient.SetLockUser(entry.GetLockUser());
        patient.SetSexListID(entry.GetSexListID());
        patient.SetRaceListID(entry.GetRaceListID());
        patient.SetBirthday(entry.GetBirthday());
        patient.SetSyringeFlag(entry.GetSyringeFlag());
        patient.SetLastTest(entry.GetLastTest());
        patient.SetKey(entry.GetPatientGUID());
        // Set by hand for each patient; the unfiltered load asks for the same through
        // markItemsExisting.
        patient.SetExists(true);
        patients->Append(patient);
    }
    return DS_LOAD_SUCCESS;
}
