#include "QVXTestDataStore.h"

void QVXDataStoreTest::SetUp()
{
    QVXBackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    m_settings = std::make_unique<QVXFreshSettings>();
    if (Backend() != QVXDbBackend::PostgreSQL)
        return;
    // The test's own database name is unique on the server; its shared
    // databases take it as their prefix.
    m_prefix = Settings().databaseName + "_";
    PutSetting(commonKey, "bSharedDatabaseValid", QVXSettingsValue::DWord(1));
    PutSetting(dataStoreKey, "strSharedDatabasePrefix", QVXSettingsValue::String(m_prefix));
    for (const char* suffix : {"dbase", "audit", "query"})
        CreateSharedDatabase(suffix);
}

void QVXDataStoreTest::TearDown()
{
    m_dataStore.Close();
    if (!m_createdDatabases.empty())
    {
        QVXDbConnection server;
        if (server.Open(QVXPostgreSQLTestServerSettings()))
        {
            for (const std::string& name : m_createdDatabases)
                server.ExecuteScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        }
    }
    m_settings.reset();
    QVXBackendTest::TearDown();
}

void QVXDataStoreTest::PutSetting(const char* key, const std::string& name, const QVXSettingsValue& value)
{
    ASSERT_TRUE(QVXMachineSettings()->SetValue(key, name, value));
}

void QVXDataStoreTest::CreateSharedDatabase(const std::string& suffix)
{
    const std::string name = m_prefix + suffix;
    ASSERT_TRUE(IsValidDatabaseName(name)) << name;
    QVXDbConnection server;
    ASSERT_TRUE(server.Open(QVXPostgreSQLTestServerSettings())) << server.GetLastError();
    ASSERT_TRUE(server.ExecuteScript("CREATE DATABASE " + name)) << server.GetLastError();
    m_createdDatabases.push_back(name);
}

QVXDbConnectionSettings QVXDataStoreTest::LocalDatabase(const std::string& fileName) const
{
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::SQLite;
    settings.folder = DataFolder();
    settings.databaseName = fileName;
    settings.createIfMissing = false;
    return settings;
}

QVXDbConnectionSettings QVXDataStoreTest::SharedDatabase(const std::string& suffix) const
{
    QVXDbConnectionSettings settings = QVXPostgreSQLTestServerSettings();
    settings.databaseName = m_prefix + suffix;
    return settings;
}

QVXDbConnectionSettings QVXDataStoreTest::PatientDatabase() const
{
    return Backend() == QVXDbBackend::PostgreSQL ? SharedDatabase("dbase") : LocalDatabase("QVXDBase");
}

void QVXDataStoreTest::OpenPatientDatabase()
{
    ASSERT_EQ(m_dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << m_dataStore.GetLastError();
}
