#include "QVXRandom.h"

#include <sodium.h>

bool QVXSodiumReady()
{
    // A function-local static runs the set-up exactly once, even when
    // several threads arrive together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool QVXRandomBytes(void* buffer, size_t size)
{
    if (size == 0)
        return true;
    if (buffer == nullptr || !QVXSodiumReady())
        return false;
    randombytes_buf(buffer, size);
    return true;
}
