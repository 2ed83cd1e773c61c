#pragma once

// After a program's run on a simulated cart: nothing the simulator option
// set (its analyzer type, its port) is in the machine settings a real cart
// reads.
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

#include <gtest/gtest.h>

#include <string>

inline void QVXExpectPlatformNotStored(int simulatedComPort)
{
    const QVXSettingsKey common = QVXSettingsKey::Open(QVXMachineSettings(), "SoftWare\\Velorant\\Common");
    QVXSettingsValue value;
    if (common.IsValid() && common.QueryValue("nHardwareType", value))
    {
        EXPECT_EQ(value.dword, 0u);
    }
    if (common.IsValid() && common.QueryValue("nHardwareComPort", value))
    {
        EXPECT_NE(value.dword, uint32_t(simulatedComPort));
    }
    const QVXSettingsKey ports = QVXSettingsKey::Open(QVXMachineSettings(), "SoftWare\\Velorant\\Ports");
    EXPECT_FALSE(ports.IsValid() && ports.QueryValue("COM" + std::to_string(simulatedComPort), value));
}
