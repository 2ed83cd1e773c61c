/*
 * Checks the table of filter points that QVXFOTFilterData keeps as parallel columns of frequency,
 * coherence, R and X, and its conversion to and from a blob of 32-byte records. TwoPointBytes and
 * TwoPointTable hold the same two points in the two forms, so reading one must give the other and
 * writing must give it back. Tests of refused input start from one of them and spoil a column or a
 * value. Several tests fill the table or the blob beforehand to show that old contents do not
 * survive.
 */
#include "QVXFOTFilterData.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using BlobResult = QVXFOTFilterData::BlobResult;

// Two points of a filter, (frequency, coherence, R, X):
//   (4.0, 0.5, 1.25, -0.75) and (6.0, 0.25, 2.0, -1.5),
// as the FilterData blob holds them: little-endian IEEE doubles.
const std::vector<uint8_t> TwoPointBytes = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40, // 4.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // 0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x3F, // 1.25
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0xBF, // -0.75
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x40, // 6.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, // 0.25
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // 2.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF, // -1.5
};

// An empty vector skips SetData, so the result is a blob as constructed, with no data ever set.
QVXBlobData BlobOf(const std::vector<uint8_t>& bytes)
{
    QVXBlobData blob;
    if (!bytes.empty())
        blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

// A null pointer from Lock becomes an empty vector, so that a blob without data can be compared
// like one with data.
std::vector<uint8_t> BytesOf(const QVXBlobData& blob)
{
    const uint8_t* bytes = blob.Lock();
    return bytes ? std::vector<uint8_t>(bytes, bytes + blob.GetLength()) : std::vector<uint8_t>();
}

// The table form of TwoPointBytes. Both flags are set as well, so that a test can see whether
// clearing resets them and copying carries them.
QVXFOTFilterData TwoPointTable()
{
    QVXFOTFilterData table;
    table.SetTypeCode(QVXFOTFilterData::BacterialFilter);
    table.SetFrequencies({4.0, 6.0});
    table.SetColumn2({0.5, 0.25});
    table.SetColumn3({1.25, 2.0});
    table.SetColumn4({-0.75, -1.5});
    table.SetExists(true);
    table.SetModified(true);
    return table;
}

void ExpectCleared(const QVXFOTFilterData& table)
{
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetTypeCode(), 0);
    // The first frequency of an empty table is 4.0, not zero: it is the frequency that point 0
    // will get.
    EXPECT_EQ(table.GetFirstFrequency(), 4.0);
    EXPECT_TRUE(table.GetFrequencies().empty());
    EXPECT_TRUE(table.GetColumn2().empty());
    EXPECT_TRUE(table.GetColumn3().empty());
    EXPECT_TRUE(table.GetColumn4().empty());
    EXPECT_FALSE(table.Exists());
    EXPECT_FALSE(table.IsModified());
}
} // namespace

TEST(QVXFOTFilterData, NewAndClearedTablesAreEmptyWithFirstFrequencyFour)
{
    // Starts from a filled table, so that count, type, columns and flags all have something to
    // lose.
    QVXFOTFilterData cleared = TwoPointTable();
    cleared.Clear();
    ExpectCleared(cleared);
    ExpectCleared(QVXFOTFilterData());
}

TEST(QVXFOTFilterData, PointsSetInOrderTakeFrequenciesFourPlusTwoPerPoint)
{
    QVXFOTFilterData table;
    for (int point = 0; point < 4; ++point)
        table.SetR(point, 1.0 + point);
    // Setting R alone also fills in the frequency of the point, 4.0 + 2.0 x index: point 3 gets
    // 4.0 + 6.0 = 10.0.
    EXPECT_EQ(table.GetFrequencies(), (std::vector<double>{4.0, 6.0, 8.0, 10.0}));
    EXPECT_EQ(table.GetColumn3(), (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(table.GetCount(), 4);
}

TEST(QVXFOTFilterData, SkippedPointsKeepFrequencyZero)
{
    QVXFOTFilterData table;
    table.SetCoherence(0, 0.9);
    // Jumping from point 0 to point 3 stretches the frequency column to four entries but assigns
    // just the frequency of point 3, 4.0 + 2.0 x 3 = 10.0. The columns grow separately: coherence
    // still has its single value afterwards.
    table.SetX(3, -0.5);
    EXPECT_EQ(table.GetFrequencies(), (std::vector<double>{4.0, 0.0, 0.0, 10.0}));
    EXPECT_EQ(table.GetColumn4(), (std::vector<double>{0.0, 0.0, 0.0, -0.5}));
    EXPECT_EQ(table.GetColumn2(), (std::vector<double>{0.9}));

    // Point 1 already lies within the frequency column, so setting it later leaves its frequency
    // at 0.0. A frequency is derived when the column has to grow, not at every write.
    table.SetR(1, 2.0);
    EXPECT_EQ(table.GetFrequencies(), (std::vector<double>{4.0, 0.0, 0.0, 10.0}));
    EXPECT_EQ(table.GetCount(), 4);
}

TEST(QVXFOTFilterData, FirstPointSetOnAnEmptyTableStaysAtItsIndex)
{
    QVXFOTFilterData table;
    table.SetR(3, 1.5);
    // Entry 0 is 0.0 here and not the default 4.0, because points before the one that was set are
    // padding.
    EXPECT_EQ(table.GetFrequencies(), (std::vector<double>{0.0, 0.0, 0.0, 10.0}));
    EXPECT_EQ(table.GetColumn3(), (std::vector<double>{0.0, 0.0, 0.0, 1.5}));
    EXPECT_EQ(table.GetCount(), 4);
}

TEST(QVXFOTFilterData, NegativePointIndexIsReportedAndChangesNothing)
{
    QVXFOTFilterData table = TwoPointTable();
    // Created before the calls, so that their messages are collected in it.
    QVXCapturedReports reports;
    table.SetR(-1, 9.0);
    table.EnsureFrequency(-2);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid FOT point index: -1.", "Invalid FOT point index: -2."}));
    EXPECT_EQ(table.GetColumn3(), (std::vector<double>{1.25, 2.0}));
    EXPECT_EQ(table.GetFrequencies(), (std::vector<double>{4.0, 6.0}));
}

TEST(QVXFOTFilterData, FrequenciesSetTheCountAndTheFirstFrequency)
{
    QVXFOTFilterData table;
    table.SetFrequencies({5.0, 7.0, 9.0});
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetFirstFrequency(), 5.0);

    // An empty list must bring back the default 4.0 rather than keep the 5.0 of the former list.
    table.SetFrequencies({});
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetFirstFrequency(), 4.0);
}

TEST(QVXFOTFilterData, ValidityDependsOnTypeAndColumnLengths)
{
    struct Case
    {
        const char* name;
        int32_t typeCode;
        std::vector<double> frequencies;
        std::vector<double> coherence;
        std::vector<double> R;
        std::vector<double> X;
        bool valid;
    };
    // Types 1 and 2 need a coherence for every frequency, while types 3 and 4 are accepted
    // without. R and X must be as long as the frequency column, but a type 4 table may leave both
    // out. A table without points is not valid.
    const std::vector<Case> cases = {
        {"measured, coherence short", 1, {4, 6, 8}, {1, 1}, {1, 2, 3}, {1, 2, 3}, false},
        {"type 2 counts as measured", 2, {4, 6, 8}, {1, 1}, {1, 2, 3}, {1, 2, 3}, false},
        {"predicted row, coherence short", 3, {4, 6, 8}, {1, 1}, {1, 2, 3}, {1, 2, 3}, true},
        {"measured, all columns full", 1, {4, 6, 8}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}, true},
        {"no point", 4, {}, {}, {}, {}, false},
        {"R column short", 4, {4, 6}, {}, {1}, {1, 2}, false},
        {"X column long", 4, {4, 6}, {}, {1, 2}, {1, 2, 3}, false},
        {"R and X columns empty", 4, {4, 6}, {}, {}, {}, true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        QVXFOTFilterData table;
        table.SetTypeCode(testCase.typeCode);
        table.SetFrequencies(testCase.frequencies);
        table.SetColumn2(testCase.coherence);
        table.SetColumn3(testCase.R);
        table.SetColumn4(testCase.X);
        EXPECT_EQ(table.IsValid(), testCase.valid);
        EXPECT_EQ(table.GetCount(), static_cast<int32_t>(testCase.frequencies.size()));

        // Validate accepts all of these tables, even the ones IsValid turns down, so the two
        // answer different questions and cannot replace each other.
        QVXValidationError error;
        EXPECT_TRUE(table.Validate(error));
    }
}

TEST(QVXFOTFilterData, CopiesCarryEveryColumnAndTheFlags)
{
    const QVXFOTFilterData source = TwoPointTable();
    QVXFOTFilterData copied(source);
    QVXFOTFilterData assigned;
    // Gives the target six points first, so that the assignment has to shrink it to two and drop
    // the old R value.
    assigned.SetR(5, 1.0);
    assigned = source;
    for (QVXFOTFilterData* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetFrequencies(), source.GetFrequencies());
        EXPECT_EQ(copy->GetColumn2(), source.GetColumn2());
        EXPECT_EQ(copy->GetColumn3(), source.GetColumn3());
        EXPECT_EQ(copy->GetColumn4(), source.GetColumn4());
        EXPECT_EQ(copy->GetTypeCode(), QVXFOTFilterData::BacterialFilter);
        EXPECT_EQ(copy->GetCount(), 2);
        EXPECT_EQ(copy->GetFirstFrequency(), 4.0);
        EXPECT_TRUE(copy->Exists());
        EXPECT_TRUE(copy->IsModified());
    }
}

TEST(QVXFOTFilterData, ReadsFilterDataRecordsIntoABacterialFilterTable)
{
    QVXFOTFilterData table;
    // Leaves seven points in the table beforehand: the read must replace them with two, not append
    // to them.
    table.SetR(6, 1.0);
    ASSERT_EQ(table.ReadFilterData(BlobOf(TwoPointBytes)), BlobResult::Done);
    EXPECT_EQ(table.GetTypeCode(), QVXFOTFilterData::BacterialFilter);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetFirstFrequency(), 4.0);
    EXPECT_EQ(table.GetFrequencies(), (std::vector<double>{4.0, 6.0}));
    EXPECT_EQ(table.GetColumn2(), (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(table.GetColumn3(), (std::vector<double>{1.25, 2.0}));
    EXPECT_EQ(table.GetColumn4(), (std::vector<double>{-0.75, -1.5}));
    EXPECT_TRUE(table.IsValid());
}

TEST(QVXFOTFilterData, WritesTheSameBytesItReads)
{
    QVXBlobData blob;
    ASSERT_EQ(TwoPointTable().WriteFilterData(blob), BlobResult::Done);
    EXPECT_EQ(BytesOf(blob), TwoPointBytes);

    // Reading and writing again must reproduce the bytes exactly, which holds as long as the
    // doubles pass through without rounding.
    QVXFOTFilterData table;
    ASSERT_EQ(table.ReadFilterData(blob), BlobResult::Done);
    QVXBlobData rewritten;
    ASSERT_EQ(table.WriteFilterData(rewritten), BlobResult::Done);
    EXPECT_EQ(BytesOf(rewritten), TwoPointBytes);
}

TEST(QVXFOTFilterData, EmptyBlobAndEmptyTableMatch)
{
    QVXFOTFilterData table = TwoPointTable();
    // An empty blob counts as a successful read of no points. The type code still becomes
    // BacterialFilter, whereas Clear leaves it at 0.
    ASSERT_EQ(table.ReadFilterData(QVXBlobData()), BlobResult::Done);
    EXPECT_EQ(table.GetTypeCode(), QVXFOTFilterData::BacterialFilter);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetFirstFrequency(), 4.0);

    // The blob starts with 64 bytes, so a length of 0 shows that writing an empty table removes
    // the old data.
    QVXBlobData blob = BlobOf(TwoPointBytes);
    ASSERT_EQ(table.WriteFilterData(blob), BlobResult::Done);
    EXPECT_EQ(blob.GetLength(), 0u);
}

TEST(QVXFOTFilterData, RefusedBlobsLeaveTheTableCleared)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Replaces one of the eight doubles of TwoPointBytes. The index counts through the records,
    // record x 4 + column: 6 is the R of the second point (1 x 4 + 2, bytes 48 to 55) and 4 is its
    // frequency.
    auto withValue = [](size_t valueIndex, double value)
    {
        std::vector<uint8_t> bytes = TwoPointBytes;
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        // Writes the low byte first, which is the order of the blob whatever the byte order of the
        // machine.
        for (size_t byte = 0; byte < 8; ++byte)
            bytes[valueIndex * 8 + byte] = static_cast<uint8_t>(bits >> (8 * byte));
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        BlobResult result;
    };
    const std::vector<Case> cases = {
        {"NaN resistance", withValue(6, notANumber), BlobResult::NotFinite},
        {"infinite frequency", withValue(4, -infinity), BlobResult::NotFinite},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // The table is filled and the first record of each blob is good, yet neither may remain: a
        // refused read ends in the fully cleared state, type code 0 included.
        QVXFOTFilterData table = TwoPointTable();
        EXPECT_EQ(table.ReadFilterData(BlobOf(testCase.bytes)), testCase.result);
        ExpectCleared(table);
    }
}

TEST(QVXFOTFilterData, WholeRecordsAreReadAndARemainderIgnored)
{
    std::vector<uint8_t> seventyBytes = TwoPointBytes;
    // 64 + 6 = 70 bytes, which is 2 whole records of 32 and 6 bytes over.
    seventyBytes.resize(70, 0x11);
    std::vector<uint8_t> oneRecordLess = TwoPointBytes;
    // 63 bytes hold one whole record and 31 bytes of the second, so the second point is lost.
    oneRecordLess.pop_back();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int points;
    };
    const std::vector<Case> cases = {
        {"70 bytes: two records and part of a third", seventyBytes, 2},
        {"last record one byte short", oneRecordLess, 1},
        {"shorter than one record", std::vector<uint8_t>(31, 0), 0},
        {"a single byte", {0x40}, 0},
    };
    const QVXFOTFilterData whole = TwoPointTable();
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        QVXFOTFilterData table;
        // A remainder is not a refusal: the result is Done even when there is no whole record at
        // all.
        ASSERT_EQ(table.ReadFilterData(BlobOf(testCase.bytes)), BlobResult::Done);
        EXPECT_EQ(table.GetTypeCode(), QVXFOTFilterData::BacterialFilter);
        ASSERT_EQ(table.GetCount(), testCase.points);
        // Compares the first and the last double of each record, so a wrong record size or offset
        // would show.
        for (int point = 0; point < testCase.points; ++point)
        {
            EXPECT_EQ(table.GetFrequencies()[point], whole.GetFrequencies()[point]);
            EXPECT_EQ(table.GetColumn4()[point], whole.GetColumn4()[point]);
        }
    }
}

TEST(QVXFOTFilterData, TablesThatCannotBeWrittenLeaveTheBlobEmpty)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(QVXFOTFilterData&);
        BlobResult result;
    };
    // Each case spoils one column of a table that could otherwise be written. Unequal lengths give
    // ColumnsDiffer; the NaN goes into an existing point, so the lengths still agree and the
    // result is NotFinite. Coherence must be complete here, although some types are valid without
    // it.
    const std::vector<Case> cases = {
        {"coherence short", [](QVXFOTFilterData& t) { t.SetColumn2({0.5}); }, BlobResult::ColumnsDiffer},
        {"no X column", [](QVXFOTFilterData& t) { t.SetColumn4({}); }, BlobResult::ColumnsDiffer},
        {"R longer",
         [](QVXFOTFilterData& t) {
             t.SetColumn3({1, 2, 3});
         },
         BlobResult::ColumnsDiffer},
        {"NaN coherence",
         [](QVXFOTFilterData& t) { t.SetCoherence(1, std::numeric_limits<double>::quiet_NaN()); },
         BlobResult::NotFinite},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        QVXFOTFilterData table = TwoPointTable();
        testCase.damage(table);
        // Filled beforehand, so that a length of 0 shows that a refused write also drops what the
        // blob held.
        QVXBlobData blob = BlobOf(TwoPointBytes);
        EXPECT_EQ(table.WriteFilterData(blob), testCase.result);
        EXPECT_EQ(blob.GetLength(), 0u);
    }
}
