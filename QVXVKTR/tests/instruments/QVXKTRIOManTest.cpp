/*
 * Runs the analyzer manager against a simulated analyzer on a serial port and a simulated analog
 * input board. Opening identifies the analyzer and restores its output lines; sampling requests a
 * packet stream, reads the board along with the packets and queues frames in volts. The
 * acquisition thread works by the fixture's clock, so a test that waits for frames must keep
 * moving it. Commands without a reply arrive some time after the call returns, so their effects
 * are waited for and not checked at once.
 */
#include "QVXKTRIOMan.h"

#include "QVXCapturedReports.h"
#include "QVXDriverLinxSim.h"
#include "QVXKTRSim.h"
#include "QVXIOManFactory.h"
#include "QVXSerialInstrumentFixture.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// With zero pauses, register writes and opening do not wait for a clock that nobody moves in these
// tests.
QVXKTRTimings NoPauses()
{
    QVXKTRTimings timings;
    timings.registerWritePauseMs = 0;
    timings.openPauseMs = 0;
    return timings;
}

class AnalyzerProbe : public QVXKTRIOMan
{
public:
    // Takes over the board. It may be null in tests that use the serial analyzer alone.
    AnalyzerProbe(int hwType, std::unique_ptr<QVXDriverLinx> board)
        : QVXKTRIOMan(0, hwType, 4, nullptr, NoPauses(), std::move(board))
    {
    }
    using QVXIOMan::GetInputCount;
    using QVXIOMan::GetNewestVolts;
};

class QVXKTRIOManTest : public QVXSerialInstrumentFixture
{
protected:
    void SetUp() override
    {
        QVXSerialInstrumentFixture::SetUp();
        ASSERT_TRUE(analyzer.IsReady());
    }
    void TearDown() override
    {
        // Ends the manager and its thread while the base fixture is still set up, the reverse of
        // the order in SetUp.
        ioMan.reset();
        QVXSerialInstrumentFixture::TearDown();
    }

    void Make(int hwType)
    {
        auto simulated = std::make_unique<QVXDriverLinxSim>();
        // The pointer is taken before ownership moves to the manager. It stays good only while
        // this manager lives: a reset of ioMan or another Make ends the board it points to.
        board = simulated.get();
        ioMan = std::make_unique<AnalyzerProbe>(hwType, std::move(simulated));
        ioMan->SetDevicePath(analyzer.GetPortPath());
    }

    void MakeOpen(int hwType)
    {
        Make(hwType);
        ASSERT_TRUE(ioMan->Open());
    }

    // Moves the clock on in packet periods until the condition holds, so
    // the acquisition thread looks for packets.
    bool PollUntil(const std::function<bool()>& condition, int stepMs = 10)
    {
        return Eventually(
            [&]
            {
                // Each look at the condition moves the clock by one step, so a larger step lets
                // more stream time pass between looks.
                clock->Advance(std::chrono::milliseconds(stepMs));
                return condition();
            });
    }

    // The stream request has no reply: the analyzer is given time to take
    // it before it sends.
    bool Stream(int packets)
    {
        // The order matters: packets are sent only after the stream request has been seen, and a
        // stream that never starts gives false without sending.
        return Eventually([&] { return analyzer.IsStreaming(); }) && analyzer.SendPackets(packets);
    }

    std::vector<double> TakeFrame(const std::vector<int>& inputs)
    {
        std::vector<double> values;
        for (int input : inputs)
            values.push_back(ioMan->FrameVolts(input));
        // Releases the frame just read, so the next call sees the one after it. All inputs must be
        // read before this point.
        ioMan->DataAcknowledged();
        return values;
    }

    std::vector<std::string> CommandsAfter(size_t count) const
    {
        const std::vector<std::string> all = analyzer.Commands();
        // The count is held to the list's size, so asking beyond the end gives an empty list and
        // not an iterator out of range.
        return std::vector<std::string>(all.begin() + long(std::min(count, all.size())), all.end());
    }

    QVXKTRSim analyzer;
    QVXDriverLinxSim* board = nullptr;
    std::unique_ptr<AnalyzerProbe> ioMan;
};
} // namespace

TEST_F(QVXKTRIOManTest, OpeningStopsTheStreamIdentifiesAndLoadsTheSavedLines)
{
    analyzer.SetSavedImage(4213, 0x12, 0x34, 0x40);
    MakeOpen(2);
    EXPECT_TRUE(ioMan->IsConnected());
    EXPECT_TRUE(analyzer.PortIsOn(9600, 1));
    // Writes are not answered: the analyzer is given time to take them.
    EXPECT_EQ(analyzer.WaitForCommands(11),
              (std::vector<std::string>{"S", "P", "<", "XAM0800 01", "D", "XRM2F00", "XRM2F01", "XRM2F04",
                                        "XRM2F05", "XRM2F06", "XWM7062 42"}));
    EXPECT_EQ(ioMan->GetFirmwareType(0), "KTR");
    // The identity reply D1A3 carries the version as hexadecimal digits, 0x1A3 or 419.
    EXPECT_EQ(ioMan->GetFirmwareVersion(0), double(0x1A3));
    EXPECT_EQ(ioMan->GetPortImage(0), 0x12);
    EXPECT_EQ(ioMan->GetPortImage(1), 0x34);
    EXPECT_EQ(ioMan->GetPortImage(2), 0x42);

    // A second opening only stops the stream.
    ASSERT_TRUE(ioMan->Open());
    EXPECT_EQ(CommandsAfter(11), std::vector<std::string>{"S"});

    // Closing keeps the lines in the analyzer for the next session.
    ioMan->Close();
    EXPECT_FALSE(ioMan->IsConnected());
    // The eleven commands of the first opening, the one S of the second and five writes make 17.
    // The marker goes back low byte first: 4213 is 0x1075, so 75 is written to 2F00 and 10 to
    // 2F01.
    analyzer.WaitForCommands(17);
    EXPECT_EQ(CommandsAfter(12), (std::vector<std::string>{"XWM2F00 75", "XWM2F01 10", "XWM2F04 12",
                                                           "XWM2F05 34", "XWM2F06 42"}));
}

TEST_F(QVXKTRIOManTest, OpeningFailsWithoutTheEchoOrAWholeIdentity)
{
    struct Case
    {
        const char* what;
        bool silent;
        QVXLineSettings line;
        std::string identity;
    };
    const Case cases[] = {
        {"silent", true, {9600, 7, 'E', 1}, "D1A3\r"},
        {"other speed", false, {19200, 7, 'E', 1}, "D1A3\r"},
        {"4-byte identity", false, {9600, 7, 'E', 1}, "D12\r"},
        {"not an identity", false, {9600, 7, 'E', 1}, "X1A3\r"},
    };
    for (const Case& test : cases)
    {
        // Each case gets a new analyzer, so its command log holds one failed opening. The manager
        // is declared after it and therefore ends before it.
        QVXKTRSim unit;
        unit.SetSilent(test.silent);
        unit.SetLineSettings(test.line);
        unit.SetIdentityReply(test.identity);
        AnalyzerProbe manager(2, std::make_unique<QVXDriverLinxSim>());
        manager.SetDevicePath(unit.GetPortPath());
        // Only a silent line needs the replies' time-outs to run out.
        const bool unheard = test.silent || test.line.baud != 9600;
        EXPECT_FALSE(WhileClockRuns([&] { return manager.Open(); }, 50, [&] { return unheard; }))
            << test.what;
        EXPECT_FALSE(manager.IsConnected()) << test.what;
        // The analyzer's saved lines are left alone by a failed opening.
        for (const std::string& command : unit.Commands())
            EXPECT_NE(command.rfind("XWM", 0), 0u) << test.what << ": " << command;
    }
}

TEST_F(QVXKTRIOManTest, ASavedImageWithoutItsMarkerLeavesTheTypesImage)
{
    struct Case
    {
        int hwType;
        uint8_t ports[3]; // after opening drives line 17 on
    };
    const Case cases[] = {{13, {0x00, 0x00, 0x82}}, {15, {0x80, 0x00, 0xC2}}, {2, {0x00, 0x00, 0xC2}}};
    for (const Case& test : cases)
    {
        QVXKTRSim unit;
        unit.SetSavedImage(4212, 0x11, 0x22, 0x33);
        AnalyzerProbe manager(test.hwType, nullptr);
        manager.SetDevicePath(unit.GetPortPath());
        ASSERT_TRUE(manager.Open());
        for (int port = 0; port < 3; ++port)
            EXPECT_EQ(manager.GetPortImage(port), test.ports[port]) << test.hwType << " port " << port;
    }
}

TEST_F(QVXKTRIOManTest, RefusedRepliesAreAskedAgainTwice)
{
    MakeOpen(2);
    // The opening's last write has no reply; it must not meet a refusal.
    analyzer.WaitForCommands(8);
    analyzer.SetRegister(0x2F05, 0xA5);
    // Two refusals leave the third and last attempt to succeed. With three refusals the attempts
    // are used up: Transact then gives -1 and ReadRegister gives 0, a value a caller cannot tell
    // from a register that holds 0.
    analyzer.RefuseNext(2);
    EXPECT_EQ(ioMan->ReadRegister(0x2F05), 0xA5);
    analyzer.RefuseNext(3);
    uint8_t reply[4] = {};
    EXPECT_EQ(ioMan->Transact("XRM2F05\r", reply, 3, '\r'), -1);
    analyzer.RefuseNext(3);
    EXPECT_EQ(ioMan->ReadRegister(0x2F05), 0);
    // Three requests of three attempts each make the 9 commands after opening.
    EXPECT_EQ(analyzer.Commands().size(), 8u + 9u);
}

TEST_F(QVXKTRIOManTest, NamedLinesAndInputsFollowTheHardwareType)
{
    struct Case
    {
        int hwType;
        int id;
        int expected;
    };
    const Case switches[] = {
        {1, IOSW_DLCOGasSelect, 12},       {6, IOSW_DLCOGasSelect, -1},  {2, IOSW_O2GasSelect, 11},
        {3, IOSW_O2GasSelect, -1},         {13, IOSW_CPXCalGas, 23},     {15, IOSW_CPXCalGas, 7},
        {13, IOSW_CPXRefGas, 15},          {15, IOSW_CPXRefGas, 6},      {2, IOSW_CPXRefGas, -1},
        {8, IOSW_BoxRoomRef, 0},           {9, IOSW_BoxRoomRef, 11},     {2, IOSW_BoxRoomRef, -1},
        {5, IOSW_Deadweight, -1},          {17, IOSW_Deadweight, 21},    {19, IOSW_ComplianceSolenoid, 1},
        {18, IOSW_ComplianceSolenoid, 22}, {13, IOSW_FlowBoardZero, 16}, {2, IOSW_O2ZeroSolenoid, -1},
    };
    for (const Case& test : switches)
        EXPECT_EQ(QVXKTRIOMan::SwitchOutputBitFor(test.hwType, test.id), test.expected)
            << test.hwType << " switch " << test.id;
    const Case inputs[] = {
        {12, CHAN_FlowV, 0},    {13, CHAN_CO2V, 9},   {2, CHAN_CO2V, -1},     {11, CHAN_N2V, 2},
        {3, CHAN_N2V, -1},      {15, CHAN_HRV, 16},   {15, CHAN_SPO2V, 23},   {9, CHAN_MouthPrV, 5},
        {4, CHAN_MouthPrV, -1}, {1, CHAN_MIPMEPV, 7}, {13, CHAN_MIPMEPV, -1},
    };
    for (const Case& test : inputs)
        EXPECT_EQ(QVXKTRIOMan::InputIndexFor(test.hwType, test.id), test.expected)
            << test.hwType << " channel " << test.id;

    Make(13);
    EXPECT_EQ(ioMan->GetSwitchOutputIndex(RAW_OUTPUT_FLAG | 5), 5);
    EXPECT_EQ(ioMan->GetSwitchOutputIndex(RAW_OUTPUT_FLAG | 24), -1);
    EXPECT_EQ(ioMan->GetInputIndex(RAW_INPUT_CHANNEL_FLAG | 23), 23);
    EXPECT_EQ(ioMan->GetInputIndex(CHAN_WattsV), 19);
    EXPECT_EQ(ioMan->GetInputResolution(4), 12);
}

TEST_F(QVXKTRIOManTest, ActiveLowLinesAndTheGasPairAreDrivenAsTheAnalyzerWiresThem)
{
    MakeOpen(13);
    // Line 15 is active low on type 13: on clears the port bit.
    EXPECT_TRUE(ioMan->SetSwitchOutput(15, false));
    EXPECT_TRUE(Eventually([&] { return analyzer.GetRegister(0x7061) == 0x80; }));
    EXPECT_TRUE(ioMan->SetSwitchOutput(15, true));
    EXPECT_TRUE(Eventually([&] { return analyzer.GetRegister(0x7061) == 0x00; }));
    EXPECT_TRUE(ioMan->GetSwitchOutput(15));
    const size_t commands = analyzer.Commands().size();
    // A line already as asked needs no write.
    EXPECT_TRUE(ioMan->SetSwitchOutput(15, true));
    EXPECT_EQ(analyzer.Commands().size(), commands);

    ioMan.reset();
    QVXKTRSim unit;
    AnalyzerProbe type15(15, nullptr);
    type15.SetDevicePath(unit.GetPortPath());
    ASSERT_TRUE(type15.Open());
    struct Step
    {
        int bit;
        bool on;
        uint8_t port0;
        bool line6;
        bool line7;
    };
    const Step steps[] = {
        {6, true, 0x40, true, false}, {7, true, 0x80, false, true}, {6, false, 0xC0, false, false}};
    for (const Step& step : steps)
    {
        EXPECT_TRUE(type15.SetSwitchOutput(step.bit, step.on));
        EXPECT_TRUE(Eventually([&] { return unit.GetRegister(0x4000) == step.port0; })) << step.bit;
        EXPECT_EQ(type15.GetSwitchOutput(6), step.line6);
        EXPECT_EQ(type15.GetSwitchOutput(7), step.line7);
    }
    // Line 22 is active low on type 15.
    EXPECT_TRUE(type15.SetSwitchOutput(22, true));
    EXPECT_TRUE(Eventually([&] { return unit.GetRegister(0x7062) == 0x82; }));
    EXPECT_TRUE(type15.GetSwitchOutput(22));
}

TEST_F(QVXKTRIOManTest, ARefusedLineWriteLeavesTheImageAsTheAnalyzerHasIt)
{
    Make(2);
    // Not open: the command cannot go out.
    EXPECT_FALSE(ioMan->SetSwitchOutput(8, true));
    EXPECT_FALSE(ioMan->GetSwitchOutput(8));
    EXPECT_EQ(ioMan->GetPortImage(1), 0x00);

    ASSERT_TRUE(ioMan->Open());
    EXPECT_TRUE(ioMan->SetSwitchOutput(8, true));
    QVXCapturedReports reports;
    analyzer.Disappear();
    EXPECT_FALSE(ioMan->SetSwitchOutput(9, true));
    EXPECT_EQ(ioMan->GetPortImage(1), 0x01);
    EXPECT_TRUE(ioMan->GetSwitchOutput(8));
    EXPECT_FALSE(ioMan->GetSwitchOutput(9));
    // Lines run from 0 to 23, so 24 is refused.
    EXPECT_FALSE(ioMan->SetSwitchOutput(24, true));
}

TEST_F(QVXKTRIOManTest, TheStreamCarriesAnalyzerAndBoardInputsScaledToVolts)
{
    MakeOpen(13);
    board->SetChannelVolts(0, 1.5f);
    board->SetChannelVolts(5, -2.25f);
    analyzer.SetChannelVolts(1, 2.5);
    analyzer.SetChannelVolts(4, -1.25);
    // Inputs 0 to 7 are analyzer channels 1 to 8, inputs 8 to 15 are the same channels again, and
    // inputs from 16 up are board channels from 0. Inputs 3 and 11 therefore both show channel 4,
    // and inputs 16 and 21 are board channels 0 and 5.
    const std::vector<int> inputs = {0, 3, 11, 16, 21};
    for (int input : inputs)
        ioMan->SetInputActive(input, true, false);
    ioMan->SetSampleFrequency(100);
    ASSERT_TRUE(ioMan->StartSampling());
    EXPECT_TRUE(ioMan->IsSampling());
    // The request names channels 1 and 4 once each, followed by the packet period of 10 ms for 100
    // Hz.
    EXPECT_TRUE(Eventually([&] { return analyzer.Commands().back() == "V14 10"; }));
    EXPECT_EQ(ioMan->GetPacketLength(), 5);
    EXPECT_EQ(ioMan->GetBoardInputCount(), 2);
    EXPECT_EQ(board->GetOpenedBoard(), "KPCI3100");
    EXPECT_TRUE(ioMan->IsBoardOpen());
    // An input of 8-15 in use turns line 17 off on this type.
    EXPECT_EQ(analyzer.GetRegister(0x7062), 0x80);

    // Noise and a cut packet are dropped; the stream goes on.
    analyzer.SendRaw({0x01, 0x02, 0x03, 0x04, '\r'});
    analyzer.SendRaw({'A', '\r'});
    ASSERT_TRUE(Stream(3));
    ASSERT_TRUE(PollUntil([&] { return ioMan->GetPendingCount() >= 3; }));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(TakeFrame(inputs), (std::vector<double>{2.5, -1.25, -1.25, 1.5, -2.25})) << frame;
    EXPECT_EQ(ioMan->GetBadPacketCount(), 2);
    // Both board channels are read once for each of the three good packets. The two bad ones cause
    // no board reading, which keeps board and analyzer values in step.
    EXPECT_EQ(board->GetSampledChannels(), (std::vector<int>{0, 5, 0, 5, 0, 5}));
    EXPECT_EQ(board->GetGainsAsked().front(), -1.0f);

    ioMan->StopSampling();
    EXPECT_FALSE(ioMan->IsSampling());
    EXPECT_EQ(analyzer.Commands().back(), "S");
    EXPECT_FALSE(analyzer.IsStreaming());
    // The thread and the board stay, idle, until the manager ends.
    EXPECT_TRUE(ioMan->IsThreadRunning());
    EXPECT_TRUE(board->IsOpen());
}

TEST_F(QVXKTRIOManTest, TheStreamRequestFollowsTheInputsAndTheRate)
{
    struct Case
    {
        std::vector<int> inputs;
        int hz;
        std::string request;
        int packetLength;
    };
    // The period is 1000 / Hz in two digits, held to 99 when 5 Hz would need 200. The analyzer
    // always streams at least channel 1, even for a board input alone, because the packets pace
    // the sampling. Inputs 0 and 8 share channel 1 and ask for it once. A packet is two bytes per
    // channel and one more, so three channels make 7.
    const Case cases[] = {
        {{}, 100, "V1 10", 3},
        {{16}, 50, "V1 20", 3},
        {{0, 8}, 5, "V1 99", 3},
        {{2, 3, 15}, 200, "V348 05", 7},
    };
    MakeOpen(15);
    for (const Case& test : cases)
    {
        // Clears the choice of the case before, as the same open manager is used throughout.
        for (int input = 0; input < QVXKTRIOMan::ANALOG_INPUTS; ++input)
            ioMan->SetInputActive(input, false, false);
        for (int input : test.inputs)
            ioMan->SetInputActive(input, true, false);
        ioMan->SetSampleFrequency(test.hz);
        ASSERT_TRUE(ioMan->StartSampling());
        EXPECT_TRUE(Eventually([&] { return analyzer.Commands().back() == test.request; })) << test.request;
        EXPECT_EQ(ioMan->GetPacketLength(), test.packetLength);
        ioMan->StopSampling();
    }
}

TEST_F(QVXKTRIOManTest, BelowTenHertzFramesFollowThePacketClock)
{
    MakeOpen(2);
    analyzer.SetChannelVolts(1, 1.25);
    ioMan->SetInputActive(0, true, false);
    ioMan->SetSampleFrequency(5);
    ASSERT_TRUE(ioMan->StartSampling());
    ASSERT_TRUE(Stream(5));
    // Packets at 99, 198, 297, 396 and 495 ms; frames are due at 200 and 400.
    ASSERT_TRUE(PollUntil([&] { return ioMan->GetPendingCount() >= 2 && ioMan->GetInputCount() == 5; }, 99));
    EXPECT_EQ(ioMan->GetPendingCount(), 2);
    EXPECT_EQ(TakeFrame({0}), std::vector<double>{1.25});
    ioMan->StopSampling();
}

TEST_F(QVXKTRIOManTest, ABoardThatFailsMidStreamIsReportedOnceAndTheAnalyzerGoesOn)
{
    MakeOpen(15);
    board->SetChannelVolts(0, 1.0f);
    // One board input is active, so one sample is taken per packet: the first two packets read the
    // board and the third meets error 23.
    board->FailFromSample(3, 23);
    analyzer.SetChannelVolts(1, 2.5);
    ioMan->SetInputActive(0, true, false);
    ioMan->SetInputActive(16, true, false);
    QVXCapturedReports reports;
    ASSERT_TRUE(ioMan->StartSampling());
    ASSERT_TRUE(Stream(2));
    ASSERT_TRUE(PollUntil([&] { return ioMan->GetPendingCount() >= 2; }));
    // Changed only after two frames are waiting, so these values cannot reach the earlier packets.
    // The board's 4.0 must never appear: after the failure, input 16 keeps its last good value of
    // 1.0.
    board->SetChannelVolts(0, 4.0f);
    analyzer.SetChannelVolts(1, 1.25);
    ASSERT_TRUE(Stream(3));
    ASSERT_TRUE(PollUntil([&] { return ioMan->GetPendingCount() >= 5; }));
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(TakeFrame({0, 16}), (std::vector<double>{2.5, 1.0}));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(TakeFrame({0, 16}), (std::vector<double>{1.25, 1.0}));
    // Three packets follow the failure, but one message is expected, so the board must not be
    // reported again with each packet.
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Analog input board read failed: Board error 23."});
    ioMan->StopSampling();
}

TEST_F(QVXKTRIOManTest, AMissingBoardIsSaidAndTheAnalyzerStreamsAlone)
{
    analyzer.SetChannelVolts(1, 2.5);
    auto refusing = std::make_unique<QVXDriverLinxSim>();
    refusing->SetRefuseOpen(true);
    ioMan = std::make_unique<AnalyzerProbe>(13, std::move(refusing));
    ioMan->SetDevicePath(analyzer.GetPortPath());
    ASSERT_TRUE(ioMan->Open());
    ioMan->SetInputActive(0, true, false);
    ioMan->SetInputActive(16, true, false);
    // Capturing begins after Open has succeeded, so the message seen here comes from
    // StartSampling. The missing board does not stop the sampling, and its input reads 0.0 in the
    // frames.
    QVXCapturedReports reports;
    ASSERT_TRUE(ioMan->StartSampling());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Analog input board KPCI3100 is not available."});
    ASSERT_TRUE(Stream(1));
    ASSERT_TRUE(PollUntil([&] { return ioMan->GetPendingCount() >= 1; }));
    EXPECT_EQ(TakeFrame({0, 16}), (std::vector<double>{2.5, 0.0}));
    ioMan->StopSampling();
}

TEST_F(QVXKTRIOManTest, AnAnalyzerThatDisappearsMidStreamStillStops)
{
    MakeOpen(2);
    ioMan->SetInputActive(0, true, false);
    ASSERT_TRUE(ioMan->StartSampling());
    ASSERT_TRUE(Stream(1));
    ASSERT_TRUE(PollUntil([&] { return ioMan->GetPendingCount() >= 1; }));
    QVXCapturedReports reports;
    analyzer.Disappear();
    // Nothing can be sent to it any more, so the stop needs no time-out.
    ioMan->StopSampling();
    EXPECT_FALSE(ioMan->IsSampling());
    // Other messages about the lost line may be raised. The one ruled out is the failed idle,
    // which would mean the stop had waited for an answer that could not come.
    for (const std::string& message : reports.Messages())
        EXPECT_NE(message, "Idle failed!");
}

TEST_F(QVXKTRIOManTest, OutputsGoToTheDACRegistersAtOnceOrBetweenPackets)
{
    MakeOpen(13);
    EXPECT_EQ(ioMan->GetOutputIndex(DAC_BikesWatts), 0);
    double minimum = 0, maximum = 0;
    int bits = 0;
    ioMan->GetOutputRange(1, minimum, maximum, bits);
    EXPECT_EQ(maximum, 10.0);
    EXPECT_EQ(bits, 12);

    ioMan->SetOutputVolts(0, 5.0);
    // 5.0 V of a 10 V range in 12 bits is 5 / 10 x 4095 = 2047.5, cut to 2047 or 0x7FF. The low
    // four bits go to register 7063 as 0xF0 and the high eight to 7060 as 0x7F.
    EXPECT_TRUE(Eventually([&] { return analyzer.GetDacCode(0) == 2047; }));
    EXPECT_EQ(analyzer.GetRegister(0x7063), 0xF0);
    EXPECT_EQ(analyzer.GetRegister(0x7060), 0x7F);

    ioMan->SetInputActive(0, true, false);
    ASSERT_TRUE(ioMan->StartSampling());
    // While the stream runs, the new voltage is held back until a packet has come in, so the
    // output is not yet settled. After one packet the code is 2.5 / 10 x 4095 = 1023.75, cut to
    // 1023.
    ioMan->SetOutputVolts(0, 2.5);
    double elapsed = 0, settle = 0;
    EXPECT_FALSE(ioMan->IsOutputSettled(0, elapsed, settle));
    ASSERT_TRUE(Stream(1));
    ASSERT_TRUE(PollUntil([&] { return analyzer.GetDacCode(0) == 1023; }));
    EXPECT_TRUE(Eventually([&] { return ioMan->IsOutputSettled(0, elapsed, settle); }));
    ioMan->StopSampling();

    // Replaces the manager with one of type 2, which has no such output. The lookup needs no open
    // port.
    Make(2);
    EXPECT_EQ(ioMan->GetOutputIndex(DAC_BikesWatts), -1);
}

TEST_F(QVXKTRIOManTest, TheDeviceGetsTheManagerByItsName)
{
    std::unique_ptr<QVXIOMan> made = QVXCreateIOMan("QVXKTRIOMan", 0, 13, 4, nullptr);
    // The cast checks that the name led to this class and not another manager. The test must stop
    // on null here, because the lines below use the pointer.
    auto* manager = dynamic_cast<QVXKTRIOMan*>(made.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetHwType(), 13);
    EXPECT_EQ(manager->GetComPort(), 4);
}
