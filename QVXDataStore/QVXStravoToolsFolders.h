#pragma once

#include "QVXSettingsKey.h"

#include <string>

// The folders of the database tools' dialogs, as their settings keep them:
// the tools read and store them, and every program that looks after the
// files kept there reads them the same way.
class QVXStravoToolsFolders
{
public:
    // The tools' key below the settings root, and the subkeys of the dialogs
    // that keep a folder.
    static constexpr const char* toolsKeyName = "StravoTools";
    static constexpr const char* importKeyName = "ImportDlg";
    static constexpr const char* exportKeyName = "ExportDlg";
    static constexpr const char* backupKeyName = "BackupDBDlg";
    static constexpr const char* restoreKeyName = "RestoreDBDlg";

    // Each ends in "/".
    std::string strImportPath;
    std::string strExportPath;
    std::string strBackupPath;
    std::string strRestorePath;

    // Reads each folder from its dialog's subkey of toolsKey: a chosen
    // folder, else the default. Through an invalid key, the defaults.
    void LoadFolders(const QVXSettingsKey& toolsKey);
    void StoreFolders(const QVXSettingsKey& toolsKey) const;

    // The folders the tools would use now, without making their keys.
    static QVXStravoToolsFolders Read();

    // Defaults of the folders: "Export Files/" and "Backup/" in the data
    // home, where the program may write (the program folder may be read-only).
    static std::string DefaultExportFolder();
    static std::string DefaultBackupFolder();
};
