/*
 * Exercises storing and loading of patients, patient files and visits through one data store
 * object, checking both the objects that come back and the rows left in the tables. Most cases
 * follow one path: build an object with the fixture's helpers, store it so that it gains a key,
 * then load a fresh object by that key or count rows directly. The store reports through return
 * codes and through flags on the objects (exists, modified), so the cases check both. The
 * parameterized cases run per backend, while the date-time conversion case is a plain test that
 * needs no database.
 */
#include "QVXDataStore.h"
#include "QVXLoadProtocol.h"

#include "QVXCapturedReports.h"
#include "QVXPatient.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPatientFile.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Midnight on 30 December 1899 is day 0.0 of the OLE date scale. It is a real date-time, unlike a
// default-constructed one, whose status is Null.
const QVXOleDateTime zeroDateTime(1899, 12, 30, 0, 0, 0);

class QVXDataStorePatientsTest : public QVXPatientDataStoreTest
{
protected:
    // Gives each demographic field a value of its own, so a column that is dropped or swapped
    // shows up in a comparison. No key is set: the first store has to supply it.
    static QVXPatient MakePatient(const std::string& idNumber)
    {
        QVXPatient patient;
        patient.SetIDNumber(idNumber);
        patient.SetLastName("Lindqvist");
        patient.SetFirstName("Maren");
        patient.SetMiddleName("T");
        patient.SetUserData("bed 4");
        patient.SetBirthday(QVXOleDateTime(1961, 5, 17, 0, 0, 0));
        patient.SetLastTest(QVXOleDateTime(2024, 3, 2, 14, 5, 9));
        patient.SetSexListID(2);
        patient.SetRaceListID(3);
        patient.SetSyringeFlag(1);
        QVXStoreKey study;
        study.SetKey("{5D1F0C3A-1111-4222-8333-944455556666}");
        patient.SetStudyKey(study);
        return patient;
    }

    // Takes the patient by value, so the key and flags set by the store land in the copy that is
    // returned, and callers must go on with that result. The check is EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    QVXPatient StoreNew(QVXPatient patient)
    {
        EXPECT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return patient;
    }

    // A patient object that asks for the row by key alone.
    static QVXPatient ByKey(const QVXStoreKey& key)
    {
        QVXPatient patient;
        // The ID number stays empty on purpose: when one is set, it takes part in the search and
        // can override the key.
        patient.SetKey(key);
        return patient;
    }

    // Leaves out the last test and the lock holder, because whether those are read depends on the
    // second argument of Load.
    static void ExpectSameDemographics(const QVXPatient& loaded, const QVXPatient& stored)
    {
        EXPECT_EQ(loaded.GetKey().GetKey(), stored.GetKey().GetKey());
        EXPECT_EQ(loaded.GetIDNumber(), stored.GetIDNumber());
        EXPECT_EQ(loaded.GetLastName(), stored.GetLastName());
        EXPECT_EQ(loaded.GetFirstName(), stored.GetFirstName());
        EXPECT_EQ(loaded.GetMiddleName(), stored.GetMiddleName());
        EXPECT_EQ(loaded.GetUserData(), stored.GetUserData());
        EXPECT_EQ(loaded.GetBirthday(), stored.GetBirthday());
        EXPECT_EQ(loaded.GetSexListID(), stored.GetSexListID());
        EXPECT_EQ(loaded.GetRaceListID(), stored.GetRaceListID());
        EXPECT_EQ(loaded.GetSyringeFlag(), stored.GetSyringeFlag());
        EXPECT_EQ(loaded.GetStudyKey().GetKey(), stored.GetStudyKey().GetKey());
    }

    // Links the visit to the patient by pointer, so the patient must already be stored and have
    // its key. Returns the numeric key that the store wrote into the local visit.
    int32_t StoreVisit(QVXPatient& patient, const QVXOleDateTime& time, const std::string& lotNumber = "",
                       const std::string& code = "")
    {
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(time);
        visit.SetQRSPTCode(code);
        visit.SetQRSPTLotNumber(lotNumber);
        EXPECT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return visit.GetKey().GetLongKey();
    }
};
} // namespace

TEST_P(QVXDataStorePatientsTest, APatientRoundTripsAndASecondStoreUpdatesTheSameRow)
{
    QVXPatient stored = StoreNew(MakePatient("P-100"));
    // A braced GUID as text: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(stored.GetKey().GetKey().size(), 38u);
    EXPECT_TRUE(stored.Exists());
    EXPECT_FALSE(stored.IsModified());

    QVXPatient loaded = ByKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded, 0), DS_LOAD_SUCCESS);
    ExpectSameDemographics(loaded, stored);
    EXPECT_EQ(loaded.GetLastTest(), stored.GetLastTest());
    EXPECT_TRUE(loaded.Exists());
    EXPECT_FALSE(loaded.IsModified());

    // A cleared birthday and last test are stored as NULL; a NULL last test
    // reads as the date-time 0.0, a NULL birthday as no date.
    stored.SetBirthday(QVXOleDateTime());
    stored.SetLastTest(QVXOleDateTime());
    stored.SetStudyKey(QVXStoreKey());
    stored.SetLastName("Lindqvist-Berg");
    ASSERT_EQ(m_dataStore.Store(&stored), DS_STORE_SUCCESS);
    // Still one row, so the second store updated the first row by its key instead of inserting
    // another.
    EXPECT_EQ(CountRows("Patient"), 1);
    EXPECT_EQ(CountRows("Patient", " WHERE Birthday IS NULL AND LastTest IS NULL AND StudyGUID IS NULL"), 1);
    // Starting again from a fresh object keeps values of the first load from passing for loaded
    // ones.
    loaded = ByKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(loaded.GetLastName(), "Lindqvist-Berg");
    EXPECT_EQ(loaded.GetBirthday().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(loaded.GetLastTest(), zeroDateTime);
    EXPECT_FALSE(QVXIsKeySet(loaded.GetStudyKey()));
}

TEST_P(QVXDataStorePatientsTest, APatientIsFoundByNumberWhenItHasOneAndNeverWithoutAKey)
{
    const QVXPatient first = StoreNew(MakePatient("P-1"));
    const QVXPatient second = StoreNew(MakePatient("P-2"));

    // The key belongs to P-2 and the number to P-1. The load returns the key of P-1, so the number
    // wins over the key.
    QVXPatient byNumber = ByKey(second.GetKey());
    byNumber.SetIDNumber("P-1");
    ASSERT_EQ(m_dataStore.Load(&byNumber, 1), DS_LOAD_SUCCESS);
    EXPECT_EQ(byNumber.GetKey().GetKey(), first.GetKey().GetKey());

    QVXPatient withoutKey;
    withoutKey.SetIDNumber("P-1");
    // Set beforehand so that the check below proves the failed load clears the flag. The number
    // matches a stored row, yet without a key the load is refused.
    withoutKey.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&withoutKey, 0), DS_LOAD_FAILURE);
    EXPECT_FALSE(withoutKey.Exists());

    // A number that matches nothing is not followed by a second try with the key, although this
    // key is valid.
    QVXPatient unknown = ByKey(first.GetKey());
    unknown.SetIDNumber("P-404");
    EXPECT_EQ(m_dataStore.Load(&unknown, 0), DS_LOAD_FAILURE);
    EXPECT_FALSE(unknown.Exists());
}

TEST_P(QVXDataStorePatientsTest, TheLockHolderAndLastTestAreReadOnlyWhenAskedFor)
{
    const QVXPatient stored = StoreNew(MakePatient("P-7"));
    Run("INSERT INTO PatientLock (PatientGUID, LockStation, LockCaller) VALUES ('" +
        stored.GetKey().GetKey() + "', '{STATION}', 'Dr. Ames')");

    QVXPatient withLock = ByKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&withLock, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(withLock.GetLockStation(), "{STATION}");
    EXPECT_EQ(withLock.GetLockUser(), "Dr. Ames");

    // The fields are filled with values that differ from the stored ones, so a load with 1 as
    // second argument must leave them alone to pass. With 0, as above, the lock holder is read.
    QVXPatient withoutLock = ByKey(stored.GetKey());
    withoutLock.SetLockStation("kept");
    withoutLock.SetLockUser("kept too");
    const QVXOleDateTime keptTime(2020, 1, 1, 0, 0, 0);
    withoutLock.SetLastTest(keptTime);
    ASSERT_EQ(m_dataStore.Load(&withoutLock, 1), DS_LOAD_SUCCESS);
    ExpectSameDemographics(withoutLock, stored);
    EXPECT_EQ(withoutLock.GetLockStation(), "kept");
    EXPECT_EQ(withoutLock.GetLockUser(), "kept too");
    EXPECT_EQ(withoutLock.GetLastTest(), keptTime);
}

TEST_P(QVXDataStorePatientsTest, AnExistingPatientWithoutItsRowIsNotFoundAndStaysAsItWas)
{
    QVXPatient stored = StoreNew(MakePatient("P-8"));
    stored.SetLastName("Changed");
    stored.SetModified(true);
    // Removes the row behind the object's back. The object still counts as existing, so its store
    // finds no row to update and must not insert one.
    ASSERT_TRUE(Database().Execute("DELETE FROM Patient"));
    EXPECT_EQ(m_dataStore.Store(&stored), DS_STORE_PATIENT_NOT_FOUND);
    EXPECT_EQ(stored.GetLastName(), "Changed");
    EXPECT_TRUE(stored.IsModified());
    EXPECT_EQ(CountRows("Patient"), 0);

    // Marked as existing but without a key: this too is reported as not found, and no key is made
    // up for it.
    QVXPatient unsetKey = MakePatient("P-9");
    unsetKey.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&unsetKey), DS_STORE_PATIENT_NOT_FOUND);
    EXPECT_FALSE(QVXIsKeySet(unsetKey.GetKey()));
}

TEST_P(QVXDataStorePatientsTest, AChangeOfDemographicsStampsThemAndIsThenForgotten)
{
    AgeStamps({"PatientDemographics"});
    QVXPatient patient = StoreNew(MakePatient("P-10"));
    // Inserting a new patient leaves the aged stamp alone; the store further down, with the
    // changed flag set, renews it and clears the flag in the caller's object.
    EXPECT_FALSE(Restamped("PatientDemographics"));
    patient.SetDemographicsChanged(true);
    patient.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS);
    EXPECT_TRUE(Restamped("PatientDemographics"));
    EXPECT_FALSE(patient.GetDemographicsChanged());
}

TEST_P(QVXDataStorePatientsTest, APatientFileLoadsItsPatientAndItsVisitsNewestFirst)
{
    QVXPatient patient = StoreNew(MakePatient("P-20"));
    // Stored as oldest, newest, middle, so neither the order of insertion nor its reverse gives
    // the expected newest, middle, oldest.
    const int32_t older = StoreVisit(patient, QVXOleDateTime(2023, 1, 5, 9, 0, 0));
    const int32_t newer = StoreVisit(patient, QVXOleDateTime(2024, 6, 1, 9, 0, 0));
    const int32_t middle = StoreVisit(patient, QVXOleDateTime(2023, 7, 9, 9, 0, 0));

    QVXPatientFile file;
    file.SetPatientIDNumber("P-20");
    file.SetKey(patient.GetKey());
    ASSERT_EQ(m_dataStore.Load(&file), DS_LOAD_SUCCESS);
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetPatient().GetLastName(), "Lindqvist");
    const QVXVisitsCollection& visits = file.GetVisits();
    ASSERT_EQ(visits.GetCount(), 3);
    EXPECT_EQ(visits.GetItemAs(0)->GetKey().GetLongKey(), newer);
    EXPECT_EQ(visits.GetItemAs(1)->GetKey().GetLongKey(), middle);
    EXPECT_EQ(visits.GetItemAs(2)->GetKey().GetLongKey(), older);
    // Loaded visits point at the patient inside the file, not at a copy, so those pointers are
    // good only as long as the file lives.
    EXPECT_EQ(visits.GetItemAs(0)->GetPatient(), &file.GetPatient());
    EXPECT_TRUE(visits.Exists());
    EXPECT_FALSE(file.IsModified());
}

TEST_P(QVXDataStorePatientsTest, AFileWithoutVisitsLoadsAndAFileWithoutItsPatientDoesNot)
{
    const QVXPatient patient = StoreNew(MakePatient("P-21"));
    QVXPatientFile file;
    file.SetKey(patient.GetKey());
    ASSERT_EQ(m_dataStore.Load(&file), DS_LOAD_SUCCESS);
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetVisits().GetCount(), 0);
    // An empty collection counts as not existing, though the file around it loaded successfully.
    EXPECT_FALSE(file.GetVisits().Exists());

    QVXPatientFile missing;
    QVXStoreKey key;
    // Well formed but belonging to no row, so the load fails for want of the patient and not
    // because the key is unset.
    key.SetKey("{00000000-0000-4000-8000-0000000000AB}");
    missing.SetKey(key);
    missing.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&missing), DS_LOAD_FAILURE);
    EXPECT_FALSE(missing.Exists());
}

TEST_P(QVXDataStorePatientsTest, AStoredFileLosesTheVisitsTakenOutOfItWithEverythingOfTheirs)
{
    QVXPatient patient = StoreNew(MakePatient("P-30"));
    const int32_t kept = StoreVisit(patient, QVXOleDateTime(2023, 1, 5, 9, 0, 0));
    const int32_t removed = StoreVisit(patient, QVXOleDateTime(2024, 1, 5, 9, 0, 0));
    // A dependent row for the visit about to be removed; it has to disappear together with the
    // visit.
    Run("INSERT INTO VisitLogEntry (PatVisitID, VisitLogEntryText) VALUES (" + std::to_string(removed) +
        ", 'note')");

    QVXPatientFile file;
    file.SetKey(patient.GetKey());
    ASSERT_EQ(m_dataStore.Load(&file), DS_LOAD_SUCCESS);
    QVXVisitsCollection& visits = file.GetVisits();
    ASSERT_EQ(visits.GetItemAs(0)->GetKey().GetLongKey(), removed);
    // Remove works on the current index. Newest first puts the 2024 visit at 0, and once it is
    // gone the kept 2023 visit moves up to 0, which is why the next lines address index 0 again.
    visits.SetCurrentIndex(0);
    visits.Remove();
    visits.GetItemAs(0)->SetRoom("Lab 2");
    visits.GetItemAs(0)->SetModified(true);
    file.GetPatient().SetFirstName("Marie");
    file.GetPatient().SetModified(true);

    ASSERT_EQ(m_dataStore.Store(&file), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_FALSE(file.IsModified());
    EXPECT_EQ(CountRows("PatVisit"), 1);
    EXPECT_EQ(CountRows("PatVisit", " WHERE PatVisitID = " + std::to_string(kept) + " AND Room = 'Lab 2'"),
              1);
    EXPECT_EQ(CountRows("VisitLogEntry"), 0);
    EXPECT_EQ(CountRows("Patient", " WHERE PatientFirstName = 'Marie'"), 1);
}

// Three changes are pending in one store: a renamed patient, a removed visit and an added visit
// whose insert is refused. The refusal has to undo the whole store, including parts that would
// have succeeded alone.
TEST_P(QVXDataStorePatientsTest, AFileStoreThatFailsInAVisitLeavesDatabaseAndFileAsTheyWere)
{
    QVXPatient patient = StoreNew(MakePatient("P-31"));
    StoreVisit(patient, QVXOleDateTime(2023, 1, 5, 9, 0, 0));
    StoreVisit(patient, QVXOleDateTime(2024, 1, 5, 9, 0, 0));
    QVXPatientFile file;
    file.SetKey(patient.GetKey());
    ASSERT_EQ(m_dataStore.Load(&file), DS_LOAD_SUCCESS);

    file.GetPatient().SetFirstName("Marie");
    file.GetPatient().SetModified(true);
    QVXVisitsCollection& visits = file.GetVisits();
    // Index 1 is the older visit, from 2023. After the append, the loaded 2024 visit is at 0 and
    // the new one at 1.
    visits.SetCurrentIndex(1);
    visits.Remove();
    QVXVisit added;
    added.SetPatient(&file.GetPatient());
    added.SetRoom("refused");
    added.SetVisitDateTime(QVXOleDateTime(2024, 9, 1, 8, 0, 0));
    added.SetModified(true);
    visits.Append(added);
    // Makes the insert fail for the row whose Room is 'refused', which is why the added visit
    // carries that room.
    RefuseInsert("PatVisit", "Room", "refused");

    // Must be in place before the failing store, since it collects the reports made while it
    // exists.
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&file), DS_STORE_FAILURE);
    EXPECT_FALSE(reports.Messages().empty());
    // Both original visits are still there: had the removal stayed in effect without the insert,
    // one row would be left.
    EXPECT_EQ(CountRows("PatVisit"), 2);
    EXPECT_EQ(CountRows("Patient", " WHERE PatientFirstName = 'Maren'"), 1);
    // The object keeps its edits and modified flags, so the pending work is still marked as
    // unsaved.
    EXPECT_TRUE(file.IsModified());
    EXPECT_EQ(file.GetPatient().GetFirstName(), "Marie");
    EXPECT_TRUE(file.GetPatient().IsModified());
    ASSERT_EQ(visits.GetCount(), 2);
    EXPECT_FALSE(visits.GetItemAs(1)->Exists());
    EXPECT_EQ(visits.GetItemAs(1)->GetPatient(), &file.GetPatient());
}

TEST_P(QVXDataStorePatientsTest, AProficiencyCodeCountsOnlyForOtherPatientsWithinTwentyDays)
{
    QVXPatient own = StoreNew(MakePatient("P-40"));
    QVXPatient other = StoreNew(MakePatient("P-41"));
    const QVXOleDateTime reference(2024, 5, 21, 12, 0, 0);
    // The patient's own visit has the same code and lot at the reference time itself, so it would
    // match if own visits were counted.
    StoreVisit(own, reference, "LOT1", "B1111111");

    // The first three rows vary the time alone. The last two sit one day before the reference,
    // well inside the window, so just the lot or the code can make them fail.
    struct Case
    {
        const char* name;
        QVXOleDateTime otherVisit;
        const char* lot;
        const char* code;
        bool used;
    } cases[] = {
        {"twenty days before", QVXOleDateTime(2024, 5, 1, 12, 0, 0), "LOT1", "B1111111", true},
        {"after", QVXOleDateTime(2024, 7, 1, 12, 0, 0), "LOT1", "B1111111", true},
        {"more than twenty days before", QVXOleDateTime(2024, 5, 1, 11, 59, 59), "LOT1", "B1111111", false},
        {"another lot", QVXOleDateTime(2024, 5, 20, 12, 0, 0), "LOT2", "B1111111", false},
        {"another code", QVXOleDateTime(2024, 5, 20, 12, 0, 0), "LOT1", "B2222222", false},
    };
    EXPECT_FALSE(m_dataStore.PTCodeHasBeenUsedByAnotherPatient("B1111111", "LOT1", &own, reference));
    for (const Case& test : cases)
    {
        // Clears the other patient's visit from the previous case, which could otherwise give a
        // match; the patient's own visit stays.
        ASSERT_TRUE(Database().Execute("DELETE FROM PatVisit WHERE PatientGUID = ?",
                                       {QVXDbValue::Text(other.GetKey().GetKey())}));
        StoreVisit(other, test.otherVisit, test.lot, test.code);
        EXPECT_EQ(m_dataStore.PTCodeHasBeenUsedByAnotherPatient("B1111111", "LOT1", &own, reference),
                  test.used)
            << test.name;
    }
}

TEST(QVXDataStoreDateTimes, OnlyAValidDateTimeIsConvertedAndTheFractionIsDropped)
{
    // Recognizable starting values, so an untouched struct can be told from one that was
    // overwritten. Converting the null date-time must leave them as they are.
    TIMESTAMP_STRUCT fields{1999, 9, 9, 9, 9, 9, 77};
    QVXDataStore::OleToStruct(QVXOleDateTime(), fields);
    EXPECT_EQ(fields.year, 1999);
    EXPECT_EQ(fields.fraction, 77u);
    QVXDataStore::OleToStruct(QVXOleDateTime(2024, 2, 29, 23, 59, 58), fields);
    EXPECT_EQ(fields.year, 2024);
    EXPECT_EQ(fields.day, 29);
    EXPECT_EQ(fields.second, 58);
    EXPECT_EQ(fields.fraction, 0u);

    QVXOleDateTime time;
    // A non-zero fraction must not stop the conversion back or alter its result, which has whole
    // seconds.
    fields.fraction = 500;
    EXPECT_NE(QVXDataStore::StructToOle(fields, time), 0);
    EXPECT_EQ(time, QVXOleDateTime(2024, 2, 29, 23, 59, 58));
    // The fields now read 30 February, a day that does not exist, so the conversion returns 0.
    fields.day = 30;
    EXPECT_EQ(QVXDataStore::StructToOle(fields, time), 0);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePatientsTest);
