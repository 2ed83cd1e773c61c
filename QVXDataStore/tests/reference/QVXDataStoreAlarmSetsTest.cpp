/*
 * Stores, loads and lists alarm sets with their alarms on each database backend and checks both
 * the rows and the state the objects are left in. The helpers build a set in memory, write it
 * through the data store, read it back by key and compare it field by field. Failures are provoked
 * by a trigger that refuses one label, by renamed tables, by missing keys and by stores that are
 * not open. After such a failure the tests look for three things: the return code, the messages
 * reported, and rows and objects that are as they were before. Loading an alarm also loads the
 * variable it watches, so the fixture defines those variables first.
 */
#include "QVXDataStore.h"
#include "QVXDbTransaction.h"
#include "QVXLoadProtocol.h"
#include "QVXRecordset.h"
#include "QVXSQLLiterals.h"
#include "QVXStoreProtocol.h"

#include "QVXAlarmSet.h"
#include "QVXAlarmSetsCollection.h"
#include "QVXCapturedReports.h"
#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Builds an alarm with both limits switched on and a sound file named after its label, so that
// alarms with different labels differ in more than one field.
QVXAlarm MakeAlarm(int32_t index, const std::string& label, int32_t variableId, double minLimit,
                   double maxLimit)
{
    QVXAlarm alarm;
    alarm.SetIndex(index);
    alarm.SetLabel(label);
    alarm.GetVariable().SetVariableId(variableId);
    alarm.SetLimitsToCheck(QVXAlarm::LowerLimitEnabled | QVXAlarm::UpperLimitEnabled);
    alarm.SetMinLimit(minLimit);
    alarm.SetMaxLimit(maxLimit);
    alarm.SetSoundFile(label + ".wav");
    return alarm;
}

// Numbers the alarms from 1 and gives them the variables 100, 101, 102 and so on, with lower
// limits 0, 0.25, 0.5. The fixture defines these three variables; a fourth label would watch 103,
// which is not defined there, and the set would store but not load.
QVXAlarmSet MakeAlarmSet(const std::string& name, const std::vector<std::string>& labels)
{
    QVXAlarmSet alarmSet;
    alarmSet.SetName(name);
    for (size_t index = 0; index < labels.size(); ++index)
        alarmSet.GetAlarms().Append(MakeAlarm(static_cast<int32_t>(index + 1), labels[index],
                                              static_cast<int32_t>(100 + index), 0.25 * index, 1000.5));
    return alarmSet;
}

// Gives the labels in the order of the collection, so a comparison checks the order of the alarms
// as well as their presence.
std::vector<std::string> Labels(const QVXAlarmSet& alarmSet)
{
    std::vector<std::string> labels;
    for (const QVXAlarm& alarm : alarmSet.GetAlarms().GetItems())
        labels.push_back(alarm.GetLabel());
    return labels;
}

// Every field of the set and of its alarms; the flags of the alarms only
// when asked, since a load does not mark loaded alarms existing.
void ExpectSameAlarmSet(const QVXAlarmSet& actual, const QVXAlarmSet& expected, bool compareAlarmFlags)
{
    EXPECT_EQ(actual.GetName(), expected.GetName());
    EXPECT_TRUE(actual.GetKey() == expected.GetKey())
        << actual.GetKey().GetKey() << " / " << expected.GetKey().GetKey();
    EXPECT_EQ(actual.IsActive(), expected.IsActive());
    EXPECT_EQ(actual.Exists(), expected.Exists());
    EXPECT_EQ(actual.IsModified(), expected.IsModified());
    const QVXAlarmsCollection& actualAlarms = actual.GetAlarms();
    const QVXAlarmsCollection& expectedAlarms = expected.GetAlarms();
    EXPECT_TRUE(actualAlarms.GetOwnerKey() == expectedAlarms.GetOwnerKey());
    EXPECT_EQ(actualAlarms.Exists(), expectedAlarms.Exists());
    // Must stop here when the counts differ, because the loop reads both collections with the same
    // index. The assertion leaves this helper alone; the calling test goes on.
    ASSERT_EQ(actualAlarms.GetCount(), expectedAlarms.GetCount());
    for (int index = 0; index < actualAlarms.GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        const QVXAlarm& left = actualAlarms.GetItems()[static_cast<size_t>(index)];
        const QVXAlarm& right = expectedAlarms.GetItems()[static_cast<size_t>(index)];
        EXPECT_TRUE(left.GetKey() == right.GetKey())
            << left.GetKey().GetKey() << " / " << right.GetKey().GetKey();
        EXPECT_EQ(left.GetIndex(), right.GetIndex());
        EXPECT_EQ(left.GetLabel(), right.GetLabel());
        EXPECT_EQ(left.GetVariable().GetVariableId(), right.GetVariable().GetVariableId());
        EXPECT_EQ(left.GetLimitsToCheck(), right.GetLimitsToCheck());
        EXPECT_EQ(left.GetMinLimit(), right.GetMinLimit());
        EXPECT_EQ(left.GetMaxLimit(), right.GetMaxLimit());
        EXPECT_EQ(left.GetSoundFile(), right.GetSoundFile());
        if (compareAlarmFlags)
        {
            EXPECT_EQ(left.Exists(), right.Exists());
        }
    }
}

class QVXDataStoreAlarmSetsTest : public QVXPatientDataStoreTest
{
protected:
    // Defines the variables after the base has opened the database. A store accepts an alarm with
    // an undefined variable, but loading its set then fails, so the tests that load need these
    // rows.
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The variables the alarms of these tests watch.
        for (int id : {-32768, -1, 7, 12, 100, 101, 102, 300, 32767})
            DefineVariable(id);
    }

    // From now on an alarm labelled "refused" cannot be inserted.
    void RefuseAlarmsLabelledRefused()
    {
        if (Backend() == QVXDbBackend::SQLite)
        {
            // RAISE(ABORT) undoes the inserting statement and leaves the surrounding transaction
            // open. Undoing the rows written before it is therefore left to the store, which is
            // what the tests look at.
            Run("CREATE TRIGGER RefuseAlarm BEFORE INSERT ON Alarm WHEN NEW.AlarmLabel = 'refused' "
                "BEGIN SELECT RAISE(ABORT, 'alarm refused'); END");
            return;
        }
        // PostgreSQL needs a function for the trigger to call. Returning NEW lets every other
        // alarm through unchanged.
        Run("CREATE FUNCTION RefuseAlarm() RETURNS trigger AS $$ BEGIN IF NEW.AlarmLabel = 'refused' THEN "
            "RAISE EXCEPTION 'alarm refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql; "
            "CREATE TRIGGER RefuseAlarm BEFORE INSERT ON Alarm FOR EACH ROW EXECUTE FUNCTION RefuseAlarm()");
    }

    // Returns the set as the store left it, with its new key and flags, so the caller can load,
    // change or compare it. A failed store is recorded as a failure but does not end the test.
    QVXAlarmSet StoreNew(const std::string& name, const std::vector<std::string>& labels)
    {
        QVXAlarmSet alarmSet = MakeAlarmSet(name, labels);
        EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return alarmSet;
    }

    // Returns the object even when a failure is expected, so the caller can check what was read
    // before the load gave up.
    QVXAlarmSet LoadByKey(const QVXStoreKey& key, DS_LOAD_RETURN expected = DS_LOAD_SUCCESS)
    {
        QVXAlarmSet loaded;
        loaded.SetKey(key);
        EXPECT_EQ(m_dataStore.Load(&loaded), expected) << m_dataStore.GetLastError();
        return loaded;
    }
};
} // namespace

TEST_P(QVXDataStoreAlarmSetsTest, ANewSetWithItsAlarmsLoadsBackWhole)
{
    // The quotes in the name and the letter outside ASCII in a label would break or change if the
    // texts were pasted into a statement or converted on the way.
    QVXAlarmSet alarmSet = MakeAlarmSet("Ramp 'O'Brien' limits", {"HR", "SpO2", "Zoë's VE"});
    alarmSet.SetActive(false);
    QVXAlarm& extreme = *alarmSet.GetAlarms().GetItemAs(2);
    // min() is the smallest positive normal double, about 2.2e-308, so this is a tiny negative
    // number and not the lowest one. With max() below it, the limits test both ends of the
    // exponent range.
    extreme.SetMinLimit(-std::numeric_limits<double>::min());
    extreme.SetMaxLimit(std::numeric_limits<double>::max());
    extreme.SetLimitsToCheck(0);
    extreme.GetVariable().SetVariableId(-1);
    extreme.SetSoundFile("");

    ASSERT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    const std::string key = alarmSet.GetKey().GetKey();
    // A key has 32 hexadecimal digits, 4 dashes and 2 braces, 38 characters in all.
    EXPECT_EQ(key.size(), 38u);
    EXPECT_EQ(key.front(), '{');
    EXPECT_TRUE(alarmSet.Exists());
    EXPECT_FALSE(alarmSet.IsModified());
    // The alarms must take over the key that the store gave to the set, or a later load or store
    // of the collection would not find its owner.
    EXPECT_TRUE(alarmSet.GetAlarms().GetOwnerKey() == alarmSet.GetKey());
    EXPECT_TRUE(alarmSet.GetAlarms().Exists());
    std::vector<std::string> alarmKeys;
    for (const QVXAlarm& alarm : alarmSet.GetAlarms().GetItems())
    {
        EXPECT_TRUE(alarm.Exists());
        EXPECT_GT(alarm.GetKey().GetLongKey(), 0);
        alarmKeys.push_back(alarm.GetKey().GetKey());
    }
    EXPECT_NE(alarmKeys[0], alarmKeys[1]);

    // The deleted column holds the negation of the active flag.
    QVXRecordset row(Database());
    // Reads the column directly, since a load alone would not show that the flag is stored the
    // other way round: an inactive set has 1 here.
    ASSERT_TRUE(
        row.Open("SELECT AlarmSetDeleted FROM AlarmSet WHERE AlarmSetGUID = ?", {QVXDbValue::Text(key)}));
    EXPECT_EQ(row.GetInt32("AlarmSetDeleted"), 1);

    QVXAlarmSet loaded = LoadByKey(alarmSet.GetKey());
    // The flags of the alarms are left out: the store marked them existing, which a load does not
    // do.
    ExpectSameAlarmSet(loaded, alarmSet, false);
}

TEST_P(QVXDataStoreAlarmSetsTest, StoringAgainUpdatesTheRowAndRewritesOnlyChangedAlarms)
{
    QVXAlarmSet alarmSet = StoreNew("Treadmill", {"HR", "VO2"});
    const QVXStoreKey key = alarmSet.GetKey();
    const std::string firstAlarmKey = alarmSet.GetAlarms().GetItemAs(0)->GetKey().GetKey();

    // Only the name changed: the alarm rows stay as they are.
    alarmSet.SetName("Treadmill, adults");
    // Marks the set alone as modified. The alarms collection was left unmodified by the first
    // store, and that is what keeps its rows from being written again.
    alarmSet.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(alarmSet.GetKey() == key);
    EXPECT_EQ(CountRows("AlarmSet"), 1);
    // An unchanged alarm key shows that the row was left alone; rows deleted and inserted again
    // would have new keys.
    EXPECT_EQ(LoadByKey(key).GetAlarms().GetItemAs(0)->GetKey().GetKey(), firstAlarmKey);

    // A changed collection is written again in its new order.
    alarmSet.GetAlarms().SetCurrentIndex(0);
    // Removes the current item, the HR alarm at index 0, so that VO2 moves to the front and the
    // collection counts as changed.
    alarmSet.GetAlarms().Remove();
    // The index 9 does not follow on from VO2's 2. It has to come back as given, while the place
    // in the collection stays second.
    alarmSet.GetAlarms().Append(MakeAlarm(9, "RER", 300, 0.7, 1.3));
    ASSERT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // One row each for VO2 and RER. Three or more would mean that the old rows were not removed
    // before the new ones were written.
    EXPECT_EQ(CountRows("Alarm"), 2);
    EXPECT_NE(alarmSet.GetAlarms().GetItemAs(0)->GetKey().GetKey(), firstAlarmKey);

    QVXAlarmSet loaded = LoadByKey(key);
    EXPECT_EQ(Labels(loaded), (std::vector<std::string>{"VO2", "RER"}));
    ExpectSameAlarmSet(loaded, alarmSet, false);
}

TEST_P(QVXDataStoreAlarmSetsTest, AnUnchangedAlarmsCollectionIsNotWrittenYetTakesTheNewKey)
{
    QVXAlarmSet alarmSet = MakeAlarmSet("Bike", {"HR", "VO2"});
    // A collection filled by hand counts as modified; clearing the flag makes the store skip the
    // alarm rows, even though the set itself is new.
    alarmSet.GetAlarms().SetModified(false);
    ASSERT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(CountRows("AlarmSet"), 1);
    EXPECT_EQ(CountRows("Alarm"), 0);
    const QVXAlarmsCollection& alarms = alarmSet.GetAlarms();
    EXPECT_TRUE(alarms.GetOwnerKey() == alarmSet.GetKey());
    EXPECT_FALSE(alarms.IsModified());
    // The collection is marked existing although no alarm row was written: the flag follows the
    // store of the set, not the number of rows.
    EXPECT_TRUE(alarms.Exists());
    EXPECT_EQ(alarms.GetCount(), 2);
}

TEST_P(QVXDataStoreAlarmSetsTest, ASetWhoseRowIsGoneIsNotFoundAndStaysAsItWas)
{
    QVXAlarmSet alarmSet = StoreNew("Gone", {"HR"});
    // Deletes the row behind the object's back, so the object still believes it exists and the
    // store will try an update that finds nothing.
    ASSERT_TRUE(Database().Execute("DELETE FROM AlarmSet WHERE AlarmSetGUID = ?",
                                   {QVXDbValue::Text(alarmSet.GetKey().GetKey())}));
    alarmSet.SetName("Renamed");
    alarmSet.GetAlarms().Append(MakeAlarm(2, "VE", 12, 1, 2));
    // Taken after the changes, so the comparison shows that a failed store keeps the new name and
    // the added alarm and does not go back to the stored state.
    const QVXAlarmSet before = alarmSet;

    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_ALARM_SET_NOT_FOUND);
    ExpectSameAlarmSet(alarmSet, before, true);
    EXPECT_TRUE(alarmSet.Exists());
    // A row that is gone has its own return code and is not reported as a database error.
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(CountRows("AlarmSet"), 0);
    // The HR row written by StoreNew must be gone with its set, and neither HR nor VE may be
    // written for a set that has no row.
    EXPECT_EQ(CountRows("Alarm"), 0);
}

TEST_P(QVXDataStoreAlarmSetsTest, WithoutAKeyOrAValidCriterionNoStatementRuns)
{
    // Any statement on these tables would now fail and be reported.
    Run("ALTER TABLE Alarm RENAME TO AlarmAway");
    Run("ALTER TABLE AlarmSet RENAME TO AlarmSetAway");
    QVXCapturedReports reports;

    QVXAlarmSet stored = MakeAlarmSet("No key", {"HR"});
    // Marked existing but without a key, the set asks for an update of a row that cannot be named.
    // The store answers not found without asking the database.
    stored.SetExists(true);
    const QVXAlarmSet before = stored;
    EXPECT_EQ(m_dataStore.Store(&stored), DS_STORE_ALARM_SET_NOT_FOUND);
    ExpectSameAlarmSet(stored, before, true);

    QVXAlarmSet loaded;
    loaded.SetName("kept");
    // Set beforehand so that it can be seen to change: the failed load clears the flag but leaves
    // the name alone.
    loaded.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_FALSE(loaded.Exists());
    EXPECT_EQ(loaded.GetName(), "kept");

    QVXAlarmsCollection alarms;
    alarms.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&alarms), DS_LOAD_FAILURE);
    EXPECT_FALSE(alarms.Exists());

    QVXAlarmSetsCollection sets;
    // 16 is not one of the sort criteria this list accepts, so the load must stop before it builds
    // an ORDER BY.
    sets.GetSort().SetCriteria(16);
    EXPECT_EQ(m_dataStore.Load(&sets), DS_LOAD_FAILURE);
    EXPECT_FALSE(sets.Exists());
    // This single message also proves that none of the calls above reached the database, since the
    // renamed tables would have added messages of their own.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid AlarmSets sort criteria: 16."});
}

TEST_P(QVXDataStoreAlarmSetsTest, AnEmptyNameIsRefusedBeforeAnythingIsWritten)
{
    QVXCapturedReports reports;
    QVXAlarmSet alarmSet = MakeAlarmSet("", {"HR"});
    EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"No alarm set name."});
    EXPECT_EQ(CountRows("AlarmSet"), 0);
    EXPECT_EQ(CountRows("Alarm"), 0);
    // The new key stays with the object, which is still new.
    EXPECT_EQ(alarmSet.GetKey().GetKey().size(), 38u);
    EXPECT_FALSE(alarmSet.Exists());

    QVXAlarmSet stored = StoreNew("Named", {"HR"});
    // The same refusal for a set that already has a row: the stored name must survive, which the
    // load below confirms.
    stored.SetName("");
    EXPECT_EQ(m_dataStore.Store(&stored), DS_STORE_FAILURE);
    EXPECT_EQ(LoadByKey(stored.GetKey()).GetName(), "Named");
}

TEST_P(QVXDataStoreAlarmSetsTest, AStoreThatFailsHalfWayLeavesThePreviousRowsWhole)
{
    const QVXAlarmSet stored = StoreNew("Stable", {"HR", "VO2"});
    // Loaded rather than taken from StoreNew, because a load leaves other flags on the alarms.
    // Comparing one load with another lets the flags be compared too.
    const QVXAlarmSet previous = LoadByKey(stored.GetKey());
    RefuseAlarmsLabelledRefused();

    QVXAlarmSet changed = stored;
    changed.SetName("Half written");
    changed.GetAlarms().Clear();
    // The refused alarm stands second, so the changed set and the alarm VE have already been
    // written when the trigger fires, and RER is not reached. The store has real work to undo.
    for (const char* label : {"VE", "refused", "RER"})
        changed.GetAlarms().Append(MakeAlarm(1, label, 7, 0, 1));
    const QVXAlarmSet before = changed;

    std::vector<std::string> modules;
    std::vector<std::string> messages;
    // Installed by hand because the module name is checked as well as the message. The handler
    // writes to the local vectors above, so it must not outlive them.
    QVXAssertHandler previousHandler = QVXSetAssertHandler(
        [&](const std::string& module, int, const std::string& message)
        {
            modules.push_back(module);
            messages.push_back(message);
        });
    const DS_STORE_RETURN result = m_dataStore.Store(&changed);
    // Put back before any check: a failing ASSERT returns from the test and would leave a handler
    // that refers to vectors that are gone.
    QVXSetAssertHandler(previousHandler);

    EXPECT_EQ(result, DS_STORE_FAILURE);
    ExpectSameAlarmSet(changed, before, true);
    // One failure gives one message, although the error passes through the alarm rows, the set and
    // the undoing. The checks below read the first entry and need it to be there.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("alarm refused"), std::string::npos) << messages[0];
    EXPECT_EQ(modules[0], "QVXDataStore\\QVXDataStore");
    EXPECT_EQ(m_dataStore.GetLastError(), messages[0]);

    // The name and both alarms are again what they were before the store, with the same alarm
    // keys, so the old rows were brought back and not written anew.
    ExpectSameAlarmSet(LoadByKey(stored.GetKey()), previous, true);
    EXPECT_EQ(CountRows("Alarm"), 2);

    // A new set that fails leaves no row at all, and stays new.
    QVXCapturedReports reports;
    QVXAlarmSet fresh = MakeAlarmSet("Never", {"refused"});
    const QVXAlarmSet freshBefore = fresh;
    EXPECT_EQ(m_dataStore.Store(&fresh), DS_STORE_FAILURE);
    // The comparison covers the key as well: a new set whose store failed in the database must not
    // keep the key it was given on the way.
    ExpectSameAlarmSet(fresh, freshBefore, true);
    EXPECT_EQ(CountRows("AlarmSet"), 1);
    EXPECT_EQ(reports.Messages().size(), 1u);
}

TEST_P(QVXDataStoreAlarmSetsTest, AStoreInsideAnotherTransactionIsPartOfIt)
{
    RefuseAlarmsLabelledRefused();
    {
        // Opened by the test around the stores, so each store runs inside a transaction that it
        // did not start and must not end.
        QVXDbTransaction outer(Database());
        ASSERT_TRUE(outer.IsActive());
        QVXAlarmSet kept = StoreNew("Kept", {"HR"});
        QVXCapturedReports reports;
        QVXAlarmSet refused = MakeAlarmSet("Refused", {"refused"});
        // The failure has to undo this store's own rows and leave the outer transaction usable;
        // otherwise the commit below would fail or the set "Kept" would be lost.
        EXPECT_EQ(m_dataStore.Store(&refused), DS_STORE_FAILURE);
        // Only the failed store was undone.
        EXPECT_TRUE(outer.Commit()) << Database().GetLastError();
        EXPECT_EQ(LoadByKey(kept.GetKey()).GetName(), "Kept");
    }
    EXPECT_EQ(CountRows("AlarmSet"), 1);

    // Declared outside the block so that its key is still at hand after the rollback.
    QVXAlarmSet undone;
    {
        QVXDbTransaction outer(Database());
        undone = StoreNew("Undone", {"HR"});
        EXPECT_TRUE(undone.Exists());
        // Takes back a store that had already returned success, which shows that the store did not
        // commit on its own.
        outer.Rollback();
    }
    LoadByKey(undone.GetKey(), DS_LOAD_FAILURE);
    EXPECT_EQ(CountRows("AlarmSet"), 1);
}

TEST_P(QVXDataStoreAlarmSetsTest, BrokenPreconditionsAreReportedAndWriteNothing)
{
    QVXCapturedReports reports;
    // The cast picks the overload for alarm sets; a bare nullptr would fit other overloads too.
    EXPECT_EQ(m_dataStore.Store(static_cast<QVXAlarmSet*>(nullptr)), DS_STORE_FAILURE);

    QVXAlarmSet alarmSet = MakeAlarmSet("Closed", {"HR"});
    QVXDataStore closed;
    EXPECT_EQ(closed.Store(&alarmSet), DS_STORE_FAILURE);
    // An open audit database does not count as an open data store: the store is refused with the
    // same message as for one that was not opened at all.
    QVXDataStore auditOnly;
    ASSERT_EQ(auditOnly.OpenAuditDatabase(), DS_OPEN_SUCCESS) << auditOnly.GetLastError();
    EXPECT_EQ(auditOnly.Store(&alarmSet), DS_STORE_FAILURE);
    // Loads do not ask; without the database they fail as a database error.
    QVXAlarmSet keyed;
    // The key is needed to get as far as the database. Without one the load would fail earlier and
    // report nothing.
    keyed.GetKey().SetKey(NewGUIDText());
    EXPECT_EQ(closed.Load(&keyed), DS_LOAD_FAILURE);

    // Four messages in the order of the four calls, so each failure reports exactly once.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Alarm Set not initialized.", "DataStore is not open.",
                                        "DataStore is not open.", "The database is not open."}));
    // The refusal comes before a key is made, unlike the refusal of an empty name, after which the
    // object keeps its new key.
    EXPECT_TRUE(alarmSet.GetKey().GetKey().empty());
    EXPECT_EQ(CountRows("AlarmSet"), 0);
}

TEST_P(QVXDataStoreAlarmSetsTest, AKeyWithoutARowLoadsAsNotExisting)
{
    StoreNew("Present", {"HR"});
    QVXAlarmSet missing;
    missing.GetKey().SetKey(NewGUIDText());
    // Set so that the load can be seen to clear it; a new object would not show the difference.
    missing.SetExists(true);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Load(&missing), DS_LOAD_FAILURE);
    EXPECT_FALSE(missing.Exists());
    EXPECT_TRUE(missing.GetName().empty());
    // A key without a row is an ordinary answer, told by the return code, and reports nothing.
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_P(QVXDataStoreAlarmSetsTest, AnUnsetKeyBindsAsNullAndMatchesNothing)
{
    // Even a row whose key is an empty text is not found by an unset key.
    ASSERT_TRUE(Database().Execute("INSERT INTO AlarmSet (AlarmSetGUID, AlarmSetName) VALUES ('', 'Blank')"));
    const QVXStoreKey unset;
    // An unset key becomes NULL instead of an empty text. In SQL a comparison with NULL is not
    // true for any row, not even for the one inserted above with an empty key.
    const QVXDbValue value = QVXKeyValue(unset, QVXKeyKind::GUID);
    EXPECT_TRUE(value.IsNull());
    EXPECT_TRUE(QVXKeyValue(unset, QVXKeyKind::Numeric).IsNull());
    // The same rule for keys written into a statement as text: the bare word NULL, without quotes.
    EXPECT_EQ(SQLQuotedText(unset.GetKey()), "NULL");
    QVXRecordset rows(Database());
    ASSERT_TRUE(rows.Open("SELECT * FROM AlarmSet WHERE AlarmSetGUID = ?", {value})) << rows.GetLastError();
    // Standing at the beginning and the end at once is how an empty recordset shows itself.
    EXPECT_TRUE(rows.IsBOF() && rows.IsEOF());
}

TEST_P(QVXDataStoreAlarmSetsTest, ASetWithoutAlarmsDoesNotLoadButIsListed)
{
    const QVXAlarmSet empty = StoreNew("Empty", {});
    // Tries both earlier values of the flag, because this failure leaves it as it was, unlike a
    // missing row or a database error, which clear it.
    for (bool existedBefore : {false, true})
    {
        SCOPED_TRACE(existedBefore);
        QVXAlarmSet loaded;
        loaded.SetKey(empty.GetKey());
        // The set was stored active, so finding it active after the load shows that its own row
        // was read before the missing alarms made the load fail.
        loaded.SetActive(false);
        loaded.SetExists(existedBefore);
        EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
        EXPECT_EQ(loaded.GetName(), "Empty");
        EXPECT_TRUE(loaded.IsActive());
        EXPECT_EQ(loaded.Exists(), existedBefore);
    }
    QVXAlarmsCollection alarms;
    alarms.SetOwnerKey(empty.GetKey());
    alarms.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&alarms), DS_LOAD_FAILURE);
    // Loaded directly, the collection does clear its own flag when it finds no alarms.
    EXPECT_FALSE(alarms.Exists());

    QVXAlarmSetsCollection sets;
    // Listing reads the sets alone, so a set without alarms appears here although it cannot be
    // loaded.
    EXPECT_EQ(m_dataStore.Load(&sets), DS_LOAD_SUCCESS);
    ASSERT_EQ(sets.GetCount(), 1);
    EXPECT_EQ(sets.GetItemAs(0)->GetName(), "Empty");
}

TEST_P(QVXDataStoreAlarmSetsTest, TheSetsAreListedByNameReadyToLoadTheirAlarms)
{
    QVXAlarmSetsCollection sets;
    // With no sets stored, the list load fails and leaves the collection marked not existing,
    // instead of succeeding with no items.
    EXPECT_EQ(m_dataStore.Load(&sets), DS_LOAD_FAILURE);
    EXPECT_FALSE(sets.Exists());

    StoreNew("b", {"HR"});
    StoreNew("a", {"VO2", "VE"});
    StoreNew("c", {"RER"});
    ASSERT_EQ(m_dataStore.Load(&sets), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(sets.Exists());
    EXPECT_FALSE(sets.IsModified());
    std::vector<std::string> names;
    for (const QVXAlarmSet& alarmSet : sets.GetItems())
    {
        names.push_back(alarmSet.GetName());
        // A listed set is not fully loaded: it has no alarms and is not marked existing. Its
        // alarms collection already knows its owner, so it can be loaded straight away, as is done
        // below for "a".
        EXPECT_FALSE(alarmSet.Exists());
        EXPECT_EQ(alarmSet.GetAlarms().GetCount(), 0);
        EXPECT_TRUE(alarmSet.GetAlarms().GetOwnerKey() == alarmSet.GetKey());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    QVXAlarmsCollection& alarms = sets.GetItemAs(0)->GetAlarms();
    ASSERT_EQ(m_dataStore.Load(&alarms), DS_LOAD_SUCCESS);
    EXPECT_EQ(alarms.GetCount(), 2);
    // Loaded again without clearing, the alarms come twice.
    ASSERT_EQ(m_dataStore.Load(&alarms), DS_LOAD_SUCCESS);
    EXPECT_EQ(alarms.GetCount(), 4);

    QVXAlarmSetsCollection descending;
    descending.GetSort().SetDescending(true);
    ASSERT_EQ(m_dataStore.Load(&descending), DS_LOAD_SUCCESS);
    // The second load adds its rows behind the first, so the list is c, b, a twice and not sorted
    // as a whole.
    ASSERT_EQ(m_dataStore.Load(&descending), DS_LOAD_SUCCESS);
    names.clear();
    for (const QVXAlarmSet& alarmSet : descending.GetItems())
        names.push_back(alarmSet.GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a", "c", "b", "a"}));
}

TEST_P(QVXDataStoreAlarmSetsTest, ADatabaseErrorDuringALoadIsReportedAndFails)
{
    const QVXAlarmSet stored = StoreNew("Broken", {"HR"});
    // Renames just the table of the alarms, so the set's own row is still read and the error comes
    // halfway through the load.
    Run("ALTER TABLE Alarm RENAME TO AlarmAway");
    QVXCapturedReports reports;
    QVXAlarmSet loaded;
    loaded.SetKey(stored.GetKey());
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_EQ(loaded.GetName(), "Broken");
    EXPECT_FALSE(loaded.Exists());
    ASSERT_EQ(reports.Messages().size(), 1u);
    EXPECT_EQ(reports.Messages()[0], m_dataStore.GetLastError());
    EXPECT_FALSE(m_dataStore.GetLastError().empty());
}

TEST_P(QVXDataStoreAlarmSetsTest, ADatabaseErrorMarksWhatWasBeingLoadedNotExisting)
{
    const QVXAlarmSet stored = StoreNew("Broken", {"HR"});
    Run("ALTER TABLE Alarm RENAME TO AlarmAway");
    // With both tables away, the very first statement of each load fails, whichever of the three
    // kinds of object is loaded.
    Run("ALTER TABLE AlarmSet RENAME TO AlarmSetAway");
    QVXCapturedReports reports;

    QVXAlarmSet loaded;
    loaded.SetKey(stored.GetKey());
    loaded.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_FALSE(loaded.Exists());

    QVXAlarmsCollection alarms;
    alarms.SetOwnerKey(stored.GetKey());
    alarms.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&alarms), DS_LOAD_FAILURE);
    EXPECT_FALSE(alarms.Exists());

    QVXAlarmSetsCollection sets;
    sets.SetExists(true);
    EXPECT_EQ(m_dataStore.Load(&sets), DS_LOAD_FAILURE);
    EXPECT_FALSE(sets.Exists());

    QVXDataStore closed;
    // Set again because the failed load above cleared it.
    loaded.SetExists(true);
    EXPECT_EQ(closed.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_FALSE(loaded.Exists());
    // One message for each of the four failed loads.
    EXPECT_EQ(reports.Messages().size(), 4u);
}

// Alarms whose second item is missing.
class QVXAlarmsWithAGap : public QVXAlarmsCollection
{
public:
    // Leaves a hole at index 1 while the count stays as it is, so the alarm before the hole can be
    // written first and then has to be undone.
    QVXAlarm* GetItemAs(int index) { return index == 1 ? nullptr : QVXAlarmsCollection::GetItemAs(index); }
};

TEST_P(QVXDataStoreAlarmSetsTest, AMissingChildItemIsReportedAndWritesNothing)
{
    QVXAlarmsWithAGap gapped;
    for (const char* label : {"HR", "VO2", "VE"})
        gapped.Append(MakeAlarm(1, label, 7, 0, 1));
    // Has no alarms of its own; the rows come from the collection with the gap, which the
    // description below hands to the store.
    QVXAlarmSet alarmSet = MakeAlarmSet("Gapped", {});
    const QVXAlarmSet before = alarmSet;

    // Describes to the shared store code how alarms are kept: the table, its key, the column that
    // names the owner, and how one alarm fills a row. Two columns are enough here, because the
    // store is meant to fail at the gap.
    QVXChildRowsStore<QVXAlarm> alarms;
    alarms.table = "Alarm";
    alarms.keyColumn = "AlarmID";
    alarms.ownerColumn = "AlarmSetGUID";
    alarms.key = [](QVXAlarm& alarm) -> QVXStoreKey& { return alarm.GetKey(); };
    alarms.writeRow = [](QVXRecordset& row, const QVXAlarm& alarm)
    {
        row.SetInt32("AlarmIndex", alarm.GetIndex());
        row.SetText("AlarmLabel", alarm.GetLabel());
    };
    alarms.missingItemMessage = "Alarm not initialized.";
    QVXObjectStore<QVXAlarmSet> description;
    description.table = "AlarmSet";
    description.keyColumn = "AlarmSetGUID";
    description.key = [](QVXAlarmSet& set) -> QVXStoreKey& { return set.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXAlarmSet& set)
    { row.SetText("AlarmSetName", set.GetName()); };
    // Called by the store with the set, whose key each child row must carry. It refers to locals
    // of this test, which are alive as long as StoreObject runs.
    description.storeChildren = [&](QVXAlarmSet& set, QVXChildStoreFailure& failure)
    { return QVXStoreProtocol::StoreChildRows(Database(), gapped, set.GetKey(), alarms, failure); };

    QVXCapturedReports reports;
    EXPECT_EQ(QVXStoreProtocol::StoreObject(m_dataStore, Database(), alarmSet, description),
              DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Alarm not initialized."});
    // The set must look untouched, including its key, although it was being stored when the gap
    // was found.
    ExpectSameAlarmSet(alarmSet, before, true);
    EXPECT_EQ(CountRows("AlarmSet"), 0);
    EXPECT_EQ(CountRows("Alarm"), 0);
}

TEST_P(QVXDataStoreAlarmSetsTest, AVariableIdBeyondSixteenBitsFailsTheStore)
{
    struct Case
    {
        int32_t variableId;
        DS_STORE_RETURN expected;
    };
    // The two ends of the signed 16-bit range, -32768 and 32767, and the first value beyond each.
    // The ends must come back unchanged, and the values beyond must fail the store instead of
    // being cut to 16 bits.
    for (const Case& test : {Case{-32768, DS_STORE_SUCCESS}, Case{32767, DS_STORE_SUCCESS},
                             Case{32768, DS_STORE_FAILURE}, Case{-32769, DS_STORE_FAILURE}})
    {
        SCOPED_TRACE(test.variableId);
        QVXCapturedReports reports;
        QVXAlarmSet alarmSet = MakeAlarmSet("Range", {"HR"});
        alarmSet.GetAlarms().GetItemAs(0)->GetVariable().SetVariableId(test.variableId);
        EXPECT_EQ(m_dataStore.Store(&alarmSet), test.expected) << m_dataStore.GetLastError();
        EXPECT_EQ(reports.Messages().size(), test.expected == DS_STORE_SUCCESS ? 0u : 1u);
        if (test.expected == DS_STORE_SUCCESS)
        {
            EXPECT_EQ(LoadByKey(alarmSet.GetKey()).GetAlarms().GetItemAs(0)->GetVariable().GetVariableId(),
                      test.variableId);
        }
    }
    // The two ends of the range were stored. The two failures left neither a set nor an alarm
    // behind.
    EXPECT_EQ(CountRows("AlarmSet"), 2);
    EXPECT_EQ(CountRows("Alarm"), 2);
}

TEST_P(QVXDataStoreAlarmSetsTest, NamesAreOrderedWithoutRegardToCaseTheSameOnEveryBackend)
{
    // Stored in no useful order and without alarms, which is enough for a list of names.
    for (const char* name : {"beta", "Émile", "Beta", "alpha", "zeta", "Alpha_2", "émile", "ALPHA", "alpha2"})
        StoreNew(name, {});
    // Letters of A to Z compare without case, and names equal that way put the capitals first, as
    // in ALPHA, alpha. "alpha2" comes before "Alpha_2" because the digit 2 has a lower code than
    // the underscore. É and é are not folded into e: they follow zeta by their codes.
    const std::vector<std::string> ascending = {"ALPHA", "alpha", "alpha2", "Alpha_2", "Beta",
                                                "beta",  "zeta",  "Émile",  "émile"};
    for (bool descending : {false, true})
    {
        SCOPED_TRACE(descending);
        QVXAlarmSetsCollection sets;
        sets.GetSort().SetDescending(descending);
        ASSERT_EQ(m_dataStore.Load(&sets), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
        std::vector<std::string> names;
        for (const QVXAlarmSet& alarmSet : sets.GetItems())
            names.push_back(alarmSet.GetName());
        // Descending is the exact reverse, ties included, so beta then comes before Beta.
        std::vector<std::string> expected = ascending;
        if (descending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

TEST_P(QVXDataStoreAlarmSetsTest, EachAlarmLoadsItsVariableAndAnUndefinedOneFailsTheSet)
{
    QVXAlarmSet alarmSet = MakeAlarmSet("Watched", {"HR", "VE"});
    // The fixture does not define 4242. The store takes the id without looking for its definition;
    // the load is where it is missed.
    alarmSet.GetAlarms().GetItemAs(1)->GetVariable().SetVariableId(4242);
    ASSERT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXAlarmSet loaded = LoadByKey(alarmSet.GetKey(), DS_LOAD_FAILURE);
    EXPECT_EQ(loaded.GetName(), "Watched");
    EXPECT_FALSE(loaded.Exists());
    // The alarm read before the undefined variable stays, with its variable.
    ASSERT_EQ(loaded.GetAlarms().GetCount(), 1);
    // The name comes from the definition of variable 100 and not from the alarm, so the load did
    // fetch the variable.
    EXPECT_EQ(loaded.GetAlarms().GetItemAs(0)->GetVariable().GetUserName(), "V100");

    // Once the definition exists, the same stored set loads whole, without being stored again.
    ASSERT_TRUE(
        Database().Execute("INSERT INTO ParamsDef (ParamsDefID, ParamsUserName) VALUES (4242, 'VE')"));
    loaded = LoadByKey(alarmSet.GetKey());
    EXPECT_EQ(loaded.GetAlarms().GetItemAs(1)->GetVariable().GetUserName(), "VE");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreAlarmSetsTest);
