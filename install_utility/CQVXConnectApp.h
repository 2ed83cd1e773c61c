#pragma once

#include "IQVXConnectPrompts.h"
#include "QVXConnectTarget.h"

#include "QVXDbConnection.h"
#include "QVXRecordset.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// Exit status of a run: the installer reads it beside the result values.
enum QVX_CONNECT_EXIT
{
    QVX_CONNECT_SUCCESS = 0,
    QVX_CONNECT_FAILED = 1,
    QVX_CONNECT_BAD_COMMAND_LINE = 2
};

// One entry of the site list that REGISTER collects.
struct QVXLoginWord;

struct QVXConnectSite
{
    std::string siteName;
    std::string siteGUID;
    int32_t workstationCount = 0;
};

// The installation utility: one command per run, taken from a command line
// "WORD||ARG1||...||ARGn", run against the embedded databases or a shared
// PostgreSQL server, with its outcome left in values of the machine key
// "Software\Velorant\Common" and in the exit status.
//
// Passwords never come from the command line: a password argument is
// empty (the server's own authentication or the user's password file),
// "-" (the next line of standard input) or "@file" (the first line of a file
// that only its owner can read). They are never written into the result
// values. A refused line is named by a known command word at most, since
// the rest of it may hold a password typed where it does not belong; and a
// run's failure values replace those of the run before, even when it fails
// before it names a command.
//
// No reason the utility writes or shows repeats what was typed: it names an
// argument by its role ("the server", "the database name", "the password
// file"), and a library's message reaches a reason only through
// LibraryText. An argument holding what only a slip puts there (a bar, a
// tab, a line end; a blank or a colon in a name) refuses the line before any
// command runs.
class CQVXConnectApp
{
public:
    CQVXConnectApp(IQVXConnectPrompts& prompts, std::istream& secretInput);
    ~CQVXConnectApp();
    CQVXConnectApp(const CQVXConnectApp&) = delete;
    CQVXConnectApp& operator=(const CQVXConnectApp&) = delete;

    // Runs the command of the line and returns the exit status.
    int Run(const std::string& commandLine);

    // The machine's physical memory in bytes; tests put their own.
    std::function<uint64_t()> physicalMemoryBytes;
    // The computer's name; empty when it cannot be read.
    std::function<std::string()> computerName;

    static constexpr const char* resultKey = "Software\\Velorant\\Common";

    // Recordset settings; they stay as set here for the whole run.
    int m_nCursorType = 0;
    int m_nLockType = 3;
    int m_nOptions = 1;
    int m_nCursorLocation = 3;
    std::unique_ptr<QVXDbConnection> m_pConnection;
    std::vector<QVXConnectSite> m_arrSites;

    // Result protocol.
    void SetUtilityError(const std::string& text);
    void SetUtilityErrorSQL(const std::string& label, const std::string& statement);
    void WriteResultString(const std::string& name, const std::string& text);
    void WriteResultDWord(const std::string& name, uint32_t value);

    // Connection.
    QVXConnectTarget BuildConnectionString(const std::string& server, const std::string& database,
                                           const std::string& user, const std::string& password,
                                           int authMode);
    bool OpenConnection(const QVXConnectTarget& target);
    bool ConnectWithRetry(const std::string& server, const std::string& database, const std::string& user,
                          const std::string& password, int authMode);
    bool ConnectDataSource(const std::string& dataSource);
    void CloseConnection();
    // "NULL" for an empty text, else the text in single quotes with every '
    // doubled. Statements here bind their values; this serves the literal
    // form where a caller needs it.
    static std::string QuoteSqlText(const std::string& text);
    // The database error in the "%s - %s" form.
    std::string DatabaseErrorText() const;
    // Why the last open or statement failed, ready for a reason.
    std::string LastDatabaseError() const;
    // A text of a library (the database server, its client library, SQLite)
    // with every text typed on the command line, and every password read,
    // put as its role ("[the user]"): servers quote hosts, users and a
    // statement's words.
    std::string LibraryText(const std::string& text) const;

    // Connection test, free SQL, password strength, versions.
    bool RunSqlStatement(const std::string& server, const std::string& database, const std::string& statement,
                         const std::string& user, const std::string& password, int authMode);
    bool TestConnection(const std::string& server, const std::string& database, const std::string& user,
                        const std::string& password, int authMode);
    bool TestStrongConnection(const std::string& server, const std::string& database, const std::string& user,
                              const std::string& password);
    bool TestStrongPassword(const std::string& password);
    static bool IsStrongPassword(const std::string& password);
    bool ReadDatabaseVersion();
    bool ReadReportDatabaseVersion(const std::string& filePath);

    // Logins, users and report logins (PostgreSQL roles).
    bool AddAdminLogin(const std::vector<std::string>& arguments);
    bool AddAppLogin(const std::vector<std::string>& arguments);
    bool AddUserLogin(const std::vector<std::string>& arguments);
    bool AddImageLogin(const std::vector<std::string>& arguments);
    bool AddAppVisionLogin(const std::vector<std::string>& arguments);
    bool AddTrevixAdminLogin(const std::vector<std::string>& arguments);
    bool AddTrevixAppLogin(const std::vector<std::string>& arguments);
    bool AddTrevixUserLogin(const std::vector<std::string>& arguments);
    bool AddReportLogin(const std::vector<std::string>& arguments);
    bool AddTrevixReportLogin(const std::vector<std::string>& arguments);
    bool DropUsers(const std::vector<std::string>& arguments);
    bool DropTrevixUsers(const std::vector<std::string>& arguments);

    // Site registration and workstation commands.
    bool RegisterSite(const std::string& server, const std::string& database, const std::string& user,
                      const std::string& password, const std::string& siteName, int hardwareType,
                      int authMode);
    bool StoreComputerName();
    bool RemovePulseOximeter();
    bool FindGXScript(int authMode, const std::string& server, const std::string& database,
                      const std::string& user, const std::string& password, const std::string& scriptName,
                      int scriptType);
    bool ActivateHeartRate(const std::string& server, const std::string& database, const std::string& user,
                           const std::string& password, int authMode);
    int32_t FindWorkstation();
    std::string DetectSite(bool& failed);
    bool RegisterWorkstation(const std::string& siteName, int hardwareType);

    // Predicted-value equations.
    bool UpdateWangEquations();
    bool UpdateMetabolicEquations();
    bool SelectWassermanSeniors();

    // Hardware, auxiliary data, server memory, audit.
    bool FixHardware(const std::string& server, const std::string& database, const std::string& user,
                     const std::string& password);
    bool UpdateAuxData();
    bool SetServerMemory(const std::string& server, const std::string& saPassword, int authMode);
    static int ServerMemoryLimitMegabytes(uint64_t physicalBytes);
    bool AddAuditRecord(const std::string& auditData, int auditType, const std::string& server,
                        const std::string& user, const std::string& password);

    // Field access on the current row.
    static std::string GetFieldString(const QVXDbRow& row, const std::string& column);
    static int32_t GetFieldInt(const QVXDbRow& row, const std::string& column);
    static void SetFieldString(QVXRecordset& recordset, const std::string& column, const std::string& text);
    static void SetFieldInt(QVXRecordset& recordset, const std::string& column, int32_t number);
    static void SetFieldBool(QVXRecordset& recordset, const std::string& column, bool flag);
    static std::string NewGuidString();

    // A password argument as the user gave it: empty, "-" or "@file";
    // false with the reason in problem when it cannot be taken.
    bool ReadSecret(const std::string& argument, std::string& secret, std::string& problem);

    IQVXConnectPrompts& Prompts() { return m_prompts; }
    const std::string& CommandWord() const { return m_word; }

private:
    int Dispatch(const std::string& word, size_t firstSeparator, const std::string& line);
    // Writes and shows why the line was not run.
    int RefuseLine(const std::string& reason);
    // Says on standard output that a command has nothing to do on the
    // embedded database.
    void SayNotApplicable(const char* what);
    bool IsEmbedded(const std::string& server) const;
    // An open refused before the library was asked: the reason is kept.
    bool RefuseOpen(const std::string& problem);
    // After a failed open or statement: true, with the password typed into
    // the target, when the server refused the login and the person gave
    // another; otherwise false, with the failure (or "CANCEL") reported.
    bool AskAgainAfterRefusal(QVXConnectTarget& target, int authMode);
    // One of the login commands, by its row of the login table.
    bool RunLoginWord(const QVXLoginWord& word, const std::vector<std::string>& arguments);

    IQVXConnectPrompts& m_prompts;
    std::istream& m_secretInput;
    std::string m_word;
    bool m_failed = false;

    // What the run's arguments and passwords hold, with the role a reason
    // names each by.
    struct TypedText
    {
        std::string text;
        const char* role;
    };
    std::vector<TypedText> m_typed;
    // The utility's own reason for the last refused open.
    std::string m_openProblem;
};
