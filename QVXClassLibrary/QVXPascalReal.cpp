/*
 * Converts between a double and a 6-byte real by working on single fraction bits. Both directions
 * find a bit's place through the same two helper functions, so the layout is fixed in one spot.
 * Reading and writing move the raw bytes without converting them.
 */
#include "QVXPascalReal.h"

#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cmath>

namespace
{
constexpr int exponentBias = 129;
constexpr int fractionBitCount = 39;
constexpr uint8_t signBit = 0x80;
constexpr int exponentByte = 0;
constexpr int signByte = 5;
constexpr int largestStoredExponent = 0xFF;
const double largestFraction = 1.0 - std::ldexp(1.0, -fractionBitCount);

// Fraction bit i (1 = weight 1/2) lives in byte 5 bits 6..0 for i = 1..7,
// then in bytes 4, 3, 2, 1 from bit 7 down to bit 0.
int ByteOfFractionBit(int i)
{
    // Bit 7 is the last one in byte 5; bit 8 is the top bit of byte 4 and bit 39 the lowest bit of
    // byte 1.
    return i <= 7 ? signByte : signByte - 1 - (i - 8) / 8;
}

uint8_t MaskOfFractionBit(int i)
{
    const int bit = i <= 7 ? 7 - i : 7 - (i - 8) % 8;
    return static_cast<uint8_t>(1u << bit);
}
} // namespace

double QVXPascalReal::GetDouble() const
{
    // The exponent alone decides this, so sign and fraction bits beside a 0 exponent are ignored.
    if (m_bytes[exponentByte] == 0)
        return 0.0;
    double fraction = 0.0;
    for (int i = 1; i <= fractionBitCount; ++i)
    {
        if (m_bytes[ByteOfFractionBit(i)] & MaskOfFractionBit(i))
            fraction += std::ldexp(1.0, -i);
    }
    const double magnitude = std::ldexp(1.0 + fraction, m_bytes[exponentByte] - exponentBias);
    return (m_bytes[signByte] & signBit) ? -magnitude : magnitude;
}

void QVXPascalReal::SetDouble(double number)
{
    m_bytes.fill(0);
    if (number == 0.0 || std::isnan(number))
        return;

    const bool negative = number < 0.0;
    // Magnitudes beyond the format's range saturate at its largest value.
    int storedExponent = largestStoredExponent;
    double fraction = largestFraction;
    if (!std::isinf(number))
    {
        int exponent = 0;
        const double mantissa = std::frexp(std::fabs(number), &exponent); // 0.5 <= mantissa < 1
        // The format's 1.f is twice frexp's mantissa, hence one less.
        const int biasedExponent = exponent + exponentBias - 1;
        // All bytes are still 0 here, which is the format's zero.
        if (biasedExponent < 1)
            return; // below the format's range
        if (biasedExponent <= largestStoredExponent)
        {
            storedExponent = biasedExponent;
            // For 10, frexp gives 0.625 and exponent 4, so the stored exponent is 132 and the
            // fraction 0.25. Reading it back gives 8 times 1.25.
            fraction = 2.0 * mantissa - 1.0;
        }
    }

    // Doubling brings the next fraction bit up to the units place: 0.25 becomes 0.5, then 1.0, so
    // bit 2 is set.
    for (int i = 1; i <= fractionBitCount; ++i)
    {
        fraction *= 2.0;
        if (fraction >= 1.0)
        {
            m_bytes[ByteOfFractionBit(i)] |= MaskOfFractionBit(i);
            fraction -= 1.0;
        }
    }
    m_bytes[exponentByte] = static_cast<uint8_t>(storedExponent);
    if (negative)
        m_bytes[signByte] |= signBit;
}

bool QVXPascalReal::Read(QVXByteReader& reader)
{
    if (reader.ReadBytes(m_bytes.data(), m_bytes.size()))
        return true;
    m_bytes.fill(0);
    return false;
}

bool QVXPascalReal::Write(QVXByteWriter& writer) const
{
    return writer.WriteBytes(m_bytes.data(), m_bytes.size());
}
