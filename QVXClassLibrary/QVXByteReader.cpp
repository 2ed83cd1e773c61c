/*
 * Reads little-endian numbers and raw bytes in sequence from a borrowed buffer. The typed reads
 * fetch their bytes through ReadBytes, which together with Skip holds the bounds check, the
 * advance of the position and the lasting failure mark. The numbers are assembled by shifts, so
 * the result does not depend on the byte order of the machine. A failed read leaves the caller's
 * variable as it was.
 */
#include "QVXByteReader.h"

#include <bit>
#include <cstring>

// A null buffer counts as empty whatever size is given, so no later read can reach through the
// null pointer.
QVXByteReader::QVXByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

bool QVXByteReader::ReadByte(uint8_t& byte)
{
    return ReadBytes(&byte, 1);
}

bool QVXByteReader::ReadBytes(uint8_t* destination, size_t count)
{
    // Compared with what remains instead of adding count to the position, as that sum could wrap
    // around for a huge count.
    if (m_failed || count > Remaining())
    {
        m_failed = true;
        return false;
    }
    if (count > 0)
        std::memcpy(destination, m_data + m_position, count);
    m_position += count;
    return true;
}

bool QVXByteReader::ReadInt16(int16_t& number)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    // The bytes FE FF form 0xFFFE, which becomes -2 once reinterpreted as signed.
    number = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    return true;
}

bool QVXByteReader::ReadUInt32(uint32_t& number)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    // Widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    number = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool QVXByteReader::ReadInt32(int32_t& number)
{
    uint32_t bits = 0;
    if (!ReadUInt32(bits))
        return false;
    number = static_cast<int32_t>(bits);
    return true;
}

bool QVXByteReader::ReadDouble(double& number)
{
    uint8_t bytes[8];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    uint64_t bits = 0;
    // The index is unsigned, so it is tested before it is decremented; the loop visits 7 down to 0
    // and stops.
    for (size_t index = sizeof bytes; index-- > 0;)
        bits = (bits << 8) | bytes[index];
    number = std::bit_cast<double>(bits);
    return true;
}

bool QVXByteReader::Skip(size_t count)
{
    if (m_failed || count > Remaining())
    {
        m_failed = true;
        return false;
    }
    m_position += count;
    return true;
}
