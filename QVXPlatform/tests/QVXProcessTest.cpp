/*
 * Runs real system programs through QVXProcess and checks start, argument passing, waiting, exit
 * codes and killing. The time limit test replaces the steady clock, so a limit of 30 seconds
 * passes without a real wait.
 */
#include "QVXProcess.h"

#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(QVXProcess, StartsWaitsAndReadsTheExitCode)
{
    QVXProcess program;
    std::string error;
    ASSERT_TRUE(program.Start("/bin/sh", {"sh", "-c", "exit 7"}, error)) << error;
    EXPECT_EQ(program.Wait(std::chrono::milliseconds(10000)), QVX_WAIT_EXITED);
    EXPECT_EQ(program.ExitCode(), 7);
    EXPECT_FALSE(program.IsRunning());
}

TEST(QVXProcess, ArgumentsArriveWholeWithoutAShell)
{
    // The program checks its own first argument; blanks, semicolons and
    // quotes must reach it untouched.
    const std::string argument = "ASSERT;a b;$(rm -rf x);'\";|";
    QVXProcess program;
    std::string error;
    // After the -c script, sh takes the next word as $0 and the two after it as $1 and $2. The
    // quoted comparison exits with 0 when both arrive equal.
    ASSERT_TRUE(
        program.Start("/bin/sh", {"sh", "-c", "test \"$1\" = \"$2\"", "sh", argument, argument}, error));
    EXPECT_EQ(program.Wait(std::chrono::milliseconds(10000)), QVX_WAIT_EXITED);
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST(QVXProcess, AMissingProgramDoesNotStart)
{
    QVXProcess program;
    std::string error;
    EXPECT_FALSE(program.Start("/nonexistent/QVXAssert", {"QVXAssert"}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(program.Wait(std::chrono::milliseconds(0)), QVX_WAIT_FAILED);
}

TEST(QVXProcess, TheTimeLimitRunsOnTheSuitesClock)
{
    auto clock = std::make_shared<QVXTestSteadyClock>();
    QVXSetSteadyClock(clock);
    QVXProcess program;
    std::string error;
    ASSERT_TRUE(program.Start("/bin/sleep", {"sleep", "600"}, error));
    QVX_WAIT_RESULT result = QVX_WAIT_EXITED;
    std::atomic<bool> done{false};
    std::thread waiter(
        [&]
        {
            result = program.Wait(std::chrono::seconds(30));
            done = true;
        });
    // The waiter finishes only once the clock passes its deadline.
    while (!done)
    {
        // One step of 31 seconds exceeds the limit of 30, but the waiter may not have taken its
        // start time yet when the first step is made. Repeating the step until done is set removes
        // that race.
        clock->Advance(std::chrono::seconds(31));
        std::this_thread::yield();
    }
    waiter.join();
    QVXSetSteadyClock(nullptr);
    EXPECT_EQ(result, QVX_WAIT_TIMED_OUT);
    // Running out of time leaves the program running, so the caller has to kill it.
    EXPECT_TRUE(program.IsRunning());
    program.Kill();
    EXPECT_FALSE(program.IsRunning());
}
