/*
 * Ties the settings and the data store to the program's run. InitInstance loads the settings and
 * ExitInstance stores them, while OpenDataStore and CloseDataStore bracket a single operation in
 * between.
 */
#include "CStravoToolsApp.h"

#include "CStravoToolsStrings.h"

#include "QVXUIHooks.h"

CStravoToolsApp::CStravoToolsApp() = default;

CStravoToolsApp::~CStravoToolsApp()
{
    m_dataStore.Close();
}

void CStravoToolsApp::InitInstance()
{
    m_settings.Load();
    m_started = true;
}

void CStravoToolsApp::ExitInstance()
{
    m_dataStore.Close();
    // Settings that were not loaded are not stored, so defaults cannot overwrite the saved ones; a
    // second call stores nothing.
    if (m_started)
        m_settings.Store();
    m_started = false;
}

bool CStravoToolsApp::OpenDataStore()
{
    switch (m_dataStore.OpenPatientDatabase())
    {
    case DS_OPEN_SUCCESS:
        return true;
    case DS_OPEN_INVALID_VERSION:
        QVXMessageBox(IDS_WRONG_VERSION, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    default:
        QVXMessageBox(IDS_CANT_OPEN, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
}

void CStravoToolsApp::CloseDataStore()
{
    m_dataStore.Close();
}
