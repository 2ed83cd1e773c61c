#include "QVXOlderPatientFiles.h"

#include "QVXCapturedMessages.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
const std::string restrictedHeading = "Files holding patient data could be read by other accounts of this "
                                      "computer; they are now readable by their owner alone:\n";

// One kind of patient file in one of the folders the settings name for it.
struct OlderFileCase
{
    const char* label;
    const char* kindText;
    // Below the data home; a folder a setting names unless settingKey is null.
    const char* folder;
    const char* settingKey;
    const char* settingName;
    const char* patientFile;
    // Beside it: a file not of the kind, and a link named as the kind.
    const char* otherFile;
    const char* linkName;
};

const OlderFileCase olderFileCases[] = {
    {"BackupInTheDefaultFolder", "Backups", "Backup/", nullptr, nullptr, "Backup_20190301_101500.bak",
     "Backup_20190301_101500.txt", "Linked.bak"},
    {"BackupInTheRestoreFolder", "Backups", "Restores/", "SoftWare\\Velorant\\StravoTools\\RestoreDBDlg",
     "restore path", "Backup.bak", "Backup.bak.txt", "Temp.bak"},
    {"ExportedVisit", "Exported visits", "Visits out/", "SoftWare\\Velorant\\StravoTools\\ExportDlg",
     "export path", "Okafor_201903011015.cow", "Okafor.csv", "Linked.cow"},
    {"ExportedSummary", "Exported visits", "Export Files/", nullptr, nullptr, "Okafor_201903011015.sum",
     "readme", "Linked.sum"},
    {"ReportInTheWorkstationsFolder", "Printed reports", "Reports/", "SOFTWARE\\Velorant\\Stravo\\General",
     "strPDFOutputPath", "Okafor 2019-03-01.pdf", "Okafor 2019-03-01.png", "Linked.pdf"},
    {"ReportInTheDataHomesFolder", "Printed reports", "PDF Report/", nullptr, nullptr,
     "KTRTester 2019-03-01 10-15-00.pdf", "KTRTester.pdf.partial", "Linked.pdf"},
    {"PendingAuditTrail", "The pending audit trail", "", nullptr, nullptr, "QVXPA.qvx", "QVXPA.qvx.lock",
     "QVXPA.qvx.refused"},
    {"RefusedAuditLines", "The pending audit trail", "", nullptr, nullptr, "QVXPA.qvx.refused",
     "QVXPA.qvx.old", "QVXPA.qvx.new"},
    {"UnreadableAuditTrailSetAside", "The pending audit trail", "", nullptr, nullptr,
     "QVXPA.qvx.unreadable-20190301-101500", "QVXPA.qvx.unreadable", "QVXPA.qvx"},
};

mode_t ModeOf(const std::string& path)
{
    struct stat status = {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

void MakeFile(const std::string& path, mode_t mode)
{
    QVXWriteWholeFile(path, "patient");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void PutFolderSetting(const char* key, const char* name, const std::string& folder)
{
    QVXSettingsKey::Create(QVXMachineSettings(), key).SetValue(name, QVXSettingsValue::String(folder));
}

class QVXOlderPatientFilesTest : public testing::TestWithParam<OlderFileCase>
{
protected:
    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
};
} // namespace

// Only a file of the kind, in its folder, that others could read is made
// its owner's alone and named; one already so, one of another name and a
// link named like the kind (and what it points at) are left as they are.
TEST_P(QVXOlderPatientFilesTest, AFileOthersCouldReadIsMadeItsOwnersAloneAndNamedOnce)
{
    const OlderFileCase& kind = GetParam();
    const std::string folder = m_settings.Home() + kind.folder;
    std::filesystem::create_directories(folder);
    if (kind.settingKey != nullptr)
        PutFolderSetting(kind.settingKey, kind.settingName, folder.substr(0, folder.size() - 1));
    const std::string patientFile = folder + kind.patientFile;
    const std::string otherFile = folder + kind.otherFile;
    const std::string outside = m_settings.Home() + "outside.txt";
    const std::string link = folder + kind.linkName;
    MakeFile(patientFile, 0600);
    MakeFile(otherFile, 0644);
    MakeFile(outside, 0644);
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);

    EXPECT_EQ(QVXKeepOlderPatientFilesToTheirOwner().text, "");

    ASSERT_EQ(::chmod(patientFile.c_str(), 0644), 0);
    const QVXOlderPatientFilesReport report = QVXKeepOlderPatientFilesToTheirOwner();
    EXPECT_EQ(report.text, restrictedHeading + kind.kindText + " in " + folder + ": " + kind.patientFile);
    EXPECT_FALSE(report.troubled);
    EXPECT_EQ(ModeOf(patientFile), 0600u);
    EXPECT_EQ(ModeOf(otherFile), 0644u);
    EXPECT_EQ(ModeOf(outside), 0644u);
    EXPECT_EQ(QVXKeepOlderPatientFilesToTheirOwner().text, "");
    EXPECT_TRUE(m_messages.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, QVXOlderPatientFilesTest, testing::ValuesIn(olderFileCases),
                         [](const testing::TestParamInfo<OlderFileCase>& info) { return info.param.label; });

namespace
{
class QVXOlderPatientFilesMessageTest : public testing::Test
{
protected:
    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
};
} // namespace

// Every kind found is said in one message, a folder's names counted past the
// first ten; a folder that cannot be read is said once per program start, a
// missing one not at all.
TEST_F(QVXOlderPatientFilesMessageTest, EveryKindIsSaidInOneMessageAndAnUnreadableFolderOnce)
{
    const std::string backups = m_settings.Home() + "Backup/";
    std::filesystem::create_directories(backups);
    for (int day = 10; day < 22; ++day)
        MakeFile(backups + "Backup_201903" + std::to_string(day) + "_101500.bak", 0640);
    MakeFile(m_settings.Home() + "QVXPA.qvx", 0604);
    const std::string loop = m_settings.Home() + "Looped";
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    PutFolderSetting("SoftWare\\Velorant\\StravoTools\\ExportDlg", "export path", loop);

    QVXSayOlderPatientFilesReport(QVXKeepOlderPatientFilesToTheirOwner());
    QVXSayOlderPatientFilesReport(QVXKeepOlderPatientFilesToTheirOwner());

    std::string tenNames;
    for (int day = 10; day < 20; ++day)
        tenNames += (tenNames.empty() ? "" : ", ") + ("Backup_201903" + std::to_string(day) + "_101500.bak");
    EXPECT_EQ(m_messages.BoxTexts(),
              std::vector<std::string>{restrictedHeading + "Backups in " + backups + ": " + tenNames +
                                       " and 2 more\nThe pending audit trail in " + m_settings.Home() +
                                       ": QVXPA.qvx\n\nFiles holding patient data may be readable by other "
                                       "accounts of this computer and cannot be made readable by their owner "
                                       "alone:\nExported visits in " +
                                       loop +
                                       "/: the folder cannot be read: Too many levels of symbolic links"});
    EXPECT_EQ(ModeOf(backups + "Backup_20190321_101500.bak"), 0600u);
}
