/*
 * Checks the breath detect mode and tells which triggers a mode uses. Mode 0 uses both, 2 and 3
 * use CO2 alone, 4, 6 and 7 volume alone.
 */
#include "QVXBreathStateChannel.h"

#include "QVXAssert.h"

QVXBreathStateChannel::~QVXBreathStateChannel() = default;

bool QVXBreathStateChannel::SetMode(int mode)
{
    if (mode < 0 || mode > 7 || mode == 1 || mode == 5)
    {
        QVX_REPORT("Invalid breath detect mode: %d.", mode);
        return false;
    }
    m_detectMode = mode;
    return true;
}

bool QVXBreathStateChannel::UsesVolumeTrigger(int mode)
{
    return mode == 0 || mode == 4 || mode == 6 || mode == 7;
}

bool QVXBreathStateChannel::UsesCO2Trigger(int mode)
{
    return mode == 0 || mode == 2 || mode == 3;
}
