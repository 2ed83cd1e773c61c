/*
 * Checks the oximeter manager against a simulated instrument that sends text lines unasked, which
 * the manager recognises when opening and decodes into saturation (input 0) and heart rate (input
 * 1). Decoding and channel mapping are tested directly, without an open port. The other tests
 * start the simulator's reports before Open, since the manager has nothing to send that would call
 * for an answer. While sampling, values arrive on the manager's own thread, so those tests wait
 * for them instead of reading once.
 */
#include "QVXNoninSPO2IOMan.h"

#include "QVXNoninSPO2Sim.h"
#include "QVXSerialInstrumentFixture.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"

#include <string>
#include <vector>

namespace
{
class OximeterProbe : public QVXNoninSPO2IOMan
{
public:
    OximeterProbe() : QVXNoninSPO2IOMan(0, 0, 4, nullptr) {}
    // The thread ends before this level of the object goes.
    ~OximeterProbe() override { EndThread(); }
    using QVXIOMan::GetNewestVolts;
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class QVXNoninSPO2IOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        QVXSerialInstrumentFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // working port.
        ASSERT_TRUE(oximeter.IsReady());
        ioMan.SetDevicePath(oximeter.GetPortPath());
        ioMan.SetLineSettleMs(0);
    }

    bool Shows(double spo2, double heartRate)
    {
        return ioMan.GetNewestVolts(0) == spo2 && ioMan.GetNewestVolts(1) == heartRate;
    }

    // Declared before the manager and so destroyed after it: the manager's thread has ended by the
    // time the simulated port goes.
    QVXNoninSPO2Sim oximeter;
    OximeterProbe ioMan;
};
} // namespace

TEST_F(QVXNoninSPO2IOManTest, LinesSetTheInputsWhateverTheirForm)
{
    struct Case
    {
        const char* line;
        bool found;
        double spo2;
        double heartRate;
    };
    // Each case starts from 95 % and 60 beats per minute.
    const Case cases[] = {
        {"SPO2=--- HR=---\r\n", true, 0, 0},   {"XXXXXXXX HR=075\r\n", true, 95, 75},
        {"SPO2=9\r\n", false, 95, 60},         {"spo2=088 hr=101\r\n", true, 88, 101},
        {"HR=070 SPO2=091\r\n", true, 91, 60}, {"NOTHING USEFUL HERE\r\n", false, 95, 60},
    };
    for (const Case& test : cases)
    {
        // Starting from known values separates "left alone" from "set to zero": dashes give 0,
        // while the unreadable saturation beside HR=075 keeps its 95. In "HR=070 SPO2=091" the
        // heart rate stands before the saturation and is not taken, so 60 stays.
        const std::vector<uint8_t> start = Bytes("SPO2=095 HR=060\r\n");
        ASSERT_TRUE(ioMan.ProcessInput(0, 0, 0, &start));
        const std::vector<uint8_t> line = Bytes(test.line);
        EXPECT_EQ(ioMan.ProcessInput(0, 0, 0, &line), test.found) << test.line;
        EXPECT_EQ(ioMan.GetNewestVolts(0), test.spo2) << test.line;
        EXPECT_EQ(ioMan.GetNewestVolts(1), test.heartRate) << test.line;
    }
}

TEST_F(QVXNoninSPO2IOManTest, ChannelsMapToTheirInputs)
{
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_SPO2Pct), 0);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_HR), 1);
    // 0x4000 plus an input number names that input directly. With inputs 0 and 1 present, 0x4002
    // finds none.
    EXPECT_EQ(ioMan.GetInputIndex(0x4001), 1);
    EXPECT_EQ(ioMan.GetInputIndex(0x4002), -1);
    EXPECT_EQ(ioMan.GetInputIndex(CHAN_Watts), -1);
    EXPECT_EQ(ioMan.GetNativeRate(), 1);
}

TEST_F(QVXNoninSPO2IOManTest, ReadingsFlowWhileSamplingAndStopWithTheInstrument)
{
    oximeter.SetReading(97, 72);
    oximeter.StartReporting(2);
    ASSERT_TRUE(ioMan.Open());
    EXPECT_TRUE(ioMan.IsConnected());
    EXPECT_TRUE(oximeter.PortIsOn(9600, 2));
    ioMan.SetSampleFrequency(1);
    ASSERT_TRUE(ioMan.StartSampling());
    EXPECT_TRUE(Eventually([&] { return Shows(97, 72); }));

    // A garbled frame changes nothing; the next good line is read whole.
    oximeter.StopPacing();
    // The closing line feed ends the garbled frame, so the next line begins cleanly.
    oximeter.SendRaw({0x00, 0xFF, 'S', 'P', 0x13, '\n'});
    oximeter.SetReading(-1, 80);
    oximeter.Send(oximeter.ReadingLine());
    // The reading of -1 must come out as 0, not as the 97 shown before.
    EXPECT_TRUE(Eventually([&] { return Shows(0, 80); }));

    QVXCapturedReports reports;
    oximeter.Disappear();
    // The loss is noticed on the reading thread, so the report has to be awaited before sampling
    // is stopped.
    EXPECT_TRUE(Eventually([&] { return !reports.Messages().empty(); }));
    ioMan.StopSampling();
    EXPECT_FALSE(ioMan.IsSampling());
    // One report for the whole loss, not one for each failed read. The assertion also guards the
    // front() below.
    ASSERT_EQ(reports.Messages().size(), 1u);
    EXPECT_TRUE(reports.Messages().front().starts_with("Comm device lost:"));
}

TEST_F(QVXNoninSPO2IOManTest, ShortLinesDoNotIdentifyTheInstrument)
{
    // 15 bytes with the line feed: not an answer, however often it comes.
    oximeter.StartPacing(2, [] { return Bytes("SPO2=97 HR=72\r\n"); });
    // No clock is run here: lines keep coming, and Open fails on their form, not on silence.
    EXPECT_FALSE(ioMan.Open());
    EXPECT_FALSE(ioMan.IsConnected());

    oximeter.StartReporting(2);
    EXPECT_TRUE(ioMan.Open());
}

TEST_F(QVXNoninSPO2IOManTest, AnOximeterOnOtherLineSettingsStaysSilentAndOpenFails)
{
    // The baud rate is the one the manager uses, so the difference lies in the rest of the line
    // settings.
    oximeter.SetLineSettings({9600, 8, 'N', 1});
    oximeter.StartReporting(2);
    EXPECT_FALSE(WhileClockRuns([&] { return ioMan.Open(); }, 200));
    EXPECT_FALSE(ioMan.IsConnected());
    // Nothing received shows that the manager listens without sending during its search.
    EXPECT_TRUE(oximeter.Received().empty());
}

TEST_F(QVXNoninSPO2IOManTest, SamplingTwiceIsReportedAndStillSamples)
{
    oximeter.StartReporting(2);
    ASSERT_TRUE(ioMan.Open());
    ASSERT_TRUE(ioMan.StartSampling());
    // Capturing begins after the first start, so the message can come from the second one alone.
    QVXCapturedReports reports;
    EXPECT_TRUE(ioMan.StartSampling());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Already sampling data."});
    // Starts are not counted: one stop ends sampling after two of them.
    ioMan.StopSampling();
    EXPECT_FALSE(ioMan.IsSampling());
}
