#pragma once

#include "QVXChannel.h"

// The breathing phase, detected from a volume trigger, a CO2 trigger or both
// by the breath detect mode.
class QVXBreathStateChannel : public QVXChannel
{
public:
    ~QVXBreathStateChannel() override;
    // False, and reported, for the modes 1 and 5 and any mode outside 0..7.
    bool SetMode(int mode);
    static bool UsesVolumeTrigger(int mode);
    static bool UsesCO2Trigger(int mode);

    QVXChannel* GetVolumeTrigger() const { return m_volumeTrigger; }
    void SetVolumeTrigger(QVXChannel* value) { m_volumeTrigger = value; }
    QVXChannel* GetCO2Trigger() const { return m_co2Trigger; }
    void SetCO2Trigger(QVXChannel* value) { m_co2Trigger = value; }
    int GetDetectMode() const { return m_detectMode; }
    void SetDetectMode(int value) { m_detectMode = value; }

private:
    QVXChannel* m_volumeTrigger = nullptr;
    QVXChannel* m_co2Trigger = nullptr;
    int m_detectMode = 0;
};
