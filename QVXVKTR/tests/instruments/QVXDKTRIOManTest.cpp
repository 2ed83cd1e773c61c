/*
 * Tests the analyzer manager from its lookup tables and packet decoder, which need no port, to
 * commands, streaming, switches, stored set-up and recording over a simulated analyzer's serial
 * line. In the fixture a test calls Make, then Open, then usually Start, lets the simulator emit
 * packets and takes the resulting frames in order. A live stream is read on the manager's own
 * thread, so a test waits for a number of pending frames before it reads, and acknowledges each
 * frame to reach the next. The set-up record belongs to the test; the manager works on it through
 * a pointer, so the record must outlive it.
 */
#include "QVXDKTRIOMan.h"

#include "QVXAnalyzerSimSetupImage.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXClock.h"
#include "QVXDKTRNVRAM.h"
#include "QVXHwSetupSettings.h"
#include "QVXKRPFile.h"
#include "QVXPtyInstrument.h"
#include "QVXSerialComm.h"
#include "QVXSettingsKey.h"
#include "QVXTestClock.h"
#include "QVXUSBSerialComm.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using Config = QVXAnalyzerSimulator::Config;

// Waits, in real time and bounded, for what another thread does.
bool Eventually(const std::function<bool()>& condition)
{
    // A steady clock keeps the limit independent of the wall clock, which one test here replaces.
    // The ten seconds are used up only by a condition that never comes true.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Sends a voltage the way a sample goes: to a converter count over -10 to 10 V, then back by the
// decoder's formula. One count is 20 / 65535, about 0.0003 V, so the scenario's raw volts could
// miss a frame by a fraction of that; against this value the tests can ask for 1e-12.
double Quantised(double volts)
{
    return -10.0 + QVXAnalyzerSimulator::VoltsToCounts(volts) * 20.0 / 65535.0;
}

// Keeps the three letters that open each command and drops its arguments. Each command must hold
// at least three bytes, as begin() + 3 would otherwise run past its end.
std::vector<std::string> Letters(const std::vector<std::vector<uint8_t>>& commands)
{
    std::vector<std::string> letters;
    for (const auto& command : commands)
        letters.emplace_back(command.begin(), command.begin() + 3);
    return letters;
}

// Gives each caller a record of its own. Reading back into a second one shows that values came
// from the analyzer or the file, not from the record that wrote them.
QVXHwSetupSettings Record()
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    return setup;
}

// A manager of one hardware type on a simulated analyzer.
class QVXDKTRIOManTest : public ::testing::Test
{
protected:
    // Replaces both ends of the line. The old manager goes first, while the simulator whose port
    // it uses still exists, and the new simulator has to exist before its port path can be handed
    // on. The manager is left unopened, so a test can still fill the analyzer's memory, the record
    // or the settings that Open reads.
    void Make(int hwType, Config config)
    {
        manager.reset();
        simulator = std::make_unique<QVXAnalyzerSimulator>(config);
        ASSERT_TRUE(simulator->IsReady());
        manager = std::make_unique<QVXDKTRIOMan>(0, hwType, 3, &setup);
        manager->SetDevicePath(simulator->GetPortPath());
        manager->SetPause([](int) {});
        // Types that keep their flow image in a file write it into the test's own folder.
        manager->SetConfigurationFolder(folder.Path());
    }
    void Make(int hwType) { Make(hwType, QVXAnalyzerSimulator::ForHardwareType(hwType)); }

    // Stores the mask as decimal text, 0xA5 as "165". A write is taken only when it equals the
    // nvramMask in the simulator's configuration.
    void SetNVRAMMask(int mask)
    {
        const QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), QVXDKTRIOMan::SETTINGS_KEY);
        key.SetValue(QVXDKTRIOMan::NVRAM_MASK_VALUE, QVXSettingsValue::String(std::to_string(mask)));
    }

    // Starts sampling the inputs at the frequency.
    void Start(std::initializer_list<int> inputs, int hz)
    {
        // Inputs are made active before the start because they decide the packet length, which
        // both ends must agree on.
        for (int input : inputs)
            manager->SetInputActive(input, true, true);
        manager->SetSampleFrequency(hz);
        ASSERT_TRUE(manager->StartSampling());
        ASSERT_TRUE(manager->IsSampling());
        ASSERT_TRUE(simulator->IsStreaming());
    }

    // Streams a few frames from type 41, then stops with no time for the
    // packet thread to acknowledge: the stop reports its failure.
    void StreamThenStopUnacknowledged()
    {
        Make(41);
        ASSERT_TRUE(manager->Open());
        Start({0}, 200);
        ASSERT_TRUE(simulator->EmitPackets(3));
        ASSERT_TRUE(WaitForFrames(3));
        // With the three frames taken none is pending, so a later waiter cannot be let go by a
        // frame left over from before the stop.
        TakeFrames(0, 3);
        // The thread needs a round trip to the analyzer; nothing waits for it,
        // and the analyzer answers only after the stop has given up.
        manager->SetThreadAckTimeoutMs(0);
        simulator->HoldAnswers(true);
        // Capturing begins just before the stop, so the list compared below holds the stop's own
        // report.
        QVXCapturedReports reports;
        manager->StopSampling();
        // Once the stop has returned the analyzer answers again, which lets the packet thread
        // finish stopping the stream late. The test of the next start waits for exactly that.
        simulator->HoldAnswers(false);
        ASSERT_EQ(reports.Messages(), std::vector<std::string>{"Idle failed!"});
    }

    // Counts pending frames, those arrived and not yet acknowledged, not all frames since the
    // start. A test that leaves 3 frames untaken and sends packets for 4 more has to wait for 7.
    bool WaitForFrames(int count)
    {
        return Eventually([&] { return manager->GetPendingCount() >= count; });
    }

    // Reads the front frame and acknowledges it, count times. The frames are used up, so a second
    // input of the same frames cannot be read afterwards, and at least count frames must be
    // pending at the call.
    std::vector<double> TakeFrames(int input, int count)
    {
        std::vector<double> values;
        for (int frame = 0; frame < count; ++frame)
        {
            values.push_back(manager->FrameVolts(input));
            manager->DataAcknowledged();
        }
        return values;
    }

    // The order of these members matters, as they are destroyed from last to first: the manager
    // goes before the simulator at the other end of its line, and both before the record the
    // manager points to.
    QVXFreshSettings settings;
    QVXTestFolder folder;
    QVXHwSetupSettings setup = Record();
    std::unique_ptr<QVXAnalyzerSimulator> simulator;
    std::unique_ptr<QVXDKTRIOMan> manager;
};
} // namespace

// Maps and configuration

TEST(QVXDKTRIOManMapsTest, TablesGiveTheAnalyzersOwnNumbers)
{
    struct Case
    {
        int hwType;
        int id;
        int expected;
    };
    // -1 stands for an input the type does not have. The same id moves between types: CHAN_LoFlowV
    // is input 7 on type 22, 0 on 30 and 17 on 61.
    const Case inputs[] = {{22, CHAN_LoFlowV, 7},   {30, CHAN_LoFlowV, 0},      {61, CHAN_LoFlowV, 17},
                           {39, CHAN_LoFlowV, -1},  {21, CHAN_HRTTL, 17},       {44, CHAN_HRTTL, 33},
                           {39, CHAN_O2V2 + 3, 11}, {36, CHAN_LoFlow8V, 7},     {35, CHAN_O2V2, -1},
                           {20, CHAN_MIPMEPV, 2},   {65, CHAN_TempV, 6},        {22, CHAN_HiFlowV, 16},
                           {20, CHAN_AbStrapV, 8},  {20, CHAN_VertLStrapV, 10}, {21, CHAN_ChestStrapV, -1}};
    for (const Case& c : inputs)
        EXPECT_EQ(QVXDKTRIOMan::InputIndexFor(c.hwType, c.id), c.expected) << c.hwType << " " << c.id;
    const Case switches[] = {{41, IOSW_FlushGasSolenoid, 9}, {60, IOSW_FlowFlush, 61},
                             {37, IOSW_CPXCalGas, 1},        {21, IOSW_CPXCalGas, 0},
                             {20, IOSW_PatValvePump, 1},     {21, IOSW_PatValvePump, -1},
                             {62, IOSW_PressBoardZero, 63},  {36, IOSW_FlowTransPwr, 0}};
    for (const Case& c : switches)
        EXPECT_EQ(QVXDKTRIOMan::SwitchOutputIndexFor(c.hwType, c.id), c.expected) << c.hwType << " " << c.id;
    // The two calls for type 24 bracket a limit in the third argument: at 1.00 there is no such
    // output, at 1.01 it is output 8.
    EXPECT_EQ(QVXDKTRIOMan::DacOutputFor(24, DAC_LoFlowOffsetV, 1.00), -1);
    EXPECT_EQ(QVXDKTRIOMan::DacOutputFor(24, DAC_LoFlowOffsetV, 1.01), 8);
    EXPECT_EQ(QVXDKTRIOMan::DacOutputFor(55, DAC_HiFlowOffsetV, 1.0), 1);
    EXPECT_EQ(QVXDKTRIOMan::DacOutputFor(21, DAC_TMillSpeed, 1.0), -1);
}

TEST(QVXDKTRIOManMapsTest, ConfigurationFollowsTheHardwareType)
{
    struct Case
    {
        int hwType;
        int packetType;
        int nativeRate;
        int kinds;
        int lineSpeed;
    };
    // The kinds are the packets a type sends in turn. Type 21 sends 200 packets a second in four
    // kinds, so an input carried by one kind alone is renewed 50 times a second.
    for (Case c : {Case{21, 0, 200, 4, 57600}, Case{20, 3, 100, 1, 115200}, Case{24, 2, 100, 1, 57600},
                   Case{46, 4, 400, 1, 230400}, Case{41, 1, 200, 1, 230400}})
    {
        // The constructor already writes start values into the record, as the checks after this
        // loop show, so each type gets a new one.
        QVXHwSetupSettings setup = Record();
        QVXDKTRIOMan manager(0, c.hwType, 3, &setup);
        EXPECT_EQ(manager.GetPacketType(), c.packetType) << c.hwType;
        EXPECT_EQ(manager.GetNativeRate(), c.nativeRate) << c.hwType;
        EXPECT_EQ(manager.GetPacketKindCount(), c.kinds) << c.hwType;
        EXPECT_EQ(manager.GetLineSpeed(), c.lineSpeed) << c.hwType;
    }
    // Set-up segments and start values of the 32-input family.
    QVXHwSetupSettings setup = Record();
    QVXDKTRIOMan manager(0, 41, 3, &setup);
    EXPECT_DOUBLE_EQ(setup.GetDouble(HWS_FlowInsHiSqrtGain), 7.0);
    EXPECT_DOUBLE_EQ(setup.GetDouble(HWS_FlowDCInsLoSqrtGain), 0.3);
    EXPECT_EQ(setup.SetEntrySegment(HWS_FlowDCSetupDate, 102), 102);
    EXPECT_EQ(setup.SetEntrySegment(HWS_HwSerialNum, 100), 100);
}

TEST(QVXDKTRIOManMapsTest, PacketLengthsFollowTheActiveInputs)
{
    QVXHwSetupSettings setup = Record();
    QVXDKTRIOMan wide(0, 41, 3, &setup);
    for (int input : {0, 1, 5})
        wide.SetInputActive(input, true, false);
    EXPECT_EQ(wide.PrepareActiveInputs(), 3);
    // One sequence byte, two bytes for each of the three inputs and a status byte: 1 + 3 * 2 + 1 =
    // 8.
    EXPECT_EQ(wide.GetPacketLength(0), 8);

    QVXDKTRIOMan multiplexed(0, 21, 3, &setup);
    for (int input : {0, 7, 9})
        multiplexed.SetInputActive(input, true, false);
    multiplexed.PrepareActiveInputs();
    // Inputs 0 and 7 travel in each kind, input 9 in kind 0 alone, which makes that kind two bytes
    // longer than the other three.
    EXPECT_EQ(multiplexed.GetPacketLength(0), 9);
    for (int kind : {1, 2, 3})
        EXPECT_EQ(multiplexed.GetPacketLength(kind), 7);

    // Without an input 0..7, input 7 (with 16) is taken anyway.
    QVXDKTRIOMan onlyHigh(0, 21, 3, &setup);
    for (int input : {8, 10})
        onlyHigh.SetInputActive(input, true, false);
    // Two inputs were asked for, but the count is 3, since input 7 is added. Input 8 then
    // lengthens kind 0 and input 10 kind 1, from 5 bytes to 7; kinds 2 and 3 carry neither.
    EXPECT_EQ(onlyHigh.PrepareActiveInputs(), 3);
    EXPECT_TRUE(onlyHigh.IsInputActive(7));
    EXPECT_EQ(onlyHigh.GetPacketLength(0), 7);
    EXPECT_EQ(onlyHigh.GetPacketLength(1), 7);
    EXPECT_EQ(onlyHigh.GetPacketLength(2), 5);
    EXPECT_EQ(onlyHigh.GetPacketLength(3), 5);

    // No input at all: input 0.
    QVXDKTRIOMan none(0, 46, 3, &setup);
    EXPECT_EQ(none.PrepareActiveInputs(), 1);
    EXPECT_EQ(none.GetPacketLength(0), 3);
}

TEST(QVXDKTRIOManMapsTest, DecoderReadsEachSampleByteForByte)
{
    QVXHwSetupSettings setup = Record();
    QVXDKTRIOMan manager(0, 41, 3, &setup);
    for (int input : {0, 2})
        manager.SetInputActive(input, true, false);
    manager.SetSampleFrequency(200);
    manager.PrepareActiveInputs();
    // Sampling begins without a port, so ProcessInput is called on the test's own thread and its
    // effect can be checked as soon as it returns.
    ASSERT_TRUE(manager.BeginSampling({}));
    // Sequence 0; input 0 = count 0 (-10 V), input 2 = count 65535 (+10 V);
    // status byte 0x5A.
    const std::vector<uint8_t> packet = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x5A};
    ASSERT_TRUE(manager.ProcessInput(0, 0, 1, &packet));
    ASSERT_EQ(manager.GetPendingCount(), 1);
    EXPECT_DOUBLE_EQ(manager.FrameVolts(0), -10.0);
    EXPECT_DOUBLE_EQ(manager.FrameVolts(2), 10.0);
    EXPECT_EQ(manager.GetFrameWord(), 0x5A);
    manager.DataAcknowledged();
    // Counts 0x8000, least significant byte first: just above 0 V.
    const std::vector<uint8_t> middle = {0x01, 0x00, 0x80, 0x34, 0x12, 0x00};
    ASSERT_TRUE(manager.ProcessInput(0, 0, 1, &middle));
    EXPECT_DOUBLE_EQ(manager.FrameVolts(0), -10.0 + 0x8000 * 20.0 / 65535.0);
    // The bytes 0x34, 0x12 make 0x1234, which is 4660: -10 + 4660 * 20 / 65535 is about -8.578 V.
    EXPECT_DOUBLE_EQ(manager.FrameVolts(2), -10.0 + 0x1234 * 20.0 / 65535.0);
    manager.DataAcknowledged();
    // A packet cut short is no packet: nothing is read from it and no
    // frame carries its values.
    const std::vector<uint8_t> cut = {0x02, 0x11, 0x22};
    EXPECT_FALSE(manager.ProcessInput(0, 0, 0, &cut));
    EXPECT_EQ(manager.GetPendingCount(), 0);
    // A sequence that skips is refused.
    const std::vector<uint8_t> skipped = {0x05, 0, 0, 0, 0, 0};
    std::vector<uint8_t> buffered = skipped;
    // A second manager is needed because the first has already moved on in its sequence. This one
    // expects 0 as its first number, so a packet of the right length that carries 5 is refused and
    // counted as bad.
    QVXDKTRIOMan fresh(0, 41, 3, &setup);
    fresh.SetInputActive(0, true, false);
    fresh.SetInputActive(2, true, false);
    fresh.PrepareActiveInputs();
    fresh.BeginSampling({});
    EXPECT_FALSE(fresh.ProcessInput(0, 0, 1, &buffered));
    EXPECT_EQ(fresh.GetBadPacketCount(), 1);
    std::vector<uint8_t> bytes = {0x12, 0x34};
    // From position 1 a single byte is left, half a sample. The decoder then gives -10 V, the
    // value of count 0, and moves the position to the end of the data, not past it.
    int pos = 1;
    EXPECT_DOUBLE_EQ(QVXDKTRIOMan::DecodeSample(bytes, pos), -10.0);
    EXPECT_EQ(pos, 2);
}

// Commands

TEST_F(QVXDKTRIOManTest, OpenStopsTheStreamAsksIdentityTimeAndSwitches)
{
    auto clock = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 9, 30, 42));
    QVXSetWallClock(clock);
    Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    // 258 minutes do not fit in one byte, so a reply read by its low byte alone would give 2.
    config.minutesOn = 258;
    Make(21, config);
    ASSERT_TRUE(manager->Open());
    // The time of switching on was worked out during Open, so the real clock can return before the
    // checks.
    QVXSetWallClock(nullptr);
    // QST comes first because a stream still running would put its packets among the replies to
    // the commands that follow.
    EXPECT_EQ(simulator->CommandLetters(), (std::vector<std::string>{"QST", "TST", "TIM", "RSS"}));
    EXPECT_TRUE(manager->IsConnected());
    EXPECT_TRUE(manager->IsPacketThreadRunning());
    EXPECT_EQ(manager->GetFirmwareType(0), "DKTR");
    EXPECT_NEAR(manager->GetFirmwareVersion(0), 1.10, 1e-9);
    ASSERT_TRUE(manager->GetDevOnTime().has_value());
    // The seconds of 09:30:42 are dropped before the 258 minutes are taken off, which gives
    // 05:12:00.
    EXPECT_EQ(*manager->GetDevOnTime(),
              QVXTestWallClock::FromLocal(2026, 12, 13, 9, 30, 0) - std::chrono::minutes(258));
    EXPECT_EQ(manager->GetHwType(), 21);
}

TEST_F(QVXDKTRIOManTest, OpenRefusesAnotherFamilysIdentityAndClosesThePort)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    // The rest of the configuration stays that of type 21, so the product code alone causes the
    // refusal. The port and the packet thread must both be gone afterwards, not just the return
    // value false.
    config.productCode = "SPRM";
    Make(21, config);
    EXPECT_FALSE(manager->Open());
    EXPECT_FALSE(manager->IsConnected());
    EXPECT_FALSE(manager->IsPacketThreadRunning());
}

TEST_F(QVXDKTRIOManTest, StoredHardwareTypeReplacesTheConfiguredOne)
{
    struct Case
    {
        int hwType;
        int stored;
        int expected;
    };
    // The stored number is not simply taken over: a stored 43 leaves type 44 as it is, a stored 31
    // turns type 21 into 32, and a stored 0 leaves 21 alone but turns 41 into 40.
    for (Case c : {Case{44, 43, 44}, Case{39, 50, 39}, Case{21, 31, 32}, Case{21, 0, 21}, Case{41, 0, 40}})
    {
        SCOPED_TRACE(c.hwType);
        Make(c.hwType);
        // Set between Make and Open, since Open is the step that weighs the stored type against
        // the configured one.
        setup.SetInt(HWS_HwType, c.stored);
        ASSERT_TRUE(manager->Open());
        EXPECT_EQ(manager->GetHwType(), c.expected);
        manager.reset();
    }
}

TEST_F(QVXDKTRIOManTest, IdentityOfABoardTheFamilyLacksIsNotAsked)
{
    Make(41);
    ASSERT_TRUE(manager->Open());
    simulator->ClearCommands();
    EXPECT_FALSE(manager->RequestIdentity(16));
    EXPECT_TRUE(manager->RequestIdentity(2));
    Make(21);
    ASSERT_TRUE(manager->Open());
    // Clears what Open itself sent, so that the empty list below proves the refusal is made
    // without a word on the line.
    simulator->ClearCommands();
    EXPECT_FALSE(manager->RequestIdentity(1));
    EXPECT_TRUE(simulator->CommandLetters().empty());
}

TEST(QVXDKTRIOManCommandTest, RefusedCommandIsProbedAndTriedFourTimes)
{
    QVXFreshSettings settings;
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    // Every command is refused; lone carriage returns get no answer.
    instrument.SetResponder(
        [](const std::vector<uint8_t>& received)
        {
            std::vector<uint8_t> replies;
            const std::string text(received.begin(), received.end());
            // One read may bring more than one command, so each "QST" with its carriage return
            // found in the received bytes gets its own refusal.
            for (size_t at = text.find("QST\r"); at != std::string::npos; at = text.find("QST\r", at + 1))
                replies.insert(replies.end(), {'B', 'A', 'D', 13});
            return replies;
        });
    QVXHwSetupSettings setup = Record();
    QVXDKTRIOMan manager(0, 41, 3, &setup);
    manager.SetDevicePath(instrument.GetPortPath());
    manager.SetPause([](int) {});
    // The refusal always comes within the reply time; the probes get nothing.
    manager.SetReplyTimeouts(2000, 5);
    EXPECT_FALSE(manager.Open());
    // Four "QST" and seven probes after each.
    const std::vector<uint8_t> received = instrument.WaitForReceived(4 * 4 + 4 * 7);
    const std::string text(received.begin(), received.end());
    int commands = 0;
    for (size_t at = text.find("QST\r"); at != std::string::npos; at = text.find("QST\r", at + 1))
        ++commands;
    EXPECT_EQ(commands, 4);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 4 + 4 * 7);
    EXPECT_FALSE(manager.IsConnected());
}

// The stream

TEST_F(QVXDKTRIOManTest, EverySecondPacketIsDueAtHalfTheNativeRate)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(41);
    // Puts the changing flow signal on the sampled input, so a frame filled from the neighbouring
    // packet would show a different voltage.
    config.lowFlowInput = 0;
    Make(41, config);
    simulator->SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::TidalBreathing));
    ASSERT_TRUE(manager->Open());
    Start({0}, 100);
    // The type sends 200 packets a second and 100 frames a second are asked for, so two packets
    // make one frame and 400 make 200.
    ASSERT_TRUE(simulator->EmitPackets(400));
    ASSERT_TRUE(WaitForFrames(200));
    EXPECT_EQ(manager->GetPendingCount(), 200);
    const std::vector<double> frames = TakeFrames(0, 200);
    for (int frame = 0; frame < 200; ++frame)
    {
        // Frame f holds packet 2 (f + 1), sent at 10 (f + 1) ms.
        const double time = (frame + 1) * 0.010;
        ASSERT_NEAR(frames[size_t(frame)], Quantised(simulator->InputVolts(0, time)), 1e-12) << frame;
    }
    manager->StopSampling();
    EXPECT_FALSE(manager->IsSampling());
    EXPECT_FALSE(simulator->IsStreaming());
    EXPECT_EQ(simulator->CommandLetters().back(), "QST");
}

TEST_F(QVXDKTRIOManTest, FramesFasterThanPacketsRepeatTheLastValues)
{
    // Input 0 carries the O2 of a breath, which changes from packet to packet.
    Make(21);
    simulator->SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::GasExchangeBreath));
    ASSERT_TRUE(manager->Open());
    Start({0}, 400);
    // One frame for each of the first three packets, then two a packet.
    ASSERT_TRUE(simulator->EmitPackets(3));
    ASSERT_TRUE(WaitForFrames(3));
    ASSERT_TRUE(simulator->EmitPackets(1));
    ASSERT_TRUE(WaitForFrames(5));
    ASSERT_TRUE(simulator->EmitPackets(5));
    ASSERT_TRUE(WaitForFrames(15));
    EXPECT_EQ(manager->GetPendingCount(), 15);
    const std::vector<double> frames = TakeFrames(0, 15);
    // From packet 4 on, an extra frame repeating the previous packet comes
    // first.
    const int packetOfFrame[] = {1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9};
    for (int frame = 0; frame < 15; ++frame)
        EXPECT_NEAR(frames[size_t(frame)], Quantised(simulator->InputVolts(0, packetOfFrame[frame] * 0.005)),
                    1e-12)
            << frame;
}

TEST_F(QVXDKTRIOManTest, MultiplexedInputIsRefreshedEveryFourthPacket)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    config.lowFlowInput = 10;
    Make(21, config);
    simulator->SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::TidalBreathing));
    ASSERT_TRUE(manager->Open());
    Start({8, 10}, 200);
    // Input 8 travels in kind 0 and input 10 in kind 1, so each of these is one sample, two bytes,
    // longer than a kind that carries neither.
    EXPECT_EQ(manager->GetPacketLength(0), manager->GetPacketLength(2) + 2);
    EXPECT_EQ(manager->GetPacketLength(1), manager->GetPacketLength(3) + 2);
    ASSERT_TRUE(simulator->EmitPackets(16));
    ASSERT_TRUE(WaitForFrames(16));
    const std::vector<double> frames = TakeFrames(10, 16);
    for (int frame = 0; frame < 16; ++frame)
    {
        // Input 10 travels in kind 1: packets 2, 6, 10 ...
        const int refreshed = (frame - 1) / 4 * 4 + 2;
        // Frame f comes from packet f + 1. Frames 1 to 4 all show packet 2, and frame 5 is the
        // first with packet 6, as (5 - 1) / 4 * 4 + 2 = 6. Frame 0 precedes the first packet of
        // kind 1, so the input still reads its start value, 0 V.
        const double expected = frame < 1 ? 0.0 : Quantised(simulator->InputVolts(10, refreshed * 0.005));
        EXPECT_NEAR(frames[size_t(frame)], expected, 1e-12) << frame;
    }
}

TEST_F(QVXDKTRIOManTest, HeartBeatFlagsGiveTheRateOnceASecondHasPassed)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(21);
    // 200 beats a minute are 0.3 s apart, exactly 60 packets at 200 a second. The whole number is
    // what allows the rate to be checked to 1e-9.
    config.heartRateBpm = 200.0;
    Make(21, config);
    ASSERT_TRUE(manager->Open());
    const int heartRate = manager->GetInputIndex(CHAN_HRTTL);
    ASSERT_EQ(heartRate, 17);
    Start({0, heartRate}, 200);
    // The flags within the first second set nothing.
    ASSERT_TRUE(simulator->EmitPackets(180));
    ASSERT_TRUE(WaitForFrames(180));
    for (double bpm : TakeFrames(heartRate, 180))
        ASSERT_EQ(bpm, 0.0);
    ASSERT_TRUE(simulator->EmitPackets(60));
    ASSERT_TRUE(WaitForFrames(60));
    EXPECT_NEAR(TakeFrames(heartRate, 60).back(), 200.0, 1e-9);
    // No beat for more than 10 s: no heart rate.
    simulator->SetHeartRate(0.0);
    // 2010 packets last 10.05 s. Index 1990 lies 9.955 s into the silence and still shows the old
    // rate; the last frame lies beyond the 10 s limit and shows 0.
    ASSERT_TRUE(simulator->EmitPackets(2010));
    ASSERT_TRUE(WaitForFrames(2010));
    const std::vector<double> silent = TakeFrames(heartRate, 2010);
    EXPECT_NEAR(silent[1990], 200.0, 1e-9);
    EXPECT_EQ(silent.back(), 0.0);
}

TEST_F(QVXDKTRIOManTest, WithoutAFixedRateTheHeartBeatsAsTheScenariosPatients)
{
    Make(21);
    // A ramp test played fast: its peak 39 s after the start.
    const double speedUp = 20.0;
    const QVXAnalyzerScenario ramp = QVXAnalyzerScenario::FastRampTest(speedUp);
    simulator->SetScenario(ramp);
    ASSERT_TRUE(manager->Open());
    const int heartRate = manager->GetInputIndex(CHAN_HRTTL);
    Start({0, heartRate}, 200);
    const double peakSeconds =
        (QVXAnalyzerScenario::RAMP_REST_SECONDS + QVXAnalyzerScenario::RAMP_SECONDS) / speedUp;
    int sent = 0;
    double newest = 0.0;
    // In batches the manager's buffer holds.
    auto runTo = [&](double seconds)
    {
        while (sent < int(seconds * 200.0))
        {
            const int packets = std::min(500, int(seconds * 200.0) - sent);
            ASSERT_TRUE(simulator->EmitPackets(packets));
            ASSERT_TRUE(WaitForFrames(packets));
            newest = TakeFrames(heartRate, packets).back();
            sent += packets;
        }
    };
    for (double seconds : {2.0, peakSeconds})
    {
        SCOPED_TRACE(seconds);
        runTo(seconds);
        // Beats are whole packets apart, and the last beat may belong to
        // the breath before.
        EXPECT_NEAR(newest, ramp.HeartRateAt(seconds), 4.0);
    }
    // These check the scenario itself: its rate must really climb between the two times, or a
    // manager stuck at one value could pass both comparisons.
    EXPECT_LT(ramp.HeartRateAt(2.0), 80.0);
    EXPECT_GT(ramp.HeartRateAt(peakSeconds), 170.0);
}

TEST_F(QVXDKTRIOManTest, BadSequenceStopsTheStreamWhichStartsAgainFromItsFirstPacket)
{
    Make(41);
    ASSERT_TRUE(manager->Open());
    Start({0}, 200);
    QVXCapturedReports reports;
    ASSERT_TRUE(simulator->EmitPackets(3));
    ASSERT_TRUE(WaitForFrames(3));
    // Forgets the commands of the first start, so the list below holds just the stop and the new
    // start.
    simulator->ClearCommands();
    // Sequence 4 after 2: refused, counted, reported; the stream stops
    // ("QST") and starts again ("SRA").
    simulator->SendRaw(simulator->BuildPacket(0, 4, false, 0.0));
    ASSERT_TRUE(Eventually([&] { return manager->GetStreamRestartCount() == 1; }));
    EXPECT_EQ(simulator->CommandLetters(), (std::vector<std::string>{"QST", "SRA"}));
    EXPECT_EQ(manager->GetBadPacketCount(), 1);
    ASSERT_EQ(reports.Messages().size(), 1u);
    EXPECT_TRUE(manager->IsSampling());
    // The new stream starts at sequence 0 and is read from its first byte.
    ASSERT_TRUE(Eventually([&] { return simulator->IsStreaming(); }));
    ASSERT_TRUE(simulator->EmitPackets(4));
    // The three frames from before the bad packet were never taken and outlive the restart: 3 + 4
    // = 7.
    ASSERT_TRUE(WaitForFrames(7));
    EXPECT_EQ(manager->GetBadPacketCount(), 1);
}

TEST_F(QVXDKTRIOManTest, AStreamThatCannotStartAgainEndsSamplingAndTheNextStartAndStopWork)
{
    Make(41);
    manager->SetReplyTimeouts(2000, 1);
    ASSERT_TRUE(manager->Open());
    Start({0}, 200);
    ASSERT_TRUE(simulator->EmitPackets(3));
    ASSERT_TRUE(WaitForFrames(3));
    TakeFrames(0, 3);
    QVXCapturedReports reports;
    // The refusal is in place before the bad packet goes out, because the manager begins its
    // restart on its own thread as soon as it reads that packet.
    simulator->SetRefusingStreamStart(true);
    simulator->SendRaw(simulator->BuildPacket(0, 4, false, 0.0));
    // The restart counter also rises for an attempt that fails, so it tells the test when the
    // attempt is over.
    ASSERT_TRUE(Eventually([&] { return manager->GetStreamRestartCount() == 1; }));
    EXPECT_FALSE(manager->IsSampling());
    ASSERT_FALSE(reports.Messages().empty());
    EXPECT_EQ(reports.Messages().back(), "The analyzer's stream did not start again; sampling ends.");

    // Sampling ended by itself here, without a call of StopSampling. The next start must work all
    // the same, and the stop after it must send a single QST, with nothing left over from the
    // failed restart.
    simulator->SetRefusingStreamStart(false);
    ASSERT_TRUE(manager->StartSampling());
    ASSERT_TRUE(simulator->EmitPackets(4));
    ASSERT_TRUE(WaitForFrames(4));
    simulator->ClearCommands();
    manager->StopSampling();
    EXPECT_FALSE(manager->IsSampling());
    EXPECT_FALSE(simulator->IsStreaming());
    EXPECT_EQ(simulator->CommandLetters(), std::vector<std::string>{"QST"});
}

// A second program on the same cart: its manager is refused the port and
// told it is in use; nothing it does reaches the analyzer, and the first
// manager's stream goes on. Once the first lets the port go, it opens.
TEST_F(QVXDKTRIOManTest, ASecondManagerOnTheStreamingPortIsToldItIsInUseAndTheFirstStreamsOn)
{
    Make(41);
    ASSERT_TRUE(manager->Open());
    Start({0}, 200);
    ASSERT_TRUE(simulator->EmitPackets(3));
    ASSERT_TRUE(WaitForFrames(3));
    TakeFrames(0, 3);
    simulator->ClearCommands();

    // The second manager has its own record, but the same port path and port number as the first.
    QVXHwSetupSettings secondSetup = Record();
    QVXDKTRIOMan second(0, 41, 3, &secondSetup);
    second.SetDevicePath(simulator->GetPortPath());
    second.SetPause([](int) {});
    second.SetConfigurationFolder(folder.Path());
    EXPECT_FALSE(second.Open());
    EXPECT_FALSE(second.IsConnected());
    EXPECT_TRUE(QVXSerialComm::IsPortInUse(3));
    // The log was cleared after the first manager's start, so an empty one shows that the refused
    // opening sent nothing, not even the QST that would have stopped the first manager's stream.
    EXPECT_TRUE(simulator->CommandLetters().empty());
    EXPECT_TRUE(simulator->IsStreaming());

    ASSERT_TRUE(simulator->EmitPackets(4));
    ASSERT_TRUE(WaitForFrames(4));
    EXPECT_TRUE(manager->IsSampling());
    manager->StopSampling();
    EXPECT_FALSE(simulator->IsStreaming());

    manager.reset();
    EXPECT_TRUE(second.Open());
    // The answer is false although the second manager now holds the port: it tells of an opening
    // that was refused, not of a port that is open.
    EXPECT_FALSE(QVXSerialComm::IsPortInUse(3));
}

// A stop the packet thread does not acknowledge in time is reported, and a
// consumer that waits for frames afterwards is not kept waiting for its
// whole time-out.
TEST_F(QVXDKTRIOManTest, AStopNeverAcknowledgedStillReleasesLaterWaiters)
{
    StreamThenStopUnacknowledged();
    // A fatal assertion in a helper leaves the helper only, so the test has to look for one before
    // it goes on.
    if (HasFatalFailure())
        return;

    // The wait may last 30 s but Eventually gives up after 10, so success means the waiter was
    // released and did not run out its time. The flag is atomic because two threads use it.
    std::atomic<bool> returned{false};
    std::thread waiter(
        [&]
        {
            manager->WaitForData(30000, 0);
            returned = true;
        });
    EXPECT_TRUE(Eventually([&] { return returned.load(); }));
    // Joined on failure too, where the waiter's own time-out ends it: destroying a thread that is
    // still joinable would end the whole program.
    waiter.join();
}

// After a stop the packet thread acknowledged too late, the next start
// streams: it finds the thread idle, as the stop meant, and starts it
// again (it never claims a stream nobody reads); the stop after it works.
TEST_F(QVXDKTRIOManTest, TheStartAfterAStopAcknowledgedTooLateStreams)
{
    StreamThenStopUnacknowledged();
    if (HasFatalFailure())
        return;
    // The thread stops the stream in its own time.
    ASSERT_TRUE(Eventually([&] { return !simulator->IsStreaming(); }));
    // The helper left this time at 0. With that, the stop at the end of the test would report a
    // failure as well.
    manager->SetThreadAckTimeoutMs(QVXDKTRIOMan::THREAD_ACK_TIMEOUT_MS);

    QVXCapturedReports reports;
    ASSERT_TRUE(manager->StartSampling());
    EXPECT_TRUE(reports.Messages().empty());
    ASSERT_TRUE(Eventually([&] { return simulator->IsStreaming(); }));
    ASSERT_TRUE(simulator->EmitPackets(4));
    ASSERT_TRUE(WaitForFrames(4));
    manager->StopSampling();
    EXPECT_FALSE(manager->IsSampling());
    EXPECT_FALSE(simulator->IsStreaming());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(QVXDKTRIOManTest, StopInTheMiddleOfAPacketDropsItsBeginning)
{
    Make(41);
    ASSERT_TRUE(manager->Open());
    Start({0, 1}, 200);
    ASSERT_TRUE(simulator->EmitPackets(2));
    ASSERT_TRUE(WaitForFrames(2));
    const std::vector<uint8_t> half = simulator->BuildPacket(0, 2, false, 0.0);
    // The packet is 1 + 2 * 2 + 1 = 6 bytes long and carries the expected sequence number 2, so
    // its first three bytes are a valid beginning that the manager keeps waiting to complete.
    simulator->SendRaw(std::vector<uint8_t>(half.begin(), half.begin() + 3));
    manager->StopSampling();
    EXPECT_FALSE(manager->IsSampling());
    // Frames that arrived before the stop can still be read after it. They are taken here so that
    // the wait for five counts the new stream alone.
    TakeFrames(0, manager->GetPendingCount());
    ASSERT_TRUE(manager->StartSampling());
    ASSERT_TRUE(simulator->EmitPackets(5));
    ASSERT_TRUE(WaitForFrames(5));
    // Had the three old bytes been kept, the new stream would be read from a wrong position and
    // its packets counted as bad.
    EXPECT_EQ(manager->GetBadPacketCount(), 0);
}

TEST_F(QVXDKTRIOManTest, AnalyzerThatDisappearsMidStreamEndsSamplingWithoutHanging)
{
    Make(21);
    ASSERT_TRUE(manager->Open());
    Start({0}, 200);
    ASSERT_TRUE(simulator->EmitPackets(10));
    ASSERT_TRUE(WaitForFrames(10));
    QVXCapturedReports reports;
    simulator->Disappear();
    ASSERT_TRUE(Eventually([&] { return !manager->IsSampling(); }));
    EXPECT_NE(
        std::find(reports.Messages().begin(), reports.Messages().end(), "Analyzer lost while sampling."),
        reports.Messages().end());
    // Losing the analyzer does not cost the frames that had already arrived.
    EXPECT_EQ(manager->GetPendingCount(), 10);
    // Stopping must also return when nobody is left to answer, and a new start is then refused.
    manager->StopSampling();
    EXPECT_FALSE(manager->StartSampling());
}

// Switches and outputs

TEST_F(QVXDKTRIOManTest, FlushSolenoidBringsItsPartnerOnAndOff)
{
    Make(41);
    ASSERT_TRUE(manager->Open());
    // Returns the codes of the switch writes since the last call and clears the log. A code is the
    // output's number, with 128 added to switch it on: 137 turns output 9 on, 9 turns it off.
    auto writes = [&]
    {
        std::vector<int> codes;
        for (const auto& command : simulator->Commands())
            if (Letters({command})[0] == "WFC")
                codes.push_back(command[3]);
        simulator->ClearCommands();
        return codes;
    };
    simulator->ClearCommands();
    ASSERT_TRUE(manager->SetSwitch(9, true));
    EXPECT_EQ(writes(), (std::vector<int>{128 + 11, 128 + 9}));
    ASSERT_TRUE(manager->SetSwitch(9, false));
    EXPECT_EQ(writes(), (std::vector<int>{11, 9}));
    // 11 on by itself stays on.
    ASSERT_TRUE(manager->SetSwitch(11, true));
    ASSERT_TRUE(manager->SetSwitch(9, true));
    ASSERT_TRUE(manager->SetSwitch(9, false));
    // The first code is the test's own switching of 11. Switching 9 on then finds its partner
    // already on and sends nothing for it, and switching 9 off leaves alone what it did not bring
    // on.
    EXPECT_EQ(writes(), (std::vector<int>{128 + 11, 128 + 9, 9}));
    // Its present state sends nothing.
    EXPECT_TRUE(manager->SetSwitch(11, true));
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(simulator->GetSwitchOutput(11));
}

TEST_F(QVXDKTRIOManTest, VirtualOutputsActThroughTheirInterlocks)
{
    Make(60);
    ASSERT_TRUE(manager->Open());
    simulator->ClearCommands();
    const int flush = manager->GetSwitchOutputIndex(IOSW_FlowFlush);
    ASSERT_EQ(flush, 61);
    ASSERT_TRUE(manager->SetSwitchOutput(flush, true));
    ASSERT_TRUE(manager->GetSwitchOutput(flush));
    ASSERT_TRUE(manager->SetSwitchOutput(flush, false));
    std::vector<int> codes;
    for (const auto& command : simulator->Commands())
        codes.push_back(command[3]);
    // Output 61 works through two real ones: 1 then 0 on the way on, 0 then 1 on the way off. All
    // commands are collected, so the list also shows that nothing else was sent.
    EXPECT_EQ(codes, (std::vector<int>{128 + 1, 128 + 0, 0, 1}));

    // 13 is locked while 19 is on.
    simulator->ClearCommands();
    ASSERT_TRUE(manager->SetSwitch(19, true));
    // Drops the write that switched 19 on; whatever is in the log after this would come from the
    // refused switch.
    simulator->ClearCommands();
    QVXCapturedReports reports;
    EXPECT_FALSE(manager->SetSwitch(13, true));
    EXPECT_TRUE(simulator->Commands().empty());
}

TEST_F(QVXDKTRIOManTest, NeonGainOutputPulsesTheVirtualOutputAndWaitsForIdle)
{
    Make(41);
    // A stored type of 0 would turn type 41 into 40 on opening, as the stored-type test shows.
    setup.SetInt(HWS_HwType, 41);
    ASSERT_TRUE(manager->Open());
    simulator->ClearCommands();
    manager->SetOutputVolts(0, 5.0);
    std::vector<std::string> letters = simulator->CommandLetters();
    ASSERT_EQ(letters.size(), 5u);
    EXPECT_EQ(letters[0], "DAX");
    std::vector<int> codes;
    for (const auto& command : simulator->Commands())
        codes.push_back(command[3]);
    // The first 0 belongs to the DAX command, the rest to the switch writes: 18 on, 2 on, 2 off,
    // 18 off, one pulse inside the other.
    EXPECT_EQ(codes, (std::vector<int>{0, 128 + 18, 128 + 2, 2, 18}));
    // 5 V of -10..10 V in 12 bits.
    EXPECT_EQ(simulator->GetOutputCounts(0), 3071);
    Start({0}, 200);
    EXPECT_FALSE(manager->WriteOutput(0));
    QVXCapturedReports reports;
    EXPECT_FALSE(manager->SetSwitch(3, true));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Not allowed while sampling."});
}

// NVRAM

TEST_F(QVXDKTRIOManTest, SetupTravelsThroughTheAnalyzersBlobImages)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(41);
    config.nvramMask = 0xA5;
    Make(41, config);
    SetNVRAMMask(0xA5);
    ASSERT_TRUE(manager->Open());
    // The values are set after Open because opening can fill the record from the analyzer's
    // memory.
    setup.SetString(HWS_HwSerialNum, "CART-0042");
    // Stored with the set-up so that the reader at the end, which starts from an empty record,
    // still opens as type 41.
    setup.SetInt(HWS_HwType, 41);
    setup.SetDouble(HWS_FlowInsLoSqrtGain, 1.125);
    simulator->ClearCommands();
    ASSERT_TRUE(manager->WriteHardwareSetup());
    const std::vector<std::string> letters = simulator->CommandLetters();
    EXPECT_NE(std::find(letters.begin(), letters.end(), "WFX"), letters.end());
    // Stored inverted, as the blob image lays it out.
    std::vector<uint8_t> image0 = manager->GetImage(0);
    EXPECT_EQ(simulator->GetMemory(0, 0, int(image0.size())), image0);

    // Unchanged: nothing is written.
    simulator->ClearCommands();
    ASSERT_TRUE(manager->WriteHardwareSetup());
    // Other commands may be sent to find out that nothing changed; the write alone is forbidden.
    for (const std::string& command : simulator->CommandLetters())
        EXPECT_NE(command, "WFX");

    // Another record reads them back on its first open.
    manager.reset();
    QVXHwSetupSettings fresh = Record();
    QVXDKTRIOMan reader(0, 41, 3, &fresh);
    reader.SetDevicePath(simulator->GetPortPath());
    reader.SetPause([](int) {});
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(fresh.GetString(HWS_HwSerialNum), "CART-0042");
    EXPECT_DOUBLE_EQ(fresh.GetDouble(HWS_FlowInsLoSqrtGain), 1.125);
    EXPECT_EQ(reader.GetHwType(), 41);
}

TEST_F(QVXDKTRIOManTest, EveryBlobLengthIsWrittenOnceAndReportedWritten)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(41);
    config.nvramMask = 0xA5;
    Make(41, config);
    SetNVRAMMask(0xA5);
    ASSERT_TRUE(manager->Open());
    // Sixteen lengths in a row: one of them fills its last block exactly.
    for (int extra = 0; extra < 16; ++extra)
    {
        SCOPED_TRACE(extra);
        // The serial number grows by one character a round and the image with it. A write carries
        // 16 bytes, as the 256-byte image of the next set-up test shows, so one of 16 successive
        // lengths must end on a block's edge.
        setup.SetString(HWS_HwSerialNum, "CART-" + std::string(size_t(extra), '7'));
        EXPECT_TRUE(manager->WriteHardwareSetup());
        simulator->ClearCommands();
        // The second call finds the record unchanged. A last block left out or compared wrongly
        // would show up here as another WFX.
        EXPECT_TRUE(manager->WriteHardwareSetup());
        const std::vector<std::string> letters = simulator->CommandLetters();
        EXPECT_EQ(std::count(letters.begin(), letters.end(), "WFX"), 0);
    }
}

TEST_F(QVXDKTRIOManTest, NVRAMWritesNeedTheConfiguredMask)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(41);
    config.nvramMask = 0xA5;
    Make(41, config);
    // Neither the settings nor the manager have been given a mask, so the write is refused before
    // it is tried, with a report that says why.
    ASSERT_TRUE(manager->Open());
    setup.SetString(HWS_HwSerialNum, "CART-0042");
    QVXCapturedReports reports;
    simulator->ClearCommands();
    EXPECT_FALSE(manager->WriteHardwareSetup());
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"The NVRAM write mask is not set; the set-up was not written."});
    // A wrong mask is refused by the analyzer.
    SetNVRAMMask(0x5A);
    QVXDKTRIOMan wrong(0, 41, 3, &setup);
    manager.reset();
    wrong.SetDevicePath(simulator->GetPortPath());
    wrong.SetPause([](int) {});
    wrong.SetReplyTimeouts(2000, 5);
    ASSERT_TRUE(wrong.Open());
    setup.SetString(HWS_HwSerialNum, "CART-0043");
    EXPECT_FALSE(wrong.WriteHardwareSetup());
    // All bytes still read 255, the state of blank memory, so the refused write left no part of
    // the image behind.
    EXPECT_EQ(simulator->GetMemory(0, 0, 16), std::vector<uint8_t>(16, 255));
}

TEST_F(QVXDKTRIOManTest, SetupImageOfTheSpiroStationLiesAtItsOwnAddresses)
{
    Make(30);
    ASSERT_TRUE(manager->Open());
    setup.SetString(HWS_HwSerialNum, "ST-7");
    setup.SetInt(HWS_HwType, 30);
    setup.SetDouble(HWS_EnvBaroGain, 150.0);
    simulator->ClearCommands();
    ASSERT_TRUE(manager->WriteHardwareSetup());
    const std::vector<std::string> letters = simulator->CommandLetters();
    ASSERT_GE(letters.size(), 2u);
    EXPECT_EQ(letters[1], "EFM");
    // The image is 256 bytes, written in 16 blocks of 16. It lies at address 4096, where type 41
    // has its first image at 0.
    EXPECT_EQ(std::count(letters.begin(), letters.end(), "WFX"), 16);
    EXPECT_EQ(simulator->GetMemory(0, 4096, 256), manager->GetImage(0));

    // A damaged image is refused on the next open; the record keeps its values.
    std::vector<uint8_t> damaged = manager->GetImage(0);
    // A single flipped bit must be enough for the checksum to refuse the section.
    damaged[40] ^= 1;
    simulator->SetMemory(0, 4096, damaged);
    manager.reset();
    QVXHwSetupSettings kept = Record();
    // This value can only survive if nothing of the damaged image is copied into the record.
    kept.SetString(HWS_HwSerialNum, "before");
    QVXDKTRIOMan reader(0, 30, 3, &kept);
    reader.SetDevicePath(simulator->GetPortPath());
    reader.SetPause([](int) {});
    QVXCapturedReports reports;
    // The opening itself succeeds: a damaged set-up is reported, but it does not keep the analyzer
    // from being used.
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"DKTR NVRAM checksum error in section 2!"});
    EXPECT_EQ(kept.GetString(HWS_HwSerialNum), "before");
}

TEST_F(QVXDKTRIOManTest, TheSimulatorsFreshSetupImageIsReadAtConnect)
{
    // Blank memory is refused.
    Make(30);
    {
        QVXCapturedReports reports;
        ASSERT_TRUE(manager->Open());
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"DKTR NVRAM section 1 has length 2 instead of 32!"});
    }
    const QVXOleDateTime date(2026, 12, 13, 9, 30, 0);
    for (int hwType : {30, 32, 49})
    {
        SCOPED_TRACE(hwType);
        // Clears what the type before left behind. The assignment keeps the object in place, so
        // the old manager's pointer stays valid until Make replaces that manager.
        setup = Record();
        const Config config = QVXAnalyzerSimulator::ForHardwareType(hwType);
        Make(hwType, config);
        // Has to come before Open, which is where the image is read.
        QVXAnalyzerSimSetupImage::Install(*simulator, date);
        QVXCapturedReports reports;
        ASSERT_TRUE(manager->Open());
        EXPECT_TRUE(reports.Messages().empty());
        EXPECT_EQ(manager->GetImage(0), QVXAnalyzerSimSetupImage::Build(config, date));
        EXPECT_EQ(manager->GetHwType(), hwType);
        EXPECT_EQ(setup.GetString(HWS_HwSerialNum), "SIM-" + std::to_string(hwType));
        EXPECT_EQ(setup.GetDateTime(HWS_HwSetupDate), date);
        // The flow set-up is the calibration the simulator encodes with,
        // on the pneumotach the type has.
        const int shift = hwType == 32 ? HWS_FlowDCInsLoSqrtGain - HWS_FlowInsLoSqrtGain : 0;
        EXPECT_NEAR(setup.GetDouble(HWS_FlowInsLoSqrtGain + shift), config.flow.lowSqrtGain, 1e-6);
        EXPECT_NEAR(setup.GetDouble(HWS_FlowExpHiSqrtGain + shift), config.flow.highSqrtGain, 1e-6);
    }
    // Analyzers that keep no set-up in memory get none.
    EXPECT_TRUE(QVXAnalyzerSimSetupImage::Build(QVXAnalyzerSimulator::ForHardwareType(21), date).empty());
}

// The simulated cart's gas analyzers as the factory leaves them, read at
// connect; a fresh set-up (the set-up bench's) has none.
TEST_F(QVXDKTRIOManTest, TheSimulatorsGasFactorySetupIsReadAtConnect)
{
    const QVXOleDateTime date(2026, 12, 13, 9, 30, 0);
    using Gas = QVXAnalyzerSimSetupImage::GasSetup;
    // The same type and date are used both times, so the gas set-up alone makes the difference:
    // with Fresh the date is not the installed one and the serial number is empty, and the checks
    // after that do not apply.
    for (const Gas gas : {Gas::Factory, Gas::Fresh})
    {
        SCOPED_TRACE(int(gas));
        setup = Record();
        const Config config = QVXAnalyzerSimulator::ForHardwareType(49);
        Make(49, config);
        QVXAnalyzerSimSetupImage::Install(*simulator, date, gas);
        ASSERT_TRUE(manager->Open());
        if (gas == Gas::Fresh)
        {
            EXPECT_FALSE(setup.GetDateTime(HWS_CO2SetupDate) == date);
            EXPECT_TRUE(setup.GetString(HWS_CO2SerialNum).empty());
            continue;
        }
        EXPECT_EQ(setup.GetDateTime(HWS_CO2SetupDate), date);
        EXPECT_EQ(setup.GetDateTime(HWS_O2SetupDate), date);
        EXPECT_EQ(setup.GetString(HWS_CO2SerialNum), "SIM-CO2-49");
        EXPECT_EQ(setup.GetString(HWS_O2SerialNum), "SIM-O2-49");
        EXPECT_NEAR(setup.GetDouble(HWS_CO2SetupBarommHg), config.room.pressureMmHg, 0.1);
        // The source dimmed as the set-up checks it, and the gain-corrected
        // rise of the CO2 reading that gives.
        EXPECT_NEAR(setup.GetDouble(HWS_CO2HiRefDimV), QVXAnalyzerSimSetupImage::CO2_REFERENCE_DIMMED_VOLTS,
                    1e-6);
        // The exact figure is not repeated here; a rise must exist and stay below one volt.
        EXPECT_GT(setup.GetDouble(HWS_CO2HiCalV), 0.0);
        EXPECT_LT(setup.GetDouble(HWS_CO2HiCalV), 1.0);
    }
}

TEST_F(QVXDKTRIOManTest, FlowImageOfTheFileFamilyLivesInItsConfigurationFile)
{
    Make(58);
    ASSERT_TRUE(manager->Open());
    setup.SetDouble(HWS_FSTSyringeVol, 3.0);
    setup.SetIntArray(HWS_FSTTargFlows, {1, 2, 3});
    simulator->ClearCommands();
    ASSERT_TRUE(manager->WriteHardwareSetup());
    // The image goes to the file alone, so the write sends the analyzer nothing.
    EXPECT_TRUE(simulator->CommandLetters().empty());
    const std::string path = folder.File("lupF.cfg");
    EXPECT_EQ(manager->GetImageFilePath(2), path);
    const std::string stored = QVXReadWholeFile(path);
    // The file holds the image byte for byte, with nothing before or after it.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), manager->GetImage(2));

    // Read back on the next first open.
    manager.reset();
    QVXHwSetupSettings fresh = Record();
    QVXDKTRIOMan reader(0, 58, 3, &fresh);
    reader.SetDevicePath(simulator->GetPortPath());
    reader.SetPause([](int) {});
    reader.SetConfigurationFolder(folder.Path());
    ASSERT_TRUE(reader.Open());
    EXPECT_DOUBLE_EQ(fresh.GetDouble(HWS_FSTSyringeVol), 3.0);

    // A damaged file is refused and changes nothing.
    std::string damaged = stored;
    damaged[4] = char(damaged[4] ^ 0x01);
    QVXWriteWholeFile(path, damaged);
    QVXHwSetupSettings kept = Record();
    QVXDKTRIOMan third(0, 58, 3, &kept);
    third.SetDevicePath(simulator->GetPortPath());
    third.SetPause([](int) {});
    third.SetConfigurationFolder(folder.Path());
    QVXCapturedReports reports;
    // The reader still holds the port, which the third manager needs.
    reader.Close();
    ASSERT_TRUE(third.Open());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"DKTR NVRAM checksum error!"});
    // The syringe volume keeps the 0.0 of a new record instead of the 3.0 in the damaged file.
    EXPECT_EQ(kept.GetDouble(HWS_FSTSyringeVol), 0.0);

    // A unit of the same family with its image in the analyzer writes nothing.
    QVXHwSetupSettings other = Record();
    QVXDKTRIOMan plain(0, 22, 3, &other);
    // This manager was never opened: with no image file to write, the call succeeds without an
    // analyzer.
    EXPECT_TRUE(plain.WriteHardwareSetup());
}

TEST(QVXDKTRIOManBridgeTest, BridgeIsLookedForOnlyByTheIdentityGiven)
{
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    QVXUsbSerialPort port;
    port.vendorId = 0x1234;
    port.productId = 0x5678;
    port.interfaceNumber = 0;
    port.driver = QVXUSBSerialComm::BridgeDriver;
    port.product = "Velorant Lung Lab";
    port.devNode = instrument.GetPortPath();
    struct Case
    {
        int vendorId;
        int productId;
        bool found;
    };
    // The product name fits in all three cases, so the numbers decide. An identity of -1, -1 finds
    // nothing, it does not match any bridge, and a product id that is off by one is refused.
    for (Case c : {Case{0x1234, 0x5678, true}, Case{-1, -1, false}, Case{0x1234, 0x5679, false}})
    {
        QVXUSBSerialComm bridge;
        bridge.SetPortLister([&] { return std::vector<QVXUsbSerialPort>{port}; });
        bridge.SetBridgeIdentity(c.vendorId, c.productId);
        EXPECT_EQ(bridge.Open(0, "Velorant Lung Lab"), c.found) << c.vendorId << " " << c.productId;
        bridge.Close();
    }
}

TEST_F(QVXDKTRIOManTest, RecordedPacketsReplayIntoTheSameFrames)
{
    Config config = QVXAnalyzerSimulator::ForHardwareType(41);
    config.lowFlowInput = 0;
    Make(41, config);
    simulator->SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    const std::string path = folder.File("analyzer.krp");
    std::vector<double> recorded;
    {
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        ASSERT_TRUE(manager->Open());
        // Attached after opening and before the start, so the recording holds the stream from its
        // first packet.
        ASSERT_TRUE(manager->AttachKRPFile(&file));
        Start({0}, 100);
        // From the blast on, so that every frame differs.
        ASSERT_TRUE(simulator->EmitPackets(260));
        // 260 packets at 200 a second are 1.3 s, and at 100 frames a second they give 130 frames.
        ASSERT_TRUE(WaitForFrames(130));
        recorded = TakeFrames(0, 130);
        manager->StopSampling();
        // The manager has a pointer to the file, so it goes before the file is closed.
        manager.reset();
        ASSERT_TRUE(file.Close(false));
    }
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    int type = 0;
    std::vector<uint8_t> data;
    KRPDevHdrSettings header;
    // The device header must be the first block. The conditions run from left to right, so the
    // type and data are filled before they are looked at.
    ASSERT_TRUE(file.ReadBlock(type, data) && type == KRP_DEVICE_HEADER && header.ReadBlob(data));
    QVXHwSetupSettings playerSetup = Record();
    // The player is never given a port or opened; the recorded header takes the place of what Open
    // would have learnt. Its active input and frequency must match the recording, or the packets
    // would divide into other frames.
    QVXDKTRIOMan player(0, 41, 3, &playerSetup);
    player.SetInputActive(0, true, true);
    player.SetSampleFrequency(100);
    player.LoadKRPHeader(header);
    ASSERT_TRUE(player.AttachKRPFile(&file));
    ASSERT_TRUE(player.StartSampling());
    // Blocks are decoded on the test's own thread, so the count can be checked right after the
    // loop without waiting.
    while (file.ReadBlock(type, data))
        player.PlaybackBlock(type, &data, 0.0);
    ASSERT_EQ(player.GetPendingCount(), 130);
    std::vector<double> replayed;
    for (int frame = 0; frame < 130; ++frame)
    {
        replayed.push_back(player.FrameVolts(0));
        player.DataAcknowledged();
    }
    // Compared exactly: the same bytes pass through the same decoder, so even the last bit has to
    // agree.
    EXPECT_EQ(replayed, recorded);
    EXPECT_NE(recorded.front(), recorded.back());
    player.StopSampling();
}
