#pragma once

#include "QVXDbConnectionSettings.h"

#include <string>

// What the SQL of the two backends spells differently. Statements are
// written once with `?` placeholders and these pieces; nothing here takes a
// value from outside: values are always bound.
class QVXDbDialect
{
public:
    explicit QVXDbDialect(QVXDbBackend backend) : m_backend(backend) {}

    QVXDbBackend GetBackend() const { return m_backend; }

    // Placeholders outside literals, quoted names and comments.
    static int CountPlaceholders(const std::string& sql);
    // The statement in the backend's own placeholder form ($1, $2 … for
    // PostgreSQL; unchanged for SQLite).
    std::string NativePlaceholders(const std::string& sql) const;

    // " LIMIT n", appended where the original statement had TOP n.
    std::string Limit(int rows) const;
    // A numeric key column filled by the database, as a column definition.
    std::string IdentityColumn(const std::string& column) const;
    // Appended to an INSERT to get the new identity back as a row; empty
    // where the backend hands it over after the insert instead.
    std::string ReturningClause(const std::string& keyColumn) const;
    // The current local date and time to the second, as an expression.
    std::string CurrentLocalTime() const;
    // The current UTC date and time to the second, as an expression, for
    // leases that a change of daylight-saving time must not move.
    std::string CurrentUTCTime() const;
    // The UTC date and time a bound number of seconds ago; one placeholder.
    std::string UTCTimeSecondsAgo() const;
    // The first `count` characters of an expression.
    std::string Left(const std::string& expression, int count) const;
    // `count` characters from position `start` (1 is the first).
    std::string Substring(const std::string& expression, int start, int count) const;
    // A condition comparing a column with one bound text without regard to
    // case; it holds one placeholder.
    std::string EqualsIgnoringCase(const std::string& column) const;
    // ORDER BY terms for a text column without regard to case, ties broken
    // by case, comparing bytes: the same order on every backend (only ASCII
    // letters fold).
    std::string OrderIgnoringCase(const std::string& column, bool descending) const;

    // The larger of two expressions of one type.
    std::string Greatest(const std::string& first, const std::string& second) const;
    // A statement with one placeholder, the table name, that returns a row
    // when the database has that table (letter case aside).
    std::string TableExists() const;

    // Column types of the schema.
    std::string DateTimeType() const;
    std::string DoubleType() const;
    std::string BlobType() const;

    // The statement that opens a transaction. SQLite takes the write lock at
    // once, so two writers never deadlock on an upgrade.
    std::string BeginTransaction() const;
    // Run first in a transaction that changes the schema, so that two
    // programs opening the same database never apply a revision twice;
    // empty where BeginTransaction already serialises writers.
    std::string SchemaLock() const;

    // Identifiers are written bare, except those that need quotes: a name
    // starting with a digit ("95Percent") or a reserved word ("Decimal").
    static bool NeedsQuotes(const std::string& identifier);
    static std::string Identifier(const std::string& identifier);
    // Letters, digits and '_' only: names that can be put into SQL text.
    static bool IsPlainIdentifier(const std::string& identifier);

private:
    QVXDbBackend m_backend;
};
