/*
 * Byte helpers shared by the image classes: one lengthens an array, the other inverts it and
 * undoes itself when run twice.
 */
#include "QVXDKTRNVRAMContent.h"

#include <cstddef>

void PadBytes(std::vector<uint8_t>& bytes, int count, uint8_t value)
{
    if (count > 0 && bytes.size() < size_t(count))
        bytes.resize(size_t(count), value);
}

int InvertBytes(std::vector<uint8_t>& bytes)
{
    for (uint8_t& byte : bytes)
        byte = uint8_t(255 - byte);
    return int(bytes.size());
}
