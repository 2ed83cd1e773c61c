#pragma once

#include "QVXDataStore.h"
#include "QVXTestDatabase.h"

#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <memory>
#include <string>
#include <vector>

// A data store on one backend, on settings of its own: fresh settings whose
// local databases are files in a scratch data folder, and (PostgreSQL) a
// shared server whose databases are named by a prefix of this test, made
// by SetUp and dropped afterwards. The databases are empty unless a fixture
// asks for them laid with their schema. The data store itself is not open.
class QVXDataStoreTest : public QVXBackendTest
{
protected:
    QVXDataStoreTest();
    static constexpr const char* commonKey = "SoftWare\\Velorant\\Common";
    static constexpr const char* dataStoreKey = "SoftWare\\Velorant\\DataStore";

    void SetUp() override;
    void TearDown() override;

    // A setting the data store reads at its next open.
    static void PutSetting(const char* key, const std::string& name, const QVXSettingsValue& value);
    // Makes an empty database on the test server: the prefix of this test
    // followed by the suffix.
    void CreateSharedDatabase(const std::string& suffix);
    // How to reach a database of this test from outside the data store: a
    // local file of the data folder, or a shared database by its suffix.
    QVXDbConnectionSettings LocalDatabase(const std::string& fileName) const;
    QVXDbConnectionSettings SharedDatabase(const std::string& suffix) const;
    // The patient database as the data store opens it on this backend.
    QVXDbConnectionSettings PatientDatabase() const;
    // Opens the patient database and fails the test when it cannot.
    void OpenPatientDatabase();
    const std::string& DataFolder() const { return m_settings->Home(); }
    const std::string& SharedPrefix() const { return m_prefix; }

    std::unique_ptr<QVXFreshSettings> m_settings;
    std::string m_prefix;
    std::vector<std::string> m_createdDatabases;
    // The databases SetUp makes, by their suffix on the server (SQLite: the
    // patient and audit files, when laid).
    std::vector<std::string> m_sharedDatabases{"dbase", "audit", "query"};
    // True: made with the newest schema of their kind, as an open would lay
    // it; false: empty.
    bool m_laidDatabases = false;
    QVXDataStore m_dataStore;
};
