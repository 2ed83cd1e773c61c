#include "QVXSBN2SourceData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    return Bytes(bytes, bytes + blob.GetLength());
}

QVXBlobData BlobOf(const Bytes& bytes)
{
    QVXBlobData blob;
    blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

// Volumes 0.0 to 0.5 L in 0.1 L steps; nitrogen 0, 0, 0.4, 0.8, 1.2, 1.6:
// the first rise of 0.5 over two samples starts at index 1.
QVXSBN2SourceData Trace()
{
    QVXSBN2SourceData data;
    const double nitrogen[] = {0.0, 0.0, 0.4, 0.8, 1.2, 1.6};
    for (int i = 0; i < 6; ++i)
        data.AddTracePoint({0.1 * i, nitrogen[i]});
    return data;
}
} // namespace

TEST(QVXSBN2SourceData, TheBlockKeepsBothMarkSetsAndTheInterceptInHundredths)
{
    QVXSBN2SourceData data = Trace();
    data.SetMarks({1, 2, 3});
    data.SetSecondMarks({4, 5, -6});
    data.SetPhase3Intercept(1.239);
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    const Bytes bytes = BytesOf(blob);
    EXPECT_EQ(Bytes(bytes.end() - 14, bytes.end()),
              (Bytes{4, 0, 1, 0, 5, 0, 2, 0, 0xFA, 0xFF, 3, 0, 123, 0}));

    QVXSBN2SourceData read;
    read.FromBlob(blob);
    EXPECT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetMarks(), (QVXSBN2SourceData::PhaseMarks{1, 2, 3}));
    EXPECT_EQ(read.GetSecondMarks(), (QVXSBN2SourceData::PhaseMarks{4, 5, -6}));
    EXPECT_DOUBLE_EQ(read.GetPhase3Intercept(), 1.23);
    QVXSBN2SourceData copy;
    copy = read;
    EXPECT_EQ(copy.GetSecondMarks(), read.GetSecondMarks());
}

TEST(QVXSBN2SourceData, AnOldBlockOfVolumesBecomesIndexes)
{
    QVXSBN2SourceData data = Trace();
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    // The 14-byte block replaced by an old 10-byte one: phase-3 marks at
    // 250, 500, 150 and 900 mL, intercept 2.5 %.
    Bytes bytes = BytesOf(blob);
    bytes.resize(bytes.size() - 14);
    const Bytes oldBlock = {0xFA, 0x00, 0xF4, 0x01, 0x96, 0x00, 0x84, 0x03, 0xFA, 0x00};
    bytes.insert(bytes.end(), oldBlock.begin(), oldBlock.end());
    bytes[4] = static_cast<uint8_t>(bytes.size()); // total length
    bytes[16] = 10;                                // block length

    QVXSBN2SourceData read;
    read.FromBlob(BlobOf(bytes));
    ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetBlockVersion(), 2);
    // First point at or above 0.25 L is index 3; 0.9 L lies beyond the
    // trace; the rise of nitrogen starts at index 1 (0.0 -> 0.8 by index 3).
    EXPECT_EQ(read.GetMarks(), (QVXSBN2SourceData::PhaseMarks{1, 3, 5}));
    EXPECT_EQ(read.GetSecondMarks(), (QVXSBN2SourceData::PhaseMarks{1, 2, -1}));
    EXPECT_DOUBLE_EQ(read.GetPhase3Intercept(), 2.5);
}

TEST(QVXSBN2SourceData, WrongBlockSizesAreRefusedAndAFlatTraceHasNoRise)
{
    QVXCapturedReports reports;
    QVXSBN2SourceData data;
    const uint8_t block[12] = {};
    EXPECT_FALSE(data.ParseTestSpecificData(block, 12));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid SBN2 source data size: 12."}));

    QVXSBN2SourceData flat;
    for (int i = 0; i < 8; ++i)
        flat.AddTracePoint({0.1 * i, 0.2 * i});
    flat.CalculatePhases();
    EXPECT_EQ(flat.GetMarks().phase2Start, 0);
    EXPECT_EQ(flat.GetSecondMarks(), flat.GetMarks());

    // Too short a trace to search: marks stay inside it.
    QVXSBN2SourceData tiny;
    tiny.AddTracePoint({0.1, 1.0});
    tiny.CalculatePhases();
    EXPECT_EQ(tiny.GetMarks(), (QVXSBN2SourceData::PhaseMarks{0, 0, 0}));
    EXPECT_EQ(tiny.GetDeadSpaceVolume(), 0.0);
}
