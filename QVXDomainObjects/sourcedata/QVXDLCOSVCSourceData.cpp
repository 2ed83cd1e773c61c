/*
 * Stores a slow-vital-capacity trace together with manoeuvre marks, which travel as 16-bit words
 * in the blob's test-specific block. Reading tells the layout from the block's length, while
 * writing follows m_layout, so the two need not agree. A mark volume that the block lacks carries
 * a sentinel until FromBlob has the trace and looks it up by the mark's time. Reader and writer go
 * through the words in the same order and must change together.
 */
#include "QVXDLCOSVCSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
constexpr double HUNDREDTHS = 100.0;
constexpr double THOUSANDTHS = 1000.0;
// Marks are truncated into their words; this much of a unit away from zero
// first keeps a mark that is a whole number of units (1.23 computed as
// 122.999... hundredths) from losing one on every store.
constexpr double WORD_ROUNDING = 1e-6;
// The volume of a mark the block did not carry, until the trace gives it.
constexpr double VOLUME_NOT_READ = -DBL_MAX;
constexpr int FIRST_AT_OR_ABOVE = 7;

int16_t EncodeWord(double value, double scale, bool& clamped)
{
    const double scaled = value * scale;
    const double truncated = std::trunc(scaled + (scaled >= 0.0 ? WORD_ROUNDING : -WORD_ROUNDING));
    // NaN fails both range comparisons below, so it has to be caught before the cast, whose result
    // would be undefined.
    if (std::isnan(truncated))
    {
        clamped = true;
        return 0;
    }
    if (truncated > std::numeric_limits<int16_t>::max() || truncated < std::numeric_limits<int16_t>::min())
    {
        clamped = true;
        return truncated > 0.0 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int16_t>::min();
    }
    return static_cast<int16_t>(truncated);
}

// Bytes of a layout at two per word; 0 marks an unknown layout, which the writer relies on to
// refuse it.
int16_t BlockSize(int32_t layout)
{
    switch (layout)
    {
    case QVXDLCOSVCSourceData::LAYOUT_CURRENT:
        return 16;
    case QVXDLCOSVCSourceData::LAYOUT_NO_MARK_VOLUMES:
        return 12;
    case QVXDLCOSVCSourceData::LAYOUT_TIMES_ONLY:
        return 8;
    default:
        return 0;
    }
}
} // namespace

QVXDLCOSVCSourceData::QVXDLCOSVCSourceData()
{
    QVXDLCOSVCSourceData::Clear();
}

QVXDLCOSVCSourceData::QVXDLCOSVCSourceData(const QVXDLCOSVCSourceData& other) : QVXSVCSourceData(other)
{
    *this = other;
}

QVXDLCOSVCSourceData& QVXDLCOSVCSourceData::operator=(const QVXDLCOSVCSourceData& other)
{
    if (this == &other)
        return *this;
    QVXSVCSourceData::operator=(other);
    // m_layout is not assigned: a new copy has LAYOUT_CURRENT from its initialiser, and an
    // existing object keeps the layout it had.
    m_mark1 = other.m_mark1;
    m_mark2 = other.m_mark2;
    m_mark3Time = other.m_mark3Time;
    m_mark3Volume = other.m_mark3Volume;
    m_mark4Time = other.m_mark4Time;
    m_mark4Volume = other.m_mark4Volume;
    m_mark5 = other.m_mark5;
    m_mark5Volume = other.m_mark5Volume;
    m_inspiratoryCapacity = other.m_inspiratoryCapacity;
    return *this;
}

void QVXDLCOSVCSourceData::Clear()
{
    QVXSVCSourceData::Clear();
    m_mark1 = 0.0;
    m_mark2 = 0.0;
    m_mark3Time = 0.0;
    m_mark3Volume = 0.0;
    m_mark4Time = 0.0;
    m_mark4Volume = 0.0;
    m_mark5 = 0.0;
    m_mark5Volume = 0.0;
    m_layout = LAYOUT_CURRENT;
    m_inspiratoryCapacity = 0.0;
}

void QVXDLCOSVCSourceData::FromBlob(const QVXBlobData& blob)
{
    // The trace must be loaded before a time can be looked up in it. The exact comparisons hold
    // because the sentinel is assigned, never computed, and a stored word reaches no lower than
    // -32.768.
    QVXSVCSourceData::FromBlob(blob);
    if (m_mark3Volume == VOLUME_NOT_READ)
        m_mark3Volume = VolumeAtTime(m_mark3Time);
    if (m_mark4Volume == VOLUME_NOT_READ)
        m_mark4Volume = VolumeAtTime(m_mark4Time);
}

double QVXDLCOSVCSourceData::VolumeAtTime(double seconds) const
{
    const int16_t index = FindPoint(CHAN_Time, seconds, FIRST_AT_OR_ABOVE);
    return index >= 0 ? GetValue(CHAN_Volume, index) : 0.0;
}

bool QVXDLCOSVCSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    m_mark1 = 0.0;
    m_mark2 = 0.0;
    m_mark3Time = 0.0;
    m_mark4Time = 0.0;
    m_mark5 = 0.0;
    m_mark5Volume = 0.0;
    m_mark3Volume = VOLUME_NOT_READ;
    m_mark4Volume = VOLUME_NOT_READ;

    const bool current = length == BlockSize(LAYOUT_CURRENT);
    const bool noMarkVolumes = length == BlockSize(LAYOUT_NO_MARK_VOLUMES);
    if ((!current && !noMarkVolumes && length != BlockSize(LAYOUT_TIMES_ONLY)) || block == nullptr)
    {
        QVX_REPORT("Invalid DLCOSVC Source Data size.\nnSize: %d\nOldSize: %d\n TestSpecificSize: %d.",
                   length, BlockSize(LAYOUT_TIMES_ONLY), GetTestSpecificDataSize());
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    auto read = [&reader](double scale)
    {
        int16_t word = 0;
        reader.ReadInt16(word);
        return word / scale;
    };
    // The full word order is mark 1, mark 2, time 3, volume 3, time 4, volume 4, mark 5, volume 5;
    // the shorter layouts leave words out without reordering the rest.
    m_mark1 = read(HUNDREDTHS);
    m_mark2 = read(HUNDREDTHS);
    m_mark3Time = read(HUNDREDTHS);
    if (current)
        m_mark3Volume = read(THOUSANDTHS);
    m_mark4Time = read(HUNDREDTHS);
    if (current)
        m_mark4Volume = read(THOUSANDTHS);
    if (current || noMarkVolumes)
    {
        m_mark5 = read(HUNDREDTHS);
        m_mark5Volume = read(THOUSANDTHS);
    }
    return true;
}

void QVXDLCOSVCSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    if (BlockSize(m_layout) == 0)
    {
        QVX_REPORT("Invalid DLCOSVC test specific data type: %d.", m_layout);
        return;
    }
    // One flag for all the words, so several clamped marks give a single report.
    bool clamped = false;
    auto write = [&block, &clamped](double value, double scale)
    { block.WriteInt16(EncodeWord(value, scale, clamped)); };
    write(m_mark1, HUNDREDTHS);
    write(m_mark2, HUNDREDTHS);
    write(m_mark3Time, HUNDREDTHS);
    if (m_layout == LAYOUT_CURRENT)
        write(m_mark3Volume, THOUSANDTHS);
    write(m_mark4Time, HUNDREDTHS);
    if (m_layout == LAYOUT_CURRENT)
        write(m_mark4Volume, THOUSANDTHS);
    if (m_layout != LAYOUT_TIMES_ONLY)
    {
        write(m_mark5, HUNDREDTHS);
        write(m_mark5Volume, THOUSANDTHS);
    }
    if (clamped)
        QVX_REPORT("A DLCO manoeuvre mark does not fit the source data and was stored clamped.");
}

int16_t QVXDLCOSVCSourceData::GetTestSpecificDataSize() const
{
    const int16_t size = BlockSize(m_layout);
    if (size == 0)
        QVX_REPORT("Invalid DLCOSVC test specific test type: %d.", m_layout);
    return size;
}
