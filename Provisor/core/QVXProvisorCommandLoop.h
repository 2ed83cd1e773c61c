#pragma once

#include <functional>

class QVXTestController;
class QVXVKTRBoss;

// The thread body both set-up controllers share: device 0 connected and the
// hardware idle, then the step's commands one after another until a stop
// request, the hardware left idle at the end. Nothing runs when the device
// cannot be connected (the base reports it).
void QVXRunProvisorCommands(QVXTestController& controller, QVXVKTRBoss& boss,
                            const std::function<void(int command)>& runCommand,
                            const std::function<void()>& idle);
