#pragma once

#include "QVXAnalyzerSimulator.h"
#include "QVXKTRVKTRTables.h"
#include "QVXVKTR.h"
#include "QVXVKTRDefs.h"
#include "QVXVKTRFactory.h"

#include <memory>
#include <vector>

namespace controllertests
{
// The types of the USB analyzer the simulator plays that have a
// pneumotach: those a flow calibration and the pulmonary tests run on.
inline std::vector<int> FlowCartTypes()
{
    constexpr int LAST_ANALYZER_TYPE = 65;
    std::vector<int> types;
    for (int type = 1; type <= LAST_ANALYZER_TYPE; ++type)
    {
        if (!QVXKTRTables::USBAnalyzerTypes.Contains(type))
            continue;
        const QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(type);
        const std::unique_ptr<QVXVKTR> device = QVXCreateVKTR(HARDWARE_TYPE(type), HARDWARE_COM_PORT(3), 0);
        if (device && device->GetChannel(CHAN_STFCorFlow) != nullptr && config.lowFlowInput >= 0 &&
            config.highFlowInput >= 0)
            types.push_back(type);
    }
    return types;
}
} // namespace controllertests
