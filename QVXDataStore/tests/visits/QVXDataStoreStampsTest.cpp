/*
 * Checks that storing resources updates a per-table time stamp, and that those stamps decide what
 * a copy from the shared database into the workstation's local one brings along. The fixture
 * stores a small alarm set through the data store and reads the local database over a second
 * connection. The first test follows the stamps through a plain store, a store with unchanged
 * alarms, a rolled-back store and a stamp in the future. The second goes through copies in
 * sequence, each step building on the local rows that the previous one left.
 */
#include "QVXDataStore.h"

#include "QVXAlarmSet.h"
#include "QVXBreathThreshold.h"
#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class QVXDataStoreStampsTest : public QVXPatientDataStoreTest
{
protected:
    // Returns the set as the store left it, so a test can change and store it again. The alarm
    // refers to variable 3, which both tests define first. EXPECT is used because GoogleTest's
    // ASSERT macros need a void function.
    QVXAlarmSet StoreAlarmSet(const std::string& name)
    {
        QVXAlarmSet alarmSet;
        alarmSet.SetName(name);
        QVXAlarm alarm;
        alarm.SetLabel(name + " alarm");
        alarm.GetVariable().SetVariableId(3);
        alarmSet.GetAlarms().Append(alarm);
        EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return alarmSet;
    }

    // The workstation's local patient database, as the copies fill it.
    void OpenLocal(QVXDbConnection& local)
    {
        QVXDbConnectionSettings settings = LocalDatabase("QVXDBase");
        ASSERT_TRUE(local.Open(settings)) << local.GetLastError();
    }

    // The text goes straight after FROM, so it may be a bare table name or a table with a WHERE
    // clause.
    int64_t CountLocalRows(QVXDbConnection& local, const std::string& sql)
    {
        QVXRecordset rows(local);
        EXPECT_TRUE(rows.Open("SELECT COUNT(*) AS Number FROM " + sql)) << rows.GetLastError();
        return rows.GetInt64("Number");
    }
};
} // namespace

TEST_P(QVXDataStoreStampsTest, EveryStoreStampsItsTablesInsideItsTransaction)
{
    EXPECT_EQ(m_dataStore.GetResourceTablesLastModified().GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(m_dataStore.GetPatientDemographicsLastModified().GetStatus(), QVXOleDateTime::Status::Null);
    DefineVariable(3);
    QVXAlarmSet alarmSet = StoreAlarmSet("Stamped");
    EXPECT_EQ(m_dataStore.GetResourceTablesLastModified(), Stamp("Alarm"));
    EXPECT_EQ(m_dataStore.GetResourceTablesLastModified().GetStatus(), QVXOleDateTime::Status::Valid);

    // Unchanged alarms still stamp their table.
    AgeStamps({"AlarmSet", "Alarm"});
    // Only the set is marked, and the assertion below holds the premise that its alarms are not.
    alarmSet.SetModified(true);
    ASSERT_FALSE(alarmSet.GetAlarms().IsModified());
    ASSERT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS);
    EXPECT_TRUE(Restamped("AlarmSet"));
    EXPECT_TRUE(Restamped("Alarm"));

    // A store that is rolled back leaves the stamps as they were.
    AgeStamps({"AlarmSet", "Alarm"});
    // The refused label makes the insert into Alarm fail inside the store, so the stamp of
    // AlarmSet has to go back together with that of Alarm.
    RefuseInsert("Alarm", "AlarmLabel", "refused");
    alarmSet.GetAlarms().GetItemAs(0)->SetLabel("refused");
    alarmSet.GetAlarms().SetModified(true);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_FAILURE);
    EXPECT_EQ(Stamp("AlarmSet"), oldStamp);
    EXPECT_EQ(Stamp("Alarm"), oldStamp);

    // A stamp never moves back.
    const QVXOleDateTime future(2999, 1, 1, 0, 0, 0);
    // A stamp in 2999 is ahead of the clock, so the update that follows would have to lower it to
    // change it. The time for the resource tables as a whole then has to be this newest one.
    ASSERT_TRUE(Database().Execute("UPDATE LastModified SET LastModified = ? WHERE TableName = 'Alarm'",
                                   {QVXDbValue::DateTime(future)}));
    m_dataStore.UpdateDictionaryLastModified();
    EXPECT_EQ(Stamp("Alarm"), future);
    EXPECT_EQ(m_dataStore.GetResourceTablesLastModified(), future);
    EXPECT_EQ(Stamp("Dictionary").GetStatus(), QVXOleDateTime::Status::Valid);
}

TEST_P(QVXDataStoreStampsTest, ResourceTablesAreCopiedIntoTheLocalDatabaseWhole)
{
    if (Backend() == QVXDbBackend::SQLite)
    {
        // The data store is on the local database itself: nothing to copy.
        QVXCapturedReports reports;
        EXPECT_EQ(m_dataStore.CopyResourceTablesToLocal(QVXOleDateTime(), 0), DS_COPY_TO_LOCAL_OPEN_FAILED);
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"The data store is not open on a shared database."});
        return;
    }
    DefineVariable(3);
    const QVXAlarmSet alarmSet = StoreAlarmSet("Shared");
    QVXBreathThreshold threshold;
    threshold.SetName("Shared limits");
    ASSERT_EQ(m_dataStore.Store(&threshold), DS_STORE_SUCCESS);
    Run("INSERT INTO ChallengeAgent (ChallengeAgentID, ChallengeAgentName) VALUES (4, 'Mannitol')");
    // The bytes 00 FF 10 include a zero and one above 7F, which a copy that treated the blob as
    // text would cut short or alter.
    Run("INSERT INTO Config (ConfigGUID, ConfigBlob) VALUES ('{BLOB}', '\\x00ff10'::bytea)");

    // With a null time and 0 as the second argument, the stamped tables are copied as well as the
    // unstamped ones.
    ASSERT_EQ(m_dataStore.CopyResourceTablesToLocal(QVXOleDateTime(), 0), DS_COPY_TO_LOCAL_SUCCESS)
        << m_dataStore.GetLastError();
    QVXDbConnection local;
    OpenLocal(local);
    EXPECT_EQ(CountLocalRows(local, "AlarmSet WHERE AlarmSetName = 'Shared'"), 1);
    EXPECT_EQ(CountLocalRows(local, "Alarm WHERE AlarmLabel = 'Shared alarm'"), 1);
    EXPECT_EQ(CountLocalRows(local, "ParamsDef WHERE ParamsDefID = 3"), 1);
    EXPECT_EQ(CountLocalRows(local, "ChallengeAgent WHERE ChallengeAgentName = 'Mannitol'"), 1);
    {
        // Closed before the next copy, so that this connection reads afresh.
        QVXRecordset blob(local);
        ASSERT_TRUE(blob.Open("SELECT ConfigBlob FROM Config WHERE ConfigGUID = '{BLOB}'"));
        EXPECT_EQ(Bytes(blob.GetBlob("ConfigBlob")), (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
        QVXRecordset stamp(local);
        ASSERT_TRUE(stamp.Open("SELECT LastModified FROM LastModified WHERE TableName = 'Alarm'"));
        EXPECT_EQ(stamp.GetDateTime("LastModified"), Stamp("Alarm"));
    }

    // Since a time after every stamp, only the unstamped tables come again.
    ASSERT_TRUE(local.Execute("UPDATE BreathThreshold SET BreathThresholdName = 'Local edit'"));
    ASSERT_TRUE(local.Execute("UPDATE ChallengeAgent SET ChallengeAgentName = 'Local edit'"));
    const QVXOleDateTime later(2999, 1, 1, 0, 0, 0);
    ASSERT_EQ(m_dataStore.CopyResourceTablesToLocal(later, 0), DS_COPY_TO_LOCAL_SUCCESS);
    EXPECT_EQ(CountLocalRows(local, "BreathThreshold WHERE BreathThresholdName = 'Local edit'"), 1);
    // The agent was inserted by plain SQL and not by a store, so its table has no stamp to compare
    // and is copied each time.
    EXPECT_EQ(CountLocalRows(local, "ChallengeAgent WHERE ChallengeAgentName = 'Mannitol'"), 1);
    // The same late time with 1 as the second argument copies the stamped tables too, so the local
    // edit disappears.
    ASSERT_EQ(m_dataStore.CopyResourceTablesToLocal(later, 1), DS_COPY_TO_LOCAL_SUCCESS);
    EXPECT_EQ(CountLocalRows(local, "BreathThreshold WHERE BreathThresholdName = 'Shared limits'"), 1);

    // An interrupted copy leaves the local database as it was.
    RefuseInsertInto(local, QVXDbBackend::SQLite, "AlarmSet", "AlarmSetName", "Refused");
    StoreAlarmSet("Refused");
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.CopyResourceTablesToLocal(QVXOleDateTime(), 1), DS_COPY_TO_LOCAL_OPEN_FAILED);
    EXPECT_EQ(reports.Messages().size(), 1u);
    // The shared database holds two alarm sets by now. A count of 1 shows that the earlier rows
    // are back, neither emptied nor partly replaced.
    EXPECT_EQ(CountLocalRows(local, "AlarmSet"), 1);
    EXPECT_EQ(CountLocalRows(local, "Alarm"), 1);
    EXPECT_EQ(CountLocalRows(local, "BreathThreshold"), 1);
    EXPECT_EQ(CountLocalRows(local, "ParamsDef"), 1);

    // A local database with a visit is left alone.
    ASSERT_TRUE(
        local.ExecuteScript("DROP TRIGGER RefuseAlarmSet; INSERT INTO Patient (PatientGUID) VALUES ('{P}'); "
                            "INSERT INTO PatVisit (PatVisitID, PatientGUID) VALUES (1, '{P}')"))
        << local.GetLastError();
    EXPECT_EQ(m_dataStore.CopyResourceTablesToLocal(QVXOleDateTime(), 1), DS_COPY_TO_LOCAL_HAS_VISITS);
    EXPECT_EQ(m_dataStore.CopyPatientsToLocal(), DS_COPY_TO_LOCAL_HAS_VISITS);
    EXPECT_EQ(CountLocalRows(local, "AlarmSet"), 1);
}

// TEST_P bodies run only when instantiated with parameters; here the parameter is the database
// backend.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreStampsTest);
