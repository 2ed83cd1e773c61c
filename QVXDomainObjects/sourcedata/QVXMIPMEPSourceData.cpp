/*
 * Records a maximal-pressure manoeuvre and derives from the breaths before the occlusion the lung
 * volume at which it was made. AddTracePoint collects volume peaks and troughs as points arrive,
 * and RebuildBreathRows finds them again from the finished trace. ComputeEndExpiratoryLevel
 * averages the latest peaks, and ComputePercentTLC uses that level, so they must run in this
 * order: rows, level, percentage. The occlusion start steers both the detection and the
 * percentage; 0 stands for no occlusion yet.
 */
#include "QVXMIPMEPSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cfloat>

QVXMIPMEPSourceData::QVXMIPMEPSourceData()
{
    QVXMIPMEPSourceData::Clear();
}

void QVXMIPMEPSourceData::Clear()
{
    QVXSourceData::Clear();
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_pressureChannelIndex = AddChannel(CHAN_MIPMEP, 1, true, SAMPLE_WIDTH_16);
    m_percentTLCChannelIndex = AddChannel(CHAN_TLC, 1, true, SAMPLE_WIDTH_16);
    m_occlusionStart = 0;
    m_occlusionEnd = 0;
    m_endExpiratoryLevel = 0.0;
    // Resetting the counts is enough to empty the tables; old entries stay behind them unread.
    m_peakCount = 0;
    m_troughCount = 0;
    m_hysteresis = DEFAULT_HYSTERESIS;
    m_detector = QVXBreathExtremaDetector();
}

void QVXMIPMEPSourceData::AppendRow(BreathTable& table, int32_t& count,
                                    const QVXBreathExtremaDetector::Sample& extreme)
{
    // Once the table is full, further extremes are dropped and the earliest rows are kept.
    if (count >= MAX_BREATH_ROWS)
        return;
    table[static_cast<size_t>(count++)] = {extreme.time, extreme.volume};
}

// Rows keep the time and volume of the extreme itself.
int16_t QVXMIPMEPSourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index < 0)
        return index;
    QVXBreathExtremaDetector::Sample sample;
    sample.index = index;
    sample.time = GetValue(CHAN_Time, index);
    sample.volume = GetValue(CHAN_Volume, index);
    // The first point has nothing to be compared with, so it only gives the detector its starting
    // sample.
    if (index == 0)
    {
        m_detector.Restart(sample);
        return index;
    }
    // Breathing against the occlusion is not a breath.
    if (m_occlusionStart != 0)
    {
        // Only the volume is passed on and no event is looked at, so no rows are added from here
        // on.
        m_detector.Follow(sample.volume);
        return index;
    }
    // The same hysteresis is given for both directions, so peaks and troughs need an equal swing
    // back to be confirmed.
    const QVXBreathExtremaDetector::Event event = m_detector.Examine(sample, m_hysteresis, m_hysteresis);
    if (event == QVXBreathExtremaDetector::Event::Peak)
        AppendRow(m_peaks, m_peakCount, m_detector.ConfirmedExtreme());
    else if (event == QVXBreathExtremaDetector::Event::Trough)
        AppendRow(m_troughs, m_troughCount, m_detector.ConfirmedExtreme());
    return index;
}

//   offset 0  int16   occlusion start
//          2  int16   occlusion end
//          4  4       reserved, written as zeros
//          8  double  end-expiratory level
bool QVXMIPMEPSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid Mip/Mep source data size.\nnSize: %d\nTestSpecificDataSize: %d", length,
                   static_cast<int>(TEST_SPECIFIC_DATA_SIZE));
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    int16_t occlusionStart = 0;
    int16_t occlusionEnd = 0;
    double endExpiratoryLevel = 0.0;
    // Skipping the reserved bytes puts the reader at offset 8 for the double. Members are set only
    // after every read has succeeded.
    if (!reader.ReadInt16(occlusionStart) || !reader.ReadInt16(occlusionEnd) || !reader.Skip(4) ||
        !reader.ReadDouble(endExpiratoryLevel))
        return false;
    m_occlusionStart = occlusionStart;
    m_occlusionEnd = occlusionEnd;
    m_endExpiratoryLevel = endExpiratoryLevel;
    return true;
}

void QVXMIPMEPSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    block.WriteInt16(m_occlusionStart);
    block.WriteInt16(m_occlusionEnd);
    // These four zero bytes keep the level at offset 8, where ParseTestSpecificData reads it.
    block.WriteInt32(0);
    block.WriteDouble(m_endExpiratoryLevel);
}

int16_t QVXMIPMEPSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

double QVXMIPMEPSourceData::OffsetChannelByMinimum(CHANNEL_ID channel)
{
    const double shift = QVXSourceData::OffsetChannelByMinimum(channel);
    // A trace without points has nothing to shift.
    if (GetTracePointCount() == 0)
        return shift;
    m_endExpiratoryLevel += shift;
    // The rows hold copies of the volumes, so they have to move with the trace;
    // ComputeEndExpiratoryLevel compares the two and needs them on the same scale.
    if (channel == CHAN_Volume)
    {
        for (int32_t row = 0; row < m_peakCount; ++row)
            m_peaks[static_cast<size_t>(row)].volume += shift;
        for (int32_t row = 0; row < m_troughCount; ++row)
            m_troughs[static_cast<size_t>(row)].volume += shift;
    }
    return shift;
}

double QVXMIPMEPSourceData::GetPeakVolume(int i) const
{
    // Entries at or past the count may be left over from an earlier trace and must not be read.
    if (i < 0 || i >= m_peakCount)
        return -DBL_MAX;
    return m_peaks[static_cast<size_t>(i)].volume;
}

// Replays the whole trace through a fresh detector, using the hysteresis and occlusion start as
// they are now. Rows already found do not follow a change of either until this runs.
void QVXMIPMEPSourceData::RebuildBreathRows()
{
    m_peakCount = 0;
    m_troughCount = 0;
    m_detector = QVXBreathExtremaDetector();
    const int pointCount = GetTracePointCount();
    for (int index = 0; index < pointCount; ++index)
    {
        QVXBreathExtremaDetector::Sample sample;
        sample.index = index;
        sample.time = GetValue(CHAN_Time, index);
        sample.volume = GetValue(CHAN_Volume, index);
        if (index == 0)
        {
            m_detector.Restart(sample);
            continue;
        }
        // The start is already known during a replay, so the index has to be compared as well:
        // with a start of 120, points 1 to 119 are examined and those from 120 on are only
        // followed.
        if (m_occlusionStart != 0 && index >= m_occlusionStart)
        {
            m_detector.Follow(sample.volume);
            continue;
        }
        const QVXBreathExtremaDetector::Event event = m_detector.Examine(sample, m_hysteresis, m_hysteresis);
        if (event == QVXBreathExtremaDetector::Event::Peak)
            AppendRow(m_peaks, m_peakCount, m_detector.ConfirmedExtreme());
        else if (event == QVXBreathExtremaDetector::Event::Trough)
            AppendRow(m_troughs, m_troughCount, m_detector.ConfirmedExtreme());
    }
}

// A peak at the trace's largest volume is the manoeuvre itself, not an
// end-expiratory level.
void QVXMIPMEPSourceData::ComputeEndExpiratoryLevel()
{
    m_endExpiratoryLevel = 0.0;
    if (GetTracePointCount() == 0)
        return;
    // Option 3 picks the point with the largest volume.
    const double largest = GetValue(CHAN_Volume, FindPoint(CHAN_Volume, 0.0, 3));
    double sum = 0.0;
    int counted = 0;
    // Goes back from the newest peak, so the level rests on the breaths closest to the manoeuvre.
    // A skipped peak does not use up one of the LEVEL_PEAKS places: peaks 1.0, 1.2, 3.5 and 1.1
    // with a largest volume of 3.5 give 1.1, if three places are available.
    for (int32_t row = m_peakCount - 1; row >= 0 && counted < LEVEL_PEAKS; --row)
    {
        const double volume = m_peaks[static_cast<size_t>(row)].volume;
        if (volume == largest)
            continue;
        sum += volume;
        ++counted;
    }
    // With no usable peak the level stays 0.0, and the division by zero is avoided.
    if (counted > 0)
        m_endExpiratoryLevel = sum / counted;
}

// The lung volume at the start of the occlusion: the total lung capacity
// less the inspiratory capacity gives the volume at the end-expiratory
// level, and the trace's distance from that level is added.
void QVXMIPMEPSourceData::ComputePercentTLC(double totalLungCapacity, double inspiratoryCapacity)
{
    // Either capacity at 0.0 counts as unknown and gives 0 percent, which also keeps the division
    // below from having a zero divisor.
    const bool known = totalLungCapacity != 0.0 && inspiratoryCapacity != 0.0;
    const double occlusionVolume = known ? GetValue(CHAN_Volume, m_occlusionStart) : 0.0;
    // The volume rises as the lung empties, so volume above the level lowers the result. With a
    // total capacity of 6.0, an inspiratory capacity of 3.0, a level of 1.0 and an occlusion
    // volume of 2.0, the lung holds 6 - (3 - 1 + 2) = 2.0, or 33.3 percent; at the level itself it
    // would be 50.
    const double percent =
        known ? (totalLungCapacity - (inspiratoryCapacity - m_endExpiratoryLevel + occlusionVolume)) /
                    totalLungCapacity * 100.0
              : 0.0;
    // Every selected point receives the same percentage, since it describes the occlusion and not
    // the single point.
    for (int selected = 0; selected < GetSelectedPointCount(); ++selected)
        SetValue(CHAN_TLC, GetSelectedPoint(selected), percent);
    SetModified(true);
}
