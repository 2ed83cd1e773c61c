/*
 * Runs a controller's commands on the calling thread, passing each to runCommand and calling idle
 * when there is none. The hardware is idled before the first command and after the last.
 */
#include "QVXProvisorCommandLoop.h"

#include "QVXTestController.h"
#include "QVXVKTRBoss.h"

namespace
{
void IdleHardware(QVXVKTRBoss& boss)
{
    boss.StopSampling();
    boss.DeactivateAllChannels();
    boss.ResetAllSwitches();
}
} // namespace

void QVXRunProvisorCommands(QVXTestController& controller, QVXVKTRBoss& boss,
                            const std::function<void(int command)>& runCommand,
                            const std::function<void()>& idle)
{
    if (!controller.ConnectDevice(0) || !controller.ConfigureHardware(true))
        return;
    IdleHardware(boss);
    for (;;)
    {
        const int command = controller.CheckStop();
        // A stop ends the loop only once the thread state has left running; until then it reaches
        // runCommand like other commands.
        if (command == QVXTestController::COMMAND_STOP &&
            controller.GetThreadState() != QVXTestController::THREAD_RUNNING)
            break;
        if (command == QVXTestController::COMMAND_NONE)
            idle();
        else
            runCommand(command);
    }
    IdleHardware(boss);
}
