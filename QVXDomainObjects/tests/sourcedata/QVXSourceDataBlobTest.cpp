/*
 * Pins down the binary layout that source data is saved in, by comparing ToBlob output and
 * FromBlob results with bytes written out by hand. A blob is a 24-byte header, one record per
 * stored channel, the selected point indices and an optional test-specific block, with numbers in
 * little-endian order. Most tests build on one three-point object and its blob, changing single
 * bytes or the length to provoke a given answer. Refusals are checked through the data state, the
 * captured report text and the absence of side effects. The report capture is created before the
 * call it observes.
 */
#include "QVXSourceData.h"

#include "QVXBlobData.h"
#include "QVXByteWriter.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// An empty byte list skips SetData, so the result is a default-constructed blob, the same thing
// the empty-blob test passes in directly.
QVXBlobData BlobOf(const Bytes& bytes)
{
    QVXBlobData blob;
    if (!bytes.empty())
        blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

// A null pointer from Lock becomes an empty vector, so a blob without data can be compared like
// the others and a failure prints the differing bytes.
Bytes BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    return bytes ? Bytes(bytes, bytes + blob.GetLength()) : Bytes();
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A stored 16-bit "Volume" x1000, a stored 32-bit "BoxPr" x1000, an unstored
// "TotExpVolume" and a 3-byte test-specific block.
class BlockSourceData : public QVXSourceData
{
public:
    // The base constructor cannot reach this override, so the channels have to be added here. The
    // qualified call spells out that a class derived from this one would not have its own Clear
    // run at this point.
    BlockSourceData() { BlockSourceData::Clear(); }
    void Clear() override
    {
        // The base is cleared before the channels are added. parseCalls and acceptBlock are left
        // alone, so a count or a refusal set up by a test outlives a Clear.
        QVXSourceData::Clear();
        AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
        AddChannel(CHAN_BoxPr, 1000, true, SAMPLE_WIDTH_32);
        AddChannel(CHAN_TotExpVolume, 1, false, SAMPLE_WIDTH_16);
        block = {0, 0, 0};
    }
    bool ParseTestSpecificData(const uint8_t* bytes, int length) override
    {
        // Counted before the block is judged, so a refused block shows up as one call too. The
        // length is tested before the bytes are indexed, and the bytes are copied, so the object
        // keeps no pointer into the blob.
        ++parseCalls;
        if (!acceptBlock || length != 3)
            return false;
        block = {bytes[0], bytes[1], bytes[2]};
        return true;
    }
    void WriteTestSpecificData(QVXByteWriter& writer) const override
    {
        writer.WriteBytes(block.data(), block.size());
    }
    // Has to agree with the number of bytes WriteTestSpecificData emits and with the length the
    // parser accepts. It appears at offset 16 of the header, and the block's 3 bytes are part of
    // the total size.
    int16_t GetTestSpecificDataSize() const override { return 3; }

    std::array<uint8_t, 3> block{};
    int parseCalls = 0;
    bool acceptBlock = true;
};

BlockSourceData ThreePointData()
{
    BlockSourceData data;
    data.AddTracePoint({0.5, -1.0, 9.0});
    data.AddTracePoint({1.0, 2.5, 9.0});
    data.AddTracePoint({-0.25, 0.001, 9.0});
    data.SetPointSelected(true, 2);
    data.SetPointSelected(true, 0);
    data.block = {0xAA, 0xBB, 0xCC};
    return data;
}

// ThreePointData as a blob, worked out by hand.
const Bytes ThreePointBlob = {
    // Header: version 10, 61 bytes, 2 stored channels, 3 points, 2 selected,
    // reserved, block of 3 bytes, 0, reserved.
    0x0A, 0x00, 0x00, 0x00, 0x3D, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // Offset 24: Volume (2), x1000, 16-bit: 500, 1000, -250.
    0x02, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xF4, 0x01, 0xE8, 0x03, 0x06, 0xFF,
    // Offset 36: BoxPr (6), x1000, 32-bit: -1000, 2500, 1.
    0x06, 0x00, 0xE8, 0x03, 0x01, 0x00, 0x18, 0xFC, 0xFF, 0xFF, 0xC4, 0x09, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00,
    // Offset 54: selected points 0 and 2.
    0x00, 0x00, 0x02, 0x00,
    // Offset 58: the block.
    0xAA, 0xBB, 0xCC};

// Meant for an object that was empty before FromBlob, since it expects zero points and a zeroed
// block. The three declared channels must survive the refusal, so the object can still take new
// points.
void ExpectNothingRead(const BlockSourceData& data)
{
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(data.GetTracePointCount(), 0);
    EXPECT_EQ(data.GetSelectedPointCount(), 0);
    EXPECT_EQ(data.GetChannelCount(), 3);
    EXPECT_TRUE(data.GetChannelData(CHAN_Volume)->empty());
    EXPECT_EQ(data.block, (std::array<uint8_t, 3>{0, 0, 0}));
}
} // namespace

// Comparing with fixed bytes catches a layout change made alike in writer and reader, which a
// plain round trip would not notice.
TEST(QVXSourceDataBlob, WritesStoredChannelsSelectionAndBlockByteForByte)
{
    QVXBlobData blob;
    ASSERT_TRUE(ThreePointData().ToBlob(blob));
    EXPECT_EQ(BytesOf(blob), ThreePointBlob);
}

TEST(QVXSourceDataBlob, ReadsStoredChannelsSelectionAndBlockByteForByte)
{
    BlockSourceData data;
    data.FromBlob(BlobOf(ThreePointBlob));
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_FALSE(data.IsModified());
    EXPECT_EQ(*data.GetChannelData(CHAN_Volume), (std::vector<double>{0.5, 1.0, -0.25}));
    EXPECT_EQ(*data.GetChannelData(CHAN_BoxPr), (std::vector<double>{-1.0, 2.5, 0.001}));
    // The unstored channel still receives one zero per point, which keeps the channels equally
    // long. The 9.0 from ThreePointData is not recoverable from the blob.
    EXPECT_EQ(*data.GetChannelData(CHAN_TotExpVolume), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(data.GetSelectedPointCount(), 2);
    EXPECT_EQ(data.GetSelectedPoint(0), 0);
    EXPECT_EQ(data.GetSelectedPoint(1), 2);
    EXPECT_EQ(data.parseCalls, 1);
    EXPECT_EQ(data.block, (std::array<uint8_t, 3>{0xAA, 0xBB, 0xCC}));

    // Writing the loaded object again must give the same 61 bytes, although its unstored channel
    // now holds zeros instead of 9.0.
    QVXBlobData again;
    ASSERT_TRUE(data.ToBlob(again));
    EXPECT_EQ(BytesOf(again), ThreePointBlob);
}

// One channel, one point: value x multiplier moved 0.1 away from zero,
// truncated, and clamped to the sample width.
TEST(QVXSourceDataBlob, SamplesAreScaledRoundedAndClampedToTheirWidth)
{
    // The size field counts the whole blob: 24 header bytes, 6 for the channel descriptor and one
    // sample. That is 32 (0x20) with a 16-bit sample and 34 (0x22) with a 32-bit one.
    const Bytes header16 = {0x0A, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes header32 = {0x0A, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The width is the code found in the descriptor, 0 for 16-bit and 1 for 32-bit samples. The
    // descriptor holds channel number, multiplier and width code, two bytes each. readBack is the
    // sample divided by the multiplier, so it differs from value where digits were cut off, and
    // clamped tells whether a report is expected.
    struct Case
    {
        int32_t width;
        int16_t multiplier;
        Bytes descriptor;
        double value;
        Bytes sample;
        double readBack;
        bool clamped;
    };
    // NaN fits no integer sample. It is expected to be stored as 0 and to be reported like a
    // clamped value.
    const double notANumber = std::nan("");
    // Worked example: 1.2345 x 1000 is 1234.5, moved to 1234.6 and cut to 1234 (0x04D2), which
    // reads back as 1.234. Halves are therefore not rounded up: 0.125 x 100 becomes 12.6, then 12.
    // The range is judged after the move: 32767.85 becomes 32767.95 and still truncates to 32767,
    // while 32767.95 becomes 32768.05 and is reported, although both store the same bytes. With
    // multiplier -1, a move by the value's sign would turn 3 into -2.9 and store -2.
    const Case cases[] = {
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, 1.2345, {0xD2, 0x04}, 1.234, false},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, -1.2345, {0x2E, 0xFB}, -1.234, false},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, 0.00005, {0x00, 0x00}, 0.0, false},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, -0.00005, {0x00, 0x00}, 0.0, false},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, 32.767, {0xFF, 0x7F}, 32.767, false},
        {0, 200, {0x02, 0x00, 0xC8, 0x00, 0x00, 0x00}, 0.125, {0x19, 0x00}, 0.125, false},
        {0, 100, {0x02, 0x00, 0x64, 0x00, 0x00, 0x00}, 0.125, {0x0C, 0x00}, 0.12, false},
        {0, 1, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, -300.0, {0xD4, 0xFE}, -300.0, false},
        // A multiplier of 0 stores the value as it is, as the reader reads it.
        {0, 0, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, 5.0, {0x05, 0x00}, 5.0, false},
        // A negative multiplier: the rounding follows the product's sign, so 3 reads back as 3.
        {0, -1, {0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00}, 3.0, {0xFD, 0xFF}, 3.0, false},
        {1, -1000, {0x02, 0x00, 0x18, 0xFC, 0x01, 0x00}, -0.25, {0xFA, 0x00, 0x00, 0x00}, -0.25, false},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, 40.0, {0xFF, 0x7F}, 32.767, true},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, -40.0, {0x00, 0x80}, -32.768, true},
        {0, 1000, {0x02, 0x00, 0xE8, 0x03, 0x00, 0x00}, notANumber, {0x00, 0x00}, 0.0, true},
        // Within one of the range's ends: kept when it truncates inside.
        {0, 1, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, 32767.85, {0xFF, 0x7F}, 32767.0, false},
        {0, 1, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, 32767.95, {0xFF, 0x7F}, 32767.0, true},
        {0, 1, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, -32768.85, {0x00, 0x80}, -32768.0, false},
        {0, 1, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, -32768.95, {0x00, 0x80}, -32768.0, true},
        {0, 1, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, -HUGE_VAL, {0x00, 0x80}, -32768.0, true},
        {1, 1000, {0x02, 0x00, 0xE8, 0x03, 0x01, 0x00}, 100.0, {0xA0, 0x86, 0x01, 0x00}, 100.0, false},
        {1, 1000, {0x02, 0x00, 0xE8, 0x03, 0x01, 0x00}, -2.5, {0x3C, 0xF6, 0xFF, 0xFF}, -2.5, false},
        {1, 100, {0x02, 0x00, 0x64, 0x00, 0x01, 0x00}, -0.125, {0xF4, 0xFF, 0xFF, 0xFF}, -0.12, false},
        {1,
         1,
         {0x02, 0x00, 0x01, 0x00, 0x01, 0x00},
         2147483647.0,
         {0xFF, 0xFF, 0xFF, 0x7F},
         2147483647.0,
         false},
        {1, 1000, {0x02, 0x00, 0xE8, 0x03, 0x01, 0x00}, 3e6, {0xFF, 0xFF, 0xFF, 0x7F}, 2147483.647, true},
        {1, 1000, {0x02, 0x00, 0xE8, 0x03, 0x01, 0x00}, -3e6, {0x00, 0x00, 0x00, 0x80}, -2147483.648, true},
    };
    for (const Case& sample : cases)
    {
        SCOPED_TRACE(testing::Message() << "width " << sample.width << ", multiplier " << sample.multiplier
                                        << ", value " << sample.value);
        // No selection and no block follow, so header, descriptor and sample make up the complete
        // blob. The same bytes serve as the expected output and as the reader's input.
        const Bytes expected =
            Joined({sample.width == 0 ? header16 : header32, sample.descriptor, sample.sample});

        QVXSourceData written;
        written.AddChannel(CHAN_Volume, sample.multiplier, true, sample.width);
        written.AddTracePoint({sample.value});
        QVXBlobData blob;
        QVXCapturedReports reports;
        ASSERT_TRUE(written.ToBlob(blob));
        EXPECT_EQ(BytesOf(blob), expected);
        // The 2 in the message is the channel number from the descriptor. A clamped value is
        // reported, yet ToBlob still succeeds, as asserted above.
        if (sample.clamped)
            EXPECT_EQ(reports.Messages(),
                      std::vector<std::string>{
                          "Channel 2: 1 values do not fit the sample width and were stored clamped."});
        else
            EXPECT_TRUE(reports.Messages().empty());

        QVXSourceData read;
        read.AddChannel(CHAN_Volume, sample.multiplier, true, sample.width);
        read.FromBlob(BlobOf(expected));
        // Fatal on purpose: without a loaded point there would be no value at index 0 to compare.
        // It also ends the test, so later rows do not run after such a failure.
        ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        EXPECT_DOUBLE_EQ(read.GetValue(CHAN_Volume, 0), sample.readBack);
    }
}

// Samples are scaled by the multiplier they were written with, whatever the
// reading channel declares, and a save writes them back the same way.
TEST(QVXSourceDataBlob, TheReaderScalesByTheStoredMultiplierAndKeepsIt)
{
    // One 16-bit sample of 1234, written with the given multiplier.
    auto blobWith = [](uint8_t low, uint8_t high)
    {
        // The parameters land at offsets 26 and 27, the multiplier field of the descriptor. 0xE8,
        // 0x03 gives 1000 and 0x64, 0x00 gives 100, while the last two bytes are the sample 1234
        // (0x04D2).
        return Bytes{0x0A, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x02, 0x00, low,  high, 0x00, 0x00, 0xD2, 0x04};
    };
    // The declared multiplier goes to AddChannel and deliberately differs from the stored one in
    // most rows. The value follows from the stored one: 1234 / 1000 is 1.234, and 1234 / 100 is
    // 12.34.
    struct Case
    {
        Bytes blob;
        int16_t declared;
        double value;
    };
    const Case cases[] = {
        {blobWith(0xE8, 0x03), 1000, 1.234},
        {blobWith(0xE8, 0x03), 100, 1.234},
        {blobWith(0xE8, 0x03), 0, 1.234},
        {blobWith(0x64, 0x00), 1000, 12.34},
        // A stored multiplier of 0 scales nothing.
        {blobWith(0x00, 0x00), 1000, 1234.0},
    };
    for (const Case& reading : cases)
    {
        SCOPED_TRACE(testing::Message() << "declared " << reading.declared << ", value " << reading.value);
        QVXSourceData data;
        data.AddChannel(CHAN_Volume, reading.declared, true, QVXSourceData::SAMPLE_WIDTH_16);
        data.FromBlob(BlobOf(reading.blob));
        ASSERT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        EXPECT_DOUBLE_EQ(data.GetValue(CHAN_Volume, 0), reading.value);

        // Saving with the declared multiplier would lose digits. In the row declaring 100, the
        // value 1.234 would be stored as 123 and come back as 1.23.
        QVXBlobData written;
        ASSERT_TRUE(data.ToBlob(written));
        EXPECT_EQ(BytesOf(written), reading.blob);
    }
}

// The size field is 0x18, the 24 bytes of the header itself. Reading it ends in the loaded state,
// unlike a blob with no bytes at all, which leads to the empty state.
TEST(QVXSourceDataBlob, AnEmptySourceDataIsTheBareHeader)
{
    const Bytes header = {0x0A, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    QVXBlobData blob;
    ASSERT_TRUE(QVXSourceData().ToBlob(blob));
    EXPECT_EQ(BytesOf(blob), header);

    QVXSourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetTracePointCount(), 0);
    EXPECT_EQ(read.GetChannelCount(), 0);
}

TEST(QVXSourceDataBlob, AnEmptyBlobChangesNothingButTheState)
{
    BlockSourceData data = ThreePointData();
    // Starts from the loaded state so that the switch to the empty state can be seen. The three
    // points and both selections present beforehand have to stay.
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    QVXCapturedReports reports;
    data.FromBlob(QVXBlobData());
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_EMPTY);
    EXPECT_EQ(data.GetTracePointCount(), 3);
    EXPECT_EQ(data.GetSelectedPointCount(), 2);
    EXPECT_EQ(data.parseCalls, 0);
    EXPECT_TRUE(reports.Messages().empty());
}

// Every refusal is found before anything is read into the object, and no
// check reads past the end of the blob.
TEST(QVXSourceDataBlob, BlobsThatDoNotAddUpAreRefusedBeforeAnythingIsRead)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The length is applied first, cutting the blob or padding it with zeros, and the changes are
    // written afterwards, so each offset has to lie below the new length.
    auto changed = [](std::initializer_list<std::pair<size_t, uint8_t>> changes, size_t length = 61)
    {
        Bytes bytes = ThreePointBlob;
        bytes.resize(length, 0x00);
        for (const auto& [offset, value] : changes)
            bytes[offset] = value;
        return bytes;
    };
    // Positions in the messages are offsets from the start of the blob, and the highest valid one
    // is the length minus one. Each row has to get past the earlier checks to reach its own.
    // Truncated rows therefore also adjust the size field, such as 0x33 for 51 bytes, and most set
    // the block length at offset 16 to 0, because the block is checked before the channel records.
    // Records, selection and block must end exactly at the blob's end: with a block of 2 bytes, 58
    // + 2 is 60, not 61.
    const Case cases[] = {
        {"version 9", changed({{0, 9}}), "Invalid blob version: 9."},
        {"size one more", changed({{4, 0x3E}}), "Header blob size: 62 not equal to blob data size: 61."},
        {"size one less", changed({{4, 0x3C}}), "Header blob size: 60 not equal to blob data size: 61."},
        {"more stored channels", changed({{8, 3}}),
         "Invalid data source.\nnStoredChannelCount: 3\nm_nStoreChannelCount: 2\nTracePointCount: 3\n"
         "MaxTracePoints: 32767\nSelectedPointCount: 2"},
        {"negative channel count", changed({{8, 0xFF}, {9, 0xFF}}),
         "Invalid data source.\nnStoredChannelCount: -1\nm_nStoreChannelCount: 2\nTracePointCount: 3\n"
         "MaxTracePoints: 32767\nSelectedPointCount: 2"},
        {"negative point count", changed({{10, 0xFF}, {11, 0xFF}}),
         "Invalid data source.\nnStoredChannelCount: 2\nm_nStoreChannelCount: 2\nTracePointCount: -1\n"
         "MaxTracePoints: 32767\nSelectedPointCount: 2"},
        {"more selected than points", changed({{12, 4}}),
         "Invalid data source.\nnStoredChannelCount: 2\nm_nStoreChannelCount: 2\nTracePointCount: 3\n"
         "MaxTracePoints: 32767\nSelectedPointCount: 4"},
        {"width code 2", changed({{40, 2}}), "Invalid channel data width: 2."},
        {"block past the end", changed({{16, 4}}),
         "Invalid test specific data.\npTestSpecificData: 58\nTestspecificDataLength: "
         "4\nHighestValidAddress: 60"},
        {"block short of the end", changed({{16, 2}}),
         "Invalid channel point.\nchannelPtr: 60\nhighestValidAddress: 60"},
        {"one byte after the block", changed({{4, 0x3E}}, 62),
         "Invalid channel point.\nchannelPtr: 61\nhighestValidAddress: 61"},
        {"truncated, with a block", changed({{4, 0x33}}, 51),
         "Invalid test specific data.\npTestSpecificData: 58\nTestspecificDataLength: "
         "3\nHighestValidAddress: 50"},
        {"truncated in the samples", changed({{4, 0x33}, {16, 0}}, 51),
         "Invalid channel point.\nchannelPtr: 54\nhighestValidAddress: 50"},
        {"truncated before a channel record", changed({{4, 0x21}, {16, 0}}, 33),
         "Invalid channel point.\nchannelPtr: 36\nhighestValidAddress: 32"},
        {"truncated in the selected points", changed({{4, 0x38}, {16, 0}}, 56),
         "Invalid selected points.\npSelectedPoints: 56\nhighestValidAddress: 55"},
        {"truncated header", changed({{4, 0x14}}, 20),
         "Invalid channel point.\nchannelPtr: 24\nhighestValidAddress: 19"},
        {"no size field", changed({}, 6), "Invalid channel point.\nchannelPtr: 24\nhighestValidAddress: 5"},
        {"three bytes", changed({}, 3), "Invalid channel point.\nchannelPtr: 24\nhighestValidAddress: 2"},
    };
    for (const Case& forged : cases)
    {
        SCOPED_TRACE(forged.what);
        BlockSourceData data;
        QVXCapturedReports reports;
        data.FromBlob(BlobOf(forged.bytes));
        // The whole list is compared, so exactly one report is allowed: the first failed check has
        // to end the read.
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{forged.message});
        ExpectNothingRead(data);
        EXPECT_EQ(data.parseCalls, 0);
    }
}

// The block is parsed ahead of the points, so a refusal by the derived class can still leave the
// object without any of them. The blob itself is valid here, and the single parse call shows that
// the earlier checks passed.
TEST(QVXSourceDataBlob, ARefusedBlockStopsTheReadBeforeAnyPoint)
{
    BlockSourceData data;
    data.acceptBlock = false;
    QVXCapturedReports reports;
    data.FromBlob(BlobOf(ThreePointBlob));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid parse test specific data."});
    EXPECT_EQ(data.parseCalls, 1);
    ExpectNothingRead(data);
}

TEST(QVXSourceDataBlob, ABlobWithoutBlockNeverAsksForOne)
{
    // The same traces without a block, from a source data that has none.
    QVXSourceData plain;
    plain.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    plain.AddChannel(CHAN_BoxPr, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
    plain.AddTracePoint({0.5, -1.0});
    QVXBlobData blob;
    ASSERT_TRUE(plain.ToBlob(blob));

    // This reader declares a 3-byte block, but the header of the blob gives a block length of 0.
    // The length in the blob decides, so the parser is not called and the load still succeeds.
    BlockSourceData data;
    data.FromBlob(blob);
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(data.parseCalls, 0);
    EXPECT_EQ(data.GetValue(CHAN_BoxPr, 0), -1.0);
}

TEST(QVXSourceDataBlob, FewerStoredChannelsReadAsZeroAndMoreAreRefused)
{
    QVXSourceData volumeOnly;
    volumeOnly.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    volumeOnly.AddTracePoint({0.5});
    volumeOnly.AddTracePoint({0.75});
    QVXBlobData fewer;
    ASSERT_TRUE(volumeOnly.ToBlob(fewer));

    // Declares one stored channel more than the blob holds. The missing channel is filled with a
    // zero for each of the two points, so both channels keep the same length.
    QVXSourceData wider;
    wider.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    wider.AddChannel(CHAN_Time, 100, true, QVXSourceData::SAMPLE_WIDTH_16);
    wider.FromBlob(fewer);
    EXPECT_EQ(wider.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(*wider.GetChannelData(CHAN_Volume), (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(*wider.GetChannelData(CHAN_Time), (std::vector<double>{0.0, 0.0}));

    // Brings the object to three points in two stored channels. The narrower reader declares only
    // one, so it has to refuse the blob and not drop the second channel unnoticed.
    wider.AddTracePoint({1.0, 0.02});
    QVXBlobData more;
    ASSERT_TRUE(wider.ToBlob(more));
    QVXSourceData narrow;
    narrow.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_16);
    QVXCapturedReports reports;
    narrow.FromBlob(more);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid data source.\nnStoredChannelCount: 2\n"
                                                           "m_nStoreChannelCount: 1\nTracePointCount: 3\n"
                                                           "MaxTracePoints: 32767\nSelectedPointCount: 0"});
    EXPECT_EQ(narrow.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(narrow.GetTracePointCount(), 0);
}

TEST(QVXSourceDataBlob, ASelectedIndexOutsideTheTraceIsSkipped)
{
    // Selected entries 3 (= the point count) and 1.
    Bytes bytes = ThreePointBlob;
    // Offsets 54 and 56 are the low bytes of the two selected entries, whose high bytes are
    // already 0. With three points the valid indices are 0 to 2, so 3 is the first one outside.
    bytes[54] = 3;
    bytes[56] = 1;
    BlockSourceData data;
    QVXCapturedReports reports;
    data.FromBlob(BlobOf(bytes));
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    // The header still announces two selected points, but the count follows the entries that were
    // accepted. A skipped entry neither raises a report nor fails the load.
    EXPECT_EQ(data.GetSelectedPointCount(), 1);
    EXPECT_EQ(data.GetSelectedPoint(0), 1);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXSourceDataBlob, ABlobThatWouldOverfillTheTraceIsRefused)
{
    BlockSourceData data;
    // Reading adds to the points already present. With 32765 points in place, the three from the
    // blob would make 32768, one more than the limit.
    for (int point = 0; point < QVXSourceData::MAX_TRACE_POINTS - 2; ++point)
        data.AddTracePoint({0.0, 0.0, 0.0});
    QVXCapturedReports reports;
    data.FromBlob(BlobOf(ThreePointBlob));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"More than 32767 trace points."});
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    // A refusal leaves the earlier points in place, which is why ExpectNothingRead does not fit
    // here. The limit is checked before the block is parsed.
    EXPECT_EQ(data.GetTracePointCount(), QVXSourceData::MAX_TRACE_POINTS - 2);
    EXPECT_EQ(data.parseCalls, 0);
}

// The caller stores the blob only when ToBlob answers true.
TEST(QVXSourceDataBlob, ARefusedBlobIsNeverWrittenBack)
{
    BlockSourceData data;
    QVXCapturedReports reports;
    // Four bytes hold just the version, and the report names the version, not the missing rest.
    // The version is thus judged as soon as its field is complete.
    data.FromBlob(BlobOf(Bytes{0x09, 0x00, 0x00, 0x00}));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid blob version: 9."});
    ASSERT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);

    // Filled beforehand with known bytes, so that a refused ToBlob that touched its target would
    // be noticed.
    QVXBlobData stored = BlobOf(ThreePointBlob);
    EXPECT_FALSE(data.ToBlob(stored));
    EXPECT_EQ(BytesOf(stored), ThreePointBlob);

    // Once new points are acquired the object may be stored again.
    data.AddTracePoint({0.5, -1.0, 0.0});
    // ToBlob refuses while the state is rejected, so the state is set back before the object is
    // written again.
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    EXPECT_TRUE(data.ToBlob(stored));
    // Header 24, Volume descriptor 6 and sample 2, BoxPr descriptor 6 and sample 4, block 3: 45
    // bytes. Nothing is selected, so no index bytes are added.
    EXPECT_EQ(stored.GetLength(), 24u + 6 + 2 + 6 + 4 + 3);
}

TEST(QVXSourceDataBlob, AStoredChannelOfUnknownWidthCannotBeWritten)
{
    QVXSourceData data;
    // Width code 2 is neither 16-bit nor 32-bit. The expected report comes from ToBlob, which must
    // return false and leave the previous contents of the target as they were.
    data.AddChannel(CHAN_Volume, 1000, true, 2);
    data.AddTracePoint({1.0});
    QVXBlobData stored = BlobOf(ThreePointBlob);
    QVXCapturedReports reports;
    EXPECT_FALSE(data.ToBlob(stored));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid channel data width: 2."});
    EXPECT_EQ(BytesOf(stored), ThreePointBlob);
}

// What the reader accepts, the writer writes back byte for byte without a
// report, and the reader reads back to the same points.
TEST(QVXSourceDataBlob, WhatTheReaderAcceptsIsWrittenBackUnchanged)
{
    // One stored "Volume" channel with the given multiplier and width.
    struct OneChannel : QVXSourceData
    {
        OneChannel(int16_t multiplier, int32_t width) { AddChannel(CHAN_Volume, multiplier, true, width); }
    };
    // One point, one 32-bit sample of 40000 (0x9C40), stored multiplier 0.
    const Bytes wideSample = {0x0A, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x40, 0x9C, 0x00, 0x00};
    // The same sample stored with multiplier 1000.
    Bytes wideThousandths = wideSample;
    // Offsets 26 and 27 are the multiplier in the descriptor, low byte first: 0x03E8 is 1000. The
    // sample 40000 then reads as 40.0.
    wideThousandths[26] = 0xE8;
    wideThousandths[27] = 0x03;
    // Multiplier and width are what the reading object declares, and the blob may differ from
    // both. The value follows from the blob alone.
    struct Case
    {
        const char* name;
        int16_t multiplier;
        int32_t width;
        Bytes blob;
        double value;
    };
    // A sample of 40000 exceeds 32767, so writing it with the declared 16-bit width would clamp it
    // and raise a report. With the declared multiplier 1, the value 40.0 would be stored as 40
    // instead of 40000. The blob's own width and multiplier therefore have to be kept for the next
    // save.
    const Case cases[] = {
        {"32-bit samples in a 16-bit channel", 1000, QVXSourceData::SAMPLE_WIDTH_16, wideThousandths, 40.0},
        {"a multiplier of 0", 0, QVXSourceData::SAMPLE_WIDTH_32, wideSample, 40000.0},
        {"both", 0, QVXSourceData::SAMPLE_WIDTH_16, wideSample, 40000.0},
        {"a stored multiplier of 0 in a channel of 1000", 1000, QVXSourceData::SAMPLE_WIDTH_32, wideSample,
         40000.0},
        {"a finer stored multiplier in a 16-bit channel", 1, QVXSourceData::SAMPLE_WIDTH_16, wideThousandths,
         40.0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        OneChannel read(test.multiplier, test.width);
        read.FromBlob(BlobOf(test.blob));
        ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        EXPECT_EQ(read.GetValue(CHAN_Volume, 0), test.value);

        QVXCapturedReports reports;
        QVXBlobData written;
        ASSERT_TRUE(read.ToBlob(written));
        EXPECT_TRUE(reports.Messages().empty());
        EXPECT_EQ(BytesOf(written), test.blob);
        // The second reader is declared like the first, so equal points show that the rewritten
        // blob carries all that is needed to load them again.
        OneChannel readBack(test.multiplier, test.width);
        readBack.FromBlob(written);
        ASSERT_EQ(readBack.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        EXPECT_EQ(*readBack.GetChannelData(CHAN_Volume), *read.GetChannelData(CHAN_Volume));
    }
}
