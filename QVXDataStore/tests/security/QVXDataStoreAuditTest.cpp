/*
 * Checks the audit trail: writing records with their changes, filtering and sorting them, deleting
 * a span of time, and the switches that turn auditing on. The fixture opens a second data store,
 * m_audit, on the audit database, while the inherited m_dataStore works on the patient database,
 * where the switches are kept. Records go in through Append or AppendAuditRecord and come back as
 * lists of GUIDs through Found, whose caller sets the filters. Expected errors are read from
 * QVXCapturedReports, which has to exist before the failing call.
 */
#include "QVXDataStore.h"

#include "QVXAuditChangeRecordsCollection.h"
#include "QVXAuditRecordsCollection.h"
#include "QVXCapturedReports.h"
#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The change flag is left unset, since the store works it out. The first 20 characters of Data2,
// "Patient 1234567890 o", are what the Data2 filter cases below depend on, so changing this text
// changes their results.
QVXAuditRecord MakeRecord(const std::string& guid, const QVXOleDateTime& time, int32_t type,
                          const std::string& staff = "T-17", int32_t appID = 2)
{
    QVXAuditRecord record;
    record.SetAuditGUID(guid);
    record.SetAuditTime(time);
    record.SetStaffID(staff);
    record.SetWorkstation("LAB-PC1");
    record.SetType(type);
    record.SetAppID(appID);
    record.SetData1(77);
    record.SetData2("Patient 1234567890 opened for review");
    return record;
}

// No audit GUID is set. AppendAuditRecord supplies that of its record, whereas a change passed to
// AppendAuditChangeRecord needs one from the caller.
QVXAuditChangeRecord MakeChange(int32_t index, const std::string& newValue)
{
    QVXAuditChangeRecord change;
    change.SetIndex(index);
    change.SetLevel(1);
    change.SetCategory(4);
    change.SetItem(12);
    change.SetOldValue("old");
    change.SetNewValue(newValue);
    change.SetMiscValue("misc");
    return change;
}

// Pads the number with zeros to the 12 digits of the last group: Guid(9) ends in eleven zeros and
// a 9, Guid(12) in ten zeros and 12. Equal numbers give equal GUIDs, which the duplicate test
// relies on.
std::string Guid(int number)
{
    return "{A0D17000-0000-4000-8000-" + std::string(12 - std::to_string(number).size(), '0') +
           std::to_string(number) + "}";
}

class QVXDataStoreAuditTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the audit database is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(m_audit.OpenAuditDatabase(), DS_OPEN_SUCCESS) << m_audit.GetLastError();
    }

    void TearDown() override
    {
        // Closed in the reverse order of SetUp, while the set-up of the base fixture is still in
        // place.
        m_audit.Close();
        QVXPatientDataStoreTest::TearDown();
    }

    // ASSERT_EQ leaves only this helper. The calling test continues with the failure recorded, so
    // later mismatches may merely follow from a record that was not written.
    void Append(const QVXAuditRecord& record)
    {
        ASSERT_EQ(m_audit.AppendAuditRecord(&record), DS_STORE_SUCCESS) << m_audit.GetLastError();
    }

    // The filter function edits an empty collection before it is loaded. The load result is
    // deliberately not part of the outcome: a filter that matches nothing simply gives an empty
    // list.
    std::vector<std::string> Found(const std::function<void(QVXAuditRecordsCollection&)>& filter)
    {
        QVXAuditRecordsCollection records;
        filter(records);
        m_audit.Load(&records);
        std::vector<std::string> guids;
        for (const QVXAuditRecord& record : records.GetItems())
            guids.push_back(record.GetAuditGUID());
        return guids;
    }

    // Counts rows by SQL on the audit connection, so the result does not depend on filters or on
    // the loading code under test. The table name is pasted into the statement and must be a
    // literal from the test.
    int64_t CountAudit(const std::string& table)
    {
        QVXRecordset rows(*m_audit.GetAuditDatabase());
        EXPECT_TRUE(rows.Open("SELECT COUNT(*) AS Number FROM " + table)) << rows.GetLastError();
        return rows.GetInt64("Number");
    }

    QVXDataStore m_audit;
    // The three times lie on one day, so filters and sorting must respect the time of day and not
    // just the date.
    const QVXOleDateTime morning{2024, 3, 5, 8, 0, 0};
    const QVXOleDateTime noon{2024, 3, 5, 12, 0, 0};
    const QVXOleDateTime evening{2024, 3, 5, 18, 30, 0};
};
} // namespace

TEST_P(QVXDataStoreAuditTest, ARecordAndItsChangesAreWrittenTogether)
{
    QVXAuditChangeRecordsCollection changes;
    // Appended with index 1 before index 0; loading must return them by index, with "first" in
    // front.
    changes.Append(MakeChange(1, "second"));
    changes.Append(MakeChange(0, "first"));
    const QVXAuditRecord record = MakeRecord(Guid(1), noon, 3);
    ASSERT_EQ(m_audit.AppendAuditRecord(&record, &changes), DS_STORE_SUCCESS) << m_audit.GetLastError();

    QVXAuditRecordsCollection records;
    ASSERT_EQ(m_audit.Load(&records), DS_LOAD_SUCCESS);
    ASSERT_EQ(records.GetCount(), 1);
    const QVXAuditRecord& loaded = *records.GetItemAs(0);
    EXPECT_EQ(loaded.GetAuditTime(), noon);
    EXPECT_EQ(loaded.GetStaffID(), "T-17");
    EXPECT_EQ(loaded.GetType(), 3);
    // MakeRecord did not set this flag. It is 1 because changes were passed along with the record.
    EXPECT_EQ(loaded.GetAnyChanges(), 1);
    EXPECT_EQ(loaded.GetData1(), 77);
    EXPECT_EQ(loaded.GetData2(), record.GetData2());

    QVXAuditChangeRecordsCollection loadedChanges;
    // The owner key selects the changes, and it holds the GUID of the audit record they belong to.
    loadedChanges.GetOwnerKey().SetKey(Guid(1));
    ASSERT_EQ(m_audit.Load(&loadedChanges), DS_LOAD_SUCCESS);
    ASSERT_EQ(loadedChanges.GetCount(), 2);
    EXPECT_EQ(loadedChanges.GetItemAs(0)->GetNewValue(), "first");
    EXPECT_EQ(loadedChanges.GetItemAs(1)->GetCategory(), 4);
    EXPECT_EQ(loadedChanges.GetItemAs(1)->GetAuditGUID(), Guid(1));

    // A change appended later marks a record that had none.
    Append(MakeRecord(Guid(2), noon, 3));
    QVXAuditChangeRecordsCollection none;
    none.GetOwnerKey().SetKey(Guid(2));
    // Finding no changes counts as a failed load, not as a successful load of an empty collection.
    EXPECT_EQ(m_audit.Load(&none), DS_LOAD_FAILURE);
    EXPECT_FALSE(none.Exists());
    QVXAuditChangeRecord late = MakeChange(0, "late");
    late.SetAuditGUID(Guid(2));
    ASSERT_EQ(m_audit.AppendAuditChangeRecord(&late), DS_STORE_SUCCESS) << m_audit.GetLastError();
    EXPECT_EQ(Found([](QVXAuditRecordsCollection& r) { r.nChangesOnly = 1; }),
              (std::vector<std::string>{Guid(1), Guid(2)}));
}

TEST_P(QVXDataStoreAuditTest, AFailedAuditWriteIsReportedAndLeavesNothingHalfWritten)
{
    Append(MakeRecord(Guid(1), noon, 3));
    QVXCapturedReports reports;
    // Has the GUID of the record already stored, so it must be refused even though its time and
    // type differ.
    const QVXAuditRecord twice = MakeRecord(Guid(1), evening, 4);
    EXPECT_EQ(m_audit.AppendAuditRecord(&twice), DS_STORE_FAILURE);

    QVXAuditChangeRecordsCollection changes;
    changes.Append(MakeChange(0, "fits"));
    // The change before this one is acceptable, so the failure comes after part of the work is
    // done. Neither that change nor record 2 may remain, which the row counts below verify.
    changes.Append(MakeChange(70000, "index out of range"));
    const QVXAuditRecord record = MakeRecord(Guid(2), noon, 3);
    EXPECT_EQ(m_audit.AppendAuditRecord(&record, &changes), DS_STORE_FAILURE);

    QVXAuditChangeRecord orphan = MakeChange(0, "nobody's");
    // No audit record has this GUID, and a change may not exist without its record.
    orphan.SetAuditGUID(Guid(9));
    EXPECT_EQ(m_audit.AppendAuditChangeRecord(&orphan), DS_STORE_FAILURE);

    EXPECT_EQ(CountAudit("Audit"), 1);
    EXPECT_EQ(CountAudit("AuditChange"), 0);
    // Each of the three failed calls reports exactly once, in the order of the calls, which is why
    // messages 0 and 2 can be picked by position.
    ASSERT_EQ(reports.Messages().size(), 3u);
    EXPECT_NE(reports.Messages()[0].find("AppendAuditRecord error:"), std::string::npos);
    EXPECT_NE(reports.Messages()[2].find("AppendAuditChangeRecord error:"), std::string::npos);

    // A store that was never opened must answer with a failure or a count of 0 and a message, not
    // break on the absent connection.
    QVXDataStore closed;
    EXPECT_EQ(closed.AppendAuditRecord(&record), DS_STORE_FAILURE);
    EXPECT_EQ(closed.GetAuditRecordCount(), 0);
    EXPECT_NE(reports.Messages().back().find("Connection is empty."), std::string::npos);
}

TEST_P(QVXDataStoreAuditTest, FiltersAndTypeGroupsChooseTheRecords)
{
    Append(MakeRecord(Guid(1), morning, 15, "T-17", 1));
    Append(MakeRecord(Guid(2), noon, 3, "T-18", 2));
    Append(MakeRecord(Guid(3), evening, 9, "T-17", 2));
    QVXAuditRecord other = MakeRecord(Guid(4), evening, 5, "T-19", 2);
    other.SetData2("Short text");
    Append(other);

    using Ids = std::vector<std::string>;
    // Pairs a filter with the GUIDs it should find, in the order loading returns them, earliest
    // first. The name is printed when a case fails, because the functions themselves cannot be.
    struct FilterCase
    {
        const char* name;
        std::function<void(QVXAuditRecordsCollection&)> filter;
        Ids expected;
    };
    const std::vector<FilterCase> cases = {
        {"none", [](QVXAuditRecordsCollection&) {}, {Guid(1), Guid(2), Guid(3), Guid(4)}},
        {"groups 5 and 2",
         [](QVXAuditRecordsCollection& r)
         {
             // The flags count from 0, so index 4 is group 5 and index 1 is group 2. Chosen groups
             // add up: together they admit types 15, 3 and 5 but not 9.
             r.nTypeGroups[4] = 1;
             r.nTypeGroups[1] = 1;
         },
         {Guid(1), Guid(2), Guid(4)}},
        {"group 1 and staff",
         [](QVXAuditRecordsCollection& r)
         {
             r.nTypeGroups[0] = 1;
             // Different filters must hold at once. Staff T-17 also wrote record 1, but its type
             // 15 is not in group 1, so only record 3 is left.
             r.strStaffIDFilter = "T-17";
         },
         {Guid(3)}},
        {"from noon, invalid to",
         [this](QVXAuditRecordsCollection& r) { r.dtFrom = noon; },
         {Guid(2), Guid(3), Guid(4)}},
        {"up to noon", [this](QVXAuditRecordsCollection& r) { r.dtTo = noon; }, {Guid(1), Guid(2)}},
        {"application", [](QVXAuditRecordsCollection& r) { r.nAppID = 1; }, {Guid(1)}},
        {"first 20 of Data2",
         [](QVXAuditRecordsCollection& r) { r.strData2Filter = "Patient 1234567890 o"; },
         {Guid(1), Guid(2), Guid(3)}},
        {"Data2 longer than 20",
         [](QVXAuditRecordsCollection& r) { r.strData2Filter = "Patient 1234567890 op"; },
         {}},
        {"workstation", [](QVXAuditRecordsCollection& r) { r.strWorkstationFilter = "ELSEWHERE"; }, {}},
    };
    for (const FilterCase& filterCase : cases)
        EXPECT_EQ(Found(filterCase.filter), filterCase.expected) << filterCase.name;

    QVXCapturedReports reports;
    EXPECT_EQ(Found(
                  [](QVXAuditRecordsCollection& r)
                  {
                      // An unknown criterion is reported, yet the records still load, by time, and
                      // the descending flag still applies: the two evening records, then noon,
                      // then morning.
                      r.GetSort().SetCriteria(5);
                      r.GetSort().SetDescending(true);
                  }),
              (Ids{Guid(3), Guid(4), Guid(2), Guid(1)}));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid sort criteria: 5."}));
    // In the expected order the types of the records run 3, 5, 9, 15.
    EXPECT_EQ(Found([](QVXAuditRecordsCollection& r) { r.GetSort().SetCriteria(23); }),
              (Ids{Guid(2), Guid(4), Guid(3), Guid(1)}));
}

TEST_P(QVXDataStoreAuditTest, DeletingATimeSpanTakesBothLimitsAndTheChanges)
{
    Append(MakeRecord(Guid(1), morning, 3));
    Append(MakeRecord(Guid(2), noon, 3));
    QVXAuditChangeRecord change = MakeChange(0, "x");
    change.SetAuditGUID(Guid(2));
    ASSERT_EQ(m_audit.AppendAuditChangeRecord(&change), DS_STORE_SUCCESS);
    EXPECT_EQ(m_audit.GetAuditRecordCount(), 2);

    QVXCapturedReports reports;
    // A default-constructed start time is not valid, so the call reports it and deletes nothing,
    // instead of treating the start as open.
    m_audit.DeleteAuditRecords(QVXOleDateTime(), noon);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Start date not valid."}));
    EXPECT_EQ(m_audit.GetAuditRecordCount(), 2);

    // With both limits at noon the span has no length, yet the noon record goes, so each limit is
    // included. Its change goes with it, and the morning record stays.
    m_audit.DeleteAuditRecords(noon, noon);
    EXPECT_EQ(m_audit.GetAuditRecordCount(), 1);
    EXPECT_EQ(CountAudit("AuditChange"), 0);
}

TEST_P(QVXDataStoreAuditTest, SwitchesAreKeptInThePatientDatabase)
{
    EXPECT_FALSE(m_dataStore.GetEnableAuditing());
    m_dataStore.SetEnableAuditing(true);
    m_dataStore.SetIncludeAuditChangesDeletes(true);
    // The last value set must win, and turning this switch off must not disturb the others.
    m_dataStore.SetIncludeAuditChangesDeletes(false);
    m_dataStore.SetEnableAuditChanges(true);
    EXPECT_TRUE(m_dataStore.GetEnableAuditing());
    EXPECT_TRUE(m_dataStore.GetEnableAuditChanges());
    EXPECT_FALSE(m_dataStore.GetIncludeAuditChangesAdds());
    EXPECT_FALSE(m_dataStore.GetIncludeAuditChangesDeletes());

    QVXCapturedReports reports;
    // m_audit has only the audit database open. Reading a switch then gives false and setting one
    // does nothing, each with one message, and the value kept through m_dataStore remains true.
    EXPECT_FALSE(m_audit.GetEnableAuditing());
    m_audit.SetEnableAuditChanges(false);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"PatientDatabase object does not exist.",
                                                            "PatientDatabase object does not exist."}));
    EXPECT_TRUE(m_dataStore.GetEnableAuditChanges());
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreAuditTest);
