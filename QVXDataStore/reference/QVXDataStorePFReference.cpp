// The reference data pulmonary-function testing is set up with: challenge
// agents, effort types, PF protocols with their stages, variable
// definitions, hardware records, bacterial filters, review statuses and
// physician functions.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXChallengeAgentsCollection.h"
#include "QVXEffortTypesCollection.h"
#include "QVXFOTBacterialFilterCollection.h"
#include "QVXHardwareCollection.h"
#include "QVXPFProtocolsCollection.h"
#include "QVXPFTestType.h"
#include "QVXPhysicianFunctionsCollection.h"
#include "QVXReviewStatusCollection.h"
#include "QVXVariablesCollection.h"

#include <strings.h>

namespace
{
// The one criterion the challenge agent list accepts; its checkSort turns down the others.
const int32_t challengeAgentSortByName = 7;
const int32_t PFProtocolSortByName = 6;
// The test types of the variables collection that select by their own
// rules rather than by a section name.
const int32_t variablesOfVisitTests = 255;
// Works like the visit selection, but leaves out two more sections and keeps only variables whose
// CalcPredicteds is set.
const int32_t variablesWithPredicteds = 254;
// An exclusive limit for the two special selections: ID 999 can be selected, 1000 cannot.
const int32_t firstVariableIdOfNoTest = 1000;
// The bytes of one FilterData record: frequency and three values.
const uint32_t filterRecordBytes = 32;

// One entry pairs a section name, brackets included, with its test type. The table is searched
// both ways: SectionOfTestType goes from number to name, GetTestTypeID from name to number.
struct QVXTestSection
{
    const char* name;
    int32_t testType;
};

// In the order in which names are compared.
const QVXTestSection testSections[] = {
    {"[FVLData]", PF_TEST_TYPE_FVC},
    {"[MVVData]", PF_TEST_TYPE_MVV},
    {"[SVCData]", PF_TEST_TYPE_SVC},
    {"[DLCOData]", PF_TEST_TYPE_DLCO},
    {"[FRCData]", PF_TEST_TYPE_FRC},
    {"[BLOODData]", PF_TEST_TYPE_Blood},
    {"[MIPData]", PF_TEST_TYPE_MIPMEP},
    {"[StaticData]", PF_TEST_TYPE_Static},
    {"[P100Data]", PF_TEST_TYPE_P100},
    {"[DynamicData]", PF_TEST_TYPE_Dynamic},
    {"[SBN2Data]", PF_TEST_TYPE_SBN2},
    {"[TransData]", PF_TEST_TYPE_TransData},
    {"[WorkData]", PF_TEST_TYPE_WorkData},
    {"[PlethData]", PF_TEST_TYPE_Pleth},
    {"[GX]", PF_TEST_TYPE_GX},
    {"[ExFVLData]", PF_TEST_TYPE_ExFVL},
    {"[NICOData]", PF_TEST_TYPE_NICO},
    {"[DeltaCO2Data]", PF_TEST_TYPE_DeltaCO2},
    {"[StrapRawData]", PF_TEST_TYPE_StrapRaw},
    {"[StrapTGVData]", PF_TEST_TYPE_StrapTGV},
    {"[FOTData]", PF_TEST_TYPE_FOT},
    {"[Kinora]", PF_TEST_TYPE_Kinora},
};

// The section name of a test type; empty when it has none.
std::string SectionOfTestType(int32_t testType)
{
    // The first entry with the number wins, so a test type should appear only once in the table.
    for (const QVXTestSection& section : testSections)
    {
        if (section.testType == testType)
            return section.name;
    }
    // The variables load relies on the empty result to tell that it must not filter by section.
    return std::string();
}

// Compares exactly, with case, whereas GetTestTypeID ignores it: "[nicodata]" is no match for
// "[NICOData]" here.
bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
    {
        if (name == candidate)
            return true;
    }
    return false;
}

// Fills everything but the variable ID. The collection load sets that itself, and the single load
// already has it as the value it searched by. The test type is no column; the callers derive it
// from ParamsTableName.
void ReadVariable(const QVXDbRow& row, QVXVariable& variable, int32_t testType)
{
    variable.SetTestType(testType);
    variable.SetUserName(row.ReadText("ParamsUserName"));
    variable.SetFieldName(row.ReadText("ParamsFieldName"));
    variable.SetTableName(row.ReadText("ParamsTableName"));
    variable.SetUnit(row.ReadText("ParamsUnit"));
    variable.SetFixedPred(row.ReadText("FixedPred"));
    variable.SetSIUnit(row.ReadText("ParamsSIUnit"));
    variable.SetPDLevel(row.ReadInt16("PDLevel"));
    // A single-precision column: the same value on every backend.
    variable.Set95Percent(row.ReadFloat("95Percent"));
    variable.SetDecimals(row.ReadByte("Decimal"));
    variable.SetGraphDecimals(row.ReadByte("GraphDecimal"));
    variable.SetMaximum(row.ReadDouble("Maximum"));
    variable.SetMinimum(row.ReadDouble("Minimum"));
    variable.SetStep(row.ReadDouble("Step"));
    variable.SetSIMaximum(row.ReadDouble("SIMaximum"));
    variable.SetSIMinimum(row.ReadDouble("SIMinimum"));
    variable.SetAutoScaleMinimum(row.ReadDouble("AutoScaleMinimum"));
    variable.SetAutoScaleSIMinimum(row.ReadDouble("AutoScaleSIMinimum"));
    variable.SetSIStep(row.ReadDouble("SIStep"));
    variable.SetManEntryAllowed(row.ReadInt32("ManEntryAllowed") != 0);
    variable.SetRatio(row.ReadInt32("Ratio") != 0);
    variable.SetCalcPredicteds(row.ReadInt32("CalcPredicteds") != 0);
}

// The counterpart of ReadVariable, plus the ID. The test type is not written because it follows
// from ParamsTableName on the next load. A new column has to be added to both functions, or it is
// lost on either the way in or the way out.
void WriteVariable(QVXRecordset& row, const QVXVariable& variable)
{
    row.SetText("ParamsUserName", variable.GetUserName());
    row.SetText("ParamsFieldName", variable.GetFieldName());
    row.SetText("ParamsTableName", variable.GetTableName());
    row.SetInt32("ParamsDefID", variable.GetVariableId());
    row.SetText("ParamsUnit", variable.GetUnit());
    row.SetText("FixedPred", variable.GetFixedPred());
    row.SetText("ParamsSIUnit", variable.GetSIUnit());
    row.SetInt32("PDLevel", variable.GetPDLevel());
    // Narrowed to single precision first, to match the ReadFloat of ReadVariable. A value of 0.1
    // is thus written as about 0.1000000015, and reading and storing it again does not shift it
    // further.
    row.SetDouble("95Percent", static_cast<float>(variable.Get95Percent()));
    row.SetInt32("Decimal", variable.GetDecimals());
    row.SetInt32("GraphDecimal", variable.GetGraphDecimals());
    row.SetDouble("Maximum", variable.GetMaximum());
    row.SetDouble("Minimum", variable.GetMinimum());
    row.SetDouble("Step", variable.GetStep());
    row.SetDouble("SIMaximum", variable.GetSIMaximum());
    row.SetDouble("SIMinimum", variable.GetSIMinimum());
    row.SetDouble("AutoScaleMinimum", variable.GetAutoScaleMinimum());
    row.SetDouble("AutoScaleSIMinimum", variable.GetAutoScaleSIMinimum());
    row.SetDouble("SIStep", variable.GetSIStep());
    row.SetInt32("ManEntryAllowed", variable.GetManEntryAllowed() ? 1 : 0);
    row.SetInt32("Ratio", variable.GetRatio() ? 1 : 0);
    row.SetInt32("CalcPredicteds", variable.GetCalcPredicteds() ? 1 : 0);
}

// The position is the index given to GetDLCOSetting and SetDLCOSetting, for reading and writing
// alike. Reordering the names would attach stored values to the wrong settings. The valve dead
// space is not in this list because it is a real number, while these are integers.
const char* const DLCOSettingColumns[QVXHardware::DLCOSettingCount] = {
    "PreLineFlushTime", "RelieveTime", "FlushLineTimeOnEntry", "ValveDelay", "EmptyChamberTime"};
// Indexed like the DLCO names: entry 0, MouthDelaySamples, belongs to pleth setting 0.
const char* const plethSettingColumns[QVXHardware::PlethSettingCount] = {
    "MouthDelaySamples", "BoxDelaySamples", "FlowDelaySamples", "BoxCalPumpVolume"};
// Unlike the two lists above, these columns hold real numbers and are read and written as doubles.
const char* const N2SettingColumns[QVXHardware::N2SettingCount] = {"N2WashCorrFactorHuman",
                                                                   "N2WashCorrFactorSyringe"};

// Ties a column to the getter and setter of one hardware capability, so that ReadHardware and
// WriteHardware can walk the same table instead of naming each capability twice.
struct QVXCapabilityColumn
{
    const char* column;
    int32_t (QVXHardware::*get)() const;
    void (QVXHardware::*set)(int32_t);
};

// A new capability needs just one entry here to be both read and written. Getter and setter must
// belong to the same value: all the entries share the same signatures, so the compiler accepts a
// mismatched pair, and the capability would then be stored from one field and loaded into another.
const QVXCapabilityColumn capabilityColumns[] = {
    {"Spirometry", &QVXHardware::GetSpirometry, &QVXHardware::SetSpirometry},
    {"Pleth", &QVXHardware::GetPleth, &QVXHardware::SetPleth},
    {"FRC", &QVXHardware::GetFRC, &QVXHardware::SetFRC},
    {"DLCO", &QVXHardware::GetDLCO, &QVXHardware::SetDLCO},
    {"SBN2", &QVXHardware::GetSBN2, &QVXHardware::SetSBN2},
    {"DeltaCO2", &QVXHardware::GetDeltaCO2, &QVXHardware::SetDeltaCO2},
    {"MipMep", &QVXHardware::GetMipMep, &QVXHardware::SetMipMep},
    {"Compliance", &QVXHardware::GetCompliance, &QVXHardware::SetCompliance},
    {"P100", &QVXHardware::GetP100, &QVXHardware::SetP100},
    {"GX", &QVXHardware::GetGX, &QVXHardware::SetGX},
    {"FOT", &QVXHardware::GetFOT, &QVXHardware::SetFOT},
};

// Leaves the hardware ID to the caller: the collection load sets it from the row, the single load
// has it already.
void ReadHardware(const QVXDbRow& row, QVXHardware& hardware)
{
    hardware.SetHardwareDesc(row.ReadText("HardwareDesc"));
    // The setter is called through a pointer to member; the parentheses around the object and
    // pointer are required, since a call binds tighter than the member pointer operator.
    for (const QVXCapabilityColumn& capability : capabilityColumns)
        (hardware.*capability.set)(row.ReadInt32(capability.column));
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        hardware.SetDLCOSetting(index, row.ReadInt32(DLCOSettingColumns[index]));
    // Kept among the DLCO values, not the DLCO settings, because it is a real number.
    hardware.SetDLCOValue(QVXHardware::ValveDeadSpaceIndex, row.ReadDouble("ValveDeadSpace"));
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        hardware.SetPlethSetting(index, row.ReadInt32(plethSettingColumns[index]));
    for (int index = 0; index < QVXHardware::N2SettingCount; ++index)
        hardware.SetN2Setting(index, row.ReadDouble(N2SettingColumns[index]));
}

// Writes the same columns that ReadHardware reads, and also HardwareID, which ReadHardware leaves
// alone.
void WriteHardware(QVXRecordset& row, const QVXHardware& hardware)
{
    row.SetInt32("HardwareID", hardware.GetHardwareID());
    row.SetText("HardwareDesc", hardware.GetHardwareDesc());
    for (const QVXCapabilityColumn& capability : capabilityColumns)
        row.SetInt32(capability.column, (hardware.*capability.get)());
    for (int index = 0; index < QVXHardware::DLCOSettingCount; ++index)
        row.SetInt32(DLCOSettingColumns[index], hardware.GetDLCOSetting(index));
    row.SetDouble("ValveDeadSpace", hardware.GetDLCOValue(QVXHardware::ValveDeadSpaceIndex));
    for (int index = 0; index < QVXHardware::PlethSettingCount; ++index)
        row.SetInt32(plethSettingColumns[index], hardware.GetPlethSetting(index));
    for (int index = 0; index < QVXHardware::N2SettingCount; ++index)
        row.SetDouble(N2SettingColumns[index], hardware.GetN2Setting(index));
}

// Does not touch the stage key, so it can serve the single load, which searched by that key, as
// well as the collection load, which sets the key afterwards.
void ReadPFProtocolStage(const QVXDbRow& row, QVXPFProtocolStage& stage)
{
    stage.SetLabel(row.ReadText("PFProtocolStageLabel"));
    stage.SetDosage(row.ReadDouble("PFProtocolStageDosage"));
    stage.SetBreaths(row.ReadByte("PFProtocolStageBreaths"));
    stage.SetIndex(row.ReadByte("PFProtocolStageIndex"));
    stage.SetComment(row.ReadText("PFProtocolStageComment"));
}

// The whole records the blob holds; bytes after the last one are ignored.
QVXFOTFilterData ReadFilterData(const QVXBlobData& blob, bool& readable)
{
    QVXBlobData whole;
    // Integer division drops the remainder: 100 bytes give 100 / 32 = 3 records, so 96 bytes are
    // used and the last 4 are ignored. Anything shorter than 32 bytes gives 0.
    const uint32_t wholeLength = blob.GetLength() / filterRecordBytes * filterRecordBytes;
    // Without one whole record the copy stays empty and the blob is not locked; the empty copy
    // still goes through the read below, which decides whether it counts as readable.
    if (wholeLength > 0)
        whole.SetData(blob.Lock(), wholeLength);
    QVXFOTFilterData data;
    // Set on either outcome, so the caller's starting value does not matter. The data is returned
    // even when it could not be read; the caller has to look at this flag.
    readable = data.ReadFilterData(whole) == QVXFOTFilterData::BlobResult::Done;
    // Set after the read, so the type code holds whatever the read left in the object.
    data.SetTypeCode(QVXFOTFilterData::BacterialFilter);
    return data;
}
} // namespace

// Finds the test type of a section name without regard to case, so "[fvldata]" gives
// PF_TEST_TYPE_FVC. The brackets are part of the name: "FVLData" alone is not found.
int QVXDataStore::GetTestTypeID(const std::string& sectionName)
{
    for (const QVXTestSection& section : testSections)
    {
        if (strcasecmp(sectionName.c_str(), section.name) == 0)
            return section.testType;
    }
    // An unknown or empty section name is no error; the variables that carry it get this type.
    return PF_TEST_TYPE_None;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXChallengeAgentsCollection* agents) const
{
    if (agents == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = agents->GetSort();
    QVXCollectionLoad<QVXChallengeAgent> load;
    // The order is by name whatever the criteria say, which is why checkSort turns down a
    // criterion other than the name.
    load.sql = "SELECT * FROM ChallengeAgent" + OrderByName(*this, "ChallengeAgentName", sort.IsDescending());
    // Capturing the sort by reference is sound because LoadCollection is called before this
    // function ends; the description must not be kept longer than that.
    load.checkSort = [&sort]
    {
        if (sort.GetCriteria() == challengeAgentSortByName)
            return true;
        QVX_DATASTORE_REPORT("Invalid challenge agent sort criteria: %d.", sort.GetCriteria());
        return false;
    };
    load.readRow = [](const QVXDbRow& row, QVXChallengeAgent& agent)
    {
        agent.SetName(row.ReadText("ChallengeAgentName"));
        agent.SetIdentifier(row.ReadByte("ChallengeAgentID"));
        agent.SetType(row.ReadByte("ChallengeAgentType"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *agents, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXChallengeAgent* agent) const
{
    if (agent == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXChallengeAgent> load;
    load.sql = "SELECT * FROM ChallengeAgent WHERE ChallengeAgentID = ?";
    load.parameters = {QVXDbValue::Int32(agent->GetIdentifier())};
    // The identifier is not read back, as the object already holds the one it was searched by.
    load.readRow = [](const QVXDbRow& row, QVXChallengeAgent& object)
    {
        object.SetName(row.ReadText("ChallengeAgentName"));
        object.SetType(row.ReadByte("ChallengeAgentType"));
    };
    // The constant true means that identifiers are not screened beforehand: 0 is looked up like
    // any other number, unlike the hospital set-ups, where 0 means none.
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), true, *agent, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXEffortTypesCollection* effortTypes) const
{
    if (effortTypes == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXEffortType> load;
    load.sql = "SELECT * FROM EffortType ORDER BY EffortTypeID";
    // Only the kinds of effort that take part in an evaluation.
    load.acceptRow = [](const QVXDbRow& row)
    {
        // The choice is made per row and not in the SQL: of the IDs 0 to 8, the rows 1, 5, 6 and 7
        // are passed over.
        const uint8_t id = row.ReadByte("EffortTypeID");
        return id == 0 || id == 2 || id == 3 || id == 4 || id == 8;
    };
    load.readRow = [](const QVXDbRow& row, QVXEffortType& effortType)
    {
        effortType.SetIdentifier(row.ReadByte("EffortTypeID"));
        effortType.SetDescription(row.ReadText("EffortTypeDesc"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *effortTypes, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXEffortType* effortType) const
{
    if (effortType == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXEffortType> load;
    // Finds a type by its ID without the filter of the collection load, so an effort of type 5
    // still gets its description even though the list leaves that type out.
    load.sql = "SELECT * FROM EffortType WHERE EffortTypeID = ?";
    load.parameters = {QVXDbValue::Int32(effortType->GetIdentifier())};
    load.readRow = [](const QVXDbRow& row, QVXEffortType& object)
    { object.SetDescription(row.ReadText("EffortTypeDesc")); };
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), true, *effortType, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPFProtocolsCollection* protocols) const
{
    if (protocols == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = protocols->GetSort();
    QVXCollectionLoad<QVXPFProtocol> load;
    load.sql = "SELECT * FROM PFProtocol" + OrderByName(*this, "PFProtocolName", sort.IsDescending());
    // Only sorting by name is accepted, as for the challenge agents, but here a refusal is not
    // reported by the check itself.
    load.checkSort = [&sort] { return sort.GetCriteria() == PFProtocolSortByName; };
    load.readRow = [](const QVXDbRow& row, QVXPFProtocol& protocol)
    {
        protocol.SetName(row.ReadText("PFProtocolName"));
        // The column says deleted and the object says active, so the value is inverted: 0 becomes
        // active. Store inverts it back.
        protocol.SetActive(row.ReadInt32("PFProtocolDeleted") == 0);
        protocol.GetKey().SetKey(row.ReadText("PFProtocolGUID"));
        // Has to follow the SetKey above, since it passes on the key just read. The stages
        // themselves are not loaded with the list; with the owner key in place a later Load of the
        // stages finds them.
        protocol.GetStages().SetOwnerKey(protocol.GetKey());
        // Only the identifier is filled in for the list. The agent's name and type need a separate
        // Load of the agent.
        protocol.GetChallengeAgent().SetIdentifier(row.ReadByte("ChallengeAgentID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *protocols, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPFProtocol* protocol) const
{
    if (protocol == nullptr)
        return DS_LOAD_FAILURE;
    // Decided once, before the load, and remembered: the reader may set the key, after which a
    // fresh test would no longer show which way the protocol was found.
    const bool byKey = QVXIsKeySet(protocol->GetKey());
    QVXObjectLoad<QVXPFProtocol> load;
    if (byKey)
    {
        load.sql = "SELECT * FROM PFProtocol WHERE PFProtocolGUID = ?";
        // Protocols are keyed by a GUID, their stages by a number, hence the different key kinds
        // in this file.
        load.parameters = {QVXKeyValue(protocol->GetKey(), QVXKeyKind::GUID)};
    }
    else
    {
        // Without a key, the default protocol; of several, the first by name.
        load.sql =
            "SELECT * FROM PFProtocol WHERE PFProtocolIsDefault = 1 ORDER BY PFProtocolName, PFProtocolGUID";
    }
    load.readRow = [byKey](const QVXDbRow& row, QVXPFProtocol& object)
    {
        // When the default protocol was searched for, the key is known only from the row, and the
        // stages loaded afterwards depend on it. When searching by key the object has it already.
        if (!byKey)
            object.GetKey().SetKey(row.ReadText("PFProtocolGUID"));
        object.GetChallengeAgent().SetIdentifier(row.ReadByte("ChallengeAgentID"));
        object.SetName(row.ReadText("PFProtocolName"));
        object.SetDefault(row.ReadInt32("PFProtocolIsDefault") != 0);
        object.SetActive(row.ReadInt32("PFProtocolDeleted") == 0);
    };
    // Its agent and at least one stage must load.
    load.loadMembers = [this](QVXPFProtocol& object)
    {
        // Uses the identifier that readRow has just set, so it can only run after the row is read.
        // Whatever the agent's load returns other than success, for instance when no agent has
        // that identifier, becomes a plain failure of the whole protocol.
        if (Load(&object.GetChallengeAgent()) != DS_LOAD_SUCCESS)
            return DS_LOAD_FAILURE;
        QVXPFProtocolStagesCollection& stages = object.GetStages();
        // Clearing removes stages held from before. The owner key is set after it, so that it is
        // in place for the load whatever Clear does to it.
        stages.Clear();
        stages.SetOwnerKey(object.GetKey());
        // The result of the stages is passed on as it is, not turned into a failure like that of
        // the agent.
        return Load(&stages);
    };
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), true, *protocol, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPFProtocolStagesCollection* stages) const
{
    if (stages == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXPFProtocolStage> load;
    // Stages come in the order of their index; the ID settles the order of stages that share one.
    load.sql = "SELECT * FROM PFProtocolStage WHERE PFProtocolGUID = ? ORDER BY PFProtocolStageIndex, "
               "PFProtocolStageID";
    load.parameters = {QVXKeyValue(stages->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = [](const QVXDbRow& row, QVXPFProtocolStage& stage)
    {
        ReadPFProtocolStage(row, stage);
        // Set here because ReadPFProtocolStage leaves the key out. It is the number the single
        // stage load searches by.
        stage.GetKey().SetKey(row.ReadInt32("PFProtocolStageID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *stages, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPFProtocolStage* stage) const
{
    if (stage == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXPFProtocolStage> load;
    load.sql = "SELECT * FROM PFProtocolStage WHERE PFProtocolStageID = ?";
    load.parameters = {QVXKeyValue(stage->GetKey(), QVXKeyKind::Numeric)};
    load.readRow = ReadPFProtocolStage;
    // Takes the key itself rather than a condition, unlike the loads of this file that search by a
    // plain number.
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), stage->GetKey(), *stage, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXPFProtocol* protocol) const
{
    if (!CanStore(*this, protocol, "PFProtocol object does not exist.", "DataStore is not open."))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *m_patientDatabase;

    // Describes the stage rows, which are stored as children of the protocol row. The owner column
    // and the key column are named here and not set by writeRow.
    QVXChildRowsStore<QVXPFProtocolStage> stages;
    stages.table = "PFProtocolStage";
    stages.keyColumn = "PFProtocolStageID";
    stages.ownerColumn = "PFProtocolGUID";
    // The explicit reference type matters: without it the lambda would return a copy, and a key
    // written by the store would not reach the stage.
    stages.key = [](QVXPFProtocolStage& stage) -> QVXStoreKey& { return stage.GetKey(); };
    stages.writeRow = [](QVXRecordset& row, const QVXPFProtocolStage& stage)
    {
        row.SetText("PFProtocolStageLabel", stage.GetLabel());
        row.SetDouble("PFProtocolStageDosage", stage.GetDosage());
        row.SetInt32("PFProtocolStageBreaths", stage.GetBreaths());
        // Written from the stage itself, not from its place in the collection. Whoever reorders
        // stages must renumber them too, because the load sorts by this column.
        row.SetInt32("PFProtocolStageIndex", stage.GetIndex());
        row.SetText("PFProtocolStageComment", stage.GetComment());
    };
    stages.missingItemMessage = "PFProtocolStage object does not exist.";

    QVXObjectStore<QVXPFProtocol> description;
    description.table = "PFProtocol";
    description.keyColumn = "PFProtocolGUID";
    description.notFoundCode = DS_STORE_PROTOCOL_NOT_FOUND;
    // Returns the protocol's own key by reference, for the same reason as the stage key above.
    description.key = [](QVXPFProtocol& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXPFProtocol& object)
    {
        row.SetText("PFProtocolName", object.GetName());
        row.SetInt32("PFProtocolIsDefault", object.IsDefault() ? 1 : 0);
        // Only the reference to the agent is stored. Changes to the agent's name or type are not
        // saved with the protocol.
        row.SetInt32("ChallengeAgentID", object.GetChallengeAgent().GetIdentifier());
        // The inverse of the active flag, matching the == 0 test in both loads.
        row.SetInt32("PFProtocolDeleted", object.IsActive() ? 0 : 1);
    };
    // Gives the stages the protocol's key as their owner key, the same link that the loads set up.
    description.passKeyToMembers = [](QVXPFProtocol& object)
    { object.GetStages().SetOwnerKey(object.GetKey()); };
    // Captures two locals by reference, which holds because StoreObject is called before this
    // function returns. The failure object is passed through so that StoreChildRows can fill it
    // in.
    description.storeChildren = [&database, &stages](QVXPFProtocol& object, QVXChildStoreFailure& failure) {
        return QVXStoreProtocol::StoreChildRows(database, object.GetStages(), object.GetKey(), stages,
                                                failure);
    };
    description.stampTables = {"PFProtocol", "PFProtocolStage"};
    return QVXStoreProtocol::StoreObject(*this, database, *protocol, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXVariablesCollection* variables, int orderByTable) const
{
    if (variables == nullptr)
        return DS_LOAD_FAILURE;
    const int32_t testType = variables->GetTestType();
    const bool manualEntryOnly = variables->GetManualEntryOnly();
    // Decides the way the rows are selected. With a section name the SQL filters by it; without
    // one, the manual entry flag or one of the two special numbers may narrow the rows, and
    // otherwise all of ParamsDef is read.
    const std::string section = SectionOfTestType(testType);
    QVXCollectionLoad<QVXVariable> load;
    load.sql = "SELECT * FROM ParamsDef";
    if (!section.empty())
    {
        load.sql += " WHERE ParamsTableName = ?";
        load.parameters = {QVXDbValue::Text(section)};
        // Adds to the section filter. For PF_TEST_TYPE_FVC with manual entry only, the rows must
        // have the table name "[FVLData]" and ManEntryAllowed = 1.
        if (manualEntryOnly)
            load.sql += " AND ManEntryAllowed = 1";
    }
    else if (manualEntryOnly)
        load.sql += " WHERE ManEntryAllowed = 1";
    else if (testType == variablesOfVisitTests || testType == variablesWithPredicteds)
    {
        // Reached only when there is no section name and manual entry is not asked for. The rest
        // of the rules for these two selections are applied row by row in acceptRow.
        load.sql += " WHERE ParamsDefID < ?";
        load.parameters = {QVXDbValue::Int32(firstVariableIdOfNoTest)};
    }
    const QVXDbDialect dialect = PatientDialect(*this);
    load.sql += " ORDER BY ";
    // Any non-zero value groups the variables by table name first; within a table they still
    // follow the user name.
    if (orderByTable != 0)
        load.sql += dialect.OrderIgnoringCase("ParamsTableName", false) + ", ";
    // The ID comes last so that variables with the same user name, or names that differ only in
    // case, keep a fixed order.
    load.sql += dialect.OrderIgnoringCase("ParamsUserName", false) + ", ParamsDefID";
    // Runs on top of the WHERE clause, and also when the manual entry branch was taken, so the
    // sections named here stay out in that case as well.
    load.acceptRow = [testType](const QVXDbRow& row)
    {
        const std::string table = row.ReadText("ParamsTableName");
        if (testType == variablesOfVisitTests)
            return !IsOneOf(table, {"[ExFVLData]", "[NICOData]"});
        // The negation covers only the name test; the variable must also calculate predicteds. A
        // row of "[StrapRawData]" therefore passes for visit tests but not here, even with
        // CalcPredicteds set.
        if (testType == variablesWithPredicteds)
            return !IsOneOf(table, {"[ExFVLData]", "[NICOData]", "[StrapRawData]", "[StrapTGVData]"}) &&
                   row.ReadInt32("CalcPredicteds") != 0;
        // For other test types the SQL has already made the whole selection.
        return true;
    };
    load.readRow = [](const QVXDbRow& row, QVXVariable& variable)
    {
        // The type comes from the row's own table name, not from the type asked of the collection,
        // because a selection such as 255 mixes variables of several sections.
        ReadVariable(row, variable, GetTestTypeID(row.ReadText("ParamsTableName")));
        variable.SetVariableId(row.ReadInt16("ParamsDefID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *variables, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXVariable* variable) const
{
    if (variable == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXVariable> load;
    load.sql = "SELECT * FROM ParamsDef WHERE ParamsDefID = ?";
    load.parameters = {QVXDbValue::Int32(variable->GetVariableId())};
    // Leaves the variable ID as it was, since it is the value the row was found by.
    load.readRow = [](const QVXDbRow& row, QVXVariable& object)
    { ReadVariable(row, object, GetTestTypeID(row.ReadText("ParamsTableName"))); };
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), true, *variable, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXVariable* variable) const
{
    if (!CanStore(*this, variable, "Variable object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXVariable> description;
    description.table = "ParamsDef";
    description.keyColumn = "ParamsDefID";
    description.notFoundCode = DS_STORE_DEFINITION_NOT_FOUND;
    // A variable is identified by its own number and not by a store key, so the description gives
    // a value to look up in place of a key function.
    description.lookUpValue = [](const QVXVariable& object)
    { return QVXDbValue::Int32(object.GetVariableId()); };
    // The ID is written along with the other columns, and it is the same number that the row is
    // looked up by.
    description.writeRow = WriteVariable;
    description.stampTables = {"ParamsDef"};
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *variable, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHardwareCollection* hardware) const
{
    if (hardware == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXHardware> load;
    // The list is ordered by description, ascending; the sort of the collection is not consulted.
    load.sql = "SELECT * FROM Hardware" + OrderByName(*this, "HardwareDesc", false);
    load.readRow = [](const QVXDbRow& row, QVXHardware& item)
    {
        // Needed here because ReadHardware does not set the ID; without it a listed item could not
        // be loaded or stored on its own later.
        item.SetHardwareID(row.ReadByte("HardwareID"));
        ReadHardware(row, item);
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *hardware, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHardware* hardware) const
{
    if (hardware == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXHardware> load;
    load.sql = "SELECT * FROM Hardware WHERE HardwareID = ?";
    load.parameters = {QVXDbValue::Int32(hardware->GetHardwareID())};
    // Used directly, as the object already holds the ID it was searched by.
    load.readRow = ReadHardware;
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), true, *hardware, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXHardware* hardware) const
{
    if (!CanStore(*this, hardware, "Hardware object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXHardware> description;
    description.table = "Hardware";
    description.keyColumn = "HardwareID";
    description.notFoundCode = DS_STORE_DEFINITION_NOT_FOUND;
    // Looked up by the hardware number, in the same way as a variable. WriteHardware writes the
    // same number into the row.
    description.lookUpValue = [](const QVXHardware& object)
    { return QVXDbValue::Int32(object.GetHardwareID()); };
    description.writeRow = WriteHardware;
    description.stampTables = {"Hardware"};
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *hardware, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXFOTBacterialFilterCollection* filters) const
{
    if (filters == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXFOTBacterialFilter> load;
    load.sql = "SELECT * FROM FOTBacterialFilter ORDER BY FOTBacterialFilterID";
    load.readRow = [](const QVXDbRow& row, QVXFOTBacterialFilter& filter)
    {
        // Set before the filter data is read, because the report below names the filter by this
        // ID.
        filter.SetID(row.ReadInt32("FOTBacterialFilterID"));
        filter.SetFilterName(row.ReadText("FilterName"));
        filter.SetFilterPN(row.ReadText("FilterPN"));
        bool readable = true;
        // The flag is passed by reference and filled in during this call, so it can be tested only
        // afterwards. An unreadable blob does not stop the load: the filter keeps its ID, name and
        // part number fields, and the remaining rows are still read.
        filter.SetFilterData(ReadFilterData(row.ReadBlob("FilterData"), readable));
        // A response that cannot be read leaves the filter without one.
        if (!readable)
            QVX_DATASTORE_REPORT("Invalid filter data of FOT bacterial filter %d.", filter.GetID());
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *filters, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXReviewStatusCollection* statuses) const
{
    if (statuses == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXReviewStatus> load;
    // The literal is made a std::string first because Direction returns a character pointer, and
    // two pointers cannot be joined with a plus sign. Only the direction of the sort is used; the
    // order is always by ID.
    load.sql = std::string("SELECT * FROM ReviewStatus ORDER BY ReviewStatusID") +
               Direction(statuses->GetSort().IsDescending());
    load.readRow = [](const QVXDbRow& row, QVXReviewStatus& status)
    {
        status.SetIdentifier(row.ReadByte("ReviewStatusID"));
        status.SetDescription(row.ReadText("ReviewStatusDesc"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *statuses, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPhysicianFunctionsCollection* functions) const
{
    if (functions == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXPhysicianFunction> load;
    // Physician functions are kept in the table DoctorFunction. They are ordered by description,
    // and of the collection's sort only the direction counts, so no criterion is turned down.
    load.sql = "SELECT * FROM DoctorFunction" +
               OrderByName(*this, "DoctorFunctionDesc", functions->GetSort().IsDescending());
    load.readRow = [](const QVXDbRow& row, QVXPhysicianFunction& function)
    {
        function.SetID(row.ReadByte("DoctorFunctionID"));
        function.SetDescription(row.ReadText("DoctorFunctionDesc"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *functions, load);
}
