#pragma once

#include <string>

class QVXDataStoreRegistry;
struct QVXDbConnectionSettings;

// Where an open under these settings finds the patient database: the SQLite
// file of the local folder, or the database of the shared PostgreSQL server
// when the settings call it valid. False, with the problem, when the
// settings name no usable database.
bool QVXDescribePatientDatabase(const QVXDataStoreRegistry& settings, QVXDbConnectionSettings& database,
                                std::string& problem);
