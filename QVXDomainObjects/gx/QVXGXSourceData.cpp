/*
 * Loads and writes the raw data of a gas-exchange test whose channels are known only from the blob
 * itself. FromBlob declares the channels it finds, lets the base reader fill them, and puts the
 * base part back if the blob is rejected. The test record goes through the test-specific methods
 * as a block of fixed size.
 */
#include "QVXGXSourceData.h"

#include "QVXAssert.h"
#include "QVXBlobData.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <vector>

namespace
{
// Header fields and channel records of the version-10 blob (see
// QVXSourceData.cpp for the whole layout).
constexpr size_t BLOB_HEADER_SIZE = 24;
// Channel id, a skipped byte, two bytes of multiplier, the width code and a last byte left unread.
constexpr size_t CHANNEL_DESCRIPTOR_SIZE = 6;

struct BlobChannel
{
    CHANNEL_ID channelId = CHAN_None;
    int16_t multiplier = 0;
    int32_t widthCode = 0;
};
} // namespace

QVXGXSourceData::QVXGXSourceData()
{
    QVXGXSourceData::Clear();
}

void QVXGXSourceData::Clear()
{
    QVXSourceData::Clear();
    m_testRecord.Clear();
}

void QVXGXSourceData::DeclareBlobChannels(const QVXBlobData& blob)
{
    const size_t length = blob.GetLength();
    if (length < BLOB_HEADER_SIZE)
        return;
    QVXByteReader header(blob.Lock(), length);
    uint32_t version = 0;
    int32_t totalSize = 0;
    int16_t channelCount = 0;
    int16_t tracePoints = 0;
    header.ReadUInt32(version);
    header.ReadInt32(totalSize);
    header.ReadInt16(channelCount);
    header.ReadInt16(tracePoints);
    // The negative test comes before the cast, which would turn a negative size into a huge one.
    // The stated size must match the length exactly.
    if (version != static_cast<uint32_t>(BLOB_VERSION) || totalSize < 0 ||
        static_cast<size_t>(totalSize) != length || channelCount <= 0 || tracePoints < 0)
        return;

    // Every record is found first, so a blob whose records run past its end
    // declares nothing.
    std::vector<BlobChannel> channels;
    uint64_t offset = BLOB_HEADER_SIZE;
    for (int channel = 0; channel < channelCount; ++channel)
    {
        if (offset + CHANNEL_DESCRIPTOR_SIZE > length)
            return;
        QVXByteReader record(blob.Lock() + offset, CHANNEL_DESCRIPTOR_SIZE);
        uint8_t id = 0;
        BlobChannel found;
        uint8_t widthCode = 0;
        record.ReadByte(id);
        record.Skip(1);
        record.ReadInt16(found.multiplier);
        record.ReadByte(widthCode);
        found.channelId = static_cast<CHANNEL_ID>(id);
        found.widthCode = widthCode;
        uint64_t sampleSize = 2;
        // An unknown width code is reported but not refused: the channel is stepped over at 2
        // bytes a sample and still declared with that code.
        if (widthCode == SAMPLE_WIDTH_32)
            sampleSize = 4;
        else if (widthCode != SAMPLE_WIDTH_16)
            QVX_REPORT("Invalid data width type: %d.", static_cast<int>(widthCode));
        channels.push_back(found);
        // The samples follow their record directly. With 100 trace points of 16 bits the step is 6
        // + 200 = 206, so the second record starts at 24 + 206 = 230.
        offset += CHANNEL_DESCRIPTOR_SIZE + static_cast<uint64_t>(tracePoints) * sampleSize;
    }
    for (const BlobChannel& channel : channels)
        AddChannel(channel.channelId, channel.multiplier, true, channel.widthCode);
}

void QVXGXSourceData::FromBlob(const QVXBlobData& blob)
{
    // Taken before any channel is declared, and only of the base part; the test record is not in
    // it.
    const QVXSourceData before(*this);
    DeclareBlobChannels(blob);
    QVXSourceData::FromBlob(blob);
    if (GetDataState() == DATA_STATE_REJECTED)
    {
        QVXSourceData::operator=(before);
        // The assignment brought back the earlier data state, so the rejection has to be set again
        // for the caller to see it.
        SetDataState(DATA_STATE_REJECTED);
    }
}

bool QVXGXSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE)
    {
        QVX_REPORT("Invalid test specific data size.\nnSize: %d\nTest Specific Data Size: %d", length,
                   TEST_SPECIFIC_DATA_SIZE);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    // Read into a local first, so a read that fails halfway leaves the current record whole.
    QVXPascalGXRecord record;
    if (!record.Read(reader))
        return false;
    m_testRecord = record;
    return true;
}

void QVXGXSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    m_testRecord.Write(block);
}

int16_t QVXGXSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}
