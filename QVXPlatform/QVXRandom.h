#pragma once

#include <cstddef>

// Random bytes from libsodium's secure generator, for identifiers that must
// not repeat or be guessed (record GUIDs, salts).

// Fills exactly size bytes of the buffer with random bytes. False, with the
// buffer left as it was, for a null buffer or when the generator could not
// be set up; nothing to fill is a success.
bool QVXRandomBytes(void* buffer, size_t size);

// Sets libsodium up once per process, whichever thread comes first; every
// user of libsodium in the platform layer calls it before its first call.
// False when the library could not be initialised.
bool QVXSodiumReady();
