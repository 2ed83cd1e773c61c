#pragma once

#include "QVXRegistry.h"
#include "QVXSettingsKey.h"

#include <string>

// The data store's settings: every Common and HIS setting of the base, and
// the subkey "DataStore" below the suite's root key, which says where the
// shared databases are. A shared database is reached without a password
// setting: the password comes from the user's password file or the server's
// own authentication.
class QVXDataStoreRegistry : public QVXRegistry
{
public:
    QVXDataStoreRegistry();
    QVXDataStoreRegistry(const QVXDataStoreRegistry& other);
    QVXDataStoreRegistry& operator=(const QVXDataStoreRegistry& other);
    ~QVXDataStoreRegistry() override;

    // Opens the keys, reads every value (a missing one is written back with
    // its default) and closes them again.
    void Load() override;
    // 0 before any Load, and 0 when the base refuses to store; otherwise
    // every value is written and the answer is 1.
    int Store() override;

    // DataStore: the shared database server. An empty host, a port of 0 and
    // an empty user leave the choice to the client library (PGHOST, PGPORT,
    // PGUSER). The shared databases are named by the prefix followed by
    // "dbase", "audit" and "query".
    std::string strSharedServerHost;
    int nSharedServerPort = 0;
    std::string strSharedDatabasePrefix;
    std::string strSharedServerUser;
    // Seconds after its holder's last renewal when a patient lock counts as
    // abandoned and another workstation may take it over.
    int nPatientLockTimeout = 600;

protected:
    // The base's keys, then "DataStore" under the root key.
    void Open() override;
    void Close() override;

private:
    void LoadDataStore();
    void StoreDataStore();

    QVXSettingsKey m_dataStoreKey;
};
