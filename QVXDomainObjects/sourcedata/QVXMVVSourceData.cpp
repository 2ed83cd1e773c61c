/*
 * Sums the volume rises of a ventilation trace into a running total kept between calls, so points
 * must be completed in trace order, starting from a Clear.
 */
#include "QVXMVVSourceData.h"

namespace
{
constexpr double NO_PREVIOUS_VOLUME = 9999999.99;
}

QVXMVVSourceData::QVXMVVSourceData()
{
    QVXMVVSourceData::Clear();
}

void QVXMVVSourceData::Clear()
{
    QVXSourceData::Clear();
    m_volumeChannelIndex = AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    m_timeChannelIndex = AddChannel(CHAN_Time, 100, true, SAMPLE_WIDTH_16);
    m_totalVolumeChannelIndex = AddChannel(CHAN_TotExpVolume, 1, false, SAMPLE_WIDTH_16);
    m_totalExpiredVolume = 0.0;
    m_previousVolume = NO_PREVIOUS_VOLUME;
}

void QVXMVVSourceData::CompleteTracePoint(std::vector<double>& point)
{
    const double volume = point[static_cast<size_t>(m_volumeChannelIndex)];
    // Falls add nothing: volumes 1.0, 1.5, 1.25, 1.5 give totals 0, 0.5, 0.5, 0.75.
    if (volume > m_previousVolume)
        m_totalExpiredVolume += volume - m_previousVolume;
    m_previousVolume = volume;
    point[static_cast<size_t>(m_totalVolumeChannelIndex)] = m_totalExpiredVolume;
}
