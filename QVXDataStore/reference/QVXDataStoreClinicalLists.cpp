// The pick lists a visit and its reports are annotated with, the
// interpreting doctors, and the external devices with their channels.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXDiagnosisCollection.h"
#include "QVXExternalDeviceChannelCollection.h"
#include "QVXExternalDeviceCollection.h"
#include "QVXGXECGInterpsCollection.h"
#include "QVXGXStoppedReasonsCollection.h"
#include "QVXInterpDoctorsCollection.h"
#include "QVXMedicationCollection.h"
#include "QVXPostTestCommentCollection.h"
#include "QVXVisitAuxDataEntriesCollection.h"

namespace
{
// The three lists of one shape: the table's name is the prefix of its
// columns.
template <typename Item>
QVXCollectionLoad<Item> CodedListLoad(const std::string& table, const std::string& orderBy)
{
    // With table set to "Diagnosis" the columns read are DiagnosisDesc, DiagnosisIDNum and
    // DiagnosisID, so a table that names its columns differently cannot use this helper. The
    // orderBy text is joined straight to the table name and must bring its own leading space.
    QVXCollectionLoad<Item> load;
    load.sql = "SELECT * FROM " + table + orderBy;
    // The table name is captured by value because the callback travels back to the caller inside
    // load, after this function's parameters are gone.
    load.readRow = [table](const QVXDbRow& row, Item& item)
    {
        item.SetDescription(row.ReadText(table + "Desc"));
        // IDNum is the code, held as text; ID, on the next line, is the integer row key. The two
        // column names are easily swapped.
        item.SetCode(row.ReadText(table + "IDNum"));
        item.SetID(row.ReadInt32(table + "ID"));
    };
    load.markItemsExisting = true;
    return load;
}

template <typename Item> QVXTableRowsStore<Item> CodedListStore(const std::string& table)
{
    QVXTableRowsStore<Item> description;
    // The same prefix rule as CodedListLoad, so a coded list written here can be read back there.
    description.table = table;
    description.keyColumn = table + "ID";
    // The third parameter is left unnamed because no column depends on it. The key column is named
    // in keyColumn and is not written by this callback.
    description.writeRow = [table](QVXRecordset& row, const Item& item, int)
    {
        row.SetText(table + "IDNum", item.GetCode());
        row.SetText(table + "Desc", item.GetDescription());
    };
    description.missingItemMessage = "Collection object does not exist.";
    description.stampTables = {table};
    return description;
}

// ECG interpretations and stopped reasons: a description and a row id.
template <typename Item>
QVXCollectionLoad<Item> DescriptionListLoad(const QVXDataStore& store, const std::string& table,
                                            bool descending)
{
    QVXCollectionLoad<Item> load;
    // The caller gives the direction but not the column: the sort is by the table's own Desc
    // column, such as GXECGInterpDesc.
    load.sql = "SELECT * FROM " + table + OrderByName(store, table + "Desc", descending);
    load.readRow = [table](const QVXDbRow& row, Item& item)
    { item.SetDescription(row.ReadText(table + "Desc")); };
    return load;
}

template <typename Item> QVXObjectLoad<Item> DescriptionLoad(const std::string& table, const QVXStoreKey& key)
{
    QVXObjectLoad<Item> load;
    // The key column is derived from the table name, so "GXECGInterp" gives "WHERE GXECGInterpID =
    // ?". The key value is bound to the placeholder instead of being joined into the text.
    load.sql = "SELECT * FROM " + table + " WHERE " + table + "ID = ?";
    load.parameters = {QVXKeyValue(key, QVXKeyKind::Numeric)};
    // The description is the one thing to fetch, because the caller already supplied the key that
    // selects the row.
    load.readRow = [table](const QVXDbRow& row, Item& item)
    { item.SetDescription(row.ReadText(table + "Desc")); };
    return load;
}

template <typename Item> QVXTableRowsStore<Item> DescriptionListStore(const std::string& table)
{
    QVXTableRowsStore<Item> description;
    description.table = table;
    description.keyColumn = table + "ID";
    // Writes the column that DescriptionListLoad and DescriptionLoad read. A further column for
    // these lists has to be added in all three helpers.
    description.writeRow = [table](QVXRecordset& row, const Item& item, int)
    { row.SetText(table + "Desc", item.GetDescription()); };
    description.missingItemMessage = "Collection object does not exist.";
    return description;
}

// Shared by the list load and the single load. It leaves the key alone: the list sets it from the
// row beforehand, and the single load already holds it, having searched by it.
void ReadInterpDoctor(const QVXDbRow& row, QVXInterpDoctor& doctor)
{
    doctor.SetName(row.ReadText("InterpDoctorName"));
    doctor.SetStatementFileName(row.ReadText("StatementFileName"));
    doctor.SetLimitFileName(row.ReadText("LimitFileName"));
    doctor.SetDegreeFileName(row.ReadText("DegreeFileName"));
    doctor.SetBdrFileName(row.ReadText("BdrFileName"));
    // Read as a byte although Store writes it with SetInt32, so a type number has to fit in a byte
    // to come back as it was stored.
    doctor.SetType(row.ReadByte("InterpDoctorType"));
}
} // namespace

DS_LOAD_RETURN QVXDataStore::Load(QVXDiagnosisCollection* diagnoses) const
{
    // The test has to come first because the call below dereferences the pointer. The connection,
    // by contrast, is handed over as a pointer and is not dereferenced here.
    if (diagnoses == nullptr)
        return DS_LOAD_FAILURE;
    return QVXLoadProtocol::LoadCollection(
        *this, m_patientDatabase.get(), *diagnoses,
        CodedListLoad<QVXDiagnosis>("Diagnosis", OrderByName(*this, "DiagnosisDesc", false)));
}

DS_STORE_RETURN QVXDataStore::Store(QVXDiagnosisCollection* diagnoses) const
{
    // CanStore must pass before the next statement, which dereferences both the collection and
    // m_patientDatabase. The other Store methods depend on the same order.
    if (!CanStore(*this, diagnoses, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *diagnoses,
                                            CodedListStore<QVXDiagnosis>("Diagnosis"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXMedicationCollection* medications) const
{
    if (medications == nullptr)
        return DS_LOAD_FAILURE;
    // Differs from the diagnoses in table and item type alone: the prefix "Medication" yields
    // MedicationDesc, MedicationIDNum and MedicationID.
    return QVXLoadProtocol::LoadCollection(
        *this, m_patientDatabase.get(), *medications,
        CodedListLoad<QVXMedication>("Medication", OrderByName(*this, "MedicationDesc", false)));
}

DS_STORE_RETURN QVXDataStore::Store(QVXMedicationCollection* medications) const
{
    if (!CanStore(*this, medications, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    // The prefix has to be the one Load uses, or the two would work on different columns.
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *medications,
                                            CodedListStore<QVXMedication>("Medication"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPostTestCommentCollection* comments) const
{
    // The table is called PostComment, not PostTestComment, and the columns take their prefix from
    // the table. That is why the sort column below is PostCommentIDNum.
    if (comments == nullptr)
        return DS_LOAD_FAILURE;
    // By their code, not their description.
    return QVXLoadProtocol::LoadCollection(
        *this, m_patientDatabase.get(), *comments,
        CodedListLoad<QVXPostTestComment>("PostComment", OrderByName(*this, "PostCommentIDNum", false)));
}

DS_STORE_RETURN QVXDataStore::Store(QVXPostTestCommentCollection* comments) const
{
    if (!CanStore(*this, comments, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    // Rows are written under the PostComment prefix, which Load also uses, and not under the name
    // of the item class.
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *comments,
                                            CodedListStore<QVXPostTestComment>("PostComment"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXInterpDoctorsCollection* doctors) const
{
    if (doctors == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXInterpDoctor> load;
    // AllTypes is a marker for "no filter" and is not bound as a type. The doctor type therefore
    // has to be set on the collection before loading. Both queries sort by InterpDoctorID, so a
    // filtered list keeps the relative order of the full one.
    if (doctors->GetDoctorType() == QVXInterpDoctorsCollection::AllTypes)
        load.sql = "SELECT * FROM InterpDoctor ORDER BY InterpDoctorID";
    else
    {
        // The placeholder and its parameter are set together in this branch. For a doctor type of
        // 2 the query binds 2; the unfiltered query has no placeholder and leaves the parameters
        // empty.
        load.sql = "SELECT * FROM InterpDoctor WHERE InterpDoctorType = ? ORDER BY InterpDoctorID";
        load.parameters = {QVXDbValue::Int32(doctors->GetDoctorType())};
    }
    load.readRow = [](const QVXDbRow& row, QVXInterpDoctor& doctor)
    {
        // The key comes from the row here because ReadInterpDoctor does not touch it, and without
        // it a listed doctor could not be loaded or stored again by id.
        doctor.GetKey().SetKey(row.ReadInt32("InterpDoctorID"));
        ReadInterpDoctor(row, doctor);
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *doctors, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXInterpDoctor* doctor) const
{
    if (doctor == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXInterpDoctor> load;
    load.sql = "SELECT * FROM InterpDoctor WHERE InterpDoctorID = ?";
    // The caller must have set the doctor's key, since it is the sole search condition. It is
    // bound as a number, matching the integer id the list load reads.
    load.parameters = {QVXKeyValue(doctor->GetKey(), QVXKeyKind::Numeric)};
    // The shared reader fits the callback as it stands, because the key is already in the object
    // and no further column is needed.
    load.readRow = ReadInterpDoctor;
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), doctor->GetKey(), *doctor, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXInterpDoctor* doctor) const
{
    // Both messages are supplied here, while the collection stores in this group pass null for the
    // last one.
    if (!CanStore(*this, doctor, "InterpDoctor object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXInterpDoctor> description;
    description.table = "InterpDoctor";
    description.keyColumn = "InterpDoctorID";
    // InterpDoctorID is a numeric key, so the kind is stated; the stores keyed by a GUID column
    // leave this field at its default.
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_INTERP_DOCTOR_NOT_FOUND;
    // The return type is spelled out so that the protocol gets the doctor's own key. Without it
    // the lambda would return a copy, and a change to that copy would not reach the doctor.
    description.key = [](QVXInterpDoctor& object) -> QVXStoreKey& { return object.GetKey(); };
    // Mirrors ReadInterpDoctor column for column, apart from the key. A column added to one has to
    // be added to the other, or its value is lost between store and load.
    description.writeRow = [](QVXRecordset& row, const QVXInterpDoctor& object)
    {
        row.SetText("InterpDoctorName", object.GetName());
        row.SetText("StatementFileName", object.GetStatementFileName());
        row.SetText("LimitFileName", object.GetLimitFileName());
        row.SetText("DegreeFileName", object.GetDegreeFileName());
        row.SetText("BdrFileName", object.GetBdrFileName());
        row.SetInt32("InterpDoctorType", object.GetType());
    };
    return QVXStoreProtocol::StoreObject(*this, *m_patientDatabase, *doctor, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXECGInterpsCollection* interpretations) const
{
    if (interpretations == nullptr)
        return DS_LOAD_FAILURE;
    // Just the direction is taken from the collection's sort. Its criterion is not looked at,
    // since the list is sorted by description in either case.
    return QVXLoadProtocol::LoadCollection(
        *this, m_patientDatabase.get(), *interpretations,
        DescriptionListLoad<QVXGXECGInterp>(*this, "GXECGInterp", interpretations->GetSort().IsDescending()));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXECGInterp* interpretation) const
{
    if (interpretation == nullptr)
        return DS_LOAD_FAILURE;
    // The key serves twice: it is bound into the query by DescriptionLoad and is also given to
    // LoadObject by itself.
    return QVXLoadProtocol::LoadObject(
        *this, m_patientDatabase.get(), interpretation->GetKey(), *interpretation,
        DescriptionLoad<QVXGXECGInterp>("GXECGInterp", interpretation->GetKey()));
}

DS_STORE_RETURN QVXDataStore::Store(QVXGXECGInterpsCollection* interpretations) const
{
    if (!CanStore(*this, interpretations, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *interpretations,
                                            DescriptionListStore<QVXGXECGInterp>("GXECGInterp"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXStoppedReasonsCollection* reasons) const
{
    if (reasons == nullptr)
        return DS_LOAD_FAILURE;
    // Takes the same path as the ECG interpretations with another table, so a change in
    // DescriptionListLoad shows up in both lists.
    return QVXLoadProtocol::LoadCollection(
        *this, m_patientDatabase.get(), *reasons,
        DescriptionListLoad<QVXGXStoppedReason>(*this, "GXStoppedReason", reasons->GetSort().IsDescending()));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXStoppedReason* reason) const
{
    if (reason == nullptr)
        return DS_LOAD_FAILURE;
    // Binds the reason's key to GXStoppedReasonID, a column name that DescriptionLoad builds from
    // the table name.
    return QVXLoadProtocol::LoadObject(
        *this, m_patientDatabase.get(), reason->GetKey(), *reason,
        DescriptionLoad<QVXGXStoppedReason>("GXStoppedReason", reason->GetKey()));
}

DS_STORE_RETURN QVXDataStore::Store(QVXGXStoppedReasonsCollection* reasons) const
{
    if (!CanStore(*this, reasons, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *reasons,
                                            DescriptionListStore<QVXGXStoppedReason>("GXStoppedReason"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXVisitAuxDataEntriesCollection* entries) const
{
    // The list is cleared before the query runs. If the load then fails, the earlier entries are
    // gone and are not restored.
    if (entries == nullptr)
        return DS_LOAD_FAILURE;
    // The list is read whole, never appended to.
    entries->Clear();
    QVXCollectionLoad<QVXVisitAuxData> load;
    load.sql = "SELECT * FROM VisitAuxData ORDER BY VisitAuxDataID";
    load.readRow = [](const QVXDbRow& row, QVXVisitAuxData& entry)
    {
        entry.SetID(row.ReadByte("VisitAuxDataID"));
        entry.SetLabel(row.ReadText("VisitAuxDataLabel"));
        // The three flags are integers in the table and any value other than 0 counts as true, so
        // 1 and -1 both read as set.
        entry.SetShow(row.ReadInt32("VisitAuxDataShow") != 0);
        entry.SetRequired(row.ReadInt32("VisitAuxDataRequired") != 0);
        // The column name is spelled "Persistant" in the database. Load and Store both have to
        // keep that spelling.
        entry.SetPersistent(row.ReadInt32("VisitAuxDataPersistant") != 0);
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *entries, load);
}

DS_STORE_RETURN QVXDataStore::Store(QVXVisitAuxDataEntriesCollection* entries) const
{
    if (!CanStore(*this, entries, "AuxDataEntriesCollection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    QVXTableRowsStore<QVXVisitAuxData> description;
    description.table = "VisitAuxData";
    description.keyColumn = "VisitAuxDataID";
    description.writeRow = [](QVXRecordset& row, const QVXVisitAuxData& entry, int)
    {
        // Unlike the coded lists, the entry writes its own id into the key column, and Load later
        // sorts by that id. The id is read back as a byte, so it has to fit in one.
        row.SetInt32("VisitAuxDataID", entry.GetID());
        row.SetText("VisitAuxDataLabel", entry.GetLabel());
        // Flags go back as exactly 1 or 0. A row that held -1 is read as true and written as 1.
        row.SetInt32("VisitAuxDataShow", entry.GetShow() ? 1 : 0);
        row.SetInt32("VisitAuxDataRequired", entry.GetRequired() ? 1 : 0);
        row.SetInt32("VisitAuxDataPersistant", entry.GetPersistent() ? 1 : 0);
    };
    description.missingItemMessage = "AuxDataEntriesCollection object does not exist.";
    description.markCollectionExisting = true;
    description.stampTables = {"VisitAuxData"};
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *entries, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExternalDeviceCollection* devices) const
{
    if (devices == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXExternalDevice> load;
    load.sql = "SELECT * FROM ExternalDevice" + OrderByName(*this, "ExternalDeviceName", false);
    load.readRow = [](const QVXDbRow& row, QVXExternalDevice& device)
    {
        // The id must be set before the last line of this callback, which copies it into the owner
        // key of the channels. For device 7 the owner key becomes 7, and the channel query then
        // selects the rows with ExternalDeviceID 7.
        device.SetID(row.ReadInt32("ExternalDeviceID"));
        device.SetName(row.ReadText("ExternalDeviceName"));
        device.SetType(row.ReadByte("ExternalDeviceType"));
        device.SetDLL(row.ReadText("ExternalDeviceDLL"));
        device.SetBaudRate(row.ReadInt32("ExternalDeviceBaudRate"));
        device.SetDataBits(row.ReadByte("ExternalDeviceDataBits"));
        device.SetStopBits(row.ReadByte("ExternalDeviceStopBits"));
        device.SetParity(row.ReadByte("ExternalDeviceParity"));
        device.SetFlowControl(row.ReadByte("ExternalDeviceFlowControl"));
        device.GetChannels().GetOwnerKey().SetKey(device.GetID());
    };
    // A device without channels is listed all the same.
    load.loadMembers = [this](QVXExternalDevice& device)
    {
        // Finds its rows by the owner key that readRow put into the channels. The result is
        // dropped on purpose, so a failed channel load does not fail the device.
        Load(&device.GetChannels());
        return DS_LOAD_SUCCESS;
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *devices, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExternalDeviceChannelCollection* channels) const
{
    if (channels == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXExternalDeviceChannel> load;
    // Sorting by the channel id gives a fixed order within one device. Without the clause the
    // database could return the rows in any order.
    load.sql =
        "SELECT * FROM ExternalDeviceChannel WHERE ExternalDeviceID = ? ORDER BY ExternalDeviceChannelID";
    // An unset owner key reads as device 0.
    load.parameters = {QVXDbValue::Int32(channels->GetOwnerKey().GetLongKey())};
    load.readRow = [](const QVXDbRow& row, QVXExternalDeviceChannel& channel)
    {
        // This is the channel's own row id. The id of the device is not read again, because the
        // collection already holds it as its owner key.
        channel.GetKey().SetKey(row.ReadInt32("ExternalDeviceChannelID"));
        channel.SetMin(row.ReadDouble("ExternalDeviceChannelMin"));
        channel.SetMax(row.ReadDouble("ExternalDeviceChannelMax"));
        channel.SetParamsDefID(row.ReadInt16("ParamsDefID"));
        channel.SetUnitsPerVolt(row.ReadDouble("ExternalDeviceChannelUnitsPerVolt"));
        channel.SetIOMode(row.ReadByte("ExternalDeviceChannelIOMode"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *channels, load);
}
