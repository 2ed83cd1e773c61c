#include "CQVXConnectApp.h"

#include "QVXDataStoreRegistry.h"
#include "QVXDbStatement.h"
#include "QVXPatientFiles.h"

#include "QVXAsciiCase.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string_view>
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
// Shorter typed texts are left in a library's message: hiding every "sa"
// or "1" would hide the message's own words.
constexpr size_t shortestHiddenText = 3;
// The server keeps a name (a user, a table, a role) to this many bytes, cut
// on a character boundary, and quotes what it kept.
constexpr size_t longestServerName = 63;
const char* const unknownCommandWord =
    "No known command word begins the command line (a command word is followed by \"||\", as in "
    "COMPUTERNAME||).";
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
    // Without waiting: a pipe nobody writes to would hold the open forever;
    // it is refused below as no plain file.
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        problem = QVXFormat("The password file cannot be read: %s.", std::strerror(errno));
        return false;
    }
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    {
        close(descriptor);
        problem = "The password file must be a file of yours that no one else can read or write.";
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

// What an argument is: what it may hold, and how a reason names it (never
// by its text, which may be a password typed in the wrong place).
enum class ArgumentKind
{
    // A host, with a port after a colon, or an IPv6 address.
    Server,
    // A database, user or login name.
    Name,
    // A number or a switch; read, never shown or kept.
    Word,
    // A password: empty, "-" or "@file".
    Secret,
    // The installer's own text, where blanks and colons belong.
    Text,
    // A database file: its name, or a path, which may hold blanks.
    Path
};

struct CommandArgument
{
    ArgumentKind kind;
    const char* role;
};

namespace arguments
{
const CommandArgument server{ArgumentKind::Server, "the server"};
const CommandArgument database{ArgumentKind::Name, "the database name"};
const CommandArgument user{ArgumentKind::Name, "the user"};
const CommandArgument login{ArgumentKind::Name, "the login"};
const CommandArgument password{ArgumentKind::Secret, "the password"};
const CommandArgument loginPassword{ArgumentKind::Secret, "the login password"};
const CommandArgument number{ArgumentKind::Word, "a number"};
const CommandArgument option{ArgumentKind::Word, "a switch"};
const CommandArgument statement{ArgumentKind::Text, "the statement"};
const CommandArgument siteName{ArgumentKind::Text, "the site name"};
const CommandArgument scriptName{ArgumentKind::Text, "the script name"};
const CommandArgument auditText{ArgumentKind::Text, "the audit text"};
const CommandArgument dataSource{ArgumentKind::Path, "the data source"};
const CommandArgument reportPath{ArgumentKind::Path, "the report database path"};
} // namespace arguments

// The role of the path after "@" in a password argument.
const char* const passwordFileRole = "the password file";

struct CommandRow
{
    const char* word;
    std::vector<CommandArgument> arguments;
    std::function<bool(CQVXConnectApp&, const std::vector<std::string>&)> run;
    // The result values the command writes; each run removes them first, so
    // an answer left is this run's.
    std::vector<const char*> results = {};
};

const std::vector<CommandRow>& CommandTable()
{
    using Args = const std::vector<std::string>&;
    using namespace arguments;
    // Server, Database, User, Password: the arguments most commands begin with.
    static const std::vector<CommandArgument> target = {server, database, user, password};
    static const std::vector<CommandArgument> targetAndMode = {server, database, user, password, number};
    static const std::vector<CommandArgument> loginOnce = {server, login, loginPassword, user, password};
    static const std::vector<CommandArgument> loginOnFive = {
        server, login, loginPassword, user, password, option, option, option, option, option, option};
    static const std::vector<CommandRow> table = {
        {"SQL",
         {server, database, statement, user, password, number},
         [](CQVXConnectApp& app, Args a)
         { return app.RunSqlStatement(a[0], a[1], a[2], a[3], a[4], IntegerArgument(a[5])); }},
        {"COMPUTERNAME",
         {},
         [](CQVXConnectApp& app, Args) { return app.StoreComputerName(); },
         {"COMPUTERNAME"}},
        {"TESTCONNECTION", targetAndMode,
         [](CQVXConnectApp& app, Args a)
         { return app.TestConnection(a[0], a[1], a[2], a[3], IntegerArgument(a[4])); }},
        {"QVXADMIN", loginOnFive, [](CQVXConnectApp& app, Args a) { return app.AddAdminLogin(a); }},
        {"QVXTXADMIN", loginOnce, [](CQVXConnectApp& app, Args a) { return app.AddTrevixAdminLogin(a); }},
        {"QVXAPP", loginOnFive, [](CQVXConnectApp& app, Args a) { return app.AddAppLogin(a); }},
        {"QVXTXAPP", loginOnce, [](CQVXConnectApp& app, Args a) { return app.AddTrevixAppLogin(a); }},
        {"QVXAPPVISION",
         {server, login, loginPassword, password},
         [](CQVXConnectApp& app, Args a) { return app.AddAppVisionLogin(a); }},
        {"QVXIMAGE", loginOnce, [](CQVXConnectApp& app, Args a) { return app.AddImageLogin(a); }},
        {"QVXUSER", loginOnFive, [](CQVXConnectApp& app, Args a) { return app.AddUserLogin(a); }},
        {"DROPTXUSERS",
         {server, user, password},
         [](CQVXConnectApp& app, Args a) { return app.DropTrevixUsers(a); }},
        {"DROPUSERS",
         {server, user, password, option, option, option, option, option, option},
         [](CQVXConnectApp& app, Args a) { return app.DropUsers(a); }},
        {"QVXTXUSER", loginOnce, [](CQVXConnectApp& app, Args a) { return app.AddTrevixUserLogin(a); }},
        {"QVXREPORT", loginOnce, [](CQVXConnectApp& app, Args a) { return app.AddReportLogin(a); }},
        {"QVXTXREPORT", loginOnce, [](CQVXConnectApp& app, Args a) { return app.AddTrevixReportLogin(a); }},
        {"REGISTER",
         {server, database, user, password, siteName, number, number},
         [](CQVXConnectApp& app, Args a) {
             return app.RegisterSite(a[0], a[1], a[2], a[3], a[4], IntegerArgument(a[5]),
                                     IntegerArgument(a[6]));
         }},
        {"FINDGXSCRIPT",
         {server, database, user, password, scriptName, number, number},
         [](CQVXConnectApp& app, Args a) {
             return app.FindGXScript(IntegerArgument(a[6]), a[0], a[1], a[2], a[3], a[4],
                                     IntegerArgument(a[5]));
         },
         {"GXScriptFound"}},
        {"CACHESIZE",
         {server, password, number},
         [](CQVXConnectApp& app, Args a) { return app.SetServerMemory(a[0], a[1], IntegerArgument(a[2])); }},
        {"FIXHARDWARE", target,
         [](CQVXConnectApp& app, Args a) { return app.FixHardware(a[0], a[1], a[2], a[3]); }},
        {"ACTIVATEHR", targetAndMode,
         [](CQVXConnectApp& app, Args a)
         { return app.ActivateHeartRate(a[0], a[1], a[2], a[3], IntegerArgument(a[4])); }},
        {"REMOVEXPOD", target,
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.RemovePulseOximeter(); }},
        {"SRVRDBVER",
         targetAndMode,
         [](CQVXConnectApp& app, Args a) {
             return app.ConnectWithRetry(a[0], a[1], a[2], a[3], IntegerArgument(a[4])) &&
                    app.ReadDatabaseVersion();
         },
         {"DBVersion"}},
        {"DBVER",
         {dataSource, user, password},
         [](CQVXConnectApp& app, Args a) { return app.ConnectDataSource(a[0]) && app.ReadDatabaseVersion(); },
         {"DBVersion"}},
        {"REPORTDBVER",
         {reportPath},
         [](CQVXConnectApp& app, Args a) { return app.ReadReportDatabaseVersion(a[0]); },
         {"ReportDBVersion"}},
        {"WANG1993", target,
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.UpdateWangEquations(); }},
        {"STRAVOPRED", target,
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.UpdateMetabolicEquations(); }},
        {"AUXDATA", target,
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.UpdateAuxData(); }},
        {"WASSERMAN", target,
         [](CQVXConnectApp& app, Args a)
         { return app.ConnectWithRetry(a[0], a[1], a[2], a[3], 1) && app.SelectWassermanSeniors(); }},
        {"AUDIT",
         {auditText, number, server, user, password},
         [](CQVXConnectApp& app, Args a)
         { return app.AddAuditRecord(a[0], IntegerArgument(a[1]), a[2], a[3], a[4]); }},
        {"STRONGCON",
         target,
         [](CQVXConnectApp& app, Args a) { return app.TestStrongConnection(a[0], a[1], a[2], a[3]); },
         {"STRONGPWD"}},
        {"STRONGPWD",
         {password},
         [](CQVXConnectApp& app, Args a) { return app.TestStrongPassword(a[0]); },
         {"STRONGPWD"}},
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

struct KnownDatabase
{
    const char* name;
    const char* fileName;
    const char* serverSuffix;
};
const KnownDatabase knownDatabases[] = {
    {"QVXDBASE", "QVXDBase", "dbase"},       {"QVXAudit", "QVXAudit", "audit"},
    {"QVXQuery", "QVXQuery", "query"},       {"QVXHL7", "QVXHL7", "hl7"},
    {"QVXConvert", "QVXConvert", "convert"}, {"Trevix", "Trevix", "trevix"},
};
// The server's own maintenance database, by the name a command gives it and
// by the server's name for it.
const char* const maintenanceDatabase = "master";
const char* const serverMaintenanceDatabase = "postgres";

const KnownDatabase* FindKnownDatabase(const std::string& name)
{
    for (const KnownDatabase& database : knownDatabases)
    {
        if (EqualsNoCase(name, database.name) || EqualsNoCase(name, database.fileName))
            return &database;
    }
    return nullptr;
}

// The utility's own words (command words, the known databases, the
// embedded server's name) are no one's secret: a library's message may
// name them.
bool IsOwnWord(const std::string& text)
{
    return FindCommand(text) != nullptr || FindKnownDatabase(text) != nullptr ||
           EqualsNoCase(text, maintenanceDatabase) || EqualsNoCase(text, serverMaintenanceDatabase) ||
           EqualsNoCase(text, embeddedServerName) || EqualsNoCase(text, "local");
}

bool IsAllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A server as the connection takes it: a host, "host:port", "[address]" with
// or without ":port", or an IPv6 address of hex digits, colons and dots
// (with its zone after a '%').
bool IsServerForm(const std::string& text)
{
    const size_t colon = text.find(':');
    if (!text.empty() && text.front() == '[')
    {
        const size_t close = text.find(']');
        return close != std::string::npos &&
               (close + 1 == text.size() || (text[close + 1] == ':' && IsAllDigits(text.substr(close + 2))));
    }
    if (colon == std::string::npos)
        return true;
    if (text.find(':', colon + 1) == std::string::npos)
        return IsAllDigits(text.substr(colon + 1));
    return text.find_first_not_of("0123456789abcdefABCDEF:.") >= text.find('%');
}

// The installer's own texts and a path (with a slash; without one it is a
// database's name) may hold blanks and colons.
bool TakesBlanks(const CommandArgument& argument, const std::string& text)
{
    return argument.kind == ArgumentKind::Text ||
           (argument.kind == ArgumentKind::Path && text.find('/') != std::string::npos);
}

// A password typed after one bar, a tab, a colon or a blank instead of
// "||" lands in an argument beside it. What only such a slip puts into an
// argument refuses the line before it is used, shown or stored: a bar or a
// control character anywhere; a blank in a server, a name, a number or a
// switch; a colon in any of them but a server's before its port. The
// installer's own texts keep their blanks and colons, and so does a path.
bool HoldsMisplacedSeparator(const CommandArgument& argument, const std::string& text)
{
    if (argument.kind == ArgumentKind::Secret)
        return false;
    for (char character : text)
    {
        const unsigned char code = static_cast<unsigned char>(character);
        if (character == '|' || code < 0x20 || code == 0x7F)
            return true;
    }
    if (TakesBlanks(argument, text))
        return false;
    if (argument.kind == ArgumentKind::Server)
        return text.find(' ') != std::string::npos || !IsServerForm(text);
    return text.find_first_of(" :") != std::string::npos;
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

// Letters, digits, '_' and every byte of a multi-byte character: what a
// library's message may repeat of a typed text as one word.
bool IsWordCharacter(char character)
{
    const unsigned char code = static_cast<unsigned char>(character);
    return std::isalnum(code) || character == '_' || code >= 0x80;
}
} // namespace

std::string QVXConnectDatabaseName(bool embedded, const std::string& name, const std::string& serverPrefix)
{
    if (EqualsNoCase(name, maintenanceDatabase))
        return embedded ? std::string() : std::string(serverMaintenanceDatabase);
    if (const KnownDatabase* database = FindKnownDatabase(name))
        return embedded ? database->fileName : serverPrefix + database->serverSuffix;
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
    m_typed.clear();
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
    // Cleared before the line is even checked: a refused or failed run
    // leaves no earlier run's answer beside its reason.
    for (const char* result : row->results)
        QVXMachineSettings()->DeleteValue(resultKey, result);
    // Missing arguments are empty texts; the last takes the rest of the
    // line, separators included.
    const size_t count = row->arguments.size();
    std::vector<std::string> arguments(count);
    size_t start = firstSeparator + 2;
    for (size_t index = 0; index < count && start <= line.size(); ++index)
    {
        size_t end = index + 1 < count ? line.find(separator, start) : std::string::npos;
        if (end == std::string::npos)
        {
            arguments[index] = line.substr(start);
            break;
        }
        arguments[index] = line.substr(start, end - start);
        start = end + 2;
    }
    for (size_t index = 0; index < count; ++index)
    {
        const CommandArgument& argument = row->arguments[index];
        if (!HoldsMisplacedSeparator(argument, arguments[index]))
            continue;
        std::string role = argument.role;
        role[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(role[0])));
        return RefuseLine(QVXFormat(
            "%s holds %s: arguments are separated by \"||\", and a password is given as - "
            "(standard input) or @file.",
            role.c_str(),
            TakesBlanks(argument, arguments[index]) ? "a bar, a tab or a line end"
                                                    : "a bar, a tab, a line end, a colon or a blank"));
    }
    for (size_t index = 0; index < count; ++index)
    {
        const CommandArgument& argument = row->arguments[index];
        if (argument.kind == ArgumentKind::Word)
            continue;
        if (argument.kind != ArgumentKind::Secret)
        {
            m_typed.push_back({arguments[index], argument.role});
            continue;
        }
        if (arguments[index].size() > 1 && arguments[index][0] == '@')
            m_typed.push_back({arguments[index].substr(1), passwordFileRole});
        std::string problem;
        if (!ReadSecret(arguments[index], arguments[index], problem))
            return RefuseLine(problem);
        m_typed.push_back({arguments[index], argument.role});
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
    // The statement names the login as it was typed.
    QVXMachineSettings()->SetValue(resultKey, errorSQLValue,
                                   QVXSettingsValue::String(label + LibraryText(statement)));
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
        target.problem = "The database name is not valid: it names none of the product's databases and is no "
                         "plain name of letters, digits, _ and -.";
        return target;
    }
    target.settings.databaseName = databaseName;
    if (FindKnownDatabase(database) == nullptr)
        target.namedBy = arguments::database.role;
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
            target.problem = "The server names no valid port (1 to 65535).";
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
    m_openProblem.clear();
    m_pConnection = std::make_unique<QVXDbConnection>();
    if (!target.valid)
        return RefuseOpen(target.problem);
    // A command reads the embedded databases; it never makes one, nor writes
    // into a file that holds none.
    const bool embeddedFile =
        target.settings.backend == QVXDbBackend::SQLite && !target.settings.createIfMissing;
    const std::string path = SQLiteDatabasePath(target.settings);
    const std::string shown = target.namedBy.empty() ? path : "named by " + target.namedBy;
    // Only the data folder's own patient database is the workstation's to make.
    const bool workstationMakesIt = target.namedBy.empty() && target.settings.databaseName == "QVXDBase";
    const std::string noTables =
        workstationMakesIt
            ? "none of the patient database's tables; the workstation program Stravo makes them when it next "
              "starts."
            : "no tables.";
    if (embeddedFile && access(path.c_str(), F_OK) != 0)
        return RefuseOpen(workstationMakesIt
                              ? QVXFormat("The database %s does not exist yet: the workstation "
                                          "program Stravo makes it when it first starts.",
                                          shown.c_str())
                              : QVXFormat("The database %s does not exist.", shown.c_str()));
    if (embeddedFile && QVXIsEmptyDatabaseFile(path))
        return RefuseOpen(
            QVXFormat("The database %s is an empty file: it holds %s", shown.c_str(), noTables.c_str()));
    // The data store refuses such a file before it opens it; this says why
    // in the command's words.
    if (embeddedFile && QVXHoldsNoDatabase(path))
        return RefuseOpen(QVXFormat("The database %s holds %s", shown.c_str(), noTables.c_str()));
    if (!m_pConnection->OpenAsLogin(target.settings, target.password))
        return false;
    if (!embeddedFile)
        return true;
    QVXDbStepResult step = QVXDbStepResult::Error;
    bool holdsTables = false;
    {
        QVXDbStatement tables(*m_pConnection,
                              "SELECT COUNT(*) AS tables FROM sqlite_master WHERE type = 'table'");
        step = tables.Step();
        holdsTables = step == QVXDbStepResult::Row && tables.GetInt64("tables") > 0;
    }
    if (holdsTables)
        return true;
    const std::string problem = step == QVXDbStepResult::Row
                                    ? QVXFormat("The database %s holds %s", shown.c_str(), noTables.c_str())
                                    : LibraryText(m_pConnection->GetLastError());
    CloseConnection();
    return RefuseOpen(problem);
}

bool CQVXConnectApp::RefuseOpen(const std::string& problem)
{
    m_openProblem = problem;
    m_pConnection->SetLastError(problem);
    return false;
}

std::string CQVXConnectApp::LastDatabaseError() const
{
    if (!m_openProblem.empty())
        return m_openProblem;
    return m_pConnection ? LibraryText(m_pConnection->GetLastError()) : std::string();
}

std::string CQVXConnectApp::LibraryText(const std::string& text) const
{
    // Every typed text whole, its parts between blanks, colons, brackets
    // and slashes (a host without its port), and each of its words, longest
    // first: a library quotes a host, a user or a database whole, and the
    // words of a statement one by one.
    struct Piece
    {
        std::string text;
        const char* role;
        bool wholeWord;
    };
    std::vector<Piece> pieces;
    auto add = [&](const std::string& piece, const char* role, bool wholeWord)
    {
        if (piece.size() < shortestHiddenText || IsOwnWord(piece))
            return;
        pieces.push_back({piece, role, wholeWord});
        if (piece.size() <= longestServerName)
            return;
        size_t kept = longestServerName;
        while (kept > 0 && (static_cast<unsigned char>(piece[kept]) & 0xC0) == 0x80)
            --kept;
        pieces.push_back({piece.substr(0, kept), role, wholeWord});
    };
    auto addParts = [&](const TypedText& typed, const std::function<bool(char)>& inPart)
    {
        for (size_t start = 0; start < typed.text.size();)
        {
            size_t end = start;
            while (end < typed.text.size() && inPart(typed.text[end]))
                ++end;
            if (end > start)
                add(typed.text.substr(start, end - start), typed.role, true);
            start = end + 1;
        }
    };
    for (const TypedText& typed : m_typed)
    {
        add(typed.text, typed.role, false);
        addParts(typed, [](char character)
                 { return std::string_view(" \t:[]/\"'").find(character) == std::string_view::npos; });
        addParts(typed, IsWordCharacter);
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& left, const Piece& right)
                     { return left.text.size() > right.text.size(); });
    // One pass, so that a role put in is never searched again.
    std::string shown;
    const std::string_view whole(text);
    for (size_t at = 0; at < text.size();)
    {
        const Piece* found = nullptr;
        for (const Piece& piece : pieces)
        {
            const size_t end = at + piece.text.size();
            if (end > text.size() ||
                !QVXAsciiEqualIgnoringCase(whole.substr(at, piece.text.size()), piece.text))
                continue;
            if (piece.wholeWord && ((at > 0 && IsWordCharacter(text[at - 1])) ||
                                    (end < text.size() && IsWordCharacter(text[end]))))
                continue;
            found = &piece;
            break;
        }
        if (found == nullptr)
        {
            shown += text[at++];
            continue;
        }
        shown += std::string("[") + found->role + "]";
        at += found->text.size();
    }
    return shown;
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
        if (!AskAgainAfterRefusal(target, authMode))
            return false;
    }
}

bool CQVXConnectApp::AskAgainAfterRefusal(QVXConnectTarget& target, int authMode)
{
    // No stored or guessed passwords: only the person at the machine may
    // give another one.
    if (m_pConnection->GetLastErrorKind() == QVXDbErrorKind::LoginRefused && authMode == 1)
    {
        // The user by its role: what was typed there may be the password.
        std::string typed;
        if (m_prompts.AskPassword(target.server,
                                  "Please enter the password for the user named on the command line:", typed))
        {
            target.password = typed;
            return true;
        }
        CloseConnection();
        SetUtilityError("CANCEL");
        return false;
    }
    std::string error = LastDatabaseError();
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
    target.problem =
        "The data source cannot be resolved: it is neither one of the product's databases nor the "
        "path of a .db file named with letters, digits, _ and -.";
    // Only a product database by its name is the data folder's own file; a
    // file named by its path may be another program's, and keeps its rights.
    if (slash != std::string::npos || FindKnownDatabase(dataSource) == nullptr)
    {
        target.namedBy = arguments::dataSource.role;
        target.settings.ownerOnly = false;
    }
    if (OpenConnection(target))
        return true;
    std::string error = LastDatabaseError();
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
    return QVXFormat("%s - %s", "Database error", LastDatabaseError().c_str());
}
