// The installation utility as an installer or a technician runs it: the
// program from bin/, one command per run, on the empty data folder a
// fresh install has; the outcome in its exit status and the result values.
#include "QVXConnectTestSupport.h"

#include "QVXDbConnection.h"
#include "QVXDbStatement.h"
#include "QVXGlobalHelpers.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
const char* const errorValue = "QVXInstallUtility Error";

std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(0, self.rfind('/') + 1);
}

class QVXConnectProgramTest : public testing::Test
{
protected:
    // Runs bin/QVXConnect with the one argument, the standard input given,
    // in a session of its own (no terminal to ask on); its exit status, and
    // what it wrote on standard error.
    int Run(const std::string& commandLine, const std::string& standardInput = std::string())
    {
        const std::string inputPath = m_files.File("input");
        const std::string errorPath = m_files.File("errors");
        std::ofstream(inputPath) << standardInput;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        const std::string program = ProgramFolder() + "QVXConnect";
        std::vector<char*> arguments = {const_cast<char*>(program.c_str()),
                                        const_cast<char*>(commandLine.c_str()), nullptr};
        pid_t child = 0;
        int status = -1;
        const bool ran =
            ::posix_spawn(&child, program.c_str(), &actions, &attributes, arguments.data(), environ) == 0 &&
            ::waitpid(child, &status, 0) == child;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        std::ifstream errors(errorPath);
        std::stringstream text;
        text << errors.rdbuf();
        m_errors = text.str();
        if (!ran || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    std::string Result(const std::string& name) { return QVXConnectResult(name).text; }

    QVXFreshSettings m_settings;
    QVXTestFolder m_files;
    std::string m_errors;
};

TEST_F(QVXConnectProgramTest,
       OnAFreshDataFolderTheAuditRowMakesItsDatabaseAndTheOtherCommandsSayWhatIsMissing)
{
    const std::string home = m_settings.Home();
    ASSERT_EQ(Run("COMPUTERNAME||"), QVX_CONNECT_SUCCESS) << m_errors;
    std::string computer;
    GetComputerNameString(computer);
    EXPECT_EQ(Result("COMPUTERNAME"), computer);

    // The patient database is the workstation's to make.
    EXPECT_EQ(Run("TESTCONNECTION||(local)||QVXDBASE||sa||||1"), QVX_CONNECT_FAILED);
    EXPECT_EQ(Result(errorValue),
              "The database " + home +
                  "QVXDBase.db does not exist yet: the workstation program Stravo makes it "
                  "when it first starts.");

    // The audit row: its database is made as the workstation makes it.
    ASSERT_EQ(Run("AUDIT||Installed by O'Neill||1||(local)||sa||"), QVX_CONNECT_SUCCESS)
        << Result(errorValue);
    EXPECT_FALSE(QVXConnectResultExists(errorValue));
    ASSERT_EQ(Run("AUDIT||Second row||2||||sa||"), QVX_CONNECT_SUCCESS) << Result(errorValue);
    {
        QVXDbConnection audit;
        QVXDbConnectionSettings settings;
        settings.backend = QVXDbBackend::SQLite;
        settings.folder = home;
        settings.databaseName = "QVXAudit";
        settings.createIfMissing = false;
        ASSERT_TRUE(audit.Open(settings)) << audit.GetLastError();
        QVXDbStatement rows(audit, "SELECT Data2, Type FROM Audit ORDER BY Type");
        ASSERT_EQ(rows.Step(), QVXDbStepResult::Row) << audit.GetLastError();
        EXPECT_EQ(rows.GetText("Data2"), "Installed by O'Neill");
        ASSERT_EQ(rows.Step(), QVXDbStepResult::Row);
        EXPECT_EQ(rows.GetText("Data2"), "Second row");
        EXPECT_EQ(rows.Step(), QVXDbStepResult::Done);
    }
    // The workstation's audit database, at the version its data store opens.
    ASSERT_EQ(Run("DBVER||QVXAudit||sa||"), QVX_CONNECT_SUCCESS) << Result(errorValue);
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 500u);
    EXPECT_EQ(Run("TESTCONNECTION||(local)||QVXAudit||sa||||1"), QVX_CONNECT_SUCCESS) << Result(errorValue);

    // Passwords come from standard input, never from the command line.
    EXPECT_EQ(Run("STRONGPWD||-", "Cart2024Pass\n"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(Result("STRONGPWD"), "TRUE");
    EXPECT_EQ(Run("STRONGPWD||cart"), QVX_CONNECT_BAD_COMMAND_LINE);
    EXPECT_NE(Result(errorValue).find("not taken from the command line"), std::string::npos);
    EXPECT_EQ(m_errors, "QVXConnect: " + Result(errorValue) + "\n");

    // Every refusal leaves its own reason, not the run's before.
    EXPECT_EQ(Run("NOSUCHWORD||"), QVX_CONNECT_BAD_COMMAND_LINE);
    EXPECT_EQ(m_errors, "QVXConnect: " + Result(errorValue) + "\n");
    EXPECT_EQ(Result(errorValue),
              "No known command word begins the command line (a command word is followed by "
              "\"||\", as in COMPUTERNAME||).");
    EXPECT_EQ(Run("COMPUTERNAME"), QVX_CONNECT_BAD_COMMAND_LINE);
    EXPECT_EQ(Result(errorValue),
              "COMPUTERNAME:  not found. A command word is followed by \"||\" (COMPUTERNAME||).");
    EXPECT_EQ(m_errors, "QVXConnect: " + Result(errorValue) + "\n");
}

// The slips of a person at a terminal: the program says only the command
// word on standard error, and nothing of the password stays in the data
// folder. A refusal also clears the failed statement an earlier run left.
TEST_F(QVXConnectProgramTest, ATypingSlipNeverEchoesOrKeepsThePassword)
{
    const std::string password = "Cart2024Pass";
    QVXMachineSettings()->SetValue(
        CQVXConnectApp::resultKey, "QVXInstallUtility Error SQL",
        QVXSettingsValue::String("SQL statement failed:  CREATE ROLE qvxadmin LOGIN "
                                 "PASSWORD '" +
                                 password + "'"));
    const struct
    {
        std::string line;
        std::string said;
    } slips[] = {
        {"STRONGPWD|" + password,
         "STRONGPWD:  not found. A command word is followed by \"||\" (STRONGPWD||)."},
        {"TESTCONNECTION|(local)|QVXDBASE|sa|" + password + "|1",
         "TESTCONNECTION:  not found. A command word is followed by \"||\" (TESTCONNECTION||)."},
        {"STRONGPWD\t" + password,
         "STRONGPWD:  not found. A command word is followed by \"||\" (STRONGPWD||)."},
        {"STRONGPWD:" + password,
         "STRONGPWD:  not found. A command word is followed by \"||\" (STRONGPWD||)."},
        {password,
         "No known command word begins the command line (a command word is followed by \"||\", as in "
         "COMPUTERNAME||)."},
        {"AUDIT||Installed||1||(local)||sa|" + password,
         "AUDIT: The user holds a bar, a tab, a line end, a colon or a blank: arguments are separated by "
         "\"||\", and a password is given as - (standard input) or @file."},
        {"DBVER||QVXDBASE|sa|" + password,
         "DBVER: The data source holds a bar, a tab, a line end, a colon or a blank: arguments are separated "
         "by \"||\", and a password is given as - (standard input) or @file."},
        {"TESTCONNECTION||(local):" + password + "||QVXDBASE||sa||||1",
         "TESTCONNECTION: The server holds a bar, a tab, a line end, a colon or a blank: arguments are "
         "separated by \"||\", and a password is given as - (standard input) or @file."},
        {"STRONGPWD||@" + password,
         "STRONGPWD: The password file cannot be read: No such file or directory."},
    };
    for (const auto& slip : slips)
    {
        SCOPED_TRACE(slip.line);
        EXPECT_EQ(Run(slip.line), QVX_CONNECT_BAD_COMMAND_LINE);
        EXPECT_EQ(m_errors, "QVXConnect: " + slip.said + "\n");
        EXPECT_EQ(Result(errorValue), slip.said);
        EXPECT_FALSE(QVXConnectResultExists("QVXInstallUtility Error SQL"));
        EXPECT_EQ(QVXFilesHolding(m_settings.Home(), password), std::vector<std::string>{});
    }
}
} // namespace
