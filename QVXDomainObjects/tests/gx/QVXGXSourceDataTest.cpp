/*
 * Checks how breath data and its 230-byte test record travel to a blob and back. The helpers turn
 * blobs and records into byte vectors, so tests can compare whole images, forge single bytes and
 * feed them in again. A good blob must restore channels, points and record and then write the same
 * bytes; a damaged one must leave the object empty and in the rejected state. The forged cases
 * depend on the exact layout that the first test pins down, so a change of format has to be made
 * in both.
 */
#include "QVXGXSourceData.h"

#include "QVXBlobData.h"
#include "QVXByteWriter.h"
#include "QVXCapturedReports.h"
#include "QVXFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

QVXBlobData BlobOf(const Bytes& bytes)
{
    QVXBlobData blob;
    blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

Bytes BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    // A blob without data may lock to a null pointer, which becomes an empty vector here.
    return bytes ? Bytes(bytes, bytes + blob.GetLength()) : Bytes();
}

// Serialises the record so that two of them can be compared over all their bytes instead of field
// by field.
Bytes RecordBytes(const QVXPascalGXRecord& record)
{
    Bytes bytes(QVXPascalGXRecord::SIZE);
    QVXByteWriter writer(bytes.data(), bytes.size());
    record.Write(writer);
    return bytes;
}

// As the acquisition fills it: a 16-bit VO2 channel x1000 and a 32-bit HR
// channel x1, 50 breaths, two of them selected, and a test record. Nothing
// sets its data state.
QVXGXSourceData FiftyBreaths()
{
    QVXGXSourceData data;
    data.AddChannel(CHAN_VO2, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    data.AddChannel(CHAN_HR, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
    // Values go in the order the channels were added. VO2 runs from 0.25 to 0.74, or 250 to 740
    // once multiplied by 1000, which fits 16 bits; HR runs from 60 to 109.
    for (int breath = 0; breath < 50; ++breath)
        data.AddTracePoint({0.25 + breath * 0.01, 60.0 + breath});
    data.SetPointSelected(true, 10);
    data.SetPointSelected(true, 40);
    data.GetTestRecord().Int16At54 = 1234;
    data.GetTestRecord().BytesAt140[0] = 5;
    return data;
}
} // namespace

TEST(QVXGXSourceData, ReadingDeclaresExactlyTheBlobsChannels)
{
    const QVXGXSourceData written = FiftyBreaths();
    // The state is still empty although there are 50 breaths, so the write below must not depend
    // on it.
    ASSERT_EQ(written.GetDataState(), QVXSourceData::DATA_STATE_EMPTY);
    QVXBlobData blob;
    ASSERT_TRUE(written.ToBlob(blob));
    const Bytes bytes = BytesOf(blob);
    // 24 + (6 + 50 x 2) + (6 + 50 x 4) + 2 x 2 + 230.
    ASSERT_EQ(bytes.size(), 570u);
    // Bytes 2 and 3 hold the multiplier, low byte first: 0xE8, 0x03 is 0x03E8, or 1000. Byte 4 is
    // the width code, 0 for 16 bits and 1 for 32 bits in the next check.
    EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.begin() + 30), (Bytes{18, 0x00, 0xE8, 0x03, 0x00, 0x00}));
    // The second channel record follows the first one's 100 bytes of samples.
    EXPECT_EQ(Bytes(bytes.begin() + 130, bytes.begin() + 136), (Bytes{21, 0x00, 0x01, 0x00, 0x01, 0x00}));

    QVXGXSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    std::vector<CHANNEL_ID> ids;
    read.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_VO2, CHAN_HR}));
    EXPECT_EQ(read.GetTracePointCount(), 50);
    // Points count from 0, so the last breath is 49 and its rate is 60 + 49 = 109.
    EXPECT_EQ(read.GetValue(CHAN_HR, 49), 109.0);
    EXPECT_EQ(RecordBytes(read.GetTestRecord()), RecordBytes(written.GetTestRecord()));
    // Same ids, multipliers and widths: it writes the same bytes.
    QVXBlobData again;
    ASSERT_TRUE(read.ToBlob(again));
    EXPECT_EQ(BytesOf(again), bytes);
}

TEST(QVXGXSourceData, ARefusedBlobLeavesNoChannelsBehind)
{
    QVXBlobData blob;
    ASSERT_TRUE(FiftyBreaths().ToBlob(blob));
    const Bytes good = BytesOf(blob);

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::vector<std::string> messages;
    };
    Bytes shortSize = good;
    // The total size sits at offset 4, low byte first: 570 is 0x023A, so 0x39 in the low byte
    // makes it 569.
    shortSize[4] = 0x39; // 569 for a blob of 570
    Bytes badWidth = good;
    // The second channel record starts at 130 and its width code is four bytes in. The first
    // channel stays valid, so a count of zero afterwards shows that nothing half read is kept.
    badWidth[134] = 7;
    // One byte less of the record, and the sizes made to agree.
    Bytes badBlock(good.begin(), good.end() - 1);
    badBlock[4] = 0x39;
    // Offset 16 holds the record's size: 230 is 0xE6, so 0xE5 says 229.
    badBlock[16] = 0xE5;
    Bytes truncated(good.begin(), good.begin() + 40);
    // Both size bytes are rewritten to match the 40 bytes left. Otherwise the size check would
    // refuse the blob before the channel records are looked at.
    truncated[4] = 40;
    truncated[5] = 0;
    const Case cases[] = {
        {"size one short", shortSize, {"Header blob size: 569 not equal to blob data size: 570."}},
        {"width code 7", badWidth, {"Invalid data width type: 7.", "Invalid channel data width: 7."}},
        {"block of 229 bytes",
         badBlock,
         {"Invalid test specific data size.\nnSize: 229\nTest Specific Data Size: 230",
          "Invalid parse test specific data."}},
        {"records past the end",
         truncated,
         {"Invalid data source.\nnStoredChannelCount: 2\nm_nStoreChannelCount: 0\nTracePointCount: 50\n"
          "MaxTracePoints: 32767\nSelectedPointCount: 2"}},
    };
    for (const Case& forged : cases)
    {
        SCOPED_TRACE(forged.what);
        QVXGXSourceData data;
        QVXCapturedReports reports;
        data.FromBlob(BlobOf(forged.bytes));
        // The whole list is compared, so a refusal must give these messages, in this order, and no
        // others.
        EXPECT_EQ(reports.Messages(), forged.messages);
        EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
        EXPECT_EQ(data.GetChannelCount(), 0);
        EXPECT_EQ(data.GetTracePointCount(), 0);
    }
}

TEST(QVXGXSourceData, TheBlockMustBeTheWholeRecord)
{
    QVXGXSourceData data;
    data.GetTestRecord().Int16At54 = 42;
    // One byte longer than the record, so that the length of 231 below still lies inside the
    // buffer.
    std::vector<uint8_t> block(231, 0x11);
    const Bytes before = RecordBytes(data.GetTestRecord());
    for (int length : {229, 231})
    {
        QVXCapturedReports reports;
        EXPECT_FALSE(data.ParseTestSpecificData(block.data(), length));
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{QVXFormat(
                      "Invalid test specific data size.\nnSize: %d\nTest Specific Data Size: 230", length)});
        // A refused block must not change even part of the record.
        EXPECT_EQ(RecordBytes(data.GetTestRecord()), before);
    }
    EXPECT_TRUE(data.ParseTestSpecificData(block.data(), 230));
    // Every byte read comes out again when written, so the record has no position that is dropped
    // or normalised.
    EXPECT_EQ(RecordBytes(data.GetTestRecord()), Bytes(230, 0x11));
}

TEST(QVXGXSourceData, CopiesCarryTheRecordByteForByte)
{
    const QVXGXSourceData source = FiftyBreaths();
    QVXGXSourceData assigned;
    assigned = source;
    QVXGXSourceData copied(source);
    // Going through pointers checks the assigned and the constructed object themselves, without
    // making further copies.
    for (const QVXGXSourceData* target : {&assigned, &copied})
    {
        EXPECT_EQ(RecordBytes(target->GetTestRecord()), RecordBytes(source.GetTestRecord()));
        EXPECT_EQ(target->GetTracePointCount(), 50);
        EXPECT_EQ(target->GetSelectedPointCount(), 2);
    }
    assigned.Clear();
    EXPECT_EQ(assigned.GetChannelCount(), 0);
    // Clearing also returns the record to the bytes of a fresh one, not just the channels.
    EXPECT_EQ(RecordBytes(assigned.GetTestRecord()), RecordBytes(QVXPascalGXRecord()));
}
