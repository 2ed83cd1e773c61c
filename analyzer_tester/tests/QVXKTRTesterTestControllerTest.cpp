/*
 * Runs the tester controller with its real worker thread against a simulated IO manager, and
 * checks what it posts, what it writes to the hardware and what it records. The fixture attaches
 * one simulated device through the boss, and a recording target collects the controller's
 * messages. Tests call Configure, then Start, wait for a particular message, send requests, and
 * Stop before they inspect results the thread produced. Waiting on messages instead of sleeping
 * keeps the tests independent of machine speed, with 30 seconds as the limit before a wait fails.
 */
#include "QVXKTRTesterTestController.h"

#include "QVXCapturedReports.h"
#include "QVXSimIOMan.h"
#include "QVXTestFolder.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
const char* const TesterIOMan = "KTRTesterTestIOMan";

// The device opens its IO manager under the same name that the fixture's simulation scope is
// given, which is how the simulated manager stands in for hardware. It is created and deleted with
// the device, so the simulation has to outlive the device.
class TesterTestVKTR : public QVXVKTR
{
public:
    TesterTestVKTR(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) : QVXVKTR(type, port, index)
    {
        CreateIOMan(TesterIOMan);
    }
    ~TesterTestVKTR() override { DeleteIOMan(); }
};

std::unique_ptr<QVXVKTR> MakeTesterDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index)
{
    return std::make_unique<TesterTestVKTR>(type, port, index);
}

QVXSimConfig TesterConfig()
{
    // The expected values in the tests depend on these slots: flow is input 0 and volume input 1,
    // the heater is switch output 1, span gas 2, vacuum 3, and the neon gain is analog output 6.
    // Change a number here and the matching checks must change too.
    QVXSimConfig config;
    config.channelSlots = {{CHAN_Flow, 0}, {CHAN_Volume, 1}};
    config.switchOutputs = {{IOSW_ZeroFlow, 0}, {IOSW_O2Heater, 1}, {IOSW_CPXSpanGas, 2}, {IOSW_GXVacuum, 3}};
    config.dacOutputs = {{DAC_NeonGainV, 6}};
    config.autoFrames = 1;
    return config;
}

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// The main dialog's side: keeps what the controller posts, and lets the
// test wait for a message without sleeping.
class RecordingTarget : public IQVXTesterMessageTarget
{
public:
    void PostTesterMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override
    {
        // The message is stored before the thread is held, so a waiting test can already see the
        // message the thread is stuck in. When nothing holds, the wait returns at once.
        std::unique_lock<std::mutex> guard(m_mutex);
        m_messages.emplace_back(message, wParam, lParam);
        m_held = m_holding;
        m_changed.notify_all();
        // Waiting releases the mutex, so the test can still read messages or lift the hold while
        // the posting thread is parked here.
        m_changed.wait(guard, [&] { return !m_holding; });
        m_held = false;
    }
    // While held, the controller's thread waits in its next post.
    void Hold(bool holding)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_holding = holding;
        m_changed.notify_all();
    }
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, std::chrono::seconds(30), [&] { return m_held; });
    }
    // The predicate runs with m_mutex locked, so it must use the vector it is given and not call
    // back into this object, which would deadlock. It is evaluated again when a message arrives or
    // the hold changes, and a false result means the time ran out.
    bool WaitFor(const std::function<bool(const std::vector<Message>&)>& done)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, std::chrono::seconds(30), [&] { return done(m_messages); });
    }
    std::vector<Message> Messages()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_messages.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
    bool m_holding = false;
    bool m_held = false;
};

// Shows how many messages wait for the controller's thread.
class PeekingController : public QVXKTRTesterTestController
{
public:
    using QVXKTRTesterTestController::QVXKTRTesterTestController;
    int Waiting() const { return m_queue.Count(); }
};

// The defaults are wildcards: -1 matches any wParam and -99 any lParam. They differ because -1 is
// a real lParam in these tests, as in the Data message with 0 and -1.
size_t CountOf(const std::vector<Message>& messages, uint32_t id, intptr_t wParam = -1, intptr_t lParam = -99)
{
    return size_t(std::count_if(messages.begin(), messages.end(),
                                [&](const Message& message)
                                {
                                    return std::get<0>(message) == id &&
                                           (wParam == -1 || std::get<1>(message) == wParam) &&
                                           (lParam == -99 || std::get<2>(message) == lParam);
                                }));
}

class QVXKTRTesterTestControllerTest : public ::testing::Test
{
protected:
    QVXKTRTesterTestControllerTest()
    {
        // Attaching builds the device and with it the simulated IO manager, so this must come
        // before the first use of Sim(), whose at(0) throws while none has been made.
        boss.AttachDevice(HARDWARE_TYPE(21), HARDWARE_COM_PORT(1));
        boss.ConnectDevice(0);
        Sim().ConfigureAnalogOutput(6, -10.0, 10.0);
    }
    QVXSimIOMan& Sim() { return *sims.made.at(0); }
    // The thread clears the output requests as it starts: requests follow
    // its first switch report.
    void StartAndWaitForTheThread()
    {
        // A failed ASSERT here leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(controller.Start());
        ASSERT_TRUE(target.WaitFor([](const std::vector<Message>& messages)
                                   { return CountOf(messages, KTRTesterMessage::Output) > 0; }));
    }

    void Configure(int rate, int totalSamples, const std::vector<IOAction>& actions = {},
                   bool extended = false)
    {
        // The controller gets pointers to the fixture's array, lock and description and fills them
        // itself. With three channels, each recorded sample takes three values in the array: time,
        // flow, volume.
        controller.Configure(extended, true, 0, true, rate, totalSamples, 0, 6,
                             {CHAN_Time, CHAN_Flow, CHAN_Volume}, &shared, &lock, {}, &description, actions);
    }

    // Member order matters, since destruction runs backwards: the controller goes first, while the
    // target, array, lock and description it points to still exist, and the boss goes before the
    // simulation its device uses.
    QVXFreshSettings settings;
    QVXSimIOManScope sims{{TesterIOMan}, TesterConfig()};
    QVXVKTRBoss boss{MakeTesterDevice};
    RecordingTarget target;
    std::vector<double> shared;
    std::mutex lock;
    std::string description;
    PeekingController controller{boss, &target};
};
} // namespace

TEST_F(QVXKTRTesterTestControllerTest, UnsortedActionQueueIsReportedAndKept)
{
    QVXCapturedReports reports;
    const std::vector<IOAction> actions = {
        {10, 1, IOSW_O2Heater}, {5, 1, IOSW_GXVacuum}, {20, 0, IOSW_O2Heater}};
    Configure(100, 1000, actions);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"IOAction queue not sorted by increasing sample counts"});
    EXPECT_EQ(controller.GetActionQueue().size(), 3u);
    // The entry for sample 5 is still second, between 10 and 20, so the queue was neither sorted
    // nor trimmed.
    EXPECT_EQ(controller.GetActionQueue()[1].sampleCount, 5);
}

TEST_F(QVXKTRTesterTestControllerTest, AnalogOutputRequestsOutsideTheEightAreRefused)
{
    QVXCapturedReports reports;
    controller.SetOutputVolts(3, 1.5);
    controller.SetOutputVolts(9, 2.0);
    // The refused id is reported whole, with its 0x8000 bit: 0x8009 is 32777 in decimal.
    controller.SetOutputVolts(0x8009, 2.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid DAC channel ID: 9.", "Invalid DAC channel ID: 32777."}));
    double volts = 0.0;
    // The thread was never started, so the accepted request is still pending and can be read back.
    EXPECT_TRUE(controller.GetPendingOutput(3, volts));
    EXPECT_DOUBLE_EQ(volts, 1.5);
    for (int index : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_FALSE(controller.GetPendingOutput(index, volts)) << index;
}

TEST_F(QVXKTRTesterTestControllerTest, ZeroFlowOffChangesAndPublishesNothing)
{
    Configure(100, 1000);
    controller.SetSwitch(IOSW_ZeroFlow, false);
    EXPECT_TRUE(target.Messages().empty());
    EXPECT_TRUE(Sim().switchWrites.empty());
}

TEST_F(QVXKTRTesterTestControllerTest, RecordsIntoTheSharedArrayUntilTheSampleLimit)
{
    Configure(100, 50);
    ASSERT_TRUE(controller.Start());
    // The description is refreshed, the switch states are published once.
    ASSERT_TRUE(target.WaitFor([](const std::vector<Message>& messages)
                               { return CountOf(messages, KTRTesterMessage::Data, 0, -1) == 1; }));
    // The wait above also orders this read: the description is looked at only after the controller
    // has announced it.
    EXPECT_FALSE(description.empty());
    controller.SendCommand(QVXKTRTesterTestController::CommandToggleRecording, 0);
    ASSERT_TRUE(target.WaitFor(
        [](const std::vector<Message>& messages) {
            return CountOf(messages, KTRTesterMessage::Status,
                           QVXKTRTesterTestController::StatusSampleLimit) == 1;
        }));
    EXPECT_FALSE(controller.IsRecording());
    EXPECT_TRUE(controller.Stop());
    const std::vector<Message> messages = target.Messages();
    // One sample per block here: a data message every tenth of the rate.
    EXPECT_EQ(CountOf(messages, KTRTesterMessage::Data, 0, 0), 5u);
    EXPECT_EQ(CountOf(messages, KTRTesterMessage::Output, IOSW_ZeroFlow), 1u);
    std::lock_guard<std::mutex> guard(lock);
    // 50 samples of three channels give 150 values. This is an ASSERT because the checks below
    // index into the array.
    ASSERT_EQ(shared.size(), 50u * 3u);
    // Flow and volume come from inputs 0 and 1 of the simulated frames.
    EXPECT_DOUBLE_EQ(shared[2] - shared[1], 1.0);
    // Values are stored sample by sample, so index 4 is the flow of the second sample (1 * 3 + 1)
    // and index 1 that of the first. The simulated input rises by 0.01 per frame.
    EXPECT_NEAR(shared[4] - shared[1], 0.01, 1e-9);
}

TEST_F(QVXKTRTesterTestControllerTest, ActionsDueInTheFirstBlockRunInOrderWithOneRestart)
{
    Configure(100, 1000, {{0, 1, IOSW_O2Heater}, {0, 1, IOSW_CPXSpanGas}, {150, 1, IOSW_GXVacuum}});
    ASSERT_TRUE(controller.Start());
    ASSERT_TRUE(target.WaitFor([](const std::vector<Message>& messages)
                               { return CountOf(messages, KTRTesterMessage::DigitalInput, 1) >= 1; }));
    EXPECT_TRUE(controller.Stop());
    // Sampling started by the thread, then once more after both actions;
    // the last action was not due yet.
    EXPECT_EQ(Sim().startCount, 2);
    const std::vector<std::pair<int, bool>> writes(Sim().switchWrites.begin(), Sim().switchWrites.end());
    const auto heater = std::find(writes.begin(), writes.end(), std::make_pair(1, true));
    ASSERT_NE(heater, writes.end());
    // The span gas write must come directly after the heater write, which shows that actions due
    // at the same sample keep their queue order.
    EXPECT_EQ(*(heater + 1), std::make_pair(2, true));
    EXPECT_EQ(std::count(writes.begin(), writes.end(), std::make_pair(3, true)), 0);
}

TEST_F(QVXKTRTesterTestControllerTest, SlowRatePostsDataEveryBlockAndRawNeonOutputLeavesTheSetupAlone)
{
    Configure(5, 1000, {}, true);
    StartAndWaitForTheThread();
    // 0x8006 addresses output 6 directly, the same output the named neon gain uses, so the voltage
    // is written but the stored setup value checked below stays 0.
    controller.SetOutputVolts(0x8006, 2.5);
    controller.SendCommand(QVXKTRTesterTestController::CommandToggleRecording, 0);
    ASSERT_TRUE(target.WaitFor([](const std::vector<Message>& messages)
                               { return CountOf(messages, KTRTesterMessage::Data, 0, 0) >= 6; }));
    EXPECT_TRUE(controller.Stop());
    const std::vector<std::pair<int, double>> writes = Sim().outputWrites;
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::make_pair(6, 2.5)), writes.end());
    EXPECT_DOUBLE_EQ(boss.GetDevSpecDouble(0, 7000), 0.0);
    // Raw outputs are published under their raw ids.
    EXPECT_EQ(CountOf(target.Messages(), KTRTesterMessage::Output, 0x8000 | 63), 1u);
}

TEST_F(QVXKTRTesterTestControllerTest, NamedNeonOutputAlsoSetsTheNextGainSetup)
{
    Configure(5, 1000);
    StartAndWaitForTheThread();
    controller.SetOutputVolts(DAC_NeonGainV, 1.25);
    // The predicate ignores the messages and asks whether the request has been taken. It relies on
    // the thread's regular posts to be evaluated again.
    ASSERT_TRUE(target.WaitFor(
        [&](const std::vector<Message>&)
        {
            double pending = 0.0;
            return !controller.GetPendingOutput(DAC_NeonGainV, pending);
        }));
    EXPECT_TRUE(controller.Stop());
    EXPECT_DOUBLE_EQ(boss.GetDevSpecDouble(0, 7000), 1.25);
}

// The stop overtakes an Esempio the thread has not taken yet: the next run
// starts with recording off as the dialog does, and its first Esempio
// records.
TEST_F(QVXKTRTesterTestControllerTest, ACommandTheStopOvertookIsNotCarriedIntoTheNextRun)
{
    // The limit of 100000 samples is far beyond what the test needs, so the run cannot end by
    // reaching it.
    Configure(100, 100000);
    target.Hold(true);
    // The thread is let go however the test ends: the controller joins it.
    struct LetGo
    {
        RecordingTarget& held;
        ~LetGo() { held.Hold(false); }
    } letGo{target};
    ASSERT_TRUE(controller.Start());
    // With the thread parked in a post it cannot take commands, so the next one is certain to stay
    // in the queue.
    ASSERT_TRUE(target.WaitUntilHeld());
    controller.SendCommand(QVXKTRTesterTestController::CommandToggleRecording, 0);
    EXPECT_EQ(controller.Waiting(), 1);
    bool stopped = false;
    // Stop has to run on its own thread, because it waits for the controller's thread, which this
    // test is still holding. The result is read only after the join.
    std::thread stopper([&] { stopped = controller.Stop(); });
    // Let go once the stop's wake waits beside the command.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (controller.Waiting() < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    target.Hold(false);
    stopper.join();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(controller.IsRecording());

    // Without this, the Output message of the first run would satisfy the wait for the second
    // start.
    target.Clear();
    StartAndWaitForTheThread();
    // The command is a toggle, so a leftover from the first run would show: recording would go on,
    // then off again with this one, and the final check would fail.
    controller.SendCommand(QVXKTRTesterTestController::CommandToggleRecording, 0);
    EXPECT_TRUE(target.WaitFor([](const std::vector<Message>& messages)
                               { return CountOf(messages, KTRTesterMessage::Data, 0, 0) > 0; }));
    EXPECT_TRUE(controller.IsRecording());
    EXPECT_TRUE(controller.Stop());
}
