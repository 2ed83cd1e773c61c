/*
 * Runs the wait before an effort one sample at a time: wait for data, take the flow, acknowledge,
 * test for breathing, then look at the operator's command and any zeroing due. Statuses and
 * unhandled commands go out through the caller's callbacks, and the loop ends with a start, a stop
 * or missing data.
 */
#include "QVXBreathingWait.h"

#include "QVXTestController.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <cmath>

QVXBreathingWaitEnd QVXWaitForBreathing(QVXTestController& controller, const QVXBreathingWait& wait,
                                        int& sampleCounter)
{
    QVXVKTRBoss* boss = controller.GetBoss();
    wait.report(wait.statusCode, QVXTestController::PARAM_BEGINS);
    sampleCounter = 0;
    bool armed = false;
    for (;;)
    {
        if (!controller.WaitForData())
            return QVXBreathingWaitEnd::NoData;
        const double flow = boss->GetChannelValue(controller.GetEffortFlowChannel());
        boss->DataAcknowledged();
        ++sampleCounter;
        if (!wait.startOnCommand)
        {
            // Strictly greater: a delay of 100 arms on sample 101, and that same sample may
            // already start the effort.
            if (!armed && sampleCounter > wait.armingDelaySamples)
            {
                wait.report(wait.statusCode, QVXTestController::PARAM_ARMED);
                armed = true;
            }
            if (armed && std::fabs(flow) >= wait.startFlow)
                return QVXBreathingWaitEnd::Started;
        }
        // Read after the flow test, so a breath that starts the effort wins over a stop arriving
        // with the same sample.
        const int command = controller.CheckStop();
        if (command == wait.startCommand)
            return QVXBreathingWaitEnd::Started;
        if (command == QVXTestController::COMMAND_STOP)
            return QVXBreathingWaitEnd::Stopped;
        wait.otherCommand(command);
        if (controller.IsFlowZeroDue())
            QVXZeroFlowKeepingStatus(controller, wait.report);
    }
}

void QVXZeroFlowKeepingStatus(QVXTestController& controller,
                              const std::function<void(int code, int parameter)>& report)
{
    QVXVKTRBoss* boss = controller.GetBoss();
    boss->StopSampling();
    // Taken before the first report, which would otherwise replace the pair to be restored.
    const int keptCode = controller.GetLastStatusCode();
    const int keptParameter = controller.GetLastStatusParameter();
    report(QVXTestController::STATUS_FLOW_ZEROING, QVXTestController::PARAM_BEGINS);
    const bool zeroed = boss->SetSwitch(IOSW_ZeroFlow, true);
    report(QVXTestController::STATUS_FLOW_ZEROING,
           zeroed ? QVXTestController::PARAM_SUCCEEDED : QVXTestController::PARAM_FAILED);
    report(keptCode, keptParameter);
    boss->StartSampling();
}
