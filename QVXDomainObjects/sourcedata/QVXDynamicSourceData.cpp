#include "QVXDynamicSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <algorithm>
#include <cfloat>

QVXDynamicSourceData::QVXDynamicSourceData()
{
    QVXDynamicSourceData::Clear();
}

void QVXDynamicSourceData::Clear()
{
    QVXSourceData::Clear();
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_pressureChannelIndex = AddChannel(CHAN_EsoPr, 1000, true, SAMPLE_WIDTH_16);
    m_flowChannelIndex = AddChannel(CHAN_Flow, 1000, true, SAMPLE_WIDTH_16);
    m_windowStart = 0;
    m_windowEnd = 0;
    m_volumeOffset = 0.0;
    m_peakCount = 0;
    m_troughCount = 0;
    m_hysteresis = DEFAULT_HYSTERESIS;
    m_peaks.assign(MAX_BREATH_ROWS, DYNAMIC_BREATH());
    m_troughs.assign(MAX_BREATH_ROWS, DYNAMIC_BREATH());
    m_detector = QVXBreathExtremaDetector();
}

int16_t QVXDynamicSourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index >= 0)
        DetectBreath(index, m_windowStart);
    return index;
}

// A row keeps the values of the extreme and the index of the point that
// confirmed it.
void QVXDynamicSourceData::DetectBreath(int index, int restartIndex)
{
    QVXBreathExtremaDetector::Sample sample;
    sample.index = index;
    sample.time = GetValue(CHAN_Time, index);
    sample.volume = GetValue(CHAN_Volume, index);
    sample.pressure = GetValue(CHAN_EsoPr, index);
    sample.flow = GetValue(CHAN_Flow, index);
    if (index == restartIndex)
    {
        m_detector.Restart(sample);
        return;
    }
    const QVXBreathExtremaDetector::Event event = m_detector.Examine(sample, m_hysteresis, m_hysteresis);
    const bool peak = event == QVXBreathExtremaDetector::Event::Peak;
    if (!peak && event != QVXBreathExtremaDetector::Event::Trough)
        return;
    std::vector<DYNAMIC_BREATH>& table = peak ? m_peaks : m_troughs;
    int32_t& count = peak ? m_peakCount : m_troughCount;
    if (count >= MAX_BREATH_ROWS)
        return;
    const QVXBreathExtremaDetector::Sample& extreme = m_detector.ConfirmedExtreme();
    DYNAMIC_BREATH& row = table[static_cast<size_t>(count++)];
    row = DYNAMIC_BREATH();
    row.traceIndex = static_cast<int16_t>(index);
    row.time = extreme.time;
    row.volume = extreme.volume;
    row.pressure = extreme.pressure;
    row.flow = extreme.flow;
}

void QVXDynamicSourceData::RebuildBreathTables()
{
    m_peakCount = 0;
    m_troughCount = 0;
    m_peaks.assign(MAX_BREATH_ROWS, DYNAMIC_BREATH());
    m_troughs.assign(MAX_BREATH_ROWS, DYNAMIC_BREATH());
    // A stored window may reach past the trace; only its points inside it
    // are read, and the detector restarts at the first of them.
    const int first = std::max(m_windowStart, 0);
    const int last = std::min(m_windowEnd, GetTracePointCount() - 1);
    for (int index = first; index <= last; ++index)
        DetectBreath(index, first);

    for (int32_t row = 0; row + 1 < m_peakCount; ++row)
        FindOnset(m_peaks[static_cast<size_t>(row)], m_peaks[static_cast<size_t>(row)].traceIndex,
                  m_peaks[static_cast<size_t>(row + 1)].traceIndex, true);
    for (int32_t row = 0; row + 1 < m_troughCount; ++row)
        FindOnset(m_troughs[static_cast<size_t>(row)], m_troughs[static_cast<size_t>(row)].traceIndex,
                  m_troughs[static_cast<size_t>(row + 1)].traceIndex, false);
}

void QVXDynamicSourceData::FindOnset(DYNAMIC_BREATH& row, int first, int last, bool expiratory) const
{
    // Options of the search: first <= or first >=, else smallest or largest.
    const int16_t from = static_cast<int16_t>(first);
    const int16_t to = static_cast<int16_t>(last);
    int16_t onset =
        FindPointInRange(from, to, CHAN_Flow, expiratory ? -ONSET_FLOW : ONSET_FLOW, expiratory ? 5 : 7);
    if (onset < 0)
        onset = FindPointInRange(from, to, CHAN_Flow, 0.0, expiratory ? 2 : 3);
    if (onset < 0)
        return;
    row.onsetTime = GetValue(CHAN_Time, onset);
    row.onsetPressure = GetValue(CHAN_EsoPr, onset);
}

//   offset 0  int32   window start
//          4  int32   window end
//          8  double  volume offset
bool QVXDynamicSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid dynamic test specific size.\nnSize: %d\nTestSpecificDataSize: %d.", length,
                   static_cast<int>(TEST_SPECIFIC_DATA_SIZE));
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    int32_t windowStart = 0;
    int32_t windowEnd = 0;
    double volumeOffset = 0.0;
    if (!reader.ReadInt32(windowStart) || !reader.ReadInt32(windowEnd) || !reader.ReadDouble(volumeOffset))
        return false;
    m_windowStart = windowStart;
    m_windowEnd = windowEnd;
    m_volumeOffset = volumeOffset;
    return true;
}

void QVXDynamicSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    block.WriteInt32(m_windowStart);
    block.WriteInt32(m_windowEnd);
    block.WriteDouble(m_volumeOffset);
}

int16_t QVXDynamicSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

double QVXDynamicSourceData::OffsetChannelByMinimum(CHANNEL_ID channel)
{
    const double shift = QVXSourceData::OffsetChannelByMinimum(channel);
    // A trace without points has nothing to shift.
    if (GetTracePointCount() > 0)
        m_volumeOffset += shift;
    return shift;
}

double QVXDynamicSourceData::RowValue(const std::vector<DYNAMIC_BREATH>& table, int32_t count, int i,
                                      double DYNAMIC_BREATH::*field, double outside)
{
    if (i < 0 || i >= count)
        return outside;
    return table[static_cast<size_t>(i)].*field;
}

double QVXDynamicSourceData::GetPeakTime(int i) const
{
    return RowValue(m_peaks, m_peakCount, i, &DYNAMIC_BREATH::time, -DBL_MAX);
}

double QVXDynamicSourceData::GetPeakVolume(int i) const
{
    return RowValue(m_peaks, m_peakCount, i, &DYNAMIC_BREATH::volume, -DBL_MAX);
}

double QVXDynamicSourceData::GetPeakPressure(int i) const
{
    return RowValue(m_peaks, m_peakCount, i, &DYNAMIC_BREATH::pressure, -DBL_MAX);
}

double QVXDynamicSourceData::GetPeakOnsetTime(int i) const
{
    return RowValue(m_peaks, m_peakCount, i, &DYNAMIC_BREATH::onsetTime, DBL_MAX);
}

double QVXDynamicSourceData::GetPeakOnsetPressure(int i) const
{
    return RowValue(m_peaks, m_peakCount, i, &DYNAMIC_BREATH::onsetPressure, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughTime(int i) const
{
    return RowValue(m_troughs, m_troughCount, i, &DYNAMIC_BREATH::time, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughVolume(int i) const
{
    return RowValue(m_troughs, m_troughCount, i, &DYNAMIC_BREATH::volume, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughPressure(int i) const
{
    return RowValue(m_troughs, m_troughCount, i, &DYNAMIC_BREATH::pressure, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughOnsetTime(int i) const
{
    return RowValue(m_troughs, m_troughCount, i, &DYNAMIC_BREATH::onsetTime, DBL_MAX);
}

double QVXDynamicSourceData::GetTroughOnsetPressure(int i) const
{
    return RowValue(m_troughs, m_troughCount, i, &DYNAMIC_BREATH::onsetPressure, DBL_MAX);
}
