#pragma once

#include <array>
#include <cstdint>

class QVXByteReader;
class QVXByteWriter;

// A 6-byte Pascal real:
//   byte 0     exponent biased by 129 (0 means the value 0)
//   bytes 1-4  fraction bits 32..39, 24..31, 16..23, 8..15
//   byte 5     bit 7 sign, bits 6..0 fraction bits 1..7
// value = (-1)^sign * 2^(exponent - 129) * (1 + fraction)
class QVXPascalReal
{
public:
    static constexpr int SIZE = 6;

    QVXPascalReal() = default;

    double GetDouble() const;
    // Keeps 39 fraction bits, dropping the rest. Not-a-number gives 0;
    // magnitudes below the format's range give 0, those above it the
    // largest magnitude of the format with the value's sign.
    void SetDouble(double number);

    // Moves the six bytes as they stand. A read that finds too few bytes
    // leaves all six bytes 0 and answers false.
    bool Read(QVXByteReader& reader);
    bool Write(QVXByteWriter& writer) const;

    const std::array<uint8_t, SIZE>& Bytes() const { return m_bytes; }

private:
    std::array<uint8_t, SIZE> m_bytes{};
};
