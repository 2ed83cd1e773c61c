/*
 * Exercises the instrument manager through a small subclass: samples and timer ticks come in by
 * ProcessInput, are published as frames in a ring and are taken out again by the consumer. The
 * manager's time comes from a test clock that moves only when a test advances it, so due frames,
 * settling times and time-outs can be stated exactly. Where a call waits on that clock, it runs on
 * a second thread while the test moves time on. Other tests cover the outputs, the id mapping, the
 * firmware table, and recording to and playback from a file.
 */
#include "QVXIOMan.h"

#include "FirmwareInfo.h"
#include "QVXEvent.h"
#include "QVXKRPFile.h"
#include "QVXSerialComm.h"
#include "QVXTestClock.h"
#include "QVXVKTRKRPIOEventBlock.h"

#include "QVXCapturedReports.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The base with the hooks a subclass has, opened up for the tests.
class TestIOMan : public QVXIOMan
{
public:
    explicit TestIOMan(int deviceIndex = 0) : QVXIOMan(deviceIndex, 1, 1, nullptr) { SetNumAnalogInputs(8); }
    // The timer thread ends up in this class's ProcessInput, so it must be stopped while the
    // members below still exist. The base destructor would be too late.
    ~TestIOMan() override { StopTimerThread(); }

    bool StartSampling() override
    {
        if (!QVXIOMan::StartSampling())
            return false;
        // The flag is set only after the base agreed to start, so a refused start leaves the
        // manager idle.
        SetSampling(true);
        return true;
    }
    void StopSampling() override
    {
        // The flag is cleared before the base stops, so that the base's own stop already finds the
        // manager idle.
        SetSampling(false);
        QVXIOMan::StopSampling();
    }
    // Frames that fell due before the sample are published first and so repeat the old volts. Then
    // the first data byte becomes the newest volts of input 0, and the sample's own frame carries
    // it. With 2 due frames, 1 sample frame and a byte of 7, two frames hold the former value and
    // one holds 7. Setting the volts any earlier would date the sample back.
    bool ProcessInput(uint8_t framesDue, uint8_t tag, uint8_t sampleDue,
                      const std::vector<uint8_t>* data) override
    {
        // Null data, as on a timer tick, is kept as an empty vector.
        inputs.push_back({framesDue, tag, sampleDue, data != nullptr ? *data : std::vector<uint8_t>()});
        NewDataAvail(framesDue);
        if (data != nullptr && !data->empty())
            SetNewestVolts(0, (*data)[0]);
        NewDataAvail(sampleDue);
        // Set last, so a test that waited for it finds the frames already published.
        processed.Set();
        return true;
    }
    bool WriteOutput(int output) override
    {
        // The counts are copied at the moment of writing, so later changes to the output don't
        // alter the log.
        writes.emplace_back(output, OutputAt(output).counts);
        return true;
    }

    using QVXIOMan::ConfigureOutput;
    using QVXIOMan::FirmwareRecords;
    using QVXIOMan::SetComm;
    using QVXIOMan::SetDacMap;
    using QVXIOMan::SetInputPeriodMs;
    using QVXIOMan::SetNewestVolts;
    using QVXIOMan::SetNumAnalogInputs;
    using QVXIOMan::SetNumAnalogOutputs;
    using QVXIOMan::SetNumSwitchOutputs;
    using QVXIOMan::SetTimed;

    struct Input
    {
        int framesDue;
        int tag;
        int sampleDue;
        std::vector<uint8_t> data;
    };
    std::vector<Input> inputs;
    std::vector<std::pair<int, int>> writes;
    QVXEvent processed;
};

// Takes every pending frame and gives the volts of one input in each.
std::vector<double> TakeFrames(QVXIOMan& manager, int input)
{
    std::vector<double> volts;
    while (manager.HasPendingData())
    {
        // The volts are those of the oldest pending frame, so they must be read before the
        // acknowledgement moves on to the next.
        volts.push_back(manager.FrameVolts(input));
        manager.DataAcknowledged();
    }
    return volts;
}

class QVXIOManTest : public ::testing::Test
{
protected:
    // Installed before a test creates its manager and removed after the manager, a local of the
    // test, is gone.
    void SetUp() override { QVXSetSteadyClock(clock); }
    void TearDown() override { QVXSetSteadyClock(nullptr); }

    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
};
} // namespace

TEST_F(QVXIOManTest, PublishedFramesRepeatTheNewestValuesOfActiveInputsOnly)
{
    TestIOMan manager;
    manager.SetInputActive(0, true, true);
    manager.SetInputActive(1, true, true);
    manager.SetNewestVolts(1, 1.25);
    // Input 2 is never made active, so this value must not show up in a frame.
    manager.SetNewestVolts(2, 9.0);
    manager.NewDataAvail(1);
    manager.SetNewestVolts(0, 2.5);
    manager.NewDataAvail(3);
    EXPECT_EQ(manager.GetPendingCount(), 4);
    // The first frame went out before input 0 had a value and keeps its 0.0; the three later ones
    // repeat 2.5.
    EXPECT_EQ(TakeFrames(manager, 0), (std::vector<double>{0.0, 2.5, 2.5, 2.5}));
    manager.NewDataAvail(2);
    EXPECT_EQ(TakeFrames(manager, 1), (std::vector<double>{1.25, 1.25}));
    manager.NewDataAvail(1);
    EXPECT_EQ(manager.FrameVolts(2), 0.0); // inactive: never copied
}

TEST_F(QVXIOManTest, AFrameStaysAsPublishedWhileTheConsumerLags)
{
    TestIOMan manager;
    manager.SetInputActive(0, true, true);
    for (uint8_t value : {1, 2, 3})
    {
        std::vector<uint8_t> message{value};
        manager.ProcessInput(0, 0, 1, &message);
    }
    // Nothing was taken while the three samples came in. If frames referred to the newest values
    // instead of holding copies, all three would read 3.0.
    EXPECT_EQ(TakeFrames(manager, 0), (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(QVXIOManTest, RingCountsPendingFramesAcrossTheWrapAndReportsOverrunAndUnderrunOnce)
{
    TestIOMan manager;
    QVXCapturedReports reports;
    // The ring has 4000 places but holds at most 3999 pending frames, because equal read and write
    // positions mean empty. One frame more makes them meet, and the whole backlog is gone.
    manager.NewDataAvail(3999);
    EXPECT_EQ(manager.GetPendingCount(), 3999);
    EXPECT_TRUE(reports.Messages().empty());
    manager.NewDataAvail(1);
    EXPECT_EQ(manager.GetPendingCount(), 0);
    // A full turn overruns again, yet the list below still has one message.
    manager.NewDataAvail(4000);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Volt ring buffer overrun detected!"});

    // Puts both positions back to the start, on which the index arithmetic below relies.
    manager.BeginSampling({});
    manager.NewDataAvail(3998);
    for (int frame = 0; frame < 3998; ++frame)
        manager.DataAcknowledged();
    manager.NewDataAvail(7);
    // (3998 + 7) modulo 4000 is 5. The write position is now below the read position, and the
    // count has to add the ring's size: 5 - 3998 + 4000 = 7.
    EXPECT_EQ(manager.GetWriteIndex(), 5);
    EXPECT_EQ(manager.GetReadIndex(), 3998);
    EXPECT_EQ(manager.GetPendingCount(), 7);

    QVXCapturedReports underrun;
    TakeFrames(manager, 0);
    // Acknowledging with nothing pending must not move the read position past the write position,
    // or the count would jump to nearly a full ring. Only the first of the two is reported.
    manager.DataAcknowledged();
    manager.DataAcknowledged();
    EXPECT_EQ(manager.GetPendingCount(), 0);
    EXPECT_EQ(underrun.Messages(), std::vector<std::string>{"Volt ring buffer underrun detected!"});
}

TEST_F(QVXIOManTest, TheVoltRingIsAllocatedWhenSamplingStarts)
{
    TestIOMan manager;
    EXPECT_FALSE(manager.HasVoltRing());
    // Reading without a ring gives zeros and must not allocate one, which the repeated check below
    // confirms.
    EXPECT_EQ(manager.FrameVolts(0), 0.0);
    EXPECT_EQ(manager.GetFrameWord(), 0);
    EXPECT_FALSE(manager.HasVoltRing());
    manager.SetInputActive(0, true, true);
    ASSERT_TRUE(manager.StartSampling());
    EXPECT_TRUE(manager.HasVoltRing());
    manager.SetNewestVolts(0, 1.5);
    manager.NewDataAvail(2);
    EXPECT_EQ(TakeFrames(manager, 0), (std::vector<double>{1.5, 1.5}));
    manager.StopSampling();

    // A manager that was never started gets its ring with the first frame it publishes.
    TestIOMan publisher;
    publisher.NewDataAvail(1);
    EXPECT_TRUE(publisher.HasVoltRing());
}

TEST_F(QVXIOManTest, StartSamplingRefusesARateBelowOneAndAcceptsASecondStart)
{
    TestIOMan manager;
    QVXCapturedReports reports;
    manager.SetSampleFrequency(0);
    EXPECT_FALSE(manager.StartSampling());
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid sample frequency."});
    manager.SetSampleFrequency(50);
    EXPECT_TRUE(manager.StartSampling());
    // A second start succeeds and leaves a message; it is no error for the caller.
    EXPECT_TRUE(manager.StartSampling());
    EXPECT_EQ(reports.Messages().back(), "Already sampling data.");
    manager.StopSampling();
}

TEST_F(QVXIOManTest, ActiveInputsAreCountedAndMaskedAndBadInputsReported)
{
    TestIOMan manager;
    QVXCapturedReports reports;
    manager.SetNumAnalogInputs(12);
    for (int input : {0, 3, 9, 40})
        manager.SetInputActive(input, true, false);
    // Activating input 3 again doesn't count twice, and 64 is refused, which leaves 0, 3, 9 and
    // 40.
    manager.SetInputActive(3, true, false);
    manager.SetInputActive(64, true, false);
    EXPECT_EQ(manager.GetNumActiveInputs(), 4);
    EXPECT_EQ(manager.PrepareActiveInputs(), 3); // input 40 lies beyond the instrument's inputs
    // One bit per input, lowest first: 12 inputs need two bytes, inputs 0 and 3 give 0x09, and
    // input 9 is bit 1 of the second byte.
    EXPECT_EQ(manager.GetActiveInputMask(), (std::vector<uint8_t>{0x09, 0x02}));
    manager.SetNumAnalogInputs(70);
    manager.PrepareActiveInputs();
    // The mask stops at 64 inputs, eight bytes, even though 70 were asked for.
    EXPECT_EQ(manager.GetActiveInputMask().size(), 8u);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid voltage channel index: 64.",
                                                            "Num ADC inputs exceeds max!"}));
}

TEST_F(QVXIOManTest, FrameClockCountsTheFramesThatFellDueOnTheInstrumentsClock)
{
    TestIOMan manager;
    manager.SetSampleFrequency(100);
    // Each message stands for 30 ms of the instrument's time and frames are 10 ms apart. The first
    // message therefore covers frames at 10 and 20 ms, which are due, and the one at 30 ms, which
    // carries the sample. The test clock isn't moved here, so the count rests on the messages
    // alone.
    manager.SetInputPeriodMs(30.0);
    ASSERT_TRUE(manager.StartSampling());
    std::vector<uint8_t> message{7};
    manager.ProcessData(5, &message);
    ASSERT_EQ(manager.inputs.size(), 1u);
    EXPECT_EQ(manager.inputs[0].framesDue, 2);
    EXPECT_EQ(manager.inputs[0].sampleDue, 1);
    EXPECT_EQ(manager.inputs[0].tag, 5);
    manager.ProcessData(5, &message);
    EXPECT_EQ(manager.inputs[1].framesDue, 2); // frames at 40 and 50 ms, then 60
    EXPECT_EQ(manager.GetPendingCount(), 6);
    manager.StopSampling();
}

TEST_F(QVXIOManTest, TimerWaitFollowsTheSampleFrequency)
{
    // One sample period in whole milliseconds, but never less than 100: 1000 / 9 gives 111, while
    // 200 Hz would give 5 and is held at 100.
    const std::pair<int, int> cases[] = {{200, 100}, {10, 100}, {9, 111}, {4, 250}, {1, 1000}};
    for (const auto& [frequency, waitMs] : cases)
        EXPECT_EQ(QVXIOMan::TimerPeriodMs(frequency), waitMs) << frequency;
}

TEST_F(QVXIOManTest, TimerThreadPacesATimedFirstDeviceAndGoesIdleAtStop)
{
    TestIOMan manager;
    manager.SetTimed(true);
    manager.SetInputActive(0, true, true);
    ASSERT_TRUE(manager.StartSampling());
    EXPECT_TRUE(manager.IsTimerThreadRunning());
    // The thread may not be waiting yet when the clock is first advanced, so the clock is moved
    // repeatedly until a tick has come through.
    while (!manager.processed.Wait(0))
        clock->Advance(std::chrono::milliseconds(100));
    manager.StopSampling();
    manager.StopSampling(); // a second stop leaves the thread idle
    // Cleared once the thread is idle, so that the second wait below can't be satisfied by a tick
    // from the first run.
    manager.processed.Reset();
    ASSERT_FALSE(manager.inputs.empty());
    // Ticks from the timer carry tag 0 and no data, which distinguishes them from an instrument's
    // messages.
    EXPECT_EQ(manager.inputs[0].tag, 0);
    EXPECT_TRUE(manager.inputs[0].data.empty());
    EXPECT_GT(manager.GetPendingCount(), 0);
    EXPECT_TRUE(manager.IsTimerThreadRunning()); // idle until the manager ends
    // Started again, it paces again (a thread toggled by the second stop
    // would now be idle).
    ASSERT_TRUE(manager.StartSampling());
    while (!manager.processed.Wait(0))
        clock->Advance(std::chrono::milliseconds(100));
    manager.StopSampling();
}

// A start the timer thread acknowledges too late for the start's wait: the
// start fails and the thread is left idle, as the failure says; the next
// start paces frames, whether the late acknowledgement is still out when it
// comes or not.
TEST_F(QVXIOManTest, TheStartAfterAStartTheTimerThreadAcknowledgedLatePacesFrames)
{
    for (const bool stillOut : {true, false})
    {
        SCOPED_TRACE(stillOut ? "still out" : "come");
        TestIOMan manager;
        manager.SetTimed(true);
        manager.SetInputActive(0, true, true);
        manager.HoldTimerAcknowledgements(true);
        EXPECT_FALSE(manager.StartSampling());
        // Real time, not the test clock: it keeps a broken handshake from hanging the test. Both
        // waits below share this limit.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!manager.IsTimerAcknowledgementHeld() && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_TRUE(manager.IsTimerAcknowledgementHeld());
        if (stillOut)
        {
            // Another start fails as well while the earlier acknowledgement is still held back.
            EXPECT_FALSE(manager.StartSampling());
        }
        manager.HoldTimerAcknowledgements(false);

        ASSERT_TRUE(manager.StartSampling());
        manager.processed.Reset();
        while (!manager.processed.Wait(0) && std::chrono::steady_clock::now() < limit)
            clock->Advance(std::chrono::milliseconds(100));
        // Tells a loop that ended because a frame came from one that ran out of time.
        EXPECT_LT(std::chrono::steady_clock::now(), limit);
        manager.StopSampling();
    }
}

TEST_F(QVXIOManTest, ASecondTimedDeviceFillsFramesUnlessItsInstrumentFellSilent)
{
    // A device with another index than 0 starts no timer thread of its own, so WaitForData itself
    // has to supply the frames.
    TestIOMan manager(1);
    manager.SetTimed(true);
    manager.SetInputPeriodMs(500.0);
    ASSERT_TRUE(manager.StartSampling());
    EXPECT_FALSE(manager.IsTimerThreadRunning());
    EXPECT_EQ(manager.WaitForData(0, 4), 4);
    // The result is still 4 and not 8: no new frames are made while some are pending.
    EXPECT_EQ(manager.WaitForData(0, 4), 4); // pending ones are returned first
    TakeFrames(manager, 0);
    // A hundred input periods of 500 ms without a message count as silence, and no more frames are
    // filled in.
    clock->Advance(std::chrono::milliseconds(50000));
    EXPECT_EQ(manager.WaitForData(0, 4), 0);
    // Silent: the whole time-out passes without a frame.
    auto waiting = std::async(std::launch::async, [&] { return manager.WaitForData(500, 4); });
    while (waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        clock->Advance(std::chrono::milliseconds(100));
    EXPECT_EQ(waiting.get(), 0);
    std::vector<uint8_t> message{1};
    // One message ends the silence. Its own frame is taken out below, so the 2 expected at the end
    // must be newly filled ones.
    manager.ProcessData(0, &message);
    EXPECT_EQ(manager.inputs.back().framesDue, 0); // a timed manager's events carry no due frames
    TakeFrames(manager, 0);
    EXPECT_EQ(manager.WaitForData(0, 2), 2);
    manager.StopSampling();
}

// The sampling thread may come to wait only after the stop it is to see;
// the test clock stands still, so a wait for the time-out would never end
// unless the clock is moved on.
TEST_F(QVXIOManTest, AWaitBegunAfterTheStopReturnsAtOnceAndAfterAStartWaitsAgain)
{
    TestIOMan manager;
    ASSERT_TRUE(manager.StartSampling());
    manager.StopSampling();
    auto late = std::async(std::launch::async, [&] { return manager.WaitForData(15000, 0); });
    const bool returned = late.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Without this the future's destructor would block on the unfinished wait, and a failure would
    // show up as a hang.
    if (!returned)
        clock->Advance(std::chrono::milliseconds(15000));
    EXPECT_TRUE(returned);
    EXPECT_EQ(late.get(), 0);

    ASSERT_TRUE(manager.StartSampling());
    auto waiting = std::async(std::launch::async, [&] { return manager.WaitForData(1000, 0); });
    // The start has undone the effect of the stop. While the test clock stands still the wait
    // can't time out, so 50 ms of real time are enough to see that it is waiting.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    while (waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        clock->Advance(std::chrono::milliseconds(100));
    EXPECT_EQ(waiting.get(), 0);
    manager.StopSampling();
}

TEST_F(QVXIOManTest, IdsMapToInstrumentIndicesWithinItsCounts)
{
    TestIOMan manager;
    manager.SetNumAnalogOutputs(1);
    manager.SetDacMap(1, 0);
    manager.SetNumSwitchOutputs(4);
    // Plain output ids go through the map, while 0x8000 plus a number addresses the instrument's
    // output directly. Both must end below the output count, which is 1, so 0x8001 fails as the
    // unmapped ids 0 and 9 do.
    EXPECT_EQ(manager.GetOutputIndex(1), 0);
    EXPECT_EQ(manager.GetOutputIndex(0), -1);
    EXPECT_EQ(manager.GetOutputIndex(0x8000), 0);
    EXPECT_EQ(manager.GetOutputIndex(0x8001), -1);
    EXPECT_EQ(manager.GetOutputIndex(9), -1);
    EXPECT_EQ(manager.GetSwitchOutputIndex(0x8003), 3);
    // The index is valid, yet the call reports failure: this manager defines nothing that writes a
    // switch.
    EXPECT_FALSE(manager.SetSwitchOutput(3, true));
    manager.SetNumSwitchOutputs(3);
    // The same id fails once the count drops to 3. A plain 3 fails because nothing maps it.
    EXPECT_EQ(manager.GetSwitchOutputIndex(0x8003), -1);
    EXPECT_EQ(manager.GetSwitchOutputIndex(3), -1);
    // Inputs use 0x4000 as their base, and the eight analog inputs end at 7. The switch input
    // fails even at 0, since none was set up.
    EXPECT_EQ(manager.GetInputIndex(0x4007), 7);
    EXPECT_EQ(manager.GetInputIndex(0x4008), -1);
    EXPECT_EQ(manager.GetSwitchInputIndex(0x4000), -1);
}

TEST_F(QVXIOManTest, OutputValuesConvertToCounts)
{
    struct Case
    {
        double minVolts, maxVolts;
        int bits, decimalPower;
        double volts;
        int counts;
    };
    // With a resolution the result is cut off: 5 of 10 volts at 12 bits is 0.5 * 4095 = 2047.5,
    // giving 2047. With 0 bits the value is scaled by the power of ten and rounded: 2.46 * 10 =
    // 24.6 gives 25. An empty range, 1.0 to 1.0, gives 0 instead of a division by zero.
    const Case cases[] = {
        {0.0, 10.0, 12, 0, 5.0, 2047}, {0.0, 10.0, 0, 0, 2.4, 2}, {0.0, 10.0, 0, 0, 2.5, 3},
        {-5.0, 5.0, 8, 0, 0.0, 127},   {1.0, 1.0, 12, 0, 1.0, 0}, {0.0, 1000.0, 0, 1, 2.46, 25},
    };
    for (const Case& c : cases)
    {
        QVXIOOutput output;
        output.minVolts = c.minVolts;
        output.maxVolts = c.maxVolts;
        output.resolutionBits = c.bits;
        output.decimalPower = c.decimalPower;
        EXPECT_EQ(output.ToCounts(c.volts), c.counts) << c.volts << " " << c.bits;
    }
}

TEST_F(QVXIOManTest, OutputsWriteAtOnceWhenIdleAndWaitWhileSampling)
{
    TestIOMan manager;
    QVXCapturedReports reports;
    manager.ConfigureOutput(2, 0.0, 10.0, 12);
    manager.SetOutputSettleTime(2, 2.0);
    // Held at the upper limit of 10 volts, hence 4095. The second call writes again although the
    // counts are the same.
    manager.SetOutputVolts(2, 12.0);
    manager.SetOutputVolts(2, 10.0);
    EXPECT_EQ(manager.writes, (std::vector<std::pair<int, int>>{{2, 4095}, {2, 4095}}));
    double elapsed = 0.0, settle = 0.0;
    clock->Advance(std::chrono::milliseconds(1500));
    EXPECT_FALSE(manager.IsOutputSettled(2, elapsed, settle));
    EXPECT_DOUBLE_EQ(elapsed, 1.5);
    EXPECT_DOUBLE_EQ(settle, 2.0);
    // 1.5 s and 0.5 s reach the settling time exactly, and that already counts as settled.
    clock->Advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(manager.IsOutputSettled(2, elapsed, settle));

    ASSERT_TRUE(manager.StartSampling());
    manager.writes.clear();
    manager.SetOutputVolts(2, 5.0);
    EXPECT_TRUE(manager.writes.empty());
    // The new value can be read back at once although it hasn't been written. Until the write the
    // output counts as unsettled with no time elapsed; stopping then writes it as 2047.
    EXPECT_DOUBLE_EQ(manager.GetOutputVolts(2), 5.0);
    EXPECT_FALSE(manager.IsOutputSettled(2, elapsed, settle));
    EXPECT_EQ(elapsed, 0.0);
    manager.StopSampling();
    EXPECT_EQ(manager.writes, (std::vector<std::pair<int, int>>{{2, 2047}}));

    manager.InitOutput(2, 20.0); // no clamping at start-up
    EXPECT_DOUBLE_EQ(manager.GetOutputVolts(2), 20.0);
    // The first index beyond the outputs; it is reported and not written.
    manager.SetOutputVolts(32, 1.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid output voltage channel index: 32."});
}

TEST_F(QVXIOManTest, FirmwareTableAnswersByBoardId)
{
    TestIOMan manager;
    manager.FirmwareRecords() = {{0, "Main", 2.5, 17, "b"}, {4, "Aux", 1.0, 3, ""}, {4, "Later", 9.0, 9, ""}};
    std::vector<int> boards;
    manager.GetBoardIDs(boards);
    // A board listed twice appears twice here, but the lookups by id below take the first match.
    // An unknown board gives an empty text or 0.
    EXPECT_EQ(boards, (std::vector<int>{0, 4, 4}));
    EXPECT_EQ(manager.GetFirmwareType(4), "Aux");
    EXPECT_EQ(manager.GetFirmwareVersion(0), 2.5);
    EXPECT_EQ(manager.GetFirmwareBuild(4), 3);
    EXPECT_EQ(manager.GetFirmwareRev(0), "b");
    EXPECT_EQ(manager.GetFirmwareType(7), "");
    EXPECT_EQ(manager.GetFirmwareBuild(7), 0);
}

TEST_F(QVXIOManTest, RecordedInputEventsReplayIntoTheSameFrames)
{
    QVXTestFolder folder;
    std::string path = folder.File("io.krp");
    {
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        TestIOMan recorder(2);
        recorder.FirmwareRecords() = {{0, "Main", 2.5, 17, "b"}, {1, "Aux", 1.0, 3, ""}};
        recorder.SetInputActive(0, true, true);
        // At the assumed rate of 100 Hz each message falls exactly on one frame, so no frames are
        // due in between and the replay must give just the three values.
        recorder.SetInputPeriodMs(10.0);
        // Attached before sampling starts, so the header and the firmware records precede the data
        // in the file.
        ASSERT_TRUE(recorder.AttachKRPFile(&file));
        ASSERT_TRUE(recorder.StartSampling());
        for (uint8_t value : {4, 5, 6})
        {
            std::vector<uint8_t> message{value};
            recorder.ProcessData(1, &message);
        }
        EXPECT_EQ(TakeFrames(recorder, 0), (std::vector<double>{4.0, 5.0, 6.0}));
        recorder.StopSampling();
        ASSERT_TRUE(file.Close(false));
    }
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    int type = 0;
    std::vector<uint8_t> data;
    KRPDevHdrSettings header;
    // The test takes the header itself, which moves the file on to what follows. The player needs
    // the header before it is attached.
    ASSERT_TRUE(file.ReadBlock(type, data) && type == KRP_DEVICE_HEADER && header.ReadBlob(data));
    // Of the two firmware records one is the main board, which isn't counted.
    EXPECT_EQ(header.GetNumAuxBoards(), 1);
    TestIOMan player(2);
    player.SetInputActive(0, true, true);
    player.LoadKRPHeader(header);
    ASSERT_TRUE(player.AttachKRPFile(&file));
    EXPECT_EQ(player.GetFirmwareType(1), "Aux");
    EXPECT_EQ(player.GetFirmwareBuild(0), 17);
    ASSERT_TRUE(player.StartSampling());
    // Every block left in the file must be accepted; one refusal fails the test.
    while (file.ReadBlock(type, data))
        EXPECT_TRUE(player.PlaybackBlock(type, &data, 0.0));
    EXPECT_EQ(TakeFrames(player, 0), (std::vector<double>{4.0, 5.0, 6.0}));
    ASSERT_EQ(player.inputs.size(), 3u);
    EXPECT_EQ(player.inputs[0].tag, 1);
}

TEST_F(QVXIOManTest, PlaybackRefusesForeignBlocksAndAnotherRate)
{
    TestIOMan manager(1);
    std::vector<uint8_t> block;
    QVXVKTRKRPIOEventBlock::BuildSamples(block, 1, 50, {1.0}, {0x01});
    // The block is good in itself; only its type is not one for playback.
    EXPECT_FALSE(manager.PlaybackBlock(KRP_FIRMWARE_INFO, &block, 0.0));
    EXPECT_FALSE(manager.PlaybackBlock(KRP_DATA_RECORD, &block, 0.0)); // recorded at 50 Hz, playing at 100
    manager.SetSampleFrequency(50);
    EXPECT_TRUE(manager.PlaybackBlock(KRP_DATA_RECORD, &block, 0.0));
    // The mask comes from the played block, since no input was made active on this manager.
    EXPECT_EQ(manager.GetActiveInputMask(), std::vector<uint8_t>{0x01});
    // Same rate, but recorded for device 0 while the manager is device 1.
    QVXVKTRKRPIOEventBlock::BuildSamples(block, 0, 50, {1.0}, {0x01});
    EXPECT_FALSE(manager.PlaybackBlock(KRP_DATA_RECORD, &block, 0.0));
    // Too short to hold a whole block, so it must be refused without reading past its end.
    std::vector<uint8_t> cut{1, 1, 0};
    EXPECT_FALSE(manager.PlaybackBlock(KRP_DATA_RECORD, &cut, 0.0));
}

TEST_F(QVXIOManTest, PlaybackOfAnotherDevicesFirmwareIsRefused)
{
    QVXTestFolder folder;
    std::string path = folder.File("fw.krp");
    {
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        TestIOMan recorder(0);
        ASSERT_TRUE(recorder.AttachKRPFile(&file));
        ASSERT_TRUE(file.Close(false));
    }
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    int type = 0;
    std::vector<uint8_t> data;
    // Skips the header so that the player meets the firmware part next, which was recorded for
    // device 0.
    ASSERT_TRUE(file.ReadBlock(type, data));
    TestIOMan player(1);
    QVXCapturedReports reports;
    EXPECT_FALSE(player.AttachKRPFile(&file));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Wrong device index!"});
}

TEST_F(QVXIOManTest, TheCommunicationTraceOpensOnlyWhenTurnedOn)
{
    QVXFreshSettings settings;
    // Declared before the manager, which holds its address, so that it outlives it.
    QVXSerialComm port;
    TestIOMan manager(1);
    manager.SetComm(&port);
    manager.OpenCommTrace();
    EXPECT_FALSE(port.GetTrace().IsOpen());
    QVXIOMan::SetCommTraceEnabled(true);
    manager.OpenCommTrace();
    // The switch is shared by all managers, so it is turned off again for the tests that follow.
    // The trace already open stays open.
    QVXIOMan::SetCommTraceEnabled(false);
    EXPECT_TRUE(port.GetTrace().IsOpen());
}
