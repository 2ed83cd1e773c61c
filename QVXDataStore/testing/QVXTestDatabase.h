#pragma once

#include "QVXDbConnection.h"
#include "QVXDbConnectionSettings.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// A fresh, empty database for one test: a file in a scratch folder for
// SQLite, a database of its own on the test server for PostgreSQL (dropped
// again afterwards). The server comes from PGHOST, PGPORT, PGUSER and
// PGDATABASE, the password from PGPASSWORD or PGPASSFILE, as
// scripts/with-postgres sets them.
class QVXTestDatabase
{
public:
    // Without create, PostgreSQL only names a database and checks that the
    // server answers.
    explicit QVXTestDatabase(QVXDbBackend backend, bool create = true);
    ~QVXTestDatabase();
    QVXTestDatabase(const QVXTestDatabase&) = delete;
    QVXTestDatabase& operator=(const QVXTestDatabase&) = delete;

    // False when it could not be made; Problem() says why.
    bool IsAvailable() const { return m_available; }
    const std::string& Problem() const { return m_problem; }
    const QVXDbConnectionSettings& Settings() const { return m_settings; }

private:
    QVXDbConnectionSettings m_settings;
    std::unique_ptr<QVXTestFolder> m_folder;
    bool m_available = false;
    bool m_created = false;
    std::string m_problem;
};

// The test server's settings for its own maintenance database.
QVXDbConnectionSettings QVXPostgreSQLTestServerSettings();
// Whether the server answers; asked once per run.
bool QVXPostgreSQLTestServerReachable(std::string& problem);
// CI=true: a missing server is a failure there, not a skip.
bool QVXRunningUnderCI();

// Runs each test on both backends: instantiate a fixture derived from this
// with QVX_INSTANTIATE_BACKEND_TESTS. Without a PostgreSQL server, its
// cases are skipped with a message, or fail under CI.
class QVXBackendTest : public testing::TestWithParam<QVXDbBackend>
{
protected:
    void SetUp() override;
    QVXDbBackend Backend() const { return GetParam(); }
    const QVXDbConnectionSettings& Settings() const { return m_database->Settings(); }
    // Opens a connection to this test's database (and fails the test when
    // it cannot).
    void OpenConnection(QVXDbConnection& connection) const;

    std::unique_ptr<QVXTestDatabase> m_database;
    // False where a fixture makes databases of its own.
    bool m_ownDatabase = true;
};

std::string QVXBackendName(const testing::TestParamInfo<QVXDbBackend>& info);
void PrintTo(QVXDbBackend backend, std::ostream* out);

#define QVX_INSTANTIATE_BACKEND_TESTS(Fixture)                                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Backends, Fixture, testing::Values(QVXDbBackend::SQLite, QVXDbBackend::PostgreSQL), QVXBackendName)
