// Report headers with their fields, report definitions with their pages,
// and the consult statements of the interpreting doctors.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXDbTransaction.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXConsultStatementCollection.h"
#include "QVXHeaderCollection.h"
#include "QVXReportCollection.h"

namespace
{
// Shared by the single load and the list load. After a lookup by name, the key set here is the one
// the header's fields are then loaded with.
void ReadHeader(const QVXDbRow& row, QVXHeader& header)
{
    header.GetKey().SetKey(row.ReadText("HeaderGUID"));
    header.SetName(row.ReadText("HeaderName"));
    header.SetHeaderType(row.ReadByte("HeaderType"));
}

// A header a report names; NULL names none.
void ReadHeaderKey(const QVXDbRow& row, const char* column, QVXHeader& header)
{
    // A NULL column clears the whole header and not just its key, so a report object that is
    // loaded again does not keep the header it held before.
    if (row.IsFieldNull(column))
    {
        header.Clear();
        return;
    }
    // Only the key comes from the report's row. The header's name, type and fields are filled
    // later, when LoadNamedHeader loads it by this key.
    header.GetKey().Clear();
    header.GetKey().SetKey(row.ReadText(column));
}

// Having no header is a valid state and counts as success. A header that is named but cannot be
// loaded passes its failure on, which makes the report's load fail.
DS_LOAD_RETURN LoadNamedHeader(const QVXDataStore& store, QVXHeader& header)
{
    if (!QVXIsKeySet(header.GetKey()))
        return DS_LOAD_SUCCESS;
    return store.Load(&header);
}

// Folds the collection's consult type to the two values used in the tables: 0 stays 0, and any
// other value, such as 2, becomes 1. Load and Store both go through here, so they address the same
// set of rows.
int32_t ConsultType(const QVXConsultStatementCollection& statements)
{
    return statements.GetConsultType() != 0 ? 1 : 0;
}
} // namespace

// A set key takes precedence and the name is then ignored; without a key the name is matched
// regardless of case. The header row is read first, because the fields can only be found through
// the key it supplies.
DS_LOAD_RETURN QVXDataStore::Load(QVXHeader* header) const
{
    if (header == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXHeader> load;
    if (QVXIsKeySet(header->GetKey()))
    {
        load.sql = "SELECT * FROM Header WHERE HeaderGUID = ?";
        load.parameters = {QVXKeyValue(header->GetKey(), QVXKeyKind::GUID)};
    }
    else
    {
        // Names that differ only in case can match more than one row, so ordering by HeaderGUID
        // keeps the result in the same order from one call to the next.
        load.sql = "SELECT * FROM Header WHERE " + PatientDialect(*this).EqualsIgnoringCase("HeaderName") +
                   " ORDER BY HeaderGUID";
        load.parameters = {QVXDbValue::Text(header->GetName())};
    }
    load.readRow = ReadHeader;
    // The header is found even when its fields are not.
    load.loadMembers = [this](QVXHeader& object)
    {
        // The flags are set before the fields are loaded, so a failure there leaves the header
        // marked as existing while its result is still returned.
        object.SetExists(true);
        object.SetModified(false);
        QVXHeaderFieldsCollection& fields = object.GetFields();
        // Emptied first so that fields from an earlier load do not mix with the new ones. The
        // owner key must be in place before the call below, whose query filters on it.
        fields.Clear();
        fields.SetOwnerKey(object.GetKey());
        return Load(&fields);
    };
    // With neither a key nor a name there is nothing to search for, and the protocol is told so
    // instead of being left to match an empty name.
    const bool canLookUp = QVXIsKeySet(header->GetKey()) || !header->GetName().empty();
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), canLookUp, *header, load);
}

// Fills each header with key, name and type only. No member load is set up here, so the fields of
// a listed header come from loading that header by itself.
DS_LOAD_RETURN QVXDataStore::Load(QVXHeaderCollection* headers) const
{
    if (headers == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXHeader> load;
    load.sql = "SELECT * FROM Header" + OrderByName(*this, "HeaderName", headers->GetSort().IsDescending());
    load.readRow = ReadHeader;
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *headers, load);
}

// Loads the fields of one header, which the caller names through the collection's owner key;
// needsOwnerKey tells the protocol that the query depends on it.
DS_LOAD_RETURN QVXDataStore::Load(QVXHeaderFieldsCollection* fields) const
{
    if (fields == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXHeaderField> load;
    // Vertical position decides first, and the stored index only separates fields at the same
    // height. Fields with index 0, 1, 2 and top 5, 0, 5 therefore load in the order 1, 0, 2, and
    // storing them again renumbers them in that order.
    load.sql = "SELECT * FROM HeaderField WHERE HeaderGUID = ? ORDER BY HeaderFieldTop, HeaderFieldIndex";
    load.parameters = {QVXKeyValue(fields->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = [](const QVXDbRow& row, QVXHeaderField& field)
    {
        field.SetAlignment(row.ReadByte("HeaderFieldAlign"));
        field.SetColor(row.ReadInt32("HeaderFieldColor"));
        field.SetFontSize(row.ReadByte("HeaderFieldFontSize"));
        field.SetFontStyle(row.ReadByte("HeaderFieldFontStyle"));
        field.SetHeight(row.ReadDouble("HeaderFieldHeight"));
        field.SetWidth(row.ReadDouble("HeaderFieldWidth"));
        field.SetTop(row.ReadDouble("HeaderFieldTop"));
        field.SetLeft(row.ReadDouble("HeaderFieldLeft"));
        field.SetLabel(row.ReadText("HeaderFieldLabel"));
        field.SetType(row.ReadInt32("HeaderFieldType"));
        field.SetCanGrow(row.ReadInt32("HeaderFieldCanGrow") != 0);
        field.GetKey().SetKey(row.ReadInt32("HeaderFieldID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *fields, load);
}

// Describes the header row and its field rows, then hands both to StoreObject. The lambdas hold
// references to locals of this method, so they must not be kept beyond the call that ends it.
DS_STORE_RETURN QVXDataStore::Store(QVXHeader* header) const
{
    if (!CanStore(*this, header, "Header object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *m_patientDatabase;

    // Each field's position in the collection becomes its index.
    int position = 0;
    QVXChildRowsStore<QVXHeaderField> fields;
    fields.table = "HeaderField";
    fields.keyColumn = "HeaderFieldID";
    fields.ownerColumn = "HeaderGUID";
    fields.key = [](QVXHeaderField& field) -> QVXStoreKey& { return field.GetKey(); };
    // The counter lives outside the lambda and moves on with each row written, so three fields get
    // the indexes 0, 1 and 2. The lambda must run once per field and in collection order, or the
    // indexes no longer match the positions.
    fields.writeRow = [&position](QVXRecordset& row, const QVXHeaderField& field)
    {
        row.SetText("HeaderFieldLabel", field.GetLabel());
        row.SetInt32("HeaderFieldType", field.GetType());
        row.SetDouble("HeaderFieldTop", field.GetTop());
        row.SetDouble("HeaderFieldLeft", field.GetLeft());
        row.SetDouble("HeaderFieldWidth", field.GetWidth());
        row.SetDouble("HeaderFieldHeight", field.GetHeight());
        row.SetInt32("HeaderFieldColor", field.GetColor());
        row.SetInt32("HeaderFieldAlign", field.GetAlignment());
        row.SetInt32("HeaderFieldFontSize", field.GetFontSize());
        row.SetInt32("HeaderFieldFontStyle", field.GetFontStyle());
        row.SetInt32("HeaderFieldCanGrow", field.GetCanGrow() ? 1 : 0);
        row.SetInt32("HeaderFieldIndex", position++);
    };
    fields.missingItemMessage = "HeaderField object does not exist.";

    QVXObjectStore<QVXHeader> description;
    description.table = "Header";
    description.keyColumn = "HeaderGUID";
    description.notFoundCode = DS_STORE_HEADER_NOT_FOUND;
    description.key = [](QVXHeader& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXHeader& object)
    {
        row.SetText("HeaderName", object.GetName());
        row.SetInt32("HeaderType", object.GetHeaderType());
    };
    // The field collection carries its own copy of the owner, which Load uses as its filter, so it
    // has to follow the header's key.
    description.passKeyToMembers = [](QVXHeader& object) { object.GetFields().SetOwnerKey(object.GetKey()); };
    description.storeChildren = [&database, &fields](QVXHeader& object, QVXChildStoreFailure& failure) {
        return QVXStoreProtocol::StoreChildRows(database, object.GetFields(), object.GetKey(), fields,
                                                failure);
    };
    // Both tables are listed because storing a header can change rows in either one.
    description.stampTables = {"Header", "HeaderField"};
    return QVXStoreProtocol::StoreObject(*this, database, *header, description);
}

// Looks a report up by name only; a key already in the object is not used. Loading runs from the
// report row to its two headers and then to its pages, each of which loads its layout.
DS_LOAD_RETURN QVXDataStore::Load(QVXReport* report) const
{
    if (report == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXReport> load;
    load.sql = "SELECT * FROM Report WHERE " + PatientDialect(*this).EqualsIgnoringCase("ReportName") +
               " ORDER BY ReportGUID";
    load.parameters = {QVXDbValue::Text(report->GetName())};
    // ReportName is not read back here, so the lookup itself does not replace the caller's
    // spelling with the stored one. The headers receive just their keys at this point.
    load.readRow = [](const QVXDbRow& row, QVXReport& object)
    {
        object.GetKey().SetKey(row.ReadText("ReportGUID"));
        object.SetDrawFooter(row.ReadInt32("DrawFooter") != 0);
        ReadHeaderKey(row, "HeaderGUID", object.GetHeader());
        ReadHeaderKey(row, "SubHeaderGUID", object.GetSubHeader());
    };
    // Its headers must load; the report is found even when its pages are
    // not.
    load.loadMembers = [this](QVXReport& object)
    {
        // Stops at the first header that fails, before the report is marked as existing and before
        // its pages are touched.
        if (LoadNamedHeader(*this, object.GetHeader()) != DS_LOAD_SUCCESS ||
            LoadNamedHeader(*this, object.GetSubHeader()) != DS_LOAD_SUCCESS)
            return DS_LOAD_FAILURE;
        object.SetExists(true);
        object.SetModified(false);
        QVXReportPagesCollection& pages = object.GetPages();
        // Old pages are dropped and the owner key is set before the load, since the page query
        // selects by that key.
        pages.Clear();
        pages.SetOwnerKey(object.GetKey());
        return Load(&pages);
    };
    return QVXLoadProtocol::LoadObjectWhere(*this, m_patientDatabase.get(), !report->GetName().empty(),
                                            *report, load);
}

// Fills name and key only; footer setting, headers and pages are left alone. The name is enough to
// load the full report afterwards.
DS_LOAD_RETURN QVXDataStore::Load(QVXReportCollection* reports) const
{
    if (reports == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXReport> load;
    load.sql = "SELECT * FROM Report" + OrderByName(*this, "ReportName", reports->GetSort().IsDescending());
    load.readRow = [](const QVXDbRow& row, QVXReport& report)
    {
        report.SetName(row.ReadText("ReportName"));
        report.GetKey().SetKey(row.ReadText("ReportGUID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *reports, load);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXReportPagesCollection* pages) const
{
    if (pages == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXReportPage> load;
    // The page ID settles ties between equal indexes: pages with IDs 7, 8, 9 and indexes 1, 0, 1
    // load in the order 8, 7, 9.
    load.sql = "SELECT * FROM ReportPage WHERE ReportGUID = ? ORDER BY ReportPageIndex, ReportPageID";
    load.parameters = {QVXKeyValue(pages->GetOwnerKey(), QVXKeyKind::GUID)};
    load.needsOwnerKey = true;
    load.readRow = [](const QVXDbRow& row, QVXReportPage& page)
    {
        page.GetConfig().GetKey().SetKey(row.ReadText("ConfigGUID"));
        page.SetPageIndex(row.ReadInt32("ReportPageIndex"));
        page.GetKey().SetKey(row.ReadInt32("ReportPageID"));
    };
    // A page whose layout is gone keeps only the layout's key.
    load.loadMembers = [this](QVXReportPage& page)
    {
        // The result is ignored on purpose. Returning it would report a missing layout as a
        // failure of the page itself.
        Load(&page.GetConfig());
        return DS_LOAD_SUCCESS;
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *pages, load);
}

// Writes the report row and its page rows. Headers and layouts are saved by key only, so changes
// inside them have to be stored separately.
DS_STORE_RETURN QVXDataStore::Store(QVXReport* report) const
{
    if (!CanStore(*this, report, "Report object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *m_patientDatabase;

    QVXChildRowsStore<QVXReportPage> pages;
    pages.table = "ReportPage";
    pages.keyColumn = "ReportPageID";
    pages.ownerColumn = "ReportGUID";
    pages.key = [](QVXReportPage& page) -> QVXStoreKey& { return page.GetKey(); };
    // The index comes from the page itself, unlike header fields, which are numbered while being
    // written. Moving a page within the collection has no effect on its stored index until
    // SetPageIndex is called.
    pages.writeRow = [](QVXRecordset& row, const QVXReportPage& page)
    {
        row.SetInt32("ReportPageIndex", page.GetPageIndex());
        row.SetText("ConfigGUID", page.GetConfig().GetKey().GetKey());
    };
    pages.missingItemMessage = "ReportPage object does not exist.";

    QVXObjectStore<QVXReport> description;
    description.table = "Report";
    description.keyColumn = "ReportGUID";
    description.notFoundCode = DS_STORE_REPORT_NOT_FOUND;
    description.key = [](QVXReport& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = [](QVXRecordset& row, const QVXReport& object)
    {
        row.SetText("ReportName", object.GetName());
        row.SetInt32("DrawFooter", object.GetDrawFooter() ? 1 : 0);
        // A report without a header gets NULL here, which ReadHeaderKey turns back into a cleared
        // header on load.
        row.SetValue("HeaderGUID", QVXDbValue::TextOrNull(object.GetHeader().GetKey().GetKey()));
        row.SetValue("SubHeaderGUID", QVXDbValue::TextOrNull(object.GetSubHeader().GetKey().GetKey()));
    };
    description.passKeyToMembers = [](QVXReport& object) { object.GetPages().SetOwnerKey(object.GetKey()); };
    description.storeChildren = [&database, &pages](QVXReport& object, QVXChildStoreFailure& failure) {
        return QVXStoreProtocol::StoreChildRows(database, object.GetPages(), object.GetKey(), pages, failure);
    };
    description.stampTables = {"Report", "ReportPage"};
    return QVXStoreProtocol::StoreObject(*this, database, *report, description);
}

// Deletes by key, so the report must carry its GUID; a name alone is not enough. Delete, table
// stamps and commit form one chain in which a failing step skips the rest. The object passed in is
// left unchanged.
bool QVXDataStore::DeleteReport(QVXReport* report) const
{
    if (!m_opened || !m_patientDatabase)
    {
        QVX_DATASTORE_REPORT("Data Store not open.");
        return false;
    }
    if (report == nullptr)
    {
        QVX_DATASTORE_REPORT("Report object does not exist.");
        return false;
    }
    QVXDbConnection& database = *m_patientDatabase;
    QVXDbTransaction transaction(database);
    // Its pages go with it.
    const bool deleted = transaction.IsActive() &&
                         database.Execute("DELETE FROM Report WHERE ReportGUID = ?",
                                          {QVXKeyValue(report->GetKey(), QVXKeyKind::GUID)}) &&
                         StampTables(database, {"Report", "ReportPage"}) && transaction.Commit();
    if (!deleted)
    {
        // The error text is copied before the rollback, because the rollback also works on this
        // connection and could replace the last error.
        const std::string problem = database.GetLastError();
        transaction.Rollback();
        ReportDatabaseError(problem);
    }
    return deleted;
}

// Chooses between two sources as a whole and never merges them. A doctor with a single statement
// of type 0 gets just that one for type 0, but still gets the defaults for type 1 if he has none
// there.
DS_LOAD_RETURN QVXDataStore::Load(QVXConsultStatementCollection* statements) const
{
    if (statements == nullptr)
        return DS_LOAD_FAILURE;
    // The order matters: the values fill the placeholders of the query below from left to right.
    // The same list serves both the check for rows and the load itself.
    const std::vector<QVXDbValue> doctor = {QVXDbValue::TextOrNull(statements->GetDoctorIDNum()),
                                            QVXDbValue::Int32(ConsultType(*statements))};
    const std::string own = "SELECT * FROM Dictionary WHERE DoctorIDNum = ? AND ConsultType = ?";
    if (AnyRow(own, doctor, false))
    {
        QVXCollectionLoad<QVXConsultStatement> load;
        load.sql = own + " ORDER BY StatementNum, DictionaryID";
        load.parameters = doctor;
        load.readRow = [](const QVXDbRow& row, QVXConsultStatement& statement)
        {
            statement.SetStatement(row.ReadText("Statement"));
            statement.SetStatementNum(row.ReadInt16("StatementNum"));
            statement.GetKey().SetKey(row.ReadInt32("DictionaryID"));
        };
        return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *statements, load);
    }
    // A doctor without statements of his own gets the default ones, keyed
    // by their position.
    int32_t position = 0;
    QVXCollectionLoad<QVXConsultStatement> load;
    load.sql =
        "SELECT * FROM DefaultDictionary WHERE ConsultType = ? ORDER BY StatementNum, DefaultDictionaryID";
    load.parameters = {QVXDbValue::Int32(ConsultType(*statements))};
    load.readRow = [&position](const QVXDbRow& row, QVXConsultStatement& statement)
    {
        statement.SetStatement(row.ReadText("Statement"));
        statement.SetStatementNum(row.ReadInt32("StatementNum"));
        // Counting starts at 1, so the keys run 1, 2, 3. They are places in the list and not
        // DictionaryID values, unlike the keys set in the branch above.
        statement.GetKey().SetKey(++position);
    };
    return QVXLoadProtocol::LoadCollection(*this, m_patientDatabase.get(), *statements, load);
}

// Saves the statements of one doctor and one consult type. The two owner columns are the ones Load
// filters on, which keeps other doctors' rows and the other type apart.
DS_STORE_RETURN QVXDataStore::Store(QVXConsultStatementCollection* statements) const
{
    if (!CanStore(*this, statements, "Collection object does not exist.", nullptr))
        return DS_STORE_FAILURE;
    const std::string doctor = statements->GetDoctorIDNum();
    const int32_t consultType = ConsultType(*statements);
    QVXTableRowsStore<QVXConsultStatement> description;
    description.table = "Dictionary";
    description.keyColumn = "DictionaryID";
    description.owners = {{"DoctorIDNum", QVXDbValue::TextOrNull(doctor)},
                          {"ConsultType", QVXDbValue::Int32(consultType)}};
    // The statements are numbered by their position.
    description.writeRow =
        [doctor, consultType](QVXRecordset& row, const QVXConsultStatement& statement, int index)
    {
        // The number is derived from the place in the collection, so index 0 is stored as 1 and
        // index 2 as 3. The statement's own StatementNum is not consulted; reordering the
        // collection is what changes the order seen on the next load.
        row.SetText("Statement", statement.GetStatement());
        row.SetInt32("StatementNum", index + 1);
        row.SetText("DoctorIDNum", doctor);
        row.SetInt32("ConsultType", consultType);
    };
    description.missingItemMessage = "Collection object does not exist.";
    description.stampTables = {"Dictionary"};
    return QVXStoreProtocol::StoreTableRows(*this, *m_patientDatabase, *statements, description);
}
