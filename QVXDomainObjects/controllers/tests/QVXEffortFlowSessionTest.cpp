// The flow a pulmonary effort records, on every simulated cart type: the
// analyzer simulator encodes the patient's flow as each type's pneumotach
// gives it, the real I/O and hardware managers read it, and the FVC
// controller records it. Its flows read the patient's own, as its volumes
// do, whichever channel carries the shape correction on that type.
#include "QVXFVCTestController.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXControllerTestRig.h"
#include "QVXDKTRIOMan.h"
#include "QVXFVCEffort.h"
#include "QVXFVCTestEfforts.h"
#include "QVXScenarioExpiration.h"
#include "QVXFlowCartTypes.h"
#include "QVXIOManFactory.h"
#include "QVXOleDateTime.h"
#include "QVXSerialComm.h"
#include "QVXSyntheticManoeuvres.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

using namespace controllertests;
using F = QVXFVCEffort;
using Scenario = QVXAnalyzerScenario;

namespace
{
constexpr int WAIT_CYCLE_MS = 1000;
constexpr int COM_PORT = 3;
constexpr double ROOM_TEMPERATURE = 22.0;
constexpr double ROOM_PRESSURE = 745.0;
constexpr double ROOM_HUMIDITY = 35.0;
constexpr double PNEUMOTACH_GAS_TEMPERATURE = 30.0;
constexpr double TOLERANCE = 0.01;
constexpr double FORCED_STOP_SECONDS = 3.9;

// A cart of the type in the test's room, breathed into by a patient.
class Cart
{
public:
    explicit Cart(int hwType) : m_simulator(Unit(hwType))
    {
        if (!m_simulator.IsReady())
            return;
        QVXAnalyzerSimSetupImage::Install(m_simulator, QVXOleDateTime(2026, 12, 13, 9, 0, 0));
        QVXSerialComm::SetProcessPortPath(COM_PORT, m_simulator.GetPortPath());
        m_previousMaker = QVXRegisterIOMan(
            "QVXDKTRIOMan", [](int deviceIndex, int type, int comPort, QVXHwSetupSettings* setup)
            { return std::make_unique<QVXDKTRIOMan>(deviceIndex, type, comPort, setup); });
        m_boss = std::make_unique<QVXVKTRBoss>(QVXVKTRMaker(),
                                               QVXVKTRBoss::Timeouts{WAIT_CYCLE_MS, WAIT_CYCLE_MS});
        if (m_boss->AttachDevice(HARDWARE_TYPE(hwType), HARDWARE_COM_PORT(COM_PORT)) != 0)
            return;
        if (auto* manager = dynamic_cast<QVXDKTRIOMan*>(m_boss->GetDevice(0)->GetIOMan()))
            manager->SetPause([](int) {});
        m_attached = true;
    }
    ~Cart()
    {
        m_stopFeeding = true;
        if (m_feeder.joinable())
            m_feeder.join();
        m_boss.reset();
        if (m_simulator.IsReady())
        {
            QVXRegisterIOMan("QVXDKTRIOMan", m_previousMaker);
            QVXSerialComm::SetProcessPortPath(COM_PORT, "");
        }
    }

    bool IsAttached() const { return m_attached; }

    // Armed as the screen arms it, in the test's room.
    bool Arm(QVXFVCTestController& controller)
    {
        if (!controller.ConfigureHardware(false))
            return false;
        m_boss->SetEnvironment(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY);
        m_boss->GetDevice(0)->GetHwSetupSettings().SetDouble(HWS_HumanPneumoTemp, PNEUMOTACH_GAS_TEMPERATURE);
        return true;
    }

    // The patient breathes the scenario for as long as the screen reads.
    void Breathe(const Scenario& scenario, double seconds)
    {
        m_simulator.SetScenario(scenario);
        const int packets = int(seconds * 1000.0 / m_simulator.GetConfig().inputPeriodMs);
        m_feeder = std::thread(
            [this, packets]
            {
                while (!m_simulator.IsStreaming() && !m_stopFeeding)
                    std::this_thread::yield();
                m_simulator.EmitPackets(packets);
            });
    }

    QVXVKTRBoss& Boss() { return *m_boss; }

private:
    static QVXAnalyzerSimulator::Config Unit(int hwType)
    {
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(hwType);
        config.room = {ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY};
        QVXAnalyzerSimCalibration::Conditions conditions;
        conditions.roomTemperature = ROOM_TEMPERATURE;
        conditions.roomPressure = ROOM_PRESSURE;
        conditions.roomHumidity = ROOM_HUMIDITY;
        conditions.humanMode = true;
        conditions.pneumotachGasTemperature = PNEUMOTACH_GAS_TEMPERATURE;
        config.flow = QVXAnalyzerSimCalibration::ForConditions(hwType, conditions);
        return config;
    }

    QVXAnalyzerSimulator m_simulator;
    QVXIOManMaker m_previousMaker;
    std::unique_ptr<QVXVKTRBoss> m_boss;
    std::thread m_feeder;
    bool m_attached = false;
    std::atomic<bool> m_stopFeeding{false};
};

class QVXEffortFlowSessionTest : public testing::Test
{
protected:
    QVXEffortFlowSessionTest() { QVXFVCTestController::SetRelaxedEffortCheck(true); }

    // The FVC screen's run on a cart of the type until the samples reach
    // the time.
    std::vector<std::vector<double>> Run(int hwType, const Scenario& scenario, double stopSeconds,
                                         QVXFVCEffort& effort)
    {
        Cart cart(hwType);
        EXPECT_TRUE(cart.IsAttached());
        if (!cart.IsAttached())
            return {};
        RecordingInterface screen;
        QVXFVCTestController controller(&cart.Boss(), &screen);
        EXPECT_TRUE(cart.Arm(controller));
        // The workstation reads the unit it connected to as the type it is.
        EXPECT_EQ(int(cart.Boss().GetDevice(0)->GetHwType()), hwType);
        // The channel recorded is the one the volume integrates.
        EXPECT_EQ(controller.GetEffortFlowChannel(), CHAN_STFCorFlow);
        EXPECT_TRUE(cart.Boss().GetDevice(0)->IsChannelActive(CHAN_STFCorFlow));
        screen.answer = [stopSeconds](const std::vector<double>& record)
        { return record[1] >= stopSeconds ? QVXTestInterface::SAMPLE_STOP : QVXTestInterface::SAMPLE_GO_ON; };
        cart.Breathe(scenario, stopSeconds + 0.5);
        EXPECT_TRUE(controller.Acquire(&effort));
        return screen.samples;
    }

    // The patient blows the forced expiration lateSeconds later than the
    // scenario has it, on a cart of the type: its volumes, flows and peak
    // read the patient's own within 1 %.
    void ExpectTheForcedExpirationsOwnFlows(int hwType, double lateSeconds)
    {
        Scenario scenario(Scenario::Kind::ForcedExpiration);
        scenario.HoldStillFirst(lateSeconds);
        QVXFVCEffort effort;
        const std::vector<std::vector<double>> records = Run(hwType, scenario, FORCED_STOP_SECONDS, effort);
        ASSERT_GT(records.size(), 100u);
        fvctests::PatientVisit patient(1980);
        effort.Calculate(&patient.visit);
        // FVC and FEV1 as the same manoeuvre sampled directly gives them.
        synthetic::ForcedExpiration blow = ScenarioExpiration(FORCED_STOP_SECONDS);
        blow.peakTime += lateSeconds;
        QVXFVCEffort direct = fvctests::EffortOf(synthetic::KeepVolumeSteps(synthetic::Sample(blow, 100.0)));
        direct.Calculate(&patient.visit);
        for (int id : {F::FVC, F::FEV1})
        {
            EXPECT_NEAR(effort.GetVariable(id), direct.GetVariable(id), TOLERANCE * direct.GetVariable(id))
                << id;
        }
        const double fvc = effort.GetVariable(F::FVC);
        for (auto [id, share] : {std::pair{F::FEF50, 0.5}, std::pair{F::FEF75, 0.75}})
        {
            const double own = Scenario::ForcedFlowAtVolume(share * fvc);
            EXPECT_NEAR(effort.GetVariable(id), own, TOLERANCE * own) << id;
        }
        // Whether the cart sends 100 or 200 packets a second, through the
        // input filter its rate installs.
        const double peakLitresPerMinute = Scenario::PEAK_FLOW * 60.0;
        EXPECT_NEAR(effort.GetVariable(F::PEF), peakLitresPerMinute, TOLERANCE * peakLitresPerMinute);
    }

    QVXFreshSettings m_settings;
};
} // namespace

TEST_F(QVXEffortFlowSessionTest, TidalFlowsAndVolumesReadThePatientsOwnOnEveryCartType)
{
    // Two sine breaths from the lowest volume: the flow peaks at pi x the
    // tidal volume over the period, both ways, and each breath's volume
    // swings by the tidal volume, its smallest flows included.
    constexpr double SECONDS = 2.0 * Scenario::BREATH_PERIOD + 0.5;
    const std::vector<int> types = FlowCartTypes();
    ASSERT_GE(types.size(), 5u);
    for (int type : types)
    {
        SCOPED_TRACE(type);
        QVXFVCEffort effort;
        const std::vector<std::vector<double>> records =
            Run(type, Scenario(Scenario::Kind::TidalBreathing), SECONDS, effort);
        ASSERT_GT(records.size(), 100u);
        double highest = 0.0, lowest = 0.0;
        std::array<double, 2> breathHighest{-1e9, -1e9}, breathLowest{1e9, 1e9};
        for (const std::vector<double>& record : records)
        {
            highest = std::max(highest, record[2]);
            lowest = std::min(lowest, record[2]);
            const size_t breath = size_t(record[1] / Scenario::BREATH_PERIOD);
            if (breath < breathHighest.size())
            {
                breathHighest[breath] = std::max(breathHighest[breath], record[0]);
                breathLowest[breath] = std::min(breathLowest[breath], record[0]);
            }
        }
        const double peak = std::numbers::pi * Scenario::TIDAL_VOLUME / Scenario::BREATH_PERIOD;
        EXPECT_NEAR(highest, peak, TOLERANCE * peak);
        EXPECT_NEAR(lowest, -peak, TOLERANCE * peak);
        for (size_t breath = 0; breath < breathHighest.size(); ++breath)
        {
            EXPECT_NEAR(breathHighest[breath] - breathLowest[breath], Scenario::TIDAL_VOLUME,
                        TOLERANCE * Scenario::TIDAL_VOLUME)
                << breath;
        }
    }
}

TEST(QVXEffortFlowScenarioTest, TheDirectlySampledBlowIsTheSimulatedPatientsAndTurnsWithoutACorner)
{
    // The direct samples the cart is held to are the simulated patient's
    // own, and his flow starts and turns at its peak without a corner: its
    // second difference over a millisecond stays under 0.01 L/s, where a
    // straight rise into the decay gives 0.18.
    const Scenario patient(Scenario::Kind::ForcedExpiration);
    const synthetic::ForcedExpiration blow = ScenarioExpiration(FORCED_STOP_SECONDS);
    constexpr double STEP = 0.001;
    double largestTurn = 0.0;
    for (double t = STEP; t < 2.0; t += STEP)
    {
        ASSERT_NEAR(blow.FlowAt(t), patient.At(t).flowLps, 1e-9) << t;
        ASSERT_NEAR(blow.VolumeAt(t), patient.At(t).volumeL, 1e-9) << t;
        const double turn =
            patient.At(t + STEP).flowLps - 2.0 * patient.At(t).flowLps + patient.At(t - STEP).flowLps;
        largestTurn = std::max(largestTurn, std::fabs(turn));
    }
    EXPECT_LT(largestTurn, 0.01);
}

TEST_F(QVXEffortFlowSessionTest, TheFlowsOfAForcedExpirationAreThePatientsOwnOnEveryCartType)
{
    for (int type : FlowCartTypes())
    {
        SCOPED_TRACE(type);
        ExpectTheForcedExpirationsOwnFlows(type, 0.0);
    }
}

TEST_F(QVXEffortFlowSessionTest, TheForcedExpirationReadsThePatientsOwnWhereverTheBlowFallsBetweenSamples)
{
    // One type of each input rate and pneumotach family, the blow moved by
    // shares of a 10 ms sample.
    struct Case
    {
        int type;
        double lateSeconds;
    };
    constexpr Case cases[] = {{20, 0.0025}, {24, 0.0025}, {24, 0.005},  {24, 0.0075}, {30, 0.004},
                              {57, 0.0025}, {57, 0.005},  {57, 0.0075}, {43, 0.0025}, {43, 0.0075}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " late " << c.lateSeconds);
        ExpectTheForcedExpirationsOwnFlows(c.type, c.lateSeconds);
    }
}
