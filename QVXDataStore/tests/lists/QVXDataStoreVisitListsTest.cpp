/*
 * Checks the two visit lists that the data store holds itself, one for review and one for reports.
 * A load call takes a filter, keeps the rows found and returns their number; the caller then
 * fetches them by index through output parameters. Fetching the last row empties the list, so rows
 * have to be read in ascending order. The fixture supplies two patients with two visits each, and
 * the tests identify rows by visit id.
 */
#include "QVXDataStore.h"

#include "QVXPatientVisitRowsTest.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr const char* obrien = "{0B0B0B0B-0000-0000-0000-000000000001}";
constexpr const char* adams = "{ADADADAD-0000-0000-0000-000000000002}";
constexpr const char* technician = "{7E7E7E7E-0000-0000-0000-000000000001}";
constexpr const char* doctor = "{D0D0D0D0-0000-0000-0000-000000000001}";
constexpr const char* site = "{5E5E5E5E-0000-0000-0000-000000000001}";

// One review-list row as the getter hands it out.
struct ReviewEntry
{
    std::string lastName;
    std::string firstName;
    std::string patientIDNum;
    QVXOleDateTime visitTime;
    // Starts at -1 so that the 0 expected from an emptied list proves the getter wrote the field.
    int32_t reviewStatusID = -1;
    std::string techGUID;
    std::string doctorGUID;
    std::string doctorGUID2;
    std::string doctorGUID3;
    std::string siteGUID;
    int32_t visitID = -1;
    std::string patientGUID;
};

// Provides the rows and two helpers that read the review list, one for a single row and one for
// the whole list.
class QVXDataStoreVisitListsTest : public QVXPatientVisitRowsTest
{
protected:
    void SetUp() override
    {
        QVXPatientVisitRowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddPatient({obrien, "OB-1", "O'Brien", "Sean", "", QVXOleDateTime()});
        AddPatient({adams, "AD-2", "Adams", "Ann", "", QVXOleDateTime()});
        // After the time come review status, site, technician and three places for doctors. The
        // same doctor stands in the first place here, in the third for m_obrienLate and in the
        // second for m_adamsOnly, so a physician filter must look at all three.
        m_obrienEarly = AddVisit(obrien, Day(1, 8), 2, site, technician, doctor);
        m_obrienLate = AddVisit(obrien, Day(3, 0), 3, "", "", "", "", doctor);
        m_adamsOnly = AddVisit(adams, Day(2, 23), 3, site, "", "", doctor);
        // At midnight after the third day.
        m_adamsMidnight = AddVisit(adams, Day(4, 0), 0, "", technician);
    }

    // Reading through this has the getter's side effect: asking for the last index empties the
    // list. Most arguments are strings, so the compiler would not notice two of them exchanged.
    ReviewEntry ReviewRow(int index)
    {
        ReviewEntry entry;
        m_dataStore.GetTessalyVisitListEntry(index, entry.lastName, entry.firstName, entry.patientIDNum,
                                             entry.visitTime, entry.reviewStatusID, entry.techGUID,
                                             entry.doctorGUID, entry.doctorGUID2, entry.doctorGUID3,
                                             entry.siteGUID, entry.visitID, entry.patientGUID);
        return entry;
    }

    // The visit ids of the review list, read to its end.
    std::vector<int32_t> ReviewList(const QVXVisitListFilter& filter)
    {
        // The count is kept because the list is empty once the last row has been read. A result of
        // -1 after a database error gives no ids, since the loop does not start.
        const int count = m_dataStore.LoadTessalyVisitList(filter);
        std::vector<int32_t> ids;
        for (int index = 0; index < count; ++index)
            ids.push_back(ReviewRow(index).visitID);
        return ids;
    }

    int32_t m_obrienEarly = 0;
    int32_t m_obrienLate = 0;
    int32_t m_adamsOnly = 0;
    int32_t m_adamsMidnight = 0;
};
} // namespace

TEST_P(QVXDataStoreVisitListsTest, EachCriterionChoosesItsVisits)
{
    struct Case
    {
        const char* name;
        // Changes a filter that is otherwise at its defaults; the first case shows that the
        // defaults exclude nothing.
        std::function<void(QVXVisitListFilter& filter)> set;
        std::vector<int32_t> expected;
    };
    // The bounds are tested on visits that lie exactly on them: m_adamsOnly at Day(2, 23) for the
    // start and m_obrienLate at Day(3, 0) for the end. The 30th of February is an invalid date, so
    // that case lists all four visits.
    const std::vector<Case> cases = {
        // By last name, then newest visit first.
        {"none", [](QVXVisitListFilter&) {}, {m_adamsMidnight, m_adamsOnly, m_obrienLate, m_obrienEarly}},
        {"last name, letter case aside",
         [](QVXVisitListFilter& filter) { filter.patientLastName = "o'brien"; },
         {m_obrienLate, m_obrienEarly}},
        {"first name",
         [](QVXVisitListFilter& filter) { filter.patientFirstName = "ANN"; },
         {m_adamsMidnight, m_adamsOnly}},
        {"identification number",
         [](QVXVisitListFilter& filter) { filter.patientIDNum = "OB-1"; },
         {m_obrienLate, m_obrienEarly}},
        {"identification number, exactly",
         [](QVXVisitListFilter& filter) { filter.patientIDNum = "ob-1"; },
         {}},
        {"review status",
         [](QVXVisitListFilter& filter) { filter.reviewStatusID = 3; },
         {m_adamsOnly, m_obrienLate}},
        {"technician",
         [](QVXVisitListFilter& filter) { filter.technicianGUID = technician; },
         {m_adamsMidnight, m_obrienEarly}},
        {"physician in any of the three places, key in lower case",
         [](QVXVisitListFilter& filter) { filter.physicianGUID = "{d0d0d0d0-0000-0000-0000-000000000001}"; },
         {m_adamsOnly, m_obrienLate, m_obrienEarly}},
        {"site", [](QVXVisitListFilter& filter) { filter.siteGUID = site; }, {m_adamsOnly, m_obrienEarly}},
        {"from, included",
         [](QVXVisitListFilter& filter) { filter.visitFrom = Day(2, 23); },
         {m_adamsMidnight, m_adamsOnly, m_obrienLate}},
        {"to, included",
         [](QVXVisitListFilter& filter) { filter.visitTo = Day(3, 0); },
         {m_adamsOnly, m_obrienLate, m_obrienEarly}},
        {"a date that is not valid sets no bound",
         [](QVXVisitListFilter& filter) { filter.visitTo = QVXOleDateTime(2026, 2, 30, 0, 0, 0); },
         {m_adamsMidnight, m_adamsOnly, m_obrienLate, m_obrienEarly}},
        {"every criterion at once",
         [](QVXVisitListFilter& filter)
         {
             // Of the two Adams visits, m_adamsMidnight fails on status, physician, site and end
             // date, which leaves m_adamsOnly.
             filter.patientLastName = "Adams";
             filter.reviewStatusID = 3;
             filter.physicianGUID = doctor;
             filter.siteGUID = site;
             filter.visitFrom = Day(2, 0);
             filter.visitTo = Day(3, 0);
         },
         {m_adamsOnly}},
    };
    for (const Case& criterion : cases)
    {
        SCOPED_TRACE(criterion.name);
        QVXVisitListFilter filter;
        criterion.set(filter);
        EXPECT_EQ(ReviewList(filter), criterion.expected) << m_dataStore.GetLastError();
    }
}

TEST_P(QVXDataStoreVisitListsTest, FilterTextsAreValuesNeverStatements)
{
    // Pasted between quotes without doubling, the first text would make the condition true for
    // every row and the second would end the statement and start another.
    const std::vector<std::string> hostile = {"x' OR '1'='1", "'; DELETE FROM PatVisit; --", "O'Brien' --"};
    for (const std::string& text : hostile)
    {
        QVXVisitListFilter filter;
        // The text goes into a name and into a key, so both kinds of criterion receive it.
        filter.patientLastName = text;
        filter.physicianGUID = text;
        // The result must be 0, not -1: the query ran and matched nothing, where a broken
        // statement would have been an error.
        EXPECT_EQ(m_dataStore.LoadReportsVisitList(filter), 0) << text;
    }
    // All four visits are still there, so the DELETE inside the text was not carried out.
    EXPECT_EQ(CountRows("PatVisit"), 4);
}

TEST_P(QVXDataStoreVisitListsTest, ReviewRowsCarryEveryColumn)
{
    QVXVisitListFilter filter;
    filter.patientLastName = "O'Brien";
    ASSERT_EQ(m_dataStore.LoadTessalyVisitList(filter), 2);
    // Index 0 is the newer visit and must be read first, because reading index 1, the last of the
    // two, empties the list.
    const ReviewEntry late = ReviewRow(0);
    EXPECT_EQ(late.lastName, "O'Brien");
    EXPECT_EQ(late.firstName, "Sean");
    EXPECT_EQ(late.patientIDNum, "OB-1");
    EXPECT_EQ(late.visitTime, Day(3, 0));
    EXPECT_EQ(late.reviewStatusID, 3);
    // A visit without technician or first doctor reads them as empty.
    EXPECT_EQ(late.techGUID, "");
    EXPECT_EQ(late.doctorGUID, "");
    EXPECT_EQ(late.doctorGUID2, "");
    EXPECT_EQ(late.doctorGUID3, doctor);
    EXPECT_EQ(late.siteGUID, "");
    EXPECT_EQ(late.visitID, m_obrienLate);
    EXPECT_EQ(late.patientGUID, obrien);
    const ReviewEntry early = ReviewRow(1);
    EXPECT_EQ(early.techGUID, technician);
    EXPECT_EQ(early.doctorGUID, doctor);
    EXPECT_EQ(early.siteGUID, site);
    EXPECT_EQ(early.reviewStatusID, 2);

    // The filter is used again with only the last name changed; no other criterion was set.
    filter.patientLastName = "Adams";
    ASSERT_EQ(m_dataStore.LoadReportsVisitList(filter), 2);
    std::string patientIDNum, patientGUID, lastName, firstName;
    QVXOleDateTime visitTime;
    int32_t visitID = 0;
    // The reports getter has its own argument order, with identification number and patient key
    // before the names. Index 1 is the last row and the older Adams visit; it can be read directly
    // without index 0.
    m_dataStore.GetReportsVisitListEntry(1, patientIDNum, patientGUID, lastName, firstName, visitTime,
                                         visitID);
    EXPECT_EQ(patientIDNum, "AD-2");
    EXPECT_EQ(patientGUID, adams);
    EXPECT_EQ(lastName, "Adams");
    EXPECT_EQ(firstName, "Ann");
    EXPECT_EQ(visitTime, Day(2, 23));
    EXPECT_EQ(visitID, m_adamsOnly);
}

TEST_P(QVXDataStoreVisitListsTest, AListIsReadOnceUpToItsLastRow)
{
    ASSERT_EQ(m_dataStore.LoadTessalyVisitList({}), 4);
    // The ascending order matters: index 3 is the last row, and anything read after it comes from
    // an empty list.
    for (int index = 0; index < 4; ++index)
        EXPECT_GT(ReviewRow(index).visitID, 0) << index;
    // Reading the last row emptied the list.
    const ReviewEntry gone = ReviewRow(0);
    // For a row that is not there the getter overwrites its arguments with empty texts, zeros and
    // an invalid date. The caller's earlier values do not survive, and no error is returned.
    EXPECT_EQ(gone.lastName, "");
    EXPECT_EQ(gone.patientGUID, "");
    EXPECT_EQ(gone.visitID, 0);
    EXPECT_EQ(gone.reviewStatusID, 0);
    EXPECT_EQ(gone.visitTime.GetStatus(), QVXOleDateTime::Status::Invalid);

    // Asking for the last row first empties it at once.
    ASSERT_EQ(m_dataStore.LoadTessalyVisitList({}), 4);
    // The last row is still delivered in full before the list is emptied, so the rows 0 to 2 are
    // lost without having been read.
    EXPECT_EQ(ReviewRow(3).visitID, m_obrienEarly);
    EXPECT_EQ(ReviewRow(0).visitID, 0);
    EXPECT_EQ(ReviewRow(-1).visitID, 0);
}

TEST_P(QVXDataStoreVisitListsTest, TheTwoListsAreKeptApart)
{
    // The reports list is loaded first and read only after the review list has been loaded and
    // emptied, so either step would show if the two shared their rows.
    ASSERT_EQ(m_dataStore.LoadReportsVisitList({}), 4);
    ASSERT_EQ(m_dataStore.LoadTessalyVisitList({}), 4);
    EXPECT_EQ(ReviewRow(3).visitID, m_obrienEarly);

    std::string patientIDNum, patientGUID, lastName, firstName;
    QVXOleDateTime visitTime;
    int32_t visitID = 0;
    m_dataStore.GetReportsVisitListEntry(0, patientIDNum, patientGUID, lastName, firstName, visitTime,
                                         visitID);
    EXPECT_EQ(visitID, m_adamsMidnight);
    m_dataStore.GetReportsVisitListEntry(3, patientIDNum, patientGUID, lastName, firstName, visitTime,
                                         visitID);
    EXPECT_EQ(visitID, m_obrienEarly);

    // A new load replaces the list.
    ASSERT_EQ(m_dataStore.LoadTessalyVisitList({}), 4);
    QVXVisitListFilter filter;
    // No visit has status 9. A load that finds nothing still discards the earlier rows, as the
    // empty entry below shows.
    filter.reviewStatusID = 9;
    EXPECT_EQ(m_dataStore.LoadTessalyVisitList(filter), 0);
    EXPECT_EQ(ReviewRow(0).visitID, 0);
}

TEST_P(QVXDataStoreVisitListsTest, WithoutADatabaseTheListStaysAsItWas)
{
    ASSERT_EQ(m_dataStore.LoadTessalyVisitList({}), 4);
    // Closing the connection leaves the rows already loaded in memory.
    m_dataStore.Close();
    QVXCapturedReports reports;
    // Without a connection the result is 0 and not -1, and the old list stays. A caller therefore
    // cannot conclude from 0 that the list is empty.
    EXPECT_EQ(m_dataStore.LoadTessalyVisitList({}), 0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Connection is empty."});
    EXPECT_EQ(ReviewRow(0).visitID, m_adamsMidnight);
}

TEST_P(QVXDataStoreVisitListsTest, ADatabaseErrorGivesMinusOne)
{
    Run("ALTER TABLE PatVisit RENAME TO PatVisitGone");
    QVXCapturedReports reports;
    // -1 tells a failed query from one that found no visit, which gives 0.
    EXPECT_EQ(m_dataStore.LoadReportsVisitList({}), -1);
    EXPECT_EQ(reports.Messages().size(), 1u);
    EXPECT_FALSE(m_dataStore.GetLastError().empty());
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreVisitListsTest);
