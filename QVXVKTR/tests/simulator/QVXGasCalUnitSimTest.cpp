#include "QVXGasCalUnitSim.h"
#include "QVXFlowTableModel.h"

#include "QVXAnalyzerSimSetupImage.h"
#include "QVXDKTRIOMan.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXHwSetupSettings.h"
#include "QVXIOManFactory.h"
#include "QVXOleDateTime.h"
#include "QVXSettingsKey.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include "QVXSimulatorCommandSender.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr int ANALYZER_TYPE = 49;
constexpr int ANALYZER_PORT = 3;
constexpr int UNIT_PORT = 4;

// The analyzer on the bench as device 0 and the gas-calibration unit beside
// it as device 1, each on its own line, connected by the hardware manager.
class QVXGasCalUnitSimTest : public ::testing::Test
{
protected:
    explicit QVXGasCalUnitSimTest(QVXGasCalUnitSim::Gases gases = {}) : unit(analyzer, gases) {}

    void SetUp() override
    {
        ASSERT_TRUE(analyzer.IsReady());
        ASSERT_TRUE(unit.IsReady());
        QVXAnalyzerSimSetupImage::Install(analyzer, QVXOleDateTime(2026, 12, 13, 9, 0, 0));
        const QVXSettingsKey ports =
            QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports");
        ports.SetValue("COM3", QVXSettingsValue::String(analyzer.GetPortPath()));
        ports.SetValue("COM4", QVXSettingsValue::String(unit.GetPortPath()));
        QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int type, int comPort, QVXHwSetupSettings* setup)
                         { return std::make_unique<QVXDKTRIOMan>(deviceIndex, type, comPort, setup); });
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(ANALYZER_TYPE), HARDWARE_COM_PORT(ANALYZER_PORT)), 0);
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(QVXGasCalUnitSim::UNIT_TYPE), HARDWARE_COM_PORT(UNIT_PORT)),
                  1);
        for (int device : {0, 1})
        {
            dynamic_cast<QVXDKTRIOMan*>(boss.GetDevice(device)->GetIOMan())->SetPause([](int) {});
            ASSERT_TRUE(boss.ConnectDevice(device)) << device;
        }
        // As the programs start: valves closed, the CO2 source undimmed.
        boss.ResetAllSwitches();
    }
    void TearDown() override
    {
        boss.StopSampling();
        boss.DeactivateAllChannels();
    }

    // The analyzer streams: its sample line's clock runs with the packets.
    void StartStream()
    {
        boss.ActivateChannel(CHAN_O2V);
        boss.SetSampleFrequency(100);
        ASSERT_TRUE(boss.StartSampling());
    }
    void Stream(int packets)
    {
        for (int packet = 0; packet < packets; ++packet)
        {
            ASSERT_TRUE(analyzer.EmitPackets(1));
            int error = 0;
            ASSERT_TRUE(boss.WaitForDataReady(10000, error));
            boss.DataAcknowledged();
        }
    }
    // The gas the analyzer's inputs read now, in percent.
    double O2() const
    {
        return analyzer.InputVolts(analyzer.GetConfig().o2Input, 0.0) /
               QVXAnalyzerSimulator::O2_VOLTS_PER_PERCENT;
    }
    // As the type's CO2 response table reads the volts back.
    double CO2() const
    {
        const QVXAnalyzerSimulator::Config& config = analyzer.GetConfig();
        const QVXFlowTableModel response(config.hwType);
        const double calibration = config.gasBox.calibrationCO2;
        const double volts = analyzer.InputVolts(config.co2Input, 0.0);
        return response.XFromY(volts / (config.co2VoltsPerPercent * calibration) *
                               response.YFromX(calibration));
    }

    QVXFreshSettings fresh;
    QVXAnalyzerSimulator analyzer{QVXGasCalUnitSim::BenchAnalyzer(ANALYZER_TYPE)};
    QVXGasCalUnitSim unit;
    QVXVKTRBoss boss;
};

class QVXEmptyCylinderTest : public QVXGasCalUnitSimTest
{
protected:
    QVXEmptyCylinderTest() : QVXGasCalUnitSimTest(QVXGasCalUnitSim::EmptyCalibrationCylinder()) {}
};
} // namespace

TEST_F(QVXGasCalUnitSimTest, TheHardwareManagerFindsTheGasValvesOnTheUnitAndDrivesThem)
{
    EXPECT_EQ(boss.GetDeviceHwType(1), QVXGasCalUnitSim::UNIT_TYPE);
    const std::vector<std::string> letters = unit.Peer().CommandLetters();
    EXPECT_NE(std::find(letters.begin(), letters.end(), "TST"), letters.end());
    // The valves are the unit's, not the analyzer's.
    for (int valve : {IOSW_CPXRefGas, IOSW_CPXCalGas})
    {
        EXPECT_TRUE(boss.DeviceHasSwitch(1, valve)) << valve;
        EXPECT_FALSE(boss.DeviceHasSwitch(0, valve)) << valve;
        EXPECT_EQ(boss.FindDeviceForSwitch(valve), 1) << valve;
    }
    ASSERT_TRUE(boss.SetSwitchOnDevice(1, IOSW_CPXRefGas, true));
    EXPECT_TRUE(unit.IsReferenceOpen());
    EXPECT_TRUE(unit.Peer().GetSwitchOutput(0));
    // Opening one gas closes the other.
    ASSERT_TRUE(boss.SetSwitch(IOSW_CPXCalGas, true));
    EXPECT_TRUE(unit.IsCalibrationOpen());
    EXPECT_FALSE(unit.IsReferenceOpen());
    boss.ResetAllSwitches();
    EXPECT_FALSE(unit.IsCalibrationOpen());

    // The analyzer on the bench: the O2 zero solenoid zeroes the O2 input,
    // the sample pump pulls the cell below the room (the barometer as the
    // analyzer's filtered input shows it).
    const int pressureInput = analyzer.GetConfig().pressureInput;
    const double inputGain = QVXAnalyzerSimulator::SteadyInputGain(analyzer.GetConfig());
    const double roomVolts = analyzer.InputVolts(pressureInput, 0.0) * inputGain;
    EXPECT_NEAR(roomVolts, 760.0 * QVXAnalyzerSimulator::PRESSURE_VOLTS_PER_MMHG, 1e-12);
    ASSERT_TRUE(boss.SetSwitch(IOSW_GXVacuum, true));
    EXPECT_NEAR(analyzer.InputVolts(pressureInput, 0.0) * inputGain,
                (760.0 - QVXGasCalUnitSim::BENCH_PUMP_DROP_MMHG) *
                    QVXAnalyzerSimulator::PRESSURE_VOLTS_PER_MMHG,
                1e-12);
    EXPECT_GT(O2(), 20.0);
    ASSERT_TRUE(boss.SetSwitch(IOSW_O2ZeroSolenoid, true));
    EXPECT_EQ(O2(), 0.0);
}

TEST_F(QVXGasCalUnitSimTest, TheAnalyzerReadsTheOpenValvesGasAfterTheSampleLinesTransitAndLag)
{
    const double delay = QVXGasCalUnitSim::BENCH_LINE_DELAY_SECONDS;
    const double lag = QVXGasCalUnitSim::BENCH_LINE_LAG_SECONDS;
    const double roomO2 = QVXAnalyzerScenario::ROOM_O2;
    StartStream();
    Stream(100);
    EXPECT_NEAR(O2(), roomO2, 1e-9);

    // The reference valve opens: 10 ms a packet, the gas arrives after the
    // transit and then rises with the line's lag.
    ASSERT_TRUE(boss.SetSwitchOnDevice(1, IOSW_CPXRefGas, true));
    Stream(int(std::lround(delay * 100)) - 1);
    EXPECT_NEAR(O2(), roomO2, 1e-9);
    Stream(6);
    const double since = 0.05;
    EXPECT_NEAR(O2(), 21.0 + (roomO2 - 21.0) * std::exp(-since / lag), 1e-6);
    Stream(100);
    EXPECT_NEAR(O2(), 21.0, 1e-6);
    EXPECT_NEAR(CO2(), 0.0, 1e-6);

    // Then the calibration gas, a tenth of a second after its transit.
    ASSERT_TRUE(boss.SetSwitchOnDevice(1, IOSW_CPXCalGas, true));
    Stream(int(std::lround(delay * 100)) + 10);
    const double left = std::exp(-0.1 / lag);
    EXPECT_NEAR(O2(), 12.0 + 9.0 * left, 1e-6);
    EXPECT_NEAR(CO2(), 5.0 * (1.0 - left), 1e-6);
}

TEST_F(QVXEmptyCylinderTest, AnEmptyCalibrationCylinderLeavesTheLineOnRoomAir)
{
    StartStream();
    ASSERT_TRUE(boss.SetSwitchOnDevice(1, IOSW_CPXRefGas, true));
    Stream(150);
    EXPECT_NEAR(O2(), 21.0, 1e-6);
    ASSERT_TRUE(boss.SetSwitchOnDevice(1, IOSW_CPXCalGas, true));
    EXPECT_TRUE(unit.IsCalibrationOpen());
    Stream(150);
    EXPECT_NEAR(O2(), QVXAnalyzerScenario::ROOM_O2, 1e-6);
    EXPECT_NEAR(CO2(), QVXAnalyzerScenario::ROOM_CO2, 1e-6);
}

// The factory set-up's calibration volts are the CO2 reading's rise with the
// source dimmed to the set-up's reference, times the gain a gas set-up
// gives: on the bench analyzer with the stored gain, and on the cart's
// analyzer (another CO2 sensitivity) with the gain its own calibration
// gives, so that the workstation's calibration count comes out 1.
TEST(QVXGasCalUnitSimFactoryTest, TheDimmedSourceGivesTheRiseTheFactorySetUpHolds)
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    const QVXAnalyzerSimulator::Config cart = QVXAnalyzerSimulator::ForHardwareType(ANALYZER_TYPE);
    ASSERT_TRUE(QVXDKTRNVRAMSetup(ANALYZER_TYPE)
                    .ParseImage(QVXDKTRNVRAMSetup::VERSION,
                                QVXAnalyzerSimSetupImage::Build(cart, QVXOleDateTime(2026, 12, 13, 9, 0, 0),
                                                                QVXAnalyzerSimSetupImage::GasSetup::Factory),
                                &setup));
    const double dimmedReference = setup.GetDouble(HWS_CO2HiRefDimV);
    const double calibrationVolts = setup.GetDouble(HWS_CO2HiCalV);
    EXPECT_NEAR(dimmedReference, QVXAnalyzerSimSetupImage::CO2_REFERENCE_DIMMED_VOLTS, 1e-6);
    EXPECT_GT(calibrationVolts, 0.1);
    EXPECT_LT(calibrationVolts, 1.0);
    // The dimming output's counts for the reference over 0..5 V, as the
    // analyzer's converter takes them.
    const int counts = int(std::lround(dimmedReference / 5.0 * 65535.0));
    const QVXFlowTableModel response(ANALYZER_TYPE);
    for (const bool bench : {true, false})
    {
        SCOPED_TRACE(bench ? "bench" : "cart");
        QVXAnalyzerSimulator analyzer{bench ? QVXGasCalUnitSim::BenchAnalyzer(ANALYZER_TYPE) : cart};
        ASSERT_TRUE(analyzer.IsReady());
        const QVXAnalyzerSimulator::Config& config = analyzer.GetConfig();
        ASSERT_GE(config.gasBox.dimmingOutput, 0);
        // The reference gas in the cell: no CO2 of its own.
        analyzer.SetGasSupply(
            [](double& o2, double& co2)
            {
                o2 = 21.0;
                co2 = 0.0;
                return true;
            });
        const auto dim = [&](int value)
        {
            return QVXSendSimulatorCommand(analyzer, {'D', 'A', 'X', uint8_t(config.gasBox.dimmingOutput),
                                                      uint8_t(value >> 8), uint8_t(value & 255), 13});
        };
        const double undimmed = analyzer.InputVolts(config.co2Input, 0.0);
        EXPECT_NEAR(undimmed, 0.0, 1e-12);
        ASSERT_TRUE(dim(counts));
        const double rise = analyzer.InputVolts(config.co2Input, 0.0) - undimmed;
        ASSERT_TRUE(dim(0));
        // The gain a calibration between the reference and the calibration
        // gas gives this analyzer.
        const double calibrationCO2 = config.gasBox.calibrationCO2;
        const double gain = response.YFromX(calibrationCO2) / (calibrationCO2 * config.co2VoltsPerPercent);
        if (bench)
        {
            EXPECT_NEAR(setup.GetDouble(HWS_CO2HiGain), gain, 1e-6);
        }
        EXPECT_NEAR(rise * gain / calibrationVolts, 1.0, 0.001);
        analyzer.SetGasSupply({});
    }
}
