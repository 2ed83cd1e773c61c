#include "CQVXConnectApp.h"

#include "QVXDataStoreRegistry.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <strings.h>
#include <unordered_map>

namespace
{
const char* const errorValue = "QVXInstallUtility Error";
const char* const errorSQLValue = "QVXInstallUtility Error SQL";
const char* const separator = "||";
const char* const programTitle = "QVXConnect";
const char* const dataStoreKey = "SoftWare\\Velorant\\DataStore";
const char* const embeddedServerName = "(local)";
const char* const unknownCommandWord =
    "No known command word begins the command line (a command word is followed by \"||\", as in "
    "COMPUTERNAME||).";
const char* const misplacedSeparatorRefused =
    "An argument holds a bar, a tab, a colon or a blank; arguments are separated by \"||\", and a password "
    "is given as - (standard input) or @file.";
const char* const commandLineSecretRefused =
    "A password is not taken from the command line: give - to read it from standard input, or @file for "
    "a file that only you can read.";

bool EqualsNoCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() && strcasecmp(left.c_str(), right.c_str()) == 0;
}

int IntegerArgument(const std::string& text)
{
    return std::atoi(text.c_str());
}

bool IsPlainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char character : name)
    {
        if (!std::isalnum(static_cast<unsigned char>(character)) && character != '_' && character != '-')
            return false;
    }
    return true;
}

std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The first line of a file that only its owner, this user, may read.
bool ReadPrivateFile(const std::string& path, std::string& secret, std::string& problem)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
    {
        problem = QVXFormat("The password file %s cannot be read.", path.c_str());
        return false;
    }
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        close(descriptor);
        problem = QVXFormat(
            "The password file %s must be a file of yours that no one else can read or write.", path.c_str());
        return false;
    }
    std::string content;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0 && content.size() < 65536)
        content.append(buffer, static_cast<size_t>(count));
    close(descriptor);
    secret = FirstLine(content);
    return true;
}

struct CommandRow
{
    const char* word;
    int argumentCount;
    // Positions of the password arguments.
    std::vector<int> secrets;
    std::function<bool(CQVXConnectApp&, const std::vector<std::string>&)> run;
};

const std::vector<CommandRow>& CommandTable()
{
    using Args = const std::vector<std::string>&;
    static const std::vector<CommandRow> table = {
        {"SQL",
         6,
         {4},
         [](CQVXConnectApp& app, Args a)
         { return app.RunSqlStatement(a[0], a[1], a[2], a[3], a[4], IntegerArgument(a[5])); }},
        {"COMPUTERNAME", 0, {}, [](CQVXConnectApp& app, Args) { return app.StoreComputerName(); }},
        {"TESTCONNECTION",
         5,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.TestConnection(a[0], a[1], a[2], a[3], IntegerArgument(a[4])); }},
        {"QVXADMIN", 11, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddAdminLogin(a); }},
        {"QVXTXADMIN", 5, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddTrevixAdminLogin(a); }},
        {"QVXAPP", 11, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddAppLogin(a); }},
        {"QVXTXAPP", 5, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddTrevixAppLogin(a); }},
        {"QVXAPPVISION", 4, {2, 3}, [](CQVXConnectApp& app, Args a) { return app.AddAppVisionLogin(a); }},
        {"QVXIMAGE", 5, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddImageLogin(a); }},
        {"QVXUSER", 11, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddUserLogin(a); }},
        {"DROPTXUSERS", 3, {2}, [](CQVXConnectApp& app, Args a) { return app.DropTrevixUsers(a); }},
        {"DROPUSERS", 9, {2}, [](CQVXConnectApp& app, Args a) { return app.DropUsers(a); }},
        {"QVXTXUSER", 5, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddTrevixUserLogin(a); }},
        {"QVXREPORT", 5, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddReportLogin(a); }},
        {"QVXTXREPORT", 5, {2, 4}, [](CQVXConnectApp& app, Args a) { return app.AddTrevixReportLogin(a); }},
        {"REGISTER",
         7,
         {3},
         [](CQVXConnectApp& app, Args a) {
             return app.RegisterSite(a[0], a[1], a[2], a[3], a[4], IntegerArgument(a[5]),
                                     IntegerArgument(a[6]));
         }},
        {"FINDGXSCRIPT",
         7,
         {3},
         [](CQVXConnectApp& app, Args a) {
             return app.FindGXScript(IntegerArgument(a[6]), a[0], a[1], a[2], a[3], a[4],
                                     IntegerArgument(a[5]));
         }},
        {"CACHESIZE",
         3,
         {1},
         [](CQVXConnectApp& app, Args a) { return app.SetServerMemory(a[0], a[1], IntegerArgument(a[2])); }},
        {"FIXHARDWARE",
         4,
         {3},
         [](CQVXConnectApp& app, Args a) { return app.FixHardware(a[0], a[1], a[2], a[3]); }},
        {"ACTIVATEHR",
         5,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.ActivateHeartRate(a[0], a[1], a[2], a[3], IntegerArgument(a[4])); }},
        {"REMOVEXPOD",
         4,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.RemovePulseOximeter(); }},
        {"SRVRDBVER",
         5,
         {3},
         [](CQVXConnectApp& app, Args a) {
             return app.ConnectWithRetry(a[0], a[1], a[2], a[3], IntegerArgument(a[4])) &&
                    app.ReadDatabaseVersion();
         }},
        {"DBVER",
         3,
         {2},
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectDataSource(a[0]) && app.ReadDatabaseVersion(); }},
        {"REPORTDBVER",
         1,
         {},
         [](CQVXConnectApp& app, Args a) { return app.ReadReportDatabaseVersion(a[0]); }},
        {"WANG1993",
         4,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.UpdateWangEquations(); }},
        {"STRAVOPRED",
         4,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.UpdateMetabolicEquations(); }},
        {"AUXDATA",
         4,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.UpdateAuxData(); }},
        {"WASSERMAN",
         4,
         {3},
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.SelectWassermanSeniors(); }},
        {"AUDIT",
         5,
         {4},
         [](CQVXConnectApp& app, Args a)
         { return app.AddAuditRecord(a[0], IntegerArgument(a[1]), a[2], a[3], a[4]); }},
        {"STRONGCON",
         4,
         {3},
         [](CQVXConnectApp& app, Args a) { return app.TestStrongConnection(a[0], a[1], a[2], a[3]); }},
        {"STRONGPWD", 1, {0}, [](CQVXConnectApp& app, Args a) { return app.TestStrongPassword(a[0]); }},
    };
    return table;
}

const CommandRow* FindCommand(const std::string& word)
{
    for (const CommandRow& row : CommandTable())
    {
        if (EqualsNoCase(word, row.word))
            return &row;
    }
    return nullptr;
}

bool IsSecretPosition(const CommandRow& row, int position)
{
    return std::find(row.secrets.begin(), row.secrets.end(), position) != row.secrets.end();
}

// A password typed after one bar, a tab, a colon or a blank instead of
// "||" lands in the argument before it. No server, database, user or login
// name holds those (a colon only before a port, or twice and more in an
// IPv6 address), so such an argument is refused instead of being used,
// shown or stored.
bool HoldsMisplacedSeparator(const std::string& argument)
{
    if (argument.find_first_of("| \t") != std::string::npos)
        return true;
    const size_t colon = argument.find(':');
    return colon != std::string::npos && argument.find(':', colon + 1) == std::string::npos &&
           argument.find_first_not_of("0123456789", colon + 1) != std::string::npos;
}

// Why a line names no command. Only a known command word at its start is
// repeated: anything else typed may be a password, whole or in part.
std::string RefusedLineText(const std::string& line, size_t firstSeparator)
{
    if (firstSeparator == 0)
        return "No command word before \"||\".";
    size_t wordEnd = 0;
    while (wordEnd < line.size() && std::isalnum(static_cast<unsigned char>(line[wordEnd])))
        ++wordEnd;
    if (const CommandRow* row = FindCommand(line.substr(0, wordEnd)))
        return QVXFormat("%s:  not found. A command word is followed by \"||\" (%s||).", row->word,
                         row->word);
    return unknownCommandWord;
}
} // namespace

std::string QVXConnectDatabaseName(bool embedded, const std::string& name, const std::string& serverPrefix)
{
    struct KnownDatabase
    {
        const char* name;
        const char* fileName;
        const char* serverSuffix;
    };
    static const KnownDatabase known[] = {
        {"QVXDBASE", "QVXDBase", "dbase"},       {"QVXAudit", "QVXAudit", "audit"},
        {"QVXQuery", "QVXQuery", "query"},       {"QVXHL7", "QVXHL7", "hl7"},
        {"QVXConvert", "QVXConvert", "convert"}, {"Trevix", "Trevix", "trevix"},
    };
    // The server's own maintenance database.
    if (EqualsNoCase(name, "master"))
        return embedded ? std::string() : std::string("postgres");
    for (const KnownDatabase& database : known)
    {
        if (EqualsNoCase(name, database.name))
            return embedded ? database.fileName : serverPrefix + database.serverSuffix;
    }
    return IsPlainName(name) ? name : std::string();
}

CQVXConnectApp::CQVXConnectApp(IQVXConnectPrompts& prompts, std::istream& secretInput)
    : m_prompts(prompts), m_secretInput(secretInput)
{
    physicalMemoryBytes = []
    {
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
    };
    computerName = []
    {
        std::string name;
        GetComputerNameString(name);
        return name;
    };
}

CQVXConnectApp::~CQVXConnectApp() = default;

int CQVXConnectApp::Run(const std::string& commandLine)
{
    m_failed = false;
    m_word.clear();
    // Whatever this run leaves is its own: no reason, and no failed
    // statement, of an earlier run stands beside it.
    QVXMachineSettings()->DeleteValue(resultKey, errorValue);
    QVXMachineSettings()->DeleteValue(resultKey, errorSQLValue);
    if (commandLine.empty())
    {
        SetUtilityError("No command line.");
        m_prompts.ShowMessage(programTitle, "No command line.");
        return QVX_CONNECT_BAD_COMMAND_LINE;
    }
    size_t firstSeparator = commandLine.find(separator);
    std::string word =
        firstSeparator == std::string::npos ? std::string() : commandLine.substr(0, firstSeparator);
    int status = Dispatch(word, firstSeparator, commandLine);
    CloseConnection();
    m_pConnection.reset();
    return status;
}

int CQVXConnectApp::Dispatch(const std::string& word, size_t firstSeparator, const std::string& line)
{
    const CommandRow* row = FindCommand(word);
    if (row == nullptr)
        return RefuseLine(RefusedLineText(line, firstSeparator));
    m_word = row->word;
    // Missing arguments are empty texts; the last takes the rest of the
    // line, separators included.
    std::vector<std::string> arguments(static_cast<size_t>(row->argumentCount));
    size_t start = firstSeparator + 2;
    for (int index = 0; index < row->argumentCount && start <= line.size(); ++index)
    {
        size_t end = index + 1 < row->argumentCount ? line.find(separator, start) : std::string::npos;
        if (end == std::string::npos)
        {
            arguments[static_cast<size_t>(index)] = line.substr(start);
            break;
        }
        arguments[static_cast<size_t>(index)] = line.substr(start, end - start);
        start = end + 2;
    }
    for (int position : row->secrets)
    {
        if (position > 0 && !IsSecretPosition(*row, position - 1) &&
            HoldsMisplacedSeparator(arguments[static_cast<size_t>(position - 1)]))
            return RefuseLine(misplacedSeparatorRefused);
    }
    for (int position : row->secrets)
    {
        std::string& argument = arguments[static_cast<size_t>(position)];
        std::string problem;
        if (!ReadSecret(argument, argument, problem))
            return RefuseLine(problem);
    }
    bool succeeded = row->run(*this, arguments);
    if (succeeded && !m_failed)
        return QVX_CONNECT_SUCCESS;
    // A handler that gave no reason still leaves one.
    if (!m_failed)
        SetUtilityError(m_word + " failed.");
    return QVX_CONNECT_FAILED;
}

int CQVXConnectApp::RefuseLine(const std::string& reason)
{
    // The command word, when there is one, tells which step of an
    // installation was refused.
    const std::string text = m_word.empty() ? reason : m_word + ": " + reason;
    SetUtilityError(text);
    m_prompts.ShowMessage(programTitle, text);
    return QVX_CONNECT_BAD_COMMAND_LINE;
}

bool CQVXConnectApp::ReadSecret(const std::string& argument, std::string& secret, std::string& problem)
{
    if (argument.empty())
    {
        secret.clear();
        return true;
    }
    if (argument == "-")
    {
        std::string line;
        if (!std::getline(m_secretInput, line))
        {
            problem = "A password was to come from standard input, but none came.";
            return false;
        }
        secret = FirstLine(line);
        return true;
    }
    if (argument.size() > 1 && argument[0] == '@')
        return ReadPrivateFile(argument.substr(1), secret, problem);
    problem = commandLineSecretRefused;
    return false;
}

void CQVXConnectApp::SetUtilityError(const std::string& text)
{
    m_failed = true;
    QVXMachineSettings()->DeleteValue(resultKey, errorValue);
    QVXMachineSettings()->SetValue(resultKey, errorValue, QVXSettingsValue::String(text));
}

void CQVXConnectApp::SetUtilityErrorSQL(const std::string& label, const std::string& statement)
{
    QVXMachineSettings()->DeleteValue(resultKey, errorSQLValue);
    QVXMachineSettings()->SetValue(resultKey, errorSQLValue, QVXSettingsValue::String(label + statement));
}

void CQVXConnectApp::WriteResultString(const std::string& name, const std::string& text)
{
    QVXMachineSettings()->SetValue(resultKey, name, QVXSettingsValue::String(text));
}

void CQVXConnectApp::WriteResultDWord(const std::string& name, uint32_t value)
{
    QVXMachineSettings()->SetValue(resultKey, name, QVXSettingsValue::DWord(value));
}

void CQVXConnectApp::SayNotApplicable(const char* what)
{
    std::printf("%s: %s do not apply to the embedded database; nothing was changed.\n", m_word.c_str(), what);
}

bool CQVXConnectApp::IsEmbedded(const std::string& server) const
{
    return server.empty() || EqualsNoCase(server, embeddedServerName);
}

QVXConnectTarget CQVXConnectApp::BuildConnectionString(const std::string& server, const std::string& database,
                                                       const std::string& user, const std::string& password,
                                                       int authMode)
{
    QVXConnectTarget target;
    target.server = server;
    QVXDataStoreRegistry registry;
    registry.Load();
    const bool embedded = IsEmbedded(server);
    const std::string databaseName =
        QVXConnectDatabaseName(embedded, database, registry.strSharedDatabasePrefix);
    if (databaseName.empty() || !IsValidDatabaseName(databaseName))
    {
        target.problem = QVXFormat("The database name \"%s\" is not valid.", database.c_str());
        return target;
    }
    target.settings.databaseName = databaseName;
    if (embedded)
    {
        // The embedded databases are files of the data store's local folder;
        // a command never makes one by naming it.
        target.settings.backend = QVXDbBackend::SQLite;
        target.settings.folder =
            registry.strLocalServerPath.empty() ? QVXDataHome() : registry.strLocalServerPath;
        target.settings.createIfMissing = false;
        target.valid = true;
        return target;
    }
    target.settings.backend = QVXDbBackend::PostgreSQL;
    std::string host = server;
    size_t colon = host.rfind(':');
    if (colon != std::string::npos && colon + 1 < host.size() &&
        host.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
        (host.find(':') == colon || host[colon - 1] == ']'))
    {
        int port = std::atoi(host.c_str() + colon + 1);
        if (port <= 0 || port > 65535)
        {
            target.problem = QVXFormat("The server \"%s\" names no valid port.", server.c_str());
            return target;
        }
        target.settings.port = static_cast<uint16_t>(port);
        host.resize(colon);
    }
    else if (registry.nSharedServerPort > 0 && registry.nSharedServerPort <= 65535)
        target.settings.port = static_cast<uint16_t>(registry.nSharedServerPort);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    target.settings.host = host;
    if (authMode == 1)
    {
        target.settings.user = user;
        target.password = password;
    }
    else
    {
        // The server's own authentication: peer, certificate or the user's
        // password file.
        target.settings.user = registry.strSharedServerUser;
    }
    target.valid = true;
    return target;
}

bool CQVXConnectApp::OpenConnection(const QVXConnectTarget& target)
{
    CloseConnection();
    m_pConnection = std::make_unique<QVXDbConnection>();
    if (!target.valid)
    {
        m_pConnection->SetLastError(target.problem);
        return false;
    }
    if (target.settings.backend == QVXDbBackend::SQLite && !target.settings.createIfMissing)
    {
        const std::string path = SQLiteDatabasePath(target.settings);
        if (access(path.c_str(), F_OK) != 0)
        {
            m_pConnection->SetLastError(
                target.settings.databaseName == "QVXDBase"
                    ? QVXFormat("The database %s does not exist yet: the workstation program Stravo makes "
                                "it when it first starts.",
                                path.c_str())
                    : QVXFormat("The database %s does not exist.", path.c_str()));
            return false;
        }
    }
    return m_pConnection->OpenAsLogin(target.settings, target.password);
}

void CQVXConnectApp::CloseConnection()
{
    if (m_pConnection && m_pConnection->IsOpen())
        m_pConnection->Close();
}

bool CQVXConnectApp::ConnectWithRetry(const std::string& server, const std::string& database,
                                      const std::string& user, const std::string& password, int authMode)
{
    QVXConnectTarget target = BuildConnectionString(server, database, user, password, authMode);
    for (;;)
    {
        if (OpenConnection(target))
            return true;
        if (!AskAgainAfterRefusal(target, user, authMode))
            return false;
    }
}

bool CQVXConnectApp::AskAgainAfterRefusal(QVXConnectTarget& target, const std::string& user, int authMode)
{
    // No stored or guessed passwords: only the person at the machine may
    // give another one.
    if (m_pConnection->GetLastErrorKind() == QVXDbErrorKind::LoginRefused && authMode == 1)
    {
        std::string typed;
        if (m_prompts.AskPassword(
                target.server, QVXFormat("Please enter the password for user \"%s\":", user.c_str()), typed))
        {
            target.password = typed;
            return true;
        }
        CloseConnection();
        SetUtilityError("CANCEL");
        return false;
    }
    std::string error = m_pConnection->GetLastError();
    CloseConnection();
    SetUtilityError(error);
    return false;
}

bool CQVXConnectApp::ConnectDataSource(const std::string& dataSource)
{
    // A data source is an embedded database: by name, or as the path of its
    // file.
    QVXConnectTarget target;
    std::string name = dataSource;
    std::string folder = QVXDataHome();
    size_t slash = dataSource.rfind('/');
    if (slash != std::string::npos)
    {
        folder = dataSource.substr(0, slash + 1);
        name = dataSource.substr(slash + 1);
    }
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0)
        name.resize(name.size() - 3);
    else
        name = QVXConnectDatabaseName(true, name, std::string());
    target.settings.backend = QVXDbBackend::SQLite;
    target.settings.folder = folder;
    target.settings.databaseName = name;
    target.settings.createIfMissing = false;
    target.valid = IsValidDatabaseName(name);
    target.problem = QVXFormat("The data source \"%s\" cannot be resolved.", dataSource.c_str());
    if (OpenConnection(target))
        return true;
    std::string error = m_pConnection->GetLastError();
    CloseConnection();
    SetUtilityError(error);
    return false;
}

std::string CQVXConnectApp::QuoteSqlText(const std::string& text)
{
    if (text.empty())
        return "NULL";
    std::string quoted = "'";
    for (char character : text)
    {
        quoted += character;
        if (character == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::string CQVXConnectApp::DatabaseErrorText() const
{
    std::string description = m_pConnection ? m_pConnection->GetLastError() : std::string();
    return QVXFormat("%s - %s", "Database error", description.c_str());
}
