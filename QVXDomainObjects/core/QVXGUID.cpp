/*
 * Makes GUID texts from 16 bytes. A new GUID goes through the same formatter as given bytes, so
 * callers have to expect an empty text from either function.
 */
#include "QVXGUID.h"

#include "QVXFormat.h"
#include "QVXRandom.h"

#include <algorithm>
#include <cctype>

std::string NewGUIDText()
{
    std::array<uint8_t, 16> bytes{};
    if (!QVXRandomBytes(bytes.data(), bytes.size()))
        return std::string();
    return FormatGUIDText(bytes);
}

std::string FormatGUIDText(const std::array<uint8_t, 16>& bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; }))
        return std::string();
    // The shifts fix the byte order whatever the machine's own: bytes 01 02 03 04 give 0x01020304
    // and print as "01020304".
    const unsigned long data1 = (static_cast<unsigned long>(bytes[0]) << 24) |
                                (static_cast<unsigned long>(bytes[1]) << 16) |
                                (static_cast<unsigned long>(bytes[2]) << 8) | bytes[3];
    const unsigned data2 = (static_cast<unsigned>(bytes[4]) << 8) | bytes[5];
    const unsigned data3 = (static_cast<unsigned>(bytes[6]) << 8) | bytes[7];
    std::string text =
        QVXFormat("{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    // The third group is printed with lower-case digits, so the whole text is raised here; braces
    // and hyphens stay as they are.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::toupper(character)); });
    return text;
}
