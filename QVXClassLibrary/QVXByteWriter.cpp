/*
 * Writes numbers and raw bytes in sequence into a borrowed buffer, in the layout QVXByteReader
 * reads. Each number is first split into a small local array and then passed to WriteBytes, the
 * one place that checks the space, copies and advances. A number that does not fit is therefore
 * left out whole and never half written.
 */
#include "QVXByteWriter.h"

#include <bit>

#include <cstring>

// With a null buffer the capacity is 0, so the first write of one byte or more fails.
QVXByteWriter::QVXByteWriter(uint8_t* data, size_t capacity) : m_data(data), m_capacity(data ? capacity : 0)
{
}

bool QVXByteWriter::WriteByte(uint8_t byte)
{
    return WriteBytes(&byte, 1);
}

bool QVXByteWriter::WriteBytes(const uint8_t* source, size_t count)
{
    // The position never passes the capacity, so Remaining cannot wrap below zero. After one
    // failure even a smaller field that would fit is refused, which keeps later fields from
    // sliding into the gap.
    if (m_failed || count > Remaining())
    {
        m_failed = true;
        return false;
    }
    if (count > 0)
        std::memcpy(m_data + m_position, source, count);
    m_position += count;
    return true;
}

bool QVXByteWriter::WriteInt16(int16_t number)
{
    // Split as unsigned, so that -2 is stored as FE FF.
    const uint16_t bits = static_cast<uint16_t>(number);
    const uint8_t bytes[2] = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)};
    return WriteBytes(bytes, sizeof bytes);
}

bool QVXByteWriter::WriteUInt32(uint32_t number)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8 & 0xFF),
                              static_cast<uint8_t>(number >> 16 & 0xFF), static_cast<uint8_t>(number >> 24)};
    return WriteBytes(bytes, sizeof bytes);
}

bool QVXByteWriter::WriteInt32(int32_t number)
{
    return WriteUInt32(static_cast<uint32_t>(number));
}

bool QVXByteWriter::WriteDouble(double number)
{
    uint64_t bits = std::bit_cast<uint64_t>(number);
    uint8_t bytes[8];
    // The lowest byte is taken first and the rest shifted down, which gives the order ReadDouble
    // undoes.
    for (uint8_t& byte : bytes)
    {
        byte = static_cast<uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
    return WriteBytes(bytes, sizeof bytes);
}
