#pragma once

#include <string>

// One-way hashes of staff passwords: salted Argon2id in libsodium's
// self-describing text form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash").
// Nothing from which a password could be recovered is ever kept, and no
// password passes through a log.
class QVXPasswordHash
{
public:
    QVXPasswordHash() = delete;

    // A fresh salt each call, so two hashes of one password differ. False,
    // with the hash emptied, when hashing failed (it needs some 64 MiB).
    static bool Hash(const std::string& password, std::string& hash);

    // True when the password is the one the hash was made from. An empty or
    // malformed hash matches nothing.
    static bool Verify(const std::string& password, const std::string& hash);
};
