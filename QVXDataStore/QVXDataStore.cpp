/*
 * Opens, checks and closes the patient, study, audit and query databases, as local SQLite files or
 * on a shared PostgreSQL server. An open turns the settings and a name entry into connection
 * settings, connects, applies pending schema revisions and then requires an exact version. Only
 * the patient and study opens show a failure to the user and can ask a switch function whether to
 * try again. One m_opened flag serves all the connections, Close drops them together, and
 * m_lastError keeps the reason of a failed connect.
 */
#include "QVXDataStore.h"
#include "QVXDescribePatientDatabase.h"

#include "QVXDataStoreReport.h"
#include "QVXDbConnectionSettings.h"
#include "QVXDbMigrations.h"
#include "QVXDbStatement.h"

#include "QVXFormat.h"
#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <algorithm>

// A database by its local file name and the suffix of its name on the
// shared server.
struct QVXDataStoreDatabaseName
{
    const char* fileName;
    const char* serverSuffix;
    QVXDbDatabaseKind kind;
};

namespace
{
const QVXDataStoreDatabaseName patientDatabase = {"QVXDBase", "dbase", QVXDbDatabaseKind::Patient};
// Has the same kind as the patient database, so it gets the same schema revisions; only the names
// differ.
const QVXDataStoreDatabaseName studyDatabase = {"QVXStudy", "study", QVXDbDatabaseKind::Patient};
const QVXDataStoreDatabaseName auditDatabase = {"QVXAudit", "audit", QVXDbDatabaseKind::Audit};
const QVXDataStoreDatabaseName queryDatabase = {"QVXQuery", "query", QVXDbDatabaseKind::Query};

const char* const localServerName = "(local)";
// The version checks compare for equality, so a newer database is refused just like an older one.
const int32_t patientDatabaseVersion = 600;
const int32_t auditDatabaseVersion = 500;
const int32_t queryDatabaseVersion = 500;
// The longest error text an open shows.
const size_t openMessageLimit = 255;

// Cut at a character boundary, never inside a UTF-8 sequence.
std::string Shortened(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character. With limit 255 and a two-byte character at
    // 254 and 255, end steps back to 254 and the whole character is dropped. The text is longer
    // than the limit here, so text[end] exists.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool HasVersionTable(QVXDbConnection& database)
{
    // COUNT(*) gives a row even for an empty table, so this tests that the table can be read, not
    // that it holds a version.
    QVXDbStatement probe(database, "SELECT COUNT(*) FROM Version");
    return probe.IsPrepared() && probe.Step() == QVXDbStepResult::Row;
}

bool HasPendingRevisions(QVXDbConnection& database, QVXDbDatabaseKind kind)
{
    std::vector<int> applied = GetAppliedSchemaRevisions(database);
    // A version table laid by someone else: the version check decides, and
    // the database is left as it is.
    if (applied.empty() && HasVersionTable(database))
        return false;
    // Compares revision by revision rather than by the highest number, so gaps are found: with 1
    // and 3 applied out of 1, 2 and 3, revision 2 is still pending.
    for (const QVXSchemaRevision& revision : GetSchemaRevisions(database.GetBackend(), kind))
    {
        if (std::find(applied.begin(), applied.end(), revision.revision) == applied.end())
            return true;
    }
    return false;
}

// Leaves the caller's pointer null, so a repeated call does nothing. A connection that never
// opened is freed without a Close.
void CloseDatabase(std::unique_ptr<QVXDbConnection>& database)
{
    if (!database)
        return;
    if (database->IsOpen())
        database->Close();
    database.reset();
}
// Where a database of the data store lives under the settings.
bool DescribeDatabaseOf(const QVXDataStoreRegistry& settings, bool shared,
                        const QVXDataStoreDatabaseName& name, QVXDbConnectionSettings& database,
                        std::string& problem)
{
    // Starts from defaults so that nothing from an earlier use remains. On failure the result may
    // be partly filled, and only the problem text counts.
    database = QVXDbConnectionSettings();
    if (!shared)
    {
        if (name.kind == QVXDbDatabaseKind::Query)
        {
            problem = "The query database exists only on a shared database server.";
            return false;
        }
        database.backend = QVXDbBackend::SQLite;
        // Settings not loaded yet stand for their default, the data folder.
        database.folder = settings.strLocalServerPath.empty() ? QVXDataHome() : settings.strLocalServerPath;
        database.databaseName = name.fileName;
        database.createIfMissing = true;
        return true;
    }
    database.backend = QVXDbBackend::PostgreSQL;
    database.host = settings.strSharedServerHost;
    // Must come before the cast to 16 bits, which would turn 70000 into 4464 without notice. Port
    // 0 passes.
    if (settings.nSharedServerPort < 0 || settings.nSharedServerPort > 65535)
    {
        problem = QVXFormat("Invalid shared server port: %d.", settings.nSharedServerPort);
        return false;
    }
    database.port = static_cast<uint16_t>(settings.nSharedServerPort);
    database.user = settings.strSharedServerUser;
    // The prefix is a setting, so the name is checked only once joined: a prefix "ward_" would
    // give "ward_dbase".
    database.databaseName = settings.strSharedDatabasePrefix + name.serverSuffix;
    if (!IsValidDatabaseName(database.databaseName))
    {
        problem = QVXFormat("Invalid shared database name \"%s\".", database.databaseName.c_str());
        return false;
    }
    return true;
}
} // namespace

QVXDataStore::QVXDataStore() = default;

QVXDataStore::~QVXDataStore()
{
    Close();
}

// The function is asked after a failed connect to the patient or study database. 0 gives up and 1
// closes everything and tries again; 2 tries again without closing and is accepted for the patient
// database only. Any other answer is reported and ends the open. Without a function the first
// failure is final.
void QVXDataStore::SetDBSwitchFunction(std::function<int()> switchFunction)
{
    m_switchFunction = std::move(switchFunction);
}

void QVXDataStore::SetNewVisitNameHook(std::function<void(std::string& name)> hook)
{
    m_newVisitNameHook = std::move(hook);
}

// Sets the names only; the connection is built from the host, port and folder settings in
// DescribeDatabaseOf. Call it after m_settings.Load, or the names come from an earlier load.
void QVXDataStore::ChooseServer(bool shared)
{
    m_serverName = shared ? m_settings.strSharedServerName : m_settings.strLocalServerName;
    m_instanceName = shared ? m_settings.strSharedServerInstanceName : m_settings.strLocalServerInstanceName;
}

bool QVXDataStore::DescribeDatabase(bool shared, const QVXDataStoreDatabaseName& name,
                                    QVXDbConnectionSettings& settings, std::string& problem) const
{
    return DescribeDatabaseOf(m_settings, shared, name, settings, problem);
}

// Describes the database OpenPatientDatabase would choose under these settings, without needing a
// data store or opening anything.
bool QVXDescribePatientDatabase(const QVXDataStoreRegistry& settings, QVXDbConnectionSettings& database,
                                std::string& problem)
{
    return DescribeDatabaseOf(settings, settings.bSharedDatabaseValid != 0, patientDatabase, database,
                              problem);
}

// On true the database is open with no known revision left to apply, or has a version table of its
// own that was left alone. The version itself is not checked here; each caller must do that next.
bool QVXDataStore::Connect(QVXDbConnection& database, bool shared, const QVXDataStoreDatabaseName& name)
{
    QVXDbConnectionSettings settings;
    std::string problem;
    if (!DescribeDatabase(shared, name, settings, problem))
    {
        m_lastError = problem;
        return false;
    }
    if (!database.Open(settings))
    {
        m_lastError = database.GetLastError();
        return false;
    }
    // A new local database is empty: the revisions lay its schema.
    if (HasPendingRevisions(database, name.kind) && !ApplySchemaRevisions(database, name.kind))
    {
        // Taken before Close, while the failed revision is still the connection's latest error.
        m_lastError = database.GetLastError();
        database.Close();
        return false;
    }
    return true;
}

void QVXDataStore::ShowOpenFailure() const
{
    QVXMessageBox(Shortened(m_lastError, openMessageLimit), QVX_MB_OK);
}

DS_OPEN_RETURN QVXDataStore::OpenPatientDatabase()
{
    if (m_opened)
    {
        if (!m_patientDatabase)
        {
            QVX_DATASTORE_REPORT("Patient database not initialized.");
            return DS_OPEN_FAILURE;
        }
        // An open store is reused only while its connection still stands; otherwise everything is
        // closed and opened anew.
        if (m_patientDatabase->IsConnected())
            return DS_OPEN_SUCCESS;
        Close();
    }
    bool giveUp = false;
    bool connected = false;
    for (;;)
    {
        // A break inside the switch below leaves only the switch, so giving up is noted in a flag
        // and acted on here, after the wait cursor has been turned off.
        if (giveUp)
        {
            Close();
            return DS_OPEN_FAILURE;
        }
        QVXShowWaitCursor(true);
        // Loaded on every round, so settings stored since the last attempt, such as a change from
        // shared to local, decide the next one.
        m_settings.Load();
        const bool shared = m_settings.bSharedDatabaseValid != 0;
        ChooseServer(shared);
        m_patientDatabase = std::make_unique<QVXDbConnection>();
        connected = Connect(*m_patientDatabase, shared, patientDatabase);
        if (!connected)
            ShowOpenFailure();
        if (connected || !m_switchFunction)
        {
            QVXShowWaitCursor(false);
            break;
        }
        const int answer = m_switchFunction();
        switch (answer)
        {
        case 0:
            giveUp = true;
            break;
        case 1:
            Close();
            break;
        // The next round replaces the patient connection anyway; unlike answer 1, this leaves the
        // audit and query connections alone.
        case 2:
            break;
        default:
            QVX_DATASTORE_REPORT("Invalid DB switch function: %d.", answer);
            giveUp = true;
            break;
        }
        QVXShowWaitCursor(false);
    }
    if (!connected)
    {
        Close();
        return DS_OPEN_FAILURE;
    }
    if (!IsValidPatientDatabaseVersion())
    {
        Close();
        return DS_OPEN_INVALID_VERSION;
    }
    m_opened = true;
    return DS_OPEN_SUCCESS;
}

// Uses the same m_patientDatabase member as OpenPatientDatabase, so one store holds either the
// patient database or a study's at a time.
DS_OPEN_RETURN QVXDataStore::OpenStudyPatientDatabase()
{
    if (m_opened)
    {
        if (!m_patientDatabase)
        {
            QVX_DATASTORE_REPORT("Patient database not initialized.");
            return DS_OPEN_FAILURE;
        }
        if (m_patientDatabase->IsOpen())
            return DS_OPEN_SUCCESS;
        Close();
    }
    // A study's database is always a local one; the settings stay as last
    // loaded.
    m_serverName = localServerName;
    m_instanceName = m_settings.strLocalServerInstanceName;
    m_patientDatabase = std::make_unique<QVXDbConnection>();
    for (;;)
    {
        if (Connect(*m_patientDatabase, false, studyDatabase))
            break;
        ShowOpenFailure();
        if (!m_switchFunction)
        {
            Close();
            return DS_OPEN_FAILURE;
        }
        const int answer = m_switchFunction();
        if (answer == 0)
        {
            Close();
            return DS_OPEN_FAILURE;
        }
        // Only 0 and 1 are answers here; 2 is reported and ends the open.
        if (answer != 1)
        {
            QVX_DATASTORE_REPORT("Invalid DB switch function: %d.", answer);
            Close();
            return DS_OPEN_FAILURE;
        }
        Close();
        // Close has reset the pointer that the next round dereferences, so a new connection object
        // is needed.
        m_patientDatabase = std::make_unique<QVXDbConnection>();
    }
    if (!IsValidPatientDatabaseVersion())
    {
        Close();
        return DS_OPEN_INVALID_VERSION;
    }
    m_opened = true;
    return DS_OPEN_SUCCESS;
}

DS_OPEN_RETURN QVXDataStore::OpenAuditDatabase()
{
    // Comes before the check of m_opened, so a call on an open store still refreshes the settings.
    m_settings.Load();
    if (m_opened)
        return DS_OPEN_SUCCESS;
    const bool shared = m_settings.bSharedDatabaseValid != 0;
    ChooseServer(shared);
    m_auditDatabase = std::make_unique<QVXDbConnection>();
    // Shows no message and asks no switch function; after a failure the caller finds the reason in
    // m_lastError.
    if (!Connect(*m_auditDatabase, shared, auditDatabase))
    {
        Close();
        return DS_OPEN_FAILURE;
    }
    if (!IsValidAuditDatabaseVersion())
    {
        Close();
        return DS_OPEN_INVALID_VERSION;
    }
    m_opened = true;
    return DS_OPEN_SUCCESS;
}

DS_OPEN_RETURN QVXDataStore::OpenStudyAuditDatabase()
{
    if (m_opened)
        return DS_OPEN_SUCCESS;
    m_serverName = localServerName;
    m_instanceName = m_settings.strLocalServerInstanceName;
    m_auditDatabase = std::make_unique<QVXDbConnection>();
    // Takes the ordinary audit entry, so this is the database OpenAuditDatabase uses when the
    // settings are local.
    if (!Connect(*m_auditDatabase, false, auditDatabase))
    {
        Close();
        return DS_OPEN_FAILURE;
    }
    if (!IsValidAuditDatabaseVersion())
    {
        Close();
        return DS_OPEN_INVALID_VERSION;
    }
    m_opened = true;
    return DS_OPEN_SUCCESS;
}

DS_OPEN_RETURN QVXDataStore::OpenQueryDatabase()
{
    m_settings.Load();
    if (m_opened)
        return DS_OPEN_SUCCESS;
    m_serverName = m_settings.strSharedServerName;
    m_instanceName = m_settings.strSharedServerInstanceName;
    // Always the shared server, wherever the patient database is; a cart
    // without one has no query database.
    if (m_settings.strSharedServerHost.empty() && m_settings.bSharedDatabaseValid == 0)
    {
        m_lastError = "The query database exists only on a shared database server.";
        return DS_OPEN_FAILURE;
    }
    m_queryDatabase = std::make_unique<QVXDbConnection>();
    if (!Connect(*m_queryDatabase, true, queryDatabase))
    {
        // Drops the query connection only, where the other opens call Close for all of them.
        CloseDatabase(m_queryDatabase);
        return DS_OPEN_FAILURE;
    }
    // A wrong version leaves the database open for the caller to inspect.
    if (!IsValidQueryDatabaseVersion())
        return DS_OPEN_INVALID_VERSION;
    // Not reached on a wrong version: m_opened then stays false although the connection is kept,
    // so the next call connects afresh.
    m_opened = true;
    return DS_OPEN_SUCCESS;
}

bool QVXDataStore::IsValidPatientDatabaseVersion() const
{
    if (!m_patientDatabase)
    {
        QVX_DATASTORE_REPORT("PatientDatabase object does not exist.");
        return false;
    }
    return m_patientDatabase->GetDatabaseVersion() == patientDatabaseVersion;
}

bool QVXDataStore::IsValidAuditDatabaseVersion() const
{
    if (!m_auditDatabase)
    {
        QVX_DATASTORE_REPORT("AuditDatabase object does not exist.");
        return false;
    }
    return m_auditDatabase->GetDatabaseVersion() == auditDatabaseVersion;
}

bool QVXDataStore::IsValidQueryDatabaseVersion() const
{
    if (!m_queryDatabase)
    {
        QVX_DATASTORE_REPORT("QueryDatabase object does not exist.");
        return false;
    }
    return m_queryDatabase->GetDatabaseVersion() == queryDatabaseVersion;
}

// Works in any state, so failure paths and the destructor can call it freely. It leaves
// m_lastError alone, which lets a caller read the reason after a failed open.
void QVXDataStore::Close()
{
    CloseDatabase(m_patientDatabase);
    CloseDatabase(m_auditDatabase);
    CloseDatabase(m_queryDatabase);
    m_opened = false;
}

void QVXDataStore::ReportDatabaseError(const std::string& message) const
{
    m_lastError = message;
    // The message goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    QVX_DATASTORE_REPORT("%s", message.c_str());
}

// Opens the local patient database on the caller's connection, even when the settings choose the
// shared server, and leaves the store's own connections and m_opened untouched. After false the
// connection may still be open, for instance on a wrong version; closing it is up to the caller.
bool QVXDataStore::OpenLocalCopy(QVXDbConnection& local) const
{
    QVXDbConnectionSettings settings;
    std::string problem;
    if (!DescribeDatabase(false, patientDatabase, settings, problem))
    {
        m_lastError = problem;
        return false;
    }
    // Revisions are applied only if the open succeeded, and either failure leaves its text in the
    // same connection.
    if (!local.Open(settings) || !ApplySchemaRevisions(local, QVXDbDatabaseKind::Patient))
    {
        m_lastError = local.GetLastError();
        return false;
    }
    if (local.GetDatabaseVersion() != patientDatabaseVersion)
    {
        m_lastError = "The local patient database has another version.";
        return false;
    }
    return true;
}
