/*
 * Checks how the data store loads visit lists and patient lists: their order, filters, paging,
 * column values and error reports. The fixture fills the database with three patients and four
 * visits and keeps the visit ids, so that a test can compare a whole list by its ids. Sort and
 * filters are set on the collection first, and Load then reads them from there and appends the
 * rows it finds. A load that finds nothing returns the same failure code as one that goes wrong,
 * so the captured reports tell the two apart.
 */
#include "QVXDataStore.h"

#include "QVXPatientVisitCollection.h"
#include "QVXPatientVisitRowsTest.h"
#include "QVXPatientsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The keys sort as Adams, Baker, Carter, the same order as the last names. First names,
// identification numbers and last test dates put Baker before Adams, so a sort by the wrong column
// shows up in most cases.
constexpr const char* adams = "{AAAAAAAA-0000-0000-0000-000000000001}";
constexpr const char* baker = "{BBBBBBBB-0000-0000-0000-000000000002}";
constexpr const char* carter = "{CCCCCCCC-0000-0000-0000-000000000003}";
constexpr const char* siteA = "{5A5A5A5A-0000-0000-0000-00000000000A}";
constexpr const char* siteB = "{5B5B5B5B-0000-0000-0000-00000000000B}";

// Adds the rows on which the expected lists below are built. A changed day, status or site here
// changes the results of several tests.
class QVXDataStorePatientListsTest : public QVXPatientVisitRowsTest
{
protected:
    void SetUp() override
    {
        // The base class has to prepare the database before rows can be added. A skip or fatal
        // failure in it returns only from that function, so it is checked here before going on.
        QVXPatientVisitRowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Letter case differs, so the order shows it is not by bytes.
        AddPatient({adams, "P2", "adams", "Zoe", "M", Day(20)});
        AddPatient({baker, "p1", "Baker", "Amy", "", Day(10)});
        AddPatient({carter, "P3", "Carter", "Max", "", QVXOleDateTime()});
        // By day the visits run Adams 1, Baker 3, Baker 4, Adams 5. One patient's visits thus
        // enclose the other's, and a list sorted by time differs from one grouped by patient.
        // Carter gets no visit.
        m_adamsOld = AddVisit(adams, Day(1), 3, siteA);
        // The only visit with review status 0; the other three have status 3.
        m_adamsNew = AddVisit(adams, Day(5), 0, siteB);
        m_bakerMiddle = AddVisit(baker, Day(3), 3, siteA);
        m_bakerLater = AddVisit(baker, Day(4), 3, siteB);
    }

    // Keeps the order of the list, so comparing the result checks both which visits were loaded
    // and how they were sorted.
    std::vector<int32_t> VisitIDs(const QVXPatientVisitCollection& visits)
    {
        std::vector<int32_t> ids;
        for (const QVXPatientVisit& entry : visits.GetItems())
            ids.push_back(entry.GetPatVisitID().GetLongKey());
        return ids;
    }

    // Uses a new collection for each call because loads append. A failed load is recorded with
    // EXPECT, as ASSERT cannot be used in a function that returns a value; the ids read so far are
    // returned all the same.
    std::vector<int32_t> Load(int32_t criterion, bool descending)
    {
        QVXPatientVisitCollection visits;
        visits.GetSort().SetCriteria(criterion);
        visits.GetSort().SetDescending(descending);
        EXPECT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        return VisitIDs(visits);
    }

    int32_t m_adamsOld = 0;
    int32_t m_adamsNew = 0;
    int32_t m_bakerMiddle = 0;
    int32_t m_bakerLater = 0;
};
} // namespace

TEST_P(QVXDataStorePatientListsTest, VisitListFollowsTheSortCriterionWithEachPatientsVisitsNewestFirst)
{
    // Both lists keep a patient's own visits newest first. Reversing the direction of a patient
    // criterion swaps the patients but not the visits within them.
    const std::vector<int32_t> adamsFirst = {m_adamsNew, m_adamsOld, m_bakerLater, m_bakerMiddle};
    const std::vector<int32_t> bakerFirst = {m_bakerLater, m_bakerMiddle, m_adamsNew, m_adamsOld};
    struct Case
    {
        int32_t criterion;
        bool descending;
        std::vector<int32_t> expected;
        // The messages the load must report. An unknown criterion such as 7 or -1 is reported
        // once, yet the load succeeds and the list comes in the bakerFirst order.
        std::vector<std::string> reports;
    };
    // Letter case matters in two columns. By bytes, Baker would precede adams and P2 would precede
    // p1; the expected lists have adams before Baker and p1 before P2.
    const Case cases[] = {
        {QVXPatientVisitCollection::SortByPatientGUID, false, adamsFirst, {}},
        {QVXPatientVisitCollection::SortByPatientGUID, true, bakerFirst, {}},
        {QVXPatientVisitCollection::SortByPatientIDNum, false, bakerFirst, {}},
        {QVXPatientVisitCollection::SortByLastTest, false, bakerFirst, {}},
        {QVXPatientVisitCollection::SortByPatientLastName, false, adamsFirst, {}},
        {QVXPatientVisitCollection::SortByPatientLastName, true, bakerFirst, {}},
        {QVXPatientVisitCollection::SortByPatientFirstName, false, bakerFirst, {}},
        {QVXPatientVisitCollection::SortByPatientMidName, false, bakerFirst, {}},
        // The visit time alone: the two patients' visits interleave.
        {QVXPatientVisitCollection::SortByVisitDateTime,
         false,
         {m_adamsOld, m_bakerMiddle, m_bakerLater, m_adamsNew},
         {}},
        {QVXPatientVisitCollection::SortByVisitDateTime,
         true,
         {m_adamsNew, m_bakerLater, m_bakerMiddle, m_adamsOld},
         {}},
        {7, false, bakerFirst, {"Invalid sort criteria: 7."}},
        {-1, false, bakerFirst, {"Invalid sort criteria: -1."}},
    };
    for (const Case& sort : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "criterion " << sort.criterion << (sort.descending ? " DESC" : " ASC"));
        // A new capture for each case, made before the load, keeps the messages of one case out of
        // the next.
        QVXCapturedReports reports;
        EXPECT_EQ(Load(sort.criterion, sort.descending), sort.expected);
        EXPECT_EQ(reports.Messages(), sort.reports);
    }
}

TEST_P(QVXDataStorePatientListsTest, VisitsWithoutATimeComeLastInEitherDirection)
{
    // Carter appears in this test because it now has a visit, though one without a time.
    const int32_t adamsUntimed = AddVisit(adams, QVXOleDateTime());
    const int32_t carterUntimed = AddVisit(carter, QVXOleDateTime());
    // Reversing the direction turns the timed visits around and also the two untimed ones among
    // themselves, but the untimed group stays at the end. A plain descending or ascending sort on
    // a null time would put that group first in one of the two directions.
    const struct
    {
        int32_t criterion;
        bool descending;
        std::vector<int32_t> expected;
    } cases[] = {
        {QVXPatientVisitCollection::SortByVisitDateTime,
         false,
         {m_adamsOld, m_bakerMiddle, m_bakerLater, m_adamsNew, adamsUntimed, carterUntimed}},
        {QVXPatientVisitCollection::SortByVisitDateTime,
         true,
         {m_adamsNew, m_bakerLater, m_bakerMiddle, m_adamsOld, carterUntimed, adamsUntimed}},
        // Each patient's visits newest first, the one without a time last.
        {QVXPatientVisitCollection::SortByPatientLastName,
         false,
         {m_adamsNew, m_adamsOld, adamsUntimed, m_bakerLater, m_bakerMiddle, carterUntimed}},
    };
    for (const auto& sort : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "criterion " << sort.criterion << (sort.descending ? " DESC" : " ASC"));
        EXPECT_EQ(Load(sort.criterion, sort.descending), sort.expected);
    }
}

TEST_P(QVXDataStorePatientListsTest, EntriesCarryThePatientAndVisitColumns)
{
    // Sets columns that the fixture's AddPatient call leaves out, so that each getter below has a
    // value of its own to return.
    Run("UPDATE Patient SET UserData = 'note', SexListID = 2, RaceListID = 3, SyringeFlag = 1 WHERE "
        "PatientIDNum "
        "= 'P2'");
    // The birthday is bound as a parameter, which avoids writing a date literal into the
    // statement.
    ASSERT_TRUE(Database().Execute("UPDATE Patient SET Birthday = ? WHERE PatientIDNum = 'P2'",
                                   {QVXDbValue::DateTime(QVXOleDateTime(1960, 7, 8, 0, 0, 0))}));
    // The list takes its lock columns from this table: LockStation is read back through
    // GetLockStation, and LockCaller through GetLockUser.
    ASSERT_TRUE(Database().Execute(
        "INSERT INTO PatientLock (PatientGUID, LockStation, LockCaller) VALUES (?, 'STATION', 'smith')",
        {QVXDbValue::Text(adams)}));
    QVXPatientVisitCollection visits;
    // Descending by visit time puts the Adams visit of day 5 at index 0 and the Baker visit of day
    // 4 at index 1, the two entries examined below.
    visits.GetSort().SetCriteria(QVXPatientVisitCollection::SortByVisitDateTime);
    visits.GetSort().SetDescending(true);
    ASSERT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(visits.Exists());
    // Filling the collection from the database does not count as a modification.
    EXPECT_FALSE(visits.IsModified());
    // Stops the test if the count is wrong, because the entries are reached by index afterwards.
    ASSERT_EQ(visits.GetCount(), 4);

    const QVXPatientVisit& adamsEntry = visits.GetItems()[0];
    EXPECT_TRUE(adamsEntry.Exists());
    EXPECT_EQ(adamsEntry.GetPatientIDNum(), "P2");
    EXPECT_EQ(adamsEntry.GetPatientLastName(), "adams");
    EXPECT_EQ(adamsEntry.GetPatientFirstName(), "Zoe");
    EXPECT_EQ(adamsEntry.GetPatientMidName(), "M");
    EXPECT_EQ(adamsEntry.GetUserData(), "note");
    EXPECT_EQ(adamsEntry.GetSexListID(), 2);
    EXPECT_EQ(adamsEntry.GetRaceListID(), 3);
    EXPECT_EQ(adamsEntry.GetSyringeFlag(), 1);
    EXPECT_EQ(adamsEntry.GetBirthday(), QVXOleDateTime(1960, 7, 8, 0, 0, 0));
    // This is the date stored with the patient, day 20, and not the time of the listed visit, day
    // 5.
    EXPECT_EQ(adamsEntry.GetLastTest(), Day(20));
    EXPECT_EQ(adamsEntry.GetVisitDateTime(), Day(5));
    EXPECT_EQ(adamsEntry.GetLockStation(), "STATION");
    EXPECT_EQ(adamsEntry.GetLockUser(), "smith");
    // The suffix -2 belongs to the second visit that SetUp adds, which is m_adamsNew.
    EXPECT_EQ(adamsEntry.GetDTXName(), std::string("DTX") + adams + "-2");
    EXPECT_EQ(adamsEntry.GetPatVisitGUID().size(), 38u);
    EXPECT_EQ(adamsEntry.GetPatientGUID().GetKey(), adams);
    EXPECT_EQ(adamsEntry.GetPatVisitID().GetLongKey(), m_adamsNew);

    // Nobody holds Baker; no birthday stays a null date.
    const QVXPatientVisit& bakerEntry = visits.GetItems()[1];
    EXPECT_EQ(bakerEntry.GetLockStation(), "");
    EXPECT_EQ(bakerEntry.GetLockUser(), "");
    EXPECT_EQ(bakerEntry.GetBirthday().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(bakerEntry.GetPatientMidName(), "");
}

TEST_P(QVXDataStorePatientListsTest, FiltersChooseVisitsOfOneReviewStatusAndSite)
{
    // One key serves all cases; it is handed to the collection only where bySite is set.
    QVXStoreKey site;
    site.SetKey(std::string(siteA));
    struct Case
    {
        // Status 0 means no status filter: the last case returns all four visits, not just the one
        // whose status is 0.
        uint8_t reviewStatus;
        bool bySite;
        std::vector<int32_t> expected;
    };
    // No sort is set on these collections, and the expected ids run by visit time, newest first,
    // across both patients. Site A has one visit of each patient, both with status 3, so adding
    // the status filter to the site filter changes nothing.
    const Case cases[] = {
        {3, false, {m_bakerLater, m_bakerMiddle, m_adamsOld}},
        {0, true, {m_bakerMiddle, m_adamsOld}},
        {3, true, {m_bakerMiddle, m_adamsOld}},
        {0, false, {m_adamsNew, m_bakerLater, m_bakerMiddle, m_adamsOld}},
    };
    for (const Case& filter : cases)
    {
        // A new collection per case, so that neither filters nor rows carry over.
        QVXPatientVisitCollection visits;
        visits.SetReviewStatusFilter(filter.reviewStatus);
        if (filter.bySite)
            visits.SetSiteFilter(site);
        ASSERT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        // The status is converted to int because a uint8_t would be printed as a character.
        EXPECT_EQ(VisitIDs(visits), filter.expected) << int(filter.reviewStatus) << " " << filter.bySite;
    }
}

TEST_P(QVXDataStorePatientListsTest, NoVisitLeavesTheListNotExistingAndLoadsAppend)
{
    QVXPatientVisitCollection visits;
    // No visit has status 9. Finding no row is a failure for Load, even though the database
    // answered without error.
    visits.SetReviewStatusFilter(9);
    EXPECT_EQ(m_dataStore.Load(&visits), DS_LOAD_FAILURE);
    EXPECT_FALSE(visits.Exists());
    EXPECT_EQ(visits.GetCount(), 0);

    // Carter has no visit and is never listed.
    visits.Clear();
    // Clear has also removed the status filter, otherwise these loads would find nothing. Each
    // load brings four visits, and the second adds to the first: 4 + 4 = 8.
    ASSERT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS);
    ASSERT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS);
    EXPECT_EQ(visits.GetCount(), 8);
    for (const QVXPatientVisit& entry : visits.GetItems())
        EXPECT_NE(entry.GetPatientIDNum(), "P3");
}

TEST_P(QVXDataStorePatientListsTest, APageIsThatStretchOfTheWholeList)
{
    // The whole list serves as the reference, so the page must be loaded with the same criterion
    // and direction.
    const std::vector<int32_t> whole = Load(QVXPatientVisitCollection::SortByPatientLastName, false);
    QVXPatientVisitCollection page;
    page.GetSort().SetCriteria(QVXPatientVisitCollection::SortByPatientLastName);
    page.GetSort().SetDescending(false);
    // The arguments are a start index counted from zero and a number of rows. Start 1 with 2 rows
    // gives the entries 1 and 2 of the four, m_adamsOld and m_bakerLater.
    ASSERT_EQ(m_dataStore.Load(&page, 1, 2), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(VisitIDs(page), std::vector<int32_t>(whole.begin() + 1, whole.begin() + 3));

    // Without this the two rows of the first page would still be in the collection when the next
    // load is checked.
    page.Clear();
    // Index 4 is just past the last row, so the page is empty and counts as a failure like any
    // other empty load.
    EXPECT_EQ(m_dataStore.Load(&page, 4, 2), DS_LOAD_FAILURE);
    EXPECT_FALSE(page.Exists());

    // Capturing starts here, so the list holds only the message about the negative start, which
    // names both the start and the row count.
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Load(&page, -1, 2), DS_LOAD_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid visit list page: -1, 2."});
}

TEST_P(QVXDataStorePatientListsTest, ADatabaseErrorIsReportedAndKeepsWhatWasRead)
{
    // The visit list reads the lock columns from PatientLock, so without that table its query
    // fails.
    Run("DROP TABLE PatientLock");
    QVXCapturedReports reports;
    QVXPatientVisitCollection visits;
    EXPECT_EQ(m_dataStore.Load(&visits), DS_LOAD_FAILURE);
    EXPECT_FALSE(visits.Exists());
    ASSERT_EQ(reports.Messages().size(), 1u);
    // A search limited to position 0 tests for a prefix. The text after the line break is not
    // compared.
    EXPECT_EQ(reports.Messages()[0].rfind("Error loading patient visit collection:\n", 0), 0u)
        << reports.Messages()[0];
    // The same text goes to the report and to GetLastError.
    EXPECT_EQ(m_dataStore.GetLastError(), reports.Messages()[0]);
}

TEST_P(QVXDataStorePatientListsTest, UnfilteredPatientListReadsEveryPatientRow)
{
    // Only Carter gets a study key, so the end of the test can tell a filled key from an empty
    // one.
    Run("UPDATE Patient SET StudyGUID = '{57000000-0000-0000-0000-000000000000}' WHERE PatientIDNum = 'P3'");
    struct Case
    {
        int32_t criterion;
        bool descending;
        std::vector<std::string> expected;
        std::vector<std::string> reports;
    };
    // Without a filter the list comes from the patients themselves, so Carter appears although it
    // has no visit. Sorting by visit time is therefore refused with a message, and the patients
    // come in the order p1, P2, P3. By last test, descending, Carter's null date comes last.
    const Case cases[] = {
        {QVXPatientVisitCollection::SortByPatientLastName, false, {"P2", "p1", "P3"}, {}},
        {QVXPatientVisitCollection::SortByPatientIDNum, true, {"P3", "P2", "p1"}, {}},
        {QVXPatientVisitCollection::SortByLastTest, true, {"P2", "p1", "P3"}, {}},
        {QVXPatientVisitCollection::SortByVisitDateTime,
         false,
         {"p1", "P2", "P3"},
         {"Invalid sort criteria: 12."}},
    };
    for (const Case& sort : cases)
    {
        SCOPED_TRACE(sort.criterion);
        // Declared inside the loop together with the collection, so each case starts with no
        // messages and no patients.
        QVXCapturedReports reports;
        QVXPatientsCollection patients;
        patients.GetSort().SetCriteria(sort.criterion);
        patients.GetSort().SetDescending(sort.descending);
        ASSERT_EQ(m_dataStore.Load(&patients), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        std::vector<std::string> numbers;
        for (const QVXPatient& patient : patients.GetItems())
        {
            EXPECT_TRUE(patient.Exists());
            numbers.push_back(patient.GetIDNumber());
        }
        EXPECT_EQ(numbers, sort.expected);
        EXPECT_EQ(reports.Messages(), sort.reports);
    }

    QVXPatientsCollection patients;
    // The direction is left at its default, which is ascending: p1, P2, P3. Carter is therefore at
    // index 2 and Baker, who has no study key, at index 0.
    patients.GetSort().SetCriteria(QVXPatientVisitCollection::SortByPatientIDNum);
    ASSERT_EQ(m_dataStore.Load(&patients), DS_LOAD_SUCCESS);
    const QVXPatient& carterPatient = patients.GetItems()[2];
    EXPECT_EQ(carterPatient.GetKey().GetKey(), carter);
    EXPECT_EQ(carterPatient.GetLastName(), "Carter");
    EXPECT_EQ(carterPatient.GetFirstName(), "Max");
    EXPECT_EQ(carterPatient.GetStudyKey().GetKey(), "{57000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(carterPatient.GetLastTest().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_TRUE(patients.GetItems()[0].GetStudyKey().GetKey().empty());
}

TEST_P(QVXDataStorePatientListsTest, FilteredPatientListTakesEachIdentificationNumberOnce)
{
    // A second patient with Adams's number, and two without any.
    const char* adamsAgain = "{AAAAAAAA-0000-0000-0000-000000000009}";
    // An empty number is treated like any other number, so these two patients count as duplicates
    // and only one of them is listed.
    const char* noNumberOne = "{DDDDDDDD-0000-0000-0000-000000000001}";
    const char* noNumberTwo = "{DDDDDDDD-0000-0000-0000-000000000002}";
    AddPatient({adamsAgain, "P2", "Adams", "Other", "", QVXOleDateTime()});
    AddPatient({noNumberOne, "", "Doe", "First", "", QVXOleDateTime()});
    AddPatient({noNumberTwo, "", "Doe", "Second", "", QVXOleDateTime()});
    // With these, the visits of status 3 are by day: First 7, Second 6, Amy 4 and 3, Other 2, Zoe
    // 1. Zoe's visit of day 5 has status 0 and is filtered out; with it, Zoe would come before
    // Other and take the number P2.
    AddVisit(adamsAgain, Day(2), 3, siteA);
    AddVisit(noNumberOne, Day(7), 3, siteA);
    AddVisit(noNumberTwo, Day(6), 3, siteA);

    QVXCapturedReports reports;
    QVXPatientsCollection patients;
    patients.SetReviewStatusFilter(3);
    // With a filter set, the list is built from visits, so the visit time is a valid criterion
    // here and no message is expected.
    patients.GetSort().SetCriteria(QVXPatientVisitCollection::SortByVisitDateTime);
    patients.GetSort().SetDescending(true);
    ASSERT_EQ(m_dataStore.Load(&patients), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(reports.Messages().empty());
    // Newest visit first; the second Doe, Baker's older visit and the first
    // Adams (whose visit is older than the other's) are skipped. Carter has
    // no visit.
    std::vector<std::string> names;
    for (const QVXPatient& patient : patients.GetItems())
        names.push_back(patient.GetFirstName());
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Amy", "Other"}));
    EXPECT_EQ(patients.GetItems()[1].GetKey().GetKey(), baker);
    // The last test date still comes from the patient's own record, day 10, not from the visit of
    // day 4 that brought the patient into the list.
    EXPECT_EQ(patients.GetItems()[1].GetLastTest(), Day(10));
    EXPECT_TRUE(patients.GetItems()[1].Exists());

    // A site without visits finds nobody.
    QVXPatientsCollection none;
    // This key is given to no visit in the test. The site filter alone is enough to make the list
    // depend on visits; an unfiltered load would have returned the patients.
    QVXStoreKey unusedSite;
    unusedSite.SetKey(std::string("{00000000-0000-0000-0000-0000000000FF}"));
    none.SetSiteFilter(unusedSite);
    EXPECT_EQ(m_dataStore.Load(&none), DS_LOAD_FAILURE);
    EXPECT_EQ(none.GetCount(), 0);
}

// A TEST_P body runs only for the parameters an instantiation supplies, so the tests above depend
// on this line.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePatientListsTest);
