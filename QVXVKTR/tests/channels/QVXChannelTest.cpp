/*
 * Follows a sample through the processing chain of a channel and checks its stages alone and
 * together. The input passes the offset, the model, the gain, the post-offset and the limits; a
 * moving average and, after it, a delay line can smooth and shift the result. Delay and average
 * are set in seconds, and SetSampleFrequency turns them into rings, so it has to be called after
 * them. A channel takes one value per sample: the updated flag must be cleared before the next,
 * and a derived channel waits until its source has that flag set.
 */
#include "QVXChannel.h"

#include "testing/QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

namespace
{
// One sample: the device clears the updated flag, then updates the channel.
double Feed(QVXChannel& channel, double input)
{
    // Without this the second and later calls would be refused, and GetValue would return the old
    // value.
    channel.SetUpdated(false);
    channel.Update(input);
    return channel.GetValue();
}

// Returns the value after each input. The channel is not reset in between, so averages and delays
// build up over the list and over later calls.
std::vector<double> FeedAll(QVXChannel& channel, const std::vector<double>& inputs)
{
    std::vector<double> outputs;
    for (double input : inputs)
        outputs.push_back(Feed(channel, input));
    return outputs;
}
} // namespace

TEST(QVXChannel, StartsInactiveWithDefaults)
{
    QVXChannel channel;
    EXPECT_FALSE(channel.IsActive());
    EXPECT_FALSE(channel.IsUpdated());
    EXPECT_EQ(channel.GetSampleFrequency(), 100);
    EXPECT_EQ(channel.GetMinLimit(), -DBL_MAX);
    EXPECT_EQ(channel.GetMaxLimit(), DBL_MAX);
    // The observed range starts inverted, so that the first value lowers the minimum and raises
    // the maximum.
    EXPECT_EQ(channel.GetObservedMin(), DBL_MAX);
    EXPECT_EQ(channel.GetObservedMax(), -DBL_MAX);
    EXPECT_EQ(channel.GetSource(), nullptr);
    EXPECT_EQ(channel.GetFormatWidth(), 10);
    EXPECT_EQ(channel.GetFormatPrecision(), 3);
    EXPECT_EQ(channel.GetModel().GetSize(), 0);
}

TEST(QVXChannel, StepTablesPickTheValueBeforeTheFirstBoundNotExceeded)
{
    // Values stand at even positions of a table and bounds between them. In {1, 0, 2, 10, 3} the
    // key 5 exceeds the bound 0 but not 10, so the value before 10 is taken: 2. A key equal to a
    // bound still belongs to the value before it.
    struct Case
    {
        std::vector<double> table;
        double key;
        double expected;
    };
    const Case cases[] = {
        {{0.5, 1.0, 0.7}, 1.0, 0.5},  // at the bound
        {{0.5, 1.0, 0.7}, -5.0, 0.5}, // below
        {{0.5, 1.0, 0.7}, 1.5, 0.7},  // beyond the last bound
        {{4.0}, -1e9, 4.0},           // one value for every key
        {{4.0}, 1e9, 4.0},
        {{0.5, 1.0}, 2.0, 0.5}, // even length: the trailing bound is never a value
        {{1.0, 0.0, 2.0, 10.0, 3.0}, 0.0, 1.0},
        {{1.0, 0.0, 2.0, 10.0, 3.0}, 5.0, 2.0},
        {{1.0, 0.0, 2.0, 10.0, 3.0}, 10.5, 3.0},
        {{1.0, 0.0, 2.0, 10.0}, 11.0, 2.0},
    };
    for (const Case& c : cases)
    {
        QVXChannel channel;
        // The same table goes into all three, because they share the lookup rule and differ only
        // in what an empty table gives.
        channel.SetOffsets(c.table);
        channel.SetGains(c.table);
        channel.SetPostOffsets(c.table);
        EXPECT_EQ(channel.GetOffset(c.key), c.expected) << c.key;
        EXPECT_EQ(channel.GetGain(c.key), c.expected) << c.key;
        EXPECT_EQ(channel.GetPostOffset(c.key), c.expected) << c.key;
    }

    QVXChannel empty;
    // Empty tables give the neutral values, 0 to subtract or add and 1 to multiply by, so a
    // channel without calibration leaves its input alone.
    EXPECT_EQ(empty.GetOffset(3.0), 0.0);
    EXPECT_EQ(empty.GetGain(3.0), 1.0);
    EXPECT_EQ(empty.GetPostOffset(3.0), 0.0);

    QVXChannel single;
    // The single-value setters store a table of one entry, which holds for any key.
    single.SetOffset(0.25);
    single.SetGain(2.5);
    single.SetPostOffset(-1.0);
    EXPECT_EQ(single.GetOffsets(), std::vector<double>{0.25});
    EXPECT_EQ(single.GetGains(), std::vector<double>{2.5});
    EXPECT_EQ(single.GetPostOffsets(), std::vector<double>{-1.0});
}

TEST(QVXChannel, EmptyChainPassesInputThroughApartFromClamping)
{
    QVXChannel channel;
    const double infinity = std::numeric_limits<double>::infinity();
    // The default limits are the largest finite doubles, so only the infinities are changed.
    EXPECT_EQ(FeedAll(channel, {1.25, -7.5, 0.0, DBL_MAX, infinity, -infinity}),
              (std::vector<double>{1.25, -7.5, 0.0, DBL_MAX, DBL_MAX, -DBL_MAX}));
    EXPECT_EQ(channel.GetUpdateCount(), 6);
    EXPECT_TRUE(channel.IsUpdated());
}

TEST(QVXChannel, OffsetKeysOnInputAndGainKeysOnTheOffsetValue)
{
    QVXChannel channel;
    channel.SetOffsets({0.2});
    channel.SetGains({2.0, 0.0, 3.0});
    // 1.2 - 0.2 = 1.0, above the bound 0.0: gain 3.0.
    EXPECT_DOUBLE_EQ(Feed(channel, 1.2), 3.0);
    // -0.8 - 0.2 = -1.0, at or below 0.0: gain 2.0.
    EXPECT_DOUBLE_EQ(Feed(channel, -0.8), -2.0);

    // The offset table is keyed by the raw input, not by the result.
    QVXChannel stepped;
    stepped.SetOffsets({1.0, 5.0, 2.0});
    // 5.0 is at the bound and loses 1.0; 5.5 is above it and loses 2.0.
    EXPECT_DOUBLE_EQ(Feed(stepped, 5.0), 4.0);
    EXPECT_DOUBLE_EQ(Feed(stepped, 5.5), 3.5);
}

TEST(QVXChannel, FullChainWorkedByHand)
{
    // offset 0.5; model X = 5 Y; gain 2; post-offset -1 up to 5, +1 above;
    // limits 1.5 .. 10.5.
    QVXChannel channel;
    channel.SetOffset(0.5);
    channel.GetModel().AddPoint(0.0, 0.0);
    // The chain enters the model with Y and leaves with X, so the raw side of a calibration is the
    // second argument: 2.0 after the offset becomes 10.0.
    channel.GetModel().AddPoint(10.0, 2.0);
    channel.SetGain(2.0);
    channel.SetPostOffsets({-1.0, 5.0, 1.0});
    channel.SetMinLimit(1.5);
    channel.SetMaxLimit(10.5);

    struct Case
    {
        double input;
        double expected;
    };
    const Case cases[] = {
        {1.0, 4.0},  // 0.5 -> X 2.5 -> 5.0 -> at the bound 5: -1 -> 4.0
        {1.1, 7.0},  // 0.6 -> X 3.0 -> 6.0 -> above 5: +1 -> 7.0
        {1.5, 10.5}, // 1.0 -> X 5.0 -> 10.0 -> 11.0 -> clamped to 10.5
        {0.7, 1.5},  // 0.2 -> X 1.0 -> 2.0 -> 1.0 -> clamped to 1.5
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Feed(channel, c.input), c.expected, 1e-12) << c.input;
    // The range is taken after clamping: the unclamped results would have been 1.0 and 11.0.
    EXPECT_EQ(channel.GetObservedMin(), 1.5);
    EXPECT_EQ(channel.GetObservedMax(), 10.5);
}

TEST(QVXChannel, ModelNeedsTwoPoints)
{
    QVXChannel channel;
    channel.GetModel().AddPoint(100.0, 1.0);
    // With one point the channel skips the model and passes the input on. The model asked directly
    // would have given 0.
    EXPECT_EQ(Feed(channel, 1.0), 1.0);
    EXPECT_EQ(Feed(channel, -3.0), -3.0);

    // Equal Y values: only that Y maps, to the first point's X.
    channel.GetModel().AddPoint(200.0, 1.0);
    EXPECT_EQ(Feed(channel, 1.0), 100.0);
    // From two points on the model is used even if it is flat, so a value it cannot map becomes 0
    // instead of passing through.
    EXPECT_EQ(Feed(channel, 2.0), 0.0);
}

TEST(QVXChannel, MovingAverageGrowsThenSlides)
{
    QVXChannel channel;
    channel.SetAverageSeconds(0.05);
    // This call sizes the ring: 0.05 s at 100 Hz make 5 entries.
    channel.SetSampleFrequency(100);
    ASSERT_EQ(channel.GetAverageRing().size(), 5u);
    const std::vector<double> outputs = FeedAll(channel, {1, 2, 3, 4, 5, 6, 7, 20});
    // While the ring fills, the sum is divided by the samples so far: (1 + 2) / 2 = 1.5. From the
    // sixth sample on the oldest one drops out; the last result is (4 + 5 + 6 + 7 + 20) / 5 = 8.4.
    const std::vector<double> expected = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 8.4};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(outputs[i], expected[i]) << i;
    EXPECT_EQ(channel.GetAverageCount(), 5);
}

TEST(QVXChannel, DelayLineShiftsBySamples)
{
    QVXChannel channel;
    channel.SetDelaySeconds(0.03);
    channel.SetSampleFrequency(100);
    // The ring of three entries starts with zeros, which come out first; the input 1 appears with
    // the fourth sample.
    EXPECT_EQ(FeedAll(channel, {1, 2, 3, 4, 5, 6}), (std::vector<double>{0, 0, 0, 1, 2, 3}));
    // Leading zeros count for the observed range.
    EXPECT_EQ(channel.GetObservedMin(), 0.0);
    EXPECT_EQ(channel.GetObservedMax(), 3.0);
}

TEST(QVXChannel, AverageRunsBeforeTheDelay)
{
    QVXChannel channel;
    // The order shows in the numbers: delaying first and averaging the leading zero would give 0,
    // 1, 3.
    channel.SetAverageSeconds(0.02);
    channel.SetDelaySeconds(0.01);
    channel.SetSampleFrequency(100);
    // Averages 2, 3, 5, then one sample late.
    EXPECT_EQ(FeedAll(channel, {2, 4, 6}), (std::vector<double>{0, 2, 3}));
}

TEST(QVXChannel, SampleFrequencySizesRingsRoundingHalfUp)
{
    // The size is seconds times frequency, rounded: 0.025 s at 100 Hz are 2.5, so 3 entries, while
    // 0.004 s are 0.4 and give no ring.
    struct Case
    {
        int hz;
        double seconds;
        size_t entries;
    };
    const Case cases[] = {
        {100, 0.024, 2}, {100, 0.025, 3}, {50, 0.1, 5},   {100, 0.004, 0},
        {100, 0.0, 0},   {0, 1.0, 0},     {100, -0.5, 0}, // a negative delay or window gives no ring
    };
    for (const Case& c : cases)
    {
        QVXChannel channel;
        channel.SetDelaySeconds(c.seconds);
        channel.SetAverageSeconds(c.seconds);
        channel.SetSampleFrequency(c.hz);
        EXPECT_EQ(channel.GetDelayRing().size(), c.entries) << c.hz << " " << c.seconds;
        EXPECT_EQ(channel.GetAverageRing().size(), c.entries) << c.hz << " " << c.seconds;
        EXPECT_EQ(channel.GetSampleFrequency(), c.hz);
        // With rings the first value out is the delay line's leading zero; without them the input
        // passes unchanged.
        EXPECT_DOUBLE_EQ(Feed(channel, 2.5), c.entries > 0 ? 0.0 : 2.5);
    }

    QVXChannel unusable;
    // Neither NaN nor 1e300 * 100 can be converted to an integer with a defined result, so they
    // must not reach the sizing of a ring. Both count as no ring.
    unusable.SetDelaySeconds(std::numeric_limits<double>::quiet_NaN());
    unusable.SetAverageSeconds(1e300);
    unusable.SetSampleFrequency(100);
    EXPECT_TRUE(unusable.GetDelayRing().empty());
    EXPECT_TRUE(unusable.GetAverageRing().empty());
}

TEST(QVXChannel, ResizingARingRestartsItButTheSameSizeKeepsIt)
{
    QVXChannel channel;
    channel.SetDelaySeconds(0.02);
    channel.SetAverageSeconds(0.03);
    channel.SetSampleFrequency(100);
    FeedAll(channel, {3, 6, 9});
    EXPECT_TRUE(channel.IsUpdated());

    // Same sizes: ring contents and positions carry on.
    channel.SetSampleFrequency(100);
    // Setting the frequency clears the updated flag even when the rings are kept.
    EXPECT_FALSE(channel.IsUpdated());
    EXPECT_EQ(channel.GetAverageCount(), 3);
    // Three samples through a delay ring of two entries leave the position at 3 - 2 = 1.
    EXPECT_EQ(channel.GetDelayPos(), 1);
    // Averages so far 3, 4.5, 6 with the delay at position 1: the next
    // sample hands out 4.5 and keeps the average of 6, 9, 12.
    EXPECT_DOUBLE_EQ(Feed(channel, 12), 4.5);

    // New sizes: empty rings, positions and sums at zero.
    channel.SetSampleFrequency(200);
    // 0.02 s and 0.03 s at 200 Hz need 4 and 6 entries. The old contents were spaced for 100 Hz
    // and are dropped, so the delayed output begins with zeros again.
    EXPECT_EQ(channel.GetDelayRing(), std::vector<double>(4, 0.0));
    EXPECT_EQ(channel.GetDelayPos(), 0);
    EXPECT_EQ(channel.GetAverageRing().size(), 6u);
    EXPECT_EQ(channel.GetAverageSum(), 0.0);
    EXPECT_EQ(channel.GetAverageCount(), 0);
    EXPECT_EQ(channel.GetAveragePos(), 0);
}

TEST(QVXChannel, ResetClearsStateButKeepsSettings)
{
    QVXChannel source;
    QVXChannel channel;
    channel.SetActive(true);
    channel.SetMinLimit(-5.0);
    channel.SetMaxLimit(5.0);
    channel.SetAverageSeconds(0.02);
    channel.SetDelaySeconds(0.01);
    channel.SetSource(&source);
    channel.SetFormatWidth(7);
    channel.SetFormatPrecision(1);
    channel.SetOffsets({0.1});
    channel.SetGains({2.0});
    channel.SetPostOffsets({0.3});
    channel.GetModel().AddPoint(0.0, 0.0);
    channel.GetModel().AddPoint(1.0, 1.0);
    channel.SetSampleFrequency(200);
    // Gives the counters, sums, positions and observed range something to lose, so that the checks
    // after Reset mean something.
    FeedAll(channel, {1.0, 2.0});

    channel.Reset();
    EXPECT_EQ(channel.GetValue(), 0.0);
    EXPECT_FALSE(channel.IsUpdated());
    EXPECT_EQ(channel.GetUpdateCount(), 0);
    EXPECT_EQ(channel.GetObservedMin(), DBL_MAX);
    EXPECT_EQ(channel.GetObservedMax(), -DBL_MAX);
    EXPECT_EQ(channel.GetAverageSum(), 0.0);
    EXPECT_EQ(channel.GetAverageCount(), 0);
    EXPECT_EQ(channel.GetAveragePos(), 0);
    EXPECT_EQ(channel.GetDelayPos(), 0);
    // The calibration goes too: offsets, gains, post-offsets and model points have to be loaded
    // again after a Reset.
    EXPECT_TRUE(channel.GetOffsets().empty());
    EXPECT_TRUE(channel.GetGains().empty());
    EXPECT_TRUE(channel.GetPostOffsets().empty());
    // The rings are gone although the seconds and the frequency below are kept. Averaging and
    // delay return only after another SetSampleFrequency.
    EXPECT_TRUE(channel.GetAverageRing().empty());
    EXPECT_TRUE(channel.GetDelayRing().empty());
    EXPECT_EQ(channel.GetModel().GetSize(), 0);

    EXPECT_TRUE(channel.IsActive());
    EXPECT_EQ(channel.GetMinLimit(), -5.0);
    EXPECT_EQ(channel.GetMaxLimit(), 5.0);
    EXPECT_EQ(channel.GetSampleFrequency(), 200);
    EXPECT_EQ(channel.GetAverageSeconds(), 0.02);
    EXPECT_EQ(channel.GetDelaySeconds(), 0.01);
    EXPECT_EQ(channel.GetSource(), &source);
    EXPECT_EQ(channel.GetFormatWidth(), 7);
    EXPECT_EQ(channel.GetFormatPrecision(), 1);

    // Without rings the next value passes straight through, until the
    // device sizes them again.
    EXPECT_EQ(Feed(channel, 3.0), 3.0);
}

TEST(QVXChannel, SecondUpdateInOneSampleIsReportedAndIgnored)
{
    QVXCapturedReports reports;
    QVXChannel channel;
    channel.Update(1.5);
    // The updated flag is still set from the first call, so 9.0 must reach neither the value, the
    // count nor the observed range.
    channel.Update(9.0);
    EXPECT_EQ(channel.GetValue(), 1.5);
    EXPECT_EQ(channel.GetUpdateCount(), 1);
    EXPECT_EQ(channel.GetObservedMax(), 1.5);

    // An already updated channel still returns true here: its value for this sample stands, and
    // nothing is computed twice. The two messages differ in their first letter, which tells the
    // call that reported it.
    EXPECT_TRUE(channel.UpdateFromSources());
    EXPECT_EQ(channel.GetValue(), 1.5);
    EXPECT_EQ(channel.GetUpdateCount(), 1);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"channel already updated.", "Channel already updated."}));
}

TEST(QVXChannel, UpdateFromSourcesWaitsForTheSource)
{
    QVXChannel source;
    QVXChannel derived;
    derived.SetSource(&source);
    derived.SetGain(10.0);

    // False means that the source has no value for this sample yet. Nothing went through the
    // chain, so the call can be repeated once the source is updated.
    EXPECT_FALSE(derived.UpdateFromSources());
    EXPECT_FALSE(derived.IsUpdated());
    EXPECT_EQ(derived.GetUpdateCount(), 0);

    source.Update(0.25);
    EXPECT_TRUE(derived.UpdateFromSources());
    EXPECT_TRUE(derived.IsUpdated());
    EXPECT_EQ(derived.GetValue(), 2.5);
}

TEST(QVXChannel, UpdateFromSourcesWithoutSourceFeedsZero)
{
    QVXChannel channel;
    channel.SetOffset(0.5); // shows that the zero went through the chain
    // A plain channel without a source succeeds, unlike the breath state channel, which fails the
    // sample.
    EXPECT_TRUE(channel.UpdateFromSources());
    EXPECT_TRUE(channel.IsUpdated());
    EXPECT_EQ(channel.GetValue(), -0.5);
    EXPECT_EQ(channel.GetUpdateCount(), 1);
}

TEST(QVXChannel, CalStringPrintsTablesSecondsAndFrequency)
{
    QVXChannel fresh;
    fresh.SetSampleFrequency(100);
    // The brackets hold offsets, gains and post-offsets in that order, followed by the delay, the
    // average window and the frequency, which is padded to four columns.
    EXPECT_EQ(fresh.GetCalString(), "[],[],[], 0.00000,0.000, 100");

    QVXChannel channel;
    channel.SetOffsets({0.2});
    channel.SetGains({2.0, 0.0, -3.0});
    channel.SetDelaySeconds(0.03);
    channel.SetAverageSeconds(0.05);
    channel.SetSampleFrequency(1000);
    EXPECT_EQ(channel.GetCalString(),
              "[   0.20000],[   2.00000,   0.00000,  -3.00000],[], 0.03000,0.050,1000");

    // The format width pads only the table entries. Their five decimals and the layout of the last
    // three numbers stay the same.
    channel.SetFormatWidth(1);
    channel.SetPostOffset(1.5);
    EXPECT_EQ(channel.GetCalString(), "[0.20000],[2.00000,0.00000,-3.00000],[1.50000], 0.03000,0.050,1000");
}

TEST(QVXChannel, FormatValueEndsInAComma)
{
    QVXChannel channel;
    channel.Update(3.14159);
    // The width of 10 covers the number alone; the comma comes on top, so the text has 11
    // characters.
    EXPECT_EQ(channel.FormatValue(), "     3.142,");
    channel.SetFormatWidth(8);
    channel.SetFormatPrecision(4);
    EXPECT_EQ(channel.FormatValue(), "  3.1416,");
}
