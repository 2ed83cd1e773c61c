#pragma once

#include "QVXSerialSimulator.h"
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
    // time-out never overtakes an answer on its way). Should the call still
    // wait after REAL_LIMIT, the clock runs on regardless, so that its
    // time-outs end it: a starved thread fails the test instead of hanging it.
    template <typename Call>
    auto WhileClockRuns(
        Call call, int stepMs = 50, const std::function<bool()>& quiet = [] { return true; })
    {
        auto result = std::async(std::launch::async, call);
        const auto deadline = std::chrono::steady_clock::now() + REAL_LIMIT;
        bool late = false;
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        {
            if (!late && std::chrono::steady_clock::now() > deadline)
            {
                late = true;
                ADD_FAILURE() << "the call still waited after " << REAL_LIMIT.count() << " s";
            }
            if (late || quiet())
                clock->Advance(std::chrono::milliseconds(stepMs));
            std::this_thread::yield();
        }
        return result.get();
    }

    // For a line search: the instrument cannot hear the port and has had
    // every byte the port wrote. A byte still on its way would be judged
    // by the settings the port takes after the time-out, and the answer to
    // a command sent at a wrong speed would reach the next one.
    static bool HadEverythingUnheard(const QVXSerialSimulator& instrument, size_t written)
    {
        return !instrument.LineMatches() && instrument.Received().size() == written;
    }

    // Waits in real time, bounded by REAL_LIMIT, until the condition holds.
    static bool Eventually(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + REAL_LIMIT;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return condition();
    }

    // Far longer than any of these calls takes on a loaded machine.
    static constexpr std::chrono::seconds REAL_LIMIT{60};

    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
};
