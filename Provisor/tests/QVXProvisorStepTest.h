#pragma once

#include "QVXProvisorRegistry.h"
#include "QVXProvisorSimUnit.h"
#include "QVXSetup.h"
#include "QVXSimIOMan.h"
#include "QVXStravoScreens.h"
#include "QVXTestFolder.h"
#include "QVXVKTRBoss.h"
#include "QVXWaitingWindow.h"

#include <gtest/gtest.h>

#include <string>

// A set-up step's test: a type-49 unit whose samples the simulated I/O
// manager makes, connected as device 0, the settings loaded for it, and
// what entering a page gave back.
class QVXProvisorStepTest : public ::testing::Test
{
protected:
    static constexpr int UNIT_TYPE = 49;

    QVXProvisorStepTest(const std::string& ioManName, const QVXSimConfig& config)
        : sims{{ioManName}, config}, boss{QVXProvisorSimUnit::Maker(ioManName)}
    {
    }

    void SetUp() override
    {
        QVXEnsureApplication();
        boss.AttachDevice(HARDWARE_TYPE(UNIT_TYPE), HARDWARE_COM_PORT(1));
        ASSERT_TRUE(boss.ConnectDevice(0));
        registry.Load();
        registry.nHardwareType = UNIT_TYPE;
    }

    bool EnterPage(QVXSetup& step, int page)
    {
        flags = 0;
        text.clear();
        colour = QVXSetup::INSTRUCTION_YELLOW;
        panel = nullptr;
        return step.EnterPage(page, flags, text, colour, panel);
    }

    QVXFreshSettings fresh;
    QVXSimIOManScope sims;
    QVXVKTRBoss boss;
    QVXProvisorRegistry registry;
    controllertests::WaitingWindow window;
    int flags = 0;
    std::string text;
    COLORREF colour = 0;
    QWidget* panel = nullptr;
};
