// Logins, database users and report logins. On the shared server a login
// is a PostgreSQL role and a database role (owner, reader, writer) becomes
// grants; the embedded database has no logins, so there these commands
// change nothing and say so.
//
// Every command can run again: a login that exists is kept (and given the
// rights again), a grant that exists is granted again, and a login that is
// gone is not dropped again. Names are quoted and passwords turned into
// SCRAM verifiers and quoted by libpq; no login made here is a superuser,
// and no existing superuser is changed.
#include "CQVXConnectApp.h"

#include "QVXDbStatement.h"
#include "QVXDbTransaction.h"
#include "QVXPostgreSQLDriver.h"

#include "QVXFormat.h"
#include "QVXSettingsHive.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <strings.h>

namespace
{
const char* const dataStoreKey = "SoftWare\\Velorant\\DataStore";
const char* const labelLogin = "SQL statement failed:  ";
// Longest role name the server keeps.
constexpr size_t maximumRoleNameLength = 63;

enum class Rights
{
    Owner,
    ReadWrite,
    // Read and write, but nothing on the staff and role tables.
    ReadWriteWithoutStaff,
    // Read only, and only the tables of the report allow list.
    ReportReader
};

// The tables a report login may read; every other table stays closed to
// it, also tables added later.
const char* const reportAllowList[] = {
    "Calibration", "CalibrationDefaults", "DLCOData", "FVLData", "Hardware", "MVVData",
    "Site",        "Workstation"};
const char* const staffTables[] = {"Staff", "Role"};

struct DatabaseGroup
{
    const char* database;
    const char* label;
};

struct LoginCommand
{
    bool adminRights;
    bool setPasswordOnExisting;
    Rights rights;
    // Whether a failure also leaves the failing statement in the result.
    bool reportsStatement;
    // Connects as the server's default user with the given password.
    bool connectsAsDefaultUser;
};

// The product databases a five-database command reaches.
std::vector<DatabaseGroup> ProductDatabases(bool option1, bool option2, bool auditDb, bool queryDb,
                                            bool convertDb, bool hl7Db)
{
    std::vector<DatabaseGroup> groups = {{"QVXDBASE", "SQL statement failed(QVXDBase):  "}};
    const bool queryAndHl7 = !option1 || option2;
    if (auditDb)
        groups.push_back({"QVXAudit", "SQL statement failed(QVXAudit):  "});
    if (queryDb && queryAndHl7)
        groups.push_back({"QVXQuery", "SQL statement failed(QVXQuery):  "});
    if (hl7Db && queryAndHl7)
        groups.push_back({"QVXHL7", "SQL statement failed(QVXHL7):  "});
    if (convertDb && !option2)
        groups.push_back({"QVXConvert", "SQL statement failed(QVXConvert):  "});
    return groups;
}

bool IsSwitchOn(const std::string& text)
{
    return strcasecmp(text.c_str(), "TRUE") == 0;
}

std::string LowerCase(std::string text)
{
    for (char& character : text)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

// Runs the statements of one command on the shared server and keeps what
// the failure report needs.
class LoginSession
{
public:
    explicit LoginSession(CQVXConnectApp& app) : m_app(app) {}

    std::string rolePrefix;
    std::string statementShown;
    std::string failure;

    PGconn* Handle() const
    {
        auto driver = std::dynamic_pointer_cast<QVXPostgreSQLDriver>(m_app.m_pConnection->GetDriver());
        return driver ? driver->Handle() : nullptr;
    }

    std::string Identifier(const std::string& name) const
    {
        char* escaped = PQescapeIdentifier(Handle(), name.c_str(), name.size());
        std::string text = escaped != nullptr ? escaped : "";
        PQfreemem(escaped);
        return text;
    }

    std::string Literal(const std::string& text) const
    {
        char* escaped = PQescapeLiteral(Handle(), text.c_str(), text.size());
        std::string literal = escaped != nullptr ? escaped : "";
        PQfreemem(escaped);
        return literal;
    }

    // The password as the server stores it: the clear text never reaches
    // the server's statement log.
    bool PasswordVerifier(const std::string& role, const std::string& password, std::string& verifier)
    {
        char* encrypted = PQencryptPasswordConn(Handle(), password.c_str(), role.c_str(), "scram-sha-256");
        if (encrypted == nullptr)
        {
            failure = "The password could not be prepared: " + m_app.LibraryText(PQerrorMessage(Handle()));
            return false;
        }
        verifier = encrypted;
        PQfreemem(encrypted);
        return true;
    }

    // shown: the statement as the failure report may show it.
    bool Run(const std::string& sql, const std::string& shown)
    {
        statementShown = shown;
        if (m_app.m_pConnection->ExecuteScript(sql))
            return true;
        failure = m_app.LastDatabaseError();
        return false;
    }
    bool Run(const std::string& sql) { return Run(sql, sql); }

    // 1 superuser, 0 a plain role, -1 no such role, -2 the question failed.
    int RoleState(const std::string& role)
    {
        QVXDbStatement query(*m_app.m_pConnection, "SELECT rolsuper FROM pg_roles WHERE rolname=?");
        statementShown = "SELECT rolsuper FROM pg_roles";
        if (!query.IsPrepared() || !query.BindText(1, role))
            return Fail();
        QVXDbStepResult step = query.Step();
        if (step == QVXDbStepResult::Error)
            return Fail();
        if (step == QVXDbStepResult::Done)
            return -1;
        return query.GetInt32("rolsuper") != 0 ? 1 : 0;
    }

    bool PublicTables(std::vector<std::string>& tables)
    {
        tables.clear();
        QVXDbStatement query(*m_app.m_pConnection,
                             "SELECT tablename FROM pg_tables WHERE schemaname='public'");
        statementShown = "SELECT tablename FROM pg_tables";
        if (!query.IsPrepared())
            return Fail() == 0;
        QVXDbStepResult step;
        while ((step = query.Step()) == QVXDbStepResult::Row)
            tables.push_back(query.GetText("tablename"));
        if (step == QVXDbStepResult::Error)
            return Fail() == 0;
        return true;
    }

    // The public tables on which the role holds the privilege.
    bool TablesWith(const std::string& role, const char* privilege, std::vector<std::string>& tables)
    {
        tables.clear();
        QVXDbStatement query(*m_app.m_pConnection,
                             "SELECT c.relname AS tablename FROM pg_class c JOIN pg_namespace n "
                             "ON n.oid = c.relnamespace WHERE n.nspname = 'public' "
                             "AND c.relkind IN ('r', 'p') AND has_table_privilege(?, c.oid, ?)");
        statementShown = "SELECT has_table_privilege";
        if (!query.IsPrepared() || !query.BindText(1, role) || !query.BindText(2, privilege))
            return Fail() == 0;
        QVXDbStepResult step;
        while ((step = query.Step()) == QVXDbStepResult::Row)
            tables.push_back(query.GetText("tablename"));
        if (step == QVXDbStepResult::Error)
            return Fail() == 0;
        return true;
    }

private:
    int Fail()
    {
        failure = m_app.LastDatabaseError();
        return -2;
    }

    CQVXConnectApp& m_app;
};

bool HasTable(const std::vector<std::string>& tables, const char* table)
{
    return std::any_of(tables.begin(), tables.end(),
                       [&](const std::string& name) { return strcasecmp(name.c_str(), table) == 0; });
}

std::string RolePrefix()
{
    QVXSettingsValue value;
    if (QVXMachineSettings()->QueryValue(dataStoreKey, "strSharedRolePrefix", value) &&
        value.type == QVX_REG_SZ)
        return value.text;
    return std::string();
}

// The server grants only what the connecting user may grant and says so in
// a warning alone: what the login holds afterwards is read back, so that a
// login without its rights, or a report login reading beyond its allow
// list, is a failure.
bool CheckGrantedRights(LoginSession& session, const std::string& role, Rights rights, bool withoutStaff,
                        const std::vector<std::string>& tables)
{
    const bool reader = rights == Rights::ReportReader;
    std::vector<std::string> held;
    if (!session.TablesWith(role, reader ? "SELECT" : "INSERT", held))
        return false;
    for (const std::string& table : tables)
    {
        bool wanted = !reader;
        for (const char* allowed : reportAllowList)
            wanted = wanted || strcasecmp(table.c_str(), allowed) == 0;
        for (const char* staff : staffTables)
            wanted = wanted && !(withoutStaff && strcasecmp(table.c_str(), staff) == 0);
        if (wanted != HasTable(held, table.c_str()))
        {
            session.failure =
                wanted ? QVXFormat("The login did not get its rights on table %s: the connecting user may "
                                   "not grant them.",
                                   table.c_str())
                       : QVXFormat("The login keeps rights on table %s, which it must not have: the "
                                   "connecting user may not take them away.",
                                   table.c_str());
            session.statementShown = "GRANT";
            return false;
        }
    }
    return true;
}

bool IsAcceptableRoleName(const std::string& role)
{
    return !role.empty() && role.size() <= maximumRoleNameLength &&
           strncasecmp(role.c_str(), "pg_", 3) != 0 && role.find('\0') == std::string::npos;
}
} // namespace

// One login command on the shared server: the login, then each database.
static bool RunLoginCommand(CQVXConnectApp& app, const LoginCommand& command, const std::string& server,
                            const std::string& login, const std::string& loginPassword,
                            const std::string& user, const std::string& password,
                            const std::vector<DatabaseGroup>& databases)
{
    LoginSession session(app);
    const std::string role = RolePrefix() + login;
    auto fail = [&](const char* label)
    {
        app.CloseConnection();
        app.SetUtilityError(session.failure);
        if (command.reportsStatement)
            app.SetUtilityErrorSQL(label, session.statementShown);
        return false;
    };
    // Without a name of its own the login would be named by the prefix alone.
    if (login.empty() || !IsAcceptableRoleName(role))
    {
        session.failure =
            QVXFormat("The login given cannot be the name of a login: it is empty, longer than %d "
                      "characters with the role prefix, or begins with pg_.",
                      static_cast<int>(maximumRoleNameLength));
        return fail(labelLogin);
    }
    const std::string connectingUser = command.connectsAsDefaultUser ? std::string() : user;
    if (!app.OpenConnection(app.BuildConnectionString(server, "master", connectingUser, password, 1)))
    {
        session.failure = app.LastDatabaseError();
        return fail(labelLogin);
    }
    const std::string roleName = session.Identifier(role);
    std::string roleRights = command.adminRights ? " CREATEDB CREATEROLE" : " NOCREATEDB NOCREATEROLE";
    int state = session.RoleState(role);
    if (state == -2)
        return fail(labelLogin);
    if (state == 1)
    {
        session.failure = "The login is a superuser; it is left as it is.";
        session.statementShown.clear();
        return fail(labelLogin);
    }
    std::string passwordClause;
    std::string passwordShown;
    if (!loginPassword.empty() && (state == -1 || command.setPasswordOnExisting))
    {
        std::string verifier;
        if (!session.PasswordVerifier(role, loginPassword, verifier))
            return fail(labelLogin);
        passwordClause = " PASSWORD " + session.Literal(verifier);
        passwordShown = " PASSWORD '********'";
    }
    const std::string verb = state == -1 ? "CREATE ROLE " : "ALTER ROLE ";
    // An existing login is no superuser (refused above); naming the
    // attribute again is for superusers only, so a re-run by an
    // administrator login would fail.
    if (state == -1)
        roleRights = " NOSUPERUSER" + roleRights;
    if (!session.Run(verb + roleName + " WITH LOGIN" + roleRights + passwordClause,
                     verb + roleName + " WITH LOGIN" + roleRights + passwordShown))
        return fail(labelLogin);

    for (const DatabaseGroup& group : databases)
    {
        QVXConnectTarget target =
            app.BuildConnectionString(server, group.database, connectingUser, password, 1);
        if (!app.OpenConnection(target))
        {
            session.failure = app.LastDatabaseError();
            session.statementShown = QVXFormat("connect to %s", target.settings.databaseName.c_str());
            return fail(group.label);
        }
        const std::string databaseName = session.Identifier(target.settings.databaseName);
        std::vector<std::string> tables;
        if (!session.PublicTables(tables))
            return fail(group.label);
        // The grants of one database take effect together: a login never
        // holds the table grants without the revocations that follow them.
        QVXDbTransaction transaction(*app.m_pConnection);
        bool done = true;
        switch (command.rights)
        {
        case Rights::Owner:
        {
            // As a database's owner, the administrator may hand its rights on
            // to the logins it makes later (the report logins).
            const std::string toRole = " TO " + roleName + " WITH GRANT OPTION";
            done = session.Run("GRANT ALL PRIVILEGES ON DATABASE " + databaseName + toRole) &&
                   session.Run("GRANT ALL ON SCHEMA public" + toRole) &&
                   session.Run("GRANT ALL PRIVILEGES ON ALL TABLES IN SCHEMA public" + toRole) &&
                   session.Run("GRANT ALL PRIVILEGES ON ALL SEQUENCES IN SCHEMA public" + toRole);
            break;
        }
        case Rights::ReadWrite:
        case Rights::ReadWriteWithoutStaff:
            done =
                session.Run("GRANT CONNECT ON DATABASE " + databaseName + " TO " + roleName) &&
                session.Run("GRANT USAGE ON SCHEMA public TO " + roleName) &&
                session.Run("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " +
                            roleName) &&
                session.Run("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + roleName);
            if (command.rights == Rights::ReadWriteWithoutStaff && &group == &databases.front())
            {
                for (const char* table : staffTables)
                {
                    if (done && HasTable(tables, table))
                        done = session.Run("REVOKE ALL ON TABLE " + session.Identifier(LowerCase(table)) +
                                           " FROM " + roleName);
                }
            }
            break;
        case Rights::ReportReader:
            done = session.Run("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM " + roleName) &&
                   session.Run("GRANT CONNECT ON DATABASE " + databaseName + " TO " + roleName) &&
                   session.Run("GRANT USAGE ON SCHEMA public TO " + roleName);
            for (const char* table : reportAllowList)
            {
                if (done && HasTable(tables, table))
                    done = session.Run("GRANT SELECT ON TABLE " + session.Identifier(LowerCase(table)) +
                                       " TO " + roleName);
            }
            break;
        }
        if (!done || !transaction.Commit())
        {
            if (session.failure.empty())
                session.failure = app.LastDatabaseError();
            return fail(group.label);
        }
        const bool withoutStaff =
            command.rights == Rights::ReadWriteWithoutStaff && &group == &databases.front();
        if (!CheckGrantedRights(session, role, command.rights, withoutStaff, tables))
            return fail(group.label);
    }
    app.CloseConnection();
    return true;
}

// Takes the logins away: their rights and what they own in each database
// (handed to the connecting user), then the logins themselves.
// The databases in which the role still owns objects or holds rights
// (rights on a database itself count for that database), as "a, b".
static std::string DatabasesHoldingRole(CQVXConnectApp& app, const std::string& role)
{
    QVXDbStatement query(
        *app.m_pConnection,
        "SELECT DISTINCT d.datname FROM pg_shdepend s JOIN pg_database d ON d.oid = "
        "CASE WHEN s.dbid = 0 AND s.classid = 'pg_database'::regclass THEN s.objid ELSE s.dbid END "
        "WHERE s.refclassid = 'pg_authid'::regclass AND s.deptype <> 'p' AND s.refobjid = "
        "(SELECT oid FROM pg_roles WHERE rolname = ?) ORDER BY 1");
    query.BindText(1, role);
    std::string databases;
    while (query.Step() == QVXDbStepResult::Row)
        databases += (databases.empty() ? "" : ", ") + query.GetText("datname");
    return databases;
}

static bool RunDropCommand(CQVXConnectApp& app, const std::string& server, const std::string& user,
                           const std::string& password, const std::vector<const char*>& databases,
                           const std::vector<const char*>& dbaseOnlyLogins,
                           const std::vector<const char*>& logins)
{
    LoginSession session(app);
    const std::string prefix = RolePrefix();
    auto fail = [&]()
    {
        app.CloseConnection();
        app.SetUtilityError(session.failure);
        app.SetUtilityErrorSQL(labelLogin, session.statementShown);
        return false;
    };
    for (const char* database : databases)
    {
        QVXConnectTarget target = app.BuildConnectionString(server, database, user, password, 1);
        if (!app.OpenConnection(target))
        {
            session.failure = app.LastDatabaseError();
            session.statementShown = QVXFormat("connect to %s", target.settings.databaseName.c_str());
            return fail();
        }
        std::vector<const char*> here = logins;
        if (database == databases.front())
            here.insert(here.begin(), dbaseOnlyLogins.begin(), dbaseOnlyLogins.end());
        for (const char* login : here)
        {
            const std::string role = prefix + login;
            int state = session.RoleState(role);
            if (state == -2)
                return fail();
            if (state != 0)
                continue;
            const std::string roleName = session.Identifier(role);
            if (!session.Run("REASSIGN OWNED BY " + roleName + " TO CURRENT_USER") ||
                !session.Run("DROP OWNED BY " + roleName))
                return fail();
        }
    }
    if (!app.OpenConnection(app.BuildConnectionString(server, "master", user, password, 1)))
    {
        session.failure = app.LastDatabaseError();
        session.statementShown.clear();
        return fail();
    }
    std::vector<const char*> all = dbaseOnlyLogins;
    all.insert(all.end(), logins.begin(), logins.end());
    for (const char* login : all)
    {
        const std::string role = prefix + login;
        int state = session.RoleState(role);
        if (state == -2)
            return fail();
        if (state != 0)
            continue;
        if (!session.Run("DROP ROLE " + session.Identifier(role)))
        {
            // Rights or objects in a database this command does not reach
            // keep the login: the installer must know where to look.
            const std::string databases = DatabasesHoldingRole(app, role);
            if (!databases.empty())
                session.failure +=
                    QVXFormat(" The login %s still holds rights or objects in the database(s) %s: "
                              "revoke or reassign them there, then run DROPUSERS again.",
                              role.c_str(), databases.c_str());
            return fail();
        }
    }
    app.CloseConnection();
    return true;
}

namespace
{
std::vector<DatabaseGroup> FiveDatabases(const std::vector<std::string>& arguments, size_t firstSwitch)
{
    return ProductDatabases(IsSwitchOn(arguments[firstSwitch]), IsSwitchOn(arguments[firstSwitch + 1]),
                            IsSwitchOn(arguments[firstSwitch + 2]), IsSwitchOn(arguments[firstSwitch + 3]),
                            IsSwitchOn(arguments[firstSwitch + 4]), IsSwitchOn(arguments[firstSwitch + 5]));
}

enum class LoginDatabases
{
    // The product database and the others its switches choose.
    ChosenBySwitches,
    ProductOnly,
    Trevix
};
} // namespace

// What tells the login commands apart; their arguments are Server, Login,
// LoginPassword, User, Password and then the switches, except that a
// command connecting as the server's default user has no User.
struct QVXLoginWord
{
    LoginCommand command;
    LoginDatabases databases;
    // What the embedded database has none of.
    const char* notApplicable;
};

namespace
{
const char* const loginsAndUsers = "logins and users";
const char* const reportLogins = "report logins";
const QVXLoginWord adminLogin = {
    {true, true, Rights::Owner, true, false}, LoginDatabases::ChosenBySwitches, loginsAndUsers};
const QVXLoginWord appLogin = {
    {false, false, Rights::ReadWrite, false, false}, LoginDatabases::ChosenBySwitches, loginsAndUsers};
const QVXLoginWord userLogin = {{false, false, Rights::ReadWriteWithoutStaff, false, false},
                                LoginDatabases::ChosenBySwitches,
                                loginsAndUsers};
const QVXLoginWord imageLogin = {
    {false, false, Rights::ReadWrite, false, false}, LoginDatabases::ProductOnly, loginsAndUsers};
const QVXLoginWord appVisionLogin = {
    {false, false, Rights::ReadWrite, false, true}, LoginDatabases::ProductOnly, loginsAndUsers};
const QVXLoginWord trevixAdminLogin = {
    {true, true, Rights::Owner, true, false}, LoginDatabases::Trevix, loginsAndUsers};
const QVXLoginWord trevixReadWriteLogin = {
    {false, false, Rights::ReadWrite, false, false}, LoginDatabases::Trevix, loginsAndUsers};
// The sibling database's tables are not ours to sort: its report login
// reads only the tables of the same allow list.
const QVXLoginWord reportLogin = {
    {false, false, Rights::ReportReader, false, false}, LoginDatabases::ProductOnly, reportLogins};
const QVXLoginWord trevixReportLogin = {
    {false, false, Rights::ReportReader, false, false}, LoginDatabases::Trevix, reportLogins};

const std::vector<DatabaseGroup> productDatabaseOnly = {{"QVXDBASE", "SQL statement failed(QVXDBase):  "}};
const std::vector<DatabaseGroup> trevixDatabase = {{"Trevix", "SQL statement failed(Trevix):  "}};
} // namespace

bool CQVXConnectApp::RunLoginWord(const QVXLoginWord& word, const std::vector<std::string>& a)
{
    if (IsEmbedded(a[0]))
        return SayNotApplicable(word.notApplicable), true;
    const bool withUser = !word.command.connectsAsDefaultUser;
    const std::string user = withUser ? a[3] : std::string();
    const std::string& password = a[withUser ? 4 : 3];
    const std::vector<DatabaseGroup> databases =
        word.databases == LoginDatabases::ChosenBySwitches ? FiveDatabases(a, 5)
        : word.databases == LoginDatabases::ProductOnly    ? productDatabaseOnly
                                                           : trevixDatabase;
    return RunLoginCommand(*this, word.command, a[0], a[1], a[2], user, password, databases);
}

bool CQVXConnectApp::AddAdminLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(adminLogin, a);
}

bool CQVXConnectApp::AddAppLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(appLogin, a);
}

bool CQVXConnectApp::AddUserLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(userLogin, a);
}

bool CQVXConnectApp::AddImageLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(imageLogin, a);
}

bool CQVXConnectApp::AddAppVisionLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(appVisionLogin, a);
}

bool CQVXConnectApp::AddTrevixAdminLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(trevixAdminLogin, a);
}

bool CQVXConnectApp::AddTrevixAppLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(trevixReadWriteLogin, a);
}

bool CQVXConnectApp::AddTrevixUserLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(trevixReadWriteLogin, a);
}

bool CQVXConnectApp::AddReportLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(reportLogin, a);
}

bool CQVXConnectApp::AddTrevixReportLogin(const std::vector<std::string>& a)
{
    return RunLoginWord(trevixReportLogin, a);
}

bool CQVXConnectApp::DropUsers(const std::vector<std::string>& a)
{
    if (IsEmbedded(a[0]))
        return SayNotApplicable("logins and users"), true;
    std::vector<const char*> databases;
    for (const DatabaseGroup& group : FiveDatabases(a, 3))
        databases.push_back(group.database);
    return RunDropCommand(*this, a[0], a[1], a[2], databases, {"QVXReport"},
                          {"QVXUser", "QVXApp", "QVXAdmin"});
}

bool CQVXConnectApp::DropTrevixUsers(const std::vector<std::string>& a)
{
    if (IsEmbedded(a[0]))
        return SayNotApplicable("logins and users"), true;
    return RunDropCommand(*this, a[0], a[1], a[2], {"Trevix"}, {},
                          {"QVXTXReport", "QVXTXUser", "QVXTXApp", "QVXTXAdmin"});
}
