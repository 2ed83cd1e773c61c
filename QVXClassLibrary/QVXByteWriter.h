#pragma once

#include <cstddef>
#include <cstdint>

// Writes fields one after another into a byte buffer of known capacity that
// it does not own. A write that would pass the end writes nothing and marks
// the writer failed; every later write fails too.
class QVXByteWriter
{
public:
    QVXByteWriter(uint8_t* data, size_t capacity);

    bool WriteByte(uint8_t byte);
    bool WriteBytes(const uint8_t* source, size_t count);
    // 16-bit two's complement, least significant byte first.
    bool WriteInt16(int16_t number);
    // 32-bit, least significant byte first.
    bool WriteInt32(int32_t number);
    bool WriteUInt32(uint32_t number);
    // An IEEE 754 double, least significant byte first.
    bool WriteDouble(double number);

    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_capacity - m_position; }
    bool Failed() const { return m_failed; }

private:
    uint8_t* m_data;
    size_t m_capacity;
    size_t m_position = 0;
    bool m_failed = false;
};
