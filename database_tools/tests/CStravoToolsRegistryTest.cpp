/*
 * Exercises how the StravoTools settings are loaded, filled with defaults and stored again, using
 * real Load and Store calls against the machine settings. One test follows a first start through
 * Load, a change of members, Store and a second Load in a new object. The others plant values as
 * if an earlier run had left them, marked as default or as choice, and check which of them survive
 * the next Load.
 */
#include "CStravoToolsRegistry.h"

#include "QVXSafeFiles.h"

#include "QVXEarlierRunSettings.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
const std::string toolsKey = "SoftWare\\Velorant\\StravoTools";

// Tells only whether the value can be read; its type and content are dropped, so a wrong number
// would still pass here.
bool HasValue(const std::string& key, const std::string& name)
{
    QVXSettingsValue value;
    return QVXMachineSettings()->QueryValue(key, name, value);
}

TEST(CStravoToolsRegistryTest, AFirstStartWritesTheNumbersAtOnceAndTheFoldersOnlyAtANormalEnd)
{
    // Declared before the settings objects, so it is destroyed after them and is in place for
    // every Load and Store below.
    QVXFreshSettings fresh;
    CStravoToolsRegistry settings;
    settings.Load();
    for (const char* dialog :
         {"DeletePatientListDlg", "ImportDlg", "ExportDlg", "BackupDBDlg", "RestoreDBDlg"})
        EXPECT_TRUE(QVXMachineSettings()->KeyExists(toolsKey + "\\" + dialog)) << dialog;
    EXPECT_TRUE(HasValue(toolsKey + "\\DeletePatientListDlg", "middle name width"));
    EXPECT_TRUE(HasValue(toolsKey + "\\ExportDlg", "delete patient"));
    EXPECT_TRUE(HasValue(toolsKey + "\\BackupDBDlg", "backup selection"));
    // Must be checked before Store, because Load alone leaves the folder values unwritten; the
    // same "backup path" is expected to exist once Store has run.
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
    // An ASSERT, since reading back after a failed Store would tell nothing.
    ASSERT_EQ(settings.Store(), 1);
    EXPECT_TRUE(HasValue(toolsKey + "\\BackupDBDlg", "backup path"));
    // A second object shares no members with the first, so sort order 2 instead of the default 1
    // must have come through the stored settings.
    CStravoToolsRegistry again;
    again.Load();
    EXPECT_EQ(again.Export.nSortCol, 4);
    EXPECT_EQ(again.Export.nSortOrder, 2);
    // A folder read back gets its trailing separator.
    EXPECT_EQ(again.strImportPath, "/media/stick/");
}
} // namespace

// The tools' dialog segments and the data store's: only a value someone
// chose keeps winning over a later default.
TEST(CStravoToolsRegistryDefaultsTest, WrittenBackDefaultsFollowTheProgramAndChoicesStay)
{
    const std::vector<QVXWrittenBackCase> cases = {
        {toolsKey + "\\DeletePatientListDlg", "ID width", QVXSettingsValue::DWord(1200)},
        {toolsKey + "\\ImportDlg", "sort order", QVXSettingsValue::DWord(0)},
        {toolsKey + "\\ExportDlg", "delete patient", QVXSettingsValue::DWord(1)},
        {toolsKey + "\\BackupDBDlg", "backup selection", QVXSettingsValue::DWord(2)},
        {toolsKey + "\\RestoreDBDlg", "restore method", QVXSettingsValue::DWord(1)},
        {"SoftWare\\Velorant\\DataStore", "nPatientLockTimeout", QVXSettingsValue::DWord(900)},
    };
    QVXExpectDefaultsFollowAndChoicesStay<QVXFreshSettings>(cases,
                                                            []
                                                            {
                                                                // Built anew on each call, so no member values carry
                                                                // over from one simulated run to the next.
                                                                CStravoToolsRegistry settings;
                                                                settings.Load();
                                                                settings.Store();
                                                            });
}

// A folder someone typed stays; a written-back default folder follows the
// data home.
TEST(CStravoToolsRegistryDefaultsTest, AChosenFolderStaysAndADefaultFolderFollows)
{
    QVXFreshSettings fresh;
    // The planted path differs from the current default, so a match with DefaultBackupFolder()
    // below shows that it was replaced and not merely kept.
    QVXWriteAsEarlierRun(toolsKey + "\\BackupDBDlg", "backup path",
                         QVXSettingsValue::String("/srv/old home/Backup/"), QVXWritten::AsDefault);
    QVXWriteAsEarlierRun(toolsKey + "\\RestoreDBDlg", "restore path",
                         QVXSettingsValue::String("/srv/backups/"), QVXWritten::AsChoice);
    CStravoToolsRegistry settings;
    settings.Load();
    EXPECT_EQ(settings.strBackupPath, CStravoToolsRegistry::DefaultBackupFolder());
    EXPECT_EQ(settings.strRestorePath, "/srv/backups/");
}
