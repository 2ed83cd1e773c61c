#pragma once

#include <cstdint>

// Finds the volume peaks and troughs of a breathing trace point by point.
// An extreme counts only once the volume has moved back from it by a
// threshold, so ripples smaller than that are ignored; the detector keeps
// the most extreme point of the current movement as its candidate and hands
// it over when the turn is confirmed.
//
// Each source data object holds its own detector: two traces filled at the
// same time, or on two threads, never disturb each other.
class QVXBreathExtremaDetector
{
public:
    // What a point did to the detector.
    enum class Event
    {
        None,
        // The first movement away from the start volume, upwards or
        // downwards: the candidate is this point.
        BeganRising,
        BeganFalling,
        // A peak or trough was confirmed: ConfirmedExtreme answers it, and
        // this point is now the candidate of the opposite movement.
        Peak,
        Trough,
    };

    static constexpr int32_t STATE_UNDETERMINED = 0;
    static constexpr int32_t STATE_RISING = 1;
    static constexpr int32_t STATE_FALLING = 2;

    // One trace point as the detector sees it.
    struct Sample
    {
        int32_t index = 0;
        double time = 0.0;
        double volume = 0.0;
        double pressure = 0.0;
        double flow = 0.0;
    };

    // Starts again at this point: its volume is the start volume, the state
    // undetermined.
    void Restart(const Sample& sample);
    // Examines the next point. A fall confirms a peak once the volume lies
    // fallThreshold or more below it; a rise confirms a trough once it lies
    // riseThreshold or more above it. The first movement away from the start
    // volume is measured with the same thresholds.
    Event Examine(const Sample& sample, double fallThreshold, double riseThreshold);
    // A point that is not examined still is the one the next point is
    // compared with.
    void Follow(double volume) { m_previousVolume = volume; }

    const Sample& ConfirmedExtreme() const { return m_confirmed; }
    int32_t GetState() const { return m_state; }

private:
    int32_t m_state = STATE_UNDETERMINED;
    double m_startVolume = 0.0;
    double m_previousVolume = 0.0;
    Sample m_peakCandidate;
    Sample m_troughCandidate;
    Sample m_confirmed;
};
