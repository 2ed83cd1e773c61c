/*
 * Records an occlusion-pressure trace and finds its breaths while the points arrive. Each point is
 * first appended by the base class and then examined by the row detector, which reads it back from
 * this object by index. The occlusion window is kept apart from the rows and is all that the
 * test-specific block carries.
 */
#include "QVXP100SourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cfloat>

QVXP100SourceData::QVXP100SourceData()
{
    QVXP100SourceData::Clear();
}

void QVXP100SourceData::Clear()
{
    QVXSourceData::Clear();
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_mouthPressureChannelIndex = AddChannel(CHAN_MouthPr, 1000, true, SAMPLE_WIDTH_16);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
    m_occlusionStart = 0;
    m_occlusionEnd = 0;
    m_volumeOffset = 0.0;
    m_reserved1 = 0;
    m_reserved2 = 0;
    // A hysteresis set earlier is lost here, so a different value has to be set after Clear and
    // before the points it should apply to are added.
    m_hysteresis = DEFAULT_HYSTERESIS;
    m_rows.Reset();
}

int16_t QVXP100SourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index >= 0)
        m_rows.Examine(*this, index, CHAN_MouthPr, 0, m_hysteresis);
    return index;
}

//   offset 0  int16  occlusion start
//          2  int16  occlusion end
bool QVXP100SourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid P100 source data size.\nnSize: %d\nTest Specific Data Size: %d.", length,
                   static_cast<int>(TEST_SPECIFIC_DATA_SIZE));
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    // Both words are read into locals first, so a failed read leaves the previous window whole.
    int16_t occlusionStart = 0;
    int16_t occlusionEnd = 0;
    if (!reader.ReadInt16(occlusionStart) || !reader.ReadInt16(occlusionEnd))
        return false;
    m_occlusionStart = occlusionStart;
    m_occlusionEnd = occlusionEnd;
    return true;
}

void QVXP100SourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    block.WriteInt16(m_occlusionStart);
    block.WriteInt16(m_occlusionEnd);
}

int16_t QVXP100SourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

double QVXP100SourceData::OffsetChannelByMinimum(CHANNEL_ID channel)
{
    // Shifts add up over repeated calls: 0.25 followed by 0.5 leaves an offset of 0.75.
    const double shift = QVXSourceData::OffsetChannelByMinimum(channel);
    // A trace without points has nothing to shift.
    if (GetTracePointCount() > 0)
        m_volumeOffset += shift;
    return shift;
}

double QVXP100SourceData::GetPeakVolume(int i) const
{
    // The lowest double for a missing peak cannot win a search for the largest one;
    // GetTroughVolume mirrors this with the highest.
    return m_rows.PeakValue(i, &P100_BREATH::volume, -DBL_MAX);
}

double QVXP100SourceData::GetPeakTime(int i) const
{
    return m_rows.PeakValue(i, &P100_BREATH::time, -DBL_MAX);
}

double QVXP100SourceData::GetTroughVolume(int i) const
{
    return m_rows.TroughValue(i, &P100_BREATH::volume, DBL_MAX);
}

int QVXP100SourceData::GetPeakTraceIndex(int i) const
{
    return i >= 0 && i < m_rows.PeakCount() ? m_rows.Peaks()[static_cast<size_t>(i)].traceIndex : -1;
}
