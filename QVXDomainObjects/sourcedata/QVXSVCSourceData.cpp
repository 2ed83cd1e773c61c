/*
 * Turns a volume-time trace into breath turning points while it grows. Each point the base class
 * accepts goes through a small state machine, which follows the latest extreme as a candidate and
 * enters its trace index in the peak or valley table once the volume has come back far enough. The
 * tables hold indexes only, so reports and averages fetch volumes and times from the trace. The
 * end-tidal time ends detection and also trims rows already found. The thresholds and that time
 * must therefore be set before the points they are meant to govern.
 */
#include "QVXSVCSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXFile.h"
#include "QVXFormat.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// The block keeps times in hundredths of a second.
constexpr double HUNDREDTHS_PER_SECOND = 100.0;
constexpr double SECONDS_PER_HUNDREDTH = 0.01;
// A time is stored like the Time channel's samples: 0.1 hundredth away from
// zero before the truncation, so a time that is a whole number of
// hundredths keeps it however it was computed, and stays the same through
// every load and store.
constexpr double HUNDREDTH_ROUNDING = 0.1;

// The 16-bit field of a time; a time outside it becomes the nearest value
// that fits and sets clamped.
int16_t EncodeHundredths(double seconds, bool& clamped)
{
    // For example 12.345 s becomes 1234.5, then 1234.6, and is stored as 1234; a product that
    // lands just under 1234 still gives 1234. The field ends at 327.67 s, so 400 s is stored as
    // 32767 with clamped set.
    const double hundredths = seconds * HUNDREDTHS_PER_SECOND;
    const double truncated =
        std::trunc(hundredths + (hundredths >= 0.0 ? HUNDREDTH_ROUNDING : -HUNDREDTH_ROUNDING));
    // NaN compares false with both limits below, so without this test it would reach the integer
    // conversion, whose result is undefined for it.
    if (std::isnan(truncated))
    {
        clamped = true;
        return 0;
    }
    if (truncated > std::numeric_limits<int16_t>::max())
    {
        clamped = true;
        return std::numeric_limits<int16_t>::max();
    }
    if (truncated < std::numeric_limits<int16_t>::min())
    {
        clamped = true;
        return std::numeric_limits<int16_t>::min();
    }
    return static_cast<int16_t>(truncated);
}
} // namespace

QVXSVCSourceData::QVXSVCSourceData()
{
    QVXSVCSourceData::Clear();
}

void QVXSVCSourceData::Clear()
{
    // The base Clear replaces the channel table and zeroes the stored-channel count, so the
    // channels can only be declared after it.
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_endTidalTime = 0.0;
    m_switchInTime = 0.0;
    m_peakCount = 0;
    m_valleyCount = 0;
    m_peakVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
    m_valleyVolumeThreshold = DEFAULT_VOLUME_THRESHOLD;
}

int16_t QVXSVCSourceData::AddTracePoint(const std::vector<double>& point)
{
    const int16_t index = QVXSourceData::AddTracePoint(point);
    if (index < 0)
        return index;
    // The values are read back from the trace, not taken from point, because the base class may
    // complete or change a point before it stores it.
    const double volume = GetValue(CHAN_Volume, index);
    const double time = GetValue(CHAN_Time, index);
    DetectBreath(index, volume, time);
    return index;
}

void QVXSVCSourceData::TakePeakCandidate(int index, double volume)
{
    m_peakCandidateVolume = volume;
    m_peakCandidateIndex = index;
}

void QVXSVCSourceData::TakeValleyCandidate(int index, double volume)
{
    m_valleyCandidateVolume = volume;
    m_valleyCandidateIndex = index;
}

// A table row keeps the index of the extreme itself, not of the point that
// confirmed it; once a table is full, further turning points of its kind
// are not kept while the state still changes.
void QVXSVCSourceData::DetectBreath(int index, double volume, double time)
{
    if (index == 0)
    {
        m_startVolume = volume;
        m_breathState = BREATH_UNDETERMINED;
    }
    else if (m_endTidalTime == 0.0 || time <= m_endTidalTime)
    {
        // With both thresholds 0.1, the volumes 3.0, 3.2, 3.5, 3.45, 3.3 run like this: 3.2 starts
        // a rise, 3.5 becomes the peak candidate at index 2, 3.45 has not come back far enough,
        // and 3.3 enters index 2 as a peak and becomes the first valley candidate.
        switch (m_breathState)
        {
        case BREATH_UNDETERMINED:
            // Only a direction is settled here. The starting point itself is not entered as a
            // turning point, since what came before it is unknown.
            if (volume <= m_startVolume - m_peakVolumeThreshold)
            {
                TakeValleyCandidate(index, volume);
                m_breathState = BREATH_FALLING;
            }
            else if (volume >= m_startVolume + m_valleyVolumeThreshold)
            {
                TakePeakCandidate(index, volume);
                m_breathState = BREATH_RISING;
            }
            break;
        case BREATH_RISING:
            if (volume > m_previousVolume)
            {
                if (volume > m_peakCandidateVolume)
                    TakePeakCandidate(index, volume);
            }
            else if (volume <= m_peakCandidateVolume - m_peakVolumeThreshold)
            {
                if (m_peakCount < MAX_TURNING_POINTS)
                    m_peaks[static_cast<size_t>(m_peakCount++)] = m_peakCandidateIndex;
                TakeValleyCandidate(index, volume);
                m_breathState = BREATH_FALLING;
            }
            break;
        case BREATH_FALLING:
            if (volume >= m_previousVolume)
            {
                if (volume >= m_valleyCandidateVolume + m_valleyVolumeThreshold)
                {
                    if (m_valleyCount < MAX_TURNING_POINTS)
                        m_valleys[static_cast<size_t>(m_valleyCount++)] = m_valleyCandidateIndex;
                    TakePeakCandidate(index, volume);
                    m_breathState = BREATH_RISING;
                }
            }
            else if (volume < m_valleyCandidateVolume)
            {
                TakeValleyCandidate(index, volume);
            }
            break;
        default:
            QVX_REPORT("Invalid SVC breath state: %d.", m_breathState);
            break;
        }
    }
    // Kept up to date for points beyond the end-tidal time too, so the next comparison is with the
    // direct neighbour.
    m_previousVolume = volume;
}

//   offset 0  int16  end-tidal time, hundredths of a second
//          2  int16  switch-in time, hundredths of a second
bool QVXSVCSourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    // The base FromBlob calls this before it adds the blob's points, so the stored end-tidal time
    // already limits the detector while the tables are rebuilt.
    if (length == 0)
    {
        m_endTidalTime = 0.0;
        m_switchInTime = 0.0;
        return true;
    }
    if (length != TEST_SPECIFIC_DATA_SIZE || block == nullptr)
    {
        QVX_REPORT("Invalid SVC source data size: %d.", length);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    int16_t endTidal = 0;
    int16_t switchIn = 0;
    if (!reader.ReadInt16(endTidal) || !reader.ReadInt16(switchIn))
        return false;
    m_endTidalTime = endTidal * SECONDS_PER_HUNDREDTH;
    m_switchInTime = switchIn * SECONDS_PER_HUNDREDTH;
    return true;
}

void QVXSVCSourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    bool endTidalClamped = false;
    bool switchInClamped = false;
    // The order must match the reads in ParseTestSpecificData, and the two fields must fill
    // exactly the size that GetTestSpecificDataSize announces, because ToBlob sizes the block by
    // it.
    block.WriteInt16(EncodeHundredths(m_endTidalTime, endTidalClamped));
    block.WriteInt16(EncodeHundredths(m_switchInTime, switchInClamped));
    if (endTidalClamped)
        QVX_REPORT("End tidal time %f s does not fit the SVC source data and was stored clamped.",
                   m_endTidalTime);
    if (switchInClamped)
        QVX_REPORT("Switch in time %f s does not fit the SVC source data and was stored clamped.",
                   m_switchInTime);
}

int16_t QVXSVCSourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

bool QVXSVCSourceData::SaveTextTable(const std::string& path) const
{
    auto rowLine = [this](int32_t index)
    { return QVXFormat("%4d   %f   %f\n", index, GetValue(CHAN_Volume, index), GetValue(CHAN_Time, index)); };
    std::string text = "\nExpiratory Peaks\n";
    for (int32_t row = 0; row < m_peakCount; ++row)
        text += rowLine(m_peaks[static_cast<size_t>(row)]);
    text += "\nInspiratory Valleys\n";
    for (int32_t row = 0; row < m_valleyCount; ++row)
        text += rowLine(m_valleys[static_cast<size_t>(row)]);
    text += QVXFormat("\nEnd Tidal Time: %f\n", m_endTidalTime);
    text += QVXFormat("\nPeak Volume Threshold: %f\n", m_peakVolumeThreshold);
    text += QVXFormat("\nValley Volume Threshold: %f\n", m_valleyVolumeThreshold);
    return SaveTextTableWithTrailer(path, text);
}

void QVXSVCSourceData::GetTidalAverages(double& minimumVolume, double& maximumVolume,
                                        double& endExpiratoryLevel) const
{
    minimumVolume = 0.0;
    maximumVolume = 0.0;
    endExpiratoryLevel = 0.0;
    if (GetTracePointCount() == 0)
        return;
    // Options 2 and 3 look for the smallest and the largest value; the 0.0 passed as the search
    // value plays no part in them.
    minimumVolume = GetValue(CHAN_Volume, FindPoint(CHAN_Volume, 0.0, 2));
    maximumVolume = GetValue(CHAN_Volume, FindPoint(CHAN_Volume, 0.0, 3));

    // The newest peaks that are not the manoeuvre's own maximum.
    constexpr int LEVEL_PEAKS = 3;
    double sum = 0.0;
    int count = 0;
    for (int32_t row = m_peakCount - 1; row >= 0 && count < LEVEL_PEAKS; --row)
    {
        const double volume = GetValue(CHAN_Volume, m_peaks[static_cast<size_t>(row)]);
        // An exact comparison works because both numbers are read from the same stored samples.
        // With peaks 3.6, 3.5, 3.4 and 6.0, where 6.0 is the largest volume, the last is passed
        // over and the level is 3.5.
        if (volume != maximumVolume)
        {
            sum += volume;
            ++count;
        }
    }
    if (count > 0)
        endExpiratoryLevel = sum / count;
}

int QVXSVCSourceData::GetBreathIndex(int i) const
{
    if (i < 0 || i >= m_peakCount)
        return -1;
    return m_peaks[static_cast<size_t>(i)];
}

int QVXSVCSourceData::GetValleyIndex(int i) const
{
    if (i < 0 || i >= m_valleyCount)
        return -1;
    return m_valleys[static_cast<size_t>(i)];
}

void QVXSVCSourceData::DropRowsAfter(double time, const std::array<int32_t, MAX_TURNING_POINTS>& table,
                                     int32_t& count)
{
    // Rows are in trace order, so with times that do not decrease the loop can stop at the first
    // row that is not too late. Only the count shrinks; the old entries stay in the array and are
    // overwritten by later finds.
    while (count > 0 && GetValue(CHAN_Time, table[static_cast<size_t>(count - 1)]) > time)
        --count;
}

void QVXSVCSourceData::SetEndTidalTime(double time)
{
    m_endTidalTime = time;
    DropRowsAfter(time, m_peaks, m_peakCount);
    DropRowsAfter(time, m_valleys, m_valleyCount);
}

bool QVXSVCSourceData::HasEnoughBreaths() const
{
    return m_peakCount >= ENOUGH_BREATHS;
}
