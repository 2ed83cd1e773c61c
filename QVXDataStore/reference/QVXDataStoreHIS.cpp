// Hospital-information set-ups and their five mapping lists.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXHISSetupCollection.h"

namespace
{
// Sort criteria of the information and demographic lists.
const int32_t sortByCode = 27;
const int32_t sortByName = 28;
const int32_t sortByIncludeThenName = 29;

// The position in this table is the flag index that ReadSetup passes to SetInclude, so the order
// is part of the meaning: flag 0 comes from IncludeLoops, flag 13 from IncludeEvents. Moving an
// entry silently swaps two flags. If IncludeCount grows without a new name here, the added slot
// holds a null pointer as its column name.
const char* const includeColumns[QVXHISSetup::IncludeCount] = {
    "IncludeLoops",
    "IncludePreLoops",
    "IncludePreInspiratoryLoops",
    "IncludePreExpiratoryLoops",
    "IncludePreTidalLoops",
    "IncludeChallengeLoops",
    "IncludeChallengeInspiratoryLoops",
    "IncludeChallengeExpiratoryLoops",
    "IncludeChallengeTidalLoops",
    "IncludePostLoops",
    "IncludePostInspiratoryLoops",
    "IncludePostExpiratoryLoops",
    "IncludePostTidalLoops",
    "IncludeEvents",
    "IncludeStageMarkerEvents",
    "IncludeGXAutoEvents",
    "IncludeCustomEvents",
    "IncludeOtherEvents",
};

// Shared by the single and the collection load, so both fill a set-up alike. It reads the row of
// the set-up only; the five lists get their owner key here but their rows come from their own Load
// calls.
void ReadSetup(const QVXDbRow& row, QVXHISSetup& setup)
{
    setup.SetSetupID(row.ReadByte("HISSetupID"));
    setup.SetActive(row.ReadInt32("Active") != 0);
    setup.SetHISDirectory(row.ReadText("HISDirectory"));
    setup.GetAverageType().SetType(row.ReadByte("GXAverageType"));
    setup.GetAverageType().SetX(row.ReadInt32("GXAverageXValue"));
    setup.GetAverageType().SetY(row.ReadInt32("GXAverageYValue"));
    for (int flag = 0; flag < QVXHISSetup::IncludeCount; ++flag)
        setup.SetInclude(flag, row.ReadInt32(includeColumns[flag]) != 0);
    // Ready for the loads of its lists.
    QVXStoreKey owner;
    // The cast picks the numeric form of SetKey, which elsewhere also takes text.
    owner.SetKey(static_cast<int32_t>(setup.GetSetupID()));
    setup.GetInfo().SetOwnerKey(owner);
    setup.GetDemographics().SetOwnerKey(owner);
    setup.GetPFTests().SetOwnerKey(owner);
    setup.GetGXTests().SetOwnerKey(owner);
    setup.GetGXBxB().SetOwnerKey(owner);
}

// The information or demographic list: prefix "Info" or "Demographic".
template <typename Item>
QVXCollectionLoad<Item> ListLoad(const QVXDataStore& store, const QVXCollection& items,
                                 const std::string& table, const std::string& prefix)
{
    // Sort and owner key are taken from the collection when this description is built, so a caller
    // must set both before calling Load.
    const QVXCollectionSort& sort = items.GetSort();
    const bool descending = sort.IsDescending();
    const QVXDbDialect dialect = PatientDialect(store);
    std::string order;
    switch (sort.GetCriteria())
    {
    // Criteria 0 counts as sorting by name and is not reported, unlike other numbers that match no
    // case.
    case 0:
    case sortByName:
        order = dialect.OrderIgnoringCase(prefix + "Name", descending);
        break;
    // The code is a number, so it needs no case-insensitive ordering as the names do.
    case sortByCode:
        order = prefix + "Code" + Direction(descending);
        break;
    // Both parts follow the same direction. Ascending puts rows with Include 0 ahead of those with
    // 1, each group from A to Z; descending puts the included rows first, but with their names
    // from Z to A.
    case sortByIncludeThenName:
        order = std::string("Include") + Direction(descending) + ", " +
                dialect.OrderIgnoringCase(prefix + "Name", descending);
        break;
    // An unknown criterion is reported, yet an order by name is still supplied, so the statement
    // below stays complete.
    default:
        QVX_DATASTORE_REPORT("Invalid sort criteria: %d.", sort.GetCriteria());
        order = dialect.OrderIgnoringCase(prefix + "Name", descending);
        break;
    }
    QVXCollectionLoad<Item> load;
    // For "HISInfo" and "Info" sorted by code this selects from HISInfo and orders by InfoCode,
    // then HISInfoID. The ID comes last so that rows with equal names or codes keep a fixed order
    // between loads. Table and prefix become part of the statement text and must be plain literals
    // from this file; the set-up number is bound as a parameter.
    load.sql = "SELECT * FROM " + table + " WHERE HISSetupID = ? ORDER BY " + order + ", " + table + "ID";
    // An unset owner key reads as set-up 0.
    load.parameters = {QVXDbValue::Int32(items.GetOwnerKey().GetLongKey())};
    // Table and prefix are captured by value because the reader runs after this function has
    // returned and its parameters may be gone.
    load.readRow = [table, prefix](const QVXDbRow& row, Item& item)
    {
        item.GetKey().SetKey(row.ReadInt32(table + "ID"));
        item.SetSetupID(row.ReadByte("HISSetupID"));
        item.SetCode(row.ReadInt32(prefix + "Code"));
        item.SetName(row.ReadText(prefix + "Name"));
        item.SetInclude(row.ReadInt32("Include") != 0);
    };
    load.markItemsExisting = true;
    return load;
}

// Describes how the information or demographic list is written; the counterpart of ListLoad, with
// the same table and prefix pairs, so the column names of the two must stay in step.
template <typename Item>
QVXTableRowsStore<Item> ListStore(const QVXCollection& items, const std::string& table,
                                  const std::string& prefix)
{
    QVXTableRowsStore<Item> description;
    description.table = table;
    description.keyColumn = table + "ID";
    // The owner comes from the collection, while writeRow takes the set-up number from each item.
    // Both have to be set before a store.
    description.owners = {{"HISSetupID", QVXDbValue::Int32(items.GetOwnerKey().GetLongKey())}};
    // Each row goes under the item's own set-up.
    description.writeRow = [prefix](QVXRecordset& row, const Item& item, int)
    {
        row.SetInt32("HISSetupID", item.GetSetupID());
        row.SetInt32(prefix + "Code", item.GetCode());
        // An empty name sets no value at all for the column, rather than an empty text.
        if (!item.GetName().empty())
            row.SetText(prefix + "Name", item.GetName());
        // Written as 1 or 0; ListLoad takes any non-zero value as included.
        row.SetInt32("Include", item.GetInclude() ? 1 : 0);
    };
    description.missingItemMessage = "Collection object does not exist.";
    description.stampTables = {table};
    return description;
}

// The three lists of test values: prefix "PFTest", "GXTest" or "GXBxB".
template <typename Item>
QVXCollectionLoad<Item> TestValueLoad(const QVXCollection& items, const std::string& prefix)
{
    // The table name follows from the prefix: "PFTest" gives table HISPFTest, key column
    // HISPFTestID and the columns PFTestCode and PFTestName.
    const std::string table = "HIS" + prefix;
    const char* direction = Direction(items.GetSort().IsDescending());
    QVXCollectionLoad<Item> load;
    // Only the direction of the sort is used, not its criteria. The WHERE clause leaves a single
    // HISSetupID, so the code decides the order in practice; the ID at the end breaks ties and
    // stays ascending in both directions.
    load.sql = "SELECT * FROM " + table + " WHERE HISSetupID = ? ORDER BY HISSetupID" + direction + ", " +
               prefix + "Code" + direction + ", " + table + "ID";
    load.parameters = {QVXDbValue::Int32(items.GetOwnerKey().GetLongKey())};
    // Captured by value, as table is a local that ends with this function.
    load.readRow = [table, prefix](const QVXDbRow& row, Item& item)
    {
        item.GetKey().SetKey(row.ReadInt32(table + "ID"));
        item.SetSetupID(row.ReadByte("HISSetupID"));
        item.SetDecimalPlaces(row.ReadInt16("DecimalPlaces"));
        item.SetSIUnit(row.ReadInt32("SIUnit") != 0);
        item.SetCode(row.ReadInt32(prefix + "Code"));
        item.SetName(row.ReadText(prefix + "Name"));
    };
    load.markItemsExisting = true;
    return load;
}
} // namespace

DS_LOAD_RETURN QVXDataStore::Load(QVXHISSetup* setup) const
{
    if (setup == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXHISSetup> load;
    load.sql = "SELECT * FROM HISSetup WHERE HISSetupID = ?";
    // The number goes into the parameters before the reader clears the object; ReadSetup then sets
    // it again from the row.
    load.parameters = {QVXDbValue::Int32(setup->GetSetupID())};
    load.readRow = [](const QVXDbRow& row, QVXHISSetup& object)
    {
        object.Clear();
        ReadSetup(row, object);
    };
    // A set-up number of 0 stands for no set-up, which the condition passed here tells the
    // protocol.
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), setup->GetSetupID() != 0, *setup,
                                            load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHISSetupCollection* setups) const
{
    if (setups == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXHISSetup> load;
    // Direction yields a plain character pointer, so the literal must become a std::string before
    // the two can be joined.
    load.sql = std::string("SELECT * FROM HISSetup ORDER BY HISSetupID") +
               Direction(setups->GetSort().IsDescending());
    load.readRow = ReadSetup;
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *setups, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHISInfoCollection* items) const
{
    if (items == nullptr)
        return DS_LOAD_FAILURE;
    // ListLoad takes the collection by reference, so the null check has to come first.
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *items,
                                           ListLoad<QVXHISInfo>(*this, *items, "HISInfo", "Info"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHISDemographicCollection* items) const
{
    if (items == nullptr)
        return DS_LOAD_FAILURE;
    return QVXLoadProtocol::LoadCollection(
        *this, m_patientDatabase.get(), *items,
        ListLoad<QVXHISDemographic>(*this, *items, "HISDemographic", "Demographic"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHISPFTestCollection* items) const
{
    if (items == nullptr)
        return DS_LOAD_FAILURE;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *items,
                                           TestValueLoad<QVXHISPFTest>(*items, "PFTest"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHISGXTestCollection* items) const
{
    if (items == nullptr)
        return DS_LOAD_FAILURE;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *items,
                                           TestValueLoad<QVXHISGXTest>(*items, "GXTest"));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXHISGXBxBCollection* items) const
{
    if (items == nullptr)
        return DS_LOAD_FAILURE;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *items,
                                           TestValueLoad<QVXHISGXBxB>(*items, "GXBxB"));
}

DS_STORE_RETURN QVXDataStore::Store(QVXHISInfoCollection* items) const
{
    // This check must stay ahead of the call below, which dereferences both the collection and
    // m_patientDatabase.
    if (!CanStore(*this, items, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *items,
                                            ListStore<QVXHISInfo>(*items, "HISInfo", "Info"));
}

DS_STORE_RETURN QVXDataStore::Store(QVXHISDemographicCollection* items) const
{
    if (!CanStore(*this, items, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    return QVXStoreProtocol::StoreTableRows(
        *this, *m_patientDatabase, *items,
        ListStore<QVXHISDemographic>(*items, "HISDemographic", "Demographic"));
}
