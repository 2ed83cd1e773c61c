// The probing commands (free SQL, connection tests, password strength,
// database versions) and the field access every command shares.
#include "CQVXConnectApp.h"

#include "QVXGUID.h"

#include "QVXFormat.h"

#include <cinttypes>

namespace
{
// The shortest password counted as strong, in bytes.
constexpr size_t strongPasswordLength = 8;
} // namespace

// Each pass opens the target anew and runs the statement on that connection; an empty statement
// makes the command a plain test of the login. A pass ends the loop with success, or
// AskAgainAfterRefusal decides whether there is another.
bool CQVXConnectApp::RunSqlStatement(const std::string& server, const std::string& database,
                                     const std::string& statement, const std::string& user,
                                     const std::string& password, int authMode)
{
    QVXConnectTarget target = BuildConnectionString(server, database, user, password, authMode);
    for (;;)
    {
        // The statement is the installer's own, run under the installer's
        // login: the server's rights decide what it may do.
        if (OpenConnection(target) && (statement.empty() || m_pConnection->ExecuteScript(statement)))
        {
            CloseConnection();
            return true;
        }
        // The target goes in by reference: after a refused login it comes back holding the newly
        // typed password, which the next pass uses. On false the failure or the cancel is already
        // reported, so no error is set here.
        if (!AskAgainAfterRefusal(target, authMode))
            return false;
    }
}

// Makes a single attempt and, unlike RunSqlStatement, never asks for another password: a refused
// login is the answer of the test.
bool CQVXConnectApp::TestConnection(const std::string& server, const std::string& database,
                                    const std::string& user, const std::string& password, int authMode)
{
    if (OpenConnection(BuildConnectionString(server, database, user, password, authMode)))
    {
        CloseConnection();
        return true;
    }
    // The reason is copied before the connection is closed, so the report does not depend on what
    // closing leaves behind.
    std::string error = LastDatabaseError();
    CloseConnection();
    SetUtilityError(error);
    return false;
}

// Judges the password only once the server has accepted it; after a failed open this method writes
// no STRONGPWD. True means that the login worked, not that the password is strong: a weak one
// returns true with "FALSE" in the result value.
bool CQVXConnectApp::TestStrongConnection(const std::string& server, const std::string& database,
                                          const std::string& user, const std::string& password)
{
    if (!OpenConnection(BuildConnectionString(server, database, user, password, 1)))
    {
        std::string error = LastDatabaseError();
        CloseConnection();
        SetUtilityError(error);
        return false;
    }
    WriteResultString("STRONGPWD", IsStrongPassword(password) ? "TRUE" : "FALSE");
    CloseConnection();
    return true;
}

// A weak password is a result and not a failure, so the return value is true either way and the
// verdict stands in STRONGPWD alone.
bool CQVXConnectApp::TestStrongPassword(const std::string& password)
{
    WriteResultString("STRONGPWD", IsStrongPassword(password) ? "TRUE" : "FALSE");
    return true;
}

// Only ASCII letters and digits count towards the three classes, whatever the locale; other bytes
// add to the length alone. "Abcdefg1" passes with exactly 8 bytes, "abcdefg1" lacks an upper-case
// letter and "Abcdef1" is one byte short.
bool CQVXConnectApp::IsStrongPassword(const std::string& password)
{
    bool upper = false;
    bool lower = false;
    bool digit = false;
    for (char character : password)
    {
        upper = upper || (character >= 'A' && character <= 'Z');
        lower = lower || (character >= 'a' && character <= 'z');
        digit = digit || (character >= '0' && character <= '9');
    }
    return password.size() >= strongPasswordLength && upper && lower && digit;
}

// Needs m_pConnection open on entry, since it is dereferenced unchecked, and leaves it closed.
bool CQVXConnectApp::ReadDatabaseVersion()
{
    // Stays -1 when the table has no row, which is no failure; DBVersion then holds 4294967295,
    // the same bits unsigned.
    int32_t version = -1;
    bool succeeded = true;
    {
        // The inner block destroys the recordset before CloseConnection ends the connection it
        // refers to.
        QVXRecordset recordset(*m_pConnection);
        if (recordset.Open("Select VersionID from Version"))
        {
            if (!recordset.IsBOF() && !recordset.IsEOF())
                version = GetFieldInt(recordset, "VersionID");
        }
        // Asked after the field was read, so that a failure met while reading counts as well as a
        // failed open.
        if (!recordset.IsOpen() || recordset.Failed())
        {
            SetUtilityError(DatabaseErrorText());
            succeeded = false;
        }
    }
    CloseConnection();
    WriteResultDWord("DBVersion", static_cast<uint32_t>(version));
    return succeeded;
}

bool CQVXConnectApp::ReadReportDatabaseVersion(const std::string& filePath)
{
    std::string versionText;
    bool succeeded = false;
    // The report database is a file of the embedded kind.
    QVXConnectTarget target;
    // Splits the path at its last slash: "/data/report.db" gives the folder "/data/" and the file
    // "report.db", while a bare "report.db" is looked for in "./".
    size_t slash = filePath.rfind('/');
    std::string fileName = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    target.settings.backend = QVXDbBackend::SQLite;
    target.settings.folder = slash == std::string::npos ? std::string("./") : filePath.substr(0, slash + 1);
    target.settings.createIfMissing = false;
    // Another program's file, read for its version alone: its rights stay.
    target.settings.ownerOnly = false;
    // The ending is cut off because the target takes the name without it: "report.db" becomes
    // "report". The comparison is case-sensitive, and a file called just ".db" sets no name.
    if (fileName.size() > 3 && fileName.compare(fileName.size() - 3, 3, ".db") == 0)
        target.settings.databaseName = fileName.substr(0, fileName.size() - 3);
    target.valid = IsValidDatabaseName(target.settings.databaseName);
    target.problem = "The report database path names no .db file named with letters, digits, _ and -.";
    target.namedBy = "the report database path";
    if (OpenConnection(target))
    {
        QVXRecordset recordset(*m_pConnection);
        if (recordset.Open("Select * from Version"))
        {
            if (!recordset.IsBOF() && !recordset.IsEOF())
                versionText = GetFieldString(recordset, "VersionID");
            // A Version table without rows still succeeds, with an empty version text.
            succeeded = !recordset.Failed();
        }
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    // Written after a failure too, as an empty text, so that no version from an earlier run
    // remains.
    WriteResultString("ReportDBVersion", versionText);
    return succeeded;
}

// A missing column, a null and a blob all come back as an empty text; the caller cannot tell them
// apart by the result.
std::string CQVXConnectApp::GetFieldString(const QVXDbRow& row, const std::string& column)
{
    const QVXDbValue* value = row.GetValue(column);
    if (value == nullptr)
    {
        // Records the missing column for the caller's check.
        row.IsFieldNull(column);
        return std::string();
    }
    switch (value->GetKind())
    {
    case QVXDbValue::Kind::Null:
        return std::string();
    case QVXDbValue::Kind::Text:
        return value->GetText();
    case QVXDbValue::Kind::Integer:
        return QVXFormat("%" PRId64, value->GetInteger());
    case QVXDbValue::Kind::Double:
        // Fifteen significant digits keep the binary rounding out of the text: 0.1 gives "0.1",
        // where seventeen would give "0.10000000000000001".
        return QVXFormat("%.15g", value->GetDouble());
    case QVXDbValue::Kind::DateTime:
        return QVXDbValue::DateTimeText(value->GetDateTime());
    case QVXDbValue::Kind::Blob:
        break;
    }
    return std::string();
}

// Converts nothing: a text "12" or a double 2.5 gives 0, as do a null and a missing column.
int32_t CQVXConnectApp::GetFieldInt(const QVXDbRow& row, const std::string& column)
{
    const QVXDbValue* value = row.GetValue(column);
    if (value == nullptr)
    {
        row.IsFieldNull(column);
        return 0;
    }
    if (value->GetKind() != QVXDbValue::Kind::Integer)
        return 0;
    return static_cast<int32_t>(value->GetInteger());
}

void CQVXConnectApp::SetFieldString(QVXRecordset& recordset, const std::string& column,
                                    const std::string& text)
{
    recordset.SetText(column, text);
}

namespace
{
// A column whose stored value in the current row is neither empty nor a
// number takes no number.
bool HoldsOtherThanNumber(const QVXRecordset& recordset, const std::string& column)
{
    // Without a current row or such a column there is no stored value to judge, so the caller goes
    // on to SetInt32.
    if (!recordset.HasRow() || !recordset.HasField(column))
        return false;
    const QVXDbValue* value = recordset.GetValue(column);
    // Only the Integer kind passes as a number here, so a stored double counts as something else,
    // just like a text.
    return value != nullptr && !value->IsNull() && value->GetKind() != QVXDbValue::Kind::Integer;
}
} // namespace

// Writes null in place of the number when the current row holds a text, double, date or blob in
// that column; a null or an integer there is overwritten with the number.
void CQVXConnectApp::SetFieldInt(QVXRecordset& recordset, const std::string& column, int32_t number)
{
    if (HoldsOtherThanNumber(recordset, column))
        recordset.SetFieldNull(column);
    else
        recordset.SetInt32(column, number);
}

void CQVXConnectApp::SetFieldBool(QVXRecordset& recordset, const std::string& column, bool flag)
{
    // Flags are small integers 0 and 1 in both backends.
    if (HoldsOtherThanNumber(recordset, column))
        recordset.SetFieldNull(column);
    else
        recordset.SetInt32(column, flag ? 1 : 0);
}

std::string CQVXConnectApp::NewGuidString()
{
    return NewGUIDText();
}
