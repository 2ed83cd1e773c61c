#pragma once

#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXDbValue.h"
#include "QVXRecordset.h"

#include "QVXCollection.h"
#include "QVXStoreKey.h"

#include <functional>
#include <string>
#include <vector>

// How a key is written in a table: a GUID text, or a number the database
// gave the row.
enum class QVXKeyKind
{
    GUID,
    Numeric
};

inline bool QVXIsKeySet(const QVXStoreKey& key)
{
    return !key.GetKey().empty();
}

// The value a key binds as. An unset key binds as NULL, so that a statement
// comparing a column with it matches no row.
inline QVXDbValue QVXKeyValue(const QVXStoreKey& key, QVXKeyKind kind)
{
    if (!QVXIsKeySet(key))
        return QVXDbValue::Null();
    if (kind == QVXKeyKind::Numeric)
        return QVXDbValue::Int32(key.GetLongKey());
    return QVXDbValue::Text(key.GetKey());
}

// What a load of one object by its key plugs into the load protocol.
template <typename Object> struct QVXObjectLoad
{
    // The statement of the object's row, with its values to bind.
    std::string sql;
    std::vector<QVXDbValue> parameters;
    // Fills the object's fields from the first row; the key column is not
    // read back.
    std::function<void(const QVXDbRow& row, Object& object)> readRow;
    // The nested loads that must succeed, run while the row is at hand;
    // unset when there are none.
    std::function<DS_LOAD_RETURN(Object& object)> loadMembers;
};

// What a load of a collection plugs into the load protocol.
template <typename Item> struct QVXCollectionLoad
{
    std::string sql;
    std::vector<QVXDbValue> parameters;
    // Child rows of one parent: without an owner key nothing is read.
    bool needsOwnerKey = false;
    // Whether the collection's sort criterion is one this load takes; it
    // reports the criterion when it is not. Unset when the load takes any.
    std::function<bool()> checkSort;
    // Fills a cleared item from the row, its key included.
    std::function<void(const QVXDbRow& row, Item& item)> readRow;
    // The item's nested loads that must succeed; unset when there are none.
    std::function<DS_LOAD_RETURN(Item& item)> loadMembers;
    // Items are appended as cleared elements are (not existing) unless set.
    bool markItemsExisting = false;
    // Rows it refuses are passed over; unset, every row becomes an item.
    std::function<bool(const QVXDbRow& row)> acceptRow;
    // Only the first row becomes an item.
    bool firstRowOnly = false;
};

// The steps every load takes, whatever its table.
//
// An object without a key, and a key without a row, give DS_LOAD_FAILURE
// with the object marked not existing; a row fills the object, runs its
// nested loads and marks it existing and not modified. A nested load that
// fails gives DS_LOAD_FAILURE with the fields read so far and the exists
// flag as it was. A collection is appended to, never emptied first; without
// rows it is marked not existing. A database error gives DS_LOAD_FAILURE,
// is reported and kept, and marks the object or collection not existing,
// since fields may be half read; what was read so far stays.
class QVXLoadProtocol
{
public:
    template <typename Object>
    static DS_LOAD_RETURN LoadObject(const QVXDataStore& store, QVXDbConnection* database,
                                     const QVXStoreKey& key, Object& object,
                                     const QVXObjectLoad<Object>& load)
    {
        return LoadObjectWhere(store, database, QVXIsKeySet(key), object, load);
    }

    // The same by another column than the key (a name, an id held in a
    // field): without a value to look up, nothing is read.
    template <typename Object>
    static DS_LOAD_RETURN LoadObjectWhere(const QVXDataStore& store, QVXDbConnection* database,
                                          bool hasLookUpValue, Object& object,
                                          const QVXObjectLoad<Object>& load)
    {
        if (!hasLookUpValue)
        {
            object.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        if (database == nullptr)
            return NotOpen(store, object);
        QVXRecordset recordset(*database);
        if (!recordset.Open(load.sql, load.parameters))
            return DatabaseError(store, recordset, object);
        if (recordset.IsBOF() && recordset.IsEOF())
        {
            object.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        load.readRow(recordset, object);
        if (recordset.Failed())
            return DatabaseError(store, recordset, object);
        if (load.loadMembers && load.loadMembers(object) != DS_LOAD_SUCCESS)
            return DS_LOAD_FAILURE;
        object.SetExists(true);
        object.SetModified(false);
        return DS_LOAD_SUCCESS;
    }

    template <typename Item>
    static DS_LOAD_RETURN LoadCollection(const QVXDataStore& store, QVXDbConnection* database,
                                         QVXCollection& collection, const QVXCollectionLoad<Item>& load)
    {
        if (load.needsOwnerKey && !QVXIsKeySet(collection.GetOwnerKey()))
        {
            collection.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        if (load.checkSort && !load.checkSort())
        {
            collection.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        if (database == nullptr)
            return NotOpen(store, collection);
        QVXRecordset recordset(*database);
        if (!recordset.Open(load.sql, load.parameters))
            return DatabaseError(store, recordset, collection);
        if (recordset.IsBOF() && recordset.IsEOF())
        {
            collection.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        while (!recordset.IsEOF())
        {
            if (load.acceptRow && !load.acceptRow(recordset))
            {
                if (recordset.Failed())
                    return DatabaseError(store, recordset, collection);
                if (!recordset.MoveNext())
                    return DatabaseError(store, recordset, collection);
                continue;
            }
            Item item;
            item.Clear();
            load.readRow(recordset, item);
            if (recordset.Failed())
                return DatabaseError(store, recordset, collection);
            if (load.loadMembers && load.loadMembers(item) != DS_LOAD_SUCCESS)
                return DS_LOAD_FAILURE;
            if (load.markItemsExisting)
            {
                item.SetExists(true);
                item.SetModified(false);
            }
            collection.Append(item);
            if (load.firstRowOnly)
                break;
            if (!recordset.MoveNext())
                return DatabaseError(store, recordset, collection);
        }
        collection.SetExists(true);
        collection.SetModified(false);
        return DS_LOAD_SUCCESS;
    }

private:
    template <typename Loaded>
    static DS_LOAD_RETURN DatabaseError(const QVXDataStore& store, const QVXRecordset& recordset,
                                        Loaded& loaded)
    {
        loaded.SetExists(false);
        store.ReportDatabaseError(recordset.GetLastError());
        return DS_LOAD_FAILURE;
    }

    template <typename Loaded> static DS_LOAD_RETURN NotOpen(const QVXDataStore& store, Loaded& loaded)
    {
        loaded.SetExists(false);
        store.ReportDatabaseError("The database is not open.");
        return DS_LOAD_FAILURE;
    }
};
