// The volume a pulmonary effort records is the integral of its flow up to
// the same instant, on every simulated cart type: the analyzer simulator
// encodes the patient's breath as each type's pneumotach gives it, the real
// I/O and hardware managers read it, the FVC controller records it, and
// the flows at the shares of the effort's FVC are the patient's own where he
// has breathed out that share.
#include "QVXFVCTestController.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXControllerTestRig.h"
#include "QVXFVCEffort.h"
#include "QVXFVCTestEfforts.h"
#include "QVXFlowCartTypes.h"
#include "QVXSimulatedAnalyzerCart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace controllertests;
using Scenario = QVXAnalyzerScenario;
using Cart = QVXSimulatedAnalyzerCart;
using F = QVXFVCEffort;

namespace
{
// Half the 1 % the figures are held to: half a sample's lead of the volume
// moves each flow on this decay by 1 %.
constexpr double FLOW_TOLERANCE = 0.005;
constexpr double VOLUME_TOLERANCE = 0.01;

// A cart of the type in the cart's room, breathed into by a patient.
QVXAnalyzerSimulator::Config Unit(int hwType)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(hwType);
    config.room = {Cart::ROOM_TEMPERATURE, Cart::ROOM_PRESSURE, Cart::ROOM_HUMIDITY};
    QVXAnalyzerSimCalibration::Conditions conditions;
    conditions.roomTemperature = Cart::ROOM_TEMPERATURE;
    conditions.roomPressure = Cart::ROOM_PRESSURE;
    conditions.roomHumidity = Cart::ROOM_HUMIDITY;
    conditions.humanMode = true;
    conditions.pneumotachGasTemperature = Cart::PNEUMOTACH_GAS_TEMPERATURE;
    config.flow = QVXAnalyzerSimCalibration::ForConditions(hwType, conditions);
    return config;
}

class QVXVolumeIntegralSessionTest : public testing::Test
{
protected:
    QVXVolumeIntegralSessionTest() { QVXFVCTestController::SetRelaxedEffortCheck(true); }

    // The FVC screen's run on a cart of the type until the samples reach the
    // time: the screen's samples (volume, time, flow).
    std::vector<std::vector<double>> Run(int hwType, const Scenario& scenario, double stopSeconds,
                                         QVXFVCEffort& effort)
    {
        Cart cart(Unit(hwType));
        EXPECT_TRUE(cart.IsConnected());
        if (!cart.IsConnected())
            return {};
        RecordingInterface screen;
        QVXFVCTestController controller(&cart.Boss(), &screen);
        // The feeder thread can stall on a busy machine for longer than the
        // product's 2 s wait for data: no test here is about that wait.
        controller.SetDataTimeoutMs(10000);
        EXPECT_TRUE(controller.ConfigureHardware(false));
        screen.answer = [stopSeconds](const std::vector<double>& record)
        { return record[1] >= stopSeconds ? QVXTestInterface::SAMPLE_STOP : QVXTestInterface::SAMPLE_GO_ON; };
        cart.Simulator().SetScenario(scenario);
        cart.StartFeeding();
        EXPECT_TRUE(controller.Acquire(&effort));
        cart.StopFeeding();
        return screen.samples;
    }
};
} // namespace

TEST_F(QVXVolumeIntegralSessionTest, TheFlowsAtSharesOfTheFVCAreThePatientsOwnOnEveryCartType)
{
    // His whole FVC is the volume of a straight rise and the peak flow over
    // the time constant.
    const double patientsFVC =
        Scenario::PEAK_FLOW * (Scenario::RISE_TIME / 2.0 + Scenario::DECAY_TIME_CONSTANT);
    for (int type : FlowCartTypes())
    {
        SCOPED_TRACE(type);
        QVXFVCEffort effort;
        ASSERT_GT(Run(type, Scenario(Scenario::Kind::ForcedExpiration), 8.0, effort).size(), 100u);
        fvctests::PatientVisit patient(1980);
        effort.Calculate(&patient.visit);
        effort.ComputeFlowsAtVolumes(true, &patient.visit);
        // The tail below the low range's noise gate is not read.
        const double fvc = effort.GetVariable(F::FVC);
        EXPECT_NEAR(fvc, patientsFVC, VOLUME_TOLERANCE * patientsFVC);
        for (auto [id, share] :
             {std::pair{F::FEF25, 0.25}, std::pair{F::FEF50, 0.5}, std::pair{F::FEF75, 0.75}})
        {
            const double own = Scenario::ForcedFlowAtVolume(share * fvc);
            EXPECT_NEAR(effort.GetVariable(id), own, FLOW_TOLERANCE * own) << id;
        }
    }
}

TEST_F(QVXVolumeIntegralSessionTest, TidalBreathsAreThePatientsOwnOnEveryCartType)
{
    // Two sine breaths from the lowest volume.
    constexpr double SECONDS = 2.0 * Scenario::BREATH_PERIOD + 0.5;
    for (int type : FlowCartTypes())
    {
        SCOPED_TRACE(type);
        QVXFVCEffort effort;
        const std::vector<std::vector<double>> records =
            Run(type, Scenario(Scenario::Kind::TidalBreathing), SECONDS, effort);
        ASSERT_GT(records.size(), 100u);
        const auto [lowest, highest] = std::minmax_element(
            records.begin(), records.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
        EXPECT_NEAR((*highest)[0] - (*lowest)[0], Scenario::TIDAL_VOLUME,
                    VOLUME_TOLERANCE * Scenario::TIDAL_VOLUME);
    }
}
