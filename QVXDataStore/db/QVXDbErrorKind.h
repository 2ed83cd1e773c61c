#pragma once

// What kind of error the database reported last. A unique-key violation is
// told apart because a caller that picked a value another writer took in
// the meantime may pick again.
enum class QVXDbErrorKind
{
    None,
    // A unique index or primary key already holds the value.
    UniqueViolation,
    // The server refused the login (SQL state class 28), or it needs a
    // password and none was given.
    LoginRefused,
    Other
};
