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
    m_peakCount = 0;
    m_troughCount = 0;
    m_reserved1 = 0;
    m_reserved2 = 0;
    m_hysteresis = DEFAULT_HYSTERESIS;
    m_peaks.assign(MAX_BREATH_ROWS, P100_BREATH());
    m_troughs.assign(MAX_BREATH_ROWS, P100_BREATH());
    m_detector = QVXBreathExtremaDetector();
}

int16_t QVXP100SourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index >= 0)
        DetectBreath(index);
    return index;
}

// A row keeps the values of the extreme and the index of the point that
// confirmed it; rows beyond the table's size are dropped.
void QVXP100SourceData::DetectBreath(int index)
{
    QVXBreathExtremaDetector::Sample sample;
    sample.index = index;
    sample.time = GetValue(CHAN_Time, index);
    sample.volume = GetValue(CHAN_Volume, index);
    sample.pressure = GetValue(CHAN_MouthPr, index);
    sample.flow = GetValue(CHAN_Flow, index);
    if (index == 0)
    {
        m_detector.Restart(sample);
        return;
    }
    const QVXBreathExtremaDetector::Event event = m_detector.Examine(sample, m_hysteresis, m_hysteresis);
    const bool peak = event == QVXBreathExtremaDetector::Event::Peak;
    if (!peak && event != QVXBreathExtremaDetector::Event::Trough)
        return;
    std::vector<P100_BREATH>& table = peak ? m_peaks : m_troughs;
    int32_t& count = peak ? m_peakCount : m_troughCount;
    if (count >= MAX_BREATH_ROWS)
        return;
    const QVXBreathExtremaDetector::Sample& extreme = m_detector.ConfirmedExtreme();
    table[static_cast<size_t>(count++)] = {static_cast<int16_t>(index), extreme.time, extreme.volume,
                                           extreme.pressure, extreme.flow};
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
    const double shift = QVXSourceData::OffsetChannelByMinimum(channel);
    // A trace without points has nothing to shift.
    if (GetTracePointCount() > 0)
        m_volumeOffset += shift;
    return shift;
}

double QVXP100SourceData::GetPeakVolume(int i) const
{
    return i >= 0 && i < m_peakCount ? m_peaks[static_cast<size_t>(i)].volume : -DBL_MAX;
}

double QVXP100SourceData::GetPeakTime(int i) const
{
    return i >= 0 && i < m_peakCount ? m_peaks[static_cast<size_t>(i)].time : -DBL_MAX;
}

double QVXP100SourceData::GetTroughVolume(int i) const
{
    return i >= 0 && i < m_troughCount ? m_troughs[static_cast<size_t>(i)].volume : DBL_MAX;
}

int QVXP100SourceData::GetPeakTraceIndex(int i) const
{
    return i >= 0 && i < m_peakCount ? m_peaks[static_cast<size_t>(i)].traceIndex : -1;
}
