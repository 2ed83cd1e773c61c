/*
 * Checks that Clear stamps both the start and the end of a QVXGXTest with the current wall-clock
 * time and puts its script type, phase times, markers and modified flag back.
 */
#include "QVXGXTest.h"

#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <memory>

TEST(QVXGXTest, ClearStartsAndEndsNowWithNoMarkers)
{
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2024, 5, 20, 14, 5, 9));
    QVXSetWallClock(clock);
    QVXGXTest test;
    test.SetScriptType(4);
    test.SetStartExerciseTime(180);
    test.SetStartRecoveryTime(900);
    test.SetATElapsedTime(600);
    test.SetRCElapsedTime(700);
    test.SetModified(true);
    // The clock moves on a day after construction, so the times expected below can only come from
    // Clear.
    clock->Set(QVXTestWallClock::FromLocal(2024, 5, 21, 8, 0, 0));
    test.Clear();
    QVXSetWallClock(nullptr);

    EXPECT_EQ(test.GetStartTime(), QVXOleDateTime(2024, 5, 21, 8, 0, 0));
    EXPECT_EQ(test.GetEndTime(), QVXOleDateTime(2024, 5, 21, 8, 0, 0));
    EXPECT_EQ(test.GetScriptType(), 0);
    EXPECT_EQ(test.GetStartExerciseTime(), 0);
    EXPECT_EQ(test.GetStartRecoveryTime(), 0);
    EXPECT_EQ(test.GetATElapsedTime(), -1);
    EXPECT_EQ(test.GetRCElapsedTime(), -1);
    EXPECT_FALSE(test.IsModified());
}
