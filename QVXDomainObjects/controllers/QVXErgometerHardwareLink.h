#pragma once

#include <cstdint>

class QVXErgometerController;
class QVXThreadMessageQueue;
class QVXVKTRBoss;

// Couples an ergometer controller to the bike or treadmill device of the
// hardware manager: the exercise controller calls Tick four times a second.
// The belt is switched first (a requested stop before anything else), and a
// requested start or stop counts as done only once the belt switch took it.
class QVXErgometerHardwareLink
{
public:
    // consumer and message restart the sampling that a belt switch pauses.
    static void Tick(QVXVKTRBoss& boss, int deviceIndex, QVXErgometerController& ergometer,
                     QVXThreadMessageQueue* consumer = nullptr, uint32_t message = 0);

    // The output voltage for a set-point: set-point / units per volt, the
    // set-point itself when units per volt is 0.
    static double OutputVolts(QVXErgometerController& ergometer, int channel);
};
