#pragma once

#include "QVXDataStoreRegistry.h"
#include "QVXDataStoreResults.h"
#include "QVXDbConnection.h"

#include <functional>
#include <memory>
#include <string>

class QVXAlarmSet;
class QVXAlarmSetsCollection;
class QVXAlarmsCollection;
struct QVXDbConnectionSettings;
struct QVXDataStoreDatabaseName;

// The one gate between the programs and their databases. One object holds
// one open database: the patient database (or a study's), the audit
// database or the query database. Local databases are SQLite files in the
// folder of the settings; shared ones are on a PostgreSQL server (the query
// database exists only there). Loads and stores work on objects the caller
// owns; nothing of them is kept between calls.
//
// Nothing throws out of it. A database error during a load gives the load's
// failure result; during a store it rolls the store back and gives
// DS_STORE_FAILURE with the caller's object as it was. Either way the
// backend's message goes to the assertion reporter and is kept for
// GetLastError.
class QVXDataStore
{
public:
    QVXDataStore();
    ~QVXDataStore();
    QVXDataStore(const QVXDataStore&) = delete;
    QVXDataStore& operator=(const QVXDataStore&) = delete;

    bool IsOpened() const { return m_opened; }
    // Null while closed.
    QVXDbConnection* GetPatientDatabase() const { return m_patientDatabase.get(); }
    QVXDbConnection* GetAuditDatabase() const { return m_auditDatabase.get(); }
    QVXDbConnection* GetQueryDatabase() const { return m_queryDatabase.get(); }

    // Asked after a failed attempt to open a patient database: 0 gives up,
    // 1 closes everything and tries again, 2 tries again at once (patient
    // database only). Empty: no second attempt.
    void SetDBSwitchFunction(std::function<int()> switchFunction);

    // A missing local database is created with the newest schema; any
    // database is brought up to the newest schema revision before its
    // version is checked. An object already open opens nothing else.
    DS_OPEN_RETURN OpenPatientDatabase();
    DS_OPEN_RETURN OpenStudyPatientDatabase();
    DS_OPEN_RETURN OpenAuditDatabase();
    DS_OPEN_RETURN OpenStudyAuditDatabase();
    DS_OPEN_RETURN OpenQueryDatabase();
    void Close();

    // The message of the last failed open or database error; it stays until
    // the next one.
    const std::string& GetLastError() const { return m_lastError; }

    // Alarm sets and their alarms, on the patient database.
    DS_LOAD_RETURN Load(QVXAlarmsCollection* alarms) const;
    DS_LOAD_RETURN Load(QVXAlarmSetsCollection* alarmSets) const;
    DS_LOAD_RETURN Load(QVXAlarmSet* alarmSet) const;
    DS_STORE_RETURN Store(QVXAlarmSet* alarmSet) const;

protected:
    bool IsValidPatientDatabaseVersion() const;
    bool IsValidAuditDatabaseVersion() const;
    bool IsValidQueryDatabaseVersion() const;

private:
    friend class QVXLoadProtocol;
    friend class QVXStoreProtocol;

    // Connects the database and brings its schema up to date; the problem
    // is kept for GetLastError.
    bool Connect(QVXDbConnection& database, bool shared, const QVXDataStoreDatabaseName& name);
    bool DescribeDatabase(bool shared, const QVXDataStoreDatabaseName& name,
                          QVXDbConnectionSettings& settings, std::string& problem) const;
    void ShowOpenFailure() const;
    void ChooseServer(bool shared);
    void ReportDatabaseError(const std::string& message) const;

    std::function<int()> m_switchFunction;
    bool m_opened = false;
    std::string m_serverName;
    std::string m_instanceName;
    std::unique_ptr<QVXDbConnection> m_auditDatabase;
    std::unique_ptr<QVXDbConnection> m_patientDatabase;
    std::unique_ptr<QVXDbConnection> m_queryDatabase;
    QVXDataStoreRegistry m_settings;
    mutable std::string m_lastError;
};
