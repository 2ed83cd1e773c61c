/*
 * Tests how the marks of a DLCOSVC trace are stored at the end of a blob and read back. Marked
 * builds one trace with known marks for a chosen layout, ToBlob writes it, and ReadBack parses it
 * into a new object. Older layouts hold fewer marks, so reading them fills the missing volumes
 * from the trace points, and the object then counts as current. Sizes, unknown layouts and copying
 * are checked too.
 */
#include "QVXDLCOSVCSourceData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The test specific block is the last part of the blob, so it is cut off from the end. The size
// must not exceed the blob's length, or the start would lie before the buffer.
Bytes BlockOf(const QVXBlobData& blob, size_t size)
{
    const uint8_t* bytes = blob.Lock();
    return Bytes(bytes + blob.GetLength() - size, bytes + blob.GetLength());
}

// Points every 0.5 s from 0 s, volume 0.1 L per point.
QVXDLCOSVCSourceData Marked(int32_t layout)
{
    QVXDLCOSVCSourceData data;
    for (int i = 0; i < 10; ++i)
        data.AddTracePoint({0.1 * i, 0.5 * i});
    // The third decimal of 1.239 is there to be cut off. The volumes for marks 3 and 4 differ on
    // purpose from the trace, which has 0.3 and 0.6 L there, so a test can tell whether a volume
    // came from the block or from the trace.
    data.SetMark1(1.239);
    data.SetMark2(-0.5);
    data.SetMark3Time(1.2);
    data.SetMark3Volume(0.777);
    data.SetMark4Time(3.0);
    data.SetMark4Volume(0.888);
    data.SetMark5(2.5);
    data.SetMark5Volume(0.3);
    data.SetLayout(layout);
    return data;
}

QVXDLCOSVCSourceData ReadBack(const QVXBlobData& blob)
{
    QVXDLCOSVCSourceData read;
    read.FromBlob(blob);
    return read;
}
} // namespace

TEST(QVXDLCOSVCSourceData, TheCurrentBlockKeepsEveryMarkTruncatedToItsResolution)
{
    const QVXDLCOSVCSourceData data = Marked(QVXDLCOSVCSourceData::LAYOUT_CURRENT);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    // 123 (1.239 truncated), -50, 120, 777, 300, 888, 250, 300.
    EXPECT_EQ(BlockOf(blob, 16), (Bytes{0x7B, 0x00, 0xCE, 0xFF, 0x78, 0x00, 0x09, 0x03, 0x2C, 0x01, 0x78,
                                        0x03, 0xFA, 0x00, 0x2C, 0x01}));
    const QVXDLCOSVCSourceData read = ReadBack(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_DOUBLE_EQ(read.GetMark1(), 1.23);
    EXPECT_DOUBLE_EQ(read.GetMark2(), -0.5);
    EXPECT_DOUBLE_EQ(read.GetMark3Volume(), 0.777);
    EXPECT_DOUBLE_EQ(read.GetMark4Volume(), 0.888);
    EXPECT_DOUBLE_EQ(read.GetMark5Volume(), 0.3);
    // A mark read back is stored again unchanged.
    QVXBlobData again;
    // Values are cut and not rounded when stored, so 1.23 must become 123 again and not slip to
    // 122.
    ASSERT_TRUE(read.ToBlob(again));
    EXPECT_EQ(BlockOf(again, 16), BlockOf(blob, 16));
}

TEST(QVXDLCOSVCSourceData, OlderBlocksTakeTheMissingVolumesFromTheTraceAndAreWrittenCurrent)
{
    // Layout 2: marks 1 to 4 only; layout 1 adds mark 5 and its volume.
    for (int32_t layout :
         {QVXDLCOSVCSourceData::LAYOUT_TIMES_ONLY, QVXDLCOSVCSourceData::LAYOUT_NO_MARK_VOLUMES})
    {
        QVXBlobData blob;
        ASSERT_TRUE(Marked(layout).ToBlob(blob));
        const QVXDLCOSVCSourceData read = ReadBack(blob);
        EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        // The layout is that of the next write, not of the blob just read, so the size below is
        // the full 16 bytes.
        EXPECT_EQ(read.GetLayout(), QVXDLCOSVCSourceData::LAYOUT_CURRENT);
        // First point at or after 1.2 s is 1.5 s (0.3 L); 3.0 s is 0.6 L.
        EXPECT_DOUBLE_EQ(read.GetMark3Volume(), 0.3);
        EXPECT_DOUBLE_EQ(read.GetMark4Volume(), 0.6);
        EXPECT_DOUBLE_EQ(read.GetMark3Time(), 1.2);
        const bool hasMark5 = layout == QVXDLCOSVCSourceData::LAYOUT_NO_MARK_VOLUMES;
        EXPECT_DOUBLE_EQ(read.GetMark5(), hasMark5 ? 2.5 : 0.0);
        EXPECT_DOUBLE_EQ(read.GetMark5Volume(), hasMark5 ? 0.3 : 0.0);
        EXPECT_EQ(read.GetTestSpecificDataSize(), 16);
    }

    // A mark beyond the end of the trace gives no volume.
    QVXDLCOSVCSourceData late = Marked(QVXDLCOSVCSourceData::LAYOUT_TIMES_ONLY);
    // The trace ends at 4.5 s, so no point lies at or after 60 s.
    late.SetMark4Time(60.0);
    QVXBlobData blob;
    ASSERT_TRUE(late.ToBlob(blob));
    EXPECT_EQ(ReadBack(blob).GetMark4Volume(), 0.0);
}

TEST(QVXDLCOSVCSourceData, WrongSizesAndLayoutsAreReported)
{
    QVXCapturedReports reports;
    QVXDLCOSVCSourceData data;
    const uint8_t block[10] = {};
    // Ten bytes match neither the 8 nor the 16 byte block named in the report.
    EXPECT_FALSE(data.ParseTestSpecificData(block, 10));
    data.SetLayout(5);
    EXPECT_EQ(data.GetTestSpecificDataSize(), 0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{
                  "Invalid DLCOSVC Source Data size.\nnSize: 10\nOldSize: 8\n TestSpecificSize: 16.",
                  "Invalid DLCOSVC test specific test type: 5."}));
}

TEST(QVXDLCOSVCSourceData, ACopyTakesTheMarksButWritesItsOwnLayout)
{
    const QVXDLCOSVCSourceData source = Marked(QVXDLCOSVCSourceData::LAYOUT_TIMES_ONLY);
    QVXDLCOSVCSourceData copy;
    // The layout stays with the object assigned to, so the copy keeps the current one although its
    // source writes the older block.
    copy = source;
    copy.SetInspiratoryCapacity(2.5);
    const QVXDLCOSVCSourceData constructed(copy);
    // The cast gives both list entries the same pointer type, which the deduced initializer list
    // needs.
    for (const QVXDLCOSVCSourceData* data : {static_cast<const QVXDLCOSVCSourceData*>(&copy), &constructed})
    {
        EXPECT_EQ(data->GetLayout(), QVXDLCOSVCSourceData::LAYOUT_CURRENT);
        EXPECT_EQ(data->GetMark5Volume(), 0.3);
        EXPECT_EQ(data->GetTracePointCount(), 10);
        EXPECT_EQ(data->GetTestSpecificDataSize(), 16);
    }
    EXPECT_EQ(constructed.GetInspiratoryCapacity(), 2.5);
}
