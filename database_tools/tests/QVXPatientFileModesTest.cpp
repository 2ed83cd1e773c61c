#include "CBackupDBDlg.h"
#include "CExportPatientsDlg.h"
#include "QVXBackupCommands.h"
#include "QVXDatabaseBackup.h"
#include "QVXToolsJob.h"

#include "QVXToolsTestFixture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
class QVXPatientFileModesTest : public QVXToolsTest
{
protected:
    template <typename Dialog> std::unique_ptr<Dialog> Open()
    {
        auto dialog = std::make_unique<Dialog>(*m_app);
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }

    static std::string ModeOf(const std::string& path)
    {
        struct stat status = {};
        return ::stat(path.c_str(), &status) == 0 ? std::to_string(status.st_mode & 0777) : "none";
    }

    // The access rights of every file of the folder, by name.
    static std::vector<std::string> Modes(const std::string& folder)
    {
        std::vector<std::string> modes;
        for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
            modes.push_back(name.toStdString() + " " + ModeOf(folder + name.toStdString()));
        return modes;
    }
};

// Every file the tools write with patient data in it is its owner's alone,
// as the database is, whatever the file-creation mask: a visit exported in
// either form, the common and a new backup, and a database restored where
// there was none.
TEST_P(QVXPatientFileModesTest, EveryFileHoldingPatientDataIsItsOwnersAlone)
{
    QVXPatient okafor = StorePatient("3", "Okafor");
    StoreVisit(okafor, QVXOleDateTime(2024, 4, 8, 9, 30, 0));
    const mode_t mask = ::umask(0);
    {
        auto exporter = Open<CExportPatientsDlg>();
        exporter->SetDeleteAfterExport(false);
        for (int target : {CExportPatientsDlg::summaryTarget, CExportPatientsDlg::currentVersionTarget})
        {
            exporter->SetTarget(target);
            exporter->SetRowSelected(1, true);
            exporter->OnExport();
        }
        auto backup = Open<CBackupDBDlg>();
        for (int kind : {int(CBackupDBDlg::CommonBackup), int(CBackupDBDlg::NewBackup)})
        {
            backup->SetKind(kind);
            backup->OnBackup();
        }
    }
    std::string restored;
    if (Backend() == QVXDbBackend::SQLite)
    {
        QVXTestFolder elsewhere;
        restored = elsewhere.File("Restored.db");
        QVXJobControl control;
        std::string error;
        EXPECT_TRUE(QVXRestoreSQLiteDatabase(m_backups.File("Backup.bak"), restored, control, error))
            << error;
        restored = Modes(elsewhere.Path()).front();
    }
    ::umask(mask);
    const std::string ownerOnly = std::to_string(0600);
    EXPECT_EQ(Modes(m_exports.Path()), (std::vector<std::string>{"Okafor_20240408093000.cow " + ownerOnly,
                                                                 "Okafor_20240408093000.sum " + ownerOnly}));
    const std::vector<std::string> backups = Modes(m_backups.Path());
    ASSERT_EQ(backups.size(), 2u) << testing::PrintToString(backups);
    for (const std::string& file : backups)
        EXPECT_EQ(file.substr(file.rfind(' ') + 1), ownerOnly) << file;
    if (Backend() == QVXDbBackend::SQLite)
    {
        EXPECT_EQ(restored, "Restored.db " + ownerOnly);
    }
}

// A backup of a database file that is there but empty backs up a new
// database made in it, as every first open makes one, and says so.
TEST_P(QVXPatientFileModesTest, ABackupOfAnEmptyDatabaseFileMakesTheDatabaseFirstAndSaysSo)
{
    if (Backend() != QVXDbBackend::SQLite)
        GTEST_SKIP() << "only the embedded databases are files";
    const std::string database = DataFolder() + "QVXDBase.db";
    for (const std::string& file : {database, database + "-wal", database + "-shm"})
        ::unlink(file.c_str());
    QVXWriteWholeFile(database, "");
    ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
    std::string temporary;
    std::string error;
    ASSERT_TRUE(QVXMakeBackup(nullptr, m_backups.Path(), temporary, error)) << error;
    EXPECT_EQ(m_messages.BoxTexts(),
              std::vector<std::string>{"The database file " + database +
                                       " was empty: a new, empty database is made in it."});
    EXPECT_TRUE(QVXCheckSQLiteBackup(temporary, error)) << error;
    EXPECT_EQ(ModeOf(database), std::to_string(0600));
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXPatientFileModesTest);
} // namespace
