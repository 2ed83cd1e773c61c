/*
 * Checks the byte layout of a fixed 230-byte record by writing it to a buffer and comparing whole
 * images. One helper fills a record with telling values and another turns a record into its image;
 * the tests then compare images with hand-placed bytes, read them back, and try buffers of the
 * wrong size. Reading and writing are all or nothing: a buffer that is too short moves no data.
 */
#include "QVXPascalGXRecord.h"

#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using RecordImage = std::array<uint8_t, QVXPascalGXRecord::SIZE>;

namespace
{
// Returns the record as written. The buffer is filled with 0xEE first, so a byte that Write()
// skips does not pass for a zero.
RecordImage ImageOf(const QVXPascalGXRecord& record)
{
    RecordImage image;
    image.fill(0xEE);
    QVXByteWriter writer(image.data(), image.size());
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(record.Write(writer));
    EXPECT_EQ(writer.Position(), image.size());
    return image;
}

// Every field given a value of its own, so that a field written at the wrong
// offset shows.
QVXPascalGXRecord FilledRecord()
{
    QVXPascalGXRecord record;
    record.IntegerAt0.SetInt(0x0102);
    record.IntegerAt2.SetInt(-2);
    // For arrays the first or last element is set, often both, since these reveal a wrong start or
    // a wrong length.
    record.IntegersAt4[0].SetInt(300);
    record.IntegersAt4[24].SetInt(0x0A0B);
    record.Int16At54 = -300;
    // A cleared record holds 1 here, so 0 is the value that shows the field is written.
    record.ByteAt56 = 0;
    record.RealAt57.SetDouble(1.0);
    record.ByteAt63 = 0x63;
    record.RealAt64.SetDouble(3.0);
    record.BytesAt70 = {0x70, 0x71, 0x72};
    record.RealAt73.SetDouble(-1.0);
    record.ByteAt79 = 0x79;
    record.RealAt80.SetDouble(0.5);
    record.ByteAt86 = 0x86;
    record.RealAt87.SetDouble(100.0);
    record.ByteAt93 = 0x93;
    record.RealsAt94[0].SetDouble(1.0);
    record.RealsAt94[4].SetDouble(3.0);
    record.IntegersAt124[1].SetInt(0x0C0D);
    record.IntegersAt128[0].SetInt(1);
    record.IntegersAt128[5].SetInt(-1);
    record.BytesAt140[0] = 20;
    record.BytesAt140[20] = 'z';
    // The count 3 is smaller than the index 20 set next, so the bytes beyond it must be written
    // too.
    record.BytesAt161[0] = 3;
    record.BytesAt161[20] = 'y';
    record.IntegerAt182.SetInt(0x00B6);
    record.BytesAt184 = {0x84, 0x85, 0x86};
    record.RealAt187.SetDouble(-1.5);
    record.RealAt193.SetDouble(0.1);
    record.ByteAt199 = 0xC7;
    record.ByteAt200 = 0xC8;
    record.BytesAt201[0] = 28;
    record.BytesAt201[28] = 'x';
    return record;
}
} // namespace

TEST(QVXPascalGXRecord, ClearedRecordIsZeroExceptByte56)
{
    RecordImage expected{};
    // The one byte that Clear() does not set to zero.
    expected[56] = 1;
    EXPECT_EQ(ImageOf(QVXPascalGXRecord()), expected);

    // Clearing a used record must give the same image as a new one, with nothing left from the
    // filled fields.
    QVXPascalGXRecord record = FilledRecord();
    record.Clear();
    EXPECT_EQ(ImageOf(record), expected);
}

TEST(QVXPascalGXRecord, FieldsLieAtTheirOffsets)
{
    RecordImage expected{};
    // Places bytes one after another from offset. The offset is a copy, so advancing it does not
    // affect the next call.
    auto put = [&expected](size_t offset, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t byte : bytes)
            expected[offset++] = byte;
    };
    // Integers lie low byte first: 0x0102 becomes 02 01.
    put(0, {0x02, 0x01});
    put(2, {0xFE, 0xFF});
    put(4, {0x2C, 0x01});
    // The last of 25 two-byte integers: 4 + 24 * 2 = 52.
    put(52, {0x0B, 0x0A});
    put(54, {0xD4, 0xFE}); // -300
    put(56, {0x00});
    // A real takes six bytes, exponent first; the sign is the top bit of the sixth, as -1.0 at
    // offset 73 shows.
    put(57, {0x81, 0, 0, 0, 0, 0x00});
    put(63, {0x63});
    put(64, {0x82, 0, 0, 0, 0, 0x40});
    put(70, {0x70, 0x71, 0x72});
    put(73, {0x81, 0, 0, 0, 0, 0x80});
    put(79, {0x79});
    put(80, {0x80, 0, 0, 0, 0, 0x00});
    put(86, {0x86});
    put(87, {0x87, 0, 0, 0, 0, 0x48});
    put(93, {0x93});
    // One byte is enough, because the other five bytes of 1.0 are zero, as is the array.
    put(94, {0x81});
    // The last of five reals: 94 + 4 * 6 = 118.
    put(118, {0x82, 0, 0, 0, 0, 0x40});
    put(126, {0x0D, 0x0C});
    put(128, {0x01, 0x00});
    put(138, {0xFF, 0xFF});
    put(140, {20});
    put(160, {'z'});
    put(161, {3});
    put(181, {'y'});
    put(182, {0xB6, 0x00});
    put(184, {0x84, 0x85, 0x86});
    put(187, {0x81, 0, 0, 0, 0, 0xC0});
    put(193, {0x7D, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C});
    put(199, {0xC7});
    put(200, {0xC8});
    put(201, {28});
    // 201 + 28 = 229, the last byte of the record.
    put(229, {'x'});
    EXPECT_EQ(ImageOf(FilledRecord()), expected);
}

TEST(QVXPascalGXRecord, ReadsBackWhatItWrote)
{
    const RecordImage image = ImageOf(FilledRecord());
    QVXPascalGXRecord record;
    QVXByteReader reader(image.data(), image.size());
    // Stops the test on failure, since the comparisons below need a record that was read.
    ASSERT_TRUE(record.Read(reader));
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(ImageOf(record), image);
    EXPECT_EQ(record.Int16At54, -300);
    // Compared with another stored 0.1 and not with the literal, because the six-byte form drops
    // some of its bits.
    EXPECT_EQ(record.RealAt193.GetDouble(), FilledRecord().RealAt193.GetDouble());
    EXPECT_EQ(record.BytesAt184[2], 0x86);
}

TEST(QVXPascalGXRecord, ShortBufferIsRefusedAndLeavesTheRecordCleared)
{
    const RecordImage image = ImageOf(FilledRecord());
    // Starts filled so that the refused read has something to clear.
    QVXPascalGXRecord record = FilledRecord();
    // One byte short is enough to refuse the whole record; the position stays at 0.
    QVXByteReader reader(image.data(), image.size() - 1);
    EXPECT_FALSE(record.Read(reader));
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Position(), 0u);
    EXPECT_EQ(ImageOf(record), ImageOf(QVXPascalGXRecord()));

    // A longer buffer: the record takes its own 230 bytes and leaves the rest.
    std::array<uint8_t, QVXPascalGXRecord::SIZE + 1> longer{};
    std::copy(image.begin(), image.end(), longer.begin());
    QVXByteReader longerReader(longer.data(), longer.size());
    // The same record is read again, so a refusal does not spoil it for later use.
    EXPECT_TRUE(record.Read(longerReader));
    EXPECT_EQ(longerReader.Remaining(), 1u);
    EXPECT_EQ(ImageOf(record), image);
}

TEST(QVXPascalGXRecord, WritesNothingIntoTooSmallABuffer)
{
    std::array<uint8_t, QVXPascalGXRecord::SIZE - 1> small{};
    QVXByteWriter writer(small.data(), small.size());
    // The size is one byte too small. A cleared record has a 1 at byte 56, so a partial write that
    // got that far would show in the zeroed buffer.
    EXPECT_FALSE(QVXPascalGXRecord().Write(writer));
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(small, (std::array<uint8_t, QVXPascalGXRecord::SIZE - 1>{}));
}
