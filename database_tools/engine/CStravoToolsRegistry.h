#pragma once

#include "QVXDataStoreRegistry.h"

#include <string>

// The database tools' settings: the data store's, and under the key
// "StravoTools" one subkey per dialog with its column widths, sort state,
// folders and choices. Loaded once at start, stored once at a normal end.
class CStravoToolsRegistry : public QVXDataStoreRegistry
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
    std::string strImportPath;
    std::string strExportPath;
    int bDeletePatient = 0;
    int nBackupSelection = 0;
    std::string strBackupPath;
    int nRestoreMethod = 0;
    std::string strRestorePath;

    // Defaults of the folders: "Export Files/" and "Backup/" in the data
    // home, where the program may write (the program folder may be read-only).
    static std::string DefaultExportFolder();
    static std::string DefaultBackupFolder();

protected:
    void Open() override;
    void Close() override;

private:
    void LoadList(const QVXSettingsKey& key, ListSettings& list, const char* const widthNames[5]);
    void StoreList(const QVXSettingsKey& key, const ListSettings& list, const char* const widthNames[5]);
    // A folder read from the settings gets a trailing "/"; unreadable, the
    // default (created, one level), written at the next Store.
    std::string LoadFolder(const QVXSettingsKey& key, const char* name, const std::string& defaultFolder);

    QVXSettingsKey m_toolsKey;
    QVXSettingsKey m_deleteKey;
    QVXSettingsKey m_importKey;
    QVXSettingsKey m_exportKey;
    QVXSettingsKey m_backupKey;
    QVXSettingsKey m_restoreKey;
};
