/*
 * Reads and writes the data store's settings in a subkey of the suite's root key, together with
 * the base's settings. Load and Store both open the keys, let the base do its part, handle the
 * subkey's values and close the keys again.
 */
#include "QVXDataStoreRegistry.h"

#include "QVXSettingsHive.h"

namespace
{
const char* const dataStoreKeyName = "DataStore";
const char* const defaultDatabasePrefix = "qvx";
} // namespace

QVXDataStoreRegistry::QVXDataStoreRegistry() = default;

QVXDataStoreRegistry::QVXDataStoreRegistry(const QVXDataStoreRegistry& other) = default;

QVXDataStoreRegistry& QVXDataStoreRegistry::operator=(const QVXDataStoreRegistry& other) = default;

QVXDataStoreRegistry::~QVXDataStoreRegistry() = default;

void QVXDataStoreRegistry::Open()
{
    QVXRegistry::Open();
    // The base must be open first, since the subkey is created below its root key.
    m_dataStoreKey = RootKey().CreateSubKey(dataStoreKeyName);
}

void QVXDataStoreRegistry::Close()
{
    // Closed in the reverse order of opening, the subkey before its parent.
    m_dataStoreKey.Close();
    QVXRegistry::Close();
}

void QVXDataStoreRegistry::Load()
{
    Open();
    {
        // The inner scope ends the batch before Close runs.
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        QVXRegistry::Load();
        LoadDataStore();
    }
    Close();
}

void QVXDataStoreRegistry::LoadDataStore()
{
    strSharedServerHost = RegReadString(m_dataStoreKey, "strSharedServerHost", "");
    nSharedServerPort = RegReadInt(m_dataStoreKey, "nSharedServerPort", 0);
    // With the default prefix the shared databases are qvxdbase, qvxaudit and qvxquery.
    strSharedDatabasePrefix = RegReadString(m_dataStoreKey, "strSharedDatabasePrefix", defaultDatabasePrefix);
    strSharedServerUser = RegReadString(m_dataStoreKey, "strSharedServerUser", "");
    nPatientLockTimeout = RegReadInt(m_dataStoreKey, "nPatientLockTimeout", 600);
}

int QVXDataStoreRegistry::Store()
{
    if (!IsLoaded())
        return 0;
    Open();
    // The base may ask the user first, so it takes its own batch.
    int stored = QVXRegistry::Store();
    // A 0 from the base skips these values too, but the keys are still closed.
    if (stored != 0)
        StoreDataStore();
    Close();
    return stored;
}

void QVXDataStoreRegistry::StoreDataStore()
{
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    RegWriteString(m_dataStoreKey, "strSharedServerHost", strSharedServerHost);
    RegWriteInt(m_dataStoreKey, "nSharedServerPort", nSharedServerPort);
    RegWriteString(m_dataStoreKey, "strSharedDatabasePrefix", strSharedDatabasePrefix);
    RegWriteString(m_dataStoreKey, "strSharedServerUser", strSharedServerUser);
    RegWriteInt(m_dataStoreKey, "nPatientLockTimeout", nPatientLockTimeout);
}
