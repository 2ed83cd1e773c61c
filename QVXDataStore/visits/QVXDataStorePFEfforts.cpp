// The efforts of the pulmonary-function tests: one load and one store that
// work from a table's description (QVXEffortTables.cpp), and the common
// effort columns that every table shares.

#include "QVXDataStore.h"
#include "QVXDataStoreInternal.h"
#include "QVXDbTransaction.h"
#include "QVXEffortTables.h"
#include "QVXLoadProtocol.h"
#include "QVXRecordset.h"

#include "QVXBloodEffortsCollection.h"
#include "QVXDLCOEffortsCollection.h"
#include "QVXDeltaCO2EffortsCollection.h"
#include "QVXDynamicEffortsCollection.h"
#include "QVXExFVLEffortsCollection.h"
#include "QVXFOTEffortsCollection.h"
#include "QVXFRCEffortsCollection.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXMIPMEPEffortsCollection.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXNICOEffortsCollection.h"
#include "QVXP100EffortsCollection.h"
#include "QVXPFProtocol.h"
#include "QVXPlethEffortsCollection.h"
#include "QVXSBN2EffortsCollection.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSourceData.h"
#include "QVXStaticEffortsCollection.h"
#include "QVXStrapRawEffortsCollection.h"
#include "QVXStrapTGVEffortsCollection.h"

#include "QVXBlobData.h"
#include "QVXFormat.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace
{
// Moves effort collections between memory and the patient database. Each public overload only
// picks a table description and passes it to QVXEffortRows, whose templates do the work. A load
// builds a SELECT from the description, turns each row into an effort through LoadPFEffort and
// ReadColumn, and fills the collection only after the last row was read. A store refuses
// collections that were loaded in part, encodes the traces while the old rows still exist, then
// deletes and reinserts the rows in one transaction. The flags and columns of the description
// steer both the statement and the reads, so the two must apply the same conditions.
const char* const noEfforts = "EffortsCollection object does not exist.";
// The message for the ExFVL and NICO stores; the other stores pass the text above.
const char* const noGasExchangeEfforts = "Collection object does not exist.";
const char* const partlyLoaded =
    "The efforts were loaded in part (without traces or selected only) and cannot be stored.";

// The date the empty predicted row of a test without one carries.
const QVXOleDateTime placeholderTime(1801, 1, 1, 0, 0, 0);

// Fills the shared columns of a row the caller has already started; it neither adds nor updates
// the row. A flag that is not set leaves its column untouched, which lets one function serve
// tables that lack some of these columns.
void WriteCommonColumns(QVXRecordset& row, const QVXPFEffort& effort, unsigned columns)
{
    // Slot 0 of the selection is the one LoadPFEffort sets, so the flag comes back to the same
    // place.
    if (columns & EffortSelectedColumn)
        row.SetInt32("EffortSelected", effort.IsSelected(0) ? 1 : 0);
    if (columns & EffortRpLpColumn)
        row.SetInt32("EffortRpLp", effort.GetEffortRpLp());
    if (columns & EffortArtificialColumn)
        row.SetInt32("EffortArtificial", effort.GetEffortArtificial());
    if (columns & EffortManualColumn)
        row.SetInt32("EffortManual", effort.GetEffortManual() ? 1 : 0);
    if (columns & EffortKindColumn)
        row.SetInt32("EffortTypeID", effort.GetEffortTypeID());
    // The stage index has no flag: it is written for every table, just as SelectStatement always
    // asks for it.
    row.SetInt32("PFProtocolStageIndex", effort.GetProtocolStage().GetIndex());
    if (columns & EffortCDUsColumn)
        row.SetDouble("EffortCDUs", effort.GetEffortCDUs());
    // Without a valid time the column keeps its default.
    if (effort.GetEffortTime().GetStatus() == QVXOleDateTime::Status::Valid)
        row.SetDateTime("EffortTime", effort.GetEffortTime());
}
} // namespace

// The load and the store of any effort table.
class QVXEffortRows
{
public:
    // Reads the owner's rows and appends them as efforts. The protocol supplies the stages that
    // the rows refer to by index. With withTraces false, the columns marked withTraces are neither
    // selected nor read. The collection gets its efforts only at the end, so a failure at any row
    // adds none of them.
    template <typename Effort>
    static DS_LOAD_RETURN Load(const QVXDataStore& store, QVXCollection& efforts, QVXPFProtocol* protocol,
                               bool withTraces, const QVXEffortTable<Effort>& table)
    {
        // Without an owner key there is nothing to search for. This counts as a failure for the
        // caller but is not reported as a database error.
        if (!QVXIsKeySet(efforts.GetOwnerKey()))
        {
            efforts.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        QVXDbConnection* database = store.GetPatientDatabase();
        if (database == nullptr)
            return LoadFailed(store, efforts, "The database is not open.");

        QVXRecordset rows(*database);
        if (!rows.Open(SelectStatement(table, withTraces, efforts),
                       {QVXDbValue::Int32(efforts.GetOwnerKey().GetLongKey())}))
            return LoadFailed(store, efforts, rows.GetLastError());
        // An owner without rows also gives DS_LOAD_FAILURE, without a report and without the empty
        // predicted row. Callers can tell it from a database error only by the missing report.
        if (rows.IsBOF() && rows.IsEOF())
        {
            efforts.SetExists(false);
            return DS_LOAD_FAILURE;
        }
        const unsigned common = table.commonColumns;
        // The efforts wait here until all rows are read. That keeps a failed load from leaving
        // half a list, and it lets the predicted placeholder go in front once it is known to be
        // needed.
        std::vector<Effort> loaded;
        bool predictedLoaded = false;
        while (!rows.IsEOF())
        {
            Effort effort;
            // A table without the kind column gives kind 0 to every effort. The column may be read
            // only under the same flag that put it in the select list.
            const uint8_t kind = (common & EffortKindColumn) ? rows.ReadByte("EffortTypeID") : 0;
            predictedLoaded = predictedLoaded || kind == QVXPFEffort::KindPredicted;

            // A table can work out the selection from the row with its own function. One that does
            // not set EffortSelectedColumn needs that function, because its statement does not
            // list EffortSelected among the common columns.
            const int selected = table.selected ? table.selected(rows) : rows.ReadInt32("EffortSelected");
            // Each optional column has a fallback for tables without it: 0 for most, table.manual
            // for the manual flag. A NULL stage index is passed on as "not given", so it is not
            // taken for a real index.
            store.LoadPFEffort(effort, rows.ReadInt32(table.idColumn), rows.ReadTimestamp("EffortTime"),
                               selected, (common & EffortRpLpColumn) ? rows.ReadInt32("EffortRpLp") : 0,
                               (common & EffortArtificialColumn) ? rows.ReadInt32("EffortArtificial") : 0,
                               (common & EffortManualColumn) ? rows.ReadInt32("EffortManual") : table.manual,
                               kind, (common & EffortCDUsColumn) ? rows.ReadDouble("EffortCDUs") : 0.0,
                               protocol, rows.IsFieldNull("PFProtocolStageIndex") ? 0 : 1,
                               rows.ReadByte("PFProtocolStageIndex"));
            // The condition must match the one in SelectStatement, otherwise a column would be
            // read that the statement did not fetch.
            for (const QVXEffortColumn<Effort>& column : table.columns)
                if (withTraces || !column.withTraces)
                    ReadColumn(rows, column, effort);
            // One check after all reads of the row, made before the effort joins the list, so that
            // an effort with unread values never reaches the collection.
            if (rows.Failed())
                return LoadFailed(store, efforts, rows.GetLastError());

            // The table's hook runs after every column is in place and before the modified flag is
            // cleared, so values it derives do not make a freshly loaded effort look changed.
            if (table.loaded)
                table.loaded(effort);
            // The qualified calls run the QVXDomainObject versions even if the effort class
            // overrides them, so only the effort's own flags are meant here. Whether a loaded
            // effort counts as existing is decided by the table.
            effort.QVXDomainObject::SetModified(false);
            effort.QVXDomainObject::SetExists(table.markEffortsExisting);
            loaded.push_back(std::move(effort));
            if (!rows.MoveNext())
                return LoadFailed(store, efforts, rows.GetLastError());
        }
        // A visit whose rows hold no predicted row gets an empty one first,
        // wherever its other rows sort.
        if (!table.gasExchange && !predictedLoaded)
        {
            // The placeholder is marked as not existing because no row stands behind it, and as
            // unmodified because nobody has entered anything in it. Gas exchange tables do not get
            // one.
            Effort placeholder;
            placeholder.SetEffortTypeID(QVXPFEffort::KindPredicted);
            placeholder.SetEffortTime(placeholderTime);
            placeholder.QVXDomainObject::SetExists(false);
            placeholder.QVXDomainObject::SetModified(false);
            efforts.Append(placeholder);
        }
        // Keeps the order of the ORDER BY clause, after the placeholder if there is one.
        for (const Effort& effort : loaded)
            efforts.Append(effort);
        // A load counts as light only if it really left something out. For a table with no column
        // marked withTraces, a light request still reads everything, the mark stays off, and Store
        // accepts the collection.
        efforts.GetFilter().SetLoadedLight(!withTraces && HasTraceColumns(table));
        efforts.SetExists(true);
        // Cleared after the appends, so that filling the collection does not itself count as a
        // change.
        efforts.SetModified(false);
        return DS_LOAD_SUCCESS;
    }

    // Replaces the owner's rows by one row per effort, in one transaction
    // (a savepoint inside the caller's): a store that fails leaves the rows
    // and the collection as they were.
    template <typename Effort, typename Collection>
    static DS_STORE_RETURN Store(const QVXDataStore& store, Collection* efforts,
                                 const QVXEffortTable<Effort>& table, const char* noCollection)
    {
        // This check must stay first: the code below uses the collection and the patient database
        // without testing either pointer again.
        if (!CanStore(store, efforts, noCollection, nullptr))
            return DS_STORE_FAILURE;
        // The rows are replaced whole: a collection that holds only some of
        // them, or them without their traces, would delete the rest.
        if (efforts->GetFilter().IsLoadedLight() ||
            (!table.gasExchange && efforts->GetFilter().GetMode() == QVXCollectionFilter::ReportEffortsOnly))
        {
            QVX_DATASTORE_REPORT("%s", partlyLoaded);
            return DS_STORE_FAILURE;
        }
        QVXDbConnection& database = *store.GetPatientDatabase();
        // Taken before anything changes, because the loop below gives efforts new keys and clears
        // their modified flags. StoreFailed puts this copy back.
        const Collection workCopy(*efforts);
        QVXDbTransaction transaction(database);
        if (!transaction.IsActive())
            return StoreFailed(store, transaction, database.GetLastError(), *efforts, workCopy);

        // The same value selects the rows to delete, marks the new rows and limits the search for
        // old trace blobs.
        const QVXDbValue owner = QVXKeyValue(efforts->GetOwnerKey(), QVXKeyKind::Numeric);
        // Keyed by the effort's position in the collection and the column's position in the table.
        // For example, {2, 5} holds the blob for the third effort and the sixth column.
        std::map<std::pair<int, size_t>, QVXBlobData> traceBlobs;
        std::string problem;
        // Must run before the DELETE, since a trace that cannot be encoded gets its bytes from the
        // old row.
        if (!EncodeTraces(database, *efforts, table, owner, traceBlobs, problem))
            return StoreFailed(store, transaction, problem, *efforts, workCopy);
        if (!database.Execute("DELETE FROM " + table.table + " WHERE " + table.ownerColumn + "=?", {owner}))
            return StoreFailed(store, transaction, database.GetLastError(), *efforts, workCopy);

        QVXRecordset row(database, table.table, table.idColumn, true);
        for (int index = 0; index < efforts->GetCount(); ++index)
        {
            Effort* effort = efforts->GetItemAs(index);
            if (effort == nullptr)
                return StoreFailed(store, transaction, "Effort object does not exist.", *efforts, workCopy);
            // Such an effort gets no new row, and it keeps its key and modified flag.
            if (!IsStored(*effort, table))
                continue;
            if (!row.AddNew())
                return StoreFailed(store, transaction, row.GetLastError(), *efforts, workCopy);
            row.SetValue(table.ownerColumn, owner);
            WriteCommonColumns(row, *effort, table.commonColumns);
            for (size_t columnIndex = 0; columnIndex < table.columns.size(); ++columnIndex)
            {
                const QVXEffortColumn<Effort>& column = table.columns[columnIndex];
                // A trace column without an entry falls through to WriteColumn, which does nothing
                // for traces, so the column keeps its default.
                const auto kept = traceBlobs.find({index, columnIndex});
                if (kept != traceBlobs.end())
                    row.SetBlob(column.name, kept->second);
                else
                    WriteColumn(row, column, *effort);
            }
            // The row is written here, and only then can its new id be read back.
            if (!row.Update())
                return StoreFailed(store, transaction, row.GetLastError(), *efforts, workCopy);
            // The effort follows its new row, so that a trace it could not
            // write is found again by the next store.
            const int32_t newKey = row.GetInt32(table.idColumn);
            if (row.Failed())
                return StoreFailed(store, transaction, row.GetLastError(), *efforts, workCopy);
            effort->GetKey().SetKey(newKey);
            effort->SetModified(false);
        }
        // The collection is marked as stored only after the commit, since until then a failure
        // still undoes every row.
        if (!transaction.Commit())
            return StoreFailed(store, transaction, database.GetLastError(), *efforts, workCopy);
        efforts->SetExists(true);
        efforts->SetModified(false);
        return DS_STORE_SUCCESS;
    }

private:
    template <typename Effort>
    static std::string SelectStatement(const QVXEffortTable<Effort>& table, bool withTraces,
                                       const QVXCollection& efforts)
    {
        const unsigned common = table.commonColumns;
        // These three columns are read for every table, so each table must have them. With only
        // the kind and selected flags set, the list becomes the id column, EffortTime,
        // PFProtocolStageIndex, EffortTypeID, EffortSelected.
        std::string list = table.idColumn + ", EffortTime, PFProtocolStageIndex";
        // Load reads these columns by name under the same flags. A new common column needs an
        // entry here, a read in Load and a write in WriteCommonColumns.
        const std::pair<QVXEffortCommonColumn, const char*> commonNames[] = {
            {EffortKindColumn, "EffortTypeID"},
            {EffortSelectedColumn, "EffortSelected"},
            {EffortArtificialColumn, "EffortArtificial"},
            {EffortManualColumn, "EffortManual"},
            {EffortRpLpColumn, "EffortRpLp"},
            {EffortCDUsColumn, "EffortCDUs"}};
        for (const auto& [flag, name] : commonNames)
            if (common & flag)
                list += std::string(", ") + name;
        for (const QVXEffortColumn<Effort>& column : table.columns)
            if (withTraces || !column.withTraces)
                list += ", " + column.name;

        // Table and column names come from the description and are joined into the text; the
        // owner's key is bound as the single parameter.
        std::string sql = "SELECT " + list + " FROM " + table.table + " WHERE " + table.ownerColumn + "=?";
        // The outer brackets keep the OR terms inside the owner's rows. A row of type 2 that is
        // neither artificial nor selected is left out, a row of type 1 always comes along, and a
        // row of type 6 stays out even if it is artificial. The clause names EffortTypeID and
        // EffortArtificial whatever the flags say, so tables that are not gas exchange need both
        // columns.
        if (!table.gasExchange && efforts.GetFilter().GetMode() == QVXCollectionFilter::ReportEffortsOnly)
            sql += " AND EffortTypeID<5 AND (EffortArtificial=1 OR " + table.selectedCondition +
                   " OR EffortTypeID=1)";
        // Rows of one time, and NICO manoeuvres, keep the order they were
        // stored in; rows without a time come last on every backend.
        sql += table.orderedByTime ? " ORDER BY EffortTime NULLS LAST, " + table.idColumn
                                   : " ORDER BY " + table.idColumn;
        return sql;
    }

    template <typename Effort>
    static void ReadColumn(const QVXDbRow& row, const QVXEffortColumn<Effort>& column, Effort& effort)
    {
        switch (column.kind)
        {
        case QVXEffortColumn<Effort>::Kind::Variable:
        {
            // A value that was not a number is stored as NULL.
            const std::optional<double> value = column.single
                                                    ? std::optional<double>(row.ReadSingle(column.name))
                                                    : row.ReadNumber(column.name);
            // A missing value becomes NaN in memory, and WriteColumn turns NaN back into NULL, so
            // a gap stays a gap through load and store.
            effort.SetVariable(column.variableId, value.value_or(std::numeric_limits<double>::quiet_NaN()));
            break;
        }
        case QVXEffortColumn<Effort>::Kind::Field:
            // Field columns bring their own pair of functions: read sets the value in the effort,
            // and write returns the value for the row. The two must agree on how the value is
            // stored.
            column.read(row, column.name, effort);
            break;
        case QVXEffortColumn<Effort>::Kind::Trace:
            // A blob the source data refuses is reported by it; the effort
            // loads all the same.
            column.trace(effort).FromBlob(row.ReadBlob(column.name));
            break;
        }
    }

    template <typename Effort>
    static void WriteColumn(QVXRecordset& row, const QVXEffortColumn<Effort>& column, Effort& effort)
    {
        switch (column.kind)
        {
        case QVXEffortColumn<Effort>::Kind::Variable:
        {
            // The single setting matters only for reading; here both widths go out through
            // SetDouble.
            const double value = effort.GetVariable(column.variableId);
            if (std::isnan(value))
                row.SetValue(column.name, QVXDbValue::Null());
            else
                row.SetDouble(column.name, value);
            break;
        }
        case QVXEffortColumn<Effort>::Kind::Field:
            row.SetValue(column.name, column.write(effort));
            break;
        case QVXEffortColumn<Effort>::Kind::Trace:
            // Traces are encoded before the rows are replaced (EncodeTraces).
            break;
        }
    }

    template <typename Effort> static bool HasTraceColumns(const QVXEffortTable<Effort>& table)
    {
        // Tests the withTraces mark and not the column kind, because a light load leaves out
        // whatever carries the mark, including a variable or a field.
        for (const QVXEffortColumn<Effort>& column : table.columns)
            if (column.withTraces)
                return true;
        return false;
    }

    template <typename Effort> static bool IsStored(const Effort& effort, const QVXEffortTable<Effort>& table)
    {
        // Efforts of the two reference kinds are not written to the ordinary tables, while gas
        // exchange tables store every kind. EncodeTraces and Store both ask here, so no blob is
        // prepared for an effort that gets no row.
        const uint8_t kind = effort.GetEffortTypeID();
        return table.gasExchange ||
               (kind != QVXPFEffort::KindReference6 && kind != QVXPFEffort::KindReference7);
    }

    // Each trace is encoded once, before the rows are replaced. A trace that
    // holds data it cannot write (a blob it refused when it was loaded) must
    // not lose the stored blob: its bytes are taken from the effort's old
    // row. An empty trace, or one that cannot write and has no old row,
    // leaves its column at its default.
    template <typename Effort, typename Collection>
    static bool EncodeTraces(QVXDbConnection& database, Collection& efforts,
                             const QVXEffortTable<Effort>& table, const QVXDbValue& owner,
                             std::map<std::pair<int, size_t>, QVXBlobData>& kept, std::string& problem)
    {
        // Walks the collection in the same order as the loop in Store. The indexes are the keys of
        // the map, so the collection must not change between the two.
        for (int index = 0; index < efforts.GetCount(); ++index)
        {
            // A missing effort is only skipped here; the loop in Store is what reports it and
            // rolls back.
            Effort* effort = efforts.GetItemAs(index);
            if (effort == nullptr || !IsStored(*effort, table))
                continue;
            for (size_t columnIndex = 0; columnIndex < table.columns.size(); ++columnIndex)
            {
                const QVXEffortColumn<Effort>& column = table.columns[columnIndex];
                if (column.kind != QVXEffortColumn<Effort>::Kind::Trace)
                    continue;
                const QVXSourceData& trace = column.trace(*effort);
                // Tested before encoding, so an empty trace does not bring back the blob of the
                // old row: a trace that was cleared is stored as cleared.
                if (trace.GetDataState() == QVXSourceData::DATA_STATE_EMPTY)
                    continue;
                QVXBlobData encoded;
                if (trace.ToBlob(encoded))
                {
                    kept[{index, columnIndex}] = std::move(encoded);
                    continue;
                }
                // An effort without a key was never stored, so there is no old row to search for.
                if (!QVXIsKeySet(effort->GetKey()))
                    continue;
                // The owner is part of the search, so an effort whose key belongs to another
                // owner's row does not pick up that row's blob.
                QVXRecordset old(database);
                if (!old.Open("SELECT " + column.name + " FROM " + table.table + " WHERE " + table.idColumn +
                                  "=? AND " + table.ownerColumn + "=?",
                              {QVXDbValue::Int32(effort->GetKey().GetLongKey()), owner}))
                {
                    problem = old.GetLastError();
                    return false;
                }
                if (!old.IsEOF())
                    kept[{index, columnIndex}] = old.GetBlob(column.name);
                // A failed read ends the store at this point, while the old rows are still in
                // place.
                if (old.Failed())
                {
                    problem = old.GetLastError();
                    return false;
                }
            }
        }
        return true;
    }

    static DS_LOAD_RETURN LoadFailed(const QVXDataStore& store, QVXCollection& efforts,
                                     const std::string& message)
    {
        // The collection is marked as not existing before the error is reported, so whoever looks
        // at it during the report sees the final state.
        efforts.SetExists(false);
        store.ReportDatabaseError(message);
        return DS_LOAD_FAILURE;
    }

    // Rolls back before the report, so that no transaction stays open while
    // the reporter may wait for the user.
    template <typename Collection>
    static DS_STORE_RETURN StoreFailed(const QVXDataStore& store, QVXDbTransaction& transaction,
                                       const std::string& message, Collection& efforts,
                                       const Collection& workCopy)
    {
        // The message is a reference and may point to the connection's own error text, which the
        // rollback could replace. Copying it first keeps the original cause for the report.
        const std::string kept = message;
        transaction.Rollback();
        // Takes back the keys and flags set for rows that the rollback has just removed, so the
        // efforts point to their old rows again.
        efforts = workCopy;
        store.ReportDatabaseError(kept);
        return DS_STORE_FAILURE;
    }
};

// In this and the following overloads, light 0 loads everything, and any other value leaves out
// the columns marked withTraces.
DS_LOAD_RETURN QVXDataStore::Load(QVXFVCEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, FVCEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXSVCEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, SVCEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXMVVEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, MVVEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXDLCOEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, DLCOEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXFRCEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, FRCEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPlethEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, PlethEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXSBN2EffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, SBN2EffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXDeltaCO2EffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, DeltaCO2EffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXMIPMEPEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, MIPMEPEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXP100EffortsCollection* efforts, QVXPFProtocol* protocol, int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, P100EffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStaticEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, StaticEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXDynamicEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, DynamicEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStrapRawEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, StrapRawEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStrapTGVEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, StrapTGVEffortTable());
}

// The FOT table is always read whole.
DS_LOAD_RETURN QVXDataStore::Load(QVXFOTEffortsCollection* efforts, QVXPFProtocol* protocol, int) const
{
    // The light argument stays in the signature but is unnamed, so whatever the caller passes has
    // no effect.
    return QVXEffortRows::Load(*this, *efforts, protocol, true, FOTEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXBloodEffortsCollection* efforts, QVXPFProtocol* protocol,
                                  int light) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, light == 0, BloodEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXExFVLEffortsCollection* efforts, QVXPFProtocol* protocol) const
{
    // This overload and the NICO one have no light argument and pass true, so their collections
    // are never marked as loaded light.
    return QVXEffortRows::Load(*this, *efforts, protocol, true, ExFVLEffortTable());
}

DS_LOAD_RETURN QVXDataStore::Load(QVXNICOEffortsCollection* efforts, QVXPFProtocol* protocol) const
{
    return QVXEffortRows::Load(*this, *efforts, protocol, true, NICOEffortTable());
}

DS_STORE_RETURN QVXDataStore::Store(QVXFVCEffortsCollection* efforts) const
{
    // The text goes to CanStore as the message for a missing collection.
    return QVXEffortRows::Store(*this, efforts, FVCEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXSVCEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, SVCEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXMVVEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, MVVEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXDLCOEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, DLCOEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXFRCEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, FRCEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXPlethEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, PlethEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXSBN2EffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, SBN2EffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXDeltaCO2EffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, DeltaCO2EffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXMIPMEPEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, MIPMEPEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXP100EffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, P100EffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXStaticEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, StaticEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXDynamicEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, DynamicEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXStrapRawEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, StrapRawEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXStrapTGVEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, StrapTGVEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXFOTEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, FOTEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXBloodEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, BloodEffortTable(), noEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXExFVLEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, ExFVLEffortTable(), noGasExchangeEfforts);
}

DS_STORE_RETURN QVXDataStore::Store(QVXNICOEffortsCollection* efforts) const
{
    return QVXEffortRows::Store(*this, efforts, NICOEffortTable(), noGasExchangeEfforts);
}

// Sets the common part of an effort from values already read from a row. Apart from the report
// about a missing stage it touches only the effort, and it has no failure result: an effort whose
// stage cannot be found still loads.
void QVXDataStore::LoadPFEffort(QVXPFEffort& effort, int32_t id, TIMESTAMP_STRUCT effortTime, int selected,
                                int rpLp, int artificial, int manual, uint8_t kind, double dose,
                                QVXPFProtocol* protocol, int stageGiven, uint8_t stageIndex) const
{
    effort.GetKey().SetKey(id);
    // A row stored without a time (a NULL column) leaves the effort without
    // one.
    if (effortTime.year != 0 || effortTime.month != 0 || effortTime.day != 0)
        effort.SetEffortTime(QVXOleDateTime(effortTime.year, effortTime.month, effortTime.day,
                                            effortTime.hour, effortTime.minute, effortTime.second));
    effort.SetSelected(selected != 0, 0);
    effort.SetEffortRpLp(rpLp);
    effort.SetEffortArtificial(artificial);
    effort.SetEffortManual(manual != 0);
    effort.SetEffortTypeID(kind);
    effort.SetEffortCDUs(dose);
    // Index 0 means "no stage", the same as a NULL column. Such an effort keeps the stage it was
    // created with, and no protocol is needed for it.
    if (stageGiven == 0 || stageIndex == 0)
        return;
    const QVXPFProtocolStagesCollection* stages = protocol != nullptr ? &protocol->GetStages() : nullptr;
    if (stages == nullptr || stages->GetCount() == 0)
    {
        // Reached only when a row names a stage and there is no protocol, or one without stages.
        QVX_DATASTORE_REPORT("Can't find stage index: %d.", static_cast<int>(stageIndex));
        return;
    }
    // An index the protocol does not have takes its first stage.
    const QVXPFProtocolStage* stage = stages->GetItemAs(0);
    for (int index = 0; index < stages->GetCount(); ++index)
    {
        // With stages 1, 2 and 3, index 2 finds the second stage, while index 5 matches none and
        // leaves the first one chosen above. Empty entries in the list are passed over.
        const QVXPFProtocolStage* candidate = stages->GetItemAs(index);
        if (candidate != nullptr && candidate->GetIndex() == stageIndex)
        {
            stage = candidate;
            break;
        }
    }
    // The first entry can itself be null, and then the effort keeps the stage it had.
    if (stage != nullptr)
        effort.SetProtocolStage(*stage);
}

// Writes the visit's key and all common columns into a row the caller has opened for writing;
// adding and updating that row is left to the caller. The table must have every common column,
// because no description narrows them down here. A null row or effort is ignored without a report.
void QVXDataStore::StorePFEffort(QVXRecordset* row, QVXPFEffort* effort, int32_t visitID) const
{
    if (row == nullptr || effort == nullptr)
        return;
    row->SetInt32("PatVisitID", visitID);
    WriteCommonColumns(*row, *effort, AllEffortCommonColumns);
}
