/*
 * Checks two small number formats, a 16-bit integer and a six-byte real, against bytes worked out
 * by hand. Values go in through a setter and are compared as bytes; for the real, bytes also go in
 * through a reader and are compared as a double. The edges get the most attention: dropped
 * fraction bits, numbers too large or too small, and buffers that are too short.
 */
#include "QVXPascalInteger.h"
#include "QVXPascalReal.h"

#include "QVXByteReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

using RealBytes = std::array<uint8_t, QVXPascalReal::SIZE>;

namespace
{
// Loads the bytes through Read(), so decoding is tested without relying on SetDouble().
QVXPascalReal RealFromBytes(const RealBytes& bytes)
{
    QVXPascalReal real;
    QVXByteReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(real.Read(reader));
    return real;
}
} // namespace

TEST(QVXPascalInteger, StoresTheLowSixteenBitsLeastSignificantFirst)
{
    // 0x12345 does not fit: its low sixteen bits 0x2345 are kept, stored as 45 23. Likewise -2 is
    // 0xFFFE, stored as FE FF.
    struct
    {
        int number;
        std::array<uint8_t, 2> bytes;
    } const cases[] = {
        {0, {0x00, 0x00}},     {-2, {0xFE, 0xFF}},     {300, {0x2C, 0x01}},
        {32767, {0xFF, 0x7F}}, {-32768, {0x00, 0x80}}, {0x12345, {0x45, 0x23}},
    };
    for (const auto& example : cases)
    {
        QVXPascalInteger integer;
        integer.SetInt(example.number);
        EXPECT_EQ(integer.Bytes(), example.bytes) << example.number;
    }
}

TEST(QVXPascalReal, ConvertsBothWays)
{
    // Bytes worked out by hand: exponent byte = e + 129 for 2^e * 1.f, then f bit by bit.
    struct
    {
        // For 100.0 the exponent byte is 6 + 129 = 0x87, and the fraction .5625 is binary .1001,
        // which gives 0x48 below the sign bit. For -1.5 the top fraction bit 0x40 and the sign bit
        // 0x80 make 0xC0.
        double number;
        RealBytes bytes;
    } const cases[] = {
        {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {3.0, {0x82, 0x00, 0x00, 0x00, 0x00, 0x40}},
        {-1.5, {0x81, 0x00, 0x00, 0x00, 0x00, 0xC0}},
        {100.0, {0x87, 0x00, 0x00, 0x00, 0x00, 0x48}},                     // 2^6 * 1.5625
        {1.0 + 0x1p-8, {0x81, 0x00, 0x00, 0x00, 0x80, 0x00}},              // first bit of byte 4
        {1.0 + 0x1p-39, {0x81, 0x01, 0x00, 0x00, 0x00, 0x00}},             // last fraction bit
        {0x1p-128, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},                  // smallest magnitude
        {0x1p126 * (2.0 - 0x1p-39), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}, // largest
    };
    for (const auto& example : cases)
    {
        QVXPascalReal real;
        real.SetDouble(example.number);
        EXPECT_EQ(real.Bytes(), example.bytes) << example.number;
        // Exact equality is right here, because each of these numbers fits in 39 fraction bits.
        EXPECT_EQ(RealFromBytes(example.bytes).GetDouble(), example.number);
    }
}

TEST(QVXPascalReal, DropsFractionBitsBeyondThirtyNine)
{
    // 0.1 = 2^-4 * 1.6, and 0.6 = 0.1001 1001 ... in binary; the next bit, a 1, is dropped.
    QVXPascalReal real;
    real.SetDouble(0.1);
    EXPECT_EQ(real.Bytes(), (RealBytes{0x7D, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C}));
    EXPECT_LT(real.GetDouble(), 0.1);
    // The last kept bit of 0.1 is worth 2^-4 * 2^-39 = 2^-43, and dropping the rest loses less
    // than that.
    EXPECT_GT(real.GetDouble(), 0.1 - 0x1p-43);

    // Bit 40 is the first one beyond the format, so it vanishes without rounding up.
    real.SetDouble(1.0 + 0x1p-40);
    EXPECT_EQ(real.GetDouble(), 1.0);
}

TEST(QVXPascalReal, ExponentZeroIsZeroWhateverElseIsSet)
{
    EXPECT_EQ(QVXPascalReal().GetDouble(), 0.0);
    EXPECT_EQ(RealFromBytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}).GetDouble(), 0.0);
    // The exponent byte alone decides: set fraction and sign bits do not make the value anything
    // but zero.
    EXPECT_EQ(RealFromBytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).GetDouble(), 0.0);
    EXPECT_EQ(RealFromBytes({0x00, 0x12, 0x00, 0x00, 0x00, 0x80}).GetDouble(), 0.0);
}

TEST(QVXPascalReal, ValuesOutsideTheFormatNeverWrap)
{
    const RealBytes zero{};
    const RealBytes largest{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    const RealBytes mostNegative{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Too small becomes zero, too large becomes the largest magnitude with its sign kept, and NaN
    // becomes zero. The near misses matter most: 2^127 would need exponent byte 256, whose low
    // eight bits are 0 and would read as zero, and 2^-129 would need 0, which already means zero.
    struct
    {
        double number;
        RealBytes bytes;
    } const cases[] = {
        {0.0, zero},
        {-0.0, zero},
        {std::numeric_limits<double>::quiet_NaN(), zero},
        {1e-40, zero},
        {-1e-40, zero},
        {0x1p-129, zero},
        {1e39, largest},
        {0x1p127, largest},
        {-1e300, mostNegative},
        {std::numeric_limits<double>::infinity(), largest},
        {-std::numeric_limits<double>::infinity(), mostNegative},
    };
    for (const auto& example : cases)
    {
        QVXPascalReal real;
        // Without an earlier value, a SetDouble() that stored nothing could pass the rows that
        // expect zero.
        real.SetDouble(12.5); // something to overwrite
        real.SetDouble(example.number);
        EXPECT_EQ(real.Bytes(), example.bytes) << example.number;
    }
}

TEST(QVXPascalNumbers, ShortBuffersAreRefusedAndLeaveZero)
{
    // Five bytes, one fewer than a real needs.
    const uint8_t bytes[5] = {0x81, 0x11, 0x22, 0x33, 0x44};

    QVXPascalReal real;
    real.SetDouble(3.0);
    QVXByteReader realReader(bytes, sizeof bytes);
    EXPECT_FALSE(real.Read(realReader));
    // The old 3.0 is gone and none of the available bytes was taken over, so a failed read cannot
    // be mistaken for data.
    EXPECT_EQ(real.Bytes(), RealBytes{});
    EXPECT_EQ(realReader.Position(), 0u);

    QVXPascalInteger integer;
    integer.SetInt(300);
    // Offers one byte of the array, where the integer needs two.
    QVXByteReader integerReader(bytes, 1);
    EXPECT_FALSE(integer.Read(integerReader));
    EXPECT_EQ(integer.Bytes(), (std::array<uint8_t, 2>{}));
}
