/*
 * Drives the breath state detector with synthetic volume and CO2 curves and checks the order of
 * the states it goes through. For one sample at 100 Hz the fixture clears the updated flags, feeds
 * both sources and then updates the detector, which reads them. It collects two traces: the
 * distinct values of the channel, and the size of the volume's fall whenever the volume trigger
 * goes from EndExp to Ins. The tests compare these traces for volume alone and for volume
 * confirmed by CO2, then cover an unknown mode, a missing source and Reset.
 */
#include "QVXBreathStateChannel.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace
{
// Feeds source samples to the detector at 100 Hz and keeps the sequence of
// distinct states it passes through.
class Breathing
{
public:
    // The detector is given the addresses of two members of this object, so a Breathing must stay
    // where it was built.
    explicit Breathing(int mode)
    {
        channel.SetVolumeSource(&volume);
        channel.SetGasSource(&CO2);
        channel.SetDetectMode(mode);
    }

    // The sample counter is a member, so a second Run goes on in time where the first one stopped.
    // A failed ASSERT_TRUE in here leaves only this function; the calling test carries on.
    void Run(
        int samples, const std::function<double(double)>& volumeAt,
        const std::function<double(double)>& CO2At = [](double) { return 0.0; })
    {
        for (int i = 0; i < samples; ++i, ++m_sample)
        {
            const double seconds = m_sample / 100.0;
            volume.SetUpdated(false);
            CO2.SetUpdated(false);
            channel.SetUpdated(false);
            volume.Update(volumeAt(seconds));
            CO2.Update(CO2At(seconds));
            // Read before the update, so that a fall is compared with the peak and threshold in
            // force when the sample arrived.
            const double peakBefore = channel.GetVolumeTriggerState().peak;
            const double thresholdBefore = channel.GetVolumeTriggerState().threshold;
            const int before = channel.GetVolumeTriggerState().state;
            ASSERT_TRUE(channel.UpdateFromSources());
            const int after = channel.GetVolumeTriggerState().state;
            if (before == QVXBreathStateChannel::StateEndExp && after == QVXBreathStateChannel::StateIns)
                drops.push_back({peakBefore - volume.GetValue(), thresholdBefore});
            // The channel's value, not the volume trigger's state: in combined mode the two can
            // differ.
            const int state = static_cast<int>(channel.GetValue());
            if (states.empty() || states.back() != state)
                states.push_back(state);
        }
    }

    struct Drop
    {
        double drop;
        double threshold;
    };

    QVXChannel volume;
    QVXChannel CO2;
    QVXBreathStateChannel channel;
    std::vector<int> states;
    std::vector<Drop> drops;

private:
    int m_sample = 0;
};

double Sine(double amplitude, double periodSeconds, double seconds)
{
    return amplitude * std::sin(2.0 * std::numbers::pi * seconds / periodSeconds);
}
} // namespace

TEST(QVXBreathStateChannel, VolumeBreathsCycleThroughTheFourStates)
{
    // Forty seconds hold ten breaths of 4 s; the 20 states required below are five full cycles.
    Breathing breathing(4);
    breathing.Run(100 * 40, [](double t) { return Sine(0.5, 4.0, t); });

    ASSERT_GE(breathing.states.size(), 20u);
    const std::vector<int> cycle{3, 4, 1, 2};
    for (size_t i = 0; i < breathing.states.size(); ++i)
        EXPECT_EQ(breathing.states[i], cycle[i % 4]) << i;
    // Each fall confirms once the volume has dropped from its peak by the
    // threshold, which settles at 20 % of the 1.0 swing.
    for (const Breathing::Drop& drop : breathing.drops)
        EXPECT_GE(drop.drop, drop.threshold);
    EXPECT_NEAR(breathing.channel.GetVolumeTriggerState().threshold, 0.2, 1e-3);
    // The fall passes 0.2 between two samples. There the sine drops by about 0.006 per sample, so
    // the overshoot stays within 0.01.
    EXPECT_NEAR(breathing.drops.back().drop, 0.2, 0.01);
}

TEST(QVXBreathStateChannel, ASwingBelowTheMinimumNeverStartsAnExpiration)
{
    // The whole swing is 0.05, less than the volume threshold of 0.2 that the detector starts from
    // after a Reset.
    Breathing breathing(4);
    breathing.Run(100 * 20, [](double t) { return Sine(0.025, 4.0, t); });
    for (int state : breathing.states)
        EXPECT_NE(state, QVXBreathStateChannel::StateExp);
}

TEST(QVXBreathStateChannel, AnUnknownModeIsReportedAndTracksNothing)
{
    // Must exist before the fixture, whose constructor sets the mode and so causes both messages.
    QVXCapturedReports reports;
    Breathing breathing(5);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid breath detect mode: 5.", "Invalid breath detect mode: 5."}));
    breathing.Run(100 * 8, [](double t) { return Sine(0.5, 4.0, t); });
    EXPECT_EQ(breathing.states, std::vector<int>{QVXBreathStateChannel::StateIns});
    EXPECT_FALSE(breathing.channel.SetMode(1));
    EXPECT_TRUE(breathing.channel.SetMode(6));
}

TEST(QVXBreathStateChannel, InCombinedModeVolumeLeadsAndCO2Confirms)
{
    // CO2 creeps up a little (never a breath of its own): the volume's
    // expiration is not confirmed and the value stays at EndIns.
    Breathing unconfirmed(0);
    // The volume is -0.5 at t = 0 and would peak at t = 2 s; 190 samples stop just before that,
    // while its trigger is still in expiration. The CO2 has risen by less than 0.02 by then.
    unconfirmed.Run(
        190, [](double t) { return -Sine(0.5, 4.0, t + 1.0); }, [](double t) { return 0.01 * t; });
    EXPECT_EQ(unconfirmed.channel.GetVolumeTriggerState().state, QVXBreathStateChannel::StateExp);
    EXPECT_EQ(unconfirmed.channel.GetValue(), QVXBreathStateChannel::StateEndIns);

    // With CO2 rising and falling with the volume, the value follows it.
    Breathing confirmed(0);
    // The CO2 swings between 0 and 5 and lags the volume by 0.2 s.
    confirmed.Run(
        100 * 40, [](double t) { return Sine(0.5, 4.0, t); },
        [](double t) { return 2.5 + Sine(2.5, 4.0, t - 0.2); });
    EXPECT_GE(confirmed.states.size(), 12u);
    // Each state must be followed by its successor, 4 wrapping to 1, whichever state the run
    // starts in.
    for (size_t i = 0; i + 1 < confirmed.states.size(); ++i)
        EXPECT_EQ(confirmed.states[i + 1], confirmed.states[i] % 4 + 1) << i;
}

TEST(QVXBreathStateChannel, MissingSourceFailsTheSampleAndResetStartsOver)
{
    QVXBreathStateChannel channel;
    channel.SetDetectMode(4);
    QVXCapturedReports reports;
    EXPECT_FALSE(channel.UpdateFromSources());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"No source channel assigned."});

    QVXChannel volume;
    channel.SetVolumeSource(&volume);
    // An assigned source that has not been updated fails the sample as well; after its Update the
    // same call succeeds.
    EXPECT_FALSE(channel.UpdateFromSources());
    volume.Update(0.3);
    EXPECT_TRUE(channel.UpdateFromSources());
    channel.Reset();
    EXPECT_EQ(channel.GetValue(), QVXBreathStateChannel::StateIns);
    // The 0.3 fed above cannot give this peak, so it shows that Reset put the start value back.
    EXPECT_EQ(channel.GetVolumeTriggerState().peak, DBL_MAX);
    EXPECT_NEAR(channel.GetVolumeTriggerState().threshold, 0.2, 1e-12);
    EXPECT_NEAR(channel.GetGasTriggerState().threshold, 0.8, 1e-12);
    channel.SetFormatWidth(6);
    EXPECT_EQ(channel.FormatValue(), "   Ins,");
    // The string ends in the number given to SetDetectMode before the Reset.
    EXPECT_TRUE(channel.GetCalString().ends_with(", 4"));
}
