/*
 * Tests events and a thread message queue, both of which wait with a timeout in milliseconds. The
 * timeout tests install a hand-driven steady clock for their scope, start a waiter thread and
 * advance the clock until it gives up, so they take no real waiting time. The others use a timeout
 * of 0 to look without blocking, or -1.
 */
#include "QVXEvent.h"
#include "QVXTestClock.h"
#include "QVXThreadMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Installs a test clock as the global steady clock and restores the default on leaving the scope.
// It must outlive the waiter, which AdvanceUntilDone ensures by joining the thread.
class TestClockScope
{
public:
    TestClockScope() : clock(std::make_shared<QVXTestSteadyClock>()) { QVXSetSteadyClock(clock); }
    ~TestClockScope() { QVXSetSteadyClock(nullptr); }
    std::shared_ptr<QVXTestSteadyClock> clock;
};

// Advances the clock until the waiter has given up, without sleeping.
void AdvanceUntilDone(QVXTestSteadyClock& clock, std::thread& waiter, std::atomic<bool>& done)
{
    // Advancing goes on until done is set because the waiter may begin its wait after some steps;
    // 2000 ms then takes about 20 more.
    while (!done)
    {
        clock.Advance(std::chrono::milliseconds(100));
        std::this_thread::yield();
    }
    waiter.join();
}
} // namespace

TEST(QVXEventTest, AutoResetLetsOneWaitThrough)
{
    QVXEvent event;
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
}

TEST(QVXEventTest, ManualResetStaysSetUntilReset)
{
    QVXEvent event(true);
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(QVXEventTest, WaitTimesOutOnTheSteadyClock)
{
    TestClockScope scope;
    QVXEvent event;
    std::atomic<bool> done{false};
    bool result = true;
    std::thread waiter(
        [&]
        {
            result = event.Wait(2000);
            done = true;
        });
    AdvanceUntilDone(*scope.clock, waiter, done);
    EXPECT_FALSE(result);
}

TEST(QVXEventTest, SetFromAnotherThreadWakesTheWaiter)
{
    QVXEvent event;
    std::thread setter([&] { event.Set(); });
    // Either order works: if Set runs first, the event stays set until this wait takes it.
    EXPECT_TRUE(event.Wait(-1));
    setter.join();
}

TEST(QVXThreadMessageQueueTest, MessagesComeInOrderAndPurgeRemovesOneId)
{
    QVXThreadMessageQueue queue;
    queue.Post(7, 1, 0);
    queue.Post(8, 2, 0);
    queue.Post(7, 3, 4);
    // Both messages with id 7 go, the first and the last, and the one with id 8 between them
    // stays.
    EXPECT_EQ(queue.Purge(7), 2);
    QVXThreadMessage message;
    ASSERT_TRUE(queue.Wait(0, message));
    EXPECT_EQ(message.id, 8u);
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_FALSE(queue.Wait(0, message));
}

TEST(QVXThreadMessageQueueTest, WaitTimesOutWithoutMessage)
{
    TestClockScope scope;
    QVXThreadMessageQueue queue;
    std::atomic<bool> done{false};
    bool result = true;
    std::thread waiter(
        [&]
        {
            QVXThreadMessage message;
            result = queue.Wait(500, message);
            done = true;
        });
    AdvanceUntilDone(*scope.clock, waiter, done);
    EXPECT_FALSE(result);
}
