#include "QVXConnectTestSupport.h"

#include "QVXCapturedMessages.h"

#include "QVXDbConnection.h"
#include "QVXDbMigrations.h"
#include "QVXRecordset.h"
#include "QVXTestFolder.h"

#include "QVXAsciiCase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace
{
const char* const errorValue = "QVXInstallUtility Error";

class CQVXConnectAppTest : public testing::Test
{
protected:
    QVXFreshSettings m_settings;
};

TEST_F(CQVXConnectAppTest, CommandWordsAreFoundWithoutRegardToCaseAndNeedTheirSeparator)
{
    const std::string unknownWord =
        "No known command word begins the command line (a command word is followed "
        "by \"||\", as in COMPUTERNAME||).";
    struct Case
    {
        const char* line;
        int status;
        // Shown and written as the reason; empty when the command ran.
        std::string reason;
    };
    const Case cases[] = {
        {"computername||", QVX_CONNECT_SUCCESS, ""},
        {"CompuTerName||", QVX_CONNECT_SUCCESS, ""},
        {"COMPUTERNAME", QVX_CONNECT_BAD_COMMAND_LINE,
         "COMPUTERNAME:  not found. A command word is followed by \"||\" (COMPUTERNAME||)."},
        // Only the word is repeated, never what followed it.
        {"STRONGPWD Abcdefg1", QVX_CONNECT_BAD_COMMAND_LINE,
         "STRONGPWD:  not found. A command word is followed by \"||\" (STRONGPWD||)."},
        // A word that is not a command's is not repeated: it may be a password.
        {" COMPUTERNAME||", QVX_CONNECT_BAD_COMMAND_LINE, unknownWord},
        {"COMPUTERNAMEX||", QVX_CONNECT_BAD_COMMAND_LINE, unknownWord},
        {"||COMPUTERNAME", QVX_CONNECT_BAD_COMMAND_LINE, "No command word before \"||\"."},
        {"", QVX_CONNECT_BAD_COMMAND_LINE, "No command line."},
    };
    for (const Case& c : cases)
    {
        // Each run after a failure of its own kind: the reason left is this run's.
        QVXMachineSettings()->SetValue(CQVXConnectApp::resultKey, errorValue,
                                       QVXSettingsValue::String("an earlier run's reason"));
        QVXScriptedPrompts prompts;
        EXPECT_EQ(QVXRunConnect(c.line, prompts), c.status) << c.line;
        if (c.reason.empty())
        {
            EXPECT_TRUE(prompts.messages.empty()) << c.line;
            EXPECT_FALSE(QVXConnectResultExists(errorValue)) << c.line;
            continue;
        }
        EXPECT_EQ(prompts.messages, std::vector<std::string>{c.reason}) << c.line;
        EXPECT_EQ(QVXConnectResult(errorValue).text, c.reason) << c.line;
    }
    EXPECT_EQ(QVXConnectResult("COMPUTERNAME").text, "CART-7");
}

// The name stored by an earlier run may be another machine's: a run that
// cannot read this one's leaves none.
TEST_F(CQVXConnectAppTest, ANameThatCannotBeReadLeavesNoEarlierName)
{
    QVXMachineSettings()->SetValue(CQVXConnectApp::resultKey, "COMPUTERNAME",
                                   QVXSettingsValue::String("OLD"));
    QVXScriptedPrompts prompts;
    std::istringstream input;
    CQVXConnectApp app(prompts, input);
    app.computerName = [] { return std::string(); };
    EXPECT_EQ(app.Run("COMPUTERNAME||"), QVX_CONNECT_SUCCESS);
    EXPECT_FALSE(QVXConnectResultExists("COMPUTERNAME"));
}

// A password typed where it does not belong (after one bar instead of two,
// a tab, a colon or a blank, in its own place on a line with "||", or alone)
// is never repeated on standard error nor kept in the result values or any
// other file of the data folder: the line is named by its command word at
// most. Each run's failure values replace the run's before, the failed
// statement of an earlier login command too.
TEST_F(CQVXConnectAppTest, APasswordTypedWhereItDoesNotBelongIsNeitherShownNorKept)
{
    const std::string password = "Cart2024Pass";
    // Each command that takes a password: its argument count and where its
    // passwords go.
    const struct
    {
        const char* word;
        int count;
        std::vector<int> passwords;
    } commands[] = {
        {"SQL", 6, {4}},
        {"TESTCONNECTION", 5, {3}},
        {"QVXADMIN", 11, {2, 4}},
        {"QVXTXADMIN", 5, {2, 4}},
        {"QVXAPP", 11, {2, 4}},
        {"QVXTXAPP", 5, {2, 4}},
        {"QVXAPPVISION", 4, {2, 3}},
        {"QVXIMAGE", 5, {2, 4}},
        {"QVXUSER", 11, {2, 4}},
        {"DROPTXUSERS", 3, {2}},
        {"DROPUSERS", 9, {2}},
        {"QVXTXUSER", 5, {2, 4}},
        {"QVXREPORT", 5, {2, 4}},
        {"QVXTXREPORT", 5, {2, 4}},
        {"REGISTER", 7, {3}},
        {"FINDGXSCRIPT", 7, {3}},
        {"CACHESIZE", 3, {1}},
        {"FIXHARDWARE", 4, {3}},
        {"ACTIVATEHR", 5, {3}},
        {"REMOVEXPOD", 4, {3}},
        {"SRVRDBVER", 5, {3}},
        {"DBVER", 3, {2}},
        {"WANG1993", 4, {3}},
        {"STRAVOPRED", 4, {3}},
        {"AUXDATA", 4, {3}},
        {"WASSERMAN", 4, {3}},
        {"AUDIT", 5, {4}},
        {"STRONGCON", 4, {3}},
        {"STRONGPWD", 1, {0}},
    };
    struct Slip
    {
        std::string line;
        // The command word the refusal may name; none for a line that
        // begins with none.
        std::string word;
    };
    std::vector<Slip> slips = {{password, ""}, {password + "||", ""}, {"||" + password, ""}};
    for (const auto& command : commands)
    {
        for (int position : command.passwords)
        {
            // Arguments as an installer gives them, the password where it goes.
            std::vector<std::string> arguments(static_cast<size_t>(command.count), "sa");
            arguments[0] = "(local)";
            for (int other : command.passwords)
                arguments[static_cast<size_t>(other)] = "-";
            arguments[static_cast<size_t>(position)] = password;
            auto joined = [&](const std::string& between, const std::string& beforePassword)
            {
                std::string line = command.word;
                for (size_t index = 0; index < arguments.size(); ++index)
                    line +=
                        (static_cast<int>(index) == position ? beforePassword : between) + arguments[index];
                return line;
            };
            for (const char* wrong : {"|", "\t", ":", " "})
            {
                slips.push_back({joined(wrong, wrong), command.word});
                slips.push_back({joined("||", wrong), command.word});
            }
            slips.push_back({joined("||", "||"), command.word});
        }
    }

    // What a failed login command of an earlier run left.
    const std::string earlierStatement =
        "SQL statement failed:  CREATE ROLE qvxadmin PASSWORD '" + password + "'";
    QVXMachineSettings()->SetValue(CQVXConnectApp::resultKey, "QVXInstallUtility Error SQL",
                                   QVXSettingsValue::String(earlierStatement));
    for (const Slip& slip : slips)
    {
        SCOPED_TRACE(slip.line);
        QVXScriptedPrompts prompts;
        EXPECT_EQ(QVXRunConnect(slip.line, prompts, password + "\n"), QVX_CONNECT_BAD_COMMAND_LINE);
        const std::string reason = QVXConnectResult(errorValue).text;
        EXPECT_EQ(prompts.messages, std::vector<std::string>{reason});
        EXPECT_EQ(reason.find(password), std::string::npos) << reason;
        EXPECT_EQ(reason.rfind(slip.word.empty() ? std::string("No ") : slip.word + ":", 0), 0u) << reason;
        EXPECT_FALSE(QVXConnectResultExists("QVXInstallUtility Error SQL"));
        EXPECT_EQ(QVXFilesHolding(m_settings.Home(), password), std::vector<std::string>{});
        if (HasFailure())
            break;
    }
}

TEST_F(CQVXConnectAppTest, PasswordsComeFromStandardInputOrAPrivateFileNeverFromTheCommandLine)
{
    // The whole line is the password, separators included.
    EXPECT_EQ(QVXRunConnect("STRONGPWD||-", "Ab||cdefg1\n"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("STRONGPWD").text, "TRUE");

    // A refused password is said, and written as the reason.
    QVXScriptedPrompts prompts;
    EXPECT_EQ(QVXRunConnect("STRONGPWD||Abcdefg1", prompts), QVX_CONNECT_BAD_COMMAND_LINE);
    EXPECT_NE(QVXConnectResult(errorValue).text.find("not taken from the command line"), std::string::npos);
    EXPECT_EQ(prompts.messages, std::vector<std::string>{QVXConnectResult(errorValue).text});
    EXPECT_FALSE(QVXConnectResultExists("STRONGPWD"))
        << "a refused line judges nothing, and leaves no answer";

    EXPECT_EQ(QVXRunConnect("STRONGPWD||-", ""), QVX_CONNECT_BAD_COMMAND_LINE) << "nothing on standard input";
    EXPECT_EQ(QVXConnectResult(errorValue).text,
              "STRONGPWD: A password was to come from standard input, but none came.");

    QVXTestFolder folder;
    const std::string file = folder.File("secret");
    QVXWriteWholeFile(file, "weakpass\nsecond line\n");
    chmod(file.c_str(), 0644);
    EXPECT_EQ(QVXRunConnect("STRONGPWD||@" + file), QVX_CONNECT_BAD_COMMAND_LINE) << "others may read it";
    chmod(file.c_str(), 0600);
    EXPECT_EQ(QVXRunConnect("STRONGPWD||@" + file), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("STRONGPWD").text, "FALSE");
}

TEST_F(CQVXConnectAppTest, SuccessClearsTheFailureOfAnEarlierRun)
{
    EXPECT_EQ(QVXRunConnect("STRONGPWD||Abcdefg1"), QVX_CONNECT_BAD_COMMAND_LINE);
    ASSERT_TRUE(QVXConnectResultExists(errorValue));
    EXPECT_EQ(QVXRunConnect("STRONGPWD||-", "x\n"), QVX_CONNECT_SUCCESS);
    EXPECT_FALSE(QVXConnectResultExists(errorValue));
}

TEST_F(CQVXConnectAppTest, PasswordStrengthCountsCapitalsSmallLettersAndDigitsOfAtLeastEightBytes)
{
    struct Case
    {
        const char* password;
        bool strong;
    };
    const Case cases[] = {
        {"Abcdefg1", true},
        {"Abcdefgh", false},
        {"abcdefg1", false},
        {"ABCDEFG1", false},
        {"Abcdef1", false},
        {"Ab1!!!!!", true},
        {"\xC3\x89"
         "bcdefg1",
         false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQVXConnectApp::IsStrongPassword(c.password), c.strong) << c.password;
}

TEST_F(CQVXConnectAppTest, QuotedTextDoublesQuotesAndGivesNullForNothing)
{
    EXPECT_EQ(CQVXConnectApp::QuoteSqlText("it's"), "'it''s'");
    EXPECT_EQ(CQVXConnectApp::QuoteSqlText(""), "NULL");
}

TEST_F(CQVXConnectAppTest, ServerMemoryLimitFollowsThePhysicalMemoryInMillionsOfBytes)
{
    struct Case
    {
        uint64_t bytes;
        int megabytes;
    };
    const Case cases[] = {{128000000, 32},  {128999999, 32},      {129000000, 64},      {256999999, 64},
                          {257000000, 128}, {4294967295ULL, 128}, {64000000000ULL, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(CQVXConnectApp::ServerMemoryLimitMegabytes(c.bytes), c.megabytes) << c.bytes;
}

TEST_F(CQVXConnectAppTest, NewKeysAreDistinctUpperCaseRegistryGuids)
{
    std::string first = CQVXConnectApp::NewGuidString();
    std::string second = CQVXConnectApp::NewGuidString();
    EXPECT_NE(first, second);
    for (const std::string& key : {first, second})
    {
        ASSERT_EQ(key.size(), 38u);
        EXPECT_EQ(key.front(), '{');
        EXPECT_EQ(key.back(), '}');
        for (char character : key)
            EXPECT_FALSE(character >= 'a' && character <= 'z') << key;
    }
}

TEST_F(CQVXConnectAppTest, LoginCommandsOnTheEmbeddedDatabaseChangeNothingAndSucceed)
{
    for (const char* line :
         {"QVXADMIN||||QVXAdmin||||sa||||TRUE||FALSE||TRUE||TRUE||TRUE||TRUE",
          "QVXREPORT||(local)||QVXReport||||sa||", "DROPUSERS||||sa||||FALSE||FALSE||TRUE||TRUE||TRUE||TRUE",
          "DROPTXUSERS||||sa||", "CACHESIZE||||||1"})
    {
        EXPECT_EQ(QVXRunConnect(line), QVX_CONNECT_SUCCESS) << line;
        EXPECT_FALSE(QVXConnectResultExists(errorValue)) << line;
    }
}

// Makes an embedded database file <folder>/<name>.db with the statements.
void MakeDatabase(const std::string& folder, const std::string& name, const std::string& script)
{
    QVXDbConnectionSettings settings;
    settings.folder = folder;
    settings.databaseName = name;
    QVXDbConnection database;
    ASSERT_TRUE(database.Open(settings)) << database.GetLastError();
    ASSERT_TRUE(database.ExecuteScript(script)) << database.GetLastError();
}

TEST_F(CQVXConnectAppTest, ReportAndDataSourceVersionsAreReadFromTheirFiles)
{
    QVXTestFolder folder;
    const std::string blanks = folder.File("my reports");
    ASSERT_EQ(mkdir(blanks.c_str(), 0700), 0);
    MakeDatabase(blanks, "Report",
                 "CREATE TABLE Version (VersionID TEXT); INSERT INTO Version VALUES ('7.2')");
    EXPECT_EQ(QVXRunConnect("REPORTDBVER||" + blanks + "/Report.db"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("ReportDBVersion").text, "7.2");

    EXPECT_EQ(QVXRunConnect("REPORTDBVER||" + blanks + "/Missing.db"), QVX_CONNECT_FAILED);
    EXPECT_EQ(QVXConnectResult("ReportDBVersion").text, "");
    EXPECT_EQ(QVXConnectResult(errorValue).text.rfind("Database error - ", 0), 0u);

    // A version held as text is no number: 0, not -1.
    MakeDatabase(blanks, "Texts",
                 "CREATE TABLE Version (VersionID INTEGER); INSERT INTO Version VALUES ('abc')");
    EXPECT_EQ(QVXRunConnect("DBVER||" + blanks + "/Texts.db||sa||"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 0u);
    MakeDatabase(blanks, "Empty", "CREATE TABLE Version (VersionID INTEGER)");
    EXPECT_EQ(QVXRunConnect("DBVER||" + blanks + "/Empty.db||sa||"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 0xFFFFFFFFu);
    EXPECT_EQ(QVXRunConnect("DBVER||NoSuchSource||sa||"), QVX_CONNECT_FAILED);
    EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());
}

TEST_F(CQVXConnectAppTest, ConnectionsAreBuiltFromTheArgumentsAndTheDataStoreSettings)
{
    QVXMachineSettings()->SetValue("SoftWare\\Velorant\\DataStore", "strSharedDatabasePrefix",
                                   QVXSettingsValue::String("site1_"));
    QVXMachineSettings()->SetValue("SoftWare\\Velorant\\DataStore", "strSharedServerUser",
                                   QVXSettingsValue::String("cartuser"));
    QVXScriptedPrompts prompts;
    std::istringstream input;
    CQVXConnectApp app(prompts, input);

    QVXConnectTarget login = app.BuildConnectionString("db.example:6543", "qvxaudit", "installer", "pw", 1);
    ASSERT_TRUE(login.valid) << login.problem;
    EXPECT_EQ(login.settings.backend, QVXDbBackend::PostgreSQL);
    EXPECT_EQ(login.settings.host, "db.example");
    EXPECT_EQ(login.settings.port, 6543);
    EXPECT_EQ(login.settings.databaseName, "site1_audit");
    EXPECT_EQ(login.settings.user, "installer");
    EXPECT_EQ(login.password, "pw");

    // Any AuthMode but 1 is the server's own authentication: the user of the
    // settings, no password.
    QVXConnectTarget integrated = app.BuildConnectionString("[::1]", "Trevix", "installer", "pw", 0);
    EXPECT_EQ(integrated.settings.host, "::1");
    EXPECT_EQ(integrated.settings.databaseName, "site1_trevix");
    EXPECT_EQ(integrated.settings.user, "cartuser");
    EXPECT_EQ(integrated.password, "");

    QVXConnectTarget embedded = app.BuildConnectionString("(LOCAL)", "QVXDBASE", "sa", "", 1);
    EXPECT_EQ(embedded.settings.backend, QVXDbBackend::SQLite);
    EXPECT_EQ(embedded.settings.databaseName, "QVXDBase");
    EXPECT_FALSE(embedded.settings.createIfMissing);

    EXPECT_FALSE(app.BuildConnectionString("host", "../etc/passwd", "sa", "", 1).valid);
    EXPECT_FALSE(app.BuildConnectionString("host:99999", "QVXDBASE", "sa", "", 1).valid);
}

TEST_F(CQVXConnectAppTest, FieldAccessReadsNothingFromNullsAndOtherTypes)
{
    MakeDatabase(
        m_settings.Home(), "Fields",
        "CREATE TABLE Item (ItemID INTEGER PRIMARY KEY, Name TEXT, Count INTEGER, Ratio REAL, Note TEXT);"
        "INSERT INTO Item VALUES (1, NULL, 42, 1.5, 'text')");
    QVXDbConnectionSettings settings;
    settings.folder = m_settings.Home();
    settings.databaseName = "Fields";
    QVXDbConnection database;
    ASSERT_TRUE(database.Open(settings));
    {
        QVXRecordset item(database, "Item", "ItemID");
        ASSERT_TRUE(item.Open("SELECT * FROM Item"));
        EXPECT_EQ(CQVXConnectApp::GetFieldString(item, "Name"), "");
        EXPECT_EQ(CQVXConnectApp::GetFieldString(item, "Count"), "42");
        EXPECT_EQ(CQVXConnectApp::GetFieldInt(item, "Count"), 42);
        for (const char* column : {"Name", "Ratio", "Note"})
            EXPECT_EQ(CQVXConnectApp::GetFieldInt(item, column), 0) << column;
        EXPECT_FALSE(item.Failed());
        CQVXConnectApp::GetFieldInt(item, "NoSuchColumn");
        EXPECT_TRUE(item.Failed()) << "a missing column is an error the command sees";

        ASSERT_TRUE(item.Edit());
        CQVXConnectApp::SetFieldInt(item, "Note", 5);
        CQVXConnectApp::SetFieldBool(item, "Ratio", true);
        CQVXConnectApp::SetFieldInt(item, "Count", 7);
        ASSERT_TRUE(item.Update()) << database.GetLastError();
    }
    QVXRecordset check(database);
    ASSERT_TRUE(check.Open("SELECT * FROM Item"));
    EXPECT_TRUE(check.IsFieldNull("Note"));
    EXPECT_TRUE(check.IsFieldNull("Ratio"));
    EXPECT_EQ(check.GetInt32("Count"), 7);
}
} // namespace

namespace
{
// Lays a product database of the kind in the folder, as the workstation's
// first start does.
void LayDatabase(const std::string& folder, const std::string& name, QVXDbDatabaseKind kind)
{
    QVXDbConnectionSettings settings;
    settings.folder = folder;
    settings.databaseName = name;
    QVXDbConnection database;
    ASSERT_TRUE(database.Open(settings)) << database.GetLastError();
    ASSERT_TRUE(ApplySchemaRevisions(database, kind)) << database.GetLastError();
}

// Standard output and standard error of this process, into a file, while
// it lives.
class CapturedOutput
{
public:
    explicit CapturedOutput(const std::string& path)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_output = ::dup(STDOUT_FILENO);
        m_error = ::dup(STDERR_FILENO);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_output, STDOUT_FILENO);
        ::dup2(m_error, STDERR_FILENO);
        ::close(m_output);
        ::close(m_error);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    int m_output = -1;
    int m_error = -1;
};

// An environment variable set while it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        const char* before = std::getenv(name);
        m_had = before != nullptr;
        if (m_had)
            m_before = before;
        ::setenv(name, value, 1);
    }
    ~ScopedVariable()
    {
        if (m_had)
            ::setenv(m_name, m_before.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_before;
};

// The files under a folder that hold one of some texts; a file is read
// again only when it changed since the last look.
class QVXChangedFiles
{
public:
    explicit QVXChangedFiles(std::string folder) : m_folder(std::move(folder)) {}

    std::vector<std::string> Holding(const std::vector<std::string>& texts)
    {
        std::vector<std::string> holding;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder))
        {
            struct stat status = {};
            if (!entry.is_regular_file() || ::stat(entry.path().c_str(), &status) != 0)
                continue;
            const Stamp stamp = {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                                 status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
            Seen& seen = m_seen[entry.path().string()];
            if (!seen.read || seen.stamp != stamp)
            {
                const std::string bytes = QVXReadWholeFile(entry.path().string());
                seen = {true, stamp, false};
                for (const std::string& text : texts)
                    seen.holds = seen.holds || bytes.find(text) != std::string::npos;
            }
            if (seen.holds)
                holding.push_back(entry.path().string());
        }
        return holding;
    }

private:
    using Stamp = std::array<long long, 5>;
    struct Seen
    {
        bool read = false;
        Stamp stamp = {};
        bool holds = false;
    };
    std::string m_folder;
    std::map<std::string, Seen> m_seen;
};

// Every command with its arguments as the installer gives them: S server,
// D database, U user, P password, L login, N number, O switch, T statement,
// I site name, R script name, A audit text, F data source, H report file.
struct CommandArguments
{
    const char* word;
    const char* arguments;
};
const CommandArguments everyCommand[] = {
    {"SQL", "SDTUPN"},
    {"COMPUTERNAME", ""},
    {"TESTCONNECTION", "SDUPN"},
    {"QVXADMIN", "SLPUPOOOOOO"},
    {"QVXTXADMIN", "SLPUP"},
    {"QVXAPP", "SLPUPOOOOOO"},
    {"QVXTXAPP", "SLPUP"},
    {"QVXAPPVISION", "SLPP"},
    {"QVXIMAGE", "SLPUP"},
    {"QVXUSER", "SLPUPOOOOOO"},
    {"DROPTXUSERS", "SUP"},
    {"DROPUSERS", "SUPOOOOOO"},
    {"QVXTXUSER", "SLPUP"},
    {"QVXREPORT", "SLPUP"},
    {"QVXTXREPORT", "SLPUP"},
    {"REGISTER", "SDUPINN"},
    {"FINDGXSCRIPT", "SDUPRNN"},
    {"CACHESIZE", "SPN"},
    {"FIXHARDWARE", "SDUP"},
    {"ACTIVATEHR", "SDUPN"},
    {"REMOVEXPOD", "SDUP"},
    {"SRVRDBVER", "SDUPN"},
    {"DBVER", "FUP"},
    {"REPORTDBVER", "H"},
    {"WANG1993", "SDUP"},
    {"STRAVOPRED", "SDUP"},
    {"AUXDATA", "SDUP"},
    {"WASSERMAN", "SDUP"},
    {"AUDIT", "ANSUP"},
    {"STRONGCON", "SDUP"},
    {"STRONGPWD", "P"},
};
} // namespace

// A password typed into any argument of any command, after a slip of the
// separator or in the argument's place, and "@" with a password: the run
// names the argument by its role and shows, prints and keeps nothing of it.
// What only a slip puts into an argument refuses the line before the
// command runs; the texts an installer writes keep their blanks and colons.
TEST_F(CQVXConnectAppTest, NoReasonOfAnyCommandRepeatsAPasswordTypedIntoAnyArgument)
{
    const std::string password = "Cart2024Pass";
    const std::string home = m_settings.Home();
    LayDatabase(home, "QVXDBase", QVXDbDatabaseKind::Patient);
    LayDatabase(home, "QVXAudit", QVXDbDatabaseKind::Audit);
    MakeDatabase(home, "Report", "CREATE TABLE Version (VersionID TEXT); INSERT INTO Version VALUES ('7.2')");
    QVXTestFolder scratch;
    const std::string outputPath = scratch.File("output");
    QVXChangedFiles homeFiles(home);
    // A server named by the password is sought on this machine, where
    // nothing answers: no name is looked up.
    ScopedVariable address("PGHOSTADDR", "127.0.0.1");
    ScopedVariable port("PGPORT", "1");
    auto valueOf = [&](char letter) -> std::string
    {
        switch (letter)
        {
        case 'S':
            return "(local)";
        case 'D':
            return "QVXDBASE";
        case 'U':
            return "sa";
        case 'P':
            return "-";
        case 'L':
            return "QVXAdmin";
        case 'N':
            return "1";
        case 'O':
            return "TRUE";
        case 'T':
            return "SELECT COUNT(*) FROM Version";
        case 'I':
            return "Clinic";
        case 'R':
            return "Ramp 1";
        case 'A':
            return "Installed";
        case 'F':
            return "QVXDBASE";
        default:
            return home + "Report.db";
        }
    };
    // What is put into the argument, and whether only a slip puts it there.
    struct Slip
    {
        std::string before;
        std::string after;
        bool separator;
    };
    const Slip slips[] = {{"|", "", true},  {"\t", "", true}, {"\n", "", true}, {"||", "", false},
                          {" ", "", false}, {":", "", false}, {"", "", false},  {"", "@", false}};
    for (const CommandArguments& command : everyCommand)
    {
        const std::string letters = command.arguments;
        for (size_t position = 0; position < letters.size(); ++position)
        {
            const char letter = letters[position];
            // The audit text and the site name are stored as given: blanks,
            // colons and whatever else they hold are the person's text.
            const bool storedAsGiven = letter == 'A' || letter == 'I';
            for (const Slip& slip : slips)
            {
                const bool keptInText = !slip.separator && slip.before != "||";
                if (storedAsGiven && keptInText)
                    continue;
                std::vector<std::string> values;
                for (char each : letters)
                    values.push_back(valueOf(each));
                const bool replaces = slip.before.empty();
                values[position] =
                    replaces ? slip.after + password : values[position] + slip.before + password;
                std::string line = command.word;
                for (const std::string& value : values)
                    line += "||" + value;
                SCOPED_TRACE(testing::PrintToString(line));
                QVXScriptedPrompts prompts;
                int status = -1;
                {
                    CapturedOutput output(outputPath);
                    status = QVXRunConnect(line, prompts, "Other9Word\nOther9Word\n");
                }
                const std::string shown = QVXReadWholeFile(outputPath);
                const std::string reason = QVXConnectResult(errorValue).text;
                // A server's messages fold names to lower case.
                for (const std::string& form : {password, QVXAsciiLower(password)})
                {
                    EXPECT_EQ(shown.find(form), std::string::npos) << shown;
                    EXPECT_EQ(reason.find(form), std::string::npos) << reason;
                    for (const std::string& message : prompts.messages)
                        EXPECT_EQ(message.find(form), std::string::npos) << message;
                }
                EXPECT_EQ(homeFiles.Holding({password, QVXAsciiLower(password)}), std::vector<std::string>{});
                const bool nameLike = std::string("SDULNOF").find(letter) != std::string::npos;
                if (slip.separator || (letter == 'P' && slip.before != "||") ||
                    (nameLike && (slip.before == " " || slip.before == ":")))
                {
                    EXPECT_EQ(status, QVX_CONNECT_BAD_COMMAND_LINE) << reason;
                    EXPECT_EQ(reason.rfind(std::string(command.word) + ": ", 0), 0u) << reason;
                }
                if (HasFailure())
                    return;
            }
        }
    }
}

// A database file that is there but holds nothing (no byte, or a header
// without a table) is no database: the commands that read one say so and
// write nothing into it. The audit row, whose command makes a missing audit
// database, makes one in an empty file, says so, and leaves it its owner's.
TEST_F(CQVXConnectAppTest, AFileWithoutADatabaseIsNamedAsSuchAndLeftAsItIs)
{
    const std::string home = m_settings.Home();
    const std::string patient = home + "QVXDBase.db";
    QVXTestFolder elsewhere;
    const std::string emptyReport = elsewhere.File("Report.db");
    const std::string emptySource = elsewhere.File("Other.db");
    QVXWriteWholeFile(emptyReport, "");
    QVXWriteWholeFile(emptySource, "");
    const std::string empty = "The database " + patient +
                              " is an empty file: it holds none of the patient database's tables; the "
                              "workstation program Stravo makes them when it next starts.";
    const struct
    {
        std::string line;
        std::string reason;
    } cases[] = {
        {"TESTCONNECTION||(local)||QVXDBASE||sa||||1", empty},
        {"DBVER||QVXDBASE||sa||", empty},
        {"SRVRDBVER||(local)||QVXDBASE||sa||||1", empty},
        {"FIXHARDWARE||||QVXDBASE||sa||", "Database error - " + empty},
        {"DBVER||" + emptySource + "||sa||",
         "The database named by the data source is an empty file: it holds no tables."},
        {"REPORTDBVER||" + emptyReport,
         "Database error - The database named by the report database path is an empty file: it holds no "
         "tables."},
    };
    // A header without tables: what an open that set the journal mode left
    // in an empty file, or another tool's table-less file.
    for (const char* header : {"", "PRAGMA journal_mode = WAL", "PRAGMA journal_mode = DELETE"})
    {
        SCOPED_TRACE(header);
        const bool headerOnly = *header != '\0';
        std::map<std::string, std::string> before;
        for (const std::string& file : {patient, emptySource, emptyReport})
        {
            QVXWriteWholeFile(file, "");
            if (headerOnly)
            {
                QVXCapturedMessages madeInEmptyFile;
                const std::string name = std::filesystem::path(file).stem();
                MakeDatabase(std::filesystem::path(file).parent_path(), name, header);
            }
            before[file] = QVXReadWholeFile(file);
        }
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.line);
            QVXMachineSettings()->SetValue(CQVXConnectApp::resultKey, "DBVersion",
                                           QVXSettingsValue::DWord(7));
            EXPECT_EQ(QVXRunConnect(c.line), QVX_CONNECT_FAILED);
            std::string reason = c.reason;
            const std::string emptyFile = " is an empty file: it holds ";
            if (headerOnly)
                reason.replace(reason.find(emptyFile), emptyFile.size(), " holds ");
            EXPECT_EQ(QVXConnectResult(errorValue).text, reason);
            for (const auto& [file, bytes] : before)
            {
                EXPECT_EQ(QVXReadWholeFile(file), bytes) << file;
                EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << file;
                EXPECT_FALSE(std::filesystem::exists(file + "-shm")) << file;
            }
            EXPECT_NE(QVXConnectResult("DBVersion").dword, 0xFFFFFFFFu) << "nothing was read";
        }
    }

    const std::string audit = home + "QVXAudit.db";
    QVXWriteWholeFile(audit, "");
    ::chmod(audit.c_str(), 0644);
    QVXCapturedMessages messages;
    EXPECT_EQ(QVXRunConnect("AUDIT||Installed||1||(local)||sa||"), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    EXPECT_EQ(messages.BoxTexts(),
              std::vector<std::string>{"The database file " + audit +
                                       " was empty: a new, empty database is made in it."});
    struct stat status = {};
    ASSERT_EQ(::stat(audit.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(QVXRunConnect("DBVER||QVXAudit||sa||"), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 500u);
}

// The server's colon: before a port, inside an address in brackets, or in
// an IPv6 address; any other is a slip, refused before anything connects.
TEST_F(CQVXConnectAppTest, TheServerTakesAPortOrAnAddressButNoOtherColon)
{
    // Nothing answers where the servers are sought; no name is looked up.
    ScopedVariable address("PGHOSTADDR", "127.0.0.1");
    ScopedVariable port("PGPORT", "1");
    const struct
    {
        const char* server;
        bool refused;
    } cases[] = {
        {"db.example:6543", false}, {"[::1]", false}, {"[::1]:5432", false},   {"::1", false},
        {"fe80::1%eth0", false},    {"", false},      {"(local):Pass1", true}, {"db.example:", true},
        {"db:5432:x", true},        {"[::1]x", true}, {"db example", true},    {"a:b:c:Pass", true},
    };
    for (const auto& c : cases)
    {
        QVXScriptedPrompts prompts;
        const int status =
            QVXRunConnect(std::string("TESTCONNECTION||") + c.server + "||QVXDBASE||sa||||1", prompts);
        EXPECT_EQ(status == QVX_CONNECT_BAD_COMMAND_LINE, c.refused) << c.server << ": " << status;
    }
}

namespace
{
// A run that fails, or whose line is refused, after one that answered: the
// answer of the earlier run is gone, whichever command wrote it.
TEST_F(CQVXConnectAppTest, AFailedRunLeavesNoEarlierRunsAnswerBesideItsFailure)
{
    const std::string home = m_settings.Home();
    LayDatabase(home, "QVXDBase", QVXDbDatabaseKind::Patient);
    LayDatabase(home, "QVXAudit", QVXDbDatabaseKind::Audit);
    MakeDatabase(home, "Report", "CREATE TABLE Version (VersionID TEXT); INSERT INTO Version VALUES ('7.2')");
    const std::string unreadable = home + "NoSuchPasswordFile";
    const struct
    {
        const char* value;
        std::string answered;
        std::string failed;
    } cases[] = {
        {"DBVersion", "DBVER||QVXAudit||sa||", "DBVER||QVXDBASE||sa||@" + unreadable},
        {"DBVersion", "DBVER||QVXAudit||sa||", "DBVER||NoSuchSource||sa||"},
        {"DBVersion", "SRVRDBVER||(local)||QVXAudit||sa||||1", "SRVRDBVER||(local)||Missing||sa||||1"},
        {"ReportDBVersion", "REPORTDBVER||" + home + "Report.db", "REPORTDBVER||" + home + "Report\t.db"},
        {"GXScriptFound", "FINDGXSCRIPT||(local)||QVXDBASE||sa||||Ramp||1||1",
         "FINDGXSCRIPT||(local)||Missing||sa||||Ramp||1||1"},
        {"STRONGPWD", "STRONGCON||(local)||QVXDBASE||sa||", "STRONGCON||(local)||Missing||sa||"},
        {"STRONGPWD", "STRONGPWD||-", "STRONGPWD||@" + unreadable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failed);
        ASSERT_EQ(QVXRunConnect(c.answered, "Abcdefg1\n"), QVX_CONNECT_SUCCESS)
            << QVXConnectResult(errorValue).text;
        ASSERT_TRUE(QVXConnectResultExists(c.value));
        EXPECT_NE(QVXRunConnect(c.failed), QVX_CONNECT_SUCCESS);
        EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());
        EXPECT_FALSE(QVXConnectResultExists(c.value)) << QVXConnectResult(c.value).text;
    }
}
} // namespace
