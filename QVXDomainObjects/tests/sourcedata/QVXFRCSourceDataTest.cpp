/*
 * Tests how the FRC source data stores one trace and a test-specific block that holds two doubles
 * and a flag byte. Expected blobs are built by hand, with BlobWithBlock supplying the header and
 * the channels and the test supplying the block, and are then compared byte by byte with what
 * ToBlob writes or fed to FromBlob. The current block has 17 bytes and an earlier one has 8; a
 * block of another size is rejected with reports and leaves the fields alone. Copying and clearing
 * are covered last.
 */
#include "QVXFRCSourceData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    // A null pointer from Lock gives an empty vector, so a comparison fails on its contents
    // instead of reading through null.
    return bytes ? Bytes(bytes, bytes + blob.GetLength()) : Bytes();
}

QVXBlobData BlobOf(const Bytes& bytes)
{
    QVXBlobData blob;
    blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

Bytes DoubleBytes(double value)
{
    // The double is copied in the machine's own byte order, so the expected block matches only
    // where the class stores the same representation.
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The blob of a data with one point (1.5 L, 12 s and the nitrogen sample
// with its multiplier) and the given block.
Bytes BlobWithBlock(const Bytes& block, int16_t N2Sample = 78, int16_t N2Multiplier = 1)
{
    // The header takes 24 bytes, and each of the three channels takes 6 bytes of its own header
    // plus one 16-bit sample. A 17-byte block gives 24 + 24 + 17 = 65. Only the low byte of the
    // total is written below, so the sum must stay under 256.
    const int32_t total = 24 + 3 * (6 + 2) + static_cast<int32_t>(block.size());
    // Words go low byte first: 7863 is 0x1EB7 and becomes B7 1E.
    auto low = [](int16_t word) { return static_cast<uint8_t>(word & 0xFF); };
    auto high = [](int16_t word) { return static_cast<uint8_t>((word >> 8) & 0xFF); };
    Bytes bytes = {
        0x0A, 0x00, 0x00, 0x00, static_cast<uint8_t>(total), 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x00, static_cast<uint8_t>(block.size()), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // Volume (2) x1000: 1500; Time (1) x1: 12; N2% (7).
        0x02, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xDC, 0x05, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x07,
        0x00, low(N2Multiplier), high(N2Multiplier), 0x00, 0x00, low(N2Sample), high(N2Sample)};
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}
} // namespace

TEST(QVXFRCSourceData, ACleanDataHasThreeChannelsAndTheDefaultBlock)
{
    QVXFRCSourceData data;
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Volume, CHAN_Time, CHAN_N2Pct}));
    EXPECT_EQ(data.GetStoredChannelCount(), 3);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 17);

    // Eight zero bytes, eight zero bytes and the flag 1.
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    const Bytes bytes = BytesOf(blob);
    // Without points a channel still costs its 6 header bytes, but no samples.
    ASSERT_EQ(bytes.size(), 24u + 3u * 6u + 17u);
    Bytes expectedBlock(16, 0x00);
    expectedBlock.push_back(0x01);
    EXPECT_EQ(Bytes(bytes.end() - 17, bytes.end()), expectedBlock);
}

TEST(QVXFRCSourceData, TracesAndValuesSurviveABlobWithNitrogenInHundredths)
{
    QVXFRCSourceData data;
    // The values follow the order of the declared channels: volume, time, nitrogen.
    data.AddTracePoint({1.5, 12.0, 78.63});
    data.SetCumulativeExpiredVolume(41.25);
    data.SetInitialN2(79.1);
    data.SetBTPSFlag(0);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));

    Bytes block = DoubleBytes(41.25);
    const Bytes initialN2 = DoubleBytes(79.1);
    block.insert(block.end(), initialN2.begin(), initialN2.end());
    block.push_back(0x00);
    // 78.63 % is written as 7863 with multiplier 100, where the helper's defaults would give 78
    // with multiplier 1.
    EXPECT_EQ(BytesOf(blob), BlobWithBlock(block, 7863, 100));

    QVXFRCSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetValue(CHAN_Volume, 0), 1.5);
    EXPECT_EQ(read.GetValue(CHAN_Time, 0), 12.0);
    // Nitrogen is scaled back from 7863 hundredths, so a rounding difference is tolerated. The two
    // doubles of the block travel as raw bytes and must match exactly.
    EXPECT_DOUBLE_EQ(read.GetValue(CHAN_N2Pct, 0), 78.63);
    EXPECT_EQ(read.GetCumulativeExpiredVolume(), 41.25);
    EXPECT_EQ(read.GetInitialN2(), 79.1);
    EXPECT_EQ(read.GetBTPSFlag(), 0);
}

// Blobs of an earlier version hold nitrogen in whole percent and an 8-byte
// block: they read as stored, and a save keeps their traces as they were.
TEST(QVXFRCSourceData, AnEarlierEightByteBlockIsReadAndWrittenBackInFull)
{
    QVXFRCSourceData read;
    read.FromBlob(BlobOf(BlobWithBlock(DoubleBytes(30.5))));
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetValue(CHAN_N2Pct, 0), 78.0);
    EXPECT_EQ(read.GetCumulativeExpiredVolume(), 30.5);
    // The 8-byte block holds only the expired volume, so the other two fields show their defaults,
    // 0.0 and 1.
    EXPECT_EQ(read.GetInitialN2(), 0.0);
    EXPECT_EQ(read.GetBTPSFlag(), 1);

    QVXBlobData written;
    ASSERT_TRUE(read.ToBlob(written));
    Bytes block = DoubleBytes(30.5);
    block.insert(block.end(), 8, 0x00);
    block.push_back(0x01);
    // The sample stays 78 with multiplier 1 instead of becoming 7800 with 100. Only the block
    // grows, from 8 to 17 bytes, which takes the total from 56 to 65.
    EXPECT_EQ(BytesOf(written), BlobWithBlock(block));
}

TEST(QVXFRCSourceData, ABlockOfAnotherSizeRefusesTheBlob)
{
    QVXFRCSourceData data;
    // A value other than the default shows that the refused block did not touch the field.
    data.SetCumulativeExpiredVolume(7.0);
    QVXCapturedReports reports;
    // The header agrees with the 16 bytes, so the refusal comes from the block size alone, which
    // is neither 8 nor 17.
    data.FromBlob(BlobOf(BlobWithBlock(Bytes(16, 0x00))));
    EXPECT_EQ(
        reports.Messages(),
        (std::vector<std::string>{
            "Invalid FRC Source Data Size.\nnSize: 16\nTest specific data V1: 8\nTest specific data: 17",
            "Invalid parse test specific data."}));
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(data.GetCumulativeExpiredVolume(), 7.0);
    EXPECT_EQ(data.GetTracePointCount(), 0);
}

TEST(QVXFRCSourceData, CopiesCarryTheThreeValues)
{
    QVXFRCSourceData data;
    data.AddTracePoint({2.0, 30.0, 40.0});
    data.SetCumulativeExpiredVolume(12.0);
    data.SetInitialN2(78.0);
    // Zero differs from the default flag of 1, so a copy that left the flag out would be noticed.
    data.SetBTPSFlag(0);
    QVXFRCSourceData assigned;
    assigned = data;
    EXPECT_EQ(assigned.GetCumulativeExpiredVolume(), 12.0);
    EXPECT_EQ(assigned.GetInitialN2(), 78.0);
    EXPECT_EQ(assigned.GetBTPSFlag(), 0);
    EXPECT_EQ(assigned.GetValue(CHAN_N2Pct, 0), 40.0);

    assigned.Clear();
    EXPECT_EQ(assigned.GetCumulativeExpiredVolume(), 0.0);
    EXPECT_EQ(assigned.GetInitialN2(), 0.0);
    EXPECT_EQ(assigned.GetBTPSFlag(), 1);
    EXPECT_EQ(assigned.GetTracePointCount(), 0);
}
