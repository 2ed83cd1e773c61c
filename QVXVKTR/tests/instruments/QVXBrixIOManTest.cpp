/*
 * Tests the manager of a breathing instrument at two levels: its static coding functions on plain
 * bytes, and the whole manager over a port to a simulator. The simulator records each message, and
 * the tests compare the first bytes, which are the message numbers, in order. Opening sends 9, 21,
 * 2, 14, 24, so later lists begin with these five. The steady clock stands still, so replies are
 * prepared in advance, and a call that must time out needs the clock moved from another thread.
 * Samples arrive on a reader thread and are waited for in real time.
 */
#include "QVXBrixIOMan.h"

#include "QVXBrixSimulator.h"
#include "QVXHwSetupSettings.h"
#include "QVXTestClock.h"
#include "QVXVKTRDefs.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

// Sets these delays to 0, because a wait on a clock that stands still would not end.
QVXBrixTimings FastTimings()
{
    QVXBrixTimings timings;
    timings.portSettleMs = 0;
    timings.setupSettleMs = 0;
    timings.zeroFlowMs = 0;
    timings.testResultsDelayMs = 0;
    return timings;
}

class QVXBrixIOManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port path handed to the manager below is of use only if the simulator came up.
        ASSERT_TRUE(instrument.IsReady());
        // Installed before the manager is built, so that the manager and its reader run on test
        // time from the start.
        QVXSetSteadyClock(clock);
        setup.AddEntries();
        // Every request is answered, so no wait runs into the standing clock.
        instrument.SetCalibrationReply(Bytes{'%', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        instrument.SetIdentityReply(QVXBrixSimulator::Identity(305419896, "Brix OSC 2", 3, 7, 12, 'C'));
        manager = std::make_unique<QVXBrixIOMan>(0, 29, 4, &setup, FastTimings());
        manager->SetDevicePath(instrument.GetPortPath());
    }
    void TearDown() override
    {
        // The manager goes first: while it lives, its reader may still use the clock that is
        // removed next.
        manager.reset();
        QVXSetSteadyClock(nullptr);
    }

    // Runs a call that must wait out time-outs, moving the test clock on
    // until it returns.
    template <typename Call> auto WithClockRunning(Call call)
    {
        // Written by the worker and read by this loop, so it has to be atomic.
        std::atomic<bool> finished{false};
        auto result = std::async(std::launch::async,
                                 [&]
                                 {
                                     auto answer = call();
                                     finished = true;
                                     return answer;
                                 });
        // At most 200000 steps of 20 ms, which is 4000 s of test time. The yield gives the worker
        // a chance to see each step and go on.
        for (int round = 0; round < 200000 && !finished; ++round)
        {
            clock->Advance(std::chrono::milliseconds(20));
            std::this_thread::yield();
        }
        // Blocks until the call has returned; the limit above bounds the clock's movement, not
        // this wait.
        return result.get();
    }

    // Waits, in real time and bounded, for a condition the reader thread makes true.
    template <typename Condition> bool Eventually(Condition condition)
    {
        for (int round = 0; round < 2000000 && !condition(); ++round)
            std::this_thread::yield();
        // Asked once more, so a condition that comes true at the very end of the loop still
        // counts.
        return condition();
    }

    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
    QVXBrixSimulator instrument;
    QVXHwSetupSettings setup;
    std::unique_ptr<QVXBrixIOMan> manager;
};

// Reduces each message to its number, the first byte. An empty message becomes 0, so it still
// takes its place in the list.
Bytes Numbers(const std::vector<std::vector<uint8_t>>& messages)
{
    Bytes numbers;
    for (const auto& message : messages)
        numbers.push_back(message.empty() ? 0 : message[0]);
    return numbers;
}
} // namespace

TEST(QVXBrixCodec, CheckByteAddsWithEndAroundCarry)
{
    // The check byte is 255 minus the sum, with each carry out of the byte added back in. 3 + 164
    // = 167 gives 88. 240 + 32 = 272 wraps to 16, plus the carry 17, and gives 238. No bytes at
    // all give 255.
    const struct
    {
        Bytes bytes;
        uint8_t check;
    } cases[] = {{{3, 0xA4}, 88}, {{0xF0, 0x20}, 238}, {{}, 255}, {{0xFF, 0xFF}, 0}};
    for (const auto& item : cases)
        EXPECT_EQ(QVXBrixIOMan::CheckByte(item.bytes.data(), int(item.bytes.size())), item.check);
}

TEST(QVXBrixCodec, RunLengthEncodingEscapesZerosAndTheEscapeByte)
{
    // A run of zeros becomes 128 and its length, and a 128 in the data is doubled: three zeros
    // turn into 128, 3 and the single 128 into 128, 128.
    const Bytes plain{1, 0, 0, 0, 128, 5};
    EXPECT_EQ(QVXBrixIOMan::EncodeRunLength(plain), (Bytes{1, 128, 3, 128, 128, 5}));
    EXPECT_EQ(QVXBrixIOMan::DecodeRunLength(QVXBrixIOMan::EncodeRunLength(plain)), plain);
    // A run longer than 127 zeros takes two escapes.
    EXPECT_EQ(QVXBrixIOMan::EncodeRunLength(Bytes(130, 0)), (Bytes{128, 127, 128, 3}));
    // An escape cut off at the end stands for nothing; 128 then 200 is one 128.
    EXPECT_EQ(QVXBrixIOMan::DecodeRunLength(Bytes{7, 128, 200, 128}), (Bytes{7, 128}));
}

TEST(QVXBrixCodec, FramesHoldEightyBytesAndNeverSplitAnEscape)
{
    // Each number is the offset just past a frame's last byte; the last frame holds the 40 bytes
    // left over.
    EXPECT_EQ(QVXBrixIOMan::FrameEnds(Bytes(200, 7)), (std::vector<size_t>{80, 160, 200}));
    // The escape pair would lie on bytes 79 and 80, across the limit. The first frame therefore
    // ends at 79, and the pair goes into the second.
    Bytes escaped(79, 7);
    escaped.push_back(128);
    escaped.push_back(128);
    EXPECT_EQ(QVXBrixIOMan::FrameEnds(escaped), (std::vector<size_t>{79, 81}));
}

TEST(QVXBrixCodec, SampleFrameCarriesTwelveBitSignedValues)
{
    int pressure = 0;
    int flow = 0;
    // The first two bytes are the upper eight bits of pressure and flow, and the third holds the
    // lower four of each, pressure in its high half. 0xFF with 0xF makes 0xFFF, which is -1 in
    // twelve bits.
    QVXBrixIOMan::DecodeSample(0x70, Bytes{0xFF, 0x00, 0xF0}, pressure, flow);
    EXPECT_EQ(pressure, -1);
    EXPECT_EQ(flow, 0);
    // Only the parts the code names are present; a short frame reads zeros.
    QVXBrixIOMan::DecodeSample(0x20, Bytes{0x12}, pressure, flow);
    EXPECT_EQ(pressure, 0);
    // 0x20 announces only the upper byte of the flow, so 0x12 moves up four bits and the lower
    // four stay 0.
    EXPECT_EQ(flow, 0x120);
    QVXBrixIOMan::DecodeSample(0x70, Bytes{}, pressure, flow);
    EXPECT_EQ(pressure, 0);
}

TEST_F(QVXBrixIOManTest, OpenStopsTheStreamReadsIdentitySetsTheClockAndReadsTheCalibration)
{
    // Second, minute, hour, day and month all differ, so two swapped fields would show in the
    // clock message.
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 16, 5, 9));
    QVXSetWallClock(wall);
    Bytes calibration{'%', 1, 0,    0,    0x3F, 0x80, 0,    0,    0x40, 0, 0,    0,    0x40, 0x40,
                      0,   0, 0x40, 0x80, 0,    0,    0x40, 0xA0, 0,    0, 0x40, 0xC0, 0,    0};
    instrument.SetCalibrationReply(calibration);

    ASSERT_TRUE(manager->Open());
    QVXSetWallClock(nullptr);
    EXPECT_TRUE(manager->IsConnected());
    // The simulator answers only on 19200 baud, 8 data bits, no parity, one stop bit.
    EXPECT_TRUE(instrument.LineSettingsMatch());
    const auto messages = instrument.Messages();
    EXPECT_EQ(Numbers(messages), (Bytes{9, 21, 2, 14, 24}));
    // The clock goes out as second, minute, hour, day, month and then the year, low byte first:
    // 2026 is 0x07EA.
    EXPECT_EQ(messages[2], (Bytes{2, 9, 5, 16, 13, 12, 0xEA, 0x07}));
    EXPECT_EQ(setup.GetString(HWS_HwSerialNum), "305419896");
    EXPECT_EQ(manager->GetProductCode(), "Brix OSC 2");
    // Major 3 and minor 7 combine as 3 + 7/100, so the minor number fills two decimals.
    EXPECT_DOUBLE_EQ(manager->GetFirmwareVersion(0), 3.07);
    EXPECT_EQ(manager->GetFirmwareBuild(0), 12);
    EXPECT_EQ(manager->GetFirmwareRev(0), "C");

    // From byte 4 on the reply holds four-byte floats, high byte first: 0x3F, 0x80, 0, 0 is the
    // real part 1.0. The next one is the imaginary part, and the sixth is the gamma.
    std::vector<double> values;
    setup.GetDoubleArray(HWS_OSCRCalRealCoefs, values);
    EXPECT_EQ(values, (std::vector<double>{1.0}));
    setup.GetDoubleArray(HWS_OSCRCalImagCoefs, values);
    EXPECT_EQ(values, (std::vector<double>{2.0}));
    setup.GetDoubleArray(HWS_OSCRCalGammas, values);
    EXPECT_EQ(values, (std::vector<double>{6.0}));
}

TEST_F(QVXBrixIOManTest, AnIdentityReplyOfTheWrongLengthIsIgnored)
{
    Bytes shortIdentity = QVXBrixSimulator::Identity(42, "X", 1, 0, 0, 'A');
    // One byte short is enough: the open still succeeds, but neither serial number nor product
    // code is taken over.
    shortIdentity.pop_back();
    instrument.SetIdentityReply(shortIdentity);
    EXPECT_TRUE(manager->Open());
    EXPECT_EQ(setup.GetString(HWS_HwSerialNum), "");
    EXPECT_EQ(manager->GetProductCode(), "");
}

TEST_F(QVXBrixIOManTest, SamplesBecomeFramesOfFlowAndMouthPressure)
{
    ASSERT_TRUE(manager->Open());
    manager->SetSampleFrequency(125);
    manager->SetInputActive(0, true, true);
    manager->SetInputActive(1, true, true);
    // The simulator holds these back until the stream starts. The first number is the pressure,
    // the second the flow.
    instrument.SetSamplesOnStream({QVXBrixSimulator::SampleFrame(-1, 0),
                                   QVXBrixSimulator::SampleFrame(500, -250),
                                   QVXBrixSimulator::SampleFrame(0, 100)});
    ASSERT_TRUE(manager->StartSampling());
    ASSERT_TRUE(Eventually([&] { return manager->GetPendingCount() >= 3; }));
    // Input 0 is the flow, with its sign turned: -250 x -0.002 = 0.5. Input 1 is the mouth
    // pressure, which keeps its sign.
    const double expected[][2] = {{0.0, -0.002 * 1.019716213}, {0.5, 500 * 0.002 * 1.019716213}, {-0.2, 0.0}};
    for (const auto& frame : expected)
    {
        EXPECT_NEAR(manager->FrameVolts(0), frame[0], 1e-12);
        EXPECT_NEAR(manager->FrameVolts(1), frame[1], 1e-12);
        // Moves on to the next frame; without it FrameVolts would go on reading the same one.
        manager->DataAcknowledged();
    }
    manager->StopSampling();
    EXPECT_FALSE(manager->IsSampling());
    // After the five messages of the opening, 4 starts the stream and 9 stops it.
    EXPECT_EQ(Numbers(instrument.WaitForMessages(7)), (Bytes{9, 21, 2, 14, 24, 4, 9}));
}

TEST_F(QVXBrixIOManTest, AGarbledSampleStopsTheStream)
{
    ASSERT_TRUE(manager->Open());
    ASSERT_TRUE(manager->StartSampling());
    Bytes garbled = QVXBrixSimulator::SampleFrame(1, 1);
    // Changes the last byte, so the frame no longer matches its check.
    garbled.back() ^= 0x55;
    instrument.Send(garbled);
    // The closing 9 comes from the manager itself, as nobody has called StopSampling.
    EXPECT_EQ(Numbers(instrument.WaitForMessages(7)), (Bytes{9, 21, 2, 14, 24, 4, 9}));
    EXPECT_TRUE(Eventually([&] { return !manager->IsSampling(); }));
    // The next start streams again.
    ASSERT_TRUE(manager->StartSampling());
    // The eighth message follows the 9 directly: a restart does not repeat the opening sequence.
    EXPECT_EQ(Numbers(instrument.WaitForMessages(8)).back(), 4);
    manager->StopSampling();
}

TEST_F(QVXBrixIOManTest, AnInstrumentThatDisappearsStopsTheStream)
{
    ASSERT_TRUE(manager->Open());
    ASSERT_TRUE(manager->StartSampling());
    // Created after the start, so it holds only what the loss of the instrument reports.
    QVXCapturedReports reports;
    instrument.Disappear();
    EXPECT_TRUE(Eventually([&] { return !manager->IsSampling(); }));
    EXPECT_FALSE(reports.Messages().empty());
}

TEST_F(QVXBrixIOManTest, ASilentInstrumentFailsTheOpenAndClosesThePort)
{
    instrument.SetSilent(true);
    // The open has to wait out its time-out, which takes a moving clock.
    EXPECT_FALSE(WithClockRunning([&] { return manager->Open(); }));
    EXPECT_FALSE(manager->IsConnected());
}

TEST_F(QVXBrixIOManTest, SwitchOutputsSendTheirMessages)
{
    ASSERT_TRUE(manager->Open());
    EXPECT_EQ(manager->GetSwitchOutputIndex(IOSW_OscRSignal), 0);
    EXPECT_EQ(manager->GetSwitchOutputIndex(IOSW_SaveCal), 1);
    EXPECT_EQ(manager->GetSwitchOutputIndex(IOSW_ZeroFlow), 2);
    EXPECT_TRUE(manager->SetSwitchOutput(0, true));
    EXPECT_TRUE(manager->GetSwitchOutput(0));
    EXPECT_TRUE(manager->SetSwitchOutput(0, true)); // unchanged: nothing sent
    EXPECT_TRUE(manager->SetSwitchOutput(1, true));
    EXPECT_TRUE(manager->SetSwitchOutput(2, true)); // oscillation off, zero, on again
    manager->SetOutputVolts(0, 50.0);
    // The volts go last, so a message sent for the unchanged switch would shift them.
    EXPECT_EQ(Numbers(instrument.WaitForMessages(11)), (Bytes{9, 21, 2, 14, 24, 13, 11, 14, 23, 13, 16}));
    EXPECT_EQ(instrument.Messages().back(), (Bytes{16, 0x3F, 0xFF}));
}

TEST_F(QVXBrixIOManTest, ATestRunReadsItsResultsAtTheStop)
{
    ASSERT_TRUE(manager->Open());
    // Selects the test run; it must be set before the start, which then sends 20 instead of the 4
    // of a plain stream.
    setup.SetInt(HWS_SamplingMode, 2);
    // A reply has 39 fixed bytes and 24 for each frequency, so one frequency makes 63. Byte 13
    // holds that count, and the first frequency is a float starting at byte 15.
    Bytes results(24 * 1 + 39, 0);
    results[0] = '!';
    results[13] = 1;
    results[15] = 0x41; // 8.0: the first frequency
    instrument.SetTestResultsReply(results);
    ASSERT_TRUE(manager->StartSampling());
    manager->StopSampling();
    EXPECT_EQ(Numbers(instrument.Messages()), (Bytes{9, 21, 2, 14, 24, 20, 5, 6, 14}));
    std::vector<double> values;
    setup.GetDoubleArray(HWS_OSCRTestFreqs, values);
    EXPECT_EQ(values, (std::vector<double>{8.0}));
}

// A run's calibration or results that do not come (a reply that is none)
// leave the set-up without them, and that is said; a reply that comes says
// nothing.
TEST_F(QVXBrixIOManTest, ARunWhoseCalibrationOrResultsDoNotComeSaysTheSetUpHoldsNone)
{
    Bytes results(24 * 1 + 39, 0);
    results[0] = '!';
    results[13] = 1;
    results[15] = 0x41; // 8.0: the first frequency
    // The float at byte 4, 0x40 followed by zeros, is 2.0, the real coefficient expected of a good
    // calibration run.
    const Bytes calibration{'%', 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0};
    struct Case
    {
        int mode;
        int setting;
        Bytes good;
        const char* said;
    };
    const Case cases[] = {
        {1, HWS_OSCRCalRealCoefs, calibration,
         "The instrument sent no calibration; the set-up holds none until it is read again."},
        {2, HWS_OSCRTestFreqs, results,
         "The instrument sent no results of its test run; the set-up holds none."},
    };
    // Opened once: the four runs share one connection, so a failed reply must not keep the next
    // run from starting.
    ASSERT_TRUE(manager->Open());
    for (const Case& run : cases)
        for (const bool comes : {true, false})
        {
            // The bad reply keeps the right first byte but is only two bytes long, so the first
            // byte alone does not make a reply.
            const Bytes reply = comes ? run.good : Bytes{run.good[0], 1};
            if (run.mode == 1)
                instrument.SetCalibrationReply(reply);
            else
                instrument.SetTestResultsReply(reply);
            // An old value that must not survive: a good reply replaces it, and a missing one
            // leaves the array empty, so stale results cannot pass for new ones.
            setup.SetDoubleArray(run.setting, {99.0});
            setup.SetInt(HWS_SamplingMode, run.mode);
            // Fresh for each run, so a message from the run before cannot be counted here.
            QVXCapturedReports reports;
            ASSERT_TRUE(manager->StartSampling());
            manager->StopSampling();
            std::vector<double> values;
            setup.GetDoubleArray(run.setting, values);
            EXPECT_EQ(values, comes ? std::vector<double>{run.mode == 1 ? 2.0 : 8.0} : std::vector<double>{})
                << run.mode << comes;
            EXPECT_EQ(reports.Messages(),
                      comes ? std::vector<std::string>{} : std::vector<std::string>{run.said})
                << run.mode << comes;
        }
}
