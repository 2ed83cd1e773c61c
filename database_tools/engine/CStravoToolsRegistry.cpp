/*
 * Moves the tools' settings between the public fields and the settings hive. Load and Store have
 * the same shape: the base class goes first, then the keys are opened, read or written within one
 * batch, and closed again. Load also creates the default folders.
 */
#include "CStravoToolsRegistry.h"

#include "QVXSettingsHive.h"

#include <sys/stat.h>

namespace
{
// A name's position is its index in nWidths, so a name put in another place gives its stored width
// to another column. This list has a middle name; the other two end with a status instead.
const char* const deleteWidthNames[5] = {"ID width", "last name width", "first name width",
                                         "middle name width", "visit date width"};
const char* const listWidthNames[5] = {"ID width", "last name width", "first name width", "visit date width",
                                       "status width"};

// The result is not looked at: a folder that exists stays as it is, and with a missing parent no
// folder is made.
void CreateOneLevel(const std::string& folder)
{
    ::mkdir(folder.c_str(), 0755);
}
} // namespace

CStravoToolsRegistry::CStravoToolsRegistry() = default;
CStravoToolsRegistry::~CStravoToolsRegistry() = default;

void CStravoToolsRegistry::Open()
{
    QVXDataStoreRegistry::Open();
    // The five dialog keys are created under this one, so it has to come before them.
    m_toolsKey = RootKey().CreateSubKey(toolsKeyName);
    m_deleteKey = m_toolsKey.CreateSubKey("DeletePatientListDlg");
    m_importKey = m_toolsKey.CreateSubKey(importKeyName);
    m_exportKey = m_toolsKey.CreateSubKey(exportKeyName);
    m_backupKey = m_toolsKey.CreateSubKey(backupKeyName);
    m_restoreKey = m_toolsKey.CreateSubKey(restoreKeyName);
}

void CStravoToolsRegistry::Close()
{
    QVXDataStoreRegistry::Close();
    for (QVXSettingsKey* key :
         {&m_deleteKey, &m_importKey, &m_exportKey, &m_backupKey, &m_restoreKey, &m_toolsKey})
        key->Close();
}

void CStravoToolsRegistry::LoadList(const QVXSettingsKey& key, ListSettings& list,
                                    const char* const widthNames[5])
{
    // The fallbacks here and below equal the initial values in ListSettings; a change belongs in
    // both places.
    list.nSortCol = RegReadInt(key, "sort col", 1);
    list.nSortOrder = RegReadInt(key, "sort order", 1);
    for (int column = 0; column < 5; ++column)
        list.nWidths[column] = RegReadInt(key, widthNames[column], 1800);
}

void CStravoToolsRegistry::StoreList(const QVXSettingsKey& key, const ListSettings& list,
                                     const char* const widthNames[5])
{
    RegWriteInt(key, "sort col", list.nSortCol);
    RegWriteInt(key, "sort order", list.nSortOrder);
    for (int column = 0; column < 5; ++column)
        RegWriteInt(key, widthNames[column], list.nWidths[column]);
}

void CStravoToolsRegistry::Load()
{
    QVXDataStoreRegistry::Load();
    Open();
    {
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        LoadList(m_deleteKey, DeletePatientList, deleteWidthNames);
        LoadList(m_importKey, Import, listWidthNames);
        LoadList(m_exportKey, Export, listWidthNames);
        bDeletePatient = RegReadInt(m_exportKey, "delete patient", 0);
        nBackupSelection = RegReadInt(m_backupKey, "backup selection", 0);
        nRestoreMethod = RegReadInt(m_restoreKey, "restore method", 0);
        LoadFolders(m_toolsKey);
    }
    // Compared as text with the two defaults: any other folder is not created, even when it is
    // missing.
    for (const std::string& folder : {strImportPath, strExportPath, strBackupPath, strRestorePath})
        if (folder == DefaultExportFolder() || folder == DefaultBackupFolder())
            CreateOneLevel(folder);
    Close();
}

int CStravoToolsRegistry::Store()
{
    // Runs before the tools' keys are opened, so a refusal can return without closing them.
    if (QVXDataStoreRegistry::Store() == 0)
        return 0;
    Open();
    {
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        StoreList(m_deleteKey, DeletePatientList, deleteWidthNames);
        StoreList(m_importKey, Import, listWidthNames);
        StoreList(m_exportKey, Export, listWidthNames);
        RegWriteInt(m_exportKey, "delete patient", bDeletePatient);
        RegWriteInt(m_backupKey, "backup selection", nBackupSelection);
        RegWriteInt(m_restoreKey, "restore method", nRestoreMethod);
        StoreFolders(m_toolsKey);
    }
    Close();
    return 1;
}
