/*
 * Checks the treadmill manager against a simulated treadmill, covering readings, speed and grade
 * set points, the belt switch, and what happens when commands are refused or go unanswered. Speeds
 * are given to the manager in km/h but travel as four digits in tenths of a mile per hour, and
 * grades as tenths of a percent. Belt state ties the parts together: a speed is held back until
 * the belt runs, and a stop that was refused stays due until the polling thread gets it through.
 * Tests that check commands skip those already sent by opening and starting.
 */
#include "QVXTrackMasterIOMan.h"

#include "QVXSerialInstrumentFixture.h"
#include "QVXTrackMasterSim.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class TreadmillProbe : public QVXTrackMasterIOMan
{
public:
    TreadmillProbe() : QVXTrackMasterIOMan(0, 0, 6, nullptr) {}
    // The thread ends before this level of the object goes.
    ~TreadmillProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class QVXTrackMasterIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        QVXSerialInstrumentFixture::SetUp();
        ASSERT_TRUE(treadmill.IsReady());
        ioMan.SetDevicePath(treadmill.GetPortPath());
        ioMan.SetLineSettleMs(0);
    }

    // Opening sends two commands and starting the belt two more, so callers pass 2 or 4 to see
    // just their own. The cap gives an empty list when fewer commands than that have come.
    std::vector<std::string> CommandsSince(size_t first) const
    {
        const std::vector<std::string> all = treadmill.Commands();
        return std::vector<std::string>(all.begin() + long(std::min(first, all.size())), all.end());
    }

    // Declared before the manager, so that the port is still there while the manager's thread
    // ends.
    QVXTrackMasterSim treadmill;
    TreadmillProbe ioMan;
};
} // namespace

TEST_F(QVXTrackMasterIOManTest, OpeningReadsTheBeltAndTheLowestSpeed)
{
    // Set before Open, which is when the manager asks for it. The 5 means 0.5 mph, or 0.804672
    // km/h.
    treadmill.SetMinimumSpeed(5);
    ASSERT_TRUE(ioMan.Open());
    EXPECT_TRUE(treadmill.PortIsOn(4800, 1));
    EXPECT_EQ(treadmill.Commands(), (std::vector<std::string>{"C0", "C3"}));
    EXPECT_FALSE(ioMan.IsBeltRunning());
    EXPECT_FALSE(ioMan.GetSwitchOutput(0));
    EXPECT_DOUBLE_EQ(ioMan.GetMinimumSpeedKmh(), 0.5 * 1.609344);
    EXPECT_EQ(ioMan.GetOutputIndex(DAC_TMillSpeed), 0);
    EXPECT_EQ(ioMan.GetOutputIndex(DAC_TMillGrade), 1);
    EXPECT_EQ(ioMan.GetOutputIndex(DAC_BikesWatts), -1);
}

TEST_F(QVXTrackMasterIOManTest, ReadingsAndStatusGoToTheirInputs)
{
    struct Case
    {
        uint8_t tag;
        std::string bytes;
        int input;
        double value;
    };
    // Four digits count tenths: "0125" is 12.5. "9999" and the unreadable "00x0" give 0, whereas
    // the three bytes of "012" are too short to be a reading and leave the starting 3.3.
    const Case cases[] = {
        {0, "9999", 0, 0.0}, {0, "0125", 0, 12.5}, {1, "0070", 1, 7.0},
        {1, "00x0", 1, 0.0}, {0, "012", 0, 3.3},
    };
    const std::vector<uint8_t> start = Bytes("0033");
    for (const Case& test : cases)
    {
        // Both inputs go back to 3.3 first, so a value that was kept can be told from one set to
        // zero.
        ASSERT_TRUE(ioMan.ProcessInput(0, 0, 0, &start));
        ASSERT_TRUE(ioMan.ProcessInput(0, 1, 0, &start));
        const std::vector<uint8_t> data = Bytes(test.bytes);
        EXPECT_TRUE(ioMan.ProcessInput(0, test.tag, 0, &data));
        EXPECT_DOUBLE_EQ(ioMan.GetNewestVolts(test.input), test.value) << test.bytes;
    }
    const std::vector<uint8_t> stopped = Bytes("1");
    ioMan.ProcessInput(0, 2, 0, &stopped);
    // The status byte under tag 2 is "1" for a standing belt and "2" for a running one; the belt
    // state is checked after the switch inputs have been read.
    ioMan.ReadSwitchInputs();
    EXPECT_FALSE(ioMan.IsBeltRunning());
    const std::vector<uint8_t> running = Bytes("2");
    ioMan.ProcessInput(0, 2, 0, &running);
    ioMan.ReadSwitchInputs();
    EXPECT_TRUE(ioMan.IsBeltRunning());
}

TEST_F(QVXTrackMasterIOManTest, SetPointsWaitForTheBeltAndGradesGoInHalfPercentSteps)
{
    ASSERT_TRUE(ioMan.Open());
    // Grades go down to the next half percent, not to the nearest: 7.3 is sent as 7.0 and 7.6 as
    // 7.5.
    ioMan.SetOutputVolts(1, 7.3);
    ioMan.SetOutputVolts(1, 7.6);
    // The belt stands: the speed is kept, not sent.
    ioMan.SetOutputVolts(0, 8.0);
    EXPECT_EQ(CommandsSince(2), (std::vector<std::string>{"A4 0070", "A4 0075"}));
    // Starting the belt sends the speed at once: 8 km/h is 5.0 mph.
    ASSERT_TRUE(ioMan.SetSwitchOutput(0, true));
    // 8 divided by 1.609344 is 4.97 mph, which rounds to 50 tenths. The belt is started before the
    // speed is sent.
    EXPECT_EQ(CommandsSince(4), (std::vector<std::string>{"A1", "A3 0050"}));
    EXPECT_TRUE(ioMan.GetSwitchOutput(0));
    EXPECT_TRUE(treadmill.IsBeltRunning());
}

TEST_F(QVXTrackMasterIOManTest, EveryCommandedSpeedIsHeldToTheTreadmillsRange)
{
    ASSERT_TRUE(ioMan.Open());
    // The belt has to run first, or the speeds below would be kept and not sent.
    ASSERT_TRUE(ioMan.SetSwitchOutput(0, true));
    // An initial value is not clamped by the outputs; the belt still never
    // gets more than 30 mph.
    ioMan.InitOutput(0, 100.0);
    ioMan.SetOutputVolts(0, 60.0);
    ioMan.InitOutput(1, 140.0);
    // 100 km/h is about 62 mph and 60 km/h about 37 mph, so both end at 300 tenths. The grade of
    // 140 is cut to 100 percent, sent as 1000.
    EXPECT_EQ(CommandsSince(4), (std::vector<std::string>{"A3 0300", "A3 0300", "A4 1000"}));
}

TEST_F(QVXTrackMasterIOManTest, AWrongAcknowledgeFailsTheCommandAfterFiveTries)
{
    ASSERT_TRUE(ioMan.Open());
    // Changed after Open, so that the wrong byte meets the switch command and not the opening.
    treadmill.SetAcknowledgeByte(0x55);
    EXPECT_FALSE(ioMan.SetSwitchOutput(0, true));
    // Five A1 and no A3: the speed is not sent once starting the belt has failed.
    EXPECT_EQ(CommandsSince(2), std::vector<std::string>(5, "A1"));
    EXPECT_FALSE(ioMan.GetSwitchOutput(0));
}

TEST_F(QVXTrackMasterIOManTest, ABeltStopThatIsNotTakenGoesAgainBeforeAnyOtherCommand)
{
    ASSERT_TRUE(ioMan.Open());
    ASSERT_TRUE(ioMan.SetSwitchOutput(0, true));
    ioMan.SetInputActive(0, true, false);
    ASSERT_TRUE(ioMan.StartSampling());

    // Five is the number of tries one command gets, so the whole first request is refused and the
    // sixth A2 is the first to be taken.
    treadmill.IgnoreStops(5);
    // The ignored stops go unanswered, so the clock must run for their waits to end.
    EXPECT_FALSE(WhileClockRuns([&] { return ioMan.SetSwitchOutput(0, false); }, 100));
    // Refused five times: the switch still reads on, and the stop stays due.
    EXPECT_TRUE(ioMan.GetSwitchOutput(0));

    // The polling thread's next command is the stop.
    EXPECT_TRUE(Eventually(
        [&]
        {
            clock->Advance(std::chrono::milliseconds(50));
            return !ioMan.IsBeltStopOutstanding();
        }));
    const std::vector<std::string> commands = treadmill.Commands();
    const auto firstStop = std::find(commands.begin(), commands.end(), "A2");
    ASSERT_LE(std::distance(firstStop, commands.end()), long(commands.size()));
    // Six stops in a row, five from the request and one from the polling thread, with no poll
    // between them. A poll slipping in would mean that the belt runs on longer than needed.
    EXPECT_EQ(std::vector<std::string>(firstStop, firstStop + 6), std::vector<std::string>(6, "A2"));
    EXPECT_FALSE(treadmill.IsBeltRunning());
    EXPECT_FALSE(ioMan.IsBeltRunning());
    ioMan.StopSampling();
    EXPECT_FALSE(ioMan.IsSampling());
}

TEST_F(QVXTrackMasterIOManTest, PollingReadsSpeedGradeAndBeltWhileSampling)
{
    ASSERT_TRUE(ioMan.Open());
    ASSERT_TRUE(ioMan.SetSwitchOutput(0, true));
    // Tenths again: 42 and 35 must arrive as 4.2 and 3.5.
    treadmill.SetReadings(42, 35);
    ioMan.SetInputActive(0, true, false);
    ioMan.SetInputActive(1, true, false);
    ASSERT_TRUE(ioMan.StartSampling());
    EXPECT_TRUE(Eventually(
        [&]
        {
            clock->Advance(std::chrono::milliseconds(50));
            return ioMan.GetNewestVolts(0) == 4.2 && ioMan.GetNewestVolts(1) == 3.5;
        }));

    // The treadmill goes away: polls fail quietly and the values stay.
    QVXCapturedReports reports;
    treadmill.Disappear();
    // 200 rounds of 50 ms are 10 s of clock time without an answer, which must not reset the last
    // readings.
    for (int round = 0; round < 200; ++round)
        clock->Advance(std::chrono::milliseconds(50));
    ioMan.StopSampling();
    EXPECT_FALSE(ioMan.IsSampling());
    EXPECT_DOUBLE_EQ(ioMan.GetNewestVolts(0), 4.2);
}

TEST_F(QVXTrackMasterIOManTest, ASilentTreadmillKeepsTheLastKnownBeltStateAndFailsOpen)
{
    ASSERT_TRUE(ioMan.Open());
    ASSERT_TRUE(ioMan.SetSwitchOutput(0, true));
    treadmill.SetSilent(true);
    // The query gets no answer and has to time out, so the clock runs; the manager then falls back
    // on the running state it knew.
    EXPECT_TRUE(WhileClockRuns([&] { return ioMan.GetSwitchInput(0); }, 100));
    EXPECT_FALSE(ioMan.GetSwitchInput(1));

    // A fresh manager on the same port shows that silence fails an opening.
    TreadmillProbe other;
    other.SetDevicePath(treadmill.GetPortPath());
    other.SetLineSettleMs(0);
    // The first manager gives up the port before the second one opens it.
    ioMan.Close();
    EXPECT_FALSE(WhileClockRuns([&] { return other.Open(); }, 100));
    EXPECT_FALSE(other.IsConnected());
}

TEST_F(QVXTrackMasterIOManTest, ChannelsAndSwitchesMapToTheirSlots)
{
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_SpeedMPH), 0);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_Grade), 1);
    EXPECT_EQ(ioMan.GetInputIndex(0x4002), -1);
    EXPECT_EQ(ioMan.GetSwitchInputIndex(1), 0);
    EXPECT_EQ(ioMan.GetSwitchInputIndex(0x4000), 0);
    EXPECT_EQ(ioMan.GetSwitchInputIndex(2), -1);
    EXPECT_EQ(ioMan.GetSwitchOutputIndex(IOSW_TMillBelt), 0);
    EXPECT_EQ(ioMan.GetSwitchOutputIndex(0x8001), -1);
    QVXCapturedReports reports;
    // An output index out of range is refused with a report naming the index.
    EXPECT_FALSE(ioMan.WriteOutput(32));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid DAC Channel Index: 32!"});
}
