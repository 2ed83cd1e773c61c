/*
 * Exercises a test controller against simulated hardware: its worker thread, the commands it
 * takes, its waits for data, switches and outputs, the recording and replay of runs, and the
 * checks made before a test starts. Bodies run on the controller's own thread, and promises or the
 * polled thread state keep them in step with the test. Time comes from a replaceable steady clock
 * and wall clock, which the fixture resets afterwards. Results are read from recorded posts and
 * statuses, captured reports and the simulators. Locals that a body captures by reference have to
 * live until its thread has ended.
 */
#include "QVXTestController.h"

#include "QVXCalibrationRecord.h"
#include "QVXControllerTestRig.h"
#include "QVXHwSetupSettings.h"
#include "QVXKRPFile.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <future>
#include <thread>

using namespace controllertests;

namespace
{
// A controller whose thread body the test writes.
class BodyController : public QVXTestController
{
public:
    BodyController(QVXVKTRBoss* boss, QVXTestInterface* testInterface, QVXTestWindow* window)
        : QVXTestController(boss, testInterface, window)
    {
        // The pause between two polls does nothing by default, so a wait spins without real
        // sleeping. Tests that need time to pass, or something to happen at a poll, install their
        // own pause.
        SetPause([](int) {});
    }
    // The body lives in this class: the thread must have ended before it
    // goes, even when it outlived the stop timeout.
    ~BodyController() override { EndThread(); }
    void Run() override
    {
        // Calling an empty std::function would throw on the controller thread; without a body the
        // thread simply ends.
        if (body)
            body();
    }
    // Runs on the controller thread, so it is assigned before StartThread and replaced only after
    // the previous thread has ended.
    std::function<void()> body;
};

// Extends the flow and volume setup by an N2 channel, two switches and one analog output. That
// output has index 0, the index the tests pass to ConfigureAnalogOutput and SetOutputSettleTime.
// The N2 slot changes which calibrations a washout needs, and the IOSW_NoFlowSolenoids entry marks
// a sensor that cannot zero itself.
QVXSimConfig SwitchesAndOutputs()
{
    QVXSimConfig config = FlowVolumeConfig();
    config.autoFrames = 0;
    config.channelSlots[CHAN_N2V] = 2;
    config.switchOutputs = {{IOSW_ZeroFlow, 0}, {IOSW_NoFlowSolenoids, 1}};
    config.dacOutputs = {{DAC_CO2BulbDimV, 0}};
    return config;
}

class QVXTestControllerTest : public ::testing::Test
{
protected:
    // Connects one device, which becomes device 0 and is served by Sim(0). The set of unplugged
    // devices is shared between tests, so it is emptied before the connection is made.
    QVXTestControllerTest()
    {
        UnpluggedDevices().clear();
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
    }
    // This runs before the members are destroyed, so the global clocks are already reset when the
    // boss is torn down. Without the reset, the next test would start on this test's clock.
    ~QVXTestControllerTest() override
    {
        UnpluggedDevices().clear();
        QVXSetSteadyClock(nullptr);
        QVXSetWallClock(nullptr);
    }
    QVXSimIOMan& Sim(int index) { return *sims.made.at(index); }

    // The clock outlives the hardware manager: its sampling thread may still
    // be in a wait cycle on it when the manager is torn down.
    std::shared_ptr<QVXTestSteadyClock> InstallSteadyClock()
    {
        installedClock = std::make_shared<QVXTestSteadyClock>();
        QVXSetSteadyClock(installedClock);
        return installedClock;
    }

    // Members are destroyed in reverse order: boss, sims, settings and then this pointer. Declared
    // below the boss, it would let go of the clock too early.
    std::shared_ptr<QVXTestSteadyClock> installedClock;
    QVXFreshSettings settings;
    // Has to stand before the boss, so that the simulators are in place when the constructor
    // connects a device and are still there when the boss goes.
    QVXSimIOManScope sims{{SIM_IOMAN}, SwitchesAndOutputs()};
    QVXVKTRBoss boss{MakeTestDevice};
};

using Commands = std::vector<std::pair<int, int32_t>>;

// Starts a body that, once post has posted the screen's commands, takes
// steps commands with their arguments; stops the thread when it is done.
Commands TakeCommands(BodyController& controller, int steps, QVXKRPFile* file,
                      const std::function<void()>& post)
{
    // Three signals order the two threads: the body reports that it runs, waits until the commands
    // are queued, and reports when its last step is done. The body therefore cannot find the queue
    // empty merely because it was faster than the test.
    std::promise<void> started;
    std::promise<void> posted;
    std::promise<void> finished;
    Commands taken;
    controller.body = [&]
    {
        started.set_value();
        posted.get_future().wait();
        for (int step = 0; step < steps; ++step)
        {
            // Starts at a value that differs from the expected 0, so the pair {0, 0} also shows
            // that CheckStop writes the argument when no command is there.
            int32_t argument = -1;
            const int command = controller.CheckStop(&argument);
            taken.emplace_back(command, argument);
        }
        finished.set_value();
    };
    // Without a thread nobody would set the started promise and the wait below would hang. The
    // empty result makes the caller's comparison fail instead.
    if (!controller.StartThread(file))
        return {};
    started.get_future().wait();
    post();
    posted.set_value();
    // The stop may be requested only after the last step; otherwise COMMAND_STOP could turn up
    // among the taken commands, or a further check could end the thread before finished is set.
    finished.get_future().wait();
    EXPECT_TRUE(controller.StopThread());
    return taken;
}

// Moves the test clock on until the call running elsewhere has returned.
template <typename T>
T AdvanceUntilDone(QVXTestSteadyClock& clock, std::future<T>& result, std::chrono::milliseconds step)
{
    // A zero timeout only asks whether the result is there. The clock moves in whole steps and may
    // run past the moment the call returned, so callers can check a lower bound of the elapsed
    // time but no exact value. A call that never returns keeps this loop running.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    {
        clock.Advance(step);
        std::this_thread::yield();
    }
    return result.get();
}
} // namespace

TEST_F(QVXTestControllerTest, BothInterfaceAndWindowIsReportedAndTheWindowGetsTheReports)
{
    RecordingInterface screen;
    RecordingWindow window;
    // Must exist before the controller, because the message is reported from the constructor.
    QVXCapturedReports reports;
    BodyController controller(&boss, &screen, &window);
    EXPECT_EQ(reports.Messages(),
              std::vector<std::string>{"Should not specify both test interface and window."});
    // A status reaches the window as a MSG_STATUS post with the code first and its argument
    // second. The code also stays readable through GetLastStatusCode.
    controller.ReportStatus(9, 0);
    EXPECT_TRUE(screen.Statuses().empty());
    EXPECT_EQ(window.Of(QVXTestController::MSG_STATUS),
              (std::vector<std::pair<uintptr_t, intptr_t>>{{9, 0}}));
    EXPECT_EQ(controller.GetLastStatusCode(), 9);
}

TEST_F(QVXTestControllerTest, PostersWithoutAWindowAndCommandsWithoutAThreadAreRefused)
{
    RecordingInterface screen;
    BodyController controller(&boss, &screen, nullptr);
    // Each of the four window posters reports the missing window, although an interface is
    // present, while PostThreadCommand reports the missing thread. None of this disturbs
    // ReportStatus, which still reaches the interface.
    QVXCapturedReports reports;
    controller.PostDataReady(1, 0);
    controller.PostValue(CHAN_Flow, 1000);
    controller.PostSwitchWait(3, 0);
    controller.PostOutputWait(0, 0);
    controller.PostThreadCommand(4, 0);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"A message window has not been initialized.",
                                                            "A message window has not been initialized.",
                                                            "A message window has not been initialized.",
                                                            "A message window has not been initialized.",
                                                            "A thread has not been initialized."}));
    // Without a thread there is nothing to stop.
    EXPECT_TRUE(controller.StopThread());
    controller.ReportStatus(5, 1);
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{5, 1}}));
}

TEST_F(QVXTestControllerTest, AStopRequestStopsTheHardwareOnceAndASecondCheckEndsTheThread)
{
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    std::promise<void> started;
    // These results are plain variables written by the controller thread, so they are read only
    // after StopThread has returned. The first three start at values that cannot pass, which
    // exposes a body that never got that far.
    int firstAnswer = -1;
    bool sampling = true;
    int activeChannels = -1;
    bool reachedAfterSecondCheck = false;
    controller.body = [&]
    {
        boss.ActivateChannel(CHAN_Flow);
        boss.StartSampling();
        started.set_value();
        int answer = 0;
        // Spins until the stop request arrives. By the time CheckStop returns COMMAND_STOP,
        // sampling has ended and no channel is active, which the next lines record from inside the
        // body.
        while ((answer = controller.CheckStop()) == QVXTestController::COMMAND_NONE)
        {
        }
        firstAnswer = answer;
        sampling = boss.IsSampling();
        activeChannels = boss.GetActiveChannelTotal();
        // The body ignored the first stop answer, so this call does not return: it ends the thread
        // from within, and the assignment after it is never reached.
        controller.CheckStop();
        reachedAfterSecondCheck = true;
    };
    ASSERT_TRUE(controller.StartThread());
    started.get_future().wait();
    EXPECT_EQ(controller.GetThreadState(), QVXTestController::THREAD_RUNNING);
    QVXCapturedReports reports;
    // A second start while the thread runs is reported and leaves the running body alone; the
    // StopThread below still finds it.
    controller.StartThread();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"A thread is already running."});

    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(firstAnswer, QVXTestController::COMMAND_STOP);
    EXPECT_FALSE(sampling);
    EXPECT_EQ(activeChannels, 0);
    EXPECT_FALSE(reachedAfterSecondCheck);
    EXPECT_EQ(controller.GetThreadState(), QVXTestController::THREAD_ENDED);
    // The thread can be started again.
    controller.body = [] {};
    EXPECT_TRUE(controller.StartThread());
    EXPECT_TRUE(controller.StopThread());
}

TEST_F(QVXTestControllerTest, ABodyThatNeverChecksIsGivenUpAfterTheStopTimeout)
{
    // The stop timeout is measured on this clock, so the test can let it run out without waiting
    // in real time.
    auto clock = InstallSteadyClock();
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The lambda holds its own copy of the shared future and never calls CheckStop, so a stop
    // request has no effect until release is set.
    controller.body = [released] { released.wait(); };
    ASSERT_TRUE(controller.StartThread());
    auto start = clock->Now();
    // StopThread blocks until time has passed on a clock that this very thread has to move, so it
    // runs elsewhere while AdvanceUntilDone pushes the clock on.
    std::future<bool> stopped = std::async(std::launch::async, [&] { return controller.StopThread(); });
    EXPECT_FALSE(AdvanceUntilDone(*clock, stopped, std::chrono::milliseconds(1000)));
    EXPECT_GE(clock->Now() - start, std::chrono::milliseconds(QVXTestController::STOP_TIMEOUT_MS));
    // Giving up does not end the thread: the state stays at stop requested, and a later StopThread
    // can still succeed.
    EXPECT_EQ(controller.GetThreadState(), QVXTestController::THREAD_STOP_REQUESTED);

    // Asked again, it still waits for the body: a screen that tries once
    // more never goes on beside a thread that still runs.
    std::future<bool> again = std::async(std::launch::async, [&] { return controller.StopThread(); });
    EXPECT_FALSE(AdvanceUntilDone(*clock, again, std::chrono::milliseconds(1000)));
    // Once the body can finish, the next StopThread may be called directly, as it no longer
    // depends on the clock being advanced from here.
    release.set_value();
    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(controller.GetThreadState(), QVXTestController::THREAD_ENDED);
}

// A controller whose body outlives the stop timeout and then uses a member
// of the subclass.
class SlowToEndController : public QVXTestController
{
public:
    // Makes its own destruction visible: the flag lives in the test, outside the controller, and
    // can still be read when this object no longer exists.
    struct Member
    {
        std::atomic<bool>* gone;
        ~Member() { *gone = true; }
    };
    SlowToEndController(QVXVKTRBoss* boss, QVXTestWindow* window, std::atomic<bool>& gone,
                        std::atomic<bool>& destroying, std::atomic<bool>& sawGone)
        : QVXTestController(boss, nullptr, window), m_member{&gone}, m_destroying(destroying),
          m_sawGone(sawGone)
    {
        SetPause([](int) {});
        // With a timeout of 0 a stop gives up at once, so the body can be kept from outliving the
        // members only by the wait in EndThread.
        SetStopTimeoutMs(0);
    }
    // The flag is raised before EndThread because Run spins on it; in the other order EndThread
    // would wait for a body that is waiting for the destructor. Both happen in the destructor
    // body, before m_member is destroyed.
    ~SlowToEndController() override
    {
        m_destroying = true;
        EndThread();
    }
    // Never calls CheckStop and so takes no notice of a stop request. It leaves its first loop
    // only when destruction has begun, then watches the member for up to 100000 yields and stores
    // what it saw last.
    void Run() override
    {
        started = true;
        while (!m_destroying)
            std::this_thread::yield();
        // Long enough for the members to go, were they not waited for.
        for (int spin = 0; spin < 100000 && !*m_member.gone; ++spin)
            std::this_thread::yield();
        m_sawGone = m_member.gone->load();
    }
    std::atomic<bool> started{false};

private:
    Member m_member;
    std::atomic<bool>& m_destroying;
    std::atomic<bool>& m_sawGone;
};

TEST_F(QVXTestControllerTest, ADestructorWaitsForABodyThatOutlivesTheStopTimeout)
{
    RecordingWindow window;
    std::atomic<bool> gone{false};
    std::atomic<bool> destroying{false};
    // Starts as true, so only a body that ran to its end and found the member still there can make
    // the check pass.
    std::atomic<bool> sawGone{true};
    auto controller = std::make_unique<SlowToEndController>(&boss, &window, gone, destroying, sawGone);
    ASSERT_TRUE(controller->StartThread());
    // Destruction has to begin while the body is really running, otherwise the test would not show
    // that the destructor waits.
    while (!controller->started)
        std::this_thread::yield();
    controller.reset();
    EXPECT_FALSE(sawGone);
    EXPECT_TRUE(gone);
}

TEST_F(QVXTestControllerTest, CommandsReachTheBodyInOrderWithTheirArguments)
{
    Sim(0).ConfigureAnalogOutput(0, 0.0, 5.0);
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    // Each CheckStop takes one command. The output command uses up the second call, which answers
    // {0, 0}, so {9, -2} comes third and the fourth call finds the queue empty. The posted 2500 is
    // written as 2.5, so the argument counts thousandths of a volt.
    const Commands taken = TakeCommands(controller, 4, nullptr,
                                        [&]
                                        {
                                            controller.PostThreadCommand(4, 7);
                                            controller.PostOutputCommand(DAC_CO2BulbDimV, 2500);
                                            controller.PostThreadCommand(9, -2);
                                        });
    // The output command is carried out where it is taken.
    EXPECT_EQ(taken, (Commands{{4, 7}, {0, 0}, {9, -2}, {0, 0}}));
    ASSERT_FALSE(Sim(0).outputWrites.empty());
    EXPECT_NEAR(Sim(0).outputWrites.back().second, 2.5, 1e-9);
}

TEST_F(QVXTestControllerTest, MessageRecordsAreFourteenBigEndianBytes)
{
    // Start at 1 to show that a refused record clears the results instead of leaving old values in
    // them. One byte too few and one too many are both refused.
    uint32_t time = 1;
    uint16_t code = 1;
    int32_t wParam = 1;
    int32_t lParam = 1;
    for (size_t size : {13u, 15u})
    {
        EXPECT_FALSE(QVXTestController::ParseMessageRecord(std::vector<uint8_t>(size, 0x11), time, code,
                                                           wParam, lParam));
        EXPECT_EQ(time, 0u);
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(wParam, 0);
        EXPECT_EQ(lParam, 0);
    }
    // The layout is four bytes of time, two of code and four for each parameter, highest byte
    // first: 00 00 01 02 is 1 * 256 + 2 = 258, and 06 00 is 0x600.
    const std::vector<uint8_t> bytes{0x00, 0x00, 0x01, 0x02, 0x06, 0x00, 0x00,
                                     0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06};
    ASSERT_TRUE(QVXTestController::ParseMessageRecord(bytes, time, code, wParam, lParam));
    EXPECT_EQ(time, 258u);
    EXPECT_EQ(code, 0x600);
    EXPECT_EQ(wParam, 5);
    EXPECT_EQ(lParam, 6);

    // Without a file the time is 0.
    BodyController controller(&boss, nullptr, nullptr);
    std::vector<uint8_t> record;
    // The parameters are signed: -1 is stored as four bytes of 0xFF.
    controller.BuildMessageRecord(record, 0x602, 1, -1);
    EXPECT_EQ(record, (std::vector<uint8_t>{0, 0, 0, 0, 0x06, 0x02, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(QVXTestControllerTest, SilentHardwareStopsSamplingAndNamesTheSilentDevice)
{
    auto clock = InstallSteadyClock();
    QVXSimConfig streaming = FlowVolumeConfig();
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(2)));
    RecordingInterface screen;
    BodyController controller(&boss, &screen, nullptr);
    // Device 0 has gone quiet; device 1 still delivers.
    boss.ActivateChannelOnDevice(1, CHAN_Volume);
    Sim(0).SetGenerator([](int, int) { return 0.0; });
    Sim(1).SetGenerator([](int, int) { return 0.0; });
    ASSERT_TRUE(boss.StartSampling());
    // Three frames from device 1 show that data from one device does not hide the silence of the
    // other.
    Sim(1).Generate(3);
    auto start = clock->Now();
    std::future<bool> waited = std::async(std::launch::async, [&] { return controller.WaitForData(); });
    EXPECT_FALSE(AdvanceUntilDone(*clock, waited, std::chrono::milliseconds(500)));
    EXPECT_GE(clock->Now() - start, std::chrono::milliseconds(QVXTestController::DATA_TIMEOUT_MS));
    EXPECT_FALSE(boss.IsSampling());
    // Status 24 carries 1 for device 0. Together with the failed connection of device 2, which is
    // reported as 4, this is a bit for each device index rather than the index itself.
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{24, 1}}));
}

TEST_F(QVXTestControllerTest, WaitingForAnOutputPostsTheWholeSecondsLeftThenZero)
{
    auto clock = InstallSteadyClock();
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    // Nothing to wait for: no post.
    EXPECT_TRUE(controller.WaitForSwitches({}, {}, {}));
    EXPECT_TRUE(window.Posts().empty());

    Sim(0).ConfigureAnalogOutput(0, 0.0, 5.0);
    Sim(0).SetOutputSettleTime(0, 7.6);
    boss.SetOutputVolts(DAC_CO2BulbDimV, 1.0);
    // Each pause moves the clock by just the time the controller meant to sleep, so the wait makes
    // progress at full speed and the countdown does not depend on the machine.
    controller.SetPause([&](int milliseconds) { clock->Advance(std::chrono::milliseconds(milliseconds)); });
    controller.body = [&] { EXPECT_TRUE(controller.WaitForSwitches({}, {}, {DAC_CO2BulbDimV})); };
    ASSERT_TRUE(controller.StartThread());
    // Polls until the body has ended by itself. An early StopThread would end the wait and cut the
    // countdown short.
    while (controller.GetThreadState() != QVXTestController::THREAD_ENDED)
        std::this_thread::yield();
    controller.StopThread();

    std::vector<intptr_t> seconds;
    for (const auto& post : window.Of(QVXTestController::MSG_OUTPUT_WAIT))
    {
        EXPECT_EQ(post.first, uintptr_t(DAC_CO2BulbDimV));
        seconds.push_back(post.second);
    }
    // The 7.6 s are rounded up, so the first post is 8. Falling strictly from 8 to 0 gives at most
    // nine posts; asking for eight allows one second to be skipped but none to be repeated.
    ASSERT_GE(seconds.size(), 8u);
    EXPECT_EQ(seconds.front(), 8);
    EXPECT_EQ(seconds.back(), 0);
    for (size_t index = 1; index < seconds.size(); ++index)
        EXPECT_LT(seconds[index], seconds[index - 1]);
}

TEST_F(QVXTestControllerTest, TheLongestWaitIsShownAndASwitchWarmsUpInWholeSeconds)
{
    // Starts at the present time because the fixture connected the device on the real clock; a
    // far-off date would distort how long the switch seems to have been in its state.
    auto wall = std::make_shared<QVXTestWallClock>(std::chrono::system_clock::now());
    QVXSetWallClock(wall);
    // The minimum runtime is stored and then loaded again before the switch is turned on, so the
    // device works with the 5 s when its runtime starts to count.
    boss.GetDevice(0)->GetIOSwitchSettings().SetMinRuntimes(IOSW_ZeroFlow, {5});
    ASSERT_TRUE(boss.StoreDeviceRegistry(0));
    ASSERT_TRUE(boss.LoadDeviceRegistry(0));
    ASSERT_TRUE(boss.SetSwitch(IOSW_ZeroFlow, true));
    // A shorter output wait is not the one shown.
    auto steady = InstallSteadyClock();
    Sim(0).ConfigureAnalogOutput(0, 0.0, 5.0);
    Sim(0).SetOutputSettleTime(0, 2.0);
    boss.SetOutputVolts(DAC_CO2BulbDimV, 1.0);

    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    // The switch runtime follows the wall clock and the output settling the steady clock. Both
    // have to move together, or one of the two waits would stand still.
    controller.SetPause(
        [&](int milliseconds)
        {
            wall->Advance(std::chrono::milliseconds(milliseconds));
            steady->Advance(std::chrono::milliseconds(milliseconds));
        });
    bool ready = false;
    controller.body = [&] { ready = controller.WaitForSwitches({IOSW_ZeroFlow}, {}, {DAC_CO2BulbDimV}); };
    ASSERT_TRUE(controller.StartThread());
    while (controller.GetThreadState() != QVXTestController::THREAD_ENDED)
        std::this_thread::yield();
    controller.StopThread();
    EXPECT_TRUE(ready);
    EXPECT_TRUE(window.Of(QVXTestController::MSG_OUTPUT_WAIT).empty());
    std::vector<intptr_t> seconds;
    for (const auto& post : window.Of(QVXTestController::MSG_SWITCH_WAIT))
    {
        EXPECT_EQ(post.first, uintptr_t(IOSW_ZeroFlow));
        seconds.push_back(post.second);
    }
    // The switch needs 5 s and the output 2 s, so only the switch is posted. Every whole second
    // appears once, however many polls fall within it.
    EXPECT_EQ(seconds, (std::vector<intptr_t>{5, 4, 3, 2, 1, 0}));
}

TEST_F(QVXTestControllerTest, AnAbsurdSettleTimeIsReportedAndNotWaitedFor)
{
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    Sim(0).ConfigureAnalogOutput(0, 0.0, 5.0);
    // The last case shows that a finite, readable time is refused too: 3601 s is over the limit,
    // while the 1000 s used in other tests is waited for. The second field is the value as the
    // report prints it.
    const struct
    {
        double seconds;
        const char* shown;
    } cases[] = {{std::numeric_limits<double>::infinity(), "inf"},
                 {std::nan(""), "nan"},
                 {1e300, "1e+300"},
                 {3601.0, "3601"}};
    for (const auto& test : cases)
    {
        Sim(0).SetOutputSettleTime(0, test.seconds);
        boss.SetOutputVolts(DAC_CO2BulbDimV, 1.0);
        // Were it waited for, the screen would end the wait at the first poll.
        controller.SetPause([&](int) { controller.PostThreadCommand(1, 0); });
        bool waited = false;
        int endedBy = -1;
        std::promise<void> done;
        // Created anew for each case, so that the comparison sees only the message of this settle
        // time.
        QVXCapturedReports reports;
        controller.body = [&]
        {
            waited = controller.WaitForSwitches({}, {}, {DAC_CO2BulbDimV}, &endedBy);
            done.set_value();
        };
        ASSERT_TRUE(controller.StartThread());
        // StopThread comes only after the wait has returned, because a stop would end the wait and
        // falsify endedBy. A refused time counts as nothing to wait for: the result is true and no
        // command is named.
        done.get_future().wait();
        EXPECT_TRUE(controller.StopThread());
        EXPECT_TRUE(waited) << test.seconds;
        EXPECT_EQ(endedBy, QVXTestController::COMMAND_NONE) << test.seconds;
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"Settle time of output " + std::to_string(int(DAC_CO2BulbDimV)) +
                                           " refused: " + test.shown + " s."});
    }
    EXPECT_TRUE(window.Of(QVXTestController::MSG_OUTPUT_WAIT).empty());
}

TEST_F(QVXTestControllerTest, AStopEndsTheWaitForASwitch)
{
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    Sim(0).ConfigureAnalogOutput(0, 0.0, 5.0);
    Sim(0).SetOutputSettleTime(0, 1000.0);
    boss.SetOutputVolts(DAC_CO2BulbDimV, 1.0);
    bool waited = true;
    std::promise<void> started;
    // The first pause proves that the wait is under way before the stop is requested.
    // std::exchange lets the promise be set once; a second set_value would throw on the controller
    // thread.
    controller.SetPause(
        [&, first = true](int) mutable
        {
            if (std::exchange(first, false))
                started.set_value();
        });
    int endedBy = -1;
    controller.body = [&] { waited = controller.WaitForSwitches({}, {}, {DAC_CO2BulbDimV}, &endedBy); };
    ASSERT_TRUE(controller.StartThread());
    started.get_future().wait();
    EXPECT_TRUE(controller.StopThread());
    EXPECT_FALSE(waited);
    EXPECT_EQ(endedBy, QVXTestController::COMMAND_STOP);
}

TEST_F(QVXTestControllerTest, TheWaitForASwitchTellsWhichCommandEndedIt)
{
    RecordingWindow window;
    BodyController controller(&boss, nullptr, &window);
    Sim(0).ConfigureAnalogOutput(0, 0.0, 5.0);
    Sim(0).SetOutputSettleTime(0, 1000.0);
    boss.SetOutputVolts(DAC_CO2BulbDimV, 1.0);
    struct Case
    {
        int command;
        bool waited;
        int endedBy;
    };
    // Other commands do not end the wait; 1 does. Nothing to wait for: 0.
    for (const Case& test : {Case{1, false, 1}, Case{0, true, 0}})
    {
        // Starts as the opposite of the expected result, so a wait that never returned a value
        // cannot pass.
        bool waited = !test.waited;
        int endedBy = -1;
        std::promise<void> done;
        controller.SetPause(
            [&, first = true](int) mutable
            {
                if (std::exchange(first, false))
                {
                    // Command 7 is queued first. When endedBy is then 1, the wait has passed over
                    // the 7 and gone on to the command that does end it.
                    controller.PostThreadCommand(7, 0);
                    controller.PostThreadCommand(test.command, 0);
                }
            });
        // The comma puts both calls under the condition. In the second case the settle time is 0,
        // so the wait returns true and endedBy becomes 0.
        if (test.command == 0)
            boss.SetOutputVolts(DAC_CO2BulbDimV, 1.0), Sim(0).SetOutputSettleTime(0, 0.0);
        controller.body = [&]
        {
            waited = controller.WaitForSwitches({}, {}, {DAC_CO2BulbDimV}, &endedBy);
            done.set_value();
        };
        ASSERT_TRUE(controller.StartThread());
        done.get_future().wait();
        EXPECT_TRUE(controller.StopThread());
        EXPECT_EQ(waited, test.waited) << test.command;
        EXPECT_EQ(endedBy, test.endedBy) << test.command;
    }
}

TEST_F(QVXTestControllerTest, ACommandPostedWhilePlayingBackIsDropped)
{
    QVXTestFolder folder;
    const std::string path = folder.File("run.krp");
    // Record a run that takes one command.
    {
        RecordingWindow window;
        BodyController controller(&boss, nullptr, &window);
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        // The second step records a check that found no command, so the replay has two answers to
        // repeat: {4, 2} and {0, 0}.
        const Commands taken =
            TakeCommands(controller, 2, &file, [&] { controller.PostThreadCommand(4, 2); });
        EXPECT_EQ(taken, (Commands{{4, 2}, {0, 0}}));
        boss.StartPlayback(nullptr);
        ASSERT_TRUE(file.Close(false));
    }
    // Played back, the recorded command comes again and a new one is dropped.
    QVXVKTRBoss player(MakeTestDevice);
    RecordingWindow window;
    BodyController controller(&player, nullptr, &window);
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    // Takes one step more than was recorded. If the posted 9 were merely put behind the recorded
    // command, it would show up in the second or third answer; both are {0, 0}.
    const Commands taken = TakeCommands(controller, 3, &file, [&] { controller.PostThreadCommand(9, 9); });
    EXPECT_EQ(taken, (Commands{{4, 2}, {0, 0}, {0, 0}}));
    player.StartPlayback(nullptr);
    file.Close(false);
}

TEST_F(QVXTestControllerTest, ARecordedRunReplaysItsSamplesAndCommands)
{
    QVXTestFolder folder;
    const std::string path = folder.File("samples.krp");
    // Six samples; after the third the screen's command is taken.
    struct Run
    {
        std::vector<double> flows;
        std::vector<int> commands;
    };
    // Both runs use this same body, so recording and replay make the same calls in the same order.
    // The replaying boss has no device attached by the test; the ConnectDevice(0) in here is its
    // only connection.
    auto sampleSix = [](BodyController& controller, QVXVKTRBoss& anyBoss, Run& run, std::promise<void>& third,
                        std::shared_future<void> posted)
    {
        anyBoss.ConnectDevice(0);
        anyBoss.ActivateChannel(CHAN_Flow);
        anyBoss.StartSampling();
        // Ends early when WaitForData fails, which leaves fewer than six flows and is caught by
        // the size check after the recording.
        for (int sample = 0; sample < 6 && controller.WaitForData(); ++sample)
        {
            run.flows.push_back(anyBoss.GetChannelValue(CHAN_Flow));
            anyBoss.DataAcknowledged();
            if (sample == 2)
            {
                // Holds the body after the third sample until the command is queued, so the
                // CheckStop that follows takes it: the 4 lands at index 2 of the commands on every
                // run.
                third.set_value();
                posted.wait();
            }
            run.commands.push_back(controller.CheckStop());
        }
        anyBoss.StopSampling();
    };

    Run recorded;
    {
        // Set up before the recorder, so that its device is served by this streaming simulator and
        // not by the fixture's.
        QVXSimIOManScope streaming({SIM_IOMAN}, FlowVolumeConfig());
        QVXVKTRBoss recorder(MakeTestDevice);
        recorder.ConnectDevice(recorder.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
        // The flow rises by 0.25 with each frame, so a lost, repeated or shifted sample would
        // change the recorded series.
        streaming.made.at(0)->SetGenerator([](int frame, int slot)
                                           { return slot == 0 ? 0.25 * frame : 0.0; });
        RecordingWindow window;
        BodyController controller(&recorder, nullptr, &window);
        QVXKRPFile file;
        ASSERT_TRUE(file.OpenForRecording(path));
        std::promise<void> third;
        std::promise<void> posted;
        controller.body = [&]
        { sampleSix(controller, recorder, recorded, third, posted.get_future().share()); };
        ASSERT_TRUE(controller.StartThread(&file));
        third.get_future().wait();
        controller.PostThreadCommand(4, 0);
        posted.set_value();
        // Lets the body finish its six samples; a stop sent now could show up in the recorded
        // commands.
        while (controller.GetThreadState() != QVXTestController::THREAD_ENDED)
            std::this_thread::yield();
        EXPECT_TRUE(controller.StopThread());
        recorder.StartPlayback(nullptr);
        ASSERT_TRUE(file.Close(false));
    }
    ASSERT_EQ(recorded.flows.size(), 6u);
    EXPECT_EQ(recorded.commands, (std::vector<int>{0, 0, 4, 0, 0, 0}));

    Run replayed;
    QVXSimIOManScope playing({SIM_IOMAN}, FlowVolumeConfig());
    QVXVKTRBoss player(MakeTestDevice);
    RecordingWindow window;
    BodyController controller(&player, nullptr, &window);
    QVXKRPFile file;
    ASSERT_TRUE(file.OpenForPlayback(path));
    std::promise<void> third;
    std::promise<void> posted;
    // Nobody posts a command during the replay, so the body must not be held after the third
    // sample. The 4 at index 2 can then come only from the file.
    posted.set_value();
    controller.body = [&] { sampleSix(controller, player, replayed, third, posted.get_future().share()); };
    ASSERT_TRUE(controller.StartThread(&file));
    while (controller.GetThreadState() != QVXTestController::THREAD_ENDED)
        std::this_thread::yield();
    EXPECT_TRUE(controller.StopThread());
    // Compared exactly, not within a tolerance: a replay has to deliver the very values that the
    // recorded run saw.
    EXPECT_EQ(replayed.flows, recorded.flows);
    EXPECT_EQ(replayed.commands, recorded.commands);
    player.StartPlayback(nullptr);
    file.Close(false);
}

// Test preparation

TEST_F(QVXTestControllerTest, ArmingLeavesTheHardwareIdleForTheBreathingSource)
{
    boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(2)));
    BodyController controller(&boss, nullptr, nullptr);
    for (bool syringe : {true, false})
    {
        // Each pass starts from the opposite of an idle state, with closed box mode on, a channel
        // active and sampling running, so ConfigureHardware has something to undo. The second
        // device shows that the settings reach more than device 0.
        boss.SetDevSpecIntAll(QVXTestController::SETUP_CLOSED_BOX_MODE, 1);
        boss.ActivateChannel(CHAN_Flow);
        ASSERT_TRUE(boss.StartSampling());
        EXPECT_TRUE(controller.ConfigureHardware(syringe));
        EXPECT_FALSE(boss.IsSampling());
        EXPECT_EQ(boss.GetSampleFrequency(), 100);
        EXPECT_EQ(boss.GetActiveChannelTotal(), 0);
        for (int device : {0, 1})
        {
            // A syringe switches human mode off and a patient switches it on, while closed box
            // mode is cleared for both.
            EXPECT_EQ(boss.GetDevSpecInt(device, QVXTestController::SETUP_HUMAN_MODE), syringe ? 0 : 1);
            EXPECT_EQ(boss.GetDevSpecInt(device, QVXTestController::SETUP_CLOSED_BOX_MODE), 0);
        }
    }
}

TEST_F(QVXTestControllerTest, AFailedConnectionNamesTheDevice)
{
    for (int port : {2, 3})
        boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(port));
    // The number is a device index, not a port: device 1 sits on port 2 and still connects, while
    // device 2 on port 3 fails. The failure is reported as 4, the bit of index 2.
    UnpluggedDevices().insert(2);
    RecordingInterface screen;
    BodyController controller(&boss, &screen, nullptr);
    EXPECT_TRUE(controller.ConnectDevice(1));
    EXPECT_FALSE(controller.ConnectDevice(2));
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{4, 4}}));
}

TEST_F(QVXTestControllerTest, CalibrationsAreCurrentOnlyOnTheSameCalendarDay)
{
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 3, 10, 14, 0, 0));
    QVXSetWallClock(wall);
    // Age does not decide. At 14:00 the calibration of 00:01 is almost 14 hours old and counts,
    // the one of 23:59 is two minutes older and does not, and a date in the future is refused as
    // well.
    const QVXOleDateTime earlyToday(2026, 3, 10, 0, 1, 0);
    const QVXOleDateTime lateYesterday(2026, 3, 9, 23, 59, 0);
    const QVXOleDateTime tomorrow(2026, 3, 11, 8, 0, 0);
    struct Case
    {
        const char* name;
        PF_TEST_TYPE testType;
        std::function<void(QVXCalibrationRecord&)> calibrate;
        // Code 5 carries the calibrations not done today and code 6 those never done, each as a
        // bit mask; {0, 0} stands for all current. For the Pleth case the required bits split up:
        // 0x04 was done yesterday and is sent with 5, the other two, 0x09, were never done and are
        // sent first with 6.
        std::vector<std::pair<int, int>> statuses;
        bool current;
    };
    const Case cases[] = {
        {"FVC done early today",
         PF_TEST_TYPE_FVC,
         [&](QVXCalibrationRecord& r) { r.SetPneumotachCalTime(earlyToday); },
         {{0, 0}},
         true},
        {"FVC done late yesterday",
         PF_TEST_TYPE_FVC,
         [&](QVXCalibrationRecord& r) { r.SetPneumotachCalTime(lateYesterday); },
         {{5, 0x01}},
         false},
        {"SVC dated tomorrow",
         PF_TEST_TYPE_SVC,
         [&](QVXCalibrationRecord& r) { r.SetPneumotachCalTime(tomorrow); },
         {{5, 0x01}},
         false},
        {"SBN2 with an N2 channel, nothing calibrated",
         PF_TEST_TYPE_SBN2,
         [](QVXCalibrationRecord&) {},
         {{6, 0x41}},
         false},
        {"Pleth, box yesterday",
         PF_TEST_TYPE_Pleth,
         [&](QVXCalibrationRecord& r) { r.SetBoxPressureCalTime(lateYesterday); },
         {{6, 0x09}, {5, 0x04}},
         false},
        {"MIP/MEP",
         PF_TEST_TYPE_MIPMEP,
         [&](QVXCalibrationRecord& r)
         {
             r.SetPneumotachCalTime(earlyToday);
             r.SetMipMepCalTime(earlyToday);
         },
         {{0, 0}},
         true},
        {"FOT needs only its own",
         PF_TEST_TYPE_FOT,
         [&](QVXCalibrationRecord& r) { r.SetFOTCalTime(lateYesterday); },
         {{5, 0x80}},
         false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecordingInterface screen;
        BodyController controller(&boss, &screen, nullptr);
        QVXCalibrationRecord record;
        test.calibrate(record);
        EXPECT_EQ(controller.CheckCalibration(record, test.testType), test.current);
        EXPECT_EQ(screen.Statuses(), test.statuses);
    }
}

TEST_F(QVXTestControllerTest, GasTestsNeedTheAnalyzersUnlessTheMetabolicUnitMeasures)
{
    RecordingInterface screen;
    BodyController controller(&boss, &screen, nullptr);
    EXPECT_EQ(controller.GetRequiredCalibrations(PF_TEST_TYPE_GX), 0x11);
    EXPECT_EQ(controller.GetRequiredCalibrations(PF_TEST_TYPE_StrapTGV), 0x09);

    // Must be in place before the second boss is created, so that its device has no N2 channel.
    // The fixture's configuration adds one.
    QVXSimIOManScope withoutN2({SIM_IOMAN}, FlowVolumeConfig());
    QVXVKTRBoss metabolic(MakeTestDevice);
    metabolic.ConnectDevice(metabolic.AttachDevice(HARDWARE_TYPE(14), HARDWARE_COM_PORT(1)));
    BodyController onUnit(&metabolic, &screen, nullptr);
    EXPECT_EQ(onUnit.GetRequiredCalibrations(PF_TEST_TYPE_DeltaCO2), 0);
    // Without an N2 channel the washout needs the O2 and CO2 analyzers.
    EXPECT_EQ(onUnit.GetRequiredCalibrations(PF_TEST_TYPE_FRC), 0x11);
    // An empty calibration record passes here because the unit requires nothing for this test
    // type. The single {0, 0} also shows that asking for the required calibrations sends no
    // status.
    EXPECT_TRUE(onUnit.CheckCalibration(QVXCalibrationRecord(), PF_TEST_TYPE_GX));
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{0, 0}}));

    QVXCapturedReports reports;
    // An unknown test type is reported but not refused: with no calibration required, the check
    // returns true.
    EXPECT_TRUE(controller.CheckCalibration(QVXCalibrationRecord(), PF_TEST_TYPE(7)));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid test type: 7."});
}

TEST_F(QVXTestControllerTest, FlowZeroingIsDueOnlyWithoutSolenoidsAfterTheOffTime)
{
    // Switch times were taken when the device connected.
    auto wall = std::make_shared<QVXTestWallClock>(std::chrono::system_clock::now());
    QVXSetWallClock(wall);
    // Stores a longest off time of 60 s and loads it back into the device. It returns nothing
    // because ASSERT_TRUE needs a void function, and a failure there leaves only this lambda.
    auto offAfterAMinute = [](QVXVKTRBoss& anyBoss)
    {
        anyBoss.GetDevice(0)->GetIOSwitchSettings().SetMaxOfftimes(IOSW_ZeroFlow, {60});
        ASSERT_TRUE(anyBoss.StoreDeviceRegistry(0));
        ASSERT_TRUE(anyBoss.LoadDeviceRegistry(0));
    };
    BodyController controller(&boss, nullptr, nullptr);
    // Without a stored off time, zeroing is not due. With the limit of 60 s it is still not due
    // until the clock has moved on by 61 s.
    EXPECT_FALSE(controller.IsFlowZeroDue());
    offAfterAMinute(boss);
    EXPECT_FALSE(controller.IsFlowZeroDue());
    wall->Advance(std::chrono::seconds(61));
    EXPECT_TRUE(controller.IsFlowZeroDue());

    // A sensor with zeroing solenoids zeroes itself.
    QVXSimConfig withSolenoids = SwitchesAndOutputs();
    // Removing this output gives the sensor its solenoids, as the switch stands for their absence.
    withSolenoids.switchOutputs.erase(IOSW_NoFlowSolenoids);
    QVXSimIOManScope otherSims({SIM_IOMAN}, withSolenoids);
    QVXVKTRBoss otherBoss(MakeTestDevice);
    otherBoss.ConnectDevice(otherBoss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(2)));
    offAfterAMinute(otherBoss);
    // The same 61 s that made zeroing due above, so the solenoids alone account for the different
    // answer.
    wall->Advance(std::chrono::seconds(61));
    BodyController other(&otherBoss, nullptr, nullptr);
    EXPECT_FALSE(other.IsFlowZeroDue());
}
