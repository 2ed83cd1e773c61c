/*
 * Follows a volume trace through three states and reports a turn once the volume has come back far
 * enough. Restart sets the reference volume; Examine then compares each point with the previous
 * volume and with the candidate of the current movement, and leaves that candidate in m_confirmed
 * when the turn is confirmed.
 */
#include "QVXBreathExtremaDetector.h"

void QVXBreathExtremaDetector::Restart(const Sample& sample)
{
    m_startVolume = sample.volume;
    m_previousVolume = sample.volume;
    m_state = STATE_UNDETERMINED;
}

QVXBreathExtremaDetector::Event QVXBreathExtremaDetector::Examine(const Sample& sample, double fallThreshold,
                                                                  double riseThreshold)
{
    const double volume = sample.volume;
    Event event = Event::None;
    switch (m_state)
    {
    case STATE_UNDETERMINED:
        if (volume <= m_startVolume - fallThreshold)
        {
            m_troughCandidate = sample;
            m_state = STATE_FALLING;
            event = Event::BeganFalling;
        }
        else if (volume >= m_startVolume + riseThreshold)
        {
            m_peakCandidate = sample;
            m_state = STATE_RISING;
            event = Event::BeganRising;
        }
        break;
    case STATE_RISING:
        // A point above the previous one never confirms a peak, however far it lies under the
        // candidate. With a candidate of 2.0 and a threshold of 0.1, 1.95 changes nothing and a
        // further fall to 1.89 confirms 2.0.
        if (volume > m_previousVolume)
        {
            if (volume > m_peakCandidate.volume)
                m_peakCandidate = sample;
        }
        else if (volume <= m_peakCandidate.volume - fallThreshold)
        {
            m_confirmed = m_peakCandidate;
            m_troughCandidate = sample;
            m_state = STATE_FALLING;
            event = Event::Peak;
        }
        break;
    default:
        if (volume < m_previousVolume)
        {
            if (volume < m_troughCandidate.volume)
                m_troughCandidate = sample;
        }
        else if (volume >= m_troughCandidate.volume + riseThreshold)
        {
            m_confirmed = m_troughCandidate;
            m_peakCandidate = sample;
            m_state = STATE_RISING;
            event = Event::Trough;
        }
        break;
    }
    m_previousVolume = volume;
    return event;
}
