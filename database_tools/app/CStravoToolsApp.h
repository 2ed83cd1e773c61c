#pragma once

#include "CStravoToolsRegistry.h"

#include "QVXDataStore.h"

// The database tools' application object: the settings, loaded at start
// and stored at a normal end, and the data store, open only for the length
// of one operation.
class CStravoToolsApp
{
public:
    CStravoToolsApp();
    ~CStravoToolsApp();
    CStravoToolsApp(const CStravoToolsApp&) = delete;
    CStravoToolsApp& operator=(const CStravoToolsApp&) = delete;

    void InitInstance();
    // Stores the settings.
    void ExitInstance();

    // Opens the patient database; says why when it cannot.
    bool OpenDataStore();
    void CloseDataStore();

    QVXDataStore& GetDataStore() { return m_dataStore; }
    CStravoToolsRegistry& GetSettings() { return m_settings; }

private:
    QVXDataStore m_dataStore;
    CStravoToolsRegistry m_settings;
    bool m_started = false;
};
