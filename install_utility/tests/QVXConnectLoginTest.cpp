/*
 * Runs the utility's login commands against a real PostgreSQL server and checks what they leave
 * behind. A test builds a command line with fields parted by "||", feeds passwords through
 * standard input, and then reads the outcome from the utility's results and the rights from the
 * server's catalogs. The fixture gives each test its own role prefix, stored as a setting so that
 * the utility applies it too. Roles outlive the databases they have rights in, so TearDown removes
 * them before it hands over to the base class.
 */
#include "QVXConnectTestSupport.h"

#include "QVXDbStatement.h"
#include "QVXTestDataStore.h"

#include "QVXAsciiCase.h"
#include "QVXPaths.h"

#include <gtest/gtest.h>

namespace
{
// Names of two values among the results: the first holds the reason for a failure, the second the
// statement that failed.
const char* const errorValue = "QVXInstallUtility Error";
const char* const errorSQLValue = "QVXInstallUtility Error SQL";
// Begins with a separator because it follows the field for the connecting user's password.
// CreateLogin leaves that field empty; lines that type this password as well put "-" there.
const char* const allSwitchesOff = "||FALSE||FALSE||FALSE||FALSE||FALSE||FALSE";

// Logins on the test server. Roles belong to the whole server, so each test
// names its roles with a prefix of its own and drops them afterwards.
class QVXConnectLoginTest : public QVXDataStoreTest
{
protected:
    // Set in the constructor so that the values are in place before the base class's SetUp runs.
    // DropTestRoles also walks this list, so a test that leaves rights in a further database must
    // add it here.
    QVXConnectLoginTest()
    {
        m_laidDatabases = true;
        // No conversion database: its group fails where a test asks for it.
        m_sharedDatabases = {"dbase", "audit", "query", "hl7", "trevix"};
    }

    void SetUp() override
    {
        QVXDataStoreTest::SetUp();
        // GoogleTest calls TearDown even after a skip or a failure here. Returning early leaves
        // m_rolePrefix empty, which tells TearDown that there is nothing to drop.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_rolePrefix = SharedPrefix();
        // From here on the utility puts the prefix before the login it is told to make, so a test
        // passes "QVXApp" and finds the role under Role("QVXApp").
        PutSetting(dataStoreKey, "strSharedRolePrefix", QVXSettingsValue::String(m_rolePrefix));
    }

    void TearDown() override
    {
        // This guard matters: starts_with is true for every name when the prefix is empty, so
        // DropTestRoles would go after all roles of the server.
        if (!m_rolePrefix.empty())
            DropTestRoles();
        QVXDataStoreTest::TearDown();
    }

    // Works in three steps: collect the role names, clear what they own or were granted in each
    // database, then drop them. PostgreSQL refuses to drop a role that still owns something or
    // holds rights in any database, and DROP OWNED reaches only the connected database and shared
    // objects, so the middle step has to visit each one.
    void DropTestRoles()
    {
        std::vector<std::string> roles;
        {
            QVXDbConnection server;
            if (!server.Open(QVXPostgreSQLTestServerSettings()))
                return;
            // starts_with takes the prefix literally, whereas LIKE would read an underscore in it
            // as a wildcard.
            QVXDbStatement query(server, "SELECT rolname FROM pg_roles WHERE starts_with(rolname, ?)");
            query.BindText(1, m_rolePrefix);
            while (query.Step() == QVXDbStepResult::Row)
                roles.push_back(query.GetText("rolname"));
        }
        for (const std::string& suffix : m_sharedDatabases)
        {
            QVXDbConnection database;
            // A database that cannot be opened is passed over, so the remaining ones are still
            // cleared.
            if (!database.Open(SharedDatabase(suffix)))
                continue;
            // The quotes keep the capitals: PostgreSQL would fold an unquoted QVXAdmin to lower
            // case and look for another role.
            for (const std::string& role : roles)
                database.ExecuteScript("DROP OWNED BY \"" + role + "\"");
        }
        QVXDbConnection server;
        if (!server.Open(QVXPostgreSQLTestServerSettings()))
            return;
        for (const std::string& role : roles)
            server.ExecuteScript("DROP ROLE IF EXISTS \"" + role + "\"");
    }

    std::string Server() const
    {
        // An unset or empty PGHOST means localhost, and the port is added only when there is one.
        // PGHOST=db1 with PGPORT=5433 gives "db1:5433".
        const char* host = getenv("PGHOST");
        const char* port = getenv("PGPORT");
        std::string server = host != nullptr && *host != '\0' ? host : "localhost";
        if (port != nullptr && *port != '\0')
            server += std::string(":") + port;
        return server;
    }
    std::string User() const
    {
        const char* user = getenv("PGUSER");
        return user != nullptr ? user : "";
    }
    // The name as the server knows it. Needed for catalog queries and for the user a command
    // connects as, but not for the login a command is to make, which the utility prefixes itself.
    std::string Role(const std::string& login) const { return m_rolePrefix + login; }

    // "WORD||server||login||-||user||" with the login's password read from
    // standard input; the connecting user's password comes from the
    // environment.
    int CreateLogin(const std::string& word, const std::string& login, const std::string& loginPassword,
                    const std::string& switches = std::string())
    {
        // With PGUSER=admin, a call for "QVXAPP" and "QVXApp" without switches gives
        // "QVXAPP||localhost||QVXApp||-||admin||". The "-" is what sends the utility to standard
        // input for the password, so exactly one line is supplied.
        return QVXRunConnect(word + "||" + Server() + "||" + login + "||-||" + User() + "||" + switches,
                             loginPassword + "\n");
    }

    // The answer of one question to the server, about one database.
    bool Ask(const std::string& suffix, const std::string& sql, const std::vector<std::string>& values)
    {
        QVXDbConnection database;
        EXPECT_TRUE(database.Open(SharedDatabase(suffix))) << database.GetLastError();
        QVXDbStatement query(database, sql);
        // Parameters are numbered from 1, the vector from 0.
        for (size_t index = 0; index < values.size(); ++index)
            query.BindText(static_cast<int>(index + 1), values[index]);
        // No row counts as a failed check, not as a "no". A question about a role that may be
        // absent therefore has to use COUNT(*), which returns a row with 0.
        EXPECT_EQ(query.Step(), QVXDbStepResult::Row) << sql << ": " << database.GetLastError();
        // Any number but 0 means yes, so both a COUNT(*) and a CASE with 1 or 0 fit. The column is
        // fetched by whatever name the server gave it, as the queries do not name it.
        return query.GetInt32(query.GetFieldName(0)) != 0;
    }
    // has_table_privilege also counts rights that come through PUBLIC or another role. It raises
    // an error for an unknown role or table, so an expected "no" still proves that both exist.
    bool CanOnTable(const std::string& login, const char* table, const char* privilege)
    {
        return Ask("dbase", "SELECT CASE WHEN has_table_privilege(?, ?, ?) THEN 1 ELSE 0 END",
                   {Role(login), table, privilege});
    }
    bool RoleExists(const std::string& login)
    {
        return Ask("dbase", "SELECT COUNT(*) FROM pg_roles WHERE rolname=?", {Role(login)});
    }

    // Stays empty until SetUp has succeeded; TearDown relies on that.
    std::string m_rolePrefix;
};

TEST_P(QVXConnectLoginTest, TheAdministratorLoginIsMadeOnceWithItsRightsButNeverAsSuperuser)
{
    // The second run meets a role that already exists and must succeed just the same.
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(
            CreateLogin("QVXADMIN", "QVXAdmin", "Adm1n'Pass", "||FALSE||FALSE||TRUE||TRUE||FALSE||FALSE"),
            QVX_CONNECT_SUCCESS)
            << QVXConnectResult(errorValue).text << " / " << QVXConnectResult(errorSQLValue).text;
    }
    EXPECT_TRUE(
        Ask("dbase",
            "SELECT CASE WHEN rolcanlogin AND NOT rolsuper AND rolcreaterole AND rolcreatedb THEN 1 ELSE 0 "
            "END FROM pg_roles WHERE rolname=?",
            {Role("QVXAdmin")}));
    // CREATE is the telling right here: PostgreSQL gives CONNECT and TEMP on a new database to
    // PUBLIC, but not CREATE.
    for (const char* suffix : {"dbase", "audit", "query"})
        EXPECT_TRUE(Ask(suffix,
                        "SELECT CASE WHEN has_database_privilege(?, current_database(), 'CREATE') THEN 1 "
                        "ELSE 0 END",
                        {Role("QVXAdmin")}))
            << suffix;
    // The switches passed above leave the HL7 database out, so the login must have gained nothing
    // there.
    EXPECT_FALSE(Ask("hl7",
                     "SELECT CASE WHEN has_database_privilege(?, current_database(), 'CREATE') THEN 1 "
                     "ELSE 0 END",
                     {Role("QVXAdmin")}));
    EXPECT_TRUE(CanOnTable("QVXAdmin", "staff", "DELETE"));

    // The password set is the one given, quote included.
    EXPECT_EQ(QVXRunConnect("TESTCONNECTION||" + Server() + "||QVXDBASE||" + Role("QVXAdmin") + "||-||1",
                            "Adm1n'Pass\n"),
              QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
}

TEST_P(QVXConnectLoginTest, ApplicationAndUserLoginsReadAndWriteButTheUserNeverTouchesStaff)
{
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "App1Pass", allSwitchesOff), QVX_CONNECT_SUCCESS);
    // The user login is made twice so that the rights checked below are those left after a repeat,
    // which must not open the staff table either.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(CreateLogin("QVXUSER", "QVXUser", "User1Pass", allSwitchesOff), QVX_CONNECT_SUCCESS)
            << QVXConnectResult(errorValue).text;
    // Both logins are checked against the same tables and rights, so a failure on staff for the
    // user login cannot be blamed on a missing table.
    for (const char* privilege : {"SELECT", "INSERT", "UPDATE", "DELETE"})
    {
        EXPECT_TRUE(CanOnTable("QVXApp", "patient", privilege)) << privilege;
        EXPECT_TRUE(CanOnTable("QVXApp", "staff", privilege)) << privilege;
        EXPECT_TRUE(CanOnTable("QVXUser", "patient", privilege)) << privilege;
        EXPECT_FALSE(CanOnTable("QVXUser", "staff", privilege)) << privilege;
        EXPECT_FALSE(CanOnTable("QVXUser", "role", privilege)) << privilege;
    }
    EXPECT_FALSE(Ask("dbase",
                     "SELECT CASE WHEN rolsuper OR rolcreaterole THEN 1 ELSE 0 END FROM pg_roles "
                     "WHERE rolname=?",
                     {Role("QVXUser")}));
}

TEST_P(QVXConnectLoginTest, TheReportLoginReadsOnlyItsAllowListAlsoAfterAnEarlierGrant)
{
    ASSERT_EQ(CreateLogin("QVXREPORT", "QVXReport", "Rep0rtPass"), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    // Rights the login should never have had, as a partial or older setup
    // might have left them.
    {
        QVXDbConnection database;
        ASSERT_TRUE(database.Open(SharedDatabase("dbase")));
        ASSERT_TRUE(
            database.ExecuteScript("GRANT SELECT ON patient, staff TO \"" + Role("QVXReport") + "\""));
    }
    // Making the login again has to take the stray rights on patient and staff away, not merely
    // add the allowed ones.
    ASSERT_EQ(CreateLogin("QVXREPORT", "QVXReport", "Rep0rtPass"), QVX_CONNECT_SUCCESS);
    EXPECT_TRUE(CanOnTable("QVXReport", "site", "SELECT"));
    EXPECT_TRUE(CanOnTable("QVXReport", "fvldata", "SELECT"));
    EXPECT_FALSE(CanOnTable("QVXReport", "site", "INSERT"));
    // The first and third tables were granted by hand above; the others show that the allow list
    // is not wider than meant.
    for (const char* table : {"patient", "patvisit", "staff", "role", "version", "patientlock"})
        EXPECT_FALSE(CanOnTable("QVXReport", table, "SELECT")) << table;
}

TEST_P(QVXConnectLoginTest, ARefusedLoginAsksThePersonNeverGuesses)
{
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "Right1Pass", allSwitchesOff), QVX_CONNECT_SUCCESS);
    const std::string line = "SRVRDBVER||" + Server() + "||QVXDBASE||" + Role("QVXApp") + "||-||1";

    QVXScriptedPrompts prompts;
    // Three attempts in all: "wrong" from standard input, then the two scripted answers. Only the
    // last matches, which is why exactly two prompts are expected.
    prompts.passwords = {"Still wrong", "Right1Pass"};
    EXPECT_EQ(QVXRunConnect(line, prompts, "wrong\n"), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 600u);
    ASSERT_EQ(prompts.passwordPrompts.size(), 2u);
    EXPECT_EQ(prompts.passwordCaptions[0], Server());
    EXPECT_EQ(prompts.passwordPrompts[0],
              "Please enter the password for the user named on the command line:");
    EXPECT_FALSE(QVXConnectResultExists("PWD")) << "a password is never written into the results";

    // No answers are scripted, so the first question counts as cancelled. The run then fails with
    // CANCEL as its reason instead of the server's message.
    QVXScriptedPrompts cancelling;
    EXPECT_EQ(QVXRunConnect(line, cancelling, "wrong\n"), QVX_CONNECT_FAILED);
    EXPECT_EQ(QVXConnectResult(errorValue).text, "CANCEL");

    // The connection test never asks.
    QVXScriptedPrompts integrated;
    EXPECT_EQ(QVXRunConnect("TESTCONNECTION||" + Server() + "||QVXDBASE||" + Role("QVXApp") + "||-||1",
                            integrated, "wrong\n"),
              QVX_CONNECT_FAILED);
    EXPECT_TRUE(integrated.passwordPrompts.empty());
}

TEST_P(QVXConnectLoginTest, SwitchesChooseTheDatabasesAndAMissingOneIsReportedWithItsLabel)
{
    // Only "true" in any case is on; Option2 never reaches the conversion
    // database, which this server does not have.
    for (const char* switches :
         {"||FALSE||FALSE||FALSE||FALSE||1||FALSE", "||FALSE||FALSE||FALSE||FALSE||YES||FALSE",
          "||FALSE||True||FALSE||FALSE||TRUE||FALSE"})
        EXPECT_EQ(CreateLogin("QVXADMIN", "QVXAdmin", "Secret9Word", switches), QVX_CONNECT_SUCCESS)
            << switches;
    // Option1 without Option2 leaves out the query and HL7 databases.
    EXPECT_EQ(CreateLogin("QVXAPP", "QVXApp", "App1Pass", "||TRUE||FALSE||TRUE||TRUE||FALSE||TRUE"),
              QVX_CONNECT_SUCCESS);
    // aclexplode turns a table's list of rights into one row per right. Matching the role's own
    // oid counts only what was granted to it directly, so rights through PUBLIC do not blur the
    // answer.
    const std::string tableGrants = "SELECT COUNT(*) FROM pg_class, aclexplode(relacl) AS grant_entry WHERE "
                                    "grant_entry.grantee=(SELECT oid FROM pg_roles WHERE rolname=?)";
    EXPECT_FALSE(Ask("query", tableGrants, {Role("QVXApp")}));
    EXPECT_TRUE(Ask("audit", tableGrants, {Role("QVXApp")}));

    // Here the second switch is off, so the fifth one does lead to the conversion database. The
    // third brings in the audit database, which is handled before the failure.
    EXPECT_EQ(CreateLogin("QVXADMIN", "QVXAdmin", "Secret9Word", "||FALSE||FALSE||TRUE||FALSE||true||FALSE"),
              QVX_CONNECT_FAILED);
    // rfind with position 0 looks only at the start of the text, so this demands a prefix; the
    // rest is the server's own wording and may vary.
    EXPECT_EQ(QVXConnectResult(errorSQLValue).text.rfind("SQL statement failed(QVXConvert):  connect to ", 0),
              0u)
        << QVXConnectResult(errorSQLValue).text;
    EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());
    EXPECT_TRUE(Ask("audit",
                    "SELECT CASE WHEN has_database_privilege(?, current_database(), 'CREATE') THEN 1 "
                    "ELSE 0 END",
                    {Role("QVXAdmin")}))
        << "what was done before the failure stays";
    // Goes through all values under the result key, not just the two error texts, so a password
    // written under any other name is found too.
    for (const auto& name : QVXMachineSettings()->ValueNames(CQVXConnectApp::resultKey))
    {
        QVXSettingsValue value = QVXConnectResult(name);
        EXPECT_EQ(value.text.find("Secret9Word"), std::string::npos) << name;
    }
}

TEST_P(QVXConnectLoginTest, AWrongInstallerPasswordIsReportedBeforeAnyStatement)
{
    // Both password fields are "-", so two lines are read: first the new login's password, then
    // the connecting user's. The second one is wrong.
    EXPECT_EQ(QVXRunConnect("QVXADMIN||" + Server() + "||QVXAdmin||-||" + User() + "||-" + allSwitchesOff,
                            "Adm1nPass\nnot the password\n"),
              QVX_CONNECT_FAILED);
    // Nothing follows the colon because no statement had been sent when the connection was
    // refused.
    EXPECT_EQ(QVXConnectResult(errorSQLValue).text, "SQL statement failed:  ");
    EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());
    // Ask opens its own connection with the test settings, so the wrong password above does not
    // disturb this check.
    EXPECT_FALSE(RoleExists("QVXAdmin"));
}

TEST_P(QVXConnectLoginTest, StrongConnectionJudgesOnlyAPasswordThatLoggedIn)
{
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "weakpass", allSwitchesOff), QVX_CONNECT_SUCCESS);
    const std::string line = "STRONGCON||" + Server() + "||QVXDBASE||" + Role("QVXApp") + "||-";
    // The refused attempt comes first, so a verdict found after it could not be left over from the
    // successful run. A failed login must leave no verdict at all, not even FALSE.
    EXPECT_EQ(QVXRunConnect(line, "Wrong1Password\n"), QVX_CONNECT_FAILED);
    EXPECT_FALSE(QVXConnectResultExists("STRONGPWD"));
    EXPECT_EQ(QVXRunConnect(line, "weakpass\n"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("STRONGPWD").text, "FALSE");
}

// The setting needs a superuser and takes effect only after a restart: the
// installer is told both. AuthMode 0 ignores the typed password and uses
// the server's own authentication.
TEST_P(QVXConnectLoginTest, ServerMemoryFollowsTheMachinesMemoryAndSaysItWaitsForARestart)
{
    QVXScriptedPrompts prompts;
    EXPECT_EQ(QVXRunConnect("CACHESIZE||" + Server() + "||-||0", prompts, "not the password\n", 200000000),
              QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    // pg_file_settings shows what the configuration files say, not what the server is running
    // with, so the new value is visible without a restart.
    EXPECT_TRUE(Ask(
        "dbase", "SELECT COUNT(*) FROM pg_file_settings WHERE name='shared_buffers' AND setting='64MB'", {}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("64MB"), std::string::npos) << prompts.messages[0];
    EXPECT_NE(prompts.messages[0].find("restarted"), std::string::npos) << prompts.messages[0];
    {
        // Takes the entry out of the server's configuration again. Otherwise it would outlive the
        // test, take effect at the next restart and upset the last check below.
        QVXDbConnection server;
        ASSERT_TRUE(server.Open(QVXPostgreSQLTestServerSettings()));
        EXPECT_TRUE(server.ExecuteScript("ALTER SYSTEM RESET shared_buffers"));
    }

    // A login that is no superuser: a failure that says why.
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "App1Pass", allSwitchesOff), QVX_CONNECT_SUCCESS);
    const char* defaultUser = getenv("PGUSER");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string savedUser = defaultUser != nullptr ? defaultUser : "";
    // This command has no field for a user, so the plain login is brought in through the
    // environment.
    setenv("PGUSER", Role("QVXApp").c_str(), 1);
    QVXScriptedPrompts plain;
    const int exitCode = QVXRunConnect("CACHESIZE||" + Server() + "||-||1", plain, "App1Pass\n", 200000000);
    // Put back before any check, since User() reads the same variable and later commands would
    // otherwise act as the plain login. A variable that was not set is removed again rather than
    // left empty.
    if (defaultUser != nullptr)
        setenv("PGUSER", savedUser.c_str(), 1);
    else
        unsetenv("PGUSER");
    EXPECT_EQ(exitCode, QVX_CONNECT_FAILED);
    EXPECT_NE(QVXConnectResult(errorValue).text.find("needs a superuser"), std::string::npos)
        << QVXConnectResult(errorValue).text;
    EXPECT_TRUE(plain.messages.empty());
    // The file name narrows the search to what ALTER SYSTEM writes; shared_buffers commonly stands
    // in the main configuration file as well, and that row would give a false hit.
    EXPECT_FALSE(Ask("dbase",
                     "SELECT COUNT(*) FROM pg_file_settings WHERE name='shared_buffers' "
                     "AND sourcefile LIKE '%auto.conf'",
                     {}));
}

// The server's messages quote a host, a user, a database, a login and a
// statement's words: a password typed into any of them reaches no reason,
// no failed statement and no file, whatever case the server gives it.
TEST_P(QVXConnectLoginTest, NoMessageOfTheServerRepeatsAPasswordTypedIntoAnArgument)
{
    // Mixed case on purpose: PostgreSQL folds unquoted names, so its message may say
    // "cart2024pass". Both spellings are searched for below.
    const std::string password = "Cart2024Pass";
    // Needed by two of the cases: one tries to alter this login, another connects as it to make a
    // login it has no right to make.
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "App1Pass", allSwitchesOff), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    // Each case puts the password into a different argument. The input holds the lines for the "-"
    // fields and is empty where no password is typed.
    const struct
    {
        std::string line;
        std::string input;
        // What the server refused, in the words of its message.
        const char* refusal;
    } cases[] = {
        {"TESTCONNECTION||" + Server() + "||QVXDBASE||" + password + "||-||1", "App1Pass\n", "[the user]"},
        {"SQL||" + Server() + "||" + password + "||SELECT 1||" + User() + "||||1", "", "[the database name]"},
        {"SQL||" + Server() + "||QVXDBASE||ALTER ROLE " + Role("QVXApp") + " PASSWORD " + password + "||" +
             User() + "||||1",
         "", "[the statement]"},
        {"SQL||" + Server() + "||QVXDBASE||SELECT * FROM " + password + "||" + User() + "||||1", "",
         "[the statement]"},
        // A server's socket folder, quoted whole by the client library.
        {"STRONGCON||/nonexistent/" + password + "||QVXDBASE||" + User() + "||", "", "[the server]"},
        // The login the application login may not make: the failed statement
        // names it by its role.
        {"QVXADMIN||" + Server() + "||" + password + "||-||" + Role("QVXApp") + "||-" + allSwitchesOff,
         "New1Pass\nApp1Pass\n", "[the login]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        QVXScriptedPrompts prompts;
        const int status = QVXRunConnect(c.line, prompts, c.input);
        EXPECT_EQ(status, QVX_CONNECT_FAILED);
        const std::string reason = QVXConnectResult(errorValue).text;
        const std::string statement = QVXConnectResult(errorSQLValue).text;
        // The two texts are joined because the label may stand in either, depending on whether the
        // connection or a statement was refused.
        EXPECT_NE((reason + statement).find(c.refusal), std::string::npos) << reason << " / " << statement;
        for (const std::string& form : {password, QVXAsciiLower(password)})
        {
            EXPECT_EQ(reason.find(form), std::string::npos) << reason;
            EXPECT_EQ(statement.find(form), std::string::npos) << statement;
            for (const std::string& message : prompts.messages)
                EXPECT_EQ(message.find(form), std::string::npos) << message;
            // The data folder is searched as well, so a copy in a file there fails the test even
            // when the messages are clean.
            EXPECT_EQ(QVXFilesHolding(QVXDataHome(), form), std::vector<std::string>{});
        }
    }
}

// Empty names and passwords, and the connection test's AuthMode read from
// text that is no number.
TEST_P(QVXConnectLoginTest, AnEmptyLoginIsRefusedAndAnEmptyPasswordSetsNone)
{
    EXPECT_EQ(CreateLogin("QVXAPP", "", "App1Pass", allSwitchesOff), QVX_CONNECT_FAILED);
    EXPECT_NE(QVXConnectResult(errorValue).text.find("cannot be the name of a login"), std::string::npos)
        << QVXConnectResult(errorValue).text;
    // Role("") is the bare prefix, so this makes sure that an empty name was not turned into a
    // role called just that.
    EXPECT_FALSE(RoleExists(""));

    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "", allSwitchesOff), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    // Asks pg_authid because pg_roles shows a row of asterisks in place of the password and could
    // not tell whether one is set. Reading it takes a superuser.
    EXPECT_TRUE(Ask("dbase", "SELECT COUNT(*) FROM pg_authid WHERE rolname=? AND rolpassword IS NULL",
                    {Role("QVXApp")}));
    EXPECT_TRUE(CanOnTable("QVXApp", "patient", "INSERT"));

    // "abc" is AuthMode 0: the server's own authentication, the typed
    // password unused and no question asked.
    QVXScriptedPrompts prompts;
    EXPECT_EQ(QVXRunConnect("TESTCONNECTION||" + Server() + "||QVXDBASE||nobody||-||abc", prompts,
                            "not the password\n"),
              QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    EXPECT_TRUE(prompts.passwordPrompts.empty());
}

// The sibling database's report login made by its administrator login, not
// by the server's superuser: it reads its allow list there and nothing else;
// a login without the right to grant fails and says so.
TEST_P(QVXConnectLoginTest, TheSiblingReportLoginCanBeMadeByTheSiblingAdministrator)
{
    {
        // The sibling database needs these tables by hand: site and fvldata are the ones the
        // report login may read, patient and staff must stay closed to it.
        QVXDbConnection database;
        ASSERT_TRUE(database.Open(SharedDatabase("trevix")));
        ASSERT_TRUE(
            database.ExecuteScript("CREATE TABLE site (x INTEGER); CREATE TABLE fvldata (x INTEGER); "
                                   "CREATE TABLE patient (x INTEGER); CREATE TABLE staff (x INTEGER)"));
    }
    ASSERT_EQ(CreateLogin("QVXTXADMIN", "QVXTXAdmin", "Tx1Admin"), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text;
    // The product database's administrator may make logins, but holds its
    // rights in the sibling database without the right to hand them on.
    ASSERT_EQ(CreateLogin("QVXADMIN", "QVXAdmin", "Adm1nPass", allSwitchesOff), QVX_CONNECT_SUCCESS);
    {
        QVXDbConnection database;
        ASSERT_TRUE(database.Open(SharedDatabase("trevix")));
        // None of these grants has WITH GRANT OPTION, so the login can use the tables but not pass
        // the rights on. PostgreSQL answers a grant by such a login with a warning, not an error,
        // so the refusal expected below cannot come from the statement's status alone.
        ASSERT_TRUE(database.ExecuteScript(
            "GRANT ALL ON DATABASE " + SharedPrefix() + "trevix TO \"" + Role("QVXAdmin") +
            "\"; GRANT ALL ON SCHEMA public TO \"" + Role("QVXAdmin") +
            "\"; GRANT ALL ON ALL TABLES IN SCHEMA public TO \"" + Role("QVXAdmin") + "\""));
    }
    // Two input lines again: the report login's password first, then that of the login that
    // connects.
    auto asLogin = [this](const std::string& login, const std::string& password)
    {
        return QVXRunConnect("QVXTXREPORT||" + Server() + "||QVXTXReport||-||" + Role(login) + "||-",
                             "Tx1Report\n" + password + "\n");
    };
    auto can = [this](const char* table)
    {
        return Ask("trevix", "SELECT CASE WHEN has_table_privilege(?, ?, 'SELECT') THEN 1 ELSE 0 END",
                   {Role("QVXTXReport"), table});
    };
    EXPECT_EQ(asLogin("QVXAdmin", "Adm1nPass"), QVX_CONNECT_FAILED);
    EXPECT_NE(QVXConnectResult(errorValue).text.find("may not grant"), std::string::npos)
        << QVXConnectResult(errorValue).text << " / " << QVXConnectResult(errorSQLValue).text;
    // has_table_privilege needs an existing role, so this also shows that the failed run had
    // already made the report login. The next run therefore meets it and has to finish the job.
    EXPECT_FALSE(can("site"));

    EXPECT_EQ(asLogin("QVXTXAdmin", "Tx1Admin"), QVX_CONNECT_SUCCESS)
        << QVXConnectResult(errorValue).text << " / " << QVXConnectResult(errorSQLValue).text;
    EXPECT_TRUE(can("site"));
    EXPECT_TRUE(can("fvldata"));
    EXPECT_FALSE(can("patient"));
    EXPECT_FALSE(can("staff"));
    // The second run finds no logins left to drop and must still succeed.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect("DROPTXUSERS||" + Server() + "||" + User() + "||"), QVX_CONNECT_SUCCESS)
            << QVXConnectResult(errorSQLValue).text;
    EXPECT_FALSE(RoleExists("QVXTXReport"));
    EXPECT_FALSE(RoleExists("QVXTXAdmin"));
}

TEST_P(QVXConnectLoginTest, AnExistingSuperuserIsNeverChanged)
{
    // Without a prefix a login may name the server's own administrator.
    PutSetting(dataStoreKey, "strSharedRolePrefix", QVXSettingsValue::String(""));
    // User() is the login the tests connect with. Had the command gone through, its password would
    // now be the one typed here.
    EXPECT_EQ(CreateLogin("QVXADMIN", User(), "Takeover1", allSwitchesOff), QVX_CONNECT_FAILED);
    EXPECT_NE(QVXConnectResult(errorValue).text.find("superuser"), std::string::npos);
    QVXDbConnection server;
    EXPECT_TRUE(server.Open(QVXPostgreSQLTestServerSettings())) << "the administrator's password still works";
}

TEST_P(QVXConnectLoginTest, DroppingUsersTakesTheProductLoginsAwayAndCanRunAgain)
{
    ASSERT_EQ(CreateLogin("QVXADMIN", "QVXAdmin", "Adm1nPass", "||FALSE||FALSE||TRUE||FALSE||FALSE||FALSE"),
              QVX_CONNECT_SUCCESS);
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "App1Pass", "||FALSE||FALSE||TRUE||FALSE||FALSE||FALSE"),
              QVX_CONNECT_SUCCESS);
    ASSERT_EQ(CreateLogin("QVXREPORT", "QVXReport", "Rep0rtPass"), QVX_CONNECT_SUCCESS);
    ASSERT_EQ(CreateLogin("QVXIMAGE", "QVXImage", "Imag3Pass"), QVX_CONNECT_SUCCESS);
    // An object the administrator owns stays, handed to the installer.
    {
        // PostgreSQL will not drop a role that owns a table, so the command has to pass this one
        // to another owner first.
        QVXDbConnection database;
        ASSERT_TRUE(database.Open(SharedDatabase("dbase")));
        ASSERT_TRUE(
            database.ExecuteScript("CREATE TABLE adminnotes (x INTEGER); ALTER TABLE adminnotes OWNER TO \"" +
                                   Role("QVXAdmin") + "\""));
    }
    const std::string line =
        "DROPUSERS||" + Server() + "||" + User() + "||||FALSE||FALSE||TRUE||FALSE||FALSE||FALSE";
    // Running it twice shows that logins which are already gone are no error.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect(line), QVX_CONNECT_SUCCESS) << QVXConnectResult(errorSQLValue).text;
    // QVXUser was not made in this test, so the command also had to cope with a login that never
    // existed.
    for (const char* login : {"QVXAdmin", "QVXApp", "QVXUser", "QVXReport"})
        EXPECT_FALSE(RoleExists(login)) << login;
    // The image login is not among those this command drops, so it must survive both runs.
    EXPECT_TRUE(RoleExists("QVXImage"));
    EXPECT_TRUE(Ask("dbase", "SELECT COUNT(*) FROM pg_tables WHERE tablename='adminnotes'", {}));
}

TEST_P(QVXConnectLoginTest, ALoginKeptByRightsInAnotherDatabaseNamesThatDatabase)
{
    ASSERT_EQ(CreateLogin("QVXAPP", "QVXApp", "App1Pass", allSwitchesOff), QVX_CONNECT_SUCCESS);
    // A right in a database that DROPUSERS does not reach.
    {
        // Roles belong to the whole server, so a single right in this other database is enough for
        // PostgreSQL to refuse the drop.
        QVXDbConnection other;
        ASSERT_TRUE(other.Open(SharedDatabase("trevix"))) << other.GetLastError();
        ASSERT_TRUE(other.ExecuteScript("CREATE TABLE leftover (x INTEGER); GRANT SELECT ON leftover TO \"" +
                                        Role("QVXApp") + "\""))
            << other.GetLastError();
    }
    const std::string line = "DROPUSERS||" + Server() + "||" + User() + "||" + allSwitchesOff;
    EXPECT_EQ(QVXRunConnect(line), QVX_CONNECT_FAILED);
    const std::string error = QVXConnectResult(errorValue).text;
    // The full database name is expected, prefix included, so that the installer can see where to
    // look.
    EXPECT_NE(error.find("still holds rights or objects in the database(s) " + SharedPrefix() + "trevix:"),
              std::string::npos)
        << error;
    EXPECT_TRUE(RoleExists("QVXApp"));

    {
        // Dropping the table takes the grant on it away. The same command line then succeeds,
        // which shows that the failed run left a state it can carry on from.
        QVXDbConnection other;
        ASSERT_TRUE(other.Open(SharedDatabase("trevix"))) << other.GetLastError();
        ASSERT_TRUE(other.ExecuteScript("DROP TABLE leftover")) << other.GetLastError();
    }
    EXPECT_EQ(QVXRunConnect(line), QVX_CONNECT_SUCCESS) << QVXConnectResult(errorValue).text;
    EXPECT_FALSE(RoleExists("QVXApp"));
}

TEST_P(QVXConnectLoginTest, TheSiblingDatabaseLoginsComeAndGo)
{
    EXPECT_EQ(CreateLogin("QVXTXADMIN", "QVXTXAdmin", "Tx1Admin"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(CreateLogin("QVXTXAPP", "QVXTXApp", "Tx1App"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(CreateLogin("QVXTXREPORT", "QVXTXReport", "Tx1Report"), QVX_CONNECT_SUCCESS);
    // Granted to the login itself, not only through PUBLIC.
    EXPECT_TRUE(Ask("trevix",
                    "SELECT COUNT(*) FROM pg_database, aclexplode(datacl) AS grant_entry WHERE "
                    "datname=current_database() AND grant_entry.grantee=(SELECT oid FROM pg_roles "
                    "WHERE rolname=?)",
                    {Role("QVXTXApp")}));
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect("DROPTXUSERS||" + Server() + "||" + User() + "||"), QVX_CONNECT_SUCCESS)
            << QVXConnectResult(errorSQLValue).text;
    for (const char* login : {"QVXTXAdmin", "QVXTXApp", "QVXTXReport"})
        EXPECT_FALSE(RoleExists(login)) << login;
}

// Parameterized tests run only once they are instantiated. PostgreSQL is the sole backend listed,
// as the checks read its catalogs directly.
INSTANTIATE_TEST_SUITE_P(Server, QVXConnectLoginTest, testing::Values(QVXDbBackend::PostgreSQL),
                         QVXBackendName);
} // namespace
