/*
 * Runs the controller's worker thread against simulated devices and checks what it stores, posts
 * and switches. The fixture's generator drives the rest: when device 0 asks for slot 0 it moves
 * the test clock on by 10 ms, calls the test's onFrame hook and then raises the frame count the
 * test thread waits for. Breath state and input values follow from the frame number, so a stored
 * record tells which breath, input and device it came from. Hooks are set before the run that uses
 * them, because the sampling side reads them without a lock.
 */
#include "QVXStravoGXTestController.h"

#include "QVXBikeController.h"
#include "QVXTreadmillController.h"
#include "QVXWaitingWindow.h"

#include "QVXCapturedReports.h"
#include "QVXExternalDevice.h"
#include "QVXGXSourceData.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace controllertests;

namespace
{
using Controller = QVXStravoGXTestController;
using Status = WaitingWindow::Status;

// Input slots of the simulated cart; every device has them all. The flow
// shares its input with the canopy's flow difference.
enum Slot
{
    // The numbers matter as well as the names: slot 0 is the one Generate counts frames by, and
    // BreathInput multiplies the slot by 100, so moving an entry changes the values the records
    // hold.
    SLOT_BRSTATE,
    SLOT_EXPVOLUME,
    SLOT_VO2,
    SLOT_FIO2,
    SLOT_BREATHFREQ,
    SLOT_INSTIME,
    SLOT_FETO2,
    SLOT_VCO2,
    SLOT_FICO2,
    SLOT_FETCO2,
    SLOT_HR,
    SLOT_HRTTL,
    SLOT_WATTS,
    SLOT_RPM,
    SLOT_SPO2,
    SLOT_VCO2MLMIN,
    SLOT_VO2MLMIN,
    SLOT_DELFLOW,
    SLOT_SPEED,
    SLOT_GRADE,
    SLOT_COUNT
};

// On the analyzer the canopy's breath statistics bring their breath state
// along; the simulated inputs stand alone unless the device links them.
class CartVKTR : public TestVKTR
{
public:
    using TestVKTR::TestVKTR;
    bool ActivateChannel(int channelId) override
    {
        // The asked-for channel goes first, and its companion follows only if that succeeded and
        // the companion is not active yet. The companions go straight to TestVKTR, so one link
        // cannot set off another.
        const bool activated = TestVKTR::ActivateChannel(channelId);
        if (activated && channelId == CHAN_VO2MLMIN && !IsChannelActive(CHAN_BrState))
            TestVKTR::ActivateChannel(CHAN_BrState);
        // The expired volume comes from the flow.
        if (activated && channelId == CHAN_ExpVolume && !IsChannelActive(CHAN_Flow))
            TestVKTR::ActivateChannel(CHAN_Flow);
        return activated;
    }
};

// The factory handed to the hardware manager, so that every device the fixture attaches has the
// channel links of CartVKTR.
std::unique_ptr<QVXVKTR> MakeCartDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index)
{
    return std::make_unique<CartVKTR>(type, port, index);
}

QVXSimConfig CartConfig()
{
    QVXSimConfig config;
    config.inputCount = SLOT_COUNT;
    config.channelSlots = {{CHAN_BrState, SLOT_BRSTATE},
                           {CHAN_ExpVolume, SLOT_EXPVOLUME},
                           {CHAN_VO2, SLOT_VO2},
                           {CHAN_FIO2, SLOT_FIO2},
                           {CHAN_BreathFreq, SLOT_BREATHFREQ},
                           {CHAN_InsTime, SLOT_INSTIME},
                           {CHAN_FETO2, SLOT_FETO2},
                           {CHAN_VCO2, SLOT_VCO2},
                           {CHAN_FICO2, SLOT_FICO2},
                           {CHAN_FETCO2, SLOT_FETCO2},
                           {CHAN_HR, SLOT_HR},
                           {CHAN_HRTTL, SLOT_HRTTL},
                           {CHAN_Watts, SLOT_WATTS},
                           {CHAN_RPM, SLOT_RPM},
                           {CHAN_SPO2Pct, SLOT_SPO2},
                           {CHAN_VCO2MLMIN, SLOT_VCO2MLMIN},
                           {CHAN_VO2MLMIN, SLOT_VO2MLMIN},
                           {CHAN_DelFlow, SLOT_DELFLOW},
                           {CHAN_SpeedKPH, SLOT_SPEED},
                           {CHAN_Grade, SLOT_GRADE},
                           {CHAN_Flow, SLOT_DELFLOW}};
    // The output numbers here are what the tests look for in switchWrites and outputWrites: (2,
    // true) is the treadmill belt going on, (3, 0.0) the CO2 bulb undimmed, (1, 6.0) a treadmill
    // speed of 6.
    config.switchOutputs = {{IOSW_ZeroFlow, 0},
                            {IOSW_NoFlowSolenoids, 1},
                            {IOSW_TMillBelt, 2},
                            {IOSW_GXVacuum, 3},
                            {IOSW_GXLoSmpFlow, 4}};
    config.dacOutputs = {{DAC_BikesWatts, 0}, {DAC_TMillSpeed, 1}, {DAC_TMillGrade, 2}, {DAC_CO2BulbDimV, 3}};
    config.autoFrames = 1;
    return config;
}

// Ten frames a breath: inspiration (1), end of expiration (2), and the next
// inspiration (3) on its last frame, where the breath ends.
constexpr int FRAMES_PER_BREATH = 10;
double BreathState(int frame)
{
    // Frames 10 to 14 give 1, frames 15 to 18 give 2 and frame 19 gives 3. As the 3 still falls
    // within breath 1 (19 / 10 = 1), the inputs read at the breath's end are those of the breath
    // that ends, not of the next one.
    const int phase = frame % FRAMES_PER_BREATH;
    return phase < 5 ? 1.0 : phase < 9 ? 2.0 : 3.0;
}

// What each input reads during breath b on device d: a value that names
// slot, breath and device.
double BreathInput(int device, int breath, int slot)
{
    // Device 2, breath 3, SLOT_VO2 (2) gives 20000 + 200 + 3 = 20203. The parts stay apart as long
    // as a run has fewer than 100 breaths.
    return 10000.0 * device + 100.0 * slot + breath;
}

// Where a standard value sits in an exercise record after n external values.
enum Column
{
    // The external channels come first in a record, so with four of them the expired volume is at
    // 4 + 3 = 7, and with none at 3. The canopy layout is a different one and does not use these
    // positions.
    COL_TIME,
    COL_TOTTIME,
    COL_INSTIME,
    COL_EXPVOLUME,
    COL_VO2,
    COL_FIO2,
    COL_FETO2,
    COL_VCO2,
    COL_FICO2,
    COL_FETCO2
};

// Owns the simulated hardware, the visit and one controller, and gives the tests hooks into each
// frame. Tests that need other settings per case build their own controller on the same boss while
// the fixture's thread is not running.
class QVXStravoGXTestControllerTest : public ::testing::Test
{
protected:
    QVXStravoGXTestControllerTest()
    {
        // The list of unplugged devices outlives a test, so it is cleared both before and after
        // one; an entry left behind would make a connection fail in the next test.
        UnpluggedDevices().clear();
        QVXSetSteadyClock(clock);
        for (int index = 0; index < 4; ++index)
            boss.AttachDevice(HARDWARE_TYPE(index == 0   ? 25
                                            : index == 3 ? Controller::BIKE_HARDWARE_TYPE
                                                         : 49),
                              HARDWARE_COM_PORT(index + 1));
        // Index 0 is the main device and the only one connected here. Devices 1 to 3 are attached
        // but left for the test or the controller to connect.
        boss.ConnectDevice(0);
        for (int index = 0; index < 4; ++index)
            Generate(index);
        // Pauses give up the processor instead of sleeping, so the runs take little real time;
        // time as the controller sees it comes from the test clock.
        controller.SetPause([](int) { std::this_thread::yield(); });
        // The script type is set before the record is handed over. Tests that change the type
        // afterwards hand the record over again.
        test().SetScriptType(Controller::SCRIPT_BIKE);
        controller.SetTestRecord(&visit, nullptr);
    }
    ~QVXStravoGXTestControllerTest() override
    {
        // A failed ASSERT leaves a test early with the worker still running, so the thread is
        // stopped here first. Only then is the steady clock taken away, and after that the members
        // the generators use are destroyed.
        controller.StopThread();
        UnpluggedDevices().clear();
        QVXSetSteadyClock(nullptr);
    }

    QVXGXTest& test() { return visit.GetGXTest(); }

    void Generate(int device)
    {
        sims.made.at(device)->SetGenerator(
            [this, device](int frame, int slot)
            {
                // Counts one frame per request of device 0 for slot 0. Without this condition the
                // clock would move on once per slot and device, and ten frames would no longer be
                // 0.1 s.
                if (device == 0 && slot == 0)
                {
                    clock->Advance(std::chrono::milliseconds(10));
                    if (onFrame)
                        onFrame(frame);
                    // Raised after the hook has returned: once WaitForFrames(46) succeeds,
                    // onFrame(45) has finished, and a command it posts is already queued.
                    frames = frame + 1;
                }
                // The breath state bypasses the input hook, so a test can replace the values and
                // keep the breathing pattern, or change the pattern and keep the values.
                if (slot == SLOT_BRSTATE)
                    return state ? state(frame) : BreathState(frame);
                // Frame numbers run on from one run to the next, so a later run does not begin
                // again at breath 0.
                const int breath = frame / FRAMES_PER_BREATH;
                return input ? input(device, breath, slot) : BreathInput(device, breath, slot);
            });
    }

    // Starts the thread and a run, and lets it run until the cart has made
    // that many frames.
    void StartRun(int untilFrame)
    {
        // A thread that already runs is kept, so a test can call this for a second run or after
        // posting commands of its own. The frame given is a total count, not one counted from this
        // start.
        if (controller.GetThreadState() != QVXTestController::THREAD_RUNNING)
        {
            ASSERT_TRUE(controller.StartThread());
        }
        controller.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
        ASSERT_TRUE(WaitForFrames(untilFrame));
    }
    bool WaitForFrames(int count)
    {
        // The limit is measured on the real clock. The test clock moves with the frames, so a cart
        // that stopped making them would never reach a deadline set on it.
        const auto deadline = std::chrono::steady_clock::now() + WaitingWindow::LIMIT;
        while (frames < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    // Until the run has ended and sampling stopped.
    bool WaitForRunEnd(int afterFrame)
    {
        const auto deadline = std::chrono::steady_clock::now() + WaitingWindow::LIMIT;
        // Sampling is also off before a run has begun, so the frame count has to show that the run
        // got that far before the stop means anything.
        while (frames < afterFrame || boss.IsSampling())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
    void Stop() { ASSERT_TRUE(controller.StopThread()); }

    // The records stored, one vector per breath.
    std::vector<std::vector<double>> Records()
    {
        // Works on a copy taken through the controller. The values of a record stand in the order
        // GetChannelIDs reports, external channels first.
        const QVXGXSourceData data = controller.CopySourceData();
        std::vector<CHANNEL_ID> ids;
        data.GetChannelIDs(ids);
        std::vector<std::vector<double>> records(size_t(data.GetTracePointCount()));
        for (size_t point = 0; point < records.size(); ++point)
            for (CHANNEL_ID id : ids)
                records[point].push_back(data.GetValue(id, int(point)));
        return records;
    }
    std::vector<CHANNEL_ID> ChannelIDs()
    {
        std::vector<CHANNEL_ID> ids;
        controller.CopySourceData().GetChannelIDs(ids);
        return ids;
    }
    // The breath a record was taken from, by its expiratory volume.
    static int BreathOf(const std::vector<double>& record, size_t externals)
    {
        // Undoes BreathInput for device 0: 103.0 - 100 + 0.5 = 3.5, cut to breath 3. The added
        // half guards against a stored value slightly below the whole number. It needs the default
        // expired volume, not one replaced by the input hook.
        return int(record.at(externals + COL_EXPVOLUME) - 100.0 * int(SLOT_EXPVOLUME) + 0.5);
    }
    // Call this before the first start: the controller puts its standard channels behind those the
    // test already has, and the tests read the external values from index 0 on.
    void AddExternalChannels(std::initializer_list<CHANNEL_ID> ids)
    {
        for (CHANNEL_ID id : ids)
            test().GetRawData().AddChannel(id, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
    }

    // Members are destroyed from the bottom up, so the controller goes first, before the hooks,
    // the visit, the window, the hardware manager and the simulated devices it works with. Keep it
    // last.
    QVXFreshSettings settings;
    std::shared_ptr<QVXTestSteadyClock> clock = std::make_shared<QVXTestSteadyClock>();
    QVXSimIOManScope sims{{SIM_IOMAN}, CartConfig()};
    QVXVKTRBoss boss{MakeCartDevice};
    WaitingWindow window;
    QVXVisit visit;
    std::atomic<int> frames{0};
    std::function<void(int frame)> onFrame;
    std::function<double(int frame)> state;
    std::function<double(int device, int breath, int slot)> input;
    Controller controller{&boss, &window};
};
} // namespace

TEST_F(QVXStravoGXTestControllerTest, AnExerciseRunAppendsOneRecordPerBreathAfterTheFirst)
{
    AddExternalChannels({CHAN_Watts, CHAN_RPM, CHAN_HR, CHAN_SPO2Pct});
    // A bike the hardware manager does not drive: its readings are its own.
    QVXBikeController bike(nullptr, nullptr);
    bike.SetSetpoint(0, 150.0);
    controller.SetErgometer(&bike);
    std::atomic<bool> vacuum{false};
    std::atomic<bool> lowFlow{true};
    // The states are taken while the run is on, because winding up may change them. The hook runs
    // while the test thread waits in a loop, hence on another thread, which is why both flags are
    // atomic.
    onFrame = [&](int frame)
    {
        if (frame == 1)
        {
            vacuum = boss.GetSwitchState(IOSW_GXVacuum);
            lowFlow = boss.GetSwitchState(IOSW_GXLoSmpFlow);
        }
    };
    // Breath 19 ends on frame 199. Breath 0 stores nothing, so 19 records are due, and the frames
    // up to 205 give the worker time to store the last one.
    StartRun(205);
    Stop();

    // Armed with the sample pump on, the low sample flow off and the CO2
    // bulb undimmed.
    EXPECT_TRUE(vacuum);
    EXPECT_FALSE(lowFlow);
    const auto& outputs = sims.made.at(0)->outputWrites;
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), std::make_pair(3, 0.0)), outputs.end());

    EXPECT_EQ(ChannelIDs(),
              (std::vector<CHANNEL_ID>{CHAN_Watts, CHAN_RPM, CHAN_HR, CHAN_SPO2Pct, CHAN_Time, CHAN_TotTime,
                                       CHAN_InsTime, CHAN_ExpVolume, CHAN_VO2, CHAN_FIO2, CHAN_FETO2,
                                       CHAN_VCO2, CHAN_FICO2, CHAN_FETCO2}));
    const auto records = Records();
    ASSERT_GE(records.size(), 19u);
    for (size_t index = 0; index < records.size(); ++index)
    {
        const std::vector<double>& record = records[index];
        // Breath 0 only arms.
        const int breath = int(index) + 1;
        ASSERT_EQ(BreathOf(record, 4), breath) << index;
        EXPECT_DOUBLE_EQ(record[0], 150.0);
        EXPECT_DOUBLE_EQ(record[1], 0.0);
        // No heart-rate or oximeter device.
        EXPECT_DOUBLE_EQ(record[2], 0.0);
        EXPECT_DOUBLE_EQ(record[3], 0.0);
        // Seconds since acquisition began: a breath every 0.1 s, the first
        // ended after 20 frames (the first of them may come with the start).
        if (index == 0)
            EXPECT_NEAR(record[4 + COL_TIME], 0.195, 0.0051);
        else
            EXPECT_NEAR(record[4 + COL_TIME] - records[index - 1][4 + COL_TIME], 0.1, 1e-9);
        // The total time is derived from the frequency, not measured: breath 1 reads 401, so the
        // column holds 60 / 401, about 0.15.
        EXPECT_NEAR(record[4 + COL_TOTTIME], 60.0 / BreathInput(0, breath, SLOT_BREATHFREQ), 1e-3);
        const std::pair<Column, Slot> columns[] = {{COL_INSTIME, SLOT_INSTIME}, {COL_VO2, SLOT_VO2},
                                                   {COL_FIO2, SLOT_FIO2},       {COL_FETO2, SLOT_FETO2},
                                                   {COL_VCO2, SLOT_VCO2},       {COL_FICO2, SLOT_FICO2},
                                                   {COL_FETCO2, SLOT_FETCO2}};
        for (const auto& [column, slot] : columns)
            EXPECT_NEAR(record[4 + column], BreathInput(0, breath, slot), 1e-3) << column;
    }

    // Arming zeroes the flow sensor, then the acquisition begins.
    const std::vector<Status> statuses = window.Statuses();
    ASSERT_GE(statuses.size(), 4u);
    EXPECT_EQ(std::vector<Status>(statuses.begin(), statuses.begin() + 4),
              (std::vector<Status>{{96, 32}, {96, 16}, {84, 0}, {25, 0}}));
    std::vector<int> seconds;
    for (const Status& status : statuses)
        if (status.first == 25)
            seconds.push_back(status.second);
    // Status 25 carries the elapsed seconds. 205 frames of 10 ms are 2.05 s, enough for 0, 1 and
    // 2.
    ASSERT_GE(seconds.size(), 3u);
    EXPECT_EQ(std::vector<int>(seconds.begin(), seconds.begin() + 3), (std::vector<int>{0, 1, 2}));
    // Compared after the thread has stopped, so no breath can be stored between the two counts.
    EXPECT_EQ(window.Count({16, 0}), int(records.size()));
    // Wound up.
    EXPECT_FALSE(boss.IsSampling());
    EXPECT_EQ(boss.GetActiveChannelTotal(), 0);
}

// The standard channels must be added by the first run alone. If the second added them again, or
// put them elsewhere, the values of the two runs would no longer stand in the same columns.
TEST_F(QVXStravoGXTestControllerTest, ASecondStartKeepsTheChannelTableAndBothRunsLineUp)
{
    AddExternalChannels({CHAN_Watts, CHAN_RPM, CHAN_HR, CHAN_SPO2Pct});
    QVXBikeController bike(nullptr, nullptr);
    bike.SetSetpoint(0, 150.0);
    controller.SetErgometer(&bike);
    // The operator ends the first run in breath 4.
    onFrame = [this](int frame)
    {
        // Frame 45 lies in the middle of breath 4. Breaths 1, 2 and 3 ended on frames 19, 29 and
        // 39, so the first run keeps three records and breath 4 is lost.
        if (frame == 45)
            controller.PostThreadCommand(Controller::COMMAND_END_TEST, 0);
    };
    StartRun(46);
    ASSERT_TRUE(WaitForRunEnd(46));
    const size_t firstRun = Records().size();
    EXPECT_EQ(firstRun, 3u);
    // The hook is replaced only now that sampling has stopped; the generator could otherwise be
    // calling it at the same moment.
    onFrame = nullptr;
    bike.SetSetpoint(0, 200.0);
    StartRun(150);
    Stop();

    const std::vector<CHANNEL_ID> expected{
        CHAN_Watts,     CHAN_RPM, CHAN_HR,   CHAN_SPO2Pct, CHAN_Time, CHAN_TotTime, CHAN_InsTime,
        CHAN_ExpVolume, CHAN_VO2, CHAN_FIO2, CHAN_FETO2,   CHAN_VCO2, CHAN_FICO2,   CHAN_FETCO2};
    EXPECT_EQ(ChannelIDs(), expected);
    EXPECT_EQ(window.Count({84, 0}), 2);
    const auto records = Records();
    // The second run arms with breath 4 and could store breaths 5 to 14 by frame 149; five of them
    // are enough to compare.
    ASSERT_GE(records.size(), firstRun + 5);
    std::vector<int> breaths;
    for (size_t index = 0; index < records.size(); ++index)
    {
        const std::vector<double>& record = records[index];
        ASSERT_EQ(record.size(), expected.size());
        const int breath = BreathOf(record, 4);
        breaths.push_back(breath);
        // The set-point was changed between the runs, so the power column shows which run a record
        // belongs to: 150 for the first three, 200 after them.
        EXPECT_DOUBLE_EQ(record[0], index < firstRun ? 150.0 : 200.0) << index;
        EXPECT_DOUBLE_EQ(record[2], 0.0);
        EXPECT_NEAR(record[4 + COL_VO2], BreathInput(0, breath, SLOT_VO2), 1e-3) << index;
        EXPECT_NEAR(record[4 + COL_FETCO2], BreathInput(0, breath, SLOT_FETCO2), 1e-3) << index;
    }
    // Run 1: breath 0 arms; run 2 begins in breath 4, which arms again.
    EXPECT_EQ(std::vector<int>(breaths.begin(), breaths.begin() + 5), (std::vector<int>{1, 2, 3, 5, 6}));
}

// A breath counts when the state goes from exactly 2 to 3 and the expired volume is not zero.
// Breath 2 comes to 3 from 2.5, breath 3 comes from 1, and breath 4 has no volume, so after breath
// 1 the next one stored is breath 5.
TEST_F(QVXStravoGXTestControllerTest, OnlyAnExpirationEndFollowedByAnInspirationWithVolumeIsStored)
{
    state = [](int frame)
    {
        const int breath = frame / FRAMES_PER_BREATH;
        const int phase = frame % FRAMES_PER_BREATH;
        // Breath 2 passes through 2.5 on its way to 3; breath 3 goes from 1
        // straight to 3.
        if (breath == 2 && phase == 8)
            return 2.5;
        if (breath == 3 && phase >= 5 && phase < 9)
            return 1.0;
        return BreathState(frame);
    };
    input = [](int device, int breath, int slot)
    {
        if (slot == SLOT_EXPVOLUME && breath == 4)
            return 0.0;
        // Breaths 5 and 6 have a frequency of 0 and -3. They are stored all the same, with a total
        // time of 0 in place of 60 divided by the frequency.
        if (slot == SLOT_BREATHFREQ && breath == 5)
            return 0.0;
        if (slot == SLOT_BREATHFREQ && breath == 6)
            return -3.0;
        return BreathInput(device, breath, slot);
    };
    // Breath 7, the last one compared, ends on frame 79.
    StartRun(85);
    Stop();

    const auto records = Records();
    ASSERT_GE(records.size(), 4u);
    std::vector<int> breaths;
    for (const auto& record : records)
        breaths.push_back(BreathOf(record, 0));
    EXPECT_EQ(std::vector<int>(breaths.begin(), breaths.begin() + 4), (std::vector<int>{1, 5, 6, 7}));
    // No breathing frequency, no total time.
    EXPECT_DOUBLE_EQ(records[1][COL_TOTTIME], 0.0);
    EXPECT_DOUBLE_EQ(records[2][COL_TOTTIME], 0.0);
    EXPECT_NEAR(records[3][COL_TOTTIME], 60.0 / BreathInput(0, 7, SLOT_BREATHFREQ), 1e-3);
}

// The volume rule of the exercise tests must not apply here: each breath reads a volume of 0 and
// is still stored. The first breath arms in this layout too.
TEST_F(QVXStravoGXTestControllerTest, ACanopyRunStoresEveryBreathAfterTheFirstInItsOwnLayout)
{
    test().SetScriptType(Controller::SCRIPT_CANOPY);
    controller.SetTestRecord(&visit, nullptr);
    // The canopy does not measure expired volume.
    input = [](int device, int breath, int slot)
    { return slot == SLOT_EXPVOLUME ? 0.0 : BreathInput(device, breath, slot); };
    // Breaths 1 to 4 end by frame 49, which gives the four records asked for below.
    StartRun(55);
    Stop();

    EXPECT_EQ(ChannelIDs(), (std::vector<CHANNEL_ID>{CHAN_Time, CHAN_VCO2MLMIN, CHAN_VO2MLMIN, CHAN_RR,
                                                     CHAN_TotTime, CHAN_FETO2, CHAN_FETCO2, CHAN_Flow}));
    const auto records = Records();
    ASSERT_GE(records.size(), 4u);
    for (size_t index = 0; index < records.size(); ++index)
    {
        const int breath = int(index) + 1;
        const std::vector<double>& record = records[index];
        const double frequency = BreathInput(0, breath, SLOT_BREATHFREQ);
        // CHAN_RR takes the breathing frequency, and the flow column takes the flow difference
        // times 60: breath 1 reads 1701 and is stored as 102060.
        const std::vector<double> expected{record[0],
                                           BreathInput(0, breath, SLOT_VCO2MLMIN),
                                           BreathInput(0, breath, SLOT_VO2MLMIN),
                                           frequency,
                                           60.0 / frequency,
                                           BreathInput(0, breath, SLOT_FETO2),
                                           BreathInput(0, breath, SLOT_FETCO2),
                                           BreathInput(0, breath, SLOT_DELFLOW) * 60.0};
        ASSERT_EQ(record.size(), expected.size());
        for (size_t column = 0; column < expected.size(); ++column)
            EXPECT_NEAR(record[column], expected[column], 1e-3) << index << " " << column;
    }
}

TEST_F(QVXStravoGXTestControllerTest, ScriptType3AveragesTheInspiredO2OverTheLastThreeBreaths)
{
    test().SetScriptType(Controller::SCRIPT_AVERAGED_FIO2);
    controller.SetTestRecord(&visit, nullptr);
    // One value per breath. Breath 1 keeps 20.9; breath 2 has only itself, 21.0; breath 3 gives
    // (21.0 + 21.3) / 2 = 21.15; from breath 4 on three values count, so breath 5 drops 21.0 and
    // gives 21.3.
    const double fio2[] = {20.0, 20.9, 21.0, 21.3, 21.1, 21.5};
    // Breaths after the fifth repeat the last value, which keeps the index inside the array
    // however far the run gets.
    input = [&fio2](int device, int breath, int slot)
    { return slot == SLOT_FIO2 ? fio2[std::min(breath, 5)] : BreathInput(device, breath, slot); };
    StartRun(65);
    Stop();

    const auto records = Records();
    ASSERT_GE(records.size(), 5u);
    // Breath 0 arms; the first stored breath is taken as it is and stays out
    // of the mean.
    const double expected[] = {20.9, 21.0, 21.15, (21.0 + 21.3 + 21.1) / 3, (21.5 + 21.3 + 21.1) / 3};
    for (size_t index = 0; index < 5; ++index)
        EXPECT_NEAR(records[index][COL_FIO2], expected[index], 1e-9) << index;
}

TEST_F(QVXStravoGXTestControllerTest, TheHeartRateComesFromTheHeartRateDevice)
{
    // Each device reads its own heart rate, whatever its frame.
    input = [](int device, int breath, int slot)
    {
        return slot == SLOT_HR || slot == SLOT_HRTTL ? 10000.0 * device + 100.0 * slot
                                                     : BreathInput(device, breath, slot);
    };
    // No device gives 0. The main device is read through its HRTTL input, 100 * 11 = 1100, and
    // another device through its HR input, here 20000 + 1000 = 21000.
    const std::pair<int, double> cases[] = {
        {-1, 0.0}, {0, 100.0 * int(SLOT_HRTTL)}, {2, 20000.0 + 100.0 * int(SLOT_HR)}};
    for (const auto& [device, expected] : cases)
    {
        SCOPED_TRACE(device);
        QVXVisit fresh;
        fresh.GetGXTest().GetRawData().AddChannel(CHAN_HR, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
        WaitingWindow screen;
        Controller other(&boss, &screen);
        other.SetPause([](int) { std::this_thread::yield(); });
        other.SetTestRecord(&fresh, nullptr);
        other.SetHeartRateDevice(device);
        ASSERT_TRUE(other.StartThread());
        other.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
        // One stored breath is enough, as the heart rate is the same in each.
        ASSERT_TRUE(screen.WaitForStatus({16, 0}));
        ASSERT_TRUE(other.StopThread());
        const QVXGXSourceData data = other.CopySourceData();
        ASSERT_GE(data.GetTracePointCount(), 1);
        EXPECT_NEAR(data.GetValue(CHAN_HR, 0), expected, 1e-3);
    }
}

// Commands are handled in the order posted, so the three idle ones are dealt with before
// StartRun's start. Ending while idle is silent, and so is 2 during a run; the other misplaced
// commands are each reported once.
TEST_F(QVXStravoGXTestControllerTest, CommandsOutsideTheirStateAreReportedAndTheRunGoesOn)
{
    QVXCapturedReports reports;
    ASSERT_TRUE(controller.StartThread());
    // Idle: 2 means nothing here, 1 ends nothing.
    controller.PostThreadCommand(2, 0);
    controller.PostThreadCommand(Controller::COMMAND_END_TEST, 0);
    controller.PostThreadCommand(7, 0);
    // During the run: a second start is refused, 2 is ignored.
    onFrame = [this](int frame)
    {
        // A refused start must not arm again. If it did, a breath would be missing and the fifth
        // record would not be breath 5.
        if (frame == 20)
            controller.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
        if (frame == 30)
            controller.PostThreadCommand(2, 0);
    };
    StartRun(65);
    Stop();

    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid status: 2.", "Invalid status: 7.", "Invalid status: 4."}));
    EXPECT_EQ(window.Count({84, 0}), 1);
    ASSERT_GE(Records().size(), 5u);
    EXPECT_EQ(BreathOf(Records()[4], 0), 5);
}

TEST_F(QVXStravoGXTestControllerTest, EachDeviceIsConnectedOnceAndTheErgometerOnlyForExercise)
{
    // An index of -1 means that no such device is chosen. One device is unplugged in each case,
    // and the failure to connect it shows which role was tried and how often.
    struct Case
    {
        int scriptType;
        int ergometer, heartRate, bloodPressure, oximeter;
        int unplugged;
        bool connected;
        std::vector<Status> statuses;
    };
    const Case cases[] = {
        // Heart rate and oximeter on one device: connected once, as the oximeter.
        {Controller::SCRIPT_BIKE, -1, 2, -1, 2, 2, false, {{4, 1 << 2}}},
        // Blood pressure and oximeter on one device: once, as the blood pressure.
        {Controller::SCRIPT_BIKE, -1, -1, 3, 3, 3, false, {{4, 1 << 3}}},
        // The ergometer of an exercise test is connected first.
        {Controller::SCRIPT_TREADMILL, 1, 2, -1, -1, 1, false, {{4, 1 << 1}}},
        {Controller::SCRIPT_BIKE, 1, -1, -1, -1, 1, false, {{4, 1 << 1}}},
        // Other script types leave the ergometer alone.
        {1, 1, -1, -1, -1, 1, true, {}},
        {Controller::SCRIPT_CANOPY, 1, -1, -1, -1, 1, true, {}},
        {12, 1, -1, -1, -1, 1, true, {}},
        // Index 0 is the main device: connected first anyway.
        {Controller::SCRIPT_BIKE, 0, 0, -1, 0, 2, true, {}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(&item - cases);
        // Setting the list anew drops the device of the case before. The boss is shared by the
        // cases, so devices 1 to 3 are disconnected too; one still connected would hide whether
        // this case tries it.
        UnpluggedDevices() = {item.unplugged};
        for (int index = 1; index < 4; ++index)
            boss.DisconnectDevice(index);
        QVXVisit fresh;
        fresh.GetGXTest().SetScriptType(item.scriptType);
        RecordingWindow screen;
        Controller other(&boss, &screen);
        other.SetTestRecord(&fresh, nullptr);
        other.SetErgometerDevice(item.ergometer);
        other.SetHeartRateDevice(item.heartRate);
        other.SetBloodPressureDevice(item.bloodPressure);
        other.SetPulseOximeterDevice(item.oximeter);
        EXPECT_EQ(other.ConnectDevices(), item.connected);
        std::vector<Status> statuses;
        for (const auto& [code, parameter] : screen.Of(QVXTestController::MSG_STATUS))
            statuses.emplace_back(int(code), int(parameter));
        // A failure posts code 4 with one bit for the device index, so device 3 gives 8. A second
        // attempt on the same device would show as a second entry.
        EXPECT_EQ(statuses, item.statuses);
    }
}

TEST_F(QVXStravoGXTestControllerTest, TheBreathDetectionModeAndScriptTypeChooseTheChannels)
{
    const std::vector<CHANNEL_ID> all{CHAN_BrState, CHAN_ExpVolume, CHAN_VO2,      CHAN_FETO2,
                                      CHAN_VCO2,    CHAN_FICO2,     CHAN_FETCO2,   CHAN_BreathFreq,
                                      CHAN_InsTime, CHAN_FIO2,      CHAN_VO2MLMIN, CHAN_VCO2MLMIN,
                                      CHAN_DelFlow, CHAN_HR,        CHAN_HRTTL,    CHAN_SPO2Pct};
    struct Case
    {
        int scriptType;
        int16_t mode;
        std::vector<CHANNEL_ID> active;
    };
    const Case cases[] = {
        {Controller::SCRIPT_BIKE, 6, {CHAN_ExpVolume, CHAN_BreathFreq}},
        {Controller::SCRIPT_TREADMILL,
         2,
         {CHAN_BrState, CHAN_ExpVolume, CHAN_VO2, CHAN_FETO2, CHAN_VCO2, CHAN_FICO2, CHAN_FETCO2,
          CHAN_BreathFreq, CHAN_InsTime, CHAN_FIO2}},
        // Script type 3 takes the full list whatever the mode.
        {Controller::SCRIPT_AVERAGED_FIO2,
         6,
         {CHAN_BrState, CHAN_ExpVolume, CHAN_VO2, CHAN_FETO2, CHAN_VCO2, CHAN_FICO2, CHAN_FETCO2,
          CHAN_BreathFreq, CHAN_InsTime, CHAN_FIO2}},
        // With the breath state the cart links to VO2MLMIN.
        {Controller::SCRIPT_CANOPY,
         2,
         {CHAN_FETO2, CHAN_FETCO2, CHAN_BreathFreq, CHAN_VO2MLMIN, CHAN_VCO2MLMIN, CHAN_DelFlow,
          CHAN_BrState}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(&item - cases);
        QVXVisit fresh;
        fresh.GetGXTest().SetScriptType(item.scriptType);
        fresh.GetGXTest().SetBreathDetectMode(item.mode);
        // Heart rate from the main device's HRTTL.
        fresh.GetGXTest().GetRawData().AddChannel(CHAN_HR, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
        RecordingWindow screen;
        Controller other(&boss, &screen);
        other.SetPause([](int) { std::this_thread::yield(); });
        other.SetTestRecord(&fresh, nullptr);
        other.SetHeartRateDevice(0);
        std::vector<CHANNEL_ID> active;
        std::atomic<bool> seen{false};
        std::atomic<int> mode{-1};
        // Looks at the first frame of the run only, while the channels are active; winding up
        // deactivates them. The list is filled on the sampling side and read after StopThread, so
        // it needs no lock.
        onFrame = [&](int)
        {
            if (seen.exchange(true))
                return;
            for (CHANNEL_ID id : all)
                if (boss.GetDevice(0)->IsChannelActive(id))
                    active.push_back(id);
            mode = boss.GetDevSpecInt(0, Controller::SETUP_BREATH_DETECT_MODE);
        };
        // The frame count carries on from the case before, so the wait is for three frames more
        // than now.
        const int from = frames;
        ASSERT_TRUE(other.StartThread());
        other.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
        ASSERT_TRUE(WaitForFrames(from + 3));
        ASSERT_TRUE(other.StopThread());
        // The hook refers to variables of this loop pass, so it is dropped before they go out of
        // scope.
        onFrame = nullptr;
        // The heart rate from device 0 adds HRTTL to each case. For the bike in mode 6 this makes
        // four: expired volume, frequency, HRTTL and the flow difference, which reads as active
        // because the flow linked to the volume uses the same slot.
        std::vector<CHANNEL_ID> expected = item.active;
        expected.push_back(CHAN_HRTTL);
        // The flow, which the volume brings along, shares its input.
        if (std::find(expected.begin(), expected.end(), CHAN_DelFlow) == expected.end())
            expected.push_back(CHAN_DelFlow);
        std::sort(expected.begin(), expected.end());
        std::sort(active.begin(), active.end());
        EXPECT_EQ(active, expected);
        EXPECT_EQ(mode, item.mode);
    }
}

TEST_F(QVXStravoGXTestControllerTest, TheHardwareBikeTakesItsPowerRangeAndIsDrivenFourTimesASecond)
{
    // Device 3 is the bike on the hardware manager, device 1 another device.
    ASSERT_TRUE(boss.ConnectDevice(3));
    // Output 0 is the power output. Devices 3 and 1 get the same range, so that at the end only
    // the hardware type can decide whether a bike takes it over.
    sims.made.at(3)->ConfigureAnalogOutput(0, 0.0, 400.0);
    sims.made.at(1)->ConfigureAnalogOutput(0, 0.0, 400.0);
    input = [](int device, int breath, int slot)
    {
        // The device number is part of the reading: 126 can only come from device 3, while the
        // main device would give 123.
        if (slot == SLOT_WATTS)
            return 123.0 + device;
        if (slot == SLOT_RPM)
            return 61.0;
        return BreathInput(device, breath, slot);
    };
    AddExternalChannels({CHAN_Watts, CHAN_RPM});
    QVXBikeController bike(nullptr, nullptr);
    controller.SetErgometer(&bike);
    controller.SetErgometerDevice(3);
    bike.SetSetpoint(0, 100.0);
    // At 10 ms a frame the ticks come every 25 cycles, 0.25 s apart. Breath 1 ends on frame 19,
    // before the first of them, so its record holds the set-point of 100; later records hold the
    // measured 126.
    StartRun(60);
    Stop();

    EXPECT_DOUBLE_EQ(bike.GetMinimum(0), 0.0);
    EXPECT_DOUBLE_EQ(bike.GetMaximum(0), 400.0);
    // Readings from the bike's device; the set-point to its power output.
    EXPECT_DOUBLE_EQ(bike.GetMeasured(0), 126.0);
    EXPECT_DOUBLE_EQ(bike.GetMeasured(1), 61.0);
    const auto& writes = sims.made.at(3)->outputWrites;
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::make_pair(0, 100.0)), writes.end());
    const auto records = Records();
    ASSERT_GE(records.size(), 3u);
    // Before the first tick (cycle 25) the bike had read nothing.
    EXPECT_DOUBLE_EQ(records[0][0], 100.0);
    EXPECT_DOUBLE_EQ(records.back()[0], 126.0);
    EXPECT_DOUBLE_EQ(records.back()[1], 61.0);

    // On another device, or for a treadmill, the limits stay.
    QVXBikeController other(nullptr, nullptr);
    QVXTreadmillController treadmill(nullptr, nullptr);
    // A bike on a device of another type keeps its maximum of 1000, and a treadmill on the bike's
    // device keeps its 20.
    const std::pair<QVXErgometerController*, int> cases[] = {{&other, 1}, {&treadmill, 3}};
    for (const auto& [ergometer, device] : cases)
    {
        QVXVisit fresh;
        RecordingWindow screen;
        Controller armed(&boss, &screen);
        armed.SetPause([](int) { std::this_thread::yield(); });
        armed.SetTestRecord(&fresh, nullptr);
        armed.SetErgometer(ergometer);
        armed.SetErgometerDevice(device);
        const int from = frames;
        ASSERT_TRUE(armed.StartThread());
        armed.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
        ASSERT_TRUE(WaitForFrames(from + 3));
        ASSERT_TRUE(armed.StopThread());
    }
    EXPECT_DOUBLE_EQ(other.GetMaximum(0), 1000.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMaximum(0), 20.0);
}

// The treadmill object only takes requests; the controller carries them out on its ticks by
// switching the belt and writing the speed to device 1, and gives the readings back to it.
TEST_F(QVXStravoGXTestControllerTest, TheTreadmillBeltFollowsTheRequestsOnTheTicks)
{
    QVXExternalDevice device;
    device.SetID(9);
    QVXTreadmillController treadmill(&device, nullptr);
    input = [](int device, int breath, int slot)
    {
        if (slot == SLOT_SPEED)
            return 5.0;
        if (slot == SLOT_GRADE)
            return 3.0;
        return BreathInput(device, breath, slot);
    };
    AddExternalChannels({CHAN_SpeedKPH, CHAN_Grade});
    controller.SetErgometer(&treadmill);
    controller.SetErgometerDevice(1);
    ASSERT_TRUE(boss.ConnectDevice(1));
    sims.made.at(1)->ConfigureAnalogOutput(1, 0.0, 10.0);
    sims.made.at(1)->ConfigureAnalogOutput(2, 0.0, 10.0);
    ASSERT_TRUE(treadmill.Start());
    treadmill.SetSetpoint(0, 6.0);
    std::atomic<int> stateAt50{-1};
    onFrame = [&](int frame)
    {
        // The stop is requested in the middle of the run. Ending at frame 90 leaves room for the
        // tick at cycle 75 to switch the belt off.
        if (frame == 50)
        {
            stateAt50 = treadmill.GetState();
            treadmill.Stop();
        }
    };
    StartRun(90);
    Stop();

    EXPECT_EQ(stateAt50, QVXErgometerController::StateRunning);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateStopped);
    const auto& switches = sims.made.at(1)->switchWrites;
    // The search for the off write starts at the on write, so a belt output switched off earlier,
    // before it ever ran, does not count.
    const auto on = std::find(switches.begin(), switches.end(), std::make_pair(2, true));
    ASSERT_NE(on, switches.end());
    EXPECT_NE(std::find(on, switches.end(), std::make_pair(2, false)), switches.end());
    const auto& writes = sims.made.at(1)->outputWrites;
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::make_pair(1, 6.0)), writes.end());
    const auto records = Records();
    ASSERT_GE(records.size(), 3u);
    // The third record is breath 3, which ends on frame 39. The tick at cycle 25 has passed by
    // then, so the columns hold readings and not the set-point of 6.0.
    EXPECT_DOUBLE_EQ(records[2][0], 5.0);
    EXPECT_DOUBLE_EQ(records[2][1], 3.0);
}

// No external channels are added here, so the controller has to read speed and grade for the
// ergometer's own sake, not because a record has a column for them.
TEST_F(QVXStravoGXTestControllerTest, TheTreadmillIsReadWhenTheTestKeepsNoSpeedOrGradeColumn)
{
    QVXExternalDevice device;
    device.SetID(9);
    QVXTreadmillController treadmill(&device, nullptr);
    input = [](int device, int breath, int slot)
    {
        if (slot == SLOT_SPEED)
            return 5.0;
        if (slot == SLOT_GRADE)
            return 3.0;
        return BreathInput(device, breath, slot);
    };
    controller.SetErgometer(&treadmill);
    controller.SetErgometerDevice(1);
    ASSERT_TRUE(boss.ConnectDevice(1));
    ASSERT_TRUE(treadmill.Start());
    StartRun(60);
    Stop();

    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(0), 5.0);
    EXPECT_DOUBLE_EQ(treadmill.GetMeasured(1), 3.0);
    EXPECT_EQ(treadmill.GetState(), QVXErgometerController::StateRunning);
}

namespace
{
// A bike whose first power reading takes a while, as a driver's may.
class SlowBike : public QVXBikeController
{
public:
    SlowBike() : QVXBikeController(nullptr, nullptr) {}
    double GetMeasured(int channel) override
    {
        // The exchange lets just the first power reading through to the slow part; later calls go
        // straight to the base class, so the run is held up once.
        if (channel == 0 && !entered.exchange(true))
        {
            inside = true;
            for (int spin = 0; spin < 200000; ++spin)
                std::this_thread::yield();
            inside = false;
        }
        return QVXBikeController::GetMeasured(channel);
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> inside{false};
};
} // namespace

// SetErgometer(nullptr) may return only when the worker has left the ergometer, since the caller
// is free to delete it right away. The slow reading keeps the worker inside long enough for the
// two to meet.
TEST_F(QVXStravoGXTestControllerTest, DroppingTheErgometerWaitsForTheWorkersCallInIt)
{
    auto bike = std::make_unique<SlowBike>();
    controller.SetErgometer(bike.get());
    ASSERT_TRUE(controller.StartThread());
    controller.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
    const auto deadline = std::chrono::steady_clock::now() + WaitingWindow::LIMIT;
    while (!bike->inside)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    // The screen lets go of its ergometer and deletes it.
    controller.SetErgometer(nullptr);
    // Read before the bike is deleted and checked afterwards; the flag is gone with the object.
    const bool stillInside = bike->inside;
    bike.reset();
    EXPECT_FALSE(stillInside);

    // The run goes on without it.
    const int from = frames;
    ASSERT_TRUE(WaitForFrames(from + 30));
    Stop();
    EXPECT_GE(window.Count({16, 0}), 2);
}

TEST_F(QVXStravoGXTestControllerTest, ADriverErgometerStillFillsItsColumnsButNothingIsDriven)
{
    QVXTreadmillController treadmill(nullptr, nullptr);
    treadmill.SetSetpoint(0, 7.5);
    treadmill.SetSetpoint(1, 2.0);
    ASSERT_TRUE(treadmill.Start());
    AddExternalChannels({CHAN_SpeedKPH, CHAN_Grade});
    controller.SetErgometer(&treadmill);
    // Without a hardware device the set-points themselves fill the columns, 7.5 and 2.0 from the
    // first record on.
    controller.SetErgometerDevice(-1);
    StartRun(60);
    Stop();

    const auto records = Records();
    ASSERT_GE(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[0][0], 7.5);
    EXPECT_DOUBLE_EQ(records[0][1], 2.0);
    // All four devices are checked, so a set-point or belt command sent to the wrong one would
    // show as well.
    for (int index = 0; index < 4; ++index)
    {
        // Resets write 0 V; nothing drives a set-point.
        for (const auto& [output, volts] : sims.made.at(index)->outputWrites)
            EXPECT_EQ(volts, 0.0) << index << " " << output;
        const auto& switches = sims.made.at(index)->switchWrites;
        EXPECT_EQ(std::find(switches.begin(), switches.end(), std::make_pair(2, true)), switches.end());
    }
}

// The off time is measured on the wall clock, apart from the steady clock that moves with the
// frames. The switch goes off in frame 12, and 61 s pass at once in frame 14, more than the 60
// allowed, so the flow is zeroed again during breath 1.
TEST_F(QVXStravoGXTestControllerTest, TheBreathAfterAFlowZeroingIsSkipped)
{
    auto wall = std::make_shared<QVXTestWallClock>(std::chrono::system_clock::now());
    QVXSetWallClock(wall);
    boss.GetDevice(0)->GetIOSwitchSettings().SetMaxOfftimes(IOSW_ZeroFlow, {60});
    ASSERT_TRUE(boss.StoreDeviceRegistry(0));
    ASSERT_TRUE(boss.LoadDeviceRegistry(0));
    // In breath 1 the zero switch goes off and stays off for a minute.
    onFrame = [&](int frame)
    {
        if (frame == 12)
            sims.made.at(0)->SetSwitchOutput(0, false);
        if (frame == 14)
            wall->Advance(std::chrono::seconds(61));
    };
    StartRun(55);
    Stop();
    QVXSetWallClock(nullptr);

    // Arming zeroes first, then the run once.
    std::vector<Status> zeroing;
    for (const Status& status : window.Statuses())
        if (status.first == 96)
            zeroing.push_back(status);
    EXPECT_EQ(zeroing, (std::vector<Status>{{96, 32}, {96, 16}, {96, 32}, {96, 16}}));
    const auto records = Records();
    ASSERT_GE(records.size(), 2u);
    // Breath 1 would have been the first one stored. The zeroing falls within it, so the records
    // begin with breath 2 and then go on without a gap.
    EXPECT_EQ(BreathOf(records[0], 0), 2);
    EXPECT_EQ(BreathOf(records[1], 0), 3);
}

TEST_F(QVXStravoGXTestControllerTest, TheTestsFlowOffsetIsTakenPerMinute)
{
    // The offset of 120 is divided by 60 and applied with the sign reversed, which gives the -2.0
    // expected below. It is read in frame 1, while the run has it in force.
    test().SetRawDataValue(120.0F);
    std::atomic<double> postOffset{0.0};
    onFrame = [&](int frame)
    {
        if (frame == 1)
            postOffset = boss.GetChannelPostOffset(CHAN_Flow, 0.0);
    };
    StartRun(5);
    Stop();
    EXPECT_DOUBLE_EQ(postOffset.load(), -2.0);
}

TEST_F(QVXStravoGXTestControllerTest, DeletingTheControllerDuringARunStopsItsThreadFirst)
{
    QVXVisit fresh;
    fresh.GetGXTest().GetRawData().AddChannel(CHAN_HR, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
    auto other = std::make_unique<Controller>(&boss, &window);
    other->SetPause([](int) { std::this_thread::yield(); });
    other->SetTestRecord(&fresh, nullptr);
    ASSERT_TRUE(other->StartThread());
    other->PostThreadCommand(Controller::COMMAND_START_TEST, 0);
    ASSERT_TRUE(window.WaitForStatus({16, 0}, 2));
    // The destructor has to end the run by itself, as no stop is asked for here. The visit was
    // declared before the controller and outlives it, so its record can be read afterwards.
    other.reset();
    const int16_t stored = fresh.GetGXTest().GetRawData().GetTracePointCount();
    EXPECT_GE(stored, 2);
    EXPECT_FALSE(boss.IsSampling());
    EXPECT_EQ(boss.GetActiveChannelTotal(), 0);
    // Nothing appends any more.
    EXPECT_EQ(fresh.GetGXTest().GetRawData().GetTracePointCount(), stored);
}

TEST_F(QVXStravoGXTestControllerTest, ASilentAnalyzerEndsTheRunAndTheThreadWaitsForTheNextStart)
{
    QVXSimConfig silent = CartConfig();
    // Frames 0 to 34 are made and then no more. Breaths 1 and 2 end on frames 19 and 29, breath 3
    // would end on frame 39, so two records are stored.
    silent.autoFrameLimit = 35;
    QVXSimIOManScope quiet({SIM_IOMAN}, silent);
    QVXVKTRBoss quietBoss(MakeCartDevice);
    ASSERT_TRUE(quietBoss.ConnectDevice(quietBoss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1))));
    std::atomic<int> made{0};
    quiet.made.at(0)->SetGenerator(
        [&made](int frame, int slot)
        {
            // This generator does not touch the clock. The test moves time on itself, and only
            // after the last frame, so the controller cannot take the analyzer for silent too
            // early.
            if (slot == 0)
                made = frame + 1;
            return slot == SLOT_BRSTATE ? BreathState(frame) : 100.0 * slot + 1.0;
        });
    QVXVisit fresh;
    WaitingWindow screen;
    Controller silentController(&quietBoss, &screen);
    silentController.SetPause([](int) { std::this_thread::yield(); });
    // The clock runs fast here: the stop must not give up before the worker
    // has seen it.
    silentController.SetStopTimeoutMs(24 * 3600 * 1000);
    silentController.SetTestRecord(&fresh, nullptr);
    ASSERT_TRUE(silentController.StartThread());
    silentController.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
    const auto deadline = std::chrono::steady_clock::now() + WaitingWindow::LIMIT;
    // Time runs on only once the analyzer has fallen silent.
    while (made < silent.autoFrameLimit)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    while (screen.Count({14, 0}) == 0)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        clock->Advance(std::chrono::milliseconds(500));
        std::this_thread::yield();
    }
    // Losing the analyzer ends the run but not the thread, which still accepts a start.
    EXPECT_EQ(silentController.GetThreadState(), QVXTestController::THREAD_RUNNING);
    ASSERT_TRUE(silentController.StopThread());

    const std::vector<Status> statuses = screen.Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2].first, 24);
    EXPECT_EQ(statuses.back(), Status(14, 0));
    // Breaths 1 and 2 were stored before the analyzer fell silent.
    EXPECT_EQ(fresh.GetGXTest().GetRawData().GetTracePointCount(), 2);
    EXPECT_FALSE(quietBoss.IsSampling());
}

// With the wall clock standing still the pump's 30 s never pass, so the wait can end only through
// the command or the stop. Both ways must leave no sampling, no active channels and an untouched
// record.
TEST_F(QVXStravoGXTestControllerTest, AnEndOrAStopDuringTheWarmUpEndsTheRunBeforeAnythingIsAcquired)
{
    auto wall = std::make_shared<QVXTestWallClock>(std::chrono::system_clock::now());
    QVXSetWallClock(wall);
    // The sample pump needs half a minute once on; the wall clock stands.
    boss.GetDevice(0)->GetIOSwitchSettings().SetMinRuntimes(IOSW_GXVacuum, {30});
    ASSERT_TRUE(boss.StoreDeviceRegistry(0));
    ASSERT_TRUE(boss.LoadDeviceRegistry(0));
    for (const bool stop : {false, true})
    {
        QVXVisit fresh;
        WaitingWindow screen;
        Controller waiting(&boss, &screen);
        std::atomic<bool> ended{false};
        std::atomic<bool> idleAfterEnd{false};
        waiting.SetPause(
            [&](int milliseconds)
            {
                // The idle loop is recognized by the length of its pause. Such pauses count only
                // once the end command is being sent, so those before the start are not mistaken
                // for the return.
                if (ended && milliseconds == Controller::IDLE_POLL_MS)
                    idleAfterEnd = true;
                std::this_thread::yield();
            });
        waiting.SetTestRecord(&fresh, nullptr);
        const int starts = sims.made.at(0)->startCount;
        ASSERT_TRUE(waiting.StartThread());
        waiting.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
        // The message shows that the controller is waiting for the switch; an end sent before that
        // could be handled outside the warm-up.
        ASSERT_TRUE(screen.WaitFor([&] { return !screen.Of(Controller::MSG_SWITCH_WAIT).empty(); }));
        if (stop)
            ASSERT_TRUE(waiting.StopThread());
        else
        {
            ended = true;
            waiting.PostThreadCommand(Controller::COMMAND_END_TEST, 0);
            // Back in the idle loop, waiting for the next start.
            const auto deadline = std::chrono::steady_clock::now() + WaitingWindow::LIMIT;
            while (!idleAfterEnd)
            {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline);
                std::this_thread::yield();
            }
            EXPECT_EQ(waiting.GetThreadState(), QVXTestController::THREAD_RUNNING);
        }
        for (const Status& status : screen.Statuses())
            EXPECT_NE(status.first, Controller::STATUS_ACQUISITION_BEGINS) << stop;
        EXPECT_EQ(sims.made.at(0)->startCount, starts) << stop;
        // Not even the standard channels may have been added, since a run that never acquires
        // leaves the channel table as it was.
        EXPECT_EQ(fresh.GetGXTest().GetRawData().GetChannelCount(), 0) << stop;
        EXPECT_EQ(fresh.GetGXTest().GetRawData().GetTracePointCount(), 0) << stop;
        EXPECT_FALSE(boss.IsSampling());
        EXPECT_EQ(boss.GetActiveChannelTotal(), 0) << stop;
        // In the pass with a stop this is the second call; stopping a thread that has already
        // ended succeeds too.
        ASSERT_TRUE(waiting.StopThread());
    }
    QVXSetWallClock(nullptr);
}

TEST_F(QVXStravoGXTestControllerTest, ARecordTheSourceDataRefusesIsNotReportedAsStored)
{
    QVXCapturedReports reports;
    // The screen adds a channel during the run: the records no longer fit.
    onFrame = [&](int frame)
    {
        if (frame == 55)
        {
            // The worker appends to the same source data, so the channel is added under the
            // controller's lock.
            std::lock_guard<std::mutex> lock(controller.SourceDataMutex());
            test().GetRawData().AddChannel(CHAN_SPO2Pct, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
        }
    };
    StartRun(125);
    Stop();
    const int16_t stored = test().GetRawData().GetTracePointCount();
    // Breath 4 ends on frame 49, shortly before the channel is added in frame 55. Whether its
    // record still gets in depends on how far the worker is, so three and four are both right.
    EXPECT_GE(stored, 3);
    EXPECT_LE(stored, 4);
    // The status stands for a record that was stored. The breaths after the change are refused and
    // must show in the reports instead.
    EXPECT_EQ(window.Count({Controller::STATUS_BREATH_STORED, 0}), int(stored));
    EXPECT_FALSE(reports.Messages().empty());
}

TEST_F(QVXStravoGXTestControllerTest, ASourceDataWithNoRoomForTheStandardChannelsRefusesTheRun)
{
    QVXCapturedReports reports;
    QVXGXSourceData& data = test().GetRawData();
    // Fills the table until AddChannel refuses with a negative result, so that none of the
    // standard channels fits.
    while (data.AddChannel(CHAN_Volume, 1000, true, QVXSourceData::SAMPLE_WIDTH_32) >= 0)
    {
    }
    const int16_t channels = data.GetChannelCount();
    ASSERT_TRUE(controller.StartThread());
    controller.PostThreadCommand(Controller::COMMAND_START_TEST, 0);
    ASSERT_TRUE(window.WaitForStatus({Controller::STATUS_DATA_FAILED, 0}));
    Stop();
    for (const Status& status : window.Statuses())
        EXPECT_NE(status.first, Controller::STATUS_ACQUISITION_BEGINS);
    // The refusal leaves the channel table as it was, with no standard channels added in part, and
    // the run ends before sampling begins.
    EXPECT_EQ(data.GetChannelCount(), channels);
    EXPECT_EQ(data.GetTracePointCount(), 0);
    const auto messages = reports.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& message)
                            { return message.find("no room") != std::string::npos; }));
    EXPECT_FALSE(boss.IsSampling());
}
