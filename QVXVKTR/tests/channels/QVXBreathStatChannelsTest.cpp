#include "QVXBreathFreqChannel.h"
#include "QVXBreathPhaseStatChannel.h"
#include "QVXCanopyGasRateChannel.h"
#include "QVXCapturedReports.h"
#include "QVXInsTimeChannel.h"
#include "QVXVDanChan.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Synthetic breathing: each sample gives the breath state, the flow and the
// value of the signal, and every channel under test computes from them.
struct Breathing
{
    QVXChannel state, flow, signal;
    std::vector<QVXChannel*> channels;

    void Sample(int s, double q, double v)
    {
        for (QVXChannel* input : {&state, &flow, &signal})
            input->SetUpdated(false);
        state.Update(s);
        flow.Update(q);
        signal.Update(v);
        for (QVXChannel* channel : channels)
        {
            channel->SetUpdated(false);
            EXPECT_TRUE(channel->UpdateFromSources());
            EXPECT_TRUE(channel->IsUpdated());
        }
    }
    void Samples(int count, int s, double q, double v)
    {
        for (int i = 0; i < count; ++i)
            Sample(s, q, v);
    }
};
} // namespace

TEST(QVXBreathPhaseStatChannel, ExpiratoryMaximumHeldUntilTheNextBreath)
{
    Breathing b;
    QVXBreathPhaseStatChannel stat;
    stat.SetSource(&b.signal);
    stat.SetBreathState(&b.state);
    stat.SetReferenceFlow(&b.flow);
    stat.Reset();
    b.channels = {&stat};

    b.Samples(5, 3, -1.0, 9.0); // inspiration: not taken
    b.Sample(1, 1.0, 1.0);
    b.Sample(1, 1.0, 3.0);
    b.Sample(1, 1.0, 2.0);
    b.Sample(2, 0.0, 8.0); // end-expiratory pause without flow: not taken
    b.Sample(2, 0.5, 2.5); // ...with expiratory flow: taken
    EXPECT_EQ(stat.GetValue(), 0.0);
    b.Sample(3, -1.0, 7.0);
    EXPECT_EQ(stat.GetValue(), 3.0);
    b.Samples(3, 3, -1.0, 7.0);
    b.Sample(4, -0.5, 9.0);
    b.Samples(3, 1, 1.0, 5.0);
    EXPECT_EQ(stat.GetValue(), 3.0) << "held until the next change from 2 to 3";
    b.Sample(2, 0.0, 0.0);
    b.Sample(3, -1.0, 0.0);
    EXPECT_EQ(stat.GetValue(), 5.0);
}

// A detection led by the flow and confirmed by the CO2 calls the start of
// an expiration inspiration until the CO2 rises: the expired volume counts
// that flow too, while the expiratory gas statistics keep their phase.
TEST(QVXBreathPhaseStatChannel, AnExpiredVolumeCountsTheExpirationFromItsFirstFlow)
{
    Breathing b;
    QVXBreathPhaseStatChannel volume;
    volume.SetSource(&b.flow);
    volume.Configure(1, 2, 0.0, 100.0);
    QVXBreathPhaseStatChannel peak;
    peak.SetSource(&b.signal);
    peak.Configure(1, 1, 0.0, 100.0);
    for (QVXBreathPhaseStatChannel* stat : {&volume, &peak})
    {
        stat->SetBreathState(&b.state);
        stat->SetReferenceFlow(&b.flow);
        stat->SetSampleFrequency(10);
        stat->Reset();
    }
    b.channels = {&volume, &peak};

    b.Samples(5, 3, -1.0, 0.0); // inspiration
    b.Samples(4, 3, 0.5, 9.0);  // breathing out the dead space, no CO2 rise yet
    b.Samples(6, 1, 1.0, 5.0);  // the CO2 rises: expiration
    b.Samples(2, 2, 0.0, 5.0);
    b.Sample(3, -1.0, 0.0);
    EXPECT_DOUBLE_EQ(volume.GetValue(), (4 * 0.5 + 6 * 1.0) / 10);
    EXPECT_EQ(peak.GetValue(), 5.0);
}

TEST(QVXBreathPhaseStatChannel, InspiratoryPhaseWithABand)
{
    Breathing b;
    QVXBreathPhaseStatChannel stat;
    stat.SetSource(&b.signal);
    stat.SetBreathState(&b.state);
    stat.SetReferenceFlow(&b.flow);
    stat.Configure(0, 0, 0.0, 100.0);
    stat.SetBandLow(-0.005);
    stat.SetBandHigh(DBL_MAX);
    stat.Reset();
    b.channels = {&stat};

    b.Sample(3, -1.0, -0.004); // inside the band: left out
    b.Sample(3, -1.0, -2.0);
    b.Sample(4, -0.1, -3.0); // end-inspiratory with inspiratory flow: taken
    b.Sample(4, 0.1, -4.0);  // ...with expiratory flow: not
    b.Sample(1, 1.0, -5.0);
    EXPECT_EQ(stat.GetValue(), -3.0);
    EXPECT_TRUE(stat.GetSamples().empty());

    QVXCapturedReports reports;
    b.Sample(7, 1.0, 1.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid breath state: 7."});
}

TEST(QVXBreathPhaseStatChannel, StatisticsOverTheTrimmedPhase)
{
    const std::vector<double> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<double> signs{-2, 1, -3, 4, 0};
    struct Case
    {
        int mode;
        double start, length;
        std::vector<double> samples;
        double expected;
    } cases[] = {
        {0, 20, 50, ten, 3.0},
        {1, 20, 50, ten, 7.0},
        {7, 20, 50, ten, 5.0}, // samples 3 to 7
        {7, -5, 100, ten, 5.5},
        {7, 50, 80, ten, 8.0},
        {7, 100, 10, ten, 0.0}, // clipped, none
        {7, 0, 0, ten, 0.0},
        {2, 0, 100, signs, 0.05},
        {3, 0, 100, signs, -0.05},
        {0, 0, 100, {}, DBL_MAX},
        {1, 0, 100, {}, -DBL_MAX},
        {4, 0, 100, {1, 9, 10, 9.5, 2}, 9.5},
        {6, 0, 100, {-1, -9, -10, -9.5, -2}, -9.5},
    };
    for (const Case& c : cases)
    {
        QVXBreathPhaseStatChannel stat;
        stat.Configure(1, c.mode, c.start, c.length);
        stat.SetPercentage(10.0);
        EXPECT_DOUBLE_EQ(stat.ComputeStatistic(c.samples), c.expected)
            << "mode " << c.mode << " start " << c.start << " length " << c.length;
    }

    QVXBreathPhaseStatChannel stat;
    stat.Configure(1, 9, 0, 100);
    QVXCapturedReports reports;
    EXPECT_EQ(stat.ComputeStatistic(ten), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid breath phase state: 9."});
}

TEST(QVXBreathPhaseStatChannel, FlattestStretchFindsThePlateau)
{
    // A rise, a plateau at 20.9 with a little noise, and a fall.
    std::vector<double> samples;
    for (int i = 0; i < 20; ++i)
        samples.push_back(16.0 + 0.25 * i);
    for (int i = 0; i < 40; ++i)
        samples.push_back(20.9 + (i % 2 == 0 ? 0.01 : -0.01));
    for (int i = 0; i < 20; ++i)
        samples.push_back(20.9 - 0.3 * i);
    QVXBreathPhaseStatChannel stat;
    stat.Configure(0, 5, 0, 100);
    stat.SetPlateauThreshold(0.2);
    EXPECT_NEAR(stat.ComputeStatistic(samples), 20.9, 0.011);
}

TEST(QVXInsTimeAndBreathFreqChannels, TimeAndRateOfKnownBreaths)
{
    Breathing b;
    QVXInsTimeChannel insTime;
    QVXBreathFreqChannel freq;
    for (QVXChannel* channel : {static_cast<QVXChannel*>(&insTime), static_cast<QVXChannel*>(&freq)})
    {
        channel->SetSource(&b.state);
        channel->SetSampleFrequency(100);
        channel->Reset();
    }
    b.channels = {&insTime, &freq};
    // Breaths of 150 samples inspiring, 10 end-inspiratory, 130 expiring and
    // 10 end-expiratory: 300 samples each.
    auto breath = [&]
    {
        b.Samples(150, 3, -1.0, 0.0);
        b.Samples(10, 4, 0.0, 0.0);
        b.Samples(130, 1, 1.0, 0.0);
        b.Samples(10, 2, 0.0, 0.0);
    };
    b.Samples(10, 2, 0.0, 0.0);
    breath();
    breath();
    b.Sample(3, -1.0, 0.0);
    EXPECT_DOUBLE_EQ(insTime.GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(freq.GetValue(), 20.0);

    QVXCapturedReports reports;
    QVXInsTimeChannel noSource;
    b.channels = {&noSource};
    b.Sample(3, -1.0, 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"BSSrcChan object does not exist."});
}

TEST(QVXBreathFreqChannel, AFirstInspirationWithoutACountKeepsTheValue)
{
    Breathing b;
    QVXBreathFreqChannel freq;
    freq.SetSource(&b.state);
    b.channels = {&freq};
    b.Sample(3, -1.0, 0.0); // straight after construction: no breath counted yet
    EXPECT_EQ(freq.GetValue(), 0.0);
    b.Samples(198, 1, 1.0, 0.0); // with the pause: 200 samples a breath
    b.Sample(2, 0.0, 0.0);
    b.Sample(3, -1.0, 0.0);
    EXPECT_DOUBLE_EQ(freq.GetValue(), 30.0);
}

TEST(QVXVDanChan, EqualAreaPointOfAStep)
{
    // Inspiration of room gas, then an expiration at constant flow whose gas
    // steps to the alveolar value halfway: the dead space is the volume up to
    // and including the first alveolar sample.
    struct Case
    {
        double inspired, alveolar;
    } cases[] = {{0.0, 5.0}, {20.9, 16.0}};
    for (const Case& c : cases)
    {
        Breathing b;
        QVXVDanChan vd;
        vd.SetSource(&b.signal);
        vd.SetBreathState(&b.state);
        vd.SetFlow(&b.flow);
        vd.SetSampleFrequency(100);
        vd.Reset();
        b.channels = {&vd};
        b.Samples(50, 3, -0.5, c.inspired);
        b.Samples(50, 1, 0.5, c.inspired);
        b.Samples(50, 1, 0.5, c.alveolar);
        b.Samples(5, 2, -0.01, c.alveolar);
        b.Sample(3, -0.5, c.inspired);
        EXPECT_DOUBLE_EQ(vd.GetValue(), 51 * 0.5 / 100) << c.alveolar;
    }
}

TEST(QVXVDanChan, EqualAreaOfARampAndWithoutExpiration)
{
    // A linear rise from 0 to 4 in the expiration (records 1..8): the areas
    // meet at the middle value (record 5).
    std::vector<QVXVDanChan::Record> records{{0, -1}, {0, 1}, {0, 1}, {0, 1}, {1, 1},
                                             {2, 1},  {3, 1}, {4, 1}, {4, 1}, {0, -1}};
    EXPECT_DOUBLE_EQ(QVXVDanChan::DeadSpace(records, 10), 0.5); // records 1..5
    // Ties on the longest run take the first; the minimum is its first record.
    EXPECT_DOUBLE_EQ(QVXVDanChan::DeadSpace({{0, 2}, {5, 2}, {0, -1}, {0, 1}, {5, 1}}, 1), 4.0);
    EXPECT_EQ(QVXVDanChan::DeadSpace({{0, -1}, {5, -1}}, 100), 0.0);
    EXPECT_EQ(QVXVDanChan::DeadSpace({}, 100), 0.0);
    EXPECT_EQ(QVXVDanChan::DeadSpace({{3, 1}, {3, 1}}, 100), 0.01) << "a flat trace: the first record";
}

TEST(QVXCanopyGasRateChannel, RatePerMinuteOfEachBreath)
{
    Breathing b;
    QVXCanopyGasRateChannel co2, o2;
    for (QVXCanopyGasRateChannel* rate : {&co2, &o2})
    {
        rate->SetSource(&b.signal);
        rate->SetBreathState(&b.state);
        rate->SetFlow(&b.flow);
        rate->Reset();
    }
    co2.Configure(0, 0.0, 760.0, 0.03);
    o2.Configure(1, 0.0, 760.0, 2.03);
    EXPECT_DOUBLE_EQ(co2.GetStpdFactor(), 1.0);
    b.channels = {&co2, &o2};
    b.Samples(100, 3, 0.5, 1.03);
    b.Samples(100, 1, 0.5, 1.03);
    b.Samples(10, 2, 0.5, 1.03);
    b.Sample(3, 0.5, 1.03);
    EXPECT_NEAR(co2.GetValue(), 0.3, 1e-12);
    EXPECT_NEAR(o2.GetValue(), 0.3, 1e-12) << "uptake: baseline minus gas";

    QVXCanopyGasRateChannel conditions;
    conditions.Configure(0, 25.0, 740.0, 0.0);
    EXPECT_DOUBLE_EQ(conditions.GetStpdFactor(), 273.15 / 298.15 * 740.0 / 760.0);
}

TEST(QVXBreathStatistics, MissingChannelsAreReportedAndGiveZero)
{
    std::vector<std::unique_ptr<QVXChannel>> channels;
    channels.push_back(std::make_unique<QVXBreathPhaseStatChannel>());
    channels.push_back(std::make_unique<QVXVDanChan>());
    channels.push_back(std::make_unique<QVXCanopyGasRateChannel>());
    channels.push_back(std::make_unique<QVXBreathFreqChannel>());
    QVXCapturedReports reports;
    for (auto& channel : channels)
    {
        EXPECT_TRUE(channel->UpdateFromSources());
        EXPECT_TRUE(channel->IsUpdated());
        EXPECT_EQ(channel->GetValue(), 0.0);
    }
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"No breath state, flow or source channel assigned.",
                                        "No breath state, flow or source channel assigned.",
                                        "No breath state, flow or source channel was assigned.",
                                        "BSSrcChan object does not exist."}));
}
