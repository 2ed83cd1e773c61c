/*
 * Runs the data store's delete and merge operations against a real database and checks what they
 * leave behind. Rows are written with plain SQL or the inherited helpers, one store operation is
 * called, and the remaining rows are counted. Record classes whose deletes keep the same contract
 * are described in a table and go through one loop; patients, visits, configurations and staff
 * have tests of their own. Besides the rows, the tests watch table stamps, which are aged first so
 * that a renewed one stands out, and captured reports, whose texts are part of the contract.
 */
#include "QVXDataStore.h"

#include "QVXPatientVisitRowsTest.h"

#include "QVXAlarmSet.h"
#include "QVXBreathThreshold.h"
#include "QVXCapturedReports.h"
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

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// In the merges the old key is folded into the kept one, but the names promise nothing elsewhere:
// the loop over the reference tables deletes the keptGUID row, because AddRecords returns the
// first key it inserts.
constexpr const char* keptGUID = "{11111111-0000-0000-0000-000000000001}";
constexpr const char* oldGUID = "{22222222-0000-0000-0000-000000000002}";
constexpr const char* otherGUID = "{33333333-0000-0000-0000-000000000003}";

// Deletes through the operation of the record's class; a null key pointer
// passes no object at all.
template <typename Record, bool (QVXDataStore::*Delete)(Record*) const>
bool DeleteRecord(QVXDataStore& store, const QVXStoreKey* key)
{
    if (key == nullptr)
        return (store.*Delete)(nullptr);
    // Nothing but the key is filled in, so the delete has to find its rows from the key alone.
    Record record;
    record.GetKey() = *key;
    return (store.*Delete)(&record);
}

// Describes one record class whose delete keeps the common contract: own rows go, stamps are
// renewed, an unset key is harmless and a missing object is reported.
struct ReferenceTable
{
    const char* table;
    // Must be the column's name in the child table as well, since AddRecords fills both tables
    // through it.
    const char* keyColumn;
    // Empty when the record owns no rows.
    const char* childTable;
    // DeleteRecord takes the record class and its operation as template arguments, so each
    // instance has this same signature and the loop needs no knowledge of the class.
    std::function<bool(QVXDataStore& store, const QVXStoreKey* key)> remove;
    // The record's own table has to come first, because the check with an unset key looks at
    // front() alone. Site also lists Workstation: its stamp is expected to change although no
    // child rows are counted for it.
    std::vector<std::string> stamped;
    // The one message expected when the delete gets no object.
    const char* missingObject;
};

const std::vector<ReferenceTable>& ReferenceTables()
{
    // Built on the first call and handed out by reference afterwards, so a reference into it stays
    // valid for the whole run.
    static const std::vector<ReferenceTable> tables = {
        {"Header",
         "HeaderGUID",
         "HeaderField",
         DeleteRecord<QVXHeader, &QVXDataStore::DeleteHeader>,
         {"Header", "HeaderField"},
         "Header object does not exist."},
        {"AlarmSet",
         "AlarmSetGUID",
         "Alarm",
         DeleteRecord<QVXAlarmSet, &QVXDataStore::DeleteAlarmSet>,
         {"AlarmSet", "Alarm"},
         "AlarmSet object does not exist."},
        {"BreathThreshold",
         "BreathThresholdGUID",
         "",
         DeleteRecord<QVXBreathThreshold, &QVXDataStore::DeleteBreathThreshold>,
         {"BreathThreshold"},
         "BreathThreshold object does not exist."},
        {"PredAuthor",
         "PredAuthorGUID",
         "PredVariable",
         DeleteRecord<QVXPredAuthor, &QVXDataStore::DeletePredAuthor>,
         {"PredAuthor", "PredVariable"},
         "PredAuthor object does not exist."},
        {"GXPredAuthor",
         "GXPredAuthorGUID",
         "GXPredVariable",
         DeleteRecord<QVXGXPredAuthor, &QVXDataStore::DeleteGXPredAuthor>,
         {"GXPredAuthor", "GXPredVariable"},
         "GXPredAuthor object does not exist."},
        {"ExProtocol",
         "ExProtocolGUID",
         "ExProtocolStage",
         DeleteRecord<QVXExProtocol, &QVXDataStore::DeleteExProtocol>,
         {"ExProtocol", "ExProtocolStage"},
         "ExProtocol object does not exist."},
        {"GXScript",
         "GXScriptID",
         "",
         DeleteRecord<QVXGXScript, &QVXDataStore::DeleteGXScript>,
         {"GXScript"},
         "GXScript object does not exist."},
        {"Staff",
         "StaffGUID",
         "",
         DeleteRecord<QVXStaff, &QVXDataStore::DeleteStaff>,
         {"Staff"},
         "Staff object does not exist."},
        {"Site",
         "SiteGUID",
         "",
         DeleteRecord<QVXSite, &QVXDataStore::DeleteSite>,
         {"Site", "Workstation"},
         "Site object does not exist."},
        {"PFProtocol",
         "PFProtocolGUID",
         "PFProtocolStage",
         DeleteRecord<QVXPFProtocol, &QVXDataStore::DeletePFProtocol>,
         {"PFProtocol", "PFProtocolStage"},
         "PFProtocol object does not exist."},
        {"Role",
         "RoleGUID",
         "",
         DeleteRecord<QVXRole, &QVXDataStore::DeleteRole>,
         {"Role"},
         "Role object does not exist."},
    };
    return tables;
}

// Adds builders for rows and for key-only objects to the inherited database fixture. The row
// builders write to the database; Staff and PatientWithKey only make objects in memory.
class QVXDataStoreDeleteMergeTest : public QVXPatientVisitRowsTest
{
protected:
    // Two rows of the table (with a child row each, where it has children);
    // gives the key of the first.
    QVXStoreKey AddRecords(const ReferenceTable& reference)
    {
        QVXStoreKey first;
        // The second record is the control. After the first is deleted a count of 1 shows that the
        // key limited the statement; 0 would mean that the whole table went.
        for (const char* guid : {keptGUID, otherGUID})
        {
            QVXStoreKey key;
            key.SetKey(std::string(guid));
            // The database numbers these rows itself, so the key is the id that the insert gives
            // back and the GUID of this pass goes unused.
            if (std::string(reference.table) == "GXScript")
            {
                int64_t id = 0;
                EXPECT_TRUE(Database().ExecuteInsert("INSERT INTO GXScript (GXScriptName) VALUES ('script')",
                                                     {}, "GXScriptID", id))
                    << Database().GetLastError();
                key.SetKey(static_cast<int32_t>(id));
            }
            else
            {
                AddRow(reference.table, reference.keyColumn, guid);
                // The first character is read without a null check, so a table without children
                // needs an empty string here, not a null pointer.
                if (*reference.childTable != '\0')
                    AddRow(reference.childTable, reference.keyColumn, guid);
            }
            // True on the first pass only; after that the key is no longer empty.
            if (first.GetKey().empty())
                first = key;
        }
        return first;
    }

    // Table and column names are joined into the statement because a placeholder can stand only
    // for a value. The key is a value and is bound.
    void AddRow(const std::string& table, const std::string& keyColumn, const std::string& key)
    {
        EXPECT_TRUE(Database().Execute("INSERT INTO " + table + " (" + keyColumn + ") VALUES (?)",
                                       {QVXDbValue::Text(key)}))
            << Database().GetLastError();
    }

    // The type given here may differ from the one in the Staff row, which the test of refused
    // merges uses.
    QVXStaff Staff(const char* guid, int32_t type)
    {
        QVXStaff staff;
        staff.GetKey().SetKey(std::string(guid));
        staff.SetStaffType(type);
        return staff;
    }

    // The GUID doubles as the login, which keeps the logins of two rows apart. A failed assertion
    // leaves only this helper; the calling test runs on.
    void AddStaffRow(const char* guid, int32_t type)
    {
        ASSERT_TRUE(
            Database().Execute("INSERT INTO Staff (StaffGUID, Type, StaffLogin) VALUES (?, ?, ?)",
                               {QVXDbValue::Text(guid), QVXDbValue::Int32(type), QVXDbValue::Text(guid)}))
            << Database().GetLastError();
    }

    // Sets the key alone, so whatever else a merge needs to know has to come from the stored rows.
    QVXPatient PatientWithKey(const char* guid)
    {
        QVXPatient patient;
        patient.GetKey().SetKey(std::string(guid));
        return patient;
    }
};
} // namespace

// Each class gets three calls in a fixed order: with a stored key, with an unset key and with no
// object. The row that the first call leaves is the one that the second must not touch.
TEST_P(QVXDataStoreDeleteMergeTest, ReferenceRecordsGoWithTheirOwnRowsAndStampTheirTables)
{
    // Without the protocol a fresh database starts with.
    Run("DELETE FROM PFProtocol");
    for (const ReferenceTable& reference : ReferenceTables())
    {
        // The assertions are the same for each class, so a failure could not be placed without the
        // table's name.
        SCOPED_TRACE(reference.table);
        const QVXStoreKey key = AddRecords(reference);
        // Ageing comes directly before the call, so a stamp set any earlier cannot pass for one
        // set by the delete.
        AgeStamps(reference.stamped);
        EXPECT_TRUE(reference.remove(m_dataStore, &key)) << m_dataStore.GetLastError();
        EXPECT_EQ(CountRows(reference.table), 1);
        if (*reference.childTable != '\0')
        {
            EXPECT_EQ(CountRows(reference.childTable), 1);
        }
        for (const std::string& table : reference.stamped)
            EXPECT_TRUE(Restamped(table)) << table;

        // A key that is not set deletes nothing and still answers true.
        AgeStamps(reference.stamped);
        const QVXStoreKey unset;
        EXPECT_TRUE(reference.remove(m_dataStore, &unset));
        EXPECT_EQ(CountRows(reference.table), 1);
        // The record's own table is stamped again even though no row went.
        EXPECT_TRUE(Restamped(reference.stamped.front()));

        // Created after the two successful calls, so it holds the message of the last call alone.
        QVXCapturedReports reports;
        EXPECT_FALSE(reference.remove(m_dataStore, nullptr));
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{reference.missingObject});
    }
}

TEST_P(QVXDataStoreDeleteMergeTest, NothingIsDeletedWhileTheDataStoreIsClosed)
{
    m_dataStore.Close();
    QVXCapturedReports reports;
    // With the store open this same call succeeds, so the false below can only come from the store
    // being closed.
    const QVXStoreKey key;
    EXPECT_FALSE(ReferenceTables().front().remove(m_dataStore, &key));
    EXPECT_FALSE(m_dataStore.DeletePatient(keptGUID));
    EXPECT_FALSE(m_dataStore.DeleteAllPatients());
    EXPECT_FALSE(m_dataStore.DeleteAllVisits(keptGUID));
    EXPECT_FALSE(m_dataStore.DeleteVisit(keptGUID, 1));
    QVXStaff staff = Staff(keptGUID, QVXStaff::Doctor);
    // An open store refuses a merge of a record with itself too. The list of messages shows that
    // the check for a closed store answers first.
    EXPECT_FALSE(m_dataStore.ReplaceStaff(&staff, &staff));
    QVXPatient patient = PatientWithKey(keptGUID);
    EXPECT_FALSE(m_dataStore.ReplacePatient(&patient, &patient));
    // Seven refused calls, one identical message from each.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>(7, "Data Store not open."));
}

TEST_P(QVXDataStoreDeleteMergeTest, ConfigurationsAreDeletedByNameAndType)
{
    // The two other rows each share one column with the target. A delete by name alone or by type
    // alone would leave one row; matching both columns leaves two.
    Run("INSERT INTO Config (ConfigGUID, ConfigName, ConfigType) VALUES ('{1}', 'Layout', 1), ('{2}', "
        "'Layout', 2), "
        "('{3}', 'Other', 1)");
    AgeStamps({"Config"});
    m_dataStore.DeleteConfig("Layout", 1);
    EXPECT_EQ(CountRows("Config"), 2);
    EXPECT_EQ(CountRows("Config", " WHERE ConfigName = 'Layout' AND ConfigType = 1"), 0);
    EXPECT_TRUE(Restamped("Config"));
}

TEST_P(QVXDataStoreDeleteMergeTest, APatientGoesWithItsVisitsTheirRowsAndItsLock)
{
    AddPatient({keptGUID, "1", "Kept", "", "", QVXOleDateTime()});
    AddPatient({oldGUID, "2", "Gone", "", "", QVXOleDateTime()});
    AddVisit(keptGUID, Day(1));
    // The log row below refers to the visit, not to the patient, so deleting the patient has to
    // reach it by way of its visits.
    const int32_t goneVisit = AddVisit(oldGUID, Day(2));
    ASSERT_TRUE(Database().Execute("INSERT INTO VisitLogEntry (PatVisitID) VALUES (?)",
                                   {QVXDbValue::Int32(goneVisit)}))
        << Database().GetLastError();
    ASSERT_TRUE(Database().Execute("INSERT INTO PatientLock (PatientGUID, LockStation) VALUES (?, 'S')",
                                   {QVXDbValue::Text(oldGUID)}));
    AgeStamps({"PatientDemographics"});

    QVXCapturedReports reports;
    // An empty key must not be taken for all patients. The counts after the next delete confirm
    // it, as the kept patient is still there.
    EXPECT_FALSE(m_dataStore.DeletePatient(""));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"No PatientGUID."});

    EXPECT_TRUE(m_dataStore.DeletePatient(oldGUID)) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Patient"), 1);
    EXPECT_EQ(CountRows("PatVisit"), 1);
    EXPECT_EQ(CountRows("VisitLogEntry"), 0);
    EXPECT_EQ(CountRows("PatientLock"), 0);
    EXPECT_TRUE(Restamped("PatientDemographics"));

    // Takes the kept patient, who still has one visit, so both counts have something to lose.
    EXPECT_TRUE(m_dataStore.DeleteAllPatients());
    EXPECT_EQ(CountRows("Patient"), 0);
    EXPECT_EQ(CountRows("PatVisit"), 0);
}

TEST_P(QVXDataStoreDeleteMergeTest, VisitsAreDeletedOnlyFromTheirOwnPatient)
{
    AddPatient({keptGUID, "1", "Kept", "", "", QVXOleDateTime()});
    AddPatient({otherGUID, "3", "Other", "", "", QVXOleDateTime()});
    const int32_t first = AddVisit(keptGUID, Day(1));
    AddVisit(keptGUID, Day(2));
    const int32_t others = AddVisit(otherGUID, Day(3));

    QVXCapturedReports reports;
    EXPECT_FALSE(m_dataStore.DeleteVisit(keptGUID, 0));
    EXPECT_FALSE(m_dataStore.DeleteAllVisits(""));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid PatVisitID: 0.", "PatientGUID is empty."}));

    // The visit exists but belongs to the other patient. The call succeeds without matching, so
    // three visits remain; a delete by visit id alone would leave two.
    EXPECT_TRUE(m_dataStore.DeleteVisit(keptGUID, others));
    EXPECT_EQ(CountRows("PatVisit"), 3);
    EXPECT_TRUE(m_dataStore.DeleteVisit(keptGUID, first));
    EXPECT_EQ(CountRows("PatVisit"), 2);

    EXPECT_TRUE(m_dataStore.DeleteAllVisits(keptGUID));
    EXPECT_EQ(CountRows("PatVisit"), 1);
    // Both patients stay, although one has no visits left. Only DeletePatientVisit takes the
    // patient along with the last visit.
    EXPECT_EQ(CountRows("Patient"), 2);
}

TEST_P(QVXDataStoreDeleteMergeTest, DeletingAPatientsLastVisitDeletesThePatient)
{
    AddPatient({keptGUID, "1", "Kept", "", "", QVXOleDateTime()});
    const int32_t first = AddVisit(keptGUID, Day(1));
    const int32_t second = AddVisit(keptGUID, Day(2));

    // Another visit remains, so the patient has to stay.
    EXPECT_TRUE(m_dataStore.DeletePatientVisit(keptGUID, first)) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Patient"), 1);
    EXPECT_EQ(CountRows("PatVisit"), 1);

    EXPECT_TRUE(m_dataStore.DeletePatientVisit(keptGUID, second)) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Patient"), 0);
    EXPECT_EQ(CountRows("PatVisit"), 0);
}

TEST_P(QVXDataStoreDeleteMergeTest, AFailedPatientVisitDeletionKeepsTheVisitAndSaysWhichStatement)
{
    AddPatient({keptGUID, "1", "Kept", "", "", QVXOleDateTime()});
    const int32_t only = AddVisit(keptGUID, Day(1));
    // The patient has a single visit, so its deletion has to go on to the Patient row, where it is
    // now refused.
    RefuseDelete("Patient");
    QVXCapturedReports reports;
    EXPECT_FALSE(m_dataStore.DeletePatientVisit(keptGUID, only));
    // Both rows must be there afterwards. A deletion that stopped halfway would leave a patient
    // without the visit.
    EXPECT_EQ(CountRows("PatVisit"), 1);
    EXPECT_EQ(CountRows("Patient"), 1);
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(reports.Messages().size(), 1u);
    const std::string message = reports.Messages()[0];
    // A backward search from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(message.rfind("Error deleting patient/visit:\n", 0), 0u) << message;
    EXPECT_NE(message.find("delete refused"), std::string::npos) << message;
    // The statement is reported with its placeholder, not with the key filled in.
    EXPECT_NE(message.find("\nSQL: DELETE FROM Patient WHERE PatientGUID = ?\n"), std::string::npos)
        << message;
}

TEST_P(QVXDataStoreDeleteMergeTest, StaffMergesNeedOneTypeThatIsNotOther)
{
    struct Case
    {
        int32_t newType;
        int32_t oldType;
        std::string message;
    };
    // The first case has two different types. The second has equal ones, so only the rule against
    // the other type can refuse it. Doctor prints as 1 and Technician as 0.
    const Case cases[] = {
        {QVXStaff::Technician, QVXStaff::Doctor, "Old Staff Type: 1 not same as New Staff Type: 0."},
        {QVXStaff::OtherStaff, QVXStaff::OtherStaff, "Staff type should not be type: other."},
    };
    // Both stored rows are doctors, which could be merged, so the refusals below rest on the types
    // that the objects carry.
    AddStaffRow(keptGUID, QVXStaff::Doctor);
    AddStaffRow(oldGUID, QVXStaff::Doctor);
    for (const Case& merge : cases)
    {
        QVXStaff kept = Staff(keptGUID, merge.newType);
        QVXStaff old = Staff(oldGUID, merge.oldType);
        QVXCapturedReports reports;
        EXPECT_FALSE(m_dataStore.ReplaceStaff(&kept, &old));
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{merge.message});
    }
    QVXStaff staff = Staff(keptGUID, QVXStaff::Doctor);
    QVXCapturedReports reports;
    EXPECT_FALSE(m_dataStore.ReplaceStaff(nullptr, &staff));
    EXPECT_FALSE(m_dataStore.ReplaceStaff(&staff, nullptr));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"New Staff object does not exist.",
                                                            "Old Staff object does not exist."}));
    // None of the four refused calls removed a row.
    EXPECT_EQ(CountRows("Staff"), 2);
}

TEST_P(QVXDataStoreDeleteMergeTest, MergingADoctorMovesEveryDoctorReferenceAndDeletesTheOldRecord)
{
    AddStaffRow(keptGUID, QVXStaff::Doctor);
    AddStaffRow(oldGUID, QVXStaff::Doctor);
    AddPatient({otherGUID, "1", "Patient", "", "", QVXOleDateTime()});
    // The last four arguments fill the technician and then the three doctor columns. Over the
    // three visits the old key stands once in each of them, and the third visit already names the
    // kept doctor.
    AddVisit(otherGUID, Day(1), 0, "", oldGUID, oldGUID, "", "");
    AddVisit(otherGUID, Day(2), 0, "", "", "", oldGUID, "");
    AddVisit(otherGUID, Day(3), 0, "", "", keptGUID, "", oldGUID);
    AgeStamps({"Staff"});

    QVXStaff kept = Staff(keptGUID, QVXStaff::Doctor);
    QVXStaff old = Staff(oldGUID, QVXStaff::Doctor);
    EXPECT_TRUE(m_dataStore.ReplaceStaff(&kept, &old)) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Staff"), 1);
    EXPECT_EQ(CountRows("Staff", std::string(" WHERE StaffGUID = '") + keptGUID + "'"), 1);
    // The technician column is not a doctor's.
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE TechGUID = '") + oldGUID + "'"), 1);
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE DoctorGUID = '") + oldGUID + "' OR DoctorGUID2 = '" +
                                        oldGUID + "' OR DoctorGUID3 = '" + oldGUID + "'"),
              0);
    // One reference moved over from the first visit, and one was there from the start on the
    // third.
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE DoctorGUID = '") + keptGUID + "'"), 2);
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE DoctorGUID2 = '") + keptGUID + "'"), 1);
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE DoctorGUID3 = '") + keptGUID + "'"), 1);
    EXPECT_TRUE(Restamped("Staff"));
}

TEST_P(QVXDataStoreDeleteMergeTest, AStaffMergeWithoutADistinctStoredTargetChangesNothing)
{
    AddStaffRow(oldGUID, QVXStaff::Technician);
    AddPatient({otherGUID, "1", "Patient", "", "", QVXOleDateTime()});
    AddVisit(otherGUID, Day(1), 0, "", oldGUID);
    QVXStaff old = Staff(oldGUID, QVXStaff::Technician);
    QVXStaff missing = Staff(keptGUID, QVXStaff::Technician);

    QVXCapturedReports reports;
    EXPECT_FALSE(m_dataStore.ReplaceStaff(&old, &old));
    // The target has a key but no row yet. Had the visit been moved before that was noticed, it
    // would now name a staff member who does not exist.
    EXPECT_FALSE(m_dataStore.ReplaceStaff(&missing, &old));
    // Only the last message is compared, so the wording for a merge with itself is left open.
    EXPECT_EQ(reports.Messages().back(), std::string("Can't find StaffGUID: ") + keptGUID + ".");
    EXPECT_EQ(CountRows("Staff"), 1);
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE TechGUID = '") + oldGUID + "'"), 1);

    // The stored row is the only difference from the call that was refused above.
    AddStaffRow(keptGUID, QVXStaff::Technician);
    EXPECT_TRUE(m_dataStore.ReplaceStaff(&missing, &old)) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE TechGUID = '") + keptGUID + "'"), 1);
    EXPECT_EQ(CountRows("Staff"), 1);
}

TEST_P(QVXDataStoreDeleteMergeTest, MergingPatientsMovesTheVisitsAndLeavesNoOrphan)
{
    // The last value is the date of the last test: day 5 here and day 9 for the old record, so the
    // merge has to carry the later one over.
    AddPatient({keptGUID, "1", "Kept", "", "", Day(5)});
    AddPatient({oldGUID, "1", "Kept", "", "", Day(9)});
    AddVisit(keptGUID, Day(5));
    const int32_t moved = AddVisit(oldGUID, Day(9));
    ASSERT_TRUE(
        Database().Execute("INSERT INTO VisitLogEntry (PatVisitID) VALUES (?)", {QVXDbValue::Int32(moved)}));
    ASSERT_TRUE(Database().Execute("INSERT INTO PatientLock (PatientGUID, LockStation) VALUES (?, 'S')",
                                   {QVXDbValue::Text(oldGUID)}));
    AgeStamps({"PatientDemographics"});

    QVXPatient kept = PatientWithKey(keptGUID);
    QVXPatient old = PatientWithKey(oldGUID);
    EXPECT_TRUE(m_dataStore.ReplacePatient(&kept, &old)) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("Patient"), 1);
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE PatientGUID = '") + keptGUID + "'"), 2);
    EXPECT_EQ(OrphanVisits(), 0);
    // Deleting a patient takes the log rows along, but here the visit only changes hands and must
    // keep its own.
    EXPECT_EQ(CountRows("VisitLogEntry"), 1);
    // The lock names the patient who is gone, so it must not outlive the merge.
    EXPECT_EQ(CountRows("PatientLock"), 0);
    EXPECT_TRUE(Restamped("PatientDemographics"));
    // The patient who stays has now been tested last on the later day.
    QVXRecordset row(Database());
    // Needs no condition, since one patient is left.
    ASSERT_TRUE(row.Open("SELECT LastTest FROM Patient"));
    EXPECT_EQ(row.GetDateTime("LastTest"), Day(9));
}

TEST_P(QVXDataStoreDeleteMergeTest, AFailedPatientMergeLeavesBothPatientsAsTheyWere)
{
    AddPatient({keptGUID, "1", "Kept", "", "", QVXOleDateTime()});
    AddPatient({oldGUID, "2", "Old", "", "", QVXOleDateTime()});
    AddVisit(oldGUID, Day(1));
    QVXPatient kept = PatientWithKey(keptGUID);
    QVXPatient old = PatientWithKey(oldGUID);
    QVXPatient missing = PatientWithKey(otherGUID);

    QVXCapturedReports reports;
    EXPECT_FALSE(m_dataStore.ReplacePatient(&old, &old));
    EXPECT_FALSE(m_dataStore.ReplacePatient(&missing, &old));
    EXPECT_FALSE(m_dataStore.ReplacePatient(nullptr, &old));
    EXPECT_FALSE(m_dataStore.ReplacePatient(&kept, nullptr));
    // Set up only now, so that the four refusals above come from the arguments alone.
    RefuseDelete("Patient");
    EXPECT_FALSE(m_dataStore.ReplacePatient(&kept, &old));

    const std::vector<std::string> messages = reports.Messages();
    // Five calls give five reports, so the index of a message is the position of its call. The
    // check is fatal because the next lines read by index.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[2], "New patient object does not exist.");
    EXPECT_EQ(messages[3], "Old patient object does not exist.");
    EXPECT_EQ(CountRows("Patient"), 2);
    // The visit must still be under the old key, so its move has to be undone when the old patient
    // cannot be deleted.
    EXPECT_EQ(CountRows("PatVisit", std::string(" WHERE PatientGUID = '") + oldGUID + "'"), 1);
    EXPECT_EQ(OrphanVisits(), 0);
}

// Supplies the parameters for the TEST_P bodies, which do not run without an instantiation.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreDeleteMergeTest);
