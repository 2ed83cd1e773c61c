#pragma once

// After a program's run on a simulated cart: nothing the simulator option
// set (its analyzer type, its port) is in the machine settings a real cart
// reads. Every section the run left is one the README names: the cart's
// common settings and ports (without the simulator's), the program's own
// settings, the hardware manager's own, and under VKTRBoss the simulated
// units' own sections, named after their serial numbers ("SIM-...") or,
// without one, after the simulator's port.
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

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

    QVXSettingsHive& hive = *QVXMachineSettings();
    const auto isSimulatedUnit = [simulatedComPort](const std::string& name)
    {
        const size_t underscore = name.find('_');
        if (name.rfind("VKTR", 0) != 0 || underscore == std::string::npos)
            return false;
        const std::string tail = name.substr(underscore + 1);
        return tail.rfind("SIM-", 0) == 0 || tail == std::to_string(simulatedComPort);
    };
    // Each section the run left, and each unit's section under VKTRBoss.
    std::vector<std::string> unexpected;
    const std::vector<std::string> sections = {"Common", "HIS", "Ports", "Provisor", "KTRTester", "VKTRBoss"};
    // The hardware manager's own settings; the gas-calibration unit the gas
    // step looks for has a section by its port, found or not.
    const std::vector<std::string> managerSections = {"EnvSettings", "LogSettings"};
    const std::string velorant = "SoftWare\\Velorant";
    for (const std::string& section : hive.SubKeyNames(velorant))
    {
        if (std::find(sections.begin(), sections.end(), section) == sections.end())
            unexpected.push_back(section);
        if (QString::fromStdString(section).compare("VKTRBoss", Qt::CaseInsensitive) != 0)
            continue;
        for (const std::string& unit : hive.SubKeyNames(velorant + "\\" + section))
            if (!isSimulatedUnit(unit) && unit.rfind("VKTR37_", 0) != 0 &&
                std::find(managerSections.begin(), managerSections.end(), unit) == managerSections.end())
                unexpected.push_back(section + "\\" + unit);
    }
    EXPECT_TRUE(unexpected.empty()) << testing::PrintToString(unexpected);
}
