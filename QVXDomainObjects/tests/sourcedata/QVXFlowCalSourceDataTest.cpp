/*
 * Tests the flow calibration source data, which holds volume and time channels and a 16-bit
 * calibration value in a 2-byte block. A blob written out by hand serves both directions: ToBlob
 * must produce exactly these bytes, and FromBlob must read them back. The same blob with a longer
 * block must be rejected without changing the calibration value. Clearing and both ways of copying
 * are checked on objects that already hold data.
 */
#include "QVXFlowCalSourceData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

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
    // An empty vector stands for a null pointer, which must not be used as the start of a range.
    return bytes ? Bytes(bytes, bytes + blob.GetLength()) : Bytes();
}

// A 3-litre syringe and one point of 1.5 L at 0.125 s, by hand.
const Bytes OneStrokeBlob = {
    // Version 10, 42 bytes, 2 stored channels, 1 point, none selected, block of 2.
    0x0A, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // Volume (2) x1000, 16-bit: 1500.
    0x02, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xDC, 0x05,
    // Time (1) x100, 16-bit: 12.
    0x01, 0x00, 0x64, 0x00, 0x00, 0x00, 0x0C, 0x00,
    // Calibration value 3000 mL.
    0xB8, 0x0B};
} // namespace

TEST(QVXFlowCalSourceData, ClearDeclaresVolumeAndTimeAndZeroesTheValue)
{
    QVXFlowCalSourceData data;
    // The object is filled first so that Clear has a value and a point to remove.
    data.SetCalibrationValue(3000);
    data.AddTracePoint({1.0, 0.5});
    data.Clear();
    std::vector<CHANNEL_ID> ids;
    data.GetChannelIDs(ids);
    EXPECT_EQ(ids, (std::vector<CHANNEL_ID>{CHAN_Volume, CHAN_Time}));
    EXPECT_EQ(data.GetVolumeChannelIndex(), 0);
    EXPECT_EQ(data.GetTimeChannelIndex(), 1);
    EXPECT_EQ(data.GetStoredChannelCount(), 2);
    EXPECT_EQ(data.GetTracePointCount(), 0);
    EXPECT_EQ(data.GetCalibrationValue(), 0);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 2);
}

TEST(QVXFlowCalSourceData, TheSyringeVolumeTravelsInATwoByteBlock)
{
    QVXFlowCalSourceData data;
    data.SetCalibrationValue(3000);
    // 0.125 s times 100 is 12.5, and the 16-bit sample holds 12. That is why the time comes back
    // as 0.12 below, while 1.5 L becomes 1500 and returns unchanged.
    data.AddTracePoint({1.5, 0.125});
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    // The length adds up as 24 header bytes, two channels of 6 + 2 bytes and the 2-byte block, 42
    // in all.
    EXPECT_EQ(BytesOf(blob), OneStrokeBlob);

    QVXFlowCalSourceData read;
    read.FromBlob(BlobOf(OneStrokeBlob));
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetCalibrationValue(), 3000);
    EXPECT_EQ(read.GetValue(CHAN_Volume, 0), 1.5);
    EXPECT_EQ(read.GetValue(CHAN_Time, 0), 0.12);
}

TEST(QVXFlowCalSourceData, ABlockOfAnotherSizeRefusesTheBlob)
{
    // The same blob with a 4-byte block.
    Bytes bytes = OneStrokeBlob;
    // The total length at offset 4 goes from 42 to 44 and the block length at offset 16 from 2 to
    // 4. With the two bytes appended, the header and the data agree, so only the size of the block
    // can cause the refusal.
    bytes[4] = 0x2C;
    bytes[16] = 0x04;
    bytes.push_back(0x00);
    bytes.push_back(0x00);

    QVXFlowCalSourceData data;
    data.SetCalibrationValue(77);
    QVXCapturedReports reports;
    data.FromBlob(BlobOf(bytes));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid FlowCalSourceData size.\nnSize: 4\nTestSpecificDataSize: 2",
                                        "Invalid parse test specific data."}));
    EXPECT_EQ(data.GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    // The value set before the load survives the rejection, but no point of the refused blob is
    // taken in.
    EXPECT_EQ(data.GetCalibrationValue(), 77);
    EXPECT_EQ(data.GetTracePointCount(), 0);
}

TEST(QVXFlowCalSourceData, CopiesCarryTheCalibrationValue)
{
    QVXFlowCalSourceData data;
    data.SetCalibrationValue(1000);
    data.AddTracePoint({0.25, 0.01});
    // Construction and assignment are separate code paths, so one target is made by each and both
    // go through the same checks.
    QVXFlowCalSourceData copy(data);
    QVXFlowCalSourceData assigned;
    assigned = data;
    for (const QVXFlowCalSourceData* target : {&copy, &assigned})
    {
        EXPECT_EQ(target->GetCalibrationValue(), 1000);
        EXPECT_EQ(target->GetValue(CHAN_Volume, 0), 0.25);
        EXPECT_EQ(target->GetTimeChannelIndex(), 1);
    }
}
