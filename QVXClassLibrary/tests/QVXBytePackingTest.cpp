/*
 * Pins down how integers, scaled decimals, floats, strings, five-byte date-times and reversed
 * arrays lie in raw byte buffers. Tables of literal bytes stand beside the values they mean, so
 * packing and unpacking are checked against fixed data and not merely against each other. Several
 * pack tests hand over a buffer longer than the field, prefilled with a guard byte, and compare
 * the whole buffer to catch a write past the width. Refused widths and null pointers must give
 * zero, or a Null date, and leave memory alone.
 */
#include "QVXBytePacking.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace
{
using Bytes = std::vector<uint8_t>;

struct IntCase
{
    // The length of this array is also the width passed to UnpackInt, so a row cannot disagree
    // with its own byte count.
    Bytes field;
    bool bigEndian;
    int expected;
};

// Fields wider than needed guard the bytes after the width passed in.
constexpr uint8_t GUARD = 0xA5;
} // namespace

TEST(QVXBytePacking, UnpackIntAssemblesInOrderAndSignExtends)
{
    // The top bit of the most significant byte decides the sign at any width. FF FE read low byte
    // first is 0xFEFF = 65279, and 65279 - 65536 = -257; 00 00 80 is 8388608 - 16777216 =
    // -8388608.
    const IntCase cases[] = {
        {{0xFF, 0xFE}, true, -2},
        {{0xFF, 0xFE}, false, -257},
        {{0x80}, true, -128},
        {{0x80}, false, -128},
        {{0x7F}, true, 127},
        {{0x12, 0x34, 0x56}, true, 0x123456},
        {{0x12, 0x34, 0x56}, false, 0x563412},
        {{0x00, 0x00, 0x80}, false, -8388608},
        {{0x80, 0x00, 0x00, 0x00}, true, std::numeric_limits<int>::min()},
        {{0x01, 0x02, 0x03, 0x04}, false, 0x04030201},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(UnpackInt(c.field.data(), int(c.field.size()), c.bigEndian), c.expected)
            << "field of " << c.field.size() << " bytes, bigEndian " << c.bigEndian;
}

TEST(QVXBytePacking, IntWidthsOutsideOneToFourAreRefused)
{
    // Eight real bytes stand behind the refused widths 5 and 8, so a width accepted by mistake
    // shows up as a changed byte instead of an overrun.
    std::array<uint8_t, 8> field;
    field.fill(0x11);
    for (int n : {0, -1, 5, 8})
    {
        EXPECT_EQ(UnpackInt(field.data(), n, true), 0) << n;
        EXPECT_EQ(UnpackScaledInt(field.data(), n, true, 2), 0.0) << n;
        // Packing -1 would write 0xFF bytes, which cannot be mistaken for the 0x11 filling.
        PackInt(-1, field.data(), n, true);
        PackScaledInt(99.5, field.data(), n, false, 1);
        for (uint8_t byte : field)
            ASSERT_EQ(byte, 0x11) << "width " << n << " wrote into the field";
    }
    EXPECT_EQ(UnpackInt(nullptr, 2, true), 0);
    // There is nothing to compare here: the test holds if the call returns without touching the
    // null pointer.
    PackInt(5, nullptr, 2, true);
}

TEST(QVXBytePacking, PackIntWritesTheLowBytesInOrderAndNothingBeyond)
{
    // A value too wide for its field loses its high bytes without any error: 0x12345678 in three
    // bytes keeps 34 56 78.
    struct Case
    {
        int value;
        int n;
        bool bigEndian;
        Bytes expected;
    } const cases[] = {
        {-2, 2, true, {0xFF, 0xFE}},
        {-2, 2, false, {0xFE, 0xFF}},
        {0x12345678, 3, true, {0x34, 0x56, 0x78}},
        {0x12345678, 4, false, {0x78, 0x56, 0x34, 0x12}},
        {-1, 1, true, {0xFF}},
    };
    for (const Case& c : cases)
    {
        Bytes field(c.expected.size() + 2, GUARD);
        PackInt(c.value, field.data(), c.n, c.bigEndian);
        Bytes expected = c.expected;
        expected.insert(expected.end(), 2, GUARD);
        EXPECT_EQ(field, expected) << c.value << " in " << c.n << " bytes";
    }
}

TEST(QVXBytePacking, UnpackIntGivesBackWhatPackIntWrote)
{
    for (int n = 1; n <= 4; ++n)
    {
        // The range of a signed field of n bytes: n = 2 gives (1 << 15) - 1 = 32767 and a smallest
        // value of -32768.
        long long largest = n == 4 ? std::numeric_limits<int>::max() : (1LL << (8 * n - 1)) - 1;
        long long smallest = -largest - 1;
        for (long long value : {smallest, smallest + 1, -256LL, -129LL, -128LL, -1LL, 0LL, 1LL, 127LL, 128LL,
                                255LL, 256LL, largest - 1, largest})
        {
            // Values outside the width would lose high bytes and could not come back. With n = 1
            // this passes over -256, -129, 128, 255 and 256.
            if (value < smallest || value > largest)
                continue;
            for (bool bigEndian : {true, false})
            {
                uint8_t field[4] = {};
                PackInt(int(value), field, n, bigEndian);
                EXPECT_EQ(UnpackInt(field, n, bigEndian), value) << n << " bytes, bigEndian " << bigEndian;
            }
        }
    }
}

TEST(QVXBytePacking, ScaledIntsRoundHalfUpAndMoveNegativesTowardZero)
{
    // The rows agree with scaling by ten to the decimals, adding 0.5 and cutting toward zero:
    // -12.6 becomes -12.1 and then -12, while -12.4 becomes -11.9 and then -11. NaN is stored as
    // 0, and values beyond the int range stop at its ends.
    struct Case
    {
        double value;
        int decimals;
        int stored;
    } const cases[] = {
        {12.34, 2, 1234},
        {0.125, 2, 13},
        {1.0049, 2, 100},
        {-12.6, 0, -12},
        {-12.4, 0, -11},
        {-0.4, 0, 0},
        {2.5, 0, 3},
        {1234.0, -2, 12},
        {std::numeric_limits<double>::quiet_NaN(), 1, 0},
        {1e12, 0, std::numeric_limits<int>::max()},
        {-1e12, 0, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases)
    {
        uint8_t field[4] = {};
        PackScaledInt(c.value, field, 4, true, c.decimals);
        EXPECT_EQ(UnpackInt(field, 4, true), c.stored) << c.value << " with " << c.decimals << " decimals";
    }

    // 12.34 with two decimals is 1234 = 0x04D2, so low byte first the field holds D2 04.
    uint8_t field[3] = {GUARD, GUARD, GUARD};
    PackScaledInt(12.34, field, 2, false, 2);
    EXPECT_EQ(field[0], 0xD2);
    EXPECT_EQ(field[1], 0x04);
    EXPECT_EQ(field[2], GUARD);
    EXPECT_DOUBLE_EQ(UnpackScaledInt(field, 2, false, 2), 12.34);
    const uint8_t negative[] = {0xFF, 0x85}; // -123
    EXPECT_DOUBLE_EQ(UnpackScaledInt(negative, 2, true, 1), -12.3);
}

TEST(QVXBytePacking, FloatsReadAndWriteInBothByteOrders)
{
    struct Case
    {
        // UnpackFloat gets no length: isDouble alone decides whether four or eight bytes are read,
        // so it must match the size of this array.
        Bytes field;
        bool reverse;
        bool isDouble;
        double value;
    } const cases[] = {
        {{0x3F, 0x80, 0x00, 0x00}, true, false, 1.0},
        {{0x00, 0x00, 0x80, 0x3F}, false, false, 1.0},
        {{0xC0, 0x49, 0x0F, 0xDB}, true, false, double(-3.14159274f)},
        {{0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, true, true, 1.5},
        {{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, false, true, 1.5},
        {{0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, true, true, 3.141592653589793},
    };
    for (const Case& c : cases)
    {
        // Exact comparison works because the singles in the table are already rounded to single
        // precision, as in double(-3.14159274f).
        EXPECT_EQ(UnpackFloat(c.field.data(), c.reverse, c.isDouble), c.value);
        Bytes written(c.field.size() + 1, GUARD);
        PackFloat(c.value, written.data(), c.reverse, c.isDouble);
        Bytes expected = c.field;
        expected.push_back(GUARD);
        EXPECT_EQ(written, expected) << c.value;
    }

    // A single is rounded from the double, to nearest.
    uint8_t single[4];
    PackFloat(0.1, single, true, false);
    EXPECT_EQ(Bytes(single, single + 4), (Bytes{0x3D, 0xCC, 0xCC, 0xCD}));
    EXPECT_EQ(UnpackFloat(nullptr, true, true), 0.0);
}

TEST(QVXBytePacking, StringsSkipZeroBytesAndFillWithZeros)
{
    // The old text must be replaced, not added to. The result counts the bytes taken from the
    // field, 4, although the zero byte is skipped and only three characters arrive.
    std::string text = "old";
    const uint8_t field[] = {0x41, 0x00, 0x42, 0x43, 0x44};
    EXPECT_EQ(UnpackString(4, field, text), 4);
    EXPECT_EQ(text, "ABC");
    EXPECT_EQ(UnpackString(0, field, text), 0);
    EXPECT_EQ(text, "");

    struct Case
    {
        // Text that fills the field gets no closing zero, and longer text is cut. The return value
        // is the field width in these cases too.
        std::string text;
        int n;
        Bytes expected;
    } const cases[] = {
        {"AB", 4, {0x41, 0x42, 0x00, 0x00}},
        {"ABCD", 4, {0x41, 0x42, 0x43, 0x44}},
        {"ABCDEF", 4, {0x41, 0x42, 0x43, 0x44}},
        {"", 2, {0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        Bytes written(c.expected.size() + 1, GUARD);
        EXPECT_EQ(PackString(c.n, c.text, written.data()), c.n);
        Bytes expected = c.expected;
        expected.push_back(GUARD);
        EXPECT_EQ(written, expected) << c.text;
    }
}

TEST(QVXBytePacking, PackedDateTimesFollowTheFiveByteLayout)
{
    // From the top bit down the 40 bits hold year 14, month 4, day 5, hour 5, minute 6 and second
    // 6. In the first row, 0x1F and the upper six bits of 0x75 give 31 * 64 + 29 = 2013; the next
    // four bits, 01 and 11, give month 7.
    struct Case
    {
        QVXOleDateTime value;
        Bytes packed;
    } const cases[] = {
        {QVXOleDateTime(2013, 7, 23, 14, 5, 9), {0x1F, 0x75, 0xEE, 0xE1, 0x49}},
        {QVXOleDateTime(2000, 1, 1, 0, 0, 0), {0x1F, 0x40, 0x42, 0x00, 0x00}},
        // every field at its largest real value: no field spills into the next
        {QVXOleDateTime(9999, 12, 31, 23, 59, 59), {0x9C, 0x3F, 0x3F, 0x7E, 0xFB}},
    };
    for (const Case& c : cases)
    {
        Bytes written(6, GUARD);
        PackDateTime5(c.value, written.data());
        Bytes expected = c.packed;
        expected.push_back(GUARD);
        EXPECT_EQ(written, expected) << c.value.GetYear();

        QVXOleDateTime unpacked = UnpackDateTime5(c.packed.data());
        EXPECT_EQ(unpacked.GetStatus(), QVXOleDateTime::Status::Valid);
        EXPECT_EQ(unpacked, c.value);
    }
}

TEST(QVXBytePacking, EmptyPackedDateTimeIsNull)
{
    const uint8_t zeros[5] = {};
    EXPECT_EQ(UnpackDateTime5(zeros).GetStatus(), QVXOleDateTime::Status::Null);
    // Year 0 means no date whatever the other fields hold.
    const uint8_t yearZero[5] = {0x00, 0x00, 0x42, 0x00, 0x01};
    EXPECT_EQ(UnpackDateTime5(yearZero).GetStatus(), QVXOleDateTime::Status::Null);
    EXPECT_EQ(UnpackDateTime5(nullptr).GetStatus(), QVXOleDateTime::Status::Null);

    // A default value and an impossible date are both written as five zeros, so an invalid date
    // reads back as Null. The buffer starts non-zero to show that the zeros are really written.
    for (const QVXOleDateTime& value : {QVXOleDateTime(), QVXOleDateTime(2013, 2, 29, 0, 0, 0)})
    {
        uint8_t written[5] = {1, 2, 3, 4, 5};
        PackDateTime5(value, written);
        EXPECT_EQ(Bytes(written, written + 5), Bytes(5, 0));
    }
}

TEST(QVXBytePacking, PackedFieldsThatFormNoDateUnpackInvalid)
{
    // 2001 with month 0, month 13, day 0 and February 30
    const Bytes fields[] = {
        {0x1F, 0x44, 0x02, 0x00, 0x00},
        {0x1F, 0x47, 0x42, 0x00, 0x00},
        {0x1F, 0x44, 0x40, 0x00, 0x00},
        {0x1F, 0x44, 0xBC, 0x00, 0x00},
    };
    // A non-zero year makes the difference between Invalid here and Null in the test above.
    for (const Bytes& field : fields)
        EXPECT_EQ(UnpackDateTime5(field.data()).GetStatus(), QVXOleDateTime::Status::Invalid);
}

TEST(QVXBytePacking, ReverseBytesFillsTheArray)
{
    const uint8_t source[] = {1, 2, 3, 4};
    // The vector starts longer than the result, so the call must shrink it to the count asked for,
    // down to empty for 0.
    std::vector<uint8_t> out = {9, 9, 9, 9, 9, 9};
    ReverseBytes(3, source, out);
    EXPECT_EQ(out, (Bytes{3, 2, 1}));
    ReverseBytes(0, source, out);
    EXPECT_TRUE(out.empty());
}
