#pragma once

// Helpers that the data store's load and store files share.

#include "QVXDataStore.h"
#include "QVXDataStoreReport.h"
#include "QVXDbDialect.h"

#include <string>

class QVXSite;

// The dialect of the patient database; SQLite's while none is open (the
// statement then fails as not open).
inline QVXDbDialect PatientDialect(const QVXDataStore& store)
{
    const QVXDbConnection* database = store.GetPatientDatabase();
    return QVXDbDialect(database != nullptr ? database->GetBackend() : QVXDbBackend::SQLite);
}

// ORDER BY terms for a name or description, letter case aside.
inline std::string OrderByName(const QVXDataStore& store, const std::string& column, bool descending)
{
    return " ORDER BY " + PatientDialect(store).OrderIgnoringCase(column, descending);
}

inline const char* Direction(bool descending)
{
    return descending ? " DESC" : " ASC";
}

// The preconditions of a store: the object is there and the patient
// database is open. A broken one is reported with the store's own message;
// a store that names none for the database still never runs without one.
inline bool CanStore(const QVXDataStore& store, const void* object, const char* noObject, const char* notOpen)
{
    if (object == nullptr)
    {
        QVX_DATASTORE_REPORT("%s", noObject);
        return false;
    }
    if (!store.IsOpened() || store.GetPatientDatabase() == nullptr)
    {
        QVX_DATASTORE_REPORT("%s", notOpen != nullptr ? notOpen : "The database is not open.");
        return false;
    }
    return true;
}

// The site's texts from a Site row.
void ReadSite(const QVXDbRow& row, QVXSite& site);
