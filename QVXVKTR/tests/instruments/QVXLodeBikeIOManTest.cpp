/*
 * Checks the bike manager against a simulated bike on a serial port, from the search for the line
 * settings to power commands, polling and the loss of the device. The fixture owns the settings
 * and the manager, while a test that needs a bike builds its own simulator, so Attach must point
 * the manager at that port before Open. Results are judged at both ends: values in the manager,
 * commands and set points in the simulator. Time-outs run on a clock the tests move, and OpenOn
 * lets it move just while no command is still on its way.
 */
#include "QVXLodeBikeIOMan.h"

#include "QVXHwSetupSettings.h"
#include "QVXLodeBikeSim.h"
#include "QVXSerialInstrumentFixture.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
class BikeProbe : public QVXLodeBikeIOMan
{
public:
    explicit BikeProbe(QVXHwSetupSettings* setup) : QVXLodeBikeIOMan(0, 0, 7, setup) {}
    // The thread ends before this level of the object goes.
    ~BikeProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
    // Compared with what the simulator received, this tells whether bytes are still in transit.
    size_t Written() { return Port().GetBytesWritten(); }
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class QVXLodeBikeIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        QVXSerialInstrumentFixture::SetUp();
        setup.AddEntries();
    }

    void Attach(QVXLodeBikeSim& bike)
    {
        ASSERT_TRUE(bike.IsReady());
        ioMan.SetDevicePath(bike.GetPortPath());
        ioMan.SetLineSettleMs(0);
    }

    // The line search's time-outs run while the bike cannot hear the port
    // and has had every command so far.
    bool OpenOn(QVXLodeBikeSim& bike)
    {
        // Without the condition the clock could pass a read's time-out while the bike's answer is
        // still coming, and the search would leave the right setting.
        return WhileClockRuns([&] { return ioMan.Open(); }, 50,
                              [&] { return HadEverythingUnheard(bike, ioMan.Written()); });
    }

    // The commands that opened the bike, from its identification on.
    std::vector<std::string> LastCommands(QVXLodeBikeSim& bike, size_t count)
    {
        const std::vector<std::string> all = bike.Commands();
        // Capping the count keeps the start inside the vector when fewer commands came. The cast
        // makes the offset signed before it is negated: 4 wanted of 6 starts at the third.
        return std::vector<std::string>(all.end() - long(std::min(count, all.size())), all.end());
    }

    QVXHwSetupSettings setup;
    // Built after setup, whose address it takes, and so destroyed before it.
    BikeProbe ioMan{&setup};
};
} // namespace

TEST_F(QVXLodeBikeIOManTest, ABikeOnlyAt38400BaudIsFoundThirdAndTakenIntoRemoteControl)
{
    QVXLodeBikeSim bike({38400, 8, 'N', 1});
    Attach(bike);
    bike.SetModel(20, 400);
    ASSERT_TRUE(OpenOn(bike));
    EXPECT_FALSE(ioMan.IsSevenBitModel());
    EXPECT_EQ(LastCommands(bike, 4), (std::vector<std::string>{"VR", "SN", "RS", "TR"}));
    // Two unheard tries at each of the first two settings.
    const std::vector<uint8_t> received = bike.Received();
    // Four unheard tries and the answered one make five VR at address 0. The later commands carry
    // address 1, which the manager then reports as the bike's.
    EXPECT_EQ(std::string(received.begin(), received.end()),
              "0,VR\r0,VR\r0,VR\r0,VR\r0,VR\r1,SN\r1,RS\r1,TR\r");
    EXPECT_EQ(ioMan.GetAddress(), 1);
    EXPECT_EQ(ioMan.GetMaxWatts(), 400);
    EXPECT_DOUBLE_EQ(ioMan.GetFirmwareVersion(0), 2.05);
    EXPECT_EQ(setup.GetString(HWS_HwSerialNum), "4711");
    EXPECT_EQ(bike.GetState(), 8);
}

TEST_F(QVXLodeBikeIOManTest, TheSevenBitModelSkipsTheSerialNumberAndLeavesItsManualState)
{
    QVXLodeBikeSim bike({9600, 7, 'E', 2});
    Attach(bike);
    bike.SetState(3);
    ASSERT_TRUE(OpenOn(bike));
    EXPECT_TRUE(ioMan.IsSevenBitModel());
    // Against the eight-bit bike above, SN is missing, and the state 3 set before opening adds EP
    // ahead of TR.
    EXPECT_EQ(LastCommands(bike, 4), (std::vector<std::string>{"VR", "RS", "EP", "TR"}));
}

TEST_F(QVXLodeBikeIOManTest, VitalInputsAreMappedOnlyOnModelsThatHaveThem)
{
    QVXLodeBikeSim bike;
    Attach(bike);
    struct Case
    {
        int model;
        bool vital;
    };
    // Models with and without the vital inputs alternate, so a mapping left over from the previous
    // opening would fail the next round.
    for (const Case test : {Case{23, true}, Case{25, false}, Case{22, true}, Case{21, false}})
    {
        bike.SetModel(test.model, 500);
        ASSERT_TRUE(OpenOn(bike));
        EXPECT_EQ(ioMan.GetInputIndex(CHAN_HR), test.vital ? 2 : -1) << test.model;
        EXPECT_EQ(ioMan.GetInputIndex(CHAN_SysBPKPa), test.vital ? 3 : -1) << test.model;
        EXPECT_EQ(ioMan.GetInputIndex(CHAN_DiaBPKPa), test.vital ? 4 : -1) << test.model;
        EXPECT_EQ(ioMan.GetInputIndex(CHAN_Watts), 0);
        EXPECT_EQ(ioMan.GetInputIndex(CHAN_RPM), 1);
        ioMan.Close();
    }
}

TEST_F(QVXLodeBikeIOManTest, EveryPowerSetPointIsRoundedAndHeldToTheBikesMaximum)
{
    QVXLodeBikeSim bike;
    Attach(bike);
    bike.SetModel(20, 400);
    ASSERT_TRUE(OpenOn(bike));
    EXPECT_EQ(ioMan.GetOutputIndex(DAC_BikesWatts), 0);
    struct Case
    {
        double watts;
        bool initial; // set without the output's clamp
        int sent;
    };
    // 125.4 is rounded to 125 and 650 is cut to the 400 W of the model. The two initial values
    // bypass the output's clamp, so 900 becoming 400 and -20 becoming 0 show that the limits also
    // hold on the way to the bike.
    for (const Case test :
         {Case{125.4, false, 125}, Case{650.0, false, 400}, Case{900.0, true, 400}, Case{-20.0, true, 0}})
    {
        if (test.initial)
            ioMan.InitOutput(0, test.watts);
        else
            ioMan.SetOutputVolts(0, test.watts);
        EXPECT_EQ(bike.GetPowerSetPoint(), test.sent) << test.watts;
    }
}

TEST_F(QVXLodeBikeIOManTest, AnswersGoToTheirInputsAndAHeartRateOfOneIsNone)
{
    struct Case
    {
        uint8_t tag;
        std::string answer;
        int input;
        double value;
    };
    // Tag and input numbers differ: tag 0 feeds input 1 and tag 1 feeds input 0. The order of the
    // cases matters, because the last answer, "7" without its carriage return, must leave the 150
    // of the second case in place.
    const Case cases[] = {
        {0, "62\r", 1, 62}, {1, "150\r", 0, 150}, {2, "1\r", 2, 0}, {2, "88\r", 2, 88}, {1, "7", 0, 150}};
    for (const Case& test : cases)
    {
        const std::vector<uint8_t> data = Bytes(test.answer);
        EXPECT_TRUE(ioMan.ProcessInput(0, test.tag, 0, &data));
        EXPECT_EQ(ioMan.GetNewestVolts(test.input), test.value) << test.answer;
    }
}

TEST_F(QVXLodeBikeIOManTest, PollingReadsTheBikeAndSendsAPendingSetPoint)
{
    QVXLodeBikeSim bike;
    Attach(bike);
    bike.SetModel(23, 500);
    ASSERT_TRUE(OpenOn(bike));
    // The readings land on inputs 1, 0 and 2 in this order, so a swapped pair would show.
    bike.SetReadings(65, 140, 97);
    for (int input : {0, 1, 2})
        ioMan.SetInputActive(input, true, false);
    ASSERT_TRUE(ioMan.StartSampling());
    ioMan.SetOutputVolts(0, 175.0);
    // The polling thread waits on the test's clock, so each try moves it on by 50 ms; without that
    // no further poll would come.
    EXPECT_TRUE(Eventually(
        [&]
        {
            clock->Advance(std::chrono::milliseconds(50));
            return ioMan.GetNewestVolts(0) == 140 && ioMan.GetNewestVolts(1) == 65 &&
                   ioMan.GetNewestVolts(2) == 97 && bike.GetPowerSetPoint() == 175;
        }));

    // The bike goes away: polls go unanswered and the values stay.
    QVXCapturedReports reports;
    bike.Disappear();
    // 100 rounds of 50 ms give the thread 5 s of clock time in which polls can fail.
    for (int round = 0; round < 100; ++round)
        clock->Advance(std::chrono::milliseconds(50));
    // The polling thread may be inside an unanswered poll, whose time-out
    // ends only while the clock runs: it runs on for less than the stop's
    // own wait for the thread.
    int steps = 0;
    // The condition counts its own calls and holds for 40 of them, after which the clock stands
    // still.
    WhileClockRuns(
        [&]
        {
            ioMan.StopSampling();
            return true;
        },
        50, [&] { return ++steps <= 40; });
    EXPECT_FALSE(ioMan.IsSampling());
    EXPECT_EQ(ioMan.GetNewestVolts(0), 140);
}

TEST_F(QVXLodeBikeIOManTest, OpenFailsOnASilentBikeAndOnAStateAnswerOfTheWrongForm)
{
    {
        // The inner scope ends the silent bike before the second one is built; Attach then moves
        // the same manager to the new port.
        QVXLodeBikeSim bike;
        Attach(bike);
        bike.SetSilent(true);
        EXPECT_FALSE(WhileClockRuns([&] { return ioMan.Open(); }));
        EXPECT_FALSE(ioMan.IsConnected());
    }
    QVXLodeBikeSim bike;
    Attach(bike);
    bike.SetState(12);
    EXPECT_FALSE(OpenOn(bike));
    // RS being the last command shows that opening stopped at the state answer and did not go on
    // to TR.
    EXPECT_EQ(bike.Commands().back(), "RS");
    EXPECT_FALSE(ioMan.IsConnected());
}
