/*
 * Packs device I/O events and sample records into flat byte vectors and takes them apart again.
 * Each Build method starts its output afresh and writes the fields in the order of the table above
 * it, and the matching Parse method reads them at the same offsets, so a layout change has to be
 * made in both, together with the header-size constant. Nothing is kept between calls. A reader
 * can look at the kind first and then pick the parser.
 */
#include "QVXVKTRKRPIOEventBlock.h"

#include "QVXAssert.h"
#include "QVXBytePacking.h"

namespace
{
constexpr size_t IO_EVENT_HEADER_SIZE = 11;
// Seven is the fixed part on both sides of the values: six bytes ahead of them and the extra-byte
// count behind them.
constexpr size_t SAMPLES_HEADER_SIZE = 7;
constexpr size_t MAX_EXTRA_BYTES = 255;

void AppendInt(std::vector<uint8_t>& data, int value, int width)
{
    // Four bytes is the widest field, so width must not exceed 4.
    uint8_t field[4];
    PackInt(value, field, width, true);
    data.insert(data.end(), field, field + width);
}

// The 16-bit counts are read unsigned, so every record that can be built
// can be read back.
int ReadUInt16(const std::vector<uint8_t>& data, size_t offset)
{
    return UnpackInt(&data[offset], 2, true) & 0xFFFF;
}
} // namespace

QVXVKTRKRPIOEventBlock::~QVXVKTRKRPIOEventBlock() = default;

// offset size
//  0     1    device index
//  1     1    kind 1
//  2     4    time stamp (ms)
//  6     3    event bytes
//  9     2    n
// 11     n    bytes exchanged
void QVXVKTRKRPIOEventBlock::BuildIOEvent(std::vector<uint8_t>& data, int deviceIndex, int32_t timeStamp,
                                          uint8_t event1, uint8_t event2, uint8_t event3,
                                          const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > 65535)
        QVX_REPORT("Invalid data length!");
    // The masked count goes into both the field and the copy, so the two agree even for oversized
    // input: 65537 bytes give a count of 1 and one byte copied.
    size_t count = bytes.size() & 0xFFFFu;
    // data is emptied before bytes is read, so the two must be different vectors.
    data.clear();
    data.reserve(IO_EVENT_HEADER_SIZE + count);
    data.push_back(uint8_t(deviceIndex));
    data.push_back(IO_EVENT_KIND);
    AppendInt(data, timeStamp, 4);
    data.push_back(event1);
    data.push_back(event2);
    data.push_back(event3);
    AppendInt(data, int(count), 2);
    data.insert(data.end(), bytes.begin(), bytes.begin() + long(count));
}

bool QVXVKTRKRPIOEventBlock::ParseIOEvent(const std::vector<uint8_t>& data, int& deviceIndex,
                                          int32_t& timeStamp, uint8_t& event1, uint8_t& event2,
                                          uint8_t& event3, std::vector<uint8_t>& bytes)
{
    // The outputs are cleared first, so a rejected record leaves zeros and an empty vector, not
    // values from an earlier call.
    deviceIndex = 0;
    timeStamp = 0;
    event1 = event2 = event3 = 0;
    bytes.clear();
    if (data.size() < IO_EVENT_HEADER_SIZE || data[1] != IO_EVENT_KIND)
        return false;
    size_t count = size_t(ReadUInt16(data, 9));
    // The size has to match exactly: a count of 3 needs 14 bytes, and 13 or 15 are refused.
    if (data.size() != IO_EVENT_HEADER_SIZE + count)
        return false;
    deviceIndex = data[0];
    timeStamp = UnpackInt(&data[2], 4, true);
    event1 = data[6];
    event2 = data[7];
    event3 = data[8];
    bytes.assign(data.begin() + IO_EVENT_HEADER_SIZE, data.end());
    return true;
}

// offset  size
//  0      1    device index
//  1      1    kind 16
//  2      2    sample frequency (Hz)
//  4      2    m
//  6      8m   values, big-endian doubles
//  6+8m   1    e
//  7+8m   e    extra bytes
void QVXVKTRKRPIOEventBlock::BuildSamples(std::vector<uint8_t>& data, int deviceIndex, int sampleFrequency,
                                          const std::vector<double>& values,
                                          const std::vector<uint8_t>& extra)
{
    if (sampleFrequency < 0 || sampleFrequency > 65535)
        QVX_REPORT("Invalid sample frequency!");
    if (values.size() > 65535)
        QVX_REPORT("Too many channel values!");
    size_t count = values.size() & 0xFFFFu;
    // e is a single byte, so anything past the first 255 extra bytes is dropped without a report.
    size_t extraCount = std::min(extra.size(), MAX_EXTRA_BYTES);
    data.clear();
    data.reserve(SAMPLES_HEADER_SIZE + 8 * count + extraCount);
    data.push_back(uint8_t(deviceIndex));
    data.push_back(SAMPLES_KIND);
    AppendInt(data, sampleFrequency, 2);
    AppendInt(data, int(count), 2);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t field[8];
        PackFloat(values[i], field, true, true);
        data.insert(data.end(), field, field + 8);
    }
    data.push_back(uint8_t(extraCount));
    data.insert(data.end(), extra.begin(), extra.begin() + long(extraCount));
}

bool QVXVKTRKRPIOEventBlock::ParseSamples(const std::vector<uint8_t>& data, int& deviceIndex,
                                          int& sampleFrequency, std::vector<double>& values,
                                          std::vector<uint8_t>& extra)
{
    deviceIndex = 0;
    sampleFrequency = 0;
    values.clear();
    extra.clear();
    if (data.size() < SAMPLES_HEADER_SIZE || data[1] != SAMPLES_KIND)
        return false;
    size_t count = size_t(ReadUInt16(data, 4));
    // This bound comes first because the extra count sits behind the values: with m = 2 it is at
    // offset 22, which needs at least 23 bytes.
    if (data.size() < SAMPLES_HEADER_SIZE + 8 * count)
        return false;
    size_t extraCount = data[6 + 8 * count];
    if (data.size() != SAMPLES_HEADER_SIZE + 8 * count + extraCount)
        return false;
    deviceIndex = data[0];
    sampleFrequency = ReadUInt16(data, 2);
    values.reserve(count);
    for (size_t i = 0; i < count; ++i)
        values.push_back(UnpackFloat(&data[6 + 8 * i], true, true));
    extra.assign(data.begin() + long(SAMPLES_HEADER_SIZE + 8 * count), data.end());
    return true;
}

int QVXVKTRKRPIOEventBlock::GetDeviceIndex(const std::vector<uint8_t>& data)
{
    return data.empty() ? 0 : data[0];
}

int QVXVKTRKRPIOEventBlock::GetRecordKind(const std::vector<uint8_t>& data)
{
    // 0 is neither of the two kinds, so a record too short to have one matches no parser.
    return data.size() < 2 ? 0 : data[1];
}
