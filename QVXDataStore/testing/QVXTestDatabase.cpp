/*
 * Names, creates and drops the database of a single test, and decides what happens when no
 * PostgreSQL server answers. The fixture's SetUp builds a database object for the current backend;
 * its constructor either becomes available or keeps the reason, which SetUp turns into a skip or a
 * failure.
 */
#include "QVXTestDatabase.h"

#include "QVXTestDatabasePool.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace
{
// Keeps names apart within a process, as the process id does between processes running at once:
// process 812 starts with qvx_test_812_0.
std::atomic<int> databaseCounter{0};

std::string Environment(const char* name)
{
    // An unset variable gives null, from which a std::string must not be built; it reads the same
    // as an empty one.
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}
} // namespace

QVXDbConnectionSettings QVXPostgreSQLTestServerSettings()
{
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::PostgreSQL;
    settings.host = Environment("PGHOST");
    std::string port = Environment("PGPORT");
    settings.port = static_cast<uint16_t>(port.empty() ? 0 : atoi(port.c_str()));
    settings.user = Environment("PGUSER");
    settings.databaseName = Environment("PGDATABASE");
    if (settings.databaseName.empty())
        settings.databaseName = "postgres";
    settings.connectTimeoutSeconds = 5;
    return settings;
}

bool QVXPostgreSQLTestServerReachable(std::string& problem)
{
    // The static is initialised by the first call, and later calls reuse its result, so a dead
    // server costs one connection attempt per run. An empty answer means success.
    static const std::string answer = []
    {
        QVXDbConnection connection;
        if (connection.Open(QVXPostgreSQLTestServerSettings()))
            return std::string();
        return connection.GetLastError();
    }();
    problem = answer;
    return answer.empty();
}

bool QVXRunningUnderCI()
{
    return Environment("CI") == "true";
}

QVXTestDatabase::QVXTestDatabase(QVXDbBackend backend, bool create)
{
    std::string name = "qvx_test_" + std::to_string(getpid()) + "_" + std::to_string(databaseCounter++);
    // No server is involved, so this is available at once and the create flag plays no part.
    if (backend == QVXDbBackend::SQLite)
    {
        m_folder = std::make_unique<QVXTestFolder>();
        m_settings.backend = QVXDbBackend::SQLite;
        m_settings.folder = m_folder->Path();
        m_settings.databaseName = name;
        m_available = true;
        return;
    }
    if (!QVXPostgreSQLTestServerReachable(m_problem))
        return;
    if (create && !QVXCreateTestDatabase(QVXTestDatabaseKind::Empty, name, m_problem))
        return;
    m_settings = QVXPostgreSQLTestServerSettings();
    m_settings.databaseName = name;
    // Without create the settings still carry the unique name, which a fixture can use as a
    // prefix, but the destructor has nothing to drop.
    m_created = create;
    m_available = true;
}

QVXTestDatabase::~QVXTestDatabase()
{
    if (m_created)
        QVXDropTestDatabase(m_settings.databaseName);
}

void QVXBackendTest::SetUp()
{
    // A derived fixture must set m_ownDatabase before this runs, for example in its constructor.
    m_database = std::make_unique<QVXTestDatabase>(GetParam(), m_ownDatabase);
    if (m_database->IsAvailable())
        return;
    std::string message = "No PostgreSQL server for the tests (" + m_database->Problem() +
                          "); run them through scripts/with-postgres.";
    // FAIL returns from SetUp, so the skip below is reached only outside CI.
    if (QVXRunningUnderCI())
        FAIL() << message;
    GTEST_SKIP() << message << " PostgreSQL cases skipped.";
}

void QVXBackendTest::OpenConnection(QVXDbConnection& connection) const
{
    ASSERT_TRUE(connection.Open(Settings())) << connection.GetLastError();
}

std::string QVXBackendName(const testing::TestParamInfo<QVXDbBackend>& info)
{
    return info.param == QVXDbBackend::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(QVXDbBackend backend, std::ostream* out)
{
    *out << (backend == QVXDbBackend::SQLite ? "SQLite" : "PostgreSQL");
}
