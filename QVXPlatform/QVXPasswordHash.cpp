#include "QVXPasswordHash.h"

#include "QVXRandom.h"

#include <sodium.h>

bool QVXPasswordHash::Hash(const std::string& password, std::string& hash)
{
    hash.clear();
    if (!QVXSodiumReady())
        return false;
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    hash = text;
    return true;
}

bool QVXPasswordHash::Verify(const std::string& password, const std::string& hash)
{
    // The hash is read up to its terminating zero, which must lie within the
    // text form's buffer size.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string::npos)
        return false;
    if (!QVXSodiumReady())
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}
