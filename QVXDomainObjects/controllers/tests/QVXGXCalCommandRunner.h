#pragma once

#include "QVXTestController.h"
#include "QVXWaitingWindow.h"

namespace controllertests
{
// Posts one command to a worker-thread controller (started first when it is
// not running) and waits until the procedure's status code reports success
// or failure; only the posts from here on count.
inline bool RunToFinalStatus(QVXTestController& controller, WaitingWindow& window, int command,
                             int statusCode)
{
    window.Mark();
    if (controller.GetThreadState() != QVXTestController::THREAD_RUNNING && !controller.StartThread())
        return false;
    controller.PostThreadCommand(command, 0);
    return window.WaitFor(
        [&]
        {
            return window.Count({statusCode, QVXTestController::PARAM_SUCCEEDED}) +
                       window.Count({statusCode, QVXTestController::PARAM_FAILED}) >
                   0;
        });
}
} // namespace controllertests
