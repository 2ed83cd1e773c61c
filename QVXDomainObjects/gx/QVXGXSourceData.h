#pragma once

#include "QVXPascalGXRecord.h"
#include "QVXSourceData.h"

#include <cstdint>

// The breath-by-breath raw data of a gas-exchange test with the test's
// 230-byte header record, which is the blob's test-specific block. It
// declares no channels of its own: the acquisition adds its channels, and
// reading a blob declares the blob's channels (stored, with the blob's ids,
// multipliers and widths) before the samples are read, so each load starts
// from a cleared object.
//
// The test keeps the raw data whenever it holds trace points.
class QVXGXSourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = QVXPascalGXRecord::SIZE;

    QVXGXSourceData();
    // Copy the base (channels, counts, points) and the test record.
    QVXGXSourceData(const QVXGXSourceData& other) = default;
    QVXGXSourceData& operator=(const QVXGXSourceData& other) = default;

    // The base Clear, then the test record cleared.
    void Clear() override;

    // Declares the blob's channels, then reads it with the base reader. A
    // blob the base reader refuses leaves no channels of it behind.
    void FromBlob(const QVXBlobData& blob) override;

    // Accepts only a block of exactly 230 bytes; otherwise reports and
    // leaves the record as it was.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    QVXPascalGXRecord& GetTestRecord() { return m_testRecord; }
    const QVXPascalGXRecord& GetTestRecord() const { return m_testRecord; }

private:
    // Declares the channels of a version-10 blob whose header and channel
    // records lie wholly inside it; declares nothing otherwise.
    void DeclareBlobChannels(const QVXBlobData& blob);

    QVXPascalGXRecord m_testRecord;
};
