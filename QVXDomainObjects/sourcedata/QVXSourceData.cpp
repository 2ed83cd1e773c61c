/*
 * Keeps a measured trace as a table of channels with one value per channel for every trace point,
 * and offers searches, integration, line fitting, text export and a binary blob form on top of it.
 * A derived class declares its channels after Clear and then adds points; loading a blob goes
 * through the same AddTracePoint, so whatever an override does per point also happens on load. The
 * channel table is shared between copies until one of them changes it, which is why reads use
 * Channels() and changes use EditChannels(). Trace points and selected points are held to 16-bit
 * indexes, and the selection stays sorted. A blob that was refused blocks saving until the state
 * changes.
 */
#include "QVXSourceData.h"

#include "QVXAssert.h"
#include "QVXBlobData.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXFile.h"
#include "QVXFormat.h"
#include "QVXTextTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// Version-10 blob, little-endian:
//   offset 0  uint32  version (10)
//          4  int32   total size in bytes, header included
//          8  int16   stored-channel count S
//         10  int16   trace-point count N
//         12  int16   selected-point count P
//         14  2 bytes reserved
//         16  int32   test-specific block size T
//         20  int16   0
//         22  2 bytes reserved
//         24  S channel records: uint8 channel id (low byte), 1 byte
//             reserved, int16 multiplier, uint8 width code (0 16-bit,
//             1 32-bit), 1 byte reserved, then N samples
//   then P int16 selected trace indexes, then the T-byte block; nothing
//   after it.
constexpr size_t BLOB_HEADER_SIZE = 24;
constexpr size_t CHANNEL_DESCRIPTOR_SIZE = 6;
constexpr size_t SELECTED_POINT_SIZE = 2;

// Samples are rounded 0.1 away from zero before they are truncated.
constexpr double SAMPLE_ROUNDING = 0.1;

// Text-table export.
constexpr const char* TEXT_TABLE_TITLE = "SourceData";
// Channels beyond this number are left out of the text table; the blob is not affected.
constexpr int TEXT_TABLE_MAX_COLUMNS = 17;
constexpr int TEXT_TABLE_COLUMN_WIDTH = 12;

// Every code other than the 32-bit one counts as two bytes, so callers check the code with
// IsValidWidthCode before they rely on the size.
size_t SampleSize(int widthCode)
{
    return widthCode == QVXSourceData::SAMPLE_WIDTH_32 ? 4 : 2;
}

bool IsValidWidthCode(int widthCode)
{
    return widthCode == QVXSourceData::SAMPLE_WIDTH_16 || widthCode == QVXSourceData::SAMPLE_WIDTH_32;
}

// A multiplier of 0 scales nothing, on the way in as on the way out.
double EffectiveMultiplier(int16_t multiplier)
{
    // Without the replacement, reading a sample stored with multiplier 0 would divide by zero.
    return multiplier != 0 ? multiplier : 1.0;
}

// The stored integer of a value: value x multiplier, 0.1 away from zero,
// truncated. The sign is that of the product, so a negative multiplier
// reads back the value it was given. A result outside the sample width
// becomes the nearest value inside it and sets clamped.
int32_t EncodeSample(double value, int16_t multiplier, int32_t widthCode, bool& clamped)
{
    // With multiplier 1000, 4.56 gives about 4560, then 4560.1, and is stored as 4560 even if the
    // product fell slightly short. The step is not rounding to nearest: 1.2345 gives 1234.5, then
    // 1234.6, and is stored as 1234.
    const double product = value * EffectiveMultiplier(multiplier);
    const double scaled = product + (product >= 0.0 ? SAMPLE_ROUNDING : -SAMPLE_ROUNDING);
    const double lowest = widthCode == QVXSourceData::SAMPLE_WIDTH_32 ? std::numeric_limits<int32_t>::min()
                                                                      : std::numeric_limits<int16_t>::min();
    const double highest = widthCode == QVXSourceData::SAMPLE_WIDTH_32 ? std::numeric_limits<int32_t>::max()
                                                                       : std::numeric_limits<int16_t>::max();
    // NaN would pass both range tests below and then be converted to an integer, which is
    // undefined.
    if (std::isnan(scaled))
    {
        clamped = true;
        return 0;
    }
    // Truncation toward zero leaves a value below the range exactly when it
    // is at least one below the lowest sample (above likewise); inside, the
    // integer conversion truncates.
    if (scaled <= lowest - 1.0)
    {
        clamped = true;
        return static_cast<int32_t>(lowest);
    }
    // At 16 bits, 32767.9 still truncates to 32767 and does not count as clamped; 32768.0 is the
    // first value that does.
    if (scaled >= highest + 1.0)
    {
        clamped = true;
        return static_cast<int32_t>(highest);
    }
    return static_cast<int32_t>(scaled);
}

// Encodes the values little-endian at the given width; returns how many
// were clamped. The width is fixed per call so the loop needs no branch on it.
template <int32_t WidthCode>
int EncodeSamples(const std::vector<double>& values, int16_t multiplier, uint8_t* out)
{
    constexpr size_t size = WidthCode == QVXSourceData::SAMPLE_WIDTH_32 ? 4 : 2;
    int clampedCount = 0;
    for (double value : values)
    {
        bool clamped = false;
        // The unsigned cast keeps the two's complement bits, so shifting out the low bytes works
        // for negative samples as well: -2 is written at 16 bits as FE FF.
        const uint32_t sample = static_cast<uint32_t>(EncodeSample(value, multiplier, WidthCode, clamped));
        clampedCount += clamped ? 1 : 0;
        for (size_t byte = 0; byte < size; ++byte)
            out[byte] = static_cast<uint8_t>(sample >> (8 * byte));
        out += size;
    }
    return clampedCount;
}

// Digits after the first of the multiplier: 1000 gives 3, 200 gives 2.
int DecimalsOfMultiplier(int multiplier)
{
    // A multiplier below 10, zero and negative ones included, gives no decimals.
    int decimals = 0;
    while (multiplier >= 10)
    {
        multiplier /= 10;
        ++decimals;
    }
    return decimals;
}

} // namespace

// What ReadBlobLayout learned about a blob, handed to FromBlob. The vectors have one entry per
// channel in the blob, in blob order, and the offsets count from the blob's first byte. FromBlob
// uses it only after every check has passed.
struct QVXSourceData::BlobLayout
{
    int storedChannels = 0;
    int tracePoints = 0;
    int selectedPoints = 0;
    int32_t testSpecificSize = 0;
    // Per blob channel: where its samples begin and their width code.
    std::vector<size_t> sampleOffsets;
    std::vector<int> widthCodes;
    // The multiplier the samples were written with; an older blob may hold
    // another one than the channel declares now.
    std::vector<int16_t> multipliers;
    size_t selectedOffset = 0;
    size_t blockOffset = 0;
};

// Gives the table for changing, after separating it from the copies that share it. References and
// pointers taken from Channels() before this call may belong to the table left to the copies, so
// they have to be fetched again afterwards.
std::vector<QVXSourceData::QVXChannelData>& QVXSourceData::EditChannels()
{
    // Copies share the table until one of them changes it.
    if (m_channels.use_count() > 1)
        m_channels = std::make_shared<std::vector<QVXChannelData>>(*m_channels);
    return *m_channels;
}

QVXSourceData::QVXSourceData()
{
    // While the base is being constructed no override in a derived class can run, so a class that
    // declares channels has to call its own Clear from its own constructor.
    QVXSourceData::Clear();
}

// Leaves no channels at all, not just no points. An override therefore calls this first and
// declares its channels afterwards; points added before that would need to have no values.
void QVXSourceData::Clear()
{
    QVXDomainObject::Clear();
    m_dataState = DATA_STATE_EMPTY;
    m_tracePointCount = 0;
    m_storedChannelCount = 0;
    m_blobVersion = BLOB_VERSION;
    m_selectedPoints.clear();
    // A new table: copies made before keep the old one.
    m_channels = std::make_shared<std::vector<QVXChannelData>>();
}

void QVXSourceData::RemoveAllSelectedPoints()
{
    m_selectedPoints.clear();
}

// Returns the index of the new point, -1 for a wrong number of values or -2 for a full trace. A
// refused point changes nothing, so overrides can test for a negative result and stop.
int16_t QVXSourceData::AddTracePoint(const std::vector<double>& point)
{
    if (m_tracePointCount >= MAX_TRACE_POINTS)
    {
        QVX_REPORT("More than %d trace points.", MAX_TRACE_POINTS);
        return -2;
    }
    // The point needs a value for each channel in the table, including those that are not stored
    // in the blob, in the order the channels were declared.
    if (point.size() != Channels().size())
    {
        QVX_REPORT("Invalid point count.\nPoints Size: %d\nTotal channel count: %d",
                   static_cast<int>(point.size()), static_cast<int>(Channels().size()));
        return -1;
    }
    // One buffer per thread for the completed point: a trace read from a
    // blob adds thousands of points, and a vector for each costs more than
    // the point itself. The library is never loaded late, so its buffer
    // lives in the threads' static block and is reached without a call.
    thread_local std::vector<double> completed __attribute__((tls_model("initial-exec")));
    completed.assign(point.begin(), point.end());
    // The hook works on the copy, so the caller's vector stays as it was while an override fills
    // in channels computed from the others.
    CompleteTracePoint(completed);
    std::vector<QVXChannelData>& channels = EditChannels();
    // The hook gets the vector by reference and may change its length; this restores one value per
    // channel before the values are handed out.
    completed.resize(channels.size(), 0.0);
    for (size_t channel = 0; channel < channels.size(); ++channel)
        channels[channel].values.push_back(completed[channel]);
    SetModified(true);
    // The count goes up only after every channel has its value, and the old count is the new
    // point's index.
    return m_tracePointCount++;
}

// Removes count points from start on in every channel and adapts the selection. A range that is
// not wholly inside the trace is reported and refused as a whole, not shortened.
void QVXSourceData::RemoveTracePoints(int start, int count)
{
    if (start < 0 || start >= m_tracePointCount)
    {
        QVX_REPORT("Invalid start index: %d and/or trace point count: %d.", start, m_tracePointCount);
        return;
    }
    // The sum is formed in 64 bits, since start plus a very large count could overflow an int and
    // slip past the comparison.
    if (count < 1 || static_cast<int64_t>(start) + count > m_tracePointCount)
    {
        QVX_REPORT("Invalid start index: %d and/or remove count: %d and/or trace point count: %d.", start,
                   count, m_tracePointCount);
        return;
    }
    for (QVXChannelData& channel : EditChannels())
    {
        const auto first = channel.values.begin() + start;
        channel.values.erase(first, first + count);
    }
    m_tracePointCount = static_cast<int16_t>(m_tracePointCount - count);

    const int end = start + count;
    // Removing 5 points from index 10 keeps a selected 8, drops a selected 12 and turns a selected
    // 20 into 15. The order is preserved, which SetPointSelected needs for its binary search.
    std::vector<int16_t> kept;
    for (int16_t selected : m_selectedPoints)
    {
        if (selected < start)
            kept.push_back(selected);
        else if (selected >= end)
            kept.push_back(static_cast<int16_t>(selected - count));
    }
    m_selectedPoints.swap(kept);
}

void QVXSourceData::CompleteTracePoint(std::vector<double>&) {}

// Checks a blob's structure against its length and this object's channels without changing the
// object. It fills layout as it goes, so the contents mean something only when it returns true.
bool QVXSourceData::ReadBlobLayout(const uint8_t* bytes, size_t length, BlobLayout& layout) const
{
    // Positions in the messages are offsets into the blob.
    const long highestValid = static_cast<long>(length) - 1;
    QVXByteReader header(bytes, length);

    uint32_t version = 0;
    int32_t headerSize = 0;
    if (!header.ReadUInt32(version))
    {
        QVX_REPORT("Invalid channel point.\nchannelPtr: %ld\nhighestValidAddress: %ld",
                   static_cast<long>(BLOB_HEADER_SIZE), highestValid);
        return false;
    }
    // The version is judged before any other field, because the meaning of the rest depends on it.
    if (version != static_cast<uint32_t>(BLOB_VERSION))
    {
        QVX_REPORT("Invalid blob version: %d.", static_cast<int>(version));
        return false;
    }
    if (!header.ReadInt32(headerSize))
    {
        QVX_REPORT("Invalid channel point.\nchannelPtr: %ld\nhighestValidAddress: %ld",
                   static_cast<long>(BLOB_HEADER_SIZE), highestValid);
        return false;
    }
    // The size in the header must match exactly, so a truncated blob and one with extra bytes are
    // both refused here.
    if (headerSize < 0 || static_cast<size_t>(headerSize) != length)
    {
        QVX_REPORT("Header blob size: %d not equal to blob data size: %ld.", headerSize,
                   static_cast<long>(length));
        return false;
    }
    int16_t storedChannels = 0;
    int16_t tracePoints = 0;
    int16_t selectedPoints = 0;
    if (!header.ReadInt16(storedChannels) || !header.ReadInt16(tracePoints) ||
        !header.ReadInt16(selectedPoints) || !header.Skip(2) || !header.ReadInt32(layout.testSpecificSize) ||
        !header.Skip(4))
    {
        QVX_REPORT("Invalid channel point.\nchannelPtr: %ld\nhighestValidAddress: %ld",
                   static_cast<long>(BLOB_HEADER_SIZE), highestValid);
        return false;
    }
    layout.storedChannels = storedChannels;
    layout.tracePoints = tracePoints;
    layout.selectedPoints = selectedPoints;
    // The channels must already be declared when a blob is read. A blob may hold fewer stored
    // channels than the object, but not more. Since a point can be selected only once, there
    // cannot be more selected points than trace points.
    if (layout.storedChannels < 0 || layout.storedChannels > m_storedChannelCount || layout.tracePoints < 0 ||
        layout.tracePoints > MAX_TRACE_POINTS || layout.selectedPoints < 0 ||
        layout.selectedPoints > layout.tracePoints)
    {
        QVX_REPORT(
            "Invalid data source.\nnStoredChannelCount: %d\nm_nStoreChannelCount: %d\nTracePointCount: "
            "%d\nMaxTracePoints: %d\nSelectedPointCount: %d",
            layout.storedChannels, m_storedChannelCount, layout.tracePoints, MAX_TRACE_POINTS,
            layout.selectedPoints);
        return false;
    }

    // Offsets are counted in 64 bits: a forged count cannot wrap them.
    uint64_t offset = BLOB_HEADER_SIZE;
    // A record's length depends on its own width code, so the records have to be walked in order.
    // With 100 points and two 16-bit channels, the samples start at 30 and 236 and the selected
    // points at 436.
    for (int channel = 0; channel < layout.storedChannels; ++channel)
    {
        if (offset + CHANNEL_DESCRIPTOR_SIZE > length)
        {
            QVX_REPORT("Invalid channel point.\nchannelPtr: %ld\nhighestValidAddress: %ld",
                       static_cast<long>(offset), highestValid);
            return false;
        }
        const int widthCode = bytes[offset + 4];
        if (!IsValidWidthCode(widthCode))
        {
            QVX_REPORT("Invalid channel data width: %d.", widthCode);
            return false;
        }
        layout.sampleOffsets.push_back(static_cast<size_t>(offset + CHANNEL_DESCRIPTOR_SIZE));
        layout.widthCodes.push_back(widthCode);
        // The channel id at the start of the record is not compared: blob channels are matched to
        // declared channels by position. Changing the declaration order of stored channels would
        // therefore assign old samples to the wrong channel.
        layout.multipliers.push_back(
            static_cast<int16_t>(bytes[offset + 2] | (static_cast<uint16_t>(bytes[offset + 3]) << 8)));
        offset += CHANNEL_DESCRIPTOR_SIZE + static_cast<uint64_t>(layout.tracePoints) * SampleSize(widthCode);
    }
    const uint64_t selectedOffset = offset;
    const uint64_t blockOffset =
        selectedOffset + SELECTED_POINT_SIZE * static_cast<uint64_t>(layout.selectedPoints);
    // Signed, because the block size comes from the blob and may be negative. Such a size passes
    // the next test but makes the end fall short of the blob's length, which the last test
    // refuses.
    const int64_t blockEnd = static_cast<int64_t>(blockOffset) + layout.testSpecificSize;

    if (layout.testSpecificSize > 0 && blockEnd > static_cast<int64_t>(length))
    {
        QVX_REPORT("Invalid test specific data.\npTestSpecificData: %ld\nTestspecificDataLength: "
                   "%ld\nHighestValidAddress: %ld",
                   static_cast<long>(blockOffset), static_cast<long>(layout.testSpecificSize), highestValid);
        return false;
    }
    // The loop checks that each descriptor fits, but not the samples of the last channel; this
    // test covers those.
    if (selectedOffset > length)
    {
        QVX_REPORT("Invalid channel point.\nchannelPtr: %ld\nhighestValidAddress: %ld",
                   static_cast<long>(selectedOffset), highestValid);
        return false;
    }
    // For example, with 5 bytes left for 4 selected points, two entries fit and the position
    // reported is that of the third.
    if (blockOffset > length)
    {
        // The first selected entry that does not fit.
        const uint64_t fitting = (length - selectedOffset) / SELECTED_POINT_SIZE;
        QVX_REPORT("Invalid selected points.\npSelectedPoints: %ld\nhighestValidAddress: %d",
                   static_cast<long>(selectedOffset + fitting * SELECTED_POINT_SIZE),
                   static_cast<int>(highestValid));
        return false;
    }
    // The parts must add up to the whole blob. Bytes left over mean the counts do not describe
    // this data, so they are refused just like missing ones.
    if (blockEnd != static_cast<int64_t>(length))
    {
        QVX_REPORT("Invalid channel point.\nchannelPtr: %ld\nhighestValidAddress: %ld",
                   static_cast<long>(blockEnd), highestValid);
        return false;
    }
    layout.selectedOffset = static_cast<size_t>(selectedOffset);
    layout.blockOffset = static_cast<size_t>(blockOffset);
    return true;
}

// The whole layout is checked before anything changes, so a refused blob
// adds nothing and no read goes past its end.
void QVXSourceData::FromBlob(const QVXBlobData& blob)
{
    const size_t length = blob.GetLength();
    // An empty blob is not an error: the state becomes empty, and points already in the trace
    // stay, because reading does not call Clear.
    if (length == 0)
    {
        m_dataState = DATA_STATE_EMPTY;
        return;
    }
    const uint8_t* bytes = blob.Lock();
    BlobLayout layout;
    if (!ReadBlobLayout(bytes, length, layout))
    {
        m_dataState = DATA_STATE_REJECTED;
        return;
    }
    // The blob's points are appended to those already held, so the limit applies to the sum.
    // Checking here means no blob is added only in part.
    if (m_tracePointCount + layout.tracePoints > MAX_TRACE_POINTS)
    {
        QVX_REPORT("More than %d trace points.", MAX_TRACE_POINTS);
        m_dataState = DATA_STATE_REJECTED;
        return;
    }
    // Parsed ahead of the points for two reasons: a refusal still leaves the trace untouched, and
    // an override of AddTracePoint can already use the settings from the block. Without a block
    // the parser is not called, so a derived class keeps the settings it had.
    if (layout.testSpecificSize > 0 &&
        !ParseTestSpecificData(bytes + layout.blockOffset, static_cast<int>(layout.testSpecificSize)))
    {
        QVX_REPORT("Invalid parse test specific data.");
        m_dataState = DATA_STATE_REJECTED;
        return;
    }

    // Each channel's samples are read in order from its own offset; a
    // channel whose samples run past the blob reads 0 from there on.
    struct SampleCursor
    {
        size_t position = 0;
        bool failed = false;
    };
    // The blob stores one channel after another while points are added one at a time across all
    // channels, so each channel needs a read position of its own.
    std::vector<SampleCursor> samples;
    samples.reserve(static_cast<size_t>(layout.storedChannels));
    for (int channel = 0; channel < layout.storedChannels; ++channel)
    {
        samples.push_back({layout.sampleOffsets[static_cast<size_t>(channel)], false});
        if (channel >= m_storedChannelCount)
            continue;
        // Samples read at 32 bits are written back at 32 bits, so a save
        // never clamps a value that loaded; and they keep the multiplier
        // they were written with, so a blob read and saved unchanged stays
        // the same bytes.
        const size_t index = static_cast<size_t>(channel);
        // Blob channel n is taken to be entry n of the table. This holds only if stored channels
        // are declared ahead of those that are not stored.
        if (layout.widthCodes[index] == SAMPLE_WIDTH_32 && Channels()[index].width != SAMPLE_WIDTH_32)
            EditChannels()[index].width = SAMPLE_WIDTH_32;
        if (Channels()[index].multiplier != layout.multipliers[index])
            EditChannels()[index].multiplier = layout.multipliers[index];
    }
    auto readSample = [bytes, length](SampleCursor& cursor, bool wide) -> int32_t
    {
        const size_t size = wide ? 4 : 2;
        // The position is compared with the length first, because the unsigned subtraction would
        // wrap if the position were already past the end.
        if (cursor.failed || cursor.position > length || size > length - cursor.position)
        {
            cursor.failed = true;
            return 0;
        }
        const uint8_t* at = bytes + cursor.position;
        cursor.position += size;
        // Going through int16_t brings back the sign: the bytes FE FF become -2, not 65534.
        if (!wide)
            return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
        return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                    static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
    };
    // Room for the points once, instead of growing with every point.
    if (layout.tracePoints > 0)
        for (QVXChannelData& channel : EditChannels())
            channel.values.reserve(channel.values.size() + static_cast<size_t>(layout.tracePoints));
    // One slot per declared channel, as AddTracePoint demands. Channels that are not in the blob
    // go in as 0.0, and CompleteTracePoint may then compute them.
    std::vector<double> values(Channels().size(), 0.0);
    for (int point = 0; point < layout.tracePoints; ++point)
    {
        std::fill(values.begin(), values.end(), 0.0);
        for (int channel = 0; channel < m_storedChannelCount && channel < layout.storedChannels; ++channel)
        {
            const int32_t sample =
                readSample(samples[static_cast<size_t>(channel)],
                           layout.widthCodes[static_cast<size_t>(channel)] == SAMPLE_WIDTH_32);
            // Divides by the multiplier from the blob, so a sample of 4560 written with 1000
            // becomes 4.56.
            values[static_cast<size_t>(channel)] =
                sample / EffectiveMultiplier(layout.multipliers[static_cast<size_t>(channel)]);
        }
        // A virtual call, so the derived class sees each loaded point just as it would see a
        // measured one.
        AddTracePoint(values);
    }

    QVXByteReader selected(bytes + layout.selectedOffset, layout.blockOffset - layout.selectedOffset);
    for (int entry = 0; entry < layout.selectedPoints; ++entry)
    {
        int16_t index = 0;
        selected.ReadInt16(index);
        // An index outside the trace is skipped; the next one still counts.
        if (index >= 0 && index < m_tracePointCount)
            SetPointSelected(true, index);
    }
    // Adding and selecting points marked the object as modified. Loading is no change of its own,
    // so the mark is taken back after the last of those calls.
    SetModified(false);
    m_dataState = DATA_STATE_LOADED;
}

// Builds the whole blob in memory and hands it over only at the end, so a failure on the way
// leaves the target as it was. The fields must be written in the order in which ReadBlobLayout
// reads them.
bool QVXSourceData::ToBlob(QVXBlobData& blob) const
{
    // A refused blob is still in the store; what this object holds of it
    // must not replace it.
    if (m_dataState == DATA_STATE_REJECTED)
        return false;

    const int32_t testSpecificSize = GetTestSpecificDataSize();
    if (testSpecificSize < 0)
    {
        QVX_REPORT("Invalid test specific data size: %d.", testSpecificSize);
        return false;
    }
    // The total goes into the header ahead of the data, so it has to be known before anything is
    // written. It counts descriptors by the stored-channel count and samples by the store flags,
    // so the two must agree.
    uint64_t totalSize =
        BLOB_HEADER_SIZE + CHANNEL_DESCRIPTOR_SIZE * static_cast<uint64_t>(m_storedChannelCount) +
        SELECTED_POINT_SIZE * m_selectedPoints.size() + static_cast<uint64_t>(testSpecificSize);
    for (const QVXChannelData& channel : Channels())
    {
        if (!channel.store)
            continue;
        if (!IsValidWidthCode(channel.width))
        {
            QVX_REPORT("Invalid channel data width: %d.", channel.width);
            return false;
        }
        totalSize += channel.values.size() * SampleSize(channel.width);
    }
    // The header keeps the total as a signed 32-bit number.
    if (totalSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    {
        QVX_REPORT("Source data too large for a blob: %llu bytes.",
                   static_cast<unsigned long long>(totalSize));
        return false;
    }

    std::vector<uint8_t> bytes(static_cast<size_t>(totalSize), 0);
    QVXByteWriter writer(bytes.data(), bytes.size());
    writer.WriteUInt32(static_cast<uint32_t>(m_blobVersion));
    writer.WriteInt32(static_cast<int32_t>(totalSize));
    writer.WriteInt16(m_storedChannelCount);
    writer.WriteInt16(m_tracePointCount);
    writer.WriteInt16(GetSelectedPointCount());
    writer.WriteInt16(0);
    writer.WriteInt32(testSpecificSize);
    writer.WriteInt16(0);
    writer.WriteInt16(0);

    std::vector<uint8_t> encoded;
    for (const QVXChannelData& channel : Channels())
    {
        if (!channel.store)
            continue;
        // The blob has one point count for all channels. A channel of another length would shift
        // everything behind it for the reader.
        if (channel.values.size() != static_cast<size_t>(m_tracePointCount))
        {
            QVX_REPORT("Invalid trace point count: %d and/or channel trace size: %d.", m_tracePointCount,
                       static_cast<int>(channel.values.size()));
            return false;
        }
        writer.WriteByte(static_cast<uint8_t>(channel.channelId & 0xFF));
        writer.WriteByte(0);
        writer.WriteInt16(channel.multiplier);
        writer.WriteByte(static_cast<uint8_t>(channel.width));
        writer.WriteByte(0);
        // A channel's samples are encoded little-endian in one piece and
        // written at once.
        encoded.resize(SampleSize(channel.width) * channel.values.size());
        // The width was checked while the size was summed, so anything that is not 32-bit is
        // 16-bit here. Clamped samples are counted and reported once per channel, and the save
        // goes on.
        const int clampedCount =
            channel.width == SAMPLE_WIDTH_32
                ? EncodeSamples<SAMPLE_WIDTH_32>(channel.values, channel.multiplier, encoded.data())
                : EncodeSamples<SAMPLE_WIDTH_16>(channel.values, channel.multiplier, encoded.data());
        writer.WriteBytes(encoded.data(), encoded.size());
        if (clampedCount > 0)
            QVX_REPORT("Channel %d: %d values do not fit the sample width and were stored clamped.",
                       static_cast<int>(channel.channelId), clampedCount);
    }
    for (int16_t selected : m_selectedPoints)
        writer.WriteInt16(selected);

    // The derived class writes into a zeroed block of exactly the announced size, apart from the
    // main buffer. If it writes less, the rest stays zero and the blob keeps its length.
    std::vector<uint8_t> block(static_cast<size_t>(testSpecificSize), 0);
    QVXByteWriter blockWriter(block.data(), block.size());
    WriteTestSpecificData(blockWriter);
    writer.WriteBytes(block.data(), block.size());

    if (writer.Position() != totalSize)
        QVX_REPORT("Blob index: %d not equal to blob size: %d.", static_cast<int>(writer.Position()),
                   static_cast<int>(totalSize));
    return blob.SetData(bytes.data(), static_cast<uint32_t>(totalSize));
}

// The three functions from here on belong together: the size announces the block, the writer fills
// it and the parser reads it back. A class with settings of its own overrides all three. These
// defaults write no block and accept any block without using it.
bool QVXSourceData::ParseTestSpecificData(const uint8_t*, int)
{
    return true;
}

void QVXSourceData::WriteTestSpecificData(QVXByteWriter&) const {}

int16_t QVXSourceData::GetTestSpecificDataSize() const
{
    return 0;
}

// Shifts a stored channel so that its smallest value becomes 0.0, and returns what was added. The
// values -0.2, 0.1, 0.5 become 0.0, 0.3, 0.7 with offset 0.2. An unknown channel, or one that is
// not stored, is left alone and gives 0.0.
double QVXSourceData::OffsetChannelByMinimum(CHANNEL_ID channel)
{
    const int16_t index = GetChannelIndex(channel);
    if (index < 0 || !Channels()[static_cast<size_t>(index)].store)
        return 0.0;
    std::vector<QVXChannelData>& channels = EditChannels();
    std::vector<double>& values = channels[static_cast<size_t>(index)].values;
    double minimum = NO_POINT_VALUE;
    for (double value : values)
        minimum = std::min(minimum, value);
    const double offset = -minimum;
    if (m_tracePointCount == 0)
        return offset;

    std::vector<double> point(channels.size());
    for (size_t trace = 0; trace < static_cast<size_t>(m_tracePointCount); ++trace)
    {
        values[trace] += offset;
        for (size_t entry = 0; entry < channels.size(); ++entry)
            point[entry] = channels[entry].values[trace];
        // Channels computed from the shifted one would no longer match it, so each point is put
        // through the same completion as when it was added, and all its values are written back.
        CompleteTracePoint(point);
        point.resize(channels.size(), 0.0);
        for (size_t entry = 0; entry < channels.size(); ++entry)
            channels[entry].values[trace] = point[entry];
    }
    SetModified(true);
    return offset;
}

bool QVXSourceData::SaveTextTable(const std::string& path) const
{
    QVXFile file;
    file.SetPathName(path);
    if (!file.OpenFile(QVX_OPEN_TEXT_WRITE))
        return false;

    // A table without columns writes nothing.
    const int columns = std::min(static_cast<int>(Channels().size()), TEXT_TABLE_MAX_COLUMNS);
    bool written = true;
    if (columns > 0)
    {
        QVXTextTable table;
        table.SetTitle(TEXT_TABLE_TITLE);
        table.SetColumnCount(columns);
        table.SetRowCount(m_tracePointCount);
        for (int column = 0; column < columns; ++column)
        {
            const QVXChannelData& channel = Channels()[static_cast<size_t>(column)];
            // The decimals follow from the multiplier, so the table shows about the resolution of
            // the blob: multiplier 1000 prints three.
            table.SetColumn(column, column, TEXT_TABLE_COLUMN_WIDTH, DecimalsOfMultiplier(channel.multiplier),
                            channel.channelId == CHAN_Time ? 't' : 'f');
            table.SetColumnName(column, GetChannelName(channel.channelId));
            table.SetColumnValues(column, false, channel.values);
        }
        for (int16_t point : m_selectedPoints)
            table.SetRowMark(point, 1);
        written = table.Write(file);
    }
    // The file is closed even when writing failed, and the export counts as successful only if
    // both steps worked.
    const bool closed = file.CloseFile();
    return written && closed;
}

bool QVXSourceData::SaveTextTableWithTrailer(const std::string& path, const std::string& trailer) const
{
    // The call names the base version on purpose. Overrides of SaveTextTable call this method, and
    // a virtual call would lead back into them without end. The table's file is closed by then, so
    // the trailer can be appended in a second step.
    if (!QVXSourceData::SaveTextTable(path))
        return false;
    QVXFile file;
    file.SetPathName(path);
    if (!file.OpenFile(QVX_OPEN_TEXT_APPEND))
        return false;
    const bool written = file.WriteLine(trailer);
    const bool closed = file.CloseFile();
    return written && closed;
}

// Appends a channel and returns its index, or -1 when the table is full. The index equals the
// channel's place in the points given to AddTracePoint. The same id is not refused a second time,
// but lookups by id then find the first entry only.
int16_t QVXSourceData::AddChannel(CHANNEL_ID channel, int16_t multiplier, bool store, int32_t width)
{
    if (Channels().size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    {
        QVX_REPORT("Invalid channel count: %d and/or channel size: %d.", GetChannelCount(),
                   static_cast<int>(Channels().size()));
        return -1;
    }
    QVXChannelData entry;
    entry.channelId = channel;
    entry.multiplier = multiplier;
    entry.store = store;
    entry.width = width;
    // Channels belong before the points; one added later reads 0.0 at the
    // points already held, so every channel keeps one value per point.
    entry.values.assign(static_cast<size_t>(m_tracePointCount), 0.0);
    EditChannels().push_back(std::move(entry));
    // ToBlob and ReadBlobLayout rely on this count being the number of entries with store set.
    if (store)
        ++m_storedChannelCount;
    return static_cast<int16_t>(Channels().size() - 1);
}

int16_t QVXSourceData::GetChannelIndex(CHANNEL_ID channel) const
{
    for (size_t index = 0; index < Channels().size(); ++index)
    {
        if (Channels()[index].channelId == channel)
            return static_cast<int16_t>(index);
    }
    return -1;
}

// The pointer leads into the channel table and is nullptr for an unknown channel. Use it at once:
// adding a channel, clearing or separating a shared table can make it invalid.
const QVXSourceData::QVXChannelData* QVXSourceData::FindChannel(CHANNEL_ID channel) const
{
    const int16_t index = GetChannelIndex(channel);
    return index < 0 ? nullptr : &Channels()[static_cast<size_t>(index)];
}

const std::vector<double>* QVXSourceData::GetChannelData(CHANNEL_ID channel) const
{
    const QVXChannelData* entry = FindChannel(channel);
    return entry ? &entry->values : nullptr;
}

// Gives the value as it would come back after a save and a load. With multiplier 1000 at 16 bits,
// 1.2345 becomes 1.234, and 40.0 becomes 32.767 because it is clamped. Channels that are not
// stored lose nothing, so their values are returned unchanged, as they are for an invalid index.
double QVXSourceData::AsStored(int16_t channelIndex, double value) const
{
    if (channelIndex < 0 || channelIndex >= GetChannelCount())
        return value;
    const QVXChannelData& channel = Channels()[static_cast<size_t>(channelIndex)];
    if (!channel.store)
        return value;
    bool clamped = false;
    return EncodeSample(value, channel.multiplier, channel.width, clamped) /
           EffectiveMultiplier(channel.multiplier);
}

// With multiplier 1000 a 16-bit channel reaches 32.767. Infinity means that no sample width limits
// the channel, either because it is not stored or because it does not exist.
double QVXSourceData::GetLargestStoredValue(CHANNEL_ID channel) const
{
    const QVXChannelData* entry = FindChannel(channel);
    if (entry == nullptr || !entry->store)
        return std::numeric_limits<double>::infinity();
    const double highest = entry->width == SAMPLE_WIDTH_32 ? std::numeric_limits<int32_t>::max()
                                                           : std::numeric_limits<int16_t>::max();
    return highest / std::fabs(EffectiveMultiplier(entry->multiplier));
}

void QVXSourceData::GetChannelIDs(std::vector<CHANNEL_ID>& ids) const
{
    // Appends to what ids already holds. The order is that of the table, and so also that of the
    // values in a trace point.
    for (const QVXChannelData& channel : Channels())
        ids.push_back(channel.channelId);
}

// Returns 0.0 for an unknown channel, without a report, and for an index outside the trace, with
// one. A caller that must tell this from a measured 0.0 has to check first.
double QVXSourceData::GetValue(CHANNEL_ID channel, int index) const
{
    const QVXChannelData* entry = FindChannel(channel);
    if (entry == nullptr)
        return 0.0;
    if (index < 0 || index >= m_tracePointCount)
    {
        QVX_REPORT("Invalid trace point index: %d.", index);
        return 0.0;
    }
    return entry->values[static_cast<size_t>(index)];
}

bool QVXSourceData::SetValue(CHANNEL_ID channel, int index, double value)
{
    const int16_t entry = GetChannelIndex(channel);
    if (entry < 0)
        return false;
    if (index < 0 || index >= m_tracePointCount)
    {
        QVX_REPORT("Invalid trace point index: %d.", index);
        return false;
    }
    // Only this one value changes. CompleteTracePoint is not run, so channels computed from it
    // keep what they had.
    EditChannels()[static_cast<size_t>(entry)].values[static_cast<size_t>(index)] = value;
    SetModified(true);
    return true;
}

bool QVXSourceData::SetPointSelected(bool select, int16_t index)
{
    if (index < 0 || index >= m_tracePointCount)
    {
        QVX_REPORT("Invalid trace point index: %d.", index);
        return false;
    }
    // The selection is sorted by trace index and free of duplicates. The binary search finds both
    // whether the point is there and where it must be inserted to keep that order.
    const auto position = std::lower_bound(m_selectedPoints.begin(), m_selectedPoints.end(), index);
    const bool present = position != m_selectedPoints.end() && *position == index;
    if (select)
    {
        // Selecting a point a second time returns false and does not mark the object as modified.
        if (present)
            return false;
        m_selectedPoints.insert(position, index);
    }
    else if (present)
    {
        m_selectedPoints.erase(position);
    }
    SetModified(true);
    return true;
}

// The argument is a position within the selection, and the result is an index into the trace. With
// points 4 and 9 selected, position 1 gives 9.
int16_t QVXSourceData::GetSelectedPoint(int selectedIndex) const
{
    if (selectedIndex < 0 || selectedIndex >= GetSelectedPointCount())
    {
        QVX_REPORT("Invalid selected point index: %d.", selectedIndex);
        return -1;
    }
    return m_selectedPoints[static_cast<size_t>(selectedIndex)];
}

bool QVXSourceData::GetSelectedPointValues(int16_t selectedIndex, std::vector<double>& values) const
{
    if (selectedIndex < 0 || selectedIndex >= GetSelectedPointCount())
    {
        QVX_REPORT("Invalid selected point index: %d.", selectedIndex);
        return false;
    }
    const int16_t trace = m_selectedPoints[static_cast<size_t>(selectedIndex)];
    if (trace < 0 || trace >= m_tracePointCount)
    {
        QVX_REPORT("Invalid trace point index: %d.", trace);
        return false;
    }
    // The vector only ever grows. If the caller passes a longer one, the entries beyond the
    // channel count keep their contents.
    if (values.size() < Channels().size())
        values.resize(Channels().size(), 0.0);
    for (size_t channel = 0; channel < Channels().size(); ++channel)
        values[channel] = Channels()[channel].values[static_cast<size_t>(trace)];
    return true;
}

int QVXSourceData::GetSelectedChannelValues(CHANNEL_ID channel, std::vector<double>& values) const
{
    values.clear();
    const QVXChannelData* entry = FindChannel(channel);
    if (entry == nullptr)
    {
        QVX_REPORT("Invalid channel index: %d.", -1);
        return 0;
    }
    for (int16_t trace : m_selectedPoints)
        values.push_back(entry->values[static_cast<size_t>(trace)]);
    return static_cast<int>(values.size());
}

double QVXSourceData::GetValueAtSelectedPoint(CHANNEL_ID channel, int selectedIndex) const
{
    const int16_t trace = GetSelectedPoint(selectedIndex);
    // GetSelectedPoint has already reported the bad position, so stopping here avoids a second
    // report from GetValue.
    if (trace < 0)
        return 0.0;
    return GetValue(channel, trace);
}

// Searches first to last, both included. Options: 0 first equal, 1 nearest, 2 smallest, 3 largest,
// 4 first below, 5 first at or below, 6 first above, 7 first at or above, 8 last below, 9 last at
// or below, 10 last at or above, 11 last above. For the values 1, 3, 5, 3 and the search value 3,
// option 6 gives 2, option 7 gives 1, option 10 gives 3 and option 11 gives 2.
int16_t QVXSourceData::FindInChannel(int16_t first, int16_t last, const std::vector<double>& values,
                                     double value, int option)
{
    if (option < 0 || option > 11)
    {
        QVX_REPORT("Invalid find option: %d.", option);
        return -1;
    }
    // The range is cut to the values that exist, so callers may pass bounds outside them.
    const int from = std::max<int>(first, 0);
    const int to = std::min<int>(last, static_cast<int>(values.size()) - 1);
    // For an empty range the smallest and largest searches answer 0, not -1. A result of 0 from
    // them does not prove that there is a point, so callers check the count first.
    if (to < from)
        return option == 2 || option == 3 ? 0 : -1;

    auto at = [&values](int index) { return values[static_cast<size_t>(index)]; };
    auto forward = [&](auto qualifies) -> int16_t
    {
        for (int index = from; index <= to; ++index)
        {
            if (qualifies(at(index)))
                return static_cast<int16_t>(index);
        }
        return -1;
    };
    auto backward = [&](auto qualifies) -> int16_t
    {
        for (int index = to; index >= from; --index)
        {
            if (qualifies(at(index)))
                return static_cast<int16_t>(index);
        }
        return -1;
    };

    switch (option)
    {
    case 0:
        return forward([value](double candidate) { return candidate == value; });
    case 1:
    {
        int16_t nearest = -1;
        double nearestDistance = NO_POINT_VALUE;
        for (int index = from; index <= to; ++index)
        {
            const double distance = std::fabs(at(index) - value);
            // The strict comparison keeps the earliest of several equally near values; the
            // searches for the smallest and the largest value do the same.
            if (distance < nearestDistance)
            {
                nearestDistance = distance;
                nearest = static_cast<int16_t>(index);
            }
        }
        return nearest;
    }
    case 2:
    {
        int16_t smallest = 0;
        double smallestValue = DBL_MAX;
        for (int index = from; index <= to; ++index)
        {
            if (at(index) < smallestValue)
            {
                smallestValue = at(index);
                smallest = static_cast<int16_t>(index);
            }
        }
        return smallest;
    }
    case 3:
    {
        int16_t largest = 0;
        double largestValue = -DBL_MAX;
        for (int index = from; index <= to; ++index)
        {
            if (at(index) > largestValue)
            {
                largestValue = at(index);
                largest = static_cast<int16_t>(index);
            }
        }
        return largest;
    }
    case 4:
        return forward([value](double candidate) { return candidate < value; });
    case 5:
        return forward([value](double candidate) { return candidate <= value; });
    case 6:
        return forward([value](double candidate) { return candidate > value; });
    case 7:
        return forward([value](double candidate) { return candidate >= value; });
    case 8:
        return backward([value](double candidate) { return candidate < value; });
    case 9:
        return backward([value](double candidate) { return candidate <= value; });
    case 10:
        return backward([value](double candidate) { return candidate >= value; });
    default:
        return backward([value](double candidate) { return candidate > value; });
    }
}

int16_t QVXSourceData::FindPointInRange(int16_t first, int16_t last, CHANNEL_ID channel, double value,
                                        int option) const
{
    const QVXChannelData* entry = FindChannel(channel);
    if (entry == nullptr)
        return -1;
    return FindInChannel(first, last, entry->values, value, option);
}

int16_t QVXSourceData::FindPoint(CHANNEL_ID channel, double value, int option) const
{
    // An empty trace makes the last index -1, which FindInChannel treats as an empty range.
    return FindPointInRange(0, static_cast<int16_t>(m_tracePointCount - 1), channel, value, option);
}

// Searches only the selected points. The result is a position within the selection, not a trace
// index; GetSelectedPoint converts it. Without a selection it is -1 for every option, the smallest
// and largest included.
int16_t QVXSourceData::FindSelectedPoint(CHANNEL_ID channel, double value, int option) const
{
    const QVXChannelData* entry = FindChannel(channel);
    if (m_selectedPoints.empty() || entry == nullptr)
        return -1;
    std::vector<double> selectedValues;
    for (int16_t trace : m_selectedPoints)
        selectedValues.push_back(entry->values[static_cast<size_t>(trace)]);
    return FindInChannel(0, static_cast<int16_t>(selectedValues.size() - 1), selectedValues, value, option);
}

double QVXSourceData::GetValueAtFoundPoint(CHANNEL_ID channel, int option, int& index) const
{
    // The search value is fixed at 0.0, so for options other than smallest and largest the
    // comparison is with zero. If nothing is found, index is -1 and GetValue reports it and gives
    // 0.0.
    index = FindPoint(channel, 0.0, option);
    return GetValue(channel, index);
}

// Walks from start and follows the extreme until a value has come back from it by more than the
// tolerance. For a peak with tolerance 0.2, the values 1.0, 1.5, 1.4, 1.6, 1.3, 2.0 give index 3:
// 1.4 is within the tolerance, 1.3 ends the walk, and 2.0 is not reached. The result is start
// itself if nothing beyond it is more extreme.
int QVXSourceData::FindLocalExtreme(CHANNEL_ID channel, int start, double tolerance, bool forward,
                                    bool peak) const
{
    const QVXChannelData* entry = FindChannel(channel);
    if (entry == nullptr || start < 0 || start >= m_tracePointCount)
        return -1;
    const std::vector<double>& values = entry->values;
    int best = start;
    double level = values[static_cast<size_t>(start)];
    // How far a value has come back from the level.
    auto retreat = [peak, &level](double value) { return peak ? level - value : value - level; };
    if (forward)
    {
        for (int index = start + 1; index < m_tracePointCount; ++index)
        {
            const double value = values[static_cast<size_t>(index)];
            // Strict, so going forward the first of several equal values stays the extreme, the
            // same one the backward walk settles on.
            if (peak ? value > level : value < level)
            {
                level = value;
                best = index;
            }
            else if (retreat(value) > tolerance)
            {
                break;
            }
        }
    }
    else
    {
        // Backward, equal values move the extreme to the earliest of them.
        for (int index = start - 1; index >= 0; --index)
        {
            const double value = values[static_cast<size_t>(index)];
            if (peak ? value >= level : value <= level)
            {
                level = value;
                best = index;
            }
            else if (retreat(value) > tolerance)
            {
                break;
            }
        }
    }
    return best;
}

int QVXSourceData::FindLocalPeak(CHANNEL_ID channel, int start, double tolerance, bool forward) const
{
    return FindLocalExtreme(channel, start, tolerance, forward, true);
}

int QVXSourceData::FindLocalMinimum(CHANNEL_ID channel, int start, double tolerance, bool forward) const
{
    return FindLocalExtreme(channel, start, tolerance, forward, false);
}

// Collects alternating extremes as pairs and returns the number of pairs, half the length of
// indexes. Each search starts from the extreme found before it. A half pair at the end is dropped,
// so the entries can be read two at a time.
int QVXSourceData::FindPeaksAndValleys(CHANNEL_ID channel, int start, double tolerance, bool forward,
                                       bool peakFirst, std::vector<int>& indexes) const
{
    indexes.clear();
    const int last = m_tracePointCount - 1;
    int from = start;
    for (;;)
    {
        const int firstFound = peakFirst ? FindLocalPeak(channel, from, tolerance, forward)
                                         : FindLocalMinimum(channel, from, tolerance, forward);
        // An extreme at the first or last point may only be where the trace was cut, so it does
        // not count. A result equal to the starting point means no progress, and stopping there
        // keeps the loop from running forever. An unknown channel gives -1 and ends here too.
        if (firstFound < 1 || firstFound == from || firstFound >= last)
            break;
        const int secondFound = peakFirst ? FindLocalMinimum(channel, firstFound, tolerance, forward)
                                          : FindLocalPeak(channel, firstFound, tolerance, forward);
        if (secondFound < 1 || secondFound == firstFound || secondFound >= last)
            break;
        indexes.push_back(firstFound);
        indexes.push_back(secondFound);
        from = secondFound;
    }
    return static_cast<int>(indexes.size() / 2);
}

// Trapezoidal area of y over x between two trace indexes, both included. For x 0, 1, 3 and y 2, 4,
// 4 it is 3 + 8 = 11. Stretches where x decreases count with the opposite sign. Arguments it
// cannot use give -1.0.
double QVXSourceData::IntegrateChannel(CHANNEL_ID x, CHANNEL_ID y, int16_t start, int16_t end) const
{
    const QVXChannelData* xEntry = FindChannel(x);
    const QVXChannelData* yEntry = FindChannel(y);
    if (xEntry == nullptr || yEntry == nullptr || start >= end || start < 0 || end >= m_tracePointCount)
        return -1.0;
    double sum = 0.0;
    for (size_t index = static_cast<size_t>(start); index < static_cast<size_t>(end); ++index)
    {
        sum += (yEntry->values[index] + yEntry->values[index + 1]) * 0.5 *
               (xEntry->values[index + 1] - xEntry->values[index]);
    }
    return sum;
}

bool QVXSourceData::FitLine(CHANNEL_ID x, CHANNEL_ID y, double from, double to, double& slope,
                            double& product, double& intercept) const
{
    const QVXChannelData* xEntry = FindChannel(x);
    const QVXChannelData* yEntry = FindChannel(y);
    if (xEntry == nullptr || yEntry == nullptr)
        return false;
    // The fit uses the points strictly between from and to: it starts at the first x above from
    // and ends just before the first x at or above to. For x 0, 1, 2, 3, 4 with limits 0 and 4
    // these are the indexes 1 to 3. The trace has to reach to, otherwise the end is not found and
    // the fit is refused.
    const int first = FindPoint(x, from, 6);
    int last = FindPoint(x, to, 7);
    if (last > 0)
        --last;
    // A from above to can leave the start unfound while the end is found.
    if (last - first < 1 || first < 0)
    {
        slope = product = intercept = 0.0;
        return false;
    }
    double sumX = 0.0;
    double sumY = 0.0;
    double sumXY = 0.0;
    double sumXX = 0.0;
    for (int index = first; index <= last; ++index)
    {
        const double xValue = xEntry->values[static_cast<size_t>(index)];
        const double yValue = yEntry->values[static_cast<size_t>(index)];
        sumX += xValue;
        sumY += yValue;
        sumXY += xValue * yValue;
        sumXX += xValue * xValue;
    }
    // Ordinary least squares, solved for the intercept first. The points (1, 3), (2, 5), (3, 7)
    // give the sums 6, 15, 34 and 14, an intercept of 1, a slope of 2 and a product of -2.
    const double count = last - first + 1;
    const double denominator = count - sumX * sumX / sumXX;
    // The denominator is 0 when all x are equal, since no single line fits then. If all x are 0,
    // the division above has already given NaN, which does not equal 0.0, so sumXX is tested as
    // well.
    if (denominator == 0.0 || sumXX == 0.0)
    {
        slope = product = intercept = 0.0;
        return false;
    }
    intercept = (sumY - sumXY / sumXX * sumX) / denominator;
    slope = (sumXY - sumX * intercept) / sumXX;
    product = -(slope * intercept);
    return true;
}

// Slides a time window over the range and looks in each for the highest or lowest value that all
// values of the window stay close to, then returns the trace index of the best one. A short spike
// is passed over, because its neighbours lie too far from it. The window is in the units of the
// Time channel, which must exist.
int16_t QVXSourceData::FindSustainedLevel(int16_t start, int16_t end, double window, CHANNEL_ID channel,
                                          double tolerance, bool highest) const
{
    const QVXChannelData* entry = FindChannel(channel);
    const QVXChannelData* time = FindChannel(CHAN_Time);
    if (entry == nullptr || time == nullptr || start < 0 || start >= m_tracePointCount || end < 0 ||
        end >= m_tracePointCount || end < start)
        return -1;
    const std::vector<double>& values = entry->values;
    const std::vector<double>& times = time->values;
    if (times[static_cast<size_t>(end)] < times[static_cast<size_t>(start)] + window)
        return -1;

    std::vector<double> levels;
    std::vector<int16_t> levelIndexes;
    for (int from = start; from <= end; ++from)
    {
        // The window ends at the first point that is at least window later. If there is none
        // before end, the search gives -1 and the loop stops, as later starting points have even
        // less time left.
        const int to = FindPointInRange(static_cast<int16_t>(from), end, CHAN_Time,
                                        times[static_cast<size_t>(from)] + window, 7);
        if (to > end || to < from)
            break;
        levels.push_back(0.0);
        levelIndexes.push_back(0);
        const auto windowBegin = values.begin() + from;
        const auto windowEnd = values.begin() + to + 1;
        // If the lowest and the highest value of the window are within the tolerance of a
        // candidate, so are all the others, so two comparisons replace a pass over the window for
        // each candidate.
        const double windowLowest = *std::min_element(windowBegin, windowEnd);
        const double windowHighest = *std::max_element(windowBegin, windowEnd);
        double level = values[static_cast<size_t>(from)];
        for (int index = from; index <= to; ++index)
        {
            const double candidate = values[static_cast<size_t>(index)];
            // For the values 5.0, 5.1, 5.2 with tolerance 0.15 and highest set, 5.0 fails because
            // 5.2 is too far away, 5.1 qualifies, and 5.2 fails because of 5.0. The window's level
            // is 5.1.
            if (highest ? candidate < level : candidate > level)
                continue;
            // Every value of the window lies within the tolerance of it.
            if (windowLowest >= candidate - tolerance && windowHighest <= candidate + tolerance)
            {
                level = candidate;
                levels.back() = candidate;
                levelIndexes.back() = static_cast<int16_t>(index);
            }
        }
    }

    int16_t found = -1;
    double bestLevel = highest ? -NO_POINT_VALUE : NO_POINT_VALUE;
    for (size_t entryIndex = 0; entryIndex < levels.size(); ++entryIndex)
    {
        // The strict comparison lets the earliest window win among equal levels.
        if (highest ? levels[entryIndex] > bestLevel : levels[entryIndex] < bestLevel)
        {
            bestLevel = levels[entryIndex];
            found = levelIndexes[entryIndex];
        }
    }
    return found;
}

int16_t QVXSourceData::FindSustainedMax(int16_t start, int16_t end, double window, CHANNEL_ID channel,
                                        double tolerance) const
{
    return FindSustainedLevel(start, end, window, channel, tolerance, true);
}

int16_t QVXSourceData::FindSustainedMin(int16_t start, int16_t end, double window, CHANNEL_ID channel,
                                        double tolerance) const
{
    return FindSustainedLevel(start, end, window, channel, tolerance, false);
}

// Looks up a channel in a loose point, without the table. The two vectors run in parallel, and ids
// in the order of GetChannelIDs fit a point as AddTracePoint takes it. NO_POINT_VALUE is returned
// when the channel is not listed or the point is too short to hold it.
double QVXSourceData::LookupPointValue(CHANNEL_ID channel, const std::vector<double>& values,
                                       const std::vector<CHANNEL_ID>& ids)
{
    for (size_t position = 0; position < ids.size(); ++position)
    {
        if (ids[position] == channel)
            return position < values.size() ? values[position] : NO_POINT_VALUE;
    }
    return NO_POINT_VALUE;
}
