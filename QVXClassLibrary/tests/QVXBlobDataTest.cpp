/*
 * Checks that a blob owns its bytes: what goes in and what comes out are copies, and later changes
 * on one side do not reach the other. Refused input is expected to leave the blob empty rather
 * than with its former content. The tests build blobs and compare them through two small helpers,
 * and captured reports show which failures are reported and which are signalled by the return
 * value alone.
 */
#include "QVXBlobData.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
const std::array<uint8_t, 5> someBytes = {1, 2, 3, 4, 5};

// An empty blob has no bytes to point at and Lock gives null, which becomes an empty vector here.
std::vector<uint8_t> ContentOf(const QVXBlobData& blob)
{
    const uint8_t* first = blob.Lock();
    if (first == nullptr)
        return {};
    return std::vector<uint8_t>(first, first + blob.GetLength());
}

// The vector is gone when this returns, so the blob must have copied it. The list must not be
// empty, since SetData refuses size 0. EXPECT is used because ASSERT needs a function that returns
// nothing.
QVXBlobData BlobOf(std::vector<uint8_t> bytes)
{
    QVXBlobData blob;
    EXPECT_TRUE(blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return blob;
}
} // namespace

TEST(QVXBlobData, NewBlobIsEmpty)
{
    QVXBlobData blob;
    EXPECT_EQ(blob.GetLength(), 0u);
    EXPECT_EQ(blob.Lock(), nullptr);
}

TEST(QVXBlobData, SetDataKeepsACopyOfTheBytes)
{
    QVXCapturedReports reports;
    std::vector<uint8_t> source(someBytes.begin(), someBytes.end());
    QVXBlobData blob;
    EXPECT_TRUE(blob.SetData(source.data(), 5));
    source[0] = 99;
    EXPECT_EQ(blob.GetLength(), 5u);
    EXPECT_EQ(ContentOf(blob), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    // A shorter second call replaces the content entirely: the length drops to 2 and no old tail
    // remains.
    EXPECT_TRUE(blob.SetData(someBytes.data(), 2));
    EXPECT_EQ(ContentOf(blob), (std::vector<uint8_t>{1, 2}));
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXBlobData, SetDataFromItsOwnBytesKeepsThem)
{
    QVXBlobData blob = BlobOf({1, 2, 3, 4, 5});
    // The source lies inside the blob's own buffer, so the bytes have to be copied before that
    // buffer is released or overwritten. Three bytes from offset 1 are 2, 3, 4.
    EXPECT_TRUE(blob.SetData(blob.Lock() + 1, 3));
    EXPECT_EQ(ContentOf(blob), (std::vector<uint8_t>{2, 3, 4}));
}

TEST(QVXBlobData, SetDataWithSizeZeroReportsAndLeavesTheBlobEmpty)
{
    QVXCapturedReports reports;
    QVXBlobData blob = BlobOf({1, 2, 3});
    // The pointer is valid and only the size is wrong, yet the three bytes held before are lost as
    // well.
    EXPECT_FALSE(blob.SetData(someBytes.data(), 0));
    EXPECT_EQ(blob.GetLength(), 0u);
    EXPECT_EQ(blob.Lock(), nullptr);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Memory was not allocated for destination binary data."});
}

TEST(QVXBlobData, SetDataFromNoBytesIsRefused)
{
    QVXCapturedReports reports;
    QVXBlobData blob = BlobOf({1, 2, 3});
    // Also empties the blob, but unlike size 0 it makes no report.
    EXPECT_FALSE(blob.SetData(nullptr, 4));
    EXPECT_EQ(blob.GetLength(), 0u);
    EXPECT_EQ(blob.Lock(), nullptr);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXBlobData, CopyFromEmptyBlobEmptiesTheTarget)
{
    QVXCapturedReports reports;
    QVXBlobData target = BlobOf({7, 8, 9});
    const QVXBlobData empty;
    // Copy returns the number of bytes now held, so 0 is the proper result here and not a failure;
    // no report is made.
    EXPECT_EQ(target.Copy(empty), 0u);
    EXPECT_EQ(target.GetLength(), 0u);
    EXPECT_EQ(target.Lock(), nullptr);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXBlobData, CopiesAreDeep)
{
    QVXBlobData source = BlobOf({1, 2, 3});
    QVXBlobData target = BlobOf({9, 9, 9, 9, 9, 9});
    // The target held six bytes before, so this also shows that it shrinks to the source's three.
    EXPECT_EQ(target.Copy(source), 3u);
    QVXBlobData constructed(source);
    QVXBlobData assigned;
    assigned = source;

    // Lock gives direct access to the bytes, so this write changes the source itself. All three
    // ways of copying have to be unaffected by it.
    source.Lock()[0] = 42;
    for (const QVXBlobData* copy : {&target, &constructed, &assigned})
        EXPECT_EQ(ContentOf(*copy), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_NE(target.Lock(), source.Lock());

    // Copying a blob onto itself must not empty it first, or there would be nothing left to copy.
    EXPECT_EQ(target.Copy(target), 3u);
    EXPECT_EQ(ContentOf(target), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(QVXBlobData, GetDataCopiesTheSmallerOfBufferAndBlob)
{
    const QVXBlobData blob = BlobOf({1, 2, 3});

    // The 0xEE filling shows which bytes GetData wrote: the three beyond the blob's length stay
    // untouched.
    std::vector<uint8_t> larger(6, 0xEE);
    EXPECT_TRUE(blob.GetData(larger.data(), 6));
    EXPECT_EQ(larger, (std::vector<uint8_t>{1, 2, 3, 0xEE, 0xEE, 0xEE}));

    std::vector<uint8_t> smaller(2, 0xEE);
    // A buffer that is too small gets the first bytes and the call still succeeds, so a caller has
    // to compare with GetLength to notice the cut.
    EXPECT_TRUE(blob.GetData(smaller.data(), 2));
    EXPECT_EQ(smaller, (std::vector<uint8_t>{1, 2}));
}

TEST(QVXBlobData, GetDataFailsWithoutBytesOrBuffer)
{
    QVXCapturedReports reports;
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    const QVXBlobData empty;
    // False means nothing was copied, and the buffer keeps its old content.
    EXPECT_FALSE(empty.GetData(buffer, 4));
    EXPECT_EQ(buffer[0], 0xEE);

    const QVXBlobData blob = BlobOf({1, 2, 3});
    EXPECT_FALSE(blob.GetData(nullptr, 3));
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXBlobData, FreeEmptiesTheBlobEvenWhileLocked)
{
    QVXCapturedReports reports;
    QVXBlobData empty;
    empty.Free();
    EXPECT_EQ(empty.GetLength(), 0u);

    QVXBlobData blob = BlobOf({1, 2, 3});
    ASSERT_NE(blob.Lock(), nullptr);
    // A Lock does not hold the bytes back, so a pointer obtained from it must not be used after
    // Free.
    blob.Free();
    EXPECT_EQ(blob.GetLength(), 0u);
    EXPECT_EQ(blob.Lock(), nullptr);
    EXPECT_TRUE(reports.Messages().empty());
}
