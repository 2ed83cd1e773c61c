#pragma once

#include <functional>

class QVXTestController;

// The wait before an effort, with the flow sensor live: the operator's
// start command begins the effort, or, unless the start is on command,
// breathing does once the arming delay has passed. A flow zeroing that
// falls due meanwhile is done at once. What the tests that wait this way
// do differently is given here.
struct QVXBreathingWait
{
    // Reported with PARAM_BEGINS at the start and with PARAM_ARMED once
    // breathing may start the effort.
    int statusCode = 0;
    // Samples before breathing may start the effort.
    int armingDelaySamples = 0;
    // Only the start command starts the effort; flow is not looked at.
    bool startOnCommand = false;
    // Flow, either way, that starts the effort once armed, in L/s.
    double startFlow = 0.0;
    // The screen's command that starts the effort.
    int startCommand = 0;
    // Every status of the wait goes through this.
    std::function<void(int code, int parameter)> report;
    // Every command that neither starts the effort nor stops the thread
    // (none included), before the zeroing check.
    std::function<void(int command)> otherCommand;
};

enum class QVXBreathingWaitEnd
{
    Started,
    // A stop request or the stop command.
    Stopped,
    // No data came (the controller has reported the timeout).
    NoData,
};

// Waits on the controller's worker thread, with sampling already started.
// The sample counter starts at 0 and counts every sample taken.
QVXBreathingWaitEnd QVXWaitForBreathing(QVXTestController& controller, const QVXBreathingWait& wait,
                                        int& sampleCounter);

// Zeroes the flow sensor with sampling stopped meanwhile, reporting (96,
// 32), then (96, 16) or (96, 17), and then the status pair that was current
// before, so that the screen shows its prompt again.
void QVXZeroFlowKeepingStatus(QVXTestController& controller,
                              const std::function<void(int code, int parameter)>& report);
