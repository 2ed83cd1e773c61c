/*
 * Exercises the file helpers and the backup, restore and compaction commands on real folders and
 * databases. The plain tests need no more than a temporary folder or a settings object. The
 * parameterized ones build on the tools fixture: they store patients, run a command and then query
 * the database to see what it left, and those that concern a single backend skip the other. Where
 * a command must refuse, the tests check both the message and that the stored rows survived.
 */
#include "QVXBackupCommands.h"
#include "QVXDatabaseBackup.h"
#include "QVXSafeFiles.h"

#include "QVXGoneProcess.h"
#include "QVXToolsTestFixture.h"

#include "QVXDbStatement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
TEST(QVXSafeFilesTest, APublishedFileNeverReplacesAnotherOfTheSameName)
{
    QVXTestFolder folder;
    std::vector<std::string> paths;
    // All three publish under one stem, so the second and third must find a free name: the counter
    // goes before the extension and starts at 2.
    for (const char* text : {"first", "second", "third"})
    {
        std::string temporary;
        std::string path;
        std::string error;
        ASSERT_TRUE(QVXWriteTemporaryFile(folder.Path(), text, temporary, error)) << error;
        ASSERT_TRUE(QVXPublishWithoutReplacing(temporary, folder.Path(), "Backup_20240408_093000", ".bak",
                                               path, error))
            << error;
        // Publishing uses the temporary up: its old name must be gone once the final one exists.
        EXPECT_FALSE(QVXFileExists(temporary));
        paths.push_back(path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{folder.File("Backup_20240408_093000.bak"),
                                               folder.File("Backup_20240408_093000_2.bak"),
                                               folder.File("Backup_20240408_093000_3.bak")}));
    EXPECT_EQ(QVXReadWholeFile(paths[0]), "first");
    EXPECT_EQ(QVXReadWholeFile(paths[2]), "third");
    // Listed oldest first, the common backup and other files left out.
    QVXWriteWholeFile(folder.File("Backup.bak"), "");
    QVXWriteWholeFile(folder.File("Backup_20240101_000000.txt"), "");
    // Written last but stamped earliest, so coming first in the list shows that the order follows
    // the name and not the time of writing.
    QVXWriteWholeFile(folder.File("Backup_20231231_235959.bak"), "");
    EXPECT_EQ(QVXListTimeStampedBackups(folder.Path()),
              (std::vector<std::string>{"Backup_20231231_235959", "Backup_20240408_093000",
                                        "Backup_20240408_093000_2", "Backup_20240408_093000_3"}));
}

// What the tools write holds patient data: its owner's alone, whatever the
// mask.
TEST(QVXSafeFilesTest, AWrittenFileIsItsOwnersAloneWhateverTheMask)
{
    QVXTestFolder folder;
    // A mask of 0 takes no bits away, so 0600 can only come from the writer itself. The mask
    // belongs to the whole process, hence the result is kept in a bool and the mask put back
    // before an assertion can leave the test.
    const mode_t before = ::umask(0);
    std::string temporary;
    std::string error;
    const bool written = QVXWriteTemporaryFile(folder.Path(), "visit", temporary, error);
    ::umask(before);
    ASSERT_TRUE(written) << error;
    struct stat status = {};
    ASSERT_EQ(::stat(temporary.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A backup killed half-way leaves its unfinished file, its journal and a
// scratch folder; the next run removes them, older programs' ones too, but
// never what a running process or another computer writes.
TEST(QVXSafeFilesTest, LeftoversOfAProcessThatIsGoneAreRemovedAndARunningOnesStay)
{
    QVXTestFolder folder;
    QVXGoneProcess ended;
    // A fatal assertion inside the helper only returns from the helper; this wrapper ends the test
    // as well, before an unset process number is used.
    ASSERT_NO_FATAL_FAILURE(QVXEndedProcess(ended));
    const std::string own = QVXPartialNamePrefix();
    const std::string gone = ended.Prefix();
    QVXWriteWholeFile(folder.File(gone + "a1b2c3"), "half a backup");
    QVXWriteWholeFile(folder.File(gone + "a1b2c3-journal"), "journal");
    ASSERT_EQ(::mkdir(folder.File(gone + "d4e5f6").c_str(), 0700), 0);
    QVXWriteWholeFile(folder.File(gone + "d4e5f6/QVXDBase.db"), "scratch");
    QVXWriteWholeFile(folder.File(own + "g7h8i9"), "running");
    // The ended process's number with another host's name: a process number says nothing about
    // another computer, so this file has to stay.
    QVXWriteWholeFile(folder.File(".partial-" + std::to_string(ended.pid) + "-othercart-a1b2c3"),
                      "another's");
    QVXWriteWholeFile(folder.File("Backup.bak"), "kept");
    // Left by a program of the time before names carried process and host.
    QVXWriteWholeFile(folder.File(".partial-Q1w2E3"), "half an older backup");
    QVXWriteWholeFile(folder.File(".partial-Q1w2E3-journal"), "its journal");

    // Five are the ended process's file, journal and folder plus the two names without process and
    // host. The scratch database inside the folder is not counted on its own.
    EXPECT_EQ(QVXRemoveLeftoverFiles(folder.Path()), 5);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    // A directory is read in no set order, and where the two process numbers sort varies from run
    // to run, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {".partial-" + std::to_string(ended.pid) + "-othercart-a1b2c3",
                                         own + "g7h8i9", "Backup.bak"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // A temporary of this process carries its mark.
    std::string error;
    const std::string temporary = QVXMakeTemporaryFile(folder.Path(), error);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(temporary.rfind(folder.Path() + own, 0), 0u) << temporary;
}

TEST(QVXDatabaseBackupTest, TheServerProgramsGetOneQuotedConnectionArgumentAndNoPassword)
{
    QVXDbConnectionSettings settings;
    settings.backend = QVXDbBackend::PostgreSQL;
    settings.host = "db.example.org";
    settings.port = 5433;
    // The space and the apostrophe would each break an unquoted connection string; the value is
    // expected in single quotes with the apostrophe escaped by a backslash.
    settings.user = "tech o'brien";
    settings.databaseName = "qvxdbase";
    const std::vector<std::string> dump = QVXPgDumpArguments(settings, "/backups/it's here.bak");
    ASSERT_EQ(dump.size(), 6u);
    EXPECT_EQ(dump[0], "pg_dump");
    // Each element is one whole argument, so the path keeps its space and apostrophe without any
    // quoting.
    EXPECT_EQ(dump[4], "--file=/backups/it's here.bak");
    const std::string connection = dump[5];
    EXPECT_NE(connection.find("user='tech o\\'brien'"), std::string::npos) << connection;
    EXPECT_NE(connection.find("sslmode='verify-full'"), std::string::npos) << connection;
    // Other users of a computer can often read a running program's arguments, so the password must
    // not be among them.
    EXPECT_EQ(connection.find("password"), std::string::npos) << connection;
    const std::vector<std::string> restore = QVXPgRestoreArguments(settings, "-rf.bak");
    // A file name that starts with a dash would be read as options; "--" directly before it ends
    // the options.
    EXPECT_EQ(restore[restore.size() - 2], "--");
    EXPECT_EQ(restore.back(), "-rf.bak");
    EXPECT_NE(std::find(restore.begin(), restore.end(), "--single-transaction"), restore.end());
}

class QVXDatabaseBackupFilesTest : public QVXToolsTest
{
protected:
    std::string DatabaseFile() const { return DataFolder() + "QVXDBase.db"; }
};

TEST_P(QVXDatabaseBackupFilesTest, ASQLiteBackupRestoresTheDatabaseAsItWas)
{
    if (Backend() != QVXDbBackend::SQLite)
        GTEST_SKIP() << "SQLite files only";
    QVXPatient kept = StorePatient("B-1", "Kept");
    StoreVisit(kept, QVXOleDateTime(2024, 4, 8, 9, 0, 0));
    QVXJobControl control;
    std::string error;
    const std::string backup = m_backups.File("Backup.bak");
    ASSERT_TRUE(QVXBackupSQLiteDatabase(DatabaseFile(), backup, control, error)) << error;
    EXPECT_EQ(control.percent.load(), 100);
    ASSERT_TRUE(QVXCheckSQLiteBackup(backup, error)) << error;

    // Stored after the backup was made, so the restore must take it away again: the query below
    // finds one row and then no more.
    StorePatient("B-2", "Later");
    ASSERT_TRUE(QVXRestoreSQLiteDatabase(backup, DatabaseFile(), control, error)) << error;
    OpenPatientDatabase();
    QVXDbStatement names(*m_dataStore.GetPatientDatabase(), "SELECT PatientLastName FROM Patient");
    ASSERT_EQ(names.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(names.GetText("PatientLastName"), "Kept");
    EXPECT_EQ(names.Step(), QVXDbStepResult::Done);
}

TEST_P(QVXDatabaseBackupFilesTest, AFileThatIsNoPatientDatabaseIsNeverRestored)
{
    if (Backend() != QVXDbBackend::SQLite)
        GTEST_SKIP() << "SQLite files only";
    StorePatient("B-1", "Kept");
    // The text begins like a real SQLite header, so a check of those first words alone would let
    // it through.
    QVXWriteWholeFile(m_backups.File("Backup.bak"), "SQLite format 3 but not really");
    QVXJobControl control;
    std::string error;
    EXPECT_FALSE(QVXRestoreSQLiteDatabase(m_backups.File("Backup.bak"), DatabaseFile(), control, error));
    EXPECT_NE(error.find("is not a sound backup"), std::string::npos) << error;
    OpenPatientDatabase();
    QVXDbStatement count(*m_dataStore.GetPatientDatabase(), "SELECT COUNT(*) AS n FROM Patient");
    ASSERT_EQ(count.Step(), QVXDbStepResult::Row);
    // The refused restore has left the database that was there with its one patient.
    EXPECT_EQ(count.GetInt64("n"), 1);
}

TEST_P(QVXDatabaseBackupFilesTest, CheckAndCompactRunsOnASoundDatabaseAndStopsAtADamagedOne)
{
    OpenPatientDatabase();
    std::string error;
    EXPECT_TRUE(QVXCheckAndCompactDatabase(*m_dataStore.GetPatientDatabase(), error)) << error;
    if (Backend() != QVXDbBackend::SQLite)
        return;
    // An index that no longer matches its table.
    QVXDbConnection& database = *m_dataStore.GetPatientDatabase();
    // The index needs a row to disagree with its table. Its entry was built from "C-1", while the
    // definition rewritten below calls for the last name, "Damaged".
    StorePatient("C-1", "Damaged");
    ASSERT_TRUE(database.ExecuteScript("PRAGMA writable_schema = ON; "
                                       "UPDATE sqlite_master SET sql = replace(sql, 'PatientIDNum)', "
                                       "'PatientLastName)') WHERE name = 'PatientByIDNum'; "
                                       "PRAGMA writable_schema = OFF"))
        << database.GetLastError();
    // SQLite keeps the parsed schema with the connection, so the edited definition is sure to be
    // read only after closing and opening again.
    m_dataStore.Close();
    OpenPatientDatabase();
    EXPECT_FALSE(QVXCheckAndCompactDatabase(*m_dataStore.GetPatientDatabase(), error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDatabaseBackupFilesTest);
} // namespace

namespace
{
TEST_P(QVXDatabaseBackupFilesTest, ARestoreWhileAnotherWorkstationIsConnectedIsAskedAndRefusedByDefault)
{
    if (Backend() != QVXDbBackend::PostgreSQL)
        GTEST_SKIP() << "a shared server only";
    StorePatient("R-1", "Kept");
    OpenPatientDatabase(); // another workstation's session
    // Filled beforehand to show that a refusal clears it: false with an empty error means the user
    // declined, not that the restore failed.
    std::string error = "not cleared";
    EXPECT_FALSE(QVXRestoreBackup(*m_app, nullptr, m_backups.File("Backup.bak"), error));
    EXPECT_EQ(error, "");
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_NE(m_messages.BoxTexts()[0].find("1 other connection(s) to the database are open"),
              std::string::npos)
        << m_messages.BoxTexts()[0];
    // No is the preset answer, so a hasty Enter does not replace a database others are using.
    EXPECT_EQ(m_messages.Boxes()[0].defaultAnswer, QVX_IDNO);
    QVXDbStatement count(*m_dataStore.GetPatientDatabase(), "SELECT COUNT(*) AS n FROM Patient");
    ASSERT_EQ(count.Step(), QVXDbStepResult::Row);
    EXPECT_EQ(count.GetInt64("n"), 1);
}
} // namespace
