#pragma once

#include "QVXDataStoreRegistry.h"
#include "QVXStravoToolsFolders.h"

#include <string>

// The database tools' settings: the data store's, and under the key
// "StravoTools" one subkey per dialog with its column widths, sort state,
// folders and choices. Loaded once at start, stored once at a normal end.
// A default folder is made (one level) when the settings are loaded.
class CStravoToolsRegistry : public QVXDataStoreRegistry, public QVXStravoToolsFolders
{
public:
    CStravoToolsRegistry();
    ~CStravoToolsRegistry() override;

    void Load() override;
    // 0 when the base refuses (nothing of the tools is written then).
    int Store() override;

    // One list dialog's remembered grid.
    struct ListSettings
    {
        int nSortCol = 1;
        int nSortOrder = 1;
        int nWidths[5] = {1800, 1800, 1800, 1800, 1800};
    };

    ListSettings DeletePatientList;
    ListSettings Import;
    ListSettings Export;
    int bDeletePatient = 0;
    int nBackupSelection = 0;
    int nRestoreMethod = 0;

protected:
    void Open() override;
    void Close() override;

private:
    void LoadList(const QVXSettingsKey& key, ListSettings& list, const char* const widthNames[5]);
    void StoreList(const QVXSettingsKey& key, const ListSettings& list, const char* const widthNames[5]);

    QVXSettingsKey m_toolsKey;
    QVXSettingsKey m_deleteKey;
    QVXSettingsKey m_importKey;
    QVXSettingsKey m_exportKey;
    QVXSettingsKey m_backupKey;
    QVXSettingsKey m_restoreKey;
};
