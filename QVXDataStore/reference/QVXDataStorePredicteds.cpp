// Reference-equation authors, their equations, the race factors and the
// chosen authors, for pulmonary function and for gas exchange.
#include "QVXDataStore.h"

#include "QVXDataStoreReport.h"
#include "QVXDbTransaction.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXGXPredAuthor.h"
#include "QVXGXPredAuthorsCollection.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredVariablesCollection.h"
#include "QVXPredAuthor.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXPredVariablesCollection.h"
#include "QVXRaceCorrectionsCollection.h"

#include <array>
#include <algorithm>
#include <functional>

namespace
{
// The equation columns in the order the variable holds them.
const std::array<const char*, QVXPredVariable::EquationCount> equationColumns = {
    "CaucasianMalePediatric",   "CaucasianMaleAdolescent",   "CaucasianMaleAdult",
    "CaucasianFemalePediatric", "CaucasianFemaleAdolescent", "CaucasianFemaleAdult",
    "BlackMalePediatric",       "BlackMaleAdolescent",       "BlackMaleAdult",
    "BlackFemalePediatric",     "BlackFemaleAdolescent",     "BlackFemaleAdult",
    "HispanicMalePediatric",    "HispanicMaleAdolescent",    "HispanicMaleAdult",
    "HispanicFemalePediatric",  "HispanicFemaleAdolescent",  "HispanicFemaleAdult",
    "AsianMalePediatric",       "AsianMaleAdolescent",       "AsianMaleAdult",
    "AsianFemalePediatric",     "AsianFemaleAdolescent",     "AsianFemaleAdult"};

using EquationGetter = const std::string& (QVXPredVariable::*)() const;
using EquationSetter = void (QVXPredVariable::*)(const std::string&);
// Entry i belongs to column i of equationColumns and to setter i below, so all three lists have to
// change together. A swapped pair would still compile and move an equation into another group's
// field. A list that is too short would also compile and end in null member pointers.
const std::array<EquationGetter, QVXPredVariable::EquationCount> equationGetters = {
    &QVXPredVariable::GetCaucasianMalePediatric,
    &QVXPredVariable::GetCaucasianMaleAdolescent,
    &QVXPredVariable::GetCaucasianMaleAdult,
    &QVXPredVariable::GetCaucasianFemalePediatric,
    &QVXPredVariable::GetCaucasianFemaleAdolescent,
    &QVXPredVariable::GetCaucasianFemaleAdult,
    &QVXPredVariable::GetBlackMalePediatric,
    &QVXPredVariable::GetBlackMaleAdolescent,
    &QVXPredVariable::GetBlackMaleAdult,
    &QVXPredVariable::GetBlackFemalePediatric,
    &QVXPredVariable::GetBlackFemaleAdolescent,
    &QVXPredVariable::GetBlackFemaleAdult,
    &QVXPredVariable::GetHispanicMalePediatric,
    &QVXPredVariable::GetHispanicMaleAdolescent,
    &QVXPredVariable::GetHispanicMaleAdult,
    &QVXPredVariable::GetHispanicFemalePediatric,
    &QVXPredVariable::GetHispanicFemaleAdolescent,
    &QVXPredVariable::GetHispanicFemaleAdult,
    &QVXPredVariable::GetAsianMalePediatric,
    &QVXPredVariable::GetAsianMaleAdolescent,
    &QVXPredVariable::GetAsianMaleAdult,
    &QVXPredVariable::GetAsianFemalePediatric,
    &QVXPredVariable::GetAsianFemaleAdolescent,
    &QVXPredVariable::GetAsianFemaleAdult};
// The same order as the getters. ReadPredVariable walks this list by index to fill a variable,
// while the author store walks the getters to write one, so a difference between the two would
// change equations on a load and store round trip.
const std::array<EquationSetter, QVXPredVariable::EquationCount> equationSetters = {
    &QVXPredVariable::SetCaucasianMalePediatric,
    &QVXPredVariable::SetCaucasianMaleAdolescent,
    &QVXPredVariable::SetCaucasianMaleAdult,
    &QVXPredVariable::SetCaucasianFemalePediatric,
    &QVXPredVariable::SetCaucasianFemaleAdolescent,
    &QVXPredVariable::SetCaucasianFemaleAdult,
    &QVXPredVariable::SetBlackMalePediatric,
    &QVXPredVariable::SetBlackMaleAdolescent,
    &QVXPredVariable::SetBlackMaleAdult,
    &QVXPredVariable::SetBlackFemalePediatric,
    &QVXPredVariable::SetBlackFemaleAdolescent,
    &QVXPredVariable::SetBlackFemaleAdult,
    &QVXPredVariable::SetHispanicMalePediatric,
    &QVXPredVariable::SetHispanicMaleAdolescent,
    &QVXPredVariable::SetHispanicMaleAdult,
    &QVXPredVariable::SetHispanicFemalePediatric,
    &QVXPredVariable::SetHispanicFemaleAdolescent,
    &QVXPredVariable::SetHispanicFemaleAdult,
    &QVXPredVariable::SetAsianMalePediatric,
    &QVXPredVariable::SetAsianMaleAdolescent,
    &QVXPredVariable::SetAsianMaleAdult,
    &QVXPredVariable::SetAsianFemalePediatric,
    &QVXPredVariable::SetAsianFemaleAdolescent,
    &QVXPredVariable::SetAsianFemaleAdult};

using GXEquationGetter = const std::string& (QVXGXPredVariable::*)() const;
using GXEquationSetter = void (QVXGXPredVariable::*)(const std::string&);
// Ties a column name to the getter and setter of the same field, so one table serves reading and
// writing and the three cannot drift apart as separate lists could.
struct GXEquationColumn
{
    // Used as the column name in both directions: ReadText when loading and SetText when storing.
    const char* column;
    GXEquationGetter get;
    GXEquationSetter set;
};
// In column order: male then female, each pediatric, adult, senior, obese;
// the index is (sex - 1) * 4 + group.
const std::array<GXEquationColumn, 8> gxEquationColumns = {{
    {"MalePediatric", &QVXGXPredVariable::GetMalePediatric, &QVXGXPredVariable::SetMalePediatric},
    {"MaleAdult", &QVXGXPredVariable::GetMaleAdult, &QVXGXPredVariable::SetMaleAdult},
    {"MaleSenior", &QVXGXPredVariable::GetMaleSenior, &QVXGXPredVariable::SetMaleSenior},
    {"MaleObese", &QVXGXPredVariable::GetMaleObese, &QVXGXPredVariable::SetMaleObese},
    {"FemalePediatric", &QVXGXPredVariable::GetFemalePediatric, &QVXGXPredVariable::SetFemalePediatric},
    {"FemaleAdult", &QVXGXPredVariable::GetFemaleAdult, &QVXGXPredVariable::SetFemaleAdult},
    {"FemaleSenior", &QVXGXPredVariable::GetFemaleSenior, &QVXGXPredVariable::SetFemaleSenior},
    {"FemaleObese", &QVXGXPredVariable::GetFemaleObese, &QVXGXPredVariable::SetFemaleObese},
}};

// The chosen-author columns, male then female, each by age group.
const std::array<const char*, 6> selectedColumns = {"MalePediatricGUID",    "MaleAdolescentGUID",
                                                    "MaleAdultGUID",        "FemalePediatricGUID",
                                                    "FemaleAdolescentGUID", "FemaleAdultGUID"};
// Has to keep the order of gxEquationColumns: the load of the chosen GX authors takes a column
// index found here and uses it to pick the equation column there. Index 6, for example, is
// FemaleSeniorGUID here and FemaleSenior there.
const std::array<const char*, 8> gxSelectedColumns = {
    "MalePediatricGUID",   "MaleAdultGUID",   "MaleSeniorGUID",   "MaleObeseGUID",
    "FemalePediatricGUID", "FemaleAdultGUID", "FemaleSeniorGUID", "FemaleObeseGUID"};

// Fills a variable from one PredVariable row. Both the plain equation load and the load of the
// chosen authors go through it, so a change to the column mapping reaches both.
void ReadPredVariable(const QVXDbRow& row, QVXPredVariable& variable)
{
    // A loaded equation names its author, not its row.
    variable.GetAuthorKey().SetKey(row.ReadText("PredAuthorGUID"));
    variable.SetVariableId(row.ReadInt16("ParamsDefID"));
    variable.SetVariableType(row.ReadByte("PredVariableType"));
    // Setter and column name are picked by the same index, which is what keeps each text in its
    // own field. Empty texts are passed on too, so a reused variable does not keep an old
    // equation.
    for (size_t index = 0; index < equationColumns.size(); ++index)
        (variable.*equationSetters[index])(row.ReadText(equationColumns[index]));
}

// The GX counterpart of ReadPredVariable. The chosen GX authors' load does not use it, because it
// needs a single equation column per item and reads that one directly.
void ReadGXPredVariable(const QVXDbRow& row, QVXGXPredVariable& variable)
{
    // As with the pulmonary equations, the key of a loaded variable holds the GUID of its author.
    // The store of a GX author works on this same key when it writes the equation rows.
    variable.GetKey().SetKey(row.ReadText("GXPredAuthorGUID"));
    variable.SetGXVariableId(row.ReadInt16("GXVariableID"));
    for (const GXEquationColumn& equation : gxEquationColumns)
        (variable.*equation.set)(row.ReadText(equation.column));
}

// Leaves the author's key alone. The single load already has it, since it selected the row by it;
// the list load and the chosen authors' load set it themselves.
void ReadPredAuthor(const QVXDbRow& row, QVXPredAuthor& author)
{
    author.SetName(row.ReadText("PredAuthorName"));
    // The flags are integer columns: any value other than 0 reads as true, and the store writes
    // them back as 1 or 0.
    author.SetIgnoreRace(row.ReadInt32("IgnoreRace") != 0);
    author.SetUnitsAreSI(row.ReadInt32("UnitsAreSI") != 0);
    author.SetLocked(row.ReadInt32("Locked") != 0);
}

// Like ReadPredAuthor it does not touch the key, so each caller has to supply it. GX authors have
// neither a race flag nor a units flag here.
void ReadGXPredAuthor(const QVXDbRow& row, QVXGXPredAuthor& author)
{
    author.SetName(row.ReadText("GXPredAuthorName"));
    author.SetLocked(row.ReadInt32("Locked") != 0);
}

// Common entry check of the stores. The caller works out both conditions before the call, so they
// must not dereference the object or the database. After a true result the caller may dereference
// both.
bool CheckStorePreconditions(bool objectMissing, const char* missingMessage, bool notOpen)
{
    // The missing object is tested first, so when both conditions hold only its message is
    // reported.
    if (objectMissing)
    {
        QVX_DATASTORE_REPORT("%s", missingMessage);
        return false;
    }
    if (notOpen)
    {
        QVX_DATASTORE_REPORT("Data Store not open.");
        return false;
    }
    return true;
}

// How the helpers below report a database error and stamp a table.
using ReportError = std::function<void(const std::string& message)>;
using StampTable = std::function<bool(const std::string& table)>;

// One row of the chosen authors' table: the variable and a key per column.
struct SelectedRow
{
    // Matched against the next item's variable to decide whether that item still belongs to this
    // row.
    int32_t variableId = 0;
    // Holds columnCount entries, indexed like the column list given to the store. An empty entry
    // means no author for that column, and the insert leaves the column out.
    std::vector<std::string> keys;
};

// Replaces the chosen authors' table in one transaction: each run of items
// of one variable becomes one row, the last non-empty key of a column wins.
// columnOf gives the item's column index, or -1 after reporting its group.
// With onlyVariables, only the rows of those variables are replaced (items
// of other variables are passed over) and every other row stays.
template <typename Collection, typename Item>
DS_STORE_RETURN StoreSelectedRows(const ReportError& reportError, const StampTable& stamp,
                                  QVXDbConnection& database, Collection& collection, const std::string& table,
                                  const std::string& idColumn, const char* const* columns, size_t columnCount,
                                  const std::function<int32_t(const Item&)>& variableOf,
                                  const std::function<int(const Item&)>& columnOf,
                                  const std::vector<int32_t>* onlyVariables = nullptr)
{
    // Without a list every variable counts as replaced. With a list the same test keeps out items
    // whose old rows are not deleted, as inserting those would double them. An empty list
    // therefore deletes and inserts nothing.
    const auto replaced = [onlyVariables](int32_t variableId)
    {
        return onlyVariables == nullptr ||
               std::find(onlyVariables->begin(), onlyVariables->end(), variableId) != onlyVariables->end();
    };
    // The rows are gathered completely before the transaction starts, so a missing item ends the
    // store while the table is still untouched.
    std::vector<SelectedRow> rows;
    for (int index = 0; index < collection.GetCount(); ++index)
    {
        const Item* item = collection.GetItemAs(index);
        if (item == nullptr)
        {
            QVX_DATASTORE_REPORT("Collection object does not exist.");
            return DS_STORE_FAILURE;
        }
        if (!replaced(variableOf(*item)))
            continue;
        // Only the last row is compared, so the items of a variable need to stand together. Items
        // of variables 5, 5, 7, 5 give three rows: 5, 7 and 5 again.
        if (rows.empty() || rows.back().variableId != variableOf(*item))
            rows.push_back({variableOf(*item), std::vector<std::string>(columnCount)});
        // An item with a bad group or an empty key adds nothing to the row, but the row itself has
        // already been opened. A variable whose items all lack a key is thus still written, with
        // its id alone.
        const int column = columnOf(*item);
        const std::string& key = item->GetAuthor().GetKey().GetKey();
        // The check for a negative index is the only one made here; columnOf has to keep the upper
        // end below columnCount.
        if (column >= 0 && !key.empty())
            rows.back().keys[static_cast<size_t>(column)] = key;
    }

    QVXDbTransaction transaction(database);
    // Shared exit for database errors. The message is taken before the rollback, so that whatever
    // the rollback does to the connection's last error cannot change what is reported.
    const auto failed = [&reportError, &database, &transaction]
    {
        const std::string message = database.GetLastError();
        transaction.Rollback();
        reportError(message);
        return DS_STORE_FAILURE;
    };
    // A transaction that did not start is treated like a failed statement. Going on without it
    // would let the delete take effect on its own if a later insert failed.
    if (!transaction.IsActive())
        return failed();
    // The old rows go first and the new ones follow in the same transaction, so a failure in
    // between brings the old choice back. With a list, a listed variable that has no items loses
    // its rows and gets none in return.
    if (onlyVariables == nullptr)
    {
        if (!database.Execute("DELETE FROM " + table))
            return failed();
    }
    else
        for (int32_t variableId : *onlyVariables)
            if (!database.Execute("DELETE FROM " + table + " WHERE " + idColumn + " = ?",
                                  {QVXDbValue::Int32(variableId)}))
                return failed();
    // The column list, the marks and the values grow in step. Keys in columns 0 and 2 of the
    // pulmonary table give "INSERT INTO PredSelectedAuthors (ParamsDefID, MalePediatricGUID,
    // MaleAdultGUID) VALUES (?, ?, ?)" with three values. Table and column names come from the
    // constants of the callers; ids and keys are bound as parameters.
    for (const SelectedRow& selected : rows)
    {
        std::string sql = "INSERT INTO " + table + " (" + idColumn;
        std::string marks = "?";
        std::vector<QVXDbValue> values = {QVXDbValue::Int32(selected.variableId)};
        for (size_t column = 0; column < columnCount; ++column)
        {
            // An empty column means no author is chosen.
            if (selected.keys[column].empty())
                continue;
            sql += std::string(", ") + columns[column];
            marks += ", ?";
            values.push_back(QVXDbValue::Text(selected.keys[column]));
        }
        if (!database.Execute(sql + ") VALUES (" + marks + ")", values))
            return failed();
    }
    // The stamp is made before the commit so that it belongs to the same transaction as the rows.
    // If it fails, the commit is not tried and the rows are rolled back with it.
    if (!stamp(table) || !transaction.Commit())
        return failed();
    // The flags are cleared only after the commit, so a failed store leaves the items marked as
    // they were. No null check is needed, because the first loop has already turned away a
    // collection with a missing item.
    for (int index = 0; index < collection.GetCount(); ++index)
        collection.GetItemAs(index)->SetModified(false);
    collection.SetModified(false);
    return DS_STORE_SUCCESS;
}

// Resolves the chosen authors into items: for every row and every non-empty
// author column, one item per equation row of that author and variable.
// makeItem builds the item from the author row, the equation row and the
// column index.
template <typename Collection>
DS_LOAD_RETURN LoadSelectedRows(const ReportError& reportError, QVXDbConnection* database,
                                Collection& collection, const std::string& selectedSql,
                                const std::string& idColumn, const char* const* columns, size_t columnCount,
                                const std::string& authorSql, const char* missingAuthorMessage,
                                const std::string& variablesSql,
                                const std::function<void(const QVXDbRow& author, const QVXDbRow& variable,
                                                         const std::string& key, size_t column)>& addItem)
{
    // Takes the recordset that failed, since each of the three nested ones keeps its own error.
    // The collection is marked as not existing before the failure is returned.
    const auto failed = [&collection, &reportError](const QVXRecordset& recordset)
    {
        collection.SetExists(false);
        reportError(recordset.GetLastError());
        return DS_LOAD_FAILURE;
    };
    // The database comes in as a pointer and is tested here, because the callers test only their
    // collection.
    if (database == nullptr)
    {
        collection.SetExists(false);
        reportError("The database is not open.");
        return DS_LOAD_FAILURE;
    }
    QVXRecordset selected(*database);
    if (!selected.Open(selectedSql))
        return failed(selected);
    // An empty table is no database error: the load returns failure and marks the collection as
    // not existing, but nothing is reported.
    if (selected.IsEOF())
    {
        collection.SetExists(false);
        return DS_LOAD_FAILURE;
    }
    // For each row the author columns are resolved one at a time, with one query for the author
    // and one for its equations. A pulmonary row with all six columns filled costs twelve queries,
    // a GX row with all eight filled costs sixteen.
    for (; !selected.IsEOF(); selected.MoveNext())
    {
        const int32_t variableId = selected.ReadInt16(idColumn);
        for (size_t column = 0; column < columnCount; ++column)
        {
            const std::string key = selected.ReadText(columns[column]);
            // Tested before the key is used, so that a failed read ends the load instead of
            // passing for a column without an author.
            if (selected.Failed())
                return failed(selected);
            if (key.empty())
                continue;
            QVXRecordset author(*database);
            if (!author.Open(authorSql, {QVXDbValue::Text(key)}))
                return failed(author);
            // A key whose author is gone is reported and passed over, and the other columns still
            // load. The message is used as a format and has to hold exactly one %s for the key.
            if (author.IsEOF())
            {
                QVX_DATASTORE_REPORT(missingAuthorMessage, key.c_str());
                continue;
            }
            // The parameters follow the order of the placeholders in variablesSql: author key
            // first, then variable id. An author without an equation for this variable yields no
            // item, and that is not reported.
            QVXRecordset variables(*database);
            if (!variables.Open(variablesSql, {QVXDbValue::Text(key), QVXDbValue::Int32(variableId)}))
                return failed(variables);
            // The author recordset stays on its one row while the equations advance, so each item
            // made here gets the same author data.
            for (; !variables.IsEOF(); variables.MoveNext())
            {
                addItem(author, variables, key, column);
                // addItem reads from both rows and returns nothing, so read errors show up only
                // afterwards, on the recordsets themselves.
                if (author.Failed())
                    return failed(author);
                if (variables.Failed())
                    return failed(variables);
            }
            // The loop also ends when moving to the next row fails. This check tells that case
            // from the normal end of the rows; the one on the outer recordset does the same.
            if (variables.Failed())
                return failed(variables);
        }
    }
    if (selected.Failed())
        return failed(selected);
    // Reached also when no item was added, for instance when the keys of all rows were empty or
    // their authors were not found. Having rows in the table is enough for success.
    collection.SetExists(true);
    collection.SetModified(false);
    return DS_LOAD_SUCCESS;
}
} // namespace

// Loads the equations of one author. The owner key of the collection selects the rows and must be
// set before the call, as the author loads below do.
DS_LOAD_RETURN QVXDataStore::Load(QVXPredVariablesCollection* variables) const
{
    if (variables == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXPredVariable> load;
    // The row id comes last in the order, so equations with the same variable and type still
    // arrive in a fixed order.
    load.sql = "SELECT * FROM PredVariable WHERE PredAuthorGUID = ? ORDER BY ParamsDefID ASC, "
               "PredVariableType ASC, PredVariableID ASC";
    load.parameters = {QVXKeyValue(variables->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = ReadPredVariable;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *variables, load);
}

// Lists the authors by name, with the GUID settling equal names. With withVariables at 0 the
// equations stay unread, but each author's collection already knows its owner and can be loaded
// later by itself.
DS_LOAD_RETURN QVXDataStore::Load(QVXPredAuthorsCollection* authors, int withVariables) const
{
    if (authors == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXPredAuthor> load;
    load.sql = "SELECT * FROM PredAuthor ORDER BY PredAuthorName ASC, PredAuthorGUID ASC";
    load.readRow = [](const QVXDbRow& row, QVXPredAuthor& author)
    {
        ReadPredAuthor(row, author);
        author.GetKey().SetKey(row.ReadText("PredAuthorGUID"));
        // Has to follow the setting of the key above, because the owner key is taken from it.
        author.GetVariables().SetOwnerKey(author.GetKey());
    };
    if (withVariables != 0)
        // An author without equations is still listed.
        load.loadMembers = [this](QVXPredAuthor& author)
        {
            Load(&author.GetVariables());
            return DS_LOAD_SUCCESS;
        };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *authors, load);
}

// Loads the author named by the key already in the object. In contrast to the list load, the
// result of loading the equations is passed on, so it decides whether the author counts as loaded.
DS_LOAD_RETURN QVXDataStore::Load(QVXPredAuthor* author) const
{
    if (author == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXPredAuthor> load;
    load.sql = "SELECT * FROM PredAuthor WHERE PredAuthorGUID = ?";
    load.parameters = {QVXKeyValue(author->GetKey(), QVXKeyKind::GUID)};
    load.readRow = ReadPredAuthor;
    // An author without equations does not load.
    load.loadMembers = [this](QVXPredAuthor& loaded)
    {
        QVXPredVariablesCollection& variables = loaded.GetVariables();
        // Clearing first keeps the equations of an earlier load from mixing with the new ones. The
        // owner key is set after that, so it holds whatever the clearing does, and before the load
        // that selects by it.
        variables.Clear();
        variables.SetOwnerKey(loaded.GetKey());
        return Load(&variables);
    };
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), author->GetKey(), *author, load);
}

// Describes the author row and its equation rows as two sets of callbacks and leaves the work to
// QVXStoreProtocol. To add a stored field, extend writeRow here and the matching Read function
// above.
DS_STORE_RETURN QVXDataStore::Store(QVXPredAuthor* author) const
{
    if (!CheckStorePreconditions(author == nullptr, "Predauthor object does not exist.",
                                 !m_opened || !m_patientDatabase))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *m_patientDatabase;

    // Lives on the stack and is captured by reference in storeChildren below, so it has to outlast
    // the StoreObject call at the end.
    QVXChildRowsStore<QVXPredVariable> variables;
    variables.table = "PredVariable";
    variables.keyColumn = "PredVariableID";
    variables.ownerColumn = "PredAuthorGUID";
    // A stored equation carries its new row's identity.
    variables.key = [](QVXPredVariable& variable) -> QVXStoreKey& { return variable.GetAuthorKey(); };
    variables.writeRow = [](QVXRecordset& row, const QVXPredVariable& variable)
    {
        row.SetInt32("ParamsDefID", variable.GetVariableId());
        row.SetInt32("PredVariableType", variable.GetVariableType());
        // An empty equation leaves its column at its default.
        for (size_t index = 0; index < equationColumns.size(); ++index)
            if (!(variable.*equationGetters[index])().empty())
                row.SetText(equationColumns[index], (variable.*equationGetters[index])());
    };
    variables.missingItemMessage = "PredVariable object does not exist.";

    QVXObjectStore<QVXPredAuthor> description;
    description.table = "PredAuthor";
    description.keyColumn = "PredAuthorGUID";
    description.notFoundCode = DS_STORE_PRED_AUTHOR_NOT_FOUND;
    description.key = [](QVXPredAuthor& stored) -> QVXStoreKey& { return stored.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXPredAuthor& stored)
    {
        row.SetText("PredAuthorName", stored.GetName());
        row.SetInt32("IgnoreRace", stored.GetIgnoreRace() ? 1 : 0);
        row.SetInt32("UnitsAreSI", stored.GetUnitsAreSI() ? 1 : 0);
        row.SetInt32("Locked", stored.GetLocked() ? 1 : 0);
    };
    // Gives the equations the author's key as their owner, so that the collection refers to the
    // author under the key it is stored with.
    description.passKeyToMembers = [](QVXPredAuthor& stored)
    { stored.GetVariables().SetOwnerKey(stored.GetKey()); };
    description.storeChildren = [&database, &variables](QVXPredAuthor& stored, QVXChildStoreFailure& failure)
    {
        return QVXStoreProtocol::StoreChildRows(database, stored.GetVariables(), stored.GetKey(), variables,
                                                failure);
    };
    // Both tables are named because one store can change rows in either of them.
    description.stampTables = {"PredAuthor", "PredVariable"};
    return QVXStoreProtocol::StoreObject(*this, database, *author, description);
}

// Loads one factor per race for each row, ordered by variable and, within a variable, by row id.
DS_LOAD_RETURN QVXDataStore::Load(QVXRaceCorrectionsCollection* corrections) const
{
    if (corrections == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXRaceCorrection> load;
    load.sql = "SELECT * FROM RaceCorrection ORDER BY ParamsDefID, RaceCorrectionID";
    load.readRow = [](const QVXDbRow& row, QVXRaceCorrection& correction)
    {
        correction.SetVariableId(row.ReadInt16("ParamsDefID"));
        correction.SetCaucasian(row.ReadDouble("Caucasian"));
        correction.SetBlack(row.ReadDouble("Black"));
        correction.SetHispanic(row.ReadDouble("Hispanic"));
        correction.SetAsian(row.ReadDouble("Asian"));
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *corrections, load);
}

// Stores the corrections as a table of their own: there is no owner column, unlike the equation
// rows of an author.
DS_STORE_RETURN QVXDataStore::Store(QVXRaceCorrectionsCollection* corrections) const
{
    if (!CheckStorePreconditions(corrections == nullptr, "Collection object does not exist.",
                                 !m_opened || !m_patientDatabase))
        return DS_STORE_FAILURE;
    QVXTableRowsStore<QVXRaceCorrection> description;
    description.table = "RaceCorrection";
    description.keyColumn = "RaceCorrectionID";
    // The third argument is left unnamed because the row's content depends on the correction
    // alone.
    description.writeRow = [](QVXRecordset& row, const QVXRaceCorrection& correction, int)
    {
        row.SetInt32("ParamsDefID", correction.GetVariableId());
        row.SetDouble("Caucasian", correction.GetCaucasian());
        row.SetDouble("Black", correction.GetBlack());
        row.SetDouble("Hispanic", correction.GetHispanic());
        row.SetDouble("Asian", correction.GetAsian());
    };
    description.missingItemMessage = "Collection object does not exist.";
    description.stampTables = {"RaceCorrection"};
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *corrections, description);
}

// Turns each chosen author into items that carry the equations themselves, one per equation row,
// so that a reader of the collection need not look up the author again. The column the key was
// found in gives sex and age band.
DS_LOAD_RETURN QVXDataStore::Load(QVXPredSelectedAuthorsCollection* selected) const
{
    if (selected == nullptr)
        return DS_LOAD_FAILURE;
    return LoadSelectedRows(
        [this](const std::string& message) { ReportDatabaseError(message); }, m_patientDatabase.get(),
        *selected, "SELECT * FROM PredSelectedAuthors ORDER BY ParamsDefID, PredSelectedAuthorsID",
        "ParamsDefID", selectedColumns.data(), selectedColumns.size(),
        "SELECT * FROM PredAuthor WHERE PredAuthorGUID = ?", "Can't find PredAuthorGUID: %s.",
        "SELECT * FROM PredVariable WHERE PredAuthorGUID = ? AND ParamsDefID = ? ORDER BY PredVariableType, "
        "PredVariableID",
        [selected](const QVXDbRow& authorRow, const QVXDbRow& variableRow, const std::string& key,
                   size_t column)
        {
            // A local variable that serves as a holder for all the equations of the row; the item
            // takes just the four that match its column.
            QVXPredVariable variable;
            ReadPredVariable(variableRow, variable);
            QVXPredSelectedAuthor item;
            item.Clear();
            QVXPredAuthor& author = item.GetAuthor();
            author.GetKey().SetKey(key);
            // Must come before the race equations are chosen, because that choice depends on the
            // author's IgnoreRace flag.
            ReadPredAuthor(authorRow, author);
            item.SetVariableId(variable.GetVariableId());
            item.SetEquationType(variable.GetVariableType());
            // The column splits into sex and age band: the first three are male, the rest female,
            // and the remainder by 3 is the band. Column 4 gives female and band 1, which is
            // FemaleAdolescentGUID.
            const int32_t sex = column < 3 ? QVXPredSelectedAuthor::Male : QVXPredSelectedAuthor::Female;
            item.SetSex(sex);
            item.SetAgeBand(static_cast<int32_t>(column % 3));
            // Columns run race by race, six per race, in the order of the
            // author columns.
            const auto equation = [&variable, column](size_t race) -> const std::string&
            { return (variable.*equationGetters[race * 6 + column])(); };
            // With race 0 the index is the column itself. For column 4 and race 2 it is 2 * 6 + 4
            // = 16, HispanicFemaleAdolescent. The sum stays below 24 as long as race is at most 3
            // and column at most 5.
            item.SetCaucasian(equation(0));
            // When the author ignores race, the Caucasian equation fills all four fields, so a
            // reader can pick by race without knowing the flag.
            const bool ignoreRace = author.GetIgnoreRace();
            item.SetBlack(ignoreRace ? equation(0) : equation(1));
            item.SetHispanic(ignoreRace ? equation(0) : equation(2));
            item.SetAsian(ignoreRace ? equation(0) : equation(3));
            // Set after the other fields, so the item ends up unmodified whatever the setters
            // above do to the flag.
            item.SetModified(false);
            item.SetExists(true);
            selected->Append(item);
        });
}

// Does the work for both public stores. A null list replaces the whole table; otherwise the rows
// of the listed variables are replaced and the others stay.
DS_STORE_RETURN QVXDataStore::StoreSelectedAuthors(QVXPredSelectedAuthorsCollection* selected,
                                                   const std::vector<int32_t>* onlyVariables) const
{
    if (!CheckStorePreconditions(selected == nullptr, "Collection object does not exist.",
                                 !m_opened || !m_patientDatabase))
        return DS_STORE_FAILURE;
    return StoreSelectedRows<QVXPredSelectedAuthorsCollection, QVXPredSelectedAuthor>(
        [this](const std::string& message) { ReportDatabaseError(message); },
        [this](const std::string& table) { return StampTables(*m_patientDatabase, {table}); },
        *m_patientDatabase, *selected, "PredSelectedAuthors", "ParamsDefID", selectedColumns.data(),
        selectedColumns.size(), [](const QVXPredSelectedAuthor& item) { return item.GetVariableId(); },
        [](const QVXPredSelectedAuthor& item)
        {
            // Sex and age band are both checked because the index made from them goes straight
            // into the row's keys. A bad item is reported and its key left out, but the store goes
            // on with the rest.
            if (item.GetSex() != QVXPredSelectedAuthor::Male &&
                item.GetSex() != QVXPredSelectedAuthor::Female)
            {
                QVX_DATASTORE_REPORT("Invalid pred author sex group: %d.", static_cast<int>(item.GetSex()));
                return -1;
            }
            if (item.GetAgeBand() < QVXPredSelectedAuthor::Pediatric ||
                item.GetAgeBand() > QVXPredSelectedAuthor::Adult)
            {
                QVX_DATASTORE_REPORT("Invalid pred author age group: %d.",
                                     static_cast<int>(item.GetAgeBand()));
                return -1;
            }
            // Reverses the split made by the load. It counts on the sexes being 1 and 2 and the
            // bands running from 0 to 2: sex 2 with band 1 gives (2 - 1) * 3 + 1 = 4,
            // FemaleAdolescentGUID.
            return static_cast<int>((item.GetSex() - 1) * 3 + item.GetAgeBand());
        },
        onlyVariables);
}

DS_STORE_RETURN QVXDataStore::Store(QVXPredSelectedAuthorsCollection* selected) const
{
    return StoreSelectedAuthors(selected, nullptr);
}

// Replaces the choice for the given variables only. To remove a variable's choice, list it and
// leave its items out of the collection.
DS_STORE_RETURN QVXDataStore::Store(QVXPredSelectedAuthorsCollection* selected,
                                    const std::vector<int32_t>& variableIds) const
{
    return StoreSelectedAuthors(selected, &variableIds);
}

// Needs the owner key set beforehand, like the pulmonary equations.
DS_LOAD_RETURN QVXDataStore::Load(QVXGXPredVariablesCollection* variables) const
{
    if (variables == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXGXPredVariable> load;
    // The rows in the order they were written.
    load.sql = "SELECT * FROM GXPredVariable WHERE GXPredAuthorGUID = ? ORDER BY GXPredVariableID";
    load.parameters = {QVXKeyValue(variables->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = ReadGXPredVariable;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *variables, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXPredAuthorsCollection* authors, int withVariables) const
{
    if (authors == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXGXPredAuthor> load;
    load.sql = "SELECT * FROM GXPredAuthor ORDER BY GXPredAuthorName ASC, GXPredAuthorGUID ASC";
    load.readRow = [](const QVXDbRow& row, QVXGXPredAuthor& author)
    {
        ReadGXPredAuthor(row, author);
        author.GetKey().SetKey(row.ReadText("GXPredAuthorGUID"));
        author.GetVariables().SetOwnerKey(author.GetKey());
    };
    // The result of loading the equations is dropped on purpose, so a GX author without equations
    // still appears in the list.
    if (withVariables != 0)
        load.loadMembers = [this](QVXGXPredAuthor& author)
        {
            Load(&author.GetVariables());
            return DS_LOAD_SUCCESS;
        };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *authors, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXGXPredAuthor* author) const
{
    if (author == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXGXPredAuthor> load;
    load.sql = "SELECT * FROM GXPredAuthor WHERE GXPredAuthorGUID = ?";
    load.parameters = {QVXKeyValue(author->GetKey(), QVXKeyKind::GUID)};
    load.readRow = ReadGXPredAuthor;
    // Here the result of the equations' load is returned, so a GX author whose equations do not
    // load does not load either. The steps keep the order of clearing, owner key, load.
    load.loadMembers = [this](QVXGXPredAuthor& loaded)
    {
        QVXGXPredVariablesCollection& variables = loaded.GetVariables();
        variables.Clear();
        variables.SetOwnerKey(loaded.GetKey());
        return Load(&variables);
    };
    return QVXLoadProtocol::LoadObject(*this, m_patientDatabase.get(), author->GetKey(), *author, load);
}

// Same build as the store of a pulmonary author: the descriptions are local, the callbacks refer
// to them, and StoreObject runs before they go out of scope.
DS_STORE_RETURN QVXDataStore::Store(QVXGXPredAuthor* author) const
{
    if (!CheckStorePreconditions(author == nullptr, "GXPredAuthor object does not exist.",
                                 !m_opened || !m_patientDatabase))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *m_patientDatabase;

    QVXChildRowsStore<QVXGXPredVariable> variables;
    variables.table = "GXPredVariable";
    variables.keyColumn = "GXPredVariableID";
    variables.ownerColumn = "GXPredAuthorGUID";
    variables.key = [](QVXGXPredVariable& variable) -> QVXStoreKey& { return variable.GetKey(); };
    variables.writeRow = [](QVXRecordset& row, const QVXGXPredVariable& variable)
    {
        row.SetInt32("GXVariableID", variable.GetGXVariableId());
        // Empty equations are skipped, so their columns are not set by this store. Name and getter
        // come from the same table entry as in the load.
        for (const GXEquationColumn& equation : gxEquationColumns)
            if (!(variable.*equation.get)().empty())
                row.SetText(equation.column, (variable.*equation.get)());
    };
    variables.missingItemMessage = "GXPredVariable object does not exist.";

    QVXObjectStore<QVXGXPredAuthor> description;
    description.table = "GXPredAuthor";
    description.keyColumn = "GXPredAuthorGUID";
    description.notFoundCode = DS_STORE_GX_PRED_AUTHOR_NOT_FOUND;
    description.key = [](QVXGXPredAuthor& stored) -> QVXStoreKey& { return stored.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXGXPredAuthor& stored)
    {
        row.SetText("GXPredAuthorName", stored.GetName());
        row.SetInt32("Locked", stored.GetLocked() ? 1 : 0);
    };
    description.passKeyToMembers = [](QVXGXPredAuthor& stored)
    { stored.GetVariables().SetOwnerKey(stored.GetKey()); };
    description.storeChildren =
        [&database, &variables](QVXGXPredAuthor& stored, QVXChildStoreFailure& failure)
    {
        return QVXStoreProtocol::StoreChildRows(database, stored.GetVariables(), stored.GetKey(), variables,
                                                failure);
    };
    description.stampTables = {"GXPredAuthor", "GXPredVariable"};
    return QVXStoreProtocol::StoreObject(*this, database, *author, description);
}

// Simpler than the pulmonary load: there is no race to resolve, so an item holds one equation,
// taken from the column that matches the author's column.
DS_LOAD_RETURN QVXDataStore::Load(QVXGXPredSelectedAuthorsCollection* selected) const
{
    if (selected == nullptr)
        return DS_LOAD_FAILURE;
    return LoadSelectedRows(
        [this](const std::string& message) { ReportDatabaseError(message); }, m_patientDatabase.get(),
        *selected, "SELECT * FROM GXPredSelectedAuthors ORDER BY GXVariableID, GXPredSelectedAuthorsID",
        "GXVariableID", gxSelectedColumns.data(), gxSelectedColumns.size(),
        "SELECT * FROM GXPredAuthor WHERE GXPredAuthorGUID = ?", "Can't find GXPredAuthorGUID: %s.",
        "SELECT * FROM GXPredVariable WHERE GXPredAuthorGUID = ? AND GXVariableID = ? ORDER BY "
        "GXPredVariableID",
        [selected](const QVXDbRow& authorRow, const QVXDbRow& variableRow, const std::string& key,
                   size_t column)
        {
            QVXGXPredSelectedAuthor item;
            item.Clear();
            QVXGXPredAuthor& author = item.GetAuthor();
            author.GetKey().SetKey(key);
            ReadGXPredAuthor(authorRow, author);
            item.SetGXVariableId(variableRow.ReadInt16("GXVariableID"));
            // Four groups per sex here instead of three age bands. Column 6 gives female and group
            // 6 % 4 = 2, which is FemaleSeniorGUID.
            item.SetSex(column < 4 ? QVXGXPredSelectedAuthor::Male : QVXGXPredSelectedAuthor::Female);
            item.SetGroup(static_cast<int32_t>(column % 4));
            // The same index is used in both column lists, so their orders must agree. An item is
            // added even when this equation is empty.
            item.SetEquation(variableRow.ReadText(gxEquationColumns[column].column));
            item.SetModified(false);
            item.SetExists(true);
            selected->Append(item);
        });
}

// Always replaces the whole table, since no list of variables is passed on.
DS_STORE_RETURN QVXDataStore::Store(QVXGXPredSelectedAuthorsCollection* selected) const
{
    if (!CheckStorePreconditions(selected == nullptr, "Collection object does not exist.",
                                 !m_opened || !m_patientDatabase))
        return DS_STORE_FAILURE;
    return StoreSelectedRows<QVXGXPredSelectedAuthorsCollection, QVXGXPredSelectedAuthor>(
        [this](const std::string& message) { ReportDatabaseError(message); },
        [this](const std::string& table) { return StampTables(*m_patientDatabase, {table}); },
        *m_patientDatabase, *selected, "GXPredSelectedAuthors", "GXVariableID", gxSelectedColumns.data(),
        gxSelectedColumns.size(), [](const QVXGXPredSelectedAuthor& item) { return item.GetGXVariableId(); },
        [](const QVXGXPredSelectedAuthor& item)
        {
            // Group and sex are checked before they become an index; a bad item is reported and
            // its key is not stored, while the rest of the collection is.
            if (item.GetGroup() < QVXGXPredSelectedAuthor::Pediatric ||
                item.GetGroup() > QVXGXPredSelectedAuthor::Obese)
            {
                QVX_DATASTORE_REPORT("Invalid GX pred author age group: %d.",
                                     static_cast<int>(item.GetGroup()));
                return -1;
            }
            if (item.GetSex() != QVXGXPredSelectedAuthor::Male &&
                item.GetSex() != QVXGXPredSelectedAuthor::Female)
            {
                QVX_DATASTORE_REPORT("Invalid pred author sex group: %d.", static_cast<int>(item.GetSex()));
                return -1;
            }
            // Reverses the split of the load, with sexes 1 and 2 and groups 0 to 3: sex 2 with
            // group 3 gives (2 - 1) * 4 + 3 = 7, the last column, FemaleObeseGUID.
            return static_cast<int>((item.GetSex() - 1) * 4 + item.GetGroup());
        });
}
