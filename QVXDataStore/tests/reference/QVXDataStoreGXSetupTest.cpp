/*
 * Checks that the records behind an exercise test survive the data store: breath thresholds,
 * configurations, exercise protocols, scripts and standard events. Free helpers build records in
 * memory, while the fixture's helpers also store them, because a script refers to other records by
 * the keys that storing gives them. A typical test stores a record, loads a fresh object by the
 * stored key and compares the two field by field. Around that round trip the tests pin down what a
 * refused or failed store leaves behind, which loads bring nested records along, and when a
 * table's stamp is renewed.
 */
#include "QVXDataStore.h"

#include "QVXAlarmSet.h"
#include "QVXBreathThresholdsCollection.h"
#include "QVXConfigsCollection.h"
#include "QVXExProtocolsCollection.h"
#include "QVXGXScriptsCollection.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXStdEventsCollection.h"

#include "QVXCapturedMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Version 7 and the lock are fixed here, so a test that loads the configuration back can check for
// them without passing them in.
QVXConfig MakeConfig(const std::string& name, int32_t type, std::vector<uint8_t> bytes)
{
    QVXConfig config;
    config.SetName(name);
    config.SetType(type);
    config.SetVersion(7);
    config.SetLocked(true);
    // An empty vector may hand out a null data pointer, so the data is left untouched in that
    // case.
    if (!bytes.empty())
        config.GetData().SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return config;
}

// Derives most values from the index so that two stages of one protocol differ: index 1 gives
// duration 91, grade -1.5 and 25.25 watts. The fractions are exact in binary, which lets the
// comparison use plain equality after a round trip.
QVXExProtocolStage MakeStage(int32_t index, int32_t type, double speed)
{
    QVXExProtocolStage stage;
    stage.SetStageIndex(index);
    stage.SetStageType(type);
    stage.SetDuration(90 + index);
    stage.SetSpeed(speed);
    stage.SetGrade(-1.5 * index);
    stage.SetWatts(25.25 * index);
    return stage;
}

// A count of zero makes a ramp protocol without stages. The ramp values are filled in either way,
// so a staged protocol also shows whether those columns are kept.
QVXExProtocol MakeProtocol(const std::string& name, int32_t deviceType, int stages)
{
    QVXExProtocol protocol;
    protocol.SetName(name);
    protocol.SetDeviceType(deviceType);
    protocol.SetRamp(stages == 0);
    protocol.SetRampWatts(15.5);
    protocol.SetRampMETs(1.25);
    protocol.SetRampSpeed(3.75);
    protocol.SetRampTime(600);
    protocol.SetFreewheelTime(45);
    // The last stage gets type 2 and those before it type 1. With three stages the types are 1, 1,
    // 2 and the speeds 2.5, 3.5, 4.5.
    for (int index = 0; index < stages; ++index)
        protocol.GetStages().Append(MakeStage(index, index == stages - 1 ? 2 : 1, 2.5 + index));
    return protocol;
}

// Compares position by position, so stages that come back in another order count as a difference.
// The keys take part too, which means that equal values under new keys do not pass.
void ExpectSameStages(const QVXExProtocolStagesCollection& actual,
                      const QVXExProtocolStagesCollection& expected)
{
    // Stops before the loop when the counts differ, since the loop reads both lists by the same
    // index. A fatal assertion leaves just this helper; the calling test goes on.
    ASSERT_EQ(actual.GetCount(), expected.GetCount());
    for (int index = 0; index < actual.GetCount(); ++index)
    {
        const QVXExProtocolStage& left = *actual.GetItemAs(index);
        const QVXExProtocolStage& right = *expected.GetItemAs(index);
        EXPECT_TRUE(left.GetKey() == right.GetKey());
        EXPECT_EQ(left.GetStageIndex(), right.GetStageIndex());
        EXPECT_EQ(left.GetStageType(), right.GetStageType());
        EXPECT_EQ(left.GetDuration(), right.GetDuration());
        EXPECT_EQ(left.GetSpeed(), right.GetSpeed());
        EXPECT_EQ(left.GetGrade(), right.GetGrade());
        EXPECT_EQ(left.GetWatts(), right.GetWatts());
    }
}

// Includes the key, so a match means the same stored record and not merely one with equal values.
// The stages come last, through their own comparison.
void ExpectSameProtocol(const QVXExProtocol& actual, const QVXExProtocol& expected)
{
    EXPECT_TRUE(actual.GetKey() == expected.GetKey());
    EXPECT_EQ(actual.GetName(), expected.GetName());
    EXPECT_EQ(actual.GetDeviceType(), expected.GetDeviceType());
    EXPECT_EQ(actual.IsRamp(), expected.IsRamp());
    EXPECT_EQ(actual.GetRampWatts(), expected.GetRampWatts());
    EXPECT_EQ(actual.GetRampMETs(), expected.GetRampMETs());
    EXPECT_EQ(actual.GetRampSpeed(), expected.GetRampSpeed());
    EXPECT_EQ(actual.GetRampTime(), expected.GetRampTime());
    EXPECT_EQ(actual.GetFreewheelTime(), expected.GetFreewheelTime());
    EXPECT_EQ(actual.IsAvailable(), expected.IsAvailable());
    ExpectSameStages(actual.GetStages(), expected.GetStages());
}

// Adds helpers that store what a script depends on. They return copies taken after the store, and
// such a copy carries the key that a test needs to load the record again.
class QVXDataStoreGXSetupTest : public QVXPatientDataStoreTest
{
protected:
    // Returns a value, and GoogleTest's fatal assertions work only in functions returning void. A
    // failed store is therefore recorded with EXPECT and the threshold is still returned.
    QVXBreathThreshold StoreThreshold(const std::string& name)
    {
        QVXBreathThreshold threshold;
        threshold.SetName(name);
        threshold.SetMinRER(0.75);
        threshold.SetMaxRER(1.9);
        threshold.SetMinVO2(42.5);
        threshold.SetMinVCO2(41.25);
        threshold.SetMinTidalVol(180.125);
        threshold.SetActive(false);
        EXPECT_EQ(m_dataStore.Store(&threshold), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return threshold;
    }

    // The bytes hold zeros at the start and the end and a 0xFF between them. Data handled as
    // zero-terminated text would come back shortened and fail the comparison.
    QVXConfig StoreConfig(const std::string& name, int32_t type)
    {
        QVXConfig config = MakeConfig(name, type, {0, 1, 2, 0xFF, 0});
        EXPECT_EQ(m_dataStore.Store(&config), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return config;
    }

    // A script whose records are all stored, the alarm set and protocol
    // only when asked.
    QVXGXScript MakeScript(const std::string& name, bool withAlarmSet, bool withProtocol)
    {
        QVXGXScript script;
        script.SetName(name);
        script.SetScriptType(4);
        script.SetNICO(1);
        script.SetSoundAlarms(1);
        script.SetBorgScale(10);
        script.SetBPFreq(120);
        script.SetExtDeadSpace(33.5);
        script.SetMechDeadSpace(75.25);
        script.SetFICO2(0.0004);
        script.SetGXInput(QVXGXScript::HeartRateInput, true);
        script.SetGXInput(QVXGXScript::ECGInput, true);
        script.SetAvailable(false);
        script.GetBreathThreshold() = StoreThreshold("Limits of " + name);
        script.GetDefBxBConfig() = StoreConfig("BxB of " + name, 1);
        script.GetDefSummaryConfig() = StoreConfig("Summary of " + name, 2);
        if (withAlarmSet)
        {
            // The alarm below refers to variable 5, so the variable is defined before the alarm
            // set is stored.
            DefineVariable(5);
            QVXAlarmSet alarmSet;
            alarmSet.SetName("Alarms of " + name);
            QVXAlarm alarm;
            alarm.GetVariable().SetVariableId(5);
            alarmSet.GetAlarms().Append(alarm);
            EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
            // Copied after the store, because the script needs the alarm set's key and the store
            // is what provides it. The protocol below follows the same order.
            script.GetAlarmSet() = alarmSet;
        }
        if (withProtocol)
        {
            QVXExProtocol protocol = MakeProtocol("Protocol of " + name, 0, 2);
            EXPECT_EQ(m_dataStore.Store(&protocol), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
            script.GetDefExProtocol() = protocol;
        }
        return script;
    }

    // Compares the script's own fields in full but samples the records it names: keys for the
    // alarm set and the protocol, names or a few values for the threshold and the two
    // configurations. A difference elsewhere in a nested record passes unnoticed here.
    static void ExpectSameScript(const QVXGXScript& actual, const QVXGXScript& expected)
    {
        EXPECT_TRUE(actual.GetKey() == expected.GetKey());
        EXPECT_EQ(actual.GetName(), expected.GetName());
        EXPECT_EQ(actual.GetScriptType(), expected.GetScriptType());
        EXPECT_EQ(actual.GetNICO(), expected.GetNICO());
        EXPECT_EQ(actual.GetFVL(), expected.GetFVL());
        EXPECT_EQ(actual.GetSoundAlarms(), expected.GetSoundAlarms());
        EXPECT_EQ(actual.GetBorgScale(), expected.GetBorgScale());
        EXPECT_EQ(actual.GetBPFreq(), expected.GetBPFreq());
        EXPECT_EQ(actual.GetExtDeadSpace(), expected.GetExtDeadSpace());
        EXPECT_EQ(actual.GetMechDeadSpace(), expected.GetMechDeadSpace());
        EXPECT_EQ(actual.GetFICO2(), expected.GetFICO2());
        EXPECT_EQ(actual.IsAvailable(), expected.IsAvailable());
        // MakeScript switches on two inputs, so the loop also catches an input that comes back set
        // without having been stored. The index is printed to tell which one differs.
        for (int input = 0; input < QVXGXScript::GXInputCount; ++input)
            EXPECT_EQ(actual.GetGXInput(input), expected.GetGXInput(input)) << input;
        EXPECT_TRUE(actual.GetAlarmSet().GetKey() == expected.GetAlarmSet().GetKey());
        EXPECT_EQ(actual.GetAlarmSet().GetName(), expected.GetAlarmSet().GetName());
        EXPECT_EQ(actual.GetBreathThreshold().GetName(), expected.GetBreathThreshold().GetName());
        EXPECT_EQ(actual.GetBreathThreshold().GetMinTidalVol(),
                  expected.GetBreathThreshold().GetMinTidalVol());
        EXPECT_TRUE(actual.GetDefExProtocol().GetKey() == expected.GetDefExProtocol().GetKey());
        EXPECT_EQ(actual.GetDefExProtocol().GetStages().GetCount(),
                  expected.GetDefExProtocol().GetStages().GetCount());
        EXPECT_EQ(actual.GetDefBxBConfig().GetName(), expected.GetDefBxBConfig().GetName());
        EXPECT_EQ(Bytes(actual.GetDefSummaryConfig().GetData()),
                  Bytes(expected.GetDefSummaryConfig().GetData()));
    }
};
} // namespace

TEST_P(QVXDataStoreGXSetupTest, BreathThresholdsRoundTripAndListByNameOnly)
{
    const QVXBreathThreshold stored = StoreThreshold("Strict");
    // The second name starts with a small letter on purpose. In byte order "Strict" would come
    // before "adult", so the list expected further down shows that letter case is ignored.
    StoreThreshold("adult");
    QVXBreathThreshold loaded;
    // The key is all the fresh object gets, so whatever the checks below find was read from the
    // database.
    loaded.SetKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(loaded.GetName(), "Strict");
    EXPECT_EQ(loaded.GetMinRER(), 0.75);
    EXPECT_EQ(loaded.GetMaxRER(), 1.9);
    EXPECT_EQ(loaded.GetMinVO2(), 42.5);
    EXPECT_EQ(loaded.GetMinVCO2(), 41.25);
    EXPECT_EQ(loaded.GetMinTidalVol(), 180.125);
    EXPECT_FALSE(loaded.IsActive());
    EXPECT_TRUE(loaded.Exists());

    QVXBreathThresholdsCollection thresholds;
    ASSERT_EQ(m_dataStore.Load(&thresholds), DS_LOAD_SUCCESS);
    ASSERT_EQ(thresholds.GetCount(), 2);
    EXPECT_EQ(thresholds.GetItemAs(0)->GetName(), "adult");
    EXPECT_TRUE(thresholds.GetItemAs(1)->GetKey() == stored.GetKey());

    // Two lists are given a sort criterion they do not accept, and both loads fail. The expected
    // messages hold a single entry, so the threshold list reports its bad criterion while the
    // script list fails without a report.
    QVXCapturedReports reports;
    QVXBreathThresholdsCollection wrong;
    wrong.GetSort().SetCriteria(17);
    EXPECT_EQ(m_dataStore.Load(&wrong), DS_LOAD_FAILURE);
    QVXGXScriptsCollection scripts;
    scripts.GetSort().SetCriteria(14);
    EXPECT_EQ(m_dataStore.Load(&scripts), DS_LOAD_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid breath threshold sort criteria: 17."});
}

// A store compares the configuration with its stored row and skips the write when it finds no
// change that counts. The test first makes a change that does not count and then one that does,
// watching the table's stamp both times.
TEST_P(QVXDataStoreGXSetupTest, AnUnchangedConfigurationIsNeitherWrittenNorStamped)
{
    QVXConfig config = StoreConfig("Layout", 3);
    // Ageing comes after the first store, which would otherwise leave a fresh stamp and make the
    // later checks meaningless.
    AgeStamps({"Config"});
    QVXConfig loaded;
    loaded.SetKey(config.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    EXPECT_EQ(Bytes(loaded.GetData()), Bytes(config.GetData()));
    EXPECT_EQ(loaded.GetType(), 3);
    EXPECT_EQ(loaded.GetVersion(), 7);
    EXPECT_TRUE(loaded.IsLocked());

    // Another type alone is no change.
    loaded.SetType(9);
    // The flag still being set after the store shows that the write was skipped even though
    // success was returned. A caller cannot take DS_STORE_SUCCESS as proof that the row changed.
    loaded.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&loaded), DS_STORE_SUCCESS);
    EXPECT_TRUE(loaded.IsModified());
    EXPECT_FALSE(Restamped("Config"));
    // Asks under the old type 3, because the skipped store left type 9 in the object in memory and
    // not in the row.
    QVXConfigsCollection ofType3;
    ofType3.SetConfigType(3);
    ASSERT_EQ(m_dataStore.Load(&ofType3), DS_LOAD_SUCCESS);

    // One byte more is.
    const uint8_t bytes[] = {0, 1, 2, 0xFF, 0, 9};
    // The data grows from five bytes to six, which makes the store write the row. The type 9 set
    // earlier goes along with it, so the list for type 9 now finds the configuration.
    loaded.GetData().SetData(bytes, sizeof bytes);
    ASSERT_EQ(m_dataStore.Store(&loaded), DS_STORE_SUCCESS);
    EXPECT_TRUE(Restamped("Config"));
    QVXConfigsCollection ofType9;
    ofType9.SetConfigType(9);
    ASSERT_EQ(m_dataStore.Load(&ofType9), DS_LOAD_SUCCESS);
    ASSERT_EQ(ofType9.GetCount(), 1);
    EXPECT_EQ(Bytes(ofType9.GetItemAs(0)->GetData()), Bytes(loaded.GetData()));
    EXPECT_TRUE(ofType9.GetItemAs(0)->Exists());
}

// Shows two depths of loading. A load by key or by device type brings the stages, while the plain
// list brings the protocol rows without them.
TEST_P(QVXDataStoreGXSetupTest, ExerciseProtocolsLoadWithOrWithoutStagesByHowTheyAreAsked)
{
    QVXExProtocol treadmill = MakeProtocol("Bruce", 0, 3);
    // An unavailable protocol must still load by key and still appear in both lists below.
    treadmill.SetAvailable(false);
    ASSERT_EQ(m_dataStore.Store(&treadmill), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXExProtocol ramp = MakeProtocol("Ramp", 1, 0);
    ASSERT_EQ(m_dataStore.Store(&ramp), DS_STORE_SUCCESS);
    // The three rows are those of "Bruce"; the ramp protocol was made with no stages and adds
    // none.
    EXPECT_EQ(CountRows("ExProtocolStage"), 3);

    QVXExProtocol loaded;
    loaded.SetKey(treadmill.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    ExpectSameProtocol(loaded, treadmill);

    QVXExProtocolsCollection all;
    ASSERT_EQ(m_dataStore.Load(&all), DS_LOAD_SUCCESS);
    ASSERT_EQ(all.GetCount(), 2);
    // An item of the plain list does not count as existing, since its stages were not read. Its
    // stage list is empty but already carries the protocol's key as owner, so code that needs the
    // stages must not take the count of zero for a protocol without any.
    EXPECT_FALSE(all.GetItemAs(0)->Exists());
    EXPECT_EQ(all.GetItemAs(0)->GetStages().GetCount(), 0);
    EXPECT_TRUE(all.GetItemAs(0)->GetStages().GetOwnerKey() == treadmill.GetKey());

    QVXExProtocolsCollection treadmills;
    // The second argument is the device type: 0 selects "Bruce" and 1, further down, selects
    // "Ramp". These items are complete and pass the full comparison.
    ASSERT_EQ(m_dataStore.Load(&treadmills, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(treadmills.GetCount(), 1);
    EXPECT_TRUE(treadmills.GetItemAs(0)->Exists());
    ExpectSameProtocol(*treadmills.GetItemAs(0), treadmill);
    QVXExProtocolsCollection bikes;
    ASSERT_EQ(m_dataStore.Load(&bikes, 1), DS_LOAD_SUCCESS);
    EXPECT_EQ(bikes.GetItemAs(0)->GetStages().GetCount(), 0);

    // Of the protocols of a study only the first is taken.
    Run("UPDATE ExProtocol SET StudyGUID = '{STUDY}'");
    // Both protocols now belong to the same study, yet one is returned. An empty study key is
    // refused before that with a failure.
    QVXExProtocolsCollection study;
    EXPECT_EQ(m_dataStore.LoadStudyExProtocol("", &study), DS_LOAD_FAILURE);
    ASSERT_EQ(m_dataStore.LoadStudyExProtocol("{STUDY}", &study), DS_LOAD_SUCCESS);
    EXPECT_EQ(study.GetCount(), 1);
    EXPECT_TRUE(study.GetItemAs(0)->Exists());
}

// Covers two ways a store can go wrong: the row to update has vanished, or the database refuses
// part of the write. In the first case the object in memory must be unchanged, in the second the
// stored record must be.
TEST_P(QVXDataStoreGXSetupTest, AProtocolWhoseRowIsGoneIsRestoredWhole)
{
    QVXExProtocol protocol = MakeProtocol("Gone", 0, 2);
    ASSERT_EQ(m_dataStore.Store(&protocol), DS_STORE_SUCCESS);
    Run("DELETE FROM ExProtocol");
    EXPECT_EQ(CountRows("ExProtocolStage"), 0);
    // The stage rows went together with the protocol row. The object is now changed in memory, so
    // the failing store has a new name and an added stage that it could lose.
    protocol.SetName("Renamed");
    protocol.GetStages().Append(MakeStage(5, 1, 1));
    // The copy is taken after the changes and before the store, so the comparison covers the keys
    // as well as the edits.
    const QVXExProtocol before = protocol;
    EXPECT_EQ(m_dataStore.Store(&protocol), DS_STORE_PROTOCOL_NOT_FOUND);
    ExpectSameProtocol(protocol, before);
    // The stages must stay marked as modified, or the caller's object would claim that its pending
    // changes had been written.
    EXPECT_TRUE(protocol.GetStages().IsModified());

    // A store that fails half-way leaves the previous stages.
    QVXExProtocol kept = MakeProtocol("Kept", 0, 2);
    ASSERT_EQ(m_dataStore.Store(&kept), DS_STORE_SUCCESS);
    // Makes the database refuse a stage whose time is 999. It is set up after "Kept" is stored and
    // affects the next store alone, as the durations of "Kept" are 90 and 91.
    RefuseInsert("ExProtocolStage", "ExProtocolStageTime", "999");
    QVXExProtocol changed = kept;
    changed.GetStages().Append(MakeStage(1, 1, 1));
    // Position 2 is the stage just appended to the two copied ones. Its duration of 91 becomes
    // 999, the value that is refused.
    changed.GetStages().GetItemAs(2)->SetDuration(999);
    QVXCapturedReports reports;
    EXPECT_EQ(m_dataStore.Store(&changed), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages().size(), 1u);
    QVXExProtocol loaded;
    loaded.SetKey(kept.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    // The copy shared the key of "Kept", so the failed store was aimed at the same record. Finding
    // both old stages again shows that nothing of the attempt remained.
    ExpectSameProtocol(loaded, kept);
}

TEST_P(QVXDataStoreGXSetupTest, AScriptRoundTripsWithEverythingItNames)
{
    QVXGXScript script = MakeScript("Treadmill test", true, true);
    // MakeScript has stored the dependent records by now but not the script, so the stamp checked
    // below can be renewed only by the store that follows.
    AgeStamps({"GXScript"});
    ASSERT_EQ(m_dataStore.Store(&script), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_GT(script.GetKey().GetLongKey(), 0);
    EXPECT_TRUE(Restamped("GXScript"));

    QVXGXScript loaded;
    loaded.SetKey(script.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    ExpectSameScript(loaded, script);
    EXPECT_TRUE(loaded.GetAlarmSet().Exists());

    // Unlike the plain list of exercise protocols, the script list loads its items with the
    // records they name, so the same comparison serves for both.
    QVXGXScriptsCollection scripts;
    ASSERT_EQ(m_dataStore.Load(&scripts), DS_LOAD_SUCCESS);
    ASSERT_EQ(scripts.GetCount(), 1);
    EXPECT_TRUE(scripts.GetItemAs(0)->Exists());
    ExpectSameScript(*scripts.GetItemAs(0), script);
}

TEST_P(QVXDataStoreGXSetupTest, AScriptWithoutOptionalRecordsWritesNullsAndLoads)
{
    QVXGXScript script = MakeScript("Metabolic", false, false);
    // The constant stands for a value that was not given. It is written as NULL and has to come
    // back as the same constant, not as zero.
    script.SetFICO2(QVXGXScript::FICO2NotGiven);
    ASSERT_EQ(m_dataStore.Store(&script), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // One condition tests the three columns together, so the count is 1 only if they are NULL in
    // the same row.
    EXPECT_EQ(
        CountRows(
            "GXScript",
            " WHERE GXScriptAlarmSetGUID IS NULL AND GXScriptDefExProtocolGUID IS NULL AND FICO2 IS NULL"),
        1);
    QVXGXScript loaded;
    loaded.SetKey(script.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    ExpectSameScript(loaded, script);
    // A NULL alarm set column loads as an empty key and does not make the load fail, in contrast
    // to a named record that is missing.
    EXPECT_TRUE(loaded.GetAlarmSet().GetKey().GetKey().empty());
    EXPECT_EQ(loaded.GetFICO2(), QVXGXScript::FICO2NotGiven);
}

// Breaks three scripts in different ways beside one that stays whole. Loading a broken script by
// key fails, whereas the list leaves it out, tells the user and succeeds as long as one script
// loads.
TEST_P(QVXDataStoreGXSetupTest, AScriptWhoseRequiredRecordsAreMissingDoesNotLoadAndTheListKeepsTheOthers)
{
    QVXGXScript whole = MakeScript("Whole", false, true);
    ASSERT_EQ(m_dataStore.Store(&whole), DS_STORE_SUCCESS);
    // No breath threshold: an empty key, stored as an empty text.
    QVXGXScript noThreshold = MakeScript("No threshold", false, false);
    // The threshold row exists; what is cleared is the script's reference to it, and the store
    // accepts that. The gap shows up when the script is loaded.
    noThreshold.GetBreathThreshold().GetKey().Clear();
    ASSERT_EQ(m_dataStore.Store(&noThreshold), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("GXScript", " WHERE GXScriptBreathThresholdGUID = ''"), 1);
    // A configuration that is gone.
    QVXGXScript noLayout = MakeScript("No layout", false, false);
    // The script is stored while its configuration is still there, and the summary configuration
    // is deleted afterwards, so the row is left with a key that leads nowhere.
    ASSERT_EQ(m_dataStore.Store(&noLayout), DS_STORE_SUCCESS);
    ASSERT_TRUE(Database().Execute("DELETE FROM Config WHERE ConfigGUID = ?",
                                   {QVXDbValue::Text(noLayout.GetDefSummaryConfig().GetKey().GetKey())}));
    // An alarm set without alarms.
    QVXGXScript emptyAlarms = MakeScript("Empty alarms", true, false);
    // The alarm set's row stays and its alarms go. "Whole" was made without an alarm set, so
    // deleting the alarm rows does not touch it.
    ASSERT_EQ(m_dataStore.Store(&emptyAlarms), DS_STORE_SUCCESS);
    Run("DELETE FROM Alarm");

    for (const QVXGXScript* script : {&noThreshold, &noLayout, &emptyAlarms})
    {
        SCOPED_TRACE(script->GetName());
        QVXGXScript loaded;
        loaded.SetKey(script->GetKey());
        EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
        // The name is filled in although the load failed, so the script's own row is read before
        // the records it names. Callers must go by the result and not by whether fields are set.
        EXPECT_EQ(loaded.GetName(), script->GetName());
    }
    // The list holds the one that loads and names the others, by name.
    QVXCapturedMessages messages;
    QVXGXScriptsCollection scripts;
    EXPECT_EQ(m_dataStore.Load(&scripts), DS_LOAD_SUCCESS);
    ASSERT_EQ(scripts.GetCount(), 1);
    ExpectSameScript(*scripts.GetItemAs(0), whole);
    // Filling the list through a load must not mark it as changed by the user.
    EXPECT_FALSE(scripts.IsModified());
    // Starts with the quotation mark that closes the script's name. A full message begins: GX
    // script "No layout" could not be loaded.
    const char* const missing =
        "\" could not be loaded: its breath limits, alarms, protocol or table layouts "
        "are missing.";
    EXPECT_EQ(messages.BoxTexts(),
              (std::vector<std::string>{"GX script \"Empty alarms" + std::string(missing),
                                        "GX script \"No layout" + std::string(missing),
                                        "GX script \"No threshold" + std::string(missing)}));
    // With none that loads, the list fails.
    Run("DELETE FROM GXScript WHERE GXScriptName = 'Whole'");
    // The three broken scripts still have rows, so this is a list with rows but nothing usable,
    // and the result turns into a failure.
    QVXGXScriptsCollection broken;
    EXPECT_EQ(m_dataStore.Load(&broken), DS_LOAD_FAILURE);
    EXPECT_EQ(broken.GetCount(), 0);

    QVXGXScript unkeyed = MakeScript("Unkeyed", false, false);
    // Marks a script that was never stored as existing. The store then looks for a row to update,
    // finds none and says so instead of adding one.
    unkeyed.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&unkeyed), DS_STORE_GX_SCRIPT_NOT_FOUND);
}

TEST_P(QVXDataStoreGXSetupTest, StandardEventsTakeTheirIdsAndNeedAText)
{
    QVXStdEvent first;
    first.SetText("Patient coughed");
    ASSERT_EQ(m_dataStore.Store(&first), DS_STORE_SUCCESS);
    QVXStdEvent second;
    second.SetText("Leak at mouthpiece");
    ASSERT_EQ(m_dataStore.Store(&second), DS_STORE_SUCCESS);
    // Identifiers grow with the order of storing, and the list below relies on that order.
    EXPECT_GT(second.GetKey().GetLongKey(), first.GetKey().GetLongKey());

    QVXCapturedReports reports;
    QVXStdEvent empty;
    // An event without text is refused with a report and adds no row, so the table still holds
    // two.
    EXPECT_EQ(m_dataStore.Store(&empty), DS_STORE_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"No std event text."});
    EXPECT_EQ(CountRows("StdEvents"), 2);

    first.SetText("Patient coughed twice");
    // The event already has its identifier, so this store changes the row in place and the table
    // keeps two events.
    ASSERT_EQ(m_dataStore.Store(&first), DS_STORE_SUCCESS);
    QVXStdEventsCollection events;
    ASSERT_EQ(m_dataStore.Load(&events), DS_LOAD_SUCCESS);
    // The second load is deliberate: loading appends to what the collection holds, so two events
    // read twice give four. Code that reuses a collection has to empty it first.
    ASSERT_EQ(m_dataStore.Load(&events), DS_LOAD_SUCCESS);
    ASSERT_EQ(events.GetCount(), 4);
    // The first event leads although "Leak at mouthpiece" would sort before it by text, so the
    // list does not go by text.
    EXPECT_EQ(events.GetItemAs(0)->GetText(), "Patient coughed twice");
    EXPECT_TRUE(events.GetItemAs(1)->GetKey() == second.GetKey());
}

// A TEST_P body runs only once it is instantiated with parameters; this line does that for the
// tests above.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreGXSetupTest);
