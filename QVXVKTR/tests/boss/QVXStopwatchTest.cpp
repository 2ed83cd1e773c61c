/*
 * Tests a stopwatch against a hand-driven clock, so elapsed times are exact and nothing sleeps.
 * The fixture installs the clock globally in its constructor and takes it out again in its
 * destructor.
 */
#include "QVXStopwatch.h"

#include "QVXTestClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
class QVXStopwatchTest : public testing::Test
{
protected:
    // Members are initialized before the constructor body, so m_clock exists here although it is
    // declared below.
    QVXStopwatchTest() { QVXSetSteadyClock(m_clock); }
    ~QVXStopwatchTest() override { QVXSetSteadyClock(nullptr); }

    std::shared_ptr<QVXTestSteadyClock> m_clock = std::make_shared<QVXTestSteadyClock>();
};
} // namespace

TEST_F(QVXStopwatchTest, CountsMillisecondsFromItsStart)
{
    m_clock->Advance(5s);
    QVXStopwatch stopwatch;
    EXPECT_EQ(stopwatch.ElapsedMs(), 0.0);
    m_clock->Advance(1500us);
    EXPECT_DOUBLE_EQ(stopwatch.ElapsedMs(), 1.5);
    stopwatch.Restart();
    EXPECT_EQ(stopwatch.ElapsedMs(), 0.0);
    m_clock->Advance(2ms);
    EXPECT_DOUBLE_EQ(stopwatch.ElapsedMs(), 2.0);
}

TEST_F(QVXStopwatchTest, FormatsMinutesSecondsAndRoundedMilliseconds)
{
    // Milliseconds round to nearest: 1999.5 ms becomes 2000 and carries into the seconds. Minutes
    // run past 59, and the precision is the least number of millisecond digits, 7 ms at 2 giving
    // 07 and 234 at 1 staying whole.
    const struct
    {
        std::chrono::nanoseconds elapsed;
        int precision;
        const char* text;
    } cases[] = {
        {61234400us, 3, "01:01.234"}, {62min + 5s + 600us, 3, "62:05.001"},
        {0ns, 3, "00:00.000"},        {1999500us, 3, "00:02.000"},
        {59999ms, 3, "00:59.999"},    {5007ms, 2, "00:05.07"},
        {5234ms, 1, "00:05.234"},
    };
    for (const auto& test : cases)
    {
        QVXStopwatch stopwatch;
        m_clock->Advance(test.elapsed);
        EXPECT_EQ(stopwatch.FormatElapsed(test.precision), test.text) << test.text;
    }
}
