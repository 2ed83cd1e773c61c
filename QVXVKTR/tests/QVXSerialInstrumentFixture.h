#pragma once

#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// What the serial instrument tests share: the steady test clock, a way to
// run a call that waits on it while the clock is moved on, and a bounded
// real-time wait for what another thread does.
class QVXSerialInstrumentFixture : public ::testing::Test
{
protected:
    void SetUp() override { QVXSetSteadyClock(clock); }
    void TearDown() override { QVXSetSteadyClock(nullptr); }

    // Runs the call on a thread of its own and moves the clock on in steps
    // until it returns, only while the instrument has nothing to send (so a
    // time-out never overtakes an answer on its way).
    template <typename Call>
    auto WhileClockRuns(
        Call call, int stepMs = 50, const std::function<bool()>& quiet = [] { return true; })
    {
        auto result = std::async(std::launch::async, call);
        for (int round = 0; round < 2000000; ++round)
        {
            if (result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
                break;
            if (quiet())
                clock->Advance(std::chrono::milliseconds(stepMs));
            std::this_thread::yield();
        }
        return result.get();
    }

    // Waits in real time, bounded, until the condition holds.
    static bool Eventually(const std::function<bool()>& condition)
    {
        for (int round = 0; round < 2000000; ++round)
        {
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return condition();
    }

    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
};
