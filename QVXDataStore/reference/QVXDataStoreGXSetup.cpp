// The set-up records of a gas-exchange test besides the alarm sets: breath
// thresholds, configurations, exercise protocols with their stages,
// gas-exchange scripts and standard events.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXBreathThresholdsCollection.h"
#include "QVXConfigsCollection.h"
#include "QVXExProtocolsCollection.h"
#include "QVXGXScriptsCollection.h"
#include "QVXStdEventsCollection.h"

#include "QVXFormat.h"
#include "QVXUIHooks.h"

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// A protocol or script list is loaded only when its sort criterion equals the matching number
// here. The breath thresholds take theirs from a constant of their collection class.
const int32_t exProtocolSortByName = 14;
const int32_t gxScriptSortByName = 19;

// Reads everything except the key, so that the list and the single load can share it. The list
// adds the GUID itself, and the single load already has it.
void ReadBreathThreshold(const QVXDbRow& row, QVXBreathThreshold& threshold)
{
    threshold.SetName(row.ReadText("BreathThresholdName"));
    threshold.SetMinRER(row.ReadDouble("BreathThresholdMinRER"));
    threshold.SetMaxRER(row.ReadDouble("BreathThresholdMaxRER"));
    threshold.SetMinVO2(row.ReadDouble("BreathThresholdMinVO2"));
    threshold.SetMinVCO2(row.ReadDouble("BreathThresholdMinVCO2"));
    threshold.SetMinTidalVol(row.ReadDouble("BreathThresholdMinTidalVol"));
    // The column holds the opposite of the property: 0 means active, any other value means
    // inactive. Store turns it round again.
    threshold.SetActive(row.ReadInt32("BreathThresholdDeleted") == 0);
}

void ReadConfig(const QVXDbRow& row, QVXConfig& config)
{
    config.SetName(row.ReadText("ConfigName"));
    config.SetType(row.ReadByte("ConfigType"));
    config.SetVersion(row.ReadInt32("ConfigVersion"));
    config.SetLocked(row.ReadInt32("ConfigLocked") != 0);
    // GetData gives access to the config's own data, so this assignment replaces the whole layout
    // and does not add to it.
    config.GetData() = row.ReadBlob("ConfigBlob");
}

bool SameBlob(const QVXBlobData& left, const QVXBlobData& right)
{
    // Lengths are compared first so that memcmp cannot run past the shorter block: 12 bytes
    // against 16 are different without a look at the contents.
    if (left.GetLength() != right.GetLength())
        return false;
    // Two empty blobs are equal, and the test for 0 settles that before Lock is called on either
    // of them.
    return left.GetLength() == 0 || std::memcmp(left.Lock(), right.Lock(), left.GetLength()) == 0;
}

// Fills in the protocol's own columns. The key and the stages are left to the callers, which need
// them at different moments.
void SetExProtocolFromRS(const QVXDbRow& row, QVXExProtocol& protocol)
{
    protocol.SetDeviceType(row.ReadInt32("ExProtocolDevType"));
    protocol.SetName(row.ReadText("ExProtocolName"));
    // Stored inverted as a deleted mark, so a protocol that is withdrawn remains as a row and is
    // still returned by the list queries, which do not filter on it.
    protocol.SetAvailable(row.ReadInt32("ExProtocolDeleted") == 0);
    protocol.SetRamp(row.ReadInt32("ExProtocolExRamp") != 0);
    protocol.SetFreewheelTime(row.ReadInt32("ExProtocolExRampFreewheelTime"));
    protocol.SetRampWatts(row.ReadDouble("ExProtocolExRampWatts"));
    protocol.SetRampMETs(row.ReadDouble("ExProtocolExRampMETs"));
    protocol.SetRampSpeed(row.ReadDouble("ExProtocolExRampSpeed"));
    protocol.SetRampTime(row.ReadInt32("ExProtocolExRampTime"));
}

// The protocol collections take one sort criterion only.
std::function<bool()> ExProtocolSortCheck(const QVXCollectionSort& sort)
{
    // The check holds a reference to the sort, not a copy. The collection that owns the sort must
    // therefore outlive the load description, which holds where both are used within one Load
    // call.
    return [&sort]
    {
        if (sort.GetCriteria() == exProtocolSortByName)
            return true;
        QVX_DATASTORE_REPORT("Invalid ExProtocol sort criteria: %d.", sort.GetCriteria());
        return false;
    };
}

void ReadListedExProtocol(const QVXDbRow& row, QVXExProtocol& protocol)
{
    SetExProtocolFromRS(row, protocol);
    // The key has to be read before the next line, which passes it to the stages as their owner
    // key. The stages are not fetched here, but with the owner key set they can be loaded on their
    // own later.
    protocol.GetKey().SetKey(row.ReadText("ExProtocolGUID"));
    protocol.GetStages().SetOwnerKey(protocol.GetKey());
}

// The key of an optional reference: NULL leaves it unset.
void ReadOptionalKey(const QVXDbRow& row, const char* column, QVXStoreKey& key)
{
    // Clearing first matters when an object is loaded a second time: if the column is now NULL,
    // the key from the earlier load would otherwise stay and point to a record the row no longer
    // names.
    key.Clear();
    if (!row.IsFieldNull(column))
        key.SetKey(row.ReadText(column));
}

void SetGXScriptFromRS(const QVXDbRow& row, QVXGXScript& script)
{
    script.SetName(row.ReadText("GXScriptName"));
    script.SetScriptType(row.ReadInt32("GXScriptType"));
    // These three settings are kept as numbers in the script and are reduced to 0 or 1 on the way
    // in and again on the way out.
    script.SetNICO(row.ReadInt32("GXScriptNICO") != 0 ? 1 : 0);
    script.SetFVL(row.ReadInt32("GXScriptFVL") != 0 ? 1 : 0);
    script.SetSoundAlarms(row.ReadInt32("GXScriptSoundAlarms") != 0 ? 1 : 0);
    script.SetBorgScale(row.ReadInt32("GXScriptBorgScale"));
    script.SetBPFreq(row.ReadInt32("GXScriptBPFreq"));
    script.SetExtDeadSpace(row.ReadDouble("GXScriptExtDeadSpace"));
    script.SetMechDeadSpace(row.ReadDouble("GXScriptMechDeadspace"));
    script.SetAvailable(row.ReadInt32("GXScriptDeleted") == 0);
    // FICO2 may be NULL in the table. In memory that becomes the marker FICO2NotGiven, which
    // WriteGXScript turns back into NULL, so "not given" stays distinct from a real value of 0.
    script.SetFICO2(row.ReadNumber("FICO2").value_or(QVXGXScript::FICO2NotGiven));
    // The position in this list is the input number: 0 reads GXScriptBikeIn and 5 reads
    // GXScriptECGIn. WriteGXScript has the same list, and both must keep the same order. If
    // GXInputCount grew without a new name here, the last entries would be null pointers.
    static const char* const inputColumns[QVXGXScript::GXInputCount] = {
        "GXScriptBikeIn", "GXScriptTreadmillIn", "GXScriptBPIn",
        "GXScriptHRIn",   "GXScriptPulseOxIn",   "GXScriptECGIn"};
    for (int input = 0; input < QVXGXScript::GXInputCount; ++input)
        script.SetGXInput(input, row.ReadInt32(inputColumns[input]) != 0);
    // The alarm set and the default protocol are optional references and may be NULL. The breath
    // threshold and the two configurations are read without a NULL test. What is set here is the
    // keys; LoadScriptMembers then uses them to fetch the records.
    ReadOptionalKey(row, "GXScriptAlarmSetGUID", script.GetAlarmSet().GetKey());
    script.GetBreathThreshold().GetKey().Clear();
    script.GetBreathThreshold().GetKey().SetKey(row.ReadText("GXScriptBreathThresholdGUID"));
    ReadOptionalKey(row, "GXScriptDefExProtocolGUID", script.GetDefExProtocol().GetKey());
    script.GetDefBxBConfig().GetKey().Clear();
    script.GetDefBxBConfig().GetKey().SetKey(row.ReadText("GXScriptDefBxBConfigGUID"));
    script.GetDefSummaryConfig().GetKey().Clear();
    script.GetDefSummaryConfig().GetKey().SetKey(row.ReadText("GXScriptDefSummaryConfigGUID"));
}

QVXDbValue OptionalKeyValue(const QVXStoreKey& key)
{
    // Optional references go through QVXKeyValue so that a database value, and not plain text, is
    // written for them. WriteGXScript pairs this with SetValue, where the required references use
    // SetText.
    return QVXKeyValue(key, QVXKeyKind::GUID);
}

void WriteGXScript(QVXRecordset& row, const QVXGXScript& script)
{
    row.SetText("GXScriptName", script.GetName());
    row.SetInt32("GXScriptType", script.GetScriptType());
    // Availability is written inverted, matching the test for 0 in SetGXScriptFromRS.
    row.SetInt32("GXScriptDeleted", script.IsAvailable() ? 0 : 1);
    // The script row stores references by key. Changes made to the alarm set, threshold, protocol
    // or configurations themselves are not saved by this function.
    row.SetValue("GXScriptAlarmSetGUID", OptionalKeyValue(script.GetAlarmSet().GetKey()));
    row.SetText("GXScriptBreathThresholdGUID", script.GetBreathThreshold().GetKey().GetKey());
    row.SetValue("GXScriptDefExProtocolGUID", OptionalKeyValue(script.GetDefExProtocol().GetKey()));
    row.SetText("GXScriptDefBxBConfigGUID", script.GetDefBxBConfig().GetKey().GetKey());
    row.SetText("GXScriptDefSummaryConfigGUID", script.GetDefSummaryConfig().GetKey().GetKey());
    row.SetInt32("GXScriptBorgScale", script.GetBorgScale());
    row.SetInt32("GXScriptBPFreq", script.GetBPFreq());
    row.SetInt32("GXScriptNICO", script.GetNICO() != 0 ? 1 : 0);
    row.SetInt32("GXScriptFVL", script.GetFVL() != 0 ? 1 : 0);
    row.SetInt32("GXScriptSoundAlarms", script.GetSoundAlarms() != 0 ? 1 : 0);
    row.SetDouble("GXScriptExtDeadSpace", script.GetExtDeadSpace());
    row.SetDouble("GXScriptMechDeadspace", script.GetMechDeadSpace());
    // An exact comparison is enough because SetGXScriptFromRS puts in this very constant when the
    // column is NULL.
    if (script.GetFICO2() == QVXGXScript::FICO2NotGiven)
        row.SetFieldNull("FICO2");
    else
        row.SetDouble("FICO2", script.GetFICO2());
    // Must match the list in SetGXScriptFromRS entry by entry, or an input saved under one column
    // would be read back as another.
    static const char* const inputColumns[QVXGXScript::GXInputCount] = {
        "GXScriptBikeIn", "GXScriptTreadmillIn", "GXScriptBPIn",
        "GXScriptHRIn",   "GXScriptPulseOxIn",   "GXScriptECGIn"};
    for (int input = 0; input < QVXGXScript::GXInputCount; ++input)
        row.SetInt32(inputColumns[input], script.GetGXInput(input) ? 1 : 0);
}
} // namespace

DS_LOAD_RETURN QVXDataStore::Load(QVXBreathThresholdsCollection* thresholds) const
{
    if (thresholds == nullptr)
        return DS_LOAD_FAILURE;
    // Refers to the sort inside the collection, and checkSort below captures that reference. It
    // stays valid because the caller's collection exists for the whole call.
    const QVXCollectionSort& sort = thresholds->GetSort();
    QVXCollectionLoad<QVXBreathThreshold> load;
    load.sql =
        "SELECT * FROM BreathThreshold" + OrderByName(*this, "BreathThresholdName", sort.IsDescending());
    // Names the one accepted criterion, sorting by name, which is also the column built into the
    // query. Any other number is reported and turned down, while the direction may be either.
    load.checkSort = [&sort]
    {
        if (sort.GetCriteria() == QVXBreathThresholdsCollection::SortByName)
            return true;
        QVX_DATASTORE_REPORT("Invalid breath threshold sort criteria: %d.", sort.GetCriteria());
        return false;
    };
    load.readRow = [](const QVXDbRow& row, QVXBreathThreshold& threshold)
    {
        ReadBreathThreshold(row, threshold);
        // Added in the list load because the shared reader leaves the key out, and the GUID is
        // what Load and Store need to find this threshold again.
        threshold.GetKey().SetKey(row.ReadText("BreathThresholdGUID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *thresholds, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXBreathThreshold* threshold) const
{
    if (threshold == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXBreathThreshold> load;
    load.sql = "SELECT * FROM BreathThreshold WHERE BreathThresholdGUID = ?";
    // Bound as a GUID key, so the caller has to set the threshold's key before the call.
    load.parameters = {QVXKeyValue(threshold->GetKey(), QVXKeyKind::GUID)};
    load.readRow = ReadBreathThreshold;
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), threshold->GetKey(), *threshold, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXBreathThreshold* threshold) const
{
    // Guards the dereference of both the threshold and the connection at the end of the method.
    if (!CanStore(*this, threshold, "Breath threshold not initialized.", "DataStore not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXBreathThreshold> description;
    description.table = "BreathThreshold";
    description.keyColumn = "BreathThresholdGUID";
    description.notFoundCode = DS_STORE_BREATH_THRESHOLD_NOT_FOUND;
    description.key = [](QVXBreathThreshold& object) -> QVXStoreKey& { return object.GetKey(); };
    // The explicit return type makes the lambda hand out the threshold's own name. Without it, a
    // std::string would be returned by value, and a reference to that temporary could not be kept.
    description.requiredText = [](const QVXBreathThreshold& object) -> const std::string&
    { return object.GetName(); };
    description.requiredTextMessage = "No breath threshold name.";
    // The counterpart of ReadBreathThreshold: the same columns in the same types. The GUID is not
    // among them, as it is described by keyColumn and key.
    description.writeRow = [](QVXRecordset& row, const QVXBreathThreshold& object)
    {
        row.SetText("BreathThresholdName", object.GetName());
        row.SetDouble("BreathThresholdMinRER", object.GetMinRER());
        row.SetDouble("BreathThresholdMaxRER", object.GetMaxRER());
        row.SetDouble("BreathThresholdMinVO2", object.GetMinVO2());
        row.SetDouble("BreathThresholdMinVCO2", object.GetMinVCO2());
        row.SetDouble("BreathThresholdMinTidalVol", object.GetMinTidalVol());
        row.SetInt32("BreathThresholdDeleted", object.IsActive() ? 0 : 1);
    };
    description.stampTables = {"BreathThreshold"};
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *threshold, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXConfigsCollection* configs) const
{
    if (configs == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXConfig> load;
    // There is no ORDER BY, so the order of the configurations is up to the database and callers
    // cannot rely on it.
    load.sql = "SELECT * FROM Config WHERE ConfigType = ?";
    // The filter comes from the collection, so its config type has to be set before loading.
    load.parameters = {QVXDbValue::Int32(configs->GetConfigType())};
    load.readRow = [](const QVXDbRow& row, QVXConfig& config)
    {
        ReadConfig(row, config);
        // The reader shared with the single load does not set the key, so each listed
        // configuration takes its GUID from the row here.
        config.GetKey().SetKey(row.ReadText("ConfigGUID"));
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *configs, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXConfig* config) const
{
    if (config == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXConfig> load;
    load.sql = "SELECT * FROM Config WHERE ConfigGUID = ?";
    load.parameters = {QVXKeyValue(config->GetKey(), QVXKeyKind::GUID)};
    // Usable without a wrapper because the GUID that found the row is already in the object.
    load.readRow = ReadConfig;
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), config->GetKey(), *config, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXConfig* config) const
{
    if (!CanStore(*this, config, "Config object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXConfig> description;
    description.table = "Config";
    description.keyColumn = "ConfigGUID";
    description.notFoundCode = DS_STORE_CONFIG_NOT_FOUND;
    description.key = [](QVXConfig& object) -> QVXStoreKey& { return object.GetKey(); };
    // The type is not compared: an unchanged layout is not written again.
    description.rowUnchanged = [](const QVXDbRow& row, const QVXConfig& object)
    {
        // Each comparison stops the chain when it fails, so the blob, the costliest part, is
        // compared last and only when name, lock and version agree. The lock is compared as a
        // truth value: a column holding -1 matches a locked config, although writeRow would store
        // 1.
        return row.GetText("ConfigName") == object.GetName() &&
               (row.GetInt32("ConfigLocked") != 0) == object.IsLocked() &&
               row.GetInt32("ConfigVersion") == object.GetVersion() &&
               SameBlob(row.GetBlob("ConfigBlob"), object.GetData());
    };
    description.writeRow = [](QVXRecordset& row, const QVXConfig& object)
    {
        // The type is written here along with the rest, although the comparison above leaves it
        // out.
        row.SetText("ConfigName", object.GetName());
        row.SetInt32("ConfigVersion", object.GetVersion());
        row.SetInt32("ConfigType", object.GetType());
        row.SetInt32("ConfigLocked", object.IsLocked() ? 1 : 0);
        row.SetBlob("ConfigBlob", object.GetData());
    };
    description.stampTables = {"Config"};
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *config, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExProtocolsCollection* protocols) const
{
    // This overload lists protocols of every device type and does not load their stages. Each one
    // still carries its GUID as the stages' owner key, so a caller can fetch the stages of the one
    // it needs.
    if (protocols == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = protocols->GetSort();
    QVXCollectionLoad<QVXExProtocol> load;
    load.sql = "SELECT * FROM ExProtocol" + OrderByName(*this, "ExProtocolName", sort.IsDescending());
    // The query sorts by name whatever the criterion says, so the check refuses a collection that
    // asks for something else.
    load.checkSort = ExProtocolSortCheck(sort);
    load.readRow = ReadListedExProtocol;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *protocols, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExProtocolsCollection* protocols, int32_t deviceType) const
{
    if (protocols == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = protocols->GetSort();
    QVXCollectionLoad<QVXExProtocol> load;
    // The condition has to stand before the order clause, which is why the OrderByName text is
    // added last.
    load.sql = "SELECT * FROM ExProtocol WHERE ExProtocolDevType = ?" +
               OrderByName(*this, "ExProtocolName", sort.IsDescending());
    load.parameters = {QVXDbValue::Int32(deviceType)};
    load.checkSort = ExProtocolSortCheck(sort);
    load.readRow = ReadListedExProtocol;
    // A protocol without stages is listed all the same.
    load.loadMembers = [this](QVXExProtocol& protocol)
    {
        // Selects by the owner key that ReadListedExProtocol has just set. The result is ignored
        // so that a failed stage load does not drop the protocol from the list.
        Load(&protocol.GetStages());
        return DS_LOAD_SUCCESS;
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *protocols, load);
}

DS_LOAD_RETURN QVXDataStore::LoadStudyExProtocol(const std::string& studyGUID,
                                                 QVXExProtocolsCollection* protocols) const
{
    // An empty study GUID is refused before any query is built, so it cannot match rows whose
    // StudyGUID happens to be empty text.
    if (protocols == nullptr || studyGUID.empty())
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXExProtocol> load;
    // No sort check is needed, since the order is fixed here and the collection's sort is not
    // used. The fixed order also decides which row firstRowOnly keeps: of two protocols in one
    // study, the one whose GUID sorts first.
    load.sql = "SELECT * FROM ExProtocol WHERE StudyGUID = ? ORDER BY ExProtocolGUID";
    load.parameters = {QVXDbValue::Text(studyGUID)};
    load.readRow = ReadListedExProtocol;
    // A protocol without stages is listed all the same.
    load.loadMembers = [this](QVXExProtocol& protocol)
    {
        Load(&protocol.GetStages());
        return DS_LOAD_SUCCESS;
    };
    load.markItemsExisting = true;
    load.firstRowOnly = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *protocols, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExProtocol* protocol) const
{
    if (protocol == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXExProtocol> load;
    load.sql = "SELECT * FROM ExProtocol WHERE ExProtocolGUID = ?";
    load.parameters = {QVXKeyValue(protocol->GetKey(), QVXKeyKind::GUID)};
    load.readRow = SetExProtocolFromRS;
    load.loadMembers = [this](QVXExProtocol& object)
    {
        // SetExProtocolFromRS does not prepare the stages, so that is done here. They are cleared
        // in case the object was loaded before, then given the protocol's key, and only then
        // loaded, because the query selects by that key.
        QVXExProtocolStagesCollection& stages = object.GetStages();
        stages.Clear();
        stages.SetOwnerKey(object.GetKey());
        Load(&stages);
        return DS_LOAD_SUCCESS;
    };
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), protocol->GetKey(), *protocol, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExProtocolStagesCollection* stages) const
{
    if (stages == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXExProtocolStage> load;
    // In the order they were written, which is the protocol's order.
    load.sql = "SELECT * FROM ExProtocolStage WHERE ExProtocolGUID = ? ORDER BY ExProtocolStageID";
    // The owner key is the GUID of the protocol and has to be in place before the call. The loads
    // that start from a protocol set it first.
    load.parameters = {QVXKeyValue(stages->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = [](const QVXDbRow& row, QVXExProtocolStage& stage)
    {
        stage.SetStageType(row.ReadInt32("ExProtocolStageType"));
        stage.SetDuration(row.ReadInt32("ExProtocolStageTime"));
        stage.SetGrade(row.ReadDouble("ExProtocolStageGrade"));
        stage.SetSpeed(row.ReadDouble("ExProtocolStageSpeed"));
        stage.SetWatts(row.ReadDouble("ExProtocolStageWatts"));
        // The stage index is read as plain data. It does not decide the order of the list, which
        // follows the row ids.
        stage.SetStageIndex(row.ReadInt32("ExProtocolStageIndex"));
        stage.GetKey().SetKey(row.ReadInt32("ExProtocolStageID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *stages, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXExProtocol* protocol) const
{
    if (!CanStore(*this, protocol, "ExProtocol object does not exist.", "DataStore not open."))
        return DS_STORE_FAILURE;
    // Bound after CanStore has passed, because it dereferences the connection. The child callback
    // further down captures this reference.
    QVXDbConnection& database = *m_patientDatabase;

    // Declared ahead of the protocol's own description because storeChildren refers to it. Both
    // are locals of this method and so remain valid until StoreObject returns.
    QVXChildRowsStore<QVXExProtocolStage> stages;
    stages.table = "ExProtocolStage";
    stages.keyColumn = "ExProtocolStageID";
    // Names the column that ties a stage to its protocol. The writeRow callback below does not set
    // it, nor the stage's id.
    stages.ownerColumn = "ExProtocolGUID";
    // Returns the stage's own key by reference, so a key set through it would land in the stage
    // and not in a copy.
    stages.key = [](QVXExProtocolStage& stage) -> QVXStoreKey& { return stage.GetKey(); };
    stages.writeRow = [](QVXRecordset& row, const QVXExProtocolStage& stage)
    {
        row.SetInt32("ExProtocolStageType", stage.GetStageType());
        row.SetInt32("ExProtocolStageTime", stage.GetDuration());
        row.SetDouble("ExProtocolStageGrade", stage.GetGrade());
        row.SetDouble("ExProtocolStageSpeed", stage.GetSpeed());
        row.SetDouble("ExProtocolStageWatts", stage.GetWatts());
        // The index is stored next to the settings, but Load orders by ExProtocolStageID. The
        // order in which the stages are written is therefore what counts.
        row.SetInt32("ExProtocolStageIndex", stage.GetStageIndex());
    };
    stages.missingItemMessage = "ExProtocolStage object does not exist.";

    QVXObjectStore<QVXExProtocol> description;
    description.table = "ExProtocol";
    description.keyColumn = "ExProtocolGUID";
    description.notFoundCode = DS_STORE_PROTOCOL_NOT_FOUND;
    description.key = [](QVXExProtocol& object) -> QVXStoreKey& { return object.GetKey(); };
    description.requiredText = [](const QVXExProtocol& object) -> const std::string&
    { return object.GetName(); };
    description.requiredTextMessage = "No ExProtocol name.";
    // Matches SetExProtocolFromRS column for column, with availability inverted: an available
    // protocol stores 0 in ExProtocolDeleted.
    description.writeRow = [](QVXRecordset& row, const QVXExProtocol& object)
    {
        row.SetText("ExProtocolName", object.GetName());
        row.SetInt32("ExProtocolDevType", object.GetDeviceType());
        row.SetInt32("ExProtocolExRamp", object.IsRamp() ? 1 : 0);
        row.SetInt32("ExProtocolExRampFreewheelTime", object.GetFreewheelTime());
        row.SetDouble("ExProtocolExRampWatts", object.GetRampWatts());
        row.SetDouble("ExProtocolExRampMETs", object.GetRampMETs());
        row.SetDouble("ExProtocolExRampSpeed", object.GetRampSpeed());
        row.SetInt32("ExProtocolExRampTime", object.GetRampTime());
        row.SetInt32("ExProtocolDeleted", object.IsAvailable() ? 0 : 1);
    };
    // Gives the stages the protocol's key as their owner key, which is what Load for the stages
    // searches by.
    description.passKeyToMembers = [](QVXExProtocol& object)
    { object.GetStages().SetOwnerKey(object.GetKey()); };
    // Captures by reference, which is sound because the callback is used during the StoreObject
    // call below. The failure details are passed through so that the protocol's store can learn
    // what went wrong with a stage.
    description.storeChildren = [&database, &stages](QVXExProtocol& object, QVXChildStoreFailure& failure) {
        return QVXStoreProtocol::StoreChildRows(database, object.GetStages(), object.GetKey(), stages,
                                                failure);
    };
    // Both tables are named, because storing a protocol can change its stages as well as its own
    // row.
    description.stampTables = {"ExProtocol", "ExProtocolStage"};
    return QVXStoreProtocol::StoreObject(*this, database, *protocol, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXScriptsCollection* scripts) const
{
    if (scripts == nullptr)
        return DS_LOAD_FAILURE;
    const QVXCollectionSort& sort = scripts->GetSort();
    QVXCollectionLoad<QVXGXScript> load;
    load.sql = "SELECT * FROM GXScript" + OrderByName(*this, "GXScriptName", sort.IsDescending());
    // Turns down any criterion other than by name, and does so without the report that the
    // protocol and threshold lists make.
    load.checkSort = [&sort] { return sort.GetCriteria() == gxScriptSortByName; };
    load.readRow = [](const QVXDbRow& row, QVXGXScript& script)
    {
        // The script's key is a numeric row id, unlike the GUIDs of the records it refers to.
        script.GetKey().SetKey(row.ReadInt32("GXScriptID"));
        SetGXScriptFromRS(row, script);
    };
    // One script whose records are gone must not hide the site's other
    // scripts: it is left out and named.
    const int countBefore = scripts->GetCount();
    // Holds one flag for each script that reached loadMembers, in the order they were loaded. Flag
    // n belongs to item countBefore + n, which allows for a collection that already held scripts:
    // with 3 beforehand, flag 1 stands for item 4.
    std::vector<bool> membersLoaded;
    load.loadMembers = [this, &membersLoaded](QVXGXScript& script)
    {
        // The outcome is noted here while the callback itself reports success, so one incomplete
        // script does not end the load for those after it. The vector is captured by reference and
        // outlives the call.
        membersLoaded.push_back(LoadScriptMembers(script) == DS_LOAD_SUCCESS);
        return DS_LOAD_SUCCESS;
    };
    load.markItemsExisting = true;
    const DS_LOAD_RETURN result =
        QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *scripts, load);
    // Names are gathered before anything is removed, while the flags still line up with the items.
    // The test against GetCount guards the index in case the collection holds fewer items than
    // there are flags. With several incomplete scripts each gets its own message, and m_lastError
    // keeps the last.
    for (size_t loaded = 0; loaded < membersLoaded.size(); ++loaded)
        if (!membersLoaded[loaded] && countBefore + int(loaded) < scripts->GetCount())
        {
            m_lastError =
                QVXFormat("GX script \"%s\" could not be loaded: its breath limits, alarms, protocol "
                          "or table layouts are missing.",
                          scripts->GetItemAs(countBefore + int(loaded))->GetName().c_str());
            QVXMessageBox(m_lastError, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        }
    // Runs backwards because a removal shifts the items behind it. With 3 earlier scripts and
    // flags 1 and 2 false, item 5 goes first and then item 4. Going forwards, removing item 4
    // would move the other one to index 4 and the second removal would miss it. The counter is
    // tested before it is decremented, so the unsigned index reaches 0 and stops.
    for (size_t loaded = membersLoaded.size(); loaded-- > 0;)
        if (!membersLoaded[loaded] && countBefore + int(loaded) < scripts->GetCount())
        {
            scripts->SetCurrentIndex(countBefore + int(loaded));
            scripts->Remove();
        }
    // Rows were found but none survived, so the load counts as failed. An empty table is a
    // different case: membersLoaded is then empty and the protocol's own result is returned.
    if (result == DS_LOAD_SUCCESS && scripts->GetCount() == countBefore && !membersLoaded.empty())
    {
        scripts->SetExists(false);
        return DS_LOAD_FAILURE;
    }
    // Comes after the removals, which belong to loading and should not leave the collection marked
    // as edited.
    scripts->SetModified(false);
    return result;
}

DS_LOAD_RETURN QVXDataStore::LoadStudyGXScript(const std::string& studyGUID,
                                               QVXGXScriptsCollection* scripts) const
{
    // Without a study GUID there is nothing to select by, so the call fails before a query is
    // prepared.
    if (scripts == nullptr || studyGUID.empty())
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXGXScript> load;
    // The order makes the choice of the single row definite: if a study has scripts 12 and 15,
    // script 12 is taken.
    load.sql = "SELECT * FROM GXScript WHERE StudyGUID = ? ORDER BY GXScriptID";
    load.parameters = {QVXDbValue::Text(studyGUID)};
    load.readRow = [](const QVXDbRow& row, QVXGXScript& script)
    {
        script.GetKey().SetKey(row.ReadInt32("GXScriptID"));
        SetGXScriptFromRS(row, script);
    };
    // The result is passed on here, where the full list swallows it. A study has one script to
    // offer, so missing members cannot be skipped in favour of others.
    load.loadMembers = [this](QVXGXScript& script) { return LoadScriptMembers(script); };
    load.markItemsExisting = true;
    load.firstRowOnly = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *scripts, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXScript* script) const
{
    if (script == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXGXScript> load;
    load.sql = "SELECT * FROM GXScript WHERE GXScriptID = ?";
    // Numeric, to match GXScriptID. The key has to be set by the caller and is not read back from
    // the row.
    load.parameters = {QVXKeyValue(script->GetKey(), QVXKeyKind::Numeric)};
    load.readRow = SetGXScriptFromRS;
    load.loadMembers = [this](QVXGXScript& object) { return LoadScriptMembers(object); };
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), script->GetKey(), *script, load);
}

DS_LOAD_RETURN QVXDataStore::LoadScriptMembers(QVXGXScript& script) const
{
    // Needs the member keys that SetGXScriptFromRS sets, so it has to run after the row is read.
    // An unset alarm set key is accepted and skipped; a key that is set but cannot be loaded is a
    // failure.
    if (QVXIsKeySet(script.GetAlarmSet().GetKey()) && Load(&script.GetAlarmSet()) != DS_LOAD_SUCCESS)
        return DS_LOAD_FAILURE;
    // Required, so it is loaded without first testing the key. The method returns at the first
    // failure and leaves the members after it unloaded.
    if (Load(&script.GetBreathThreshold()) != DS_LOAD_SUCCESS)
        return DS_LOAD_FAILURE;
    // Optional like the alarm set. When it is given, this load brings in the protocol's stages
    // too.
    if (QVXIsKeySet(script.GetDefExProtocol().GetKey()) &&
        Load(&script.GetDefExProtocol()) != DS_LOAD_SUCCESS)
        return DS_LOAD_FAILURE;
    if (Load(&script.GetDefBxBConfig()) != DS_LOAD_SUCCESS)
        return DS_LOAD_FAILURE;
    // The last required member decides the result, since the earlier ones have all succeeded by
    // this point.
    return Load(&script.GetDefSummaryConfig());
}

DS_STORE_RETURN QVXDataStore::Store(QVXGXScript* script) const
{
    if (!CanStore(*this, script, "GXScript object does not exist.", "DataStore is not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXGXScript> description;
    description.table = "GXScript";
    description.keyColumn = "GXScriptID";
    // Scripts are found by an integer id, so the kind has to be stated, unlike in the stores keyed
    // by GUID.
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_GX_SCRIPT_NOT_FOUND;
    description.key = [](QVXGXScript& object) -> QVXStoreKey& { return object.GetKey(); };
    description.requiredText = [](const QVXGXScript& object) -> const std::string&
    { return object.GetName(); };
    description.requiredTextMessage = "No GXScript name.";
    // Saves the script's row with the keys of its members, so the records it refers to have to be
    // stored by their own Store calls.
    description.writeRow = WriteGXScript;
    description.stampTables = {"GXScript"};
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *script, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStdEventsCollection* events) const
{
    if (events == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXStdEvent> load;
    // The order is fixed by id and the collection's sort is not consulted, so no sort check is
    // set.
    load.sql = "SELECT * FROM StdEvents ORDER BY StdEventID";
    load.readRow = [](const QVXDbRow& row, QVXStdEvent& event)
    {
        event.SetText(row.ReadText("StdEventText"));
        // The id read here is what Store for a single event later uses as its numeric key.
        event.GetKey().SetKey(row.ReadInt32("StdEventID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *events, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXStdEvent* event) const
{
    if (!CanStore(*this, event, "StdEvent object does not exist.", "Data Store is not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXStdEvent> description;
    description.table = "StdEvents";
    description.keyColumn = "StdEventID";
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_STD_EVENT_NOT_FOUND;
    description.key = [](QVXStdEvent& object) -> QVXStoreKey& { return object.GetKey(); };
    // An event has no separate name, so its text is the required value. It is also the one column
    // that writeRow fills.
    description.requiredText = [](const QVXStdEvent& object) -> const std::string&
    { return object.GetText(); };
    description.requiredTextMessage = "No std event text.";
    // The id is left out of the written columns; it is known to the protocol through keyColumn and
    // the key callback.
    description.writeRow = [](QVXRecordset& row, const QVXStdEvent& object)
    { row.SetText("StdEventText", object.GetText()); };
    description.stampTables = {"StdEvents"};
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *event, description);
}
