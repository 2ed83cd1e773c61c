/*
 * Runs a simulated type 20 unit through whole sampling sessions. The first test records four
 * blocks of ten samples to a file, feeds the file's blocks to a second boss and demands the same
 * values again. The second stops sampling while the clock stands still. Recorded and played rows
 * are both read by one helper over one channel list, so they can be compared column by column.
 */
#include "QVXKRPFile.h"
#include "QVXSimIOMan.h"
#include "QVXVKTRBoss.h"

#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A breathing subject on a unit with flow volts, O2 and CO2.
QVXSimConfig BreathingUnit()
{
    QVXSimConfig config;
    config.inputCount = 4;
    config.channelSlots = {{CHAN_FlowV, 0}, {CHAN_O2V, 1}, {CHAN_CO2V, 2}};
    return config;
}

// The result depends on frame and slot alone. Slot 0 swings between -2 and 2 V, while O2 and CO2
// move in opposite directions and add up to 1.0 at each phase.
double Breath(int frame, int slot)
{
    double phase = std::sin(frame * 0.2);
    return slot == 0 ? 2.0 * phase : slot == 1 ? 0.8 - 0.1 * phase : 0.2 + 0.1 * phase;
}

// The order fixes the columns of each row: index 0 is the flow and index 3 the O2 percentage,
// which the recording test picks out by number.
const int CHANNELS[] = {CHAN_Flow, CHAN_STFCorFlow, CHAN_Volume, CHAN_O2Pct, CHAN_CO2Pct, CHAN_Time};

std::vector<double> Values(QVXVKTRBoss& boss)
{
    std::vector<double> values;
    for (int id : CHANNELS)
        values.push_back(boss.GetChannelValue(id));
    return values;
}

// A failed ASSERT leaves only this helper, not the calling test, and gtest allows it only in
// functions that return void.
void ActivateAll(QVXVKTRBoss& boss)
{
    for (int id : CHANNELS)
        ASSERT_TRUE(boss.ActivateChannel(id)) << id;
}
} // namespace

TEST(QVXKTRVKTRSessionTest, ARecordedAnalyzerSessionPlaysBackSampleForSample)
{
    QVXFreshSettings settings;
    QVXSimIOManScope sims({"QVXDKTRIOMan"}, BreathingUnit());
    QVXTestFolder folder;
    std::string path = folder.File("analyzer.krp");
    std::vector<std::vector<double>> recorded;
    {
        // The recording boss and its file live in this block only, so playback starts after both
        // are gone and has nothing but the path and the expected rows.
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0)), 0);
        ASSERT_TRUE(boss.ConnectDevice(0));
        // The simulator exists only after the boss has made the device, so the generator cannot be
        // set any earlier.
        sims.made.at(0)->SetGenerator(Breath);
        ActivateAll(boss);
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        ASSERT_TRUE(boss.SetRecordPlaybackFile(&file));
        QVXThreadMessageQueue consumer;
        ASSERT_TRUE(boss.StartSampling(&consumer, 1));
        for (int block = 0; block < 4; ++block)
        {
            // Ten generated frames must arrive as one message with a count of 10. The loop below
            // then takes ten samples after a single wait.
            sims.made.at(0)->Generate(10);
            QVXThreadMessage message;
            ASSERT_TRUE(consumer.Wait(-1, message));
            ASSERT_EQ(message.wParam, 10u);
            int error = 0;
            ASSERT_TRUE(boss.WaitForDataReady(1000, error));
            for (int sample = 0; sample < 10; ++sample)
            {
                // The row has to be read before the acknowledgment, which moves the boss on to the
                // next sample.
                recorded.push_back(Values(boss));
                boss.DataAcknowledged();
            }
        }
        boss.StopSampling();
        boss.SetRecordPlaybackFile(nullptr);
        ASSERT_TRUE(file.Close(false));
    }
    // The flow really moved and the gases followed it.
    ASSERT_EQ(recorded.size(), 40u);
    // Near frames 5 and 20 the phase is about sin(1.0) = 0.84 and sin(4.0) = -0.76, so a channel
    // that follows its input must differ between these rows. Without this check, two constant
    // sessions would also compare equal.
    EXPECT_NE(recorded[5][0], recorded[20][0]);
    EXPECT_NE(recorded[5][3], recorded[20][3]);

    QVXVKTRBoss player;
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    ASSERT_TRUE(player.SetRecordPlaybackFile(&file));
    ASSERT_EQ(player.GetDeviceCount(), 1);
    EXPECT_EQ(player.GetDeviceHwType(0), 20);
    player.ConnectDevice(0);
    ActivateAll(player);
    ASSERT_TRUE(player.StartSampling());
    int type = 0;
    std::vector<uint8_t> data;
    // The whole file is fed in before the first sample is taken, so the player has to keep all 40
    // samples waiting.
    while (file.ReadBlock(type, data))
        player.PlaybackDataBlock(type, data, 0, 0);
    std::vector<std::vector<double>> played;
    player.UpdateChannels();
    // The size limit ends the loop even if data stayed ready. If data run out early, the shorter
    // list fails the comparison below.
    while (played.size() < recorded.size() && player.GetDevice(0)->IsDataReady())
    {
        played.push_back(Values(player));
        player.DataAcknowledged();
    }
    // The doubles are compared exactly, without a tolerance, so playback must repeat the
    // recording's arithmetic bit for bit.
    EXPECT_EQ(played, recorded);
    player.StopSampling();
    player.SetRecordPlaybackFile(nullptr);
}

TEST(QVXKTRVKTRSessionTest, StoppingTheAnalyzerInTheMiddleOfAWaitReturnsAtOnce)
{
    // The test clock never moves: a stop that waited for the budget would
    // never return.
    auto clock = std::make_shared<QVXTestSteadyClock>();
    // The clock is shared by the whole process. The inner block destroys the boss before the clock
    // is put back.
    QVXSetSteadyClock(clock);
    {
        QVXFreshSettings settings;
        QVXSimIOManScope sims({"QVXDKTRIOMan"}, BreathingUnit());
        QVXVKTRBoss boss;
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0)));
        ASSERT_TRUE(boss.ActivateChannel(CHAN_Volume));
        QVXThreadMessageQueue consumer;
        ASSERT_TRUE(boss.StartSampling(&consumer, 3));
        boss.StopSampling();
        EXPECT_FALSE(boss.IsSampling());
        // No frame was generated, so the stop itself must not post a message either.
        EXPECT_EQ(consumer.Count(), 0);
    }
    QVXSetSteadyClock(nullptr);
}
