/*
 * Loads and stores four folder paths, each in a settings subkey of its own beneath a common tools
 * key. Read opens that key under the settings root and fills a fresh object through LoadFolders;
 * StoreFolders writes to the same subkeys and value names. The defaults are built from the data
 * home.
 */
#include "QVXStravoToolsFolders.h"

#include "QVXPaths.h"
#include "QVXRegistry.h"
#include "QVXSettingsHive.h"

namespace
{
const char* const settingsRootPath = "SoftWare\\Velorant";
const char* const importPathName = "import path";
const char* const exportPathName = "export path";
const char* const backupPathName = "backup path";
const char* const restorePathName = "restore path";

// Adds a missing final slash: "/data/in" becomes "/data/in/", while "/data/in/" comes back as it
// is. An empty string stays empty, since a slash alone would name the root folder.
std::string LoadFolder(const QVXSettingsKey& key, const char* name, const std::string& defaultFolder)
{
    const std::string folder = RegReadStringForStore(key, name, defaultFolder);
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}
} // namespace

void QVXStravoToolsFolders::LoadFolders(const QVXSettingsKey& toolsKey)
{
    strImportPath = LoadFolder(toolsKey.OpenSubKey(importKeyName), importPathName, DefaultExportFolder());
    strExportPath = LoadFolder(toolsKey.OpenSubKey(exportKeyName), exportPathName, DefaultExportFolder());
    strBackupPath = LoadFolder(toolsKey.OpenSubKey(backupKeyName), backupPathName, DefaultBackupFolder());
    strRestorePath = LoadFolder(toolsKey.OpenSubKey(restoreKeyName), restorePathName, DefaultBackupFolder());
}

void QVXStravoToolsFolders::StoreFolders(const QVXSettingsKey& toolsKey) const
{
    // Paths go out just as the fields hold them; a missing final slash is added by LoadFolder at
    // the next load.
    RegWriteString(toolsKey.OpenSubKey(importKeyName), importPathName, strImportPath);
    RegWriteString(toolsKey.OpenSubKey(exportKeyName), exportPathName, strExportPath);
    RegWriteString(toolsKey.OpenSubKey(backupKeyName), backupPathName, strBackupPath);
    RegWriteString(toolsKey.OpenSubKey(restoreKeyName), restorePathName, strRestorePath);
}

QVXStravoToolsFolders QVXStravoToolsFolders::Read()
{
    QVXStravoToolsFolders folders;
    folders.LoadFolders(
        QVXSettingsKey::Open(QVXMachineSettings(), std::string(settingsRootPath) + "\\" + toolsKeyName));
    return folders;
}

std::string QVXStravoToolsFolders::DefaultExportFolder()
{
    // Joined without a separator, so the data home has to end in a slash itself.
    return QVXDataHome() + "Export Files/";
}

std::string QVXStravoToolsFolders::DefaultBackupFolder()
{
    return QVXDataHome() + "Backup/";
}
