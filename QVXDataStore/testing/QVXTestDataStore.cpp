/*
 * Prepares the settings and databases a data store needs on either backend, and removes them after
 * the test. On SQLite, ready-made files are copied into the data folder; on PostgreSQL, the
 * settings are pointed at a prefix and one database is created for each suffix. The settings have
 * to be in place before the store opens, since it reads them then.
 */
#include "QVXTestDataStore.h"

#include "QVXTestDatabasePool.h"

#include <algorithm>

namespace
{
bool Wanted(const std::vector<std::string>& suffixes, const char* suffix)
{
    return std::find(suffixes.begin(), suffixes.end(), suffix) != suffixes.end();
}
} // namespace

QVXDataStoreTest::QVXDataStoreTest()
{
    // The data store's databases are named after this test; none of the
    // base's own is needed.
    m_ownDatabase = false;
}

void QVXDataStoreTest::SetUp()
{
    QVXBackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Made before any database, because DataFolder() reads its path from this object.
    m_settings = std::make_unique<QVXFreshSettings>();
    if (Backend() != QVXDbBackend::PostgreSQL)
    {
        // SQLite without laid databases gets no files at all from SetUp.
        if (!m_laidDatabases)
            return;
        std::string problem;
        if (Wanted(m_sharedDatabases, "dbase"))
        {
            ASSERT_TRUE(
                QVXCopyTestDatabaseFile(QVXTestDatabaseKind::Patient, DataFolder(), "QVXDBase", problem))
                << problem;
        }
        if (Wanted(m_sharedDatabases, "audit"))
        {
            ASSERT_TRUE(
                QVXCopyTestDatabaseFile(QVXTestDatabaseKind::Audit, DataFolder(), "QVXAudit", problem))
                << problem;
        }
        return;
    }
    // The test's own database name is unique on the server; its shared
    // databases take it as their prefix.
    m_prefix = Settings().databaseName + "_";
    // With the test name qvx_test_812_3 the prefix is "qvx_test_812_3_", and the patient database
    // becomes "qvx_test_812_3_dbase".
    PutSetting(commonKey, "bSharedDatabaseValid", QVXSettingsValue::DWord(1));
    PutSetting(dataStoreKey, "strSharedDatabasePrefix", QVXSettingsValue::String(m_prefix));
    for (const std::string& suffix : m_sharedDatabases)
        CreateSharedDatabase(suffix);
}

void QVXDataStoreTest::TearDown()
{
    // The store is closed first because PostgreSQL refuses to drop a database that still has
    // connections. Google Test also calls TearDown after a failed or skipped SetUp, so the list
    // may be short or empty here.
    m_dataStore.Close();
    for (const std::string& name : m_createdDatabases)
        QVXDropTestDatabase(name);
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
    QVXTestDatabaseKind kind = QVXTestDatabaseKind::Empty;
    // A suffix other than these three gets an empty database even when laid ones are asked for.
    if (m_laidDatabases)
        kind = suffix == "dbase"   ? QVXTestDatabaseKind::Patient
               : suffix == "audit" ? QVXTestDatabaseKind::Audit
               : suffix == "query" ? QVXTestDatabaseKind::Query
                                   : QVXTestDatabaseKind::Empty;
    std::string problem;
    ASSERT_TRUE(QVXCreateTestDatabase(kind, name, problem)) << problem;
    // Recorded only after creation succeeded, so TearDown drops just what this test made.
    m_createdDatabases.push_back(name);
}

QVXDbConnectionSettings QVXDataStoreTest::LocalDatabase(const std::string& fileName) const
{
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::SQLite;
    settings.folder = DataFolder();
    settings.databaseName = fileName;
    // Looking in from outside must not create the file, or a test could mistake it for one made by
    // the store.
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
    // The local name has to match the file name that SetUp copies to.
    return Backend() == QVXDbBackend::PostgreSQL ? SharedDatabase("dbase") : LocalDatabase("QVXDBase");
}

void QVXDataStoreTest::OpenPatientDatabase()
{
    ASSERT_EQ(m_dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << m_dataStore.GetLastError();
}
