/*
 * Checks the blood pressure manager against a simulated monitor, covering the line search, the
 * decoding of messages, and measurements that are started by the switch output and end with a
 * result from the monitor. OpenMonitor must come before anything that writes a command, and it
 * moves the clock under control because the first line setting has to time out. Once sampling
 * runs, a reading thread delivers results while the test's own thread sends commands, so values
 * and commands are awaited. Systolic, diastolic, heart rate and saturation are inputs 0 to 3.
 */
#include "QVXTangoBPIOMan.h"

#include "QVXSerialInstrumentFixture.h"
#include "QVXTangoBPSim.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"

#include <string>
#include <vector>

namespace
{
class MonitorProbe : public QVXTangoBPIOMan
{
public:
    MonitorProbe() : QVXTangoBPIOMan(0, 0, 5, nullptr) {}
    // The thread ends before this level of the object goes.
    ~MonitorProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
    // OpenMonitor holds this against the simulator's count to see whether a command is still on
    // its way.
    size_t Written() { return Port().GetBytesWritten(); }
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class QVXTangoBPIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        QVXSerialInstrumentFixture::SetUp();
        ASSERT_TRUE(monitor.IsReady());
        ioMan.SetDevicePath(monitor.GetPortPath());
        ioMan.SetLineSettleMs(0);
    }

    // The monitor answers on its second line setting only, so the first
    // one's reads run out on the clock, each once the monitor has had every
    // command so far.
    void OpenMonitor()
    {
        ASSERT_TRUE(WhileClockRuns([&] { return ioMan.Open(); }, 100,
                                   [&]
                                   {
                                       // Equal byte counts alone are not enough: the monitor must
                                       // also be quiet, or the clock could end a read whose answer
                                       // is just being sent.
                                       return monitor.Received().size() == ioMan.Written() &&
                                              monitor.IsQuiet();
                                   }));
    }

    // Declared first, so the port outlives the manager and its thread.
    QVXTangoBPSim monitor;
    MonitorProbe ioMan;
};
} // namespace

TEST_F(QVXTangoBPIOManTest, TheLineSearchEndsOnTheMonitorsSetting)
{
    OpenMonitor();
    EXPECT_TRUE(ioMan.IsConnected());
    EXPECT_TRUE(monitor.PortIsOn(2400, 1));
    // At 9600 baud the monitor heard nothing of the first two commands.
    EXPECT_EQ(monitor.Commands(), (std::vector<std::string>{"ENDD", "CLRR", "INITR"}));
    // The raw bytes include those sent at the first setting, which reached the monitor but made up
    // no command there.
    EXPECT_EQ(monitor.Received().size(), 36u);
}

TEST_F(QVXTangoBPIOManTest, ASilentMonitorFailsOpenAtBothSettings)
{
    monitor.SetSilent(true);
    // No condition on the clock is needed, since a silent monitor has no answer that a time-out
    // could cut off.
    EXPECT_FALSE(WhileClockRuns([&] { return ioMan.Open(); }, 100));
    EXPECT_FALSE(ioMan.IsConnected());
}

TEST_F(QVXTangoBPIOManTest, MessagesAreDecodedByLengthAndLayout)
{
    OpenMonitor();
    struct Case
    {
        std::vector<uint8_t> message;
        bool accepted;
        double systolic;
        double spo2;
        bool measuring; // the switch output after the message
    };
    // "X:0097%" has the length of a saturation message but not its layout and is refused. A result
    // with status 3 is refused too and keeps the old 118, yet it ends the measurement. The
    // lettered form beginning with I0000 is accepted without storing its 131 or touching the
    // switch.
    const Case cases[] = {
        {Bytes("S:0097%\n\r"), true, 118, 97, true},
        {Bytes("X:0097%\n\r"), false, 118, 95, true},
        {QVXTangoBPSim::ResultMessage(0, 131, 85, 64), true, 131, 95, false},
        {QVXTangoBPSim::ResultMessage(3, 131, 85, 64), false, 118, 95, false},
        {Bytes("I0000\n\rS0131\n\rD0085\n\rH0064\n\r"), true, 118, 95, true},
        {Bytes("00000\n\r"), false, 118, 95, true},
    };
    const std::vector<uint8_t> start = QVXTangoBPSim::ResultMessage(0, 118, 76, 60);
    const std::vector<uint8_t> startSpO2 = Bytes("S:0095%\n\r");
    for (const Case& test : cases)
    {
        ASSERT_TRUE(ioMan.ProcessInput(0, 0, 0, &start));
        ASSERT_TRUE(ioMan.ProcessInput(0, 0, 0, &startSpO2));
        // The switch goes on last, because the starting result would turn it off again. Setting it
        // writes to the monitor, hence the opening at the top.
        ASSERT_TRUE(ioMan.SetSwitchOutput(0, true));
        const std::string text(test.message.begin(), test.message.end());
        EXPECT_EQ(ioMan.ProcessInput(0, 0, 0, &test.message), test.accepted) << text;
        EXPECT_EQ(ioMan.GetNewestVolts(0), test.systolic) << text;
        EXPECT_EQ(ioMan.GetNewestVolts(3), test.spo2) << text;
        EXPECT_EQ(ioMan.GetSwitchOutput(0), test.measuring) << text;
    }
    // The last case stored nothing, so these are the 76 and 60 of the starting result.
    EXPECT_EQ(ioMan.GetNewestVolts(1), 76);
    EXPECT_EQ(ioMan.GetNewestVolts(2), 60);
}

TEST_F(QVXTangoBPIOManTest, AMeasurementStartedWhileSamplingGoesOutAndItsResultArrives)
{
    OpenMonitor();
    ASSERT_TRUE(ioMan.StartSampling());
    // The reader has its read pending; the commands still go out.
    EXPECT_TRUE(ioMan.SetSwitchOutput(0, true));
    EXPECT_TRUE(ioMan.SetSwitchOutput(0, true));
    // Three commands come from opening. The two switch-ons together add one INIT and one STRT, so
    // repeating the request does not start a second measurement.
    EXPECT_EQ(monitor.WaitForCommands(5),
              (std::vector<std::string>{"ENDD", "CLRR", "INITR", "INIT", "STRT"}));
    EXPECT_TRUE(ioMan.GetSwitchOutput(0));

    ASSERT_TRUE(monitor.FinishMeasurement(0, 124, 81, 67));
    EXPECT_TRUE(Eventually(
        [&]
        {
            return ioMan.GetNewestVolts(0) == 124 && ioMan.GetNewestVolts(1) == 81 &&
                   ioMan.GetNewestVolts(2) == 67;
        }));
    // The result itself turns the switch off; no command from the test is needed.
    EXPECT_FALSE(ioMan.GetSwitchOutput(0));

    // A truncated message is dropped and the next result is read whole.
    monitor.SendRaw(Bytes("S:09\n\r"));
    // No measurement was started for this result, and it is still taken.
    ASSERT_TRUE(monitor.FinishMeasurement(0, 110, 70, 58));
    EXPECT_TRUE(Eventually([&] { return ioMan.GetNewestVolts(0) == 110; }));

    EXPECT_TRUE(ioMan.SetSwitchOutput(0, false));
    // The switch already reads off, but switching it off still sends STOP, as the sixth command.
    EXPECT_EQ(monitor.WaitForCommands(6).back(), "STOP");
    ioMan.StopSampling();
    EXPECT_FALSE(ioMan.IsSampling());
}

TEST_F(QVXTangoBPIOManTest, ASilentSecondAsksForTheOxygenSaturation)
{
    OpenMonitor();
    monitor.SetSpO2(93);
    // The saturation input is made active before sampling starts, so that the manager has a reason
    // to ask for it.
    ioMan.SetInputActive(QVXTangoBPIOMan::SPO2_INPUT, true, false);
    ASSERT_TRUE(ioMan.StartSampling());
    EXPECT_TRUE(Eventually(
        [&]
        {
            // The monitor sends nothing on its own here, so four steps of 250 ms make up the
            // silent second after which the request goes out.
            clock->Advance(std::chrono::milliseconds(250));
            return ioMan.GetNewestVolts(QVXTangoBPIOMan::SPO2_INPUT) == 93;
        }));
    EXPECT_EQ(monitor.Commands().back(), "SPO2");
    ioMan.StopSampling();
}

TEST_F(QVXTangoBPIOManTest, ACommandThatCannotBeWrittenChangesNoStateAndFails)
{
    OpenMonitor();
    QVXCapturedReports reports;
    // The port goes after a successful opening, so the failure comes from the write and not from a
    // closed manager.
    monitor.Disappear();
    EXPECT_FALSE(ioMan.SetSwitchOutput(0, true));
    EXPECT_FALSE(ioMan.GetSwitchOutput(0));
    EXPECT_FALSE(ioMan.IsMonitorInitialised());
    EXPECT_FALSE(ioMan.SetSwitchOutput(1, true));
}

TEST_F(QVXTangoBPIOManTest, ChannelsAndTheSwitchMapToTheirSlots)
{
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_SysBPmmHg), 0);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_DiaBPmmHg), 1);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_HR), 2);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_SPO2Pct), 3);
    // The saturation is input 3 by its own channel, but the direct number 0x4003 does not reach
    // it.
    EXPECT_EQ(ioMan.GetInputIndex(0x4003), -1);
    EXPECT_EQ(ioMan.GetSwitchOutputIndex(IOSW_MeasBP), 0);
    EXPECT_EQ(ioMan.GetSwitchOutputIndex(0x8000), 0);
    EXPECT_EQ(ioMan.GetSwitchOutputIndex(0x8001), -1);
}
