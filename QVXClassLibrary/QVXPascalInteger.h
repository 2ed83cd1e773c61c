#pragma once

#include <array>
#include <cstdint>

class QVXByteReader;
class QVXByteWriter;

// A 2-byte Pascal integer: signed 16 bits, least significant byte first.
class QVXPascalInteger
{
public:
    static constexpr int SIZE = 2;

    QVXPascalInteger() = default;

    // Keeps the low 16 bits of the value.
    void SetInt(int number);

    // Moves the two bytes as they stand. A read that finds too few bytes
    // leaves both bytes 0 and answers false.
    bool Read(QVXByteReader& reader);
    bool Write(QVXByteWriter& writer) const;

    const std::array<uint8_t, SIZE>& Bytes() const { return m_bytes; }

private:
    std::array<uint8_t, SIZE> m_bytes{};
};
