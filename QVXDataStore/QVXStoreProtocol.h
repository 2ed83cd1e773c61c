#pragma once

#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXDbTransaction.h"
#include "QVXDbValue.h"
#include "QVXLoadProtocol.h"
#include "QVXRecordset.h"
#include "QVXSQLLiterals.h"

#include "QVXStoreKey.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Why a child store failed, reported by the parent's store once it has
// rolled back.
struct QVXChildStoreFailure
{
    std::string databaseError;
    // The message of a missing item, for the assertion reporter.
    std::string missingItem;
};

// What a store of one object plugs into the store protocol. Table and column
// names are the program's own, never outside text.
template <typename Object> struct QVXObjectStore
{
    std::string table;
    std::string keyColumn;
    // GUID: a new object gets a new GUID key. Numeric: the database gives
    // the key of a new row, read back after the insert.
    QVXKeyKind keyKind = QVXKeyKind::GUID;
    // The result when the object says it exists but its row cannot be found.
    DS_STORE_RETURN notFoundCode = DS_STORE_FAILURE;
    std::function<QVXStoreKey&(Object& object)> key;
    // The text the row requires (a name, as a rule) and the message when it
    // is empty; unset when the row requires none.
    std::function<const std::string&(const Object& object)> requiredText;
    const char* requiredTextMessage = "";
    // Sets every column but the key.
    std::function<void(QVXRecordset& row, const Object& object)> writeRow;
    // Gives a new key to the object's member collections as their owner key.
    std::function<void(Object& object)> passKeyToMembers;
    // Rewrites the child rows once the object's row is written; unset when
    // there are none. What went wrong goes into the failure, reported once
    // the store is rolled back.
    std::function<DS_STORE_RETURN(Object& object, QVXChildStoreFailure& failure)> storeChildren;
    // Set for a row found by a value the object holds as a field (a
    // variable's id) instead of by its key: the key is then neither tested
    // nor made, and writeRow writes the key column.
    std::function<QVXDbValue(const Object& object)> lookUpValue;
    // Whether an existing row already holds what would be written: then
    // nothing is written or stamped, and the object's flags stay.
    std::function<bool(const QVXDbRow& row, const Object& object)> rowUnchanged;
    // The tables whose last-modified stamps the store touches, in order.
    std::vector<std::string> stampTables;
    // Runs inside the store's transaction just before a new row is
    // inserted, and may set what the row is written from (a name no other
    // row holds). When the insert meets a unique-key violation it runs
    // again, with the attempt counted from 0, up to uniqueRetries more
    // times; then the store fails with uniqueRetriesMessage. False fails the
    // store with the connection's last error, which the step has set.
    std::function<bool(Object& object, QVXDbConnection& database, int attempt)> beforeInsert;
    int uniqueRetries = 0;
    std::string uniqueRetriesMessage;
};

// What a store that replaces a whole table, or all rows of one owner, by a
// collection plugs in. The items keep their keys and exists flags.
template <typename Item> struct QVXTableRowsStore
{
    std::string table;
    // The numeric key column the database fills; never written.
    std::string keyColumn;
    // Only the rows whose owner columns hold these values are replaced;
    // without owner columns the whole table is.
    std::vector<std::pair<std::string, QVXDbValue>> owners;
    // Sets every column of the item's row; index is its position.
    std::function<void(QVXRecordset& row, const Item& item, int index)> writeRow;
    std::string missingItemMessage;
    // Whether the collection ends marked existing as well.
    bool markCollectionExisting = false;
    std::vector<std::string> stampTables;
};

// What the rewrite of one collection's child rows plugs in. The rows have a
// numeric key given by the database and name their parent in one column.
template <typename Item> struct QVXChildRowsStore
{
    std::string table;
    std::string keyColumn;
    std::string ownerColumn;
    QVXKeyKind ownerKeyKind = QVXKeyKind::GUID;
    std::function<QVXStoreKey&(Item& item)> key;
    // Sets every column but the key and the parent's.
    std::function<void(QVXRecordset& row, const Item& item)> writeRow;
    // Reported when the collection has no item at an index.
    std::string missingItemMessage;
};

// The steps every store takes, whatever its table. Each store runs in its
// own transaction (a savepoint when it runs inside another store), so a
// store that does not succeed leaves the database as it was.
//
// An object that says it exists is updated, and gives the table's not-found
// code when its key is unset (without touching the database) or its row is
// gone. A new object is inserted under a new key. A required text that is
// empty is reported and gives DS_STORE_FAILURE: nothing is written, and a
// new object keeps the new key while it stays not existing. After success
// the object holds its key, is existing and not modified, and its child
// collections carry its key as owner key. A database error rolls the store
// back, is reported and kept, restores the caller's object and gives
// DS_STORE_FAILURE; a not-found code or a failed child store restores the
// object as well.
class QVXStoreProtocol
{
public:
    // The caller has tested its preconditions: the object is there and the
    // database is open.
    template <typename Object>
    static DS_STORE_RETURN StoreObject(const QVXDataStore& store, QVXDbConnection& database, Object& object,
                                       const QVXObjectStore<Object>& description)
    {
        const bool byField = static_cast<bool>(description.lookUpValue);
        QVXStoreKey unusedKey;
        QVXStoreKey& key = byField ? unusedKey : description.key(object);
        if (object.Exists() && !byField && !QVXIsKeySet(key))
            return description.notFoundCode;

        const Object workCopy(object);
        QVXDbTransaction transaction(database);
        if (!transaction.IsActive())
            return Failed(store, transaction, database.GetLastError(), object, workCopy);
        const bool databaseGivesKey = description.keyKind == QVXKeyKind::Numeric && !byField;
        QVXRecordset row(database, description.table, description.keyColumn, databaseGivesKey);
        const bool isNew = !object.Exists();
        if (!isNew)
        {
            const std::string select =
                "SELECT * FROM " + description.table + " WHERE " + description.keyColumn + " = ?";
            const QVXDbValue lookUp =
                byField ? description.lookUpValue(object) : QVXKeyValue(key, description.keyKind);
            if (!row.Open(select, {lookUp}))
                return Failed(store, transaction, row.GetLastError(), object, workCopy);
            if (row.IsBOF() && row.IsEOF())
            {
                transaction.Rollback();
                object = workCopy;
                return description.notFoundCode;
            }
            if (description.rowUnchanged && description.rowUnchanged(row, object) && !row.Failed())
            {
                transaction.Rollback();
                return DS_STORE_SUCCESS;
            }
            if (!row.Edit())
                return Failed(store, transaction, row.GetLastError(), object, workCopy);
        }
        std::string newGUIDKey;
        if (isNew && description.keyKind == QVXKeyKind::GUID && !byField)
        {
            newGUIDKey = NewGUIDText();
            if (newGUIDKey.empty())
                return Failed(store, transaction, "No new record key could be made.", object, workCopy);
            key.SetKey(newGUIDKey);
            if (description.passKeyToMembers)
                description.passKeyToMembers(object);
        }

        if (description.requiredText && description.requiredText(object).empty())
        {
            transaction.Rollback();
            ReportMissingText(description.requiredTextMessage);
            return DS_STORE_FAILURE;
        }

        if (isNew)
        {
            std::string problem;
            int32_t newKey = 0;
            if (!InsertRow(database, object, description, newGUIDKey, databaseGivesKey, newKey, problem))
                return Failed(store, transaction, problem, object, workCopy);
            if (databaseGivesKey)
            {
                key.SetKey(newKey);
                if (description.passKeyToMembers)
                    description.passKeyToMembers(object);
            }
        }
        else
        {
            description.writeRow(row, object);
            if (!row.Update())
                return Failed(store, transaction, row.GetLastError(), object, workCopy);
        }
        object.SetModified(false);
        object.SetExists(true);

        if (description.storeChildren)
        {
            QVXChildStoreFailure failure;
            const DS_STORE_RETURN result = description.storeChildren(object, failure);
            if (result != DS_STORE_SUCCESS)
            {
                transaction.Rollback();
                object = workCopy;
                if (!failure.missingItem.empty())
                    ReportMissingText(failure.missingItem.c_str());
                if (!failure.databaseError.empty())
                    store.ReportDatabaseError(failure.databaseError);
                return result;
            }
        }
        if (!store.StampTables(database, description.stampTables) || !transaction.Commit())
            return Failed(store, transaction, database.GetLastError(), object, workCopy);
        return DS_STORE_SUCCESS;
    }

    // Replaces the rows of the table (or of one owner) by one row per item,
    // in index order, in one transaction: a store that fails leaves every
    // row as it was, and the collection too. After success the items and
    // the collection are not modified; keys are not read back.
    template <typename Collection, typename Item>
    static DS_STORE_RETURN StoreTableRows(const QVXDataStore& store, QVXDbConnection& database,
                                          Collection& collection, const QVXTableRowsStore<Item>& description)
    {
        const Collection workCopy(collection);
        QVXDbTransaction transaction(database);
        if (!transaction.IsActive())
            return Failed(store, transaction, database.GetLastError(), collection, workCopy);
        std::string deletion = "DELETE FROM " + description.table;
        std::vector<QVXDbValue> parameters;
        for (const auto& [column, value] : description.owners)
        {
            deletion += (parameters.empty() ? " WHERE " : " AND ") + column + " = ?";
            parameters.push_back(value);
        }
        if (!database.Execute(deletion, parameters))
            return Failed(store, transaction, database.GetLastError(), collection, workCopy);
        QVXRecordset row(database, description.table, description.keyColumn, true);
        for (int index = 0; index < collection.GetCount(); ++index)
        {
            Item* item = collection.GetItemAs(index);
            if (item == nullptr)
            {
                transaction.Rollback();
                collection = workCopy;
                ReportMissingText(description.missingItemMessage.c_str());
                return DS_STORE_FAILURE;
            }
            if (!row.AddNew())
                return Failed(store, transaction, row.GetLastError(), collection, workCopy);
            description.writeRow(row, *item, index);
            if (!row.Update())
                return Failed(store, transaction, row.GetLastError(), collection, workCopy);
            item->SetModified(false);
        }
        if (!store.StampTables(database, description.stampTables) || !transaction.Commit())
            return Failed(store, transaction, database.GetLastError(), collection, workCopy);
        collection.SetModified(false);
        if (description.markCollectionExisting)
            collection.SetExists(true);
        return DS_STORE_SUCCESS;
    }

    // Only a modified collection is rewritten: its parent's rows are deleted
    // and one row per item is inserted in index order, each item then
    // holding its new key, existing and not modified. Modified or not, the
    // collection then carries the parent's key as owner key and is existing
    // and not modified. A missing item fails the store. Runs inside the
    // parent's store, which reports the failure once it has rolled back.
    template <typename Collection, typename Item>
    static DS_STORE_RETURN
    StoreChildRows(QVXDbConnection& database, Collection& collection, const QVXStoreKey& ownerKey,
                   const QVXChildRowsStore<Item>& description, QVXChildStoreFailure& failure)
    {
        if (collection.IsModified())
        {
            const QVXDbValue owner = QVXKeyValue(ownerKey, description.ownerKeyKind);
            if (!database.Execute("DELETE FROM " + description.table + " WHERE " + description.ownerColumn +
                                      " = ?",
                                  {owner}))
                return ChildFailed(database.GetLastError(), failure);
            QVXRecordset row(database, description.table, description.keyColumn, true);
            for (int index = 0; index < collection.GetCount(); ++index)
            {
                Item* item = collection.GetItemAs(index);
                if (item == nullptr)
                {
                    failure.missingItem = description.missingItemMessage;
                    return DS_STORE_FAILURE;
                }
                if (!row.AddNew())
                    return ChildFailed(row.GetLastError(), failure);
                row.SetValue(description.ownerColumn, owner);
                description.writeRow(row, *item);
                if (!row.Update())
                    return ChildFailed(row.GetLastError(), failure);
                const int32_t newKey = row.GetInt32(description.keyColumn);
                if (row.Failed())
                    return ChildFailed(row.GetLastError(), failure);
                description.key(*item).SetKey(newKey);
                item->SetModified(false);
                item->SetExists(true);
            }
        }
        collection.SetOwnerKey(ownerKey);
        collection.SetModified(false);
        collection.SetExists(true);
        return DS_STORE_SUCCESS;
    }

private:
    // Inserts the new object's row; newKey is the key the database gave it,
    // where it gives one. With a beforeInsert step each attempt runs in a
    // savepoint of its own: after a failed statement PostgreSQL refuses
    // every other one until the savepoint is rolled back. False with the
    // problem, every attempt undone.
    template <typename Object>
    static bool InsertRow(QVXDbConnection& database, Object& object,
                          const QVXObjectStore<Object>& description, const std::string& newGUIDKey,
                          bool databaseGivesKey, int32_t& newKey, std::string& problem)
    {
        // A recordset of its own for each attempt: an attempt's error
        // would stay on it.
        const auto addRow = [&]()
        {
            QVXRecordset row(database, description.table, description.keyColumn, databaseGivesKey);
            if (row.AddNew())
            {
                if (!newGUIDKey.empty())
                    row.SetText(description.keyColumn, newGUIDKey);
                description.writeRow(row, object);
                if (row.Update())
                {
                    newKey = databaseGivesKey ? row.GetInt32(description.keyColumn) : 0;
                    if (!row.Failed())
                        return true;
                }
            }
            problem = row.GetLastError();
            return false;
        };
        if (!description.beforeInsert)
            return addRow();
        for (int attempt = 0;; ++attempt)
        {
            QVXDbTransaction insertion(database);
            if (!insertion.IsActive() || !description.beforeInsert(object, database, attempt))
            {
                problem = database.GetLastError();
                return false;
            }
            if (addRow())
            {
                if (insertion.Commit())
                    return true;
                problem = database.GetLastError();
                return false;
            }
            if (database.GetLastErrorKind() != QVXDbErrorKind::UniqueViolation)
                return false;
            if (attempt >= description.uniqueRetries)
            {
                if (!description.uniqueRetriesMessage.empty())
                    problem = description.uniqueRetriesMessage;
                return false;
            }
        }
    }

    // Rolls back before the report, so that no transaction stays open while
    // the reporter may wait for the user.
    template <typename Object>
    static DS_STORE_RETURN Failed(const QVXDataStore& store, QVXDbTransaction& transaction,
                                  const std::string& message, Object& object, const Object& workCopy)
    {
        const std::string kept = message;
        transaction.Rollback();
        object = workCopy;
        store.ReportDatabaseError(kept);
        return DS_STORE_FAILURE;
    }

    static DS_STORE_RETURN ChildFailed(const std::string& message, QVXChildStoreFailure& failure)
    {
        failure.databaseError = message;
        return DS_STORE_FAILURE;
    }

    static void ReportMissingText(const char* message);
};
