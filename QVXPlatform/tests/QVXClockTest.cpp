/*
 * Checks a replaceable wall clock and a steady clock that a test moves by hand. The installed wall
 * clock is shared state, so the first test puts null back before it ends. The other tests run a
 * waiter on a second thread and end its wait once by time and once by its condition.
 */
#include "QVXClock.h"
#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(QVXClock, TheWallClockCanBeReplacedAndGivesLocalTime)
{
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2013, 7, 23, 14, 5, 9));
    QVXSetWallClock(clock);
    std::tm local = QVXGetWallClock().LocalNow();
    EXPECT_EQ(local.tm_year + 1900, 2013);
    EXPECT_EQ(local.tm_mon + 1, 7);
    EXPECT_EQ(local.tm_mday, 23);
    EXPECT_EQ(local.tm_hour, 14);
    // 14:05:09 plus 51 seconds is 14:06:00, so the minute moves from 5 to 6.
    clock->Advance(std::chrono::seconds(51));
    EXPECT_EQ(QVXGetWallClock().LocalNow().tm_min, 6);
    QVXSetWallClock(nullptr);
    EXPECT_NE(QVXGetWallClock().LocalNow().tm_year + 1900, 2013);
}

TEST(QVXClock, ATestSteadyClockWakesItsWaitersWhenAdvanced)
{
    QVXTestSteadyClock clock;
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
    std::atomic<bool> done{false};
    bool result = true;
    std::thread waiter(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            result = clock.WaitFor(condition, lock, std::chrono::seconds(15), [&] { return signalled; });
            done = true;
        });
    // A single advance could come before the waiter has begun its 15 seconds, so the clock is
    // moved until done is set.
    while (!done)
    {
        clock.Advance(std::chrono::seconds(16));
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_FALSE(result);
}

TEST(QVXClock, AWaitEndsWhenItsConditionHolds)
{
    QVXTestSteadyClock clock;
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
    bool result = false;
    std::thread waiter(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            result = clock.WaitFor(condition, lock, std::chrono::seconds(15), [&] { return signalled; });
        });
    {
        std::lock_guard<std::mutex> lock(mutex);
        signalled = true;
    }
    condition.notify_all();
    waiter.join();
    EXPECT_TRUE(result);
    // The clock still stands at its starting point, so the wait cannot have ended by timeout.
    EXPECT_EQ(clock.Now(), QVXSteadyClock::time_point{});
}
