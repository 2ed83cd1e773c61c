#pragma once

#include <array>
#include <cstdint>
#include <string>

// GUID texts that identify records without a database key, such as the
// events of the audit trail.

// A new GUID of 128 random bits from the platform's secure generator, as
// FormatGUIDText gives it; empty when no random bits could be had.
std::string NewGUIDText();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, with the first four
// bytes, then two and two, read most significant first and the last eight
// in order. The null GUID (every byte 0) gives an empty text.
std::string FormatGUIDText(const std::array<uint8_t, 16>& bytes);
