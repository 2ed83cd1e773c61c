#include "CStravoToolsRegistry.h"

#include "QVXSafeFiles.h"

#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
const std::string toolsKey = "SoftWare\\Velorant\\StravoTools";

bool HasValue(const std::string& key, const std::string& name)
{
    QVXSettingsValue value;
    return QVXMachineSettings()->QueryValue(key, name, value);
}

TEST(CStravoToolsRegistryTest, AFirstStartWritesTheNumbersAtOnceAndTheFoldersOnlyAtANormalEnd)
{
    QVXFreshSettings fresh;
    CStravoToolsRegistry settings;
    settings.Load();
    for (const char* dialog :
         {"DeletePatientListDlg", "ImportDlg", "ExportDlg", "BackupDBDlg", "RestoreDBDlg"})
        EXPECT_TRUE(QVXMachineSettings()->KeyExists(toolsKey + "\\" + dialog)) << dialog;
    EXPECT_TRUE(HasValue(toolsKey + "\\DeletePatientListDlg", "middle name width"));
    EXPECT_TRUE(HasValue(toolsKey + "\\ExportDlg", "delete patient"));
    EXPECT_TRUE(HasValue(toolsKey + "\\BackupDBDlg", "backup selection"));
    EXPECT_FALSE(HasValue(toolsKey + "\\BackupDBDlg", "backup path"));
    EXPECT_FALSE(HasValue(toolsKey + "\\ExportDlg", "export path"));
    // The default folders are made, one level, in the data home.
    EXPECT_EQ(settings.strBackupPath, fresh.Home() + "Backup/");
    EXPECT_TRUE(QVXFolderExists(settings.strBackupPath));
    EXPECT_TRUE(QVXFolderExists(settings.strExportPath));
    EXPECT_EQ(settings.DeletePatientList.nWidths[3], 1800);
    EXPECT_EQ(settings.Export.nSortOrder, 1);

    settings.Export.nSortCol = 4;
    settings.Export.nSortOrder = 2;
    settings.strImportPath = "/media/stick";
    ASSERT_EQ(settings.Store(), 1);
    EXPECT_TRUE(HasValue(toolsKey + "\\BackupDBDlg", "backup path"));
    CStravoToolsRegistry again;
    again.Load();
    EXPECT_EQ(again.Export.nSortCol, 4);
    EXPECT_EQ(again.Export.nSortOrder, 2);
    // A folder read back gets its trailing separator.
    EXPECT_EQ(again.strImportPath, "/media/stick/");
}
} // namespace
