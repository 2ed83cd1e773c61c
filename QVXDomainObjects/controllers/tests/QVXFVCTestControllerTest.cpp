/*
 * Drives the FVC controller against a simulated device that plays closed-form breathing
 * manoeuvres, and checks the statuses, samples, traces and calculated values that come out. A
 * generator turns a frame number into a flow and a volume, the controller samples it through the
 * boss, and the screen answers the records it is shown with go on, stop, restart or discard. On a
 * stop the controller evaluates what it collected and fills the effort. Arming with
 * ConfigureHardware comes before an acquisition, which runs either in the calling thread or on the
 * controller's worker thread. The effort check mode and the steady clock are set through static or
 * free functions, so they outlast a test unless they are put back.
 */
#include "QVXFVCTestController.h"

#include "QVXBlobData.h"
#include "QVXCalibrationRecord.h"
#include "QVXCapturedReports.h"
#include "QVXControllerTestRig.h"
#include "QVXFVCEffort.h"
#include "QVXFVLExpiratorySourceData.h"
#include "QVXFVCTestEfforts.h"
#include "QVXSyntheticManoeuvres.h"

#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <numbers>

using namespace controllertests;
using namespace synthetic;
using F = QVXFVCEffort;

namespace
{
// A whole manoeuvre in closed form: flow and volume at a time.
using Manoeuvre = std::function<TracePoint(double time)>;

// Works with any shape that has VolumeAt and FlowAt. The shape gets the time unchanged, so its own
// start time has to be on the same clock as the caller's.
template <typename Shape> TracePoint At(const Shape& shape, double time)
{
    return {time, shape.VolumeAt(time), shape.FlowAt(time)};
}

// Three tidal breaths from 3.9 L, a full inspiration down to 1.0 L, a
// short hold, the healthy adult's forced expiration and the forced
// inspiration after it, then no flow.
struct FullManoeuvre
{
    TidalBreathing tidal = NormalTidalBreathing(); // 0 .. 9 s
    // The flow is a half sine of 2.0 s, whose volume is peak * 2 * 2.0 / pi. A peak of 2.9 * pi /
    // 4 thus moves 2.9 L, from 3.9 L down to 1.0 L at 11.0 s, and the hold fills the time up to
    // 11.5 s.
    ForcedInspiration deepBreath{9.0, 11.5, 3.9, 2.0, 2.9 * std::numbers::pi / 4.0};
    ForcedExpiration expiration = []
    {
        ForcedExpiration shape = NormalExpiration();
        shape.startTime = 11.5;
        shape.peakTime = 11.6;
        shape.endTime = 19.5;
        shape.startVolume = 1.0;
        return shape;
    }();
    // Starts from the volume at which the expiration ends, so the curve has no step at 19.5 s. It
    // reads the expiration member, which must therefore stay declared before it. The inspiration
    // itself is over at 21.5 s, and the later end time only extends the stretch without flow.
    ForcedInspiration inspiration{19.5, 40.0, expiration.VolumeAt(19.5), 2.0, 3.6};

    // The phases are tested in time order and each one excludes its end time, so a boundary such
    // as 11.5 s already belongs to the next phase. From 19.5 s on there is no upper limit.
    TracePoint operator()(double time) const
    {
        if (time < tidal.EndTime())
            return At(tidal, time);
        if (time < expiration.startTime)
            return At(deepBreath, time);
        if (time < expiration.endTime)
            return At(expiration, time);
        return At(inspiration, time);
    }
};

// No breathing at all.
TracePoint Still(double time)
{
    return {time, 2.5, 0.0};
}

// The members are built in the order of declaration: the simulated I/O manager scope has to exist
// before the boss attaches its device in the constructor, and it is destroyed after the boss.
class QVXFVCTestControllerTest : public ::testing::Test
{
protected:
    QVXFVCTestControllerTest()
    {
        // The mode is static, so it is set here whatever ran before. Tests that need the strict
        // check switch it themselves.
        QVXFVCTestController::SetRelaxedEffortCheck(true);
        boss.ConnectDevice(boss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
    }
    ~QVXFVCTestControllerTest() override
    {
        // An ASSERT that fails returns from the test at once, which can leave the strict mode or a
        // test clock in place. Resetting them here covers that path too.
        QVXFVCTestController::SetRelaxedEffortCheck(true);
        QVXSetSteadyClock(nullptr);
    }

    // The device plays the manoeuvre: the controller's sample at time t
    // (its first two reads at 0) carries the manoeuvre at t.
    void Play(const Manoeuvre& manoeuvre)
    {
        sims.made.at(0)->SetGenerator(
            [manoeuvre](int frame, int slot)
            {
                // Frames 0 and 1 both give time 0, then each frame adds 0.01 s: frame 1001 plays
                // the manoeuvre at 10.00 s. Without the lower bound frame 0 would ask for a
                // negative time.
                const TracePoint point = manoeuvre(std::max(frame - 1, 0) * 0.01);
                // Slot 0 carries the flow and any other slot the volume, while a TracePoint lists
                // the volume first.
                return slot == 0 ? point.flow : point.volume;
            });
    }
    // The screen stops the test at the first sample at or after the time.
    void StopAt(double seconds, int answer = QVXTestInterface::SAMPLE_STOP)
    {
        // Element 1 of the record is the time. The small tolerance keeps a sample whose time was
        // rounded just below the limit from being passed over, which would stop the test one shown
        // sample late.
        screen.answer = [seconds, answer](const std::vector<double>& record)
        { return record[1] >= seconds - 1e-9 ? answer : QVXTestInterface::SAMPLE_GO_ON; };
    }

    QVXFreshSettings settings;
    QVXSimIOManScope sims{{SIM_IOMAN}, FlowVolumeConfig()};
    QVXVKTRBoss boss{MakeTestDevice};
    RecordingInterface screen;
};

// Copies the channel, and gives an empty vector when the trace does not have it. Callers check for
// that before they use front or back.
std::vector<double> Channel(const QVXSourceData& trace, CHANNEL_ID channel)
{
    const std::vector<double>* values = trace.GetChannelData(channel);
    return values != nullptr ? *values : std::vector<double>();
}
} // namespace

TEST_F(QVXFVCTestControllerTest, ArmingActivatesFlowAndVolumeAndListsTheRecord)
{
    QVXFVCTestController controller(&boss, &screen);
    EXPECT_EQ(screen.GetChannelList(), (std::vector<CHANNEL_ID>{CHAN_Volume, CHAN_Time, CHAN_Flow}));
    EXPECT_FALSE(controller.IsStrictEffortCheck());
    ASSERT_TRUE(controller.ConfigureHardware(false));
    // Two channels are active although three are listed, because the time is not sampled from the
    // device. The 100 Hz checked next is what the 0.01 s per frame in the generators relies on.
    EXPECT_EQ(boss.GetActiveChannelTotal(), 2);
    EXPECT_EQ(boss.GetSampleFrequency(), 100);
    EXPECT_EQ(boss.GetDevSpecInt(0, QVXTestController::SETUP_HUMAN_MODE), 1);

    // The index goes into the set before the second boss attaches its device, so that arming is
    // refused with status (4, 1). The set is emptied again below.
    UnpluggedDevices().insert(0);
    QVXVKTRBoss unplugged(MakeTestDevice);
    unplugged.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1));
    RecordingInterface otherScreen;
    QVXFVCTestController notConnected(&unplugged, &otherScreen);
    EXPECT_FALSE(notConnected.ConfigureHardware(false));
    EXPECT_EQ(otherScreen.Statuses(), (std::vector<std::pair<int, int>>{{4, 1}}));
    UnpluggedDevices().clear();

    // The FVC test needs the pneumotach calibrated today.
    EXPECT_FALSE(controller.CheckCalibration(QVXCalibrationRecord()));
    // A record without any calibration time gives (6, 1), which differs from the (5, 1) that a
    // calibration from the day before gives.
    EXPECT_EQ(screen.Statuses().back(), std::make_pair(6, 1));
}

TEST_F(QVXFVCTestControllerTest, AForcedManoeuvreFillsTheThreeTracesAsTheSamplesGiveThem)
{
    const FullManoeuvre manoeuvre;
    Play(manoeuvre);
    // Half a second after the forced inspiration has ended at 21.5 s, so the whole manoeuvre is
    // sampled.
    StopAt(22.0);
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    QVXFVCEffort effort;
    ASSERT_TRUE(controller.Acquire(&effort));
    EXPECT_FALSE(boss.IsSampling());

    const std::vector<std::pair<int, int>> statuses = screen.Statuses();
    // Guards the index size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), std::make_pair(1, 0));
    EXPECT_EQ(statuses[statuses.size() - 2], std::make_pair(7, 0));
    EXPECT_EQ(statuses.back(), std::make_pair(9, 0));
    // One new breath per inspiratory segment: the three tidal breaths, the
    // deep breath and the forced inspiration.
    EXPECT_EQ(screen.Count(3, 0), 5);
    // The screen sees the first sample and then every second one:
    // (volume, time, flow).
    ASSERT_GT(screen.samples.size(), 1000u);
    // The shown samples are 0.02 s apart starting at 0, so index 1000 is the one at 20.0 s, in the
    // middle of the forced inspiration.
    const std::vector<double>& record = screen.samples[1000];
    EXPECT_NEAR(record[1], 20.0, 1e-9);
    EXPECT_NEAR(record[0], manoeuvre(20.0).volume, 1e-6);
    EXPECT_NEAR(record[2], manoeuvre(20.0).flow, 1e-6);

    // The expiration from the lowest point of the deep breath to the highest
    // volume, which takes the time at which the inspiration was detected.
    const QVXFVLExpiratorySourceData& expiration = effort.GetFVLExpiratorySourceData();
    const std::vector<double> volumes = Channel(expiration, CHAN_Volume);
    const std::vector<double> times = Channel(expiration, CHAN_Time);
    // Every sample of the blast, then a point per 0.01 L of the tail.
    ASSERT_GT(volumes.size(), 100u);
    EXPECT_EQ(expiration.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    // The volume reaches 1.0 L at 11.0 s and stays there through the hold. The trace begins at the
    // first of these equal lowest points and not at the start of the blast at 11.5 s.
    EXPECT_NEAR(times.front(), 11.0, 1e-9);
    EXPECT_NEAR(volumes.front(), 1.0, 1e-6);
    EXPECT_NEAR(volumes.back(), *std::max_element(volumes.begin(), volumes.end()), 1e-12);
    EXPECT_NEAR(volumes.back(), manoeuvre.expiration.VolumeAt(19.5), 1e-5);
    // Repeats the detection rule: the inspiration counts as detected at the first sample more than
    // 0.05 L below the highest volume. The volume has fallen by about 0.048 L at 19.63 s and 0.055
    // L at 19.64 s, so the last point is expected at 19.64 s.
    double detected = 19.5;
    while (manoeuvre(detected).volume >= volumes.back() - 0.05 - 1e-9)
        detected += 0.01;
    EXPECT_NEAR(times.back(), detected, 1e-6);

    // The forced inspiration, and the tidal trace of every earlier segment.
    const std::vector<double> inspired = Channel(effort.GetFVLInspiratorySourceData(), CHAN_Volume);
    ASSERT_FALSE(inspired.empty());
    // The half sine with a peak of 3.6 L/s over 2 s moves 3.6 * 4 / pi = 4.5837 L. Volume falls
    // while breathing in, hence front minus back.
    EXPECT_NEAR(inspired.front() - inspired.back(), 4.5837, 0.02);
    const std::vector<double> tidal = Channel(effort.GetFVLTidalSourceData(), CHAN_Volume);
    ASSERT_FALSE(tidal.empty());
    // The highest point is a tidal breath of 0.6 L on top of 3.9 L. The lowest is 1.0 L because
    // the deep breath belongs to this trace as well.
    EXPECT_NEAR(*std::max_element(tidal.begin(), tidal.end()), 3.9 + 0.6, 1e-3);
    EXPECT_NEAR(*std::min_element(tidal.begin(), tidal.end()), 1.0, 1e-3);
    EXPECT_EQ(effort.GetFVLTidalSourceData().GetChannelCount(), 2);

    // Calculated, it gives what the expiration sampled directly gives.
    QVXFVCEffort direct = fvctests::EffortOf(KeepVolumeSteps(Sample(manoeuvre.expiration, 100.0)));
    fvctests::PatientVisit patient(1980);
    effort.Calculate(&patient.visit);
    direct.Calculate(&patient.visit);
    for (int variable : {F::FVC, F::FEV1, F::PEF, F::FEV05})
        EXPECT_NEAR(effort.GetVariable(variable), direct.GetVariable(variable), 1e-4) << variable;
    // The fixed figures catch a mistake that both efforts would share, which the comparison with
    // the direct effort cannot show. Time zero has to fall between the start of the blast at 11.5
    // s and its peak at 11.6 s.
    EXPECT_NEAR(effort.GetVariable(F::FVC), 4.7025, 1e-3);
    EXPECT_NEAR(FVCTimeZero(effort), FVCTimeZero(direct), 1e-6);
    EXPECT_NEAR(FVCTimeZero(effort), 11.5775, 0.01);
}

TEST_F(QVXFVCTestControllerTest, StoppingDuringTheFirstInspirationIsAnInvalidEffort)
{
    Play(Still);
    StopAt(1.0);
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    QVXFVCEffort effort;
    // Acquire returns true although the effort is invalid: the result tells that the acquisition
    // ran to its end, and the last status, (8, 1) here instead of (9, 0), tells how the effort was
    // judged.
    EXPECT_TRUE(controller.Acquire(&effort));
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {7, 0}, {8, 1}}));
    EXPECT_EQ(effort.GetFVLExpiratorySourceData().GetTracePointCount(), 0);
}

TEST_F(QVXFVCTestControllerTest, TheEndOfTestNeedsTheAgesTimeAndAPlateau)
{
    // The expected value is the number of (2, 11) statuses that come before the first (2, 7)
    // status.
    struct Case
    {
        int birthYear; // seen in 2024
        ForcedExpiration shape;
        int secondsBeforeEndOfTest; // -1: never
    };
    ForcedExpiration slowTail = NoPlateauExpiration();
    // Keeps the slow expiration going for 9 s after its peak, so that it passes the 6 s and only
    // the missing plateau can hold back the end of test.
    slowTail.endTime = slowTail.peakTime + 9.0;
    const Case cases[] = {
        {2014, NormalExpiration(), 4}, // 10 years: 3 s, but the plateau needs 4 s
        {2013, NormalExpiration(), 6}, // 11 years: 6 s
        {1979, slowTail, -1},          // still rising 0.04 L a second and more
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.birthYear);
        RecordingInterface caseScreen;
        const ForcedExpiration shape = test.shape;
        // One simulated device serves all cases and its frame counter is not assumed to start at
        // 0, so each case counts its manoeuvre time from the frame reached so far.
        const int firstFrame = sims.made.at(0)->GetFrameNumber();
        sims.made.at(0)->SetGenerator(
            [shape, firstFrame](int frame, int slot)
            {
                // Begins one second before the blast. With firstFrame at 900, frame 901 plays
                // startTime - 1.0 and frame 1001 plays startTime itself.
                const double time = shape.startTime - 1.0 + std::max(frame - firstFrame - 1, 0) * 0.01;
                return slot == 0 ? shape.FlowAt(time) : shape.VolumeAt(time);
            });
        // The blast begins at sample time 1.0 s because of that lead, so this is the sample time
        // at which the shape ends.
        const double stopAt = shape.endTime - shape.startTime + 1.0;
        caseScreen.answer = [stopAt](const std::vector<double>& record)
        { return record[1] >= stopAt ? QVXTestInterface::SAMPLE_STOP : QVXTestInterface::SAMPLE_GO_ON; };
        fvctests::PatientVisit patient(test.birthYear);
        QVXFVCTestController controller(&boss, &caseScreen);
        // The controller gets a pointer to the visit, from which the age is taken. The patient is
        // declared before the controller and so outlives it.
        controller.SetVisit(&patient.visit);
        ASSERT_TRUE(controller.ConfigureHardware(false));
        QVXFVCEffort effort;
        ASSERT_TRUE(controller.Acquire(&effort));
        int seconds = 0;
        // Stays -1 when the end of test is not reported, which matches the value for never in the
        // table. It also reveals a second report in the loop below.
        int endOfTest = -1;
        for (const auto& status : caseScreen.Statuses())
        {
            if (status == std::make_pair(2, 11))
                ++seconds;
            if (status == std::make_pair(2, 7))
            {
                EXPECT_EQ(endOfTest, -1) << "reported twice";
                endOfTest = seconds;
            }
        }
        EXPECT_EQ(endOfTest, test.secondsBeforeEndOfTest);
        EXPECT_EQ(caseScreen.Count(2, 8), 1);
    }
}

// An effort left running stops where its traces could no longer store the
// time (16-bit samples of 1/200 s: 163.8 s), well before the sample limit,
// and is filed whole, with a status that says why it stopped; its traces
// store and read back without a clamped value.
TEST_F(QVXFVCTestControllerTest, AnEffortLeftRunningStopsAtTheLongestTimeItsTracesStore)
{
    TidalBreathing tidal;
    // 100 breaths of 4 s cover 400 s, far more than the 150 s that are used, so the breathing does
    // not run out before the slow expiration.
    tidal.amplitudes.assign(100, 0.5);
    tidal.period = 4.0;
    // Tidal breathing, then a slow expiration that goes on past the limit.
    const double slowFrom = 150.0;
    Play(
        [tidal, slowFrom](double time)
        {
            if (time < slowFrom)
                return At(tidal, time);
            // Continues from the tidal volume at 150 s, so there is no jump. The volume then rises
            // by 0.3 L each second, in step with the constant flow of 0.3 L/s, and gains about
            // 4.15 L by 163.83 s.
            return TracePoint{time, tidal.VolumeAt(slowFrom) + 0.3 * (time - slowFrom), 0.3};
        });
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    QVXFVCEffort effort;
    QVXCapturedReports reports;
    // The screen has been given no stopping answer, so the controller has to end the acquisition
    // by itself.
    ASSERT_TRUE(controller.Acquire(&effort));
    EXPECT_FALSE(boss.IsSampling());
    // Why it stopped comes before the effort's own end, evaluation and all.
    const std::vector<std::pair<int, int>> statuses = screen.Statuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ((std::vector<std::pair<int, int>>(statuses.end() - 3, statuses.end())),
              (std::vector<std::pair<int, int>>{{QVXTestController::STATUS_LONGEST_EFFORT, 163},
                                                {QVXFVCTestController::STATUS_EVALUATING, 0},
                                                {QVXTestController::STATUS_EFFORT_COMPLETE, 0}}));
    // The largest 16-bit value, 32767, divided by 200 is 163.835 s, so the last sample on the 0.01
    // s grid that fits is 163.83 s. The screen sees only every second sample and may end at 163.82
    // s, which the tolerance allows.
    EXPECT_NEAR(screen.samples.back()[1], 163.83, 0.011);

    // The slow expiration is the forced one, up to the last sample.
    const std::vector<double> times = Channel(effort.GetFVLExpiratorySourceData(), CHAN_Time);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.back(), 163.83, 1e-9);
    for (const QVXSourceData* trace :
         {static_cast<const QVXSourceData*>(&effort.GetFVLExpiratorySourceData()),
          static_cast<const QVXSourceData*>(&effort.GetFVLInspiratorySourceData())})
    {
        QVXBlobData blob;
        ASSERT_TRUE(trace->ToBlob(blob));
        // The same type reads back both traces, as only the load state and the time channel are
        // compared.
        QVXFVLExpiratorySourceData read;
        read.FromBlob(blob);
        ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        const std::vector<double> stored = Channel(*trace, CHAN_Time);
        const std::vector<double> readBack = Channel(read, CHAN_Time);
        ASSERT_EQ(readBack.size(), stored.size());
        // The stored times have a step of 1/200 s = 0.005 s, so a value read back may be off by up
        // to one step. A clamped time would be off by more once it lay beyond the limit.
        for (size_t point = 0; point < stored.size(); ++point)
            EXPECT_NEAR(readBack[point], stored[point], 0.0051) << point;
    }
    // The streamed text is evaluated only when the expectation fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

TEST_F(QVXFVCTestControllerTest, RestartingClearsTheSegmentsAndSamplesAgain)
{
    const FullManoeuvre manoeuvre;
    Play(manoeuvre);
    bool restarted = false;
    // The first pass asks for a restart at 5.0 s. The flag then makes the second pass stop at the
    // same time, as otherwise the test would restart again and again.
    screen.answer = [&restarted](const std::vector<double>& record)
    {
        if (!restarted && record[1] >= 5.0)
        {
            restarted = true;
            return QVXTestInterface::SAMPLE_RESTART;
        }
        return restarted && record[1] >= 5.0 ? QVXTestInterface::SAMPLE_STOP : QVXTestInterface::SAMPLE_GO_ON;
    };
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    QVXFVCEffort effort;
    ASSERT_TRUE(controller.Acquire(&effort));
    // The device is started twice, but the statuses (1, 0) and (7, 0) come once: a restart is
    // neither announced as a new test nor evaluated.
    EXPECT_EQ(sims.made.at(0)->startCount, 2);
    EXPECT_EQ(screen.Count(1, 0), 1);
    EXPECT_EQ(screen.Count(7, 0), 1);
    // Sample times start again from 0.
    bool wentBack = false;
    for (size_t index = 1; index < screen.samples.size(); ++index)
        wentBack = wentBack || screen.samples[index][1] < screen.samples[index - 1][1];
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(screen.Statuses().back(), std::make_pair(9, 0));
}

TEST_F(QVXFVCTestControllerTest, TheStrictCheckAsksForBreathingBeforeTheForcedLoop)
{
    const FullManoeuvre full;
    // From the hold before the blast: the forced loop and nothing else.
    const Manoeuvre loopOnly = [full](double time)
    {
        // Shifts the manoeuvre by 11.0 s: the blast starts at 0.5 s and the inspiration runs from
        // 8.5 s to 10.5 s. The time is then set back to the shifted clock, as the point still
        // carries the time of the full manoeuvre.
        TracePoint point = full(time + 11.0);
        point.time = time;
        return point;
    };
    // The loop first, then tidal breaths from where the inspiration ended.
    TidalBreathing after = NormalTidalBreathing();
    after.startTime = 11.0;
    // 22.0 s in the full manoeuvre is 11.0 s in the shifted one, so the tidal breaths continue at
    // the volume where the loop ended.
    after.baseVolume = full.inspiration.VolumeAt(22.0);
    const Manoeuvre loopThenTidal = [loopOnly, after](double time)
    { return time < after.startTime ? loopOnly(time) : At(after, time); };
    struct Case
    {
        const char* name;
        Manoeuvre manoeuvre;
        double stopAt;
        bool relaxed;
        // Strict mode tells two failures apart: (8, 2) when there is no tidal breathing and (8, 5)
        // when it comes only after the loop. Relaxed mode accepts both with (9, 0).
        std::pair<int, int> last;
    };
    const Case cases[] = {
        {"whole manoeuvre, strict", FullManoeuvre(), 22.0, false, {9, 0}},
        {"loop only, strict", loopOnly, 11.0, false, {8, 2}},
        {"loop only, relaxed", loopOnly, 11.0, true, {9, 0}},
        {"loop then tidal, strict", loopThenTidal, 19.5, false, {8, 5}},
        {"loop then tidal, relaxed", loopThenTidal, 19.5, true, {9, 0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Set before the controller of the case is made, which must then report the opposite value
        // as its strict mode.
        QVXFVCTestController::SetRelaxedEffortCheck(test.relaxed);
        RecordingInterface caseScreen;
        const int firstFrame = sims.made.at(0)->GetFrameNumber();
        sims.made.at(0)->SetGenerator(
            [manoeuvre = test.manoeuvre, firstFrame](int frame, int slot)
            {
                const TracePoint point = manoeuvre(std::max(frame - firstFrame - 1, 0) * 0.01);
                return slot == 0 ? point.flow : point.volume;
            });
        caseScreen.answer = [stopAt = test.stopAt](const std::vector<double>& record) {
            return record[1] >= stopAt - 1e-9 ? QVXTestInterface::SAMPLE_STOP
                                              : QVXTestInterface::SAMPLE_GO_ON;
        };
        QVXFVCTestController controller(&boss, &caseScreen);
        EXPECT_EQ(controller.IsStrictEffortCheck(), !test.relaxed);
        ASSERT_TRUE(controller.ConfigureHardware(false));
        QVXFVCEffort effort;
        ASSERT_TRUE(controller.Acquire(&effort));
        EXPECT_EQ(caseScreen.Statuses().back(), test.last);
    }
}

TEST_F(QVXFVCTestControllerTest, DiscardingEndsWithoutAnEffort)
{
    Play(FullManoeuvre());
    // The discard comes only after the whole manoeuvre was sampled, so the data for a full effort
    // was there and still has to be dropped without an evaluation.
    StopAt(22.0, QVXTestInterface::SAMPLE_DISCARD);
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    QVXFVCEffort effort;
    EXPECT_TRUE(controller.Acquire(&effort));
    EXPECT_FALSE(screen.Has(7));
    EXPECT_FALSE(screen.Has(9));
    EXPECT_EQ(effort.GetFVLExpiratorySourceData().GetTracePointCount(), 0);
}

TEST_F(QVXFVCTestControllerTest, SilenceEndsTheAcquisitionWithWhatWasCollected)
{
    // With a clock that moves only on Advance, the silence is measured in test time and the test
    // does not have to wait for a real timeout.
    auto clock = std::make_shared<QVXTestSteadyClock>();
    QVXSetSteadyClock(clock);
    struct Case
    {
        int frames;
        bool acquired;
        bool effort;
    };
    // Silent from the start, and after the forced inspiration.
    for (const Case& test : {Case{1, false, false}, Case{2150, true, true}})
    {
        SCOPED_TRACE(test.frames);
        QVXSimConfig config = FlowVolumeConfig();
        config.autoFrameLimit = test.frames;
        // Needs to exist before the boss below attaches its device, so that the I/O manager is
        // made with the frame limit and appears in this scope's list.
        QVXSimIOManScope limited({SIM_IOMAN}, config);
        QVXVKTRBoss silentBoss(MakeTestDevice);
        silentBoss.ConnectDevice(silentBoss.AttachDevice(HARDWARE_TYPE(25), HARDWARE_COM_PORT(1)));
        const FullManoeuvre manoeuvre;
        limited.made.at(0)->SetGenerator(
            [manoeuvre](int frame, int slot)
            {
                const TracePoint point = manoeuvre(std::max(frame - 1, 0) * 0.01);
                return slot == 0 ? point.flow : point.volume;
            });
        RecordingInterface caseScreen;
        QVXFVCTestController controller(&silentBoss, &caseScreen);
        ASSERT_TRUE(controller.ConfigureHardware(false));
        QVXFVCEffort effort;
        // Acquire blocks until the silence is noticed, so it runs on another thread while this one
        // moves the clock.
        std::future<bool> acquired =
            std::async(std::launch::async, [&] { return controller.Acquire(&effort); });
        // Time moves only once the device has made its last frame.
        while (acquired.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            if (limited.made.at(0)->GetFrameNumber() >= test.frames)
                clock->Advance(std::chrono::milliseconds(500));
        EXPECT_EQ(acquired.get(), test.acquired);
        EXPECT_EQ(caseScreen.Count(24, 1), 1) << ::testing::PrintToString(caseScreen.Statuses());
        // Both cases report the loss with (24, 1), but only the one with a collected manoeuvre
        // goes on to (9, 0).
        EXPECT_EQ(caseScreen.Has(9), test.effort);
        EXPECT_FALSE(silentBoss.IsSampling());
    }
}

TEST_F(QVXFVCTestControllerTest, OnTheWorkerThreadACancelCommandEndsWithoutAnEffortAtTheNextSample)
{
    Play(FullManoeuvre());
    // While the screen shows the sample at 12 s, the operator cancels.
    constexpr double CANCEL_SECONDS = 12.0;
    std::promise<void> blowing;
    std::promise<void> posted;
    std::shared_future<void> postedFuture = posted.get_future().share();
    bool told = false;
    double cancelledAt = 0.0;
    // Holds the controller inside the callback until the command is posted. Without this wait the
    // worker could take more samples first, and the bound on the last sample below would depend on
    // thread timing. The flag keeps the promise from being set a second time, which would throw.
    screen.answer = [&](const std::vector<double>& record)
    {
        if (!told && record[1] >= CANCEL_SECONDS)
        {
            told = true;
            cancelledAt = record[1];
            blowing.set_value();
            postedFuture.wait();
        }
        return QVXTestInterface::SAMPLE_GO_ON;
    };
    std::promise<void> ended;
    screen.onEnded = [&](bool) { ended.set_value(); };
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    QVXFVCEffort effort;
    ASSERT_TRUE(controller.StartAcquisition(&effort));
    blowing.get_future().wait();
    controller.PostThreadCommand(QVXTestInterface::SAMPLE_DISCARD, 0);
    posted.set_value();
    // Waits for the end before StopThread is called, so that it is the cancel command and not the
    // stop request that ends the acquisition.
    ended.get_future().wait();
    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(screen.ended, std::vector<bool>{true});
    EXPECT_FALSE(screen.Has(7));
    EXPECT_FALSE(screen.Has(9));
    EXPECT_FALSE(boss.IsSampling());
    EXPECT_EQ(effort.GetFVLExpiratorySourceData().GetTracePointCount(), 0);
    // Taken with the next sample: the screen saw nothing later than that.
    EXPECT_LE(screen.samples.back()[1], cancelledAt + 0.01 + 1e-9);
}

TEST_F(QVXFVCTestControllerTest, OnTheWorkerThreadAStopRequestEndsTheAcquisition)
{
    Play(FullManoeuvre());
    std::promise<void> breathing;
    bool told = false;
    screen.answer = [&](const std::vector<double>& record)
    {
        if (!told && record[1] >= 2.0)
        {
            told = true;
            breathing.set_value();
        }
        return QVXTestInterface::SAMPLE_GO_ON;
    };
    QVXFVCTestController controller(&boss, &screen);
    ASSERT_TRUE(controller.ConfigureHardware(false));
    // Replaces the controller's pause with one that returns at once, so the test spends no real
    // time in it.
    controller.SetPause([](int) {});
    QVXFVCEffort effort;
    ASSERT_TRUE(controller.StartAcquisition(&effort));
    breathing.get_future().wait();
    // No wait for the end comes first here: StopThread has to end the running acquisition itself,
    // and the ended callback must have been called by the time it returns.
    EXPECT_TRUE(controller.StopThread());
    EXPECT_EQ(screen.ended, std::vector<bool>{true});
    // Unlike silence from the device, a stop request does not file what was collected so far.
    EXPECT_FALSE(screen.Has(9));
    EXPECT_FALSE(boss.IsSampling());
    // Arming made two channels active, and the stop has to release them as well as end the
    // sampling.
    EXPECT_EQ(boss.GetActiveChannelTotal(), 0);
}
