/*
 * Fixes the on-disk form of recordings and of the records stored inside them. A recording is one
 * text line followed by blocks, each made of a type, a length, the data and a check byte; the last
 * two tests cover the records that event blocks carry. Several file tests record, close and then
 * reopen the path or read its raw bytes, so writing and reading are held to one layout. Multi-byte
 * numbers are expected high byte first.
 */
#include "QVXKRPFile.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 41 bytes with the newline, which is the size of an empty recording and the offset at which the
// first block starts.
const std::string HEADER = "Kelvra Record/Playback File Version 1.00\n";
} // namespace

TEST(QVXKRPFileTest, EmptyRecordingIsTheHeaderLineAlone)
{
    QVXTestFolder folder;
    std::string path = folder.File("empty.krp");
    QVXKRPFile file;
    EXPECT_EQ(file.GetElapsedMs(), -1);
    ASSERT_TRUE(file.OpenForRecording(path));
    EXPECT_TRUE(file.IsRecording());
    EXPECT_GE(file.GetElapsedMs(), 0);
    ASSERT_TRUE(file.Close(false));
    EXPECT_EQ(file.GetElapsedMs(), -1);
    std::vector<uint8_t> bytes = FileBytes(path);
    EXPECT_EQ(bytes.size(), 41u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), HEADER);
}

TEST(QVXKRPFileTest, BlocksAreFramedByteForByte)
{
    std::vector<uint8_t> framed;
    ASSERT_TRUE(QVXKRPFile::FrameBlock(8450, {1, 2, 3}, framed));
    // 8450 is 0x2102, and the length 3 takes two bytes. The expected check byte equals the sum of
    // the data XORed with the low length byte: 1 + 2 + 3 = 6, and 6 ^ 3 = 5.
    EXPECT_EQ(framed, (std::vector<uint8_t>{0x21, 0x02, 0x00, 0x03, 0x01, 0x02, 0x03, 0x05}));

    ASSERT_TRUE(QVXKRPFile::FrameBlock(4096, {}, framed));
    EXPECT_EQ(framed, (std::vector<uint8_t>{0x10, 0x00, 0x00, 0x00, 0x00}));

    std::vector<uint8_t> large(40000, 1);
    ASSERT_TRUE(QVXKRPFile::FrameBlock(1, large, framed));
    // 40000 needs more than fifteen bits, so the length takes four bytes, with the top bit of the
    // first one set as the marker: 0x9C40 is stored as 80 00 9C 40.
    ASSERT_EQ(framed.size(), 2 + 4 + 40000 + 1u);
    EXPECT_EQ(std::vector<uint8_t>(framed.begin() + 2, framed.begin() + 6),
              (std::vector<uint8_t>{0x80, 0x00, 0x9C, 0x40}));
    // 40000 ones sum to 0x40 modulo 256, the low length byte is 0x40.
    EXPECT_EQ(framed.back(), 0x00);

    QVXCapturedReports reports;
    // The type field is two bytes wide, so 65536 is the first value that does not fit. The report
    // prints it in hexadecimal.
    EXPECT_FALSE(QVXKRPFile::FrameBlock(65536, {1}, framed));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"KRPFile block type 10000 too big!"});
}

TEST(QVXKRPFileTest, BlocksReadBackAndABadCheckByteStopsAtTheSameBlock)
{
    QVXTestFolder folder;
    std::string path = folder.File("blocks.krp");
    {
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        ASSERT_TRUE(file.WriteBlock(8450, {1, 2, 3}));
        ASSERT_TRUE(file.WriteBlock(4097, std::vector<uint8_t>(40000, 7)));
        // A recording destroyed without this call is deleted, so there would be no file left to
        // play back.
        ASSERT_TRUE(file.Close(false));
    }
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    int type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(file.ReadBlock(type, data));
    EXPECT_EQ(type, 8450);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(file.ReadBlock(type, data));
    EXPECT_EQ(type, 4097);
    EXPECT_EQ(data.size(), 40000u);
    EXPECT_FALSE(file.ReadBlock(type, data));
    EXPECT_EQ(file.GetBlockCount(), 2);
    file.Close(false);

    // Alter the check byte of the first block.
    std::vector<uint8_t> bytes = FileBytes(path);
    // Offset 7 skips two type bytes, two length bytes and three data bytes; the flip turns the
    // check byte 0x05 into 0xFA.
    bytes[HEADER.size() + 7] ^= 0xFF;
    WriteFileBytes(path, bytes);
    ASSERT_TRUE(file.OpenForPlayback(path));
    // A failed read leaves the position at the bad block: the second attempt fails on it again,
    // and its type can still be peeked.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_FALSE(file.ReadBlock(type, data));
        EXPECT_TRUE(data.empty());
        ASSERT_TRUE(file.PeekBlockType(type));
        EXPECT_EQ(type, 8450);
    }
}

TEST(QVXKRPFileTest, TruncatedOrForgedFilesAreRefusedWithoutReadingPastTheEnd)
{
    QVXTestFolder folder;
    std::string path = folder.File("forged.krp");
    std::vector<uint8_t> bytes(HEADER.begin(), HEADER.end());
    // A block that claims 0x7FFFFFFF bytes.
    std::vector<uint8_t> forged = {0x21, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    // The length without its marker bit is 0x7FFFFFFF, but a single byte follows it, so the read
    // must fail and leave the data empty.
    bytes.insert(bytes.end(), forged.begin(), forged.end());
    WriteFileBytes(path, bytes);
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    int type = 0;
    std::vector<uint8_t> data;
    EXPECT_FALSE(file.ReadBlock(type, data));
    EXPECT_TRUE(data.empty());
    file.Close(false);

    WriteFileBytes(path, {'n', 'o', 't', '\n'});
    EXPECT_FALSE(file.OpenForPlayback(path));
    EXPECT_FALSE(file.IsPlayingBack());
}

TEST(QVXKRPFileTest, ClosingWithDeleteOrDestroyingARecordingRemovesIt)
{
    QVXTestFolder folder;
    std::string path = folder.File("gone.krp");
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForRecording(path));
    ASSERT_TRUE(file.Close(true));
    EXPECT_FALSE(std::ifstream(path).good());
    {
        QVXKRPFile abandoned;
        // Leaving the scope without Close counts as giving the recording up, so the destructor
        // removes the file.
        ASSERT_TRUE(abandoned.OpenForRecording(path));
    }
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(QVXKRPFileTest, ErrorLogStopsAtAThousandAndSaysSo)
{
    QVXFreshSettings settings;
    QVXTestFolder folder;
    QVXKRPFile::SetErrorLogEnabled(true);
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForRecording(folder.File("errors.krp")));
    // Code 11 has a text of its own and 77 does not, so both message forms appear. The 1005 calls
    // leave 1002 lines, so errors past the limit are not logged one by one.
    for (int i = 0; i < 1005; ++i)
        file.LogError(i == 0 ? 11 : 77);
    file.Close(true);
    // The switch is static and shared by every QVXKRPFile, so leaving it on would make later tests
    // log too.
    QVXKRPFile::SetErrorLogEnabled(false);
    std::string log = QVXReadWholeFile(QVXKRPFile::ErrorLogPath());
    EXPECT_NE(log.find("Maximum of 1000 errors reached!\n"), std::string::npos);
    EXPECT_NE(log.find("Block 0 Unexpected block error!\n"), std::string::npos);
    EXPECT_NE(log.find("Block 0 Error 77 error!\n"), std::string::npos);
    size_t lines = size_t(std::count(log.begin(), log.end(), '\n'));
    EXPECT_EQ(lines, 1002u);
}

TEST(QVXVKTRKRPIOEventBlockTest, IOEventRecordRoundTripsAndRefusesACutRecord)
{
    std::vector<uint8_t> record;
    QVXVKTRKRPIOEventBlock::BuildIOEvent(record, 2, 0x01020304, 9, 8, 7, {10, 11, 12, 13, 14});
    // Device, kind 1, the stamp in four bytes, the three event bytes, a two-byte count and then
    // the bytes themselves: 11 + 5 = 16.
    EXPECT_EQ(record, (std::vector<uint8_t>{2, 1, 1, 2, 3, 4, 9, 8, 7, 0, 5, 10, 11, 12, 13, 14}));
    int device = 0;
    int32_t stamp = 0;
    uint8_t e1, e2, e3;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(QVXVKTRKRPIOEventBlock::ParseIOEvent(record, device, stamp, e1, e2, e3, bytes));
    EXPECT_EQ(device, 2);
    EXPECT_EQ(stamp, 0x01020304);
    EXPECT_EQ(bytes.size(), 5u);
    // The count still says 5 but four bytes remain. The refusal also resets the device to 0 and
    // empties the bytes, so these do not keep the values of the earlier parse.
    record.pop_back();
    EXPECT_FALSE(QVXVKTRKRPIOEventBlock::ParseIOEvent(record, device, stamp, e1, e2, e3, bytes));
    EXPECT_EQ(device, 0);
    EXPECT_TRUE(bytes.empty());
}

TEST(QVXVKTRKRPIOEventBlockTest, SamplesRecordRoundTripsItsDoubles)
{
    std::vector<uint8_t> record;
    QVXVKTRKRPIOEventBlock::BuildSamples(record, 1, 100, {1.0, -2.5}, {});
    // 1 device + 1 kind + 2 frequency + 2 count + 2 * 8 for the doubles = 22, and one more byte
    // for the empty extra part.
    ASSERT_EQ(record.size(), 23u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 14),
              (std::vector<uint8_t>{1, 16, 0, 100, 0, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(QVXVKTRKRPIOEventBlock::GetRecordKind(record), 16);
    EXPECT_EQ(QVXVKTRKRPIOEventBlock::GetRecordKind({1}), 0);
    EXPECT_EQ(QVXVKTRKRPIOEventBlock::GetDeviceIndex({}), 0);
    int device = 0, frequency = 0;
    std::vector<double> values;
    std::vector<uint8_t> extra;
    ASSERT_TRUE(QVXVKTRKRPIOEventBlock::ParseSamples(record, device, frequency, values, extra));
    EXPECT_EQ(frequency, 100);
    EXPECT_EQ(values, (std::vector<double>{1.0, -2.5}));
    // One byte more than the parts add up to is refused as well, so the length must match exactly.
    record.push_back(0);
    EXPECT_FALSE(QVXVKTRKRPIOEventBlock::ParseSamples(record, device, frequency, values, extra));
    // A count that claims more values than the record holds.
    std::vector<uint8_t> forged = {1, 16, 0, 100, 0xFF, 0xFF, 0};
    EXPECT_FALSE(QVXVKTRKRPIOEventBlock::ParseSamples(forged, device, frequency, values, extra));
}
