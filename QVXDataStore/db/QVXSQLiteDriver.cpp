/*
 * Runs SQL on one SQLite database file. Open settles who may read the file, opens it and sets up
 * the connection; Prepare then hands out cursors that bind values, step through rows and give
 * their statement back when destroyed. Statements without result columns are kept under their SQL
 * text and used again. The generation, renewed at opening and closing, tells whether a returning
 * statement still belongs to the present connection.
 */
#include "QVXSQLiteDriver.h"
#include "QVXPatientFiles.h"

#include "QVXFormat.h"
#include "QVXUIHooks.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <strings.h>

namespace
{
// Holds one prepared statement from Prepare until its destruction. The driver object has to
// outlive it, since the destructor calls the driver, but the connection may be closed earlier.
class SQLiteCursor : public QVXDbCursor
{
public:
    SQLiteCursor(QVXSQLiteDriver& driver, std::string sql, sqlite3_stmt* statement, int parameterCount)
        : m_driver(driver), m_sql(std::move(sql)), m_statement(statement), m_parameterCount(parameterCount),
          m_generation(driver.GetGeneration())
    {
        auto columnNames = std::make_shared<std::vector<std::string>>();
        int columns = sqlite3_column_count(m_statement);
        for (int column = 0; column < columns; ++column)
        {
            // SQLite answers null here when memory runs out; an empty name keeps the list as long
            // as the row.
            const char* name = sqlite3_column_name(m_statement, column);
            columnNames->push_back(name != nullptr ? name : "");
        }
        m_names = columnNames;
    }

    ~SQLiteCursor() override { m_driver.ReleaseStatement(m_sql, m_statement, m_generation); }

    // Only binds the values; the statement itself runs with the first call of Next.
    bool Execute(const std::vector<QVXDbValue>& parameters) override
    {
        // SQLite refuses to bind to a statement that is still being stepped, so it is reset first.
        Finish();
        m_changedRows = 0;
        // SQLite would take a placeholder without a value as NULL and run anyway, so a wrong count
        // is refused here.
        if (static_cast<int>(parameters.size()) != m_parameterCount)
        {
            m_driver.RecordError(QVXFormat("The statement has %d placeholders but %d values were given.",
                                           m_parameterCount, static_cast<int>(parameters.size())));
            return false;
        }
        for (int index = 0; index < m_parameterCount; ++index)
        {
            if (!Bind(index + 1, parameters[static_cast<size_t>(index)]))
                return false;
        }
        return true;
    }

    QVXDbStepResult Next(std::vector<QVXDbValue>& values) override
    {
        int result = sqlite3_step(m_statement);
        if (result == SQLITE_DONE)
        {
            // The count belongs to the connection, not to the statement, so it is read at once,
            // before another statement replaces it.
            m_changedRows = sqlite3_changes64(m_driver.Handle());
            return QVXDbStepResult::Done;
        }
        if (result != SQLITE_ROW)
        {
            // The message is taken before any further call on the connection can replace it.
            m_driver.RecordBackendError("");
            sqlite3_reset(m_statement);
            return QVXDbStepResult::Error;
        }
        int columns = sqlite3_column_count(m_statement);
        values.clear();
        values.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column)
            values.push_back(ReadColumn(column));
        return QVXDbStepResult::Row;
    }

    std::shared_ptr<const std::vector<std::string>> GetColumnNames() const override { return m_names; }
    int64_t GetChangedRows() const override { return m_changedRows; }

    void Finish() override
    {
        // The result is not looked at, because a reset repeats the error of the last step, which
        // Next has already recorded. A reset alone keeps the bound values, hence the second call.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    bool Bind(int position, const QVXDbValue& value)
    {
        int result = SQLITE_OK;
        switch (value.GetKind())
        {
        case QVXDbValue::Kind::Null:
            result = sqlite3_bind_null(m_statement, position);
            break;
        case QVXDbValue::Kind::Integer:
            result = sqlite3_bind_int64(m_statement, position, value.GetInteger());
            break;
        case QVXDbValue::Kind::Double:
            result = sqlite3_bind_double(m_statement, position, value.GetDouble());
            break;
        case QVXDbValue::Kind::Text:
        {
            const std::string& text = value.GetText();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so they need not outlive this call.
            // The size is passed along, so a zero character does not end the text.
            result = sqlite3_bind_text64(m_statement, position, text.data(), text.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            break;
        }
        case QVXDbValue::Kind::Blob:
        {
            const std::vector<uint8_t>& bytes = value.GetBlob();
            // A null pointer would bind NULL: an empty blob is a blob.
            if (bytes.empty())
                result = sqlite3_bind_zeroblob(m_statement, position, 0);
            else
                result =
                    sqlite3_bind_blob64(m_statement, position, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        case QVXDbValue::Kind::DateTime:
        {
            // SQLite has no type for dates, so they are stored as text. The string is local to
            // this case, which makes the copy by SQLite necessary.
            std::string text = QVXDbValue::DateTimeText(value.GetDateTime());
            result = sqlite3_bind_text64(m_statement, position, text.data(), text.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            break;
        }
        }
        if (result != SQLITE_OK)
        {
            m_driver.RecordBackendError(QVXFormat("Value %d: ", position));
            return false;
        }
        return true;
    }

    // Goes by the type of the stored value, not by the column's declaration, since SQLite lets it
    // differ from row to row. A date therefore comes back as text.
    QVXDbValue ReadColumn(int column)
    {
        switch (sqlite3_column_type(m_statement, column))
        {
        case SQLITE_INTEGER:
            return QVXDbValue::Int64(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return QVXDbValue::Double(sqlite3_column_double(m_statement, column));
        case SQLITE_TEXT:
        {
            const unsigned char* text = sqlite3_column_text(m_statement, column);
            // Asked for after the text, so that it is the length in bytes of the UTF-8 form just
            // fetched.
            int length = sqlite3_column_bytes(m_statement, column);
            return QVXDbValue::Text(
                std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
        }
        case SQLITE_BLOB:
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
            int length = sqlite3_column_bytes(m_statement, column);
            // SQLite gives a null pointer for a blob without bytes; it stays an empty blob and
            // does not become NULL.
            if (bytes == nullptr || length <= 0)
                return QVXDbValue::Blob(std::vector<uint8_t>());
            return QVXDbValue::Blob(std::vector<uint8_t>(bytes, bytes + length));
        }
        default:
            return QVXDbValue::Null();
        }
    }

    QVXSQLiteDriver& m_driver;
    // The text under which the driver keeps the statement for its next use.
    std::string m_sql;
    sqlite3_stmt* m_statement;
    int m_parameterCount;
    // The driver's generation when the cursor was made, compared again when the statement is
    // returned.
    uint64_t m_generation;
    std::shared_ptr<const std::vector<std::string>> m_names;
    int64_t m_changedRows = 0;
};

// The databases this program start has said to be readable by others and
// could not restrict: a person hears of each once, not at every open.
std::mutex toldMutex;
std::set<std::string> toldDatabases;

// Looks up and marks the path in one step under the lock, so of two threads only one gets true.
bool FirstTimeTold(const std::string& path)
{
    std::lock_guard<std::mutex> lock(toldMutex);
    return toldDatabases.insert(path).second;
}

// A database made before every new one was its owner's alone may still be
// readable by others, and so may the logs beside it: its owner's program
// takes those rights away and says so; another account's program, or one on
// a read-only file system, says why it cannot. The open goes on either way.
void KeepToItsOwner(const std::string& path)
{
    bool readableByOthers = false;
    std::string problem;
    for (const std::string& each : {path, path + "-wal", path + "-shm", path + "-journal"})
    {
        // Without waiting, and only a plain file: a pipe is no database.
        const int file = open(each.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A log that does not exist, or a file this account may not open, is passed over.
        if (file < 0)
            continue;
        struct stat status = {};
        // Any right for group or others counts: mode 0644 leaves 0044 and is reported, 0600 leaves
        // nothing.
        if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
            (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        {
            readableByOthers = true;
            // Only the owner may change a file's mode, so a foreign file is not even tried. Of
            // several failed attempts the first reason is kept.
            if (status.st_uid != geteuid())
                problem = "it belongs to another account";
            else if (!QVXRestrictToOwner(file) && problem.empty())
                problem = errno == EROFS ? "the file system is read-only" : std::strerror(errno);
        }
        close(file);
    }
    // The path is marked as told only when there is something to tell, so a database found private
    // now can still be reported later.
    if (!readableByOthers || !FirstTimeTold(path))
        return;
    if (problem.empty())
        QVXMessageBox(
            QVXFormat("The database file %s could be read by other accounts of this computer; it is now "
                      "readable by its owner alone.",
                      path.c_str()),
            QVX_MB_OK, QVX_MB_ICONINFORMATION);
    else
        QVXMessageBox(QVXFormat("The database file %s can be read by other accounts of this computer and "
                                "cannot be made readable by its owner alone: %s.",
                                path.c_str(), problem.c_str()),
                      QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

// Judges what follows the first command of a statement: blanks and semicolons may, anything else
// may not, an SQL comment included. Null counts as blank.
bool IsBlank(const char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
    {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != ';')
            return false;
    }
    return true;
}
} // namespace

QVXSQLiteDriver::~QVXSQLiteDriver()
{
    Close();
}

// Has to follow the failing call directly, as SQLite keeps only the latest message of a
// connection. The context goes in front, such as "Value 2: ".
void QVXSQLiteDriver::RecordBackendError(const std::string& context)
{
    if (m_database == nullptr)
    {
        RecordError(context + "The database is not open.");
        return;
    }
    RecordError(context + sqlite3_errmsg(m_database), ErrorKind());
}

QVXDbErrorKind QVXSQLiteDriver::ErrorKind() const
{
    // The extended code is needed because the plain constraint error also covers foreign keys, NOT
    // NULL and CHECK. Only a duplicate in a unique or primary key is told apart.
    const int code = sqlite3_extended_errcode(m_database);
    return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY
               ? QVXDbErrorKind::UniqueViolation
               : QVXDbErrorKind::Other;
}

// The order matters: the file's content and rights are dealt with before SQLite opens it, because
// opening may already write to it. After any failure the driver is closed, with the reason
// recorded.
bool QVXSQLiteDriver::Open(const QVXDbConnectionSettings& settings)
{
    Close();
    std::string path = SQLiteDatabasePath(settings);
    if (path.empty())
    {
        RecordError(QVXFormat("Invalid database name \"%s\" or no folder.", settings.databaseName.c_str()));
        return false;
    }
    // Without the create flag, added below only on request, SQLite refuses a path where no file
    // exists.
    int flags = SQLITE_OPEN_READWRITE;
    // A reader is refused a file that holds no database before anything
    // opens it (an open would switch its journal and leave logs beside it);
    // one that may make the database makes it in such a file, and says so.
    if (QVXHoldsNoDatabase(path) && !MakeInEmptyFile(path, settings.createIfMissing))
        return false;
    if (settings.ownerOnly)
        KeepToItsOwner(path);
    if (settings.createIfMissing)
    {
        flags |= SQLITE_OPEN_CREATE;
        // A new database is readable by its owner alone, whatever the umask;
        // SQLite gives its log files the database file's mode.
        std::string problem;
        if (!QVXMakePatientFile(path, problem))
        {
            RecordError(QVXFormat("Cannot open %s: %s", path.c_str(), problem.c_str()));
            return false;
        }
    }
    sqlite3* database = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &database, flags, nullptr);
    if (result != SQLITE_OK)
    {
        // SQLite usually hands out a connection even when opening fails. It holds the message and
        // has to be closed; closing a null one does nothing.
        std::string message = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result);
        sqlite3_close_v2(database);
        RecordError(QVXFormat("Cannot open %s: %s", path.c_str(), message.c_str()));
        return false;
    }
    m_database = database;
    NextGeneration();
    if (!ApplyConnectionSettings(settings))
    {
        // Copied before Close, so that the cause can be recorded again behind the path.
        std::string message = GetLastError();
        Close();
        SetLastError(QVXFormat("Cannot open %s: %s", path.c_str(), message.c_str()));
        return false;
    }
    return true;
}

// Decides whether Open may go on with a file that holds no database. It only prepares the rights;
// the database itself comes into being when Open continues.
bool QVXSQLiteDriver::MakeInEmptyFile(const std::string& path, bool createIfMissing)
{
    // Opening such a file writes into it: a reader that may not make a
    // database leaves the file as it found it.
    if (!createIfMissing)
    {
        RecordError(QVXFormat(QVXIsEmptyDatabaseFile(path) ? "Cannot open %s: the file is empty; it holds no "
                                                             "database."
                                                           : "Cannot open %s: the file holds no database.",
                              path.c_str()));
        return false;
    }
    // A new database made in a file that someone left there is the
    // owner's alone, as a new file is, and so are its logs if they were left
    // too; the person hears of it.
    bool restricted = true;
    for (const std::string& each : {path, path + "-wal", path + "-shm"})
    {
        // O_NOFOLLOW makes a symbolic link fail here, so rights are never changed on a file
        // elsewhere that a link points to.
        const int file = open(each.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        // The logs may be missing, the database file may not: it was found just before.
        if (file < 0 && errno == ENOENT && each != path)
            continue;
        // One failure is enough: the flag stays false and the remaining files are no longer
        // changed, only opened and closed.
        restricted = restricted && file >= 0 && QVXRestrictToOwner(file);
        if (file >= 0)
            close(file);
    }
    if (!restricted)
    {
        RecordError(QVXFormat("Cannot open %s: the file is empty and its access rights cannot be set to its "
                              "owner alone.",
                              path.c_str()));
        return false;
    }
    QVXMessageBox(
        QVXFormat("The database file %s was empty: a new, empty database is made in it.", path.c_str()),
        QVX_MB_OK, QVX_MB_ICONINFORMATION);
    return true;
}

bool QVXSQLiteDriver::ReadPragma(const std::string& sql, std::string& answer)
{
    std::unique_ptr<QVXDbCursor> cursor = Prepare(sql);
    std::vector<QVXDbValue> row;
    if (!cursor || !cursor->Execute({}) || cursor->Next(row) != QVXDbStepResult::Row || row.empty())
        return false;
    answer = row[0].GetKind() == QVXDbValue::Kind::Integer ? std::to_string(row[0].GetInteger())
                                                           : row[0].GetText();
    cursor->Finish();
    return true;
}

bool QVXSQLiteDriver::ApplyConnectionSettings(const QVXDbConnectionSettings& settings)
{
    sqlite3_extended_result_codes(m_database, 1);
    sqlite3_busy_timeout(m_database, settings.busyTimeoutMilliseconds);
    std::string journalMode;
    // SQLite does not store the foreign key setting in the file, so it is made at every open.
    // journal_mode answers with the mode now in force, which is why its answer is read and
    // compared.
    if (!ExecuteScript("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL") ||
        !ReadPragma("PRAGMA journal_mode = WAL", journalMode))
        return false;
    if (strcasecmp(journalMode.c_str(), "wal") != 0)
    {
        RecordError("The database cannot keep a write-ahead log (journal mode " + journalMode + ").");
        return false;
    }
    std::string foreignKeys;
    if (!ReadPragma("PRAGMA foreign_keys", foreignKeys) || foreignKeys != "1")
    {
        RecordError("The database does not enforce foreign keys.");
        return false;
    }
    return true;
}

void QVXSQLiteDriver::Close()
{
    // Idle statements have no cursor that would finalise them later, and any one left would keep
    // the connection alive after sqlite3_close_v2.
    FinalizeIdleStatements();
    if (m_database == nullptr)
        return;
    // Statements still alive finalise later; close_v2 waits for them.
    sqlite3_close_v2(m_database);
    m_database = nullptr;
    ForgetTransactions();
    // Cursors that are still alive now carry an old generation, so their statements are finalised
    // on return, even if another database has been opened by then.
    NextGeneration();
}

// Takes over the statement from a cursor being destroyed: it is either finalised or kept for
// Prepare, and the cursor must not touch it again.
void QVXSQLiteDriver::ReleaseStatement(const std::string& sql, sqlite3_stmt* statement, uint64_t generation)
{
    // Only statements without result columns are kept: a kept query would
    // keep its column names across a change of the schema.
    constexpr size_t maximumIdle = 64;
    // The limit counts statements of all texts together: with 64 idle, the next one returned is
    // finalised.
    if (m_database == nullptr || generation != GetGeneration() || m_idleCount >= maximumIdle ||
        sqlite3_column_count(statement) != 0)
    {
        sqlite3_finalize(statement);
        return;
    }
    // Reset lets go of any read the statement still holds.
    sqlite3_reset(statement);
    // Drops the copies of texts and blobs, so that an idle statement holds no memory for old
    // values.
    sqlite3_clear_bindings(statement);
    // One text can have several idle statements, if several cursors for it were alive at the same
    // time.
    m_idleStatements[sql].push_back(statement);
    ++m_idleCount;
}

void QVXSQLiteDriver::FinalizeIdleStatements()
{
    for (auto& [sql, statements] : m_idleStatements)
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
    m_idleStatements.clear();
    m_idleCount = 0;
}

std::unique_ptr<QVXDbCursor> QVXSQLiteDriver::Prepare(const std::string& sql)
{
    if (m_database == nullptr)
    {
        RecordError("The database is not open.");
        return nullptr;
    }
    // A list may be empty because Prepare takes statements out but leaves the entry. While in use
    // a statement is not in the map, so two cursors never share one.
    auto idle = m_idleStatements.find(sql);
    if (idle != m_idleStatements.end() && !idle->second.empty())
    {
        sqlite3_stmt* reused = idle->second.back();
        idle->second.pop_back();
        --m_idleCount;
        return std::make_unique<SQLiteCursor>(*this, sql, reused, sqlite3_bind_parameter_count(reused));
    }
    // The length is passed to SQLite as an int, which a longer text would overflow.
    if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    {
        RecordError("The statement is too long.");
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    int result = sqlite3_prepare_v2(m_database, sql.c_str(), static_cast<int>(sql.size()), &statement, &rest);
    if (result != SQLITE_OK)
    {
        RecordBackendError("");
        return nullptr;
    }
    // Text of only blanks or comments compiles without an error but yields no statement.
    if (statement == nullptr)
    {
        RecordError("The statement is empty.");
        return nullptr;
    }
    // SQLite compiles the first command and leaves rest at what follows. "DELETE FROM a; DELETE
    // FROM b" is refused, as its second half would otherwise be dropped silently. No cursor owns
    // the statement yet, so it is finalised here.
    if (!IsBlank(rest))
    {
        sqlite3_finalize(statement);
        RecordError("A statement may hold only one command.");
        return nullptr;
    }
    // SQLite also knows numbered and named parameters, such as ?2 or :id. Cursors bind purely by
    // position, so a text whose two counts differ is refused.
    int placeholders = QVXDbDialect::CountPlaceholders(sql);
    if (placeholders != sqlite3_bind_parameter_count(statement))
    {
        sqlite3_finalize(statement);
        RecordError("Only ? placeholders are supported.");
        return nullptr;
    }
    return std::make_unique<SQLiteCursor>(*this, sql, statement, placeholders);
}

// Runs several commands in turn, without values, and ignores any rows. It stops at the first
// error; what earlier commands did remains unless a surrounding transaction is rolled back.
bool QVXSQLiteDriver::ExecuteScript(const std::string& sql)
{
    if (m_database == nullptr)
    {
        RecordError("The database is not open.");
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(m_database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        RecordError(message != nullptr ? message : sqlite3_errmsg(m_database), ErrorKind());
        // The message was allocated by SQLite and has to be freed by it, after it has been
        // recorded; null is allowed.
        sqlite3_free(message);
        return false;
    }
    return true;
}

int64_t QVXSQLiteDriver::GetLastInsertId() const
{
    // Also 0 when this connection has not inserted anything yet.
    return m_database != nullptr ? sqlite3_last_insert_rowid(m_database) : 0;
}

bool QVXSQLiteDriver::IsInTransaction() const
{
    // Autocommit is off between BEGIN and its end. Asking SQLite itself also notices a transaction
    // that SQLite rolled back on its own after an error.
    return m_database != nullptr && sqlite3_get_autocommit(m_database) == 0;
}
