/*
 * Checks the reference data behind lung function tests: section names, challenge agents, effort
 * types, protocols with their stages, variables, hardware settings, filter responses, review
 * statuses and physician functions. Records that the tests store themselves go through the data
 * store and are read back into fresh objects; the others are inserted with SQL, so that loading is
 * tested by itself. Protocols depend on a challenge agent and on stages, and several tests take
 * one of these away to see what a load or store then reports.
 */
#include "QVXDataStore.h"

#include "QVXChallengeAgentsCollection.h"
#include "QVXEffortTypesCollection.h"
#include "QVXFOTBacterialFilterCollection.h"
#include "QVXHardwareCollection.h"
#include "QVXPFProtocolsCollection.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPhysicianFunctionsCollection.h"
#include "QVXReviewStatusCollection.h"
#include "QVXVariablesCollection.h"

#include "QVXByteWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// GetTestTypeID is the data store's own; reached through a derived class.
class QVXDataStoreSections : public QVXDataStore
{
public:
    using QVXDataStore::GetTestTypeID;
};

// Label, comment and breaths follow from the arguments: index 2 gives 10 breaths, and the label
// "Post" gives the comment "after Post". Stages with different arguments can thus be told apart in
// a comparison.
QVXPFProtocolStage MakeStage(uint8_t index, const std::string& label, double dosage)
{
    QVXPFProtocolStage stage;
    stage.SetIndex(index);
    stage.SetLabel(label);
    stage.SetDosage(dosage);
    stage.SetBreaths(static_cast<int32_t>(index) * 5);
    stage.SetComment("after " + label);
    return stage;
}

class QVXDataStorePFReferenceTest : public QVXPatientDataStoreTest
{
protected:
    // Writes the row directly, bypassing the data store. It returns void, which is what allows the
    // fatal assertion here.
    void AddAgent(int id, const std::string& name, int type)
    {
        ASSERT_TRUE(
            Database().Execute("INSERT INTO ChallengeAgent (ChallengeAgentID, ChallengeAgentName, "
                               "ChallengeAgentType) VALUES (?, ?, ?)",
                               {QVXDbValue::Int32(id), QVXDbValue::Text(name), QVXDbValue::Int32(type)}));
    }

    // Names agent 3 without creating it, so a test that loads the protocol back adds that agent
    // first. The stages are appended with falling indexes: three stages get 3, 2, 1 with dosages
    // 0, 0.125 and 0.25. Loading them in index order therefore reverses the list.
    QVXPFProtocol StoreProtocol(const std::string& name, bool isDefault, int stages)
    {
        QVXPFProtocol protocol;
        protocol.SetName(name);
        protocol.SetDefault(isDefault);
        protocol.GetChallengeAgent().SetIdentifier(3);
        for (int index = 0; index < stages; ++index)
            protocol.GetStages().Append(MakeStage(static_cast<uint8_t>(stages - index),
                                                  "Dose " + std::to_string(index), 0.125 * index));
        EXPECT_EQ(m_dataStore.Store(&protocol), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return protocol;
    }
};
} // namespace

TEST_P(QVXDataStorePFReferenceTest, SectionNamesGiveTheirTestTypesLetterCaseAside)
{
    // The brackets are part of the name, so "FVLData" without them gives 0, the same answer as an
    // empty name. Upper and lower case make no difference.
    const struct
    {
        const char* name;
        int type;
    } cases[] = {{"[FVLData]", 1}, {"[fvldata]", 1},  {"[BloodData]", 8}, {"[Kinora]", 26},
                 {"[GX]", 17},     {"[FOTData]", 25}, {"FVLData", 0},     {"", 0}};
    for (const auto& test : cases)
        EXPECT_EQ(QVXDataStoreSections::GetTestTypeID(test.name), test.type) << test.name;
}

TEST_P(QVXDataStorePFReferenceTest, AgentsAndEffortTypesLoadAsReferenceData)
{
    // Added with the higher identifier first, so the expected list does not simply repeat the
    // order of insertion.
    AddAgent(3, "Methacholine", 1);
    AddAgent(2, "histamine", 2);
    QVXChallengeAgentsCollection agents;
    ASSERT_EQ(m_dataStore.Load(&agents), DS_LOAD_SUCCESS);
    // Agent 1 comes with every database.
    ASSERT_EQ(agents.GetCount(), 3);
    // The expected order fits the identifiers 1, 2, 3 and also the names with letter case aside.
    // Plain byte order would put "Methacholine" before "histamine".
    EXPECT_EQ(agents.GetItemAs(0)->GetName(), "<none>");
    EXPECT_EQ(agents.GetItemAs(0)->GetIdentifier(), 1);
    EXPECT_EQ(agents.GetItemAs(1)->GetName(), "histamine");
    EXPECT_EQ(agents.GetItemAs(2)->GetIdentifier(), 3);
    EXPECT_EQ(agents.GetItemAs(2)->GetType(), 1);

    QVXCapturedReports reports;
    QVXChallengeAgentsCollection wrong;
    // Both lists get a criterion they do not know and both fail, but one message is expected: the
    // agent list reports the problem, the protocol list does not.
    wrong.GetSort().SetCriteria(6);
    EXPECT_EQ(m_dataStore.Load(&wrong), DS_LOAD_FAILURE);
    QVXPFProtocolsCollection wrongProtocols;
    wrongProtocols.GetSort().SetCriteria(7);
    EXPECT_EQ(m_dataStore.Load(&wrongProtocols), DS_LOAD_FAILURE);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid challenge agent sort criteria: 6."});

    // Only the kinds that take part in an evaluation are listed.
    Run("INSERT INTO EffortType (EffortTypeID, EffortTypeDesc) VALUES (1, 'Predicted'), (5, 'SD')");
    QVXEffortTypesCollection types;
    ASSERT_EQ(m_dataStore.Load(&types), DS_LOAD_SUCCESS);
    // Two rows exist but neither kind qualifies. The load still succeeds and marks the collection
    // as existing, so an empty result here is not an error.
    EXPECT_TRUE(types.Exists());
    EXPECT_EQ(types.GetCount(), 0);
    Run("INSERT INTO EffortType (EffortTypeID, EffortTypeDesc) VALUES (8, 'Post'), (2, 'Pre')");
    // The same collection can be loaded again without doubled entries because the first load left
    // it empty. Type 2 now comes before type 8, although it was inserted after it.
    ASSERT_EQ(m_dataStore.Load(&types), DS_LOAD_SUCCESS);
    ASSERT_EQ(types.GetCount(), 2);
    EXPECT_EQ(types.GetItemAs(0)->GetDescription(), "Pre");
    QVXEffortType post;
    post.SetIdentifier(8);
    ASSERT_EQ(m_dataStore.Load(&post), DS_LOAD_SUCCESS);
    EXPECT_EQ(post.GetDescription(), "Post");
}

// A load without a key looks for the protocol marked as default and takes over its key. With no
// default left, the same load fails and the object stays without a key.
TEST_P(QVXDataStorePFReferenceTest, AProtocolRoundTripsAndAnUnkeyedOneIsTheDefault)
{
    // Without the protocol a fresh database starts with.
    Run("DELETE FROM PFProtocol");
    AddAgent(3, "Methacholine", 1);
    // Both tables are aged before the store, because one store of a protocol writes to both and
    // must renew both stamps.
    AgeStamps({"PFProtocol", "PFProtocolStage"});
    const QVXPFProtocol stored = StoreProtocol("Challenge", true, 3);
    EXPECT_TRUE(Restamped("PFProtocol"));
    EXPECT_TRUE(Restamped("PFProtocolStage"));
    StoreProtocol("Plain", false, 1);

    // No key is set on purpose; the comparison of keys below shows that the default protocol was
    // picked.
    QVXPFProtocol loaded;
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(loaded.GetKey() == stored.GetKey());
    EXPECT_EQ(loaded.GetName(), "Challenge");
    EXPECT_TRUE(loaded.IsDefault());
    EXPECT_EQ(loaded.GetChallengeAgent().GetName(), "Methacholine");
    // Stages come in stage-index order.
    const QVXPFProtocolStagesCollection& stages = loaded.GetStages();
    ASSERT_EQ(stages.GetCount(), 3);
    for (int index = 0; index < 3; ++index)
    {
        // The stored list runs 3, 2, 1 and the loaded one 1, 2, 3, so loaded position 0 is matched
        // with stored position 2.
        const QVXPFProtocolStage& expected = *stored.GetStages().GetItemAs(2 - index);
        EXPECT_TRUE(stages.GetItemAs(index)->IsSameStage(expected)) << index;
    }
    // A stage can also be loaded alone. Its key comes from the copy returned after the store, so
    // storing the protocol gave keys to its stages as well.
    QVXPFProtocolStage single;
    single.SetKey(stored.GetStages().GetItemAs(0)->GetKey());
    ASSERT_EQ(m_dataStore.Load(&single), DS_LOAD_SUCCESS);
    EXPECT_TRUE(single.IsSameContent(*stored.GetStages().GetItemAs(0)));

    QVXPFProtocolsCollection protocols;
    ASSERT_EQ(m_dataStore.Load(&protocols), DS_LOAD_SUCCESS);
    ASSERT_EQ(protocols.GetCount(), 2);
    EXPECT_EQ(protocols.GetItemAs(1)->GetName(), "Plain");
    // "Plain" was stored with one stage, yet the list shows none: the list does not load stages. A
    // protocol has to be loaded by itself to get them.
    EXPECT_EQ(protocols.GetItemAs(1)->GetStages().GetCount(), 0);

    // Without a default, an unkeyed protocol stays unkeyed.
    Run("UPDATE PFProtocol SET PFProtocolIsDefault = 0");
    // Both protocols are still in the table and merely lost their default mark, so the failure
    // comes from the missing default and not from an empty table.
    QVXPFProtocol none;
    EXPECT_EQ(m_dataStore.Load(&none), DS_LOAD_FAILURE);
    EXPECT_TRUE(none.GetKey().GetKey().empty());
    EXPECT_FALSE(none.Exists());
}

TEST_P(QVXDataStorePFReferenceTest, AProtocolWithoutAChallengeLoadsOnAFreshDatabase)
{
    QVXPFProtocol stored;
    stored.SetName("Bronchodilator");
    stored.GetStages().Append(MakeStage(0, "Baseline", 0.0));
    stored.GetStages().Append(MakeStage(1, "Post", 0.0));
    ASSERT_EQ(m_dataStore.Store(&stored), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXPFProtocol loaded;
    loaded.SetKey(stored.GetKey());
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_EQ(loaded.GetChallengeAgent().GetIdentifier(), 1);
    EXPECT_EQ(loaded.GetChallengeAgent().GetName(), "<none>");
    EXPECT_EQ(loaded.GetStages().GetCount(), 2);
}

TEST_P(QVXDataStorePFReferenceTest, AProtocolWithoutAgentOrStagesDoesNotLoad)
{
    AddAgent(3, "Methacholine", 1);
    // The store accepts a protocol without stages, but the load does not. The name has been read
    // by the time the load fails, while the object does not count as existing.
    const QVXPFProtocol noStages = StoreProtocol("No stages", false, 0);
    QVXPFProtocol loaded;
    loaded.SetKey(noStages.GetKey());
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);
    EXPECT_EQ(loaded.GetName(), "No stages");
    EXPECT_FALSE(loaded.Exists());

    const QVXPFProtocol noAgent = StoreProtocol("No agent", false, 1);
    Run("DELETE FROM ChallengeAgent");
    // This protocol has its stage, so the deleted agent is what makes the load fail. The delete
    // removed agent 1 too, which leaves no agent to fall back on.
    loaded.SetKey(noAgent.GetKey());
    EXPECT_EQ(m_dataStore.Load(&loaded), DS_LOAD_FAILURE);

    // A new protocol whose stages are not modified writes its row only.
    QVXPFProtocol fresh;
    fresh.SetName("Fresh");
    fresh.GetStages().Append(MakeStage(1, "Base", 0));
    fresh.GetStages().SetModified(false);
    // Ages the stage table alone: its stamp must be renewed below even though no stage row was
    // written.
    AgeStamps({"PFProtocolStage"});
    ASSERT_EQ(m_dataStore.Store(&fresh), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("PFProtocolStage", " WHERE PFProtocolGUID = '" + fresh.GetKey().GetKey() + "'"), 0);
    EXPECT_TRUE(Restamped("PFProtocolStage"));
    // The stage list takes the protocol's key and counts as existing although its stage was not
    // written. The modified flag decides what is written, so clearing it by mistake loses stages
    // without an error.
    EXPECT_TRUE(fresh.GetStages().GetOwnerKey() == fresh.GetKey());
    EXPECT_TRUE(fresh.GetStages().Exists());

    // The copy keeps the key of the stored protocol and its state as existing, so the store tries
    // to update a row that has just been deleted. It must report that and leave the new name and
    // the stages as they were.
    QVXPFProtocol gone = noAgent;
    Run("DELETE FROM PFProtocol WHERE PFProtocolName = 'No agent'");
    gone.SetName("Renamed");
    const QVXPFProtocol before = gone;
    EXPECT_EQ(m_dataStore.Store(&gone), DS_STORE_PROTOCOL_NOT_FOUND);
    EXPECT_EQ(gone.GetName(), "Renamed");
    EXPECT_TRUE(gone.Exists());
    EXPECT_TRUE(gone.GetStages().IsSameContent(before.GetStages()));
}

// Stores one variable with its settings and reads it back, then adds others from different tables
// to see which of them each filter selects.
TEST_P(QVXDataStorePFReferenceTest, VariablesRoundTripAndAreSelectedByTheirFilters)
{
    QVXVariable variable;
    variable.SetVariableId(17);
    variable.SetTableName("[FVLData]");
    variable.SetFieldName("FEV1");
    variable.SetUserName("FEV1");
    variable.SetUnit("L");
    variable.SetSIUnit("L");
    variable.SetFixedPred("0.8");
    variable.SetPDLevel(-20);
    variable.Set95Percent(0.1);
    variable.SetDecimals(2);
    variable.SetGraphDecimals(1);
    variable.SetMinimum(-1.5);
    variable.SetMaximum(12.25);
    variable.SetStep(0.05);
    variable.SetSIMinimum(-1);
    variable.SetSIMaximum(12);
    variable.SetSIStep(0.01);
    variable.SetAutoScaleMinimum(0.5);
    variable.SetAutoScaleSIMinimum(0.25);
    variable.SetManEntryAllowed(true);
    variable.SetCalcPredicteds(true);
    AgeStamps({"ParamsDef"});
    ASSERT_EQ(m_dataStore.Store(&variable), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(Restamped("ParamsDef"));
    QVXVariable loaded;
    loaded.SetVariableId(17);
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS);
    // The test type was not set; it follows from the table name "[FVLData]", which stands for type
    // 1.
    EXPECT_EQ(loaded.GetTestType(), 1);
    EXPECT_EQ(loaded.GetFixedPred(), "0.8");
    EXPECT_EQ(loaded.GetPDLevel(), -20);
    // This value passes through single precision, and 0.1 has no exact form there, so the expected
    // value takes the same detour. Comparing with 0.1 itself would fail. The other fractions
    // checked here, such as -1.5 and 0.25, are exact in either precision.
    EXPECT_EQ(loaded.Get95Percent(), static_cast<double>(0.1f));
    EXPECT_EQ(loaded.GetDecimals(), 2);
    EXPECT_EQ(loaded.GetMinimum(), -1.5);
    EXPECT_EQ(loaded.GetAutoScaleSIMinimum(), 0.25);
    EXPECT_TRUE(loaded.GetManEntryAllowed());
    EXPECT_FALSE(loaded.GetRatio());

    // Number 18 has no row, and the existing mark turns the store into an update. It must fail
    // instead of adding a definition.
    QVXVariable unknown = variable;
    unknown.SetVariableId(18);
    unknown.SetExists(true);
    EXPECT_EQ(m_dataStore.Store(&unknown), DS_STORE_DEFINITION_NOT_FOUND);

    DefineVariable(20, "[FVLData]", "FVC");
    DefineVariable(30, "[ExFVLData]", "ExFEV1");
    DefineVariable(40, "[StrapRawData]", "Raw");
    DefineVariable(1500, "[GX]", "VO2");
    Run("UPDATE ParamsDef SET CalcPredicteds = 1 WHERE ParamsDefID IN (30, 40, 1500)");
    // Variable 17 is the one that was stored with manual entry allowed, so it alone remains when
    // that filter is on. Type 1 takes 17 and 20 but not 30, whose table "[ExFVLData]" merely
    // resembles theirs. Type 0 selects the whole set, and its expected order follows the table
    // names and not the numbers: 30, then 17 and 20, then 1500, then 40.
    const struct
    {
        int32_t testType;
        bool manualOnly;
        std::vector<int> ids;
    } cases[] = {
        {1, false, {17, 20}},       {1, true, {17}},   {0, false, {30, 17, 20, 1500, 40}}, {0, true, {17}},
        {255, false, {17, 20, 40}}, {254, false, {17}}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.testType);
        QVXVariablesCollection variables;
        variables.SetTestType(test.testType);
        variables.SetManualEntryOnly(test.manualOnly);
        ASSERT_EQ(m_dataStore.Load(&variables, 1), DS_LOAD_SUCCESS);
        // The numbers are collected in list order, so a wrong order fails just like a wrong
        // selection.
        std::vector<int> ids;
        for (const QVXVariable& item : variables.GetItems())
            ids.push_back(item.GetVariableId());
        EXPECT_EQ(ids, test.ids);
    }
}

TEST_P(QVXDataStorePFReferenceTest, HardwareRoundTripsEverySetting)
{
    QVXHardware hardware;
    hardware.SetHardwareID(200);
    hardware.SetHardwareDesc("Box");
    hardware.SetPleth(1);
    hardware.SetFOT(2);
    // Gives neighbouring settings different values, 100, 101, 102 and so on, so two columns
    // swapped in the store or the load would show. The pleth settings do the same from -5 in steps
    // of 10, which also covers a negative number.
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        hardware.SetDLCOSetting(index, 100 + index);
    hardware.SetDLCOValue(QVXHardware::ValveDeadSpaceIndex, 0.075);
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        hardware.SetPlethSetting(index, 10 * index - 5);
    hardware.SetN2Setting(0, 1.0125);
    hardware.SetN2Setting(1, 0.9875);
    ASSERT_EQ(m_dataStore.Store(&hardware), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    QVXHardwareCollection all;
    ASSERT_EQ(m_dataStore.Load(&all), DS_LOAD_SUCCESS);
    ASSERT_EQ(all.GetCount(), 1);
    const QVXHardware& loaded = *all.GetItemAs(0);
    EXPECT_TRUE(loaded.Exists());
    EXPECT_EQ(loaded.GetHardwareID(), 200);
    EXPECT_EQ(loaded.GetPleth(), 1);
    EXPECT_EQ(loaded.GetFOT(), 2);
    // Spirometry was not set before the store and must come back as 0.
    EXPECT_EQ(loaded.GetSpirometry(), 0);
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        EXPECT_EQ(loaded.GetDLCOSetting(index), 100 + index);
    EXPECT_EQ(loaded.GetDLCOValue(QVXHardware::ValveDeadSpaceIndex), 0.075);
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        EXPECT_EQ(loaded.GetPlethSetting(index), 10 * index - 5);
    EXPECT_EQ(loaded.GetN2Setting(1), 0.9875);

    // Marks the hardware as existing so that the next store changes row 200 and does not try to
    // add a second one.
    hardware.SetExists(true);
    hardware.SetHardwareDesc("Box 2");
    ASSERT_EQ(m_dataStore.Store(&hardware), DS_STORE_SUCCESS);
    QVXHardware single;
    single.SetHardwareID(200);
    ASSERT_EQ(m_dataStore.Load(&single), DS_LOAD_SUCCESS);
    EXPECT_EQ(single.GetHardwareDesc(), "Box 2");
    // The object was just loaded and therefore counts as existing. Under the new number 201 there
    // is no row to update, so the store fails.
    single.SetHardwareID(201);
    EXPECT_EQ(m_dataStore.Store(&single), DS_STORE_DEFINITION_NOT_FOUND);
}

TEST_P(QVXDataStorePFReferenceTest, FilterResponsesReadWholeRecordsOnly)
{
    // Three whole records and 4 bytes more.
    std::vector<uint8_t> bytes(100, 0xEE);
    // The writer is limited to 96 bytes, three records of four 8-byte doubles. The last 4 of the
    // 100 bytes keep their 0xEE filling and form the incomplete rest.
    QVXByteWriter writer(bytes.data(), 96);
    // Writes one record per point: frequency first, then three more columns. Point 1 gives 6, 0.9,
    // 0.25 and -0.5.
    for (int point = 0; point < 3; ++point)
        for (double value : {4.0 + 2 * point, 0.9, 0.25 * point, -0.5 * point})
            writer.WriteDouble(value);
    ASSERT_EQ(bytes.size(), 100u);
    ASSERT_TRUE(Database().Execute(
        "INSERT INTO FOTBacterialFilter (FilterName, FilterPN, FilterData) VALUES (?, ?, ?)",
        {QVXDbValue::Text("Filter A"), QVXDbValue::Text("PN-1"), QVXDbValue::Blob(bytes)}));
    QVXFOTBacterialFilterCollection filters;
    ASSERT_EQ(m_dataStore.Load(&filters), DS_LOAD_SUCCESS);
    ASSERT_EQ(filters.GetCount(), 1);
    const QVXFOTFilterData& data = filters.GetItemAs(0)->GetFilterData();
    // 100 bytes hold three records of 32 with 4 left over. The rest is dropped without failing the
    // load, and no fourth point appears.
    EXPECT_EQ(data.GetCount(), 3);
    EXPECT_EQ(data.GetTypeCode(), QVXFOTFilterData::BacterialFilter);
    EXPECT_EQ(data.GetFrequencies(), (std::vector<double>{4, 6, 8}));
    EXPECT_EQ(data.GetColumn4(), (std::vector<double>{0, -0.5, -1}));
    EXPECT_EQ(filters.GetItemAs(0)->GetFilterPN(), "PN-1");
}

TEST_P(QVXDataStorePFReferenceTest, StatusesAndFunctionsFollowTheirDirection)
{
    Run("INSERT INTO ReviewStatus (ReviewStatusID, ReviewStatusDesc) VALUES (1, 'Open'), (2, 'Reviewed')");
    Run("INSERT INTO DoctorFunction (DoctorFunctionID, DoctorFunctionDesc) VALUES (1, 'Referring'), (2, "
        "'attending')");
    QVXReviewStatusCollection statuses;
    // Descending order is set on the collection before the load, which is when it takes effect
    // here; "Reviewed" then precedes "Open".
    statuses.GetSort().SetDescending(true);
    ASSERT_EQ(m_dataStore.Load(&statuses), DS_LOAD_SUCCESS);
    ASSERT_EQ(statuses.GetCount(), 2);
    EXPECT_EQ(statuses.GetItemAs(0)->GetDescription(), "Reviewed");
    QVXPhysicianFunctionsCollection functions;
    ASSERT_EQ(m_dataStore.Load(&functions), DS_LOAD_SUCCESS);
    // Loading twice appends, so two functions become four. "attending" leads although its number
    // is 2, which shows sorting by description with letter case aside.
    ASSERT_EQ(m_dataStore.Load(&functions), DS_LOAD_SUCCESS);
    ASSERT_EQ(functions.GetCount(), 4);
    EXPECT_EQ(functions.GetItemAs(0)->GetID(), 2);
    EXPECT_EQ(functions.GetItemAs(3)->GetDescription(), "Referring");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStorePFReferenceTest);
