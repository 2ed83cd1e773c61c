/*
 * Checks that a reader and a writer step through a caller's buffer, low byte first, without
 * leaving its bounds. A request larger than the room left fails whole and does not move the
 * position. The failure then sticks, so later calls that would fit fail as well, and a caller may
 * run a series of calls and ask Failed() once at the end.
 */
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

TEST(QVXByteReader, StopsAtTheEndOfItsBuffer)
{
    const uint8_t bytes[5] = {0xFE, 0xFF, 0x2C, 0x01, 0x07};
    QVXByteReader reader(bytes, sizeof bytes);
    int16_t number = 0;
    EXPECT_TRUE(reader.ReadInt16(number));
    EXPECT_EQ(number, -2);
    EXPECT_TRUE(reader.ReadInt16(number));
    EXPECT_EQ(number, 300);

    // Two bytes asked, one left: nothing is read, and the reader stays failed.
    uint8_t pair[2] = {0xAA, 0xAA};
    EXPECT_FALSE(reader.ReadBytes(pair, 2));
    EXPECT_EQ(pair[0], 0xAA);
    EXPECT_EQ(reader.Position(), 4u);
    uint8_t last = 0;
    // The byte 0x07 is still unread and would fit, so only the earlier failure can make this
    // return false.
    EXPECT_FALSE(reader.ReadByte(last));
    EXPECT_TRUE(reader.Failed());

    // A null buffer counts as empty, whatever length comes with it.
    QVXByteReader empty(nullptr, 10);
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_FALSE(empty.ReadByte(last));
}

TEST(QVXByteWriter, StopsAtTheEndOfItsBuffer)
{
    std::array<uint8_t, 5> buffer{};
    QVXByteWriter writer(buffer.data(), buffer.size());
    EXPECT_TRUE(writer.WriteInt16(-2));
    EXPECT_TRUE(writer.WriteInt16(300));
    const uint8_t pair[2] = {0x11, 0x22};
    EXPECT_FALSE(writer.WriteBytes(pair, 2));
    EXPECT_FALSE(writer.WriteByte(0x33));
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(buffer, (std::array<uint8_t, 5>{0xFE, 0xFF, 0x2C, 0x01, 0x00}));
}

TEST(QVXByteReader, Reads32BitFieldsLeastSignificantByteFirst)
{
    // 18 FC FF FF is 0xFFFFFC18, and 4294966296 - 4294967296 = -1000.
    const uint8_t bytes[11] = {0x0A, 0x00, 0x00, 0x00, 0x18, 0xFC, 0xFF, 0xFF, 0x55, 0x01, 0x02};
    QVXByteReader reader(bytes, sizeof bytes);
    uint32_t version = 0;
    int32_t number = 0;
    EXPECT_TRUE(reader.ReadUInt32(version));
    EXPECT_EQ(version, 10u);
    EXPECT_TRUE(reader.ReadInt32(number));
    EXPECT_EQ(number, -1000);
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_EQ(reader.Position(), 9u);

    // Two bytes left: the 32-bit read and a skip past the end take nothing.
    EXPECT_FALSE(reader.ReadInt32(number));
    EXPECT_EQ(number, -1000);
    EXPECT_EQ(reader.Position(), 9u);
    EXPECT_TRUE(reader.Failed());

    // The first reader has already failed and would refuse any skip, so the oversized skip needs a
    // fresh one: 12 asked of 11 bytes. The read after it shows that a failed skip sticks too.
    QVXByteReader skipping(bytes, sizeof bytes);
    EXPECT_FALSE(skipping.Skip(12));
    EXPECT_EQ(skipping.Position(), 0u);
    uint8_t byte = 0;
    EXPECT_FALSE(skipping.ReadByte(byte));
}

TEST(QVXByteWriter, Writes32BitFieldsLeastSignificantByteFirst)
{
    std::array<uint8_t, 10> buffer{};
    QVXByteWriter writer(buffer.data(), buffer.size());
    EXPECT_TRUE(writer.WriteUInt32(0x0A0B0C0Du));
    EXPECT_TRUE(writer.WriteInt32(-1000));
    // Two bytes left: a 32-bit write writes nothing.
    EXPECT_FALSE(writer.WriteInt32(1));
    EXPECT_TRUE(writer.Failed());
    // The two zeros at the end show that the refused write left no partial value behind.
    EXPECT_EQ(buffer, (std::array<uint8_t, 10>{0x0D, 0x0C, 0x0B, 0x0A, 0x18, 0xFC, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(QVXByteReaderWriter, DoublesAreEightBytesLeastSignificantFirst)
{
    // 1.5 is 0x3FF8000000000000.
    uint8_t bytes[9] = {};
    QVXByteWriter writer(bytes, sizeof bytes);
    ASSERT_TRUE(writer.WriteDouble(1.5));
    EXPECT_FALSE(writer.WriteDouble(2.0)); // one byte of room left
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_TRUE(std::equal(expected, expected + 8, bytes));

    QVXByteReader reader(bytes, sizeof bytes);
    double value = 0.0;
    ASSERT_TRUE(reader.ReadDouble(value));
    EXPECT_EQ(value, 1.5);
    // One of the nine bytes is left, so the read fails and the variable keeps its earlier value.
    EXPECT_FALSE(reader.ReadDouble(value));
    EXPECT_EQ(value, 1.5);
}
