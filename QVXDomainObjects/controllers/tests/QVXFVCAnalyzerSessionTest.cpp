#include "QVXFVCTestController.h"

#include "QVXAnalyzerSimulator.h"
#include "QVXCalibrationRecord.h"
#include "QVXControllerTestRig.h"
#include "QVXDKTRIOMan.h"
#include "QVXFVCEffort.h"
#include "QVXFVCTestEfforts.h"
#include "QVXScenarioExpiration.h"
#include "QVXFlowCorrSet.h"
#include "QVXIOManFactory.h"
#include "QVXSettingsKey.h"
#include "QVXSqrtTable.h"
#include "QVXSyntheticManoeuvres.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

// The FVC controller on the analyzer simulator: the real I/O manager reads
// the simulated analyzer's packets from a pseudo-terminal, the hardware
// manager hands the samples on, and the controller builds the effort.

using namespace controllertests;
using F = QVXFVCEffort;

namespace
{
constexpr int HW_TYPE = 21;
constexpr int PACKETS = 800; // 4 s at the analyzer's 200 Hz
constexpr int WAIT_CYCLE_MS = 1000;

constexpr double ROOM_TEMPERATURE = 22.0;
constexpr double ROOM_PRESSURE = 745.0;
constexpr double ROOM_HUMIDITY = 35.0;
constexpr double PNEUMOTACH_GAS_TEMPERATURE = 30.0;

// The simulated unit's flow calibration for the room and the patient's
// expired gas, so that the analyzer reads back the scenario's flow.
QVXAnalyzerSimulator::Config SimulatedUnit()
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(HW_TYPE);
    config.flow.shapeFactors = QVXSqrtTable::DefaultFactors();
    QVXFlowCorrSet corrections;
    corrections.Configure(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY, true, PNEUMOTACH_GAS_TEMPERATURE,
                          ROOM_TEMPERATURE, ROOM_HUMIDITY);
    config.flow.expiratoryCorrection = corrections.GetRatio(true);
    config.flow.inspiratoryCorrection = corrections.GetRatio(false);
    return config;
}

class QVXFVCAnalyzerSessionTest : public ::testing::Test
{
protected:
    QVXFVCAnalyzerSessionTest()
    {
        QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
            .SetValue("COM3", QVXSettingsValue::String(simulator.GetPortPath()));
        m_previousMaker = QVXRegisterIOMan(
            "QVXDKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
            { return std::make_unique<QVXDKTRIOMan>(deviceIndex, hwType, comPort, setup); });
        // A wait cycle that runs out soon once the analyzer has gone.
        boss = std::make_unique<QVXVKTRBoss>(QVXVKTRMaker(),
                                             QVXVKTRBoss::Timeouts{WAIT_CYCLE_MS, WAIT_CYCLE_MS});
        boss->AttachDevice(HARDWARE_TYPE(HW_TYPE), HARDWARE_COM_PORT(3));
        if (auto* manager = dynamic_cast<QVXDKTRIOMan*>(boss->GetDevice(0)->GetIOMan()))
            manager->SetPause([](int) {});
        QVXFVCTestController::SetRelaxedEffortCheck(true);
    }
    ~QVXFVCAnalyzerSessionTest() override
    {
        if (m_feeder.joinable())
            m_feeder.join();
        boss.reset();
        QVXRegisterIOMan("QVXDKTRIOMan", m_previousMaker);
    }

    // Arms as the screen does, then sets the room the test runs in and the
    // pneumotach's gas temperature.
    bool Arm(QVXFVCTestController& controller)
    {
        if (!controller.ConfigureHardware(false))
            return false;
        boss->SetEnvironment(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY);
        boss->GetDevice(0)->GetHwSetupSettings().SetDouble(HWS_HumanPneumoTemp, PNEUMOTACH_GAS_TEMPERATURE);
        return true;
    }

    // Once the analyzer streams, it sends the packets at once; then, when
    // given, it goes away after the screen has seen that much.
    void Feed(int packets, std::shared_future<void> goAway = {})
    {
        m_feeder = std::thread(
            [this, packets, goAway]
            {
                while (!simulator.IsStreaming() && !m_stopFeeding)
                    std::this_thread::yield();
                simulator.EmitPackets(packets);
                if (goAway.valid())
                {
                    goAway.wait();
                    simulator.Disappear();
                }
            });
    }
    void StopFeeding() { m_stopFeeding = true; }

    QVXFreshSettings settings;
    QVXAnalyzerSimulator simulator{SimulatedUnit()};
    std::unique_ptr<QVXVKTRBoss> boss;
    RecordingInterface screen;

private:
    QVXIOManMaker m_previousMaker;
    std::thread m_feeder;
    std::atomic<bool> m_stopFeeding{false};
};
} // namespace

TEST_F(QVXFVCAnalyzerSessionTest, TheForcedExpirationCalculatesAsTheManoeuvreSampledDirectly)
{
    ASSERT_TRUE(simulator.IsReady());
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    QVXFVCTestController controller(boss.get(), &screen);
    ASSERT_TRUE(Arm(controller));
    constexpr double STOP_SECONDS = 3.9;
    screen.answer = [](const std::vector<double>& record)
    { return record[1] >= STOP_SECONDS ? QVXTestInterface::SAMPLE_STOP : QVXTestInterface::SAMPLE_GO_ON; };
    Feed(PACKETS);
    QVXFVCEffort effort;
    ASSERT_TRUE(controller.Acquire(&effort));
    StopFeeding();
    ASSERT_FALSE(screen.Has(24));
    ASSERT_EQ(screen.Statuses().back(), std::make_pair(9, 0));
    EXPECT_EQ(screen.Count(2, 8), 1);

    // The same manoeuvre sampled directly at 100 Hz, kept as the acquisition
    // keeps it.
    const synthetic::ForcedExpiration shape = ScenarioExpiration(STOP_SECONDS);
    QVXFVCEffort direct = fvctests::EffortOf(synthetic::KeepVolumeSteps(synthetic::Sample(shape, 100.0)));
    fvctests::PatientVisit patient(1980);
    effort.Calculate(&patient.visit);
    direct.Calculate(&patient.visit);

    // One sample's quantisation: what the flow moves the volume in one
    // sample at the moment a value is read, and the largest step of the
    // flow between samples around the peak (PEF is in L/min). The chain's
    // samples fall between the direct ones and its input filter rounds the
    // peak, so no tighter match is due.
    const double sample = 0.01;
    const double timeZero = FVCTimeZero(direct);
    const double fev1Quantum = shape.FlowAt(timeZero + 1.0) * sample;
    const double peakQuantum = shape.peakFlow * sample / shape.riseTime;
    EXPECT_NEAR(FVCTimeZero(effort), timeZero, sample);
    EXPECT_NEAR(effort.GetVariable(F::FEV1), direct.GetVariable(F::FEV1), fev1Quantum);
    EXPECT_NEAR(effort.GetVariable(F::PEF), direct.GetVariable(F::PEF), peakQuantum * 60.0);
    // The volume the chain misses over the whole manoeuvre stays below one
    // sample's worth at the peak flow.
    EXPECT_NEAR(effort.GetVariable(F::FVC), direct.GetVariable(F::FVC), shape.peakFlow * sample);
}

TEST_F(QVXFVCAnalyzerSessionTest, ACancelledTestBuildsNoEffort)
{
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    QVXFVCTestController controller(boss.get(), &screen);
    ASSERT_TRUE(Arm(controller));
    screen.answer = [](const std::vector<double>& record)
    { return record[1] >= 2.0 ? QVXTestInterface::SAMPLE_DISCARD : QVXTestInterface::SAMPLE_GO_ON; };
    Feed(PACKETS);
    QVXFVCEffort effort;
    EXPECT_TRUE(controller.Acquire(&effort));
    StopFeeding();
    EXPECT_FALSE(screen.Has(7));
    EXPECT_FALSE(screen.Has(9));
    EXPECT_FALSE(boss->IsSampling());
    EXPECT_EQ(effort.GetFVLExpiratorySourceData().GetTracePointCount(), 0);
}

TEST_F(QVXFVCAnalyzerSessionTest, AnAnalyzerThatGoesAwayEndsTheTestWithACommunicationTimeout)
{
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    QVXFVCTestController controller(boss.get(), &screen);
    ASSERT_TRUE(Arm(controller));
    // Short replies keep the test quick; the rules are the same.
    if (auto* manager = dynamic_cast<QVXDKTRIOMan*>(boss->GetDevice(0)->GetIOMan()))
        manager->SetReplyTimeouts(20, 5);
    std::promise<void> seen;
    screen.answer = [&seen, told = false](const std::vector<double>& record) mutable
    {
        if (!told && record[1] >= 2.0)
        {
            told = true;
            seen.set_value();
        }
        return QVXTestInterface::SAMPLE_GO_ON;
    };
    Feed(PACKETS, seen.get_future().share());
    QVXFVCEffort effort;
    QVXCapturedReports reports;
    EXPECT_TRUE(controller.Acquire(&effort));
    StopFeeding();
    EXPECT_EQ(screen.Count(24, 1), 1) << ::testing::PrintToString(screen.Statuses());
    EXPECT_FALSE(boss->IsSampling());
    // The I/O manager reports the loss itself.
    const std::vector<std::string> messages = reports.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Analyzer lost while sampling."), messages.end());
    // What was collected before is evaluated.
    EXPECT_EQ(screen.Statuses().back(), std::make_pair(9, 0));
    EXPECT_GT(effort.GetFVLExpiratorySourceData().GetTracePointCount(), 100);
}

TEST_F(QVXFVCAnalyzerSessionTest, AManoeuvreThatNeverStartsIsAnInvalidEffort)
{
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::RoomAirAtRest));
    QVXFVCTestController controller(boss.get(), &screen);
    ASSERT_TRUE(Arm(controller));
    screen.answer = [](const std::vector<double>& record)
    { return record[1] >= 3.0 ? QVXTestInterface::SAMPLE_STOP : QVXTestInterface::SAMPLE_GO_ON; };
    Feed(PACKETS);
    QVXFVCEffort effort;
    EXPECT_TRUE(controller.Acquire(&effort));
    StopFeeding();
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {7, 0}, {8, 1}}));
}

TEST_F(QVXFVCAnalyzerSessionTest, AStaleCalibrationIsReportedBeforeTheTest)
{
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 12, 13, 9, 30, 0));
    QVXSetWallClock(wall);
    QVXFVCTestController controller(boss.get(), &screen);
    ASSERT_TRUE(Arm(controller));
    QVXCalibrationRecord record;
    record.SetPneumotachCalTime(QVXOleDateTime(2026, 12, 12, 16, 45, 0));
    EXPECT_FALSE(controller.CheckCalibration(record));
    record.SetPneumotachCalTime(QVXOleDateTime(2026, 12, 13, 7, 5, 0));
    EXPECT_TRUE(controller.CheckCalibration(record));
    EXPECT_EQ(screen.Statuses(), (std::vector<std::pair<int, int>>{{5, 1}, {0, 0}}));
    QVXSetWallClock(nullptr);
}
