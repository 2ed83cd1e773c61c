/*
 * Checks the lists calc loads from the database (visits for review and for reports, staff, sites,
 * review statuses) and the byte blocks it copies out and stores. SetUp writes the patients, staff
 * and five visits as plain rows, and the tests compare against the ids returned by those inserts.
 * A list takes two steps: a load or count call fills it, then its entries are fetched by index.
 * Entries of the review list are emptied by reading them, so a test that needs a row again must
 * keep its own copy. The last test goes the other way, storing settings through calc and reading
 * them back through the data store.
 */
#include "QVXExCalcTestFile.h"

#include "QVXBlobData.h"
#include "QVXExCalcAuditRecords.h"
#include "QVXStaffCollection.h"

#include <algorithm>

namespace
{
constexpr const char* obrien = "{0B0B0B0B-0000-0000-0000-000000000001}";
constexpr const char* adams = "{ADADADAD-0000-0000-0000-000000000002}";
constexpr const char* doctor = "{D0D0D0D0-0000-0000-0000-000000000001}";
constexpr const char* site = "{5E5E5E5E-0000-0000-0000-000000000001}";

// Two patients, four visits, two staff members, a site and two review
// statuses, written as rows.
class CQVXExCalcVisitListsTest : public QVXExCalcDatabaseTest
{
protected:
    void SetUp() override
    {
        QVXExCalcDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // One string carries several statements, so each needs its semicolon. The doubled quote is
        // SQL escaping: the stored name is O'Brien-Smith with a single quote. Status 3 is inserted
        // before status 1 on purpose of order: the status test finds 3 at index 1, so that list
        // does not follow insertion.
        Run(std::string("INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName, PatientFirstName) "
                        "VALUES ('") +
            obrien + "', 'OB-1', 'O''Brien-Smith', 'Sean');" +
            "INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName, PatientFirstName) VALUES ('" +
            adams + "', 'AD-2', 'Adams', 'Ann');" +
            "INSERT INTO Staff (StaffGUID, StaffIDNum, StaffLastName, StaffFirstName) VALUES ('" + doctor +
            "', 'D1', 'Haddad', 'Omar');" +
            "INSERT INTO Staff (StaffGUID, StaffIDNum, StaffLastName, StaffFirstName) VALUES "
            "('{7E7E7E7E-0000-0000-0000-000000000001}', 'T1', 'Reyes', 'Ana');" +
            "INSERT INTO Site (SiteGUID, SiteName) VALUES ('" + site + "', 'North Clinic');" +
            "INSERT INTO ReviewStatus (ReviewStatusID, ReviewStatusDesc) VALUES (3, 'Reviewed');" +
            "INSERT INTO ReviewStatus (ReviewStatusID, ReviewStatusDesc) VALUES (1, 'Pending');");
        // The times sit around the edges of 3 March: its first second, its last hour, the midnight
        // that ends it, and one second later. The range test depends on these exact values.
        m_obrienEarly = AddVisit(obrien, QVXOleDateTime(2026, 3, 1, 8, 0, 0), 2, "");
        m_obrienLate = AddVisit(obrien, QVXOleDateTime(2026, 3, 3, 0, 0, 0), 3, doctor);
        m_adamsDay3 = AddVisit(adams, QVXOleDateTime(2026, 3, 3, 23, 0, 0), 3, "");
        m_adamsMidnight = AddVisit(adams, QVXOleDateTime(2026, 3, 4, 0, 0, 0), 0, "");
        m_adamsLater = AddVisit(adams, QVXOleDateTime(2026, 3, 4, 0, 0, 1), 0, "");
    }

    // Expects rather than asserts, because a fatal assertion cannot be used in a function that
    // returns a value. The DTXName is built from day, hour and second, for example DTX4-0-1 for
    // the last visit. Two visits that differ only in month, year or minute would get the same
    // name.
    int32_t AddVisit(const std::string& patient, const QVXOleDateTime& time, int32_t status,
                     const std::string& doctor2)
    {
        int64_t id = 0;
        EXPECT_TRUE(Database().ExecuteInsert(
            "INSERT INTO PatVisit (PatientGUID, VisitDateTime, ReviewStatusID, SiteGUID, DoctorGUID2, "
            "DTXName) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {QVXDbValue::Text(patient), QVXDbValue::DateTime(time), QVXDbValue::Int32(status),
             QVXDbValue::Text(site), QVXDbValue::TextOrNull(doctor2),
             QVXDbValue::Text("DTX" + std::to_string(time.GetDay()) + "-" + std::to_string(time.GetHour()) +
                              "-" + std::to_string(time.GetSecond()))},
            "PatVisitID", id))
            << Database().GetLastError();
        return static_cast<int32_t>(id);
    }

    // The visit ids of the review list, read to its end.
    std::vector<int32_t> ReviewList(const std::string& lastName, const QVXOleDateTime& from,
                                    const QVXOleDateTime& to, const std::string& physician = "")
    {
        int32_t count = -1;
        // Status 0 and the empty strings set no filter: visits with status 2 and 3 are returned
        // too. If the load fails and leaves count at -1, the loop below does not run.
        EXPECT_EQ(calc->LoadTessalyVisitList(lastName, from, to, 0, physician, "", "", &count), S_OK);
        std::vector<int32_t> ids;
        for (int32_t index = 0; index < count; ++index)
            ids.push_back(ReviewRow(index).visitID);
        return ids;
    }

    struct Row
    {
        std::string lastName, firstName, patientID, tech, doctor1, doctor2, doctor3, site, patientGUID;
        QVXOleDateTime time;
        // Starts at -1 like visitID, so a 0 in either field must have been written by the call.
        int32_t status = -1;
        int32_t visitID = -1;
    };
    Row ReviewRow(int32_t index)
    {
        Row row;
        EXPECT_EQ(calc->GetTessalyVisitListEntry(
                      index, &row.lastName, &row.firstName, &row.patientID, &row.time, &row.status, &row.tech,
                      &row.doctor1, &row.doctor2, &row.doctor3, &row.site, &row.visitID, &row.patientGUID),
                  S_OK);
        return row;
    }

    int32_t m_obrienEarly = 0;
    int32_t m_obrienLate = 0;
    int32_t m_adamsDay3 = 0;
    int32_t m_adamsMidnight = 0;
    int32_t m_adamsLater = 0;
};

TEST_P(CQVXExCalcVisitListsTest, TheReviewListTakesOnlyWellFormedCriteria)
{
    const QVXOleDateTime none;
    // Adams sorts before O'Brien-Smith, and within a patient the latest visit comes first. This is
    // also the expected result wherever a criterion is dropped.
    const std::vector<int32_t> all{m_adamsLater, m_adamsMidnight, m_adamsDay3, m_obrienLate, m_obrienEarly};
    EXPECT_EQ(ReviewList("", none, none), all) << "by last name, newest visit first";

    const struct
    {
        const char* name;
        // Only the first name is accepted as a filter. The others (a doubled quote, two spaces,
        // two hyphens, an overlong name, SQL punctuation) are dropped as criteria: the call still
        // succeeds and returns the whole list, not an empty one.
        std::vector<int32_t> ids;
    } names[] = {
        {"O'Brien-Smith", {m_obrienLate, m_obrienEarly}},
        {"O''Brien", all},
        {"Adams  Ann", all},
        {"Adams--Ann", all},
        {"Adamsssssssssssssssssssssssssss", all},
        {"Robert'); DROP TABLE Patient; --", all},
    };
    for (const auto& test : names)
        EXPECT_EQ(ReviewList(test.name, none, none), test.ids) << test.name;

    EXPECT_EQ(ReviewList("", none, none, "D0D0D0D0-0000-0000-0000-000000000001"), all) << "no braces";
    // With its braces the GUID is accepted and matches the DoctorGUID2 column, which only the
    // later O'Brien-Smith visit has filled.
    EXPECT_EQ(ReviewList("", none, none, doctor), (std::vector<int32_t>{m_obrienLate}));

    // Through the whole day named, up to midnight of the next one.
    const QVXOleDateTime day3(2026, 3, 3, 0, 0, 0);
    // The upper bound includes midnight itself: the visit at 00:00:00 on 4 March is in and the one
    // at 00:00:01 is out. The visit of 1 March falls before the lower bound.
    EXPECT_EQ(ReviewList("", day3, day3), (std::vector<int32_t>{m_adamsMidnight, m_adamsDay3, m_obrienLate}));
    // Automation date 0 sets no bound.
    EXPECT_EQ(ReviewList("", QVXOleDateTime(1899, 12, 30, 0, 0, 0), QVXOleDateTime(1899, 12, 30, 0, 0, 0)),
              all);
}

TEST_P(CQVXExCalcVisitListsTest, RowsAreReadOnceAndTheReportsListTakesATypedFilter)
{
    int32_t count = 0;
    // Name, status 3 and site apply together. Both O'Brien-Smith visits match the name and the
    // site, but the earlier one has status 2, which leaves one row.
    ASSERT_EQ(calc->LoadTessalyVisitList("O'Brien-Smith", QVXOleDateTime(), QVXOleDateTime(), 3, "", "", site,
                                         &count),
              S_OK);
    ASSERT_EQ(count, 1);
    const Row row = ReviewRow(0);
    EXPECT_EQ(row.lastName, "O'Brien-Smith");
    EXPECT_EQ(row.patientID, "OB-1");
    EXPECT_EQ(row.doctor2, doctor);
    EXPECT_EQ(row.status, 3);
    EXPECT_EQ(row.time, QVXOleDateTime(2026, 3, 3, 0, 0, 0));
    const Row again = ReviewRow(0);
    EXPECT_EQ(again.lastName, "");
    // A fresh Row has visitID -1, so 0 shows that the second read returned S_OK and wrote cleared
    // values.
    EXPECT_EQ(again.visitID, 0);

    QVXVisitListFilter filter;
    filter.patientIDNum = "AD-2";
    ASSERT_EQ(calc->LoadReportsVisitList(filter, &count), S_OK);
    ASSERT_EQ(count, 3);
    std::string id, guid, last, first;
    QVXOleDateTime time;
    int32_t visit = 0;
    ASSERT_EQ(calc->GetReportsVisitListEntry(0, &id, &guid, &last, &first, &time, &visit), S_OK);
    EXPECT_EQ(guid, adams);
    EXPECT_EQ(visit, m_adamsLater);

    // Without the right: nothing runs, nothing is handed out.
    session.Role.SetRight(QVXRole::ViewPatient, false);
    // A count other than 0 beforehand, so that the test sees the refused call reset it.
    count = 7;
    EXPECT_EQ(calc->LoadReportsVisitList(filter, &count), E_ACCESSDENIED);
    EXPECT_EQ(count, 0);
}

TEST_P(CQVXExCalcVisitListsTest, StaffSitesAndStatusesLoadOnTheirFirstCount)
{
    std::string last = "untouched";
    std::string first;
    std::string guid;
    int32_t type = -5;
    // Reading before the count is no error: S_OK comes back and the outputs keep their values, so
    // a caller that forgets GetStaffCount gets no warning.
    ASSERT_EQ(calc->GetStaff(0, &last, &first, &guid, &type), S_OK);
    EXPECT_EQ(last, "untouched") << "not loaded before the count";

    int32_t count = 0;
    ASSERT_EQ(calc->GetStaffCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(calc->GetStaff(0, &last, &first, &guid, &type), S_OK);
    EXPECT_EQ(last, "Haddad");
    EXPECT_EQ(guid, doctor);
    // Two members are loaded, so 2 is the first index past the end. The outputs keep the values of
    // the previous read, which a caller could take for a real entry.
    ASSERT_EQ(calc->GetStaff(2, &last, &first, &guid, &type), S_OK);
    EXPECT_EQ(last, "Haddad") << "outside the list: untouched";

    ASSERT_EQ(calc->GetSiteCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    std::string name;
    ASSERT_EQ(calc->GetSite(0, &name, &guid), S_OK);
    EXPECT_EQ(name, "North Clinic");
    EXPECT_EQ(guid, site);

    ASSERT_EQ(calc->GetReviewStatusCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    std::string description;
    int32_t statusID = 0;
    ASSERT_EQ(calc->GetReviewStatus(1, &description, &statusID), S_OK);
    EXPECT_EQ(description, "Reviewed");
    EXPECT_EQ(statusID, 3);

    // Loaded once: a new row shows only in a new object.
    Run(std::string("INSERT INTO Site (SiteGUID, SiteName) VALUES ('{5E5E5E5E-0000-0000-0000-000000000002}', "
                    "'South');"));
    // The table now has two sites, but the count comes from the list loaded by the first
    // GetSiteCount.
    ASSERT_EQ(calc->GetSiteCount(&count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST_P(CQVXExCalcVisitListsTest, GraphImagesAndReviewSettingsAreCopiedAsFarAsTheArrayReaches)
{
    int32_t size = -1;
    EXPECT_EQ(calc->GetGraphImagesBlobSize(&size), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_NO_VISIT);

    QVXExCalcTestFile testFile(1);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    testFile.Visit(0).GetGraphs().SetData(bytes, sizeof bytes);
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(0, 0), S_OK);
    ASSERT_EQ(calc->GetGraphImagesBlobSize(&size), S_OK);
    EXPECT_EQ(size, 5);
    // The array's own length limits the copy: three of the five bytes arrive, and the call
    // succeeds without reporting the rest. Callers should size the array from
    // GetGraphImagesBlobSize first.
    std::vector<uint8_t> shortArray(3);
    ASSERT_EQ(calc->GetGraphImagesBlob(&shortArray), S_OK);
    EXPECT_EQ(shortArray, (std::vector<uint8_t>{1, 2, 3}));

    ASSERT_EQ(calc->GetTessalyConfigSize(&size), S_OK);
    EXPECT_EQ(size, 0);
    session.LoggedInStaff.GetTessalyConfig().SetData(bytes, 2);
    ASSERT_EQ(calc->GetTessalyConfigSize(&size), S_OK);
    EXPECT_EQ(size, 2);
    // Longer than the two stored bytes and filled with 9, to show that the tail is neither cleared
    // nor cut off.
    std::vector<uint8_t> config(4, 9);
    ASSERT_EQ(calc->GetTessalyConfig(&config), S_OK);
    EXPECT_EQ(config, (std::vector<uint8_t>{1, 2, 9, 9}));
}

TEST_P(CQVXExCalcVisitListsTest, ReviewSettingsAreStoredForTheLoggedInMemberAndAudited)
{
    // Must be on before the first login, since the records compared at the end include what
    // happens from there on.
    m_dataStore.SetEnableAuditing(true);
    QVXRole role;
    role.SetName("Reviewer");
    ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXStaff staff;
    staff.SetLastName("Zed");
    staff.SetIDNum("R-1");
    staff.SetLogin("reviewer");
    staff.SetRole(role);
    staff.SetPasswordHash(QuickPasswordHash("Review-2026 pass"));
    ASSERT_EQ(m_dataStore.Store(&staff), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    int32_t success = 0;
    int32_t tries = 0;
    // The 8 passed here is the application id that the audit records below are expected to carry.
    ASSERT_EQ(calc->Login2("reviewer", "Review-2026 pass", 8, &success, &tries), S_OK);
    ASSERT_EQ(success, 1);

    // Only as many bytes as the array holds, whatever the size says.
    ASSERT_EQ(calc->StoreTessalyConfig(9, std::vector<uint8_t>{7, 8, 9}), S_OK);
    QVXStaffCollection stored;
    ASSERT_EQ(m_dataStore.Load(&stored), DS_LOAD_SUCCESS);
    const QVXStaff* member = nullptr;
    for (const QVXStaff& item : stored.GetItems())
    {
        if (item.GetLogin() == "reviewer")
            member = &item;
    }
    ASSERT_NE(member, nullptr);
    const QVXBlobData& config = member->GetTessalyConfig();
    EXPECT_EQ(std::vector<uint8_t>(config.Lock(), config.Lock() + config.GetLength()),
              (std::vector<uint8_t>{7, 8, 9}));
    // The password still opens the account.
    ASSERT_EQ(calc->Login2("reviewer", "Review-2026 pass", 8, &success, &tries), S_OK);
    EXPECT_EQ(success, 1);

    // Made inactive and renamed elsewhere while logged in: storing the
    // settings writes them alone.
    QVXStaff elsewhere;
    elsewhere.SetLogin("reviewer");
    ASSERT_EQ(m_dataStore.Load(&elsewhere), DS_LOAD_SUCCESS);
    elsewhere.SetDeleted(true);
    elsewhere.SetLastName("Zed-Other");
    elsewhere.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&elsewhere), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // The member calc holds from the login still has the old name and is not deleted. Writing that
    // whole object back would undo the changes just stored from elsewhere.
    ASSERT_EQ(calc->StoreTessalyConfig(1, std::vector<uint8_t>{5}), S_OK);
    QVXStaff reread;
    reread.SetLogin("reviewer");
    ASSERT_EQ(m_dataStore.Load(&reread), DS_LOAD_SUCCESS);
    EXPECT_TRUE(reread.GetDeleted());
    EXPECT_EQ(reread.GetLastName(), "Zed-Other");
    // One byte, not three: the new settings replace the earlier 7, 8, 9 instead of overwriting
    // only their start.
    ASSERT_EQ(reread.GetTessalyConfig().GetLength(), 1u);
    EXPECT_EQ(reread.GetTessalyConfig().Lock()[0], 5);

    std::vector<std::string> records;
    for (const QVXAuditRecord& record : StoredAuditRecords())
    {
        // Other record types are left out, so further audited actions do not disturb the
        // comparison. Each match becomes a text of type, application id and first data value, such
        // as "43 8 0".
        if (record.GetType() == 43 || record.GetType() == 44)
            records.push_back(std::to_string(record.GetType()) + " " + std::to_string(record.GetAppID()) +
                              " " + std::to_string(record.GetData1()));
    }
    // Sorted so that the comparison does not depend on the order in which the records are read.
    // The test logs in twice and stores settings twice, and two records of each type are expected.
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<std::string>{"43 8 0", "43 8 0", "44 8 1", "44 8 1"}));
}

QVX_INSTANTIATE_BACKEND_TESTS(CQVXExCalcVisitListsTest);
} // namespace
