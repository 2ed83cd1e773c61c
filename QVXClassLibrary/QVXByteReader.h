#pragma once

#include <cstddef>
#include <cstdint>

// Reads fields one after another from a byte buffer it does not own. A read
// that would pass the end reads nothing and marks the reader failed; every
// later read fails too, so a caller may read a whole record and check once.
class QVXByteReader
{
public:
    QVXByteReader(const uint8_t* data, size_t size);

    bool ReadByte(uint8_t& byte);
    bool ReadBytes(uint8_t* destination, size_t count);
    // 16-bit two's complement, least significant byte first.
    bool ReadInt16(int16_t& number);
    // 32-bit, least significant byte first.
    bool ReadInt32(int32_t& number);
    bool ReadUInt32(uint32_t& number);
    // An IEEE 754 double, least significant byte first.
    bool ReadDouble(double& number);
    // Steps over bytes that are not read, such as reserved fields.
    bool Skip(size_t count);

    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_size - m_position; }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_failed = false;
};
