/*
 * Talks to a PostgreSQL server through libpq. Open or OpenAsLogin makes the connection, Prepare
 * hands out cursors that borrow it, and ExecuteScript runs SQL without parameters. A cursor turns
 * values into typed libpq parameters, executes, holds the whole result in memory and converts one
 * row per Next call. Errors end up in RecordError, with unique violations and refused logins
 * marked by kind. Opening and closing change the generation, by which statements recognise a
 * cursor of a past connection.
 */
#include "QVXPostgreSQLDriver.h"

#include "QVXFormat.h"

#include <libpq-fe.h>

#include <poll.h>

#include <chrono>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

namespace
{
// Type numbers of the server's built-in types.
constexpr Oid booleanType = 16;
constexpr Oid byteaType = 17;
constexpr Oid int8Type = 20;
constexpr Oid int2Type = 21;
constexpr Oid int4Type = 23;
constexpr Oid textType = 25;
constexpr Oid oidType = 26;
constexpr Oid float4Type = 700;
constexpr Oid float8Type = 701;
constexpr Oid timestampType = 1114;
constexpr Oid timestampWithZoneType = 1184;
constexpr Oid numericType = 1700;

// SQLSTATE of a unique or primary key that already holds the value.
constexpr const char* uniqueViolationState = "23505";

// libpq ends its messages with a newline, which would show up in the middle of composed texts. A
// null message gives an empty text.
std::string TrimmedMessage(const char* message)
{
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Installed in place of libpq's default processor, which prints server notices to stderr.
void IgnoreNotice(void*, const char*) {}

// SQL state class of a refused login (invalid authorization, wrong password).
constexpr const char* loginRefusedClass = "28";

// A connection's failure in verbose form carries the server's SQL state
// after the severity ("FATAL:  28P01: password authentication failed ...").
// Takes the state out, and gives the message without it and without the
// detail lines.
std::string SplitConnectionState(const std::string& message, std::string& state)
{
    // Stays empty when no state is found, so the caller can compare it without a separate flag.
    state.clear();
    std::string firstLine = message.substr(0, message.find('\n'));
    for (const char* severity : {"FATAL:  ", "ERROR:  "})
    {
        size_t at = firstLine.find(severity);
        if (at == std::string::npos)
            continue;
        size_t code = at + std::strlen(severity);
        // Five characters and a colon must follow the severity. In "FATAL:  28P01: password" the
        // code starts at 8 and the colon is at 13.
        if (code + 6 > firstLine.size() || firstLine[code + 5] != ':')
            continue;
        bool isState = true;
        for (size_t index = code; index < code + 5; ++index)
            isState = isState && (std::isupper(static_cast<unsigned char>(firstLine[index])) ||
                                  std::isdigit(static_cast<unsigned char>(firstLine[index])));
        if (!isState)
            continue;
        state = firstLine.substr(code, 5);
        size_t rest = code + 6;
        while (rest < firstLine.size() && firstLine[rest] == ' ')
            ++rest;
        // The severity stays and the state goes: the example above becomes "FATAL:  password",
        // with the text taken up again at 15 after the space.
        return firstLine.substr(0, code) + firstLine.substr(rest);
    }
    return firstLine;
}

// Binary parameters travel in network byte order whatever the machine's own order is. 258 in 4
// bytes gives 0, 0, 1, 2.
void AppendBigEndian(std::string& out, uint64_t bits, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// One parameter as libpq takes it.
struct Parameter
{
    // Type 0 leaves the choice to the server, which infers it from where the placeholder stands; a
    // NULL is sent this way.
    Oid type = 0;
    std::string bytes;
    bool isNull = false;
    bool binary = false;
};

// Gives the value its server type and its bytes. On failure the error is set without a position,
// which Execute adds.
bool MakeParameter(const QVXDbValue& value, Parameter& parameter, std::string& error)
{
    switch (value.GetKind())
    {
    case QVXDbValue::Kind::Null:
        parameter.isNull = true;
        return true;
    case QVXDbValue::Kind::Integer:
        parameter.binary = true;
        if (value.IsWide())
        {
            parameter.type = int8Type;
            AppendBigEndian(parameter.bytes, static_cast<uint64_t>(value.GetInteger()), 8);
        }
        else
        {
            int64_t number = value.GetInteger();
            // Checked before the cast below, which would otherwise cut a larger number to its low
            // 32 bits.
            if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            {
                error = "A 32-bit value is out of range.";
                return false;
            }
            parameter.type = int4Type;
            AppendBigEndian(parameter.bytes, static_cast<uint32_t>(static_cast<int32_t>(number)), 4);
        }
        return true;
    case QVXDbValue::Kind::Double:
    {
        double number = value.GetDouble();
        uint64_t bits = 0;
        // Copies the bit pattern without converting the number, so it arrives exactly: 1.0 is sent
        // as 3F F0 and six zero bytes.
        std::memcpy(&bits, &number, sizeof bits);
        parameter.type = float8Type;
        parameter.binary = true;
        AppendBigEndian(parameter.bytes, bits, 8);
        return true;
    }
    case QVXDbValue::Kind::Text:
        // A parameter in text format ends at its first zero byte, so the rest would be lost
        // without notice.
        if (value.GetText().find('\0') != std::string::npos)
        {
            error = "A text holds a zero byte.";
            return false;
        }
        parameter.type = textType;
        parameter.bytes = value.GetText();
        return true;
    case QVXDbValue::Kind::Blob:
        parameter.type = byteaType;
        // In binary format the length counts, so zero bytes inside a blob survive and no escaping
        // is needed.
        parameter.binary = true;
        parameter.bytes.assign(value.GetBlob().begin(), value.GetBlob().end());
        return true;
    case QVXDbValue::Kind::DateTime:
        parameter.type = timestampType;
        // Sent as text under the timestamp type; the server does the parsing.
        parameter.bytes = QVXDbValue::DateTimeText(value.GetDateTime());
        return true;
    }
    return false;
}

// Converts one field from its text form according to the column's type. A value that does not
// convert leaves the switch by break and is returned as text, so nothing is lost and the row's
// readers decide what to do with it.
QVXDbValue ReadValue(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return QVXDbValue::Null();
    const char* text = PQgetvalue(result, row, column);
    size_t length = static_cast<size_t>(PQgetlength(result, row, column));
    switch (PQftype(result, column))
    {
    case booleanType:
        // The server writes booleans as t and f; they become the integers 1 and 0.
        return QVXDbValue::Int32(length > 0 && text[0] == 't' ? 1 : 0);
    case int2Type:
    case int4Type:
    case int8Type:
    case oidType:
    {
        int64_t number = 0;
        std::from_chars_result parsed = std::from_chars(text, text + length, number);
        // The whole text must be used up, so a number followed by anything else is not taken for
        // its leading digits.
        if (parsed.ec == std::errc() && parsed.ptr == text + length)
            return QVXDbValue::Int64(number);
        break;
    }
    case float4Type:
    case float8Type:
    case numericType:
    {
        double number = 0.0;
        std::from_chars_result parsed = std::from_chars(text, text + length, number);
        // A numeric becomes the nearest double, and one beyond the range of a double stays text.
        if (parsed.ec == std::errc() && parsed.ptr == text + length)
            return QVXDbValue::Double(number);
        break;
    }
    case byteaType:
    {
        size_t size = 0;
        // libpq allocates the decoded bytes, so they are copied and then released with PQfreemem;
        // null means that the allocation failed.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (bytes == nullptr)
            break;
        std::vector<uint8_t> blob(bytes, bytes + size);
        PQfreemem(bytes);
        return QVXDbValue::Blob(std::move(blob));
    }
    case timestampType:
    case timestampWithZoneType:
    {
        TIMESTAMP_STRUCT time;
        // The server's special values, such as infinity, do not fit this form and come back as
        // text.
        if (QVXDbValue::ParseDateTimeText(std::string_view(text, length), time))
            return QVXDbValue::DateTime(time);
        break;
    }
    default:
        break;
    }
    return QVXDbValue::Text(std::string(text, length));
}

// One statement's run on the server. The result arrives complete in Execute, so Next does not
// touch the network and cannot fail. The driver is held by reference and must outlive the cursor;
// QVXDbStatement ensures this by dropping the cursor before its share of the driver.
class PostgreSQLCursor : public QVXDbCursor
{
public:
    PostgreSQLCursor(QVXPostgreSQLDriver& driver, std::string sql, int parameterCount)
        : m_driver(driver), m_sql(std::move(sql)), m_parameterCount(parameterCount),
          m_names(std::make_shared<std::vector<std::string>>())
    {
    }

    ~PostgreSQLCursor() override { Finish(); }

    bool Execute(const std::vector<QVXDbValue>& parameters) override
    {
        // Frees the result of an earlier run, which would leak when m_result is overwritten.
        Finish();
        m_changedRows = 0;
        if (static_cast<int>(parameters.size()) != m_parameterCount)
        {
            m_driver.RecordError(QVXFormat("The statement has %d placeholders but %d values were given.",
                                           m_parameterCount, static_cast<int>(parameters.size())));
            return false;
        }
        // Owns the bytes that the pointer array below refers to. It has its full size from the
        // start and must live until PQexecParams returns.
        std::vector<Parameter> converted(parameters.size());
        std::vector<Oid> types;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (size_t index = 0; index < parameters.size(); ++index)
        {
            std::string error;
            if (!MakeParameter(parameters[index], converted[index], error))
            {
                m_driver.RecordError(QVXFormat("Value %d: %s", static_cast<int>(index + 1), error.c_str()));
                return false;
            }
            // libpq takes lengths as int, so a larger size would wrap in the cast below.
            if (converted[index].bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
            {
                m_driver.RecordError(QVXFormat("Value %d is too large.", static_cast<int>(index + 1)));
                return false;
            }
        }
        for (const Parameter& parameter : converted)
        {
            types.push_back(parameter.type);
            // A null pointer is how libpq is told of NULL; an empty text or blob gives a pointer
            // to an empty string and stays distinct from it.
            values.push_back(parameter.isNull ? nullptr : parameter.bytes.c_str());
            lengths.push_back(static_cast<int>(parameter.bytes.size()));
            formats.push_back(parameter.binary ? 1 : 0);
        }
        // The final 0 asks for results as text, the form that ReadValue parses.
        m_result = PQexecParams(m_driver.Handle(), m_sql.c_str(), static_cast<int>(converted.size()),
                                types.data(), values.data(), lengths.data(), formats.data(), 0);
        // Without enough memory, or if the command could not be sent, there may be no result at
        // all; this counts as a fatal error.
        ExecStatusType status = m_result != nullptr ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        {
            // Must come before Finish, which frees the result that the message is read from.
            m_driver.RecordResultError(m_result);
            Finish();
            return false;
        }
        // A fresh list for each run, so that a row which shares the earlier one keeps its own
        // names.
        auto names = std::make_shared<std::vector<std::string>>();
        for (int column = 0; column < PQnfields(m_result); ++column)
            names->push_back(PQfname(m_result, column));
        m_names = names;
        // The count comes as text, "3" after inserting three rows, and is empty for commands such
        // as CREATE TABLE, where the count stays 0.
        const char* changed = PQcmdTuples(m_result);
        if (changed != nullptr && *changed != '\0')
            std::from_chars(changed, changed + std::strlen(changed), m_changedRows);
        m_nextRow = 0;
        return true;
    }

    QVXDbStepResult Next(std::vector<QVXDbValue>& values) override
    {
        // A command without rows, such as an UPDATE, is Done on the first call. So is a cursor
        // after Finish.
        if (m_result == nullptr || m_nextRow >= PQntuples(m_result))
            return QVXDbStepResult::Done;
        int columns = PQnfields(m_result);
        values.clear();
        values.reserve(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column)
            values.push_back(ReadValue(m_result, m_nextRow, column));
        ++m_nextRow;
        return QVXDbStepResult::Row;
    }

    std::shared_ptr<const std::vector<std::string>> GetColumnNames() const override { return m_names; }
    int64_t GetChangedRows() const override { return m_changedRows; }

    // Can be called repeatedly. The names and the changed-row count stay, so the count can still
    // be read after the statement's Reset.
    void Finish() override
    {
        if (m_result != nullptr)
            PQclear(m_result);
        m_result = nullptr;
        m_nextRow = 0;
    }

private:
    QVXPostgreSQLDriver& m_driver;
    std::string m_sql;
    int m_parameterCount;
    std::shared_ptr<const std::vector<std::string>> m_names;
    PGresult* m_result = nullptr;
    int m_nextRow = 0;
    int64_t m_changedRows = 0;
};
} // namespace

QVXPostgreSQLDriver::~QVXPostgreSQLDriver()
{
    Close();
}

void QVXPostgreSQLDriver::RecordResultError(const pg_result* result)
{
    // A failure on the client side, such as a lost connection, has no primary message; the
    // connection's own text is used then.
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary == nullptr)
    {
        RecordError(TrimmedMessage(PQerrorMessage(m_connection)));
        return;
    }
    // The server's detail is left out: it quotes the row's values, which
    // must not reach the assertion log or a message box.
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const bool uniqueViolation = state != nullptr && std::strcmp(state, uniqueViolationState) == 0;
    RecordError(TrimmedMessage(primary),
                uniqueViolation ? QVXDbErrorKind::UniqueViolation : QVXDbErrorKind::Other);
}

bool QVXPostgreSQLDriver::Open(const QVXDbConnectionSettings& settings)
{
    // The old connection goes first, so a failed Open leaves the driver closed and not on its
    // former database.
    Close();
    std::vector<std::pair<std::string, std::string>> parameters = PostgreSQLConnectionParameters(settings);
    // The arrays point into the strings of parameters, which must not change or go away before the
    // connect call. A null ends both arrays.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters)
    {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // Blocks until the attempt ends. The final 0 has a database name taken literally, not expanded
    // as a connection string.
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (connection == nullptr)
    {
        RecordError("Cannot reach the database server: out of memory.");
        return false;
    }
    if (PQstatus(connection) != CONNECTION_OK)
    {
        RecordError("Cannot reach the database server: " + TrimmedMessage(PQerrorMessage(connection)));
        // A failed connection is still an allocated object and must be finished, after its message
        // has been copied.
        PQfinish(connection);
        return false;
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    // Without the detail lines in the connection's message as well.
    PQsetErrorVerbosity(connection, PQERRORS_TERSE);
    m_connection = connection;
    NextGeneration();
    return true;
}

// Connects step by step instead of in one blocking call, because the error verbosity has to be set
// before the server answers. In return it must keep the time limit itself: libpq does not apply
// its connect timeout to PQconnectPoll.
bool QVXPostgreSQLDriver::OpenAsLogin(const QVXDbConnectionSettings& settings, const std::string& password)
{
    Close();
    std::vector<std::pair<std::string, std::string>> parameters = PostgreSQLConnectionParameters(settings);
    // Left out when empty, so that libpq can look for a password in its other sources.
    if (!password.empty())
        parameters.emplace_back("password", password);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters)
    {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* connection = PQconnectStartParams(keywords.data(), values.data(), 0);
    if (connection == nullptr)
    {
        RecordError("Cannot reach the database server: out of memory.");
        return false;
    }
    // Before the first exchange, so that the server's refusal arrives with
    // its SQL state.
    PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
    // Zero or a negative setting means 10 seconds here, not an endless wait.
    const int timeoutSeconds = settings.connectTimeoutSeconds > 0 ? settings.connectTimeoutSeconds : 10;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // libpq requires the first wait to be for writing, as though PQconnectPoll had just asked for
    // it.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(connection) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
           polling != PGRES_POLLING_FAILED)
    {
        pollfd wait{};
        // Asked again in every round, since libpq may change sockets while it connects, for
        // example when it tries another address.
        wait.fd = PQsocket(connection);
        wait.events = polling == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        // All rounds share one deadline: with a limit of 10 seconds, 4 of them used up leave 6000
        // ms for the next wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (wait.fd < 0 || left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
        {
            RecordError("Cannot reach the database server: the connection timed out.");
            PQfinish(connection);
            return false;
        }
        polling = PQconnectPoll(connection);
    }
    if (PQstatus(connection) != CONNECTION_OK)
    {
        std::string state;
        std::string message = SplitConnectionState(TrimmedMessage(PQerrorMessage(connection)), state);
        // Class 28 covers states such as 28P01. The second test catches a server that wanted a
        // password when none was given. An unreachable server matches neither and is reported as
        // Other.
        const bool refused =
            state.compare(0, 2, loginRefusedClass) == 0 || PQconnectionNeedsPassword(connection);
        RecordError("Cannot reach the database server: " + message,
                    refused ? QVXDbErrorKind::LoginRefused : QVXDbErrorKind::Other);
        PQfinish(connection);
        return false;
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    // Back to short messages after login, so that later errors come without detail lines, as after
    // Open.
    PQsetErrorVerbosity(connection, PQERRORS_TERSE);
    m_connection = connection;
    NextGeneration();
    return true;
}

void QVXPostgreSQLDriver::Close()
{
    // Nothing happens when already closed, so the generation changes only if a connection really
    // ended.
    if (m_connection == nullptr)
        return;
    PQfinish(m_connection);
    m_connection = nullptr;
    // The server rolls back open work when the session ends, so transactions still counted here no
    // longer exist.
    ForgetTransactions();
    NextGeneration();
}

bool QVXPostgreSQLDriver::IsConnected()
{
    if (m_connection == nullptr)
        return false;
    // libpq learns of a dropped session only by talking to the server; an
    // empty query is the cheapest round trip.
    PQclear(PQexec(m_connection, ""));
    return PQstatus(m_connection) == CONNECTION_OK;
}

std::unique_ptr<QVXDbCursor> QVXPostgreSQLDriver::Prepare(const std::string& sql)
{
    if (m_connection == nullptr)
    {
        RecordError("The database is not open.");
        return nullptr;
    }
    // Nothing is sent yet, so a mistake in the SQL shows at the first Step and not here.
    // Placeholders are counted in the text with its question marks, just as QVXDbStatement counts
    // them to size its values.
    return std::make_unique<PostgreSQLCursor>(*this, GetDialect().NativePlaceholders(sql),
                                              QVXDbDialect::CountPlaceholders(sql));
}

bool QVXPostgreSQLDriver::ExecuteScript(const std::string& sql)
{
    if (m_connection == nullptr)
    {
        RecordError("The database is not open.");
        return false;
    }
    // Unlike PQexecParams, PQexec accepts several statements separated by semicolons. They run as
    // one transaction unless the script has its own BEGIN or COMMIT, and the result is that of the
    // last one executed.
    PGresult* result = PQexec(m_connection, sql.c_str());
    ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // A script that is empty or holds just comments counts as success.
    bool succeeded = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
    if (!succeeded)
        RecordResultError(result);
    PQclear(result);
    return succeeded;
}

bool QVXPostgreSQLDriver::IsInTransaction() const
{
    if (m_connection == nullptr)
        return false;
    // Read from libpq's own record without a round trip. A failed transaction counts as open
    // because it still needs a rollback; a broken connection reports an unknown status and gives
    // false.
    PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}
