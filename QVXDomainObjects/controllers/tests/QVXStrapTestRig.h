#pragma once

#include "QVXControllerTestRig.h"
#include "QVXStrapTestController.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <numbers>

// What the strap controller tests share: an instrument with the strap
// channels, a shutter and a tank, a patient who breathes calmly, and a
// screen that answers statuses with commands.
namespace straptests
{
using namespace controllertests;

// Whether the tank's pressure switch is active.
inline std::atomic<bool>& TankPressurized()
{
    static std::atomic<bool> pressurized{true};
    return pressurized;
}

class TankVKTR : public TestVKTR
{
public:
    using TestVKTR::TestVKTR;
    bool GetDigitalInput(int id) const override
    {
        return id == QVXStrapTestController::TANK_PRESSURE_INPUT && TankPressurized();
    }
};

inline std::unique_ptr<QVXVKTR> MakeTankDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index)
{
    return std::make_unique<TankVKTR>(type, port, index);
}

enum Slot
{
    SLOT_FLOW,
    SLOT_VOLUME,
    SLOT_MOUTH,
    SLOT_AB,
    SLOT_CHEST,
    SLOT_VERT,
    SLOT_RATE,
    SLOT_TIME,
};
constexpr int SHUTTER_OUTPUT = 0;

inline QVXSimConfig StrapConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_Flow, SLOT_FLOW},         {CHAN_Volume, SLOT_VOLUME},
                           {CHAN_MIPMEP, SLOT_MOUTH},      {CHAN_AbStrapV, SLOT_AB},
                           {CHAN_ChestStrapV, SLOT_CHEST}, {CHAN_VertLStrapV, SLOT_VERT},
                           {CHAN_BreathFreq, SLOT_RATE},   {CHAN_Time, SLOT_TIME}};
    config.switchOutputs = {{IOSW_PatValveProx, SHUTTER_OUTPUT}, {IOSW_PatValvePump, 1}, {IOSW_ZeroFlow, 2}};
    config.autoFrames = 1;
    return config;
}

// Calm breathing of 0.5 L either side of 2.5 L, one breath every four
// seconds, the straps swinging with it.
struct Breathing
{
    struct Strap
    {
        double offset = 1.0;
        double amplitude = 0.1;
    };
    double period = 4.0;
    Strap ab;
    Strap chest;
    Strap vert;
    // The mouth pressure while the shutter is open and while it is closed.
    double openMouthPressure = 0.0;
    double closedMouthPressure = 1.0;

    double Value(int frame, int slot, bool shutterClosed) const
    {
        const double phase = 2.0 * std::numbers::pi * frame * 0.01 / period;
        switch (slot)
        {
        case SLOT_FLOW:
            return 0.5 * 2.0 * std::numbers::pi / period * std::cos(phase);
        case SLOT_VOLUME:
            return 2.5 + 0.5 * std::sin(phase);
        case SLOT_MOUTH:
            return shutterClosed ? closedMouthPressure : openMouthPressure;
        case SLOT_AB:
            return ab.offset + ab.amplitude * std::sin(phase);
        case SLOT_CHEST:
            return chest.offset + chest.amplitude * std::sin(phase);
        case SLOT_VERT:
            return vert.offset + vert.amplitude * std::sin(phase);
        case SLOT_TIME:
            return frame * 0.01;
        default:
            return 0.0;
        }
    }
};

// A strap screen: keeps every post and answers statuses with commands.
class ScriptedWindow : public RecordingWindow
{
public:
    using Rule = std::pair<std::pair<int, int>, int>;

    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        RecordingWindow::PostMessage(message, wParam, lParam);
        if (message != QVXTestController::MSG_STATUS)
            return;
        const std::pair<int, int> status{int(wParam), int(lParam)};
        // Once the awaited status has come the screen only watches, so the
        // efforts stay as they were while the test stops the run.
        if (m_seen >= awaitedTimes)
            return;
        for (const Rule& rule : m_rules)
            if (rule.first == status && controller != nullptr)
                controller->PostThreadCommand(rule.second, 0);
        if (onStatus)
            onStatus(status);
        if (status == awaited && ++m_seen == awaitedTimes)
            reached.set_value();
    }
    // Each rule posts its command whenever its status arrives.
    void Answer(const std::vector<Rule>& rules) { m_rules.insert(m_rules.end(), rules.begin(), rules.end()); }
    std::vector<std::pair<int, int>> Statuses() const
    {
        std::vector<std::pair<int, int>> statuses;
        for (const auto& status : Of(QVXTestController::MSG_STATUS))
            statuses.emplace_back(int(status.first), int(status.second));
        return statuses;
    }
    int Count(std::pair<int, int> status) const
    {
        const auto statuses = Statuses();
        return int(std::count(statuses.begin(), statuses.end(), status));
    }

    QVXTestController* controller = nullptr;
    std::pair<int, int> awaited{-1, -1};
    int awaitedTimes = 1;
    std::function<void(std::pair<int, int>)> onStatus;
    std::promise<void> reached;

private:
    std::vector<Rule> m_rules;
    int m_seen = 0;
};

class StrapFixture : public ::testing::Test
{
protected:
    explicit StrapFixture(QVXSimConfig config = StrapConfig()) : sims({SIM_IOMAN}, config)
    {
        TankPressurized() = true;
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
        Sim().SetGenerator([this](int frame, int slot)
                           { return breathing.Value(frame, slot, Sim().GetSwitchOutput(SHUTTER_OUTPUT)); });
    }
    ~StrapFixture() override { TankPressurized() = true; }

    QVXSimIOMan& Sim() { return *sims.made.at(0); }

    // Starts the controller's thread and stops it once the screen has seen
    // the awaited status (or the thread has ended by itself).
    void RunController(QVXStrapTestController& controller, std::pair<int, int> awaited)
    {
        window.controller = &controller;
        window.awaited = awaited;
        controller.SetPause(
            [this](int milliseconds)
            {
                paused += milliseconds;
                if (onPause)
                    onPause(paused);
            });
        std::future<void> reached = window.reached.get_future();
        ASSERT_TRUE(controller.StartThread());
        while (reached.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               controller.GetThreadState() != QVXTestController::THREAD_ENDED)
        {
        }
        EXPECT_TRUE(controller.StopThread());
    }

    // How often the shutter was closed.
    int ShutterCloses()
    {
        int closes = 0;
        for (const auto& write : Sim().switchWrites)
            closes += write.first == SHUTTER_OUTPUT && write.second ? 1 : 0;
        return closes;
    }

    QVXFreshSettings settings;
    QVXSimIOManScope sims;
    QVXVKTRBoss boss{MakeTankDevice};
    Breathing breathing;
    ScriptedWindow window;
    std::atomic<int> paused{0};
    std::function<void(int pausedMs)> onPause;
};
} // namespace straptests
